#pragma once
// The career notifier: turns career and shop events into notifications for the audio side (at
// most once an hour per kind) and schedules delayed follow-ups in eight slots that the career
// consumes.
#include <cstdint>

struct CareerEventFacts;

enum
{
    CAREER_NOTIFY_KINDS = 28,
    CAREER_NOTIFY_SLOTS = 8,
    CAREER_NOTIFY_GATE_TICKS = 14400000, // one hour of 1/4000 s ticks
};

// A scheduled follow-up: after `Delay` ticks, kind `Kind` with an argument; a delay of 0 is free.
struct CareerScheduleSlot
{
    int32_t Delay;
    int32_t Kind;
    int32_t Argument;
};

struct CareerNotifier
{
    uint8_t FirstKind4Done;
    uint8_t FirstKind17Done;
    uint8_t IntroFlag;
    uint8_t Kind2Seen;
    uint8_t State;       // 3 after "DDAY_EVENT_A"
    uint8_t DDayDone;
    int32_t CurrentTime; // kept by the owner, 1/4000 s ticks
    int32_t LastPost[CAREER_NOTIFY_KINDS]; // Timer values: 0 and 0x7FFFFFFF mean never
    CareerScheduleSlot Slots[CAREER_NOTIFY_SLOTS];
    int32_t LastAnnouncedStage; // the stage a pending stage announcement names; 0: none pending

    CareerNotifier();
    // Posts the notification of an event kind 0..27 in career; true when one was posted.
    bool HandleEvent(int kind);
    // Performance categories 0..8 and tuning categories 0..6 visited.
    bool RecordCategoryVisit(int category);
    bool RecordTuningVisit(int category);
    // Follow-ups of career events; ScheduleForEvent returns the slot holding kind 3 (-1 none).
    int ScheduleForEvent(const CareerEventFacts &event);
    void ScheduleAfterEvent(const CareerEventFacts &event, bool flag);

    // The first free slot takes the triple; -1 when all eight are in use.
    int AddToFreeSlot(int delay, int kind, int argument);
    // The slot holding a kind, -1 when none.
    int FindSlot(int kind) const;
};

extern CareerNotifier TheCareerNotifier;
