// The Windows layer: window messages, the message step, the action-map
// choice, the mouse and its help, and system queries.

#include "shell/WindowsLayer.h"

#include "audio/AudioManager.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "base/core/AsyncFile.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "fe/shell/LoadingScreen.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "platform/WindowInput.h"
#include "race/online/OnlineRaceManager.h"
#include "race/replay/Joylog.h"
#include "race/replay/TypedCharacters.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/eEngine.h"
#include "shell/GameFlowManager.h"
#include "shell/MainLoop.h"
#include "shell/RaceReport.h"
#include "shell/UnlockCodes.h"
#include "input/InputDevices.h"

#include <cpuid.h>
#include <cstdio>
#include <x86intrin.h>

// Turns window messages into game state and polls the mouse for the front end. PumpMessageStep
// dispatches at most one message per call, and WindowsLayerProc updates the key, activity and exit
// state or passes the message to the default procedure. MouseState::Update reads the device, after
// which PublishFrontEndMouse copies the result to gFEngMouse and ShowMouseHelp uses the movement
// to time the help text. Calls into audio, front end, driving state and prefetch go through
// gWindowsLayerLinks, so they can be replaced as a set. The rest answers system queries such as
// the processor clock.
int32_t gWindowActive = 1;
WindowKeyState gWindowKeys;
DevValueStepper gDevValueStepper;
int32_t gLastActionMapSelection;
uint8_t gRaceInputBlocked;
MouseState TheMouseState;

// Starts at -1, which equals neither 0 nor 1, so the first activation message that finds the audio
// ready is acted on.
static int sLastInactive = -1;      // the last activation recorded for the audio
static const char *sHelpPackage;
static FEObject *sHelpTextObject;
static float sHelpDeadline;         // world seconds, 0 = not armed
static int64_t sCpuClockMHz;

enum
{
    MOUSE_ACQUIRE_TRIES = 4,
    VIRTUAL_WIDTH = 640,
    VIRTUAL_HEIGHT = 480,
    RACE_KIND_NO_DRIVING_FLYBY = 2,
};

// ---------------------------------------------------------------------------
// Default links: the game's own services.

static PlatformWindow DefaultMainWindow() { return eGetGameFrameWindow(); }
static bool DefaultIsOnline() { return TheOnlineRaceManager.IsOnline(); }
static bool DefaultAudioReady() { return TheAudioManager != nullptr; }
static void DefaultPauseAudio()
{
    if (TheAudioManager)
        TheAudioManager->Pause(-1, true);
}
static void DefaultResumeAudio()
{
    if (TheAudioManager)
        TheAudioManager->Resume(-1);
}
static void DefaultUpdateAudio(float dt)
{
    if (TheAudioManager)
        TheAudioManager->Update(dt);
}
static bool DefaultLoadingScreen() { return IsLoadingScreenActive(); }
static void DefaultSaveRenderOptions() { SaveRenderOptions(); }

// A typed character goes to the open text entry when it takes keys, else to the front end's
// quit key; the unlock codes hear it either way.
void DeliverFrontEndCharacter(int character)
{
    if (!MenuScreen::HandleTypedCharacter(character))
        FEQuitKeyFilter(character);
    if (TheUnlockCodeManager.Listening)
        TheUnlockCodeManager.OnTypedKey(character);
}

// While a run is recorded the character waits for the frame's joystick pump, which logs it and
// hands it on; a played-back run types the log's characters and none of the keyboard's.
static void DefaultFrontEndChar(int character)
{
    if (JoylogIsPlaying())
        return;
    if (JoylogIsRecording())
    {
        // If the queue does not take the character it is delivered at once, so that it is not
        // lost.
        if (!QueueTypedCharacter(character))
            DeliverFrontEndCharacter(character);
        return;
    }
    DeliverFrontEndCharacter(character);
}
static void DefaultDevConsole(int) {}

