#pragma once
// The minimap: a window of the track map texture around player 0's car (turned with the car when
// the rotation option asks), with icons for the racers, the players' cars and, in free roam, the
// world-map markers. One minimap exists at a time; the HUD of player 0 makes it with its
// `MinimapWrapper`, which also drives the free-roam GPS objects.
#include <cstdint>

#include "base/bList.h"
#include "fe/hud/owner/HUDElement.h"

struct FEObject;
struct Player;
struct TrackInfo;

enum MinimapElementType : int
{
    MINIMAP_START_LINE = 1,
    MINIMAP_FINISH_LINE = 2,
    MINIMAP_RACER = 3,
    MINIMAP_PLAYER = 4,
    MINIMAP_SHOWCASE = 5,
    MINIMAP_CRIB = 6,
    MINIMAP_CAR_LOT = 11,
    MINIMAP_CIRCUIT_EVENT = 12,
    MINIMAP_SUV_EVENT = 18,
    MINIMAP_TYPES = 18,
};

enum : int
{
    MINIMAP_POOL_SLOTS = 102,
    MINIMAP_ICONS_PER_TYPE = 8,
    MINIMAP_ICON_FORMATS = 17,
};

enum : uint32_t
{
    MINIMAP_FLAG_RIM = 1,      // a fixed element that hides beyond the map's rim
    MINIMAP_FLAG_HIDDEN = 2,
    MINIMAP_EVENT_IN_PROGRESS_TEXTURE = 0xB90F50BB,
    MINIMAP_EVENT_TEXTURE = 0x25559384,
};

// One icon image of the HUD package and the element type it shows.
struct MinimapEntity
{
    FEObject *Image;
    int Type;
};

struct MinimapElement : bTNode<MinimapElement>
{
    int Type;
    intptr_t Reference;    // car index, player index or marker
    float X, Y;            // world units
    float Heading;         // degrees
    uint32_t Flags;
    MinimapEntity *Icon;
};

// A world-map marker as the career hands it over: its icon kind, rectangle and style state.
struct MinimapMarker
{
    int IconType;
    float Left, Top, Right, Bottom;
    int State;             // 0 static, 1 normal, 2 dramatic
    int EventId;           // its event; 0 none
};

// The element type of a world-map marker's icon type; 0 for none.
int MinimapMarkerElementType(int iconType);

// The two 102-slot pools "MinimapEntity" and "MinimapElements": made at start-up and again when
// a race is prepared after they were deleted.
void CreateMinimapPools();
// Destroys both pools at the end of a race and clears their globals. A minimap still alive is
// destroyed first and the free icons are forgotten, so nothing is left pointing into them.
void DeleteMinimapPools();

class Minimap
{
  public:
    bTList<MinimapElement> Elements;
    FEObject *Map, *Mask, *North;
    const TrackInfo *Track;
    int EventId;
    char Package[40];

    explicit Minimap(const char *package);
    ~Minimap();
    MinimapElement *AddElement(int type, intptr_t reference, float x = 0.0f, float y = 0.0f, float heading = 0.0f);
    void Draw();
    // The window offset of a world point (rotated by the map's angle), in window fractions; false
    // without a usable track record.
    bool Project(float x, float y, float *ox, float *oy) const;
    float Angle = 0.0f;   // the map's turn this frame, degrees
    bool RacersAdded = false;
    void AddRacers();
};

extern Minimap *gMinimap;
// The icon zoom of the current race and the map window zoom.
extern float gMinimapIconZoom;
extern float gMinimapWindowZoom;
float MinimapIconZoomForRace();

// Icons: registration from the package (stops when the entity pool is empty), the free list.
int MinimapRegisterIcons(const char *package);
int MinimapFreeIconCount();
int MinimapIconsInUse();
bool MinimapIconIsFree(const MinimapEntity *icon);
void MinimapReleaseIcon(MinimapElement *element);
void DestroyMinimap();
void MinimapAddMarker(const MinimapMarker *marker);
void MinimapSetMarkerStyle(const MinimapMarker *marker);
// The screen point of a world point on the minimap; *x = 512 beyond the drawing radius. False
// when no minimap exists.
bool MinimapWorldToScreen(float x, float y, float *outX, float *outY);

struct MinimapWrapper : HUDElement
{
    FEObject *Map, *Ring, *Mask, *StartLine, *North;
    FEObject *MarkerAhead, *GpsGroup, *GpsText, *GpsError, *GpsArrow;
    bool GpsFound = false;
    MinimapWrapper(const char *package, int playerIndex);
    ~MinimapWrapper();
    void Update(Player *player);
};
