// Region and track loading: the memory budgets, the file choices of the track
// steps, the barrier groups, and the demo event loaded in this process from the
// demo data on disk: from a boot-to-race start through every region and track
// step to racing on streamed sections, a track switch within the region, and a
// close request that unloads it all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "ai/AIPools.h"
#include "ai/traffic/TrafficModels.h"
#include "ai/traffic/TrafficTeleporter.h"
#include "audio/AudioMemory.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "base/core/SysTrace.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "base/core/tests/TextInOrder.h"
#include "cars/loader/CarLoader.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/DriverInfo.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "fe/race/launch/RaceLaunch.h"
#include "fe/shell/LoadingScreen.h"
#include "fe/shell/MainMenuScreen.h"
#include "feng/FEDatabase.h"
#include "world/roads/RoadNetwork.h"
#include "platform/Clock.h"
#include "race/world/AttributeInstance.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceParameters.h"
#include "race/world/World.h"
#include "runstate/FrameClock.h"
#include "cars/ride/RideInfo.h"
#include "performance/CarPerformance.h"
#include "race/world/Car.h"
#include "shell/FrontEndLoading.h"
#include "shell/GameFlowManager.h"
#include "runstate/IdleTimeoutRecord.h"
#include "runstate/JoylogConfig.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "shell/TrackLoading.h"
#include "shell/WorldGameLinks.h"
#include "shell/tests/LoadedGameData.h"
#include "tools/DemoData.h"
#include "tools/DemoTrack.h"
#include "tools/TrackDataWriter.h"
#include "world/scenery/SceneryGroups.h"
#include "world/sections/TopologySectionTable.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/TrackStreamer.h"
#include "world/sections/VisibleSectionManager.h"
#include "world/surfaces/WorldCollider.h"
#include "world/tests/WorldTestData.h"

// The boot race's traffic drivers (on the demo data's traffic car types).
static const int kBootTrafficDrivers = 16;

namespace
{
TEST(TrackLoadingChoiceTest, BudgetsFollowTheRegionKind)
{
    const struct
    {
        int Racers;
        const char *Region;
        int Kind, CarKB, StreamKB;
    } cases[] = {
        {2, "L4RG", REGION_KIND_TWO_RACERS, 9000, 43000}, {2, "DEMO", REGION_KIND_TWO_RACERS, 9000, 43000},
        {1, "L4RG", REGION_KIND_L4RG, 16000, 36000},       {1, "L4RGX", REGION_KIND_DEFAULT, 11000, 60000},
        {1, "DEMO", REGION_KIND_DEFAULT, 11000, 60000},    {4, "l4rg", REGION_KIND_DEFAULT, 11000, 60000},
    };
    for (const auto &c : cases)
    {
        const int kind = GetRegionMemoryKind(c.Racers, c.Region);
        EXPECT_EQ(kind, c.Kind) << c.Racers << " " << c.Region;
        EXPECT_EQ(GetRegionMemoryBudget(kind).CarLoaderKB, c.CarKB);
        EXPECT_EQ(GetRegionMemoryBudget(kind).StreamingKB, c.StreamKB);
    }
}

TEST(TrackLoadingChoiceTest, TheTrackStepsChooseTheirFiles)
{
    char name[TRACK_LOADER_FILE_NAME];
    EXPECT_STREQ(ChooseTrackMarkersFile(name, "L4RA", 4000), "Tracks\\RoutesL4RA\\TrackPosMarkersFreeRoam.bin");
    EXPECT_STREQ(ChooseTrackMarkersFile(name, "L4RA", 4021), "Tracks\\RoutesL4RA\\TrackPosMarkersAll.bin");
    EXPECT_STREQ(ChooseRoutesFile(name, "L4RA", 4021, 1, 1), "Tracks\\RoutesL4RA\\Routes4021B.bin");
    EXPECT_STREQ(ChooseRoutesFile(name, "L4RA", 4021, 1, 0), "Tracks\\RoutesL4RA\\Routes4021F.bin");
    EXPECT_STREQ(ChooseRoutesFile(name, "L4RA", 4021, 0, 0), "Tracks\\RoutesL4RA\\RoutesFreeRoam.bin");
    // No such paths file here: the free-roam paths.
    EXPECT_STREQ(ChoosePathsFile(name, "L4RA", 4021, 1), "Tracks\\RoutesL4RA\\PathsFreeRoam.bin");

    const RaceParameters saved = TheRaceParameters;
    TheRaceParameters.SetDefaults();
    TheRaceParameters.RaceKind = 0;
    EXPECT_STREQ(ChooseGameModeBundle(), "Global\\InGameFreeRoam.bun");
    TheRaceParameters.NumRacers = 2;
    EXPECT_STREQ(ChooseGameModeBundle(), "Global\\InGameRace.bun");
    TheRaceParameters.DriftTypeRace = 1;
    EXPECT_STREQ(ChooseGameModeBundle(), "Global\\InGameDrift.bun");
    TheRaceParameters.DragRace = 1;
    EXPECT_STREQ(ChooseGameModeBundle(), "Global\\InGameDrag.bun");
    TheRaceParameters = saved;
}

// Groups BARRIERS_0 and PLAYER_BARRIERS_0 hide overrides 0 and 1; FREE_ROAM override 2.
class BarrierGroupTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CurrentTrackInfo = nullptr;
        TheRaceParameters.SetDefaults();
        ChunkWriter w;
        WriteSceneryOverrideChunk(w, {{101, 0, 0x70, {0, 0}}, {101, 1, 0x70, {0, 0}}, {101, 2, 0x70, {0, 0}}});
        WriteSceneryGroupChunk(w, {{"BARRIERS_0", {0}}, {"PLAYER_BARRIERS_0", {1}}, {"FREE_ROAM", {2}}});
        ASSERT_TRUE(Tree.Load(w));
        Loader = TrackLoader();
    }
    void TearDown() override
    {
        Loader.ReleaseBarriers();
        TheVisibleSectionManager.ClearActiveGroups();
    }
    LoadedTree Tree;
    TrackLoader Loader;
};

