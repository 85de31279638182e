#pragma once
// Region and track loading: entering a race loads a region (the world area
// several tracks share) and then a track with its game-mode data, routes, cars
// and scenes; leaving a race unloads both in reverse. Two loaders run these as
// numbered steps: each handler call advances its step counter and does that
// step's work; a step that starts an asynchronous load passes the handler as its
// completion, so the handler runs again when the load ends.

#include <cstdint>

#include "shell/FrontEndLoading.h"

struct SceneryGroup;

enum
{
    TRACK_LOADER_BARRIER_GROUPS = 6,
    TRACK_LOADER_TEXTURES = 16,
    TRACK_LOADER_GAUGE_TEXTURES = 8,
    TRACK_LOADER_FILE_NAME = 64,
    // Streaming memory the track loader reserves for the cars.
    TRACK_LOADER_CAR_RESERVE = 2048000,
};

// Memory budgets by region kind.
enum RegionMemoryKind
{
    REGION_KIND_DEFAULT = 0,
    REGION_KIND_TWO_RACERS = 1,  // split screen
    REGION_KIND_L4RG = 2,
};

struct RegionMemoryBudget
{
    int32_t CarLoaderKB;
    int32_t StreamingKB;
};

// The kind: two racers first, then the region "L4RG" (exact), else the default.
int GetRegionMemoryKind(int racerCount, const char *regionName);
const RegionMemoryBudget &GetRegionMemoryBudget(int kind);

struct RegionLoader
{
    int32_t Step;
    HeldMemoryFile InGameMemoryFile;
    ResourceFile *RegionBundle;
    ResourceFile *CommonBundle;
    char DynamicTexturePack[TRACK_LOADER_FILE_NAME];
    char RegionBundleName[TRACK_LOADER_FILE_NAME];
    char StreamFileName[TRACK_LOADER_FILE_NAME];

    static void Begin();
    void LoadHandler();
    void Finish();
    void Unload();
};

struct TrackLoader
{
    int32_t Step;
    ResourceFile *GameModeBundle;
    ResourceFile *PerformanceTuningBundle;
    ResourceFile *RoutesBundle;
    ResourceFile *PathsBundle;
    ResourceFile *MarkersBundle;
    SceneryGroup *Barriers[TRACK_LOADER_BARRIER_GROUPS];
    ResourceFile *TrackMapBundle;
    int32_t SkyCount;
    uint32_t Textures[TRACK_LOADER_TEXTURES];
    int32_t HudIndex;
    bool HudPackLoaded;
    uint32_t GaugeTextures[TRACK_LOADER_GAUGE_TEXTURES];

    void LoadHandler();
    void PrepareWorld();
    // Loads the HUD's textures of the human player's ride, then the completion;
    // without a player the completion runs at once.
    void LoadHudTextures(void (*completion)(void *), void *argument);
    void UnloadHudTextures();
    // Barrier groups (see BarrierGroups.cpp).
    void SetupBarriers();
    void ReleaseBarriers();
    void ResetBarriers();
    void Unload();
};

extern RegionLoader TheRegionLoader;
extern TrackLoader TheTrackLoader;

// The game-flow steps of a race.
void LoadingRegion(int32_t argument);
void ServiceNISLoad(int32_t argument);
void BeginGameFlowRacing(int32_t argument);
void BeginGameFlowUnloadTrack(int32_t argument);
void BeginGameFlowSwitchTrack(int32_t argument);

// File names of the track steps, written into the buffer (TRACK_LOADER_FILE_NAME):
// the track-position markers of an event, the paths, the routes and the
// game-mode bundle of the current race parameters.
const char *ChooseTrackMarkersFile(char *buffer, const char *region, int eventId);
const char *ChoosePathsFile(char *buffer, const char *region, int eventId, int raceKind);
const char *ChooseRoutesFile(char *buffer, const char *region, int eventId, int raceKind, int direction);
const char *ChooseGameModeBundle();

// Where the race starts: the first starting-position marker of the race's
// direction on the current track; false when there is none.
bool FindRaceStartPosition(float *x, float *y, float *z);
