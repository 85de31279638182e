// The evdev backend of the input layer: keyboards, mice and game controllers
// read from /dev/input/event*, force feedback through EV_FF. Devices that
// cannot be opened (missing, or no permission) are simply not listed.
//
// Game controllers are listed one by one. Every keyboard node is read through
// one "System keyboard" device and every mouse node through one "System
// mouse", as the game expects one keyboard and one pointer whatever is
// plugged in. While the SDL backend (InputSdl.cpp) serves the program's
// window, the keyboards and the game controllers SDL reads are left to it. Touchpads, touch screens and accelerometers are none of these.

#include "platform/InputBackend.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Fixed sizes of the arrays in EvdevDevice. When the key queue is full its oldest event gives way,
// further nodes are not opened, and effect creation fails when no slot is free.
enum
{
    EVDEV_MAX_NODES = 64,
    EVDEV_MAX_FDS = 8,         // nodes behind one system keyboard or mouse
    EVDEV_MAX_KEYS = 64,
    EVDEV_MAX_EFFECTS = 16,
};

#define BITS_PER_LONG (sizeof(unsigned long) * 8)
// Rounds up, so a partly used last word still gets storage: with 64-bit longs, 65 bits take 2
// words.
#define NLONGS(x) (((x) + BITS_PER_LONG - 1) / BITS_PER_LONG)

// The kernel's capability maps are arrays of unsigned long. With 64-bit longs, bit 70 is bit 6 of
// word 1. The caller must pass an array that covers the bit, as no bound is checked here.
static bool TestBit(const unsigned long *bits, unsigned bit)
{
    return (bits[bit / BITS_PER_LONG] >> (bit % BITS_PER_LONG)) & 1;
}

// Instance GUIDs of the two merged devices.
static const uint8_t kSystemKeyboardGuid[16] = {'E', 'V', 'D', 'V', 'S', 'Y', 'S', 'K'};
static const uint8_t kSystemMouseGuid[16] = {'E', 'V', 'D', 'V', 'S', 'Y', 'S', 'M'};

// Linux key codes of the keys whose code differs from the game's key numbering
// (the main block below 0x59 is the same in both).
struct KeyPair
{
    uint16_t Linux;
    uint8_t Game;
};

static const KeyPair kExtendedKeys[] = {
    {KEY_KPENTER, 0x9C}, {KEY_RIGHTCTRL, 0x9D}, {KEY_KPSLASH, 0xB5}, {KEY_RIGHTALT, 0xB8},
    {KEY_HOME, 0xC7}, {KEY_UP, 0xC8}, {KEY_PAGEUP, 0xC9}, {KEY_LEFT, 0xCB},
    {KEY_RIGHT, 0xCD}, {KEY_END, 0xCF}, {KEY_DOWN, 0xD0}, {KEY_PAGEDOWN, 0xD1},
    {KEY_INSERT, 0xD2}, {KEY_DELETE, 0xD3}, {KEY_LEFTMETA, 0xDB}, {KEY_RIGHTMETA, 0xDC},
    {KEY_COMPOSE, 0xDD}, {KEY_SEARCH, 0xE5}, {KEY_BACK, 0xEA}, {KEY_F11, 0x57},
    {KEY_F12, 0x58},
};

// The table is searched first, and a code it lacks passes through unchanged when it lies in
// 1..0x58. KEY_A (30) stays 0x1E, while KEY_UP becomes 0xC8 through the table. The result always
// fits the 256-entry KeyDown array.
uint32_t InputEvdevGameKey(unsigned code)
{
    for (const KeyPair &k : kExtendedKeys)
        if (k.Linux == code)
            return k.Game;
    if (code > 0 && code < 0x59)
        return code;
    return 0;
}

// Axis slot of an absolute axis code, -1 for none.
static int SlotOfAbs(unsigned code)
{
    // Two codes may share a slot, such as ABS_THROTTLE and ABS_GAS, or ABS_X and ABS_WHEEL, so
    // pedals and steering wheels land in the slots a stick would use. Code that counts axes must
    // therefore count slots, not codes.
    switch (code)
    {
    case ABS_X: return INPUT_AXIS_X;
    case ABS_Y: return INPUT_AXIS_Y;
    case ABS_Z: return INPUT_AXIS_Z;
    case ABS_RX: return INPUT_AXIS_RX;
    case ABS_RY: return INPUT_AXIS_RY;
    case ABS_RZ: return INPUT_AXIS_RZ;
    case ABS_THROTTLE:
    case ABS_GAS: return INPUT_AXIS_SLIDER0;
    case ABS_RUDDER:
    case ABS_BRAKE: return INPUT_AXIS_SLIDER1;
    case ABS_WHEEL: return INPUT_AXIS_X;
    default: return -1;
    }
}

// The absolute axis code read into each slot by a stream device (tests).
static const unsigned kStreamAbsCodes[INPUT_AXIS_COUNT] = {ABS_X,  ABS_Y,  ABS_Z,        ABS_RX,
                                                           ABS_RY, ABS_RZ, ABS_THROTTLE, ABS_RUDDER};

int32_t InputEvdevScaleAxis(int32_t minimum, int32_t maximum, int32_t v)
{
    // An empty or reversed range reads as centred, which also keeps the division below from
    // dividing by zero.
    if (maximum <= minimum)
        return 0;
    if (v < minimum)
        v = minimum;
    if (v > maximum)
        v = maximum;
    // The sums are done in 64 bits because the span of two 32-bit limits, and the product with
    // 20000, can exceed 32 bits. In a range of 0..255, 0 gives -10000, 255 gives 10000 and 128
    // gives 10039 - 10000 = 39.
    int64_t span = (int64_t)maximum - minimum;
    return (int32_t)(((int64_t)v - minimum) * 20000 / span - 10000);
}

