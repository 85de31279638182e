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
    float Spare;      // saved with the state; nothing sets it
    float Current;
    float Previous;

    explicit PidError(int samples);

    // Feeds the error e measured over dt seconds.
    void Update(float e, float dt, bool no_derivative, bool no_integral);

    void Reset(float value);
    void ResetBoth(float value);

    float GetError() const { return Current; }
    // The integral over the samples held, and the mean rate of change.
    float GetIntegral() const { return Integral.Sum; }
    float GetDerivative() const { return Derivative.Mean; }

    // Saves, loads or hashes the state (block "PidError").
    bool Serialize(SnapshotStream *stream);
};
