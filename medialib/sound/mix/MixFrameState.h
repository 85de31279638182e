#pragma once
// The mix frame's records, shared by its channel and bus files.

#include "medialib/sound/effects/VoiceFilters.h"
#include "medialib/sound/mix/MixFrame.h"

struct SndMixChannel
{
    uint8_t State;
    uint8_t GainsChanged;
    float Gain[SND_MIX_MAX_OUTPUTS];
    float Target[SND_MIX_MAX_OUTPUTS];
    float Send[SND_MIX_BUSES];
    float SendTarget[SND_MIX_BUSES];
    float Last;                 // the last sample produced (click removal)
    SndStage *First;            // the stage the frame pulls
    SndVoiceStages Stages;
    PitchStage Pitch;
    SndStage Silence;           // the source of a codec without decoder
    void *SourceState;
    SndStage *Extra[SND_MIX_MAX_EXTRA_STAGES];
    int ExtraCount;
};

struct SndMixBus
{
    float *Input;               // 256 floats
    float Accumulator;          // click removal
    SndEffectChain *Chains;     // newest first
    uint8_t Active;
};

struct SndMixFrame
{
    bool Ready;
    int Rate;
    int Outputs;
    int Voices;
    SndVoiceFinishedRoutine Finished;
    SndMixChannel *Channels;
    float *Out[SND_MIX_MAX_OUTPUTS];
    float Accumulator[SND_MIX_MAX_OUTPUTS];
    float *Scratch;             // 256 + 16 floats: a pull's output with its look-ahead
    int16_t *Planar;            // the converted channels before interleaving
    void (*Convert)(int count, const float *input, int16_t *output);
    SndMixBus Buses[SND_MIX_BUSES];
    uint32_t BusIdle;
    uint32_t BlockCount;
    uint32_t BusUnitPulls;
};

extern SndMixFrame gSndMix;

// Runs the effect buses for a block of frames and clears their inputs.
void SndMixRunBuses(int frames);
// Releases every chain of every bus.
void SndMixFreeBuses();
