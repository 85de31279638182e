// The keyboard's four action maps: their default keys, the working copies
// that rebinding changes, and applying them to the keyboard.

#include "input/InputActionMaps.h"

#include "input/InputDevices.h"
#include "input/InputLinks.h"

#include <cstdio>
#include <cstring>

// Key codes used by the defaults.
enum
{
    // These are DirectInput scan codes. They must stay below 0x100, because the working copies cut
    // a semantic down to its low byte to get the key back. Keys such as the arrows have 0x80
    // added: up is 0xC8 where numpad 8 is 0x48.
    K_ESCAPE = 0x01, K_5 = 0x06, K_6 = 0x07, K_EQUALS = 0x0D, K_TAB = 0x0F, K_Q = 0x10,
    K_W = 0x11, K_R = 0x13, K_T = 0x14, K_Y = 0x15, K_U = 0x16, K_I = 0x17, K_O = 0x18,
    K_P = 0x19, K_LBRACKET = 0x1A, K_RBRACKET = 0x1B, K_RETURN = 0x1C, K_LCONTROL = 0x1D,
    K_A = 0x1E, K_S = 0x1F, K_D = 0x20, K_G = 0x22, K_H = 0x23, K_J = 0x24, K_K = 0x25,
    K_L = 0x26, K_SEMICOLON = 0x27, K_APOSTROPHE = 0x28, K_LSHIFT = 0x2A, K_Z = 0x2C,
    K_C = 0x2E, K_B = 0x30, K_M = 0x32, K_COMMA = 0x33, K_PERIOD = 0x34, K_LMENU = 0x38,
    K_SPACE = 0x39, K_F1 = 0x3B, K_F2 = 0x3C, K_F3 = 0x3D, K_F4 = 0x3E, K_NUMPAD7 = 0x47,
    K_NUMPAD8 = 0x48, K_NUMPAD9 = 0x49, K_NUMPAD4 = 0x4B, K_NUMPAD6 = 0x4D, K_NUMPAD1 = 0x4F,
    K_NUMPAD2 = 0x50, K_NUMPAD3 = 0x51, K_NUMPADENTER = 0x9C, K_RMENU = 0xB8, K_HOME = 0xC7,
    K_UP = 0xC8, K_LEFT = 0xCB, K_RIGHT = 0xCD, K_END = 0xCF, K_DOWN = 0xD0, K_INSERT = 0xD2,
    K_DELETE = 0xD3, K_WEBSEARCH = 0xE5, K_WEBBACK = 0xEA,
};

// Builds a row with the last two numbers, the object id and How, at zero, which means unbound;
// BuildWorkingActionFormats fills them in. Action code 0 is reserved for END_OF_MAP, where
// counting stops.
#define A(code, name, key) {code, (uint32_t)INPUT_SEMANTIC_KEY_BASE + (uint32_t)key, 0, name, {{0}}, 0, 0}
#define END_OF_MAP {0, 0, 0, nullptr, {{0}}, 0, 0}

