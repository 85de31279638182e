/*
 * Expands a mix map image into a graph of controls and channels, one set per live audio state
 * instance, and evaluates it each frame into packed gain and pan words that sound objects read
 * through pointers. A load, from a queued file read or from memory, fills the mixer's buffer, has
 * it checked, and then builds the map. Building counts slots and pointers first, carves them from
 * the audio pool second, and last binds ids to the addresses of level words. Each update runs from
 * processors through controls and sub channels to master channels. Records are re-read from the
 * image by offset during updates, so the buffer must outlive the map, and sound objects must be
 * unbound before the master channels are released.
 */
#include "audio/mix/DynMixer.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/Listener.h"
#include "audio/mix/MixGain.h"
#include "audio/states/SndBase.h"
#include "audio/states/SoundStates.h"
#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/core/PrintChannels.h"
#include "base/files/QueuedFile.h"
#include "base/files/bFile.h"
#include "race/rules/RaceParameters.h"

#include <cstdio>
#include <cstring>
#include <new>

// Nonzero makes Trace print the connection details that Bind produces; the test sits inside Trace,
// so call sites need none of their own.
uint8_t gDynMixTrace = 0;

// The order is fixed by MixMapIndexForRace, which returns positions in this table; OnMixMapRead
// also uses the position to name a failed file.
const char *const kMixMapFiles[MIX_MAP_FILES] = {
    "SOUND\\MixMaps\\MAPOUTPUT.mxb",
    "SOUND\\MixMaps\\MAPOUTPUTDFT.mxb",
    "SOUND\\MixMaps\\MAPOUTPUTDRG.mxb",
    "SOUND\\MixMaps\\MAPOUTPUTHRL.mxb",
};

// The tests are ranked: a race that is both drag and drift gets 2, and one that is both special
// and drift gets 3. No flag at all gives 0, the first map.
int MixMapIndexForRace(bool drag, bool special, bool drift)
{
    if (drag) return 2;
    if (special) return 3;
    if (drift) return 1;
    return 0;
}

// Without a manager, or for a type outside the table, the answer is 0, which makes Build skip that
// type entirely.
static int ManagerInstances(int type)
{
    if (TheAudioManager == nullptr || type < 0 || type >= AUDIO_STATE_MANAGERS) return 0;
    const SndStateManager *m = TheAudioManager->StateManagers[type];
    return m != nullptr ? m->StateCount : 0;
}

// The lookups DynMixMap makes into the sound system, gathered so that a map can be built against
// another source. The manager pointer is read again on each call, so the table stays usable before
// the manager exists and after it has gone.
const MixObjectSource kMixAudioManagerSource = {
    ManagerInstances,
    [](uint32_t handle) { return TheAudioManager != nullptr ? TheAudioManager->FindSoundObject(handle) : nullptr; },
    [](uint32_t handle) { return TheAudioManager != nullptr ? TheAudioManager->FindSoundController(handle) : nullptr; },
};

namespace
{

// What an input that resolves to nothing reads.
const int32_t kUnity = MIX_UNITY;

void Trace(const char *format, uint32_t a, int32_t b = 0, int32_t c = 0)
{
    if (gDynMixTrace != 0) SysPrint(PRINT_CH_DEBUG, format, a, b, c);
}

// Keeps a value in the 15-bit range 0..MIX_UNITY that the curve and gain arithmetic expects.
int32_t Clamp15(int32_t x)
{
    return x < 0 ? 0 : (x > MIX_UNITY ? MIX_UNITY : x);
}

// The top four bits of an id say what it names: 0x20130005 gives 2.
int Kind(uint32_t id)
{
    return (int)(id >> 28);
}

bool Is3D(uint32_t id)
{
    return Kind(id) == 0x8 || Kind(id) == 0x9;
}

// True for the kinds LevelIn has a case for. The two must agree, because CountChannelInputs
// reserves slots by this test and ConnectChannel fills them from LevelIn.
bool IsLevelSource(uint32_t id)
{
    const int k = Kind(id);
    return k <= 0x3 || k == 0xB || Is3D(id);
}

// Bits 16..19 name the state type whose set holds the level: 0x20130005 gives 3.
int RefType(uint32_t id)
{
    return (int)((id >> 16) & 0xF);
}

// Pool order.
enum
{
    POOL_CTL,
    POOL_PROC,
    POOL_3D,
    POOL_SUB,
    POOL_MASTER,
    POOL_SET,
    POOL_EVT,
};
// Indexed by the enum above, as are kPoolSlotSizes and DynMixMap::Pools; a new entry has to go
// into the same place in each.
const char *const kPoolNames[7] = {
    "AUD: QRVMixCtl Pool", "AUD: QRVMixDataProc Pool", "AUD: QRV3DMixCtl Pool", "AUD: SubChannel Pool",
    "AUD: Master Channel Pool", "AUD: MixMapProc Pool", "AUD: QRVEvtMixCtl Pool",
};
const int kPoolSlotSizes[7] = {
    (int)sizeof(QRVMixCtl), (int)sizeof(QRVMixDataProc), (int)sizeof(QRV3DMixCtl), (int)sizeof(SubChannel),
    (int)sizeof(MasterChannel), (int)sizeof(MixMapProc), (int)sizeof(QRVEvtMixCtl),
};

// Constructs in place in a pool slot, or returns null when the pool is absent or yields no slot.
// Build uses the result directly, which rests on its first pass having counted a slot for each
// object.
template <class T> T *Make(SlotPool *pool)
{
    void *slot = pool != nullptr ? pool->MallocSlot() : nullptr;
    return slot != nullptr ? new (slot) T() : nullptr;
}

// The slot's memory belongs to the pool, so the destructor is run by hand and the slot then given
// back, instead of using delete.
template <class T> void Release(SlotPool *pool, T *object)
{
    if (pool == nullptr || object == nullptr) return;
    object->~T();
    pool->FreeSlot(object);
}

// Time word of an event control: sixtieths of a second in bits 0..11, a curve shape in 12..15.
float TimeMs(uint32_t word)
{
    // A word of 0x203C has 0x03C = 60 in its low twelve bits, so it lasts about 1000 ms, with
    // curve shape 2.
    return (float)(word & 0xFFF) * 16.66667f;
}

int TimeShape(uint32_t word)
{
    return (int)((word >> 12) & 0xF);
}

} // namespace

// ---------------------------------------------------------------------------
// Controls and channels

void QRVMixDataProc::Update()
{
    // An unconnected processor reads as full input. Linear is what controls go on to use, so
    // processors have to be updated before them.
    const int32_t x = Clamp15(Input != nullptr ? *Input : MIX_UNITY);
    Linear = MixCurve(Shape, x, false);
    Level = MixLinearToDb(Linear);
}

