#pragma once
// One run of a car on the dyno: its top speed, two run times in 1/4000 s ticks, the engine's
// torque curve and the two peaks with their engine speeds. The tuning context keeps three: the
// current run, the one before it and the first run of the visit.
#include <cstddef>
#include <cstdint>

enum
{
    DYNO_CURVE_POINTS = 9,
    DYNO_NO_RUN_TIME = 0x7FFFFFFF,
};

struct DynoRunRecord
{
    float TopSpeed;                  // word 0
    int32_t Word1;
    int32_t Times[2];                // words 2 and 3: ticks of 1/4000 s
    int32_t Words4To12[9];
    float Curve[DYNO_CURVE_POINTS];  // words 13..21: torque in kN·m from idle to the top speed
    float Peaks[2];                  // words 22 and 23: peak power and peak torque
    float PeakRpm[2];                // words 24 and 25
    float TopRpm;                    // word 26: the curve's top engine speed

    // Times, peaks and curve cleared: no run.
    void Clear();
    // Whether the record holds a run (its first time is neither 0 nor 0x7FFFFFFF).
    bool HasRun() const;
};
static_assert(sizeof(DynoRunRecord) == 108, "27 words");
static_assert(offsetof(DynoRunRecord, Curve) == 52, "curve at word 13");
static_assert(offsetof(DynoRunRecord, TopRpm) == 104, "top engine speed at word 26");
