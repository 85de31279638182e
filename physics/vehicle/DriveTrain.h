#pragma once
// The link of the engine to the four wheels: a gearbox with automatic,
// automatic-with-override and manual selection, a clutch with a four-phase
// state machine (or the player's own pedal), the front/rear torque split and
// a limited-slip rule on each axle, and in drag races a shift-quality bonus.
// The clutch engagement (0..1) is its one state float. It also carries the
// slide assist of drift races, which reads the same drive-type record.
//
// Gears are numbered by index: 0 reverse, 1 neutral, 2 first gear, up to the
// top gear index = forward gears + 1. Speeds on the drivetrain side are
// crankshaft angular speeds (rad/s).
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
    GEAR_REVERSE = 0,
    GEAR_NEUTRAL = 1,
    GEAR_FIRST = 2,
    CLUTCH_PHASE_DISENGAGING = 0,
    CLUTCH_PHASE_DISENGAGED = 1,
    CLUTCH_PHASE_ENGAGING = 2,
    CLUTCH_PHASE_ENGAGED = 3,
    CLUTCH_MODE_PEDAL = 3,
    GEAR_REQUEST_AUTOMATIC = -1,
    GEAR_REQUEST_OVERRIDE = -2,
};

class DriveTrain : public Behaviour
{
  public:
    // A slot of "DriveTrainSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // Neutral, the clutch engaging, the shift points from the gearbox and
    // the engine's rpm range, the default offset ranges, scales 1, class 3,
    // the rear share of the gearbox tuning; three offsets drawn.
    DriveTrain(const DrivetrainTuning *gearTuning, const float *driveType, Engine *engine, Wheel **wheels,
               CarState *carState);

    int GetStateSize() override { return DRIVETRAIN_STATE_SIZE; }
    void GetState(float *out) override { out[0] = clutch; }
    float *GetStateAddress() override { return &clutch; }
    // Sets the clutch and forgets the last slip.
    void SetState(const float *in) override;
    // The clutch rate of the phase (0 under the pedal).
    void GetDerivative(float *out) override;
    // The wheel-side speed and the clutch state machine.
    void Update() override;

    // Once a frame, the driver's gear request (-1 automatic, -2 automatic
    // with override, else a gear index) at rpm (-1 or less: the engine's);
    // returns the request the driver keeps.
    int RequestGear(int request, float rpm);
    // The player's clutch pedal 0..1 drives the clutch directly.
    void SetClutchPedal(float x);

    // The coupling steps of the tyre-force computation: the clutch torque at
    // the start, one relaxation of the engaged engine against the wheels per
    // pass, and the lock of the driven wheels to the engine at the end. They
    // change the wheels and the engine's load but nothing the engine's own
    // torque reads, so the computation may take that torque once
    // (GetEngineTorque) and hand it to each step.
    float GetEngineTorque() const;
    void ApplyClutchTorque(float engineTorque);
    void SolveEngaged(float engineTorque);
    void LockToWheels(float engineTorque);

    // How a torque from the clutch splits, and what the engaged relaxation
    // keeps: the passes of one tyre-force computation change the wheels'
    // torques and forces and the engine's load, but not the gear, the
    // wheels' contact, spin and locks or the crank's inertia, so every pass
    // may use the same split and coupling (the same bits as working them out
    // again each time).
    struct TorqueSplit
    {
        bool Neutral;          // no gear or no gearbox: the torque goes nowhere
        float LoadShare;       // of the torque the engine feels as load
        float Ratio;           // the current gear's
        float AxleFactor[2];   // front and rear share times the final drive
        float Share[2];        // of the axle's torque to its first wheel
        float Partner[2];      // to the axle's other wheel
    };
    struct EngagedPasses
    {
        TorqueSplit Split;
        float Ratio;           // the current gear's (0 in neutral)
        float Inertia;         // the crank's
        float Coupling;        // the inertia the relaxation divides by
    };
    // False when SolveEngaged would do nothing (clutch not engaged, no engine,
    // gearbox or crank inertia).
    bool PrepareEngagedPasses(EngagedPasses *passes) const;
    // SolveEngaged for prepared passes.
    void SolveEngaged(float engineTorque, const EngagedPasses &passes);

    // The wheels' speed seen at the crankshaft through the current gear.
    float GetWheelSideSpeed() const;
    float GetUpshiftRpm(int gear, bool forced) const;
    float GetDownshiftRpm(int gear, bool forced) const;
    float GetShiftWindow(int gear) const;
    // 1 for a shift just past the upshift point, -1 for one too late, up to
    // 1 for an early one (0.5 or 0.85 when quantised), 0 without a window.
    float GetShiftQuality(float rpm, int gear, bool quantize) const;
    // The ratio of a gear index, 0 outside the gearbox.
    float GetRatio(int gear) const;
    int GetTopGear() const;
    // Draws the three shift offsets from the world's generator.
    void DrawOffsets();

    // Drift races: a yaw torque against sliding from the drive-type record's
    // gain for the AI skill, and the rear wheels' grip by slip and yaw.
    void ApplySlideAssist(RigidBody *body, int aiSkill, bool computerDriver);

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
    int32_t clutchPhase;  // CLUTCH_PHASE_*
    int32_t shiftInProgress;
    float wheelSideSpeed;
    float requestTimer;
    int32_t wantedGear;   // the override's wish; 1 none
    float lastSlipRpm;
    float grindTime;      // world seconds; 0 none
    int32_t clutchMode;   // CLUTCH_MODE_PEDAL under the pedal
    float bonusStartTime; // world seconds; 0 none
    float shiftQuality;   // -1..1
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
    // Set by the mover each frame: the race is a drag race.
    uint8_t dragRace;

  private:
    void MakeTorqueSplit(TorqueSplit *split) const;
    void ApplyTorque(float t);
    void ApplyTorque(float t, const TorqueSplit &split);
    void TakeShiftQuality(float rpm);
    bool StallRisk() const;
};
