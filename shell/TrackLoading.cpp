/*
 * Loads a race in two chained stages, the region and then the track, and unloads both again. Each
 * loader is a step counter: LoadHandler raises Step, starts the loads of that step and returns,
 * and their completion calls LoadHandler again; a load that could not start has the handler called
 * directly instead. The region's last step starts the track loader, whose last steps pass through
 * game-flow callbacks for the scene loads and end in racing. The loaders, the race parameters and
 * CurrentTrackInfo are globals shared by these steps. Unloading takes the track first and the
 * region second.
 */
#include "shell/TrackLoading.h"
#include "shell/RaceScreenLinks.h"

#include <cstdio>
#include <cstring>

#include "ai/AIPools.h"
#include "anim/NISDirector.h"
#include "anim/WorldAnimations.h"
#include "race/world/WorldModel.h"
#include "audio/AudioManager.h"
#include "base/SlotPool.h"
#include "base/StringHash.h"
#include "base/bRandom.h"
#include "base/bString.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/bFile.h"
#include "cars/loader/CarLoader.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/DriverInfo.h"
#include "feng/text/LocalisedText.h"
#include "fe/shell/LoadingScreen.h"
#include "race/replay/InstantReplay.h"
#include "race/replay/Joylog.h"
#include "race/online/OnlineRaceManager.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/coordinator/TachometerTextures.h"
#include "performance/TuningRecord.h"
#include "race/rules/RaceParameters.h"
#include "render/lighting/Lighting.h"
#include "render/particles/Particles.h"
#include "race/rules/StartingGrid.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/StreamingPackLoads.h"
#include "render/packs/Textures.h"
#include "shell/GameFlowManager.h"
#include "shell/MainLoop.h"
#include "shell/OptionDescriptors.h"
#include "shell/Startup.h"
#include "shell/UnlockCodes.h"
#include "runstate/JoylogConfig.h"
#include "world/roads/BuildRoadNetwork.h"
#include "world/sections/PrecullScript.h"
#include "world/roads/RoadNetwork.h"
#include "world/scenery/SectionScenery.h"
#include "world/sections/TopologySectionTable.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackMarkers.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/SectionNumber.h"
#include "world/sections/TrackStreamer.h"
#include "world/sections/VisibleSectionManager.h"

RegionLoader TheRegionLoader = {0, {"Global\\InGameMemoryFile.bin", nullptr, 0, 0}, nullptr, nullptr, "", "", ""};
TrackLoader TheTrackLoader;

// The coordinator of the race session; the region load makes it, the region
// unload takes it away.

static const RegionMemoryBudget kBudgets[] = {
    {11000, 60000},  // default
    {9000, 43000},   // two racers (split screen)
    {16000, 36000},  // the region "L4RG"
};

// The racer count is tested first, so two racers in "L4RG" get the two-racer budget and not the
// region's own. The kinds index kBudgets, so their values must follow the order of its rows.
int GetRegionMemoryKind(int racerCount, const char *regionName)
{
    if (racerCount == 2) return REGION_KIND_TWO_RACERS;
    if (regionName != nullptr && std::strcmp(regionName, "L4RG") == 0) return REGION_KIND_L4RG;
    return REGION_KIND_DEFAULT;
}

// A kind outside the table falls back to the default row, so the index cannot leave the array. A
// new kind needs a new row and a higher upper bound here.
const RegionMemoryBudget &GetRegionMemoryBudget(int kind)
{
    return kBudgets[kind >= 0 && kind <= REGION_KIND_L4RG ? kind : REGION_KIND_DEFAULT];
}

// The current track's region name ("" without a track).
static const char *CurrentRegion()
{
    // One static buffer serves each call and is rewritten by the next one, so a caller that must
    // keep the name across a track change has to copy it. It holds seven characters and the
    // terminator.
    static char sRegion[8];
    sRegion[0] = 0;
    if (CurrentTrackInfo != nullptr) CurrentTrackInfo->GetRegionName(sRegion);
    return sRegion;
}

// With a text, the format takes the text first and then the number; a format with just "%s" leaves
// the number unused. Without a text the number is the sole argument, so the format must not
// contain "%s". The buffer must hold at least TRACK_LOADER_FILE_NAME characters.
static void Format(char *buffer, const char *format, const char *text, int number)
{
    if (text != nullptr)
        std::snprintf(buffer, TRACK_LOADER_FILE_NAME, format, text, number);
    else
        std::snprintf(buffer, TRACK_LOADER_FILE_NAME, format, number);
}

