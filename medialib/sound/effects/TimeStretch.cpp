/*
 * Changes the length of a sound by splicing, as a stage that pulls its input from the one
 * upstream. For each stretch of input, a descriptor gives a splice distance, and the stage copies
 * the stretch, shortens it or lengthens it by a cross-fade, whichever keeps the running length
 * closest to Rate. TimeStretchPull picks a segment, fills the carry with its input, renders it
 * into the work buffer and serves requests from there. Once the described input is used up,
 * requests go straight upstream.
 */
#include "medialib/sound/effects/TimeStretch.h"
#include "medialib/sound/effects/VoiceFilters.h"

#include <cmath>
#include <cstring>

namespace
{

enum
{
    SEGMENT_COPY,
    SEGMENT_SHORTEN,
    SEGMENT_LENGTHEN,
};

struct Segment
{
    int Kind;
    int Input;      // input samples the segment reads
    int Consumed;   // input samples it moves past
    int Splice;     // r
};

// The next segment's choice; moves the error and the splice cursor on.
Segment Decide(TimeStretchStage *s)
{
    // Error is the output made so far minus Rate times the input consumed. Short input or a lack
    // of splice bytes leaves only plain copying, which still updates it.
    const int n = s->N;
    if (s->InputLeft < 2 * n || s->Splice >= s->SpliceEnd)
    {
        const int take = s->InputLeft < n ? s->InputLeft : n;
        s->Error += (float)take - s->Rate * (float)take;
        return {SEGMENT_COPY, take, take, 0};
    }
    int r = *s->Splice + n / 2;
    if (r > n) r = n;
    const float e = s->Error + (float)n - s->Rate * (float)n;
    // Take N = 100, Rate = 0.75, r = 80 and Error 0: copying gives 25 and shortening 200 - 80 -
    // 150 = -30, so it copies. With r = 80 again, the choice is between 50 and -5, and it
    // shortens.
    if (s->Rate < 1.0f)
    {
        const float f = s->Error + (float)(2 * n - r) - 2.0f * s->Rate * (float)n;
        if (!(std::fabs(e) < std::fabs(f)) && s->Splice + 1 < s->SpliceEnd)
        {
            s->Error = f;
            // Each splice byte stands for N input samples, so a segment of 2 N uses up two.
            s->Splice += 2;
            return {SEGMENT_SHORTEN, 2 * n, 2 * n, r};
        }
        s->Error = e;
        s->Splice += 1;
        return {SEGMENT_COPY, n, n, 0};
    }
    const float f = s->Error + (float)(n + r) - s->Rate * (float)n;
    s->Splice += 1;
    if (!(std::fabs(e) < std::fabs(f)))
    {
        s->Error = f;
        return {SEGMENT_LENGTHEN, n + r, n, r};
    }
    s->Error = e;
    return {SEGMENT_COPY, n, n, 0};
}

// Writes the segment's output from the carried input into the work buffer.
void Produce(TimeStretchStage *s, const Segment &g)
{
    const float *x = s->Carry;
    float *y = s->Work;
    const int n = s->N;
    const float step = 1.0f / (float)n;
    int out = 0;
    if (g.Kind == SEGMENT_COPY)
    {
        std::memcpy(y, x, (size_t)g.Input * sizeof(float));
        out = g.Input;
    }
    else if (g.Kind == SEGMENT_SHORTEN)
    {
        // Fades from the input to the input r later, then goes on from there, giving 2 N - r
        // samples.
        float w = 0.0f;
        for (int j = 0; j < n; j++, w += step)
            y[out++] = (1.0f - w) * x[j] + w * x[j + g.Splice];
        for (int j = n + g.Splice; j < 2 * n; j++)
            y[out++] = x[j];
    }
    else
    {
        // Plays r samples, then fades from x[r] back to x[0] onwards, giving N + r. It ends at x[N
        // - 1], so the next segment joins on at x[N]; the r samples read ahead stay in the carry.
        for (int j = 0; j < g.Splice; j++)
            y[out++] = x[j];
        float w = 1.0f;
        for (int j = 0; j < n; j++, w -= step)
            y[out++] = (1.0f - w) * x[j] + w * x[j + g.Splice];
    }
    s->WorkCount = out;
    s->WorkPosition = 0;
    s->CarryCount -= g.Consumed;
    std::memmove(s->Carry, s->Carry + g.Consumed, (size_t)s->CarryCount * sizeof(float));
    s->InputLeft -= g.Consumed;
}

// Pulls input from upstream until the carry holds count samples.
int FillCarry(TimeStretchStage *s, int count)
{
    const int need = count - s->CarryCount;
    if (need <= 0) return 1;
    float *at = s->Carry + s->CarryCount;
    // Cleared first, so that a missing upstream yields silence; the count is raised even on
    // failure, since Produce consumes the full segment.
    std::memset(at, 0, (size_t)need * sizeof(float));
    const int result = s->Head.Upstream != nullptr ? s->Head.Upstream->Pull(s->Head.Upstream, need, at) : -1;
    s->CarryCount = count;
    return result;
}

} // namespace

