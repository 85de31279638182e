#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "cars/CarLinks.h"
#include "audio/music/MusicPathController.h"
#include "cars/garage/ProfileDatabase.h"
#include "feng/FEDatabase.h"
#include "base/core/PrintChannels.h"
#include "base/core/SysTrace.h"
#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "cars/loader/CarLoader.h"
#include "cars/parts/CarPartDatabase.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "platform/Clock.h"
#include "race/online/OnlineRaceManager.h"
#include "race/coordinator/RaceCoordinator.h"
#include "render/packs/StreamingPack.h"
#include "fe/shell/BootFlow.h"
#include "feng/FEStartPackage.h"
#include "shell/FrontEndScreenLinks.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "shell/FrontEndLoading.h"
#include "shell/GameFlowManager.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "shell/TrackLoading.h"
#include "runstate/FrameClock.h"
#include "runstate/IdleTimeoutRecord.h"
#include "shell/tests/LoadedGameData.h"
#include "tools/DemoData.h"

namespace
{
// Every test starts from a program that has just finished start-up.
class GameFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlatformUseVirtualClock(10000);
        InstallStartupRegistrations();
        InstallFrontEndScreenLinks();
        // A fresh run: its first front-end load starts the boot sequence.
        ResetFirstFrontEndStart();
        DestroyBootFlowManager();
        FEngSetStartPackage(nullptr);
        TheGameFlowManager = GameFlowManager();
        ExitState = EXIT_STATE_RUNNING;
        TheRaceCoordinator = nullptr;
        TheOnlineRaceManager.Online = false;
        TheIdleTimeoutRecord.Init(0);
        IdleForcedExitSetting = 0;
        TheFrameClock = FrameClock();
        InitFrontEndEngine();
        InitAudioMemory();
        FEngPopPackageWithJoy(nullptr);
        sCalls = 0;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        delete TheRaceCoordinator;  // a test that reached a race leaves its coordinator
        TheRaceCoordinator = nullptr;
        // The start-up registrations hang the navigation bar on every pushed package.
        ResetFEScreenLinks();
        PlatformUseRealClock();
    }

    // Runs frames through the marketing screen until the loop ends: true when it ends between 4 and
    // 7 s of real time from the call, about the screen's hold of 5 s (the frames that bring the
    // screen up and take it down count too).
    static bool RunThroughMarketing()
    {
        const int32_t start = TheFrameClock.RealTime4000;
        for (int i = 0; i < 2000; i++)
        {
            RunMainLoopFrame();
            if (ExitState != EXIT_STATE_QUIT) continue;
            const int32_t held = TheFrameClock.RealTime4000 - start;
            EXPECT_GT(held, 4 * 4000) << "the marketing screen holds";
            return held < 7 * 4000;
        }
        return false;
    }

    // Runs frames until the flow reaches the state (the front end's bundles load
    // on the reader thread); the bound only keeps a broken flow from hanging the test.
    static bool RunUntilState(int32_t state)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (TheGameFlowManager.State != state)
        {
            if (std::chrono::steady_clock::now() > deadline) return false;
            RunMainLoopFrame();
        }
        return true;
    }

public:
    static int sCalls;
    static int sChainLength;
};

int GameFlowTest::sCalls;
int GameFlowTest::sChainLength;

// A program whose start-up loaded the global bundles of the demo data set,
// found through a data folder of the test's own.
class GameFlowDataTest : public GameFlowTest
{
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        ASSERT_TRUE(LoadDemoGameData(Folder, "gfm")) << GetFailedGameDataFile();
    }
    // Releases what the loads left, so that tests sharing a process start clean.
    void TearDown() override
    {
        SetFrontEndReady(true);
        if (TheGameFlowManager.State == GAMEFLOW_STATE_IN_FRONTEND) UnloadingFrontEnd(0);
        GameFlowTest::TearDown();
        ReleaseLoadedGameData();
    }

    TestDataFolder Folder;
};