TEST_F(BarrierGroupTest, WithoutATrackTheGroupsOfNumberZeroAreEnabled)
{
    TheRaceParameters.RaceKind = 1;
    Loader.SetupBarriers();
    ASSERT_NE(Loader.Barriers[0], nullptr);
    ASSERT_NE(Loader.Barriers[1], nullptr);
    EXPECT_EQ(Loader.Barriers[2], nullptr) << "no BARRIERS_DEMO group";
    EXPECT_EQ(Loader.Barriers[4], nullptr) << "FREE_ROAM only in free roam";
    EXPECT_EQ(Loader.Barriers[0]->Active, 1u);
    EXPECT_EQ(GetSceneryOverride(0)->Flags & 0x10, 0);
    EXPECT_EQ(GetSceneryOverride(2)->Flags & 0x10, 0x10);
    EXPECT_TRUE(TheVisibleSectionManager.IsGroupActive(bStringHash("BARRIERS_0")));
    EXPECT_FALSE(TheVisibleSectionManager.IsGroupActive(bStringHash("BARRIERS_DEMO")));

    Loader.ReleaseBarriers();
    for (SceneryGroup *g : Loader.Barriers)
        EXPECT_EQ(g, nullptr);
    EXPECT_EQ(FindSceneryGroup(bStringHash("BARRIERS_0"))->Active, 0u);
    EXPECT_EQ(GetSceneryOverride(0)->Flags & 0x10, 0x10);
    EXPECT_FALSE(TheVisibleSectionManager.IsGroupActive(bStringHash("BARRIERS_0")));
}

TEST_F(BarrierGroupTest, FreeRoamAlsoEnablesTheFreeRoamGroup)
{
    TheRaceParameters.RaceKind = 0;
    Loader.SetupBarriers();
    ASSERT_NE(Loader.Barriers[4], nullptr);
    EXPECT_EQ(GetSceneryOverride(2)->Flags & 0x10, 0);
    EXPECT_NE(Loader.Barriers[0], nullptr);
    Loader.ResetBarriers();
    EXPECT_NE(Loader.Barriers[4], nullptr);
    EXPECT_EQ(GetSceneryOverride(2)->Flags & 0x10, 0);
}