uint32_t InputEvdevHatPosition(int32_t x, int32_t y)
{
    if (x == 0 && y == 0)
        return 0xFFFFFFFFu;
    // Up is 0 degrees, clockwise, in hundredths of a degree.
    double deg = atan2((double)x, (double)-y) * 180.0 / M_PI;
    // The y axis of a hat grows downwards, hence the negated y above. Left and up (-1, -1) gives
    // -45 degrees, which becomes 315 here and 31500 in the result; right (1, 0) gives 9000.
    if (deg < 0)
        deg += 360.0;
    // Adding 0.5 rounds to the nearest hundredth, and the remainder keeps the result below 36000.
    return (uint32_t)(deg * 100.0 + 0.5) % 36000u;
}

// Decides from capability bits alone, testing for a controller first, then a keyboard, then a
// mouse. A node with absolute axes that fails the controller test can still pass as one of the
// other two.
int InputEvdevClassify(const unsigned long *evBits, const unsigned long *keyBits, const unsigned long *absBits,
                       const unsigned long *relBits, const unsigned long *propBits)
{
    bool hasKeys = TestBit(evBits, EV_KEY);
    bool hasAbs = TestBit(evBits, EV_ABS);
    // Touchpads, touch screens, tablets and motion sensors move no game controls.
    bool touch = hasKeys && (TestBit(keyBits, BTN_TOUCH) || TestBit(keyBits, BTN_TOOL_FINGER) ||
                             TestBit(keyBits, BTN_TOOL_PEN));
    // These properties mark devices with absolute axes that are not sticks, so they are kept out
    // of the controller test even when ABS_X is present.
    bool sensor = TestBit(propBits, INPUT_PROP_ACCELEROMETER) || TestBit(propBits, INPUT_PROP_DIRECT) ||
                  TestBit(propBits, INPUT_PROP_POINTER);
    if (hasAbs && !touch && !sensor && (TestBit(absBits, ABS_X) || TestBit(absBits, ABS_WHEEL)))
    {
        // Wheel, gas or brake axes are proof enough of a controller. Without them a joystick-range
        // button is required, so that a node with a stray ABS_X is not taken for a stick.
        bool wheelAxes = TestBit(absBits, ABS_WHEEL) || TestBit(absBits, ABS_GAS) || TestBit(absBits, ABS_BRAKE);
        bool joyButton = false;
        if (hasKeys)
        {
            // BTN_GAMEPAD lies inside this range, so pads pass this test too and are told from
            // joysticks further down.
            for (unsigned c = BTN_JOYSTICK; c < BTN_DIGI && !joyButton; c++)
                joyButton = TestBit(keyBits, c);
            for (unsigned c = BTN_TRIGGER_HAPPY; c <= BTN_TRIGGER_HAPPY40 && !joyButton; c++)
                joyButton = TestBit(keyBits, c);
        }
        if (wheelAxes || joyButton)
        {
            if (wheelAxes || (hasKeys && TestBit(keyBits, BTN_WHEEL)))
                return INPUT_DEVTYPE_DRIVING;
            return (hasKeys && TestBit(keyBits, BTN_GAMEPAD)) ? INPUT_DEVTYPE_GAMEPAD : INPUT_DEVTYPE_JOYSTICK;
        }
    }
    // Two letter keys at opposite ends of the alphabet are asked for, because nodes such as power
    // buttons also report EV_KEY without being keyboards.
    if (hasKeys && TestBit(keyBits, KEY_A) && TestBit(keyBits, KEY_Z))
        return INPUT_DEVTYPE_KEYBOARD;
    if (TestBit(evBits, EV_REL) && TestBit(relBits, REL_X) && hasKeys && TestBit(keyBits, BTN_LEFT))
        return INPUT_DEVTYPE_MOUSE;
    return 0;
}

// What ScanNodes hands to its visitor. It carries the node number rather than a descriptor, so a
// visitor that wants to read the node opens it again.
struct NodeProbe
{
    int Number;                 // N of /dev/input/eventN
    InputDeviceInfo Info;
};

