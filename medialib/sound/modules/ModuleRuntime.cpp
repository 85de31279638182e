// The runtime operations that code modules call, numbered 0 to 39, and the
// voice node tick (operation 27) through which their instances play patches.
#include "medialib/sound/modules/AudioModules.h"
#include "medialib/sound/modules/ModuleState.h"

#include "medialib/sound/SoundState.h"
#include "medialib/sound/voices/Banks.h"
#include "medialib/sound/voices/Voices.h"

#include <cmath>
#include <cstring>

namespace
{

// Assembles the word byte by byte, so it works at any alignment and on any host byte order. The
// shifts are done unsigned because moving a set bit into the sign of an int is not portable.
int32_t Le32(const uint8_t *p) { return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24); }
void PutLe32(uint8_t *p, int32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)((uint32_t)v >> (8 * i));
}

// Length of a control tick in milliseconds, the time step of the timer, envelope, delay,
// oscillator and glide. A period that is zero or negative falls back to 20, so the callers can
// divide by the result.
float PeriodMs()
{
    const float period = gSnd.Params.Settable.ControlPeriod;
    return period > 0.0f ? period : 20.0f;
}

// The block at an offset of the instance, when bytes of it lie inside.
uint8_t *Block(SndModuleInstance *i, uint32_t offset, uint32_t bytes)
{
    // The subtraction comes after the offset test, so neither side can wrap: with size 100, offset
    // 90 and bytes 20, 20 <= 10 fails and the answer is null. Writing offset + bytes <= size could
    // overflow for a large offset.
    const uint32_t size = SndInstanceSize(i);
    return offset <= size && bytes <= size - offset ? SndInstanceData(i) + offset : nullptr;
}

// Caps a count byte read from instance data at the capacity of the record's array, so that loops
// over Words, Percent or Triples stay inside it.
int Count(uint8_t count, int most) { return count < most ? count : most; }

// Reading consumes the flag: word 4 of the release block is zeroed, so a release is reported to
// one call only. Tick code that needs it twice must keep the answer.
int32_t Op0ReadRelease(SndModuleInstance *i, void *r)
{
    uint8_t *b = Block(i, ((SndOpBlock *)r)->Offset, SND_RELEASE_BLOCK);
    if (b == nullptr) return 0;
    const int32_t flag = Le32(b + 16);
    PutLe32(b + 16, 0);
    return flag;
}

int32_t Op1ReadWord5(SndModuleInstance *i, void *r)
{
    uint8_t *b = Block(i, ((SndOpBlock *)r)->Offset, 24);
    return b != nullptr ? Le32(b + 20) : 0;
}

int32_t Op2ReadVariable(SndModuleInstance *i, void *r)
{
    uint8_t *b = Block(i, ((SndOpBlock *)r)->Offset, SND_VARIABLE_BLOCK);
    return b != nullptr ? Le32(b + 24) : 0;
}

// Like operation 0, but for a lone word at the offset itself, so the block only needs four bytes.
int32_t Op3ReadClear(SndModuleInstance *i, void *r)
{
    uint8_t *b = Block(i, ((SndOpBlock *)r)->Offset, 4);
    if (b == nullptr) return 0;
    const int32_t v = Le32(b);
    PutLe32(b, 0);
    return v;
}

int32_t Op4Destroy(SndModuleInstance *i, void *)
{
    // Does nothing while the word at +12 of the instance's link block is zero. After
    // SndDestroyInstance the instance must not be used again, so a tick function should return as
    // soon as it gets 1.
    if (Le32(SndInstanceData(i) + i->Class->LinkOffset + 12) == 0) return 0;
    SndDestroyInstance(i);
    return 1;
}

// Triples are {low, high, value}. Each value is clamped and written back even when the call is
// disabled; with Enabled set, the clamped values go to the linked function as its parameter
// vector.
int32_t Op5ClampCall(SndModuleInstance *i, void *record)
{
    SndOpClampCall *r = (SndOpClampCall *)record;
    const int n = Count(r->Count, 8);
    int32_t vector[8];
    for (int k = 0; k < n; k++)
    {
        int32_t *t = r->Triples + 3 * k;
        t[2] = t[2] < t[0] ? t[0] : t[2] > t[1] ? t[1] : t[2];
        vector[k] = t[2];
    }
    if (r->Enabled) return CsisCall(SndModuleHandle(i, r->FunctionLink), vector);
    return 0;
}