// The low half of the level word is a signed range. With 600, Offset lifts the result so that the
// level runs from about 0 at zero input to 600 at full input. With 0xFDA8, which is -600, there is
// no offset, and the level runs from about -600 at zero input up to 0 at full input.
void QRVMixCtl::Init(uint32_t id, uint32_t levelWord, uint32_t inputId)
{
    RecordId = id;
    InputId = inputId;
    const uint32_t w = levelWord & 0xFFFF;
    if ((w & 0x8000) == 0)
    {
        Offset = (int32_t)(w & 0x7FFF);
        Depth = MIX_UNITY - MixDbToLinear(-(int32_t)(w & 0x7FFF));
    }
    else
    {
        Offset = 0;
        Depth = MIX_UNITY - MixDbToLinear((int32_t)(int16_t)w);
    }
}

void QRVMixCtl::Update()
{
    // Depth scales how far the processor's value falls short of unity, so a Depth of 0 makes the
    // input irrelevant and leaves just Offset.
    const int32_t linear = Proc != nullptr ? Proc->Linear : MIX_UNITY;
    const int32_t level = MixLinearToDb(MIX_UNITY - (((MIX_UNITY - linear) * Depth) >> 15)) + Offset;
    int32_t gain = Gain != nullptr ? *Gain : MIX_UNITY;
    // Bind sets GainIsLevel when Gain points at a 3D control's Level; that is a decibel figure and
    // must become linear before it can multiply.
    gain = GainIsLevel ? MixDbToLinear(gain) : Clamp15(gain);
    // The gain multiplies the decibel level itself, not an amplitude. Unity is 0x7FFF against a
    // shift of 15, so a level of 600 comes out as 599.
    Level = (gain * level) >> 15;
}

// The largest far distance among the four corners, bits 16..30 of each corner word. Beyond it, in
// whatever direction, Update yields silence.
int32_t QRV3DMixCtl::AudibleRange() const
{
    int32_t range = 0;
    for (uint32_t corner : Record.Corners)
    {
        const int32_t far = (int32_t)((corner >> 16) & 0x7FFF);
        if (far > range) range = far;
    }
    return range;
}

// Copies one quadrant record out of the image. An index out of range leaves the current record in
// place, so a control with no records keeps its initial one.
void QRV3DMixCtl::Select(const uint8_t *data, int index)
{
    if (index < 0 || index >= RecordCount) return;
    const int32_t at = FirstRecord + index * (int32_t)sizeof(Mix3DQuadrantRecord);
    Record.Flags = MixWord(data, at);
    Record.Shapes = MixWord(data, at + 4);
    for (int c = 0; c < 4; c++)
        Record.Corners[c] = MixWord(data, at + 8 + 4 * c);
}

// Passes the chosen record's needs back to the positional controller. It has to follow each
// Select, or the controller would go on working with the former record's range and sources.
void QRV3DMixCtl::Feed() const
{
    if (Positional == nullptr) return;
    Positional->Outputs[MIX_POSITION_AUDIBLE_RANGE] = AudibleRange();
    // This byte holds both source nibbles that Update decodes: distance in its high half, angle in
    // its low half.
    Positional->Outputs[MIX_POSITION_SOURCE_SELECTION] = (int32_t)((Record.Flags >> 8) & 0xFF);
}

// The position along one corner's span: 0 at or inside the near distance,
// 0x7FFF at or beyond the far one; a span that is not above its near
// distance is a step there.
static int32_t CornerPosition(uint32_t corner, int32_t distance)
{
    const int32_t nearD = (int32_t)(corner & 0x7FFF);
    const int32_t farD = (int32_t)((corner >> 16) & 0x7FFF);
    if (farD <= nearD) return distance > nearD ? MIX_UNITY : 0;
    // Clamping first keeps the result within 0..0x7FFF. With near 100 and far 300, a distance of
    // 150 gives 50 * 32767 / 200 = 8191.
    int32_t d = distance < nearD ? nearD : distance;
    if (d > farD) d = farD;
    return (int32_t)((int64_t)(d - nearD) * MIX_UNITY / (farD - nearD));
}

void QRV3DMixCtl::Update(const uint8_t *data, int listenerMode)
{
    // Records are searched only when the mode changes. The first one whose bits 24..27 equal the
    // mode wins; with no match the earlier record stays, and LastMode is still updated so the
    // search is not repeated each frame.
    if (listenerMode != LastMode)
    {
        for (int r = 0; r < RecordCount; r++)
        {
            const int32_t at = FirstRecord + r * (int32_t)sizeof(Mix3DQuadrantRecord);
            if ((int)((MixWord(data, at) >> 24) & 0xF) == listenerMode)
            {
                Select(data, r);
                Feed();
                break;
            }
        }
        LastMode = listenerMode;
    }
    const int distanceSource = (int)((Record.Flags >> 12) & 0xF);
    const int angleSource = (int)((Record.Flags >> 8) & 0xF);
    // Without a usable distance source, -1 stays: it lies below each near distance, so both corner
    // positions come out as 0 and the silence test cannot pass. Angle has no such reset and keeps
    // its last value when its source is neither 0 nor 1.
    Distance = -1;
    if (Positional != nullptr)
    {
        if (distanceSource == 0) Distance = Positional->Outputs[MIX_POSITION_CAMERA_DISTANCE];
        else if (distanceSource == 1) Distance = Positional->Outputs[MIX_POSITION_CAR_DISTANCE];
        if (angleSource == 0) Angle = Positional->Outputs[MIX_POSITION_CAMERA_PAN] & 0xFFFF;
        else if (angleSource == 1) Angle = Positional->Outputs[MIX_POSITION_CAR_PAN] & 0xFFFF;
    }
    // The 16-bit angle covers a full turn, so its top two bits are the quadrant and the rest the
    // place within it: 0x9000 gives quadrant 2 and 0x1000 of 0x4000.
    const int q = (Angle >> 14) & 3;
    const int32_t a = Angle - q * 0x4000;
    // The shape nibbles are not stored in quadrant order: quadrants 0 to 3 sit at bits 28, 16, 24
    // and 20.
    static const int kShapeShift[4] = {28, 16, 24, 20};
    const int shape = (int)((Record.Shapes >> kShapeShift[q]) & 0xF);
    const uint32_t c0 = Record.Corners[q];
    // The wrap makes quadrant 3 blend corner 3 with corner 0, closing the circle.
    const uint32_t c1 = Record.Corners[(q + 1) & 3];
    const int32_t far0 = (int32_t)((c0 >> 16) & 0x7FFF);
    const int32_t far1 = (int32_t)((c1 >> 16) & 0x7FFF);
    // Both far distances must be exceeded. A source beyond just one of them is still blended, with
    // that corner at its end position.
    if (Distance > far0 && Distance > far1)
    {
        Level = MIX_SILENCE_MB;
        return;
    }
    Level = MixCrossfade(shape, CornerPosition(c0, Distance), CornerPosition(c1, Distance), a);
}