// Two steps that name each other: each names a step other than itself, so
// the dispatch runs the next one at once.
void ChainStepB(int32_t);
void ChainStepA(int32_t)
{
    if (++GameFlowTest::sCalls < GameFlowTest::sChainLength) TheGameFlowManager.SetCallback(ChainStepB, "ChainB");
}
void ChainStepB(int32_t)
{
    if (++GameFlowTest::sCalls < GameFlowTest::sChainLength) TheGameFlowManager.SetCallback(ChainStepA, "ChainA");
}

TEST_F(GameFlowTest, ChainOfNonWaitingStepsCompletesInOneDispatch)
{
    sChainLength = 10;
    TheGameFlowManager.SetCallback(ChainStepA, "ChainA");
    TheGameFlowManager.Dispatch();
    EXPECT_EQ(sCalls, 10);
    EXPECT_EQ(TheGameFlowManager.NextStep, nullptr);
    EXPECT_EQ(TheGameFlowManager.StepName, nullptr);
}

void RearmingStep(int32_t)
{
    GameFlowTest::sCalls++;
    TheGameFlowManager.SetCallback(RearmingStep, "Rearm");
}

TEST_F(GameFlowTest, SelfRearmingStepRunsOncePerDispatchAndTwiceAFrame)
{
    TheGameFlowManager.SetCallback(RearmingStep, "Rearm");
    TheGameFlowManager.Dispatch();
    EXPECT_EQ(sCalls, 1);
    EXPECT_EQ(TheGameFlowManager.NextStep, RearmingStep);

    sCalls = 0;
    RunMainLoopFrame();
    EXPECT_EQ(sCalls, 2);
    RunMainLoopFrame();
    EXPECT_EQ(sCalls, 4);
}

void ServiceHook() { GameFlowTest::sCalls += 100; }

TEST_F(GameFlowTest, ServiceHookRunsAfterEachDispatchAndSetCallbackClearsBusy)
{
    TheGameFlowManager.ServiceHook = ServiceHook;
    TheGameFlowManager.Dispatch();
    EXPECT_EQ(sCalls, 100);

    TheGameFlowManager.MarkBusy("TrackLoader::LoadHandler", 3);
    EXPECT_EQ(TheGameFlowManager.Busy, 1);
    EXPECT_EQ(TheGameFlowManager.PendingStep, 3);
    EXPECT_EQ(TheGameFlowManager.SetCallback(RearmingStep, "Rearm"), RearmingStep);
    EXPECT_EQ(TheGameFlowManager.Busy, 0);
}

TEST_F(GameFlowTest, ExitRequestNamesTheUnloadStepOfTheState)
{
    for (int32_t state = GAMEFLOW_STATE_NONE; state <= GAMEFLOW_STATE_EXIT_DEMO_DISC; state++)
    {
        SCOPED_TRACE(GetGameFlowStateName(state));
        TheGameFlowManager = GameFlowManager();
        TheGameFlowManager.State = state;
        TheGameFlowManager.Busy = 1;
        ExitState = EXIT_STATE_REQUESTED;
        HandleExitRequest();
        // A race still loading is left like a running one.
        const bool racing = state == GAMEFLOW_STATE_RACING || state == GAMEFLOW_STATE_LOADING_REGION ||
                            state == GAMEFLOW_STATE_LOADING_TRACK;
        EXPECT_STREQ(TheGameFlowManager.StepName, racing ? "BeginGameFlowUnloadTrack" : "UnloadingFrontEnd");
        EXPECT_EQ(TheGameFlowManager.NextStep, racing ? BeginGameFlowUnloadTrack : UnloadingFrontEnd);
        EXPECT_EQ(TheGameFlowManager.Busy, 0);
        EXPECT_EQ(ExitState, EXIT_STATE_EXITING);

        // A second pass while exiting does not restart the exit.
        TheGameFlowManager.NextStep = nullptr;
        HandleExitRequest();
        EXPECT_EQ(TheGameFlowManager.NextStep, nullptr);
    }
}

