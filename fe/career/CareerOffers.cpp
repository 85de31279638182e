#include "fe/career/CareerOffers.h"

#include "base/StringHash.h"
#include "base/bRandom.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerStages.h"
#include "fe/career/CareerStoryKeys.h"

#include <cstring>

// The stage 5 finale: offered alone once its prerequisite (the event its requirement value keys)
// is completed, and never drawn at random.
static const uint32_t FINALE_EVENT_KEY = 0x04CCE3E1u;
// The task that an SUV cannot run.
static const uint32_t NO_SUV_TASK_HASH = 0xDD15316Eu;

// Race kinds of categories 0..4 and of the sponsor categories 6..10, and the sponsors' race
// codes of categories 6..10.
static const uint8_t sCategoryKinds[5] = {CAREER_RACE_CIRCUIT, CAREER_RACE_DRAG, CAREER_RACE_DRIFT,
                                          CAREER_RACE_SPRINT, CAREER_RACE_STREET};
static const uint8_t sSponsorCodes[5] = {1, 3, 2, 4, 5};
// The stage record's target byte (index into RaceTargets) of categories 0..4.
static const uint8_t sTargetIndex[5] = {0, 1, 3, 4, 2};

static bool IsOffered(const CareerEventRecord *event)
{
    for (const CareerEventRecord *offered : TheCareerSaveData.OfferedEvents)
    {
        if (offered == event)
            return true;
    }
    return false;
}

// The event takes the first free slot and counts towards its icon; false when all 64 are taken.
static bool Offer(const CareerEventRecord *event)
{
    CareerSaveData &save = TheCareerSaveData;
    for (const CareerEventRecord *&slot : save.OfferedEvents)
    {
        if (slot == nullptr)
        {
            slot = event;
            const int icon = GetEventMarkerIcon(event);
            if (icon < CAREER_OFFER_ICONS)
                save.OfferCounts[icon]++;
            return true;
        }
    }
    return false;
}

// Whether a pointer is a record of the loaded event table (a kept pointer may predate a reload).
static bool IsLoadedEvent(const CareerEventRecord *event)
{
    int count = 0;
    const CareerEventRecord *events = (const CareerEventRecord *)CareerDatabase::GetTable(BCHUNK_CAREER_EVENTS, &count);
    return event != nullptr && events != nullptr && event >= events && event < events + count;
}

static bool IsCompleted(const CareerEventRecord *event)
{
    return TheCareerSaveData.TestEventEntry(event->Key);
}

bool IsEventOfCategory(const CareerEventRecord *event, int category)
{
    if (event == nullptr)
        return false;
    if (category >= CAREER_CATEGORY_CIRCUIT && category <= CAREER_CATEGORY_STREET)
        return IsRegularRace(event) && event->RaceKind == sCategoryKinds[category];
    if (category == CAREER_CATEGORY_SUV)
        return event->IsSUV != 0;
    if (category >= CAREER_CATEGORY_SPONSOR_CIRCUIT && category <= CAREER_CATEGORY_SPONSOR_STREET)
        return IsSponsorRace(event) && event->RaceKind == sCategoryKinds[category - CAREER_CATEGORY_SPONSOR_CIRCUIT];
    return false;
}

int CountOfferedOfCategory(int category)
{
    int n = 0;
    for (const CareerEventRecord *event : TheCareerSaveData.OfferedEvents)
        n += IsEventOfCategory(event, category) ? 1 : 0;
    return n;
}

