// The input device interface and its scripted backend.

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

InputGuid InputMakeProductGuid(uint16_t vendor, uint16_t product)
{
    static const uint8_t kPattern[12] = {0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    InputGuid g;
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
    memcpy(&v, reinterpret_cast<const uint8_t *>(&s) + a * 4, 4);
    return v;
}

void InputJoyStateClear(InputJoyState *s)
{
    memset(s, 0, sizeof(*s));
    for (uint32_t &pov : s->rgdwPOV)
        pov = 0xFFFFFFFFu;
}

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

const char *InputKeyNameOf(uint32_t key)
{
    for (const KeyName &k : kKeyNames)
        if (k.Key == key)
            return k.Name;
    return nullptr;
}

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
    loaded = true;
    const char *path = getenv("VX_INPUT_SCRIPT");
    if (path && path[0])
        InputScriptLoadFile(path);
}

int InputEnumDevices(int filter, InputDeviceInfo *out, int max)
{
    LoadScriptFromEnvironment();
    int n = InputScriptEnum(filter, out, max);
    if (EvdevEnabled() && n < max)
        n += InputEvdevEnum(filter, out ? out + n : nullptr, max - n);
    return n;
}

InputDevice *InputCreateDevice(const InputGuid &instance)
{
    InputDevice *dev = InputScriptOpen(instance);
    if (!dev && EvdevEnabled())
        dev = InputEvdevOpen(instance);
    return dev;
}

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
    return dev ? &dev->Info : nullptr;
}

int32_t InputAcquire(InputDevice *dev) { return dev ? dev->Acquire() : INPUT_ERR_INVALIDPARAM; }
int32_t InputUnacquire(InputDevice *dev) { return dev ? dev->Unacquire() : INPUT_ERR_INVALIDPARAM; }
int32_t InputPoll(InputDevice *dev) { return dev ? dev->Poll() : INPUT_ERR_INVALIDPARAM; }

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
    if (dev->RangeMin == -10000 && dev->RangeMax == 10000)
        return v;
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
    for (int i = 0; i < want; i++)
        out[i].AppData = out[i].Offset < 256 ? dev->ActionMap[out[i].Offset] : 0;
    *count = want;
    return INPUT_OK;
}

int32_t InputSetActionMap(InputDevice *dev, const InputKeyAction *map, int count)
{
    if (!dev || (count > 0 && !map) || count < 0)
        return INPUT_ERR_INVALIDPARAM;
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
    if (out && size > 0)
        snprintf(out, (size_t)size, hat == 0 ? "Hat Switch" : "Hat Switch %d", hat + 1);
    return INPUT_OK;
}