// Reads the capabilities of one event node into info; false when the node is
// of no kind the game uses.
static bool ProbeNode(int fd, int number, InputDeviceInfo *info)
{
    unsigned long evBits[NLONGS(EV_CNT)] = {0};
    unsigned long keyBits[NLONGS(KEY_CNT)] = {0};
    unsigned long absBits[NLONGS(ABS_CNT)] = {0};
    unsigned long relBits[NLONGS(REL_CNT)] = {0};
    unsigned long ffBits[NLONGS(FF_CNT)] = {0};
    unsigned long propBits[NLONGS(INPUT_PROP_CNT)] = {0};
    // Event type 0 asks which event types the node has. Only this query is decisive: if one of the
    // later ones fails, its map stays zero and the node counts as lacking those features.
    if (ioctl(fd, EVIOCGBIT(0, sizeof(evBits)), evBits) < 0)
        return false;
    ioctl(fd, EVIOCGBIT(EV_KEY, sizeof(keyBits)), keyBits);
    ioctl(fd, EVIOCGBIT(EV_ABS, sizeof(absBits)), absBits);
    ioctl(fd, EVIOCGBIT(EV_REL, sizeof(relBits)), relBits);
    ioctl(fd, EVIOCGBIT(EV_FF, sizeof(ffBits)), ffBits);
    ioctl(fd, EVIOCGPROP(sizeof(propBits)), propBits);

    memset(info, 0, sizeof(*info));
    info->Type = InputEvdevClassify(evBits, keyBits, absBits, relBits, propBits);
    if (info->Type == 0)
        return false;
    struct input_id id;
    memset(&id, 0, sizeof(id));
    ioctl(fd, EVIOCGID, &id);
    // The last byte is left out of the size so that the zero from the memset always ends the name.
    ioctl(fd, EVIOCGNAME(sizeof(info->Name) - 1), info->Name);
    info->Vendor = id.vendor;
    info->ProductId = id.product;
    info->Product = InputMakeProductGuid(id.vendor, id.product);
    // The instance GUID is the tag, vendor, product, node number and version, with the last two
    // bytes zero. The node number tells two identical controllers apart, and InputEvdevOpen
    // compares all 16 bytes, so this layout must come out the same on every scan.
    static const char kTag[4] = {'E', 'V', 'D', 'V'};
    memcpy(info->Instance.Bytes, kTag, 4);
    memcpy(info->Instance.Bytes + 4, &id.vendor, 2);
    memcpy(info->Instance.Bytes + 6, &id.product, 2);
    memcpy(info->Instance.Bytes + 8, &number, 4);
    memcpy(info->Instance.Bytes + 12, &id.version, 2);
    // Relies on the numbering of the device types: mouse (18) and keyboard (19) lie below joystick
    // (20), and they need no axis, hat or button counts.
    if (info->Type < INPUT_DEVTYPE_JOYSTICK)
        return true;

    for (unsigned c = 0; c < ABS_CNT; c++)
    {
        if (!TestBit(absBits, c))
            continue;
        int slot = SlotOfAbs(c);
        // A slot is counted once even when two codes map to it, so NumAxes equals the number of
        // set HasAxis entries.
        if (slot >= 0 && !info->HasAxis[slot])
        {
            info->HasAxis[slot] = 1;
            info->NumAxes++;
        }
    }
    // The count is the highest hat present plus one, which keeps hat numbers equal to the
    // kernel's: a node with only ABS_HAT1X reports 2 hats.
    for (unsigned h = 0; h < 4; h++)
        if (TestBit(absBits, ABS_HAT0X + 2 * h))
            info->NumHats = (int32_t)h + 1;
    // Setup fills ButtonCode by the same walk from BTN_MISC with the same limit of 128. The two
    // must stay alike, or the button count and the button numbers would disagree.
    for (unsigned c = BTN_MISC; c < KEY_CNT && info->NumButtons < 128; c++)
        if (TestBit(keyBits, c))
            info->NumButtons++;
    // Constant force is the effect that qualifies a device here. Only X is marked as an actuator,
    // in line with InputEvdevFillEffect, which aims effects along that axis.
    if (TestBit(evBits, EV_FF) && TestBit(ffBits, FF_CONSTANT))
    {
        info->ForceFeedback = 1;
        info->ActuatorAxis[INPUT_AXIS_X] = 1;
    }
    return true;
}

// Walks /dev/input and calls visit for every usable node; stops when it
// returns false.
template <typename Visit>
static void ScanNodes(Visit visit)
{
    DIR *dir = opendir("/dev/input");
    if (!dir)
        return;
    // Directory order is not numeric order, so callers must not expect the nodes sorted by number.
    while (struct dirent *e = readdir(dir))
    {
        int number = -1;
        if (sscanf(e->d_name, "event%d", &number) != 1 || number < 0)
            continue;
        char path[64];
        snprintf(path, sizeof(path), "/dev/input/event%d", number);
        // Read access is enough for the capability queries. Non-blocking mode keeps a scan from
        // waiting on a node, and close-on-exec keeps the descriptor out of child processes.
        int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        NodeProbe probe;
        probe.Number = number;
        bool ok = ProbeNode(fd, number, &probe.Info);
        // The probe's descriptor is closed before the visitor runs, so ending the scan early leaks
        // nothing.
        close(fd);
        if (ok && !visit(probe))
            break;
    }
    closedir(dir);
}

// The listing of the merged keyboard or mouse.
static InputDeviceInfo SystemInfo(int32_t type)
{
    // The record depends on the type alone, so the merged device keeps one identity whichever
    // nodes stand behind it. Its axis, button and hat counts stay 0.
    InputDeviceInfo info;
    memset(&info, 0, sizeof(info));
    info.Type = type;
    memcpy(info.Instance.Bytes, type == INPUT_DEVTYPE_KEYBOARD ? kSystemKeyboardGuid : kSystemMouseGuid, 16);
    info.Product = InputMakeProductGuid(0, 0);
    snprintf(info.Name, sizeof(info.Name), "%s", type == INPUT_DEVTYPE_KEYBOARD ? "System keyboard" : "System mouse");
    return info;
}

// Whether the SDL backend reads that controller node already.
static bool ClaimedBySdl(const NodeProbe &p)
{
    char path[64];
    snprintf(path, sizeof(path), "/dev/input/event%d", p.Number);
    return InputSdlClaimsController(path, p.Info.Vendor, p.Info.ProductId);
}