// An input inside Low..High passes straight through and leaves Current alone. Otherwise Current
// moves by Step when enabled and wraps to the opposite end: with 1..4, Step 1 and Current 4, the
// next value is 1; with Step -1 and Current 1 it is 4.
int32_t Op6Stepper(SndModuleInstance *, void *record)
{
    SndOpStepper *r = (SndOpStepper *)record;
    if (r->Input >= r->Low && r->Input <= r->High) return r->Input;
    if (!r->Enabled) return r->Current;
    r->Current += r->Step;
    if (r->Current > r->High) r->Current = r->Low;
    else if (r->Current < r->Low) r->Current = r->High;
    return r->Current;
}

int32_t Op7Random(SndModuleInstance *, void *record)
{
    SndOpRandom *r = (SndOpRandom *)record;
    // Span is the number of possible values, so Minimum 10 and Span 5 give 10 to 14. A Span of
    // zero or less yields Minimum without drawing a random number. While disabled, the last draw
    // is repeated.
    if (r->Enabled) r->Last = (r->Span > 0 ? (int32_t)(SndRandom() % (uint32_t)r->Span) : 0) + r->Minimum;
    return r->Last;
}

// Draws table entries at random without repeats. Drawn holds one bit per entry used in this round,
// which is why the table is limited to 32 entries. The table lies in the instance's own data, and
// Width counts bytes here, unlike the bits of operation 15.
int32_t Op8Shuffle(SndModuleInstance *i, void *record)
{
    SndOpShuffle *r = (SndOpShuffle *)record;
    const int n = Count(r->Count, 32), width = r->Width == 2 ? 2 : 1;
    const uint8_t *table = Block(i, r->TableOffset, (uint32_t)(n * width));
    if (n == 0 || table == nullptr) return r->Base;
    // Shifting a 32-bit one by 32 is undefined, so the full mask is a case of its own.
    const uint32_t all = n == 32 ? 0xFFFFFFFFu : (1u << n) - 1;
    // A full round starts over before the draw, which keeps left at 1 or more for the modulo
    // below. The first entry of a new round may equal the last of the old one.
    if ((r->Drawn & all) == all) r->Drawn = 0;
    const int left = n - __builtin_popcount(r->Drawn & all);
    // pick counts undrawn entries only. With four entries, Drawn 0101 in binary and pick 1, entry
    // 0 is skipped, entry 1 uses up the count, entry 2 is skipped and entry 3 is chosen.
    int pick = (int)(SndRandom() % (uint32_t)left), entry = 0;
    for (; entry < n; entry++)
        if (!(r->Drawn >> entry & 1) && pick-- == 0) break;
    r->Drawn |= 1u << entry;
    const int value = width == 2 ? (int16_t)(table[2 * entry] | table[2 * entry + 1] << 8) : table[entry];
    return value + r->Base;
}

// Walks the running sum of the percentages until it passes a draw of 0 to 99. With 30, 50, 20 and
// a draw of 45 the sums are 30 and 80, so the answer is Base + 1. When the sum stays at or below
// the draw, the last entry is taken.
int32_t Op9Weighted(SndModuleInstance *, void *record)
{
    SndOpWeighted *r = (SndOpWeighted *)record;
    const int n = Count(r->Count, 32);
    const int draw = (int)(SndRandom() % 100);
    int sum = 0;
    for (int k = 0; k < n; k++)
    {
        sum += r->Percent[k];
        if (draw < sum) return k + r->Base;
    }
    return (n > 0 ? n - 1 : 0) + r->Base;
}

// Answers 1 once when the input enters A..B, then stays silent until the input has been seen in
// C..D. Keeping the ranges apart stops an input that hovers at one edge from firing on every tick.
// A call that fires never re-arms, even if the ranges overlap.
int32_t Op10Trigger(SndModuleInstance *, void *record)
{
    SndOpTrigger *r = (SndOpTrigger *)record;
    if (r->Armed && r->Input >= r->A && r->Input <= r->B)
    {
        r->Armed = 0;
        return 1;
    }
    if (!r->Armed && r->Input >= r->C && r->Input <= r->D) r->Armed = 1;
    return 0;
}

