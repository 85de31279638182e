// The mix frame: mix channels with their stage chains, gain ramps and click
// removal, the output stages and the interleaving into the device's order.
#include "medialib/sound/mix/MixFrame.h"
#include "medialib/sound/mix/MixFrameState.h"

#include "medialib/sound/SoundState.h"
#include "medialib/sound/effects/TimeStretch.h"
#include "medialib/sound/effects/VoiceFilters.h"
#include "medialib/sound/sources/SampleSource.h"

#include <cmath>
#include <cstring>

// The mixer's entire state. SndMixInit and SndMixFree reset it by assigning an empty frame.
SndMixFrame gSndMix;

namespace
{

const uint8_t kOrder2[2] = {1, 0};
const uint8_t kOrder4[4] = {3, 0, 2, 1};
const uint8_t kOrder6[6] = {4, 1, 0, 5, 3, 2};

// Gives null before initialisation and for slots out of range; the functions taking a slot from
// outside rely on this check.
SndMixChannel *Channel(int slot)
{
    if (!gSndMix.Ready || slot < 0 || slot >= gSndMix.Voices) return nullptr;
    return &gSndMix.Channels[slot];
}

// Links the channel's stages in ascending priority, the first one pulled by
// the frame.
void Relink(SndMixChannel *c)
{
    // Room for the five fixed stages and all the extra ones.
    SndStage *stages[8 + SND_MIX_MAX_EXTRA_STAGES];
    int n = 0;
    if (c->Stages.LowPass != nullptr) stages[n++] = c->Stages.LowPass;
    if (c->Stages.HighPass != nullptr) stages[n++] = c->Stages.HighPass;
    for (int i = 0; i < c->ExtraCount; i++)
        stages[n++] = c->Extra[i];
    stages[n++] = &c->Pitch.Head;
    if (c->Stages.TimeStretch != nullptr) stages[n++] = c->Stages.TimeStretch;
    if (c->Stages.Source != nullptr) stages[n++] = c->Stages.Source;
    // Insertion sort keeps equal priorities in the order above.
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && stages[j - 1]->Priority > stages[j]->Priority; j--)
        {
            SndStage *t = stages[j];
            stages[j] = stages[j - 1];
            stages[j - 1] = t;
        }
    // The low-pass (40) is pulled before the high-pass (80) and so acts later on the signal. The
    // last stage gets a null upstream, which also removes links to a stage that has just been
    // freed.
    for (int i = 0; i < n; i++)
        stages[i]->Upstream = i + 1 < n ? stages[i + 1] : nullptr;
    c->First = stages[0];
}

// Frees everything the channel owns but leaves State to the caller. The first two calls pass the
// values that make the setters remove their stages.
void ReleaseStages(SndMixChannel *c)
{
    SetVoiceLowPass(&c->Stages, 1.0f);
    SetVoiceHighPass(&c->Stages, 0.0f);
    for (int i = 0; i < c->ExtraCount; i++)
    {
        // Destroy runs first and must not free the stage itself, since the block is released right
        // after it.
        if (c->Extra[i]->Destroy != nullptr) c->Extra[i]->Destroy(c->Extra[i]);
        SndFree(c->Extra[i]);
    }
    c->ExtraCount = 0;
    if (c->Stages.TimeStretch != nullptr) SndFree(c->Stages.TimeStretch);
    // The state block is freed, not Stages.Source, which may point at the Silence stage inside the
    // channel.
    if (c->SourceState != nullptr) SndFree(c->SourceState);
    c->Stages = SndVoiceStages{};
    c->SourceState = nullptr;
    c->First = nullptr;
}

// A silent source for a channel whose codec has none.
int PullSilence(SndStage *, int count, float *output)
{
    if (count > 0) std::memset(output, 0, sizeof(float) * (size_t)count);
    // A positive result counts as data, so such a channel keeps playing until it is stopped.
    return 1;
}

// Adds the fade of an accumulated stop value into the first 16 frames.
void AddFade(float *buffer, int frames, float v)
{
    const int n = frames < SND_MIX_RAMP_FRAMES ? frames : SND_MIX_RAMP_FRAMES;
    // The weights fall from 16/17 to 1/17: a stop value of 0.5 adds 0.471 to the first frame and
    // 0.029 to the sixteenth.
    for (int k = 0; k < n; k++)
        buffer[k] += v * (float)(SND_MIX_RAMP_FRAMES - k) / 17.0f;
}