// Controllers are written during the scan, while keyboards and mice only set a flag. The merged
// entries follow afterwards, so several keyboard nodes still give a single entry. A null out
// counts without writing, but max limits that count as well.
int InputEvdevEnum(int filter, InputDeviceInfo *out, int max)
{
    int n = 0;
    bool keyboard = false, mouse = false;
    ScanNodes([&](const NodeProbe &p) {
        if (p.Info.Type == INPUT_DEVTYPE_KEYBOARD)
            keyboard = !InputSdlServesKeyboard();
        else if (p.Info.Type == INPUT_DEVTYPE_MOUSE)
            mouse = true;
        else if (n < max && InputFilterMatches(filter, p.Info.Type) && !ClaimedBySdl(p))
        {
            if (out)
                out[n] = p.Info;
            n++;
        }
        return true;
    });
    if (keyboard && n < max && InputFilterMatches(filter, INPUT_DEVTYPE_KEYBOARD))
    {
        if (out)
            out[n] = SystemInfo(INPUT_DEVTYPE_KEYBOARD);
        n++;
    }
    if (mouse && n < max && InputFilterMatches(filter, INPUT_DEVTYPE_MOUSE))
    {
        if (out)
            out[n] = SystemInfo(INPUT_DEVTYPE_MOUSE);
        n++;
    }
    return n;
}

// One slot of the effect table. The input layer knows an effect by its slot index, the kernel by
// KernelId, and the two need not be equal. Playing follows the start and stop writes that
// succeeded.
struct EvdevEffect
{
    bool Used;
    bool Playing;
    int16_t KernelId;
};

// One open controller, or a merged keyboard or mouse with several nodes. Reads go through Poll to
// Drain, which hands pending records to Apply; that updates the kept state, and the getters copy
// it out. Info, Fds, FdCount and Stream must be set before Setup is called, and Setup must run
// before the first read, because it initialises the arrays.
struct EvdevDevice : InputDevice
{
    // The first FdCount entries are open and owned by the device. Dropped runs parallel to this
    // array, so an entry moves in both or in neither.
    int Fds[EVDEV_MAX_FDS];
    int FdCount = 0;
    bool Gone = false;
    bool Acquired = false;
    bool Stream = false;       // a test stream: no capability queries
    bool Dropped[EVDEV_MAX_FDS];
    // Indexed by the kernel's axis code, not by slot; AbsSlot translates, with -1 for codes that
    // feed no slot.
    struct input_absinfo Abs[ABS_CNT];
    int8_t AbsSlot[ABS_CNT];
    // The kernel code of each button number, 0 for unused entries.
    uint16_t ButtonCode[128];
    InputJoyState Joy;
    // A hat arrives as separate x and y events, so both halves are kept to work out the combined
    // position whenever one changes.
    int32_t HatX[4], HatY[4];
    uint8_t KeyDown[256];      // by game key code, for the resync after a drop
    // A ring: KeyHead is the oldest event and KeyCount the number waiting.
    InputObjectData Keys[EVDEV_MAX_KEYS];
    int KeyHead = 0, KeyCount = 0;
    uint32_t Sequence = 0;
    InputMouseState Mouse;
    int32_t Gain = 10000;
    EvdevEffect Effects[EVDEV_MAX_EFFECTS];

    ~EvdevDevice() override
    {
        for (int i = 0; i < FdCount; i++)
            close(Fds[i]);
    }

    // Reads the axis ranges and button codes of a controller, and the axes'
    // present positions (a pedal at rest is at its minimum, not at 0).
    void Setup(int32_t streamMin, int32_t streamMax)
    {
        memset(Dropped, 0, sizeof(Dropped));
        memset(Abs, 0, sizeof(Abs));
        // Setting each byte to 0xFF makes each int8_t entry -1. Zero would not do, since slot 0 is
        // the X axis.
        memset(AbsSlot, -1, sizeof(AbsSlot));
        memset(ButtonCode, 0, sizeof(ButtonCode));
        memset(HatX, 0, sizeof(HatX));
        memset(HatY, 0, sizeof(HatY));
        memset(KeyDown, 0, sizeof(KeyDown));
        memset(&Mouse, 0, sizeof(Mouse));
        memset(Effects, 0, sizeof(Effects));
        InputJoyStateClear(&Joy);
        if (Info.Type < INPUT_DEVTYPE_JOYSTICK || FdCount == 0)
            return;
        if (Stream)
        {
            for (int a = 0; a < INPUT_AXIS_COUNT; a++)
            {
                if (!Info.HasAxis[a])
                    continue;
                unsigned c = kStreamAbsCodes[a];
                Abs[c].minimum = streamMin;
                Abs[c].maximum = streamMax;
                // A stream cannot be asked for its present position, so its axes start at the
                // middle of the range: -100..100 starts at 0.
                Abs[c].value = streamMin + (streamMax - streamMin) / 2;
                AbsSlot[c] = (int8_t)a;
            }
            for (int b = 0; b < Info.NumButtons && b < 128; b++)
                ButtonCode[b] = (uint16_t)(BTN_JOYSTICK + b);
        }
        else
        {
            unsigned long absBits[NLONGS(ABS_CNT)] = {0};
            unsigned long keyBits[NLONGS(KEY_CNT)] = {0};
            ioctl(Fds[0], EVIOCGBIT(EV_ABS, sizeof(absBits)), absBits);
            ioctl(Fds[0], EVIOCGBIT(EV_KEY, sizeof(keyBits)), keyBits);
            for (unsigned c = 0; c < ABS_CNT; c++)
            {
                if (!TestBit(absBits, c))
                    continue;
                // Fills in the range and the present value together; the loop at the end of Setup
                // turns the value into the starting position.
                ioctl(Fds[0], EVIOCGABS(c), &Abs[c]);
                AbsSlot[c] = (int8_t)SlotOfAbs(c);
            }
            int b = 0;
            for (unsigned c = BTN_MISC; c < KEY_CNT && b < 128; c++)
                if (TestBit(keyBits, c))
                    ButtonCode[b++] = (uint16_t)c;
        }
        // A slot number doubles as an index counted from lX, because the record holds the six axes
        // and two sliders in INPUT_AXIS_* order. Reordering either the record or the enum would
        // send values to the wrong axis.
        for (unsigned c = 0; c < ABS_CNT; c++)
            if (AbsSlot[c] >= 0)
                (&Joy.lX)[AbsSlot[c]] = InputEvdevScaleAxis(Abs[c].minimum, Abs[c].maximum, Abs[c].value);
    }

