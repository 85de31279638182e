// The seams between the program's spine and the input layer: the service
// links installed at start-up, the input work at the end of each rendered
// frame, and the joystick pump inside the main loop.

#include <gtest/gtest.h>

#include <cstring>

#include "audio/AudioMemory.h"
#include "audio/cars/MasterVolume.h"
#include "audio/music/MusicPathController.h"
#include "audio/streams/EventStreamPlayer.h"
#include "feng/FEDatabase.h"
#include "base/Timer.h"
#include "carrender/CarRenderCache.h"
#include "cars/CarLinks.h"
#include "feng/FEngine.h"
#include "fe/shell/BootFlow.h"
#include "feng/screens/FEDialogs.h"
#include "feng/tests/FEngLoadedPackage.h"
#include "feng/widgets/PCNavigationBar.h"
#include "fe/hud/chyron/ChyronScreen.h"
#include "fe/shops/ShopLocation.h"
#include "runstate/GameFlowLinks.h"
#include "feng/text/LocalisedText.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "race/coordinator/RaceCoordinator.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderFrameLinks.h"
#include "base/TimerLinks.h"
#include "shell/FrontEndLoading.h"
#include "shell/GameFlowManager.h"
#include "shell/InputGameLinks.h"
#include "carrender/CarRenderShowcaseLinks.h"
#include "fe/career/MagazineMode.h"
#include "shell/InstallSettings.h"
#include "shell/MainLoop.h"
#include "shell/FrontEndScreenLinks.h"
#include "shell/OptionDescriptors.h"
#include "shell/Startup.h"
#include "shell/TrackLoading.h"
#include "shell/UnlockCodes.h"
#include "shell/WindowsLayer.h"
#include "input/InputDevices.h"
#include "input/InputLinks.h"
#include "input/JoystickEvent.h"
#include "input/JoystickPort.h"
#include "net/peer/PeerAudioLinks.h"
#include "net/peer/PeerSession.h"
#include "runstate/FrameClock.h"
#include "runstate/IdleTimeoutRecord.h"
#include "runstate/JoylogConfig.h"

namespace
{
int sSelectCalls;
int sSelectValue;

void OnSelect(int, int, int value, void *)
{
    sSelectCalls++;
    sSelectValue = value;
}

// The input system over a scripted keyboard and mouse, links installed.
class ServiceLinksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlatformUseVirtualClock(10000);
        InputScriptReset();
        InputSetEvdevEnabled(false);
        ResetInputLinks();
        ResetWindowsLayerLinks();
        TheGameFlowManager = GameFlowManager();
        TheRaceCoordinator = nullptr;
        TheFrameClock = FrameClock();
        ExitState = EXIT_STATE_RUNNING;
        InstallServiceLinks();
    }
    void TearDown() override
    {
        ResetRenderFrameLinks();
        TheMouseState.Close();
        ShutdownJoysticks();
        InputScriptReset();
        ResetInputLinks();
        ResetWindowsLayerLinks();
        TheRaceCoordinator = nullptr;
        SetCurrentLanguage(0);
        ResetTimerLinks();
        PlatformUseRealClock();
    }

    // A keyboard and a mouse; the input devices started and the mouse open.
    void StartDevices()
    {
        InputDeviceInfo info;
        std::memset(&info, 0, sizeof(info));
        info.Type = INPUT_DEVTYPE_KEYBOARD;
        mKeyboard = InputScriptAddDevice(info);
        info.Type = INPUT_DEVTYPE_MOUSE;
        mMouse = InputScriptAddDevice(info);
        InitJoysticks();
        ASSERT_TRUE(TheMouseState.Open());
    }

    int mKeyboard = -1;
    int mMouse = -1;
};