// The two keys of an action must sit in neighbouring rows, first key first: ResetKeyboardBindings
// recognises the second key by comparing a row with the one before it. A key may appear only once,
// or resetting would unbind the earlier of its rows.
static const InputAction kInRace[] = {
    A(1, "Throttle", K_UP), A(1, "Throttle", K_W),
    A(2, "Brake", K_DOWN), A(2, "Brake", K_S),
    A(3, "Left", K_LEFT), A(3, "Left", K_A),
    A(4, "Right", K_RIGHT), A(4, "Right", K_D),
    A(7, "Shift Up", K_LSHIFT), A(7, "Shift Up", K_SEMICOLON),
    A(8, "Shift Down", K_LCONTROL), A(8, "Shift Down", K_PERIOD),
    A(5, "Handbrake", K_SPACE), A(5, "Handbrake", K_END),
    A(6, "Nitrous", K_LMENU), A(6, "Nitrous", K_RMENU),
    A(11, "HUD", K_Q), A(11, "HUD", K_EQUALS),
    A(10, "Camera", K_C), A(10, "Camera", K_INSERT),
    A(9, "Look Back", K_B), A(9, "Look Back", K_DELETE),
    A(12, "Pause", K_ESCAPE), A(12, "Pause", K_P),
    A(14, "Respot", K_R), A(14, "Respot", K_HOME),
    A(15, "Engage", K_RETURN), A(15, "Engage", K_F1),
    A(16, "WorldMap", K_M), A(16, "WorldMap", K_F2),
    A(17, "SMS", K_TAB), A(17, "SMS", K_F3),
    A(18, "Legend", K_T), A(18, "Legend", K_F4),
    A(19, "Hydraulic Bounce", K_J), A(19, "Hydraulic Bounce", K_U),
    A(22, "Hydraulic Pressurize", K_H), A(22, "Hydraulic Pressurize", K_Y),
    A(25, "Drop", K_5),
    A(49, "Debug Camera Up", K_NUMPAD8), A(50, "Debug Camera Down", K_NUMPAD2),
    A(51, "Debug Camera Left", K_NUMPAD4), A(52, "Debug Camera Right", K_NUMPAD6),
    A(53, "Debug Camera In", K_NUMPAD7), A(61, "Debug Camera Out", K_NUMPAD9),
    A(62, "Debug Camera Select", K_L), A(54, "Debug Camera UP", K_NUMPAD1),
    A(55, "Debug Camera DOWN", K_NUMPAD3), A(56, "Debug Camera Out", K_LBRACKET),
    A(57, "Debug Camera Select", K_RBRACKET), A(58, "Debug Camera Turbo", K_WEBBACK),
    A(59, "Debug Camera Super Turbo", K_WEBSEARCH), A(60, "Debug Camera Slow", K_G),
    END_OF_MAP,
};

// No action has a second key here. Rebinding edits the in-race copy alone, so these keys stay at
// their defaults.
static const InputAction kFrontEnd[] = {
    A(27, "Menu Up", K_UP), A(28, "Menu Down", K_DOWN), A(29, "Menu Left", K_LEFT),
    A(30, "Menu Right", K_RIGHT), A(31, "Menu Select", K_RETURN),
    A(32, "Menu Select Alternate", K_NUMPADENTER), A(36, "Menu Button 2", K_COMMA),
    A(37, "Menu Button 3", K_PERIOD), A(38, "Menu L1", K_LBRACKET), A(39, "Menu R1", K_RBRACKET),
    A(33, "Help", K_H), A(34, "Menu Back", K_ESCAPE), A(35, "Menu Customise", K_C),
    A(46, "Menu Preset", K_P), A(44, "Menu Zoom In", K_HOME), A(45, "Menu Zoom Out", K_END),
    A(47, "Quit", K_Q), A(48, "Race Options", K_R),
    A(49, "Debug Camera Up", K_I), A(50, "Debug Camera Down", K_K),
    A(51, "Debug Camera Left", K_J), A(52, "Debug Camera Right", K_L),
    A(53, "Debug Camera In", K_U), A(61, "Debug Camera Out", K_O),
    A(62, "Debug Camera Select", K_M), A(54, "Debug Camera Out", K_Y),
    A(55, "Debug Camera Select", K_Z), A(56, "Debug Camera Out", K_SEMICOLON),
    A(57, "Debug Camera Select", K_APOSTROPHE), A(58, "Debug Camera Turbo", K_T),
    A(59, "Debug Camera Super Turbo", K_6), A(60, "Debug Camera Slow", K_G),
    END_OF_MAP,
};

