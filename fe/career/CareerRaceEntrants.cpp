/*
 * Keeps the entrants and race results of one career event and works out who won and by how much.
 * Setup builds the slots and entrants from the event record, SetResults later fills a slot, and
 * the queries then read both. A single race is judged by its own outcome, a series by points
 * summed over its recorded slots. The override flag, which Setup clears, forces a win and a full
 * margin.
 */
#include "fe/career/CareerRaceEntrants.h"

#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "race/rules/Race.h"
#include "race/style/StylePoints.h"

#include <cstring>

// Seconds per tick of a finish time.
static const float SECONDS_PER_TICK = 0.00025f;

static const int POSITION_POINTS[] = {8, 6, 4, 3, 2, 1};

// Positions count from 1: first place gives 8 points and sixth gives 1, while 0 (no result) and 7
// or beyond give none.
int GetCareerPositionPoints(int position)
{
    const int count = (int)(sizeof(POSITION_POINTS) / sizeof(POSITION_POINTS[0]));
    return position >= 1 && position <= count ? POSITION_POINTS[position - 1] : 0;
}

void CareerRaceSlot::SetResults(const RacerInfo *results, int count)
{
    if (results == nullptr || count < 0)
        count = 0;
    if (count > CAREER_SLOT_RESULTS)
        count = CAREER_SLOT_RESULTS;
    // A caller may pass the slot's own array to have the places worked out again; the copy is
    // skipped then because memcpy must not overlap.
    if (count > 0 && results != Results)
        memcpy(Results, results, sizeof(RacerInfo) * count);
    ResultCount = count;
    // These point into this slot's own Results, so a bytewise copy of the slot would still refer
    // to the original. If two results share a place, the earlier one is kept.
    FirstPlace = nullptr;
    SecondPlace = nullptr;
    for (int i = 0; i < count; i++)
    {
        if (Results[i].Place == 1 && FirstPlace == nullptr)
            FirstPlace = &Results[i];
        else if (Results[i].Place == 2 && SecondPlace == nullptr)
            SecondPlace = &Results[i];
    }
}

const RacerInfo *CareerRaceSlot::FindResult(int entrantId) const
{
    const int count = ResultCount < CAREER_SLOT_RESULTS ? ResultCount : CAREER_SLOT_RESULTS;
    for (int i = 0; i < count; i++)
    {
        if (Results[i].CarId == entrantId)
            return &Results[i];
    }
    return nullptr;
}

static void ClearSlot(CareerRaceSlot *slot)
{
    memset(slot, 0, sizeof(*slot));
}

void CareerRaceEntrants::Init()
{
    memset(Flags, 0, sizeof(Flags));
    DestroyEntrants();
    for (CareerRaceSlot &slot : Slots)
        ClearSlot(&slot);
    FirstSlot = nullptr;
    RaceSlotCount = 0;
}

void CareerRaceEntrants::DestroyEntrants()
{
    memset(Entrants, 0, sizeof(Entrants));
    EntrantCount = 0;
}

static void AddEntrant(CareerRaceEntrants *e, int id)
{
    CareerEntrant &entrant = e->Entrants[e->EntrantCount++];
    entrant.Id = id;
    entrant.InRace = 1;
}

