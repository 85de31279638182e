// The SDL2 backend of the input layer: the keyboard of the program's window
// and SDL's game controllers, for a run whose window is on a screen.
//
// The window keyboard is one keyboard device, "Window keyboard": the keys
// pressed while the window has the focus, as SDL reports them to it (watched
// as SDL queues them, before platform/WindowSdl.cpp turns them into window
// messages), in the game's key numbering.
//
// An SDL game controller (a pad SDL knows the layout of) is listed as a game
// pad laid out as the game reads pads:
//   axis X   the left stick across;
//   axis Y   the left stick along (up negative);
//   axis Z   the right stick across;
//   axis RZ  the pedals: the right stick along, the right trigger pushing it
//            forward (negative) and the left trigger back;
//   buttons  0 A, 1 B, 2 X, 3 Y, 4 left shoulder, 5 right shoulder, 6 back,
//            7 start, 8 guide, 9 left stick, 10 right stick (the order of a
//            pad's buttons on evdev);
//   hat 0    the D-pad.
// Force-feedback effects play on the pad's rumble motors where it has them:
// the strongest constant or periodic effect playing sets both motors.
//
// The evdev backend leaves out what this backend lists: the keyboards while
// the window keyboard serves, and the event nodes of the game controllers
// SDL serves, so that no device is read twice.

#include "platform/InputBackend.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

enum
{
    SDL_KEY_QUEUE = 64,
    SDL_MAX_PADS = 8,
    SDL_MAX_EFFECTS = 16,
    SDL_PAD_BUTTONS = 11,
    SDL_RUMBLE_REFRESH_MS = 100, // a motor level is sent again this often
    SDL_RUMBLE_LENGTH_MS = 250,  // and lasts this long unless sent again
};

static const uint8_t kWindowKeyboardGuid[16] = {'S', 'D', 'L', 'K', 'W', 'I', 'N', 'D'};

// ---------------------------------------------------------------------------
// Key codes

struct ScancodeKey
{
    uint16_t Scancode;
    uint8_t Key;
};

// SDL's scancodes (USB usages) and the game's key codes.
static const ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},      {SDL_SCANCODE_1, 0x02},          {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},           {SDL_SCANCODE_4, 0x05},          {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},           {SDL_SCANCODE_7, 0x08},          {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},           {SDL_SCANCODE_0, 0x0B},          {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},      {SDL_SCANCODE_BACKSPACE, 0x0E},  {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},           {SDL_SCANCODE_W, 0x11},          {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},           {SDL_SCANCODE_T, 0x14},          {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},           {SDL_SCANCODE_I, 0x17},          {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},           {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},      {SDL_SCANCODE_LCTRL, 0x1D},      {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},           {SDL_SCANCODE_D, 0x20},          {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},           {SDL_SCANCODE_H, 0x23},          {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},           {SDL_SCANCODE_L, 0x26},          {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},  {SDL_SCANCODE_GRAVE, 0x29},      {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},   {SDL_SCANCODE_Z, 0x2C},          {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},           {SDL_SCANCODE_V, 0x2F},          {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},           {SDL_SCANCODE_M, 0x32},          {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},      {SDL_SCANCODE_SLASH, 0x35},      {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},       {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},    {SDL_SCANCODE_F1, 0x3B},         {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},          {SDL_SCANCODE_F4, 0x3E},         {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},          {SDL_SCANCODE_F7, 0x41},         {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},          {SDL_SCANCODE_F10, 0x44},        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},  {SDL_SCANCODE_KP_7, 0x47},       {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},        {SDL_SCANCODE_KP_MINUS, 0x4A},   {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},        {SDL_SCANCODE_KP_6, 0x4D},       {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},        {SDL_SCANCODE_KP_2, 0x50},       {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},        {SDL_SCANCODE_KP_PERIOD, 0x53},  {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},         {SDL_SCANCODE_KP_ENTER, 0x9C},   {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},   {SDL_SCANCODE_RALT, 0xB8},       {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},          {SDL_SCANCODE_PAGEUP, 0xC9},     {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},       {SDL_SCANCODE_END, 0xCF},        {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},    {SDL_SCANCODE_INSERT, 0xD2},     {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},        {SDL_SCANCODE_RGUI, 0xDC},       {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_AC_SEARCH, 0xE5},   {SDL_SCANCODE_AC_BACK, 0xEA},
};

uint32_t InputSdlGameKey(int scancode)
{
    for (const ScancodeKey &k : kScancodeKeys)
        if (k.Scancode == scancode)
            return k.Key;
    return 0;
}

// ---------------------------------------------------------------------------
// Whether the backend serves

