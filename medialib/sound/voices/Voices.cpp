// The voice table: handles, allocation and stealing, the end of a slot and
// of a set, the per-tick service (ramps, envelopes, modulation tables), the
// gain, pitch and pan of a slot, the pan tables and the voice operations.
#include "medialib/sound/voices/Voices.h"

#include "medialib/sound/SoundState.h"

#include <cmath>
#include <cstring>

namespace
{

// An envelope point with this many ticks holds: at one tick per service call the count takes over
// two billion calls to run out.
const int32_t kHold = 0x7FFFFFFF;

// Speaker gain, 0..255, by speaker and by angle in 256ths of a circle. SndBuildPanTables fills it
// and SndUpdateVoicePan reads it.
uint8_t gPanTables[5][256];
// The layout code is 0 for one output, 1 for two, 2 for four and 3 for other counts. gSpeakers
// counts the outputs that are panned, so six outputs give 5.
int gLayout = 1;
int gSpeakers = 2;
// Upper part of the next handle. It moves in steps of 256, which leaves the low byte free for the
// slot number.
int32_t gSerial = 0;
uint8_t gSetCounter = 0;

// Envelope points and gain curves are stored big-endian, unlike the bank header and patch offsets,
// which are little-endian.
int32_t Be32(const uint8_t *p) { return (int32_t)((uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]); }

float BeFloat(const uint8_t *p)
{
    const uint32_t bits = (uint32_t)Be32(p);
    float f;
    // The bits are copied rather than read through a cast pointer, which the aliasing rules do not
    // allow.
    std::memcpy(&f, &bits, 4);
    return f;
}

SndVoiceSlot *Slot(int i) { return &gSnd.VoiceTable[i]; }

// The master slot of a valid handle, or the code.
int MasterOf(int32_t handle)
{
    if (!gSnd.Initialised || gSnd.VoiceTable == nullptr) return SND_ERR_NOT_READY;
    // A handle is a serial with the slot in its low byte: 0x305 is slot 5 with serial 0x300. When
    // the slot is reused it gets another serial, so the comparison below rejects the old handle. A
    // further channel of a group is refused too, since its MasterSlot is not negative.
    const int index = handle & 0xFF;
    if (handle < 0 || index >= gSnd.VoiceTableSize) return SND_ERR_BAD_INDEX;
    const SndVoiceSlot *v = Slot(index);
    if (v->Active == 0 || v->Handle != handle || v->MasterSlot >= 0) return SND_ERR_BAD_INDEX;
    return index;
}

// The masters of the sound's set (the sound alone without a set), the
// holder last.
int Members(int master, int *out)
{
    // out needs room for as many masters as the table can hold; callers pass 256 entries, as many
    // as a handle's low byte can address.
    const SndVoiceSlot *v = Slot(master);
    if (v->SetId == 0)
    {
        out[0] = master;
        return 1;
    }
    int n = 0, holder = -1;
    for (int i = 0; i < gSnd.VoiceTableSize; i++)
    {
        const SndVoiceSlot *m = Slot(i);
        if (m->Active == 0 || m->Handle < 0 || m->SetId != v->SetId) continue;
        if (m->SetHolder) holder = i;
        else out[n++] = i;
    }
    // With the holder last, stopping the members in order frees it directly: by then it is alone,
    // and SndVoiceFinished does not park it to wait for the others.
    if (holder >= 0) out[n++] = holder;
    return n;
}

// The slots of a master's group that still belong to it.
int GroupOf(int master, int *out)
{
    const SndVoiceSlot *v = Slot(master);
    int n = 0;
    for (int k = 0; k < v->GroupSize && k < 6; k++)
    {
        const int s = v->GroupSlots[k];
        if (s < 0 || s >= gSnd.VoiceTableSize) continue;
        // Entry 0 is the master itself, whose MasterSlot is -1, so it is exempt. Another channel
        // may have ended and had its slot given to a different sound, which the stored master
        // reveals.
        if (k > 0 && (Slot(s)->MasterSlot != master || Slot(s)->Active == 0)) continue;
        out[n++] = s;
    }
    return n;
}

// Clearing the set id and holder flag takes the slot out of its set. The age stamp records when it
// was freed, and SndAllocVoices uses the slot that has been free longest first.
void FreeSlot(int slot)
{
    SndVoiceSlot *v = Slot(slot);
    v->SetId = 0;
    v->SetHolder = 0;
    v->Active = 0;
    v->AgeStamp = gSnd.TickCounter;
}

// The group is listed before anything is freed and is then ended from the last channel to the
// master. The Active test is needed because ending one slot can free another, as SndVoiceFinished
// does with a waiting holder.
void StopMaster(int master)
{
    int group[6];
    const int n = GroupOf(master, group);
    for (int k = n - 1; k >= 0; k--)
    {
        SndMixChannelStop(group[k]);
        if (Slot(group[k])->Active != 0) SndVoiceFinished(group[k]);
    }
}

void ApplyGain(int slot)
{
    const SndVoiceSlot *v = Slot(slot);
    const int outputs = SndMixOutputChannels();
    // The channel level is applied here and is not part of Gain, so a level change needs no new
    // envelope or velocity calculation. The sends below use Gain without the channel level.
    const float level = (float)v->ChannelLevel * v->Gain / 127.0f;
    for (int o = 0; o < outputs; o++)
        SndMixSetGain(slot, o, level * v->SpeakerGains[o]);
    for (int b = 0; b < SND_MIX_BUSES; b++)
        SndMixSetSend(slot, b, v->SendGains[b] * v->Gain);
}

// Loads envelope point index of the slot: its ticks (negative holds, 0 sets
// the level at once) and the step toward its level.
void LoadEnvelopePoint(SndVoiceSlot *v)
{
    // Without points the voice holds. The step is a difference of at most some millions divided by
    // kHold, which is 0, so the starting level stays.
    int32_t ticks = kHold, level = 127;
    if (v->EnvelopePoints != nullptr)
    {
        // A point takes 8 bytes: the ticks, then the target level.
        ticks = Be32(v->EnvelopePoints + 8 * v->EnvelopePointIndex);
        level = Be32(v->EnvelopePoints + 8 * v->EnvelopePointIndex + 4);
    }
    level = level < 0 ? 0 : level > 127 ? 127 : level;
    if (ticks == 0)
    {
        v->EnvelopeLevel = level << 16;
        v->EnvelopeStep = 0;
        // The level has jumped, and one tick later the service moves on to the next point.
        v->EnvelopeTicksLeft = 1;
        return;
    }
    v->EnvelopeTicksLeft = ticks < 0 ? kHold : ticks;
    // The level moves by equal steps toward the target: from 127 to 0 in 127 ticks is -8323072 /
    // 127 = -65536 a tick, one whole level. The product is formed in 64 bits.
    v->EnvelopeStep = (int32_t)(((int64_t)level * 65536 - v->EnvelopeLevel) / v->EnvelopeTicksLeft);
}

// 7-term power series of sine and cosine on an angle below 2 pi.
double SeriesSin(double x)
{
    double term = x, sum = x;
    for (int k = 1; k < 7; k++)
    {
        // Each term is made from the one before, which avoids powers and factorials: for k = 1 the
        // factor is -x * x / 6.
        term *= -x * x / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

double SeriesCos(double x)
{
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 7; k++)
    {
        // The same scheme as in SeriesSin, starting from 1: for k = 1 the factor is -x * x / 2.
        term *= -x * x / ((2 * k - 1) * (2 * k));
        sum += term;
    }
    return sum;
}

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

} // namespace

// ---------------------------------------------------------------------------
// Layout and pan tables

int SndLayoutCode() { return gLayout; }

// For each of 256 angles, finds the two speakers on either side and shares the sound between them
// by sine and cosine, so the squares of the two gains add up to a constant. Voices read the tables
// when their pan is updated, so voices already playing keep their old gains until then.
void SndBuildPanTables(int outputs)
{
    // Speaker angles in degrees, rising, indexed by layout code. The search below relies on the
    // rising order.
    static const int kAngles[4][5] = {{0}, {90, 270}, {45, 135, 225, 315}, {0, 45, 135, 225, 315}};
    gLayout = outputs == 1 ? 0 : outputs == 2 ? 1 : outputs == 4 ? 2 : 3;
    gSpeakers = outputs == 6 ? 5 : outputs;
    std::memset(gPanTables, 0, sizeof(gPanTables));
    if (gLayout == 0)
    {
        // With one output the angle makes no difference: each entry is 127, a gain of about 0.5
        // once divided by 255.
        std::memset(gPanTables[0], 127, 256);
        return;
    }
    const int *angles = kAngles[gLayout];
    const int n = gSpeakers;
    const double halfPi = 3.14159265358979323846 / 2.0;
    for (int i = 0; i < 256; i++)
    {
        const double d = i * 360.0 / 256.0;
        int sa = -1, sb = -1;
        double a = 0, b = 0;
        for (int s = 0; s + 1 < n; s++)
            if (angles[s] <= d && d <= angles[s + 1])
            {
                sa = s, sb = s + 1, a = angles[s], b = angles[s + 1];
                break;
            }
        // The angle lies in the gap between the last speaker and the first. One of the two is
        // shifted by 360 degrees so that a, d and b are in order on a line.
        if (sa < 0)
        {
            if (d <= angles[0] && n >= 5) sa = 0, sb = 1, a = angles[0], b = angles[1];
            else if (d <= angles[0]) sa = n - 1, sb = 0, a = angles[n - 1] - 360.0, b = angles[0];
            else sa = n - 1, sb = 0, a = angles[n - 1], b = angles[0] + 360.0;
        }
        // x runs from half pi at speaker sa to 0 at sb. With speakers at 90 and 270 degrees, angle
        // 0 uses a = -90 and b = 90, so x is a quarter pi and both entries are 180. At 90 degrees
        // exactly, the first speaker gets 255 and the second 0.
        const double x = (d - b) / (a - b) * halfPi;
        gPanTables[sa][i] = (uint8_t)std::lround(SeriesSin(x) * 255.0);
        gPanTables[sb][i] = (uint8_t)std::lround(SeriesCos(x) * 255.0);
    }
}

int SndPanTableEntry(int speaker, int index)
{
    return speaker >= 0 && speaker < 5 && index >= 0 && index < 256 ? gPanTables[speaker][index] : 0;
}

// The tables hold 256ths of a circle, and the shift turns them into the 16-bit angle kept in
// PanAngle: 64 is 90 degrees, or 16384. On a two-speaker layout the further channels of a four- or
// six-channel sound are folded onto the same angles as the first ones.
int SndDefaultChannelAngle(int channels, int channel)
{
    static const uint8_t kStereo2[2] = {192, 64}, kWide2[2] = {224, 32};
    static const uint8_t kStereo4[4] = {192, 64, 192, 64}, kWide4[4] = {224, 32, 160, 96};
    static const uint8_t kStereo6[6] = {192, 0, 64, 192, 64, 0}, kWide6[6] = {224, 0, 32, 160, 96, 0};
    if (gLayout == 0 || channels <= 1 || channel < 0 || channel >= channels) return 0;
    const bool stereo = gLayout == 1;
    if (channels == 2) return (stereo ? kStereo2 : kWide2)[channel] << 8;
    if (channels == 4) return (stereo ? kStereo4 : kWide4)[channel] << 8;
    if (channels == 6) return (stereo ? kStereo6 : kWide6)[channel] << 8;
    if (channels == 3 && channel < 3) return gSnd.Params.Settable.ThreeChannelAngles[channel];
    return 0;
}

// Matches two groups of bits. In either group, a sound that names no bit accepts what the class
// offers. If it names a bit of 0x60 that the class lacks, the result is 0: mask 0x24 with bits
// 0x40 gives 0, with bits 0x20 gives 0x24. StartNote passes over a class that gives 0.
int SndMatchVoiceClass(int classMask, int bits)
{
    int result = (bits & 0x70C) != 0 ? classMask & bits & 0x70C : classMask & 0x70C;
    if (bits & 0x60)
    {
        const int common = classMask & bits & 0x60;
        if (common == 0) return 0;
        result |= common;
    }
    else result |= classMask & 0x60;
    return result;
}

// ---------------------------------------------------------------------------
// Gain, pitch, pan

void SndUpdateVoiceGain(int slot)
{
    SndVoiceSlot *v = Slot(slot);
    int envelope = v->EnvelopeLevel >> 16;
    envelope = Clamp(envelope, 0, 127);
    // 16129 is 127 * 127, which brings envelope and velocity to 0..1: envelope 127, velocity 64
    // and volume 1.0 give about 0.504.
    float gain = (float)envelope * (float)v->Velocity * v->Volume / 16129.0f;
    if (v->TremoloTable != nullptr && v->TremoloSteps > 0) gain *= (float)v->TremoloTable[v->TremoloIndex] / 127.0f;
    if (v->GainCurve != nullptr)
    {
        // The curve replaces the gain rather than scaling it. It is looked up after the tremolo,
        // so it shapes the product of envelope, velocity, volume and tremolo: a gain of 0.504
        // reads entry 64.
        const long index = std::lround(gain * 127.0f);
        gain = BeFloat(v->GainCurve + 4 * Clamp((int)index, 0, 127));
    }
    v->Gain = gain * gSnd.MasterGain;
    ApplyGain(slot);
}

int SndCentsToRatio(int cents)
{
    // Tables of 2^(c/256) in 8 bits, each value taken up to the next step.
    static uint8_t up[256], down[256];
    static bool built = false;
    if (!built)
    {
        for (int c = 0; c < 256; c++)
        {
            // The small subtraction keeps a rounding error at an exact value from being lifted a
            // whole step by ceil.
            up[c] = (uint8_t)std::ceil(256.0 * (std::pow(2.0, c / 256.0) - 1.0) - 1e-9);
            down[c] = (uint8_t)(c == 0 ? 0 : std::ceil(512.0 * std::pow(2.0, -c / 256.0) - 256.0 - 1e-9));
        }
        built = true;
    }
    // 4096 stands for a ratio of 1. Whole octaves are done by shifting, the rest by table.
    int64_t r = 4096;
    if (cents >= 1200)
    {
        // The limit on the shift keeps 4096 << 40 well inside 64 bits; the result is capped at the
        // end.
        r <<= (cents / 1200 > 40 ? 40 : cents / 1200);
        cents %= 1200;
    }
    else if (cents <= -1200)
    {
        // Takes out enough octaves to leave -1199..0: for -1300, k is 1, the ratio is halved and
        // -100 remains. From 13 octaves down, 4096 would be shifted to nothing, so 0 is set
        // outright.
        const int k = (-cents - 1200) / 1200 + 1;
        r = k >= 13 ? 0 : r >> k;
        cents += 1200 * k;
    }
    // 13981 / 65536 is close to 256 / 1200, which turns cents into 256ths of an octave. For 700
    // cents the index is 149 and up[149] is 128, so 4096 * 384 >> 8 gives 6144, a ratio of 1.5.
    int64_t product = (int64_t)cents * 13981;
    int c = product < -0xFF0000 ? -255 : (int)(product >> 16);
    if (c >= 0) r = r * (256 + up[c > 255 ? 255 : c]) >> 8;
    else r = r * (256 + down[-c]) >> 9;
    return r > 0x7FFFFFFF ? 0x7FFFFFFF : (int)r;
}

void SndUpdateVoicePitch(int slot)
{
    SndVoiceSlot *v = Slot(slot);
    // PitchRatio is a cached value, and 0 asks for it to be worked out again. A change of
    // PitchMultiplier alone leaves the cache in place and redoes just the product at the end.
    if (v->PitchRatio == 0)
    {
        int cents = v->BasePitch;
        if (v->KeyFollowDepth != 0)
        {
            // The key table holds signed bytes, and 64 is the neutral position, with or without a
            // table. At position 96 and depth 100 the pitch rises by 32 * 100 / 64 = 50 cents.
            const int position = v->KeyTable != nullptr ? (int8_t)v->KeyTable[v->KeyFollowPosition & 127]
                                                         : v->KeyFollowPosition;
            cents += (position - 64) * v->KeyFollowDepth >> 6;
        }
        if (v->PitchTable != nullptr && v->PitchTableSteps > 0)
            cents += v->PitchTableDepth * (v->PitchTable[v->PitchTableIndex] - 64) >> 6;
        const int ratio = SndCentsToRatio(cents);
        // Held to at least 1, because 0 is the mark for "not calculated".
        v->PitchRatio = (uint16_t)(ratio > 65535 ? 65535 : ratio < 1 ? 1 : ratio);
    }
    // Both factors have 4096 as 1, so the shift by 12 brings the product back to that scale. The
    // largest product still fits in 32 unsigned bits.
    const uint32_t final = (uint32_t)v->PitchMultiplier * v->PitchRatio >> 12;
    v->FinalRatio = (uint16_t)(final > 65535 ? 65535 : final);
}

void SndApplyVoiceRate(int master)
{
    const SndVoiceSlot *v = Slot(master);
    const int rate = SndMixRate() > 0 ? SndMixRate() : 44100;
    // With FinalRatio at 4096 and equal rates the step is 65536, one source frame per output
    // frame. A 22050 source mixed at 44100 gives 32768, half a frame.
    const double step = (double)v->SourceRate * 16.0 / rate * v->FinalRatio;
    const long long rounded = std::llround(step);
    const uint32_t capped = rounded > SND_MAX_STEP ? SND_MAX_STEP : (uint32_t)rounded;
    int group[6];
    // The whole group gets the step of one slot, so its channels cannot drift apart.
    const int n = GroupOf(master, group);
    for (int k = 0; k < n; k++)
        SndMixSetStep(group[k], capped);
}

void SndUpdateVoicePan(int slot)
{
    SndVoiceSlot *v = Slot(slot);
    const int outputs = SndMixOutputChannels();
    for (float &g : v->SpeakerGains)
        g = 0.0f;
    if (v->LowFrequency)
    {
        // The low-frequency channel goes to output 5 alone, and gets no speaker gain when there
        // are not six outputs.
        if (outputs == 6) v->SpeakerGains[5] = 1.0f;
    }
    else
    {
        // The cast makes a negative angle wrap round the circle: -16384 is read as 49152, which is
        // index 192.
        const int index = (uint16_t)v->PanAngle >> 8;
        for (int s = 0; s < gSpeakers && s < 5; s++)
            v->SpeakerGains[s] = (float)gPanTables[s][index] / 255.0f;
    }
    ApplyGain(slot);
}

// ---------------------------------------------------------------------------
// Allocation and the end of a slot

int SndAllocVoices(int n, int priority, int32_t *handle, int first, int end)
{
    // Works in stages: pick free slots, pick slots to steal, then end the old sounds and set up
    // the new group. If too few slots are found it returns before ending a sound or altering a
    // slot.
    if (gSnd.VoiceTable == nullptr) return SND_ERR_NOT_READY;
    if (end > gSnd.VoiceTableSize) end = gSnd.VoiceTableSize;
    if (first < 0) first = 0;
    if (n < 1 || n > 6) return SND_ERR_NOTHING_FREE;
    int chosen[6], count = 0;
    auto taken = [&](int i) {
        for (int k = 0; k < count; k++)
            if (chosen[k] == i) return true;
        return false;
    };
    // A new serial for each allocation is what makes handles of earlier sounds in the same slot
    // stale.
    gSerial += 256;
    if (gSerial < 0) gSerial = 0;
    while (count < n)
    {
        int best = -1;
        // Takes the free slot with the smallest stamp, the one that ended longest ago.
        for (int i = first; i < end; i++)
            if (Slot(i)->Active == 0 && !taken(i) && (best < 0 || Slot(i)->AgeStamp < Slot(best)->AgeStamp)) best = i;
        if (best < 0) break;
        chosen[count++] = best;
    }
    // Sounds of the same priority can be stolen only if the setting allows it; otherwise the new
    // sound must rank higher by at least one.
    const int threshold = gSnd.Params.Settable.StealEqualPriority ? priority : priority - 1;
    while (count < n)
    {
        int best = -1;
        for (int i = first; i < end; i++)
        {
            const SndVoiceSlot *v = Slot(i);
            // Voices with a priority above 100 are not stolen, whatever the new sound's priority.
            if (taken(i) || v->Priority > 100 || v->Priority > threshold) continue;
            if (best < 0 || v->Priority < Slot(best)->Priority ||
                (v->Priority == Slot(best)->Priority && v->AgeStamp < Slot(best)->AgeStamp))
                best = i;
        }
        if (best < 0) break;
        chosen[count++] = best;
    }
    if (count < n) return SND_ERR_NOTHING_FREE;
    // Sorts the slots in ascending order, so that the lowest becomes the master and the sound's
    // channels run upward through the table.
    for (int i = 1; i < count; i++)
        for (int j = i; j > 0 && chosen[j - 1] > chosen[j]; j--)
        {
            const int t = chosen[j];
            chosen[j] = chosen[j - 1];
            chosen[j - 1] = t;
        }
    for (int k = 0; k < count; k++)
    {
        SndVoiceSlot *v = Slot(chosen[k]);
        if (v->Active == 0) continue;
        const int master = v->MasterSlot >= 0 ? v->MasterSlot : chosen[k];
        // Stealing one channel ends the whole sound it belongs to, and its set with it; a group
        // cannot go on with a channel missing.
        if (master < gSnd.VoiceTableSize && Slot(master)->Active != 0 && Slot(master)->Handle >= 0)
            SndStopVoice(Slot(master)->Handle);
        // Still active means that the stop did not reach this slot, for instance because its
        // master had ended before it. The slot is then freed directly.
        if (v->Active != 0)
        {
            SndMixChannelStop(chosen[k]);
            FreeSlot(chosen[k]);
        }
    }
    const int master = chosen[0];
    for (int k = 0; k < count; k++)
    {
        SndVoiceSlot *v = Slot(chosen[k]);
        std::memset(v, 0, sizeof(*v));
        v->Active = 1;
        v->AgeStamp = gSnd.TickCounter;
        v->Priority = (uint8_t)Clamp(priority, 0, 255);
        // A handle of -1 marks a slot that is not a master. The master's own is filled in below,
        // along with the MasterSlot of -1 that MasterOf looks for.
        v->Handle = -1;
        v->BankSlot = -1;
        v->PatchIndex = -1;
        v->MasterSlot = (int16_t)master;
        for (int g = 0; g < 6; g++)
            v->GroupSlots[g] = -1;
        v->GroupSlots[0] = (int16_t)chosen[k];
    }
    SndVoiceSlot *m = Slot(master);
    // The low byte of gSerial is 0, so the slot number can be merged in: serial 0x300 and slot 5
    // make 0x305.
    m->Handle = gSerial | master;
    m->MasterSlot = -1;
    m->GroupSize = (uint8_t)count;
    for (int k = 0; k < count; k++)
        m->GroupSlots[k] = (int16_t)chosen[k];
    *handle = m->Handle;
    return master;
}

// Called when a slot has ended. Normally it just frees the slot; the set logic keeps the handle
// given to the caller alive while other members still sound. An Active of 2 marks a holder that
// has ended but waits for them.
void SndVoiceFinished(int slot)
{
    if (gSnd.VoiceTable == nullptr || slot < 0 || slot >= gSnd.VoiceTableSize) return;
    SndVoiceSlot *v = Slot(slot);
    if (v->Active == 0) return;
    // Set bookkeeping concerns masters alone; the other channels of a group are freed straight
    // away.
    if (v->SetId != 0 && v->Handle >= 0)
    {
        int count = 0, holder = -1;
        for (int i = 0; i < gSnd.VoiceTableSize; i++)
        {
            const SndVoiceSlot *m = Slot(i);
            if (m->SetId != v->SetId || m->Active == 0 || m->Handle < 0) continue;
            count++;
            if (m->SetHolder) holder = i;
        }
        if (count != 1 && holder >= 0)
        {
            // The last sounding member has ended and the holder was only waiting, so both go. With
            // members A, B and holder H, where H ends first: H is set to 2, A is freed at a count
            // of 3, then B at a count of 2 takes H along.
            if (Slot(holder)->Active == 2 && slot != holder && count == 2)
            {
                FreeSlot(slot);
                FreeSlot(holder);
                return;
            }
            // The holder ended while others still sound: it keeps its slot, handle and set id.
            if (Slot(holder)->Active == 1 && slot == holder)
            {
                Slot(holder)->Active = 2;
                return;
            }
        }
    }
    FreeSlot(slot);
}

uint8_t SndNewSetId()
{
    for (int tries = 0; tries < 256; tries++)
    {
        // Runs through 1..255 and leaves out 0, which means "no set". Ids still carried by an
        // active slot are skipped, so two sounds are not joined by accident.
        gSetCounter = (uint8_t)(gSetCounter == 255 ? 1 : gSetCounter + 1);
        bool used = false;
        for (int i = 0; i < gSnd.VoiceTableSize && !used; i++)
            used = Slot(i)->Active != 0 && Slot(i)->SetId == gSetCounter;
        if (!used) return gSetCounter;
    }
    return gSetCounter;
}

// Also counts holders that have ended and are waiting for their set.
int SndCountActiveVoices()
{
    int n = 0;
    for (int i = 0; i < gSnd.VoiceTableSize && gSnd.VoiceTable != nullptr; i++)
        if (Slot(i)->Active != 0) n++;
    return n;
}

// One call is one tick: tick counts for ramps and envelopes are in units of these calls. A change
// to volume, tremolo or envelope just sets recompute, so a slot's gain is worked out once at the
// end.
void SndServiceVoices()
{
    if (gSnd.VoiceTable == nullptr) return;
    for (int i = 0; i < gSnd.VoiceTableSize; i++)
    {
        SndVoiceSlot *v = Slot(i);
        // Passes over free slots and also over holders in state 2, which no longer sound.
        if (v->Active != 1) continue;
        bool recompute = false;
        // Pitch modulation runs on the master alone, as SndApplyVoiceRate carries the new step to
        // the rest of the group. The ratio is set to 0 to have it recalculated with the new table
        // entry.
        if (v->MasterSlot < 0 && v->PitchTable != nullptr && v->PitchTableSteps > 0)
        {
            if (++v->PitchTableIndex >= v->PitchTableSteps) v->PitchTableIndex = 0;
            v->PitchRatio = 0;
            SndUpdateVoicePitch(i);
            SndApplyVoiceRate(i);
        }
        if (v->TremoloTable != nullptr && v->TremoloSteps > 0)
        {
            if (++v->TremoloIndex >= v->TremoloSteps) v->TremoloIndex = 0;
            recompute = true;
        }
        if (v->VolumeStep != 0.0f)
        {
            v->Volume += v->VolumeStep;
            // The direction of the step decides which side of the target counts as reached. The
            // volume is then set to the target exactly, so that rounding does not leave it beyond.
            if ((v->VolumeStep > 0.0f && v->Volume >= v->VolumeTarget) ||
                (v->VolumeStep < 0.0f && v->Volume <= v->VolumeTarget))
            {
                v->Volume = v->VolumeTarget;
                v->VolumeStep = 0.0f;
            }
            recompute = true;
            // A ramp to a level below 0 is a fade that ends the sound once the volume passes 0.
            // The slot may have been freed by the stop, so the rest of its service is skipped.
            if (v->Volume < 0.0f)
            {
                const int master = v->MasterSlot >= 0 ? v->MasterSlot : i;
                SndStopVoice(Slot(master)->Handle);
                continue;
            }
        }
        v->EnvelopeTicksLeft--;
        if (v->EnvelopeStep != 0)
        {
            v->EnvelopeLevel += v->EnvelopeStep;
            recompute = true;
        }
        if (v->EnvelopeTicksLeft <= 0)
        {
            v->EnvelopePointIndex++;
            // Running past the last point ends the sound, not just this channel. A voice without
            // points has a count of 1 and the long hold, so it does not get here in practice.
            if (v->EnvelopePointIndex >= v->EnvelopePointCount)
            {
                const int master = v->MasterSlot >= 0 ? v->MasterSlot : i;
                SndStopVoice(Slot(master)->Handle);
                continue;
            }
            LoadEnvelopePoint(v);
            recompute = true;
        }
        if (recompute) SndUpdateVoiceGain(i);
    }
}

// Starts the envelope of a slot at its first point.
void SndStartVoiceEnvelope(SndVoiceSlot *v)
{
    // EnvelopeLevel and EnvelopePoints must already be set, since the first step is measured from
    // them.
    v->EnvelopePointIndex = 0;
    LoadEnvelopePoint(v);
}

// ---------------------------------------------------------------------------
// Operations by handle

int SndVoiceIndex(int32_t handle) { return MasterOf(handle); }

// The handle of one member stops the whole set. On success the master's slot is returned, not 0.
int SndStopVoice(int32_t handle)
{
    const int master = MasterOf(handle);
    if (master < 0) return master;
    int members[256];
    const int n = Members(master, members);
    for (int k = 0; k < n; k++)
        if (Slot(members[k])->Active != 0) StopMaster(members[k]);
    return master;
}

// During a ramp this is the volume reached so far, not the target.
int SndGetVoiceVolume(int32_t handle)
{
    const int master = MasterOf(handle);
    if (master < 0) return master;
    return (int)std::lround(Slot(master)->Volume * 127.0f);
}

// The result is in hundredths of a second and is that of the member with the most left. Looping
// members are passed over, so a sound made up of those alone gives SND_ERR_VOICE_GONE.
int SndGetVoiceTimeLeft(int32_t handle)
{
    const int master = MasterOf(handle);
    if (master < 0) return SND_ERR_VOICE_GONE;
    int members[256];
    const int n = Members(master, members);
    int64_t best = -1;
    for (int k = 0; k < n; k++)
    {
        const SndVoiceSlot *v = Slot(members[k]);
        if (v->LoopFlag > 0 || v->SourceRate == 0) continue;
        const int32_t position = SndMixReadPosition(members[k]);
        if (position < 0) continue;
        int64_t left;
        // So small a ratio plays almost nothing, so the time is taken as the largest value instead
        // of being divided out.
        if (v->FinalRatio < 17) left = 0x7FFFFFFF;
        else
        {
            // Pitch and stretch both have 4096 as 1. 44100 frames left at a rate of 22050 make
            // 200; a pitch ratio of 8192 halves that to 100, and a neutral stretch leaves it
            // there.
            left = ((int64_t)v->SampleLength - position) * 100 / v->SourceRate * 4096 / v->FinalRatio * 4096 /
                   (v->StretchFactor != 0 ? v->StretchFactor : 4096);
            if (left < 0) left = 0;
        }
        if (left > best) best = left;
    }
    return best < 0 ? SND_ERR_VOICE_GONE : (int)(best > 0x7FFFFFFF ? 0x7FFFFFFF : best);
}

int SndSetVoiceSend(int32_t handle, int bus, int level)
{
    const int master = MasterOf(handle);
    if (master < 0) return master;
    if (bus < 0 || bus >= SND_MIX_BUSES) return SND_ERR_BAD_INDEX;
    int members[256];
    const int n = Members(master, members);
    for (int k = 0; k < n; k++)
    {
        SndVoiceSlot *m = Slot(members[k]);
        m->SendGains[bus] = (float)Clamp(level, 0, 127) / 127.0f;
        int group[6];
        const int g = GroupOf(members[k], group);
        // Each channel's send is scaled by its own gain, as in ApplyGain.
        for (int j = 0; j < g; j++)
            SndMixSetSend(group[j], bus, m->SendGains[bus] * Slot(group[j])->Gain);
    }
    return 0;
}

// Runs fn on every slot of every member of the sound.
template <class Fn> int ForEachSlot(int32_t handle, Fn fn)
{
    // fn receives the slot and its master. An invalid handle returns its code without fn being
    // called.
    const int master = MasterOf(handle);
    if (master < 0) return master;
    int members[256];
    const int n = Members(master, members);
    for (int k = 0; k < n; k++)
    {
        int group[6];
        const int g = GroupOf(members[k], group);
        for (int j = 0; j < g; j++)
            fn(group[j], members[k]);
    }
    return 0;
}

int SndSetVoiceLevel(int32_t handle, int level)
{
    // Gain itself is unaffected, so ApplyGain is enough and the envelope and velocity need not be
    // recalculated.
    return ForEachSlot(handle, [&](int slot, int) {
        Slot(slot)->ChannelLevel = (uint8_t)Clamp(level, 0, 127);
        ApplyGain(slot);
    });
}

int SndRampVoiceVolume(int32_t handle, int ticks, int level)
{
    return ForEachSlot(handle, [&](int slot, int) {
        SndVoiceSlot *v = Slot(slot);
        // The level is limited at the top only: one below 0 gives a negative target, by which
        // SndServiceVoices fades the sound and then stops it. A level of 0 leaves it running in
        // silence.
        v->VolumeTarget = (float)(level > 127 ? 127 : level) / 127.0f;
        // From 1.0 to 0 in 50 ticks the step is -0.02. Fewer than one tick counts as one, which
        // also avoids a division by zero.
        v->VolumeStep = (v->VolumeTarget - v->Volume) / (float)(ticks < 1 ? 1 : ticks);
    });
}

int SndSetVoicePitch(int32_t handle, int multiplier)
{
    const int master = MasterOf(handle);
    if (master < 0) return master;
    int members[256];
    const int n = Members(master, members);
    const uint16_t value = (uint16_t)Clamp(multiplier, 0, 65535);
    for (int k = 0; k < n; k++)
    {
        SndVoiceSlot *v = Slot(members[k]);
        if (v->PitchMultiplier == value) return 0;
        v->PitchMultiplier = value;
        // PitchRatio stays cached, so just the final ratio is recalculated before the new step
        // goes to the group.
        SndUpdateVoicePitch(members[k]);
        SndApplyVoiceRate(members[k]);
    }
    return 0;
}

int SndSetVoiceLowPass(int32_t handle, int frequency)
{
    return ForEachSlot(handle, [&](int slot, int) {
        Slot(slot)->LowPassFrequency = frequency;
        SndMixSetLowPass(slot, frequency);
    });
}

int SndSetVoicePan(int32_t handle, int angle, int spread)
{
    const int master = MasterOf(handle);
    if (master < 0) return master;
    int members[256];
    const int n = Members(master, members);
    for (int k = 0; k < n; k++)
    {
        SndVoiceSlot *v = Slot(members[k]);
        // Sounds with several channels keep the angles of their layout; only single-channel ones
        // can be moved.
        if (v->GroupSize != 1) continue;
        v->PanSpread = (int16_t)Clamp(spread, -0x4000, 0x3FFF);
        // Adds the same region offsets as StartNote, so the region's own pan survives a new angle.
        v->PanAngle = gLayout == 0 ? 0 : (int16_t)(angle + v->ChannelPanOffsets[0] + v->PanOffset);
        SndUpdateVoicePan(members[k]);
    }
    return 0;
}

int SndSetVoiceVolume(int32_t handle, int level)
{
    const float volume = (float)Clamp(level, 0, 127) / 127.0f;
    return ForEachSlot(handle, [&](int slot, int) {
        SndVoiceSlot *v = Slot(slot);
        // Ends a running ramp even when the volume already matches; otherwise the next tick would
        // carry it on.
        v->VolumeStep = 0.0f;
        if (v->Volume == volume) return;
        v->Volume = volume;
        SndUpdateVoiceGain(slot);
    });
}

// Succeeds only if each channel of the group got its stage. Stages added before or after a failed
// one stay in place.
int AddPresetStages(int master, const SndStagePreset *preset)
{
    if (preset == nullptr) return SND_ERR_BAD_INDEX;
    int group[6];
    const int n = GroupOf(master, group);
    int added = 0;
    for (int k = 0; k < n; k++)
        if (SndMixAddStage(group[k], *preset)) added++;
    return added == n ? 0 : SND_ERR_NOTHING_FREE;
}

int SndSetVoiceEffect(int32_t handle, const SndStagePreset *preset)
{
    const int master = MasterOf(handle);
    if (master < 0) return master;
    int members[256];
    const int n = Members(master, members);
    int result = 0;
    for (int k = 0; k < n; k++)
    {
        // A failure on one member does not keep the others from being tried; the last failure is
        // returned.
        const int r = AddPresetStages(members[k], preset);
        if (r < 0) result = r;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Operations by slot

int SndSetVoiceBySlot(int slot, int operation, int32_t value)
{
    if (!gSnd.Initialised || gSnd.VoiceTable == nullptr) return SND_ERR_NOT_READY;
    if (slot < 0 || slot >= gSnd.VoiceTableSize || Slot(slot)->Active == 0) return SND_ERR_BAD_INDEX;
    SndVoiceSlot *v = Slot(slot);
    int group[6];
    // Accepts any active slot, master or not, and finds the group through its master. Operations
    // that loop over the group thus reach the whole sound, but not other members of its set.
    const int n = GroupOf(v->MasterSlot >= 0 ? v->MasterSlot : slot, group);
    switch (operation)
    {
    case SND_VOICE_OP_PITCH:
        // Sets the final ratio directly, past multiplier and cents. The value lasts until
        // SndUpdateVoicePitch next runs for the slot.
        v->FinalRatio = (uint16_t)Clamp(value, 0, 65535);
        SndApplyVoiceRate(slot);
        break;
    case SND_VOICE_OP_STRETCH:
        v->StretchFactor = (uint16_t)Clamp(value, 2048, 8192);
        for (int k = 0; k < n; k++)
            SndMixSetStretch(group[k], v->StretchFactor);
        break;
    case SND_VOICE_OP_VOLUME:
        for (int k = 0; k < n; k++)
        {
            SndVoiceSlot *s = Slot(group[k]);
            // The volume comes in as 0..32767. Gain is set from it and the master gain alone,
            // without envelope, velocity, tremolo or curve, which count again at the next
            // SndUpdateVoiceGain.
            s->Volume = (float)Clamp(value, 0, 32767) / 32767.0f;
            s->Gain = s->Volume * gSnd.MasterGain;
            ApplyGain(group[k]);
        }
        break;
    case SND_VOICE_OP_PAN:
        if (v->GroupSize == 1)
        {
            // The value is the complete angle: unlike in SndSetVoicePan, the region's offsets are
            // not added.
            v->PanAngle = gLayout == 0 ? 0 : (int16_t)value;
            SndUpdateVoicePan(slot);
        }
        break;
    case SND_VOICE_OP_SPREAD: v->PanSpread = (int16_t)Clamp(value, -0x4000, 0x3FFF); break;
    case SND_VOICE_OP_SEND:
        // Brings 0..32767 down to 0..127: 16384 becomes 64. Only bus 0 is affected.
        v->SendLevel = (uint8_t)(Clamp(value, 0, 32767) >> 8);
        v->SendGains[0] = (float)v->SendLevel / 127.0f;
        for (int k = 0; k < n; k++)
            SndMixSetSend(group[k], 0, v->SendGains[0] * Slot(group[k])->Gain);
        break;
    case SND_VOICE_OP_LOWPASS:
        for (int k = 0; k < n; k++)
            SndMixSetLowPass(group[k], Clamp(value, 0, 65535));
        break;
    case SND_VOICE_OP_HIGHPASS:
        for (int k = 0; k < n; k++)
            SndMixSetHighPass(group[k], Clamp(value, 0, 65535));
        break;
    case SND_VOICE_OP_LEVEL:
        for (int k = 0; k < n; k++)
        {
            // The same scaling as for the send, and as in SndSetVoiceLevel the gain need not be
            // recalculated.
            Slot(group[k])->ChannelLevel = (uint8_t)(Clamp(value, 0, 32767) >> 8);
            ApplyGain(group[k]);
        }
        break;
    default: return SND_ERR_BAD_INDEX;
    }
    return 0;
}