// Depth is stored in 16 bits; values up to 10000 are taken as they are and larger ones as
// negative, so 0xFC18 (64536) becomes -1000.
void QRVEvtMixCtl::Init(const MixEvtRecord &record)
{
    Record = record;
    const int32_t d = (int32_t)(record.Depth & 0xFFFF);
    Depth = d > 10000 ? d - 65536 : d;
}

// Steps an envelope whose Value falls from unity (no effect) to 0 (full Depth) and back. Bits
// 24..27 of the record id pick its course: type 0 is attack and release, type 1 puts a timed hold
// between them, and type 2 stays at full depth for as long as the trigger is nonzero. Types 0 and
// 1 run to their end once started, whatever the trigger does.
void QRVEvtMixCtl::Update(float dt)
{
    const int32_t trigger = Trigger != nullptr ? *Trigger : 0;
    // A clock of exactly 0 doubles as the idle mark, so an event sleeps here until its trigger
    // becomes nonzero. This is also where Hold is dropped.
    if (TimeMs == 0.0f && trigger == 0)
    {
        Hold = false;
        Level = 0;
        return;
    }
    TimeMs += dt * 1000.0f;
    // The leading :: reaches the helper function; a plain TimeMs in this method is the member
    // clock in milliseconds.
    const float attack = ::TimeMs(Record.Attack);
    const float hold = ::TimeMs(Record.Hold);
    const float release = ::TimeMs(Record.Release);
    const int type = (int)((Record.Id >> 24) & 0xF);
    int shape = -1;
    float x = 0.0f;
    // Zeroing the clock puts the event back to idle; if the trigger is still set, the next update
    // starts a new run.
    auto ended = [this] {
        TimeMs = 0.0f;
        ReleaseStarted = false;
        Value = MIX_UNITY;
    };
    auto releasing = [&](float into) {
        // A release of zero length fails this test for any elapsed time, so the division below is
        // not reached; the attack branches are guarded in the same way. For a release of 500 ms,
        // 125 ms in gives x = 0.75 of unity.
        if (into < release)
        {
            x = (float)MIX_UNITY - into / release * (float)MIX_UNITY;
            shape = TimeShape(Record.Release);
            return true;
        }
        return false;
    };
    if (type == 0 || type == 1)
    {
        // Type 0 has no hold, so its release begins as soon as the attack time is over.
        const float holdMs = type == 1 ? hold : 0.0f;
        if (TimeMs < attack)
        {
            x = TimeMs / attack * (float)MIX_UNITY;
            shape = TimeShape(Record.Attack);
        }
        else if (TimeMs - attack < holdMs)
            Value = 0;
        else if (!releasing(TimeMs - attack - holdMs))
            ended();
    }
    else if (type == 2)
    {
        if (TimeMs < attack)
        {
            // The trigger dropped before the attack was complete. The clock jumps to the attack's
            // end, and the level reached so far is kept in HoldLevel, so the release fades from
            // there and does not first jump to Depth.
            if (trigger == 0)
            {
                TimeMs = attack;
                Value = 0;
                Hold = true;
                HoldLevel = Level;
            }
            else
            {
                x = TimeMs / attack * (float)MIX_UNITY;
                shape = TimeShape(Record.Attack);
            }
        }
        else if (trigger != 0)
        {
            // Triggered again during a release: the attack restarts, with HoldLevel as its
            // starting point, so the level climbs on from where the release had brought it.
            if (trigger == 1 && ReleaseStarted)
            {
                TimeMs = 0.0f;
                ReleaseStarted = false;
                Hold = true;
                HoldLevel = Level;
                Value = MIX_UNITY;
            }
            else
            {
                // Pinning the clock at the end of the attack keeps it from growing while the
                // trigger is held.
                TimeMs = attack;
                Value = 0;
            }
        }
        else
        {
            // The start time is taken on the first update without a trigger, so the release is
            // measured from that moment and begins at full x.
            if (!ReleaseStarted)
            {
                ReleaseStartMs = TimeMs;
                ReleaseStarted = true;
            }
            if (!releasing(TimeMs - ReleaseStartMs)) ended();
        }
    }
    else
    {
        Level = 0;
        return;
    }
    // Only a running attack or release sets shape. The other stages leave it at -1 and have
    // already written Value, which must not be overwritten here.
    if (shape >= 0)
    {
        const int32_t xi = Clamp15((int32_t)x);
        const int32_t c = MixCurve(shape, xi, false);
        Value = Depth < 0 ? c : MIX_UNITY - c;
    }
    // Turns Value round into a fraction: 0 gives nearly 1, unity gives 0.
    const float s = (float)(32767 - Value) / 32768.0f;
    float level;
    // Without Hold the level moves between 0 and Depth. With it, a set trigger moves from
    // HoldLevel to Depth and a clear one from HoldLevel to 0. For HoldLevel -400, Depth -1000 and
    // s near 0.5, a set trigger gives about -700.
    if (!Hold) level = s * (float)Depth;
    else if (trigger != 0) level = (float)HoldLevel + s * (float)(Depth - HoldLevel);
    else level = s * (float)HoldLevel;
    // The input scales the finished envelope, so an input of 0 removes the event's effect without
    // stopping its clock.
    const int32_t input = Clamp15(Input != nullptr ? *Input : MIX_UNITY);
    Level = (int32_t)(level * (float)input / 32767.0f);
}

// Serves master channels as well. The sum is 64 bits wide so that many inputs cannot overflow it
// before the limits apply, and Lower is tested last, so it wins if the limits cross. Mute replaces
// the level after the sum, leaving the inputs untouched.
void SubChannel::Update(bool mute)
{
    int64_t sum = BaseLevel;
    for (int i = 0; i < InputCount; i++)
        sum += *Inputs[i];
    if (sum > Upper) sum = Upper;
    if (sum < Lower) sum = Lower;
    Level = mute ? MIX_SILENCE_MB : (int32_t)sum;
}

// Turns the channel's level into one packed word per connection entry. It needs the Level from
// this frame's Update, and does nothing while Bind has found no object for the channel.
void MasterChannel::WriteOutputs(const uint8_t *data)
{
    if (!HasOutputs || ConnectionOffset < 0) return;
    const int count = (int)(MixWord(data, ConnectionOffset) & 0xF);
    for (int e = 0; e < count; e++)
    {
        const uint32_t entry = MixWord(data, ConnectionOffset + 4 + 4 * e);
        // The low half of an entry is a signed trim added to the channel level, so one channel can
        // feed several outputs at different strengths.
        int32_t c = (int32_t)(int16_t)(entry & 0xFFFF) + Level;
        uint32_t pan = 0;
        if (Count3D > 0)
        {
            const int k = (int)((entry >> 20) & 0xF);
            // An entry that names a 3D control beyond those connected falls back to the first,
            // which the Count3D test guarantees to exist.
            const QRV3DMixCtl *control = Connections3D[k < Count3D ? k : 0];
            c += control->Level;
            pan = (uint32_t)control->Angle & 0xFFFF;
        }
        // Anything below silence becomes exactly 0 and anything above 0 is held at unity, so the
        // gain stays clear of the pan in the upper half.
        const uint32_t gain = c < MIX_SILENCE_MB ? 0 : (c <= 0 ? (uint32_t)MixDbToLinear(c) : (uint32_t)MIX_UNITY);
        // Gain goes in the low half and pan in the high half: gain 0x4000 with pan 0x9000 is
        // stored as 0x90004000.
        Outputs[(entry >> 24) & 0xF] = gain | (pan << 16);
    }
}