// The demo data written to a folder of its own, loaded like start-up does.
class DemoRaceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetProgramForTest();
        InstallWorldGameLinks();
        ASSERT_TRUE(LoadDemoGameData(Folder, "race")) << GetFailedGameDataFile();

        // The loaders' steps are read off the game flow's channel, which the flow trace switches on.
        SysSetTraceKinds(SYS_TRACE_FLOW);
        InitGameFlowPrint();
        SysSetPrintDevice(PRINT_DEV_CONSOLE, false);
        SysRegisterPrintDevice(kCaptureDevice, "print_dev_capture", Capture);
        SysEnablePrintDevice(kCaptureDevice, true);
        FlowText().clear();

        TheRaceParameters.SetDefaults();
        TheRaceParameters.EventId = DEMO_TRACK_NUMBER;
        TheRaceParameters.RaceKind = 1;
        TheRaceParameters.NumRacers = 1;
        TheJoylogConfig.BootToRace = 1;
        // The demo's start-up log names the circuit's event.
        TheJoylogConfig.BootRaceEventId = DEMO_TRACK_NUMBER;
    }
    void TearDown() override
    {
        SysRegisterPrintDevice(kCaptureDevice, nullptr, nullptr);
        SysSetPrintDevice(PRINT_DEV_CONSOLE, true); // the later tests of the process read the console
        SysSetTraceKinds(0);
        TheJoylogConfig = kDefaultJoylogConfig;
        TheRaceCoordinator = nullptr;
        TheRaceParameters.SetDefaults();
        PlatformUseRealClock();
        ReleaseLoadedGameData();
    }

    static std::string &FlowText()
    {
        static std::string sText;
        return sText;
    }
    static std::string &AlertText()
    {
        static std::string sText;
        return sText;
    }
    static void Capture(int channel, const char *text)
    {
        if (channel == GAMEFLOW_PRINT_CHANNEL)
            FlowText() += text;
        else if (channel == PRINT_CH_ALERT)
            AlertText() += text;
    }

    static bool NoReadInFlight(void *) { return CountQueuedFilesInFlight() == 0; }
    // Runs frames until done; false when it is not done within the frames.
    // After each frame the reads it started are waited for, so the number of
    // frames a load takes does not hang on how busy the machine is.
    static bool RunUntil(bool (*done)(), int maxFrames = 2000)
    {
        for (int i = 0; i < maxFrames && !done(); i++)
        {
            RunMainLoopFrame();
            bWaitForReads(NoReadInFlight, nullptr, READ_WAIT_QUEUED_READS, "test frame");
        }
        return done();
    }
    static bool Racing() { return TheGameFlowManager.State == GAMEFLOW_STATE_RACING; }
    static bool Quit() { return ExitState == EXIT_STATE_QUIT; }

    static const int kCaptureDevice = 2;
    TestDataFolder Folder;
};

int StateOf(int number)
{
    const TrackStreamingSection *s = TheTrackStreamer.FindSection(number);
    return s != nullptr ? s->State : -1;
}

TEST_F(DemoRaceTest, ABootToRaceStartStreamsTheGridAndACloseUnloadsItAll)
{
    testing::internal::CaptureStderr();
    SkipFE();
    RunMainLoopFrame();
    EXPECT_FALSE(IsLoadingScreenActive()) << "a boot-to-race start pushes no loading screen for the region";
    ASSERT_TRUE(RunUntil(Racing));
    std::vector<std::string> steps;
    for (int i = 1; i <= 5; i++)
        steps.push_back("RegionLoader::LoadHandler step " + std::to_string(i) + "\n");
    for (int i = 1; i <= 9; i++)
        steps.push_back("TrackLoader::LoadHandler step " + std::to_string(i) + "\n");
    steps.push_back("state GAMEFLOW_STATE_RACING");
    ExpectInOrder(FlowText(), steps);

    ASSERT_NE(CurrentTrackInfo, nullptr);
    EXPECT_EQ(CurrentTrackInfo->TrackNumber, DEMO_TRACK_NUMBER);
    EXPECT_TRUE(TheTrackPathManager.RaceRouteActive);
    ASSERT_TRUE(TheTrackStreamer.HasArena());
    EXPECT_EQ(TheTrackStreamer.ArenaSize, 60000 * 1024);
    EXPECT_EQ(TheTrackStreamer.Phase, LOADING_IDLE);
    EXPECT_EQ(TheTrackStreamer.Positions[0].CurrentSection, 101) << "the grid lies in A1";
    for (int n : {101, 102, 103, 104})
        EXPECT_EQ(StateOf(n), SECTION_ACTIVE) << n;
    for (int n : {111, 112, 113, 114})
        EXPECT_EQ(StateOf(n), SECTION_LOADED) << n;
    EXPECT_NE(TheTrackStreamer.FindSection(111)->Group.Get(), nullptr) << "read as the demo's group";
    for (int pool = 0; pool < NUM_AI_POOLS; pool++)
        EXPECT_NE(GetAIPool(pool), nullptr) << "the world's set-up makes the AI's pools: " << pool;
    // The region carries the place-dependent settings: its attribute tables (wind, horizon fog,
    // ambience, the music's volumes, reverb, rain and the four of the fog).
    EXPECT_EQ(CountAttributeTables(), 10);
    {
        AttributeInstance ambience("Ambience");
        ASSERT_TRUE(ambience.IsBound());
        ambience.SetPosition(200.0f, 300.0f);  // the region's west half
        EXPECT_EQ(ambience.GetInt(0), 1);
        AttributeInstance volumes("Volumes");
        ASSERT_TRUE(volumes.IsBound());
        volumes.SetPosition(200.0f, 300.0f);
        EXPECT_EQ(volumes.GetInt(0), 0);
    }

    // Racing frames switch the collision sections on, one a frame.
    for (int i = 0; i < 6; i++)
        RunMainLoopFrame();
    ASSERT_NE(TheWorld, nullptr);
    for (int n : {111, 112, 113, 114})
        EXPECT_EQ(StateOf(n), SECTION_ACTIVE) << n;
    EXPECT_EQ(TopologySectionTable::CountLoadedSections(), 4);
    WorldCollider collider;
    for (const bVector3 &p : GetDemoStartPositions())
    {
        int surface = 0, found = 0;
        bVector3 normal;
        const float h = collider.GetWorldHeight(bVector3(p.x, p.y, 1.0f), &surface, &normal, &found);
        EXPECT_EQ(found, 1) << p.x << ", " << p.y;
        EXPECT_NEAR(h, 0.0f, 0.01f);
    }

    ExitState = EXIT_STATE_REQUESTED;
    ASSERT_TRUE(RunUntil(Quit));
    ExpectInOrder(FlowText(), {"step BeginGameFlowUnloadTrack", "state GAMEFLOW_STATE_UNLOADING_TRACK",
                   "state GAMEFLOW_STATE_UNLOADING_REGION", "step GameFlowExitDemoMarketing"});
    EXPECT_FALSE(TheTrackStreamer.HasArena());
    EXPECT_EQ(bCountFreeMemory(1), 0) << "pool 1 is handed back";
    EXPECT_EQ(TopologySectionTable::CountLoadedSections(), 0);
    EXPECT_EQ(TopologySectionTable::CountFreePolygons(), 0) << "the polygon table is freed";
    EXPECT_EQ(CountAttributeTables(), 0);
    EXPECT_EQ(CountResourceFiles(RESOURCE_CATEGORY_TRACK), 0);
    EXPECT_EQ(CountResourceFiles(RESOURCE_CATEGORY_INGAME), 0);
    EXPECT_EQ(TheRaceCoordinator, nullptr);
    EXPECT_EQ(CurrentTrackInfo, nullptr);
    EXPECT_EQ(TheVisibleSectionManager.DrivableSections.Count, 0);
    for (int pool = 0; pool < NUM_AI_POOLS; pool++)
        EXPECT_EQ(GetAIPool(pool), nullptr) << "the unload deletes the AI's pools: " << pool;
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("cannot load"), std::string::npos) << errors;
    EXPECT_FALSE(HasGameDataFailed());
}

