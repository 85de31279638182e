/*
 * Drives the window procedure, the message pump and the mouse and help code against a real
 * platform window whose surroundings are replaced by links. The fixture fills gWindowsLayerLinks
 * with small functions that read or count in the static variables above it, so a test sets a flag
 * such as sDriving, sends a message or calls a function, and then reads the counters and globals.
 * Messages go in either directly through Send or as platform events that wait in the queue until
 * the pump takes them. Window state, exit state and links are shared globals, so each test starts
 * from a drained queue and reset links. Tests that touch other globals, such as the front end's
 * mouse record or the race coordinator, restore them themselves.
 */
#include "shell/WindowsLayer.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "platform/Input.h"
#include "platform/WindowInput.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "shell/MainLoop.h"
#include "shell/UnlockCodes.h"
#include "input/InputDevices.h"
#include "input/InputLinks.h"
#include "net/peer/PeerSession.h"

#include <chrono>

#include <cstring>
#include "feng/tests/FEngTestObjects.h"

#include <gtest/gtest.h>

namespace {

static PlatformWindow sWindow;
static int sPauses, sResumes, sAudioUpdates;
static bool sLoading;
static bool sOnline;
static bool sDriving;
// The two answers of GetEngageDialogFlags, in the order of its out parameters.
static bool sEngage[2];
static float sWorldTime;
static uint32_t sHelpShown;
static int sHelpHidden;

class WindowsLayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Empties the queue before the window exists, so that messages left from earlier do not
        // reach this test's window.
        PlatformMessage m;
        while (PlatformPeekMessage(&m, true)) {}
        sWindow = PlatformCreateWindow("GameFrame", "test", 640, 480, WindowsLayerProc);
        ASSERT_NE(sWindow, nullptr);
        ResetWindowsLayerLinks();
        ExitState = EXIT_STATE_RUNNING;
        gWindowActive = 1;
        sPauses = sResumes = sAudioUpdates = 0;
        sLoading = sOnline = sDriving = false;
        sEngage[0] = sEngage[1] = false;
        sWorldTime = 0;
        sHelpShown = 0;
        sHelpHidden = 0;
        WindowsLayerLinks &l = gWindowsLayerLinks;
        l.GetMainWindow = [] { return sWindow; };
        l.IsOnline = [] { return sOnline; };
        l.IsAudioReady = [] { return true; };
        l.PauseAudio = [] { sPauses++; };
        l.ResumeAudio = [] { sResumes++; };
        l.UpdateAudio = [](float dt) {
            // The pump's audio update must pass no elapsed time; this check runs inside the link,
            // in whichever test triggers it.
            EXPECT_EQ(dt, 0.0f);
            sAudioUpdates++;
        };
        l.IsLoadingScreenActive = [] { return sLoading; };
        l.SaveRenderOptions = [] {};
        l.IsDriving = [](bool) { return sDriving; };
        l.IsInFrontEnd = [] { return false; };
        l.GetEngageDialogFlags = [](bool *a, bool *b) {
            *a = sEngage[0];
            *b = sEngage[1];
        };
        l.GetWorldTime = [] { return sWorldTime; };
        // Covers nearly the whole screen, so the mouse positions used below hit OPTION_1 without
        // exact coordinates.
        l.FindHelpObjectAt = [](float x, float y, char *name, int size) {
            if (x < -300 || y < -200)
                return false;
            snprintf(name, (size_t)size, "%s", "OPTION_1");
            return true;
        };
        l.ShowHelpText = [](uint32_t key, int32_t, int32_t) { sHelpShown = key; };
        l.HideHelp = [] { sHelpHidden++; };
    }

    void TearDown() override
    {
        // The window goes first, so that the drain below also takes whatever its destruction
        // leaves in the queue.
        PlatformDestroyWindow(sWindow);
        PlatformMessage m;
        while (PlatformPeekMessage(&m, true)) {}
        ResetWindowsLayerLinks();
        ExitState = EXIT_STATE_RUNNING;
        gWindowActive = 1;
    }

    // Calls the procedure directly, without the queue, so the effect is complete on return and no
    // pump is needed.
    static int64_t Send(uint32_t message, uint64_t p1 = 0, int64_t p2 = 0)
    {
        return WindowsLayerProc(sWindow, message, p1, p2);
    }

    static void PumpAll()
    {
        // Peeks without removing before each pump, because a pump on an empty queue would sleep
        // when the window is offline and in the background. The limit of 16 ends the loop even if
        // handling a message keeps posting new ones.
        for (int i = 0; i < 16 && PlatformPeekMessage(nullptr, false); i++)
            WindowsLayerPumpMessages();
    }
};