    void PushKey(uint32_t key, bool down, uint32_t time)
    {
        // A full queue loses its oldest event so that the newest always fits. With KeyHead 63 and
        // 64 events waiting, the head wraps to 0, the count falls to 63 and the new event takes
        // entry 63.
        if (KeyCount == EVDEV_MAX_KEYS)
        {
            KeyHead = (KeyHead + 1) % EVDEV_MAX_KEYS;
            KeyCount--;
        }
        InputObjectData &d = Keys[(KeyHead + KeyCount) % EVDEV_MAX_KEYS];
        d.Offset = key;
        d.Data = down ? 0x80 : 0;
        d.TimeStamp = time;
        d.Sequence = ++Sequence;
        // The backend reports only raw keys; the common layer fills in the application data from
        // the action map.
        d.AppData = 0;
        KeyCount++;
        // Kept in step with each queued event, because Resync compares it with the node to find
        // changes that were missed.
        KeyDown[key & 0xFF] = down ? 1 : 0;
    }

    // After the kernel dropped events of a node, the kept state is read again
    // from the node: axis positions, and the keys that went up or down meanwhile.
    void Resync(int fd)
    {
        if (Stream)
            return;
        if (Info.Type == INPUT_DEVTYPE_KEYBOARD)
        {
            unsigned long keyBits[NLONGS(KEY_CNT)] = {0};
            if (ioctl(fd, EVIOCGKEY(sizeof(keyBits)), keyBits) < 0)
                return;
            // Only keys whose kept state differs from the node's are queued, so a key held
            // throughout the drop gives no second press. These events carry time 0, as the moment
            // of the change is not known.
            for (unsigned c = 1; c < KEY_CNT; c++)
            {
                uint32_t key = InputEvdevGameKey(c);
                if (key && (KeyDown[key] != 0) != TestBit(keyBits, c))
                    PushKey(key, TestBit(keyBits, c), 0);
            }
            return;
        }
        // A mouse also comes through here, but all its AbsSlot entries are -1, so the loop changes
        // nothing for it.
        for (unsigned c = 0; c < ABS_CNT; c++)
        {
            if (AbsSlot[c] < 0 || ioctl(fd, EVIOCGABS(c), &Abs[c]) < 0)
                continue;
            (&Joy.lX)[AbsSlot[c]] = InputEvdevScaleAxis(Abs[c].minimum, Abs[c].maximum, Abs[c].value);
        }
    }

    // Closes node i of a merged device; the device is gone with its last node.
    void DropFd(int i)
    {
        close(Fds[i]);
        // The entries behind it move down by one: with three nodes, dropping entry 1 puts the old
        // entry 2 in its place. A loop over the nodes must therefore look at index i again after
        // this call.
        for (int j = i; j + 1 < FdCount; j++)
        {
            Fds[j] = Fds[j + 1];
            Dropped[j] = Dropped[j + 1];
        }
        FdCount--;
        if (FdCount == 0)
            Gone = true;
    }

    // Drains the nodes' pending events into the kept state.
    int32_t Drain()
    {
        // Once the last node is gone the device stays lost; nothing in it reopens a node, so the
        // caller has to open a new device.
        if (Gone)
            return INPUT_ERR_INPUTLOST;
        struct input_event ev[32];
        // The index advances only when a node has nothing left to read. A node with more than 32
        // pending records is thus read again until it is empty.
        for (int i = 0; i < FdCount;)
        {
            ssize_t got = read(Fds[i], ev, sizeof(ev));
            if (got < 0 && errno == EINTR)
                continue;
            if ((got < 0 && errno != EAGAIN) || got == 0)
            {
                // An unplugged node reports ENODEV; a node never ends otherwise.
                DropFd(i);
                // No step forward here, because DropFd has moved the next node into this index.
                continue;
            }
            // The error left at this point is EAGAIN, meaning the node is empty for now.
            if (got < 0)
            {
                i++;
                continue;
            }
            int n = (int)(got / (ssize_t)sizeof(ev[0]));
            for (int k = 0; k < n; k++)
                Apply(i, ev[k]);
        }
        // A merged device that loses one of several nodes goes on working; only the loss of the
        // last one is reported.
        return Gone ? INPUT_ERR_INPUTLOST : INPUT_OK;
    }