// Regular and SUV targets come from the stage record; a sponsor category's target is how many
// of the signed sponsor's races are of it, less those of it the stage has completed.
int GetCategoryTarget(int category)
{
    const CareerStageProgress *stage = TheCareerSaveData.GetCurrentStageProgress();
    if (category >= CAREER_CATEGORY_CIRCUIT && category <= CAREER_CATEGORY_STREET)
        return stage != nullptr && stage->Stage != nullptr ? stage->Stage->RaceTargets[sTargetIndex[category]] : 0;
    if (category == CAREER_CATEGORY_SUV)
        return stage != nullptr && stage->Stage != nullptr && IsCareerCarSUV() ? stage->Stage->SUVTarget : 0;
    if (category < CAREER_CATEGORY_SPONSOR_CIRCUIT || category > CAREER_CATEGORY_SPONSOR_STREET)
        return -1;
    const SponsorRecord *sponsor = stage != nullptr ? stage->Sponsors[0] : nullptr;
    if (sponsor == nullptr)
        return 0;
    const uint8_t code = sSponsorCodes[category - CAREER_CATEGORY_SPONSOR_CIRCUIT];
    int matches = 0;
    for (const uint8_t raceCode : sponsor->RaceCodes) matches += raceCode == code ? 1 : 0;
    if (matches == 0)
        return 0;
    int completed = 0;
    for (const uint32_t key : stage->SponsorRaces)
        completed += key != 0 && IsEventOfCategory(FindCareerRecord(key), category) ? 1 : 0;
    return matches - completed;
}

// The candidates in table order, at most CAREER_PICK_CANDIDATES of them, shuffled with the
// global generator; the first after the shuffle is the pick.
const CareerEventRecord *PickRandomEventOfCategory(int category)
{
    const CareerEventRecord *candidates[CAREER_PICK_CANDIDATES];
    int n = 0;
    const int stage = TheCareerSaveData.CurrentStage;
    const bool suvAllowed = IsCareerCarSUV();
    for (int i = 0; i < GetCareerEventCount() && n < CAREER_PICK_CANDIDATES; i++)
    {
        const CareerEventRecord *event = GetCareerEvent(i);
        if (event->Stage != stage || IsZEZRace(event) || event->IsAutomatic != 0 || event->Key == FINALE_EVENT_KEY ||
            !IsEventOfCategory(event, category) || (event->IsSUV != 0 && !suvAllowed) || IsOffered(event) ||
            IsCompleted(event))
            continue;
        candidates[n++] = event;
    }
    for (int k = 0; k < n; k++)
    {
        const int other = (int)bRandom((unsigned int)n);
        const CareerEventRecord *swap = candidates[k];
        candidates[k] = candidates[other];
        candidates[other] = swap;
    }
    return n > 0 ? candidates[0] : nullptr;
}

int CountOfferedEvents()
{
    int n = 0;
    for (const CareerEventRecord *event : TheCareerSaveData.OfferedEvents) n += event != nullptr ? 1 : 0;
    return n;
}

int CountActiveTasks()
{
    int n = 0;
    for (const CareerTaskRecord *task : TheCareerSaveData.ActiveTasks) n += task != nullptr ? 1 : 0;
    return n;
}

int CountOfferedAutomaticEvents()
{
    int n = 0;
    for (const CareerEventRecord *event : TheCareerSaveData.OfferedEvents)
        n += event != nullptr && event->IsAutomatic != 0 ? 1 : 0;
    return n;
}

const CareerEventRecord *PickRandomOfferedAutomaticEvent()
{
    const int count = CountOfferedAutomaticEvents();
    if (count == 0)
        return nullptr;
    int pick = (int)bRandom((unsigned int)count) + 1;
    for (const CareerEventRecord *event : TheCareerSaveData.OfferedEvents)
    {
        if (event != nullptr && event->IsAutomatic != 0 && --pick == 0)
            return event;
    }
    return nullptr;
}

// The name hash a task's entry is keyed by; 0 when its name is not in the string pool.
static uint32_t TaskKey(const CareerTaskRecord &task)
{
    const char *name = GetCareerString(task.NameOffset);
    return name != nullptr ? bStringHash(name) : 0;
}

