/*
 * Keeps one shared pool of emitter position nodes behind plain functions that also work while no
 * pool exists: taking then gives null, returning does nothing and the count is 0.
 */
#include "carrender/CarEmitterPositions.h"

#include "base/SlotPool.h"
#include "carrender/CarRenderInfo.h"

static SlotPool *sEmitterPositionPool;

void InitCarEmitterPositions()
{
    if (sEmitterPositionPool != nullptr) return;
    sEmitterPositionPool = bNewSlotPool((int)sizeof(EmitterPosition), 550, "CarEmitterPositionSlotPool", 0);
    // Without automatic growth the 550 slots are a hard limit, so callers of
    // TakeCarEmitterPosition must be ready for null.
    if (sEmitterPositionPool != nullptr) sEmitterPositionPool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
}

// A pool whose nodes are still held by render data stays: the holders return them later.
void ReleaseCarEmitterPositions()
{
    if (sEmitterPositionPool == nullptr || sEmitterPositionPool->CountAllocated() != 0) return;
    bDeleteSlotPool(sEmitterPositionPool);
    sEmitterPositionPool = nullptr;
}

void *TakeCarEmitterPosition() { return sEmitterPositionPool != nullptr ? sEmitterPositionPool->MallocSlot() : nullptr; }

// A null node is accepted, so a failed take can be handed back unchecked.
void ReleaseCarEmitterPosition(void *node)
{
    if (node != nullptr && sEmitterPositionPool != nullptr) sEmitterPositionPool->FreeSlot(node);
}

int CountCarEmitterPositions() { return sEmitterPositionPool != nullptr ? sEmitterPositionPool->CountAllocated() : 0; }
