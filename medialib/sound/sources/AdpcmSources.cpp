// The block ADPCM sources: one-shot, looping (on the sample's own blocks, or
// on a loop of its own data when the format parameter is above 1) and streamed.
#include "medialib/sound/codecs/BlockAdpcm.h"
#include "medialib/sound/sources/SampleSource.h"
#include "medialib/sound/sources/SourceCommon.h"

#include <cstring>

namespace
{

struct AdpcmSource
{
    SndStage Head;
    BlockAdpcmDecoder Decoder;
    const uint8_t *Data;
    int32_t DataBytes;
    const uint8_t *LoopData;
    int32_t LoopDataBytes;
    int32_t Position;       // samples delivered since the start (in-memory sources)
    int32_t LoopStart;
    int32_t LoopEnd;
    int32_t Format;
    // The loop on the sample's own blocks: the block that holds the loop start
    // and the decoder's state there, saved when the first pass reaches it.
    int32_t LoopBlockStart;
    uint8_t LoopBlockSaved;
    const uint8_t *LoopBlockData;
    int32_t LoopBlockBytes;
    float LoopPrev1;
    float LoopPrev2;
    // Streamed only.
    int32_t StreamHandle;
    int32_t StreamIndex;
    int32_t SinceReport;
};

int32_t AdpcmPosition(SndStage *stage) { return ((AdpcmSource *)stage)->Position; }

int PullOneShot(SndStage *stage, int n, float *output) { return PullDecoderOneShot<AdpcmSource>(stage, n, output); }

// Starts the next pass of a loop; false when the pass has nothing to play.
bool RestartLoop(AdpcmSource *s)
{
    s->Decoder.Stop();
    const int passLength = s->LoopEnd - s->LoopStart + 1;
    if (s->Format > 1)
    {
        if (s->Decoder.SetData(s->LoopData, s->LoopDataBytes, passLength) != 0) return false;
    }
    else
    {
        const int skip = s->LoopStart - s->LoopBlockStart;
        if (!s->LoopBlockSaved ||
            s->Decoder.SetData(s->LoopBlockData, s->LoopBlockBytes, passLength + skip) != 0)
            return false;
        s->Decoder.SetHistory(s->LoopPrev1, s->LoopPrev2);
        float scratch[ADPCM_BLOCK_SAMPLES];
        if (s->Decoder.Read(scratch, skip) != skip) return false;
    }
    s->Position = s->LoopStart;
    return s->Decoder.Budget > 0;
}

int PullLooping(SndStage *stage, int n, float *output)
{
    AdpcmSource *s = (AdpcmSource *)stage;
    int restarts = 0;
    while (n > 0)
    {
        int want = n;
        // The first pass stops at the loop's block to save the decoder's state there.
        if (s->Format <= 1 && !s->LoopBlockSaved && s->Position < s->LoopBlockStart &&
            s->LoopBlockStart - s->Position < want)
            want = s->LoopBlockStart - s->Position;
        if (s->Format <= 1 && !s->LoopBlockSaved && s->Position == s->LoopBlockStart)
        {
            s->LoopBlockSaved = 1;
            s->LoopBlockData = s->Decoder.Data;
            s->LoopBlockBytes = s->Decoder.BytesLeft;
            s->Decoder.GetHistory(&s->LoopPrev1, &s->LoopPrev2);
        }
        const int got = s->Decoder.Read(output, want);
        output += got;
        n -= got;
        s->Position += got;
        if (s->Decoder.Budget > 0 && got > 0) continue;
        // A pass that ends without playing anything twice in a row is broken
        // data: the rest of the pull is silence.
        restarts = got > 0 ? 0 : restarts + 1;
        if (restarts > 1 || !RestartLoop(s))
        {
            SourceSilence(output, n);
            break;
        }
    }
    return 1;
}

// Starts the decoder on a stream buffer; buffers of format 1 or less begin
// with the predictor's two history samples.
bool StartStreamBuffer(AdpcmSource *s, const SndStreamBuffer &buffer)
{
    const uint8_t *data = buffer.Data;
    int bytes = buffer.Bytes;
    float prev1 = 0.0f, prev2 = 0.0f;
    if (s->Format <= 1)
    {
        if (data == nullptr || bytes < 4) return false;
        int16_t history[2];
        std::memcpy(history, data, 4);
        prev1 = history[0];
        prev2 = history[1];
        data += 4;
        bytes -= 4;
    }
    s->Decoder.Stop();
    if (s->Decoder.SetData(data, bytes, buffer.Samples) != 0) return false;
    if (s->Format <= 1) s->Decoder.SetHistory(prev1, prev2);
    return true;
}

int PullStreamed(SndStage *stage, int n, float *output)
{
    return PullDecoderStreamed<AdpcmSource>(stage, n, output, StartStreamBuffer);
}

AdpcmSource *StartAdpcm(void *state, const SndSourceArgs *args, SndPullFunction pull)
{
    AdpcmSource *s = (AdpcmSource *)state;
    std::memset(s, 0, sizeof(*s));
    s->Head.Pull = pull;
    s->Head.Priority = SND_SOURCE_PRIORITY;
    s->Decoder.Init();
    s->Data = args->Data;
    s->DataBytes = args->DataBytes;
    s->LoopData = args->LoopData;
    s->LoopDataBytes = args->LoopDataBytes;
    s->Format = args->Format;
    s->StreamHandle = args->StreamHandle;
    s->StreamIndex = args->StreamIndex;
    if (args->PositionOut != nullptr) *args->PositionOut = AdpcmPosition;
    return s;
}

} // namespace

SndStage *CreateAdpcmOneShotSource(void *state, const SndSourceArgs *args)
{
    AdpcmSource *s = StartAdpcm(state, args, PullOneShot);
    s->Decoder.SetData(args->Data, args->DataBytes, args->Length);
    return &s->Head;
}

SndStage *CreateAdpcmLoopingSource(void *state, const SndSourceArgs *args)
{
    if (!SourceLoopPlayable(args->LoopStart, args->LoopEnd, args->Length) ||
        (args->Format > 1 && args->LoopData == nullptr))
        return CreateAdpcmOneShotSource(state, args);
    AdpcmSource *s = StartAdpcm(state, args, PullLooping);
    s->LoopStart = args->LoopStart;
    s->LoopEnd = args->LoopEnd;
    s->LoopBlockStart = args->LoopStart / ADPCM_BLOCK_SAMPLES * ADPCM_BLOCK_SAMPLES;
    // The first pass: up to the loop start on the loop's own data, else up to the loop's end.
    s->Decoder.SetData(args->Data, args->DataBytes, args->Format > 1 ? args->LoopStart : args->LoopEnd + 1);
    return &s->Head;
}

SndStage *CreateAdpcmStreamedSource(void *state, const SndSourceArgs *args)
{
    StartAdpcm(state, args, PullStreamed);
    if (args->PositionOut != nullptr) *args->PositionOut = nullptr;
    return (SndStage *)state;
}

int32_t AdpcmSourceStateSize(int) { return (int32_t)sizeof(AdpcmSource); }