// ---------------------------------------------------------------------------
// The map

namespace
{

// The input slots a channel needs: its own type's ids once, another type's
// once per live instance of that type; 3D control ids as 3D connections.
void CountChannelInputs(const uint8_t *data, int32_t idsAt, int count, int type, const int32_t *instances,
                        int *fixed, int *connections)
{
    *fixed = 0;
    *connections = 0;
    for (int k = 0; k < count; k++)
    {
        // These tests mirror ConnectChannel and must change along with it. An id of another type
        // with three live instances reserves three slots. Ids that later resolve to nothing are
        // counted too, so a capacity can exceed what is used.
        const uint32_t id = MixWord(data, idsAt + 4 * k);
        if (Is3D(id)) (*connections)++;
        else if (!IsLevelSource(id)) continue;
        else if (RefType(id) == type) (*fixed)++;
        else if (RefType(id) < MIX_MAP_TYPES) *fixed += instances[RefType(id)];
    }
}

struct TemplateNeeds
{
    int Inputs = 0;
    int Connections = 0;
};

// Adds up the pointer slots that the channels of one instance need. Entries vary in length, so the
// walk steps by a header of 8 bytes for sub channels or 12 for master channels, plus four bytes
// per input id.
TemplateNeeds ChannelNeeds(const uint8_t *data, const MixTemplateInfo &t, int type, const int32_t *instances)
{
    TemplateNeeds n;
    int32_t at = t.SubEntries;
    for (int s = 0; s < t.SubCount; s++)
    {
        const int k = (int)((MixWord(data, at) >> 16) & 0xFF);
        int fixed, connections;
        CountChannelInputs(data, at + 8, k, type, instances, &fixed, &connections);
        n.Inputs += fixed;
        n.Connections += connections;
        at += 8 + 4 * k;
    }
    at = t.MasterEntries;
    for (int m = 0; m < t.MasterCount; m++)
    {
        const int k = (int)((MixWord(data, at) >> 16) & 0xFF);
        int fixed, connections;
        CountChannelInputs(data, at + 12, k, type, instances, &fixed, &connections);
        n.Inputs += fixed;
        n.Connections += connections;
        at += 12 + 4 * k;
    }
    return n;
}

} // namespace

DynMixMap::~DynMixMap()
{
    Destroy();
}

// Returns null for a type or instance that does not exist; LevelIn accepts that null, so callers
// can chain the two.
MixMapProc *DynMixMap::SetOf(int type, int instance) const
{
    if (type < 0 || type >= MIX_MAP_TYPES || Sets[type] == nullptr) return nullptr;
    if (instance < 0 || instance >= InstanceCounts[type]) return nullptr;
    return Sets[type][instance];
}

// Hands out the next run of the single pointer array; runs are not freed one by one. There is no
// bounds check here, so the pointer total in Build has to cover each call.
template <class T> static T **Carve(DynMixMap *m, int count)
{
    if (count <= 0) return nullptr;
    void **base = (void **)m->Arrays + m->ArrayUsed;
    m->ArrayUsed += count;
    return (T **)base;
}