// An event number that is a multiple of 1000 takes the free-roam markers: 4000 % 1000 is 0, while
// 1001 % 1000 is 1 and takes the markers of the races.
const char *ChooseTrackMarkersFile(char *buffer, const char *region, int eventId)
{
    Format(buffer, eventId % 1000 != 0 ? "Tracks\\Routes%s\\TrackPosMarkersAll.bin" : "Tracks\\Routes%s\\TrackPosMarkersFreeRoam.bin",
           region, 0);
    return buffer;
}

// The event's own file name is built first because the existence test needs it; race kind 0 or a
// missing file then overwrites the buffer with the free-roam name. Event 1001 in "L4RG" tries
// Tracks\RoutesL4RG\Paths1001.bin first.
const char *ChoosePathsFile(char *buffer, const char *region, int eventId, int raceKind)
{
    Format(buffer, "Tracks\\Routes%s\\Paths%d.bin", region, eventId);
    if (raceKind == 0 || bFileExists(buffer) == 0) Format(buffer, "Tracks\\Routes%s\\PathsFreeRoam.bin", region, 0);
    return buffer;
}

// Direction 1 picks the "B" file and any other value the "F" file: event 1001 in "L4RG" with
// direction 1 gives Tracks\RoutesL4RG\Routes1001B.bin. Unlike the paths, a missing file is not
// replaced by the free-roam one here.
const char *ChooseRoutesFile(char *buffer, const char *region, int eventId, int raceKind, int direction)
{
    if (raceKind == 0)
        Format(buffer, "Tracks\\Routes%s\\RoutesFreeRoam.bin", region, 0);
    else
        std::snprintf(buffer, TRACK_LOADER_FILE_NAME, "Tracks\\Routes%s\\Routes%d%s.bin", region, eventId,
                      direction == 1 ? "B" : "F");
    return buffer;
}

// The order of the tests matters: drag wins over drift, and both win over the plain race. The
// free-roam bundle needs race kind 0 and exactly one racer, so race kind 0 with two racers still
// takes the race bundle.
const char *ChooseGameModeBundle()
{
    const RaceParameters &p = TheRaceParameters;
    if (p.DragRace) return "Global\\InGameDrag.bun";
    if (p.DriftTypeRace) return "Global\\InGameDrift.bun";
    if (p.RaceKind != 0 || p.NumRacers != 1) return "Global\\InGameRace.bun";
    return "Global\\InGameFreeRoam.bun";
}

// Returns false and leaves the three outputs untouched when the marker is not found, so a caller
// must not read them then.
bool FindRaceStartPosition(float *x, float *y, float *z)
{
    const char *name = TheRaceParameters.Direction == 1 ? "BackwardStartingPosition" : "ForwardStartingPosition";
    const TrackMarker *m = GetTrackMarkerByName(name, 0);
    if (m == nullptr) return false;
    *x = m->X;
    *y = m->Y;
    *z = m->Z;
    return true;
}

// The completions of every asynchronous load of the loaders.
static void RegionLoaderCompletion(void *loader) { ((RegionLoader *)loader)->LoadHandler(); }
static void TrackLoaderCompletion(void *loader) { ((TrackLoader *)loader)->LoadHandler(); }
// The audio completion carries no loader pointer, so it goes to the one global region loader.
static void RegionAudioCompletion(int32_t) { TheRegionLoader.LoadHandler(); }

// Starts a bundle whose completion is the handler; without a bundle record no
// completion would come, so the handler goes on at once.
static ResourceFile *StartWithCompletion(const char *name, int category, int flags, ResourceFileCallback completion,
                                         void *loader)
{
    ResourceFile *bundle = StartGameBundle(name, category, flags, completion, loader, false);
    // The completion runs before this function returns, so the loader's later steps may already
    // have run, nested, when the caller stores the null result. Code after such a call must not
    // assume that Step is still its own.
    if (bundle == nullptr) completion(loader);
    return bundle;
}

// Clearing the pointer makes a second unload of the same bundle do nothing.
static void UnloadBundle(ResourceFile **bundle)
{
    if (*bundle != nullptr) UnloadResourceFile(*bundle);
    *bundle = nullptr;
}

// ---------------------------------------------------------------------------
// The region

void RegionLoader::Begin()
{
    GameFlowManager &flow = TheGameFlowManager;
    flow.SetState(GAMEFLOW_STATE_LOADING_REGION);
    CurrentTrackInfo = TrackInfo::GetTrackInfo(TheRaceParameters.EventId);
    // An unknown event is reported but does not stop the load: the region name is then empty and
    // the dynamic texture number 0.
    if (CurrentTrackInfo == nullptr)
    {
        char what[48];
        std::snprintf(what, sizeof(what), "the track of event %d", TheRaceParameters.EventId);
        ReportGameDataFailure(what, "no track record has its number", false);
    }
    InitAcidParticlePool();
    delete TheRaceCoordinator;
    TheRaceCoordinator = new RaceCoordinator;
    // Zeroing both counters also lifts the abandoned mark that an earlier Unload left in them;
    // without this the handlers would return at once and nothing would load.
    TheRegionLoader.Step = 0;
    TheTrackLoader.Step = 0;
    TheRegionLoader.LoadHandler();
}

