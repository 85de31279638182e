// The codec table: which source a sample's codec code and playback kind get.
#include "medialib/sound/sources/SampleSource.h"

#include <cstring>

// A cell whose Create is null means no source. The rows start out that way and stay so until
// RegisterSourceCodecs or RegisterLayer3Codec fills them.
SndSourceCodecTable SourceCodecTable;

namespace
{

// Codec codes by family row.
const int kFamilyCodes[SND_CODEC_FAMILIES] = {SND_CODEC_PCM8,   SND_CODEC_PCM16, SND_CODEC_ADPCM, SND_CODEC_SPEECH,
                                              SND_CODEC_SPEECH_ALT, SND_CODEC_NONE, SND_CODEC_LAYER3};

// The codec must be one of kFamilyCodes, since the family index is used without a check for -1.
// The same size function is asked once per playback kind.
void FillRow(int codec, SndSourceCreateFunction oneShot, SndSourceCreateFunction looping,
             SndSourceCreateFunction streamed, int32_t (*size)(int kind))
{
    SndSourceCodecCell *row = SourceCodecTable.Cells[SourceCodecFamily(codec)];
    // The kinds index this array, so its order must stay that of the SND_SOURCE_ values.
    const SndSourceCreateFunction creates[SND_SOURCE_KINDS] = {oneShot, looping, streamed};
    for (int kind = 0; kind < SND_SOURCE_KINDS; kind++)
        row[kind] = {creates[kind], size(kind)};
}

// 8-bit samples are 8-bit whatever the voice's flag says.
SndStage *CreatePcm8(SndSourceCreateFunction create, void *state, const SndSourceArgs *args)
{
    // The caller's arguments are const, so the flag is changed in a copy that lives for the create
    // call.
    SndSourceArgs eight = *args;
    eight.Is16Bit = 0;
    return create(state, &eight);
}
SndStage *CreatePcm8OneShot(void *state, const SndSourceArgs *args) { return CreatePcm8(CreatePcmOneShotSource, state, args); }
SndStage *CreatePcm8Looping(void *state, const SndSourceArgs *args) { return CreatePcm8(CreatePcmLoopingSource, state, args); }
SndStage *CreatePcm8Streamed(void *state, const SndSourceArgs *args) { return CreatePcm8(CreatePcmStreamedSource, state, args); }

} // namespace

int SourceCodecFamily(int codec)
{
    for (int family = 0; family < SND_CODEC_FAMILIES; family++)
        if (kFamilyCodes[family] == codec) return family;
    return -1;
}

const SndSourceCodecCell *FindSourceCodec(int codec, int playbackKind, int loop)
{
    const int family = SourceCodecFamily(codec);
    if (family < 0) return nullptr;
    // Kind 0 is streamed whatever the loop says. Kind 1 loops only with a loop above 0, so kind 1
    // with loop -1 plays once, as does any other kind.
    const int kind = playbackKind == 0 ? SND_SOURCE_STREAMED
                     : playbackKind == 1 && loop > 0 ? SND_SOURCE_LOOPING
                                                     : SND_SOURCE_ONE_SHOT;
    const SndSourceCodecCell *cell = &SourceCodecTable.Cells[family][kind];
    // A known codec can still have an empty cell, as layer 3 does before its row is registered.
    return cell->Create != nullptr ? cell : nullptr;
}

// The state must hold at least the cell's size in bytes. Without a cell or a state nothing is
// created and the answer is null.
SndStage *CreateSampleSource(int codec, int playbackKind, int loop, void *state, const SndSourceArgs *args)
{
    const SndSourceCodecCell *cell = FindSourceCodec(codec, playbackKind, loop);
    return cell != nullptr && state != nullptr ? cell->Create(state, args) : nullptr;
}

void RegisterSourceCodecs()
{
    FillRow(SND_CODEC_PCM8, CreatePcm8OneShot, CreatePcm8Looping, CreatePcm8Streamed, PcmSourceStateSize);
    FillRow(SND_CODEC_PCM16, CreatePcmOneShotSource, CreatePcmLoopingSource, CreatePcmStreamedSource,
            PcmSourceStateSize);
    FillRow(SND_CODEC_ADPCM, CreateAdpcmOneShotSource, CreateAdpcmLoopingSource, CreateAdpcmStreamedSource,
            AdpcmSourceStateSize);
    FillRow(SND_CODEC_SPEECH, CreateSpeechOneShotSource, CreateSpeechLoopingSource, CreateSpeechStreamedSource,
            SpeechSourceStateSize);
    // Both speech codecs share their create functions; StartSpeech tells the decoder which variant
    // to use from the arguments' Format.
    FillRow(SND_CODEC_SPEECH_ALT, CreateSpeechOneShotSource, CreateSpeechLoopingSource, CreateSpeechStreamedSource,
            SpeechSourceStateSize);
    float warm;
    const uint8_t zero = 0;
    ConvertPcm8(1, &zero, &warm); // builds the 8-bit table now, not on the mixing thread
}

// Copies one cell per playback kind, in kind order. Null clears the row, and layer 3 samples then
// find no source again.
void RegisterLayer3Codec(const SndSourceCodecCell cells[SND_SOURCE_KINDS])
{
    SndSourceCodecCell *row = SourceCodecTable.Cells[SourceCodecFamily(SND_CODEC_LAYER3)];
    for (int kind = 0; kind < SND_SOURCE_KINDS; kind++)
        row[kind] = cells != nullptr ? cells[kind] : SndSourceCodecCell{nullptr, 0};
}