// Answers 1 on the single tick where Elapsed reaches Limit, then 0 until Reset is set. With a 20
// ms period and Limit 100 it fires on the fifth call. Reset is consumed, and the tick that handles
// it already counts as the first period.
int32_t Op11Timer(SndModuleInstance *, void *record)
{
    SndOpTimer *r = (SndOpTimer *)record;
    if (r->Reset)
    {
        r->Reset = 0;
        r->Elapsed = 0;
        r->Done = 0;
    }
    if (r->Done) return 0;
    r->Elapsed += (int32_t)PeriodMs();
    if (r->Elapsed < r->Limit) return 0;
    r->Done = 1;
    return 1;
}

int32_t Op12Selector(SndModuleInstance *, void *record)
{
    SndOpInputs *r = (SndOpInputs *)record;
    for (int k = 0; k < Count(r->Count, 8); k++)
        if (r->Words[k] != 0) return r->Words[k];
    return 0;
}

int32_t Op13Any(SndModuleInstance *, void *record)
{
    SndOpInputs *r = (SndOpInputs *)record;
    for (int k = 0; k < Count(r->Count, 8); k++)
        if (r->Words[k] != 0) return 1;
    return 0;
}

// Steps through up to eight {duration, level} points and interpolates from each level to the next;
// the last point's duration is not used. Mode 1 restarts and then becomes 0, mode 2 holds the
// present position, and mode 3 jumps back to LoopTo on reaching the last point.
int32_t Op14Envelope(SndModuleInstance *, void *record)
{
    SndOpEnvelope *r = (SndOpEnvelope *)record;
    const int n = r->Count < 1 ? 1 : r->Count > 8 ? 8 : r->Count;
    if (r->Mode == 1)
    {
        r->Index = 0;
        r->Elapsed = 0;
        r->Mode = 0;
    }
    // Index is instance data, so it is brought into range before it selects a point.
    r->Index = r->Index < 0 ? 0 : r->Index >= n ? n - 1 : r->Index;
    if (r->Mode != 2)
    {
        r->Elapsed += (int32_t)PeriodMs();
        while (r->Index < n - 1 && r->Elapsed >= r->Points[2 * r->Index])
        {
            // Time left over is carried into the next segment: 110 ms elapsed in a 100 ms segment
            // leaves 10. A duration of zero or less uses up all the elapsed time instead.
            r->Elapsed -= r->Points[2 * r->Index] > 0 ? r->Points[2 * r->Index] : r->Elapsed;
            r->Index++;
            if (r->Index == n - 1 && r->Mode == 3 && r->LoopTo >= 0 && r->LoopTo < n - 1) r->Index = r->LoopTo;
        }
    }
    const int k = r->Index;
    if (k >= n - 1) return r->Points[2 * k + 1];
    const float duration = (float)(r->Points[2 * k] > 0 ? r->Points[2 * k] : 1);
    const float t = (float)r->Elapsed / duration;
    const float from = (float)r->Points[2 * k + 1], to = (float)r->Points[2 * k + 3];
    // With 40 ms elapsed of 100, going from level 0 to 1000, t is 0.4 and the answer 400. t is
    // capped at 1 so the value can't overshoot the next level.
    return (int32_t)std::lround(from + (to - from) * (t > 1.0f ? 1.0f : t));
}

// Maps Input from First..Last onto the table and interpolates between neighbouring entries. Width
// is in bits: 32 and 16 read signed entries, anything else reads unsigned bytes.
int32_t Op15Table(SndModuleInstance *i, void *record)
{
    SndOpTable *r = (SndOpTable *)record;
    const int width = r->Width == 32 ? 4 : r->Width == 16 ? 2 : 1;
    const uint8_t *t = Block(i, r->TableOffset, (uint32_t)(r->Count * width));
    if (t == nullptr || r->Count == 0) return 0;
    auto entry = [&](int k) -> float {
        const uint8_t *p = t + k * width;
        return width == 4 ? (float)Le32(p) : width == 2 ? (float)(int16_t)(p[0] | p[1] << 8) : (float)p[0];
    };
    // An empty input range would divide by zero below, and a single entry has no neighbour to
    // interpolate with.
    if (r->Last == r->First || r->Count == 1) return (int32_t)entry(0);
    // With five entries, First 0, Last 100 and Input 30, x is 1.2: entry 1 plus a fifth of the
    // step to entry 2. Inputs outside the range are held at the end entries.
    float x = (float)(r->Input - r->First) / (float)(r->Last - r->First) * (float)(r->Count - 1);
    x = x < 0.0f ? 0.0f : x > (float)(r->Count - 1) ? (float)(r->Count - 1) : x;
    const int k = (int)x;
    if (k >= r->Count - 1) return (int32_t)std::lround(entry(r->Count - 1));
    return (int32_t)std::lround(entry(k) + (entry(k + 1) - entry(k)) * (x - (float)k));
}