TEST_F(WindowsLayerTest, CloseRequestsTheExitOnce)
{
    sLoading = true;
    Send(PLATFORM_MSG_CLOSE);
    EXPECT_EQ(ExitState, EXIT_STATE_RUNNING) << "ignored while the loading screen shows";
    sLoading = false;
    Send(PLATFORM_MSG_CLOSE);
    EXPECT_EQ(ExitState, EXIT_STATE_REQUESTED);
    // EXIT_STATE_EXITING stands for an exit already under way; a close must not take it back to
    // EXIT_STATE_REQUESTED.
    ExitState = EXIT_STATE_EXITING;
    Send(PLATFORM_MSG_CLOSE);
    EXPECT_EQ(ExitState, EXIT_STATE_EXITING) << "a second close does not restart the exit";
    // The quit message asks for the exit from the pump.
    ExitState = EXIT_STATE_RUNNING;
    PlatformPostQuitMessage(3);
    // The pump hands back the code given to the quit message, and 0 when there was nothing to quit
    // for, as the sleep test below checks.
    EXPECT_EQ(WindowsLayerPumpMessages(), 3);
    EXPECT_EQ(ExitState, EXIT_STATE_REQUESTED);
}

TEST_F(WindowsLayerTest, ActivationFollowsFocusAndPausesAudioOnChange)
{
    PlatformActivateEvent(sWindow, false);
    PumpAll();
    EXPECT_EQ(gWindowActive, 0);
    EXPECT_EQ(sPauses, 1);
    EXPECT_EQ(sAudioUpdates, 1);
    // The window is already inactive, so this repeats a state instead of changing it, and the
    // pause count must stay at 1.
    Send(PLATFORM_MSG_ACTIVATE, 0);
    EXPECT_EQ(sPauses, 1) << "only a change pauses";
    PlatformActivateEvent(sWindow, true);
    PumpAll();
    EXPECT_EQ(gWindowActive, 1);
    EXPECT_EQ(sResumes, 1);
    PlatformMinimizeEvent(sWindow, true);
    PumpAll();
    EXPECT_EQ(gWindowActive, 0) << "minimised";
    PlatformMinimizeEvent(sWindow, false);
    // One pump only: it handles the size message and leaves the paint that this posts in the queue
    // for the peek below. PumpAll would take the paint as well.
    WindowsLayerPumpMessages();
    EXPECT_EQ(gWindowActive, 1);
    PlatformMessage m;
    ASSERT_TRUE(PlatformPeekMessage(&m, false));
    EXPECT_EQ(m.Message, (uint32_t)PLATFORM_MSG_PAINT) << "a size posts a paint";
}

TEST_F(WindowsLayerTest, PumpSleepsOnlyOfflineInTheBackground)
{
    gWindowActive = 0;
    sOnline = true;
    uint32_t polled = PlatformPolledFrames();
    EXPECT_EQ(WindowsLayerPumpMessages(), 0) << "online: an empty queue returns at once";
    EXPECT_EQ(PlatformPolledFrames(), polled + 1);
    sOnline = false;
    // The character is queued before the pump is called, because offline and in the background an
    // empty queue would make that call block. The wait itself is tried separately below with a
    // time limit.
    PlatformCharEvent(sWindow, 'q');
    WindowsLayerPumpMessages();
    EXPECT_EQ(gWindowKeys.LastCharacter, 'q') << "a waiting message is taken at once";
    EXPECT_FALSE(PlatformWaitMessage(20)) << "nothing arrives: the wait times out";
}

