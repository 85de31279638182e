#pragma once
// Pools of world events and their handlers: "EventSlotPool" (36-byte records x
// 60) and "EventHandlerSlotPool" (24-byte records x 20), neither growing. The
// records here are native and larger than the 32-bit ones, so the slots are too.

struct SlotPool;

const int EVENT_SLOT_COUNT = 60;
const int EVENT_HANDLER_SLOT_COUNT = 20;

// Makes both pools once; later calls keep them.
void InitWorldEventPools();

// Null until InitWorldEventPools ran.
SlotPool *GetEventSlotPool();
SlotPool *GetEventHandlerSlotPool();
