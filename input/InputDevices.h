#pragma once
// The input devices behind the joystick ports: the keyboard through four
// action maps, and up to two game controllers through the wheel wrapper's
// channels, kept in six device records and merged once a frame into the
// input state that the joystick decoders read. Also the controller-options
// side: rebinding keys, buttons, hats and axes by capture, naming what is
// bound, and the 1086-byte bindings block of the player profile.

#include "platform/Input.h"
#include "input/InputState.h"

#include <cstdint>

enum
{
    INPUT_DEVICE_RECORD_COUNT = 6,
    INPUT_ACTION_MAP_COUNT = 4,
    INPUT_BINDINGS_PER_SET = 32,
    INPUT_BINDINGS_ENTRY_SIZE = 181,
    INPUT_BINDINGS_BLOCK_SIZE = 1086,
};

// Action maps.
enum
{
    ACTION_MAP_IN_RACE = 0,
    ACTION_MAP_FRONT_END = 1,
    ACTION_MAP_REDUCED_RACE = 2,
    ACTION_MAP_MENU_DIRECTIONS = 3,
};

// Action codes (also the bit numbers of the input state).
enum
{
    ACTION_THROTTLE = 1,
    ACTION_BRAKE = 2,
    ACTION_LEFT = 3,
    ACTION_RIGHT = 4,
    ACTION_HANDBRAKE = 5,
    ACTION_NITROUS = 6,
    ACTION_SHIFT_UP = 7,
    ACTION_SHIFT_DOWN = 8,
    ACTION_LOOK_BACK = 9,
    ACTION_CAMERA = 10,
    ACTION_HUD = 11,
    ACTION_PAUSE = 12,
    ACTION_MENU_UP = 27,
    ACTION_MENU_DOWN = 28,
    ACTION_MENU_LEFT = 29,
    ACTION_MENU_RIGHT = 30,
    ACTION_MENU_SELECT = 31,
    ACTION_MENU_BACK = 34,
    ACTION_COUNT = 64,
};

// One keyboard action of an action map: the action code, the driving-genre
// keyboard semantic (0x81000400 + key code), flags, the action's name, and
// what it is bound to (instance, object id = key code << 8 | 4, how: 0 not
// bound, 1 default, 0x20 chosen by the player).
struct InputAction
{
    uint32_t AppData;
    uint32_t Semantic;
    uint32_t Flags;
    const char *Name;
    InputGuid Instance;
    uint32_t ObjId;
    uint32_t How;
};

enum
{
    INPUT_ACTION_HOW_DEFAULT = 1,
    INPUT_ACTION_HOW_USER = 0x20,
    INPUT_SEMANTIC_KEY_BASE = 0x81000400,
};

// The action-format record of one map.
struct InputActionFormat
{
    uint32_t ActionSize;
    uint32_t DataSize;
    InputAction *Actions;
    uint32_t NumActions;
    InputGuid ActionMap;
    uint32_t Genre;
    uint32_t BufferSize;
    int32_t AxisMin;
    int32_t AxisMax;
    const char *ActionMapName;
};

// A device's own input state (its action bits and analog bytes, merged into
// the frame's state) and what it is bound to.
struct InputDeviceRecord : InputState
{
    // Four sets (one per action map) of 32 codes: 0..15 buttons, 16 + 4h + d
    // hat h in direction d (0 down, 1 up, 2 left, 3 right).
    int32_t Bindings[INPUT_ACTION_MAP_COUNT][INPUT_BINDINGS_PER_SET];
    int32_t ActionMap;
    InputGuid Instance;
    int32_t Channel;           // -1 = record free
    int32_t Kind;              // 19 keyboard, 20 joystick, 21 game pad, 22 driving
    char ProductName[260];
    int32_t CaptureAction;     // 0 = not capturing
    int32_t CaptureSecond;
    // Axes as byte offsets in the joystick state (0 X ... 28 slider 1).
    int32_t SteeringAxis, ThrottleAxis, BrakeAxis, CombinedAxis;
    int32_t SteeringSign, ThrottleSign, BrakeSign, CombinedSign;
    uint8_t SteeringOnAxis, ThrottleOnAxis, BrakeOnAxis, CombinedKnown, CombinedInUse;
    int32_t NumHats;
    int32_t CaptureReference[INPUT_AXIS_COUNT];
    InputDevice *Device;       // the keyboard's device; controllers use channels

