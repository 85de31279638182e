/*
 * Keeps the progress of the career's stages and derives scores, rewards and requirements from it.
 * Event records are first sorted into regular, sponsor, ZEZ or SUV, and that class decides the
 * icon, the score row and the win list used. Won events are stored by key in the stage's lists,
 * and the win counts taken from those lists drive the scaled stage value and the event
 * requirements. The save data methods at the end act on the current stage: signing its sponsor,
 * advancing it and noting lost events.
 */
#include "fe/career/CareerStages.h"

#include "cars/parts/CarPartDatabase.h"
#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerEventNotices.h"
#include "fe/career/CareerLookups.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerStoryKeys.h"
#include "feng/FEDatabase.h"

// The reward score table: per score key 1..6 three margin thresholds and their scores.
struct RaceScoreRow
{
    // Thresholds must ascend, because GetRaceScore keeps the score of the last one reached.
    float Thresholds[3];
    float Scores[3];
};
static const RaceScoreRow sRaceScoreRows[6] = {
    {{1.0f, 2.0f, 5.0f}, {100.0f, 200.0f, 300.0f}},    // 1 circuit
    {{1.0f, 2.0f, 5.0f}, {100.0f, 200.0f, 300.0f}},    // 2 drag
    {{1.0f, 2.0f, 5.0f}, {100.0f, 200.0f, 300.0f}},    // 3 sprint
    {{10.0f, 20.0f, 30.0f}, {100.0f, 200.0f, 300.0f}}, // 4 drift: margins in points
    {{1.0f, 2.0f, 5.0f}, {100.0f, 200.0f, 300.0f}},    // 5 street
    {{1.0f, 2.0f, 5.0f}, {100.0f, 200.0f, 300.0f}},    // 6 ZEZ
};

// Ticks before a reached stage is announced.
static const int STAGE_ANNOUNCE_DELAY = 60000;
static const int NOTIFY_STAGE_ANNOUNCEMENT = 12;

// A key of 0 means an empty slot, so the number of wins is the number of non-zero keys.
static int CountKeys(const uint32_t *keys, int count)
{
    int n = 0;
    for (int i = 0; i < count; i++) n += keys[i] != 0 ? 1 : 0;
    return n;
}

// The key goes into the first slot that is empty or already holds it; full lists take nothing.
static void RecordKey(uint32_t *keys, int count, uint32_t key)
{
    for (int i = 0; i < count; i++)
    {
        // Slots fill from the front, so a key recorded earlier is met before the first empty slot.
        // Winning the same race twice therefore counts once.
        if (keys[i] == 0 || keys[i] == key)
        {
            keys[i] = key;
            return;
        }
    }
}

// An SUV event is not regular even when its class says so, which keeps it out of the regular win
// list and the counts built on it.
bool IsRegularRace(const CareerEventRecord *event)
{
    return event != nullptr && event->EventClass == CAREER_EVENT_REGULAR && event->IsSUV == 0;
}

bool IsSponsorRace(const CareerEventRecord *event)
{
    return event != nullptr && event->EventClass == CAREER_EVENT_SPONSOR;
}

bool IsZEZRace(const CareerEventRecord *event)
{
    return event != nullptr && event->EventClass == CAREER_EVENT_ZEZ;
}

int GetEventMarkerIcon(const CareerEventRecord *event)
{
    if (event == nullptr)
        return CAREER_ICON_OTHER;
    // SUV is tested before the class and the race kind, so an SUV event shows the SUV icon
    // whatever else it is. Circuit races have no case below and get CAREER_ICON_OTHER.
    if (event->IsSUV != 0)
        return CAREER_ICON_SUV;
    if (IsZEZRace(event))
        return CAREER_ICON_ZEZ;
    switch (event->RaceKind)
    {
    case CAREER_RACE_SPRINT: return CAREER_ICON_SPRINT;
    case CAREER_RACE_STREET: return CAREER_ICON_STREET;
    case CAREER_RACE_DRAG: return CAREER_ICON_DRAG;
    case CAREER_RACE_DRIFT: return CAREER_ICON_DRIFT;
    default: return CAREER_ICON_OTHER;
    }
}