// A loader being unloaded ignores the completions that still arrive.
static const int kAbandoned = 1000;

void RegionLoader::LoadHandler()
{
    GameFlowManager &flow = TheGameFlowManager;
    // Tested before Step is raised, so a late completion leaves the abandoned value as it is.
    if (Step >= kAbandoned) return;
    Step++;
    flow.MarkBusy("RegionLoader::LoadHandler", Step);
    GameFlowLoadPrint("RegionLoader::LoadHandler step %d\n", (int)Step);
    switch (Step)
    {
    case 1:
        // A race booted past the front end gets no loading screen here; the track loader's first
        // step pushes one in either case.
        if (TheJoylogConfig.BootToRace == 0) PushLoadingScreen();
        QueueMemoryFile(&InGameMemoryFile);
        LoadLanguageResources(1, 0, 1, 0);
        CommonBundle = StartWithCompletion("Global\\InGameCommon.lzc", RESOURCE_CATEGORY_INGAME,
                                           RESOURCE_FLAG_OPTION | RESOURCE_FLAG_COMPRESSED, RegionLoaderCompletion, this);
        // The record is renamed to the .bun name once the load of the .lzc file has been started.
        // There is no record to rename when the start failed.
        if (CommonBundle != nullptr)
            bSafeStrCpy(CommonBundle->FileName, "Global\\InGameCommon.bun", RESOURCEFILE_NAME_LENGTH);
        break;
    case 2:
        // The completion says that the load has ended, not that it succeeded, so the bundle is
        // checked at the start of the next step.
        CheckGameBundle(CommonBundle, "Global\\InGameCommon.lzc", false);
        Format(RegionBundleName, "TRACKS\\%s.BUN", CurrentRegion(), 0);
        RegionBundle = StartWithCompletion(RegionBundleName, RESOURCE_CATEGORY_TRACK, RESOURCE_FLAG_OPTION,
                                           RegionLoaderCompletion, this);
        break;
    case 3:
        // The region bundle holds the track itself: one that is there but cannot
        // be used (unreadable or corrupt) is a required failure, and the race
        // does not run without its track.
        CheckGameBundle(RegionBundle, RegionBundleName, true);
        if (StopGameFlowForFailedData()) return;
        // Without an audio manager there is no load to report its end, so the handler is called
        // here to go on to step 4.
        if (TheAudioManager != nullptr)
            LoadInGameAudio(RegionAudioCompletion, 0);
        else
            LoadHandler();
        break;
    case 4:
        // The null text makes the number the sole argument: number 3 gives TRACKS\LOC3DYNTEX.BIN.
        // The name is kept in the loader because Unload releases the pack by it.
        Format(DynamicTexturePack, "TRACKS\\LOC%dDYNTEX.BIN", nullptr,
               CurrentTrackInfo != nullptr ? (int)CurrentTrackInfo->DynamicTextureNumber : 0);
        // A false return means that no completion will come, so the failure is reported and the
        // handler moves on by itself; the region does without the pack.
        if (!eLoadStreamingTexturePack(DynamicTexturePack, RegionLoaderCompletion, this, 0))
        {
            ReportGameDataFailure(DynamicTexturePack, "the file is missing or too small", false);
            LoadHandler();
        }
        break;
    case 5:
        // Cleared before Finish, because Finish enters the track loader, which marks the flow busy
        // for its own steps. Clearing it afterwards would undo that mark.
        flow.Busy = 0;
        Finish();
        break;
    default:
        break;
    }
}

