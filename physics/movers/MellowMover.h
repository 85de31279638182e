#pragma once
// The light-physics mover (mover kind 3, "MELLOW_MOVEMENT") of computer
// racers and online cars: it integrates only the car's rigid body and one
// Mellovator, which models engine, gearbox, suspension and tyres of all four
// wheels (36 state floats), in sub-steps of at most 1/70 s. It takes over
// the car's motion from the CarState when it is made and publishes its
// result there every frame, as the full-physics mover does. Four wheels
// that are not integrated are kept for the car's display and skid marks.
#include "control/CarMover.h"
#include "physics/Behaviour.h"
#include "physics/movers/MoverAids.h"
#include "physics/PhysicsLinks.h"

#include <cstddef>
#include <cstdint>

class Car;
class Mellovator;
class RigidBody;
class Wheel;
struct Aerodynamics;
struct CarState;
struct SnapshotStream;
struct TuningRecord;

enum
{
    MELLOW_WHEELS = 4,
    // The rigid body's 32 state floats and the Mellovator's four spins.
    MELLOW_MOVER_STATE_SIZE = 36,
};

// Sub-steps per second of frame: a frame of dt seconds runs floor(dt x 70) + 1.
static const float MELLOW_SUB_STEPS_PER_SECOND = 70.0f;

class MellowMover : public CarMover, public BehaviourSystem
{
  public:
    // A slot of "MellowMoverSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // Builds the mover of a car on its tuning record and driver, taking over
    // the motion of its car state. When a pool has no free slot nothing is
    // kept: every slot taken goes back, a line is printed and the result is
    // null (the car keeps a mover that does not move).
    static MellowMover *Create(const TuningRecord *tuning, CarDriver *driver, Car *car);
    ~MellowMover() override;

    // One frame of dt seconds; returns dt.
    float Update(float dt) override;
    // Block "MellowMover".
    void DoSnapshot(SnapshotStream *stream) override;
    RigidBody *GetRigidBody() override { return rigidBody; }
    BehaviourSystem *GetBehaviourSystem() override { return this; }
    bool NeedsTrackSection() override { return true; }
    int GetRestState() override { return restState; }

    // The behaviours' Update, the rest test and the bump stops, the brake of
    // a car at rest, then the forces.
    void UpdateBehaviours() override;
    // Tyres, air, hydraulics, the rest damping of a car off its wheels and
    // the car's own step.
    void ComputeForces() override;

    // The body's centre of mass and mass, the ride heights and the static
    // wheel loads with the downforce of the car's speed.
    void SyncTuning();
    // The driver's inputs and the car state's motion, wheel spins, gear and
    // rpm into the behaviours, which are then updated.
    void SyncFromCarState();

    RigidBody *rigidBody;
    Mellovator *mellovator;
    Aerodynamics *aerodynamics;
    const TuningRecord *tuning;
    CarState *carState;
    Car *car;
    Wheel *wheels[MELLOW_WHEELS];
    int32_t hydraulicState[MELLOW_WHEELS];
    int32_t restTimer;  // world ticks; 0 unset
    int32_t restState;
    PhysicsRaceSetup raceSetup;  // the race as of the start of the frame
    int32_t settleState;         // the car's, as of the start of the frame

  protected:
    MellowMover(const char *name, const TuningRecord *tuning, CarDriver *driver, Car *car, CarState *carState);
    // The body, the behaviour, the air and the display wheels; false (the
    // failed pool named) when a pool is empty.
    bool Build(bool topSpeedLimited, int *failedPool);
    // The wheel model: a Mellovator from its pool, or null.
    virtual Mellovator *MakeBehaviour();
    // Null, with a line naming the pool, after a build that found a pool empty.
    static MellowMover *Refuse(MellowMover *m, int failedPool);
    // The driver's pedals and gear request into the behaviour and the air.
    void ApplyInputs();
    // n = floor(dt x 70) + 1 Euler steps of dt / n, the orientation kept
    // orthonormal after each.
    void Integrate(float dt);
    void PublishToCarState(float dt);
    void GetAidView(MoverAidSubject *m, MoverAidWheels *w);

    bool built;  // every part exists

  private:
    void SetupFrame();
    void ApplyRestDamping();
};
