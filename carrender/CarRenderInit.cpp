#include "carrender/CarRenderInit.h"

#include "base/SlotPool.h"

static SlotPool *sCarPartModelPool;

void InitCarPartModelPool()
{
    if (sCarPartModelPool == nullptr) sCarPartModelPool = bNewSlotPool(24, 1024, "CarPartModelPool", 0);
}

// STAND-IN: does nothing; binding the two debug model handles by name replaces it.
void InitDebugLodModels() {}