TEST_F(GameFlowDataTest, FrontEndLoadsAndAnExitEndsTheLoopThroughTheMarketingScreen)
{
    TheGameFlowManager.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
    RunMainLoopFrame();
    EXPECT_EQ(TheGameFlowManager.State, GAMEFLOW_STATE_LOADING_FRONTEND);
    ASSERT_TRUE(RunUntilState(GAMEFLOW_STATE_IN_FRONTEND));
    EXPECT_FALSE(HasGameDataFailed()) << GetFailedGameDataFile();
    EXPECT_FALSE(FEngIsPackageActive("PC_Loading.fng"));
    ASSERT_EQ(AudioEnabledSetting, 1);  // the headless sound driver starts
    EXPECT_EQ(TheAudioManager->Mode, AUDIO_MODE_FRONT_END);
    EXPECT_NE(TheAudioManager->FeFrontEnd, nullptr);

    ExitState = EXIT_STATE_REQUESTED;
    RunMainLoopFrame();
    EXPECT_EQ(TheGameFlowManager.State, GAMEFLOW_STATE_EXIT_DEMO_DISC);
    EXPECT_TRUE(FEngIsPackageActive("LS_Demo_Marketing.fng"));
    // The package came up from the files that stay loaded after the front end's went: it is
    // there to draw, its text with it.
    EXPECT_NE(FEngFindPackage("LS_Demo_Marketing.fng"), nullptr);
    EXPECT_NE(FEngFindStringByName("LS_Demo_Marketing.fng", "MARKETING_TEXT"), nullptr);
    EXPECT_EQ(FEngGetPackageCount(), 1);  // every other package was closed
    EXPECT_EQ(TheAudioManager->FeFrontEnd, nullptr);  // the front end's sound states went with it
    ASSERT_TRUE(RunThroughMarketing());
    EXPECT_FALSE(FEngIsPackageActive("LS_Demo_Marketing.fng"));
}

// The first front-end load starts the boot sequence; its splash stops the music with -2 (the
// front end's first track plays first) and marks the splash reached; every later front-end load
// stops it with -1 and starts at the start package, without the boot screens.
TEST_F(GameFlowDataTest, TheMusicStopsAtTheSplashAndAtEveryLaterEndOfFrontEndLoading)
{
    ASSERT_NE(TheAudioManager, nullptr);
    // A playlist of three front-end tracks whose first slot holds track 1.
    PlayerProfile profile;
    const JukeboxTrackSetting slots[3] = {{1, 3, {}}, {0, 1, {}}, {2, 1, {}}};
    std::memcpy(profile.JukeboxPlaylist, slots, sizeof(slots));
    gJukeboxProfile = &profile;
    // The music plays in the front end and in races, as the game flow tells it.
    int (*flowState)() = gCarLinks.GetGameFlowState;
    gCarLinks.GetGameFlowState = [] { return (int)TheGameFlowManager.State; };
    InitAudioData();
    MusicPathController *music = TheAudioManager->Music;
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(music->FrontEndMask, 7u);
    EXPECT_EQ(TheGameFlowManager.SplashReached, 0);

    TheGameFlowManager.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
    ASSERT_TRUE(RunUntilState(GAMEFLOW_STATE_IN_FRONTEND));
    EXPECT_TRUE(FEngIsPackageActive("LS_Demo_Warning.fng")) << "the boot sequence's first screen";
    EXPECT_FALSE(FEngIsPackageActive("UI_Main.fng"));
    EXPECT_EQ(TheGameFlowManager.SplashReached, 0);
    // Step the sequence on to the splash.
    for (int i = 0; i < 20 && gBootFlowManager != nullptr &&
                    !FEngIsSamePackageName(gBootFlowManager->Current->Package, "HV_LS_Splash.fng");
         i++)
    {
        ChangeToNextBootFlowScreen(gBootFlowManager->Current->Package, 1);
        RunMainLoopFrame();
    }
    for (int i = 0; i < 10 && FEngFindMenuScreen("HV_LS_Splash.fng") == nullptr; i++) RunMainLoopFrame();
    ASSERT_NE(FEngFindMenuScreen("HV_LS_Splash.fng"), nullptr);
    EXPECT_EQ(TheGameFlowManager.SplashReached, 1);
    EXPECT_EQ(music->State, MUSIC_STATE_STOP);
    // Track 1 is the only one left to pick, or it has just been picked.
    const bool left = music->FrontEndRemaining == 2u;
    const bool picked = music->LastTrackPlayed == 1 && music->FrontEndRemaining == 0u;
    EXPECT_TRUE(left || picked) << "remaining " << music->FrontEndRemaining << ", last " << music->LastTrackPlayed;
    // The front end's jukebox then plays it.
    for (int frame = 0; frame < 120 && music->LastTrackPlayed == -1; frame++) RunMainLoopFrame();
    EXPECT_EQ(music->LastTrackPlayed, 1);

    // A race, then the front end again: stopped with -1, which keeps the tracks left.
    TheGameFlowManager.BeginUnloadingFrontEnd();
    ASSERT_TRUE(RunUntilState(GAMEFLOW_STATE_RACING));
    music->SetState(MUSIC_STATE_START);
    ASSERT_EQ(music->State, MUSIC_STATE_PLAYING);
    music->FrontEndRemaining = music->FrontEndMask;
    EXPECT_EQ(gBootFlowManager, nullptr) << "unloading the front end ended the boot sequence";
    EXPECT_STREQ(FEngGetStartPackage(), "UI_Main.fng") << "the boot screen left as start package";
    FEngSetStartPackage("UI_OptionsMain.fng");
    TheGameFlowManager.BeginUnloadTrack();
    ASSERT_TRUE(RunUntilState(GAMEFLOW_STATE_IN_FRONTEND));
    EXPECT_TRUE(FEngIsPackageActive("UI_OptionsMain.fng")) << "the start package";
    EXPECT_FALSE(FEngIsPackageActive("LS_Demo_Warning.fng")) << "no boot screens the second time";
    EXPECT_EQ(music->State, MUSIC_STATE_STOP);
    EXPECT_GE(__builtin_popcount(music->FrontEndRemaining), 2) << music->FrontEndRemaining;
    gJukeboxProfile = &TheFEDatabase.Profiles[0];
    gCarLinks.GetGameFlowState = flowState;
}

