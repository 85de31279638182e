#pragma once
// Ramps and envelopes: the small value types with which sound objects and
// controllers shape volumes, pitches, fades and strengths. A ramp either maps
// an input range onto an output range, or moves from a start value to an end
// value over a duration along a curve; an envelope plays up to five such timed
// segments one after the other.

#include <cstdint>

// The curves of a timed ramp or envelope segment, at fraction f of its
// duration: linear (0, 4, 5, above 6), held until the end (1), f squared (2),
// 1 - (f - 1) squared (3), the mixer's squared quarter-cosine response (6).
enum SndCurve
{
    SND_CURVE_LINEAR = 0,
    SND_CURVE_HOLD = 1,
    SND_CURVE_SQUARE = 2,
    SND_CURVE_INVERSE_SQUARE = 3,
    SND_CURVE_MIX_RESPONSE = 6,
};

// The value of a curve between start and end at a fraction of its duration.
float SndCurveValue(int curve, float start, float end, float fraction);

struct SndRamp
{
    // Timed use: from start to end over milliseconds (0 or less: 10 ms).
    void Init(float start, float end, float milliseconds, int curve);
    // Mapping use: [inStart, inEnd] onto [outStart, outEnd]; an input span below
    // 0.000001 is widened to it.
    void InitRange(float outStart, float outEnd, float inStart, float inEnd);
    // Mapping use: the output for Input, held at the output start below the
    // input start and at the output end above the input end.
    float Map();
    // Mapping use: sets the input, then maps it.
    float Map(float input);
    // Timed use: moves on by dt seconds; the end value once the duration is past.
    float Advance(float dt);

    // Timed use.
    float Elapsed = 0.0f;
    float Duration = 0.0f;
    float Start = 0.0f;
    float End = 0.0f;
    int32_t Curve = 0;
    // Mapping use.
    float OutStart = 0.0f;
    float OutEnd = 0.0f;
    float InStart = 0.0f;
    float InEnd = 0.0f;
    float Input = 0.0f;

    float Output = 0.0f;
    uint8_t Done = 0;
};

enum
{
    SND_ENVELOPE_SEGMENTS = 5,
};

struct SndEnvelope
{
    // Every field zero: no segments, output 0.
    void Reset();
    // Appends a segment; -1 (and nothing changed) when five exist, else the new
    // number of segments. The first segment's start becomes the output.
    int AddSegment(float start, float end, float milliseconds, int curve);
    // Reset, then one linear segment from start to end.
    void Start(float start, float end, float milliseconds);
    // Sets a segment's start-from-the-previous-end flag (ignored out of range).
    void ChainSegment(int segment, bool chained);
    // Moves on by dt seconds, carrying time left over from a finished segment
    // into the next; returns the current segment number.
    int Advance(float dt);

    float Elapsed = 0.0f;
    float Durations[SND_ENVELOPE_SEGMENTS] = {};
    float Starts[SND_ENVELOPE_SEGMENTS] = {};
    float Ends[SND_ENVELOPE_SEGMENTS] = {};
    uint8_t FromPreviousEnd[SND_ENVELOPE_SEGMENTS] = {};
    int32_t Curves[SND_ENVELOPE_SEGMENTS] = {};
    int32_t SegmentCount = 0;
    int32_t Current = 0;
    float Output = 0.0f;
    uint8_t Done = 0;
};

// The shared mapping ramps (output start, output end, input start, input end).
struct SndRampRange
{
    float OutStart;
    float OutEnd;
    float InStart;
    float InEnd;
};
extern const SndRampRange kSndWorldImpactRamp;
extern const SndRampRange kSndWorldScrapeRamp;
extern const SndRampRange kSndCarImpactRamp;
extern const SndRampRange kSndSmokeableImpactRamp;
extern const SndRampRange kSndSmokeableScrapeRamp;
// Input: the car's speed (tunnel events and drive-by wooshes).
extern const SndRampRange kSndSpeedRamp;
// Input: the car's speed in mph.
extern const SndRampRange kSndWeatherWindRamp;
extern const SndRampRange kSndWheelCompressionRamp;
// Input: the car's speed in mph.
extern const SndRampRange kSndSplashSpeedRamp;

// A mapping ramp of a shared range, its input end multiplied by scale (the
// minimum span applies after scaling).
SndRamp SndMakeRangeRamp(const SndRampRange &range, float scale = 1.0f);
