#pragma once
// What the compressed sources share around their decoders: silence after
// the end, the played-samples report to the stream service, and the
// one-shot and streamed pulls over a decoder with a sample budget and
// Read(output, n). Only the sources' own files include this.

#include "medialib/sound/SoundKernels.h"
#include "medialib/sound/sources/StreamFeed.h"

#include <cstdint>
#include <cstring>

inline void SourceSilence(float *output, int n)
{
    if (n > 0) std::memset(output, 0, (size_t)n * sizeof(float));
}

// Reports the samples delivered since the last report, once per pull.
inline void SourceReport(int32_t handle, int32_t index, int32_t *sinceReport)
{
    if (*sinceReport <= 0) return;
    SndStreamReport(handle, index, *sinceReport);
    *sinceReport = 0;
}

// Reads the whole request while the decoder has samples, then silence; -1
// once the sample has ended.
template <class Source> int PullDecoderOneShot(SndStage *stage, int n, float *output)
{
    Source *s = (Source *)stage;
    if (s->Decoder.Budget <= 0) return -1;
    const int got = s->Decoder.Read(output, n);
    SourceSilence(output + got, n - got);
    s->Position += got;
    return 1;
}

// Starts the decoder on each next buffer of the stream (start answers false
// for a buffer it cannot use); silence once the stream has none.
template <class Source>
int PullDecoderStreamed(SndStage *stage, int n, float *output, bool (*start)(Source *, const SndStreamBuffer &))
{
    Source *s = (Source *)stage;
    SourceReport(s->StreamHandle, s->StreamIndex, &s->SinceReport);
    int delivered = 0;
    while (n > 0)
    {
        if (s->Decoder.Budget <= 0)
        {
            SndStreamBuffer next;
            if (!SndStreamNextBuffer(s->StreamHandle, s->StreamIndex, &next))
            {
                SourceSilence(output, n);
                break;
            }
            start(s, next);
            continue;
        }
        const int got = s->Decoder.Read(output, n);
        output += got;
        n -= got;
        delivered += got;
    }
    s->SinceReport += delivered;
    return delivered;
}