    void Apply(int fdIndex, const struct input_event &e)
    {
        // SYN_DROPPED says the kernel's queue overflowed. Events of that node are then ignored up
        // to the next SYN_REPORT, where Resync reads the true state. The flag is kept per node, so
        // the other nodes of a merged device are unaffected.
        if (e.type == EV_SYN)
        {
            if (e.code == SYN_DROPPED)
                Dropped[fdIndex] = true;
            else if (e.code == SYN_REPORT && Dropped[fdIndex])
            {
                Dropped[fdIndex] = false;
                Resync(Fds[fdIndex]);
            }
            return;
        }
        if (Dropped[fdIndex])
            return; // up to the next report the events are incomplete
        // Seconds and microseconds become milliseconds, cut to 32 bits: 12 s and 345678 us give
        // 12345.
        uint32_t ms = (uint32_t)(e.input_event_sec * 1000 + e.input_event_usec / 1000);
        if (e.type == EV_KEY)
        {
            bool down = e.value != 0;
            if (Info.Type == INPUT_DEVTYPE_KEYBOARD)
            {
                if (e.value == 2)
                    return; // auto-repeat
                uint32_t key = InputEvdevGameKey(e.code);
                if (key)
                    PushKey(key, down, ms);
                return;
            }
            if (Info.Type == INPUT_DEVTYPE_MOUSE)
            {
                int b = e.code == BTN_LEFT ? 0 : e.code == BTN_RIGHT ? 1 : e.code == BTN_MIDDLE ? 2 : -1;
                if (b >= 0)
                    Mouse.Buttons[b] = down ? 0x80 : 0;
                return;
            }
            // Unused entries hold 0 and are skipped, so a code that belongs to no listed button
            // changes nothing.
            for (int b = 0; b < 128; b++)
                if (ButtonCode[b] == e.code && ButtonCode[b] != 0)
                    Joy.rgbButtons[b] = down ? 0x80 : 0;
        }
        else if (e.type == EV_REL)
        {
            // Movement adds up here until GetMouseState takes it, so motion between two reads is
            // not lost. A wheel notch counts 120, the usual unit of a wheel step.
            if (e.code == REL_X)
                Mouse.X += e.value;
            else if (e.code == REL_Y)
                Mouse.Y += e.value;
            else if (e.code == REL_WHEEL)
                Mouse.Z += e.value * 120;
        }
        else if (e.type == EV_ABS && e.code < ABS_CNT)
        {
            // The hat codes run in x, y pairs from ABS_HAT0X. ABS_HAT1Y is 3 above it, so 3 / 2
            // picks hat 1 and the odd remainder picks its y.
            if (e.code >= ABS_HAT0X && e.code <= ABS_HAT3Y)
            {
                int h = (e.code - ABS_HAT0X) / 2;
                if ((e.code - ABS_HAT0X) % 2 == 0)
                    HatX[h] = e.value;
                else
                    HatY[h] = e.value;
                Joy.rgdwPOV[h] = InputEvdevHatPosition(HatX[h], HatY[h]);
                return;
            }
            int slot = AbsSlot[e.code];
            if (slot >= 0)
            {
                Abs[e.code].value = e.value;
                (&Joy.lX)[slot] = InputEvdevScaleAxis(Abs[e.code].minimum, Abs[e.code].maximum, e.value);
            }
        }
    }

    int32_t Acquire() override
    {
        // Acquiring only sets the flag and reads nothing; records already waiting in a node are
        // taken in by the next Poll.
        if (Gone)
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
        // A lost device reports lost input even when it is not acquired, so that the caller can
        // tell it from one that merely needs acquiring.
        if (!Acquired)
            return Gone ? INPUT_ERR_INPUTLOST : INPUT_ERR_NOTACQUIRED;
        return Drain();
    }

    int32_t GetJoyState(InputJoyState *out) override
    {
        int32_t r = Poll();
        if (r == INPUT_OK)
            *out = Joy;
        return r;
    }

    int32_t GetMouseState(InputMouseState *out) override
    {
        int32_t r = Poll();
        if (r != INPUT_OK)
            return r;
        *out = Mouse;
        // Movement is relative to the last read and starts again from 0, while the buttons are
        // states and stay as they are.
        Mouse.X = Mouse.Y = Mouse.Z = 0;
        return INPUT_OK;
    }

    int32_t GetKeyEvents(InputObjectData *out, int *count) override
    {
        int32_t r = Poll();
        if (r != INPUT_OK)
            return r;
        int n = 0;
        // On entry *count is the room in out, on return the number written. Events that do not fit
        // stay queued for the next call.
        while (n < *count && KeyCount > 0)
        {
            out[n++] = Keys[KeyHead];
            KeyHead = (KeyHead + 1) % EVDEV_MAX_KEYS;
            KeyCount--;
        }
        *count = n;
        return INPUT_OK;
    }

    int32_t WriteEvent(uint16_t type, uint16_t code, int32_t value)
    {
        // Output goes to the first node only. That is enough, since force feedback is offered for
        // controllers and each of them has a single node.
        if (Gone || FdCount == 0)
            return INPUT_ERR_INPUTLOST;
        struct input_event ev;
        memset(&ev, 0, sizeof(ev));
        ev.type = type;
        ev.code = code;
        ev.value = value;
        if (write(Fds[0], &ev, sizeof(ev)) != (ssize_t)sizeof(ev))
            return errno == ENODEV ? INPUT_ERR_INPUTLOST : INPUT_ERR_FAIL;
        return INPUT_OK;
    }

    int32_t SetAutoCenter(bool on) override
    {
        if (!Info.ForceFeedback)
            return INPUT_ERR_UNSUPPORTED;
        // Autocentre strength is a 16-bit level, so on means full strength and off means none.
        return WriteEvent(EV_FF, FF_AUTOCENTER, on ? 0xFFFF : 0);
    }

    int32_t SendCommand(uint32_t command) override
    {
        if (!Info.ForceFeedback)
            return INPUT_ERR_UNSUPPORTED;
        // The command is compared as a whole value. Reset and stop-all both stop the effects
        // marked as playing and leave their slots in use; other commands return success without a
        // write to the device.
        if (command == INPUT_FFCMD_STOPALL || command == INPUT_FFCMD_RESET)
            for (int i = 0; i < EVDEV_MAX_EFFECTS; i++)
                if (Effects[i].Used && Effects[i].Playing)
                    StopEffect(i);
        return INPUT_OK;
    }