// The peer session's one-second linger keeps the window served through the
// pump the program gives it, and returns on time even offline in the
// background, where the frame's own pump would sleep until a message came.
TEST_F(WindowsLayerTest, ANetworkLingerServesTheWindowAndNeverWaitsForAMessage)
{
    gWindowActive = 0;
    sOnline = false;
    PeerInstallGameConnections("#0123456789abcdef");
    // Set after the install call, which fills the connection links, so that the linger serves
    // messages through PumpMessagesOnce rather than through the frame's own pump.
    gPeerConnectionLinks.PumpWindow = PumpMessagesOnce;
    PlatformCharEvent(sWindow, 'a');
    PlatformCharEvent(sWindow, 'b');
    const uint32_t polled = PlatformPolledFrames();
    const auto start = std::chrono::steady_clock::now();
    gPeerConnectionLinks.Linger();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // The lower bound proves that the full second was waited out; the upper one leaves room for a
    // slow machine and still catches a linger that hangs.
    EXPECT_GE(ms, 1000);
    EXPECT_LT(ms, 3000);
    EXPECT_EQ(gWindowKeys.LastCharacter, 'b') << "both waiting messages were handled";
    PlatformMessage m;
    EXPECT_FALSE(PlatformPeekMessage(&m, false));
    EXPECT_GT(PlatformPolledFrames(), polled + 10) << "the window was pumped all along";
    // The fixture does not reset these links, so they are cleared here and later tests do not find
    // this test's connections.
    std::memset((void *)&gPeerConnectionLinks, 0, sizeof(gPeerConnectionLinks));
}

TEST_F(WindowsLayerTest, KeysCharactersAndMouseButtons)
{
    // Starts at 5 with a limit of 20 and a big step of 10. End gives 15, then 25 cut to 20; Left
    // takes one off for 19; Home gives 9, then stops at 0 instead of -1; Right gives 1.
    gDevValueStepper = {5, 20, 10, 1};
    struct Case
    {
        uint32_t Key;
        int32_t Value;
    } steps[] = {{PLATFORM_VK_END, 15}, {PLATFORM_VK_END, 20}, {PLATFORM_VK_LEFT, 19},
                 {PLATFORM_VK_HOME, 9}, {PLATFORM_VK_HOME, 0}, {PLATFORM_VK_RIGHT, 1}};
    for (const Case &c : steps)
    {
        Send(PLATFORM_MSG_KEYDOWN, c.Key);
        EXPECT_EQ(gDevValueStepper.Value, c.Value);
    }
    // With the stepper disabled the arrow key must leave the value at the 1 reached above.
    gDevValueStepper.Enabled = 0;
    Send(PLATFORM_MSG_KEYDOWN, PLATFORM_VK_RIGHT);
    EXPECT_EQ(gDevValueStepper.Value, 1);
    Send(PLATFORM_MSG_KEYDOWN, PLATFORM_VK_F12);
    EXPECT_EQ(gWindowKeys.ScreenshotRequest, 1);
    Send(PLATFORM_MSG_KEYDOWN, PLATFORM_VK_CONTROL);
    EXPECT_EQ(gWindowKeys.ControlHeld, 1);
    Send(PLATFORM_MSG_KEYUP, PLATFORM_VK_CONTROL);
    EXPECT_EQ(gWindowKeys.ControlHeld, 0);

    ResetUnlockCodes();
    // Set after the reset, because characters count only while the manager listens.
    TheUnlockCodeManager.Listening = 1;
    for (const char *p = "zingle"; *p; p++)
        PlatformCharEvent(sWindow, (uint8_t)*p);
    // The six characters stay well within PumpAll's limit of 16 messages.
    PumpAll();
    EXPECT_EQ(TheUnlockCodeManager.CodeEntered, 1) << "typed characters reach the unlock codes";
    ResetUnlockCodes();

    PlatformMouseButtonEvent(sWindow, 0, true);
    PumpAll();
    // Capture keeps the mouse messages coming to this window while the button is down, even if the
    // pointer leaves it; the release must give it back.
    EXPECT_EQ(PlatformGetCapture(), sWindow);
    PlatformMouseButtonEvent(sWindow, 0, false);
    PumpAll();
    EXPECT_EQ(PlatformGetCapture(), nullptr);
}

