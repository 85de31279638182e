#pragma once
// The crib's map of career events ("UI_CareerWorldMap.fng"): left and right pick a region (a
// completed career stage), up and down an entry of it: the region summary first, then the
// region's events. The current entry's details fill five label and value rows, and once the
// selection has rested for 0.3 s its track map is shown. Accepting an event, after a
// confirmation, starts that career race straight from the front end.
#include "fe/garage/TrackMapDisplay.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEIconScroller.h"
#include "feng/widgets/FEScrollBar.h"
#include "feng/widgets/FEScrollList.h"

#include <cstdint>

struct CareerEventRecord;
struct FEObject;

#define WORLD_MAP_PACKAGE "UI_CareerWorldMap.fng"

enum : uint32_t
{
    WORLD_MAP_OBJ_LEFT_ARROW = 0x444969FDu,
    WORLD_MAP_OBJ_RIGHT_ARROW = 0x444969FEu,
    WORLD_MAP_OBJ_NEXT_ARROW = 0x640F0F23u,
    WORLD_MAP_OBJ_PREV_ARROW = 0x640F0F22u,
    WORLD_MAP_OBJ_ACCEPT = 0x38E39AD7u, // "MINI_MASTER"
    WORLD_MAP_OBJ_LABEL_FIRST = 0x4D2F5C61u,
    WORLD_MAP_OBJ_VALUE_FIRST = 0x23EAE8B9u,
    WORLD_MAP_OBJ_REGION_ROW = 0xC8E97C9Cu,
    WORLD_MAP_OBJ_MAP_IMAGE = 0x90FE80F3u, // "Track2000_map"
    WORLD_MAP_LABEL_REGION_ROW = 0x0A96B270u,
    WORLD_MAP_MSG_RACE = 0x51123592u,
    WORLD_MAP_MSG_DECLINED = 0xB4623F67u,
    WORLD_MAP_LABEL_ASK_RACE = 0xEC9488BBu,
    WORLD_MAP_LABEL_YES = 0xF770u,
    WORLD_MAP_LABEL_NO = 0x61Cu,
    WORLD_MAP_SCRIPT_DIM = 0x9E99u,
    WORLD_MAP_SCRIPT_UNDIM = 0x03D8EABCu,
    WORLD_MAP_HELP_ACCEPT = 0x2000000u,
};

enum
{
    WORLD_MAP_ROWS = 5,
    WORLD_MAP_MAX_EVENTS = 61,
    WORLD_MAP_MAX_ENTRIES = WORLD_MAP_MAX_EVENTS + 1,
    WORLD_MAP_REGIONS = 8,
    WORLD_MAP_SCROLL_PAGE = 3,
    WORLD_MAP_SOUND_SCHEME = 7,
};

// Ticks (1/4000 s) the selection rests before its map loads: 0.3 s.
const float WORLD_MAP_REST_SECONDS = 0.3f;

// One entry of the map: a career event, or a region's summary (no event).
class PlayableEvent
{
  public:
    PlayableEvent() = default;
    virtual ~PlayableEvent() {}
    PlayableEvent(const PlayableEvent &) = delete;
    PlayableEvent &operator=(const PlayableEvent &) = delete;
    // Fills the five label and value rows of the package.
    virtual void ShowDetails(const char *package) const;

    int32_t RaceKind = 0;
    int32_t BestScore = 0;
    int32_t BestTime = 0;
    uint32_t CommentLabel = 0;
    int32_t Length = 0;
    int32_t Region = 0;
    int32_t TrackNumber = 0;
    int32_t Done = 0;
    TrackMapView MapView;
    const CareerEventRecord *Event = nullptr;
};

class PlayableRegion : public PlayableEvent
{
  public:
    void ShowDetails(const char *package) const override;
};

// The entry of a career event record of the current career (null when the record has no track
// information), and the summary of a region.
PlayableEvent *MakePlayableEvent(const CareerEventRecord *event);
PlayableRegion *MakePlayableRegion(int region);
// The region table's map view of a region (all zero for regions 6 and 7 and outside 0..7).
TrackMapView GetRegionMapView(int region);
// Whether a career event record is listed in a region (see the .cpp).
bool IsListedInRegion(const CareerEventRecord *event, int region);

class CribWorldMapScreen : public MenuScreen
{
  public:
    explicit CribWorldMapScreen(const FEScreenCreateData *data);
    ~CribWorldMapScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // The entries of the current region built anew.
    void BuildEntries();
    void StepEntry(int direction);
    void StepRegion(int direction);
    void Tick();
    const PlayableEvent *CurrentEntry() const;

    int32_t CreationTime;
    FEObject *LeftArrow;
    FEObject *RightArrow;
    FEObject *NextArrow;
    FEObject *PrevArrow;
    FEObject *AcceptSpot;
    FEScrollList RegionList;
    FEIconScroller Icons;
    FEScrollBar SideScrollBar;
    TrackMapDisplay Map;
    uint8_t CurrentRegion = 1;
    int32_t RegionCount = 0;
    int32_t EntryCount = 0;
    int32_t Current = 0; // 0-based entry index
    int32_t SelectionTime = 0;
    PlayableEvent *Entries[WORLD_MAP_MAX_ENTRIES] = {};
    // The view shown while the entries it came from are rebuilt.
    TrackMapView KeptView;

    static uint8_t LaunchRequested;
    static uint8_t LeaveRequested;

  private:
    void DestroyEntries();
    void ShowCurrent();
    void UpdateArrows();
    bool InCreationFrame() const;
};

MenuScreen *CreateCribWorldMap(const FEScreenCreateData *data);