TEST_F(ServiceLinksTest, LinksAnswerFromTheGameState)
{
    TheGameFlowManager.State = GAMEFLOW_STATE_IN_FRONTEND;
    EXPECT_EQ(gInputLinks.GetGameFlowState(), GAMEFLOW_STATE_IN_FRONTEND);
    EXPECT_EQ(gCarLinks.GetGameFlowState(), GAMEFLOW_STATE_IN_FRONTEND);
    EXPECT_EQ(gCarLinks.DropCarRenderCache, &DropCarRenderCache) << "the car renderer's entry";
    EXPECT_EQ(gInputLinks.GetRaceCoordinatorState(), -1);
    EXPECT_EQ(gInputLinks.GetRaceState(), -1);
    RaceCoordinator coordinator = {};
    coordinator.State = RCSTATE_PAUSE;
    TheRaceCoordinator = &coordinator;
    EXPECT_EQ(gInputLinks.GetRaceCoordinatorState(), RCSTATE_PAUSE);
    EXPECT_EQ(gInputLinks.GetRaceState(), RCSTATE_PAUSE) << "rumble plays in a paused race";
    TheFrameClock.RealTime4000 = 4321;
    EXPECT_EQ(gInputLinks.GetRealTimeTicks(), 4321u);

    // The front end's language reaches the key names and the time texts.
    SetCurrentLanguage(6);
    EXPECT_EQ(gInputLinks.GetLanguage(), 6);
    char text[16];
    FormatTime(text, 0, 0, 1, 2, 3);
    EXPECT_STREQ(text, " 1.02,03");
    SetCurrentLanguage(0);
    FormatTime(text, 0, 0, 1, 2, 3);
    EXPECT_STREQ(text, " 1:02.03");

    // The car renderer's showcase shot kind follows the career's magazine mode.
    EXPECT_EQ(GetShowcaseKind(), 0);
    SetMagazineMode2();
    EXPECT_EQ(GetShowcaseKind(), 2);
    SetMagazineMode1();
    EXPECT_EQ(GetShowcaseKind(), 1);
    ClearMagazineMode();
    EXPECT_EQ(GetShowcaseKind(), 0);
}

// The quit key asks only once the public-service screen has passed, in the front end or in a
// paused race, as the links the program installs answer from the game's state.
TEST_F(ServiceLinksTest, QAsksToQuitOnlyOnceThePublicServiceScreenHasPassed)
{
    FEngLoadedPackage bar("UI_PC_Help_Bar.fng");
    ASSERT_NE(bar.Load(), nullptr);
    RaceCoordinator coordinator = {};
    const struct
    {
        uint8_t PsaSeen;
        GameFlowState Flow;
        int Coordinator; // -1 none, else its state
        bool Asks;
    } cases[] = {
        {0, GAMEFLOW_STATE_IN_FRONTEND, -1, false},
        {1, GAMEFLOW_STATE_IN_FRONTEND, -1, true},
        {1, GAMEFLOW_STATE_RACING, -1, false},
        {1, GAMEFLOW_STATE_RACING, RCSTATE_PAUSE, true},
        {0, GAMEFLOW_STATE_RACING, RCSTATE_PAUSE, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "psa " << (int)c.PsaSeen << " flow " << (int)c.Flow);
        // A question asked before took the bar's control with its dialog: each case starts afresh.
        if (gFECurrentDialog.Handle != 0) DismissDialog(gFECurrentDialog.Handle);
        FEResetDialogs();
        bar.Package()->SetControlMasks(1);
        gPSASeen = c.PsaSeen;
        TheGameFlowManager.State = c.Flow;
        coordinator.State = (RaceCoordinatorState)(c.Coordinator < 0 ? 0 : c.Coordinator);
        TheRaceCoordinator = c.Coordinator < 0 ? nullptr : &coordinator;
        EXPECT_EQ(FEQuitKeyFilter('q'), c.Asks ? 0 : 'q');
        EXPECT_EQ(gFECurrentDialog.Handle != 0, c.Asks);
    }
    gPSASeen = 0;
    TheRaceCoordinator = nullptr;
    FEResetDialogs();
}

