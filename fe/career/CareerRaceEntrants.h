#pragma once
// The entrants and race slots of an engaged career event: who races (the player and the event's
// extra entrants), the event's races (one, or a series of up to four), each race's results, and
// from them whether the player won, by what margin and who leads a series on points.
#include "race/rules/RacerInfo.h"

#include <cstdint>

struct CareerEventRecord;

enum
{
    CAREER_ENTRANTS_MAX = 6,
    // The event's extra entrants taken: one entry stays for the player.
    CAREER_EXTRA_ENTRANTS_MAX = CAREER_ENTRANTS_MAX - 1,
    CAREER_RACE_SLOTS = 4,
    CAREER_SLOT_RESULTS = 6,

    CAREER_ENTRANT_PLAYER = 0,
    CAREER_ENTRANT_EXTRA_FIRST = 100, // + the extra entrant's index

    // Race slot states.
    CAREER_SLOT_CREATED = 1,
    CAREER_SLOT_RECORDED = 3, // the race's results are in
    CAREER_SLOT_FINISHED = 4, // the race is over for the career

    // Flag bytes of the entrants record.
    CAREER_ENTRANTS_RESULT_OVERRIDE = 0, // the player counts as winner, margin 100
    CAREER_ENTRANTS_RACE_RUNNING = 1,    // an engaged career race is running
    CAREER_ENTRANTS_FIRST_WIN = 2,       // the event was not completed before
    CAREER_ENTRANTS_FROM_MAP = 3,        // started from the crib's world map: no reward
    CAREER_ENTRANTS_COMPLETED = 4,       // the event was completed before
    CAREER_ENTRANTS_FLAGS = 5,
};

// The margin of a clear win: no second result, or the override.
static const float CAREER_MARGIN_FULL = 100.0f;

struct CareerEntrant
{
    int32_t Id;     // CAREER_ENTRANT_PLAYER or CAREER_ENTRANT_EXTRA_FIRST + index
    int32_t InRace; // 1 while the entrant takes part
};

// One race of the event and its results (result records of the race, their Place and CarId the
// finishing position and the entrant id).
struct CareerRaceSlot
{
    int16_t TrackNumber;
    uint8_t Direction; // 1: reversed
    uint8_t Value;     // the event's race entry value
    int32_t Words[2];
    int32_t State; // CAREER_SLOT_*
    RacerInfo Results[CAREER_SLOT_RESULTS];
    int32_t ResultCount;
    const RacerInfo *FirstPlace;  // null when none
    const RacerInfo *SecondPlace; // null when none

    // Takes a race's results (at most CAREER_SLOT_RESULTS; a negative count or null takes none) and
    // points at the results placed first and second; the slot's own results may be given again.
    void SetResults(const RacerInfo *results, int count);
    // The result of an entrant; null when the slot has none.
    const RacerInfo *FindResult(int entrantId) const;
    bool IsRecorded() const { return State == CAREER_SLOT_RECORDED || State == CAREER_SLOT_FINISHED; }
};

struct CareerRaceEntrants
{
    uint8_t Flags[CAREER_ENTRANTS_FLAGS]; // CAREER_ENTRANTS_* bytes
    CareerEntrant Entrants[CAREER_ENTRANTS_MAX];
    int32_t EntrantCount;
    CareerRaceSlot Slots[CAREER_RACE_SLOTS];
    CareerRaceSlot *FirstSlot; // null when the event has no race
    int32_t RaceSlotCount;

    // Empty entrants and slots.
    void Init();
    void DestroyEntrants();
    // Prepares the races and entrants of an event (null: none): the first four race entries, at
    // most five extra entrants and then the player.
    void Setup(const CareerEventRecord *event);

    // The entrant of an index; null outside 0..count-1.
    const CareerEntrant *GetEntrant(int index) const;
    // The finishing position of an entrant (by id) in the first race; 0 without one.
    int GetFirstSlotPosition(int entrantId) const;
    // The series points of the entrant of an index over the races whose results are in.
    int GetEntrantPoints(int index) const;
    // The points of the entrant of an index in the first race.
    int GetFirstSlotPoints(int index) const;
    // The entrant id with the most points: the first in entry order, except that the player wins
    // every tie; -1 without entrants.
    int GetLeader() const;
    // Whether the player won the event: strict asks every race to be finished for the career,
    // otherwise its results being in is enough. Reads the engaged event for a drift race.
    bool DidPlayerWin(bool strict) const;
    // The winning margin in percent (see the .cpp); reads the engaged event.
    float GetMarginPercent() const;

    bool IsRaceRunning() const { return Flags[CAREER_ENTRANTS_RACE_RUNNING] != 0; }
};

// The series points of a finishing position: 8, 6, 4, 3, 2, 1 for places 1 to 6, else 0.
int GetCareerPositionPoints(int position);