TEST_F(GameFlowTest, ExitWhileRacingUnloadsTrackAndRegionFirst)
{
    TheGameFlowManager.State = GAMEFLOW_STATE_IN_FRONTEND;
    TheGameFlowManager.BeginUnloadingFrontEnd();
    ASSERT_TRUE(RunUntilState(GAMEFLOW_STATE_RACING));
    ASSERT_NE(TheRaceCoordinator, nullptr);

    ExitState = EXIT_STATE_REQUESTED;
    RunMainLoopFrame();
    EXPECT_EQ(TheRaceCoordinator, nullptr);
    EXPECT_EQ(TheGameFlowManager.State, GAMEFLOW_STATE_EXIT_DEMO_DISC);
    ASSERT_TRUE(RunThroughMarketing());
}

TEST_F(GameFlowDataTest, ExitWhileTheFrontEndLoadsReleasesItsBundlesAndMemoryFiles)
{
    TheGameFlowManager.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
    RunMainLoopFrame();
    ASSERT_EQ(TheGameFlowManager.State, GAMEFLOW_STATE_LOADING_FRONTEND);
    ExitState = EXIT_STATE_REQUESTED;
    RunMainLoopFrame();
    EXPECT_EQ(TheGameFlowManager.State, GAMEFLOW_STATE_EXIT_DEMO_DISC);
    EXPECT_EQ(CountFrontEndBundles(), 0);
    EXPECT_FALSE(IsFrontEndMemoryFileHeld());
    EXPECT_FALSE(IsCarHeadersMemoryFileHeld());
    EXPECT_EQ(FindResourceFile("FRONTEND\\FRONTB.BUN"), nullptr);
    ASSERT_TRUE(RunThroughMarketing());
    // A late completion of the front end's loads does not restart it.
    for (int i = 0; i < 3; i++) RunMainLoopFrame();
    EXPECT_EQ(TheGameFlowManager.State, GAMEFLOW_STATE_EXIT_DEMO_DISC);
}

