/*
 * Creates the two fixed slot pools for events and their handlers on first request and hands them
 * out to the event code.
 */
#include "world/events/WorldEventPools.h"

#include "base/SlotPool.h"
#include "world/events/WorldEvents.h"

static SlotPool *sEventPool;
static SlotPool *sEventHandlerPool;

static SlotPool *NewFixedPool(int recordSize, int storedSize, int count, const char *name)
{
    // A slot takes the larger of the two sizes, so a native Event larger than 36 bytes still fits.
    SlotPool *pool = bNewSlotPool(recordSize > storedSize ? recordSize : storedSize, count, name, 0);
    if (pool != nullptr)
        pool->Flags = 0;  // no growth, no zeroing
    return pool;
}

void InitWorldEventPools()
{
    if (sEventPool == nullptr)
        sEventPool = NewFixedPool((int)sizeof(Event), 36, EVENT_SLOT_COUNT, "EventSlotPool");
    if (sEventHandlerPool == nullptr)
        sEventHandlerPool = NewFixedPool((int)sizeof(EventHandler), 24, EVENT_HANDLER_SLOT_COUNT, "EventHandlerSlotPool");
}

SlotPool *GetEventSlotPool()
{
    return sEventPool;
}

SlotPool *GetEventHandlerSlotPool()
{
    return sEventHandlerPool;
}
