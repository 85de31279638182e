/*
 * Queues events, and delivers each to the handlers whose mask shares a bit with its type. Create
 * appends to whichever list sEventInsertList names: the main queue, or a separate list while
 * DispatchWorldEvents runs. The dispatch marks the event in hand as current, calls its handlers,
 * then keeps or frees it and finally rebuilds the queue. The pools must exist before an event or
 * handler can be made.
 */
#include "world/events/WorldEvents.h"

#include "base/SlotPool.h"
#include "world/events/WorldEventPools.h"

#include <cstring>

static bTList<Event> sEventQueue;
static bTList<EventHandler> sEventHandlerList;
static bTList<Event> *sEventInsertList = &sEventQueue;
static Event *sCurrentEvent;

// At program exit every listed record goes back to its pool.
struct WorldEventLists
{
    ~WorldEventLists() { ClearWorldEvents(); }
};
// Defined after the lists, so it is destroyed before them and its destructor still finds them
// whole.
static WorldEventLists sWorldEventLists;

Event *Event::Create(uint32_t type)
{
    SlotPool *pool = GetEventSlotPool();
    if (pool == nullptr)
        return nullptr;
    Event *event = (Event *)pool->MallocSlot();
    if (event == nullptr)
        return nullptr;
    // The slot comes without zeroing, so old contents are wiped before the event is linked.
    std::memset((void *)event, 0, sizeof(Event));
    event->Type = type;
    sEventInsertList->AddTail(event);
    return event;
}

void Event::Delete(Event *event)
{
    // The event being delivered is still linked in the pending list and is read after its handlers
    // return; the dispatch itself frees it.
    if (event == nullptr || event == sCurrentEvent)
        return;
    event->Remove();
    GetEventSlotPool()->FreeSlot(event);
}

EventHandler *EventHandler::Find(EventCallback callback)
{
    for (EventHandler *h = sEventHandlerList.GetHead(); h != sEventHandlerList.EndOfList(); h = h->GetNext())
        if (h->Callback == callback)
            return h;
    return nullptr;
}

bool EventHandler::Register(EventCallback callback, uint32_t mask)
{
    SlotPool *pool = GetEventHandlerSlotPool();
    if (callback == nullptr || mask == 0 || pool == nullptr)
        return false;
    EventHandler *h = Find(callback);
    if (h != nullptr)
    {
        // Each successful Register needs its own Unregister: two registrations leave RefCount at
        // 2, and only the second Unregister frees the slot.
        h->RefCount++;
        return true;
    }
    h = (EventHandler *)pool->MallocSlot();
    if (h == nullptr)
        return false;
    h->Callback = callback;
    h->Mask = mask;
    h->RefCount = 1;
    sEventHandlerList.AddTail(h);
    return true;
}

void EventHandler::Unregister(EventCallback callback)
{
    EventHandler *h = Find(callback);
    if (h == nullptr || --h->RefCount > 0)
        return;
    sEventHandlerList.Remove(h);
    GetEventHandlerSlotPool()->FreeSlot(h);
}

void DispatchWorldEvents()
{
    // The queue moves to a private list whose head is taken afresh for every
    // event, so a handler that deletes another queued event cannot leave the walk
    // holding a freed one.
    bTList<Event> pending, kept, created;
    pending.Splice(&sEventQueue);
    // Events created by handlers wait here, so a handler that creates an event on every delivery
    // cannot keep this loop running for ever.
    sEventInsertList = &created;
    while (!pending.IsEmpty())
    {
        Event *event = pending.GetHead();
        sCurrentEvent = event;
        const uint32_t type = event->Type;
        // The handlers of this delivery, in list order: one that unregisters
        // during the delivery cannot take the walk with it.
        EventCallback callbacks[EVENT_HANDLER_SLOT_COUNT];
        int count = 0;
        for (EventHandler *h = sEventHandlerList.GetHead(); h != sEventHandlerList.EndOfList() && count < EVENT_HANDLER_SLOT_COUNT;
             h = h->GetNext())
            if (h->Mask & type)
                callbacks[count++] = h->Callback;
        for (int i = 0; i < count; i++)
            callbacks[i](event);
        sCurrentEvent = nullptr;
        pending.Remove(event);
        // Keep is read after the handlers ran, so a handler can set or clear it to decide the
        // event's fate.
        if (event->Keep != 0)
            kept.AddTail(event);
        else
            GetEventSlotPool()->FreeSlot(event);
    }
    sEventQueue.Splice(&kept);
    sEventQueue.Splice(&created);
    sEventInsertList = &sEventQueue;
}

Event *GetCurrentEvent()
{
    return sCurrentEvent;
}

int CountQueuedEvents()
{
    return sEventQueue.CountElements();
}

Event *GetFirstQueuedEvent()
{
    return sEventQueue.IsEmpty() ? nullptr : sEventQueue.GetHead();
}

Event *GetNextQueuedEvent(Event *event)
{
    // Read the next event before deleting this one, since the link lies in the event itself.
    Event *next = event->GetNext();
    return next == sEventQueue.EndOfList() ? nullptr : next;
}

void ReleaseQueuedWorldEvents()
{
    while (!sEventQueue.IsEmpty())
        GetEventSlotPool()->FreeSlot(sEventQueue.RemoveHead());
}

void ClearWorldEvents()
{
    ReleaseQueuedWorldEvents();
    while (!sEventHandlerList.IsEmpty())
        GetEventHandlerSlotPool()->FreeSlot(sEventHandlerList.RemoveHead());
}
