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
    CAREER_NOTIFY_FOLLOW_UP_TICKS = 4000,
    CAREER_NOTIFY_SUBJECTS = 64,
    CAREER_NOTIFY_RATINGS = 8,
    CAREER_NEIGHBOURHOOD_GAP_TICKS = 1200000, // 300 s between neighbourhood announcements
    // The longest a scheduled follow-up waits, and the furthest past due it is kept, in a saved
    // career: an hour (the longest schedule is 40 s).
    CAREER_NOTIFY_DELAY_LIMIT = CAREER_NOTIFY_GATE_TICKS,
};

// A scheduled follow-up: after `Delay` ticks, kind `Kind` with an argument; a delay of 0 is free.
// A due follow-up waits for the speech with its delay counting on below 0 (down to the lowest
// 32-bit value, where it stays).
struct CareerScheduleSlot
{
    int32_t Delay;
    int32_t Kind;
    int32_t Argument;
};

struct CareerNotifier
{
    uint8_t FirstKind4Done = 0;
    uint8_t FirstKind17Done = 0;
    uint8_t IntroFlag = 0;
    uint8_t Kind2Seen = 0;
    uint8_t State = 0;       // 3 after "DDAY_EVENT_A"
    uint8_t DDayDone = 0;
    int32_t CurrentTime = 0; // kept by the owner, 1/4000 s ticks
    int32_t LastPost[CAREER_NOTIFY_KINDS] = {}; // Timer values: 0 and 0x7FFFFFFF mean never
    CareerScheduleSlot Slots[CAREER_NOTIFY_SLOTS] = {};
    int32_t LastAnnouncedStage = 0; // the stage a pending stage announcement names; 0: none pending

    // Speech-cue state.
    uint8_t StoryCueDone[3] = {};   // the three story events' engage cues
    uint8_t CuePosted = 0;         // the engage dialog posted a cue
    int32_t StageAnnouncement = 0; // 0..3
    uint8_t SponsorCue = 0;        // set while the sponsor choice is open
    uint8_t SponsorCueDone = 0;    // the first sponsor cue of the career was posted
    uint32_t AnnouncedSubjects[CAREER_NOTIFY_SUBJECTS] = {};
    uint8_t AnnouncedCount = 0;
    uint8_t ShowcaseEnabled = 0;
    uint8_t ShowcaseSeen = 0;
    uint8_t RatingFlags[CAREER_NOTIFY_RATINGS] = {};
    // The highest reputation rating (whole number) a showcase item of the current stage still
    // needs; 0 when none does.
    uint8_t NeededRating = 0;
    uint8_t GarageCueDone = 0;
    uint8_t FirstCueDone = 0;      // scheduled type 5
    uint8_t NeighbourhoodKnown = 0;
    uint32_t LastNeighbourhood = 0;
    int32_t LastAnnouncement = 0;  // CurrentTime of the last neighbourhood announcement
    int32_t PendingShowcase = 0;

    // The update's clocks: stamps of the world and real clocks (0 or 0x7FFFFFFF: not started) and
    // the ticks each has run since; the play time of the last update in ticks.
    int32_t WorldStamp = 0;
    int32_t RealStamp = 0;
    int32_t WorldTotal = 0;
    int32_t RealTotal = 0;
    int32_t LastPlayTicks = 0;
    // A front-end notification waiting for the next update: its flag and cue index; nothing is
    // posted while suspended.
    uint8_t PendingPost = 0;
    uint8_t PendingCue = 0;
    uint8_t Suspended = 0;

    // Posts the notification of an event kind 0..27 in career; true when one was posted.
    bool HandleEvent(int kind);
    // Performance categories 0..8 and tuning categories 0..6 visited.
    bool RecordCategoryVisit(int category);
    bool RecordTuningVisit(int category);
    // Follow-ups of career events; ScheduleForEvent returns the slot holding kind 3 (-1 none).
    int ScheduleForEvent(const CareerEventFacts &event);
    void ScheduleAfterEvent(const CareerEventFacts &event, bool flag);

    // Speech cues (CareerNotifierCues.cpp). The engage dialog shown: for an engaged marker's
    // story event or showcase item (kind 0: none) its cue once.
    void OnEngageDialogShown(bool markerEngaged, uint32_t eventKey, int itemKind, uint32_t itemSubject);
    // The player declined the engage dialog: its cue is over.
    void StopEngageCue() { CuePosted = 0; }
    // A found showcase item's subject remembered and its cue scheduled (see the .cpp).
    void RegisterShowcaseItem(int kind, uint32_t subjectKey, int rating);
    void OnSponsorSigned();
    void StopSponsorCue();
    void ScheduleType8();
    void ScheduleType9();
    void OnGarageEntered();
    void PostAudioCue();
    void PostIntroCue1();
    void PostIntroCue2();
    void PostIntroCue3();
    // A new career: the slots, the gates and the cue state cleared.
    void ClearSchedule();
    // A scheduled event of type 1..15 fell due.
    void HandleScheduled(int type, int32_t value);
    // Each frame from stage 2 on: the player's neighbourhood (its "NEIGHBOURHOOD_%s" hash, 0 none).
    void AnnounceNeighbourhood(uint32_t current);
    // One frame in free roam (play time in seconds, the career's current stage, the player's
    // neighbourhood hash): the clocks run, the schedule counts down by the play time and its
    // earliest due slot fires unless speech is busy, from stage 2 on the neighbourhood is
    // announced, and a pending notification is posted.
    void Update(float playTime, int stage, uint32_t neighbourhood);
    // Whether the subject key is in the announced list.
    bool IsSubjectKnown(uint32_t subjectKey) const;

    // The first free slot takes the triple; -1 when all eight are in use.
    int AddToFreeSlot(int delay, int kind, int argument);
    // The slot holding a kind, -1 when none.
    int FindSlot(int kind) const;
};

extern CareerNotifier TheCareerNotifier;