// Counts, allocates, fills, then binds. The image is not copied, so data must stay valid until
// Destroy. On failure the reason is in why and the map is empty again.
bool DynMixMap::Build(const uint8_t *data, size_t size, const MixMapInfo &info, const MixObjectSource &source,
                      char *why, size_t whySize)
{
    // Has to come before the members are replaced, since Unbind looks the old objects up through
    // the old Source.
    Destroy();
    Data = data;
    Size = size;
    Info = info;
    Source = source;
    int counts[7] = {};
    int pointers = 0;
    for (int t = 0; t < MIX_MAP_TYPES; t++)
    {
        const MixTemplateInfo &tpl = Info.Templates[t];
        int q = tpl.Offset >= 0 && Source.InstanceCount != nullptr ? Source.InstanceCount(t) : 0;
        // A state's number fills five bits of a handle.
        InstanceCounts[t] = q < 0 ? 0 : (q > 32 ? 32 : q);
    }
    // A separate loop, because the needs of one type depend on the instance counts of the others,
    // which must all be known first.
    for (int t = 0; t < MIX_MAP_TYPES; t++)
    {
        const MixTemplateInfo &tpl = Info.Templates[t];
        const int q = InstanceCounts[t];
        if (q == 0) continue;
        const TemplateNeeds needs = ChannelNeeds(Data, tpl, t, InstanceCounts);
        counts[POOL_CTL] += q * tpl.CtlCount;
        counts[POOL_PROC] += q * tpl.CtlCount;
        counts[POOL_3D] += q * tpl.Count3D;
        counts[POOL_SUB] += q * tpl.SubCount;
        counts[POOL_MASTER] += q * tpl.MasterCount;
        counts[POOL_SET] += q;
        counts[POOL_EVT] += q * tpl.EvtCount;
        // The 1 is the entry in Sets, and controls count twice, for Ctls and Procs. Two instances
        // with three controls and one sub channel of four inputs need 2 * (1 + 6 + 1 + 4) = 24
        // pointers.
        pointers += q * (1 + 2 * tpl.CtlCount + tpl.Count3D + tpl.SubCount + tpl.MasterCount + tpl.EvtCount +
                         needs.Inputs + needs.Connections);
    }
    for (int p = 0; p < 7; p++)
    {
        if (counts[p] == 0) continue;
        // Slot sizes are rounded up to a multiple of 8, so 44 bytes count as 48. The room is
        // checked together with the slack before the pool is made.
        const int bytes = 72 + counts[p] * ((kPoolSlotSizes[p] + 7) & ~7);
        if (bLargestMalloc(AUDIO_MEMORY_POOL) < bytes + AUDIO_MEMORY_SLACK ||
            (Pools[p] = bNewSlotPool(kPoolSlotSizes[p], counts[p], kPoolNames[p], AUDIO_MEMORY_POOL)) == nullptr)
        {
            std::snprintf(why, whySize, "the audio pool cannot hold %d slots of \"%s\"", counts[p], kPoolNames[p]);
            Destroy();
            return false;
        }
    }
    if (pointers > 0)
    {
        Arrays = AudioPoolAllocNamed(pointers * (int)sizeof(void *), "DynMix Ctl Array");
        if (Arrays == nullptr)
        {
            std::snprintf(why, whySize, "the audio pool cannot hold %d channel pointers", pointers);
            Destroy();
            return false;
        }
        std::memset(Arrays, 0, (size_t)pointers * sizeof(void *));
        ArraySlots = pointers;
    }
    for (int t = 0; t < MIX_MAP_TYPES; t++)
    {
        const MixTemplateInfo &tpl = Info.Templates[t];
        const int q = InstanceCounts[t];
        if (q == 0) continue;
        Sets[t] = Carve<MixMapProc>(this, q);
        // Instance 0 is filled first: it is the parent of the others, and they search its controls
        // for processors to share.
        for (int j = 0; j < q; j++)
        {
            MixMapProc *set = Make<MixMapProc>(Pools[POOL_SET]);
            Sets[t][j] = set;
            set->Type = t;
            set->Instance = j;
            // The instance number in the place where handles carry it, ready to be ORed in:
            // instance 3 gives 0x1800.
            set->SetNumber = (uint32_t)j << 11;
            set->Parent = j > 0 ? Sets[t][0] : nullptr;
            set->Template = &tpl;
            set->Ctls = Carve<QRVMixCtl>(this, tpl.CtlCount);
            set->Procs = Carve<QRVMixDataProc>(this, tpl.CtlCount);
            for (int c = 0; c < tpl.CtlCount; c++)
            {
                const int32_t at = tpl.CtlRecords + c * (int32_t)sizeof(MixCtlRecord);
                QRVMixCtl *ctl = Make<QRVMixCtl>(Pools[POOL_CTL]);
                ctl->Init(MixWord(Data, at), MixWord(Data, at + 4), MixWord(Data, at + 8));
                set->Ctls[set->CtlCount++] = ctl;
                // The leading controls share the processor of the parent chain's control of the same id.
                if (c < tpl.SharedCount && set->Parent != nullptr)
                    for (int k = 0; k < set->Parent->CtlCount && ctl->Proc == nullptr; k++)
                        if (set->Parent->Ctls[k]->Proc != nullptr && set->Parent->Ctls[k]->Proc->Config == ctl->RecordId)
                            ctl->Proc = set->Parent->Ctls[k]->Proc;
                // Reached by unshared controls, by those of instance 0, and by shared ones with no
                // match in the parent. OwnsProc marks the one control whose input Bind passes to
                // the processor.
                if (ctl->Proc == nullptr)
                {
                    QRVMixDataProc *proc = Make<QRVMixDataProc>(Pools[POOL_PROC]);
                    proc->Config = ctl->RecordId;
                    proc->Shape = (int32_t)((ctl->RecordId >> 24) & 0x1F);
                    ctl->Proc = proc;
                    ctl->OwnsProc = true;
                    set->Procs[set->ProcCount++] = proc;
                }
            }
            set->Ctl3D = Carve<QRV3DMixCtl>(this, tpl.Count3D);
            int32_t at = tpl.Entries3D;
            for (int e = 0; e < tpl.Count3D; e++)
            {
                QRV3DMixCtl *control = Make<QRV3DMixCtl>(Pools[POOL_3D]);
                control->Header = MixWord(Data, at);
                control->FirstRecord = at + 4;
                control->RecordCount = (int32_t)((control->Header >> 24) & 0xF);
                // Record 0 stands in until the first update picks one by listener mode.
                control->Select(Data, 0);
                set->Ctl3D[set->Count3D++] = control;
                at += 4 + control->RecordCount * (int32_t)sizeof(Mix3DQuadrantRecord);
            }
            set->Evts = Carve<QRVEvtMixCtl>(this, tpl.EvtCount);
            for (int e = 0; e < tpl.EvtCount; e++)
            {
                MixEvtRecord r;
                std::memcpy(&r, Data + tpl.EvtRecords + e * (int32_t)sizeof(MixEvtRecord), sizeof(r));
                QRVEvtMixCtl *control = Make<QRVEvtMixCtl>(Pools[POOL_EVT]);
                control->Init(r);
                set->Evts[set->EvtCount++] = control;
            }
            set->Subs = Carve<SubChannel>(this, tpl.SubCount);
            at = tpl.SubEntries;
            for (int s = 0; s < tpl.SubCount; s++)
            {
                SubChannel *sub = Make<SubChannel>(Pools[POOL_SUB]);
                sub->Id = MixWord(Data, at);
                const uint32_t level = MixWord(Data, at + 4);
                // Upper is an unsigned 15-bit value, Lower a signed 16-bit one: 0x0258F060 gives
                // 600 and -4000.
                sub->Upper = (int32_t)((level >> 16) & 0x7FFF);
                sub->Lower = (int32_t)(int16_t)(level & 0xFFFF);
                sub->InputIdsOffset = at + 8;
                sub->InputIdCount = (int32_t)((sub->Id >> 16) & 0xFF);
                CountChannelInputs(Data, sub->InputIdsOffset, sub->InputIdCount, t, InstanceCounts, &sub->InputCapacity,
                                   &sub->Capacity3D);
                sub->Inputs = Carve<const int32_t>(this, sub->InputCapacity);
                sub->Connections3D = Carve<QRV3DMixCtl>(this, sub->Capacity3D);
                set->Subs[set->SubCount++] = sub;
                at += 8 + 4 * sub->InputIdCount;
            }
            set->Masters = Carve<MasterChannel>(this, tpl.MasterCount);
            at = tpl.MasterEntries;
            // Connection lists lie back to back in master order, each as long as its own count, so
            // the offset moves on with each master. A negative offset means the template has none.
            int32_t connection = tpl.Connections;
            for (int m = 0; m < tpl.MasterCount; m++)
            {
                MasterChannel *master = Make<MasterChannel>(Pools[POOL_MASTER]);
                master->Id = MixWord(Data, at);
                const int32_t u = (int32_t)(MixWord(Data, at + 4) >> 16);
                // A word with u = 600 gives a base of -600 and limits of -10600 and 600.
                master->BaseLevel = -u;
                master->Lower = -u - 10000;
                master->Upper = u;
                master->OutputId = MixWord(Data, at + 8);
                master->InputIdsOffset = at + 12;
                master->InputIdCount = (int32_t)((master->Id >> 16) & 0xFF);
                CountChannelInputs(Data, master->InputIdsOffset, master->InputIdCount, t, InstanceCounts,
                                   &master->InputCapacity, &master->Capacity3D);
                master->Inputs = Carve<const int32_t>(this, master->InputCapacity);
                master->Connections3D = Carve<QRV3DMixCtl>(this, master->Capacity3D);
                if (connection >= 0)
                {
                    master->ConnectionOffset = connection;
                    connection += 4 + 4 * (int32_t)(MixWord(Data, connection) & 0xF);
                }
                set->Masters[set->MasterCount++] = master;
                at += 12 + 4 * master->InputIdCount;
            }
        }
    }
    // Binding waits until each set exists, because ids may point into sets of other types and
    // instances.
    Bind();
    return true;
}