InputEffect *InputCreateEffect(InputDevice *dev, const InputEffectParams &params, int32_t *result)
{
    int32_t r = INPUT_ERR_INVALIDPARAM;
    InputEffect *eff = nullptr;
    if (dev && params.Kind >= INPUT_EFFECT_CONSTANT && params.Kind <= INPUT_EFFECT_SAWTOOTHDOWN)
    {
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
    eff->Device->ReleaseEffect(eff->Id);
    delete eff;
}

// ---------------------------------------------------------------------------
// Scripted backend

enum
{
    SCRIPT_MAX_DEVICES = 16,
    SCRIPT_MAX_KEYS = 64,
    SCRIPT_MAX_EFFECTS = 16,
    SCRIPT_MAX_TIMED = 512,
};

struct ScriptEffect
{
    bool Used;
    bool Playing;
    InputEffectParams Params;
    uint32_t Touched;
};

struct ScriptSlot
{
    bool Used;
    bool Present;
    InputDeviceInfo Info;
    InputJoyState Joy;
    InputObjectData Keys[SCRIPT_MAX_KEYS];
    int KeyHead;
    int KeyCount;
    uint32_t KeySequence;
    int32_t MouseDx, MouseDy, MouseWheel;
    uint8_t MouseButtons[8];
    int LoseCount;   // failing acquisitions left; < 0 for ever
    bool Lost;
    int32_t Gain;
    ScriptEffect Effects[SCRIPT_MAX_EFFECTS];
};

struct ScriptTimed
{
    uint32_t Frame;
    int Index;
    int Kind;
    int32_t A, B;
};

static ScriptSlot sSlots[SCRIPT_MAX_DEVICES];
static ScriptTimed sTimed[SCRIPT_MAX_TIMED];
static int sTimedCount;
static uint32_t sScriptFrame;
static uint32_t sInstanceCounter;
static uint32_t sTouchCounter;
static InputScriptCounters sCounters;

static ScriptSlot *SlotAt(int index)
{
    if (index < 0 || index >= SCRIPT_MAX_DEVICES || !sSlots[index].Used)
        return nullptr;
    return &sSlots[index];
}

int InputScriptAddDevice(const InputDeviceInfo &info)
{
    for (int i = 0; i < SCRIPT_MAX_DEVICES; i++)
    {
        ScriptSlot &s = sSlots[i];
        if (s.Used)
            continue;
        memset(&s, 0, sizeof(s));
        s.Used = true;
        s.Present = true;
        s.Info = info;
        s.Info.Name[sizeof(s.Info.Name) - 1] = 0;
        if (InputGuidIsZero(s.Info.Instance))
        {
            // Instance GUIDs of scripted devices: "VXSCRIPT" and a counter.
            static const char kTag[8] = {'V', 'X', 'S', 'C', 'R', 'I', 'P', 'T'};
            memcpy(s.Info.Instance.Bytes, kTag, 8);
            uint32_t n = ++sInstanceCounter;
            memcpy(s.Info.Instance.Bytes + 8, &n, 4);
        }
        if (InputGuidIsZero(s.Info.Product))
            s.Info.Product = InputMakeProductGuid(s.Info.Vendor, s.Info.ProductId);
        InputJoyStateClear(&s.Joy);
        s.Gain = 10000;
        return i;
    }
    return -1;
}

void InputScriptRemoveDevice(int index)
{
    ScriptSlot *s = SlotAt(index);
    if (s)
        s->Present = false;
}

void InputScriptReset()
{
    memset(sSlots, 0, sizeof(sSlots));
    sTimedCount = 0;
    sScriptFrame = 0;
    memset(&sCounters, 0, sizeof(sCounters));
}

const InputDeviceInfo *InputScriptGetInfo(int index)
{
    ScriptSlot *s = SlotAt(index);
    return s ? &s->Info : nullptr;
}

void InputScriptSetJoyState(int index, const InputJoyState &state)
{
    ScriptSlot *s = SlotAt(index);
    if (s)
        s->Joy = state;
}

void InputScriptPushKey(int index, uint32_t key, bool down)
{
    ScriptSlot *s = SlotAt(index);
    if (!s)
        return;
    if (s->KeyCount == SCRIPT_MAX_KEYS)
    {
        // A full buffer drops its oldest event, as a device buffer overflows.
        s->KeyHead = (s->KeyHead + 1) % SCRIPT_MAX_KEYS;
        s->KeyCount--;
    }
    InputObjectData &d = s->Keys[(s->KeyHead + s->KeyCount) % SCRIPT_MAX_KEYS];
    d.Offset = key;
    d.Data = down ? 0x80 : 0;
    d.TimeStamp = sScriptFrame;
    d.Sequence = ++s->KeySequence;
    d.AppData = 0;
    s->KeyCount++;
}

void InputScriptMoveMouse(int index, int32_t dx, int32_t dy, int32_t wheel)
{
    ScriptSlot *s = SlotAt(index);
    if (!s)
        return;
    s->MouseDx += dx;
    s->MouseDy += dy;
    s->MouseWheel += wheel;
}

void InputScriptSetMouseButton(int index, int button, bool down)
{
    ScriptSlot *s = SlotAt(index);
    if (s && button >= 0 && button < 8)
        s->MouseButtons[button] = down ? 0x80 : 0;
}

void InputScriptLoseDevice(int index, int count)
{
    ScriptSlot *s = SlotAt(index);
    if (!s)
        return;
    s->LoseCount = count;
    s->Lost = count != 0;
}

// Applies one timed event to its device.
static void ApplyTimed(const ScriptTimed &t)
{
    ScriptSlot *s = SlotAt(t.Index);
    if (!s)
        return;
    switch (t.Kind)
    {
    case INPUT_SCRIPT_KEY:
        InputScriptPushKey(t.Index, (uint32_t)t.A, t.B != 0);
        break;
    case INPUT_SCRIPT_BUTTON:
        if (t.A >= 0 && t.A < 128)
            s->Joy.rgbButtons[t.A] = t.B ? 0x80 : 0;
        break;
    case INPUT_SCRIPT_AXIS:
        if (t.A >= 0 && t.A < INPUT_AXIS_COUNT)
            (&s->Joy.lX)[t.A] = t.B < -10000 ? -10000 : (t.B > 10000 ? 10000 : t.B);
        break;
    case INPUT_SCRIPT_HAT:
        if (t.A >= 0 && t.A < 4)
            s->Joy.rgdwPOV[t.A] = (uint32_t)t.B;
        break;
    default:
        break;
    }
}

bool InputScriptQueue(uint32_t frame, int index, int kind, int32_t a, int32_t b)
{
    if (sTimedCount == SCRIPT_MAX_TIMED || kind < INPUT_SCRIPT_KEY || kind > INPUT_SCRIPT_HAT)
        return false;
    ScriptTimed &t = sTimed[sTimedCount++];
    t.Frame = frame;
    t.Index = index;
    t.Kind = kind;
    t.A = a;
    t.B = b;
    if (frame <= sScriptFrame)
    {
        ApplyTimed(t);
        sTimedCount--;
    }
    return true;
}

void InputScriptAdvanceFrame()
{
    sScriptFrame++;
    int kept = 0;
    for (int i = 0; i < sTimedCount; i++)
    {
        if (sTimed[i].Frame <= sScriptFrame)
            ApplyTimed(sTimed[i]);
        else
            sTimed[kept++] = sTimed[i];
    }
    sTimedCount = kept;
}

uint32_t InputScriptFrame()
{
    return sScriptFrame;
}

// Reads one device line of a script file: "device keyboard|joystick|gamepad|
// wheel|mouse [vendor product]" (ids in hexadecimal).
static bool ParseDeviceLine(const char *kind, unsigned vendor, unsigned product)
{
    InputDeviceInfo info;
    memset(&info, 0, sizeof(info));
    if (strcmp(kind, "keyboard") == 0)
        info.Type = INPUT_DEVTYPE_KEYBOARD;
    else if (strcmp(kind, "mouse") == 0)
        info.Type = INPUT_DEVTYPE_MOUSE;
    else if (strcmp(kind, "joystick") == 0)
        info.Type = INPUT_DEVTYPE_JOYSTICK;
    else if (strcmp(kind, "gamepad") == 0)
        info.Type = INPUT_DEVTYPE_GAMEPAD;
    else if (strcmp(kind, "wheel") == 0)
        info.Type = INPUT_DEVTYPE_DRIVING;
    else
        return false;
    snprintf(info.Name, sizeof(info.Name), "Scripted %s", kind);
    info.Vendor = (uint16_t)vendor;
    info.ProductId = (uint16_t)product;
    if (info.Type >= INPUT_DEVTYPE_JOYSTICK)
    {
        info.NumAxes = 3;
        info.HasAxis[INPUT_AXIS_X] = info.HasAxis[INPUT_AXIS_Y] = info.HasAxis[INPUT_AXIS_Z] = 1;
        info.NumButtons = 12;
        info.NumHats = 1;
    }
    return InputScriptAddDevice(info) >= 0;
}

int InputScriptLoadFile(const char *path)
{
    if (!path)
        return -1;
    FILE *f = fopen(path, "r");
    if (!f)
        return -1;
    char line[256];
    int queued = 0;
    while (fgets(line, sizeof(line), f))
    {
        char *hash = strchr(line, '#');
        if (hash)
            *hash = 0;
        char word[32] = {0};
        char kind[32] = {0};
        unsigned vendor = 0, product = 0;
        if (sscanf(line, "%31s", word) != 1)
            continue;
        if (strcmp(word, "device") == 0)
        {
            if (sscanf(line, "%*s %31s %x %x", kind, &vendor, &product) >= 1)
                ParseDeviceLine(kind, vendor, product);
            continue;
        }
        unsigned frame = 0;
        int index = 0, a = 0, b = 0;
        if (sscanf(line, "%u %d %31s %i %i", &frame, &index, kind, &a, &b) != 5)
            continue;
        int k = -1;
        if (strcmp(kind, "key") == 0)
            k = INPUT_SCRIPT_KEY;
        else if (strcmp(kind, "button") == 0)
            k = INPUT_SCRIPT_BUTTON;
        else if (strcmp(kind, "axis") == 0)
            k = INPUT_SCRIPT_AXIS;
        else if (strcmp(kind, "hat") == 0)
            k = INPUT_SCRIPT_HAT;
        if (k >= 0 && SlotAt(index) && InputScriptQueue(frame, index, k, a, b))
            queued++;
    }
    fclose(f);
    return queued;
}

const InputScriptCounters &InputScriptGetCounters()
{
    return sCounters;
}

void InputScriptClearCounters()
{
    memset(&sCounters, 0, sizeof(sCounters));
}

bool InputScriptGetEffect(int index, int kind, InputEffectParams *out, bool *playing)
{
    ScriptSlot *s = SlotAt(index);
    if (!s)
        return false;
    const ScriptEffect *best = nullptr;
    for (const ScriptEffect &e : s->Effects)
        if (e.Used && e.Params.Kind == kind && (!best || e.Touched > best->Touched))
            best = &e;
    if (!best)
        return false;
    if (out)
        *out = best->Params;
    if (playing)
        *playing = best->Playing;
    return true;
}

int InputScriptEnum(int filter, InputDeviceInfo *out, int max)
{
    int n = 0;
    for (const ScriptSlot &s : sSlots)
    {
        if (n >= max)
            break;
        if (!s.Used || !s.Present || !InputFilterMatches(filter, s.Info.Type))
            continue;
        if (out)
            out[n] = s.Info;
        n++;
    }
    return n;
}

// A handle on a scripted device.
struct ScriptDevice : InputDevice
{
    int Slot;
    bool Acquired;

    ScriptSlot *Live() const
    {
        ScriptSlot *s = SlotAt(Slot);
        return (s && s->Present) ? s : nullptr;
    }

    // Reads fail while the device is unplugged, lost or not acquired.
    int32_t ReadCheck() const
    {
        ScriptSlot *s = Live();
        if (!s || s->Lost)
            return INPUT_ERR_INPUTLOST;
        return Acquired ? INPUT_OK : INPUT_ERR_NOTACQUIRED;
    }

    int32_t Acquire() override
    {
        sCounters.Acquires++;
        ScriptSlot *s = Live();
        if (!s)
            return INPUT_ERR_INPUTLOST;
        if (s->LoseCount != 0)
        {
            if (s->LoseCount > 0)
                s->LoseCount--;
            return INPUT_ERR_INPUTLOST;
        }
        s->Lost = false;
        Acquired = true;
        return INPUT_OK;
    }

    int32_t Unacquire() override
    {
        Acquired = false;
        return INPUT_OK;
    }

    int32_t Poll() override { return ReadCheck(); }

    int32_t GetJoyState(InputJoyState *out) override
    {
        int32_t r = ReadCheck();
        if (r == INPUT_OK)
            *out = Live()->Joy;
        return r;
    }

    int32_t GetMouseState(InputMouseState *out) override
    {
        int32_t r = ReadCheck();
        if (r != INPUT_OK)
            return r;
        ScriptSlot *s = Live();
        out->X = s->MouseDx;
        out->Y = s->MouseDy;
        out->Z = s->MouseWheel;
        memcpy(out->Buttons, s->MouseButtons, sizeof(out->Buttons));
        s->MouseDx = s->MouseDy = s->MouseWheel = 0;
        return INPUT_OK;
    }

    int32_t GetKeyEvents(InputObjectData *out, int *count) override
    {
        int32_t r = ReadCheck();
        if (r != INPUT_OK)
            return r;
        ScriptSlot *s = Live();
        int n = 0;
        while (n < *count && s->KeyCount > 0)
        {
            out[n++] = s->Keys[s->KeyHead];
            s->KeyHead = (s->KeyHead + 1) % SCRIPT_MAX_KEYS;
            s->KeyCount--;
        }
        *count = n;
        return INPUT_OK;
    }

    int32_t SetAutoCenter(bool) override { return Live() ? INPUT_OK : INPUT_ERR_INPUTLOST; }

    int32_t SendCommand(uint32_t) override
    {
        sCounters.Commands++;
        return Live() && Live()->Info.ForceFeedback ? INPUT_OK : INPUT_ERR_UNSUPPORTED;
    }

    int32_t SetGain(int32_t gain) override
    {
        sCounters.GainSets++;
        ScriptSlot *s = Live();
        if (!s || !s->Info.ForceFeedback)
            return INPUT_ERR_UNSUPPORTED;
        s->Gain = gain;
        return INPUT_OK;
    }

    int32_t GetGain(int32_t *gain) override
    {
        ScriptSlot *s = Live();
        if (!s || !s->Info.ForceFeedback)
            return INPUT_ERR_UNSUPPORTED;
        *gain = s->Gain;
        return INPUT_OK;
    }

    ScriptEffect *EffectAt(int id) const
    {
        ScriptSlot *s = Live();
        if (!s || id < 0 || id >= SCRIPT_MAX_EFFECTS || !s->Effects[id].Used)
            return nullptr;
        return &s->Effects[id];
    }

    int CreateEffect(const InputEffectParams &p, int32_t *result) override
    {
        sCounters.EffectCreates++;
        ScriptSlot *s = Live();
        *result = INPUT_ERR_UNSUPPORTED;
        if (!s || !s->Info.ForceFeedback)
            return -1;
        for (int i = 0; i < SCRIPT_MAX_EFFECTS; i++)
        {
            ScriptEffect &e = s->Effects[i];
            if (e.Used)
                continue;
            e.Used = true;
            e.Playing = false;
            e.Params = p;
            e.Touched = ++sTouchCounter;
            *result = INPUT_OK;
            return i;
        }
        *result = INPUT_ERR_FAIL;
        return -1;
    }

    int32_t UpdateEffect(int id, const InputEffectParams &p) override
    {
        sCounters.EffectUpdates++;
        ScriptEffect *e = EffectAt(id);
        if (!e)
            return INPUT_ERR_INPUTLOST;
        e->Params = p;
        e->Touched = ++sTouchCounter;
        return INPUT_OK;
    }

    int32_t StartEffect(int id, int) override
    {
        sCounters.EffectStarts++;
        ScriptEffect *e = EffectAt(id);
        if (!e)
            return INPUT_ERR_INPUTLOST;
        e->Playing = true;
        e->Touched = ++sTouchCounter;
        return INPUT_OK;
    }

    int32_t StopEffect(int id) override
    {
        sCounters.EffectStops++;
        ScriptEffect *e = EffectAt(id);
        if (!e)
            return INPUT_ERR_INPUTLOST;
        e->Playing = false;
        return INPUT_OK;
    }

    int32_t EffectStatus(int id, uint32_t *status) override
    {
        ScriptEffect *e = EffectAt(id);
        if (!e)
            return INPUT_ERR_INPUTLOST;
        *status = e->Playing ? INPUT_EFFSTATUS_PLAYING : 0;
        return INPUT_OK;
    }

    void ReleaseEffect(int id) override
    {
        sCounters.EffectReleases++;
        ScriptEffect *e = EffectAt(id);
        if (e)
            memset(e, 0, sizeof(*e));
    }
};

InputDevice *InputScriptOpen(const InputGuid &instance)
{
    for (int i = 0; i < SCRIPT_MAX_DEVICES; i++)
    {
        const ScriptSlot &s = sSlots[i];
        if (s.Used && s.Present && InputGuidEqual(s.Info.Instance, instance))
        {
            ScriptDevice *d = new ScriptDevice;
            d->Info = s.Info;
            d->Slot = i;
            d->Acquired = false;
            return d;
        }
    }
    return nullptr;
}