TEST_F(WindowsLayerTest, ActionMapIsAppliedOnlyOnAChangeOfSelection)
{
    InputScriptReset();
    // Turns off the Linux event devices, so that the scripted keyboard is the one behind record 0
    // below.
    InputSetEvdevEnabled(false);
    InputDeviceInfo kb;
    memset(&kb, 0, sizeof(kb));
    kb.Type = INPUT_DEVTYPE_KEYBOARD;
    InputScriptAddDevice(kb);
    StartInputDevices();
    // Matches none of the selections expected here, so the first call counts as a change and
    // applies its map.
    gLastActionMapSelection = 0;
    SelectInputActionMap();
    EXPECT_EQ(gLastActionMapSelection, 1);
    // A reference into the global records, so each check below reads the map as the last call left
    // it.
    InputDeviceRecord &k = gInputDeviceRecords[0];
    EXPECT_EQ(k.ActionMap, ACTION_MAP_FRONT_END);
    sDriving = true;
    SelectInputActionMap();
    EXPECT_EQ(gLastActionMapSelection, 4);
    EXPECT_EQ(k.ActionMap, ACTION_MAP_IN_RACE);
    // A marker no selection would write: if it survives the next call, the map was not applied
    // again.
    k.ActionMap = 99;
    SelectInputActionMap();
    EXPECT_EQ(k.ActionMap, 99) << "the same selection is not applied again";
    // The dialog flags refine the choice while driving: the first alone gives the reduced race
    // map, both together the menu directions.
    sEngage[0] = true;
    SelectInputActionMap();
    EXPECT_EQ(k.ActionMap, ACTION_MAP_REDUCED_RACE);
    sEngage[1] = true;
    SelectInputActionMap();
    EXPECT_EQ(k.ActionMap, ACTION_MAP_MENU_DIRECTIONS);
    StopInputDevices();
    InputScriptReset();
}

// The game's own driving rule: the fly-by and pre-race drive except in race
// kind 2; the race itself drives unless the race input is blocked.
TEST_F(WindowsLayerTest, DrivingFollowsTheCoordinatorAndTheRaceKind)
{
    // Resetting the links is the way to get at the default IsDriving. It is copied out, the
    // fixture's links go back in, and then only this one entry is replaced by the default.
    const WindowsLayerLinks custom = gWindowsLayerLinks;
    ResetWindowsLayerLinks();
    bool (*const isDriving)(bool) = gWindowsLayerLinks.IsDriving;
    gWindowsLayerLinks = custom;
    gWindowsLayerLinks.IsDriving = isDriving;
    RaceCoordinator coordinator = {};
    // The coordinator is a local object, so the global pointer must be restored before the test
    // returns or it would dangle. The checks are EXPECT, which lets the code reach the restoring
    // lines after a failure.
    RaceCoordinator *const savedCoordinator = TheRaceCoordinator;
    const RaceParameters savedParameters = TheRaceParameters;
    TheRaceCoordinator = nullptr;
    EXPECT_FALSE(gWindowsLayerLinks.IsDriving(false)) << "no coordinator";
    TheRaceCoordinator = &coordinator;
    struct Case
    {
        int State;
        int RaceKind;
        bool Blocked;
        bool Driving;
    } cases[] = {
        {RCSTATE_CAMERA_FLYBY, 1, false, true},  {RCSTATE_CAMERA_FLYBY, 2, false, false},
        {RCSTATE_PRERACE, 3, true, true},        {RCSTATE_PRERACE, 2, false, false},
        {RCSTATE_RACE_IN_PROGRESS, 2, false, true}, {RCSTATE_RACE_IN_PROGRESS, 1, true, false},
        {RCSTATE_POSTRACE, 1, false, false},     {RCSTATE_LOADING, 1, false, false},
    };
    for (const Case &c : cases)
    {
        coordinator.State = c.State;
        TheRaceParameters.RaceKind = c.RaceKind;
        EXPECT_EQ(gWindowsLayerLinks.IsDriving(c.Blocked), c.Driving)
            << "state " << c.State << " kind " << c.RaceKind << " blocked " << c.Blocked;
    }
    TheRaceCoordinator = savedCoordinator;
    TheRaceParameters = savedParameters;
}