int GetEventScoreKey(const CareerEventRecord *event)
{
    if (event == nullptr)
        return 0;
    // ZEZ races use row 6 whatever their race kind. Regular, sponsor and SUV events go by race
    // kind, so a sponsor drift race gives 4; other classes give 0, which scores nothing.
    if (IsZEZRace(event))
        return 6;
    if (!IsRegularRace(event) && !IsSponsorRace(event) && event->IsSUV == 0)
        return 0;
    switch (event->RaceKind)
    {
    case CAREER_RACE_CIRCUIT: return 1;
    case CAREER_RACE_SPRINT: return 3;
    case CAREER_RACE_STREET: return 5;
    case CAREER_RACE_DRAG: return 2;
    case CAREER_RACE_DRIFT: return 4;
    default: return 0;
    }
}

float GetRaceScore(float margin, const CareerEventRecord *event)
{
    const int key = GetEventScoreKey(event);
    if (key < 1 || key > 6)
        return 0.0f;
    const RaceScoreRow &row = sRaceScoreRows[key - 1];
    float score = 0.0f;
    for (int i = 0; i < 3; i++)
    {
        // No break, so the highest threshold reached wins: a sprint margin of 2.5 passes 1 and 2
        // and scores 200, and a margin below 1 scores 0.
        if (margin >= row.Thresholds[i])
            score = row.Scores[i];
    }
    return score;
}

int GetSponsorRaceReward(const CareerEventRecord *event)
{
    if (event == nullptr)
        return 0;
    if (!IsSponsorRace(event))
        return event->CashReward;
    if (event->Stage >= CAREER_STAGES)
        return 0;
    // The pay comes from the sponsor signed in the event's own stage, which need not be the
    // current one. With none signed the race pays 0.
    const SponsorRecord *sponsor = TheCareerSaveData.Stages[event->Stage].Sponsors[0];
    return sponsor != nullptr ? sponsor->RacePay : 0;
}

bool IsCareerCarSUV()
{
    const CareerSaveData &save = TheCareerSaveData;
    if (save.CareerFlags[1] == 0)
        return false;
    const GarageCarRecord *car = save.GetCurrentCareerCar();
    return car != nullptr && IsSUVCarType(car->GetCarTypeKey());
}

static bool IsEventOfCountType(const CareerEventRecord *event, int type)
{
    // Indexed directly by the count type, so this order must match the CAREER_COUNT_ values from
    // circuit to street.
    static const uint8_t kinds[5] = {CAREER_RACE_CIRCUIT, CAREER_RACE_SPRINT, CAREER_RACE_DRIFT, CAREER_RACE_DRAG,
                                     CAREER_RACE_STREET};
    if (type >= CAREER_COUNT_CIRCUIT && type <= CAREER_COUNT_STREET)
        return IsRegularRace(event) && event->RaceKind == kinds[type];
    if (type == CAREER_COUNT_ZEZ)
        return IsZEZRace(event);
    return type == CAREER_COUNT_SUV && event->IsSUV != 0;
}

// Either output may be null when the caller needs only the other.
void CountEventsOfType(int type, int *total, int *completed)
{
    int all = 0;
    int done = 0;
    for (int i = 0; i < GetCareerEventCount(); i++)
    {
        const CareerEventRecord *event = GetCareerEvent(i);
        if (!IsEventOfCountType(event, type))
            continue;
        all++;
        done += TheCareerSaveData.TestEventEntry(event->Key) ? 1 : 0;
    }
    if (total != nullptr)
        *total = all;
    if (completed != nullptr)
        *completed = done;
}

