#pragma once
// The career world map while driving ("UI_InGame_WorldMap.fng"): the map, its two region toggles,
// and one legend row with a filter for each group of the career's shown markers.
#include <cstdint>

#include "base/bList.h"
#include "feng/screens/MenuScreen.h"

struct FEObject;
struct FilterToggler;
struct WorldMap;

enum
{
    WORLD_MAP_LEGEND_ROWS = 14,
    WORLD_MAP_LEGEND_GROUPS = 15,
};

enum : uint32_t
{
    WORLD_MAP_REGION_3_TOGGLE = 0xCF6F0439,
    WORLD_MAP_REGION_2_TOGGLE = 0xABA93D3F,
    WORLD_MAP_IN_PROGRESS = 0xB90F50BB,   // the text a sponsor race's row shows
};

// The legend group of a marker's icon type (0..15); -1 for a type without a group.
int WorldMapLegendGroup(int iconType);
// The icon object prefix of a legend group (0..14), null outside.
const char *WorldMapGroupPrefix(int group);

// An entry of the screen's toggle list: a legend row's selectable backing (kind 1, selecting its
// filter) or a region toggle (kind 2, its region number).
enum WorldMapToggleKind : int32_t
{
    WORLD_MAP_TOGGLE_TRIGGER_TYPE = 1,
    WORLD_MAP_TOGGLE_REGION = 2,
};
struct WorldMapToggle : bNode
{
    int32_t Kind;
    FEObject *Object;
    int32_t Region;
    FilterToggler *Filter;
};

class InGameWorldMapScreen : public MenuScreen
{
  public:
    WorldMap *Map;
    bList Toggles;
    bList Filters;
    FilterToggler *CurrentFilter = nullptr;
    uint8_t Flags[2] = {};

    explicit InGameWorldMapScreen(const FEScreenCreateData *data);
    ~InGameWorldMapScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int FilterCount() const;

  private:
    void AddToggle(int kind, FEObject *object, int region, FilterToggler *filter);
    FilterToggler *FilterOfGroup(int group) const;
};

MenuScreen *CreateInGameWorldMapScreen(const FEScreenCreateData *data);
// Registers the screen's creator for its package (start-up).
void RegisterInGameWorldMapScreen();