// The driving codes are those of kInRace, so a reader of the input state needs no special case,
// but Escape gives code 34, Menu Back, in place of 12, Pause.
static const InputAction kReducedRace[] = {
    A(1, "Throttle", K_UP), A(1, "Throttle", K_W),
    A(2, "Brake", K_DOWN), A(2, "Brake", K_S),
    A(3, "Left", K_LEFT), A(3, "Left", K_A),
    A(4, "Right", K_RIGHT), A(4, "Right", K_D),
    A(7, "Shift Up", K_LSHIFT), A(8, "Shift Down", K_LCONTROL),
    A(5, "Handbrake", K_SPACE),
    A(6, "Nitrous", K_LMENU), A(6, "Nitrous", K_RMENU),
    A(34, "Menu Back", K_ESCAPE),
    A(14, "Respot", K_R), A(14, "Respot", K_HOME),
    A(19, "Hydraulic Bounce", K_H), A(22, "Hydraulic Pressurize", K_J),
    A(25, "Drop", K_5),
    END_OF_MAP,
};

// Codes 27 to 30 and 34 match the front end's, which lets the same menu code read both maps; the
// letter keys are added as second keys.
static const InputAction kMenuDirections[] = {
    A(27, "Up", K_UP), A(27, "Up", K_W),
    A(28, "Down", K_DOWN), A(28, "Down", K_S),
    A(29, "Left", K_LEFT), A(29, "Left", K_A),
    A(30, "Right", K_RIGHT), A(30, "Right", K_D),
    A(34, "Menu Back", K_ESCAPE),
    END_OF_MAP,
};

// The position is the map number used throughout, so the order must agree with the ACTION_MAP
// constants. ResetKeyboardBindings pairs kInRace with ACTION_MAP_IN_RACE.
static const InputAction *const kDefaults[INPUT_ACTION_MAP_COUNT] = {kInRace, kFrontEnd, kReducedRace,
                                                                     kMenuDirections};

// Action-map GUIDs, written in their usual text order.
static InputGuid MakeGuid(uint32_t a, uint16_t b, uint16_t c, const uint8_t d[8])
{
    // The three numbers are copied in machine byte order, which gives the usual GUID memory layout
    // on a little-endian machine: 0x99b6ec83 is stored as 83 ec b6 99. The eight tail bytes keep
    // their text order.
    InputGuid g;
    memcpy(g.Bytes, &a, 4);
    memcpy(g.Bytes + 4, &b, 2);
    memcpy(g.Bytes + 6, &c, 2);
    memcpy(g.Bytes + 8, d, 8);
    return g;
}

static const uint8_t kGuidTail0[8] = {0xb1, 0x9c, 0x73, 0xac, 0x8b, 0xfc, 0xc8, 0x88};
static const uint8_t kGuidTail1[8] = {0xbf, 0x47, 0xfe, 0x7e, 0x45, 0x1f, 0xdb, 0x89};
static const uint8_t kGuidTail2[8] = {0x9f, 0xd8, 0x52, 0x8c, 0x2e, 0xf1, 0x83, 0x88};
static const uint8_t kGuidTail3[8] = {0x8f, 0xb6, 0x62, 0x00, 0xec, 0x59, 0x2a, 0xc1};

enum
{
    // Caps the working copies and the key list that ApplyKeyboardActionMap builds on the stack.
    // The longest table, kInRace, has 53 entries.
    MAX_MAP_ENTRIES = 64,
    GENRE_DRIVING_RACE = 0x01000000,
    ACTION_FIRST_FLAG = 4,
};

// The live bindings. The format templates point into this array, so a rebinding shows through
// gInputActionFormats without another copy.
static InputAction sWorking[INPUT_ACTION_MAP_COUNT][MAX_MAP_ENTRIES];
// Entries per map without the end entry. They are zero until BuildActionFormats runs, and until
// then the loops over the working copies do nothing.
static uint32_t sCounts[INPUT_ACTION_MAP_COUNT];
static InputActionFormat sTemplates[INPUT_ACTION_MAP_COUNT];
InputActionFormat gInputActionFormats[INPUT_ACTION_MAP_COUNT];