// Adds samples times a gain that moves from current to target over the
// first 16 frames, then holds.
void AddRamped(const float *input, int frames, float current, float target, float *mix)
{
    const int n = frames < SND_MIX_RAMP_FRAMES ? frames : SND_MIX_RAMP_FRAMES;
    const float difference = target - current;
    // The weights rise from 1/17 to 16/17, so the target is reached on the seventeenth frame. From
    // 0 to 1 the first gain is 0.059.
    for (int k = 0; k < n; k++)
        mix[k] += input[k] * (current + difference * (float)(k + 1) / 17.0f);
    if (frames > n && target != 0.0f) gSndRuntime.Accumulate(frames - n, target, input + n, mix + n);
}

// Pulls one block through the channel's stages and adds it to the outputs and the buses it sends
// to. A negative result ends the channel and mixes nothing.
void RenderChannel(int slot, SndMixChannel *c, int frames)
{
    float *scratch = gSndMix.Scratch;
    const int result = c->First->Pull(c->First, frames, scratch);
    if (result < 0)
    {
        SndMixChannelEnd(slot);
        // Return at once: the stages are gone, and the finished routine may already have reused
        // the slot.
        return;
    }
    // A chain with nothing to give (a starved stream) wrote nothing: what the
    // scratch holds is another channel's, and is not heard.
    if (result == 0) std::memset(scratch, 0, sizeof(float) * (size_t)frames);
    // Remembered for SndMixChannelStop, which fades out from this level.
    c->Last = scratch[frames - 1];
    const bool ramp = c->GainsChanged != 0;
    for (int o = 0; o < gSndMix.Outputs; o++)
    {
        if (ramp) AddRamped(scratch, frames, c->Gain[o], c->Target[o], gSndMix.Out[o]);
        else if (c->Gain[o] != 0.0f) gSndRuntime.Accumulate(frames, c->Gain[o], scratch, gSndMix.Out[o]);
        // The ramp is complete within one block, so the next one starts from the target.
        c->Gain[o] = c->Target[o];
    }
    for (int b = 0; b < SND_MIX_BUSES; b++)
    {
        const float current = c->Send[b], target = c->SendTarget[b];
        if (current == 0.0f && target == 0.0f) continue;
        if (ramp) AddRamped(scratch, frames, current, target, gSndMix.Buses[b].Input);
        else gSndRuntime.Accumulate(frames, current, scratch, gSndMix.Buses[b].Input);
        c->Send[b] = target;
        // Any audible send restarts the idle count and so keeps the effect chains running.
        gSndMix.BusIdle = 0;
    }
    // Cleared after both loops, because outputs and sends share this flag.
    c->GainsChanged = 0;
}

// The order is fixed: pending fades go in first, then the channels fill outputs and bus inputs,
// and the buses run last because they read those sends and add to the same outputs.
void RenderBlock(int frames)
{
    // Bus inputs are not cleared here, unlike the outputs below; SndMixRunBuses does that after
    // reading them.
    for (int b = 0; b < SND_MIX_BUSES; b++)
    {
        SndMixBus &bus = gSndMix.Buses[b];
        if (bus.Accumulator != 0.0f) AddFade(bus.Input, frames, bus.Accumulator);
        bus.Accumulator = 0.0f;
    }
    for (int o = 0; o < gSndMix.Outputs; o++)
    {
        std::memset(gSndMix.Out[o], 0, sizeof(float) * SND_MIX_BLOCK);
        if (gSndMix.Accumulator[o] != 0.0f) AddFade(gSndMix.Out[o], frames, gSndMix.Accumulator[o]);
        gSndMix.Accumulator[o] = 0.0f;
    }
    for (int slot = 0; slot < gSndMix.Voices; slot++)
        if (gSndMix.Channels[slot].State == SND_MIX_PLAYING) RenderChannel(slot, &gSndMix.Channels[slot], frames);
    SndMixRunBuses(frames);
    gSndMix.BlockCount++;
}

} // namespace