TEST_F(GameFlowDataTest, FrontEndWaitReArmsTwiceAFrameUntilTheFrontEndIsReady)
{
    SetFrontEndReady(false);
    TheGameFlowManager.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (TheGameFlowManager.NextStep != WaitForFrontEnd && std::chrono::steady_clock::now() < deadline)
        RunMainLoopFrame();
    ASSERT_EQ(TheGameFlowManager.NextStep, WaitForFrontEnd);
    EXPECT_STREQ(TheGameFlowManager.StepName, "Delay wait for Frontennd\n");
    EXPECT_FALSE(TheGameFlowManager.Busy);

    // The wait is counted through the service hook, which runs after each dispatch.
    sCalls = 0;
    TheGameFlowManager.ServiceHook = [] {
        if (TheGameFlowManager.NextStep == WaitForFrontEnd) sCalls++;
    };
    for (int frame = 0; frame < 3; frame++) RunMainLoopFrame();
    EXPECT_EQ(sCalls, 6);
    EXPECT_EQ(TheGameFlowManager.State, GAMEFLOW_STATE_LOADING_FRONTEND);

    SetFrontEndReady(true);
    RunMainLoopFrame();
    EXPECT_EQ(TheGameFlowManager.State, GAMEFLOW_STATE_IN_FRONTEND);
    TheGameFlowManager.ServiceHook = nullptr;
}

TEST_F(GameFlowDataTest, LeavingARaceWithoutExitLoadsTheFrontEndAgain)
{
    TheGameFlowManager.BeginLoadingRegion();
    ASSERT_TRUE(RunUntilState(GAMEFLOW_STATE_RACING));
    TheGameFlowManager.BeginUnloadTrack();
    RunMainLoopFrame();
    EXPECT_EQ(TheGameFlowManager.State, GAMEFLOW_STATE_LOADING_FRONTEND);
    ASSERT_TRUE(RunUntilState(GAMEFLOW_STATE_IN_FRONTEND));
    EXPECT_FALSE(HasGameDataFailed()) << GetFailedGameDataFile();
    EXPECT_EQ(ExitState, EXIT_STATE_RUNNING);
}

std::string sFlowText;
std::string sDebugText;
void CaptureFlowText(int channel, const char *text)
{
    if (channel == GAMEFLOW_PRINT_CHANNEL) sFlowText += text;
    if (channel == PRINT_CH_DEBUG) sDebugText += text;
}

void ReportedStep(int32_t) { TheGameFlowManager.SetState(GAMEFLOW_STATE_LOADING_TRACK); }

// Steps and states reach the print devices on the game flow's own channel,
// which start-up switches on with the flow trace (VX_TRACE=flow) and
// "PRINT_CHANNEL" can switch off again. What the loads read goes with them
// while the channel is on, else to the debug channel.
TEST_F(GameFlowTest, StepsAndStatesAreReportedOnTheGameFlowPrintChannel)
{
    const int kCaptureDevice = 2;
    struct Case
    {
        uint32_t traced;       // the trace switches
        const char *channels;  // "PRINT_CHANNEL", null when unset
        const char *stepName;  // one name per case: a repeated name is reported once
        bool shown;
    } cases[] = {
        {SYS_TRACE_FLOW, nullptr, "ReportedStepA", true},
        {SYS_TRACE_FLOW, "-print_ch_gameflow", "ReportedStepB", false},
        {SYS_TRACE_FLOW, "-print_ch_all", "ReportedStepC", false},
        {SYS_TRACE_FLOW, "-print_ch_alert", "ReportedStepD", true},
        {SYS_TRACE_ALL, nullptr, "ReportedStepE", true},
        {0, nullptr, "ReportedStepF", false},
        {SYS_TRACE_ALL & ~SYS_TRACE_FLOW, nullptr, "ReportedStepG", false},
        {0, "print_ch_gameflow", "ReportedStepH", true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.channels ? c.channels : "(unset)") + ", traced " + std::to_string(c.traced));
        if (c.channels)
            setenv("PRINT_CHANNEL", c.channels, 1);
        else
            unsetenv("PRINT_CHANNEL");
        SysSetTraceKinds(c.traced);
        SysResetPrintInit();
        SysInitPrint();
        InitGameFlowPrint();
        EXPECT_STREQ(SysGetPrintChannelName(GAMEFLOW_PRINT_CHANNEL), "print_ch_gameflow");
        SysSetPrintDevice(PRINT_DEV_CONSOLE, false);  // keeps the test's own output clean
        SysRegisterPrintDevice(kCaptureDevice, "print_dev_capture", CaptureFlowText);
        SysEnablePrintDevice(kCaptureDevice, true);
        SysSetPrintChannel(PRINT_CH_DEBUG, true);
        sFlowText.clear();
        sDebugText.clear();
        TheGameFlowManager.State = GAMEFLOW_STATE_LOADING_REGION;
        TheGameFlowManager.SetCallback(ReportedStep, c.stepName);
        TheGameFlowManager.Dispatch();
        GameFlowLoadPrint("Loading: %s\n", c.stepName);
        EXPECT_EQ(TheGameFlowManager.State, GAMEFLOW_STATE_LOADING_TRACK);
        const std::string expected = std::string("GameFlow: step ") + c.stepName +
                                     "\nGameFlow: state GAMEFLOW_STATE_LOADING_TRACK\nLoading: " + c.stepName + "\n";
        EXPECT_EQ(sFlowText, c.shown ? expected : std::string());
        EXPECT_EQ(sDebugText, c.shown ? std::string() : std::string("Loading: ") + c.stepName + "\n");
    }
    unsetenv("PRINT_CHANNEL");
    SysSetTraceKinds(0);
    SysRegisterPrintDevice(kCaptureDevice, nullptr, nullptr);
    SysSetPrintDevice(kCaptureDevice, false);
    SysResetPrintInit();
    SysInitPrint();
}