// Sets up what depends on the region's size and data, then hands over to the track loader. A
// missing stream file or arena is reported without stopping the flow here; the track loader's step
// 7 stops it when the sections at the start were refused.
void RegionLoader::Finish()
{
    ReleaseMemoryFile(&InGameMemoryFile);
    const char *region = CurrentRegion();
    Format(StreamFileName, "TRACKS\\STREAM%s.BUN", region, 0);
    InitTrackPolygonTable(false);
    TheTrackStreamer.Init(StreamFileName);
    if (bFileExists(StreamFileName) == 0) ReportGameDataFailure(StreamFileName, "the file is missing", false);

    const int racers = TheRaceParameters.NumRacers;
    const RegionMemoryBudget &budget = GetRegionMemoryBudget(GetRegionMemoryKind(racers, region));
    // The budgets are in units of 1024 bytes: the default row gives the car loader 11000 * 1024 =
    // 11,264,000 bytes and the streaming arena 60000 * 1024 = 61,440,000.
    TheCarLoader.GrowMemory(budget.CarLoaderKB * 1024);
    TheTrackStreamer.TwoPlayers = racers == 2 ? 1 : 0;
    if (!TheTrackStreamer.CreateArena(budget.StreamingKB * 1024))
        ReportGameDataFailure("the track streaming arena", "no memory for it", false);
    // The region's own roads are built for each race; no route file is read.
    TheRoadNetwork.RouteLoaded = TheRoadNetwork.TotalRoads > 0 ? 1 : 0;
    SetupRegion();

    TheGameFlowManager.SetState(GAMEFLOW_STATE_LOADING_TRACK);
    TheTrackLoader.Step = 0;
    // Looked up again from the event number, so the track loader starts with the record that
    // belongs to the race parameters as they stand now.
    CurrentTrackInfo = TrackInfo::GetTrackInfo(TheRaceParameters.EventId);
    TheTrackLoader.LoadHandler();
}

// Must follow TrackLoader::Unload, which still uses the region: it ends the race coordinator that
// is deleted here and gives up the world animations whose records lie in the region's bundle.
void RegionLoader::Unload()
{
    // Set before anything is released, so that a completion arriving during the teardown cannot
    // start another step.
    Step = kAbandoned;
    TheGameFlowManager.SetState(GAMEFLOW_STATE_UNLOADING_REGION);
    eClearTrackLighting();
    // The sections go before the arena that was made for them.
    TheTrackStreamer.UnloadAll();
    TheTrackStreamer.DestroyArena();
    FreeTrackPolygonTable();
    TheCarLoader.ShrinkMemory();
    ReleaseRaceAudio();
    UnloadInGameAudio();
    // "GLOBAL\DYNTEX.BIN" stays: only start-up loads it, and the front end needs it.
    if (DynamicTexturePack[0] != 0) eUnloadStreamingTexturePack(DynamicTexturePack);
    // The cleared name marks that no pack is held, so another Unload skips the call above.
    DynamicTexturePack[0] = 0;
    UnloadBundle(&RegionBundle);
    UnloadBundle(&CommonBundle);
    ReleaseMemoryFile(&InGameMemoryFile);
    ReleaseRegionSetup();
    TheRoadNetwork.RouteLoaded = 0;
    LoadLanguageResources(1, 0, 0, 0);
    delete TheRaceCoordinator;
    CurrentTrackInfo = TrackInfo::GetTrackInfo(0);
    bTrimSlotPools();
    ReleaseAcidParticlePool();
}

// ---------------------------------------------------------------------------
// The track

// The skies of the night events.
static bool HasNightSky(int eventId)
{
    return eventId == 1001 || eventId == 1002 || eventId == 1003 || eventId == 1102;
}

static const char *const kNightSkyTextures[] = {
    "SKY_OVERCASTA", "SKY_OVERCASTA_CAP", "SKY_OVERCASTA_ENVMAP", "SKY_OVERCASTA_ENVMAP_CAP", "SKY_MOON_A",
};

// Places streaming position 0 at the start of the race, where the intro scene
// opens the race, or at the human's own place when its driver record keeps one
// (the career's free roam resumed): the ground there must be in when the car
// is put on it.
static void PlaceStreamingAtStart()
{
    bVector2 own;
    // The human's own place wins over the start marker. With neither, no position is set, and the
    // streamer keeps the state that step 6 left after clearing its positions.
    if (GetHumanOwnPlace(&own))
    {
        TheTrackStreamer.SetStreamingPosition(0, own);
        return;
    }
    float x, y, z;
    if (FindRaceStartPosition(&x, &y, &z)) TheTrackStreamer.SetStreamingPosition(0, bVector2(x, y));
}