// The models the boot race's traffic was given load behind the loading screen, as the world is
// made: when the track starts streaming in, the car loader is idle and every one of them is in, so
// nothing the traffic asked for holds the streamer back between the world's making and the race.
TEST_F(DemoRaceTest, TheTrafficModelsAreInBeforeTheTrackStreamsIn)
{
    TheJoylogConfig.BootRacerCount = 1;
    TheJoylogConfig.BootRaceKind = 1;
    const RaceAILinks links = gRaceAILinks;
    InstallTrafficTeleporterLinks();
    TheStreamingTrafficCarManager.Clear();
    BuildTrafficRideList();  // as the front end's loading does, on this data's traffic car types
    SkipFE();
    ASSERT_GT(TheRaceParameters.TrafficLevel, 0);
    ASSERT_TRUE(RunUntil([] { return FlowText().find("TrackLoader::LoadHandler step 6\n") != std::string::npos; }));
    EXPECT_EQ(TheCarLoader.IsBusy(), 0);
    int given = 0;
    for (StreamingTrafficCar *m = TheStreamingTrafficCarManager.Models.GetHead();
         m != TheStreamingTrafficCarManager.Models.EndOfList(); m = m->GetNext())
    {
        if (m->Assigned <= 0) continue;
        given++;
        ASSERT_NE(m->Handle, 0) << m->GetCarType();
        EXPECT_TRUE(TheCarLoader.IsCarLoaded(m->Handle)) << m->GetCarType();
    }
    EXPECT_GT(given, 0) << "the boot race's traffic drivers were given models";
    EXPECT_TRUE(RunUntil(Racing));
    ExitState = EXIT_STATE_REQUESTED;
    EXPECT_TRUE(RunUntil(Quit));
    gRaceAILinks = links;
}

TEST_F(DemoRaceTest, TheBootSettingsNameTheEventTheStartLoads)
{
    TheRaceParameters.EventId = -1;
    TheRaceParameters.NumRacers = 4;
    TheJoylogConfig.BootRaceEventId = DEMO_TRACK_NUMBER;
    TheJoylogConfig.BootRacerCount = 1;
    TheJoylogConfig.BootRaceKind = 1;
    SkipFE();
    EXPECT_EQ(TheRaceParameters.EventId, DEMO_TRACK_NUMBER);
    EXPECT_EQ(TheRaceParameters.NumRacers, 1);
    EXPECT_EQ(TheRaceParameters.RaceKind, 1);
    ASSERT_TRUE(RunUntil(Racing));
    EXPECT_EQ(StateOf(101), SECTION_ACTIVE);
    TheGameFlowManager.BeginUnloadTrack();
    RunMainLoopFrame();
}