// A ring of past inputs, one per tick. The input is stored before the read, so a delay of 0
// returns it unchanged; the longest delay is Length - 1 ticks, as one slot holds the present
// input.
int32_t Op16Delay(SndModuleInstance *, void *record)
{
    SndOpDelay *r = (SndOpDelay *)record;
    const int length = r->Length < 1 ? 1 : r->Length > 16 ? 16 : r->Length;
    int delay = (int)((float)r->TimeMs / PeriodMs());
    delay = delay < 0 ? 0 : delay > length - 1 ? length - 1 : delay;
    // The remainder of a negative Position is negative in C++, so length is added and the
    // remainder taken again.
    const int at = ((r->Position % length) + length) % length;
    r->Ring[at] = r->Input;
    // With a 20 ms period, TimeMs 60 and Length 8 the delay is 3 ticks; writing at slot 1 reads
    // slot (1 - 3 + 8) % 8 = 6.
    const int32_t out = r->Ring[(at - delay + length) % length];
    r->Position = (at + 1) % length;
    return out;
}

int32_t Op17Pick(SndModuleInstance *, void *record)
{
    SndOpInputs *r = (SndOpInputs *)record;
    // Count includes the choice word itself, so a full record of 8 words offers 7 inputs. A choice
    // outside 1..n gives 0.
    const int n = Count(r->Count, 8) - 1;
    const int32_t choice = r->Words[0];
    return n > 0 && choice >= 1 && choice <= n ? r->Words[choice] : 0;
}

// Store is cleared once taken, so Value is sampled on the tick that sets it and held afterwards.
int32_t Op18Latch(SndModuleInstance *, void *record)
{
    SndOpLatch *r = (SndOpLatch *)record;
    if (r->Store)
    {
        r->Current = r->Value;
        r->Store = 0;
    }
    return r->Current;
}

int32_t Op19Minimum(SndModuleInstance *, void *record)
{
    SndOpInputs *r = (SndOpInputs *)record;
    const int n = Count(r->Count, 8);
    int32_t v = n > 0 ? r->Words[0] : 0;
    for (int k = 1; k < n; k++)
        v = r->Words[k] < v ? r->Words[k] : v;
    return v;
}

int32_t Op20Maximum(SndModuleInstance *, void *record)
{
    SndOpInputs *r = (SndOpInputs *)record;
    const int n = Count(r->Count, 8);
    int32_t v = n > 0 ? r->Words[0] : 0;
    for (int k = 1; k < n; k++)
        v = r->Words[k] > v ? r->Words[k] : v;
    return v;
}

int32_t Op21Product(SndModuleInstance *, void *record)
{
    SndOpProduct *r = (SndOpProduct *)record;
    float v = r->Scale;
    for (int k = 0; k < Count(r->Count, 8); k++)
        v *= (float)r->Words[k];
    return (int32_t)std::lround(v);
}

// Adds in 64 bits so that no step overflows a signed int; the result keeps the low 32 bits.
int32_t Sum(const int32_t *words, int n)
{
    int64_t s = 0;
    for (int k = 0; k < n; k++)
        s += words[k];
    return (int32_t)s;
}

int32_t Op22Sum(SndModuleInstance *, void *record)
{
    SndOpInputs *r = (SndOpInputs *)record;
    return Sum(r->Words, Count(r->Count, 8));
}

// The unsigned subtraction wraps on overflow, where a signed one would be undefined; operation 36
// adds in the same way.
int32_t Op23Sub(SndModuleInstance *, void *r) { return (int32_t)((uint32_t)((SndOpTwo *)r)->A - (uint32_t)((SndOpTwo *)r)->B); }
int32_t Op24Mul(SndModuleInstance *, void *r) { return (int32_t)(uint32_t)((int64_t)((SndOpTwo *)r)->A * ((SndOpTwo *)r)->B); }
int32_t Op25Div(SndModuleInstance *, void *record)
{
    SndOpTwo *r = (SndOpTwo *)record;
    // INT32_MIN / -1 does not fit in 32 bits and can trap just like a zero divisor, so both give
    // 0.
    return r->B == 0 || (r->A == INT32_MIN && r->B == -1) ? 0 : r->A / r->B;
}
int32_t Op26Mod(SndModuleInstance *, void *record)
{
    SndOpTwo *r = (SndOpTwo *)record;
    // Any remainder by -1 is 0; answering it directly avoids the overflow of INT32_MIN % -1.
    return r->B == 0 || r->B == -1 ? 0 : r->A % r->B;
}

