/*
 * Creates the space node pool once; a repeated call keeps the existing pool.
 */
#include "race/SpaceNode.h"

#include "base/SlotPool.h"

static SlotPool *sSpaceNodePool;

void InitSpaceNodePool()
{
    if (sSpaceNodePool == nullptr) sSpaceNodePool = bNewSlotPool(240, 224, "SpaceNodeSlotPool", 0);
}
