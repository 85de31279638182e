// The input device interface: the common helpers and the layer that hands each
// call to the device's backend (InputScript.cpp, InputSdl.cpp, InputEvdev.cpp).

#include "platform/InputBackend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------
// Common helpers

bool InputGuidEqual(const InputGuid &a, const InputGuid &b)
{
    return memcmp(a.Bytes, b.Bytes, sizeof(a.Bytes)) == 0;
}

bool InputGuidIsZero(const InputGuid &g)
{
    for (uint8_t b : g.Bytes)
        if (b != 0)
            return false;
    return true;
}

// Packs the two ids into the first four bytes and puts the same fixed tail after them, so two
// products differ only in those four bytes. Vendor 0x1234 with product 0x5678 gives the word
// 0x56781234, stored as 34 12 78 56.
InputGuid InputMakeProductGuid(uint16_t vendor, uint16_t product)
{
    static const uint8_t kPattern[12] = {0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    InputGuid g;
    // The cast comes before the shift because a 16-bit product would otherwise be promoted to
    // signed int, and 0x8000 or above would overflow it.
    uint32_t word = (uint32_t)product << 16 | vendor;
    g.Bytes[0] = (uint8_t)word;
    g.Bytes[1] = (uint8_t)(word >> 8);
    g.Bytes[2] = (uint8_t)(word >> 16);
    g.Bytes[3] = (uint8_t)(word >> 24);
    memcpy(g.Bytes + 4, kPattern, sizeof(kPattern));
    return g;
}

int32_t InputJoyStateAxis(const InputJoyState &s, int a)
{
    if (a < 0 || a >= INPUT_AXIS_COUNT)
        return 0;
    int32_t v;
    // Reads the axis by position, which relies on the axes being consecutive 32-bit values at the
    // very start of the state.
    memcpy(&v, reinterpret_cast<const uint8_t *>(&s) + a * 4, 4);
    return v;
}

void InputJoyStateClear(InputJoyState *s)
{
    memset(s, 0, sizeof(*s));
    // Zero is a real hat direction (north) in the DirectInput convention, so a centred hat needs
    // all bits set and the memset alone would not do.
    for (uint32_t &pov : s->rgdwPOV)
        pov = 0xFFFFFFFFu;
}

// The controller case is a range test, so it depends on the order of the device type constants
// from joystick to driving. A filter not listed here matches any type.
bool InputFilterMatches(int filter, int32_t type)
{
    switch (filter)
    {
    case INPUT_ENUM_KEYBOARDS:
        return type == INPUT_DEVTYPE_KEYBOARD;
    case INPUT_ENUM_GAMECONTROLLERS:
        return type >= INPUT_DEVTYPE_JOYSTICK && type <= INPUT_DEVTYPE_DRIVING;
    case INPUT_ENUM_MICE:
        return type == INPUT_DEVTYPE_MOUSE;
    default:
        return true;
    }
}

struct KeyName
{
    uint8_t Key;
    const char *Name;
};

// Display names of the keys, in the numbering of the key codes.
static const KeyName kKeyNames[] = {
    {0x01, "Esc"}, {0x02, "1"}, {0x03, "2"}, {0x04, "3"}, {0x05, "4"}, {0x06, "5"},
    {0x07, "6"}, {0x08, "7"}, {0x09, "8"}, {0x0A, "9"}, {0x0B, "0"}, {0x0C, "-"},
    {0x0D, "="}, {0x0E, "Backspace"}, {0x0F, "Tab"}, {0x10, "Q"}, {0x11, "W"},
    {0x12, "E"}, {0x13, "R"}, {0x14, "T"}, {0x15, "Y"}, {0x16, "U"}, {0x17, "I"},
    {0x18, "O"}, {0x19, "P"}, {0x1A, "["}, {0x1B, "]"}, {0x1C, "Enter"},
    {0x1D, "Ctrl"}, {0x1E, "A"}, {0x1F, "S"}, {0x20, "D"}, {0x21, "F"}, {0x22, "G"},
    {0x23, "H"}, {0x24, "J"}, {0x25, "K"}, {0x26, "L"}, {0x27, ";"}, {0x28, "'"},
    {0x29, "`"}, {0x2A, "Shift"}, {0x2B, "\\"}, {0x2C, "Z"}, {0x2D, "X"},
    {0x2E, "C"}, {0x2F, "V"}, {0x30, "B"}, {0x31, "N"}, {0x32, "M"}, {0x33, ","},
    {0x34, "."}, {0x35, "/"}, {0x36, "Right Shift"}, {0x37, "Num *"}, {0x38, "Alt"},
    {0x39, "Space"}, {0x3A, "Caps Lock"}, {0x3B, "F1"}, {0x3C, "F2"}, {0x3D, "F3"},
    {0x3E, "F4"}, {0x3F, "F5"}, {0x40, "F6"}, {0x41, "F7"}, {0x42, "F8"},
    {0x43, "F9"}, {0x44, "F10"}, {0x45, "Num Lock"}, {0x46, "Scroll Lock"},
    {0x47, "Num 7"}, {0x48, "Num 8"}, {0x49, "Num 9"}, {0x4A, "Num -"},
    {0x4B, "Num 4"}, {0x4C, "Num 5"}, {0x4D, "Num 6"}, {0x4E, "Num +"},
    {0x4F, "Num 1"}, {0x50, "Num 2"}, {0x51, "Num 3"}, {0x52, "Num 0"},
    {0x53, "Num Del"}, {0x57, "F11"}, {0x58, "F12"}, {0x9C, "Num Enter"},
    {0x9D, "Right Ctrl"}, {0xB5, "Num /"}, {0xB8, "Right Alt"}, {0xC7, "Home"},
    {0xC8, "Up"}, {0xC9, "Page Up"}, {0xCB, "Left"}, {0xCD, "Right"}, {0xCF, "End"},
    {0xD0, "Down"}, {0xD1, "Page Down"}, {0xD2, "Insert"}, {0xD3, "Delete"},
    {0xDB, "Left Windows"}, {0xDC, "Right Windows"}, {0xDD, "Application"},
    {0xE5, "Web Search"}, {0xEA, "Web Back"},
};

// Returns a string literal that the caller must not free, or null for a code the table lacks, such
// as 0x54. The table's byte is widened for the comparison, so 0x101 does not pass for 0x01.
const char *InputKeyNameOf(uint32_t key)
{
    for (const KeyName &k : kKeyNames)
        if (k.Key == key)
            return k.Name;
    return nullptr;
}

// Cuts the text to fit and terminates it; null text becomes an empty string, which InputGetKeyName
// uses for unknown keys.
static void CopyName(char *out, int size, const char *text)
{
    if (!out || size <= 0)
        return;
    snprintf(out, (size_t)size, "%s", text ? text : "");
}

// ---------------------------------------------------------------------------
// Device interface

static int sEvdevEnabled = -1; // -1: not decided yet

static bool EvdevEnabled()
{
    // The environment is read once, and not at all if InputSetEvdevEnabled ran first. Only the
    // first character counts: "0" turns the backend off, while an unset or empty variable leaves
    // it on.
    if (sEvdevEnabled < 0)
    {
        const char *env = getenv("VX_INPUT_EVDEV");
        sEvdevEnabled = (env && env[0] == '0') ? 0 : 1;
    }
    return sEvdevEnabled != 0;
}

void InputSetEvdevEnabled(bool on)
{
    sEvdevEnabled = on ? 1 : 0;
}

static void LoadScriptFromEnvironment()
{
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the load, so a script that fails to load is not tried again on the next
    // enumeration.
    loaded = true;
    const char *path = getenv("VX_INPUT_SCRIPT");
    if (path && path[0])
        InputScriptLoadFile(path);
}

// Backends append to one list in a fixed order, each given the room that is left. With max 8, two
// script devices and three from SDL, evdev writes from out + 5 with room for 3. A null out is
// passed on as null, without offset arithmetic.
int InputEnumDevices(int filter, InputDeviceInfo *out, int max)
{
    LoadScriptFromEnvironment();
    int n = InputScriptEnum(filter, out, max);
    if (n < max)
        n += InputSdlEnum(filter, out ? out + n : nullptr, max - n);
    if (EvdevEnabled() && n < max)
        n += InputEvdevEnum(filter, out ? out + n : nullptr, max - n);
    return n;
}

// Asks the backends in the same order as the enumeration; the first to return a device wins, and
// null means none did. The caller ends the device with InputReleaseDevice.
InputDevice *InputCreateDevice(const InputGuid &instance)
{
    InputDevice *dev = InputScriptOpen(instance);
    if (!dev)
        dev = InputSdlOpen(instance);
    if (!dev && EvdevEnabled())
        dev = InputEvdevOpen(instance);
    return dev;
}

// Release the device's effects first: InputEffectRelease calls through the device pointer they
// keep.
void InputReleaseDevice(InputDevice *dev)
{
    if (dev)
    {
        dev->Unacquire();
        delete dev;
    }
}

const InputDeviceInfo *InputGetDeviceInfo(const InputDevice *dev)
{
    // Points into the device itself, so it is valid only until InputReleaseDevice.
    return dev ? &dev->Info : nullptr;
}

int32_t InputAcquire(InputDevice *dev) { return dev ? dev->Acquire() : INPUT_ERR_INVALIDPARAM; }
int32_t InputUnacquire(InputDevice *dev) { return dev ? dev->Unacquire() : INPUT_ERR_INVALIDPARAM; }
int32_t InputPoll(InputDevice *dev) { return dev ? dev->Poll() : INPUT_ERR_INVALIDPARAM; }

// Only stores the range; InputGetJoyState applies it on the next read. Requiring min below max
// keeps the span in ScaleAxis positive.
int32_t InputSetAxisRange(InputDevice *dev, int32_t min, int32_t max)
{
    if (!dev || min >= max)
        return INPUT_ERR_INVALIDPARAM;
    dev->RangeMin = min;
    dev->RangeMax = max;
    return INPUT_OK;
}

int32_t InputSetAutoCenter(InputDevice *dev, bool on)
{
    return dev ? dev->SetAutoCenter(on) : INPUT_ERR_INVALIDPARAM;
}

int32_t InputSetBufferSize(InputDevice *dev, int entries)
{
    if (!dev || entries <= 0)
        return INPUT_ERR_INVALIDPARAM;
    dev->BufferSize = entries;
    return INPUT_OK;
}

int32_t InputSendCommand(InputDevice *dev, uint32_t command)
{
    return dev ? dev->SendCommand(command) : INPUT_ERR_INVALIDPARAM;
}

int32_t InputSetGain(InputDevice *dev, int32_t gain)
{
    if (!dev || gain < 0 || gain > 10000)
        return INPUT_ERR_INVALIDPARAM;
    return dev->SetGain(gain);
}

int32_t InputGetGain(InputDevice *dev, int32_t *gain)
{
    return (dev && gain) ? dev->GetGain(gain) : INPUT_ERR_INVALIDPARAM;
}

// Rescales one axis from the backend's -10000..10000 to the device's range.
static int32_t ScaleAxis(const InputDevice *dev, int32_t v)
{
    // A shortcut: the formula below gives v unchanged for this range.
    if (dev->RangeMin == -10000 && dev->RangeMax == 10000)
        return v;
    // Taken in 64 bits because the difference of two 32-bit limits can overflow. For the range 0
    // to 65535, v = -10000 gives 0, v = 10000 gives 65535 and v = 0 gives 32767, the half being
    // cut off. Nothing is clamped.
    int64_t span = (int64_t)dev->RangeMax - dev->RangeMin;
    return (int32_t)(dev->RangeMin + ((int64_t)v + 10000) * span / 20000);
}

int32_t InputGetJoyState(InputDevice *dev, InputJoyState *out)
{
    if (!dev || !out)
        return INPUT_ERR_INVALIDPARAM;
    int32_t r = dev->GetJoyState(out);
    if (r != INPUT_OK)
        return r;
    // Walks the axes as an array from lX, so these fields must stay adjacent and in axis order.
    int32_t *axes = &out->lX;
    for (int a = 0; a < INPUT_AXIS_COUNT; a++)
        axes[a] = ScaleAxis(dev, axes[a]);
    return INPUT_OK;
}

int32_t InputGetMouseState(InputDevice *dev, InputMouseState *out)
{
    if (!dev || !out)
        return INPUT_ERR_INVALIDPARAM;
    return dev->GetMouseState(out);
}

// On entry count is the room in out, on return the number of events stored, which is 0 if the
// backend fails. BufferSize caps one call: room for 64 with a buffer size of 16 asks for 16.
int32_t InputGetBufferedData(InputDevice *dev, InputObjectData *out, int *count)
{
    if (!dev || !out || !count || *count < 0)
        return INPUT_ERR_INVALIDPARAM;
    int want = *count < dev->BufferSize ? *count : dev->BufferSize;
    int32_t r = dev->GetKeyEvents(out, &want);
    if (r != INPUT_OK)
    {
        *count = 0;
        return r;
    }
    // Tags each event with the action set for its key by InputSetActionMap; keys without one, and
    // offsets outside the map, get 0.
    for (int i = 0; i < want; i++)
        out[i].AppData = out[i].Offset < 256 ? dev->ActionMap[out[i].Offset] : 0;
    *count = want;
    return INPUT_OK;
}

int32_t InputSetActionMap(InputDevice *dev, const InputKeyAction *map, int count)
{
    if (!dev || (count > 0 && !map) || count < 0)
        return INPUT_ERR_INVALIDPARAM;
    // The new map replaces the old one entirely, so a count of 0 clears it. Below, key 0 and keys
    // from 256 up are skipped without an error, and the last entry for a repeated key wins.
    memset(dev->ActionMap, 0, sizeof(dev->ActionMap));
    for (int i = 0; i < count; i++)
        if (map[i].Key > 0 && map[i].Key < 256)
            dev->ActionMap[map[i].Key] = map[i].AppData;
    return INPUT_OK;
}

int32_t InputGetKeyName(InputDevice *dev, uint32_t key, char *out, int size)
{
    (void)dev;
    const char *name = InputKeyNameOf(key);
    CopyName(out, size, name);
    return name ? INPUT_OK : INPUT_ERR_INVALIDPARAM;
}

int32_t InputGetAxisName(InputDevice *dev, int axis, char *out, int size)
{
    static const char *const kNames[INPUT_AXIS_COUNT] = {
        "X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation", "Z Rotation", "Slider", "Slider"};
    // A valid axis number still fails when this device lacks the axis; the name is then emptied,
    // so no stale text remains.
    if (!dev || axis < 0 || axis >= INPUT_AXIS_COUNT || !dev->Info.HasAxis[axis])
    {
        CopyName(out, size, "");
        return INPUT_ERR_INVALIDPARAM;
    }
    CopyName(out, size, kNames[axis]);
    return INPUT_OK;
}

int32_t InputGetButtonName(InputDevice *dev, int button, char *out, int size)
{
    if (!dev || button < 0 || button >= dev->Info.NumButtons)
    {
        CopyName(out, size, "");
        return INPUT_ERR_INVALIDPARAM;
    }
    // Buttons are numbered from zero: a device with 10 runs from "Button 0" to "Button 9".
    if (out && size > 0)
        snprintf(out, (size_t)size, "Button %d", button);
    return INPUT_OK;
}

int32_t InputGetHatName(InputDevice *dev, int hat, char *out, int size)
{
    if (!dev || hat < 0 || hat >= dev->Info.NumHats)
    {
        CopyName(out, size, "");
        return INPUT_ERR_INVALIDPARAM;
    }
    // The first hat has no number and the next is "Hat Switch 2". For hat 0 the format takes no
    // argument, and printf functions ignore the extra one.
    if (out && size > 0)
        snprintf(out, (size_t)size, hat == 0 ? "Hat Switch" : "Hat Switch %d", hat + 1);
    return INPUT_OK;
}

// Returns a handle pairing the device with the backend's effect id, to be freed with
// InputEffectRelease, or null on failure. The kind check relies on the order of the effect
// constants.
InputEffect *InputCreateEffect(InputDevice *dev, const InputEffectParams &params, int32_t *result)
{
    int32_t r = INPUT_ERR_INVALIDPARAM;
    InputEffect *eff = nullptr;
    if (dev && params.Kind >= INPUT_EFFECT_CONSTANT && params.Kind <= INPUT_EFFECT_SAWTOOTHDOWN)
    {
        // A negative id means failure, and r then carries the backend's reason, or the
        // invalid-parameter code if it wrote none.
        int id = dev->CreateEffect(params, &r);
        if (id >= 0)
        {
            eff = new InputEffect;
            eff->Device = dev;
            eff->Id = id;
            r = INPUT_OK;
        }
    }
    if (result)
        *result = r;
    return eff;
}

int32_t InputEffectSetParameters(InputEffect *eff, const InputEffectParams &params)
{
    return eff ? eff->Device->UpdateEffect(eff->Id, params) : INPUT_ERR_INVALIDPARAM;
}

int32_t InputEffectStart(InputEffect *eff, int iterations)
{
    return eff ? eff->Device->StartEffect(eff->Id, iterations) : INPUT_ERR_INVALIDPARAM;
}

int32_t InputEffectStop(InputEffect *eff)
{
    return eff ? eff->Device->StopEffect(eff->Id) : INPUT_ERR_INVALIDPARAM;
}

int32_t InputEffectGetStatus(InputEffect *eff, uint32_t *status)
{
    if (!eff || !status)
        return INPUT_ERR_INVALIDPARAM;
    return eff->Device->EffectStatus(eff->Id, status);
}

void InputEffectRelease(InputEffect *eff)
{
    if (!eff)
        return;
    // Needs the handle's id and a live device, so it comes before the delete.
    eff->Device->ReleaseEffect(eff->Id);
    delete eff;
}
