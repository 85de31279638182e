#pragma once
// Input devices: keyboards, game controllers (joysticks, game pads, wheels),
// the system mouse and force-feedback effects.
//
// One small device interface sits over three backends. The scripted backend
// holds devices that tests and headless runs create and feed with states (at
// once, or queued for a given input frame). The SDL2 backend serves while the
// program's window is on a screen: the window's keyboard (the keys pressed
// while it has the focus) and SDL's game controllers, laid out as the game
// reads pads, with rumble for their force-feedback effects. The evdev backend
// opens the Linux event devices (/dev/input/event*) that are readable: keys,
// absolute axes, buttons and EV_FF force-feedback effects; every keyboard node
// is read as one system keyboard and every mouse node as one system mouse, and
// touchpads, touch screens and motion sensors are left out; while the SDL2
// backend serves, evdev lists no keyboard and none of the controllers SDL
// reads, so that no device is read twice. Enumeration lists the devices of
// the three in that order; the game sees only the interface below.
//
// The records follow the layouts the game's input code was written against:
// a 272-byte joystick state, 20-byte buffered object data, key codes in the
// DirectInput numbering (1 escape, 0x1C return, 0xC8 up ...), axis offsets 0
// X, 4 Y, 8 Z, 12 X rotation, 16 Y rotation, 20 Z rotation, 24 and 28 the two
// sliders. Failures are negative result codes, never exceptions.

#include <cstdint>

// Result codes. 0 is success; the two lost-input codes carry the values the
// game's read loops test for.
enum InputResult : int32_t
{
    INPUT_OK = 0,
    INPUT_ERR_FAIL = (int32_t)0x80004005,
    INPUT_ERR_INPUTLOST = (int32_t)0x8007001E,
    INPUT_ERR_NOTACQUIRED = (int32_t)0x8007000C,
    INPUT_ERR_INVALIDPARAM = (int32_t)0x80070057,
    INPUT_ERR_UNSUPPORTED = (int32_t)0x80004001,
};

// Device kinds as the low byte of the reported device type.
enum
{
    INPUT_DEVTYPE_MOUSE = 18,
    INPUT_DEVTYPE_KEYBOARD = 19,
    INPUT_DEVTYPE_JOYSTICK = 20,
    INPUT_DEVTYPE_GAMEPAD = 21,
    INPUT_DEVTYPE_DRIVING = 22,
};

// Enumeration filters.
enum
{
    INPUT_ENUM_ALL = 0,
    INPUT_ENUM_KEYBOARDS = 1,
    INPUT_ENUM_GAMECONTROLLERS = 2,
    INPUT_ENUM_MICE = 3,
};

struct InputGuid
{
    uint8_t Bytes[16];
};

bool InputGuidEqual(const InputGuid &a, const InputGuid &b);
bool InputGuidIsZero(const InputGuid &g);

// The product GUID of a controller: vendor and product id in the first word
// (product << 16 | vendor), then the fixed "PIDVID" pattern.
InputGuid InputMakeProductGuid(uint16_t vendor, uint16_t product);

// Axis slots of the joystick state, in offset order.
enum
{
    INPUT_AXIS_X = 0,
    INPUT_AXIS_Y,
    INPUT_AXIS_Z,
    INPUT_AXIS_RX,
    INPUT_AXIS_RY,
    INPUT_AXIS_RZ,
    INPUT_AXIS_SLIDER0,
    INPUT_AXIS_SLIDER1,
    INPUT_AXIS_COUNT
};

struct InputDeviceInfo
{
    InputGuid Instance;        // stable per attached device
    InputGuid Product;         // see InputMakeProductGuid
    uint16_t Vendor;
    uint16_t ProductId;
    int32_t Type;              // INPUT_DEVTYPE_*
    char Name[260];
    int32_t NumAxes;
    int32_t NumButtons;
    int32_t NumHats;
    uint8_t HasAxis[INPUT_AXIS_COUNT]; // which of the eight axis slots exist
    uint8_t ActuatorAxis[INPUT_AXIS_COUNT]; // axes that carry force feedback
    int32_t ForceFeedback;     // the device can play effects
};

// The joystick state record (272 bytes).
struct InputJoyState
{
    int32_t lX, lY, lZ;
    int32_t lRx, lRy, lRz;
    int32_t rglSlider[2];
    uint32_t rgdwPOV[4];       // hundredths of a degree; low word 0xFFFF = centred
    uint8_t rgbButtons[128];   // high bit set = down
    int32_t Extra[24];         // velocity, acceleration and force axes (unused)
};
static_assert(sizeof(InputJoyState) == 272, "joystick state is 272 bytes");

// Reads axis slot a (INPUT_AXIS_*) of a state, by byte offset a * 4.
int32_t InputJoyStateAxis(const InputJoyState &s, int a);
void InputJoyStateClear(InputJoyState *s); // axes 0, hats centred, buttons up

