/*
 * Computes ramps and envelopes that turn an input or elapsed time into an output value. A timed
 * ramp is set by Init and driven by Advance, a mapping ramp by InitRange and Map, and both uses
 * share Output and Done. An envelope queues segments in parallel arrays and Advance steps Current
 * through them. Timed values go through SndCurveValue with a fraction of the duration, and
 * durations are stored in seconds although callers pass milliseconds.
 */
#include "audio/states/SndRamp.h"

#include "audio/mix/MixGain.h"

#include <cmath>
#include <cstring>

static const float kMinimumSpan = 0.000001f;

static float DurationOf(float milliseconds)
{
    const float seconds = milliseconds * 0.001f;
    // Never zero, because both Advance functions divide by the duration.
    return seconds > 0.0f ? seconds : 0.01f;
}

float SndCurveValue(int curve, float start, float end, float fraction)
{
    const float span = end - start;
    switch (curve)
    {
    case SND_CURVE_HOLD: return start;
    case SND_CURVE_SQUARE: return start + span * (fraction * fraction);
    case SND_CURVE_INVERSE_SQUARE: return start + span * (1.0f - (fraction - 1.0f) * (fraction - 1.0f));
    case SND_CURVE_MIX_RESPONSE: {
        int x = (int)(fraction * 32767.0f);
        if (x < 0) x = 0;
        if (x > 32767) x = 32767;
        // The position is reversed: fraction 0 reads the mixer curve at 32767 and fraction 1 reads
        // it at 0.
        return start + span * (float)MixCurve(2, 32767 - x, false) / 32767.0f;
    }
    default: return start + span * fraction;
    }
}

void SndRamp::Init(float start, float end, float milliseconds, int curve)
{
    Duration = DurationOf(milliseconds);
    Start = start;
    End = end;
    Curve = curve;
    Elapsed = 0.0f;
    Output = start;
    Done = 0;
}

void SndRamp::InitRange(float outStart, float outEnd, float inStart, float inEnd)
{
    // Map divides by this span, so bounds of 0 and 0 become 0 and 0.000001.
    if (std::fabs(inEnd - inStart) < kMinimumSpan) inEnd += kMinimumSpan;
    OutStart = outStart;
    OutEnd = outEnd;
    InStart = inStart;
    InEnd = inEnd;
    Output = outStart;
    Input = 0.0f;
}

float SndRamp::Map()
{
    const float ratio = (Input - InStart) / (InEnd - InStart);
    // With the wind ramp {1, 0.25, 0, 70}, input 35 gives ratio 0.5 and output 0.625; input 100 is
    // held at 0.25.
    Output = ratio > 0.0f ? OutStart + (ratio < 1.0f ? ratio : 1.0f) * (OutEnd - OutStart) : OutStart;
    Done = 0;
    return Output;
}

float SndRamp::Map(float input)
{
    Input = input;
    return Map();
}

float SndRamp::Advance(float dt)
{
    if (Done != 0) return Output;
    Elapsed += dt;
    // Landing exactly on Duration still interpolates, at fraction 1; Done waits for a later step.
    if (Elapsed > Duration)
    {
        Output = End;
        Done = 1;
    }
    else if (Curve != SND_CURVE_HOLD)
        Output = SndCurveValue(Curve, Start, End, Elapsed / Duration);
    return Output;
}

void SndEnvelope::Reset()
{
    *this = SndEnvelope();
}

int SndEnvelope::AddSegment(float start, float end, float milliseconds, int curve)
{
    if (SegmentCount >= SND_ENVELOPE_SEGMENTS) return -1;
    const int n = SegmentCount;
    Durations[n] = DurationOf(milliseconds);
    Starts[n] = start;
    Ends[n] = end;
    // Cleared on every append, so ChainSegment has to come after AddSegment.
    FromPreviousEnd[n] = 0;
    Curves[n] = curve;
    if (n == 0) Output = start;
    // Lets a finished envelope go on: its next Advance is still past the old last segment and
    // steps into the new one.
    Done = 0;
    SegmentCount = n + 1;
    return SegmentCount;
}

void SndEnvelope::Start(float start, float end, float milliseconds)
{
    Reset();
    AddSegment(start, end, milliseconds, SND_CURVE_LINEAR);
    Output = start;
}

void SndEnvelope::ChainSegment(int segment, bool chained)
{
    if (segment >= 0 && segment < SND_ENVELOPE_SEGMENTS) FromPreviousEnd[segment] = chained ? 1 : 0;
}

int SndEnvelope::Advance(float dt)
{
    if (Done != 0 || SegmentCount == 0) return Current;
    Elapsed += dt;
    const int n = Current;
    if (Elapsed > Durations[n])
    {
        Output = Ends[n];
        if (n + 1 >= SegmentCount)
            Done = 1;
        else
        {
            Current = n + 1;
            // One call passes at most one segment. A step of 0.05 s over a 0.03 s segment outputs
            // that segment's end and carries 0.02 s into the next.
            Elapsed -= Durations[n];
            if (FromPreviousEnd[n + 1] != 0) Starts[n + 1] = Ends[n];
        }
    }
    else if (Curves[n] != SND_CURVE_HOLD)
        Output = SndCurveValue(Curves[n], Starts[n], Ends[n], Elapsed / Durations[n]);
    return Current;
}

const SndRampRange kSndWorldImpactRamp = {0.0f, 1.0f, 0.0f, 3.0f};
const SndRampRange kSndWorldScrapeRamp = {0.0f, 1.0f, 0.0f, 40.0f};
const SndRampRange kSndCarImpactRamp = {0.0f, 1.0f, 0.0f, 3.0f};
const SndRampRange kSndSmokeableImpactRamp = {0.0f, 1.0f, 0.0f, 3.0f};
const SndRampRange kSndSmokeableScrapeRamp = {0.0f, 1.0f, 5.0f, 15.0f};
const SndRampRange kSndSpeedRamp = {0.0f, 1.0f, 18.0f, 45.0f};
const SndRampRange kSndWeatherWindRamp = {1.0f, 0.25f, 0.0f, 70.0f};
const SndRampRange kSndWheelCompressionRamp = {0.4f, 1.0f, 0.4f, 1.0f};
const SndRampRange kSndSplashSpeedRamp = {16002.0f, 32767.0f, 15.0f, 60.0f};

SndRamp SndMakeRangeRamp(const SndRampRange &range, float scale)
{
    SndRamp r;
    // Only the input end is scaled: the speed ramp's 18 to 45 becomes 18 to 90 at scale 2.
    r.InitRange(range.OutStart, range.OutEnd, range.InStart, range.InEnd * scale);
    return r;
}