int CareerStageProgress::CountRegularWins() const { return CountKeys(RegularRaces, CAREER_STAGE_REGULAR_RACES); }
int CareerStageProgress::CountSponsorWins() const { return CountKeys(SponsorRaces, CAREER_STAGE_SPONSOR_RACES); }
int CareerStageProgress::CountZEZWins() const { return CountKeys(ZezRaces, CAREER_STAGE_ZEZ_RACES); }

float CareerStageProgress::GetAverageScore() const
{
    return ScoreCount < 1 ? 0.0f : ScoreSum / (float)ScoreCount;
}

// The reset clears the win lists, the scores and the signed sponsor, so it must come before Stage
// is set. Stage can be null afterwards, which other methods here test for.
void CareerStageProgress::Init(int stage)
{
    *this = CareerStageProgress{};
    Stage = gCareerLookups.FindStageRecord(stage);
}

// Regular races, sponsor races and ZEZ races each have their own list; SUV events and the other
// classes are not recorded.
void CareerStageProgress::AddCompletedEvent(const CareerEventRecord *event)
{
    if (event == nullptr)
        return;
    if (IsRegularRace(event))
        RecordKey(RegularRaces, CAREER_STAGE_REGULAR_RACES, event->Key);
    else if (IsSponsorRace(event))
        RecordKey(SponsorRaces, CAREER_STAGE_SPONSOR_RACES, event->Key);
    else if (IsZEZRace(event))
        RecordKey(ZezRaces, CAREER_STAGE_ZEZ_RACES, event->Key);
}

// The two story events earn no score.
void CareerStageProgress::AddRaceScore(float margin, const CareerEventRecord *event)
{
    if (event == nullptr || event->Key == GetStoryEventAKey() || event->Key == GetStoryEventBKey())
        return;
    // A score of 0 still raises ScoreCount and so lowers the average: 300 followed by 0 averages
    // 150.
    ScoreSum += GetRaceScore(margin, event);
    ScoreCount++;
}

// From the stage's start value towards its end value as the stage's races are won.
float CareerStageProgress::GetScaledValue() const
{
    if (Stage == nullptr)
        return 0.0f;
    const int won = CountRegularWins() + CountZEZWins() + CountSponsorWins();
    const int total = Stage->RaceCount;
    // Returning early avoids a division by zero and keeps the result from passing EndValue when
    // more wins are recorded than RaceCount.
    if (total == 0 || won > total)
        return Stage->EndValue;
    // The casts matter, as integer division would give 0 until the last win. With 3 of 10 races
    // won, a start of 1.0 and an end of 2.0 give 1.3.
    return Stage->StartValue + ((float)won / (float)total) * (Stage->EndValue - Stage->StartValue);
}

bool CareerStageProgress::MeetsEventRequirement(const CareerEventRecord *event) const
{
    if (event == nullptr)
        return false;
    // The win counts are packed into one value. Kind 3 keeps the regular wins in the upper 16
    // bits, so 0x00050000 asks for 5. Kind 4 uses one byte each: 0x02030500 asks for 5 regular, 3
    // sponsor and 2 ZEZ wins, and the lowest byte is not read. Other kinds are never met.
    const uint32_t value = event->RequirementValue;
    if (event->RequirementKind == 3)
        return CountRegularWins() >= (int)(value >> 16);
    if (event->RequirementKind == 4)
        return AllShowcaseItemsDone() && CountRegularWins() >= (int)((value >> 8) & 0xFF) &&
               CountZEZWins() >= (int)(value >> 24) && CountSponsorWins() >= (int)((value >> 16) & 0xFF);
    return false;
}

// Only items of this stage with CountsForStage set can hold it back, so a stage without such
// items, or without a record, passes.
bool CareerStageProgress::AllShowcaseItemsDone() const
{
    if (Stage == nullptr)
        return true;
    int count = 0;
    const CareerShowcaseItem *items =
        (const CareerShowcaseItem *)CareerDatabase::GetTable(BCHUNK_CAREER_SHOWCASE_ITEMS, &count);
    for (int i = 0; i < count; i++)
    {
        const CareerShowcaseItem &item = items[i];
        if (item.Stage == Stage->Stage && item.CountsForStage != 0 && !TheCareerSaveData.TestEventEntry(item.Key))
            return false;
    }
    return true;
}