// Driving: a coordinator exists, no pause or online pre-race package shows,
// and it is in the fly-by or pre-race (of a race kind that drives there) or
// in the race itself while the race input is not blocked.
static bool DefaultIsDriving(bool raceInputBlocked)
{
    const RaceCoordinator *rc = TheRaceCoordinator;
    if (!rc || FEngIsPackageActive("UI_Pause.fng") || FEngIsPackageActive("UI_OLPreRaceStart.fng"))
        return false;
    if (rc->State == RCSTATE_CAMERA_FLYBY || rc->State == RCSTATE_PRERACE)
        return TheRaceParameters.RaceKind != RACE_KIND_NO_DRIVING_FLYBY;
    return rc->State == RCSTATE_RACE_IN_PROGRESS && !raceInputBlocked;
}
static bool DefaultInFrontEnd() { return TheGameFlowManager.State == GAMEFLOW_STATE_IN_FRONTEND; }
static void DefaultEngageFlags(bool *first, bool *second)
{
    *first = false;
    *second = false;
}
static float DefaultWorldTime() { return gWorldTime.Seconds; }
// Finds no object, so ShowMouseHelp shows no text until this link is replaced.
static bool DefaultFindHelp(float, float, char *, int) { return false; }
// The link takes the text key first, while ShowPCHelpText takes it last.
static void DefaultShowHelp(uint32_t textKey, int32_t x, int32_t y) { ShowPCHelpText(x, y, textKey); }
static void DefaultHideHelp() {}
static void DefaultSuspendPrefetch() { AsyncFileSuspendPrefetch(); }
static void DefaultResumePrefetch() { AsyncFileResumePrefetch(); }

// The entries are matched by position, so their order must follow the fields of WindowsLayerLinks.
static const WindowsLayerLinks kDefaultLinks = {
    DefaultMainWindow, DefaultIsOnline,    DefaultAudioReady,    DefaultPauseAudio,    DefaultResumeAudio,
    DefaultUpdateAudio, DefaultLoadingScreen, DefaultSaveRenderOptions, DefaultFrontEndChar, DefaultDevConsole,
    DefaultIsDriving,  DefaultInFrontEnd,  DefaultEngageFlags,   DefaultWorldTime,     DefaultFindHelp,
    DefaultShowHelp,   DefaultHideHelp,    DefaultSuspendPrefetch, DefaultResumePrefetch,
};

WindowsLayerLinks gWindowsLayerLinks = kDefaultLinks;

void ResetWindowsLayerLinks()
{
    gWindowsLayerLinks = kDefaultLinks;
    // Forgets the recorded activation, so the next activation message reaches the restored audio
    // links even if it repeats the last state.
    sLastInactive = -1;
}

// ---------------------------------------------------------------------------
// Messages

void StepDevValue(int32_t amount)
{
    DevValueStepper &s = gDevValueStepper;
    if (!s.Enabled)
        return;
    // The sum is taken in 64 bits so that a large step cannot overflow before the limits apply.
    // With a maximum of 100, value 95 and step 10 give 100, while value 3 and step -10 give 0.
    int64_t v = (int64_t)s.Value + amount;
    if (v < 1)
        v = 0;
    if (v > s.Maximum)
        v = s.Maximum;
    s.Value = (int32_t)v;
}

static void OnKeyDown(uint32_t key)
{
    switch (key)
    {
    case PLATFORM_VK_HOME: StepDevValue(-gDevValueStepper.PageStep); break;
    case PLATFORM_VK_END: StepDevValue(gDevValueStepper.PageStep); break;
    case PLATFORM_VK_LEFT: StepDevValue(-1); break;
    case PLATFORM_VK_RIGHT: StepDevValue(1); break;
    case PLATFORM_VK_F12: gWindowKeys.ScreenshotRequest = 1; break;
    case PLATFORM_VK_CONTROL: gWindowKeys.ControlHeld = 1; break;
    default: break;
    }
}