// With no event named the boot race takes the circuit test track, which the
// demo data lists. An event the data lacks runs on the data's first track and
// says so. The race is one human's: its driver on grid slot 1 from port 1, the
// boot laps.
TEST_F(DemoRaceTest, ABootRaceOnAnEventTheDataLacksRunsOnTheDataFirstTrackWithOneHuman)
{
    TheJoylogConfig.BootRaceEventId = -1;
    TheJoylogConfig.BootRacerCount = 1;
    TheJoylogConfig.BootRaceKind = 1;
    TheJoylogConfig.BootRaceSetting5 = 3;
    AlertText().clear();
    SkipFE();
    EXPECT_EQ(TheRaceParameters.EventId, DEMO_LISTED_TRACK_NUMBER);
    EXPECT_EQ(AlertText().find("no track"), std::string::npos) << AlertText();
    TheJoylogConfig.BootRaceEventId = 4999;
    SkipFE();
    EXPECT_NE(AlertText().find("no track 4999"), std::string::npos) << AlertText();
    EXPECT_EQ(TheRaceParameters.EventId, DEMO_TRACK_NUMBER);
    EXPECT_EQ(TheRaceParameters.TrackNumber, DEMO_TRACK_NUMBER);
    EXPECT_EQ(TheRaceParameters.GameMode, RACE_MODE_RACE);
    EXPECT_EQ(TheRaceParameters.LapCount, 3);
    ASSERT_EQ(TheRaceParameters.NumDrivers, 1 + kBootTrafficDrivers) << "the human and the traffic";
    EXPECT_EQ(TheRaceParameters.TrafficLevel, 1);
    for (int i = 1; i < TheRaceParameters.NumDrivers; i++)
    {
        const DriverInfo *traffic = TheRaceParameters.GetDriverInfo(i);
        EXPECT_EQ(traffic->GetKind(), RACE_DRIVER_TRAFFIC);
        EXPECT_EQ(traffic->GetId(), 50 + i - 1);
        EXPECT_EQ(TheRaceParameters.RacerLoads[i].PreloadedTraffic, 1) << "the traffic models load its car";
    }
    const DriverInfo *driver = TheRaceParameters.GetPlayerDriverInfo(0);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetKind(), RACE_DRIVER_HUMAN);
    EXPECT_EQ(driver->GetGridSlot(), 1);
    EXPECT_STREQ(driver->GetName(), "SkipFE");
    EXPECT_GE(driver->GetRide().GetCarType(), 0) << "a car the data holds";
    EXPECT_EQ(TheRaceParameters.PlayerPorts[0], 0);
    EXPECT_EQ(TheRaceParameters.GetPlayerDriverInfo(1), nullptr);
    ASSERT_TRUE(RunUntil(Racing));
    ASSERT_NE(TheWorld, nullptr);
    EXPECT_NE(TheWorld->FindCar(driver->GetId()), nullptr) << "the human's car stands on the grid";
    TheGameFlowManager.BeginUnloadTrack();
    RunMainLoopFrame();
}

// Start-up values beyond what a race can hold are refused with a message: a
// lap count past the laps a race keeps (or below 0) races one lap, a racer
// count other than 0..2 one player.
TEST_F(DemoRaceTest, BootValuesBeyondARaceAreRefusedAndSaid)
{
    struct Case
    {
        int32_t Laps, Racers;
        int ExpectLaps, ExpectRacers;
        const char *Said;
    };
    const Case cases[] = {
        {0x7FFFFFFF, 1, 1, 1, "the start-up lap count 2147483647 is refused"},
        {21, 1, 1, 1, "the start-up lap count 21 is refused"},
        {-3, 1, 1, 1, "the start-up lap count -3 is refused"},
        {20, 1, 20, 1, nullptr},
        {2, 7, 2, 1, "the start-up racer count 7 is refused"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Laps);
        TheJoylogConfig.BootRaceEventId = DEMO_TRACK_NUMBER;
        TheJoylogConfig.BootRacerCount = c.Racers;
        TheJoylogConfig.BootRaceKind = 1;
        TheJoylogConfig.BootRaceSetting5 = c.Laps;
        AlertText().clear();
        SkipFE();
        EXPECT_EQ(TheRaceParameters.LapCount, c.ExpectLaps);
        EXPECT_EQ(TheRaceParameters.NumRacers, c.ExpectRacers);
        if (c.Said != nullptr)
        {
            EXPECT_NE(AlertText().find(c.Said), std::string::npos) << AlertText();
        }
        else
        {
            EXPECT_EQ(AlertText().find("refused"), std::string::npos) << AlertText();
        }
        TheGameFlowManager.NextStep = nullptr;
    }
}