CareerStageProgress *CareerSaveData::GetCurrentStageProgress()
{
    return CurrentStage >= 0 && CurrentStage < CAREER_STAGES ? &Stages[CurrentStage] : nullptr;
}

const CareerStageProgress *CareerSaveData::GetCurrentStageProgress() const
{
    return CurrentStage >= 0 && CurrentStage < CAREER_STAGES ? &Stages[CurrentStage] : nullptr;
}

float CareerSaveData::GetCurrentStageLevel() const
{
    const CareerStageProgress *stage = GetCurrentStageProgress();
    return stage != nullptr ? stage->GetScaledValue() : 0.0f;
}

// Events of every class count here, SUV ones included, unlike the win lists. A stage with no
// events counts as done.
bool CareerSaveData::AllStageEventsDone(int stage) const
{
    for (int i = 0; i < GetCareerEventCount(); i++)
    {
        const CareerEventRecord *event = GetCareerEvent(i);
        if (event->Stage == stage && !TestEventEntry(event->Key))
            return false;
    }
    return true;
}

int CareerSaveData::CountSignedStages() const
{
    int n = 0;
    for (const CareerStageProgress &stage : Stages) n += stage.Sponsors[0] != nullptr ? 1 : 0;
    return n;
}

// Signing is final for the stage: it opens the next career car slot and pays the bonus.
void CareerSaveData::SignSponsor(const SponsorRecord *sponsor)
{
    // The test for a signed sponsor makes a second call do nothing, so the slot and the bonus are
    // given once per stage.
    CareerStageProgress *stage = GetCurrentStageProgress();
    if (sponsor == nullptr || stage == nullptr || stage->Sponsors[0] != nullptr)
        return;
    UnlockNextCareerSlot();
    AddCash(sponsor->SigningBonus);
    stage->Sponsors[0] = sponsor;
}

// The last stage is final: advancing from it changes nothing.
void CareerSaveData::AdvanceStage(int from)
{
    // Advancing only from the current stage makes a repeated call harmless: after 2 has become 3,
    // another call with 2 leaves it at 3.
    if (CurrentStage == from && from + 1 < CAREER_STAGES)
        CurrentStage = from + 1;
    // The announcement is queued only while LastAnnouncedStage is 0. A further advance before it
    // returns to 0 just overwrites the stage noted below.
    if (TheCareerNotifier.LastAnnouncedStage == 0)
        TheCareerNotifier.AddToFreeSlot(STAGE_ANNOUNCE_DELAY, NOTIFY_STAGE_ANNOUNCEMENT, 0);
    TheCareerNotifier.LastAnnouncedStage = from + 1;
}

void CareerSaveData::EventLost(uint32_t key)
{
    CareerEventEntry *entry = FindOrAddEventEntry(key);
    // Losing a replay does not take away an earlier completion, but the result is still notified
    // below.
    if (entry != nullptr && entry->ProgressState != CAREER_PROGRESS_COMPLETED)
        entry->ProgressState = CAREER_PROGRESS_LOST;
    NotifyEventResult(FindCareerRecord(key), false);
}

void CareerSaveData::UnlockNextCareerSlot()
{
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    for (int i = 0; i < garage.NumCareerCars && i < GARAGE_CAREER_CARS; i++)
    {
        // A non-zero first trailing byte marks a slot that is still locked. Only the first such
        // slot is cleared per call, so 0, 1, 1 becomes 0, 0, 1; with none left nothing changes.
        if (garage.CareerCars[i].TrailingBytes[0] != 0)
        {
            garage.CareerCars[i].TrailingBytes[0] = 0;
            return;
        }
    }
}