    int32_t SetGain(int32_t gain) override
    {
        if (!Info.ForceFeedback)
            return INPUT_ERR_UNSUPPORTED;
        // Scales 0..10000 to the kernel's 0..0xFFFF: 10000 gives 65535 and 5000 gives 32767. The
        // product is formed in 64 bits, and the kept gain changes only when the write succeeded.
        int32_t r = WriteEvent(EV_FF, FF_GAIN, (int32_t)((int64_t)gain * 0xFFFF / 10000));
        if (r == INPUT_OK)
            Gain = gain;
        return r;
    }

    int32_t GetGain(int32_t *gain) override
    {
        if (!Info.ForceFeedback)
            return INPUT_ERR_UNSUPPORTED;
        *gain = Gain;
        return INPUT_OK;
    }

    int CreateEffect(const InputEffectParams &p, int32_t *result) override
    {
        *result = INPUT_ERR_UNSUPPORTED;
        if (!Info.ForceFeedback || Gone || FdCount == 0)
            return -1;
        for (int i = 0; i < EVDEV_MAX_EFFECTS; i++)
        {
            if (Effects[i].Used)
                continue;
            struct ff_effect k;
            // An id of -1 asks the kernel for a new effect. The ioctl writes the id it chose back
            // into k, and that id is needed for later updates, starts and removal.
            InputEvdevFillEffect(&k, p, -1);
            if (ioctl(Fds[0], EVIOCSFF, &k) < 0)
            {
                *result = INPUT_ERR_FAIL;
                return -1;
            }
            Effects[i].Used = true;
            Effects[i].Playing = false;
            Effects[i].KernelId = k.id;
            *result = INPUT_OK;
            return i;
        }
        *result = INPUT_ERR_FAIL;
        return -1;
    }

    // Turns an effect number into its slot, or null when it is out of range or not in use. The
    // methods below rely on it to turn down numbers that were released or never given out.
    EvdevEffect *At(int id)
    {
        return (id >= 0 && id < EVDEV_MAX_EFFECTS && Effects[id].Used) ? &Effects[id] : nullptr;
    }

    int32_t UpdateEffect(int id, const InputEffectParams &p) override
    {
        EvdevEffect *e = At(id);
        if (!e || FdCount == 0)
            return INPUT_ERR_INVALIDPARAM;
        struct ff_effect k;
        // Passing the existing kernel id makes the upload replace that effect instead of using up
        // another one.
        InputEvdevFillEffect(&k, p, e->KernelId);
        return ioctl(Fds[0], EVIOCSFF, &k) < 0 ? INPUT_ERR_FAIL : INPUT_OK;
    }

    int32_t StartEffect(int id, int iterations) override
    {
        EvdevEffect *e = At(id);
        if (!e)
            return INPUT_ERR_INVALIDPARAM;
        // The event's code is the effect and its value the number of plays. A value of 0 would
        // mean stop, as StopEffect uses it, so counts below 1 are raised to 1.
        int32_t r = WriteEvent(EV_FF, (uint16_t)e->KernelId, iterations > 0 ? iterations : 1);
        if (r == INPUT_OK)
            e->Playing = true;
        return r;
    }

    int32_t StopEffect(int id) override
    {
        EvdevEffect *e = At(id);
        if (!e)
            return INPUT_ERR_INVALIDPARAM;
        int32_t r = WriteEvent(EV_FF, (uint16_t)e->KernelId, 0);
        if (r == INPUT_OK)
            e->Playing = false;
        return r;
    }

    int32_t EffectStatus(int id, uint32_t *status) override
    {
        EvdevEffect *e = At(id);
        if (!e)
            return INPUT_ERR_INVALIDPARAM;
        *status = e->Playing ? INPUT_EFFSTATUS_PLAYING : 0;
        return INPUT_OK;
    }

    void ReleaseEffect(int id) override
    {
        EvdevEffect *e = At(id);
        if (!e)
            return;
        if (FdCount > 0)
            ioctl(Fds[0], EVIOCRMFF, (long)e->KernelId);
        // Clearing Used frees the slot, and CreateEffect may then give the same number to a new
        // effect. This happens even when no node is left to tell.
        memset(e, 0, sizeof(*e));
    }
};

