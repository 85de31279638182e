#pragma once
// Private to the input layer: the device object that both backends implement.

#include "platform/Input.h"

struct InputDevice
{
    InputDeviceInfo Info;
    // A device opens with no key mapped, 16 buffered key events and its axes
    // over -10000..10000.
    uint32_t ActionMap[256] = {}; // application data per key code
    int BufferSize = 16;
    int32_t RangeMin = -10000;
    int32_t RangeMax = 10000;

    virtual ~InputDevice() {}
    virtual int32_t Acquire() = 0;
    virtual int32_t Unacquire() = 0;
    virtual int32_t Poll() = 0;
    virtual int32_t GetJoyState(InputJoyState *out) = 0;
    virtual int32_t GetMouseState(InputMouseState *out) = 0;
    // Raw key events (offset and data only); the common layer adds app data.
    virtual int32_t GetKeyEvents(InputObjectData *out, int *count) = 0;
    virtual int32_t SetAutoCenter(bool on) = 0;
    virtual int32_t SendCommand(uint32_t command) = 0;
    virtual int32_t SetGain(int32_t gain) = 0;
    virtual int32_t GetGain(int32_t *gain) = 0;
    // Effects are numbered by the backend; -1 on failure with *result set.
    virtual int CreateEffect(const InputEffectParams &p, int32_t *result) = 0;
    virtual int32_t UpdateEffect(int id, const InputEffectParams &p) = 0;
    virtual int32_t StartEffect(int id, int iterations) = 0;
    virtual int32_t StopEffect(int id) = 0;
    virtual int32_t EffectStatus(int id, uint32_t *status) = 0;
    virtual void ReleaseEffect(int id) = 0;
};

struct InputEffect
{
    InputDevice *Device;
    int Id;
};

int InputScriptEnum(int filter, InputDeviceInfo *out, int max);
InputDevice *InputScriptOpen(const InputGuid &instance);

int InputEvdevEnum(int filter, InputDeviceInfo *out, int max);
InputDevice *InputEvdevOpen(const InputGuid &instance);

// The SDL2 backend (InputSdl.cpp): the window keyboard and SDL's game
// controllers, while the program's window is on a screen.
int InputSdlEnum(int filter, InputDeviceInfo *out, int max);
InputDevice *InputSdlOpen(const InputGuid &instance);
// A key of the program's window went down or up (SDL's scancode); the window
// keyboard queues it (tests feed it here too).
void InputSdlKeyEvent(int scancode, bool down, uint32_t milliseconds);
// Whether the window keyboard serves (the evdev keyboards then stay unlisted).
bool InputSdlServesKeyboard();
// Whether SDL serves a game controller read from that event node, or one of
// that vendor and product (ids 0 and 0 match none): evdev then leaves it out.
bool InputSdlClaimsController(const char *nodePath, uint16_t vendor, uint16_t product);
// The SDL translations, shared with the layer's tests: the game's key code of
// an SDL scancode (0 for keys the game does not know); a stick's -32768..32767
// as -10000..10000; the pedal axis of a stick along and the two triggers
// (0..32767); the rumble level (0..65535) an effect plays at under a device gain.
uint32_t InputSdlGameKey(int scancode);
int32_t InputSdlScaleStick(int32_t v);
int32_t InputSdlPedals(int32_t stick, int32_t leftTrigger, int32_t rightTrigger);
uint16_t InputSdlRumbleLevel(const InputEffectParams &params, int32_t deviceGain);

// The evdev translations, shared with the layer's tests.
struct ff_effect;
// The game's key code of a Linux key code, 0 for keys the game does not know.
uint32_t InputEvdevGameKey(unsigned code);
// An absolute axis value within minimum..maximum as -10000..10000 (clamped).
int32_t InputEvdevScaleAxis(int32_t minimum, int32_t maximum, int32_t v);
// A hat's x and y (-1, 0, 1 each) as hundredths of a degree clockwise from
// up, or 0xFFFFFFFF when centred.
uint32_t InputEvdevHatPosition(int32_t x, int32_t y);
// The device kind (INPUT_DEVTYPE_*) of a node's capability bits, 0 for a
// node the game does not use (touchpads, touch screens, sensors ...).
int InputEvdevClassify(const unsigned long *evBits, const unsigned long *keyBits, const unsigned long *absBits,
                       const unsigned long *relBits, const unsigned long *propBits);
void InputEvdevFillEffect(struct ff_effect *kernelEffect, const InputEffectParams &params, int16_t id);
// A controller read from a stream of input_event records instead of an event
// node (tests): the axis slots of info.HasAxis come from ABS_X, ABS_Y, ABS_Z,
// ABS_RX, ABS_RY, ABS_RZ, ABS_THROTTLE and ABS_RUDDER with the given range,
// buttons from BTN_JOYSTICK on; effects are written to the stream. The device
// owns fd.
InputDevice *InputEvdevOpenStream(int fd, const InputDeviceInfo &info, int32_t axisMin, int32_t axisMax);

// Shared helpers.
bool InputFilterMatches(int filter, int32_t type);
const char *InputKeyNameOf(uint32_t key);