// Note-parameter setters of the voice node's parameters (applied before a start).
void ApplyNoteParameter(SndNoteParams &p, int op, int32_t v)
{
    auto clamp = [](int32_t x, int32_t low, int32_t high) { return x < low ? low : x > high ? high : x; };
    switch (op)
    {
    case SND_VOICE_OP_PITCH: p.PitchMultiplier = (uint16_t)clamp(v, 0, 65535); break;
    case SND_VOICE_OP_STRETCH: p.StretchFactor = (uint16_t)clamp(v, 2048, 8192); break;
    case SND_VOICE_OP_VOLUME: p.Volume = (uint8_t)(clamp(v, 0, 32767) >> 8); break;
    case SND_VOICE_OP_PAN: p.PanAngle = (int16_t)v; break;
    case SND_VOICE_OP_SPREAD: p.PanSpread = (int16_t)clamp(v, -0x4000, 0x3FFF); break;
    case SND_VOICE_OP_SEND: p.SendLevel = (uint8_t)(clamp(v, 0, 32767) >> 8); break;
    case SND_VOICE_OP_LOWPASS: p.LowPass = (uint16_t)clamp(v, 0, 65535); break;
    case SND_VOICE_OP_HIGHPASS: p.HighPass = (uint16_t)clamp(v, 0, 65535); break;
    case SND_VOICE_OP_LEVEL: p.ChannelLevel = (uint8_t)(clamp(v, 0, 32767) >> 8); break;
    default: break;
    }
}

// The value of the node's parameter of an operation, or otherwise.
int32_t NodeParameter(const uint8_t *node, int op, int32_t otherwise)
{
    for (int k = 0; k < node[14]; k++)
        if (node[SND_VOICE_NODE_HEADER + 12 * k] == op) return Le32(node + SND_VOICE_NODE_HEADER + 12 * k + 8);
    return otherwise;
}

// Marks the node as having no voice: 255 in byte 16 is what the tick tests, and the handle becomes
// -1. The time words are zeroed too when the node reports them. The request and state bytes are
// left to the caller.
void ClearNode(uint8_t *node)
{
    node[16] = 255;
    PutLe32(node + 8, -1);
    if (node[15]) std::memset(node + SND_VOICE_NODE_HEADER + 12 * node[14], 0, 8);
}