// The set an id of the set's own type names: its bits 20..23 pick the
// topmost set of the parent chain (0), the direct parent (2) or the set itself.
static MixMapProc *SelectedSet(MixMapProc *set, uint32_t id)
{
    // Build makes instance 0 the parent of each other instance, so for those both 0 and 2 lead to
    // instance 0, while instance 0 itself is returned for any selector.
    const int selector = (int)((id >> 20) & 0xF);
    if (selector == 0)
    {
        while (set->Parent != nullptr)
            set = set->Parent;
        return set;
    }
    if (selector == 2 && set->Parent != nullptr) return set->Parent;
    return set;
}

// The level word of a control or channel of a set, or null.
static int32_t *LevelIn(MixMapProc *set, uint32_t id)
{
    if (set == nullptr) return nullptr;
    // Controls are found by position, from the low byte; channels are found by comparing the low
    // 16 bits of their ids. Kind 2 tries master channels and then sub channels, kind 3 sub
    // channels alone.
    const int index = (int)(id & 0xFF);
    const uint32_t key = id & 0xFFFF;
    switch (Kind(id))
    {
    case 0x0:
    case 0x1: return index < set->CtlCount ? &set->Ctls[index]->Level : nullptr;
    case 0x8:
    case 0x9: return index < set->Count3D ? &set->Ctl3D[index]->Level : nullptr;
    case 0xB: return index < set->EvtCount ? &set->Evts[index]->Level : nullptr;
    case 0x2:
        for (int m = 0; m < set->MasterCount; m++)
            if ((set->Masters[m]->Id & 0xFFFF) == key) return &set->Masters[m]->Level;
        [[fallthrough]];
    case 0x3:
        for (int s = 0; s < set->SubCount; s++)
            if ((set->Subs[s]->Id & 0xFFFF) == key) return &set->Subs[s]->Level;
        return nullptr;
    default: return nullptr;
    }
}

// A control's input: an object's or controller's output value, or a level;
// null when nothing answers.
static const int32_t *ResolveInput(const DynMixMap *map, MixMapProc *set, uint32_t id)
{
    const int kind = Kind(id);
    if (kind == 0x4 || kind == 0x5)
    {
        // The mask clears bits 24..28, which folds kind 5 into kind 4 and makes room for nothing
        // but the set number to be added: 0x45030002 in instance 1 becomes 0x40030802, read at
        // Outputs[2].
        SndBase *o = map->Source.FindObject != nullptr ? map->Source.FindObject((id & 0xE0FFFFFFu) | set->SetNumber) : nullptr;
        return o != nullptr ? &o->Outputs[id & 0xF] : nullptr;
    }
    if (kind == 0x6 || kind == 0x7)
    {
        // Here the low four bits are cleared as well, as they only choose the output: 0x62010013
        // in instance 1 looks up 0x60010810 and reads Outputs[3].
        SndBase *c = map->Source.FindController != nullptr ? map->Source.FindController((id & 0xE0FFFFF0u) | set->SetNumber)
                                                           : nullptr;
        return c != nullptr ? &c->Outputs[id & 0xF] : nullptr;
    }
    if (!IsLevelSource(id)) return nullptr;
    if (Is3D(id) || RefType(id) == set->Type) return LevelIn(SelectedSet(set, id), id);
    // A control has a single input, so another type is represented by its instance 0; a channel,
    // in contrast, takes one from each instance.
    return LevelIn(map->SetOf(RefType(id), 0), id);
}

static void ConnectChannel(const DynMixMap *map, MixMapProc *set, SubChannel *channel)
{
    // Starting again from zero lets a channel be connected anew without its lists growing past
    // their capacity.
    channel->InputCount = 0;
    channel->Count3D = 0;
    for (int k = 0; k < channel->InputIdCount; k++)
    {
        const uint32_t id = MixWord(map->Data, channel->InputIdsOffset + 4 * k);
        if (Is3D(id))
        {
            // 3D controls come from the channel's own set and stay out of the summed inputs;
            // WriteOutputs adds their level per entry, along with their pan.
            const int index = (int)(id & 0xFF);
            if (index < set->Count3D && channel->Count3D < channel->Capacity3D)
                channel->Connections3D[channel->Count3D++] = set->Ctl3D[index];
            continue;
        }
        if (!IsLevelSource(id)) continue;
        const int type = RefType(id);
        if (type == set->Type)
        {
            const int32_t *level = LevelIn(SelectedSet(set, id), id);
            if (level != nullptr && channel->InputCount < channel->InputCapacity)
                channel->Inputs[channel->InputCount++] = level;
            continue;
        }
        // One input per live instance of another type; none when it has none.
        if (type >= MIX_MAP_TYPES) continue;
        for (int j = 0; j < map->InstanceCounts[type]; j++)
        {
            const int32_t *level = LevelIn(map->SetOf(type, j), id);
            if (level != nullptr && channel->InputCount < channel->InputCapacity)
                channel->Inputs[channel->InputCount++] = level;
        }
    }
    Trace("Connect Mix Channel  %x\n", channel->Id);
}

