/*
 * Computes a control output as a gain-weighted sum of three terms and adjusts those gains as it
 * runs. Subclasses supply the terms through GetTerm, which both Output and Adapt read, so the
 * terms must be up to date before either is called. Each adaptation step compares the recent mean
 * error rate with the recent mean change of one gain, moves that gain, then records the new
 * samples for later steps.
 */
#include "ai/drivers/AdaptivePIDController.h"

#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bMath.h"

#include <cmath>

static const float kSamplesPerSecond = 45.0f;
static const float kNoLimit = 99999.0f;
static const float kDefaultSwitchPeriod = 0.2f;
static const float kDefaultGainMaximum = 1.0f;
static const float kDefaultThreshold = 0.01f;
static const float kDefaultRate = 0.00005f;
static const float kSensitivityLimit = 1000.0f;
static const float kSmallestStep = 0.001f;
static const float kIntegralConstant = 30.0f;
static const float kSecondsPerTick = 0.00025f;

static float Sign(float x)
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

AdaptivePIDControllerBase::AdaptivePIDControllerBase(int rule, float windowSeconds)
    : Rule(rule), SwitchPeriod(kDefaultSwitchPeriod), Normalisation(1.0f), LastError(0.0f),
      ErrorRate(windowSeconds, kSamplesPerSecond)
{
    for (int i = 0; i < PID_TERMS; i++)
    {
        OutputLimits[i][0] = -kNoLimit;
        OutputLimits[i][1] = kNoLimit;
        GainLimits[i][0] = 0.0f;
        GainLimits[i][1] = kDefaultGainMaximum;
        Thresholds[i] = kDefaultThreshold;
        Rates[i] = kDefaultRate;
        Gains[i] = 0.0f;
        // The controller owns these windows and the destructor deletes them. Every gain starts at
        // 0, so the output stays 0 until a gain is adapted or set.
        GainChanges[i] = new AverageWindow(windowSeconds, kSamplesPerSecond);
    }
}

AdaptivePIDControllerBase::~AdaptivePIDControllerBase()
{
    for (AverageWindow *&w : GainChanges)
    {
        delete w;
        w = nullptr;
    }
}

float AdaptivePIDControllerBase::Output()
{
    float out = 0.0f;
    // The limits apply to the term before its gain is applied; the sum itself is not limited.
    for (int i = 0; i < PID_TERMS; i++)
        out += Gains[i] * bClamp(GetTerm(i), OutputLimits[i][0], OutputLimits[i][1]);
    return out;
}

// The gradient step of an adaptation rule from the sensitivity s, the rate r
// and the error e.
static float GradientStep(int rule, float s, float r, float e, float extra, float normalisation)
{
    // The steps carry a minus sign, so a positive sensitivity and a positive error lower the gain.
    // With s = 2, r = 0.00005 and e = 3, rule 0 gives -0.0003, while rule 1 with normalisation 1
    // divides that by 5 and gives -0.00006. The rules that use Sign ignore that value's size, and
    // a zero there gives no step.
    switch (rule)
    {
    case 0:
        return -(s * r * e);
    case 1:
    {
        const float denominator = s * s + normalisation;
        return denominator != 0.0f ? -(s * r * e) / denominator : 0.0f;
    }
    case 2:
        return -(Sign(e) * s * r);
    case 3:
        return -(Sign(s) * r * e);
    case 4:
        return -(Sign(e) * Sign(s) * r);
    case 5:
        return -(r * e * extra);
    default:
        return 0.0f;
    }
}

