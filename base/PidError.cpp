#include "base/PidError.h"

#include "base/SnapshotStream.h"

PidError::PidError(int samples, int derivativeSamples, float constant)
    : Dt(samples), Integral(samples), Derivative(derivativeSamples), Constant(constant), Current(0.0f), Previous(0.0f)
{
}

void PidError::Update(float e, float dt, bool no_derivative, bool no_integral)
{
    Previous = Current;
    Current = e;
    Dt.Record(dt);
    Integral.Record(no_integral ? 0.0f : (Previous + (e - Previous) * 0.5f) * dt);
    // A step that is not positive has no rate of change: 0 rather than an
    // infinity or a rate of the wrong sign.
    Derivative.Record(no_derivative || !(dt > 0.0f) ? 0.0f : (e - Previous) / dt);
}

void PidError::Reset(float value)
{
    Current = 0.0f;
    Previous = value;
    Derivative.Reset(value);
}

void PidError::ResetBoth(float value)
{
    Reset(value);
    Integral.Reset(value);
}

bool PidError::Serialize(SnapshotStream *stream)
{
    stream->BeginBlock("PidError");
    bool ok = AverageCompress16::Serialize(stream, &Dt);
    ok = AverageCompress16::Serialize(stream, &Integral) && ok;
    ok = AverageCompress16::Serialize(stream, &Derivative) && ok;
    stream->Value32(&Constant);
    stream->Value32(&Current);
    stream->Value32(&Previous);
    stream->EndBlock();
    return ok && !stream->Failed;
}