// Node bytes: +4 offset of the patch list in the module part, +8 voice handle, +12 state, +13
// previous state, +14 parameter count, +15 whether times are reported, +16 the kind playing or
// 255, +20 list choice, +24 request (0 stop, 1 play, 2 pause). Parameters follow, 12 bytes each:
// operation, value last applied, value wanted. After them come remaining and elapsed milliseconds.
// Changes of request are handled first, then a playing voice is refreshed. The answer is 0 without
// a voice, 1 while playing and 2 while paused.
int32_t Op27VoiceNode(SndModuleInstance *i, void *record)
{
    uint8_t *node = Block(i, ((SndOpBlock *)record)->Offset, SND_VOICE_NODE_HEADER);
    // The node's own count sets its full size, so the header is checked first and then the whole.
    // The 8 bytes of times are required even when byte 15 is zero.
    if (node == nullptr || !Block(i, ((SndOpBlock *)record)->Offset, SND_VOICE_NODE_HEADER + 12u * node[14] + 8)) return 0;
    int32_t requested = Le32(node + 24);
    requested = requested < 0 ? 0 : requested > 2 ? 2 : requested;
    const int32_t handle = Le32(node + 8);
    const bool running = node[16] != 255;
    // Voices are started, paused or stopped only when the request differs from the state. A patch
    // that ends by itself is therefore not started again until the request has left 1 and come
    // back.
    if (requested != node[12])
    {
        if (requested == 1)
        {
            if (running)
            {
                // Coming back from a pause: the pause set both to zero, so they are restored from
                // the wanted values, or from 4096 and full volume when the node has no such
                // parameter. Volume is rescaled from 0..32767 to 0..127.
                SndSetVoicePitch(handle, NodeParameter(node, SND_VOICE_OP_PITCH, 4096));
                SndSetVoiceVolume(handle, NodeParameter(node, SND_VOICE_OP_VOLUME, 32767) * 127 / 32767);
            }
            else if (node[12] != 2)
            {
                const uint8_t *list = SndModuleAddress(i, (uint32_t)Le32(node + 4), 4);
                const int32_t count = list != nullptr ? Le32(list) : 0;
                int32_t choice = Le32(node + 20);
                // An empty list makes the choice -1; the count test below keeps it from being used
                // as an offset.
                choice = choice < 0 ? 0 : choice >= count ? count - 1 : choice;
                const uint8_t *entry =
                    count > 0 ? SndModuleAddress(i, (uint32_t)Le32(node + 4) + 4 + 12u * (uint32_t)choice, 12) : nullptr;
                // Stays in force when no entry is found or its kind is not 0, so those cases take
                // the same path as a failed start.
                int result = SND_ERR_BAD_INDEX;
                if (entry != nullptr && entry[0] == 0)
                {
                    SndNoteParams p;
                    SndInitNoteParams(&p);
                    for (int k = 0; k < node[14]; k++)
                    {
                        const uint8_t *param = node + SND_VOICE_NODE_HEADER + 12 * k;
                        ApplyNoteParameter(p, param[0], Le32(param + 8));
                        // Records the value as applied, so the refresh below does not send it to
                        // the new voice a second time.
                        PutLe32((uint8_t *)param + 4, Le32(param + 8));
                    }
                    result = SndPlayPatch(SndInstanceBank(i), Le32(entry + 4), &p);
                }
                // The state still becomes 1 after a failed start, so it is not retried on every
                // tick.
                if (result < 0) ClearNode(node);
                else
                {
                    PutLe32(node + 8, result);
                    node[16] = entry[0];
                }
            }
        }
        else if (requested == 2)
        {
            if (running)
            {
                // The voice is silenced rather than stopped and its handle kept, so a later
                // request 1 can restore it.
                SndSetVoiceVolume(handle, 0);
                SndSetVoicePitch(handle, 0);
            }
        }
        else
        {
            if (running) SndStopVoice(handle);
            ClearNode(node);
        }
        node[13] = node[12];
        node[12] = (uint8_t)requested;
    }
    if (node[16] == 255) return 0;
    // Parameter changes made during a pause are not sent now; they still differ from the applied
    // values and go out on the tick that resumes.
    if (node[12] != 1) return node[12];
    const int32_t current = Le32(node + 8);
    const int master = SndVoiceIndex(current);
    // The handle no longer names a voice, so the node is freed here and its tick answers 0 from
    // now on.
    if (master < 0)
    {
        ClearNode(node);
        return 0;
    }
    for (int k = 0; k < node[14]; k++)
    {
        uint8_t *param = node + SND_VOICE_NODE_HEADER + 12 * k;
        // Only changed values are sent, which spares the voice a full update on every tick.
        if (Le32(param + 4) == Le32(param + 8)) continue;
        PutLe32(param + 4, Le32(param + 8));
        SndSetVoiceBySlot(master, param[0], Le32(param + 8));
    }
    if (node[15])
    {
        const SndVoiceSlot &v = gSnd.VoiceTable[master];
        const int32_t position = SndMixReadPosition(master);
        uint8_t *times = node + SND_VOICE_NODE_HEADER + 12 * node[14];
        // Guards the divisions below against a source rate of zero.
        const double rate = v.SourceRate > 0 ? v.SourceRate : 1;
        const int32_t elapsed = position < 0 ? 0 : (int32_t)std::lround(position * 1000.0 / rate);
        // At a rate of 22050, a length of 44100 samples and position 11025 give 500 ms elapsed and
        // 1500 remaining. A looping voice has no end to count down to, and a negative position has
        // no usable time, so both report 0 remaining.
        const int32_t remaining =
            v.LoopFlag > 0 || position < 0 ? 0 : (int32_t)std::lround(((double)v.SampleLength - position) * 1000.0 / rate);
        PutLe32(times, remaining);
        PutLe32(times + 4, elapsed);
    }
    return 1;
}