// The help bar's quit answer ends the run through the game flow's exit request: in the front end
// and in a paused race, never in a race that runs; a second answer changes nothing.
TEST_F(ServiceLinksTest, TheBarsQuitAnswerRaisesTheProgramsExitRequest)
{
    FEngLoadedPackage bar("UI_PC_Help_Bar.fng");
    ASSERT_NE(bar.Load(), nullptr);
    RaceCoordinator coordinator = {};
    const struct
    {
        GameFlowState Flow;
        int Coordinator; // -1 none, else its state
        int32_t Exit;
    } cases[] = {
        {GAMEFLOW_STATE_RACING, RCSTATE_RACE_IN_PROGRESS, EXIT_STATE_RUNNING},
        {GAMEFLOW_STATE_RACING, RCSTATE_PAUSE, EXIT_STATE_REQUESTED},
        {GAMEFLOW_STATE_IN_FRONTEND, -1, EXIT_STATE_REQUESTED},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flow " << (int)c.Flow << " coordinator " << c.Coordinator);
        ExitState = EXIT_STATE_RUNNING;
        TheGameFlowManager.State = c.Flow;
        coordinator.State = (RaceCoordinatorState)(c.Coordinator < 0 ? 0 : c.Coordinator);
        TheRaceCoordinator = c.Coordinator < 0 ? nullptr : &coordinator;
        FEngSendMessageToPackage(FE_NAV_ANSWER_QUIT, "UI_PC_Help_Bar.fng");
        EXPECT_EQ(ExitState, c.Exit);
    }
    ExitState = EXIT_STATE_EXITING;
    gGameFlowLinks.RequestExit();
    EXPECT_EQ(ExitState, EXIT_STATE_EXITING) << "an exit under way is not asked for again";
    ExitState = EXIT_STATE_RUNNING;
    TheRaceCoordinator = nullptr;
}

// Start-up hands a jukebox track that starts to the now-playing banner.
TEST_F(ServiceLinksTest, StartUpInstallsTheNowPlayingBanner)
{
    ResetMusicFrontEndLinks();
    EXPECT_NE(gMusicFrontEndLinks.ShowNowPlaying, &ShowChyronForTrack) << "the neutral banner shows nothing";
    InstallServiceLinks();
    EXPECT_EQ(gMusicFrontEndLinks.ShowNowPlaying, &ShowChyronForTrack);
}

// Start-up gives the network its window pump for waits and the master volume
// the peer session's status words.
TEST_F(ServiceLinksTest, StartUpGivesTheNetworkTheWindowPumpAndTheAudioItsStatus)
{
    gPeerConnectionLinks.PumpWindow = nullptr;
    gMasterVolumeNetLinks.NetworkStatus = nullptr;
    InstallServiceLinks();
    EXPECT_EQ(gPeerConnectionLinks.PumpWindow, &PumpMessagesOnce);
    EXPECT_EQ(gMasterVolumeNetLinks.NetworkStatus, &PeerNetworkStatus);
}

// The music's region and the scene streams' camera track read the front end's screen state:
// the database's game mode, with its race kind as the screen's own state.
TEST_F(ServiceLinksTest, TheAudioReadsTheFrontEndsScreenStateFromTheDatabase)
{
    const int32_t mode = TheFEDatabase.GameMode, kind = TheFEDatabase.GetRaceType();
    const struct
    {
        int32_t GameMode, SubState;
    } cases[] = {{GAME_MODE_CAREER, 0}, {GAME_MODE_CAREER_MENUS, FE_SUB_STATE_CAREER_RACE}, {GAME_MODE_ONLINE, 3},
                 {GAME_MODE_ONLINE_LOBBY, 0}};
    for (const auto &c : cases)
    {
        TheFEDatabase.GameMode = c.GameMode;
        TheFEDatabase.GetRaceOptions().SetRaceType(c.SubState);
        EXPECT_EQ(gMusicFrontEndLinks.ScreenState(), c.GameMode);
        EXPECT_EQ(gMusicFrontEndLinks.ScreenOwnState(), c.SubState);
        ASSERT_NE(gAudioStreamLinks.FrontEndScreenState, nullptr);
        EXPECT_EQ(gAudioStreamLinks.FrontEndScreenState(), c.GameMode);
    }
    TheFEDatabase.GameMode = mode;
    TheFEDatabase.GetRaceOptions().SetRaceType(kind);
    // The location is the world shop's.
    EXPECT_EQ(gMusicFrontEndLinks.LocationName, &GetShopLocationName);
    EXPECT_EQ(gMusicFrontEndLinks.SubLocationHash, &GetShopSubLocationHash);
}

TEST_F(ServiceLinksTest, RenderedFrameChoosesTheMapPollsTheMouseAndScansTheDevices)
{
    StartDevices();
    gLastActionMapSelection = 0;
    TakeInputPollRequest();
    InputScriptSetMouseButton(mMouse, 0, true);

    eRenderFrame();
    EXPECT_EQ(gLastActionMapSelection, 1);
    EXPECT_EQ(gInputDeviceRecords[0].ActionMap, ACTION_MAP_FRONT_END);
    EXPECT_TRUE(TheMouseState.LeftPressed);
    EXPECT_TRUE(TakeInputPollRequest()) << "the scan requests the next frame's poll";
    EXPECT_FALSE(TakeInputPollRequest());

    // Without the link a rendered frame leaves the input alone.
    ResetRenderFrameLinks();
    InputScriptSetMouseButton(mMouse, 0, false);
    eRenderFrame();
    EXPECT_FALSE(TakeInputPollRequest());
    EXPECT_TRUE(TheMouseState.LeftHeld);
}

