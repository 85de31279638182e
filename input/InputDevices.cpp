// Device records, the merged input state, binding capture and the saved
// bindings block.

#include "input/InputDevices.h"

#include "input/DebugPrint.h"
#include "input/InputActionMaps.h"
#include "input/InputLinks.h"
#include "input/InputWrapper.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Keeps one record per open keyboard or controller and merges them all into a single input state.
// StartInputDevices opens the keyboard and creates the wrapper that holds the controllers.
// ScanDevices then matches records to the wrapper's channels and reads the channels, so it should
// run before GetInputState, which turns those readings and the key events into held actions and
// axis values. While a binding is being captured, a shared flag diverts the same reading path into
// changing the record's bindings. Saving and loading move the first binding set and the axis roles
// to and from a fixed block of bytes.
InputDeviceRecord gInputDeviceRecords[INPUT_DEVICE_RECORD_COUNT];

// GetInputState hands out a pointer to this, so what a caller sees through it changes at the next
// merge.
static InputState sMerged;
static InputState sPrevious;
// Counts records in use. It is not an upper bound on their positions, because unplugging a
// controller leaves a gap.
static int sOpenDeviceCount;
// Set while any device is capturing, which also stops normal reading of the others.
static bool sCaptureMode;
// Tells a capturing controller that Escape was pressed on the keyboard in the same pass.
static bool sCaptureDone;
static bool sKeyboardSteering;
static bool sWheelSteering;
// The kind class of the device the player last pressed or moved something on (0 before any), and
// whether each record showed input the frame before (a held control counts once, when it starts).
static int sLastInputClass;
static bool sRecordActive[INPUT_DEVICE_RECORD_COUNT];
static bool sPollRequest;
static bool sHotPlug;
static int sScanCount;
// No map has this number, so the first SelectActionMapAll goes through.
static int sLastSelectedMap = -1;
static bool sLastForceFeedback;
static bool sStarted;

enum
{
    // In axis units, where an axis runs from -10000 to 10000. A driving device must move more than
    // 500 between two reads to be captured, other controllers more than 1000.
    CAPTURE_MOVE_DRIVING = 500,
    CAPTURE_MOVE_OTHER = 1000,
    KEY_ESCAPE = 1,
    KEY_BUFFER = 16,
    RACE_COORDINATOR_STATE_NO_FORCES = 4,
};

// ---------------------------------------------------------------------------
// Records

InputDeviceRecord::InputDeviceRecord()
{
    memset(Bindings, 0, sizeof(Bindings));
    memset(ProductName, 0, sizeof(ProductName));
    memset(CaptureReference, 0, sizeof(CaptureReference));
    Instance = InputGuid{};
    ActionMap = 1;
    Kind = 0;
    CaptureAction = 0;
    CaptureSecond = 0;
    SteeringAxis = ThrottleAxis = BrakeAxis = CombinedAxis = 0;
    SteeringSign = ThrottleSign = BrakeSign = CombinedSign = 1;
    SteeringOnAxis = ThrottleOnAxis = BrakeOnAxis = CombinedKnown = CombinedInUse = 0;
    NumHats = 0;
    Device = nullptr;
    // Marks the record as free. The loops over the records test this field, not the kind or the
    // device.
    Channel = -1;
    Reset();
}

void InputDeviceRecord::Clear()
{
    // The bindings, kind, instance and device pointer stay as they were, so an owned device must
    // be released before this call.
    Channel = -1;
    Reset();
    CaptureAction = 0;
}

int InputDeviceRecord::GetDeviceKindClass() const
{
    // Keyboard 1, wheel 2, pad or joystick 3. GetInputState passes the number on as the class last
    // used.
    switch (Kind)
    {
    case INPUT_DEVTYPE_KEYBOARD: return 1;
    case INPUT_DEVTYPE_JOYSTICK:
    case INPUT_DEVTYPE_GAMEPAD: return 3;
    case INPUT_DEVTYPE_DRIVING: return 2;
    default: return 0;
    }
}

void InputDeviceRecord::SelectActionMap(int map)
{
    if (IsKeyboard() && Device && map >= 0 && map < INPUT_ACTION_MAP_COUNT)
    {
        InputUnacquire(Device);
        // A set bit means not held. Keys held under the old map must be dropped, as their bits
        // stand for the old map's actions.
        Bits[0] = Bits[1] = 0xFFFFFFFFu;
        ApplyKeyboardActionMap(Device, map);
    }
    ActionMap = map;
}

void SelectActionMapAll(int map)
{
    // Selecting the current map again would otherwise release the keys the player is holding.
    if (map == sLastSelectedMap)
        return;
    sLastSelectedMap = map;
    for (InputDeviceRecord &r : gInputDeviceRecords)
        r.SelectActionMap(map);
}

int GetOpenDeviceCount()
{
    return sOpenDeviceCount;
}

bool IsWheelSteering()
{
    return sWheelSteering;
}

bool IsBindingCaptureActive()
{
    return sCaptureMode;
}

bool IsForceFeedbackDevice()
{
    // Describes the controller most recently set up, not a chosen record.
    return sLastForceFeedback;
}

bool IsWheelOpen(int channel)
{
    return gInputWrapper && gInputWrapper->IsChannelKind(channel, CHANNEL_KIND_DRIVING);
}

void GetWheelPadThresholds(int *low, int *high)
{
    // The caller must fill in its own values first, because nothing is written when both records
    // are free. The limits lie around the axis centre of 128.
    if (gInputDeviceRecords[0].Channel != -1 || gInputDeviceRecords[1].Channel != -1)
    {
        *low = 100;
        *high = 155;
    }
}

