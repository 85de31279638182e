#pragma once
// The career world map while driving ("UI_InGame_WorldMap.fng"): the city map with the career's
// markers, the opponents and the player; a legend row per category of the shown markers that
// filters them; the zoom views; and the marker selection, which the player sets as the
// navigation target.
#include <cstdint>

#include "base/bList.h"
#include "feng/screens/MenuScreen.h"
#include "fe/race/worldmap/FilterToggler.h"
#include "fe/race/worldmap/WorldMap.h"

struct FEObject;

enum
{
    WORLD_MAP_LEGEND_ROWS = 14,
};

enum : uint32_t
{
    WORLD_MAP_ZOOM_OUT_BUTTON = 0xCF6F0439,
    WORLD_MAP_ZOOM_IN_BUTTON = 0xABA93D3F,
    WORLD_MAP_SET_DESTINATION = 0xC519BFC0,
    WORLD_MAP_DESTINATION_SET = 0x51123592,
    WORLD_MAP_TARGET_CLEARED = 0x34DC1BEC,
    WORLD_MAP_DIALOG_CLOSED = 0xB4623F67,
};

class InGameWorldMapScreen : public MenuScreen
{
  public:
    WorldMap *Map;
    bList HotSpots;
    bList Rows; // newest first: the highest row number at the head
    FilterToggler *CurrentRow = nullptr;
    WorldMapHotSpot *Hovered = nullptr;
    uint8_t ExitRequested = 0;
    uint8_t DialogOpen = 0;

    explicit InGameWorldMapScreen(const FEScreenCreateData *data);
    ~InGameWorldMapScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int RowCount() const;
    FilterToggler *FindRow(int row) const;
    void SelectRow(FilterToggler *row);
    void ToggleCurrentRow();
    // Left (-1 in marker order's sense: the next node) or right (the previous), within a category
    // (-1 for all).
    void StepMarker(bool left, int category);

  private:
    FilterToggler *RowOfCategory(int category) const;
    void AskDestination();
    void HandleMouse();
};

MenuScreen *CreateInGameWorldMapScreen(const FEScreenCreateData *data);
// Registers the screen's creator for its package (start-up).
void RegisterInGameWorldMapScreen();