static int SDLCALL WatchKeys(void *, SDL_Event *e);

// The backend serves while SDL's video draws the program's window on a screen
// (a driver other than the offscreen and dummy ones). From the first time it
// does, it watches the keys SDL queues.
static bool Serves()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)
        return false;
    static bool sWatching;
    if (!sWatching)
    {
        SDL_AddEventWatch(WatchKeys, nullptr);
        sWatching = true;
    }
    return true;
}

bool InputSdlServesKeyboard()
{
    return Serves();
}

// The window keyboard's queue: the keys the window got, oldest first.
static InputObjectData sKeys[SDL_KEY_QUEUE];
static int sKeyHead;
static int sKeyCount;
static uint32_t sKeySequence;

void InputSdlKeyEvent(int scancode, bool down, uint32_t milliseconds)
{
    const uint32_t key = InputSdlGameKey(scancode);
    if (key == 0)
        return;
    if (sKeyCount == SDL_KEY_QUEUE)
    {
        sKeyHead = (sKeyHead + 1) % SDL_KEY_QUEUE;
        sKeyCount--;
    }
    InputObjectData &d = sKeys[(sKeyHead + sKeyCount) % SDL_KEY_QUEUE];
    d.Offset = key;
    d.Data = down ? 0x80 : 0;
    d.TimeStamp = milliseconds;
    d.Sequence = ++sKeySequence;
    d.AppData = 0;
    sKeyCount++;
}

// Every change of a key SDL queues for the window (a held key's repeats are
// none); the keys SDL lets go when the window loses the focus come too.
static int SDLCALL WatchKeys(void *, SDL_Event *e)
{
    if ((e->type == SDL_KEYDOWN || e->type == SDL_KEYUP) && !e->key.repeat)
        InputSdlKeyEvent(e->key.keysym.scancode, e->type == SDL_KEYDOWN, e->key.timestamp);
    return 1;
}

// ---------------------------------------------------------------------------
// Game controllers

// The controllers SDL serves, opened once when first listed and kept open
// while attached.
struct SdlPad
{
    SDL_GameController *Controller;
    SDL_JoystickID Id;
    uint16_t Vendor;
    uint16_t Product;
    char Path[128];            // the device node SDL reads it from, empty when none
};

static SdlPad sPads[SDL_MAX_PADS];
static bool sControllersStarted;

static bool StartControllers()
{
    if (sControllersStarted)
        return true;
    // The game reads its devices only while its window is active; SDL should
    // not drop what a pad does in between.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    sControllersStarted = true;
    return true;
}

static SdlPad *PadOf(SDL_JoystickID id)
{
    for (SdlPad &p : sPads)
        if (p.Controller && p.Id == id)
            return &p;
    return nullptr;
}

// Forgets the controllers SDL no longer has attached and opens the new ones.
static void RefreshPads()
{
    if (!Serves() || !StartControllers())
        return;
    SDL_GameControllerUpdate();
    for (SdlPad &p : sPads)
    {
        if (p.Controller && !SDL_GameControllerGetAttached(p.Controller))
        {
            SDL_GameControllerClose(p.Controller);
            p = SdlPad();
        }
    }
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; i++)
    {
        if (!SDL_IsGameController(i) || PadOf(SDL_JoystickGetDeviceInstanceID(i)))
            continue;
        SdlPad *free = nullptr;
        for (SdlPad &p : sPads)
            if (!p.Controller && !free)
                free = &p;
        if (!free)
            break;
        SDL_GameController *c = SDL_GameControllerOpen(i);
        if (!c)
            continue;
        free->Controller = c;
        free->Id = SDL_JoystickGetDeviceInstanceID(i);
        free->Vendor = SDL_JoystickGetDeviceVendor(i);
        free->Product = SDL_JoystickGetDeviceProduct(i);
        const char *path = SDL_JoystickPathForIndex(i);
        std::snprintf(free->Path, sizeof(free->Path), "%s", path ? path : "");
    }
}