    InputDeviceRecord();
    virtual ~InputDeviceRecord() {}

    // Frees the record: channel -1, nothing held.
    void Clear();
    bool IsKeyboard() const { return Kind == INPUT_DEVTYPE_KEYBOARD; }

    void SelectActionMap(int map);
    void StartBindingCapture(int action, int second);
    // The name of the control bound to the action (first or second binding),
    // written into out; empty when nothing is bound.
    const char *GetActionControlName(int action, int second, char *out, int size);
    // 1 keyboard, 2 driving device, 3 joystick or game pad, 0 otherwise.
    int GetDeviceKindClass() const;
};

extern InputDeviceRecord gInputDeviceRecords[INPUT_DEVICE_RECORD_COUNT];
extern InputActionFormat gInputActionFormats[INPUT_ACTION_MAP_COUNT];

void StartInputDevices();
void StopInputDevices();

void OnKeyboardFound(const InputDeviceInfo &device);
void OnGameControllerFound(const InputDeviceInfo &device);
void AssignNewChannels();
void OpenJoystickRecord(int channel);
void ReleaseClosedDeviceRecords();

// The merged state of this frame (flags 0 builds it anew; other flags only
// return it); controller type = open-device count, -1 when none; previous
// receives the last frame's state.
const InputState *GetInputState(int flags, int *controllerType, InputState *previous);

// The kind class (as GetDeviceKindClass: 1 keyboard, 2 driving device, 3 joystick or game pad) of
// the device the player last pressed or moved something on, 0 before any input. The frame's
// merged state notes it when a device starts showing input.
int GetLastInputDeviceClass();
void NoteInputDeviceClass(int kindClass);

// The end-of-frame device step: moves the scripted devices' timed input on a
// frame, frees records of closed channels, gives new channels their records,
// clears the steering flags, re-scans for new controllers when hot-plug is
// on, reads every open channel and requests an input poll.
void ScanDevices();
// True once after each ScanDevices.
bool TakeInputPollRequest();
void SetInputHotPlug(bool on);

void SelectActionMapAll(int map);
void ResetKeyboardBindings();
void SetKeyboardBinding(bool second, int action, uint32_t semantic);
// Applies the maps in the order 0, 2, 3, 1 to the keyboard.
void ApplyKeyboardActionMaps();

bool IsForceFeedbackDevice();
bool IsWheelOpen(int channel);
void GetWheelPadThresholds(int *low, int *high);
int GetOpenDeviceCount();
bool IsWheelSteering();
bool IsBindingCaptureActive();
// Ends a pending capture on the record without binding anything (the keyboard gets its maps
// back); nothing when no capture is pending.
void CancelBindingCapture(InputDeviceRecord &record);
// Fills the action-format headers of the maps that the resets below apply.
void PrepareDefaultActionMaps();
// Gives a present record its default bindings: the keyboard's default map for the keyboard, the
// controller's own default axes, buttons and hats otherwise. An absent record is left alone.
void ResetDeviceBindings(InputDeviceRecord &record);

// The bindings block of the profile. Save writes exactly 1086 bytes. Load
// takes the block and its size; a block of the wrong size is refused, and an
// entry with out-of-range axis offsets or signs is skipped, while action codes
// outside 0..63 are cleared. Returns the number of entries applied, or -1
// when the block is refused.
void SaveDeviceBindings(uint8_t *out);
int LoadDeviceBindings(const uint8_t *in, int size);

// The key names of the keyboard in the front end's language.
const char *GetKeyName(int action, int second, char *out, int size);