// Steps 1 to 6 load the bundles, HUD textures, route data, cars, sky and the sections around the
// start, each going on by a completion. Steps 7 and 8 go on through ServiceNISLoad, which calls
// back here when the scene loading is done, and step 9 hands over to BeginGameFlowRacing.
void TrackLoader::LoadHandler()
{
    GameFlowManager &flow = TheGameFlowManager;
    RaceParameters &race = TheRaceParameters;
    char name[TRACK_LOADER_FILE_NAME];
    if (Step >= kAbandoned) return;
    Step++;
    flow.MarkBusy("TrackLoader::LoadHandler", Step);
    GameFlowLoadPrint("TrackLoader::LoadHandler step %d\n", (int)Step);
    switch (Step)
    {
    case 1:
        PushLoadingScreen();
        PerformanceTuningBundle = nullptr;
        // This bundle has no completion of its own. It is started before the game mode bundle, and
        // since bundles finish in order, that one's completion covers both.
        if (race.PerformanceTuning)
            PerformanceTuningBundle = StartGameBundle("Global\\InGamePerformanceTuning.bun", RESOURCE_CATEGORY_INGAME,
                                                      0, nullptr, nullptr, false);
        GameModeBundle = StartWithCompletion(ChooseGameModeBundle(), RESOURCE_CATEGORY_INGAME, 0, TrackLoaderCompletion, this);
        break;
    case 2:
        LoadHudTextures(TrackLoaderCompletion, this);
        break;
    case 3:
    {
        const char *region = CurrentRegion();
        MarkersBundle = StartGameBundle(ChooseTrackMarkersFile(name, region, race.EventId), RESOURCE_CATEGORY_TRACK, 0,
                                        nullptr, nullptr, false);
        // With the route data present the paths bundle carries the completion
        // (bundles finish in order, so the markers are in by then).
        const bool routeDataPresent = TheRoadNetwork.RouteLoaded != 0;
        PathsBundle = StartGameBundle(ChoosePathsFile(name, region, race.EventId, race.RaceKind), RESOURCE_CATEGORY_TRACK,
                                      0, routeDataPresent ? TrackLoaderCompletion : nullptr, this, false);
        if (routeDataPresent)
        {
            // No routes bundle is started in this branch, so the pointer is cleared for Unload. If
            // the paths bundle has no record either, nothing would call back, and the handler is
            // called directly.
            RoutesBundle = nullptr;
            if (PathsBundle == nullptr) LoadHandler();
            break;
        }
        // Here the routes bundle, started last, carries the completion for the markers and the
        // paths as well.
        RoutesBundle = StartWithCompletion(ChooseRoutesFile(name, region, race.EventId, race.RaceKind, race.Direction),
                                           RESOURCE_CATEGORY_TRACK, 0, TrackLoaderCompletion, this);
        break;
    }
    case 4:
        flow.SetState(GAMEFLOW_STATE_LOADING_TRACK);
        // A car whose physics data is refused cannot be driven: the race needs every car it names.
        for (int i = 0; i < race.NumDrivers; i++)
        {
            DriverInfo *driver = race.GetDriverInfo(i);
            if (driver == nullptr || race.RacerLoads[i].Skipped) continue;
            const int carType = driver->GetRide().GetCarType();
            if (GetCarTypeInfoByIndex(carType) == nullptr || IsCarTypePhysicsUsable(carType)) continue;
            char what[64];
            std::snprintf(what, sizeof(what), "the car of driver %d (car type %d)", i, carType);
            ReportGameDataFailure(what, "its physics data is refused", true);
        }
        // Tested after the whole loop, so each refused car is reported before the flow stops and
        // before any car is queued.
        if (StopGameFlowForFailedData()) return;
        TheCarLoader.SetMode(1, race.NumRacers == 2);
        CarGeometryPacks(1);
        CarGeometryPacks(4);
        for (int i = 0; i < race.NumDrivers; i++)
        {
            DriverInfo *driver = race.GetDriverInfo(i);
            RaceRacerLoad &load = race.RacerLoads[i];
            // Preloaded traffic is not queued again, though the physics check above does cover it.
            if (driver == nullptr || load.Skipped || load.PreloadedTraffic) continue;
            const bool player = driver->GetKind() == RACE_DRIVER_HUMAN;
            // The two flags are true and true for a human in race kind 0, true and false for a
            // human in another kind, and false and false for any other driver.
            load.CarHandle = TheCarLoader.QueueCar(&driver->GetRide(), player, player && race.RaceKind == 0);
            load.Loaded = 0;
        }
        // Room for the cars is asked of the streamer before their loading starts, and the loading
        // starts after the last car is queued, so one completion stands for the whole field.
        TheTrackStreamer.MakeRoom(TRACK_LOADER_CAR_RESERVE, false);
        TheCarLoader.StartLoading(TrackLoaderCompletion, this);
        break;
    case 5:
        // Reached by the car loader's completion, so the cars queued in step 4 have been dealt
        // with by now.
        CarGeometryPacks(3);
        CarGeometryPacks(2);
        Format(name, "TRACKS\\TRACKMAP%d.bin", nullptr, race.EventId);
        TrackMapBundle = StartGameBundle(name, RESOURCE_CATEGORY_TRACK, 0, nullptr, nullptr, false);
        // SkyCount stays 0 for an event without a night sky and becomes 5 for the others. Unload
        // releases the same count, so it must match what was requested here.
        SkyCount = 0;
        if (HasNightSky(race.EventId))
            for (const char *sky : kNightSkyTextures) Textures[SkyCount++] = bStringHash(sky);
        if (!eLoadStreamingTextures(Textures, SkyCount, TrackLoaderCompletion, this, 0)) LoadHandler();
        break;
    case 6:
    {
        PrepareWorld();
        if (TheRaceCoordinator != nullptr)
        {
            TheRaceCoordinator->Begin();
            TheRaceCoordinator->QueueEnterState(RCSTATE_LOADING);
        }
        // Old positions are dropped before the start is placed, so that the Refresh below works
        // from this race's start and not from the last place of the previous one.
        TheTrackStreamer.ClearStreamingPositions();
        PlaceStreamingAtStart();
        NISDirector &nis = TheNISDirector;
        // The scene requests are just read here; step 8 clears them once their scene has been
        // checked.
        if (nis.FinishSceneRequested || nis.StartLineSceneRequested)
            nis.PrepareEventScene();
        else
            nis.PrepareIntroScene();
        TheTrackStreamer.InitialLoad = 1;
        TheTrackStreamer.Refresh();
        TheTrackStreamer.SetCompletionCallback(TrackLoaderCompletion, this);
        break;
    }
    case 7:
    {
        // The sections the start of the race stands in must all be there.
        TrackStreamer &streamer = TheTrackStreamer;
        // The report names the first refused section and gives the number of them in its reason,
        // for example "needs 3 sections that cannot load". It counts as required, so the test
        // below stops the flow.
        if (streamer.NeededRefused > 0)
        {
            char what[STREAMER_FILE_NAME + 32];
            std::snprintf(what, sizeof(what), "%s section %s", streamer.FileNames[1],
                          FormatSectionNumber(streamer.FirstNeededRefused));
            char why[128];
            std::snprintf(why, sizeof(why), "%s (the start of the race needs %d section%s that cannot load)",
                          streamer.FirstNeededRefusedWhy != nullptr ? streamer.FirstNeededRefusedWhy : "refused",
                          (int)streamer.NeededRefused, streamer.NeededRefused == 1 ? "" : "s");
            ReportGameDataFailure(what, why, true);
        }
        if (StopGameFlowForFailedData()) return;
        flow.Busy = 0;
        // Set as a flow callback and not called directly: ServiceNISLoad may have to run over
        // several turns before it enters step 8.
        flow.SetCallback(ServiceNISLoad, "ServiceNISLoad");
        break;
    }
    case 8:
    {
        NISDirector &nis = TheNISDirector;
        // A finish scene takes precedence over a start-line scene, and either one over the intro.
        // Clearing the flag uses the request up, so the next track load does not prepare the same
        // scene again.
        if (nis.FinishSceneRequested)
        {
            nis.CheckEventSceneLoaded();
            nis.FinishSceneRequested = false;
        }
        else if (nis.StartLineSceneRequested)
        {
            nis.CheckEventSceneLoaded();
            nis.StartLineSceneRequested = false;
        }
        // A race booted past the front end goes straight to its countdown.
        else if (race.RaceKind != 0 && !race.SkipsIntroScene() && TheJoylogConfig.BootToRace == 0)
        {
            // The load started here is carried by the ServiceNISLoad callback set below, which
            // brings step 9 when it is through.
            nis.StartIntroSceneLoad();
        }
        flow.Busy = 0;
        flow.SetCallback(ServiceNISLoad, "ServiceNISLoad");
        break;
    }
    case 9:
        flow.Busy = 0;
        flow.SetCallback(BeginGameFlowRacing, "BeginGameFlowRacing");
        break;
    default:
        break;
    }
}