static InputDeviceInfo PadInfo(const SdlPad &p)
{
    InputDeviceInfo info;
    memset(&info, 0, sizeof(info));
    info.Type = INPUT_DEVTYPE_GAMEPAD;
    static const char kTag[4] = {'S', 'D', 'L', 'P'};
    memcpy(info.Instance.Bytes, kTag, 4);
    const int32_t id = p.Id;
    memcpy(info.Instance.Bytes + 4, &id, 4);
    memcpy(info.Instance.Bytes + 8, &p.Vendor, 2);
    memcpy(info.Instance.Bytes + 10, &p.Product, 2);
    info.Vendor = p.Vendor;
    info.ProductId = p.Product;
    info.Product = InputMakeProductGuid(p.Vendor, p.Product);
    const char *name = SDL_GameControllerName(p.Controller);
    std::snprintf(info.Name, sizeof(info.Name), "%s", name ? name : "Game controller");
    info.HasAxis[INPUT_AXIS_X] = info.HasAxis[INPUT_AXIS_Y] = 1;
    info.HasAxis[INPUT_AXIS_Z] = info.HasAxis[INPUT_AXIS_RZ] = 1;
    info.NumAxes = 4;
    info.NumButtons = SDL_PAD_BUTTONS;
    info.NumHats = 1;
    if (SDL_GameControllerHasRumble(p.Controller))
    {
        info.ForceFeedback = 1;
        info.ActuatorAxis[INPUT_AXIS_X] = 1;
    }
    return info;
}

bool InputSdlClaimsController(const char *nodePath, uint16_t vendor, uint16_t product)
{
    if (!Serves())
        return false;
    RefreshPads();
    for (const SdlPad &p : sPads)
    {
        if (!p.Controller)
            continue;
        if (nodePath && p.Path[0] && strcmp(nodePath, p.Path) == 0)
            return true;
        if ((vendor != 0 || product != 0) && p.Vendor == vendor && p.Product == product)
            return true;
    }
    return false;
}

int32_t InputSdlScaleStick(int32_t v)
{
    if (v < -32767)
        v = -32767;
    return (int32_t)((int64_t)v * 10000 / 32767);
}

int32_t InputSdlPedals(int32_t stick, int32_t leftTrigger, int32_t rightTrigger)
{
    int32_t v = stick - rightTrigger + leftTrigger;
    if (v > 32767)
        v = 32767;
    if (v < -32767)
        v = -32767;
    return InputSdlScaleStick(v);
}

// The pad's state in the layout above.
static void ReadPad(SDL_GameController *c, InputJoyState *out)
{
    InputJoyStateClear(out);
    out->lX = InputSdlScaleStick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    out->lY = InputSdlScaleStick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    out->lZ = InputSdlScaleStick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
    out->lRz = InputSdlPedals(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY),
                              SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT),
                              SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    static const SDL_GameControllerButton kButtons[SDL_PAD_BUTTONS] = {
        SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_GUIDE,
        SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    };
    for (int b = 0; b < SDL_PAD_BUTTONS; b++)
        out->rgbButtons[b] = SDL_GameControllerGetButton(c, kButtons[b]) ? 0x80 : 0;
    const int x = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) -
                  SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    const int y = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN) -
                  SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
    out->rgdwPOV[0] = InputEvdevHatPosition(x, y);
}

struct SdlEffect
{
    bool Used;
    bool Playing;
    uint32_t Started;          // SDL's milliseconds at the start
    InputEffectParams Params;
};

uint16_t InputSdlRumbleLevel(const InputEffectParams &p, int32_t deviceGain)
{
    if (p.Kind == INPUT_EFFECT_SPRING || p.Kind == INPUT_EFFECT_DAMPER)
        return 0; // a pad's motors cannot hold or resist a stick
    int64_t m = p.Magnitude < 0 ? -(int64_t)p.Magnitude : p.Magnitude;
    if (m > 10000)
        m = 10000;
    const int64_t gain = p.Gain < 0 ? 0 : p.Gain > 10000 ? 10000 : p.Gain;
    return (uint16_t)(m * gain / 10000 * deviceGain / 10000 * 65535 / 10000);
}

// A handle on the window keyboard or on one SDL game controller.
struct SdlDevice : InputDevice
{
    bool Keyboard = false;
    SDL_JoystickID Id = -1;
    bool Acquired = false;
    int32_t Gain = 10000;
    SdlEffect Effects[SDL_MAX_EFFECTS] = {};
    uint16_t SentLevel = 0;
    uint32_t SentAt = 0;

    SDL_GameController *Controller() const
    {
        SdlPad *p = PadOf(Id);
        return (p && SDL_GameControllerGetAttached(p->Controller)) ? p->Controller : nullptr;
    }

    bool Present() const { return Keyboard ? Serves() : Controller() != nullptr; }

    int32_t Acquire() override
    {
        if (!Present())
            return INPUT_ERR_INPUTLOST;
        Acquired = true;
        return INPUT_OK;
    }

    int32_t Unacquire() override
    {
        Acquired = false;
        return INPUT_OK;
    }