// The boot settings' opponent count puts computer racers on the grid behind
// the human: ids from 100, levels 0 to 9, names all different, the data's
// named car types, grid slots 2 on; a count the grid cannot hold is refused.
TEST_F(DemoRaceTest, BootOpponentsTakeTheGridBehindTheHumanAndTooManyAreRefused)
{
    InstallServiceLinks();
    const struct
    {
        int32_t Asked;
        int Expect;
        const char *Said;
    } cases[] = {{5, 5, nullptr}, {2, 2, nullptr}, {0, 0, nullptr}, {6, 0, "the start-up opponent count 6 is refused"},
                 {-1, 0, "the start-up opponent count -1 is refused"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Asked);
        TheJoylogConfig.BootRaceEventId = DEMO_TRACK_NUMBER;
        TheJoylogConfig.BootRacerCount = 1;
        TheJoylogConfig.BootRaceKind = 1;
        TheJoylogConfig.BootRaceSetting4 = c.Asked;
        AlertText().clear();
        SkipFE();
        EXPECT_EQ(TheRaceParameters.OpponentCount, c.Expect);
        EXPECT_EQ(TheRaceParameters.NumRacers, 1 + c.Expect);
        ASSERT_EQ(TheRaceParameters.NumDrivers, 1 + c.Expect + kBootTrafficDrivers);
        if (c.Said != nullptr) EXPECT_NE(AlertText().find(c.Said), std::string::npos) << AlertText();
        std::set<std::string> names;
        for (int i = 0; i < c.Expect; i++)
        {
            const DriverInfo *d = TheRaceParameters.FindDriver(100 + i);
            ASSERT_NE(d, nullptr) << i;
            EXPECT_EQ(d->GetKind(), RACE_DRIVER_COMPUTER);
            EXPECT_EQ(d->GetGridSlot(), 2 + i);
            EXPECT_GE(d->GetRide().GetCarType(), 0);
            const CarTypeInfo *type = GetCarTypeInfoByIndex(d->GetRide().GetCarType());
            ASSERT_NE(type, nullptr);
            EXPECT_NE(type->Name[0], 0) << "a car the data names";
            EXPECT_GE(d->GetAIType(), 0);
            EXPECT_LE(d->GetAIType(), 9);
            EXPECT_NE(d->GetName()[0], 0);
            names.insert(d->GetName());
        }
        EXPECT_EQ(names.size(), (size_t)c.Expect) << "no name twice";
        TheGameFlowManager.NextStep = nullptr;
    }
    TheJoylogConfig.BootRaceSetting4 = 0;
}

// The boot settings' grid slot for the first human (their sixth value, 0 for
// none) moves the human there and the racer that held it to the human's slot;
// a slot beyond the race's racers is refused and the grid kept.
TEST_F(DemoRaceTest, TheBootGridSlotMovesTheHumanAndAnOutOfRangeSlotIsRefused)
{
    InstallServiceLinks();
    const struct
    {
        int32_t Asked;
        int HumanSlot;
        int MovedId;  // the opponent that takes slot 1 (-1: none moves)
        const char *Said;
    } cases[] = {{0, 1, -1, nullptr},
                 {6, 6, 104, nullptr},
                 {3, 3, 101, nullptr},
                 {1, 1, -1, nullptr},
                 {7, 1, -1, "the start-up grid slot 7 is refused"},
                 {-2, 1, -1, "the start-up grid slot -2 is refused"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Asked);
        TheJoylogConfig.BootRaceEventId = DEMO_TRACK_NUMBER;
        TheJoylogConfig.BootRacerCount = 1;
        TheJoylogConfig.BootRaceKind = 1;
        TheJoylogConfig.BootRaceSetting4 = 5;
        TheJoylogConfig.BootRaceSetting6 = c.Asked;
        AlertText().clear();
        SkipFE();
        ASSERT_EQ(TheRaceParameters.NumDrivers, 6 + kBootTrafficDrivers);
        const DriverInfo *human = TheRaceParameters.GetPlayerDriverInfo(0);
        ASSERT_NE(human, nullptr);
        EXPECT_EQ(human->GetGridSlot(), c.HumanSlot);
        unsigned taken = 0;
        for (int i = 0; i < TheRaceParameters.NumDrivers; i++)
            taken |= 1u << TheRaceParameters.GetDriverInfo(i)->GetGridSlot();
        EXPECT_EQ(taken, 0x7Fu) << "slots 1 to 6, each once, and the traffic on none (0)";
        if (c.MovedId >= 0)
        {
            const DriverInfo *moved = TheRaceParameters.FindDriver(c.MovedId);
            ASSERT_NE(moved, nullptr);
            EXPECT_EQ(moved->GetGridSlot(), 1);
        }
        const bool refused = AlertText().find("refused") != std::string::npos;
        EXPECT_EQ(refused, c.Said != nullptr) << AlertText();
        if (c.Said != nullptr)
        {
            EXPECT_NE(AlertText().find(c.Said), std::string::npos) << AlertText();
        }
        TheGameFlowManager.NextStep = nullptr;
    }
    TheJoylogConfig.BootRaceSetting4 = 0;
    TheJoylogConfig.BootRaceSetting6 = 0;
}