TEST_F(GameFlowTest, PauseCountsOnlyOffline)
{
    RaceCoordinator coordinator;
    EXPECT_FALSE(TheGameFlowManager.IsGamePaused());  // no coordinator
    TheRaceCoordinator = &coordinator;
    coordinator.State = RCSTATE_PAUSE;
    EXPECT_TRUE(TheGameFlowManager.IsGamePaused());
    TheOnlineRaceManager.Online = true;
    EXPECT_FALSE(TheGameFlowManager.IsGamePaused());
    coordinator.State = RCSTATE_POSTRACE;
    EXPECT_TRUE(TheGameFlowManager.IsPostRace());
}

TEST_F(GameFlowTest, IdleTimeoutActsOnlyWhenATimeoutIsSet)
{
    TheGameFlowManager.State = GAMEFLOW_STATE_IN_FRONTEND;
    TheFrameClock.RealTime4000 = 4000 * 3600;  // an hour without input
    TheGameFlowManager.CheckIdleTimeout();
    EXPECT_EQ(TheGameFlowManager.NextStep, nullptr);
    EXPECT_EQ(TheIdleTimeoutRecord.ExitReason, IDLE_EXIT_NONE);

    TheIdleTimeoutRecord.InputTimeout = 60;
    TheGameFlowManager.CheckIdleTimeout();
    EXPECT_STREQ(TheGameFlowManager.StepName, "UnloadingFrontEnd");
    EXPECT_EQ(TheIdleTimeoutRecord.ExitReason, IDLE_EXIT_INPUT);

    // The attract timeout wins over the input timeout; in a race the coordinator is told.
    RaceCoordinator coordinator;
    TheRaceCoordinator = &coordinator;
    TheGameFlowManager.State = GAMEFLOW_STATE_RACING;
    TheIdleTimeoutRecord.AttractTimeout = 60;
    TheGameFlowManager.CheckIdleTimeout();
    EXPECT_EQ(TheIdleTimeoutRecord.ExitReason, IDLE_EXIT_ATTRACT);
    ASSERT_EQ(coordinator.CountQueued(), 1);
    EXPECT_EQ(coordinator.Queue.GetTail()->Kind, RCMSG_IDLE_TIMEOUT);

    // Not in the loading states.
    TheIdleTimeoutRecord.ExitReason = IDLE_EXIT_NONE;
    TheGameFlowManager.State = GAMEFLOW_STATE_LOADING_TRACK;
    TheGameFlowManager.CheckIdleTimeout();
    EXPECT_EQ(TheIdleTimeoutRecord.ExitReason, IDLE_EXIT_NONE);
}

