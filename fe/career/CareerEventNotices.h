#pragma once
// What the career notifier is told of career events: the facts it reads of an event record, an
// event begun and an event's result.
#include "customization/CustomizationLinks.h"

struct CareerEventRecord;

CareerEventFacts GetCareerEventFacts(const CareerEventRecord &event);
// The follow-ups of an event begun (the story events' announcements); nothing for null.
void NotifyEventBegun(const CareerEventRecord *event);
// The follow-ups of an event won or lost; nothing for null.
void NotifyEventResult(const CareerEventRecord *event, bool won);