static InputDeviceRecord *KeyboardRecord()
{
    // The channel has to be tested as well as the kind, because Clear frees a record without
    // resetting its kind.
    for (InputDeviceRecord &r : gInputDeviceRecords)
        if (r.Channel != -1 && r.IsKeyboard())
            return &r;
    return nullptr;
}

uint32_t CountActionMapEntries(int map)
{
    // A map number out of range counts as an empty map. For the menu directions the scan passes 9
    // rows and stops at the end entry, whose code is 0.
    if (map < 0 || map >= INPUT_ACTION_MAP_COUNT)
        return 0;
    uint32_t n = 0;
    while (kDefaults[map][n].AppData != 0 && n < MAX_MAP_ENTRIES)
        n++;
    return n;
}

void BuildActionFormats()
{
    const InputGuid guids[INPUT_ACTION_MAP_COUNT] = {
        MakeGuid(0x99b6ec83, 0xc52d, 0x4f59, kGuidTail0),
        MakeGuid(0x56834247, 0x92e7, 0x41af, kGuidTail1),
        MakeGuid(0x6c25798e, 0xc4a9, 0x46b0, kGuidTail2),
        MakeGuid(0xf09a9479, 0x0a00, 0x4098, kGuidTail3),
    };
    for (int m = 0; m < INPUT_ACTION_MAP_COUNT; m++)
    {
        // The counts are set here, so this must run before BuildWorkingActionFormats, which copies
        // that many entries.
        sCounts[m] = CountActionMapEntries(m);
        InputActionFormat &f = sTemplates[m];
        f.ActionSize = 40;
        // Four bytes of data per action: the 9 menu directions give 36.
        f.DataSize = 4 * sCounts[m];
        f.Actions = sWorking[m];
        f.NumActions = sCounts[m];
        f.ActionMap = guids[m];
        f.Genre = GENRE_DRIVING_RACE;
        f.BufferSize = 16;
        f.AxisMin = 0;
        f.AxisMax = 255;
        f.ActionMapName = "Vexorun";
    }
}

void BuildWorkingActionFormats(const InputGuid &keyboard)
{
    // Copying the defaults again throws away any rebinding made so far.
    for (int m = 0; m < INPUT_ACTION_MAP_COUNT; m++)
    {
        memcpy(sWorking[m], kDefaults[m], sizeof(InputAction) * sCounts[m]);
        gInputActionFormats[m] = sTemplates[m];
    }
    // Has to follow the copy above, which would overwrite the flag.
    sWorking[ACTION_MAP_IN_RACE][0].Flags |= ACTION_FIRST_FLAG;
    // Building the maps with the initialise flag binds every action to the
    // key of its semantic.
    for (int m = 0; m < INPUT_ACTION_MAP_COUNT; m++)
    {
        for (uint32_t i = 0; i < sCounts[m]; i++)
        {
            InputAction &a = sWorking[m][i];
            a.Instance = keyboard;
            // The key goes in the second byte above a fixed 4, so up (0xC8) becomes 0xC804 and a
            // shift right by 8 returns the key. This depends on the semantic base having a zero
            // low byte. Captured keys are built in the same form, which lets ids be compared
            // directly.
            a.ObjId = ((a.Semantic & 0xFF) << 8) | 4;
            a.How = INPUT_ACTION_HOW_DEFAULT;
        }
    }
}

InputAction *GetWorkingActions(int map, uint32_t *count)
{
    // The count is written on failure too. On success the caller gets the live array, so a write
    // through the pointer changes the bindings.
    if (map < 0 || map >= INPUT_ACTION_MAP_COUNT)
    {
        *count = 0;
        return nullptr;
    }
    *count = sCounts[map];
    return sWorking[map];
}