// A case that returns 0 ends the message here; a case that breaks also hands it to the default
// window procedure.
int64_t WindowsLayerProc(PlatformWindow window, uint32_t message, uint64_t param1, int64_t param2)
{
    const WindowsLayerLinks &l = gWindowsLayerLinks;
    switch (message)
    {
    case PLATFORM_MSG_DESTROY:
        // The options are saved before the quit message is posted, because the message step that
        // sees the quit starts the exit.
        l.SaveRenderOptions();
        PlatformPostQuitMessage(0);
        return 0;
    case PLATFORM_MSG_SIZE:
        PlatformPostMessage(window, PLATFORM_MSG_PAINT, 0, 0);
        // Any size other than minimized counts as active, and this flag decides whether
        // PumpMessageStep may sleep.
        gWindowActive = param1 != PLATFORM_SIZE_MINIMIZED;
        return 0;
    case PLATFORM_MSG_ACTIVATE:
        if (l.IsAudioReady())
        {
            // Only the low 16 bits hold the activation state, and zero there means inactive.
            // Nothing is recorded while the audio is not ready, so a later message can still pause
            // or resume it.
            int inactive = (param1 & 0xFFFF) == 0;
            if (inactive != sLastInactive)
            {
                if (inactive)
                {
                    l.PauseAudio();
                    // One update with no elapsed time follows the pause at once, since an offline
                    // game in the background may then sleep in the message step.
                    l.UpdateAudio(0.0f);
                }
                else
                    l.ResumeAudio();
                sLastInactive = inactive;
            }
        }
        break;
    case PLATFORM_MSG_PAINT:
        break; // nothing is drawn here
    case PLATFORM_MSG_CLOSE:
        // The request is taken once: a close during a loading screen, or after an exit has been
        // requested, changes nothing.
        if (!l.IsLoadingScreenActive() && ExitState == EXIT_STATE_RUNNING)
        {
            ExitState = EXIT_STATE_REQUESTED;
            // A race still under way when the run is closed reports as it stands.
            FinishRaceReport();
            // A close from outside the run (the window's close button, a termination signal, the
            // frame bound) is no input the joylog records, so a recording ends with the frame that
            // got it: its playback then stays in step to the log's end, where the replayed run
            // carries on live.
            if (JoylogIsRecording()) JoylogClose();
        }
        return 0;
    case PLATFORM_MSG_MOUSEWHEEL:
    case PLATFORM_MSG_QUERYNEWPALETTE:
        return 0;
    case PLATFORM_MSG_ACTIVATEAPP:
        gWindowActive = param1 != 0;
        break;
    case PLATFORM_MSG_KEYDOWN:
        OnKeyDown((uint32_t)param1);
        break;
    case PLATFORM_MSG_KEYUP:
        if (param1 == PLATFORM_VK_CONTROL)
            gWindowKeys.ControlHeld = 0;
        return 0;
    case PLATFORM_MSG_CHAR:
        // Only the low byte is passed on, so 0x141 arrives as 0x41.
        l.FrontEndCharInput((int)(param1 & 0xFF));
        gWindowKeys.LastCharacter = (uint8_t)param1;
        l.DevConsoleChar((int)(param1 & 0xFF));
        return 0;
    case PLATFORM_MSG_SYSCOMMAND:
        // The screen saver and monitor power-off are refused while the game runs.
        if ((param1 & 0xFFF0) == PLATFORM_SC_SCREENSAVE || (param1 & 0xFFF0) == PLATFORM_SC_MONITORPOWER)
            return 0;
        break;
    case PLATFORM_MSG_LBUTTONDOWN:
    case PLATFORM_MSG_RBUTTONDOWN:
        // Capturing the mouse lets the window receive the button's release even if the pointer has
        // left it by then.
        PlatformSetCapture(window);
        return 0;
    case PLATFORM_MSG_LBUTTONUP:
    case PLATFORM_MSG_RBUTTONUP:
        PlatformReleaseCapture();
        return 0;
    case PLATFORM_MSG_PALETTECHANGED:
        // The parameter names the window that changed the palette; a change made by another window
        // stops here.
        if ((PlatformWindow)(uintptr_t)param1 != window)
            return 0;
        break;
    default:
        break;
    }
    return PlatformDefaultWindowProc(window, message, param1, param2);
}

