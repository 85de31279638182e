#pragma once
// Private to the input layer: the device object that both backends implement.

#include "platform/Input.h"

struct InputDevice
{
    InputDeviceInfo Info;
    uint32_t ActionMap[256];   // application data per key code
    int BufferSize;
    int32_t RangeMin;
    int32_t RangeMax;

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

// Shared helpers.
bool InputFilterMatches(int filter, int32_t type);
const char *InputKeyNameOf(uint32_t key);