int32_t ApplyKeyboardActionMap(InputDevice *keyboard, int map)
{
    if (!keyboard || map < 0 || map >= INPUT_ACTION_MAP_COUNT)
        return INPUT_ERR_INVALIDPARAM;
    InputKeyAction keys[MAX_MAP_ENTRIES];
    int n = 0;
    for (uint32_t i = 0; i < sCounts[map]; i++)
    {
        // Unbound entries are left out, so the keyboard receives a packed list that may be shorter
        // than the map. The list cannot overflow, since the count is capped at MAX_MAP_ENTRIES.
        const InputAction &a = sWorking[map][i];
        if (a.How == 0 || a.ObjId == 0)
            continue;
        keys[n].Key = a.ObjId >> 8;
        // This is the action code that ReadKeyboard later finds in the key events.
        keys[n].AppData = a.AppData;
        n++;
    }
    return InputSetActionMap(keyboard, keys, n);
}

void ApplyKeyboardActionMaps()
{
    InputDeviceRecord *kb = KeyboardRecord();
    if (!kb || !kb->Device)
        return;
    // The front end, map 1, comes last, as it does in OnKeyboardFound, where SelectActionMap
    // follows the loop over the maps.
    static const int kOrder[4] = {0, 2, 3, 1};
    for (int m : kOrder)
        ApplyKeyboardActionMap(kb->Device, m);
}

// Clears every in-race working entry bound to the key.
static void ClearKeyEverywhere(uint32_t objId)
{
    // Keeps a key from serving two in-race actions. The other three maps are not searched, so the
    // same key can still be bound there.
    for (uint32_t i = 0; i < sCounts[ACTION_MAP_IN_RACE]; i++)
    {
        InputAction &a = sWorking[ACTION_MAP_IN_RACE][i];
        if (a.ObjId == objId)
        {
            a.ObjId = 0;
            a.Instance = InputGuid{};
            a.How = 0;
        }
    }
}

// The first and second in-race working entries of an action (null when absent).
static void FindActionEntries(int action, InputAction **first, InputAction **second)
{
    *first = *second = nullptr;
    // Table order decides which entry is first and which is second, whether or not they are bound.
    // A third row of the same action would never be returned.
    for (uint32_t i = 0; i < sCounts[ACTION_MAP_IN_RACE]; i++)
    {
        InputAction &a = sWorking[ACTION_MAP_IN_RACE][i];
        if ((int)a.AppData != action)
            continue;
        if (!*first)
            *first = &a;
        else
        {
            *second = &a;
            return;
        }
    }
}

static void BindEntry(InputAction *a, const InputGuid &keyboard, uint32_t objId)
{
    a->How = INPUT_ACTION_HOW_USER;
    a->Instance = keyboard;
    a->ObjId = objId;
}

void SetKeyboardBinding(bool second, int action, uint32_t semantic)
{
    // With no keyboard the key is still stored, under a zero device id. Nothing is sent to the
    // device here; the caller must apply the maps afterwards.
    InputDeviceRecord *kb = KeyboardRecord();
    InputGuid guid = kb ? kb->Instance : InputGuid{};
    uint32_t objId = ((semantic & 0xFF) << 8) + 4;
    // Must come before the new binding is written, or it would clear that too.
    ClearKeyEverywhere(objId);
    InputAction *first, *other;
    FindActionEntries(action, &first, &other);
    // An action with one row takes the key in that row even when the second was asked for.
    InputAction *target = (second && other) ? other : first;
    if (target)
        BindEntry(target, guid, objId);
}

void ResetKeyboardBindings()
{
    InputDeviceRecord *kb = KeyboardRecord();
    if (kb && kb->Device)
        InputUnacquire(kb->Device);
    // Goes through the default rows and rebinds them one at a time. Since no default key repeats,
    // a later row cannot take away what an earlier one has just received.
    for (uint32_t i = 0; i < sCounts[ACTION_MAP_IN_RACE]; i++)
    {
        const InputAction &d = kInRace[i];
        // Row 1 (Throttle, W) follows another row with code 1, so it is the second key; row 2
        // (Brake) has a new code and is a first key.
        bool second = i > 0 && kInRace[i - 1].AppData == d.AppData;
        SetKeyboardBinding(second, (int)d.AppData, d.Semantic);
    }
    ApplyKeyboardActionMaps();
}

