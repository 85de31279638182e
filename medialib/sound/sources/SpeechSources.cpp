// The speech sources: one-shot, looping (restarting the reader at the
// sample's start without its header) and streamed (the header only in the
// stream's first buffer).
#include "medialib/sound/codecs/SpeechCodec.h"
#include "medialib/sound/sources/SampleSource.h"
#include "medialib/sound/sources/SourceCommon.h"

#include <cstring>

namespace
{

// The state of all three speech sources, built in the caller's memory. A one-shot uses neither the
// mark nor the loop fields.
struct SpeechSource
{
    // Must stay first: the pull functions get a pointer to this stage and cast it back to the
    // whole source.
    SndStage Head;
    SpeechDecoder Decoder;
    SpeechReaderMark Start;   // the reader just after the header
    int32_t Position;
    int32_t LoopStart;
    int32_t LoopEnd;
    int32_t StreamHandle;
    int32_t StreamIndex;
    int32_t SinceReport;
};

int32_t SpeechPosition(SndStage *stage) { return ((SpeechSource *)stage)->Position; }

int PullOneShot(SndStage *stage, int n, float *output) { return PullDecoderOneShot<SpeechSource>(stage, n, output); }

// Back to the sample's start (the histories go on), then on to the loop start.
bool RestartLoop(SpeechSource *s)
{
    s->Decoder.Stop();
    s->Decoder.Restore(s->Start);
    // The loop end is inclusive, hence the + 1. With a loop from 1000 to 4999 the budget is 5000
    // samples; the skip reads 256, 256, 256 and 232 into scratch, which leaves 4000 to play.
    s->Decoder.Budget = s->LoopEnd + 1;
    float scratch[256];
    for (int skip = s->LoopStart; skip > 0;)
    {
        const int m = skip < 256 ? skip : 256;
        // A short read means the data ends before the loop start; the caller then fills with
        // silence.
        if (s->Decoder.Read(scratch, m) != m) return false;
        skip -= m;
    }
    s->Position = s->LoopStart;
    return s->Decoder.Budget > 0;
}

// One request may go round a short loop several times: 256 samples over a 100-sample loop are read
// as 100, 100 and 56.
int PullLooping(SndStage *stage, int n, float *output)
{
    SpeechSource *s = (SpeechSource *)stage;
    while (n > 0)
    {
        const int got = s->Decoder.Read(output, n);
        output += got;
        n -= got;
        s->Position += got;
        if (n > 0 && (got == 0 || !RestartLoop(s)))
        {
            SourceSilence(output, n);
            break;
        }
    }
    return 1;
}

// Each buffer of the stream restarts the reader; only the first has the header.
bool StartStreamBuffer(SpeechSource *s, const SndStreamBuffer &buffer)
{
    return s->Decoder.SetData(buffer.Data, buffer.Bytes, buffer.Samples, buffer.First != 0) == 0;
}

int PullStreamed(SndStage *stage, int n, float *output)
{
    return PullDecoderStreamed<SpeechSource>(stage, n, output, StartStreamBuffer);
}

SpeechSource *StartSpeech(void *state, const SndSourceArgs *args, SndPullFunction pull)
{
    SpeechSource *s = (SpeechSource *)state;
    // Clears the position, the loop and the report count left in reused memory; it must come
    // before the decoder's Init.
    std::memset(s, 0, sizeof(*s));
    s->Head.Pull = pull;
    s->Head.Priority = SND_SOURCE_PRIORITY;
    s->Decoder.Init(args->Format > 1);
    s->StreamHandle = args->StreamHandle;
    s->StreamIndex = args->StreamIndex;
    if (args->PositionOut != nullptr) *args->PositionOut = SpeechPosition;
    return s;
}

} // namespace

SndStage *CreateSpeechOneShotSource(void *state, const SndSourceArgs *args)
{
    SpeechSource *s = StartSpeech(state, args, PullOneShot);
    s->Decoder.SetData(args->Data, args->DataBytes, args->Length, args->Header != 0);
    return &s->Head;
}

SndStage *CreateSpeechLoopingSource(void *state, const SndSourceArgs *args)
{
    // A loop that cannot be played falls back to playing the sample once.
    if (!SourceLoopPlayable(args->LoopStart, args->LoopEnd, args->Length))
        return CreateSpeechOneShotSource(state, args);
    SpeechSource *s = StartSpeech(state, args, PullLooping);
    s->LoopStart = args->LoopStart;
    s->LoopEnd = args->LoopEnd;
    s->Decoder.SetData(args->Data, args->DataBytes, args->LoopEnd + 1, args->Header != 0);
    // The mark is taken after SetData, so it lies behind the header. Its Header flag is cleared so
    // that a restart does not look for a header there.
    s->Start = s->Decoder.Save();
    s->Start.Header = 0;
    return &s->Head;
}

// No data is set here: the pull fetches buffers from the stream service.
SndStage *CreateSpeechStreamedSource(void *state, const SndSourceArgs *args)
{
    StartSpeech(state, args, PullStreamed);
    // The streamed pull does not advance Position, so the function StartSpeech handed out is
    // withdrawn.
    if (args->PositionOut != nullptr) *args->PositionOut = nullptr;
    return (SndStage *)state;
}

// One struct serves every kind, so the kind is ignored.
int32_t SpeechSourceStateSize(int) { return (int32_t)sizeof(SpeechSource); }
