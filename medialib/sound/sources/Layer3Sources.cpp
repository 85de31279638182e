// The Layer III sources: one-shot, looping (each pass on the loop's own
// packets, which begin the decoder's start-up delay before the loop point)
// and streamed (one decoder running on across the stream's buffers). A source
// delivers its stage's channel of the decoded stream (a mono stream's only
// channel for any).
#include "medialib/sound/codecs/Layer3Decoder.h"
#include "medialib/sound/sources/SampleSource.h"
#include "medialib/sound/sources/SourceCommon.h"

#include <cstring>

namespace
{

// The decoder as the shared source pulls read it: one channel at a time.
struct Layer3ChannelDecoder : LayerIIIGranuleDecoder
{
    int32_t Channel;
    int Read(float *output, int n) { return ReadChannel(output, Channel, n); }
};

struct Layer3Source
{
    SndStage Head;
    Layer3ChannelDecoder Decoder;
    const uint8_t *LoopData;
    int32_t LoopDataBytes;
    int32_t Position;
    int32_t LoopStart;
    int32_t LoopEnd;
    int32_t StreamHandle;
    int32_t StreamIndex;
    int32_t SinceReport;
};

int32_t Layer3Position(SndStage *stage) { return ((Layer3Source *)stage)->Position; }

int PullOneShot(SndStage *stage, int n, float *output)
{
    ((Layer3Source *)stage)->Decoder.Channel = stage->Channel;
    return PullDecoderOneShot<Layer3Source>(stage, n, output);
}

// A pass of the loop: its packets again from their start, delay and all.
bool RestartLoop(Layer3Source *s)
{
    s->Decoder.Reset();
    if (s->Decoder.SetData(s->LoopData, s->LoopDataBytes, s->LoopEnd - s->LoopStart + 1) != 0) return false;
    s->Position = s->LoopStart;
    return true;
}

int PullLooping(SndStage *stage, int n, float *output)
{
    Layer3Source *s = (Layer3Source *)stage;
    s->Decoder.Channel = stage->Channel;
    int restarts = 0;
    while (n > 0)
    {
        const int got = s->Decoder.Read(output, n);
        output += got;
        n -= got;
        s->Position += got;
        if (s->Decoder.Budget > 0 && got > 0) continue;
        // A pass that plays nothing twice in a row is broken data: the rest
        // of the pull is silence.
        restarts = got > 0 ? 0 : restarts + 1;
        if (n == 0) break;
        if (restarts > 1 || !RestartLoop(s))
        {
            SourceSilence(output, n);
            break;
        }
    }
    return 1;
}

// The stream's first buffer opens the decoder; later ones continue it.
bool StartStreamBuffer(Layer3Source *s, const SndStreamBuffer &buffer)
{
    if (buffer.First) s->Decoder.Reset();
    return s->Decoder.SetData(buffer.Data, buffer.Bytes, buffer.Samples) == 0;
}

int PullStreamed(SndStage *stage, int n, float *output)
{
    ((Layer3Source *)stage)->Decoder.Channel = stage->Channel;
    return PullDecoderStreamed<Layer3Source>(stage, n, output, StartStreamBuffer);
}

Layer3Source *StartLayer3(void *state, const SndSourceArgs *args, SndPullFunction pull)
{
    Layer3Source *s = (Layer3Source *)state;
    std::memset(s, 0, sizeof(*s));
    s->Head.Pull = pull;
    s->Head.Priority = SND_SOURCE_PRIORITY;
    s->Decoder.Reset();
    s->LoopData = args->LoopData;
    s->LoopDataBytes = args->LoopDataBytes;
    s->StreamHandle = args->StreamHandle;
    s->StreamIndex = args->StreamIndex;
    if (args->PositionOut != nullptr) *args->PositionOut = Layer3Position;
    return s;
}

} // namespace

SndStage *CreateLayer3OneShotSource(void *state, const SndSourceArgs *args)
{
    Layer3Source *s = StartLayer3(state, args, PullOneShot);
    s->Decoder.SetData(args->Data, args->DataBytes, args->Length);
    return &s->Head;
}

SndStage *CreateLayer3LoopingSource(void *state, const SndSourceArgs *args)
{
    // A loop plays on its own packets; without them the sample plays once.
    if (!SourceLoopPlayable(args->LoopStart, args->LoopEnd, args->Length) || args->LoopData == nullptr)
        return CreateLayer3OneShotSource(state, args);
    Layer3Source *s = StartLayer3(state, args, PullLooping);
    s->LoopStart = args->LoopStart;
    s->LoopEnd = args->LoopEnd;
    // The first pass: the sample's own packets up to the loop point.
    s->Decoder.SetData(args->Data, args->DataBytes, args->LoopStart);
    return &s->Head;
}

SndStage *CreateLayer3StreamedSource(void *state, const SndSourceArgs *args)
{
    StartLayer3(state, args, PullStreamed);
    if (args->PositionOut != nullptr) *args->PositionOut = nullptr;
    return (SndStage *)state;
}

int32_t Layer3SourceStateSize(int) { return (int32_t)sizeof(Layer3Source); }

void RegisterLayer3Sources()
{
    InitLayer3Tables();
    const SndSourceCodecCell cells[SND_SOURCE_KINDS] = {{CreateLayer3OneShotSource, Layer3SourceStateSize(0)},
                                                        {CreateLayer3LoopingSource, Layer3SourceStateSize(1)},
                                                        {CreateLayer3StreamedSource, Layer3SourceStateSize(2)}};
    RegisterLayer3Codec(cells);
}