TEST_F(WindowsLayerTest, MousePositionButtonsAndBoundedReacquisition)
{
    InputScriptReset();
    InputSetEvdevEnabled(false);
    InputDeviceInfo info;
    memset(&info, 0, sizeof(info));
    info.Type = INPUT_DEVTYPE_MOUSE;
    int mouse = InputScriptAddDevice(info);
    MouseState m;
    ASSERT_TRUE(m.Open());
    // The window is twice as large as the 640 by 480 space the mouse reports in. The cursor sits
    // 640 and 480 pixels inside it, so the position is halved to 320, 240.
    PlatformSetWindowRect(sWindow, {100, 50, 100 + 1280, 50 + 960});
    PlatformSetCursorPos(100 + 640, 50 + 480);
    InputScriptSetMouseButton(mouse, 0, true);
    InputScriptMoveMouse(mouse, 3, 0, 120);
    m.Update();
    EXPECT_EQ(m.X, 320);
    EXPECT_EQ(m.Y, 240);
    EXPECT_TRUE(m.LeftPressed && m.LeftHeld);
    EXPECT_EQ(m.WheelDelta, 120);
    EXPECT_TRUE(m.HasActivity());
    // Nothing new was scripted, and the button is still down: a press is reported for one poll
    // only, and a held button alone is no activity.
    m.Update();
    EXPECT_FALSE(m.LeftPressed);
    EXPECT_FALSE(m.HasActivity());
    InputScriptSetMouseButton(mouse, 0, false);
    m.Update();
    EXPECT_TRUE(m.LeftReleased);

    // Lost for good: in the background no acquisition is tried, in the
    // foreground a few; the poll always ends.
    InputScriptLoseDevice(mouse, -1);
    // Cleared so that the counts below belong to the polls that follow and not to Open or earlier
    // updates.
    InputScriptClearCounters();
    gWindowActive = 0;
    m.Update();
    EXPECT_EQ(InputScriptGetCounters().Acquires, 0);
    gWindowActive = 1;
    m.Update();
    // The tries within one poll are capped at 4, so a device that never returns cannot hold up the
    // frame.
    EXPECT_EQ(InputScriptGetCounters().Acquires, 4);
    // Lost once: the second try acquires it and the next poll reads again.
    InputScriptLoseDevice(mouse, 1);
    InputScriptClearCounters();
    m.Update();
    EXPECT_EQ(InputScriptGetCounters().Acquires, 2);
    // Movement scripted after the device is back, to show that the next poll delivers fresh data.
    InputScriptMoveMouse(mouse, 0, 0, -120);
    m.Update();
    EXPECT_EQ(m.WheelDelta, -120);
    m.Close();
    InputScriptReset();
}

// The front end's mouse record takes the frame's position, wheel and buttons; anything that
// changed is news for the next front-end tick.
TEST_F(WindowsLayerTest, TheFrontEndMouseRecordCarriesTheFramesNews)
{
    struct Case
    {
        const char *Name;
        int32_t DeltaX, Wheel;
        uint8_t LeftPressed, RightHeld, RightReleased;
        uint8_t News;
    };
    const Case cases[] = {
        {"resting", 0, 0, 0, 0, 0, 0},
        {"moved", 3, 0, 0, 0, 0, 1},
        {"wheel", 0, -120, 0, 0, 0, 1},
        {"left down", 0, 0, 1, 0, 0, 1},
        {"right held only", 0, 0, 0, 1, 0, 0},
        {"right up", 0, 0, 0, 0, 1, 1},
    };
    for (const Case &c : cases)
    {
        MouseState m;
        m.X = 100, m.Y = 200;
        m.DeltaX = c.DeltaX;
        m.WheelDelta = c.Wheel;
        m.LeftPressed = m.LeftHeld = c.LeftPressed;
        m.RightHeld = c.RightHeld;
        m.RightReleased = c.RightReleased;
        PublishFrontEndMouse(m);
        EXPECT_EQ(gFEngMouse.News, c.News) << c.Name;
        EXPECT_EQ(gFEngMouse.X, 100) << c.Name;
        EXPECT_EQ(gFEngMouse.Y, 200) << c.Name;
        EXPECT_EQ(gFEngMouse.Wheel, c.Wheel) << c.Name;
        EXPECT_EQ(gFEngMouse.Clicked[0], c.LeftPressed) << c.Name;
        EXPECT_EQ(gFEngMouse.Held[0], c.LeftPressed) << c.Name;
        EXPECT_EQ(gFEngMouse.Held[1], c.RightHeld) << c.Name;
        EXPECT_EQ(gFEngMouse.Clicked[1], 0) << c.Name;
    }
    // The record is global, so it goes back to its defaults for the tests that follow.
    gFEngMouse = FEngMouseState();
}

