/*
 * Restarts a PID error term and passes its state through a snapshot stream; neither reset touches
 * the time-step average.
 */
#include "base/PidError.h"

#include "base/SnapshotStream.h"

PidError::PidError(int samples, int derivativeSamples, float constant)
    : Dt(samples), Integral(samples), Derivative(derivativeSamples), Constant(constant), Current(0.0f), Previous(0.0f)
{
}

// Leaves the accumulated integral as it is; ResetBoth restarts that too.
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
    // The call comes before "&& ok" so that one failed average does not skip the next.
    ok = AverageCompress16::Serialize(stream, &Integral) && ok;
    ok = AverageCompress16::Serialize(stream, &Derivative) && ok;
    stream->Value32(&Constant);
    stream->Value32(&Current);
    stream->Value32(&Previous);
    stream->EndBlock();
    return ok && !stream->Failed;
}
