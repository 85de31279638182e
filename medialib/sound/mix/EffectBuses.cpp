// Effect buses: chains of effect units built from effect presets, run on
// the bus input every block while voices send to it.
//
// Preset layout (big-endian): a 56-byte header (8 bytes, then six unit
// counts and six connection counts, one per channel configuration 1 to 6),
// then the unit records of configurations 1 to 6 in turn, then the
// connection records of configurations 1 to 6 in turn. A unit record is its
// kind, its output route and its parameters (lengths by kind); a connection
// is {unit, input unit, input slot 1 or 2, one byte}.
#include "medialib/sound/mix/MixFrame.h"
#include "medialib/sound/mix/MixFrameState.h"

#include "medialib/sound/SoundState.h"

#include <cmath>
#include <cstring>

namespace
{

// Indexed by unit kind. An entry has to cover every field SetUpUnit reads for that kind; kind 5,
// for example, reads two bytes at offset 6 and so needs 8.
const int kRecordBytes[10] = {4, 8, 4, 4, 8, 8, 4, 8, 4, 4};
const float kPi = 3.14159265358979f;

// One node of a chain. SndApplyEffectPreset clears it with memset before SetUpUnit fills it, so
// its members have to remain plain data. It owns Out and Delay, which FreeChain releases.
struct EffectUnit
{
    uint8_t Kind;
    uint8_t Route[2];           // output channel + 1, 0 none
    int16_t Input[2];           // unit indices, -1 none (the first reads the bus input)
    // Set while Evaluate is working on this unit; finding it set means the connections form a
    // loop.
    uint8_t Busy;
    // Equal to the chain's Stamp when Out already holds the current block.
    uint32_t Stamp;
    float *Out;                 // 256 floats
    // Parameters and state by kind.
    OnePoleState OnePole;
    FilterDesign Design;
    float Gain;
    // R is the pole radius, A the cosine of the pole angle, G the input gain, and Y1 and Y2 the
    // last two outputs.
    float R, A, G, Y1, Y2;      // resonator
    uint8_t Passes;             // resonator outside its range passes its input
    float *Delay;               // all-pass
    int32_t DelayLength;
    // Index of the oldest sample in the ring, which is the next one to be read and overwritten.
    int32_t DelayPosition;
};

} // namespace

// A built preset, linked into the list of its bus. Owner points back to the effect so that freeing
// the buses can clear the effect's own pointer to the chain.
struct SndEffectChain
{
    SndEffectChain *Next;
    int Bus;
    int Configuration;
    int UnitCount;
    EffectUnit *Units;
    // Number of the current block. 0 is reserved for units that have not been computed yet.
    uint32_t Stamp;
    SndEffect *Owner;
};