// One message step; mayWait lets an offline game in the background sleep until a message comes.
static int64_t PumpMessageStep(bool mayWait)
{
    PlatformPollEvents();
    PlatformMessage message;
    message.Param1 = 0;
    // This look leaves the message in the queue, so a quit is still there for the next step to
    // find.
    bool waiting = PlatformPeekMessage(&message, false);
    if (waiting && message.Message == PLATFORM_MSG_QUIT)
    {
        if (ExitState == EXIT_STATE_RUNNING)
            ExitState = EXIT_STATE_REQUESTED;
            // A race still under way when the run is closed reports as it stands.
            FinishRaceReport();
        PlatformShowCursor(true);
        return (int64_t)message.Param1;
    }
    // Online play must go on in the background, so only an offline, inactive game with a caller
    // that allows waiting gets past this block.
    if (!mayWait || gWindowsLayerLinks.IsOnline() || gWindowActive)
    {
        if (PlatformPeekMessage(&message, true))
            PlatformDispatchMessage(&message);
        return (int64_t)message.Param1;
    }
    // Offline in the background the game sleeps until a message arrives.
    if (PlatformWaitMessage(-1) && PlatformPeekMessage(&message, false))
    {
        if (message.Message == PLATFORM_MSG_QUIT)
            return (int64_t)message.Param1; // the next step handles it
        // The look above left the message queued; it is removed here so that it is not dispatched
        // twice.
        PlatformPeekMessage(&message, true);
        PlatformDispatchMessage(&message);
    }
    return (int64_t)message.Param1;
}

int64_t WindowsLayerPumpMessages()
{
    return PumpMessageStep(true);
}

// For callers that must not block: it returns without waiting even when the game is offline in the
// background.
void PumpMessagesOnce()
{
    PumpMessageStep(false);
}

// ---------------------------------------------------------------------------
// Keyboard action map

void SelectInputActionMap()
{
    const WindowsLayerLinks &l = gWindowsLayerLinks;
    int selection = 1, map = ACTION_MAP_FRONT_END;
    // Outside driving, or in the front end, selection 1 stands. While driving, the first flag
    // alone gives 2, both give 3, and neither or only the second gives 4.
    if (l.IsDriving(gRaceInputBlocked != 0) && !l.IsInFrontEnd())
    {
        bool first = false, second = false;
        l.GetEngageDialogFlags(&first, &second);
        if (first && !second)
        {
            selection = 2;
            map = ACTION_MAP_REDUCED_RACE;
        }
        else if (first && second)
        {
            selection = 3;
            map = ACTION_MAP_MENU_DIRECTIONS;
        }
        else
        {
            selection = 4;
            map = ACTION_MAP_IN_RACE;
        }
    }
    // The map is sent on only when the selection changes. The stored value starts at 0, which no
    // case uses, so the first call always selects a map.
    if (selection == gLastActionMapSelection)
        return;
    gLastActionMapSelection = selection;
    SelectActionMapAll(map);
}

// ---------------------------------------------------------------------------
// Mouse

MouseState::MouseState()
    : Device(nullptr), X(0), Y(0), PreviousX(0), PreviousY(0), DeltaX(0), DeltaY(0), WheelDelta(0), LeftHeld(0),
      LeftPressed(0), LeftReleased(0), RightHeld(0), RightPressed(0), RightReleased(0), MiddleHeld(0),
      MiddlePressed(0), MiddleReleased(0), Swapped(PlatformMouseButtonsSwapped() ? 1 : 0)
{
}