// The race set-up's race kind reaches the performance model through what the
// program installs at start-up: the player's car in a drag race is built on
// the drag profile of its ride (its mass among the profile's changes).
TEST_F(DemoRaceTest, ADragRacesCarIsBuiltOnTheDragProfile)
{
    InstallServiceLinks();
    SkipFE();
    TheRaceParameters.DragRace = 1;
    const DriverInfo *driver = TheRaceParameters.GetPlayerDriverInfo(0);
    ASSERT_NE(driver, nullptr);
    RideInfo ride = driver->GetRide();
    ride.ApplyPartPerformance(false, false);
    CarPerformance plain = ride.GetPerformance(), drag = plain;
    plain.Compute(PERFORMANCE_MODE_NONE, true, true);
    drag.Compute(PERFORMANCE_MODE_DRAG, true, true);
    ASSERT_NE(plain.GetTuning(false).Body.Mass, drag.GetTuning(false).Body.Mass) << "the profile changes the mass";
    ASSERT_TRUE(RunUntil(Racing));
    ASSERT_NE(TheWorld, nullptr);
    const Car *car = TheWorld->FindCar(driver->GetId());
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->Tuning, nullptr);
    EXPECT_EQ(car->Tuning->Body.Mass, drag.GetTuning(false).Body.Mass);
    TheGameFlowManager.BeginUnloadTrack();
    RunMainLoopFrame();
}

TEST_F(DemoRaceTest, ASwitchWithinTheRegionReloadsOnlyTheTrack)
{
    TheJoylogConfig.BootToRace = 0;
    SkipFE();
    ASSERT_TRUE(RunUntil(Racing));
    ResourceFile *region = TheRegionLoader.RegionBundle;
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(IsLoadingScreenActive());
    FlowText().clear();
    TheGameFlowManager.BeginSwitchTrack();
    RunMainLoopFrame();
    ExpectInOrder(FlowText(), {"state GAMEFLOW_STATE_UNLOADING_TRACK", "state GAMEFLOW_STATE_LOADING_TRACK",
                   "TrackLoader::LoadHandler step 1"});
    EXPECT_EQ(FlowText().find("UNLOADING_REGION"), std::string::npos) << FlowText();
    EXPECT_EQ(FlowText().find("RegionLoader"), std::string::npos) << FlowText();
    ASSERT_TRUE(RunUntil(Racing));
    EXPECT_EQ(TheRegionLoader.RegionBundle, region);
    EXPECT_TRUE(TheTrackStreamer.HasArena());
    EXPECT_EQ(StateOf(101), SECTION_ACTIVE);
    TheGameFlowManager.BeginUnloadTrack();
    RunMainLoopFrame();
    EXPECT_FALSE(TheTrackStreamer.HasArena());
}

// Without an event named the boot race takes the circuit test track, which the demo lists as
// the circuit again: it races the same region on its own route, markers and section list.
TEST_F(DemoRaceTest, ABootRaceWithoutAnEventRacesTheListedCircuit)
{
    testing::internal::CaptureStderr();
    TheJoylogConfig.BootRaceEventId = -1;
    SkipFE();
    EXPECT_EQ(TheRaceParameters.EventId, DEMO_LISTED_TRACK_NUMBER);
    ASSERT_TRUE(RunUntil(Racing));
    ASSERT_NE(CurrentTrackInfo, nullptr);
    EXPECT_EQ(CurrentTrackInfo->TrackNumber, DEMO_LISTED_TRACK_NUMBER);
    EXPECT_TRUE(TheTrackPathManager.RaceRouteActive) << "its own route";
    EXPECT_EQ(TheTrackStreamer.Positions[0].CurrentSection, 101) << "the grid lies in A1";
    for (int n : {101, 102, 103, 104})
        EXPECT_EQ(StateOf(n), SECTION_ACTIVE) << n;
    for (int i = 0; i < 6; i++)
        RunMainLoopFrame();
    const Car *car = TheWorld->FindCar(TheRaceParameters.GetPlayerDriverInfo(0)->GetId());
    ASSERT_NE(car, nullptr);
    const bVector3 grid = GetDemoStartPositions()[0];
    EXPECT_NEAR(car->GetPosition()->x, grid.x, 0.5f);
    EXPECT_NEAR(car->GetPosition()->y, grid.y, 0.5f);
    EXPECT_FALSE(HasGameDataFailed());
    TheGameFlowManager.BeginUnloadTrack();
    RunMainLoopFrame();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("cannot load"), std::string::npos) << errors;
}

