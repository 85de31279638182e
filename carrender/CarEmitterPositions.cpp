#include "carrender/CarEmitterPositions.h"

#include "base/SlotPool.h"

// The positions themselves (name hashes and matrices) come with the car
// effects; the pool is held while the front end is loaded.
static SlotPool *sEmitterPositionPool;

void InitCarEmitterPositions()
{
    if (sEmitterPositionPool == nullptr)
        sEmitterPositionPool = bNewSlotPool(20, 550, "CarEmitterPositionSlotPool", 0);
}

void ReleaseCarEmitterPositions()
{
    if (sEmitterPositionPool == nullptr) return;
    bDeleteSlotPool(sEmitterPositionPool);
    sEmitterPositionPool = nullptr;
}
