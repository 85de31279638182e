/*
 * Serves physics objects from fixed-size slot pools, one per table row, sized by the driver count.
 * Creation fills the handle array that allocation, the membership test and freeing share, each
 * reaching it by a range-checked pool index. Before creation and after deletion the handles are
 * null, so allocation returns null and freeing does nothing.
 */
#include "physics/BehaviourSlotPools.h"

#include "base/SlotPool.h"
#include "physics/vehicle/Aerodynamics.h"
#include "physics/vehicle/DriveTrain.h"
#include "physics/vehicle/Engine.h"
#include "physics/movers/MellowMover.h"
#include "physics/movers/Mellovator.h"
#include "physics/movers/NullMover.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/Suspension.h"
#include "physics/vehicle/TwoWheelAckermanSteering.h"
#include "physics/vehicle/Wheel.h"

// Live props take rigid bodies from the cars' pool.
static const int kPropRigidBodies = 32;

struct PoolSpec
{
    const char *Name;
    int SlotSize;
    int PerDriver;
    int Extra;
};

// Row order must match the BehaviourPool enum, whose values index the pools built from these rows.
// For 8 drivers the first row gives 1 * 8 + 32 = 40 slots and the wheel row 4 * 8 = 32.
static const PoolSpec kPools[NUM_BEHAVIOUR_POOLS] = {
    {"RigidBodySlotPool", (int)sizeof(RigidBody), 1, kPropRigidBodies},
    {"TwoWheelAckermanSteeringSlotPool", (int)sizeof(TwoWheelAckermanSteering), 1, 0},
    {"WheelSlotPool", (int)sizeof(Wheel), 4, 0},
    {"EngineSlotPool", (int)sizeof(Engine), 1, 0},
    {"DriveTrainSlotPool", (int)sizeof(DriveTrain), 1, 0},
    {"AerodynamicsSlotPool", (int)sizeof(Aerodynamics), 1, 0},
    {"SuspensionSlotPool", (int)sizeof(Suspension), 4, 0},
    {"MellovatorSlotPool", (int)sizeof(Mellovator), 1, 0},
    {"MellowMoverSlotPool", (int)sizeof(MellowMover), 1, 0},
    {"NullMoverSlotPool", (int)sizeof(NullMover), 1, 0},
};

static SlotPool *sPools[NUM_BEHAVIOUR_POOLS];

void CreateBehaviourSlotPools(int driverCount)
{
    DeleteBehaviourSlotPools();
    // A negative count is taken as 0, which leaves just the 32 extra rigid bodies.
    const int n = driverCount > 0 ? driverCount : 0;
    for (int i = 0; i < NUM_BEHAVIOUR_POOLS; i++)
    {
        const PoolSpec &p = kPools[i];
        sPools[i] = bNewSlotPool(p.SlotSize, p.PerDriver * n + p.Extra, p.Name, 0);
        if (sPools[i] != nullptr) sPools[i]->Flags = 0;  // no zeroing, no growth, no warning
    }
}

void DeleteBehaviourSlotPools()
{
    for (int i = 0; i < NUM_BEHAVIOUR_POOLS; i++)
    {
        bDeleteSlotPool(sPools[i]);
        sPools[i] = nullptr;
    }
}

static bool ValidPool(int pool)
{
    return pool >= 0 && pool < NUM_BEHAVIOUR_POOLS;
}

SlotPool *GetBehaviourSlotPool(int pool)
{
    return ValidPool(pool) ? sPools[pool] : nullptr;
}

void *MallocBehaviourSlot(int pool, size_t size)
{
    SlotPool *p = GetBehaviourSlotPool(pool);
    if (p == nullptr || size > (size_t)p->SlotSize) return nullptr;
    return p->MallocSlot();
}

bool IsBehaviourSlot(int pool, const void *slot)
{
    SlotPool *p = GetBehaviourSlotPool(pool);
    if (p == nullptr || slot == nullptr) return false;
    const char *first = (const char *)p->GetSlots();
    // One range can cover the pool because it does not grow. The end is exclusive.
    const char *end = first + (size_t)p->NumSlots * (size_t)p->SlotSize;
    return (const char *)slot >= first && (const char *)slot < end;
}

void FreeBehaviourSlot(int pool, void *slot)
{
    // The membership test has already checked the index and the handle, so the array can be read
    // directly.
    if (IsBehaviourSlot(pool, slot)) sPools[pool]->FreeSlot(slot);
}