// Tries up to four mice and keeps the first that can be created. The result of acquiring it is not
// checked here, because Update acquires it again when a read reports it missing. Calling this on
// an open mouse changes nothing.
bool MouseState::Open()
{
    if (Device)
        return true;
    InputDeviceInfo mice[4];
    int n = InputEnumDevices(INPUT_ENUM_MICE, mice, 4);
    for (int i = 0; i < n && !Device; i++)
        Device = InputCreateDevice(mice[i].Instance);
    if (Device)
        InputAcquire(Device);
    return Device != nullptr;
}

void MouseState::Close()
{
    if (Device)
        InputReleaseDevice(Device);
    // A null device makes Update return at once and lets Open create a device again.
    Device = nullptr;
}

void MouseState::UpdatePosition()
{
    PreviousX = X;
    PreviousY = Y;
    PlatformWindow window = gWindowsLayerLinks.GetMainWindow();
    PlatformRect windowRect = {0, 0, 0, 0}, client = {0, 0, 0, 0};
    PlatformGetWindowRect(window, &windowRect);
    PlatformGetClientRect(window, &client);
    int32_t cx, cy;
    PlatformGetCursorPos(&cx, &cy);
    int32_t width = client.Right - client.Left, height = client.Bottom - client.Top;
    // Scales the cursor's offset from the window's left edge to a screen 640 wide. In a client
    // area 1280 wide, an offset of 320 gives 320 * 640 / 1280 = 160. The product is formed in 64
    // bits, and a width of zero gives 0 instead of a division by zero. The result is not limited
    // to the screen, so a cursor left of the window gives a negative X.
    X = width != 0 ? (int32_t)((int64_t)(cx - windowRect.Left) * VIRTUAL_WIDTH / width) : 0;
    Y = height != 0 ? (int32_t)((int64_t)(cy - windowRect.Top) * VIRTUAL_HEIGHT / height) : 0;
    DeltaX = X - PreviousX;
    DeltaY = Y - PreviousY;
}

// Bit 0x80 means the button is down. Pressed and released compare it with the old held state, so
// held must be written last. Starting from up, readings of 0x80, 0x80 and 0 give pressed, then
// held only, then released.
static void UpdateButton(uint8_t now, uint8_t *held, uint8_t *pressed, uint8_t *released)
{
    bool down = (now & 0x80) != 0;
    *pressed = down && !*held;
    *released = !down && *held;
    *held = down;
}

void MouseState::Update()
{
    if (!Device)
        return;
    InputMouseState s;
    int32_t r = InputGetMouseState(Device, &s);
    if (r != INPUT_OK)
    {
        // A foreground device cannot be acquired while the window is in the
        // background: a few tries while active, none otherwise, and the poll
        // ends; the next poll tries again.
        if ((r == INPUT_ERR_INPUTLOST || r == INPUT_ERR_NOTACQUIRED) && gWindowActive)
            for (int i = 0; i < MOUSE_ACQUIRE_TRIES; i++)
                if (InputAcquire(Device) == INPUT_OK)
                    break;
        return;
    }
    UpdatePosition();
    WheelDelta = s.Z;
    UpdateButton(s.Buttons[0], &LeftHeld, &LeftPressed, &LeftReleased);
    UpdateButton(s.Buttons[1], &RightHeld, &RightPressed, &RightReleased);
    UpdateButton(s.Buttons[2], &MiddleHeld, &MiddlePressed, &MiddleReleased);
}

// A button that is merely held does not count, nor does a still pointer.
bool MouseState::HasActivity() const
{
    return LeftPressed || LeftReleased || RightPressed || RightReleased || MiddlePressed || MiddleReleased ||
           WheelDelta != 0 || DeltaX != 0 || DeltaY != 0;
}

