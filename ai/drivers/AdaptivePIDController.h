#pragma once
// Proportional-integral-derivative control whose three gains tune themselves
// while the car drives. The base holds the gains, their limits and the
// adaptation state: the gains take turns, one per switch period, each moved
// by a gradient step of its adaptation rule from how the error's rate of
// change followed the gain's recent changes. The simple controller keeps its
// own error record and computes its terms; the complicated one is handed its
// terms by its owner. The AI driver steers with a complicated one and holds
// its speed with a simple one.
#include "base/Average.h"
#include "base/PidError.h"

#include <cstdint>

struct SnapshotStream;

enum
{
    PID_TERM_P = 0,
    PID_TERM_I = 1,
    PID_TERM_D = 2,
    PID_TERMS = 3,
    // Adaptation rules 0..5; 6 and above adapt nothing.
    PID_RULES = 6,
    // Update modes of the simple controller.
    PID_UPDATE_ALL = 0,
    PID_UPDATE_NO_DERIVATIVE = 1,
    PID_UPDATE_NO_INTEGRAL = 2,
    PID_UPDATE_ERROR_ONLY = 3,
};

class AdaptivePIDControllerBase
{
  public:
    // All gains 0 between 0 and 1; the windows of gain changes and of the
    // error's rate hold the window's seconds at 45 samples a second.
    AdaptivePIDControllerBase(int rule, float windowSeconds);
    virtual ~AdaptivePIDControllerBase();
    AdaptivePIDControllerBase(const AdaptivePIDControllerBase &) = delete;
    AdaptivePIDControllerBase &operator=(const AdaptivePIDControllerBase &) = delete;

    // Block "AdaptivePIDControllerBase".
    virtual void DoSnapshot(SnapshotStream *stream);
    // The value of term P, I or D.
    virtual float GetTerm(int index) = 0;

    // Kp x P + Ki x I + Kd x D, each term held to its output limits.
    float Output();
    // One adaptation step of the term whose turn it is by the world clock,
    // for the error signal over dt seconds; extra feeds rule 5.
    void Adapt(float error, float dt, float extra);

    float OutputLimits[PID_TERMS][2];  // lower, upper
    int32_t Rule;
    float SwitchPeriod;                // seconds each gain adapts in turn
    float GainLimits[PID_TERMS][2];    // minimum, maximum
    float Thresholds[PID_TERMS];       // a term smaller than this leaves its gain
    float Rates[PID_TERMS];
    float Normalisation;
    float Gains[PID_TERMS];            // Kp, Ki, Kd
    AverageWindow *GainChanges[PID_TERMS];
    float LastError;
    AverageWindow ErrorRate;
};

// Computes its terms from its own error record: P the last error, I the
// integral samples' sum times their count over (the time steps' sum x 30),
// D the mean derivative.
class AdaptivePIDControllerSimple : public AdaptivePIDControllerBase
{
  public:
    AdaptivePIDControllerSimple(int rule, float windowSeconds, int samples, int derivativeSamples);

    // Block "AdaptivePIDControllerSimple": the error record, then the base.
    void DoSnapshot(SnapshotStream *stream) override;
    float GetTerm(int index) override;
    // Records wanted - measured over dt (without the derivative in modes 1
    // and 3, without the integral in modes 2 and 3), then adapts to the mean
    // derivative less the reference.
    void Update(float measured, float wanted, float reference, float dt, int mode);

    PidError Error;
};

// Takes the three terms its owner writes before each use.
class AdaptivePIDControllerComplicated : public AdaptivePIDControllerBase
{
  public:
    AdaptivePIDControllerComplicated(int rule, float windowSeconds);

    // Block "AdaptivePIDControllerComplicated": the three terms, then the base.
    void DoSnapshot(SnapshotStream *stream) override;
    float GetTerm(int index) override;

    float Terms[PID_TERMS];
};