    int32_t Poll() override
    {
        if (!Present())
            return INPUT_ERR_INPUTLOST;
        if (!Acquired)
            return INPUT_ERR_NOTACQUIRED;
        if (!Keyboard)
            Rumble();
        return INPUT_OK;
    }

    // Sets the motors from the effects that play now.
    void Rumble()
    {
        SDL_GameController *c = Controller();
        if (!c || !Info.ForceFeedback)
            return;
        const uint32_t now = SDL_GetTicks();
        uint16_t level = 0;
        for (SdlEffect &e : Effects)
        {
            if (!e.Used || !e.Playing)
                continue;
            if (e.Params.Duration >= 0 && now - e.Started >= (uint32_t)(e.Params.Duration / 1000))
            {
                e.Playing = false;
                continue;
            }
            const uint16_t l = InputSdlRumbleLevel(e.Params, Gain);
            if (l > level)
                level = l;
        }
        if (level == SentLevel && (level == 0 || now - SentAt < SDL_RUMBLE_REFRESH_MS))
            return;
        SDL_GameControllerRumble(c, level, level, SDL_RUMBLE_LENGTH_MS);
        SentLevel = level;
        SentAt = now;
    }

    int32_t GetJoyState(InputJoyState *out) override
    {
        int32_t r = Poll();
        if (r != INPUT_OK)
            return r;
        if (Keyboard)
            return INPUT_ERR_UNSUPPORTED;
        ReadPad(Controller(), out);
        return INPUT_OK;
    }

    int32_t GetMouseState(InputMouseState *) override { return INPUT_ERR_UNSUPPORTED; }

    int32_t GetKeyEvents(InputObjectData *out, int *count) override
    {
        int32_t r = Poll();
        if (r != INPUT_OK)
            return r;
        int n = 0;
        while (Keyboard && n < *count && sKeyCount > 0)
        {
            out[n++] = sKeys[sKeyHead];
            sKeyHead = (sKeyHead + 1) % SDL_KEY_QUEUE;
            sKeyCount--;
        }
        *count = n;
        return INPUT_OK;
    }

    int32_t SetAutoCenter(bool) override { return INPUT_ERR_UNSUPPORTED; }

    int32_t SendCommand(uint32_t command) override
    {
        if (!Info.ForceFeedback)
            return INPUT_ERR_UNSUPPORTED;
        if (command == INPUT_FFCMD_STOPALL || command == INPUT_FFCMD_RESET)
            for (SdlEffect &e : Effects)
                e.Playing = false;
        return INPUT_OK;
    }

    int32_t SetGain(int32_t gain) override
    {
        if (!Info.ForceFeedback)
            return INPUT_ERR_UNSUPPORTED;
        Gain = gain;
        return INPUT_OK;
    }

    int32_t GetGain(int32_t *gain) override
    {
        if (!Info.ForceFeedback)
            return INPUT_ERR_UNSUPPORTED;
        *gain = Gain;
        return INPUT_OK;
    }

    SdlEffect *At(int id)
    {
        return (id >= 0 && id < SDL_MAX_EFFECTS && Effects[id].Used) ? &Effects[id] : nullptr;
    }

    int CreateEffect(const InputEffectParams &p, int32_t *result) override
    {
        *result = INPUT_ERR_UNSUPPORTED;
        if (!Info.ForceFeedback || !Present())
            return -1;
        for (int i = 0; i < SDL_MAX_EFFECTS; i++)
        {
            if (Effects[i].Used)
                continue;
            Effects[i] = SdlEffect();
            Effects[i].Used = true;
            Effects[i].Params = p;
            *result = INPUT_OK;
            return i;
        }
        *result = INPUT_ERR_FAIL;
        return -1;
    }

    int32_t UpdateEffect(int id, const InputEffectParams &p) override
    {
        SdlEffect *e = At(id);
        if (!e)
            return INPUT_ERR_INVALIDPARAM;
        e->Params = p;
        return INPUT_OK;
    }

    int32_t StartEffect(int id, int) override
    {
        SdlEffect *e = At(id);
        if (!e)
            return INPUT_ERR_INVALIDPARAM;
        if (!Present())
            return INPUT_ERR_INPUTLOST;
        e->Playing = true;
        e->Started = SDL_GetTicks();
        return INPUT_OK;
    }

    int32_t StopEffect(int id) override
    {
        SdlEffect *e = At(id);
        if (!e)
            return INPUT_ERR_INVALIDPARAM;
        e->Playing = false;
        return INPUT_OK;
    }

    int32_t EffectStatus(int id, uint32_t *status) override
    {
        SdlEffect *e = At(id);
        if (!e)
            return INPUT_ERR_INVALIDPARAM;
        *status = e->Playing ? INPUT_EFFSTATUS_PLAYING : 0;
        return INPUT_OK;
    }

