#include "carrender/CarEmitterPositions.h"

#include "base/SlotPool.h"

// STAND-IN: only the pool, held while the front end is loaded; the car effects
// bring the positions themselves (name hashes and matrices).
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
