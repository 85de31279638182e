// The error term of a PID controller: running averages of the time step, the
// integral and the derivative of the error.
#pragma once

#include "base/Average.h"

struct SnapshotStream;

struct PidError
{
    Average Dt;
    Average Integral;
    Average Derivative;
    float Constant;   // the owner's scale of the integral term
    float Current;
    float Previous;

    // The time steps and the integral increments keep the first count of
    // samples, the derivatives the second.
    PidError(int samples, int derivativeSamples, float constant);

    // Feeds the error e measured over dt seconds; a step that is not positive
    // has no rate of change and records a derivative of 0. Inline: every AI
    // driver feeds six of these every step.
    void Update(float e, float dt, bool no_derivative, bool no_integral)
    {
        Previous = Current;
        Current = e;
        Dt.Record(dt);
        Integral.Record(no_integral ? 0.0f : (Previous + (e - Previous) * 0.5f) * dt);
        Derivative.Record(no_derivative || !(dt > 0.0f) ? 0.0f : (e - Previous) / dt);
    }

    void Reset(float value);
    void ResetBoth(float value);

    float GetError() const { return Current; }
    // The integral over the samples held, and the mean rate of change.
    float GetIntegral() const { return Integral.Sum; }
    float GetDerivative() const { return Derivative.Mean; }

    // Saves, loads or hashes the state (block "PidError").
    bool Serialize(SnapshotStream *stream);
};