// Replaces any earlier mixer. It accepts 1, 2, 4 or 6 channels, and after a failure the mixer is
// not ready.
bool SndMixInit(int rate, SndVoiceFinishedRoutine finished, int voices, int channels, bool)
{
    SndMixFree();
    if (channels != 1 && channels != 2 && channels != 4 && channels != 6) return false;
    SndMixFrame &f = gSndMix;
    f = SndMixFrame{};
    f.Rate = rate > 0 ? rate : 44100;
    f.Outputs = channels;
    f.Voices = voices;
    f.Finished = finished;
    f.Channels = (SndMixChannel *)SndAlloc((int)sizeof(SndMixChannel) * (voices > 0 ? voices : 1));
    f.Scratch = (float *)SndAlloc((int)sizeof(float) * (SND_MIX_BLOCK + 16));
    f.Planar = (int16_t *)SndAlloc((int)sizeof(int16_t) * SND_MIX_BLOCK * channels);
    bool ok = f.Channels != nullptr && f.Scratch != nullptr && f.Planar != nullptr;
    for (int o = 0; o < channels && ok; o++)
        ok = (f.Out[o] = (float *)SndAlloc((int)sizeof(float) * SND_MIX_BLOCK)) != nullptr;
    for (int b = 0; b < SND_MIX_BUSES && ok; b++)
        ok = (f.Buses[b].Input = (float *)SndAlloc((int)sizeof(float) * SND_MIX_BLOCK)) != nullptr;
    if (!ok)
    {
        f.Ready = true;
        SndMixFree();
        return false;
    }
    std::memset(f.Channels, 0, sizeof(SndMixChannel) * (size_t)voices);
    for (int b = 0; b < SND_MIX_BUSES; b++)
        std::memset(f.Buses[b].Input, 0, sizeof(float) * SND_MIX_BLOCK);
    // Takes the SSE conversion only when the settings allow it and the processor has it.
    const bool sse = gSnd.Params.Settable.UseSse != 0 && (GetProcessorFeatures() & SND_FEATURE_SSE) != 0;
    f.Convert = sse ? ConvertToPcm16Sse : ConvertToPcm16Plain;
    f.BusIdle = SND_MIX_BUS_IDLE_LIMIT;
    f.Ready = true;
    // Registered last, so that the routine finds a complete frame when it is first called.
    SndSetMixRoutine([](int16_t *out, uint32_t frames, int outputs, void *) { SndMixRender(out, frames, outputs); },
                     nullptr);
    return true;
}

void SndMixFree()
{
    SndMixFrame &f = gSndMix;
    if (!f.Ready) return;
    // Unregistered before anything is freed, as the routine renders from these buffers.
    SndSetMixRoutine(nullptr, nullptr);
    // Has to run while Ready is still set, because Unlink does nothing otherwise and the loop over
    // the chains would not end.
    SndMixFreeBuses();
    if (f.Channels != nullptr)
        for (int i = 0; i < f.Voices; i++)
            ReleaseStages(&f.Channels[i]);
    SndFree(f.Channels);
    SndFree(f.Scratch);
    SndFree(f.Planar);
    for (int o = 0; o < SND_MIX_MAX_OUTPUTS; o++)
        SndFree(f.Out[o]);
    for (int b = 0; b < SND_MIX_BUSES; b++)
        SndFree(f.Buses[b].Input);
    f = SndMixFrame{};
}

bool SndMixReady() { return gSndMix.Ready; }
uint32_t SndCpuFeatures() { return GetProcessorFeatures(); }
int SndMixOutputChannels() { return gSndMix.Ready ? gSndMix.Outputs : 0; }
int SndMixRate() { return gSndMix.Ready ? gSndMix.Rate : 0; }

void SndMixRender(int16_t *out, uint32_t frames, int channels)
{
    SndMixFrame &f = gSndMix;
    // A request that does not match the set-up gets silence, since there may be no buffers for
    // those channels.
    if (!f.Ready || channels != f.Outputs)
    {
        std::memset(out, 0, (size_t)frames * (size_t)channels * sizeof(int16_t));
        return;
    }
    // Mono also picks a table here but does not use it, as its branch skips the interleaving.
    const uint8_t *order = channels == 2 ? kOrder2 : channels == 4 ? kOrder4 : kOrder6;
    // Longer requests are cut into blocks: with 256 frames a block, 600 frames render as 256, 256
    // and 88.
    while (frames > 0)
    {
        const int a = frames < SND_MIX_BLOCK ? (int)frames : SND_MIX_BLOCK;
        RenderBlock(a);
        if (channels == 1) f.Convert(a, f.Out[0], out);
        else
        {
            // The channels are packed by the current block length, not the full one: in a block of
            // 88 frames channel 1 starts at sample 88.
            for (int o = 0; o < channels; o++)
                f.Convert(a, f.Out[o], f.Planar + (size_t)o * (size_t)a);
            InterleaveChannels(a, channels, order, f.Planar, out);
        }
        out += (size_t)a * (size_t)channels;
        frames -= (uint32_t)a;
    }
}