// Runs in step 6, when the route data and the cars are in. What it makes is taken down in
// TrackLoader::Unload: the barriers, the route, the AI pools and the world animations, so an
// addition here needs its counterpart there.
void TrackLoader::PrepareWorld()
{
    const RaceParameters &race = TheRaceParameters;
    eRefreshCachedTextures();
    TheCarLoader.SetMode(2, race.NumRacers == 2);
    SetupBarriers();
    MirrorAllSceneries();
    if (race.RaceKind != 0)
        TheTrackPathManager.SelectRoute(race.EventId, race.Direction == 1);
    else
        TheTrackPathManager.ResetRoute();
    LoadPrecullScript();
    CreateAIPools();
    BuildRoadNetwork(race.EventId);
    CreateWorldModelPool();
    CreateWorldAnimations();
}

// Takes player 0's car, or player 1's when there is no driver for player 0. The pack is waited for
// on the spot; just the gauge textures load in the background. The completion is called once on
// each path: directly without a player or when the gauge load does not start, otherwise by that
// load.
void TrackLoader::LoadHudTextures(void (*completion)(void *), void *argument)
{
    DriverInfo *driver = TheRaceParameters.GetPlayerDriverInfo(0);
    if (driver == nullptr) driver = TheRaceParameters.GetPlayerDriverInfo(1);
    RideInfo *ride = driver != nullptr ? &driver->GetRide() : nullptr;
    if (ride == nullptr)
    {
        // No human player: nothing to load, so the flow goes on now.
        if (completion != nullptr) completion(argument);
        return;
    }
    const CarPart *hud = ride->GetPart(163);
    // Must come before HudIndex changes, because the unload rebuilds the old pack's file name from
    // it.
    UnloadHudTextures();
    // A car without the part, or a part without the attribute, uses index 0. The index is padded
    // to two digits in the file name: 3 gives GLOBAL\HUD_CustomTextures_03.bin.
    HudIndex = hud != nullptr ? (int)hud->GetAttribute(bStringHash("HUDINDEX"), 0) : 0;
    char name[TRACK_LOADER_FILE_NAME];
    std::snprintf(name, sizeof(name), "GLOBAL\\HUD_CustomTextures_%02d.bin", HudIndex);
    HudPackLoaded = eLoadStreamingTexturePack(name, nullptr, nullptr, 0);
    if (!HudPackLoaded) ReportGameDataFailure(name, "the file is missing or too small", false);
    eWaitForStreamingTexturePack(nullptr);
    // The gauge textures are the tachometer's for the player's engine and HUD style.
    TachometerTextureSet set;
    GetTachometerTextures(ride->GetPerformance().GetTuning(true).Engine, &set, HudIndex);
    // The copy below takes the set as a plain run of hashes, so a field added to it without a
    // matching array entry must fail to build.
    static_assert(sizeof(set) == sizeof(GaugeTextures), "one hash per gauge texture");
    std::memcpy(GaugeTextures, &set, sizeof(GaugeTextures));
    if (!eLoadStreamingTextures(GaugeTextures, TRACK_LOADER_GAUGE_TEXTURES, completion, argument, 0) &&
        completion != nullptr)
        completion(argument);
}