// Replaces ids by the addresses of live values, so updates need no lookups. MissingObjects ends up
// as the number of master channels whose sound object was not found.
void DynMixMap::Bind()
{
    MissingObjects = 0;
    for (int t = 0; t < MIX_MAP_TYPES; t++)
        for (int j = 0; j < InstanceCounts[t]; j++)
        {
            MixMapProc *set = Sets[t][j];
            for (int c = 0; c < set->CtlCount; c++)
            {
                QRVMixCtl *ctl = set->Ctls[c];
                const int32_t *input = ResolveInput(this, set, ctl->InputId);
                // A 3D id acts as a gain on the control, not as the input of its curve, so Input
                // is set to unity. If it resolves to nothing, Gain is null, which the control's
                // Update reads as unity.
                if (Is3D(ctl->InputId))
                {
                    ctl->Gain = input;
                    ctl->GainIsLevel = input != nullptr;
                    ctl->Input = &kUnity;
                }
                else
                {
                    ctl->Input = input != nullptr ? input : &kUnity;
                    ctl->Gain = &kUnity;
                    ctl->GainIsLevel = false;
                }
                // Only the owner feeds a processor; otherwise each child instance would replace
                // the parent's input with its own.
                if (ctl->OwnsProc) ctl->Proc->Input = ctl->Input;
            }
            for (int e = 0; e < set->Count3D; e++)
            {
                QRV3DMixCtl *control = set->Ctl3D[e];
                // Builds a controller handle from bits 4..23 of the header: 0x02010010 in instance
                // 2 gives 0x60011010.
                const uint32_t handle = 0x60000000u | (control->Header & 0x00FFFFF0u) | set->SetNumber;
                control->Positional = Source.FindController != nullptr ? Source.FindController(handle) : nullptr;
                Trace("3dLookupID = %x  SFXOBJOUT ID %x \n", handle, (int32_t)control->Header);
                control->Feed();
            }
            for (int e = 0; e < set->EvtCount; e++)
            {
                QRVEvtMixCtl *control = set->Evts[e];
                const int32_t *input = ResolveInput(this, set, control->Record.InputId);
                control->Input = input != nullptr ? input : &kUnity;
                // Left null when unresolved, unlike Input: a null trigger reads as 0, so the event
                // stays idle.
                control->Trigger = ResolveInput(this, set, control->Record.TriggerId);
            }
        }
    for (int t = 0; t < MIX_MAP_TYPES; t++)
        for (int j = 0; j < InstanceCounts[t]; j++)
        {
            MixMapProc *set = Sets[t][j];
            for (int s = 0; s < set->SubCount; s++)
            {
                ConnectChannel(this, set, set->Subs[s]);
                Trace("SUB CH ID = %x, dBUP = %d, dbDown = %d \n", set->Subs[s]->Id, set->Subs[s]->Upper,
                      set->Subs[s]->Lower);
            }
            for (int m = 0; m < set->MasterCount; m++)
            {
                MasterChannel *master = set->Masters[m];
                ConnectChannel(this, set, master);
                Trace("MASTER CH ID = %x, OutID = %x, dBUP = %d \n", master->Id, (int32_t)master->OutputId, master->Upper);
                master->HasOutputs = false;
                const uint32_t handle = (master->OutputId & 0xE0FFFFFFu) | set->SetNumber;
                SndBase *found = Source.FindObject != nullptr ? Source.FindObject(handle) : nullptr;
                // The range test guards the static_cast below, which does no checking of its own:
                // only handles of this range are treated as SFXObj.
                if (found == nullptr || handle < 0x40000000u || handle >= 0x60000000u)
                {
                    MissingObjects++;
                    Trace("Cannot Find OBJECT %x, Index Number %d\n", handle, m);
                    continue;
                }
                SFXObj *object = static_cast<SFXObj *>(found);
                if (master->ConnectionOffset >= 0)
                {
                    const int count = (int)(MixWord(Data, master->ConnectionOffset) & 0xF);
                    for (int e = 0; e < count; e++)
                    {
                        const uint32_t entry = MixWord(Data, master->ConnectionOffset + 4 + 4 * e);
                        // Bits 16..19 choose the object's slot and bits 24..27 this channel's
                        // output word. The object then holds a pointer into the channel, which
                        // Unbind must clear before the channel is released.
                        object->MixOutputs[(entry >> 16) & 0xF] = &master->Outputs[(entry >> 24) & 0xF];
                    }
                }
                // With 3D connections the object gets a base of 0; otherwise it gets the channel's
                // own base level.
                object->MixBase = master->Count3D > 0 ? 0 : master->BaseLevel;
                master->HasOutputs = true;
            }
        }
}

void DynMixMap::Unbind()
{
    // Destroy also runs after a build that stopped once the instances were counted but before Sets
    // was filled, hence the null test in the inner loop.
    for (int t = 0; t < MIX_MAP_TYPES; t++)
        for (int j = 0; j < InstanceCounts[t] && Sets[t] != nullptr; j++)
        {
            MixMapProc *set = Sets[t][j];
            for (int m = 0; m < set->MasterCount; m++)
            {
                MasterChannel *master = set->Masters[m];
                if (!master->HasOutputs) continue;
                master->HasOutputs = false;
                // Objects may have gone since the bind: only those still found are touched.
                const uint32_t handle = (master->OutputId & 0xE0FFFFFFu) | set->SetNumber;
                SndBase *found = Source.FindObject != nullptr ? Source.FindObject(handle) : nullptr;
                if (found == nullptr) continue;
                SFXObj *object = static_cast<SFXObj *>(found);
                // Only pointers into this channel's own array are cleared, so a slot that has
                // since been pointed elsewhere is left alone.
                for (const uint32_t *&output : object->MixOutputs)
                    if (output >= master->Outputs && output < master->Outputs + MIX_MASTER_OUTPUTS) output = nullptr;
            }
        }
}

// Within a set each stage comes after the ones it mostly reads, ending with masters that sum sub
// channels. Instance 0 runs before its children, so shared processors are fresh when they read
// them. A level that is updated later in the walk, such as a 3D gain on a control of the same set,
// is read with its value from the previous update.
void DynMixMap::Update(float dt)
{
    ListenerMode = gListeners[0].Environment;
    const bool mute = Mute != 0;
    for (int t = 0; t < MIX_MAP_TYPES; t++)
        for (int j = 0; j < InstanceCounts[t]; j++)
        {
            MixMapProc *set = Sets[t][j];
            for (int i = 0; i < set->ProcCount; i++)
                set->Procs[i]->Update();
            for (int i = 0; i < set->CtlCount; i++)
                set->Ctls[i]->Update();
            for (int i = 0; i < set->Count3D; i++)
                set->Ctl3D[i]->Update(Data, ListenerMode);
            for (int i = 0; i < set->EvtCount; i++)
                set->Evts[i]->Update(dt);
            for (int i = 0; i < set->SubCount; i++)
                set->Subs[i]->Update(mute);
            for (int i = 0; i < set->MasterCount; i++)
            {
                set->Masters[i]->Update(mute);
                set->Masters[i]->WriteOutputs(Data);
            }
        }
}

// Objects are unbound first, while the output arrays still exist. Slots go back before their pools
// are deleted, and the pointer array goes last because the sets' lists lie in it. Calling it on an
// empty map is allowed.
void DynMixMap::Destroy()
{
    Unbind();
    for (int t = 0; t < MIX_MAP_TYPES; t++)
    {
        for (int j = 0; j < InstanceCounts[t] && Sets[t] != nullptr; j++)
        {
            MixMapProc *set = Sets[t][j];
            if (set == nullptr) continue;
            // Procs lists just the processors created for this set, so one shared by several
            // instances is released once.
            for (int i = 0; i < set->ProcCount; i++)
                Release(Pools[POOL_PROC], set->Procs[i]);
            for (int i = 0; i < set->CtlCount; i++)
                Release(Pools[POOL_CTL], set->Ctls[i]);
            for (int i = 0; i < set->Count3D; i++)
                Release(Pools[POOL_3D], set->Ctl3D[i]);
            for (int i = 0; i < set->EvtCount; i++)
                Release(Pools[POOL_EVT], set->Evts[i]);
            for (int i = 0; i < set->SubCount; i++)
                Release(Pools[POOL_SUB], set->Subs[i]);
            for (int i = 0; i < set->MasterCount; i++)
                Release(Pools[POOL_MASTER], set->Masters[i]);
            Release(Pools[POOL_SET], set);
        }
        Sets[t] = nullptr;
        InstanceCounts[t] = 0;
    }
    for (SlotPool *&pool : Pools)
    {
        if (pool != nullptr) bDeleteSlotPool(pool);
        pool = nullptr;
    }
    AudioPoolFree(Arrays);
    Arrays = nullptr;
    ArraySlots = 0;
    ArrayUsed = 0;
    Data = nullptr;
    Size = 0;
}

