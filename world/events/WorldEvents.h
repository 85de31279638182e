#pragma once
// World events: the track world's small message bus. The collision step and the
// cars driving through trigger spheres create events of a type; once a frame the
// world update delivers every queued event to the registered handlers whose mask
// shares a bit with its type, then frees it (or keeps it queued when its keep
// word is set). Events and handlers come from two fixed pools (WorldEventPools.h).

#include "base/bList.h"

#include <cstdint>

struct TriggerSphere;

// Event classes (handler masks select them); the low bits give the kind.
enum
{
    EVENT_CLASS_TRIGGER = 0x10000,
    EVENT_CLASS_COLLISION = 0x20000,
    EVENT_CLASS_AUDIO = 0x40000,
    EVENT_TRIGGER_BUSH = 0x10003,
    EVENT_TRIGGER_DELETED = 0x10004,
    EVENT_TRIGGER_HOOK = 0x10007,
    EVENT_COLLISION_BODY_KINDS_1_4 = 0x20004,
};

struct Event : public bTNode<Event>
{
    uint32_t Keep;             // nonzero: stays queued after delivery
    uint32_t Type;
    const TriggerSphere *Trigger;  // the sphere that raised it, or null
    uint32_t Subject;          // read by the audio handler (0: ignored)
    uint32_t Payload[3];

    // A zeroed event of the type appended to the queue (to the next frame's queue
    // while a dispatch runs); null when the pool is empty.
    static Event *Create(uint32_t type);
    // Unlinks and frees an event; nothing for the event being delivered.
    static void Delete(Event *event);
};

typedef void (*EventCallback)(Event *event);

struct EventHandler : public bTNode<EventHandler>
{
    EventCallback Callback;
    uint32_t Mask;
    int32_t RefCount;

    // False for a null callback, a zero mask or an empty pool. A callback already
    // registered gains a reference (the mask passed is ignored); otherwise a new
    // handler is appended.
    static bool Register(EventCallback callback, uint32_t mask);
    // The first handler of the callback loses a reference; at 0 it goes.
    static void Unregister(EventCallback callback);
    // The handler of a callback, or null.
    static EventHandler *Find(EventCallback callback);
};

// Delivers every queued event once: after a dispatch the queue holds the kept
// events in their old order, then the events created during the dispatch.
void DispatchWorldEvents();

// The event being delivered, or null.
Event *GetCurrentEvent();
int CountQueuedEvents();
// The queued events in order (for the race's per-car handling and for tests).
Event *GetFirstQueuedEvent();
Event *GetNextQueuedEvent(Event *event);

// Returns every queued event to its pool; the handlers stay registered (world
// teardown: the next race's world starts with an empty queue).
void ReleaseQueuedWorldEvents();
// Returns every queued event and every handler to its pool.
void ClearWorldEvents();