// Free roam as the main menu launches it (race kind 9 on its track) loads the demo circuit's
// region with every file the free roam reads: the world has the region's roads in the free-roam
// road mode, no route, and the player's car stands on the circuit's grid on the ground.
TEST_F(DemoRaceTest, FreeRoamFromTheMainMenuLoadsTheDemoRegionWithItsRoads)
{
    testing::internal::CaptureStderr();
    TheJoylogConfig.BootToRace = 0;
    TheFEDatabase.GetRaceOptions().SetRaceType(RACE_KIND_FREE_ROAM);
    TheFEDatabase.GetRaceOptions().GetTrackSettings().SetTrackNumber(MAIN_MENU_FREE_ROAM_TRACK);
    AlertText().clear();
    LaunchRaceFromFE();
    EXPECT_EQ(TheRaceParameters.EventId, MAIN_MENU_FREE_ROAM_TRACK);
    EXPECT_EQ(TheRaceParameters.GameMode, RACE_MODE_FREE_ROAM);
    ASSERT_TRUE(RunUntil(Racing));
    ASSERT_NE(CurrentTrackInfo, nullptr);
    EXPECT_EQ(CurrentTrackInfo->TrackNumber, MAIN_MENU_FREE_ROAM_TRACK);
    char region[8];
    CurrentTrackInfo->GetRegionName(region);
    EXPECT_STREQ(region, DemoTrackRegion);
    EXPECT_FALSE(TheTrackPathManager.RaceRouteActive) << "free roam follows no route";
    EXPECT_GT(TheRoadNetwork.TotalRoads, 0) << "the region's roads";
    EXPECT_GT(TheRoadNetwork.EnabledRoadCount, 0);
    EXPECT_EQ(TheRoadNetwork.RoadMode, 3);
    for (int n : {101, 102, 103, 104})
        EXPECT_EQ(StateOf(n), SECTION_ACTIVE) << n;
    for (int i = 0; i < 6; i++)
        RunMainLoopFrame();
    ASSERT_NE(TheWorld, nullptr);
    const DriverInfo *human = TheRaceParameters.GetPlayerDriverInfo(0);
    ASSERT_NE(human, nullptr);
    const Car *car = TheWorld->FindCar(human->GetId());
    ASSERT_NE(car, nullptr);
    const bVector3 at = *car->GetPosition();
    const bVector3 grid = GetDemoStartPositions()[0];
    EXPECT_NEAR(at.x, grid.x, 0.5f);
    EXPECT_NEAR(at.y, grid.y, 0.5f);
    WorldCollider collider;
    int surface = 0, found = 0;
    bVector3 normal;
    const float h = collider.GetWorldHeight(bVector3(at.x, at.y, at.z + 1.0f), &surface, &normal, &found);
    EXPECT_EQ(found, 1) << "the car is on the region's ground at " << at.x << ", " << at.y;
    EXPECT_NEAR(h, 0.0f, 0.01f);
    EXPECT_FALSE(HasGameDataFailed()) << AlertText();
    TheGameFlowManager.BeginUnloadTrack();
    RunMainLoopFrame();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("cannot load"), std::string::npos) << errors;
}

TEST_F(DemoRaceTest, AMissingTrackFileIsReportedByItsName)
{
    ASSERT_EQ(std::remove(GetDemoDataPath(Folder.Root.c_str(), "TRACKS\\STREAMDEMO.BUN").c_str()), 0);
    AlertText().clear();
    SkipFE();
    ASSERT_TRUE(RunUntil(Racing));
    const std::string errors = AlertText();
    EXPECT_NE(errors.find("\"TRACKS\\STREAMDEMO.BUN\""), std::string::npos) << errors;
    EXPECT_EQ(StateOf(101), SECTION_NOT_RESIDENT) << "nothing of it is read";
    TheGameFlowManager.BeginUnloadTrack();
    RunMainLoopFrame();
}
}  // namespace