// Builds the stage chain for a slot and leaves it set up but not playing. The whole channel is
// cleared on the way, so gains and sends have to be set after this call.
bool SndMixChannelSetup(int slot, const SndMixChannelDesc &d)
{
    SndMixChannel *c = Channel(slot);
    if (c == nullptr) return false;
    // Stopping first frees the old stages, which the memset below would otherwise lose.
    if (c->State != SND_MIX_IDLE) SndMixChannelStop(slot);
    std::memset(c, 0, sizeof(*c));
    InitPitchStage(&c->Pitch, gSnd.Params.Settable.UseSse ? GetProcessorFeatures() : SND_FEATURE_BASE,
                   gSnd.Params.Settable.FilterQuality > 49 ? 1 : 0);
    c->Pitch.Head.Priority = SND_RESAMPLER_PRIORITY;
    SetPitchRatio(&c->Pitch, SND_PITCH_UNITY);
    const SndSourceCodecCell *cell = FindSourceCodec(d.Codec, d.SourceKind, d.LoopStart >= 0 ? 1 : 0);
    if (cell != nullptr)
    {
        c->SourceState = SndAlloc(cell->StateSize);
        if (c->SourceState == nullptr) return false;
        SndSourceArgs args{};
        args.Data = d.Data;
        args.DataBytes = d.DataBytes;
        args.Length = d.Length;
        args.LoopStart = d.LoopStart;
        args.LoopEnd = d.LoopEnd;
        args.Is16Bit = 1;
        args.StreamHandle = d.StreamHandle;
        args.StreamIndex = d.StreamIndex;
        args.Format = d.Format;
        // Gives the source a place to store its position function, which SndMixReadPosition calls
        // later.
        args.PositionOut = &c->Stages.Position;
        c->Stages.Source = cell->Create(c->SourceState, &args);
    }
    if (c->Stages.Source == nullptr)
    {
        // No decoder for the codec: the channel plays silence.
        c->Silence.Pull = PullSilence;
        c->Silence.Priority = SND_DECODER_PRIORITY;
        c->Stages.Source = &c->Silence;
    }
    // Needs more than the header, that is at least one splice byte.
    if (d.StretchData != nullptr && d.StretchBytes > STRETCH_DESCRIPTOR_HEADER)
    {
        TimeStretchStage *t = (TimeStretchStage *)SndAlloc((int)sizeof(TimeStretchStage));
        if (t == nullptr)
        {
            ReleaseStages(c);
            return false;
        }
        // The upstream is null for now; Relink fills it in.
        InitTimeStretchStage(t, d.StretchData, d.StretchBytes, d.StretchFactor, nullptr);
        c->Stages.TimeStretch = &t->Head;
    }
    Relink(c);
    c->State = SND_MIX_SET_UP;
    return true;
}

// Works only from the set-up state, so repeating it or starting an idle slot does nothing.
void SndMixChannelStart(int slot)
{
    SndMixChannel *c = Channel(slot);
    if (c != nullptr && c->State == SND_MIX_SET_UP) c->State = SND_MIX_PLAYING;
}

int SndMixChannelState(int slot)
{
    SndMixChannel *c = Channel(slot);
    return c != nullptr ? c->State : SND_MIX_IDLE;
}

// Stops without calling the finished routine. The last sample times each gain is left in the
// accumulators and fades out in the next block instead of clicking: 0.4 at gain 0.5 leaves 0.2.
void SndMixChannelStop(int slot)
{
    SndMixChannel *c = Channel(slot);
    if (c == nullptr || c->State == SND_MIX_IDLE) return;
    if (c->State == SND_MIX_PLAYING)
    {
        for (int o = 0; o < gSndMix.Outputs; o++)
            gSndMix.Accumulator[o] += c->Last * c->Gain[o];
        for (int b = 0; b < SND_MIX_BUSES; b++)
            gSndMix.Buses[b].Accumulator += c->Last * c->Send[b];
    }
    ReleaseStages(c);
    c->State = SND_MIX_IDLE;
}

// Stops before notifying, so the slot is already idle when the finished routine runs.
void SndMixChannelEnd(int slot)
{
    SndMixChannelStop(slot);
    if (gSndMix.Finished != nullptr) gSndMix.Finished(slot);
}