void PublishFrontEndMouse(const MouseState &m)
{
    gFEngMouse.X = m.X;
    gFEngMouse.Y = m.Y;
    gFEngMouse.Wheel = m.WheelDelta;
    gFEngMouse.Held[0] = m.LeftHeld;
    gFEngMouse.Held[1] = m.RightHeld;
    // Clicked carries the press edge, so it is set only for the update in which the button goes
    // down.
    gFEngMouse.Clicked[0] = m.LeftPressed;
    gFEngMouse.Clicked[1] = m.RightPressed;
    gFEngMouse.News = m.HasActivity() ? 1 : 0;
    gFEngMouse.MoveX = m.DeltaX;
    gFEngMouse.MoveY = m.DeltaY;
    // Dragging follows the user's primary button, while Held and Clicked above keep index 0 for
    // left and 1 for right whatever the swap setting.
    gFEngMouse.DragHeld = m.Swapped ? m.RightHeld : m.LeftHeld;
    gFEngMouse.DragReleased = m.Swapped ? m.RightReleased : m.LeftReleased;
}

// Keeps the pointer without copying the text, and disarms the timer so that the new package waits
// its full second.
void SetMouseHelpPackage(const char *package)
{
    sHelpPackage = package;
    sHelpDeadline = 0;
}

// Converts a 640 by 480 position to one measured from the screen centre, 10 to the right and 20
// above the pointer, then moves the text back inside. For x = 600 and width 100, left is 290, the
// right edge would be 390, and left becomes 220. The top limit comes last, so text taller than the
// screen shows its beginning.
void PositionPCHelpText(int32_t x, int32_t y, float width, float height, float *left, float *top)
{
    float l = (float)(x - 320 + 10);
    float t = (float)(y - 240 - 20);
    if (l + width > 320.0f)
        l -= l + width - 320.0f;
    if (t + height > 240.0f)
        t -= t + height - 240.0f;
    if (t < -240.0f)
        t = -240.0f;
    *left = l;
    *top = t;
}

// The object is borrowed and must stay valid while it is set here; null turns ShowPCHelpText off.
void SetPCHelpTextObject(FEObject *object)
{
    sHelpTextObject = object;
}

void ShowPCHelpText(int32_t x, int32_t y, uint32_t label)
{
    FEObject *text = sHelpTextObject;
    if (text == nullptr)
        return;
    FEngSetLanguageHash(text, label);
    float left, top, right, bottom;
    FEngGetObjectTopLeft(text, &left, &top);
    FEngGetObjectBottomRight(text, &right, &bottom);
    // The sizes are worked out before the call, so left and top can take the old corner in and the
    // new position out.
    PositionPCHelpText(x, y, right - left, bottom - top, &left, &top);
    FEngSetObjectTopLeft(text, left, top);
    FEngShowObject(text);
}

void ShowMouseHelp()
{
    if (!sHelpPackage)
        return;
    const WindowsLayerLinks &l = gWindowsLayerLinks;
    const MouseState &m = TheMouseState;
    // The deltas are whole numbers, so any movement at all disarms the timer. Hiding is left to
    // the next call with a still pointer.
    if (m.DeltaX >= 1 || m.DeltaX <= -1 || m.DeltaY >= 1 || m.DeltaY <= -1)
    {
        sHelpDeadline = 0;
        return;
    }
    float now = l.GetWorldTime();
    // Zero means not armed, so the first still call sets the time. A pointer at rest from 10.0
    // seconds shows help on the first call after 11.0, and again on each call while it stays on
    // the object.
    if (sHelpDeadline == 0)
        sHelpDeadline = now + 1.0f;
    if (now > sHelpDeadline)
    {
        char name[64];
        if (l.FindHelpObjectAt((float)(m.X - 320), (float)(m.Y - 240), name, sizeof(name)))
        {
            char key[96];
            // The name holds at most 63 characters and the prefix adds 7, so the key fits its 96
            // bytes without being cut.
            snprintf(key, sizeof(key), "PCHELP_%s", name);
            l.ShowHelpText(bStringHash(key), m.X, m.Y);
            return;
        }
    }
    l.HideHelp();
}

