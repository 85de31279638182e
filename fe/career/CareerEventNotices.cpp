/*
 * Copies an event record's key, class and stage into the facts the career notifier works from, and
 * hands them over when an event begins or its result is known.
 */
#include "fe/career/CareerEventNotices.h"

#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerDatabase.h"

CareerEventFacts GetCareerEventFacts(const CareerEventRecord &event)
{
    CareerEventFacts facts = {};
    facts.NameHash = event.Key;
    facts.Byte52 = event.EventClass;
    facts.Stage = event.Stage;
    const CareerStageRecord *stage = FindStageRecord(event.Stage);
    // Marks the event whose key completes its stage; an event whose stage has no record gets 0.
    facts.IsStageFinal = stage != nullptr && stage->CompletionEventKey == event.Key ? 1 : 0;
    return facts;
}

void NotifyEventBegun(const CareerEventRecord *event)
{
    if (event != nullptr)
        TheCareerNotifier.ScheduleForEvent(GetCareerEventFacts(*event));
}

void NotifyEventResult(const CareerEventRecord *event, bool won)
{
    if (event != nullptr)
        TheCareerNotifier.ScheduleAfterEvent(GetCareerEventFacts(*event), won);
}