bool InitTimeStretchStage(TimeStretchStage *s, const uint8_t *descriptor, int bytes, int32_t rate,
                          SndStage *upstream)
{
    std::memset(s, 0, sizeof(*s));
    s->Head.Pull = TimeStretchPull;
    s->Head.Priority = SND_STRETCH_PRIORITY;
    s->Head.Upstream = upstream;
    s->Rate = (float)rate / 4096.0f;
    s->Voice = -1;
    // On failure N and InputLeft are still zero, so the stage can be pulled and passes requests
    // upstream.
    if (descriptor == nullptr || bytes < STRETCH_DESCRIPTOR_HEADER) return false;
    s->N = 2 * descriptor[1];
    s->InputLeft = (int32_t)((uint32_t)descriptor[2] << 24 | (uint32_t)descriptor[3] << 16 |
                             (uint32_t)descriptor[4] << 8 | descriptor[5]);
    if (s->InputLeft < 0) s->InputLeft = 0;
    // The splice bytes are read in place, so the descriptor must outlive the stage.
    s->Splice = descriptor + STRETCH_DESCRIPTOR_HEADER;
    s->SpliceEnd = descriptor + bytes;
    return true;
}

int TimeStretchPull(SndStage *stage, int count, float *output)
{
    // The cast relies on Head being the first member.
    TimeStretchStage *s = (TimeStretchStage *)stage;
    int result = 1;
    while (count > 0)
    {
        if (s->WorkPosition < s->WorkCount)
        {
            const int left = s->WorkCount - s->WorkPosition;
            const int m = count < left ? count : left;
            std::memcpy(output, s->Work + s->WorkPosition, (size_t)m * sizeof(float));
            s->WorkPosition += m;
            output += m;
            count -= m;
            continue;
        }
        // Past the descriptor's input (or without segments) the request passes upstream.
        if (s->N == 0 || s->InputLeft <= 0)
        {
            if (s->CarryCount > 0)
            {
                const int m = count < s->CarryCount ? count : s->CarryCount;
                std::memcpy(output, s->Carry, (size_t)m * sizeof(float));
                s->CarryCount -= m;
                std::memmove(s->Carry, s->Carry + m, (size_t)s->CarryCount * sizeof(float));
                output += m;
                count -= m;
                continue;
            }
            return s->Head.Upstream != nullptr ? s->Head.Upstream->Pull(s->Head.Upstream, count, output) : -1;
        }
        const Segment g = Decide(s);
        const int pulled = FillCarry(s, g.Input);
        // An upstream error is remembered for the return value, but the output is still filled to
        // the requested count.
        if (pulled < 0) result = pulled;
        Produce(s, g);
    }
    return result;
}
