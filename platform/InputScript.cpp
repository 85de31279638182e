// The scripted input backend: devices and their events come from a script
// (a file named by VX_INPUT_SCRIPT, or calls of the tests), frame by frame.

#include "platform/InputBackend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Simulates input devices in memory and plays timed events into them, so a run can be driven
// without hardware. Devices live in a fixed table of slots; events come from script lines or
// direct calls, wait in a queue, and are applied to their slot when InputScriptAdvanceFrame
// reaches their frame. Events behind a named wait stay held until InputScriptSignal frees them.
// The program reads the slots through handles from InputScriptOpen, which follow the InputDevice
// interface. Handles on one device share its slot, so what one of them consumes or changes is seen
// by the others. A device has to exist before a script line can name it.
enum
{
    // The messages of the parser spell out 16, 2048, 256 and 95 as text, and the wait line's scan
    // format holds the literal 96, so a changed limit has to be changed there too.
    SCRIPT_MAX_DEVICES = 16,
    SCRIPT_MAX_KEYS = 64,
    SCRIPT_MAX_EFFECTS = 16,
    SCRIPT_MAX_TIMED = 2048,
    SCRIPT_MAX_WAITS = 256,
    SCRIPT_WAIT_NAME = 96, // with its terminator: package waits such as "fe:UI_PerformanceTuning_Sliders.fng" fit
    // Kept apart from -1, which means no wait. It stays inside the loader: QueueTimed takes any
    // negative wait as "not held".
    SCRIPT_REFUSED_WAIT = -2,
};

struct ScriptEffect
{
    bool Used;
    bool Playing;
    InputEffectParams Params;
    // Stamp from sTouchCounter, renewed on create, update and start but not on stop. The largest
    // stamp marks the effect InputScriptGetEffect reports.
    uint32_t Touched;
};

struct ScriptSlot
{
    bool Used;
    // Cleared when the device is unplugged while Used stays set, so the slot and its index are not
    // given to another device before a reset.
    bool Present;
    InputDeviceInfo Info;
    InputJoyState Joy;
    InputObjectData Keys[SCRIPT_MAX_KEYS];
    // Index of the oldest event of the ring; the next free place is (KeyHead + KeyCount) %
    // SCRIPT_MAX_KEYS.
    int KeyHead;
    int KeyCount;
    uint32_t KeySequence;
    // Movement summed up since the last GetMouseState, which sets it back to zero.
    int32_t MouseDx, MouseDy, MouseWheel;
    uint8_t MouseButtons[8];
    int LoseCount;   // failing acquisitions left; < 0 for ever
    bool Lost;
    int32_t Gain;
    ScriptEffect Effects[SCRIPT_MAX_EFFECTS];
};

struct ScriptTimed
{
    int Wait;        // the wait it is held by (-1: none); its frame counts from the signal
    uint32_t Frame;
    int Index;
    int Kind;
    int32_t A, B;
};

static ScriptSlot sSlots[SCRIPT_MAX_DEVICES];
static ScriptTimed sTimed[SCRIPT_MAX_TIMED];
// Entries 0 to sTimedCount - 1 are in use and stay in the order they were queued, which decides
// the order of events due in the same frame.
static int sTimedCount;
// The named waits of a script: the timed input after a wait line is held until
// the program signals that name.
static char sWaitNames[SCRIPT_MAX_WAITS][SCRIPT_WAIT_NAME];
static bool sWaitSignalled[SCRIPT_MAX_WAITS];
static int sWaitLines[SCRIPT_MAX_WAITS]; // each wait's line in its file
static int sWaitCount;
static char sScriptPath[256]; // the file the waits came from
static uint32_t sScriptFrame;
// Not set back by InputScriptReset, so devices added after a reset get other generated GUIDs than
// those before it.
static uint32_t sInstanceCounter;
static uint32_t sTouchCounter;
static InputScriptCounters sCounters;
static void (*sCharacterSink)(int character);

void InputScriptSetCharacterSink(void (*sink)(int character))
{
    sCharacterSink = sink;
}

// Null for an index out of range or a slot never filled. An unplugged device is still returned;
// callers that care test Present, as ScriptDevice::Live does.
static ScriptSlot *SlotAt(int index)
{
    if (index < 0 || index >= SCRIPT_MAX_DEVICES || !sSlots[index].Used)
        return nullptr;
    return &sSlots[index];
}