static bool MeetsTaskCondition(const CareerTaskRecord &task, const CareerStageProgress &stage)
{
    switch (task.Condition)
    {
    case 0: return stage.CountRegularWins() >= task.Threshold;
    case 1: return stage.CountZEZWins() >= task.Threshold;
    case 2: return stage.BonusCounter >= task.Threshold;
    case 3: return stage.CountSponsorWins() >= task.Threshold;
    default: return false;
    }
}

static void RefreshTasks(const CareerStageProgress &stage, bool suv)
{
    CareerSaveData &save = TheCareerSaveData;
    int count = 0;
    const CareerTaskRecord *tasks = (const CareerTaskRecord *)CareerDatabase::GetTable(BCHUNK_CAREER_TASKS, &count);
    int slot = 0;
    for (int i = 0; i < count && slot < CAREER_ACTIVE_TASKS; i++)
    {
        const CareerTaskRecord &task = tasks[i];
        const uint32_t key = TaskKey(task);
        if (task.Stage != save.CurrentStage || key == 0 || save.TestEventEntry(key) ||
            !MeetsTaskCondition(task, stage) || (suv && key == NO_SUV_TASK_HASH))
            continue;
        save.ActiveTasks[slot++] = &task;
    }
}

// The stage's offer: the previous offer kept, each race category filled up to its target at
// random, then the automatic events up to the stage's limit and the ZEZ races now open. A
// previously offered event that has since been completed is not offered again.
void CareerSaveData::RefreshOffers()
{
    const uint32_t storyB = GetStoryEventBKey();
    const CareerEventRecord *previous[CAREER_OFFERED_EVENTS];
    memcpy(previous, OfferedEvents, sizeof(previous));
    memset(OfferedEvents, 0, sizeof(OfferedEvents));
    memset(ActiveTasks, 0, sizeof(ActiveTasks));
    memset(OfferCounts, 0, sizeof(OfferCounts));

    CareerStageProgress *stage = TheCareerSaveData.GetCurrentStageProgress();
    if (stage == nullptr || Engage.Task != nullptr)
        return;
    if (CurrentStage == 0 && (CareerFlags[3] == 0 || CareerFlags[2] != 0))
        return;
    if (StoryEvent != nullptr && StoryEvent->Key == storyB)
        return;
    if (CurrentStage == 5)
    {
        const CareerEventRecord *finale = FindCareerRecord(FINALE_EVENT_KEY);
        if (finale != nullptr && TestEventEntry(finale->RequirementValue) && !TestEventEntry(finale->Key))
        {
            Offer(finale);
            return;
        }
    }

    const bool suv = IsCareerCarSUV();
    RefreshTasks(*stage, suv);
    for (const CareerEventRecord *event : previous)
    {
        if (IsLoadedEvent(event) && event->Stage == CurrentStage && (event->IsSUV == 0 || suv) && !IsCompleted(event) &&
            !IsOffered(event))
            Offer(event);
    }
    for (int category = 0; category < CAREER_RACE_CATEGORIES; category++)
    {
        const int target = GetCategoryTarget(category);
        while (target == -1 || CountOfferedOfCategory(category) < target)
        {
            const CareerEventRecord *pick = PickRandomEventOfCategory(category);
            if (pick == nullptr || !Offer(pick))
                break;
        }
    }
    const int limit = stage->Stage != nullptr ? stage->Stage->MaxAutomaticEvents : 0;
    for (int i = 0; i < GetCareerEventCount(); i++)
    {
        if (limit != -1 && CountOfferedAutomaticEvents() >= limit)
            break;
        const CareerEventRecord *event = GetCareerEvent(i);
        if (event->IsAutomatic != 0 && event->Stage == CurrentStage && !IsCompleted(event) && !IsOffered(event))
            Offer(event);
    }
    for (int i = 0; i < GetCareerEventCount(); i++)
    {
        const CareerEventRecord *event = GetCareerEvent(i);
        if (IsZEZRace(event) && event->Stage == CurrentStage && !IsCompleted(event) && !IsOffered(event) &&
            stage->MeetsEventRequirement(event))
            Offer(event);
    }
}