// ---------------------------------------------------------------------------
// The mixer

DynMixer::~DynMixer()
{
    Unload();
}

// Keeps the reason in Why, reports it and drops whatever was loaded. It returns false so that a
// failing load can return its result directly.
bool DynMixer::Refuse(const char *name, const char *why)
{
    std::snprintf(Why, sizeof(Why), "%s: %s", name != nullptr ? name : "mix map", why);
    SysPrint(PRINT_CH_ALERT, "Mix map refused: %s\n", Why);
    Unload();
    return false;
}

bool DynMixer::TakeMap(const char *name)
{
    MixMapInfo info;
    char why[MIX_MAP_WHY_SIZE] = {};
    // The check has to pass before Build, which follows the offsets in info without testing them
    // against the size again.
    if (!MixMapCheck(Buffer, (size_t)BufferSize, &info, why, sizeof(why))) return Refuse(name, why);
    Map = AudioNew<DynMixMap>();
    if (Map == nullptr) return Refuse(name, "the audio pool cannot hold the map");
    if (!Map->Build(Buffer, (size_t)BufferSize, info, Source, why, sizeof(why))) return Refuse(name, why);
    Why[0] = 0;
    return true;
}

// Works on its own copy, so the caller may free the bytes after the call. The map is ready on
// return, unlike with LoadMap.
bool DynMixer::LoadMapImage(const void *bytes, int size, const char *name)
{
    Unload();
    if (bytes == nullptr || size <= 0) return Refuse(name, "an empty image");
    Buffer = (uint8_t *)AudioPoolAllocNamed(size, "Main Dyn MixMap");
    if (Buffer == nullptr) return Refuse(name, "the audio pool cannot hold the file");
    BufferSize = size;
    std::memcpy(Buffer, bytes, (size_t)size);
    return TakeMap(name);
}

// Completes the oldest entry in Reads, so it relies on reads finishing in the order they were
// queued. The entry is copied out before the others move down over it.
static void OnMixMapRead(void *argument, int failed)
{
    DynMixer *mixer = (DynMixer *)argument;
    if (mixer->ReadCount == 0) return;
    const DynMixer::Read read = mixer->Reads[0];
    for (int i = 1; i < mixer->ReadCount; i++)
        mixer->Reads[i - 1] = mixer->Reads[i];
    mixer->ReadCount--;
    if (read.Orphaned != 0)
    {
        AudioPoolFree(read.Buffer);
        return;
    }
    // Must be cleared before Refuse: while Loading is set, Unload leaves the buffer to a pending
    // read, and this one is already over.
    mixer->Loading = 0;
    if (failed != 0)
    {
        mixer->Refuse(kMixMapFiles[read.Index], "the file could not be read");
        return;
    }
    mixer->TakeMap(kMixMapFiles[read.Index]);
}

// True means the read was queued, not that a map is present; until OnMixMapRead has built one,
// Update does nothing.
bool DynMixer::LoadMap(int index)
{
    Unload();
    if (index < 0 || index >= MIX_MAP_FILES) return Refuse("mix map", "no map of that index");
    const char *name = kMixMapFiles[index];
    // Orphaned reads count too, since they hold their entry until they complete.
    if (ReadCount >= 4) return Refuse(name, "too many reads in flight");
    const int size = bFileSizeByName(name);
    if (size <= 0) return Refuse(name, "the file is missing or empty");
    Buffer = (uint8_t *)AudioPoolAllocNamed(size, "Main Dyn MixMap");
    if (Buffer == nullptr) return Refuse(name, "the audio pool cannot hold the file");
    BufferSize = size;
    Loading = 1;
    // The entry is in place before the request is handed over, so the callback finds it. If
    // queueing fails, it is the last entry and is taken off again.
    Reads[ReadCount++] = {Buffer, size, index, 0};
    if (AddQueuedFile(Buffer, name, 0, size, OnMixMapRead, this) == 0)
    {
        ReadCount--;
        Loading = 0;
        return Refuse(name, "the read could not be queued");
    }
    return true;
}

void DynMixer::Unload()
{
    // The map goes before the buffer because it points into the image.
    if (Map != nullptr)
    {
        AudioDelete(Map);
        Map = nullptr;
    }
    if (Loading != 0)
    {
        // The read still writes into the buffer: it is freed when the read completes.
        for (int i = 0; i < ReadCount; i++)
            if (Reads[i].Buffer == Buffer) Reads[i].Orphaned = 1;
        Loading = 0;
    }
    else
        AudioPoolFree(Buffer);
    // For a pending read the address lives on in its Reads entry, from which OnMixMapRead frees
    // it.
    Buffer = nullptr;
    BufferSize = 0;
}

// Outside race audio, or with audio turned off, it returns early and leaves the loaded map as it
// is.
void DynMixer::SelectRaceMap()
{
    if (AudioEnabledSetting == 0 || TheAudioManager == nullptr || TheAudioManager->RaceAudio == 0) return;
    const RaceParameters &race = TheRaceParameters;
    LoadMap(MixMapIndexForRace(race.IsDragRace(), race.IsSpecialRace(), race.IsDriftRace()));
}

void DynMixer::Update(float dt)
{
    if (Map == nullptr) return;
    // Copied on each update because a load creates a new map object, which would not know the
    // mixer's setting.
    Map->Mute = Mute;
    Map->Update(dt);
}

static DynMixer *sDynMixer;

DynMixer *GetDynMixer()
{
    // Created on first request, and only while audio is enabled, so the result can be null.
    if (sDynMixer == nullptr && AudioEnabledSetting != 0) sDynMixer = AudioNew<DynMixer>();
    return sDynMixer;
}

void DynMixerSelectRaceMap()
{
    if (DynMixer *m = GetDynMixer()) m->SelectRaceMap();
}

void DynMixerUnload()
{
    // Reads the pointer directly instead of calling GetDynMixer, so unloading does not create a
    // mixer; DynMixerUpdate does the same.
    if (sDynMixer != nullptr) sDynMixer->Unload();
}

void DynMixerUpdate(float dt)
{
    if (sDynMixer != nullptr) sDynMixer->Update(dt);
}

// After the early return the mixer remains in use, and a later call can destroy it once the reads
// are done. Deleting it unloads the map and buffer through its destructor.
void DynMixerDestroy()
{
    // A read in flight still calls back into the mixer: it is kept then.
    if (sDynMixer != nullptr && sDynMixer->ReadCount > 0) return;
    AudioDelete(sDynMixer);
    sDynMixer = nullptr;
}
