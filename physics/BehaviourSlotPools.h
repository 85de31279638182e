#pragma once
// The ten slot pools of the physics behaviours and of the pooled movers,
// created together when a track has loaded and freed together when it
// unloads. Slots are the size of the objects they hold; the counts follow the
// number of drivers the race is made for.
#include <cstddef>

struct SlotPool;

enum BehaviourPool
{
    POOL_RIGID_BODY = 0,      // "RigidBodySlotPool": n + 32 (live props take rigid bodies too)
    POOL_STEERING = 1,        // "TwoWheelAckermanSteeringSlotPool": n
    POOL_WHEEL = 2,           // "WheelSlotPool": 4n
    POOL_ENGINE = 3,          // "EngineSlotPool": n
    POOL_DRIVETRAIN = 4,      // "DriveTrainSlotPool": n
    POOL_AERODYNAMICS = 5,    // "AerodynamicsSlotPool": n
    POOL_SUSPENSION = 6,      // "SuspensionSlotPool": 4n
    POOL_MELLOVATOR = 7,      // "MellovatorSlotPool": n
    POOL_MELLOW_MOVER = 8,    // "MellowMoverSlotPool": n
    POOL_NULL_MOVER = 9,      // "NullMoverSlotPool": n
    NUM_BEHAVIOUR_POOLS = 10,
};

// Creates the ten pools for n drivers (pools that do not grow); pools that
// already exist are freed first.
void CreateBehaviourSlotPools(int driverCount);
// Frees the ten pools and clears their handles. Every slot must be back.
void DeleteBehaviourSlotPools();

// The pool, or null while the pools do not exist.
SlotPool *GetBehaviourSlotPool(int pool);
// A slot of at least size bytes, or null when the pool is missing, empty or
// too small.
void *MallocBehaviourSlot(int pool, size_t size);
// Returns a slot; a pointer that is not a slot of the pool is ignored.
void FreeBehaviourSlot(int pool, void *slot);
// True when p is a slot of the pool.
bool IsBehaviourSlot(int pool, const void *p);