// Only the slots in use are cleared, so later ones may keep data from an earlier event; readers
// must stay within RaceSlotCount. A null event leaves no slots or entrants and returns before the
// remaining flags are touched.
void CareerRaceEntrants::Setup(const CareerEventRecord *event)
{
    Flags[CAREER_ENTRANTS_RESULT_OVERRIDE] = 0;
    RaceSlotCount = 0;
    FirstSlot = nullptr;
    EntrantCount = 0;
    if (event == nullptr)
        return;
    // The record holds four race entries whatever its count says.
    for (int i = 0; i < event->RaceCount && RaceSlotCount < CAREER_RACE_SLOTS; i++)
    {
        const CareerRaceEntry &race = event->Races[i];
        CareerRaceSlot &slot = Slots[RaceSlotCount++];
        ClearSlot(&slot);
        slot.TrackNumber = race.TrackNumber;
        slot.Direction = race.Flags & 1;
        slot.Value = race.Value;
        slot.State = CAREER_SLOT_CREATED;
    }
    if (RaceSlotCount > 0)
        FirstSlot = &Slots[0];
    // The extras stop one short of the table so the player always races.
    for (int i = 0; i < event->ExtraEntrantCount && EntrantCount < CAREER_EXTRA_ENTRANTS_MAX; i++)
        AddEntrant(this, CAREER_ENTRANT_EXTRA_FIRST + i);
    // The player is added after the extras, so its index varies with their number; look it up by
    // id.
    if (EntrantCount < CAREER_ENTRANTS_MAX)
        AddEntrant(this, CAREER_ENTRANT_PLAYER);
    Flags[CAREER_ENTRANTS_RACE_RUNNING] = 1;
    // Completion is sampled here, before the race, so the first-win flag does not change when the
    // event is marked completed afterwards.
    const bool completed = TheCareerSaveData.TestEventEntry(event->Key);
    Flags[CAREER_ENTRANTS_FIRST_WIN] = completed ? 0 : 1;
    Flags[CAREER_ENTRANTS_COMPLETED] = completed ? 1 : 0;
}

const CareerEntrant *CareerRaceEntrants::GetEntrant(int index) const
{
    return index >= 0 && index < EntrantCount && index < CAREER_ENTRANTS_MAX ? &Entrants[index] : nullptr;
}

int CareerRaceEntrants::GetFirstSlotPosition(int entrantId) const
{
    const RacerInfo *result = FirstSlot != nullptr ? FirstSlot->FindResult(entrantId) : nullptr;
    return result != nullptr ? result->Place : 0;
}

static int SlotPoints(const CareerRaceSlot &slot, const CareerEntrant *entrant)
{
    const RacerInfo *result = entrant != nullptr ? slot.FindResult(entrant->Id) : nullptr;
    return result != nullptr ? GetCareerPositionPoints(result->Place) : 0;
}

static int SlotCount(const CareerRaceEntrants &e)
{
    return e.RaceSlotCount < CAREER_RACE_SLOTS ? e.RaceSlotCount : CAREER_RACE_SLOTS;
}

// Slots not yet recorded add nothing, so this can be read as a running total during a series. An
// index out of range scores 0.
int CareerRaceEntrants::GetEntrantPoints(int index) const
{
    const CareerEntrant *entrant = GetEntrant(index);
    int points = 0;
    for (int i = 0; i < SlotCount(*this); i++)
    {
        if (Slots[i].IsRecorded())
            points += SlotPoints(Slots[i], entrant);
    }
    return points;
}

int CareerRaceEntrants::GetFirstSlotPoints(int index) const
{
    return FirstSlot != nullptr ? SlotPoints(*FirstSlot, GetEntrant(index)) : 0;
}

int CareerRaceEntrants::GetLeader() const
{
    int leader = -1;
    int best = 0;
    for (int i = 0; i < EntrantCount && i < CAREER_ENTRANTS_MAX; i++)
    {
        const int points = GetEntrantPoints(i);
        const bool player = Entrants[i].Id == CAREER_ENTRANT_PLAYER;
        // The first entrant leads even with 0 points. The player takes a tie, so 12 against 12
        // goes to the player although it comes last in the table; between two extras the earlier
        // one stays ahead.
        if (leader < 0 || points > best || (points == best && player))
        {
            leader = i;
            best = points;
        }
    }
    return leader >= 0 ? Entrants[leader].Id : -1;
}

static bool IsDriftEvent(const CareerEventRecord *event)
{
    return event != nullptr && event->RaceKind == CAREER_RACE_DRIFT;
}

static bool HasFinished(const RacerInfo *result)
{
    return result != nullptr && (result->Status == RACING_CAR_NORMAL_COMPLETION || result->Status == RACING_CAR_TIMEUP);
}

