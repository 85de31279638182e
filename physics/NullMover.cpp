/*
 * Refreshes the values a car state derives from its matrix and velocity, and supplies the memory
 * for null movers. Allocation tries a pool of 22 slots and falls back to the heap, so release has
 * to find out by address which of the two a mover came from.
 */
#include "physics/NullMover.h"

#include "base/SlotPool.h"
#include "base/bAngle.h"
#include "base/core/PrintChannels.h"
#include "physics/CarState.h"

#include <new>

static const int kNullMoverSlots = 22;
static SlotPool *sNullMoverPool;

// Derived state of the body from its position, orientation and velocity: the
// reference point, the speeds and the heading of the forward axis.
float SimpleMover::Update(float dt)
{
    CarState *b = Body;
    if (b == nullptr) return dt;
    b->UpdateReferencePoint();
    b->SetVelocity(b->velocity);
    const bVector3 forward = b->matrix.v0.Vec3();
    b->forwardSpeed = bDot(forward, b->velocity);
    b->heading = (uint16_t)bATan(forward.x, forward.y);
    b->StorePreviousMatrix();
    return dt;
}

static SlotPool *GetPool()
{
    if (sNullMoverPool == nullptr)
    {
        sNullMoverPool = bNewSlotPool((int)sizeof(NullMover), kNullMoverSlots, "NullMoverSlotPool", 0);
        // With automatic growth off, the pool keeps to the one slot range that IsPoolSlot tests
        // against.
        if (sNullMoverPool != nullptr) sNullMoverPool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
    }
    return sNullMoverPool;
}

static bool IsPoolSlot(const void *p)
{
    if (sNullMoverPool == nullptr) return false;
    const char *first = (const char *)sNullMoverPool->GetSlots();
    const char *end = first + (size_t)sNullMoverPool->NumSlots * (size_t)sNullMoverPool->SlotSize;
    return (const char *)p >= first && (const char *)p < end;
}

void *NullMover::operator new(size_t size)
{
    SlotPool *pool = GetPool();
    // A size above the slot size, as a larger derived class would ask for, goes to the heap too.
    void *slot = pool != nullptr && size <= (size_t)pool->SlotSize ? pool->MallocSlot() : nullptr;
    if (slot != nullptr) return slot;
    SysPrintAlert("NullMoverSlotPool: no free slot, the mover comes from the heap\n");
    return ::operator new(size);
}

void NullMover::operator delete(void *slot)
{
    if (slot == nullptr) return;
    if (IsPoolSlot(slot))
        sNullMoverPool->FreeSlot(slot);
    else
        ::operator delete(slot);
}

int CountNullMoversInUse()
{
    return sNullMoverPool != nullptr ? sNullMoverPool->CountAllocated() : 0;
}