TEST_F(ServiceLinksTest, GlobalLoadingAppliesTheInstallLanguageAndHoldsTheExitHandler)
{
    InitFrontEndEngine();
    StartDevices();
    SetCurrentLanguage(GetInstallLanguage() == 6 ? 2 : 6);
    TakeInputPollRequest();
    LoadGlobalB();
    EXPECT_EQ(GetCurrentLanguage(), GetInstallLanguage());
    EXPECT_TRUE(HasJoystickEventHandler(0, JOY_EVENT_EXIT_DEMO_DISC));
    EXPECT_TRUE(TakeInputPollRequest()) << "its rendered frame scans the devices";
}

TEST_F(ServiceLinksTest, MainLoopDeliversAKeyToItsHandlerTheFrameAfterTheScan)
{
    InitFrontEndEngine();
    InitAudioMemory();
    StartDevices();
    TheGameFlowManager.State = GAMEFLOW_STATE_IN_FRONTEND;
    for (int i = 0; i < 40; i++) RunMainLoopFrame();  // port 0 adopts the keyboard
    ASSERT_EQ(gJoystickPorts[0].ControllerType, 1);
    sSelectCalls = 0;
    AddJoystickEventHandler(0, JOY_EVENT_FENG_SELECT, OnSelect, nullptr);
    RunMainLoopFrame();
    EXPECT_EQ(sSelectCalls, 1) << "a fresh handler hears the released state";

    TheIdleTimeoutRecord.Init(0);
    InputScriptPushKey(mKeyboard, 0x1C, true);  // Return: menu select
    RunMainLoopFrame();
    EXPECT_EQ(sSelectValue, 1);
    EXPECT_EQ(sSelectCalls, 2);
    EXPECT_GT(TheIdleTimeoutRecord.LastInputStamp, 0);
    RemoveJoystickEventHandler(0, JOY_EVENT_FENG_SELECT);
}
int32_t sHeldBackOption;

// Leaving a race applies what was held back during it: the pending option
// list and the relock of non-persistent unlock codes.
TEST(TrackUnloadTest, LeavingTheRaceAppliesHeldBackOptionsAndUnlocks)
{
    TheGameFlowManager = GameFlowManager();
    ExitState = EXIT_STATE_RUNNING;
    // The region's unload deletes the coordinator the region load made.
    TheRaceCoordinator = new RaceCoordinator;
    TheGameFlowManager.State = GAMEFLOW_STATE_RACING;
    TheJoylogConfig.BootToRace = 1;

    const OptionDescriptor list[] = {{OPTION_KIND_INT, {&sHeldBackOption}, 0}, {OPTION_KIND_END, {nullptr}, 0}};
    ASSERT_NE(OptionChangeBuffer::Create(), nullptr);
    SetOptionList(3, list);
    const int32_t value = 77;
    std::memcpy(gOptionChangeBuffer->Buffer, &value, sizeof(value));
    gOptionChangeBuffer->ListIndex = 3;
    UnlockCode &code = TheUnlockCodeManager.Table[0];
    const UnlockCode saved = code;
    code.Unlocked = 1;
    code.Persistent = 0;

    BeginGameFlowUnloadTrack(0);
    EXPECT_EQ(sHeldBackOption, 77);
    EXPECT_EQ(gOptionChangeBuffer->ListIndex, 0);
    EXPECT_EQ(code.Unlocked, 0) << "a non-persistent unlock ends with the race";
    EXPECT_EQ(TheJoylogConfig.BootToRace, 0);
    EXPECT_EQ(TheGameFlowManager.State, GAMEFLOW_STATE_UNLOADING_REGION);
    EXPECT_EQ(TheRaceCoordinator, nullptr);
    EXPECT_STREQ(TheGameFlowManager.StepName, "LoadingFrontEnd");

    code = saved;
    SetOptionList(3, nullptr);
    TheGameFlowManager = GameFlowManager();
}
}  // namespace