// Every slot must be over and the player must have finished in each, by normal completion or
// time-up. Strict accepts only the finished state, otherwise any recorded slot counts.
bool CareerRaceEntrants::DidPlayerWin(bool strict) const
{
    if (Flags[CAREER_ENTRANTS_RESULT_OVERRIDE] != 0)
        return true;
    const int slots = SlotCount(*this);
    // An event without a race has no winner.
    if (slots == 0)
        return false;
    for (int i = 0; i < slots; i++)
    {
        const CareerRaceSlot &slot = Slots[i];
        const bool over = strict ? slot.State == CAREER_SLOT_FINISHED : slot.IsRecorded();
        if (!over || !HasFinished(slot.FindResult(CAREER_ENTRANT_PLAYER)))
            return false;
    }
    // A series goes by points alone: places 2 and 1 give 6 + 8 = 14 and beat a rival's 1 and 3, 8
    // + 4 = 12.
    if (slots > 1)
        return GetLeader() == CAREER_ENTRANT_PLAYER;
    // A single drift race is decided by style rank, not by finishing place.
    if (IsDriftEvent(TheCareerSaveData.EngagedEvent))
        return StylePoints::GetCarRank(CAREER_ENTRANT_PLAYER) == 1;
    for (int i = 0; i < slots; i++)
    {
        const CareerRaceSlot &slot = Slots[i];
        if (slot.ResultCount < 1 || slot.FirstPlace == nullptr || slot.FirstPlace->CarId != CAREER_ENTRANT_PLAYER)
            return false;
    }
    return true;
}

// The style scores of the first two of the style ranking; false with fewer than two.
static bool TopStyleScores(float *first, float *second)
{
    bTList<StyleRankingEntry> *ranking = StylePoints::GetRanking();
    if (ranking == nullptr || ranking->IsEmpty())
        return false;
    const StyleRankingEntry *a = ranking->GetHead();
    // The end of the list is marked by EndOfList rather than null, so a lone entry is recognised
    // by this comparison.
    const StyleRankingEntry *b = a->GetNext() != ranking->EndOfList() ? a->GetNext() : nullptr;
    if (b == nullptr)
        return false;
    *first = a->Score;
    *second = b->Score;
    return true;
}

// The margin: with one race, between the first two of that race (style scores in a drift event,
// higher better; finish times otherwise, lower better); over a series, between the two best point
// totals. 100 without a second value (0) or with the override; 0 when the second is negative.
float CareerRaceEntrants::GetMarginPercent() const
{
    // Both stay 0 when a result, the event or a style score is missing, which leads to the full
    // margin below.
    float a = 0.0f, b = 0.0f;
    bool higherBetter = true;
    if (RaceSlotCount < 2)
    {
        const CareerEventRecord *event = TheCareerSaveData.EngagedEvent;
        const CareerRaceSlot *slot = FirstSlot;
        if (slot != nullptr && slot->FirstPlace != nullptr && slot->SecondPlace != nullptr && event != nullptr)
        {
            if (IsDriftEvent(event))
                TopStyleScores(&a, &b);
            else
            {
                higherBetter = false;
                a = (float)slot->FirstPlace->FinishTime * SECONDS_PER_TICK;
                b = (float)slot->SecondPlace->FinishTime * SECONDS_PER_TICK;
            }
        }
    }
    else
    {
        int best = 0, second = 0;
        for (int i = 0; i < EntrantCount && i < CAREER_ENTRANTS_MAX; i++)
        {
            const int points = GetEntrantPoints(i);
            if (points > best)
            {
                // The old best moves down before it is replaced. An equal total falls to the other
                // branch, so 12 and 12 give a margin of 0.
                second = best;
                best = points;
            }
            else if (points > second)
                second = points;
        }
        a = (float)best;
        b = (float)second;
    }
    if (b == 0.0f || Flags[CAREER_ENTRANTS_RESULT_OVERRIDE] != 0)
        return CAREER_MARGIN_FULL;
    if (!(b > 0.0f))
        return 0.0f;
    // Series totals of 14 and 12 give about 16.7; finish times of 60 and 63 seconds give about
    // 4.8.
    return higherBetter ? (a / b - 1.0f) * 100.0f : (1.0f - a / b) * 100.0f;
}