// The drag the garage's orbit reads: the frame's movement, and the primary button held or let go
// (the right one when the system swaps them).
TEST_F(WindowsLayerTest, TheFrontEndMouseRecordCarriesTheDragOfThePrimaryButton)
{
    struct Case
    {
        const char *Name;
        uint8_t Swapped, LeftHeld, LeftReleased, RightHeld, RightReleased;
        int32_t DeltaX, DeltaY;
        uint8_t DragHeld, DragReleased;
    };
    // Swapped decides which button's held and released state feeds the drag. The movement is
    // passed on regardless: the last row still moves by 9, 9 although the left button is not the
    // primary one there.
    const Case cases[] = {
        {"left drag", 0, 1, 0, 0, 0, 7, -3, 1, 0},
        {"left let go", 0, 0, 1, 0, 0, 2, 0, 0, 1},
        {"right held, not swapped", 0, 0, 0, 1, 0, -5, 4, 0, 0},
        {"right let go, not swapped", 0, 0, 0, 0, 1, 0, 0, 0, 0},
        {"right drag, swapped", 1, 0, 0, 1, 0, -5, 4, 1, 0},
        {"right let go, swapped", 1, 0, 0, 0, 1, 0, 1, 0, 1},
        {"left held, swapped", 1, 1, 0, 0, 0, 9, 9, 0, 0},
    };
    for (const Case &c : cases)
    {
        MouseState m;
        m.Swapped = c.Swapped;
        m.LeftHeld = c.LeftHeld;
        m.LeftReleased = c.LeftReleased;
        m.RightHeld = c.RightHeld;
        m.RightReleased = c.RightReleased;
        m.DeltaX = c.DeltaX;
        m.DeltaY = c.DeltaY;
        PublishFrontEndMouse(m);
        EXPECT_EQ(gFEngMouse.MoveX, c.DeltaX) << c.Name;
        EXPECT_EQ(gFEngMouse.MoveY, c.DeltaY) << c.Name;
        EXPECT_EQ(gFEngMouse.DragHeld, c.DragHeld) << c.Name;
        EXPECT_EQ(gFEngMouse.DragReleased, c.DragReleased) << c.Name;
    }
    gFEngMouse = FEngMouseState();
}

TEST_F(WindowsLayerTest, MouseHelpAppearsAfterTheMouseRests)
{
    TheMouseState.X = 330;
    TheMouseState.Y = 250;
    TheMouseState.DeltaX = TheMouseState.DeltaY = 0;
    ShowMouseHelp();
    EXPECT_EQ(sHelpHidden, 0) << "no help package: nothing";
    // From here on help is active: the next call at time 0 arms a deadline, 0.5 is too early, and
    // 1.1 is past it.
    SetMouseHelpPackage("PC_Help.fng");
    ShowMouseHelp();
    EXPECT_EQ(sHelpShown, 0u);
    sWorldTime = 0.5f;
    ShowMouseHelp();
    EXPECT_EQ(sHelpShown, 0u);
    sWorldTime = 1.1f;
    ShowMouseHelp();
    // The text key is the hash of PCHELP_ joined to the name of the object under the mouse.
    EXPECT_EQ(sHelpShown, bStringHash("PCHELP_OPTION_1"));
    TheMouseState.DeltaX = 2;
    sHelpShown = 0;
    sWorldTime = 5.0f;
    ShowMouseHelp();
    sWorldTime = 5.1f;
    // At 5.1 the old deadline is long past, so help would appear at once if the movement had not
    // cancelled it. Instead, resting starts a new wait.
    TheMouseState.DeltaX = 0;
    ShowMouseHelp();
    EXPECT_EQ(sHelpShown, 0u) << "moving disarms the deadline";
    SetMouseHelpPackage(nullptr);
}