// One buffered event of a keyboard: the key code as the offset, data 0x80 when
// down and 0 when up, and the application data of the key's action mapping.
struct InputObjectData
{
    uint32_t Offset;
    uint32_t Data;
    uint32_t TimeStamp;
    uint32_t Sequence;
    uint32_t AppData;
};
static_assert(sizeof(InputObjectData) == 20, "object data is 20 bytes");

struct InputMouseState
{
    int32_t X, Y, Z;           // movement since the last read, wheel in Z
    uint8_t Buttons[8];        // high bit set = down
};
static_assert(sizeof(InputMouseState) == 20, "mouse state is 20 bytes");

// One keyboard binding of an action map: a key code and the application data
// reported with its buffered events.
struct InputKeyAction
{
    uint32_t Key;
    uint32_t AppData;
};

struct InputDevice;
struct InputEffect;

// Lists attached devices of the given filter into out (at most max); returns
// the number found. Never fails: no devices gives 0.
int InputEnumDevices(int filter, InputDeviceInfo *out, int max);

// Opens an attached device by instance GUID; null when it is not attached.
InputDevice *InputCreateDevice(const InputGuid &instance);
void InputReleaseDevice(InputDevice *dev);
const InputDeviceInfo *InputGetDeviceInfo(const InputDevice *dev);

int32_t InputAcquire(InputDevice *dev);
int32_t InputUnacquire(InputDevice *dev);
int32_t InputPoll(InputDevice *dev);

// Every axis reads within min..max after this (controllers default -10000..10000).
int32_t InputSetAxisRange(InputDevice *dev, int32_t min, int32_t max);
int32_t InputSetAutoCenter(InputDevice *dev, bool on);
int32_t InputSetBufferSize(InputDevice *dev, int entries);

// Commands sent to a force-feedback device.
enum
{
    INPUT_FFCMD_RESET = 1,
    INPUT_FFCMD_STOPALL = 2,
    INPUT_FFCMD_PAUSE = 4,
    INPUT_FFCMD_CONTINUE = 8,
    INPUT_FFCMD_SETACTUATORSON = 16,
    INPUT_FFCMD_SETACTUATORSOFF = 32,
};
int32_t InputSendCommand(InputDevice *dev, uint32_t command);
int32_t InputSetGain(InputDevice *dev, int32_t gain);  // 0..10000
int32_t InputGetGain(InputDevice *dev, int32_t *gain);

int32_t InputGetJoyState(InputDevice *dev, InputJoyState *out);
int32_t InputGetMouseState(InputDevice *dev, InputMouseState *out);

// Reads up to *count buffered key events (oldest first); *count becomes the
// number read.
int32_t InputGetBufferedData(InputDevice *dev, InputObjectData *out, int *count);

// Replaces the keyboard's action map; buffered events of keys outside it
// carry application data 0.
int32_t InputSetActionMap(InputDevice *dev, const InputKeyAction *map, int count);

// The display name of a key (by key code), of axis slot a, of button b or of
// hat h. Unknown objects give INPUT_ERR_INVALIDPARAM and an empty text.
int32_t InputGetKeyName(InputDevice *dev, uint32_t key, char *out, int size);
int32_t InputGetAxisName(InputDevice *dev, int axis, char *out, int size);
int32_t InputGetButtonName(InputDevice *dev, int button, char *out, int size);
int32_t InputGetHatName(InputDevice *dev, int hat, char *out, int size);

// Force-feedback effects.
enum
{
    INPUT_EFFECT_CONSTANT = 0,
    INPUT_EFFECT_SPRING,
    INPUT_EFFECT_DAMPER,
    INPUT_EFFECT_SQUARE,
    INPUT_EFFECT_SINE,
    INPUT_EFFECT_TRIANGLE,
    INPUT_EFFECT_SAWTOOTHUP,
    INPUT_EFFECT_SAWTOOTHDOWN,
};

enum
{
    INPUT_EFFECT_INFINITE = -1,
};

struct InputEffectParams
{
    int32_t Kind;              // INPUT_EFFECT_*
    int32_t Duration;          // microseconds, INPUT_EFFECT_INFINITE for no end
    int32_t Gain;              // 0..10000
    int32_t NumAxes;           // 1 or 2
    int32_t Direction[2];      // cartesian direction per axis
    // Constant: Magnitude. Periodic: Magnitude, Offset, Phase, Period (us).
    int32_t Magnitude;
    int32_t Offset;
    int32_t Phase;
    int32_t Period;
    // Conditions (spring, damper): one set used for every axis.
    int32_t CondOffset;
    int32_t PositiveCoefficient;
    int32_t NegativeCoefficient;
    int32_t PositiveSaturation;
    int32_t NegativeSaturation;
    int32_t DeadBand;
};

enum
{
    INPUT_EFFSTATUS_PLAYING = 1,
};

InputEffect *InputCreateEffect(InputDevice *dev, const InputEffectParams &params, int32_t *result);
int32_t InputEffectSetParameters(InputEffect *eff, const InputEffectParams &params);
int32_t InputEffectStart(InputEffect *eff, int iterations);
int32_t InputEffectStop(InputEffect *eff);
int32_t InputEffectGetStatus(InputEffect *eff, uint32_t *status);
void InputEffectRelease(InputEffect *eff);