// Takes the first unused slot and returns its index, or -1 when all 16 are taken. Removed devices
// still count, as their slots stay used.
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
        // A GUID given by the caller is kept. Only a zero one is replaced, since InputScriptOpen
        // finds devices by this value and two equal ones would both lead to the lower slot.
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

// Setting the counts to zero is enough to empty the queue and the wait list. The character sink
// and the instance and touch counters are left as they are.
void InputScriptReset()
{
    memset(sSlots, 0, sizeof(sSlots));
    sTimedCount = 0;
    sScriptFrame = 0;
    sWaitCount = 0;
    sScriptPath[0] = 0;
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

// Appends to the device's ring of key events, stamped with the current script frame. Events stay
// there until GetKeyEvents takes them out.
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
    // With KeyHead 60 and KeyCount 10 the new event goes to (60 + 10) % 64 = 6.
    InputObjectData &d = s->Keys[(s->KeyHead + s->KeyCount) % SCRIPT_MAX_KEYS];
    d.Offset = key;
    d.Data = down ? 0x80 : 0;
    d.TimeStamp = sScriptFrame;
    // Counts dropped events too, so a gap shows a reader that some were lost: after 65 pushes with
    // no read, the first event read has sequence 2.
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

// Makes the next count calls of Acquire fail. With 2, reads fail at once, two acquisitions fail
// and the third brings the device back. Zero restores it directly, and a negative count lasts
// until this is called again.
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
    // The index must name a used slot even for a typed character, which goes to the sink and not
    // to the device.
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
        // Indexes the axes as an array starting at lX, so the axis members must lie one after
        // another in the order of the INPUT_AXIS values. Values are clamped: 12000 is stored as
        // 10000.
        if (t.A >= 0 && t.A < INPUT_AXIS_COUNT)
            (&s->Joy.lX)[t.A] = t.B < -10000 ? -10000 : (t.B > 10000 ? 10000 : t.B);
        break;
    case INPUT_SCRIPT_HAT:
        // A negative value wraps on the cast: -1 is stored as 0xFFFFFFFF.
        if (t.A >= 0 && t.A < 4)
            s->Joy.rgdwPOV[t.A] = (uint32_t)t.B;
        break;
    case INPUT_SCRIPT_CHAR:
        if (sCharacterSink != nullptr && t.A > 0 && t.A < 256)
            sCharacterSink(t.A);
        break;
    default:
        break;
    }
}

// Queues an event, held by a wait (-1: none).
static bool QueueTimed(int wait, uint32_t frame, int index, int kind, int32_t a, int32_t b)
{
    // The range test needs INPUT_SCRIPT_KEY and INPUT_SCRIPT_CHAR to be the lowest and highest
    // kinds. A full queue refuses even an event that is due now, because it takes an entry for a
    // moment below.
    if (sTimedCount == SCRIPT_MAX_TIMED || kind < INPUT_SCRIPT_KEY || kind > INPUT_SCRIPT_CHAR)
        return false;
    ScriptTimed &t = sTimed[sTimedCount++];
    t.Wait = wait;
    t.Frame = frame;
    t.Index = index;
    t.Kind = kind;
    t.A = a;
    t.B = b;
    // An event already due is applied at once and its entry, the last one, is given back. A held
    // event never takes this path, as its frame means nothing before the signal.
    if (wait < 0 && frame <= sScriptFrame)
    {
        ApplyTimed(t);
        sTimedCount--;
    }
    return true;
}

bool InputScriptQueue(uint32_t frame, int index, int kind, int32_t a, int32_t b)
{
    return QueueTimed(-1, frame, index, kind, a, b);
}

// Frees the events of the first wait of that name not yet signalled, so a name used on three wait
// lines needs three signals. A signal that matches no pending wait is not remembered for later.
void InputScriptSignal(const char *name)
{
    for (int w = 0; w < sWaitCount; w++)
    {
        if (sWaitSignalled[w] || strcmp(sWaitNames[w], name) != 0)
            continue;
        sWaitSignalled[w] = true;
        for (int i = 0; i < sTimedCount; i++)
        {
            if (sTimed[i].Wait != w)
                continue;
            sTimed[i].Wait = -1;
            // Turns the relative frame into an absolute one: a line with frame 5, signalled at
            // frame 100, becomes due at 105. Nothing is applied here, so a line with frame 0 plays
            // on the next InputScriptAdvanceFrame.
            sTimed[i].Frame += sScriptFrame;
        }
        return;
    }
}

