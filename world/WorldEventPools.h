#pragma once
// Pools of world events and their handlers.

// "EventSlotPool" (36 bytes x 60) and "EventHandlerSlotPool" (24 bytes x 20).
void InitWorldEventPools();