static InputDeviceRecord *FreeRecord()
{
    for (InputDeviceRecord &r : gInputDeviceRecords)
        if (r.Channel == -1)
            return &r;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

void StartInputDevices()
{
    if (sStarted)
        return;
    sStarted = true;
    for (InputDeviceRecord &r : gInputDeviceRecords)
    {
        // Running the constructor again also resets what Clear leaves alone, such as the bindings
        // and the kind.
        r.~InputDeviceRecord();
        new (&r) InputDeviceRecord();
    }
    sOpenDeviceCount = 0;
    sCaptureMode = sCaptureDone = false;
    sKeyboardSteering = sWheelSteering = false;
    sLastInputClass = 0;
    for (bool &active : sRecordActive)
        active = false;
    sPollRequest = false;
    sScanCount = 0;
    sLastSelectedMap = -1;
    // Needed before a keyboard is opened, since opening one copies as many entries as are counted
    // here.
    BuildActionFormats();

    InputDeviceInfo keyboards[4];
    int n = InputEnumDevices(INPUT_ENUM_KEYBOARDS, keyboards, 4);
    for (int i = 0; i < n; i++)
    {
        if (keyboards[i].Type != INPUT_DEVTYPE_KEYBOARD)
            continue;
        OnKeyboardFound(keyboards[i]);
        break; // the game uses one keyboard
    }
    // A failure is logged and start-up goes on. The pointer can then be null, which is why the
    // controller code keeps testing it.
    if (!InputWrapper::Create(nullptr))
        DebugPrint("ERROR: failed to create a DInput object\n");
    sMerged.Reset();
    sPrevious.Reset();
}

void StopInputDevices()
{
    if (!sStarted)
        return;
    for (InputDeviceRecord &r : gInputDeviceRecords)
    {
        // The keyboard is the device held directly by a record. Controllers have a null pointer
        // here and go with the wrapper below.
        if (r.Device)
        {
            InputUnacquire(r.Device);
            InputReleaseDevice(r.Device);
            r.Device = nullptr;
        }
        r.Clear();
    }
    if (gInputWrapper)
        gInputWrapper->Destroy();
    sOpenDeviceCount = 0;
    sCaptureMode = false;
    sStarted = false;
}

void OnKeyboardFound(const InputDeviceInfo &device)
{
    if ((device.Type & 0xFF) != INPUT_DEVTYPE_KEYBOARD || sOpenDeviceCount >= INPUT_DEVICE_RECORD_COUNT)
        return;
    InputDevice *dev = InputCreateDevice(device.Instance);
    if (!dev)
    {
        DebugPrint("ERROR: could not enumerate devices\n");
        return;
    }
    // The count serves as the index, which fits start-up, when no record is in use yet.
    InputDeviceRecord &r = gInputDeviceRecords[sOpenDeviceCount];
    r.Device = dev;
    // For the keyboard this just marks the record as used. A controller can have wrapper channel 0
    // at the same time, so channel comparisons must leave the keyboard out.
    r.Channel = 0;
    r.Kind = INPUT_DEVTYPE_KEYBOARD;
    snprintf(r.ProductName, sizeof(r.ProductName), "%s", device.Name);
    r.CaptureAction = 0;
    r.Instance = device.Instance;
    // Fills the working copies that the loop below hands to the device.
    BuildWorkingActionFormats(device.Instance);
    for (int m = 0; m < INPUT_ACTION_MAP_COUNT; m++)
        ApplyKeyboardActionMap(dev, m);
    // Leaves the front-end map as the last one applied and noted in the record.
    r.SelectActionMap(ACTION_MAP_FRONT_END);
    r.Bits[0] = r.Bits[1] = 0xFFFFFFFFu;
    InputSetBufferSize(dev, KEY_BUFFER);
    sOpenDeviceCount++;
}

void OnGameControllerFound(const InputDeviceInfo &device)
{
    // Opens the wrapper's channel and nothing more; AssignNewChannels finds a record for an open
    // channel that lacks one.
    if (!IsControllerProductAllowed(device.Vendor, device.ProductId) || !gInputWrapper)
        return;
    gInputWrapper->OpenChannel(device);
}

// Default buttons of the known controllers: set 0 then set 1, buttons 0..15
// and hat 0 (down, up, left, right).
struct KnownDevice
{
    uint16_t Vendor;
    uint16_t Product;
    // Codes[s][i] is copied straight to Bindings[s][i]. Set 0 carries driving actions and set 1
    // menu actions (27 and up), in step with maps 0 and 1; a 0 leaves the control unbound.
    int8_t Codes[2][20];
};

// Passes its arguments through unchanged and is there to show their order: HAT(18, 15, 16, 17)
// puts 18 at entry 16 for down and 15 at entry 17 for up.
#define HAT(d, u, l, r) d, u, l, r
static const KnownDevice kKnownDevices[9] = {
    {0x046D, 0xCA03, {{5, 6, 9, 10, 15, 17, 16, 12, 8, 7, 0, 0, 0, 0, 0, 0, HAT(0, 0, 0, 0)},
                      {34, 31, 34, 31, 36, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, HAT(0, 0, 0, 0)}}},
    {0x0B43, 0x0003, {{10, 9, 1, 2, 8, 7, 6, 5, 19, 22, 0, 0, 0, 0, 0, 0, HAT(0, 4, 0, 3)},
                      {34, 0, 31, 35, 0, 0, 36, 37, 0, 0, 0, 0, 0, 0, 0, 0, HAT(27, 30, 28, 29)}}},
    {0x046D, 0xC216, {{2, 1, 9, 10, 6, 5, 8, 7, 14, 12, 22, 19, 0, 0, 0, 0, HAT(18, 15, 16, 17)},
                      {35, 31, 33, 34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, HAT(28, 27, 29, 30)}}},
    {0x046D, 0xC21A, {{2, 1, 9, 10, 6, 5, 8, 7, 14, 12, 22, 19, 0, 0, 0, 0, HAT(18, 15, 16, 17)},
                      {35, 31, 33, 34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, HAT(28, 27, 29, 30)}}},
    {0x046D, 0xC218, {{2, 1, 9, 10, 6, 5, 8, 7, 14, 12, 22, 19, 0, 0, 0, 0, HAT(18, 15, 16, 17)},
                      {35, 31, 33, 34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, HAT(28, 27, 29, 30)}}},
    {0x046D, 0xC20A, {{1, 2, 8, 9, 10, 7, 6, 5, 12, 0, 0, 0, 0, 0, 0, 0, HAT(18, 15, 16, 17)},
                      {31, 35, 0, 34, 33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, HAT(28, 27, 29, 30)}}},
    {0x05FD, 0x3002, {{2, 10, 1, 9, 6, 5, 8, 7, 14, 12, 22, 19, 0, 0, 0, 0, HAT(18, 15, 16, 17)},
                      {35, 34, 31, 33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, HAT(28, 27, 29, 30)}}},
    {0x06A3, 0xFF0C, {{2, 10, 1, 9, 7, 8, 6, 5, 19, 22, 0, 0, 0, 0, 0, 0, HAT(18, 15, 16, 17)},
                      {35, 34, 31, 33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, HAT(28, 27, 29, 30)}}},
    {0x045E, 0x0027, {{1, 9, 2, 10, 6, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, HAT(0, 0, 3, 4)},
                      {31, 33, 35, 34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, HAT(28, 27, 29, 30)}}},
};

static int AxisOffset(int slot)
{
    // Records and saved bindings hold an axis as a byte offset, four bytes per axis. Readers
    // divide by 4 to get the slot back.
    return slot * 4;
}

// A controller's bindings before its defaults: nothing bound, steering on X, combined pedals on
// Y, no role of its own for throttle and brake.
static void ResetControllerRecord(InputDeviceRecord &r)
{
    memset(r.Bindings, 0, sizeof(r.Bindings));
    r.SteeringAxis = AxisOffset(INPUT_AXIS_X);
    r.SteeringSign = 1;
    r.CombinedAxis = AxisOffset(INPUT_AXIS_Y);
    r.CombinedSign = 1;
    // Not enough for a reading on its own: ReadController also wants CombinedKnown, which stays 0
    // until an axis has been chosen.
    r.CombinedInUse = 1;
    r.ThrottleSign = -1;
    r.BrakeSign = -1;
    // Offset 0 is a real axis, so the OnAxis flags, not the offsets, tell whether a role is in
    // use.
    r.ThrottleAxis = r.BrakeAxis = 0;
    r.SteeringOnAxis = r.ThrottleOnAxis = r.BrakeOnAxis = r.CombinedKnown = 0;
}

// Sets up a newly opened controller's axes and default buttons from its
// capabilities and the known-device table.
static void SetupJoystickDefaults(InputDeviceRecord &r, const InputWrapperChannel &ch)
{
    const InputDeviceInfo &info = ch.Info;
    // The binding sets have room for four hats of four directions.
    r.NumHats = info.NumHats < 0 ? 0 : (info.NumHats > 4 ? 4 : info.NumHats);
    sLastForceFeedback = info.ForceFeedback != 0;
    if (info.NumAxes >= 1)
    {
        r.SteeringAxis = AxisOffset(INPUT_AXIS_X);
        r.SteeringSign = 1;
        r.SteeringOnAxis = 1;
        bool hasRz = info.HasAxis[INPUT_AXIS_RZ], hasY = info.HasAxis[INPUT_AXIS_Y];
        bool hasZ = info.HasAxis[INPUT_AXIS_Z], hasSlider = info.HasAxis[INPUT_AXIS_SLIDER0];
        // Picks one axis for both pedals. Pads and joysticks always get one: Y with fewer than
        // four axes, otherwise RZ, or Z for one listed product. A wheel gets one only for certain
        // axis mixes; in the other cases this stays -1 and its pedals read as 0 until the player
        // binds them.
        int combined = -1;
        if (!ch.Driving)
        {
            if (info.NumAxes < 4)
                combined = INPUT_AXIS_Y;
            else if (info.Vendor == 0x0B43 && info.ProductId == 0x0003)
                combined = INPUT_AXIS_Z;
            else
                combined = INPUT_AXIS_RZ;
        }
        else if (!hasSlider)
        {
            if (hasY && !hasRz && !hasZ)
                combined = INPUT_AXIS_Y;
        }
        else if (hasY && !hasZ)
            combined = INPUT_AXIS_SLIDER0;
        if (combined >= 0)
        {
            r.CombinedAxis = AxisOffset(combined);
            r.CombinedSign = 1;
            r.CombinedKnown = 1;
            r.CombinedInUse = 1;
        }
    }
    for (int s = 0; s < 2; s++)
        for (int b = 0; b < 16; b++)
            r.Bindings[s][b] = 0;
    for (const KnownDevice &k : kKnownDevices)
    {
        if (k.Vendor != info.Vendor || k.Product != info.ProductId)
            continue;
        // A listed controller takes its table row and skips the general defaults below. Just hat 0
        // is filled, and sets 2 and 3 keep the zeros from ResetControllerRecord.
        for (int s = 0; s < 2; s++)
            for (int i = 0; i < 20; i++)
                r.Bindings[s][i] = k.Codes[s][i];
        return;
    }
    static const int kFew[5] = {6, 5, 8, 7, 9};
    static const int kMany[8] = {9, 10, 6, 5, 8, 7, 22, 19};
    if (info.NumButtons < 6)
    {
        // With fewer than six buttons none is given to throttle or brake; the hat carries them
        // instead, through kFewHat.
        for (int b = 0; b < 5; b++)
            r.Bindings[0][b] = kFew[b];
    }
    else
    {
        // Brake and throttle take the first two buttons and the list is shifted up by two. With 8
        // buttons, button 2 gets kMany[0] = 9; with 6 or 7 it gets kFew[0] = 6.
        r.Bindings[0][0] = 2;
        r.Bindings[0][1] = 1;
        if (info.NumButtons > 7)
            for (int b = 0; b < 8; b++)
                r.Bindings[0][2 + b] = kMany[b];
        else
            for (int b = 0; b < 5; b++)
                r.Bindings[0][2 + b] = kFew[b];
    }
    static const int kMenuButtons[5] = {31, 34, 35, 36, 37};
    for (int b = 0; b < 5; b++)
        r.Bindings[1][b] = kMenuButtons[b];
    for (int h = 0; h < 4; h++)
    {
        static const int kFewHat[4] = {2, 1, 3, 4};
        static const int kManyHat[4] = {0, 0, 3, 4};
        static const int kMenuHat[4] = {28, 27, 29, 30};
        for (int d = 0; d < 4; d++)
        {
            int drive = info.NumButtons < 6 ? kFewHat[d] : kManyHat[d];
            // Entries 16 and up are hat directions, four per hat in the order down, up, left,
            // right: hat 1 right is 16 + 4 + 3 = 23. Sets 2 and 3 repeat the driving and menu
            // codes, since their maps are the reduced race and the menu directions.
            r.Bindings[0][16 + 4 * h + d] = drive;
            r.Bindings[2][16 + 4 * h + d] = drive;
            r.Bindings[1][16 + 4 * h + d] = kMenuHat[d];
            r.Bindings[3][16 + 4 * h + d] = kMenuHat[d];
        }
    }
}

void OpenJoystickRecord(int channel)
{
    if (!gInputWrapper || !gInputWrapper->IsChannelOpen(channel))
        return;
    const InputWrapperChannel &ch = gInputWrapper->Channels[channel];
    // When several flags are set, driving wins over joystick and joystick over gamepad. A channel
    // with none of them gets no record.
    int kind = ch.Driving ? INPUT_DEVTYPE_DRIVING
               : ch.Joystick ? INPUT_DEVTYPE_JOYSTICK
               : ch.Gamepad ? INPUT_DEVTYPE_GAMEPAD
                            : 0;
    if (kind == 0)
        return;
    InputDeviceRecord *r = FreeRecord();
    if (!r)
        return;
    r->Channel = channel;
    // Must come before the set-up below, which fills in parts of the record and relies on the rest
    // being cleared.
    ResetControllerRecord(*r);
    r->Instance = ch.Instance;
    r->CaptureAction = 0;
    r->CaptureSecond = 0;
    // The device stays with the wrapper, so StopInputDevices doesn't release it through the
    // record.
    r->Device = nullptr;
    snprintf(r->ProductName, sizeof(r->ProductName), "%s", ch.Info.Name);
    SetupJoystickDefaults(*r, ch);
    r->Kind = kind;
    // Drops input left over from the device that used this record before.
    r->Reset();
    sOpenDeviceCount++;
}

void AssignNewChannels()
{
    if (!gInputWrapper)
        return;
    for (int c = 0; c < INPUT_WRAPPER_CHANNELS; c++)
    {
        if (!gInputWrapper->IsChannelOpen(c))
            continue;
        bool held = false;
        // The keyboard's record also says channel 0. Counting it would keep a controller on
        // channel 0 from ever getting a record.
        for (const InputDeviceRecord &r : gInputDeviceRecords)
            if (r.Channel == c && !r.IsKeyboard())
                held = true;
        if (!held)
            OpenJoystickRecord(c);
    }
}

void ReleaseClosedDeviceRecords()
{
    for (InputDeviceRecord &r : gInputDeviceRecords)
    {
        if (r.Channel == -1 || r.IsKeyboard())
            continue;
        // Without a wrapper all controller records count as closed. The others don't move up into
        // the gap, so a device keeps its record position while it stays open.
        if (gInputWrapper && gInputWrapper->IsChannelOpen(r.Channel))
            continue;
        r.Clear();
        r.Kind = 0;
        if (sOpenDeviceCount > 0)
            sOpenDeviceCount--;
    }
}

void SetInputHotPlug(bool on)
{
    sHotPlug = on;
}

bool TakeInputPollRequest()
{
    // Reading the request also clears it, so at most one caller gets true after a scan.
    bool r = sPollRequest;
    sPollRequest = false;
    return r;
}

void ScanDevices()
{
    // Timed input of scripted devices (headless runs) moves on one frame per
    // rendered frame.
    InputScriptAdvanceFrame();
    // Freeing comes before assigning, so a controller found in this scan can take a record that
    // has just been given up.
    ReleaseClosedDeviceRecords();
    AssignNewChannels();
    // Both flags describe the current frame: they are cleared here and raised again while
    // GetInputState reads the records.
    sKeyboardSteering = false;
    sWheelSteering = false;
    if (gInputWrapper)
    {
        // Looks for new controllers on every 32nd scan with hot plug on. The counter stands still
        // while it is off.
        if (sHotPlug && (++sScanCount % 32) == 0)
        {
            InputDeviceInfo found[16];
            int n = InputEnumDevices(INPUT_ENUM_GAMECONTROLLERS, found, 16);
            for (int i = 0; i < n; i++)
                OnGameControllerFound(found[i]);
        }
        for (int c = 0; c < INPUT_WRAPPER_CHANNELS; c++)
            if (gInputWrapper->IsChannelOpen(c))
                gInputWrapper->ReadChannel(c); // a lost device closes with its effects
    }
    sPollRequest = true;
}

// ---------------------------------------------------------------------------
// Reading

static void EndCapture(InputDeviceRecord &r, bool reapplyMaps)
{
    // The action must be cleared along with the mode, since GetInputState chooses between normal
    // and capture reading by the record's action.
    r.CaptureAction = 0;
    sCaptureMode = false;
    if (reapplyMaps)
        ApplyKeyboardActionMaps();
}

// Reads the buffered key events; false when the read failed (the device is
// then re-acquired for the next frame).
static bool ReadKeys(InputDeviceRecord &r, InputObjectData *data, int *count)
{
    InputPoll(r.Device);
    *count = KEY_BUFFER;
    int32_t res = InputGetBufferedData(r.Device, data, count);
    // Events of this frame are given up; reading resumes with the next call.
    if (res == INPUT_ERR_INPUTLOST || res == INPUT_ERR_NOTACQUIRED)
        InputAcquire(r.Device);
    return res == INPUT_OK;
}

static void ReadKeyboard(InputDeviceRecord &r)
{
    InputObjectData data[KEY_BUFFER];
    int n;
    if (!r.Device || !ReadKeys(r, data, &n))
        return;
    if (sCaptureMode)
    {
        for (int i = 0; i < n; i++)
            if (data[i].Data != 0 && data[i].Offset == KEY_ESCAPE)
                sCaptureDone = true;
        r.Bits[0] = r.Bits[1] = 0xFFFFFFFFu;
        return;
    }
    for (int i = 0; i < n; i++)
    {
        int action = (int)data[i].AppData;
        bool down = data[i].Data != 0;
        // Events report changes only, so the bits carry over from frame to frame. ReadController,
        // by contrast, rebuilds them each time.
        r.SetHeld(action, down);
        // Only a new press counts, not a key that is still held from an earlier frame.
        if (down && (action == ACTION_LEFT || action == ACTION_RIGHT))
        {
            sKeyboardSteering = true;
            sWheelSteering = false;
        }
    }
}

static void ReadKeyCapture(InputDeviceRecord &r)
{
    InputObjectData data[KEY_BUFFER];
    int n;
    if (!r.Device || !ReadKeys(r, data, &n))
        return;
    for (int i = 0; i < n; i++)
    {
        // Releases are passed over, for example that of the key that opened the capture.
        if (data[i].Data == 0)
            continue;
        // Escape ends the capture and leaves the bindings alone. Other keys are packed like the
        // working entries, W (0x11) giving 0x1104, and bound before EndCapture clears the action.
        if (data[i].Offset != KEY_ESCAPE)
            BindCapturedKey(&r, (data[i].Offset << 8) | 4);
        EndCapture(r, true);
        return;
    }
}

// The role's axis value as a signed step -127..127, times its sign as 8-bit
// integers.
static int AxisStep(const InputJoyState &s, int offset, int sign)
{
    int value = InputJoyStateAxis(s, offset / 4);
    // Axes are set to -10000..10000; a device reading past that would wrap
    // the byte, so it counts as the end of its travel.
    value = value < -10000 ? -10000 : (value > 10000 ? 10000 : value);
    // The product is cut toward zero: 5000 gives -63.5 and so -63. With sign 1 the steering then
    // becomes 128 + 63 = 191, and with sign -1 it becomes 65. The range is the same on both sides
    // of zero, so changing the sign can't overflow a byte.
    int8_t t = (int8_t)(int)(value * -0.0127);
    return (int8_t)(t * (int8_t)sign);
}

static bool ValidAxisOffset(int32_t offset)
{
    // Guards against offsets between two axes as well as those past the last one.
    return offset >= 0 && offset < INPUT_AXIS_COUNT * 4 && offset % 4 == 0;
}

static void ReadController(InputDeviceRecord &r)
{
    if (sCaptureMode || !gInputWrapper)
        return;
    const InputJoyState *s = gInputWrapper->GetState(r.Channel);
    if (!s)
        return;
    // Controllers report what is held now, so the bits start from nothing held on every read.
    r.Bits[0] = r.Bits[1] = 0xFFFFFFFFu;
    for (int b = 0; b < 16; b++)
        if (s->rgbButtons[b] & 0x80)
            for (int set = 0; set < INPUT_ACTION_MAP_COUNT; set++)
                r.SetHeld(r.Bindings[set][b], true);
    for (int h = 0; h < r.NumHats && h < 4; h++)
    {
        uint32_t pos = s->rgdwPOV[h];
        // A low word of all ones means the hat is centred.
        if ((pos & 0xFFFF) == 0xFFFF)
            continue;
        // Hats report hundredths of a degree clockwise from up, so the cosine tells up from down
        // and the sine right from left. 4500 gives about 0.71 for both and holds up and right
        // together. At 9000 the cosine may be a tiny non-zero number, which the 0.1 limit keeps
        // from counting as up.
        double angle = pos / 100.0 * M_PI / 180.0;
        double c = cos(angle), sn = sin(angle);
        for (int set = 0; set < INPUT_ACTION_MAP_COUNT; set++)
        {
            const int32_t *dir = &r.Bindings[set][16 + 4 * h];
            if (c < -0.1)
                r.SetHeld(dir[0], true);
            if (c > 0.1)
                r.SetHeld(dir[1], true);
            if (sn < -0.1)
                r.SetHeld(dir[2], true);
            if (sn > 0.1)
                r.SetHeld(dir[3], true);
        }
    }
    // Rest is 128, which is also the value given when no axis steers.
    r.Steering = r.SteeringOnAxis ? (uint8_t)(128 - AxisStep(*s, r.SteeringAxis, r.SteeringSign)) : 128;
    if (r.CombinedKnown && r.CombinedInUse)
    {
        // One axis serves both pedals, so they are reported as a position around the middle and
        // the separate values stay 0.
        r.Vertical = (uint8_t)(127 - AxisStep(*s, r.CombinedAxis, r.CombinedSign));
        r.Throttle = r.Brake = 0;
    }
    else
    {
        // A pedal with its own axis uses the whole travel: at sign -1 a reading of -5000 gives 127
        // + 63 = 190. A pedal without an axis reads 0, and the shared axis rests at 128.
        r.Throttle = r.ThrottleOnAxis ? (uint8_t)(127 - AxisStep(*s, r.ThrottleAxis, r.ThrottleSign)) : 0;
        r.Brake = r.BrakeOnAxis ? (uint8_t)(127 - AxisStep(*s, r.BrakeAxis, r.BrakeSign)) : 0;
        r.Vertical = 128;
    }
}

// Whether a button or hat may take the capture action alongside an axis role.
static bool ButtonBindAllowed(const InputDeviceRecord &r, int action)
{
    if (r.SteeringOnAxis && (action == ACTION_LEFT || action == ACTION_RIGHT))
        return false;
    if (r.CombinedInUse && (action == ACTION_THROTTLE || action == ACTION_BRAKE))
        return false;
    if (r.ThrottleOnAxis && action == ACTION_THROTTLE)
        return false;
    if (r.BrakeOnAxis && action == ACTION_BRAKE)
        return false;
    return true;
}

// Binds set-0 entry `entry` to the capture action and ends the capture.
static void BindEntry(InputDeviceRecord &r, int entry)
{
    int action = r.CaptureAction;
    if (action <= 0)
        return;
    // Decides whether an older button survives. Only a second binding keeps one, and never for
    // actions 1 to 4, which end up with just the new button.
    bool keepFirst = r.CaptureSecond && ButtonBindAllowed(r, action) && (action < 1 || action > 4);
    bool kept = false;
    for (int i = 0; i < INPUT_BINDINGS_PER_SET; i++)
    {
        if (r.Bindings[0][i] != action)
            continue;
        // The lowest entry is the one kept. If action 9 is on buttons 2 and 5 and its second
        // binding is captured on button 7, then 2 stays, 5 is cleared and 7 is added.
        if (keepFirst && !kept)
        {
            kept = true;
            continue;
        }
        r.Bindings[0][i] = 0;
    }
    // Replaces whatever the control did before, so it can't keep two actions in this set.
    r.Bindings[0][entry] = action;
    EndCapture(r, false);
}

static void AssignAxis(InputDeviceRecord &r, int offset, int sign)
{
    // Takes the axis away from its present roles first. The offsets and signs remain, and the
    // pedal cases below still use them to recognise a shared axis.
    if (r.SteeringAxis == offset)
        r.SteeringOnAxis = 0;
    if (r.ThrottleAxis == offset)
        r.ThrottleOnAxis = 0;
    if (r.BrakeAxis == offset)
        r.BrakeOnAxis = 0;
    if (r.CombinedAxis == offset)
        r.CombinedKnown = 0;
    switch (r.CaptureAction)
    {
    case ACTION_THROTTLE:
        r.ThrottleAxis = offset;
        r.ThrottleSign = sign;
        // The brake already uses this axis in the other direction, so both pedals become one
        // combined axis. Brake on Y with sign 1 followed by throttle on Y with sign -1 gives a
        // combined sign of 1, the brake's. The brake case stores the same sign when the captures
        // come in the opposite order.
        if (r.BrakeAxis == offset && r.BrakeSign != sign)
        {
            r.CombinedAxis = offset;
            r.CombinedSign = -sign;
            r.CombinedKnown = r.CombinedInUse = 1;
        }
        else
        {
            r.ThrottleOnAxis = 1;
            // Makes ReadController use the separate pedals again.
            r.CombinedInUse = 0;
        }
        break;
    case ACTION_BRAKE:
        r.BrakeAxis = offset;
        r.BrakeSign = sign;
        if (r.ThrottleAxis == offset && r.ThrottleSign != sign)
        {
            r.CombinedAxis = offset;
            r.CombinedSign = sign;
            r.CombinedKnown = r.CombinedInUse = 1;
        }
        else
        {
            r.BrakeOnAxis = 1;
            r.CombinedInUse = 0;
        }
        break;
    case ACTION_LEFT:
        r.SteeringAxis = offset;
        // The stored sign is the one for moving right. A stick that reads negative to the left
        // gives 1 here, just as capturing the right side with a positive move does.
        r.SteeringSign = -sign;
        r.SteeringOnAxis = 1;
        break;
    case ACTION_RIGHT:
        r.SteeringAxis = offset;
        r.SteeringSign = sign;
        r.SteeringOnAxis = 1;
        break;
    default:
        return;
    }
    EndCapture(r, false);
}

static void ReadJoystickCapture(InputDeviceRecord &r)
{
    if (sCaptureDone)
    {
        EndCapture(r, true);
        return;
    }
    if (!gInputWrapper)
        return;
    const InputJoyState *s = gInputWrapper->GetState(r.Channel);
    const InputJoyState *p = gInputWrapper->GetPreviousState(r.Channel);
    if (!s || !p)
        return;
    for (int b = 0; b < 16; b++)
    {
        // The button must have been up in the reading before, so one that is still held from
        // opening the capture isn't bound.
        if ((s->rgbButtons[b] & 0x80) && !(p->rgbButtons[b] & 0x80))
        {
            BindEntry(r, b);
            return;
        }
    }
    for (int h = 0; h < r.NumHats && h < 4; h++)
    {
        uint32_t pos = s->rgdwPOV[h];
        if ((pos & 0xFFFF) == 0xFFFF)
            continue;
        double angle = pos / 100.0 * M_PI / 180.0;
        double c = cos(angle), sn = sin(angle);
        // A diagonal is settled by the larger part: at 3000 the cosine 0.87 beats the sine 0.5, so
        // up is bound (direction 1).
        int dir = fabs(sn) < fabs(c) ? (c > 0 ? 1 : 0) : (sn > 0 ? 3 : 2);
        BindEntry(r, 16 + 4 * h + dir);
        return;
    }
    // Only throttle, brake, left and right can be put on an axis; the other actions wait for a
    // button or hat.
    if (r.CaptureAction >= ACTION_THROTTLE && r.CaptureAction <= ACTION_RIGHT)
    {
        static const int kOrder[INPUT_AXIS_COUNT] = {INPUT_AXIS_X, INPUT_AXIS_RX, INPUT_AXIS_Y, INPUT_AXIS_RY,
                                                     INPUT_AXIS_Z, INPUT_AXIS_RZ, INPUT_AXIS_SLIDER0,
                                                     INPUT_AXIS_SLIDER1};
        int limit = r.Kind == INPUT_DEVTYPE_DRIVING ? CAPTURE_MOVE_DRIVING : CAPTURE_MOVE_OTHER;
        for (int a : kOrder)
        {
            int move = InputJoyStateAxis(*s, a) - r.CaptureReference[a];
            if (move > limit || move < -limit)
                AssignAxis(r, AxisOffset(a), move > 0 ? 1 : -1);
        }
        // The reference moves along with each read, so speed matters and slow drift is ignored. On
        // a pad, going from 0 to 1200 in one read is captured, but two steps of 600 are not.
        for (int a = 0; a < INPUT_AXIS_COUNT; a++)
            r.CaptureReference[a] = InputJoyStateAxis(*s, a);
    }
}

void CancelBindingCapture(InputDeviceRecord &record)
{
    if (record.CaptureAction == 0 && !sCaptureMode)
        return;
    // Only a keyboard needs its maps sent to the device again.
    EndCapture(record, record.IsKeyboard());
}

void PrepareDefaultActionMaps()
{
    BuildActionFormats();
}

void ResetDeviceBindings(InputDeviceRecord &record)
{
    if (record.Channel == -1)
        return;
    if (record.IsKeyboard())
    {
        // Restores the in-race keys, the only ones that rebinding changes.
        ResetKeyboardBindings();
        return;
    }
    if (!gInputWrapper || !gInputWrapper->IsChannelOpen(record.Channel))
        return;
    // Clears all four sets and the axis roles first, as the defaults don't cover every entry.
    ResetControllerRecord(record);
    SetupJoystickDefaults(record, gInputWrapper->Channels[record.Channel]);
}

void InputDeviceRecord::StartBindingCapture(int action, int second)
{
    if (Channel == -1 || action <= 0 || action >= ACTION_COUNT)
        return;
    CaptureAction = action;
    CaptureSecond = second;
    sCaptureMode = true;
    sCaptureDone = false;
    if (IsKeyboard())
    {
        if (Device)
        {
            // DirectInput takes a new buffer size only while the device is not acquired, so the
            // order of these three calls matters.
            InputUnacquire(Device);
            InputSetBufferSize(Device, KEY_BUFFER);
            InputAcquire(Device);
        }
        return;
    }
    const InputJoyState *s = gInputWrapper ? gInputWrapper->GetState(Channel) : nullptr;
    // Movement is measured from where the axes are now, so a pedal resting at one end of its
    // travel isn't taken for a moved one.
    for (int a = 0; a < INPUT_AXIS_COUNT; a++)
        CaptureReference[a] = s ? InputJoyStateAxis(*s, a) : 0;
}

// Something held or moved well away from rest: an action bit, a pedal past a quarter, the
// steering or the vertical axis past a quarter of its travel.
static bool ShowsInput(const InputState &s)
{
    const int kQuarter = 64;
    // The limits are strict: steering at 192 is still rest and 193 is input.
    return s.Bits[0] != 0xFFFFFFFFu || s.Bits[1] != 0xFFFFFFFFu || s.Throttle > kQuarter || s.Brake > kQuarter ||
           abs(s.Steering - 128) > kQuarter || abs(s.Vertical - 128) > kQuarter;
}

void NoteInputDeviceClass(int kindClass)
{
    sLastInputClass = kindClass;
}

int GetLastInputDeviceClass()
{
    return sLastInputClass;
}

const InputState *GetInputState(int flags, int *controllerType, InputState *previous)
{
    // Cleared before the records are read, so an Escape from an earlier call can't end a capture
    // now.
    sCaptureDone = false;
    if (controllerType)
        *controllerType = sOpenDeviceCount > 0 ? sOpenDeviceCount : -1;
    // Flags of 0 ask for a fresh merge. With other values nothing is read and the last merge is
    // returned, so just one caller per frame should pass 0.
    if (flags == 0)
    {
        // Saved before the reset, so the caller can compare two merges. While the application is
        // inactive the new state stays at rest and held actions look released.
        sPrevious = sMerged;
        sMerged.Reset();
        if (gInputLinks.IsApplicationActive())
        {
            const InputDeviceRecord *steeringFrom = nullptr;
            for (InputDeviceRecord &r : gInputDeviceRecords)
            {
                if (r.Channel == -1)
                    continue;
                if (r.CaptureAction == 0)
                {
                    if (r.IsKeyboard())
                        ReadKeyboard(r);
                    else
                        ReadController(r);
                }
                else if (r.IsKeyboard())
                    ReadKeyCapture(r);
                else
                    ReadJoystickCapture(r);
                const bool active = ShowsInput(r);
                bool &before = sRecordActive[&r - gInputDeviceRecords];
                if (active && !before)
                    NoteInputDeviceClass(r.GetDeviceKindClass());
                before = active;
                // A clear bit means held, so AND keeps an action held when any device holds it:
                // 0xFFFFFFFE & 0xFFFFFFFF leaves the lowest bit clear.
                sMerged.Bits[0] &= r.Bits[0];
                sMerged.Bits[1] &= r.Bits[1];
                if (r.Throttle > sMerged.Throttle)
                    sMerged.Throttle = r.Throttle;
                if (r.Brake > sMerged.Brake)
                    sMerged.Brake = r.Brake;
                // The device farthest from the centre steers. A pad at 100 is 28 away and a wheel
                // at 190 is 62 away, so the result is 190. On a tie the earlier record keeps it.
                if (abs(r.Steering - 128) > abs(sMerged.Steering - 128))
                {
                    sMerged.Steering = r.Steering;
                    steeringFrom = &r;
                }
                if (abs(r.Vertical - 128) > abs(sMerged.Vertical - 128))
                    sMerged.Vertical = r.Vertical;
            }
            // The wheel counts as steering only when it supplied the merged value and no left or
            // right key was newly pressed this frame.
            if (steeringFrom && !steeringFrom->IsKeyboard() && IsWheelOpen(steeringFrom->Channel) &&
                !sKeyboardSteering)
                sWheelSteering = true;
        }
        // Sits outside the activity test, so forces are serviced while the application is inactive
        // too.
        if (gInputWrapper && gInputLinks.GetRaceCoordinatorState() != RACE_COORDINATOR_STATE_NO_FORCES)
            gInputWrapper->ServiceForceChannels();
    }
    if (previous)
        *previous = sPrevious;
    return &sMerged;
}

// ---------------------------------------------------------------------------
// Control names

// Writes a button name renumbered from 1 in the front end's language.
static void ButtonName(InputDevice *dev, int button, char *out, int size)
{
    char name[260];
    if (InputGetButtonName(dev, button, name, sizeof(name)) != INPUT_OK)
    {
        snprintf(out, (size_t)size, "%s", "");
        return;
    }
    int language = gInputLinks.GetLanguage();
    static const unsigned char kKoreanButton[4] = {0xB4, 0xDC, 0xC3, 0xDF};
    static const unsigned char kKoreanButtonOut[4] = {0xB9, 0xF6, 0xC6, 0xB0};
    // The number comes from the button index, not from the device's own text, so index 0 is shown
    // as "Button 1". Names in other forms are passed on unchanged.
    if (language == 0 && strncmp(name, "Button", 6) == 0)
        snprintf(out, (size_t)size, "Button %d", button + 1);
    else if (language == 8 && memcmp(name, kKoreanButton, 4) == 0)
        snprintf(out, (size_t)size, "%c%c%c%c %d", kKoreanButtonOut[0], kKoreanButtonOut[1], kKoreanButtonOut[2],
                 kKoreanButtonOut[3], button + 1);
    else
        snprintf(out, (size_t)size, "%s", name);
}

// Names set-0 entry i (a button or a hat direction).
static void EntryName(InputDevice *dev, int entry, char *out, int size)
{
    // For a hat only its number matters: entries 20 to 23 all give the name of hat 1, without the
    // direction.
    if (entry < 16)
        ButtonName(dev, entry, out, size);
    else if (InputGetHatName(dev, (entry - 16) / 4, out, size) != INPUT_OK)
        snprintf(out, (size_t)size, "%s", "");
}

const char *InputDeviceRecord::GetActionControlName(int action, int second, char *out, int size)
{
    if (!out || size <= 0)
        return "";
    out[0] = 0;
    if (Channel == -1)
        return out;
    if (IsKeyboard())
        return GetKeyName(action, second, out, size);
    // A controller's device belongs to the wrapper, so the record's own pointer can't be used
    // here.
    InputDevice *dev = gInputWrapper && gInputWrapper->IsChannelOpen(Channel) ? gInputWrapper->Channels[Channel].Device
                                                                            : nullptr;
    // Follows the roles in use now. With combined pedals, throttle and brake get the same axis
    // name.
    int axis = -1;
    if ((action == ACTION_LEFT || action == ACTION_RIGHT) && SteeringOnAxis)
        axis = SteeringAxis;
    else if ((action == ACTION_THROTTLE || action == ACTION_BRAKE) && CombinedInUse)
        axis = CombinedAxis;
    else if (action == ACTION_THROTTLE && ThrottleOnAxis)
        axis = ThrottleAxis;
    else if (action == ACTION_BRAKE && BrakeOnAxis)
        axis = BrakeAxis;
    // Buttons bound to the action first, then hat directions.
    int entries[INPUT_BINDINGS_PER_SET];
    int n = 0;
    for (int i = 0; i < INPUT_BINDINGS_PER_SET; i++)
        if (Bindings[0][i] == action)
            entries[n++] = i;
    // An axis takes the first place, which moves the lowest bound button to second.
    if (axis >= 0 && ValidAxisOffset(axis))
    {
        if (!second)
        {
            if (InputGetAxisName(dev, axis / 4, out, size) != INPUT_OK)
                out[0] = 0;
            return out;
        }
        if (n > 0)
            EntryName(dev, entries[0], out, size);
        return out;
    }
    // Without an axis the two lowest entries are the first and second control; if there is only
    // one, the second name stays empty.
    int pick = second ? 1 : 0;
    if (pick < n)
        EntryName(dev, entries[pick], out, size);
    return out;
}

// ---------------------------------------------------------------------------
// The bindings block

static void Put32(uint8_t *p, int32_t v)
{
    // Writing byte by byte, low byte first, makes the block independent of the machine's byte
    // order and alignment. -1 becomes four bytes of 0xFF.
    uint32_t u = (uint32_t)v;
    p[0] = (uint8_t)u;
    p[1] = (uint8_t)(u >> 8);
    p[2] = (uint8_t)(u >> 16);
    p[3] = (uint8_t)(u >> 24);
}

static int32_t Get32(const uint8_t *p)
{
    // The bytes are widened to unsigned before the shift, because moving a high byte into the sign
    // bit of an int would overflow.
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

enum
{
    BLOCK_GUID = 0,
    BLOCK_AXES = 16,           // steering, throttle, brake, combined axis, then their signs
    BLOCK_FLAGS = 48,          // steering, throttle, brake, combined known; combined in use
    // The five one-byte flags put the codes at an odd offset, so they must be read and written
    // through Get32 and Put32. 53 + 32 * 4 gives the 181 bytes of an entry.
    BLOCK_CODES = 53,
};
static_assert(BLOCK_CODES + INPUT_BINDINGS_PER_SET * 4 == INPUT_BINDINGS_ENTRY_SIZE, "bindings entry is 181 bytes");
static_assert(INPUT_BINDINGS_ENTRY_SIZE * INPUT_DEVICE_RECORD_COUNT == INPUT_BINDINGS_BLOCK_SIZE,
              "bindings block is 1086 bytes");

void SaveDeviceBindings(uint8_t *out)
{
    if (!out)
        return;
    // The buffer must hold the whole block of 1086 bytes. Free records are left as zeros, which
    // loading recognises by the zero device id.
    memset(out, 0, INPUT_BINDINGS_BLOCK_SIZE);
    // Every record in use is written, wherever it sits: a device whose record
    // lies past the open-device count (after another was unplugged) keeps its
    // bindings too. Free records are all zero.
    for (int k = 0; k < INPUT_DEVICE_RECORD_COUNT; k++)
    {
        const InputDeviceRecord &r = gInputDeviceRecords[k];
        // An entry's place follows the record number: record 2 starts at byte 362.
        uint8_t *e = out + k * INPUT_BINDINGS_ENTRY_SIZE;
        if (r.Channel == -1)
            continue;
        memcpy(e + BLOCK_GUID, r.Instance.Bytes, 16);
        const int32_t values[8] = {r.SteeringAxis, r.ThrottleAxis, r.BrakeAxis, r.CombinedAxis,
                                   r.SteeringSign, r.ThrottleSign, r.BrakeSign, r.CombinedSign};
        for (int i = 0; i < 8; i++)
            Put32(e + BLOCK_AXES + 4 * i, values[i]);
        e[BLOCK_FLAGS + 0] = r.SteeringOnAxis;
        e[BLOCK_FLAGS + 1] = r.ThrottleOnAxis;
        e[BLOCK_FLAGS + 2] = r.BrakeOnAxis;
        e[BLOCK_FLAGS + 3] = r.CombinedKnown;
        e[BLOCK_FLAGS + 4] = r.CombinedInUse;
        for (int i = 0; i < INPUT_BINDINGS_PER_SET; i++)
            Put32(e + BLOCK_CODES + 4 * i, r.Bindings[0][i]);
    }
}

int LoadDeviceBindings(const uint8_t *in, int size)
{
    // The size must match exactly. A refusal returns -1, while 0 means the block was accepted but
    // no entry fitted a connected device.
    if (!in || size != INPUT_BINDINGS_BLOCK_SIZE)
    {
        DebugPrint("ERROR: bindings block of %d bytes refused\n", size);
        return -1;
    }
    int applied = 0;
    for (int k = 0; k < INPUT_DEVICE_RECORD_COUNT; k++)
    {
        const uint8_t *e = in + k * INPUT_BINDINGS_ENTRY_SIZE;
        InputGuid guid;
        memcpy(guid.Bytes, e + BLOCK_GUID, 16);
        if (InputGuidIsZero(guid))
            continue;
        InputDeviceRecord *target = nullptr;
        for (InputDeviceRecord &r : gInputDeviceRecords)
            if (r.Channel != -1 && InputGuidEqual(r.Instance, guid))
                target = &r;
        if (!target)
            continue;
        // Read into locals and checked first, so a refused entry leaves the device's present
        // bindings whole.
        int32_t v[8];
        for (int i = 0; i < 8; i++)
            v[i] = Get32(e + BLOCK_AXES + 4 * i);
        bool valid = true;
        for (int i = 0; i < 4; i++)
            if (!ValidAxisOffset(v[i]) || (v[4 + i] != 1 && v[4 + i] != -1))
                valid = false;
        if (!valid)
        {
            // A profile can carry anything: an axis outside the joystick
            // state would be read out of bounds, so the entry is not used.
            DebugPrint("ERROR: bindings entry %d has invalid axes; ignored\n", k);
            continue;
        }
        target->SteeringAxis = v[0];
        target->ThrottleAxis = v[1];
        target->BrakeAxis = v[2];
        target->CombinedAxis = v[3];
        target->SteeringSign = v[4];
        target->ThrottleSign = v[5];
        target->BrakeSign = v[6];
        target->CombinedSign = v[7];
        // Any non-zero byte becomes 1.
        target->SteeringOnAxis = e[BLOCK_FLAGS + 0] != 0;
        target->ThrottleOnAxis = e[BLOCK_FLAGS + 1] != 0;
        target->BrakeOnAxis = e[BLOCK_FLAGS + 2] != 0;
        target->CombinedKnown = e[BLOCK_FLAGS + 3] != 0;
        target->CombinedInUse = e[BLOCK_FLAGS + 4] != 0;
        bool clamped = false;
        for (int i = 0; i < INPUT_BINDINGS_PER_SET; i++)
        {
            int32_t code = Get32(e + BLOCK_CODES + 4 * i);
            // A bad code costs only its own control, while the rest of the entry is still used.
            // Left in place, it would later be passed to SetHeld as an action.
            if (code < 0 || code >= ACTION_COUNT)
            {
                code = 0;
                clamped = true;
            }
            target->Bindings[0][i] = code;
        }
        if (clamped)
            DebugPrint("ERROR: bindings entry %d has invalid action codes; cleared\n", k);
        // Entries with cleared codes are counted as well.
        applied++;
    }
    return applied;
}