void SndMixSetGain(int slot, int output, float gain)
{
    SndMixChannel *c = Channel(slot);
    if (c == nullptr || output < 0 || output >= gSndMix.Outputs) return;
    if (c->Target[output] == gain) return;
    // While playing, only the target moves, and the next block ramps towards it from the current
    // gain. Of several calls between two blocks the last one counts.
    c->Target[output] = gain;
    // A channel not yet playing starts at its gains: there is nothing to ramp from.
    if (c->State != SND_MIX_PLAYING) c->Gain[output] = gain;
    else c->GainsChanged = 1;
}

// Follows the same rules as SndMixSetGain and shares its change flag.
void SndMixSetSend(int slot, int bus, float gain)
{
    SndMixChannel *c = Channel(slot);
    if (c == nullptr || bus < 0 || bus >= SND_MIX_BUSES) return;
    if (c->SendTarget[bus] == gain) return;
    c->SendTarget[bus] = gain;
    if (c->State != SND_MIX_PLAYING) c->Send[bus] = gain;
    else c->GainsChanged = 1;
}

void SndMixSetStep(int slot, uint32_t step)
{
    SndMixChannel *c = Channel(slot);
    if (c == nullptr || c->State == SND_MIX_IDLE) return;
    SetPitchRatio(&c->Pitch, step > SND_MAX_STEP ? SND_MAX_STEP : step);
}

void SndMixSetStretch(int slot, int32_t factor)
{
    SndMixChannel *c = Channel(slot);
    if (c != nullptr && c->State != SND_MIX_IDLE) SetVoiceStretchRate(&c->Stages, factor);
}

void SndMixSetLowPass(int slot, int32_t frequency)
{
    SndMixChannel *c = Channel(slot);
    if (c == nullptr || c->State == SND_MIX_IDLE) return;
    // At or above half the rate (65535 by default) the filter is open.
    const float rate = (float)gSndMix.Rate;
    // 1000 Hz at 44100 gives 1 - exp(-0.1425) = 0.133. The value 1 makes SetVoiceLowPass remove
    // the stage.
    const float a = frequency <= 0 ? 0.0f
                    : (float)frequency * 2.0f >= rate
                        ? 1.0f
                        : 1.0f - std::exp(-2.0f * 3.14159265f * (float)frequency / rate);
    SetVoiceLowPass(&c->Stages, a);
    // Needed because the call above may have created or freed the stage, and the neighbours' links
    // have to follow.
    Relink(c);
}

void SndMixSetHighPass(int slot, int32_t frequency)
{
    SndMixChannel *c = Channel(slot);
    if (c == nullptr || c->State == SND_MIX_IDLE) return;
    // A frequency below 1 removes the stage.
    SetVoiceHighPass(&c->Stages, (float)frequency);
    Relink(c);
}

int32_t SndMixReadPosition(int slot)
{
    SndMixChannel *c = Channel(slot);
    if (c == nullptr || c->State == SND_MIX_IDLE) return -1;
    return GetVoiceStagePosition(&c->Stages);
}

bool SndMixAddStage(int slot, const SndStagePreset &preset)
{
    SndMixChannel *c = Channel(slot);
    // The state has to begin with an SndStage, so anything smaller is refused.
    if (c == nullptr || c->State == SND_MIX_IDLE || c->ExtraCount >= SND_MIX_MAX_EXTRA_STAGES || preset.Pull == nullptr ||
        preset.StateSize < (int32_t)sizeof(SndStage))
        return false;
    SndStage *stage = (SndStage *)SndAlloc(preset.StateSize);
    if (stage == nullptr) return false;
    std::memset(stage, 0, (size_t)preset.StateSize);
    // Init runs on cleared memory before the fields below are set, so whatever it writes to Pull,
    // Destroy, Priority or Channel is replaced.
    if (preset.Init != nullptr) preset.Init(stage, preset.Data, slot);
    stage->Pull = preset.Pull;
    stage->Destroy = preset.Destroy;
    stage->Priority = preset.Priority;
    stage->Channel = 0;
    c->Extra[c->ExtraCount++] = stage;
    Relink(c);
    return true;
}

void SndMixGetInfo(SndMixInfo *info)
{
    info->Blocks = gSndMix.BlockCount;
    info->BusIdleBlocks = gSndMix.BusIdle;
    info->BusUnitPulls = gSndMix.BusUnitPulls;
    // Counted afresh on each call, while the values above are running counters of the mixer.
    info->PlayingChannels = 0;
    for (int i = 0; i < gSndMix.Voices && gSndMix.Ready; i++)
        if (gSndMix.Channels[i].State == SND_MIX_PLAYING) info->PlayingChannels++;
}
