#pragma once
// Sample sources: the first stage of a voice's chain, which delivers a bank
// sample or a stream as floats on the 16-bit scale. A sample's codec code and
// the voice's playback kind choose the source through the codec table; the
// voice allocates the state the table names and the create function fills it.

#include "medialib/sound/SoundKernels.h"

#include <cstdint>

enum
{
    SND_SOURCE_PRIORITY = 240,
    SND_CODEC_PCM8 = 9,
    SND_CODEC_PCM16 = 8,
    SND_CODEC_ADPCM = 10,
    SND_CODEC_SPEECH = 4,
    SND_CODEC_SPEECH_ALT = 22,
    SND_CODEC_NONE = 16,
    SND_CODEC_LAYER3 = 23,
    SND_CODEC_FAMILIES = 7,
    // Playback kinds: columns of the codec table.
    SND_SOURCE_ONE_SHOT = 0,
    SND_SOURCE_LOOPING = 1,
    SND_SOURCE_STREAMED = 2,
    SND_SOURCE_KINDS = 3,
};

// Reports the current sample number of an in-memory source.
typedef int32_t (*SndPositionFunction)(SndStage *source);

// What the mix channel set-up hands a source when a voice starts.
struct SndSourceArgs
{
    const uint8_t *Data;          // the sample's data
    const uint8_t *LoopData;      // the loop's own data (compressed loops with format > 1)
    int32_t DataBytes;            // bytes at Data: nothing past them is read
    int32_t LoopDataBytes;
    int32_t Length;               // samples
    int32_t LoopStart;            // sample numbers, the end inclusive
    int32_t LoopEnd;
    uint8_t Is16Bit;
    int32_t StreamHandle;
    int32_t StreamIndex;
    int32_t Format;               // the format parameter: above 1 the codecs' tagged layouts
    uint8_t Header;               // speech: the stream starts with its header
    SndPositionFunction *PositionOut;
};

typedef SndStage *(*SndSourceCreateFunction)(void *state, const SndSourceArgs *args);

struct SndSourceCodecCell
{
    SndSourceCreateFunction Create;
    int32_t StateSize;
};

// 7 codec families x 3 playback kinds.
struct SndSourceCodecTable
{
    SndSourceCodecCell Cells[SND_CODEC_FAMILIES][SND_SOURCE_KINDS];
};

extern SndSourceCodecTable SourceCodecTable;

// The family row of a codec code, or -1 for a code without one.
int SourceCodecFamily(int codec);
// The cell for a codec code and the voice's playback kind (1 in memory,
// looping when loop is positive; 0 streamed; others one-shot); null when the
// code has no source (the voice stays silent).
const SndSourceCodecCell *FindSourceCodec(int codec, int playbackKind, int loop);
// Creates the source in state (of the cell's size); null without a source.
SndStage *CreateSampleSource(int codec, int playbackKind, int loop, void *state, const SndSourceArgs *args);

// Fills the rows of the PCM, ADPCM and speech codes and builds the 8-bit table.
void RegisterSourceCodecs();
// Fills (or, with null cells, clears) the Layer III row.
void RegisterLayer3Codec(const SndSourceCodecCell cells[SND_SOURCE_KINDS]);

// One float per input byte: the byte as signed 8-bit times 256 (the 16-bit
// form, ConvertPcm16, is the runtime table's slot in SoundKernels.h).
void ConvertPcm8(int count, const uint8_t *bytes, float *output);

// Whether a loop lies inside a sample of length samples; the looping sources
// play any other loop as a one-shot.
bool SourceLoopPlayable(int32_t loopStart, int32_t loopEnd, int32_t length);

// The PCM sources' create functions and state sizes.
SndStage *CreatePcmOneShotSource(void *state, const SndSourceArgs *args);
SndStage *CreatePcmLoopingSource(void *state, const SndSourceArgs *args);
SndStage *CreatePcmStreamedSource(void *state, const SndSourceArgs *args);
int32_t PcmSourceStateSize(int kind);

SndStage *CreateAdpcmOneShotSource(void *state, const SndSourceArgs *args);
SndStage *CreateAdpcmLoopingSource(void *state, const SndSourceArgs *args);
SndStage *CreateAdpcmStreamedSource(void *state, const SndSourceArgs *args);
int32_t AdpcmSourceStateSize(int kind);

SndStage *CreateSpeechOneShotSource(void *state, const SndSourceArgs *args);
SndStage *CreateSpeechLoopingSource(void *state, const SndSourceArgs *args);
SndStage *CreateSpeechStreamedSource(void *state, const SndSourceArgs *args);
int32_t SpeechSourceStateSize(int kind);

SndStage *CreateLayer3OneShotSource(void *state, const SndSourceArgs *args);
SndStage *CreateLayer3LoopingSource(void *state, const SndSourceArgs *args);
SndStage *CreateLayer3StreamedSource(void *state, const SndSourceArgs *args);
int32_t Layer3SourceStateSize(int kind);
// Fills the Layer III row with the sources above (and builds the decoder's
// tables now, not on the mixing thread).
void RegisterLayer3Sources();