    void ReleaseEffect(int id) override
    {
        if (SdlEffect *e = At(id))
            *e = SdlEffect();
    }

    ~SdlDevice() override
    {
        SDL_GameController *c = Keyboard ? nullptr : Controller();
        if (c && SentLevel != 0)
            SDL_GameControllerRumble(c, 0, 0, 0);
    }
};

static InputDeviceInfo KeyboardInfo()
{
    InputDeviceInfo info;
    memset(&info, 0, sizeof(info));
    info.Type = INPUT_DEVTYPE_KEYBOARD;
    memcpy(info.Instance.Bytes, kWindowKeyboardGuid, 16);
    info.Product = InputMakeProductGuid(0, 0);
    std::snprintf(info.Name, sizeof(info.Name), "Window keyboard");
    return info;
}

int InputSdlEnum(int filter, InputDeviceInfo *out, int max)
{
    if (!Serves())
        return 0;
    int n = 0;
    if (n < max && InputFilterMatches(filter, INPUT_DEVTYPE_KEYBOARD))
    {
        if (out)
            out[n] = KeyboardInfo();
        n++;
    }
    if (!InputFilterMatches(filter, INPUT_DEVTYPE_GAMEPAD))
        return n;
    RefreshPads();
    for (const SdlPad &p : sPads)
    {
        if (!p.Controller || n >= max)
            continue;
        if (out)
            out[n] = PadInfo(p);
        n++;
    }
    return n;
}

InputDevice *InputSdlOpen(const InputGuid &instance)
{
    if (!Serves())
        return nullptr;
    if (memcmp(instance.Bytes, kWindowKeyboardGuid, 16) == 0)
    {
        SdlDevice *d = new SdlDevice;
        d->Info = KeyboardInfo();
        d->Keyboard = true;
        return d;
    }
    RefreshPads();
    for (const SdlPad &p : sPads)
    {
        if (!p.Controller)
            continue;
        const InputDeviceInfo info = PadInfo(p);
        if (!InputGuidEqual(info.Instance, instance))
            continue;
        SdlDevice *d = new SdlDevice;
        d->Info = info;
        d->Id = p.Id;
        return d;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Virtual pads

enum
{
    SDL_MAX_VIRTUAL_PADS = 4,
};

static SDL_Joystick *sVirtualPads[SDL_MAX_VIRTUAL_PADS];
static InputVirtualRumble sVirtualRumble[SDL_MAX_VIRTUAL_PADS];

static int SDLCALL VirtualRumble(void *user, Uint16 low, Uint16 high)
{
    const intptr_t pad = (intptr_t)user;
    if (pad >= 0 && pad < SDL_MAX_VIRTUAL_PADS && sVirtualRumble[pad])
        sVirtualRumble[pad](low, high);
    return 0;
}

int InputAttachVirtualPad(InputVirtualRumble rumble, char *why, int whySize)
{
    int pad = 0;
    while (pad < SDL_MAX_VIRTUAL_PADS && sVirtualPads[pad])
        pad++;
    const char *failed = nullptr;
    if (pad == SDL_MAX_VIRTUAL_PADS)
        failed = "every virtual pad is in use";
    else if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        failed = "the joystick subsystem did not start";
    if (!failed)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.name = "Virtual game controller";
        desc.userdata = (void *)(intptr_t)pad;
        desc.Rumble = VirtualRumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        SDL_Joystick *joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        if (!joystick)
            failed = "no virtual joystick";
        else
        {
            sVirtualPads[pad] = joystick;
            sVirtualRumble[pad] = rumble;
            InputSetVirtualPadAxis(pad, INPUT_PAD_LEFT_TRIGGER, -32768);
            InputSetVirtualPadAxis(pad, INPUT_PAD_RIGHT_TRIGGER, -32768);
            return pad;
        }
    }
    if (why && whySize > 0)
        std::snprintf(why, (size_t)whySize, "%s: %s", failed, SDL_GetError());
    return -1;
}

bool InputSetVirtualPadAxis(int pad, int axis, int32_t value)
{
    if (pad < 0 || pad >= SDL_MAX_VIRTUAL_PADS || !sVirtualPads[pad] || axis < 0 || axis >= INPUT_PAD_AXIS_COUNT)
        return false;
    if (value < -32768)
        value = -32768;
    if (value > 32767)
        value = 32767;
    return SDL_JoystickSetVirtualAxis(sVirtualPads[pad], axis, (Sint16)value) == 0;
}
