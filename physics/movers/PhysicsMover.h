#pragma once
// The mover of a car under full physics (mover kind 1, "PHYSICS_MOVEMENT").
// It owns a small simulation of behaviours: the rigid body of the car, a
// wheel and a suspension for each of the four wheels, the engine and the
// drivetrain, in that list order (50 state floats), plus the steering and the
// aerodynamics, which are not integrated. Once a frame it shapes the driver's
// inputs, cuts the frame into sub-steps of at most 0.0044 s, advances the
// state by explicit Euler steps with the forces recomputed after each, and
// publishes the result into the car's CarState.
#include "control/CarMover.h"
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "physics/Behaviour.h"
#include "physics/movers/MoverAids.h"
#include "physics/PhysicsLinks.h"

#include <cstdint>

class Car;
class DriveTrain;
class Engine;
class RigidBody;
class Suspension;
class TwoWheelAckermanSteering;
class Wheel;
struct Aerodynamics;
struct CarState;
struct CarTypeInfo;
struct SnapshotStream;
struct TuningRecord;

enum
{
    PHYSICS_WHEELS = 4,
    // The state floats of a physics mover's behaviours: 32 + 4 × (2 + 2) + 1 + 1.
    PHYSICS_MOVER_STATE_SIZE = 50,
};

// The longest sub-step of a frame.
static const float PHYSICS_MAX_SUB_STEP = 0.0044f;

class PhysicsMover : public CarMover, public BehaviourSystem
{
  public:
    // Builds the mover of a car on its tuning record, car type (its top-speed
    // bonus flag; may be null) and driver. When a behaviour pool has no free
    // slot nothing is built: every slot taken goes back, a line is printed
    // and the result is null (the car keeps a mover that does not move).
    static PhysicsMover *Create(const TuningRecord *tuning, const CarTypeInfo *carType, CarDriver *driver, Car *car);
    ~PhysicsMover() override;

    // One frame of dt seconds; returns dt.
    float Update(float dt) override;
    // Block "PhysicsMover".
    void DoSnapshot(SnapshotStream *stream) override;
    RigidBody *GetRigidBody() override { return rigidBody; }
    BehaviourSystem *GetBehaviourSystem() override { return this; }
    bool NeedsTrackSection() override { return true; }
    int GetRestState() override { return restState; }
    const bVector3 *GetMeanForce() override { return &meanForce; }
    const bVector3 *GetMeanTorque() override { return &meanTorque; }

    // The behaviours' Update in list order, the rest and bump-stop step, then
    // the forces.
    void UpdateBehaviours() override;
    void ComputeForces() override;

    // Every behaviour's state from the car state (after construction and
    // after the car was placed).
    void SyncFromCarState();
    // The car's performance scale into the engine, body, aerodynamics and
    // wheels, and the slipstream into the drag.
    void SetPerformanceScale(float scale);
    // Enters or leaves the hold of the dyno rollers.
    void SetOnDyno(bool on);

    RigidBody *rigidBody;
    TwoWheelAckermanSteering *steering;
    Suspension *suspensions[PHYSICS_WHEELS];
    Wheel *wheels[PHYSICS_WHEELS];
    Engine *engine;
    DriveTrain *driveTrain;
    Aerodynamics *aerodynamics;
    const TuningRecord *tuning;
    CarState *carState;
    Car *car;
    int32_t restState;
    uint8_t comShifted;
    int32_t restTimer;     // world ticks; 0 unset
    float gripFactor;
    float handbrakeEase;   // 0.5..1
    int32_t hydraulicState[PHYSICS_WHEELS];
    uint8_t onDyno;
    bVector3 dynoAnchorPosition;
    bMatrix4 dynoAnchorMatrix;
    bVector3 dynoVirtualPosition;
    bVector3 dynoVirtualVelocity;
    bVector3 meanForce;    // over the sub-steps of the last frame
    bVector3 meanTorque;
    PhysicsRaceSetup raceSetup;  // the race as of the start of the frame

  private:
    PhysicsMover(const TuningRecord *tuning, CarDriver *driver, Car *car, CarState *carState);
    // The behaviours from their pools; false (pool left in failedPool) when
    // one is empty.
    bool BuildBehaviours(const CarTypeInfo *carType, int *failedPool);
    void SetupPerformanceClass();
    void SetupDragRace();

    // The frame steps of the driving set-up and aids.
    void SetupAxleLoads();
    void AdjustCentreOfMass();
    void SetupFrame();
    void ApplyInputs();
    void SetupWheels(float dt);
    void ApplyTractionAids(float dt);
    void UpdateRestAndBumpStops();
    void GetAidView(MoverAidSubject *m, MoverAidWheels *w);
    void ApplySpinDamping();
    void ApplyHydraulics();
    void ApplyDynoHold();
    // The four tyres' forces, coupled with the body's acceleration and the
    // drivetrain in five relaxation passes.
    void ComputeTyreForces();

    void Publish(float dt);
    void UpdateSkidMarks(float dt);
    // The throttle the engine and the aerodynamics get from the gas pedal.
    float ShapeThrottle() const;
    // The rear tyres' grip factor under the handbrake and while sliding, at
    // the car state's slip angle slip (CarState::GetSlipAngle).
    float GetHandbrakeGripFactor(const Wheel *wheel, float slip) const;

    bool built;  // every behaviour exists
};