// ---------------------------------------------------------------------------
// Virtual game controllers (SDL's virtual joysticks), for tests of the SDL
// backend: a pad attached before the game lists its devices is served like a
// plugged-in one while the program's window is on a screen.

// The axes of a virtual pad, in SDL's game controller order. A stick reads
// -32768..32767 (up and left negative); a trigger reads its raw axis, at rest
// at -32768 and fully down at 32767.
enum
{
    INPUT_PAD_LEFT_X = 0,
    INPUT_PAD_LEFT_Y,
    INPUT_PAD_RIGHT_X,
    INPUT_PAD_RIGHT_Y,
    INPUT_PAD_LEFT_TRIGGER,
    INPUT_PAD_RIGHT_TRIGGER,
    INPUT_PAD_AXIS_COUNT,
};

// Called with the pad's two motor levels (0..65535) whenever it is sent them.
typedef void (*InputVirtualRumble)(uint16_t low, uint16_t high);

// Attaches a virtual pad with every standard button and axis, its triggers at
// rest, reporting its rumble to the given function (may be null). Returns the
// pad's number (>= 0), or -1 with SDL's reason in why.
int InputAttachVirtualPad(InputVirtualRumble rumble, char *why, int whySize);
// Moves an axis of a virtual pad; false for an unknown pad or axis.
bool InputSetVirtualPadAxis(int pad, int axis, int32_t value);

// Whether the evdev backend is used for enumeration (on by default; the
// environment variable VX_INPUT_EVDEV=0 turns it off, and so can a test).
void InputSetEvdevEnabled(bool on);

// ---------------------------------------------------------------------------
// Scripted backend: devices created and fed by tests and headless runs.

// Adds a device; a zero instance GUID is replaced by a unique one. Returns the
// device's script index (>= 0) or -1 when the script is full (16 devices).
int InputScriptAddDevice(const InputDeviceInfo &info);
// Unplugs a device: open handles then report INPUT_ERR_INPUTLOST.
void InputScriptRemoveDevice(int index);
// Removes every scripted device and clears the counters and queued input.
void InputScriptReset();
const InputDeviceInfo *InputScriptGetInfo(int index);

void InputScriptSetJoyState(int index, const InputJoyState &state);
void InputScriptPushKey(int index, uint32_t key, bool down);
void InputScriptMoveMouse(int index, int32_t dx, int32_t dy, int32_t wheel);
void InputScriptSetMouseButton(int index, int button, bool down);

// The next count acquisitions of the device fail and its reads report lost
// input until an acquisition succeeds. A count below 0 means for ever.
void InputScriptLoseDevice(int index, int count);

// Timed input: an event queued for input frame f is delivered when
// InputScriptAdvanceFrame reaches f (the game's device scan advances it once
// per rendered frame). Kinds: key (code, down), button (n,
// down), axis (slot, value), hat (n, position), char (character, 1): a
// character typed on the device, handed to the character sink.
enum
{
    INPUT_SCRIPT_KEY = 0,
    INPUT_SCRIPT_BUTTON,
    INPUT_SCRIPT_AXIS,
    INPUT_SCRIPT_HAT,
    INPUT_SCRIPT_CHAR,
};
// Where a scripted typed character goes (the program posts it to its window,
// as the system posts a typed one); none set, it is dropped.
void InputScriptSetCharacterSink(void (*sink)(int character));
bool InputScriptQueue(uint32_t frame, int index, int kind, int32_t a, int32_t b);
void InputScriptAdvanceFrame();
uint32_t InputScriptFrame();

// Loads timed input from a text file, one event a line: "<frame> <device>
// key|button|axis|hat|char <a> <b>"; '#' starts a comment. Devices must exist.
// A line "wait <name>" holds the events after it until the program signals
// the name; their frames then count from the frame of the signal (a script
// that drives a race waits for "go", as a player waits for the start).
// Returns the number of events queued, -1 when the file cannot be read.
int InputScriptLoadFile(const char *path);
// Releases the events held by the first unsignalled wait of that name.
void InputScriptSignal(const char *name);
// How many waits of that name have been signalled so far.
int InputScriptSignalCount(const char *name);
// The first wait of the script no signal has released (null when none), with its line in the
// file and the count of timed lines the unreleased waits still hold.
const char *InputScriptPendingWait(int *line, int *held);
// Says on standard error which wait was still pending, when one was (for the end of a run).
void InputScriptReportPendingWait();

// Counters of the calls that reach the scripted devices.
struct InputScriptCounters
{
    int EffectCreates;
    int EffectUpdates;
    int EffectStarts;
    int EffectStops;
    int EffectReleases;
    int Acquires;
    int Commands;
    int GainSets;
};
const InputScriptCounters &InputScriptGetCounters();
void InputScriptClearCounters();

// The last parameters given to a scripted device's effect of a kind (for
// tests that check what was played); false when none was created.
bool InputScriptGetEffect(int index, int kind, InputEffectParams *out, bool *playing);