// Advances Phase, a fraction of a cycle, by one control period and scales the wave by Amplitude. A
// 1000 ms cycle with a 20 ms period moves 0.02 a tick; a CycleMs of zero or less freezes the wave.
// The sine table is shared by all instances and built on first use.
int32_t Op28Oscillator(SndModuleInstance *, void *record)
{
    static float sine[1024];
    static bool built = false;
    if (!built)
    {
        for (int k = 0; k < 1024; k++)
            sine[k] = (float)std::sin(2.0 * 3.14159265358979323846 * k / 1024.0);
        built = true;
    }
    SndOpOscillator *r = (SndOpOscillator *)record;
    if (r->CycleMs > 0) r->Phase += PeriodMs() / (float)r->CycleMs;
    r->Phase -= std::floor(r->Phase);
    // Written as a negated test so that NaN from instance data also resets the phase; rounding in
    // the step above can give exactly 1 as well.
    if (!(r->Phase >= 0.0f && r->Phase < 1.0f)) r->Phase = 0.0f;
    const float p = r->Phase;
    float shape;
    switch (r->Shape)
    {
    // Shape 1 is a square, 2 a rising sawtooth, 3 a triangle from -1 up to 1 and back, and
    // anything else a sine.
    case 1: shape = p < 0.5f ? 1.0f : -1.0f; break;
    case 2: shape = 2.0f * p - 1.0f; break;
    case 3: shape = p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p; break;
    default: shape = sine[(int)(p * 1024.0f) & 1023]; break;
    }
    return (int32_t)std::lround(shape * (float)r->Amplitude);
}

// The step is worked out only when the target changes, so later changes of TimeMs wait for the
// next target. From 0 to 100 in 100 ms with a 20 ms period is 5 ticks of 20. Rounding up keeps the
// step from being zero while there is distance to cover, and the last step lands exactly on the
// target.
int32_t Op29Glide(SndModuleInstance *, void *record)
{
    SndOpGlide *r = (SndOpGlide *)record;
    if (r->Target != r->LastTarget)
    {
        const float periods = r->TimeMs > 0 ? (float)r->TimeMs / PeriodMs() : 1.0f;
        const int64_t distance = (int64_t)r->Target - r->Current;
        r->Step = (int32_t)std::ceil((float)(distance < 0 ? -distance : distance) / (periods < 1.0f ? 1.0f : periods));
        r->LastTarget = r->Target;
    }
    if (r->Current < r->Target) r->Current = r->Target - r->Current <= r->Step ? r->Target : r->Current + r->Step;
    else if (r->Current > r->Target) r->Current = r->Current - r->Target <= r->Step ? r->Target : r->Current - r->Step;
    return r->Current;
}

int32_t Op30LimitedSum(SndModuleInstance *, void *record)
{
    SndOpLimitedSum *r = (SndOpLimitedSum *)record;
    const int32_t s = Sum(r->Words, Count(r->Count, 8));
    return s > r->Limit ? r->Limit : s;
}

// The larger of A and B - C. The difference is taken in 64 bits so that the comparison sees its
// true value.
int32_t Op31(SndModuleInstance *, void *record)
{
    SndOpThree *r = (SndOpThree *)record;
    const int64_t difference = (int64_t)r->B - r->C;
    return (int64_t)r->A > difference ? r->A : (int32_t)(uint32_t)difference;
}
// The smaller of A and B * C, compared in 64 bits for the same reason.
int32_t Op32(SndModuleInstance *, void *record)
{
    SndOpThree *r = (SndOpThree *)record;
    const int64_t product = (int64_t)r->B * r->C;
    return (int64_t)r->A < product ? r->A : (int32_t)(uint32_t)product;
}
int32_t Op33(SndModuleInstance *, void *r) { return ((SndOpTwo *)r)->A < ((SndOpTwo *)r)->B ? ((SndOpTwo *)r)->A : ((SndOpTwo *)r)->B; }
int32_t Op34(SndModuleInstance *, void *r) { return ((SndOpTwo *)r)->A > ((SndOpTwo *)r)->B ? ((SndOpTwo *)r)->A : ((SndOpTwo *)r)->B; }
int32_t Op35(SndModuleInstance *, void *record)
{
    SndOpThree *r = (SndOpThree *)record;
    return (int32_t)std::lround((float)r->A * (float)r->B * (float)r->C);
}
int32_t Op36(SndModuleInstance *, void *r) { return (int32_t)((uint32_t)((SndOpTwo *)r)->A + (uint32_t)((SndOpTwo *)r)->B); }

