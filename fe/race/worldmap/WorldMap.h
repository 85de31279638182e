#pragma once
// The city map inside the in-game world map screen: one indicator per career marker, per opponent
// car and for the player, placed over the track's map image through the current zoom view, and
// the selected marker with its pulsing highlight.
#include <cstdint>

#include "base/bList.h"
#include "fe/career/WorldMapMarker.h"

struct FEObject;
struct TrackInfo;

enum
{
    WORLD_MAP_CATEGORIES = 15,
    WORLD_MAP_CATEGORY_SHOWCASE = 13,
    WORLD_MAP_CATEGORY_OPPONENT = 14,
    WORLD_MAP_CATEGORY_PLAYER = 16,
    WORLD_MAP_VIEWS = 6,
    WORLD_MAP_ZOOM_OUT = 3,
    WORLD_MAP_ZOOM_IN = 2,
};

enum : uint32_t
{
    WORLD_MAP_IMAGE = 0x90FE80F3,       // "Track2000_map"
    WORLD_MAP_PULSE = 0xE2848973,
    WORLD_MAP_VIEW_LABEL = 0x42FAAD5A,
    WORLD_MAP_PLAYER = 0xDD9EF5FF,      // the player's indicator, also the ticked colour
    WORLD_MAP_UNTICKED = 0xC11804C2,
    WORLD_MAP_SPONSOR_TEXTURE = 0xB90F50BB,
};

// The legend category of a marker's icon type; -1 for a type without one.
int WorldMapLegendGroup(int iconType);
// The prefix of a category's indicators on the map (0..14), null outside.
const char *WorldMapIndicatorPrefix(int category);
// The prefix of a category's legend icon (0..14), null outside.
const char *WorldMapGroupPrefix(int category);
// A category's indicator object (the indicator prefix and a number from 1); null outside 0..14.
FEObject *FindWorldMapIndicator(const char *package, int category, int number);
// A category's legend icon object (the group prefix and 1), whose texture and colour a legend row
// takes; null outside 0..14.
FEObject *FindWorldMapGroupIcon(const char *package, int category);
// The legend label of an icon type (0 for a type without one).
uint32_t WorldMapLegendLabel(int iconType);
// Whether the career's filter flags show a category; opponents and the player always show.
bool WorldMapCategoryShown(int category);
// The filter flag of a category := shown (the showcase category also writes flags 6 and 8).
void WorldMapSetCategoryShown(int category, bool shown);
// The deepest zoom view the career's stage allows (stage 7 takes stage 6's).
int WorldMapDeepestView(int stage);

struct WorldMapElement : bNode
{
    int32_t Category;
    FEObject *Object;
    float X, Y;
    float Heading; // radians
    int32_t ScreenX, ScreenY;
    int32_t Rotation; // degrees
};

struct WorldMapMarkerNode : bNode
{
    WorldMapElement *Element;
    WorldMapMarker Marker;
};

// A mouse area of the screen: a marker (its node), a legend row or a zoom button (its direction).
enum WorldMapHotSpotKind : int32_t
{
    WORLD_MAP_HOT_SPOT_MARKER = 0,
    WORLD_MAP_HOT_SPOT_ROW = 1,
    WORLD_MAP_HOT_SPOT_ZOOM = 2,
};
struct WorldMapHotSpot : bNode
{
    int32_t Kind;
    FEObject *Object;
    int32_t Value;
    void *Target; // the marker node or the legend row
};
void WorldMapAddHotSpot(bList *list, int kind, FEObject *object, int value, void *target);

struct WorldMap
{
    bList Elements;
    bList Markers;
    WorldMapMarkerNode *Selected = nullptr;
    int32_t View = 0;
    const TrackInfo *Track = nullptr;
    FEObject *Image = nullptr;
    FEObject *Pulse = nullptr;
    const char *Package;

    // The map of the career's markers, the race's opponents and the player; marker hot spots go
    // to the list.
    WorldMap(const char *package, bList *hotSpots);
    ~WorldMap();
    WorldMap(const WorldMap &) = delete;
    WorldMap &operator=(const WorldMap &) = delete;

    // Places every indicator through the current view. Called every frame, it places them again
    // only when what the placement reads has changed since: the view, the image's place and size,
    // the categories the filter shows or the elements.
    void Update();
    // Steps the view out (3) or in (2) within what the career's stage allows.
    void Zoom(int direction);
    // The first marker of a category becomes selected; false (selection kept) when none.
    bool SelectFirstOfCategory(int category);
    WorldMapMarkerNode *FindNode(uint32_t key) const;
    // Selects a node (null drops the selection) and moves or hides the pulse.
    void SelectNode(WorldMapMarkerNode *node);
    bool IsInsideImage(const WorldMapElement *element) const;
    WorldMapElement *AddElement(int category, FEObject *object, float x, float y, float heading);
    void ShowViewLabel();

  private:
    // What the last placement read.
    struct Placement
    {
        int32_t View;
        float ImageX, ImageY, ImageW, ImageH;
        uint32_t ShownCategories;
        bool operator==(const Placement &) const = default;
    };
    Placement Placed{};
    uint8_t HasPlaced = 0;

    void AddMarker(const WorldMapMarker &marker, bList *hotSpots, int counters[WORLD_MAP_CATEGORIES]);
    void AddCars();
};
