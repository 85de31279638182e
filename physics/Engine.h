#pragma once
// STAND-IN: an engine that holds its crankshaft speed and the fields the mover reads and writes, without torque; the engine issue replaces it.
// The engine of a full-physics car; the crankshaft's angular speed (rad/s)
// is its one state float. The stand-in makes no torque and keeps its speed.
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
};

// rpm = rad/s × ENGINE_RPM_PER_RADIAN; rad/s = rpm × ENGINE_RADIAN_PER_RPM.
static const float ENGINE_RPM_PER_RADIAN = 9.549304f;
static const float ENGINE_RADIAN_PER_RPM = 0.10471967f;

class Engine : public Behaviour
{
  public:
    // A slot of "EngineSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // At rest; throttle and torque scales 1, the over-rev meter off (-1).
    Engine(const EngineTuning *tuning, CarState *carState);

    int GetStateSize() override { return ENGINE_STATE_SIZE; }
    void GetState(float *out) override { out[0] = angularSpeed; }
    float *GetStateAddress() override { return &angularSpeed; }
    void SetState(const float *in) override { angularSpeed = in[0]; }
    void GetDerivative(float *out) override { out[0] = 0.0f; }

    // 0 while the rev limiter cuts, else throttleScale × throttle.
    float GetEffectiveThrottle() const;
    float GetRpm() const { return angularSpeed * ENGINE_RPM_PER_RADIAN; }

    // Block "Engine".
    void DoSnapshot(SnapshotStream *stream);

    float angularSpeed;  // state
    const EngineTuning *tuning;
    CarState *carState;
    DriveTrain *driveTrain;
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
};