// Reports whether byte 25 of the function block was set, and clears it, so calls made between two
// ticks count as one.
int32_t Op37Called(SndModuleInstance *i, void *r)
{
    uint8_t *b = Block(i, ((SndOpBlock *)r)->Offset, SND_FUNCTION_BLOCK);
    if (b == nullptr) return 0;
    const int32_t called = b[25];
    b[25] = 0;
    return called;
}

// Object block: {class handle place (8), request word, count n and 3 bytes,
// n x {minimum, maximum, value}}.
int32_t Op38Object(SndModuleInstance *i, void *record)
{
    const uint32_t offset = ((SndOpBlock *)record)->Offset;
    uint8_t *b = Block(i, offset, 16);
    if (b == nullptr) return 0;
    const int n = b[12] > 8 ? 8 : b[12];
    if (Block(i, offset, 16u + 12u * (uint32_t)n) == nullptr) return 0;
    // The object pointers and last values live in the instance's Objects, parallel to the class's
    // ObjectOffsets; an offset that is not listed there has no state and is refused.
    int slot = -1;
    for (int k = 0; k < i->Class->ObjectCount; k++)
        if (i->Class->ObjectOffsets[k] == offset) slot = k;
    if (slot < 0) return 0;
    SndObjectState &o = i->Objects[slot];
    int32_t vector[8];
    for (int k = 0; k < n; k++)
    {
        uint8_t *t = b + 16 + 12 * k;
        const int32_t low = Le32(t), high = Le32(t + 4), v = Le32(t + 8);
        vector[k] = v < low ? low : v > high ? high : v;
    }
    const bool requested = Le32(b + 8) != 0;
    if (requested && o.Object == nullptr)
    {
        // SndModuleHandle looks up offsets of the module part, while the record's offset counts
        // from the instance's start, so the template's position is added.
        CsisHandle *h = SndModuleHandle(i, i->Class->TemplateOffset + offset);
        // On failure the pointer stays null, so creation is tried again on each tick while the
        // request lasts.
        if (CsisCreate(h, vector, &o.Object) != CSIS_OK) o.Object = nullptr;
        std::memcpy(o.Last, vector, sizeof(int32_t) * (size_t)n);
    }
    else if (requested && std::memcmp(o.Last, vector, sizeof(int32_t) * (size_t)n) != 0)
    {
        // Posts only when a value differs from the last one sent, so a steady object causes no
        // traffic.
        CsisPost(o.Object, vector);
        std::memcpy(o.Last, vector, sizeof(int32_t) * (size_t)n);
    }
    else if (!requested && o.Object != nullptr)
    {
        CsisReleaseLocked(o.Object);
        // Forgetting the pointer prevents a second release and lets a later request create a new
        // object.
        o.Object = nullptr;
    }
    int32_t references = 0;
    if (o.Object != nullptr) CsisGetRefCount(o.Object, &references);
    return references;
}

// The raw input is compared with the last one, so the registry variable is written only when the
// input changes, and then with the value clamped to Low..High.
int32_t Op39Variable(SndModuleInstance *i, void *record)
{
    SndOpVariable *r = (SndOpVariable *)record;
    if (r->Input == r->Last) return r->Last;
    r->Last = r->Input;
    const int32_t v = r->Input < r->Low ? r->Low : r->Input > r->High ? r->High : r->Input;
    CsisSetVariable(SndModuleHandle(i, r->VariableLink), &v);
    return v;
}

} // namespace

// The position in this table is the operation number that code modules call by, so entries must
// keep their order.
const SndRuntimeOperation gSndModuleRuntime[SND_RUNTIME_OPERATIONS] = {
    Op0ReadRelease, Op1ReadWord5, Op2ReadVariable, Op3ReadClear, Op4Destroy, Op5ClampCall, Op6Stepper, Op7Random,
    Op8Shuffle, Op9Weighted, Op10Trigger, Op11Timer, Op12Selector, Op13Any, Op14Envelope, Op15Table,
    Op16Delay, Op17Pick, Op18Latch, Op19Minimum, Op20Maximum, Op21Product, Op22Sum, Op23Sub,
    Op24Mul, Op25Div, Op26Mod, Op27VoiceNode, Op28Oscillator, Op29Glide, Op30LimitedSum, Op31,
    Op32, Op33, Op34, Op35, Op36, Op37Called, Op38Object, Op39Variable,
};
