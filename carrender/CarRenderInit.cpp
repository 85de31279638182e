#include "carrender/CarRenderInit.h"

#include "base/SlotPool.h"

static SlotPool *sCarPartModelPool;

void InitCarPartModelPool()
{
    if (sCarPartModelPool == nullptr) sCarPartModelPool = bNewSlotPool(24, 1024, "CarPartModelPool", 0);
}

// pending: the two debug model handles once models can be bound by name
void InitDebugLodModels() {}
