/*
 * Refreshes the values that follow from a car's position, matrix and velocity, and supplies the
 * memory of its mover from a pool with the heap as a fallback.
 */
#include "physics/movers/NullMover.h"

#include "base/SlotPool.h"
#include "base/bAngle.h"
#include "base/core/PrintChannels.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/CarState.h"

#include <new>

// Derived state of the body from its position, orientation and velocity: the
// reference point, the speeds and the heading of the forward axis.
float SimpleMover::Update(float dt)
{
    CarState *b = Body;
    if (b == nullptr) return dt;
    b->UpdateReferencePoint();
    b->SetVelocity(b->velocity);
    // The heading and forward speed both come from the matrix's first row, so a body sliding
    // sideways has a forwardSpeed near 0.
    const bVector3 forward = b->matrix.v0.Vec3();
    b->forwardSpeed = bDot(forward, b->velocity);
    b->heading = (uint16_t)bATan(forward.x, forward.y);
    b->StorePreviousMatrix();
    return dt;
}

void *NullMover::operator new(size_t size)
{
    void *slot = MallocBehaviourSlot(POOL_NULL_MOVER, size);
    if (slot != nullptr) return slot;
    // The alert is for a pool that is full; with no pool at all the heap is used silently.
    if (GetBehaviourSlotPool(POOL_NULL_MOVER) != nullptr)
        SysPrintAlert("NullMoverSlotPool: no free slot, the mover comes from the heap\n");
    return ::operator new(size);
}

void NullMover::operator delete(void *slot)
{
    if (slot == nullptr) return;
    // The block may come from either source, so the pool is asked first.
    if (IsBehaviourSlot(POOL_NULL_MOVER, slot))
        FreeBehaviourSlot(POOL_NULL_MOVER, slot);
    else
        ::operator delete(slot);
}

int CountNullMoversInUse()
{
    SlotPool *pool = GetBehaviourSlotPool(POOL_NULL_MOVER);
    return pool != nullptr ? pool->CountAllocated() : 0;
}
