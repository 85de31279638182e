#pragma once
// The interface of every mover: the object that carries a car's driver inputs
// out on the car's body once a physics step. The car owns its mover and tells
// it which driver to read whenever the controller or the mover changes.
#include <cstdint>

class BehaviourSystem;
class CarDriver;
struct RigidBody;
struct SnapshotStream;
struct bVector3;

// A car's mover kinds; their names are the system's mover-kind names.
enum CarMoverKind
{
    MOVER_KIND_NONE = 0,      // "NO_MOVEMENT": only the body's derived state is refreshed
    MOVER_KIND_PHYSICS = 1,   // "PHYSICS_MOVEMENT"
    MOVER_KIND_TRAFFIC = 2,   // "TRAFFIC_MOVEMENT"
    MOVER_KIND_MELLOW = 3,    // "MELLOW_MOVEMENT"
    MOVER_KIND_BELT = 4,      // "BELT_MOVEMENT": the only one allowed without a loaded track section
    MOVER_KIND_NIS = 5,       // "NIS_MOVEMENT"
    NUM_MOVER_KINDS = 6,
};

// The name of a mover kind; null outside 0..5.
const char *GetMoverKindName(int kind);

class CarMover
{
  public:
    CarMover() : Driver(nullptr) {}
    virtual ~CarMover() {}
    CarMover(const CarMover &) = delete;
    CarMover &operator=(const CarMover &) = delete;

    // One physics step of the car; the result is the step's return value.
    virtual float Update(float dt) = 0;
    virtual void DoSnapshot(SnapshotStream *) {}
    // The rigid body of movers that have one: the car then takes its
    // centre-of-mass offset and reference matrix from it.
    virtual RigidBody *GetRigidBody() { return nullptr; }
    // The behaviour system of movers that have one: the collision body
    // refreshes it after an impulse.
    virtual BehaviourSystem *GetBehaviourSystem() { return nullptr; }
    // True for movers that need a loaded track section under the car.
    virtual bool NeedsTrackSection() = 0;
    // 0 moving, 1 nearly at rest, 2 at rest.
    virtual int GetRestState() = 0;
    virtual const bVector3 *GetMeanForce() { return nullptr; }
    virtual const bVector3 *GetMeanTorque() { return nullptr; }

    CarDriver *Driver;  // the car's driver, whose inputs the mover reads
};
