#pragma once
// The mix frame: every voice slot has a mix channel, a chain of stages that
// pulls its samples from a source through the decoder, an optional time
// stretch, the resampler and the optional filters; the frame adds each
// channel, with its per-output and per-bus gains, into float buffers of the
// output channels and of the effect bus, runs the bus's effect chains and
// converts the result to 16-bit output. Blocks are at most 256 frames. Every
// gain change is ramped over 16 frames, and a channel that stops leaves a
// 16-frame fade of its last sample, so no step reaches the output.
//
// The frame has no time-dependent path: the same sequence of calls renders
// the same samples.

#include "medialib/sound/SoundKernels.h"

#include <cstdint>

enum
{
    SND_MIX_BLOCK = 256,
    SND_MIX_MAX_OUTPUTS = 6,
    SND_MIX_BUSES = 1,
    SND_MIX_RAMP_FRAMES = 16,
    SND_MIX_BUS_IDLE_LIMIT = 3000,
    SND_MIX_MAX_EXTRA_STAGES = 4,
    SND_RESAMPLER_PRIORITY = 160,
    SND_DECODER_PRIORITY = 240,
    SND_MAX_STEP = 0x40000,
    // Mix channel states.
    SND_MIX_IDLE = 0,
    SND_MIX_SET_UP = 1,
    SND_MIX_PLAYING = 2,
};

// What a voice slot's channel plays.
struct SndMixChannelDesc
{
    int Codec;
    int SourceKind;            // 1 in memory, 0 streamed
    const uint8_t *Data;       // the channel's data
    int32_t DataBytes;         // bytes at Data that may be read
    int32_t Length;            // frames
    int32_t LoopStart;         // -1: one-shot
    int32_t LoopEnd;           // inclusive
    int32_t Format;
    int32_t StreamHandle;
    int32_t StreamIndex;
    const uint8_t *StretchData;
    int32_t StretchBytes;
    uint16_t StretchFactor;    // 2048..8192, 4096 normal speed
};

// A stage that a caller adds to a channel's chain (voice effects): the frame
// allocates StateSize bytes, runs Init, and places the stage by Priority.
struct SndStagePreset
{
    int32_t StateSize;
    void (*Init)(SndStage *stage, const void *data, int channel);
    SndPullFunction Pull;
    SndDestroyFunction Destroy;
    uint16_t Priority;
    const void *Data;
};

typedef void (*SndVoiceFinishedRoutine)(int slot);

// Builds the frame for voices mix channels and channels output channels
// (1, 2, 4 or 6) at rate Hz from the arena, and installs its renderer as the
// output's mix routine. False when the arena cannot hold it (nothing kept).
bool SndMixInit(int rate, SndVoiceFinishedRoutine finished, int voices, int channels, bool severalChannels);
void SndMixFree();
bool SndMixReady();

// Renders frames of interleaved 16-bit output in the device's channel order.
void SndMixRender(int16_t *out, uint32_t frames, int channels);

// Creates the slot's stages (a silent channel when the codec has no source);
// false when the arena has no room (the slot stays idle).
bool SndMixChannelSetup(int slot, const SndMixChannelDesc &desc);
void SndMixChannelStart(int slot);
// Stops a channel: its last sample fades out, its stages are released.
void SndMixChannelStop(int slot);
// Stops a channel and tells the voice-finished routine.
void SndMixChannelEnd(int slot);
int SndMixChannelState(int slot);

void SndMixSetGain(int slot, int output, float gain);
void SndMixSetSend(int slot, int bus, float gain);
void SndMixSetStep(int slot, uint32_t step);
void SndMixSetStretch(int slot, int32_t factor);
void SndMixSetLowPass(int slot, int32_t frequency);
void SndMixSetHighPass(int slot, int32_t frequency);
// Frames the channel's source has delivered, or -1.
int32_t SndMixReadPosition(int slot);
// Adds a preset's stage to the slot's chain; false when it cannot.
bool SndMixAddStage(int slot, const SndStagePreset &preset);

// The processor feature word the frame's routines are chosen by.
uint32_t SndCpuFeatures();

// Output channel count and rate of the frame (0 when it is not built).
int SndMixOutputChannels();
int SndMixRate();

// Development and test counters.
struct SndMixInfo
{
    uint32_t Blocks;           // blocks rendered
    uint32_t BusIdleBlocks;    // blocks since a voice last sent to a bus
    uint32_t BusUnitPulls;     // effect units run
    int PlayingChannels;
};
void SndMixGetInfo(SndMixInfo *info);

// ---------------------------------------------------------------------------
// Effect buses and presets

struct SndEffectChain;

// An effect object: the tag "SBXF", its bus and the chain built from the last
// preset applied to it.
struct SndEffect
{
    uint32_t Tag;
    int32_t Bus;
    float Gains[6];
    int32_t Value;
    uint8_t NoChain;
    SndEffectChain *Chain;
};

enum
{
    SND_EFFECT_TAG = 0x46584253, // "SBXF" read as a little-endian word
    SND_PRESET_HEADER = 56,
    SND_PRESET_CONNECTION = 12,
    SND_PRESET_MAX_UNITS = 256,
};

int SndCreateEffect(int32_t value, int32_t bus, SndEffect **out);
// Replaces the effect's chain by one built from the preset of bytes bytes;
// a preset whose counts, kinds or connections leave its block builds no
// chain (-8).
int SndApplyEffectPreset(SndEffect *effect, const uint8_t *preset, int32_t bytes);
int SndRemoveEffectPreset(SndEffect *effect);
int SndDestroyEffect(SndEffect *effect);

// What a preset would build on the current output: its configuration (1 to
// 6) and unit count, or a negative code for a malformed preset.
int SndEffectPresetConfiguration(const uint8_t *preset, int32_t bytes, int outputChannels, int *units);