TEST_F(WindowsLayerTest, HelpTextStaysOnScreen)
{
    struct Case
    {
        int32_t X, Y;
        float Width, Height, Left, Top;
    } cases[] = {
        {320, 240, 100, 40, 10, -20},     // right of and above the pointer
        {630, 240, 100, 40, 220, -20},    // pushed back from the right edge
        {320, 470, 100, 40, 10, 200},     // and from the bottom
        {320, 240, 100, 600, 10, -240},   // never above the top
    };
    for (const Case &c : cases)
    {
        float left, top;
        PositionPCHelpText(c.X, c.Y, c.Width, c.Height, &left, &top);
        EXPECT_EQ(left, c.Left) << c.X << "," << c.Y;
        EXPECT_EQ(top, c.Top) << c.X << "," << c.Y;
    }
}

// The help text object takes the label and goes next to the pointer, inside the screen; the
// mouse help shows it through the default link.
TEST_F(WindowsLayerTest, PCHelpTextIsLabelledPlacedAndShown)
{
    ShowPCHelpText(320, 240, 1); // no object set: nothing to do
    FEngTestObjects made;
    FEObject *text = made.Make("HELP_TEXT", FE_OBJECT_STRING, 0.0f, 0.0f, 100.0f, 40.0f);
    text->Flags = FE_OBJ_HIDDEN;
    SetPCHelpTextObject(text);
    ShowPCHelpText(630, 470, 0x1234);
    EXPECT_EQ(text->LabelHash, 0x1234u);
    EXPECT_EQ(FEngTestObjects::Left(text), 220.0f);
    EXPECT_EQ(FEngTestObjects::Top(text), 200.0f);
    EXPECT_EQ(FEngTestObjects::Right(text), 320.0f) << "the size stays";
    EXPECT_EQ(FEngTestObjects::Bottom(text), 240.0f);
    EXPECT_TRUE(FEngIsObjectVisible(text));

    // Hidden again, so that the last visibility check proves the second showing and not the first.
    text->Flags |= FE_OBJ_HIDDEN;
    WindowsLayerLinks links = gWindowsLayerLinks;
    ResetWindowsLayerLinks();
    // Copies the default out of the freshly reset links into the saved set, which then goes back
    // in; the fixture's time and hit test stay in use.
    links.ShowHelpText = gWindowsLayerLinks.ShowHelpText; // the default: ShowPCHelpText
    gWindowsLayerLinks = links;
    TheMouseState.X = 320;
    TheMouseState.Y = 240;
    TheMouseState.DeltaX = TheMouseState.DeltaY = 0;
    SetMouseHelpPackage("PC_Help.fng");
    // The call at 1.0 arms the deadline, and the one at 2.5 is past it and shows the text.
    sWorldTime = 1.0f;
    ShowMouseHelp();
    sWorldTime = 2.5f;
    ShowMouseHelp();
    EXPECT_EQ(text->LabelHash, bStringHash("PCHELP_OPTION_1"));
    EXPECT_EQ(FEngTestObjects::Left(text), 10.0f);
    EXPECT_EQ(FEngTestObjects::Top(text), -20.0f);
    EXPECT_TRUE(FEngIsObjectVisible(text));
    SetMouseHelpPackage(nullptr);
    // The text object belongs to the local made, so the global reference has to go before that is
    // destroyed.
    SetPCHelpTextObject(nullptr);
}

TEST_F(WindowsLayerTest, SystemQueries)
{
    int32_t w = 0, h = 0;
    EXPECT_TRUE(GetScreenSize(4, &w, &h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    EXPECT_FALSE(GetScreenSize(6, &w, &h));
    int accepted = 0;
    for (int c = 0; c < 256; c++)
        accepted += IsTextEntryCharacter(c);
    // 26 letters in both cases and 10 digits make 62, and 55 other characters bring the total to
    // 117 of the 256 codes.
    EXPECT_EQ(accepted, 26 * 2 + 10 + 55);
    EXPECT_TRUE(IsTextEntryCharacter(231));
    EXPECT_FALSE(IsTextEntryCharacter('\t'));
    EXPECT_FALSE(IsWindows9x());
    // An argument of 0 only returns the stored result, so this holds as long as nothing else in
    // the process has measured the clock before. The call with 20 measures, and the last line
    // reads that same value back.
    EXPECT_EQ(GetCpuClockMHz(0), 0) << "not measured yet";
    int64_t mhz = GetCpuClockMHz(20);
    EXPECT_GT(mhz, 0);
    EXPECT_EQ(GetCpuClockMHz(0), mhz);
}

} // namespace