namespace
{

uint16_t Be16(const uint8_t *p) { return (uint16_t)(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t *p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

// Stands in for a missing second input and for a unit reached through a loop. It is shared, so
// nothing may write to it.
float gZeros[SND_MIX_BLOCK];

// The record pointers refer into the caller's preset block, so a layout is usable only as long as
// that block.
struct PresetLayout
{
    int Configuration;
    int Units;
    int Connections;
    const uint8_t *UnitRecords;
    const uint8_t *ConnectionRecords;
};

// Walks the records of the preset; false when a count, kind or record leaves
// the block.
bool ReadLayout(const uint8_t *p, int32_t bytes, int outputs, PresetLayout *out)
{
    if (p == nullptr || bytes < SND_PRESET_HEADER) return false;
    uint32_t units[6], connections[6];
    for (int i = 0; i < 6; i++)
    {
        units[i] = Be32(p + 8 + 4 * i);
        connections[i] = Be32(p + 32 + 4 * i);
        // Bounding the counts first keeps the later size calculations small.
        if (units[i] > SND_PRESET_MAX_UNITS || connections[i] > 2 * SND_PRESET_MAX_UNITS) return false;
    }
    // Picks the highest configuration that has units and does not exceed the outputs: counts 3, 5,
    // 0, 7, 0, 0 with two outputs select configuration 2.
    int used = 0;
    for (int c = 1; c <= 6 && c <= outputs; c++)
        if (units[c - 1] != 0) used = c;
    if (used == 0) return false;
    const uint8_t *at = p + SND_PRESET_HEADER, *end = p + bytes;
    // All six configurations are walked, not just the chosen one, because unit records vary in
    // length and the connection records start only after the last of them.
    for (int c = 1; c <= 6; c++)
    {
        if (c == used) out->UnitRecords = at;
        for (uint32_t u = 0; u < units[c - 1]; u++)
        {
            // The order matters: the kind byte is read only once it is known to lie inside the
            // block, and it is used as a table index only once it is at most 9.
            if (at >= end || *at > 9 || end - at < kRecordBytes[*at]) return false;
            at += kRecordBytes[*at];
        }
    }
    for (int c = 1; c <= 6; c++)
    {
        if (c == used) out->ConnectionRecords = at;
        const size_t need = (size_t)connections[c - 1] * SND_PRESET_CONNECTION;
        if ((size_t)(end - at) < need) return false;
        at += need;
    }
    out->Configuration = used;
    out->Units = (int)units[used - 1];
    out->Connections = (int)connections[used - 1];
    return true;
}

// Also accepts a partly built chain, since units that were not reached are still zeroed. A linked
// chain has to go through Unlink first.
void FreeChain(SndEffectChain *chain)
{
    if (chain == nullptr) return;
    for (int i = 0; i < chain->UnitCount && chain->Units != nullptr; i++)
    {
        SndFree(chain->Units[i].Out);
        SndFree(chain->Units[i].Delay);
    }
    SndFree(chain->Units);
    SndFree(chain);
}

// Fails only when an allocation does. Buffers obtained up to then stay attached to the unit and
// are released by the caller through FreeChain.
bool SetUpUnit(EffectUnit &u, const uint8_t *r, int outputs, int rate)
{
    u.Kind = r[0];
    // Kind 9 packs two routes into one byte: 0x12 sends to outputs 1 and 2. A route above the
    // output count becomes 0, so that unit is not heard there.
    const int route = u.Kind == 9 ? r[1] >> 4 : r[1];
    u.Route[0] = (uint8_t)(route <= outputs ? route : 0);
    u.Route[1] = (uint8_t)(u.Kind == 9 && (r[1] & 15) <= outputs ? r[1] & 15 : 0);
    // Needed after the memset, because 0 would mean a connection to unit 0.
    u.Input[0] = u.Input[1] = -1;
    u.Out = (float *)SndAlloc((int)sizeof(float) * SND_MIX_BLOCK);
    if (u.Out == nullptr) return false;
    std::memset(u.Out, 0, sizeof(float) * SND_MIX_BLOCK);
    const float fRate = (float)rate;
    switch (u.Kind)
    {
    case 1:
    {
        const float cutoff = (float)Be16(r + 4);
        // One-pole coefficient for the cutoff: 1000 Hz at 48000 gives 1 - exp(-0.1309) = 0.1227.
        // From half the rate upwards a is 1 and the input passes unchanged.
        const float a = cutoff * 2.0f >= fRate ? 1.0f : 1.0f - std::exp(-2.0f * kPi * cutoff / fRate);
        u.OnePole = {0.0f, 1.0f - a, a};
        break;
    }
    case 2:
    case 3:
    {
        const float f = 2.0f * (float)Be16(r + 2) / fRate;
        // Both edges are set because the low-pass design reads F2 and the high-pass design F1.
        // Kinds 2 to 4 equal the SND_FILTER_ values, so the kind serves directly as the type.
        u.Design.F1 = u.Design.F2 = f > 1.0f ? 1.0f : f;
        DesignFilter(&u.Design, u.Kind);
        break;
    }
    case 4:
    {
        const float f = (float)Be16(r + 4), w = (float)Be16(r + 6);
        // Band edges as fractions of half the rate: centre 3000 and width 1000 at 48000 give 2500
        // / 24000 = 0.104 and 3500 / 24000 = 0.146.
        float f1 = 2.0f * (f - w / 2.0f) / fRate, f2 = 2.0f * (f + w / 2.0f) / fRate;
        u.Design.F1 = f1 < 0.0f ? 0.0f : f1;
        u.Design.F2 = f2 > 1.0f ? 1.0f : f2;
        DesignFilter(&u.Design, 4);
        break;
    }
    case 5:
    {
        const float f = (float)Be16(r + 2), w = (float)Be16(r + 4), gain = (float)Be16(r + 6) / 256.0f;
        // The width limit keeps R above -1, and the centre has to lie strictly between 0 and half
        // the rate. Otherwise Process copies the input.
        u.Passes = !(w < 0.63662f * fRate && f > 0.0f && f < fRate / 2.0f);
        u.R = 1.0f - w * kPi / fRate;
        // The factor 2R / (1 + R * R) shifts the pole angle so that the peak falls on f itself. G
        // then scales the peak to the requested gain, the square root being the sine of the pole
        // angle.
        u.A = 2.0f * u.R * std::cos(2.0f * kPi * f / fRate) / (1.0f + u.R * u.R);
        u.G = (1.0f - u.R * u.R) * gain * SqrtOnePlus(-u.A * u.A);
        break;
    }
    case 6: u.Gain = (float)Be16(r + 2) / 256.0f; break;
    case 7:
    {
        u.Gain = (float)(Be16(r + 2) >> 1) / 127.0f;
        u.DelayLength = PrimeDelayLength(Be16(r + 4), rate);
        u.Delay = (float *)SndAlloc((int)sizeof(float) * u.DelayLength);
        if (u.Delay == nullptr) return false;
        // Zeroed so that the first pass round the ring reads silence.
        std::memset(u.Delay, 0, sizeof(float) * (size_t)u.DelayLength);
        break;
    }
    default: break;
    }
    return true;
}

const float *Evaluate(SndEffectChain *chain, int index, const float *busInput, int frames);

// Writes to u.Out alone. The inputs may be another unit's output or the bus input, which other
// consumers read in the same block, so they must stay untouched.
void Process(SndEffectChain *chain, EffectUnit &u, const float *in, const float *second, int frames)
{
    float *y = u.Out;
    switch (u.Kind)
    {
    case 1: OnePoleFilter(&u.OnePole, frames, in, y); break;
    case 2:
    case 3:
    case 4: ApplyFilter(&u.Design, frames, in, y); break;
    case 5:
        if (u.Passes)
        {
            std::memcpy(y, in, sizeof(float) * (size_t)frames);
            break;
        }
        for (int i = 0; i < frames; i++)
        {
            // The tiny offset keeps the feedback from decaying into denormal numbers, which are
            // slow to compute on many processors.
            const float v = u.G * (in[i] + 1e-20f) + 2.0f * u.R * u.A * u.Y1 - u.R * u.R * u.Y2;
            u.Y2 = u.Y1;
            u.Y1 = v;
            y[i] = v;
        }
        break;
    case 6:
        for (int i = 0; i < frames; i++)
            y[i] = in[i] * u.Gain;
        break;
    case 7:
        for (int i = 0; i < frames; i++)
        {
            // All-pass step. With gain 0.5 and an input of a single 1, the output is -0.5 at once
            // and 1 - 0.5 * 0.5 = 0.75 when the stored 1 returns DelayLength samples later.
            const float d = u.Delay[u.DelayPosition];
            const float v = in[i] + u.Gain * d + 1e-20f;
            y[i] = d - u.Gain * v;
            u.Delay[u.DelayPosition] = v;
            if (++u.DelayPosition >= u.DelayLength) u.DelayPosition = 0;
        }
        break;
    case 8:
        for (int i = 0; i < frames; i++)
            y[i] = in[i] + second[i];
        break;
    default: std::memcpy(y, in, sizeof(float) * (size_t)frames); break;
    }
    (void)chain;
}

// A unit's output for this block: computed once, however many consumers
// pull it; a unit reached again while it is computed (a loop) gives silence.
const float *Evaluate(SndEffectChain *chain, int index, const float *busInput, int frames)
{
    EffectUnit &u = chain->Units[index];
    if (u.Stamp == chain->Stamp) return u.Out;
    if (u.Busy) return gZeros;
    u.Busy = 1;
    // A missing first input reads the bus, a missing second one reads silence. The recursion
    // cannot go deeper than the number of units, as each level marks a further unit busy.
    const float *in = u.Input[0] >= 0 ? Evaluate(chain, u.Input[0], busInput, frames) : busInput;
    const float *second = u.Input[1] >= 0 ? Evaluate(chain, u.Input[1], busInput, frames) : gZeros;
    Process(chain, u, in, second, frames);
    gSndMix.BusUnitPulls++;
    u.Busy = 0;
    // Stamped only after Process, so that a loop meets the Busy test and not a half-written block.
    u.Stamp = chain->Stamp;
    return u.Out;
}

SndMixBus *BusOf(int bus) { return bus >= 0 && bus < SND_MIX_BUSES && gSndMix.Ready ? &gSndMix.Buses[bus] : nullptr; }

// Takes the chain out of its bus list without freeing it. It does nothing once the mixer is no
// longer ready, so buses have to be emptied before Ready is cleared.
void Unlink(SndEffectChain *chain)
{
    SndMixBus *bus = BusOf(chain->Bus);
    if (bus == nullptr) return;
    for (SndEffectChain **at = &bus->Chains; *at != nullptr; at = &(*at)->Next)
        if (*at == chain)
        {
            *at = chain->Next;
            break;
        }
    // Testing Active as well makes each bus leave the active count once.
    if (bus->Chains == nullptr && bus->Active)
    {
        bus->Active = 0;
        gSnd.ActiveEffectBuses--;
    }
}

} // namespace

void SndMixRunBuses(int frames)
{
    bool any = false;
    for (int b = 0; b < SND_MIX_BUSES; b++)
        any |= gSndMix.Buses[b].Chains != nullptr;
    if (!any) return;
    // Chains run on for SND_MIX_BUS_IDLE_LIMIT blocks, counting the last one with a send, so that
    // filter and delay tails can ring out. RenderChannel sets the counter back to 0.
    if (gSndMix.BusIdle < SND_MIX_BUS_IDLE_LIMIT)
    {
        for (int b = 0; b < SND_MIX_BUSES; b++)
        {
            SndMixBus &bus = gSndMix.Buses[b];
            for (SndEffectChain *chain = bus.Chains; chain != nullptr; chain = chain->Next)
            {
                // A new stamp invalidates the outputs of all units in the chain. On wrap-around 0
                // is skipped, since it marks units not yet computed.
                chain->Stamp++;
                if (chain->Stamp == 0) chain->Stamp = 1;
                for (int i = 0; i < chain->UnitCount; i++)
                {
                    const EffectUnit &u = chain->Units[i];
                    // An unrouted unit is computed only if a routed one pulls it.
                    if (u.Route[0] == 0 && u.Route[1] == 0) continue;
                    const float *y = Evaluate(chain, i, bus.Input, frames);
                    for (int r = 0; r < 2; r++)
                        if (u.Route[r] != 0) gSndRuntime.Accumulate(frames, 1.0f, y, gSndMix.Out[u.Route[r] - 1]);
                }
            }
        }
    }
    if (gSndMix.BusIdle < SND_MIX_BUS_IDLE_LIMIT) gSndMix.BusIdle++;
    // Cleared after the chains have read them, ready for the sends of the next block.
    for (int b = 0; b < SND_MIX_BUSES; b++)
        if (gSndMix.Buses[b].Input != nullptr) std::memset(gSndMix.Buses[b].Input, 0, sizeof(float) * SND_MIX_BLOCK);
}

// The effects outlive their chains here. Resetting Chain and NoChain lets a later remove or
// destroy succeed without touching the freed chain.
void SndMixFreeBuses()
{
    for (int b = 0; b < SND_MIX_BUSES; b++)
    {
        SndMixBus &bus = gSndMix.Buses[b];
        while (bus.Chains != nullptr)
        {
            SndEffectChain *chain = bus.Chains;
            Unlink(chain);
            if (chain->Owner != nullptr)
            {
                chain->Owner->Chain = nullptr;
                chain->Owner->NoChain = 1;
            }
            FreeChain(chain);
        }
    }
}

int SndEffectPresetConfiguration(const uint8_t *preset, int32_t bytes, int outputChannels, int *units)
{
    PresetLayout layout{};
    if (!ReadLayout(preset, bytes, outputChannels, &layout)) return SND_ERR_BAD_INDEX;
    if (units != nullptr) *units = layout.Units;
    return layout.Configuration;
}

// Only allocates the object. The bus number is not checked until a preset is applied, and on
// failure the caller's pointer is left null.
int SndCreateEffect(int32_t value, int32_t bus, SndEffect **out)
{
    *out = nullptr;
    if (!gSnd.Initialised) return SND_ERR_NOT_READY;
    SndEffect *e = (SndEffect *)SndAlloc((int)sizeof(SndEffect));
    if (e == nullptr) return SND_ERR_EFFECT_MEMORY;
    std::memset(e, 0, sizeof(*e));
    e->Tag = SND_EFFECT_TAG;
    e->Bus = bus;
    for (float &g : e->Gains)
        g = 1.0f;
    e->Value = value;
    e->NoChain = 1;
    *out = e;
    return SND_OK;
}

int SndApplyEffectPreset(SndEffect *effect, const uint8_t *preset, int32_t bytes)
{
    if (effect == nullptr || effect->Tag != SND_EFFECT_TAG) return SND_ERR_BAD_INDEX;
    SndMixBus *bus = BusOf(effect->Bus);
    if (bus == nullptr) return SND_ERR_BAD_INDEX;
    PresetLayout layout{};
    // Checked before the old preset is removed, so a malformed layout leaves the effect as it was.
    // A failure further down leaves it without a chain.
    if (!ReadLayout(preset, bytes, gSndMix.Outputs, &layout)) return SND_ERR_BAD_INDEX;
    SndLock();
    // Takes the lock again when there is a chain to remove, so SndLock has to allow nesting on one
    // thread.
    SndRemoveEffectPreset(effect);
    SndEffectChain *chain = (SndEffectChain *)SndAlloc((int)sizeof(SndEffectChain));
    EffectUnit *units = (EffectUnit *)SndAlloc((int)sizeof(EffectUnit) * layout.Units);
    int result = chain != nullptr && units != nullptr ? SND_OK : SND_ERR_EFFECT_MEMORY;
    if (chain != nullptr)
    {
        std::memset(chain, 0, sizeof(*chain));
        chain->Bus = effect->Bus;
        chain->Configuration = layout.Configuration;
        chain->Units = units;
        if (units != nullptr)
        {
            std::memset(units, 0, sizeof(EffectUnit) * (size_t)layout.Units);
            chain->UnitCount = layout.Units;
        }
    }
    const uint8_t *r = layout.UnitRecords;
    for (int i = 0; i < layout.Units && result == SND_OK; i++)
    {
        if (!SetUpUnit(units[i], r, gSndMix.Outputs, gSndMix.Rate)) result = SND_ERR_EFFECT_MEMORY;
        r += kRecordBytes[units[i].Kind];
    }
    for (int i = 0; i < layout.Connections && result == SND_OK; i++)
    {
        const uint8_t *c = layout.ConnectionRecords + (size_t)i * SND_PRESET_CONNECTION;
        const uint32_t unit = Be32(c), input = Be32(c + 4);
        const int slot = c[8];
        // Slots count from 1, and each input can be connected once. Loops are accepted here and
        // cut by Evaluate.
        if (unit >= (uint32_t)layout.Units || input >= (uint32_t)layout.Units || (slot != 1 && slot != 2) ||
            units[unit].Input[slot - 1] >= 0)
            result = SND_ERR_BAD_INDEX;
        else units[unit].Input[slot - 1] = (int16_t)input;
    }
    if (result != SND_OK)
    {
        FreeChain(chain);
        SndUnlock();
        return result;
    }
    // The chain is linked only when complete, so the list never holds a half-built one.
    chain->Next = bus->Chains;
    bus->Chains = chain;
    if (!bus->Active)
    {
        bus->Active = 1;
        gSnd.ActiveEffectBuses++;
    }
    // Starts as idle: the units do not run until a channel sends to a bus.
    gSndMix.BusIdle = SND_MIX_BUS_IDLE_LIMIT;
    effect->Chain = chain;
    effect->NoChain = 0;
    chain->Owner = effect;
    SndUnlock();
    return SND_OK;
}

int SndRemoveEffectPreset(SndEffect *effect)
{
    if (effect == nullptr || effect->Tag != SND_EFFECT_TAG) return SND_ERR_BAD_INDEX;
    if (effect->Chain == nullptr) return SND_OK;
    SndLock();
    Unlink(effect->Chain);
    FreeChain(effect->Chain);
    effect->Chain = nullptr;
    effect->NoChain = 1;
    SndUnlock();
    return SND_OK;
}

// The chain goes first because its Owner points at the effect about to be freed.
int SndDestroyEffect(SndEffect *effect)
{
    if (effect == nullptr || effect->Tag != SND_EFFECT_TAG) return SND_ERR_BAD_INDEX;
    SndRemoveEffectPreset(effect);
    effect->Tag = 0;
    SndFree(effect);
    return SND_OK;
}