void TrackLoader::UnloadHudTextures()
{
    eUnloadStreamingTextures(GaugeTextures, TRACK_LOADER_GAUGE_TEXTURES);
    std::memset(GaugeTextures, 0, sizeof(GaugeTextures));
    if (HudPackLoaded)
    {
        char name[TRACK_LOADER_FILE_NAME];
        std::snprintf(name, sizeof(name), "GLOBAL\\HUD_CustomTextures_%02d.bin", HudIndex);
        eUnloadStreamingTexturePack(name);
        // Keeps a second call from unloading the same pack again; LoadHudTextures calls this
        // before each load and Unload calls it at the end.
        HudPackLoaded = false;
    }
}

static bool AreFileReadsDone(void *) { return bGetReadsInFlight() == 0; }

void TrackLoader::Unload()
{
    GameFlowManager &flow = TheGameFlowManager;
    // Comes before the wait below, during which queued reads still complete and call the handler;
    // without the mark they would start new loads in the middle of the unload.
    Step = kAbandoned;
    if (TheOnlineRaceManager.IsOnline()) TheOnlineRaceManager.Stop();
    flow.SetState(GAMEFLOW_STATE_UNLOADING_TRACK);
    // The queued reads are drained before anything is released, so that none is still filling a
    // bundle being unloaded. Passing this just supplies the non-null pointer that makes the
    // function wait.
    if (!WaitForQueuedFiles(this)) ReportStalledGameData();
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->End();
    // The instances go; the records stay with the region's bundle, whose unloaders take them.
    ShutdownWorldAnimations(false, false);
    TheCarLoader.UnloadCars();
    eUnloadStreamingTextures(Textures, SkyCount);
    SkyCount = 0;
    UnloadBundle(&TrackMapBundle);
    TheTrackPathManager.ResetRoute();
    ReleaseBarriers();
    DeleteAIPools();
    UnloadHudTextures();
    UnloadBundle(&GameModeBundle);
    UnloadBundle(&RoutesBundle);
    UnloadBundle(&PathsBundle);
    UnloadBundle(&MarkersBundle);
    UnloadBundle(&PerformanceTuningBundle);
    InstantReplay::UnloadBundles();
    bTrimSlotPools();
    if (!bWaitForReads(AreFileReadsDone, nullptr, READ_WAIT_FILE_READS, "TrackLoader::Unload")) ReportStalledGameData();
    // The boot switch holds for one race: from the next load on, the region shows its loading
    // screen and races may open with their intro scene.
    TheJoylogConfig.BootToRace = 0;

    // A playback takes the recorded seed in place of its own, and a recording notes the current
    // one, so both enter the next race with the same random numbers. Without a joylog the seed is
    // set back unchanged. The read and the write must stay at the same point of the run, since the
    // log is read in order.
    uint32_t seed = bGetRandomSeed();
    if (JoylogIsPlaying())
        seed = JoylogRead(32, JOYLOG_CHANNEL_RANDOM);
    else if (JoylogIsRecording())
        JoylogWrite(seed, 32, JOYLOG_CHANNEL_RANDOM);
    bSetRandomSeed(seed);

    // No race here is a replay or a test run: the held-back changes always apply.
    if (gOptionChangeBuffer != nullptr) gOptionChangeBuffer->Apply();
    TheUnlockCodeManager.ApplyPending();
}