// ---------------------------------------------------------------------------
// System queries

bool GetScreenSize(int index, int32_t *width, int32_t *height)
{
    int32_t w, h;
    // An index without a resolution returns false and leaves both outputs untouched. Either
    // pointer may be null when only one size is wanted.
    if (!GetRacingResolutionSize(index, &w, &h))
        return false;
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}

bool IsTextEntryCharacter(int c)
{
    static const uint8_t kExtra[55] = {32,  46,  44,  95,  64,  45,  96,  61,  91,  93,  92,  59,  39,  47,
                                       60,  62,  63,  58,  34,  123, 125, 124, 43,  40,  41,  42,  38,  37,
                                       35,  33,  126, 229, 228, 224, 226, 235, 232, 233, 234, 239, 238, 246,
                                       244, 252, 249, 251, 231, 156, 242, 236, 197, 196, 214, 220, 167};
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // The table entries compare as 0 to 255, so codes above 127 must arrive unsigned: 229 is
    // accepted, but the same byte passed as -27 is not.
    for (uint8_t e : kExtra)
        if (e == c)
            return true;
    return false;
}

int64_t GetCpuClockMHz(uint32_t milliseconds)
{
    // Zero asks for the last measured value without sleeping, or 0 if nothing has been measured
    // yet.
    if (milliseconds == 0)
        return sCpuClockMHz > 0 ? sCpuClockMHz : 0;
    unsigned a, b, c, d;
    // The time-stamp counter is read only if the processor reports it, in bit 4 of EDX from CPUID
    // leaf 1. These early returns come before the priority is raised, so they have nothing to
    // restore.
    if (__get_cpuid_max(0, nullptr) < 1 || !__get_cpuid(1, &a, &b, &c, &d) || !(d & (1u << 4)))
        return 0;
    uint64_t frequency = PlatformCounterFrequency();
    if (frequency == 0)
        return 0;
    // The measuring thread runs at the highest level for the measurement, so
    // that the sleep it times is not stretched by other work.
    PlatformThread self = PlatformThreadOpenCurrent();
    int savedLevel = self ? PlatformThreadGetPriority(self) : 0;
    if (self)
        PlatformThreadSetPriority(self, 3);
    __get_cpuid(0, &a, &b, &c, &d); // serialise
    uint64_t c0 = PlatformReadCounter();
    uint64_t t0 = __rdtsc();
    PlatformSleep(milliseconds);
    // CPUID again keeps earlier instructions from running on past the end readings. Both ends read
    // the counter first and the time stamp second, so the two differences cover nearly the same
    // span.
    __get_cpuid(0, &a, &b, &c, &d);
    uint64_t c1 = PlatformReadCounter();
    uint64_t t1 = __rdtsc();
    if (self)
    {
        // The old level is restored before the result is checked, so the return for a zero time
        // cannot leave the thread raised.
        PlatformThreadSetPriority(self, savedLevel);
        PlatformThreadClose(self);
    }
    // The measured time is used, not the requested one, so a sleep that runs long does not distort
    // the result. With a counter of 10,000,000 per second, a difference of 200,000 is 0.02
    // seconds, and 60,000,000 time-stamp ticks in that time give about 3000 MHz.
    double seconds = (double)(c1 - c0) / (double)frequency;
    if (seconds <= 0)
        return 0;
    sCpuClockMHz = (int64_t)((double)(t1 - t0) / seconds * 0.000001);
    return sCpuClockMHz;
}

void SetPrefetchThreadRunning(bool running)
{
    if (running)
        gWindowsLayerLinks.ResumePrefetch();
    else
        gWindowsLayerLinks.SuspendPrefetch();
}