void InputEvdevFillEffect(struct ff_effect *k, const InputEffectParams &p, int16_t id)
{
    memset(k, 0, sizeof(*k));
    k->id = id;
    k->direction = 0x4000; // from the left: the X axis
    // Only the sign of the first direction component counts: a negative one turns the effect to
    // come from the right. Its size and the second component are not used.
    if (p.NumAxes > 0 && p.Direction[0] < 0)
        k->direction = 0xC000;
    // Microseconds become milliseconds, held to 0x7FFF: 500000 gives 500, and 40 seconds gives
    // 32767 rather than 40000. A negative duration becomes 0, which the kernel takes as no end.
    k->replay.length = p.Duration < 0 ? 0 : (uint16_t)(p.Duration / 1000 > 0x7FFF ? 0x7FFF : p.Duration / 1000);
    auto level = [](int32_t v) { // -10000..10000 to the kernel's 16-bit range
        if (v > 10000)
            v = 10000;
        if (v < -10000)
            v = -10000;
        // Clamping first keeps the result within 16 bits: 10000 gives 32767, -10000 gives -32767
        // and 5000 gives 16383.
        return (int16_t)(v * 32767 / 10000);
    };
    // The unsigned counterpart, for saturations and the dead band: negative input becomes 0, 2500
    // gives 16383 and 10000 gives 65535.
    auto ulevel = [](int32_t v) {
        if (v < 0)
            v = 0;
        if (v > 10000)
            v = 10000;
        return (uint16_t)(v * 65535 / 10000);
    };
    switch (p.Kind)
    {
    case INPUT_EFFECT_CONSTANT:
        k->type = FF_CONSTANT;
        k->u.constant.level = level(p.Magnitude);
        break;
    case INPUT_EFFECT_SPRING:
    case INPUT_EFFECT_DAMPER:
        k->type = p.Kind == INPUT_EFFECT_SPRING ? FF_SPRING : FF_DAMPER;
        // The kernel takes one condition per axis, while the parameters hold a single set, so both
        // entries get the same values.
        for (int a = 0; a < 2; a++)
        {
            k->u.condition[a].right_saturation = ulevel(p.PositiveSaturation);
            k->u.condition[a].left_saturation = ulevel(p.NegativeSaturation);
            k->u.condition[a].right_coeff = level(p.PositiveCoefficient);
            k->u.condition[a].left_coeff = level(p.NegativeCoefficient);
            k->u.condition[a].deadband = ulevel(p.DeadBand);
            k->u.condition[a].center = level(p.CondOffset);
        }
        break;
    // Kinds not handled above are treated as periodic, and one that matches none of the named
    // waveforms plays as a downward sawtooth.
    default:
        k->type = FF_PERIODIC;
        k->u.periodic.waveform = p.Kind == INPUT_EFFECT_SQUARE       ? FF_SQUARE
                                 : p.Kind == INPUT_EFFECT_SINE       ? FF_SINE
                                 : p.Kind == INPUT_EFFECT_TRIANGLE   ? FF_TRIANGLE
                                 : p.Kind == INPUT_EFFECT_SAWTOOTHUP ? FF_SAW_UP
                                                                     : FF_SAW_DOWN;
        // The kernel counts periods in milliseconds: 50000 us gives 50.
        k->u.periodic.period = (uint16_t)(p.Period / 1000);
        k->u.periodic.magnitude = level(p.Magnitude);
        k->u.periodic.offset = level(p.Offset);
        k->u.periodic.phase = (uint16_t)p.Phase;
        break;
    }
}

// Opens every node of the given kind into one merged device.
static InputDevice *OpenSystemDevice(int32_t type)
{
    EvdevDevice *d = new EvdevDevice;
    d->Info = SystemInfo(type);
    ScanNodes([&](const NodeProbe &p) {
        // Nodes of another kind are passed over, and the scan ends once all descriptor places are
        // taken. A node that cannot be opened is skipped without failing the whole device.
        if (p.Info.Type != type || d->FdCount == EVDEV_MAX_FDS)
            return d->FdCount < EVDEV_MAX_FDS;
        char path[64];
        snprintf(path, sizeof(path), "/dev/input/event%d", p.Number);
        int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            d->Fds[d->FdCount++] = fd;
        return true;
    });
    if (d->FdCount == 0)
    {
        delete d;
        return nullptr;
    }
    // The range arguments matter only to streams, so zeros serve here. The call still has to be
    // made, because it clears the state arrays.
    d->Setup(0, 0);
    return d;
}

InputDevice *InputEvdevOpen(const InputGuid &instance)
{
    // The merged devices are recognised by their fixed GUIDs before any scan. The keyboard is
    // refused while SDL serves one, matching what InputEvdevEnum lists, so keys are not read
    // twice.
    if (memcmp(instance.Bytes, kSystemKeyboardGuid, 16) == 0)
        return InputSdlServesKeyboard() ? nullptr : OpenSystemDevice(INPUT_DEVTYPE_KEYBOARD);
    if (memcmp(instance.Bytes, kSystemMouseGuid, 16) == 0)
        return OpenSystemDevice(INPUT_DEVTYPE_MOUSE);
    int found = -1;
    InputDeviceInfo info;
    ScanNodes([&](const NodeProbe &p) {
        // The SDL claim is checked here as well as in the listing, because a GUID obtained earlier
        // may by now name a controller that SDL has taken over.
        if (p.Info.Type < INPUT_DEVTYPE_JOYSTICK || !InputGuidEqual(p.Info.Instance, instance) || ClaimedBySdl(p))
            return true;
        found = p.Number;
        info = p.Info;
        return false;
    });
    if (found < 0)
        return nullptr;
    char path[64];
    snprintf(path, sizeof(path), "/dev/input/event%d", found);
    // Force feedback writes to the node, so read and write access is tried first. Where only
    // reading is permitted, the controls can still be read. A node that has vanished since the
    // scan gives null.
    int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    EvdevDevice *d = new EvdevDevice;
    d->Info = info;
    d->Fds[0] = fd;
    d->FdCount = 1;
    d->Setup(0, 0);
    return d;
}

InputDevice *InputEvdevOpenStream(int fd, const InputDeviceInfo &info, int32_t axisMin, int32_t axisMax)
{
    if (fd < 0)
        return nullptr;
    // Drain reads until the descriptor reports EAGAIN. A blocking descriptor would instead hang
    // the caller once its records ran out.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    EvdevDevice *d = new EvdevDevice;
    d->Info = info;
    d->Fds[0] = fd;
    d->FdCount = 1;
    // Must be set before Setup, which otherwise would query the descriptor as an event node
    // instead of using the given range and the axes in info.
    d->Stream = true;
    d->Setup(axisMin, axisMax);
    return d;
}