// ---------------------------------------------------------------------------
// Game-flow steps

void LoadingRegion(int32_t) { RegionLoader::Begin(); }

// Does one turn of the scene loading and, while resources are still loading, sets itself as the
// next callback. With no scene to load, or once the loading is idle, it enters the track loader's
// next step: 8 after the first pass, 9 after the second.
void ServiceNISLoad(int32_t)
{
    NISDirector &nis = TheNISDirector;
    bool active = false;
    if (nis.IsLoaderActive())
    {
        nis.ServiceLoader();
        active = true;
    }
    else if (nis.HasLoadToStart())
    {
        nis.StartLoad();
        active = true;
    }
    if (active && !IsResourceLoadingIdle())
    {
        TheGameFlowManager.SetCallback(ServiceNISLoad, "ServiceNISLoad");
        return;
    }
    TheTrackLoader.LoadHandler();
}

void BeginGameFlowRacing(int32_t)
{
    // The track's data is in: its lighting (the sun) is chosen.
    eSelectTrackLighting(CurrentTrackInfo != nullptr ? CurrentTrackInfo->RenderSettingsKey : 0);
    // The state changes before the coordinator starts, so code run by BeginRacing already sees the
    // racing state.
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->BeginRacing();
}

// Unloads the track and the region, then loads the front end again or, when
// the player is leaving, shows the marketing screen.
void BeginGameFlowUnloadTrack(int32_t)
{
    // The first argument is true because the region goes too; BeginGameFlowSwitchTrack passes true
    // there when tuning or changing region.
    TheNISDirector.OnTrackSwitch(true, false);
    TheTrackLoader.Unload();
    TheRegionLoader.Unload();
    if (ExitState != EXIT_STATE_RUNNING)
        TheGameFlowManager.SetCallback(BeginGameFlowExitDemoDisc, "BeginGameFlowExitDemoDisc");
    else
        TheGameFlowManager.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
}

// The region of an event's track ("" without one).
static void RegionOfEvent(int eventId, char out[8])
{
    // Cleared first, so an unknown event leaves a valid empty name that can be compared.
    out[0] = 0;
    if (const TrackInfo *t = TrackInfo::GetTrackInfo(eventId)) t->GetRegionName(out);
}

// A switch to the next race: within the region only the track is loaded again.
void BeginGameFlowSwitchTrack(int32_t)
{
    RaceParameters &race = TheRaceParameters;
    char current[8], following[8];
    // Copied now for two reasons: CurrentRegion reuses its buffer, and the current track record
    // changes further down.
    std::strcpy(current, CurrentRegion());
    const bool tuning = race.PerformanceTuning != 0;
    // A first answer, needed by the scene director before the unload. It is worked out again
    // below, because launching a career event can change the event number in between.
    RegionOfEvent(tuning ? 4000 : race.EventId, following);
    TheNISDirector.OnTrackSwitch(tuning || std::strcmp(current, following) != 0, false);
    TheTrackLoader.Unload();
    // Left for a career event, the event's race is set up now that the old cars are gone.
    LaunchNextCareerEvent();
    const int next = tuning ? 4000 : race.EventId;
    RegionOfEvent(next, following);
    const bool regionChange = std::strcmp(current, following) != 0;
    // Stored before RegionLoader::Begin, which finds the track by this number. Tuning uses event
    // 4000, whose number also selects the free-roam markers.
    race.EventId = next;
    // Tuning reloads the region even when its name is the same as the current one.
    if (tuning || regionChange)
    {
        TheRegionLoader.Unload();
        RegionLoader::Begin();
        return;
    }
    TheGameFlowManager.SetState(GAMEFLOW_STATE_LOADING_TRACK);
    // The unload above left the counter at the abandoned value; the restart from 0 skips the
    // region loader, whose bundles, arena and coordinator stay in use.
    TheTrackLoader.Step = 0;
    CurrentTrackInfo = TrackInfo::GetTrackInfo(next);
    TheTrackLoader.LoadHandler();
}
