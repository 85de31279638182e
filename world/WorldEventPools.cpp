/*
 * Creates the two world event pools; the null tests keep an existing pool on a repeated call.
 */
#include "world/WorldEventPools.h"

#include "base/SlotPool.h"

static SlotPool *sEventPool;
static SlotPool *sEventHandlerPool;

void InitWorldEventPools()
{
    if (sEventPool == nullptr) sEventPool = bNewSlotPool(36, 60, "EventSlotPool", 0);
    if (sEventHandlerPool == nullptr) sEventHandlerPool = bNewSlotPool(24, 20, "EventHandlerSlotPool", 0);
}