// Counts the waits of that name that were released, not the calls of InputScriptSignal; calls that
// found no pending wait leave it unchanged.
int InputScriptSignalCount(const char *name)
{
    int n = 0;
    for (int w = 0; w < sWaitCount; w++)
        if (sWaitSignalled[w] && strcmp(sWaitNames[w], name) == 0)
            n++;
    return n;
}

// Moves the clock one frame on, applies the due events and closes the gaps they leave. Kept
// entries move down in order, and kept never passes i, so no unread entry is overwritten.
void InputScriptAdvanceFrame()
{
    sScriptFrame++;
    int kept = 0;
    for (int i = 0; i < sTimedCount; i++)
    {
        if (sTimed[i].Wait < 0 && sTimed[i].Frame <= sScriptFrame)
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
// wheel|mouse [vendor product]" (ids in hexadecimal). Null when the device was
// added, else why not.
static const char *ParseDeviceLine(const char *kind, unsigned vendor, unsigned product)
{
    InputDeviceInfo info;
    // Leaves both GUIDs zero, which makes InputScriptAddDevice fill them in.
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
        return "no such kind of device";
    snprintf(info.Name, sizeof(info.Name), "Scripted %s", kind);
    info.Vendor = (uint16_t)vendor;
    info.ProductId = (uint16_t)product;
    // Relies on the order of the INPUT_DEVTYPE values: types from INPUT_DEVTYPE_JOYSTICK up get
    // three axes, twelve buttons and a hat, while the others get none.
    if (info.Type >= INPUT_DEVTYPE_JOYSTICK)
    {
        info.NumAxes = 3;
        info.HasAxis[INPUT_AXIS_X] = info.HasAxis[INPUT_AXIS_Y] = info.HasAxis[INPUT_AXIS_Z] = 1;
        info.NumButtons = 12;
        info.NumHats = 1;
    }
    return InputScriptAddDevice(info) >= 0 ? nullptr : "more devices than a script can hold (16)";
}

// A script line that is not taken: said with the file and line, and the run
// goes on without it.
static void ReportScriptLine(const char *path, int number, const char *why)
{
    fprintf(stderr, "vexorun: input script \"%s\" line %d ignored: %s\n", path, number, why);
}

// Whether the rest of a line after the fields read holds nothing but blanks.
static bool RestIsBlank(const char *rest)
{
    for (; *rest; rest++)
    {
        if (*rest != ' ' && *rest != '\t' && *rest != '\r' && *rest != '\n')
            return false;
    }
    return true;
}

// Reads one timed line, "frame device key|button|axis|hat a b"; null when it
// was queued (or applied), else why not.
static const char *ParseTimedLine(const char *line, int wait)
{
    unsigned frame = 0;
    int index = 0, a = 0, b = 0, end = 0;
    char kind[32] = {0};
    // %n stores how far the scan came without counting as a field, so 5 means that all values were
    // read and end is valid. %i also takes hexadecimal and octal: 0x1E is 30 and 010 is 8.
    if (sscanf(line, "%u %d %31s %i %i%n", &frame, &index, kind, &a, &b, &end) != 5 || !RestIsBlank(line + end))
        return "not a line of the script (\"wait NAME\", \"device KIND [VENDOR PRODUCT]\" or "
               "\"FRAME DEVICE key|button|axis|hat|char A B\")";
    int k = -1;
    if (strcmp(kind, "key") == 0)
        k = INPUT_SCRIPT_KEY;
    else if (strcmp(kind, "button") == 0)
        k = INPUT_SCRIPT_BUTTON;
    else if (strcmp(kind, "axis") == 0)
        k = INPUT_SCRIPT_AXIS;
    else if (strcmp(kind, "hat") == 0)
        k = INPUT_SCRIPT_HAT;
    else if (strcmp(kind, "char") == 0)
        k = INPUT_SCRIPT_CHAR;
    if (k < 0)
        return "no such kind of input (key, button, axis, hat or char)";
    if (k == INPUT_SCRIPT_CHAR && (a <= 0 || a > 255 || b != 1))
        return "a typed character is a code from 1 to 255 followed by 1";
    // Checked while reading, so a device line must stand above the timed lines that use it. The
    // number is the slot index, so devices added earlier by calls are counted too.
    if (!SlotAt(index))
        return "no device of that number (devices are numbered from 0 in the order of their lines)";
    if (!QueueTimed(wait, frame, index, k, a, b))
        return "more timed lines than a script can hold (2048)";
    return nullptr;
}

// Returns the number of timed lines accepted, including those applied at once, or -1 when the file
// cannot be opened. Refused lines are reported and skipped. Nothing is reset first: devices, waits
// and events are added to those already there.
int InputScriptLoadFile(const char *path)
{
    if (!path)
        return -1;
    FILE *f = fopen(path, "r");
    if (!f)
    {
        fprintf(stderr, "vexorun: input script \"%s\" cannot be opened; the run has no scripted input\n", path);
        return -1;
    }
    snprintf(sScriptPath, sizeof(sScriptPath), "%s", path);
    char line[256];
    int queued = 0;
    // The wait that holds the lines being read: -1 before the first wait line, then an index into
    // sWaitNames, or SCRIPT_REFUSED_WAIT.
    int wait = -1;
    int number = 0;
    while (fgets(line, sizeof(line), f))
    {
        number++;
        const size_t length = strlen(line);
        // A full buffer with no newline means more of the line follows. Without skipping it, the
        // remainder would be read as a line of its own and the line numbers would drift.
        if (length == sizeof(line) - 1 && line[length - 1] != '\n' && !feof(f))
        {
            // A line longer than the buffer: its rest is skipped with it.
            int c;
            while ((c = fgetc(f)) != EOF && c != '\n')
            {
            }
            ReportScriptLine(path, number, "longer than 254 characters");
            continue;
        }
        // Cuts the comment before any parsing, so a # ends a wait name as well: "wait a#b" waits
        // for "a".
        char *hash = strchr(line, '#');
        if (hash)
            *hash = 0;
        char word[32] = {0};
        char kind[32] = {0};
        unsigned vendor = 0, product = 0;
        int end = 0;
        if (sscanf(line, "%31s", word) != 1)
            continue;
        if (strcmp(word, "wait") == 0)
        {
            // A wait line that is refused holds the timed lines after it back
            // from the run (they are named, not queued) until the next wait
            // line: played against the wait before it they would fire early.
            char name[SCRIPT_WAIT_NAME + 1] = {0};
            // Reads one character more than a name may have, so that a name of 96 is noticed and
            // refused instead of being cut to 95.
            const int fields = sscanf(line, "%*s %96s%n", name, &end);
            const char *why = nullptr;
            if (fields == 1 && strlen(name) >= SCRIPT_WAIT_NAME)
                why = "a wait name is longer than 95 characters";
            else if (fields != 1 || !RestIsBlank(line + end))
                why = "a wait line names one wait (\"wait NAME\")";
            else if (sWaitCount == SCRIPT_MAX_WAITS)
                why = "more waits than a script can hold (256)";
            if (why)
            {
                ReportScriptLine(path, number, why);
                wait = SCRIPT_REFUSED_WAIT;
                continue;
            }
            // Replaces the wait before it and does not add to it: lines after "wait A" and then
            // "wait B" depend on B alone, even if B is signalled first.
            wait = sWaitCount++;
            memcpy(sWaitNames[wait], name, SCRIPT_WAIT_NAME);
            sWaitSignalled[wait] = false;
            sWaitLines[wait] = number;
            continue;
        }
        if (strcmp(word, "device") == 0)
        {
            // The first %n covers a line with just a kind, the second overwrites it when both ids
            // are there. Two fields mean a vendor without a product, which is refused; in "device
            // wheel zz" the scan ends after the kind and RestIsBlank finds the zz.
            const int fields = sscanf(line, "%*s %31s%n %x %x%n", kind, &end, &vendor, &product, &end);
            const char *why = nullptr;
            if (fields < 1 || fields == 2 || !RestIsBlank(line + end))
                why = "a device line is \"device KIND [VENDOR PRODUCT]\" (ids in hexadecimal)";
            else
                why = ParseDeviceLine(kind, vendor, product);
            if (why)
                ReportScriptLine(path, number, why);
            continue;
        }
        // The refused case must be sorted out before ParseTimedLine: passed on, -2 would count as
        // no wait in QueueTimed and the line would play by its plain frame.
        const char *why = wait == SCRIPT_REFUSED_WAIT ? "held by a wait line that was refused" : ParseTimedLine(line, wait);
        if (why)
            ReportScriptLine(path, number, why);
        else
            queued++;
    }
    // fgets returns null at the end of the file and on a read error alike; ferror tells them
    // apart. Lines read before the error stay queued and are counted in the result.
    if (ferror(f))
        fprintf(stderr, "vexorun: input script \"%s\": reading stopped at line %d\n", path, number);
    fclose(f);
    return queued;
}

// Gives the name of the first wait in reading order that was not signalled, or null. held counts
// the events behind all pending waits: with B holding 2 and C holding 3, it returns B and 5. Both
// pointers may be null and are left unwritten when nothing is pending.
const char *InputScriptPendingWait(int *line, int *held)
{
    for (int w = 0; w < sWaitCount; w++)
    {
        if (sWaitSignalled[w])
            continue;
        int n = 0;
        for (int i = 0; i < sTimedCount; i++)
            n += sTimed[i].Wait >= 0 && !sWaitSignalled[sTimed[i].Wait];
        if (line != nullptr)
            *line = sWaitLines[w];
        if (held != nullptr)
            *held = n;
        return sWaitNames[w];
    }
    return nullptr;
}

void InputScriptReportPendingWait()
{
    int line = 0, held = 0;
    const char *name = InputScriptPendingWait(&line, &held);
    if (name != nullptr)
        fprintf(stderr,
                "vexorun: input script \"%s\": wait \"%s\" (line %d) was still pending when the run ended; %d "
                "timed line%s never played\n",
                sScriptPath, name, line, held, held == 1 ? "" : "s");
}

const InputScriptCounters &InputScriptGetCounters()
{
    return sCounters;
}

void InputScriptClearCounters()
{
    memset(&sCounters, 0, sizeof(sCounters));
}

// Several effects of one kind may exist at once; the one created, updated or started last is
// reported. False means no such device or no effect of that kind, and then out and playing are not
// written.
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

// Lists plugged-in devices in slot order and returns how many matched, at most max. With a null
// out it just counts, still up to max.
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
    // An index rather than a pointer: the slot is looked up on each call, so an open handle
    // notices an unplugged device at once.
    int Slot;
    // Belongs to this handle, while Lost and LoseCount belong to the slot. A handle acquired
    // before a loss can read again as soon as any handle has reacquired the device.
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
        // Loss is tested first, so a handle that was never acquired also gets INPUT_ERR_INPUTLOST
        // while the device is lost.
        if (!s || s->Lost)
            return INPUT_ERR_INPUTLOST;
        return Acquired ? INPUT_OK : INPUT_ERR_NOTACQUIRED;
    }

    // Counts each attempt, failed ones included. A failure uses up one step of a positive
    // LoseCount and leaves Acquired as it was; success clears Lost for the whole slot.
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

    // Reading consumes the movement, so a second read in the same frame gives zero, also through
    // another handle. Buttons keep their state.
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

    // count holds the room in out on entry and the number of events written on return. Events
    // leave the ring oldest first: with 10 waiting and room for 4, the oldest 4 are returned and 6
    // remain. On an error count is left unchanged.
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

    // The command itself is ignored; it is counted and answered by whether the device has force
    // feedback.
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

    // Effect ids are indexes into the slot's Effects, so they are valid through any handle on the
    // same device. Null covers an unplugged device as well as a bad or released id.
    ScriptEffect *EffectAt(int id) const
    {
        ScriptSlot *s = Live();
        if (!s || id < 0 || id >= SCRIPT_MAX_EFFECTS || !s->Effects[id].Used)
            return nullptr;
        return &s->Effects[id];
    }

    // Returns the id, or -1 with the reason in result: INPUT_ERR_UNSUPPORTED without a plugged-in
    // force feedback device, INPUT_ERR_FAIL when all 16 effects are in use. The device need not be
    // acquired.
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

    // The second argument is ignored and no duration is timed: the effect counts as playing until
    // StopEffect or ReleaseEffect.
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

    // Clearing the entry also clears Used, so CreateEffect can hand out the same id again. An
    // unknown id is counted and otherwise ignored.
    void ReleaseEffect(int id) override
    {
        sCounters.EffectReleases++;
        ScriptEffect *e = EffectAt(id);
        if (e)
            memset(e, 0, sizeof(*e));
    }
};

// Each call makes a new handle, not yet acquired, which the caller owns. Its Info is a copy taken
// now. Null when no plugged-in device has that GUID.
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