TEST_F(GameFlowTest, IdleTimeoutNeedsMoreThanTheTimeout)
{
    TheIdleTimeoutRecord.Init(1000);
    TheIdleTimeoutRecord.InputTimeout = 2;
    EXPECT_FALSE(TheIdleTimeoutRecord.IsInputTimeoutReached(1000 + 8000));
    EXPECT_TRUE(TheIdleTimeoutRecord.IsInputTimeoutReached(1000 + 8004));
    EXPECT_FALSE(TheIdleTimeoutRecord.IsAttractTimeoutReached(1000 + 800000));
}
}  // namespace

#include "fe/shell/LoadingScreen.h"
#include "shell/WindowsLayer.h"
#include "runstate/JoylogConfig.h"

namespace
{
TEST_F(GameFlowTest, FirstStepIsTheFrontEndUnlessBootingToARace)
{
    ChooseFirstGameFlowStep();
    EXPECT_EQ(TheGameFlowManager.NextStep, LoadingFrontEnd);
    EXPECT_STREQ(TheGameFlowManager.StepName, "LoadingFrontEnd");

    TheJoylogConfig.BootToRace = 1;
    ChooseFirstGameFlowStep();
    TheJoylogConfig = kDefaultJoylogConfig;
    EXPECT_EQ(TheGameFlowManager.NextStep, LoadingRegion);
    ASSERT_TRUE(RunUntilState(GAMEFLOW_STATE_RACING));
}

// Takes every queued message, the quit message included.
void DrainMessages()
{
    PlatformMessage m;
    while (PlatformPeekMessage(&m, true)) {}
}

TEST_F(GameFlowTest, WindowCloseRequestsTheExitUnlessLoadingOrLeaving)
{
    DrainMessages();
    PlatformWindow window = PlatformCreateWindow("GameFrame", "test", 640, 480, WindowsLayerProc);
    ASSERT_NE(window, nullptr);

    PushLoadingScreen();
    PlatformPostMessage(window, PLATFORM_MSG_CLOSE, 0, 0);
    WindowsLayerPumpMessages();
    EXPECT_EQ(ExitState, EXIT_STATE_RUNNING);  // ignored while the loading screen shows

    PopLoadingScreen();
    PlatformPostMessage(window, PLATFORM_MSG_CLOSE, 0, 0);
    WindowsLayerPumpMessages();
    EXPECT_EQ(ExitState, EXIT_STATE_REQUESTED);

    ExitState = EXIT_STATE_EXITING;
    PlatformPostMessage(window, PLATFORM_MSG_CLOSE, 0, 0);
    WindowsLayerPumpMessages();
    EXPECT_EQ(ExitState, EXIT_STATE_EXITING);  // a second close does not restart the exit

    // Destroying the window posts the quit message, which the pump turns into an exit request.
    ExitState = EXIT_STATE_RUNNING;
    PlatformDestroyWindow(window);
    WindowsLayerPumpMessages();
    EXPECT_EQ(ExitState, EXIT_STATE_REQUESTED);
    DrainMessages();
}
}  // namespace

#include "base/WorldTime.h"

namespace
{
TEST_F(GameFlowTest, WorldClockRunsInTheFrontEndAndHoldsWhileARaceIsPaused)
{
    gWorldTime.Reset();
    TheGameFlowManager.State = GAMEFLOW_STATE_IN_FRONTEND;
    RunMainLoopFrame();
    EXPECT_EQ(gWorldTime.FrameCounter, 1);
    EXPECT_EQ(gWorldTime.Ticks4000, 4000 + (int32_t)(TheFrameClock.TimeStep * 4000.0f + 0.5f));

    RaceCoordinator coordinator;
    coordinator.State = RCSTATE_PAUSE;
    coordinator.NextState = RCSTATE_PAUSE;
    TheRaceCoordinator = &coordinator;
    TheGameFlowManager.State = GAMEFLOW_STATE_RACING;
    const WorldTime before = gWorldTime;
    RunMainLoopFrame();
    EXPECT_EQ(gWorldTime.FrameCounter, before.FrameCounter);
    EXPECT_EQ(gWorldTime.Ticks4000, before.Ticks4000);
    EXPECT_EQ(TheFrameClock.WorldStepped, 1);  // the tick update still marks it
    EXPECT_EQ(TheFrameClock.RealFrameCounter, 2);
}
}  // namespace