void BindCapturedKey(InputDeviceRecord *kb, uint32_t objId)
{
    // Relies on CaptureAction still being set, so the capture must be ended after this call and
    // not before.
    ClearKeyEverywhere(objId);
    InputAction *first, *second;
    FindActionEntries(kb->CaptureAction, &first, &second);
    InputAction *target = (kb->CaptureSecond && second) ? second : first;
    if (target)
        BindEntry(target, kb->Instance, objId);
    if (first && second)
    {
        // Keeps the first slot filled. If Throttle has up and W and the player captures up as the
        // second key, up is cleared from the first slot and replaces W in the second; it then
        // moves to the first slot and the second is left empty.
        if (first->ObjId == 0 && second->ObjId != 0)
        {
            BindEntry(first, second->Instance, second->ObjId);
            // BindEntry marks the entry as set by the user, so the moved entry's own How is put
            // back.
            first->How = second->How;
            second->ObjId = 0;
            second->Instance = InputGuid{};
            second->How = 0;
        }
        else if (first->ObjId == second->ObjId)
        {
            second->ObjId = 0;
            second->Instance = InputGuid{};
            second->How = 0;
        }
    }
}

struct NameSwap
{
    int Language;
    const char *From;
    const char *To;
};

// The whole name must match, so the row for "Right" leaves "Right Shift" to its own row. The
// language is the number given by gInputLinks.GetLanguage.
static const NameSwap kNameSwaps[] = {
    {2, "LEER", "LEERTASTE"},
    {6, "BLANKSTEG", "MELLANSLAG"},
    {5, "Space", "Spatie"},
    {5, "Left", "Links"},
    {5, "Right", "Rechts"},
    {5, "Up", "Omhoog"},
    {5, "Down", "Omlaag"},
    {5, "Right Shift", "Rechter Shift"},
    {5, "Right Alt", "Rechter Alt"},
    {5, "Right Ctrl", "Rechter Ctrl"},
    {5, "Left Windows", "Linker Windows"},
    {5, "Right Windows", "Rechter Windows"},
    {5, "Application", "Applicatie"},
    {0, "Shift", "Left Shift"},
    {0, "Alt", "Left Alt"},
    {0, "Ctrl", "Left Ctrl"},
};

const char *GetKeyName(int action, int second, char *out, int size)
{
    if (!out || size <= 0)
        return "";
    // From here on every return hands back a terminated string, empty when the action has no such
    // key or its name can't be read.
    out[0] = 0;
    InputAction *first, *other;
    FindActionEntries(action, &first, &other);
    // Unlike SetKeyboardBinding this doesn't fall back to the first entry, so a second key that
    // doesn't exist gives an empty name.
    InputAction *a = second ? other : first;
    if (!a || a->How == 0 || a->ObjId == 0)
        return out;
    InputDeviceRecord *kb = KeyboardRecord();
    char name[260];
    if (InputGetKeyName(kb ? kb->Device : nullptr, a->ObjId >> 8, name, sizeof(name)) != INPUT_OK)
        return out;
    // A name of 65 characters or more is cut to its first character; one of 64 is kept whole.
    if (strlen(name) > 64)
        name[1] = 0;
    int language = gInputLinks.GetLanguage();
    for (const NameSwap &s : kNameSwaps)
    {
        if (s.Language == language && strcmp(name, s.From) == 0)
        {
            snprintf(out, (size_t)size, "%s", s.To);
            return out;
        }
    }
    snprintf(out, (size_t)size, "%s", name);
    return out;
}