void AdaptivePIDControllerBase::Adapt(float error, float dt, float extra)
{
    const float t = (float)gWorldTime.Ticks4000 * kSecondsPerTick;
    // With the default period of 0.2 s, a time of 0.5 s falls in turn 2 and adapts the D gain; at
    // 0.6 s the turn goes back to P. A period of zero or less keeps the turn at 0, so only the P
    // gain adapts.
    const long long turn = SwitchPeriod > 0.0f ? (long long)std::floor(t / SwitchPeriod) : 0;
    // The second remainder keeps the index within 0..2 even for a negative turn, where the first
    // remainder would be negative.
    const int i = (int)(((turn % PID_TERMS) + PID_TERMS) % PID_TERMS);
    float g = 0.0f;
    if (bAbs(GetTerm(i)) >= Thresholds[i])
    {
        const float errorRate = ErrorRate.Mean;
        const float gainChange = GainChanges[i]->Mean;
        float s;
        // A gain that has hardly changed cannot serve as a divisor, so the sensitivity falls back
        // to the sign of the error rate, or to 0 when that rate is negligible too. Without a
        // nonzero value here, rules 0 to 4 could never move a gain that has been still.
        if (bAbs(gainChange) <= 1e-9f)
            s = bAbs(errorRate) <= 0.001f ? 0.0f : Sign(errorRate);
        else
            s = bClamp(errorRate / gainChange, -kSensitivityLimit, kSensitivityLimit);
        g = GradientStep(Rule, s, Rates[i], error, extra, Normalisation);
        Gains[i] = bClamp(Gains[i] + g * dt, GainLimits[i][0], GainLimits[i][1]);
    }
    // Every window gets a sample on each step, 0 for the gains that did not move, so all three
    // cover the same times as the error rate. What is recorded is the step per second, before the
    // gain limits are applied. Recording comes last, so the sensitivity above rests on earlier
    // steps only.
    for (int k = 0; k < PID_TERMS; k++)
        GainChanges[k]->Record(k == i ? g : 0.0f, t);
    // The lower bound on dt avoids a division by zero when no time has passed.
    ErrorRate.Record((error - LastError) / bMax(dt, kSmallestStep), t);
    LastError = error;
}

void AdaptivePIDControllerBase::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AdaptivePIDControllerBase");
    stream->Bytes(&Rule, 1, 4, true);
    stream->Value32(&SwitchPeriod);
    stream->Value32(&Normalisation);
    for (int i = 0; i < PID_TERMS; i++)
    {
        stream->Value32(&GainLimits[i][0]);
        stream->Value32(&OutputLimits[i][0]);
        stream->Value32(&GainLimits[i][1]);
        stream->Value32(&OutputLimits[i][1]);
        stream->Value32(&Thresholds[i]);
        stream->Value32(&Rates[i]);
        stream->Value32(&Gains[i]);
        GainChanges[i]->Serialize(stream, false);
    }
    stream->Value32(&LastError);
    ErrorRate.Serialize(stream, false);
    stream->EndBlock();
}

AdaptivePIDControllerSimple::AdaptivePIDControllerSimple(int rule, float windowSeconds, int samples,
                                                         int derivativeSamples)
    : AdaptivePIDControllerBase(rule, windowSeconds), Error(samples, derivativeSamples, kIntegralConstant)
{
}

float AdaptivePIDControllerSimple::GetTerm(int index)
{
    switch (index)
    {
    case PID_TERM_P:
        return Error.Current;
    case PID_TERM_I:
    {
        // Without a time step to divide by there is no integral term.
        const float time = Error.Dt.Sum * Error.Constant;
        if (Error.Integral.Count == 0 || time == 0.0f) return 0.0f;
        // For example, samples summing to 2 over 10 entries, with time steps summing to 0.5 s,
        // give 2 x 10 / (0.5 x 30) = 1.33.
        return Error.Integral.Sum * (float)Error.Integral.Count / time;
    }
    case PID_TERM_D:
        return Error.Derivative.Mean;
    default:
        return 0.0f;
    }
}

void AdaptivePIDControllerSimple::Update(float measured, float wanted, float reference, float dt, int mode)
{
    const bool noDerivative = mode == PID_UPDATE_NO_DERIVATIVE || mode == PID_UPDATE_ERROR_ONLY;
    const bool noIntegral = mode == PID_UPDATE_NO_INTEGRAL || mode == PID_UPDATE_ERROR_ONLY;
    Error.Update(wanted - measured, dt, noDerivative, noIntegral);
    // The signal being adapted to is the derivative's distance from the reference, not the
    // tracking error itself. The measured value goes along as the extra factor, which only rule 5
    // uses.
    Adapt(Error.Derivative.Mean - reference, dt, measured);
}

void AdaptivePIDControllerSimple::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AdaptivePIDControllerSimple");
    Error.Serialize(stream);
    AdaptivePIDControllerBase::DoSnapshot(stream);
    stream->EndBlock();
}

AdaptivePIDControllerComplicated::AdaptivePIDControllerComplicated(int rule, float windowSeconds)
    : AdaptivePIDControllerBase(rule, windowSeconds)
{
    for (float &t : Terms)
        t = 0.0f;
}

float AdaptivePIDControllerComplicated::GetTerm(int index)
{
    // An index outside the three terms reads as 0 rather than past the array.
    return index >= 0 && index < PID_TERMS ? Terms[index] : 0.0f;
}

void AdaptivePIDControllerComplicated::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AdaptivePIDControllerComplicated");
    for (float &t : Terms)
        stream->Value32(&t);
    AdaptivePIDControllerBase::DoSnapshot(stream);
    stream->EndBlock();
}
