#pragma once
// STAND-IN: a drivetrain that holds its clutch and the fields the mover reads and writes, without gears, clutch logic or torque; the drivetrain issue replaces it.
// The link of the engine to the four wheels; the clutch engagement (0..1) is
// its one state float. The stand-in stays in the gear it was given.
#include "physics/Behaviour.h"

#include <cstddef>
#include <cstdint>

class Engine;
class RigidBody;
class Wheel;
struct CarState;
struct DrivetrainTuning;
struct SnapshotStream;

enum
{
    DRIVETRAIN_STATE_SIZE = 1,
    DRIVETRAIN_SHIFT_GEARS = 9,
    CLUTCH_PHASE_ENGAGED = 3,
};

class DriveTrain : public Behaviour
{
  public:
    // A slot of "DriveTrainSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // Neutral, the clutch engaging, the default offset ranges, scales 1,
    // class 3, the rear share of the gearbox tuning.
    DriveTrain(const DrivetrainTuning *gearTuning, const float *driveType, Engine *engine, Wheel **wheels,
               CarState *carState);

    int GetStateSize() override { return DRIVETRAIN_STATE_SIZE; }
    void GetState(float *out) override { out[0] = clutch; }
    float *GetStateAddress() override { return &clutch; }
    void SetState(const float *in) override { clutch = in[0]; }
    void GetDerivative(float *out) override { out[0] = 0.0f; }

    // The slide assist of drift races, once a sub-step.
    void ApplySlideAssist(RigidBody *body);

    // Block "DriveTrain".
    void DoSnapshot(SnapshotStream *stream);

    float clutch;  // state, 1 fully engaged
    const DrivetrainTuning *gearTuning;
    const float *driveType;
    Engine *engine;
    Wheel *wheels[4];
    CarState *carState;
    int32_t targetGear;
    int32_t currentGear;
    int32_t requestStartGear;
    int32_t clutchPhase;  // 0 disengaging, 1 disengaged, 2 engaging, 3 engaged
    int32_t shiftInProgress;
    float wheelSideSpeed;
    float requestTimer;
    int32_t wantedGear;
    float lastSlipRpm;
    float grindTime;
    int32_t clutchMode;
    float bonusStartTime;
    float shiftQuality;
    float shiftStartRpm;
    float transmittedTorque;
    uint8_t handbrakeDeclutch;
    float upshiftOffset;
    float downshiftOffset;
    float secondGearOffset;
    float upshiftRpm[DRIVETRAIN_SHIFT_GEARS];
    float downshiftRpm[DRIVETRAIN_SHIFT_GEARS];
    float upshiftOffsetMin;
    float upshiftOffsetMax;
    float downshiftOffsetMin;
    float downshiftOffsetMax;
    float secondGearOffsetMin;
    float secondGearOffsetMax;
    float shiftWindowScale;
    float clutchRateScale;
    float rearShare;
    int32_t performanceClass;
};
