#pragma once
// The engine of a full-physics car: the crankshaft's angular speed (rad/s) is
// its one state float, driven by the engine's own torque (the torque curve by
// rpm times the throttle, nitrous, engine braking) and the load torque that
// the drivetrain feeds back from the wheels. It owns the rev limiter, a turbo
// boost model for the gauges and sound and, in drag races, an over-rev meter
// that can blow the engine.
#include "base/LookupTable.h"
#include "physics/Behaviour.h"

#include <cstddef>
#include <cstdint>

class DriveTrain;
struct CarState;
struct EngineTuning;
struct SnapshotStream;

enum
{
    ENGINE_STATE_SIZE = 1,
    TURBO_IDLE = 0,
    TURBO_BUILDING = 1,
    TURBO_BLOW_OFF = 2,
};

// rpm = rad/s × ENGINE_RPM_PER_RADIAN; rad/s = rpm × ENGINE_RADIAN_PER_RPM.
static const float ENGINE_RPM_PER_RADIAN = 9.549304f;
static const float ENGINE_RADIAN_PER_RPM = 0.10471967f;
// The over-rev meter: off, and the value of a blown engine.
static const float ENGINE_OVER_REV_OFF = -1.0f;
static const float ENGINE_BLOWN = 2.0f;

// A table of count points evenly over [low, high] rpm; a range that is empty
// or reversed gives a flat table (its first point everywhere).
LookupTable MakeEngineCurve(const float *values, int count, float low, float high);
// The shape of the nitrous torque over [idle, redline] rpm.
LookupTable MakeNitrousShape(float idleRpm, float redlineRpm);
// The nitrous torque of a boost level 1..3 (0 without a boost).
float GetNitrousTorqueFactor(int level);

class Engine : public Behaviour
{
  public:
    // A slot of "EngineSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // The four curves over the tuning's rpm range, at rest, throttle and
    // torque scales 1, the over-rev meter off (-1), the turbo's peak found.
    Engine(const EngineTuning *tuning, CarState *carState);

    int GetStateSize() override { return ENGINE_STATE_SIZE; }
    void GetState(float *out) override { out[0] = angularSpeed; }
    float *GetStateAddress() override { return &angularSpeed; }
    void SetState(const float *in) override { angularSpeed = in[0]; }
    // (GetTorque + loadTorque) / crankshaft inertia.
    void GetDerivative(float *out) override;
    // Clamps the speed to [idle, maximum], clears the load, runs the rev
    // limiter, the turbo and the over-rev meter.
    void Update() override;

    // The crankshaft torque before the drivetrain's load.
    float GetTorque() const;
    // 0 while the rev limiter cuts, else throttleScale × throttle.
    float GetEffectiveThrottle() const;
    float GetRpm() const { return angularSpeed * ENGINE_RPM_PER_RADIAN; }
    bool IsBlown() const { return overRevMeter == ENGINE_BLOWN; }
    bool HasTurbo() const { return turboPeak > 0.0f; }
    float GetCrankInertia() const;

    void UpdateTurbo(float dt);
    void UpdateOverRev(float dt);

    // Block "Engine".
    void DoSnapshot(SnapshotStream *stream);

    float angularSpeed;  // state
    const EngineTuning *tuning;
    CarState *carState;
    DriveTrain *driveTrain;
    LookupTable torqueCurve;
    LookupTable brakingCurve;
    LookupTable turboCurve;
    LookupTable nitrousShape;
    int32_t torqueBonus;
    float throttle;
    float loadTorque;
    float throttleScale;
    int32_t nitrousLevel;
    uint8_t revLimiterActive;
    float overRevMeter;
    float torqueScale;
    float turboPeak;
    float boost;
    int32_t turboState;
    float blowOffStartBoost;
    float blowOffTime;
    float blowOffLastPeak;
};
