// The career controller: what happens to the career when an event is begun, won or lost, when a
// career race ends, when the player enters a shop, and once a frame in free roam.
#include "base/FEHashFormat.h"
#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerEventNotices.h"
#include "fe/career/CareerIntro.h"
#include "fe/career/CareerMapLinks.h"
#include "fe/career/CareerPlayer.h"
#include "fe/career/CareerRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerStages.h"
#include "fe/career/CareerStoryKeys.h"
#include "fe/career/NavigationTarget.h"
#include "fe/hud/minimap/Minimap.h"
#include "feng/FEDatabase.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "runstate/FrameClock.h"
#include "runstate/GameFlowLinks.h"

// Carries the career's save state from one event or shop to the next. BeginEvent or
// BeginStoryEvent sets the event and its entrants, RecordRaceFinish stores a race's results, and
// EndCareerRace or AbortCareerRace settles them through FinishEngagedRace, which ends in EventWon
// or EventLost. A win can pay cash, credits the stage and may complete it, while Update runs the
// clocks in between. StageOf picks the progress to credit: the event's own stage, the current one
// for a null event, or null when the stage is out of range, so callers test the result.
static CareerStageProgress *StageOf(const CareerEventRecord *event)
{
    CareerSaveData &s = TheCareerSaveData;
    const int stage = event != nullptr ? event->Stage : s.CurrentStage;
    return stage >= 0 && stage < CAREER_STAGES ? &s.Stages[stage] : nullptr;
}

static void TestStageComplete(int stage)
{
    CareerSaveData &s = TheCareerSaveData;
    if (stage < 0 || stage >= CAREER_STAGES)
        return;
    CareerStageProgress &p = s.Stages[stage];
    if (p.Complete != 0)
        return;
    const CareerStageRecord *record = p.Stage != nullptr ? p.Stage : FindStageRecord(stage);
    bool complete;
    // A record that names a completion event needs that event's entry and the showcase items;
    // without such a key, or without a record, the stage's events decide.
    if (record != nullptr && record->CompletionEventKey != 0)
        complete = s.TestEventEntry(record->CompletionEventKey) && p.AllShowcaseItemsDone();
    else
        complete = s.AllStageEventsDone(stage);
    if (!complete)
        return;
    // Marked before AdvanceStage, so a stage advances the career at most once: later wins in it
    // stop at the check above.
    p.Complete = 1;
    s.AdvanceStage(stage);
}

void CareerSaveData::EventWon(uint32_t key)
{
    const CareerEventRecord *event = FindCareerRecord(key);
    CareerEventEntry *entry = FindOrAddEventEntry(key);
    if (entry != nullptr)
        entry->ProgressState = CAREER_PROGRESS_COMPLETED;
    if (event == nullptr)
        return;
    // Cash needs the first-win flag set and the from-map flag clear; the rest of the win is
    // handled either way. An engaged event pays its sponsor reward, otherwise the won event's own
    // CashReward is paid.
    if (Entrants.Flags[CAREER_ENTRANTS_FIRST_WIN] != 0 && Entrants.Flags[CAREER_ENTRANTS_FROM_MAP] == 0)
    {
        if (EngagedEvent != nullptr)
        {
            AddCash(GetSponsorRaceReward(EngagedEvent));
            if (CareerStageProgress *p = StageOf(EngagedEvent))
                p->AddRaceScore(Entrants.GetMarginPercent(), EngagedEvent);
        }
        else
            AddCash(event->CashReward);
    }
    Showcase.OnEventWon(event);
    Mailbox.OnEventWon(event->Key);
    // A race win was already credited by RecordRaceFinish, so AddCompletedEvent can get the same
    // event twice. The credit comes before the stage is tested for completion.
    if (CareerStageProgress *p = StageOf(event))
        p->AddCompletedEvent(event);
    TestStageComplete(event->Stage);
    NotifyEventResult(event, true);
    SendWinTaskMessages();
    RebuildMarkers();
}

void CareerSaveData::BeginStoryEvent(const CareerEventRecord *event)
{
    // Null just clears the story. Unlike BeginEvent, the code below sets the entry to engaged even
    // if it was completed before.
    StoryEvent = event;
    if (event == nullptr)
        return;
    CareerEventEntry *entry = FindOrAddEventEntry(event->Key);
    if (entry != nullptr)
        entry->ProgressState = CAREER_PROGRESS_ENGAGED;
    Entrants.Setup(event);
    NotifyEventBegun(event);
}

void CareerSaveData::BeginEvent(const CareerEventRecord *event)
{
    if (event == nullptr)
        return;
    EngagedEvent = event;
    CareerEventEntry *entry = FindOrAddEventEntry(event->Key);
    // Starting a completed event again keeps its completed state, though RacesEngaged still counts
    // the new race.
    if (entry != nullptr && entry->ProgressState != CAREER_PROGRESS_COMPLETED)
        entry->ProgressState = CAREER_PROGRESS_ENGAGED;
    Entrants.Setup(event);
    NotifyEventBegun(event);
    RacesEngaged++;
    SavePosition();
}

void CareerSaveData::OnShopEntered(const CareerShopRecord *shop)
{
    if (shop == nullptr)
        return;
    CareerEventEntry *entry = FindOrAddEventEntry(shop->Key);
    if (entry != nullptr)
        entry->ProgressState = CAREER_PROGRESS_SHOP_VISITED;
    TheNavigationTarget.Clear();
    TheNavigationTarget.Position[0] = TheNavigationTarget.Position[1] = TheNavigationTarget.Position[2] = 0.0f;
    if (StoryEvent != nullptr)
    {
        if (shop->Kind == CAREER_SHOP_GENERIC_PARTS)
            StoryShopEntered = 1;
        // Kept apart because StoryEvent may be cleared below while the key is still needed. When
        // the shop fulfils event A, StoryEvent stays set and the last test begins B; when it
        // fulfils B, StoryEvent becomes null and that test fails on the key.
        const CareerEventRecord *story = StoryEvent;
        if (HasShopObjective(story, shop))
        {
            if (CareerStageProgress *p = StageOf(nullptr))
                p->AddCompletedEvent(story);
            EventWon(story->Key);
            if (story->Key == GetStoryEventBKey())
                StoryEvent = nullptr;
        }
        // Stands outside the objective check, so a shop entered during event A leads on to B even
        // when it fulfils no objective.
        if (story->Key == GetStoryEventAKey() && StoryEvent == story)
            BeginStoryEvent(FindCareerRecord(GetStoryEventBKey()));
    }
    VisitedShop = shop;
    SavePosition();
    Showcase.OnShopEntered(shop);
    Mailbox.OnShopEntered(shop->Key);
    EngagedEvent = nullptr;
    Entrants.Flags[CAREER_ENTRANTS_RACE_RUNNING] = 0;
    if (Engage.Task != nullptr && Engage.Task->ShowcaseKey == shop->Key)
    {
        Engage.State = ENGAGE_IN_UNIQUES;
        BuildTaskPartList(Engage, &Engage.Parts);
    }
}

void CareerSaveData::RecordRaceFinish(const RacerInfo *results, int count)
{
    // Recording does not settle the race: the progress state and cash wait for FinishEngagedRace,
    // which looks for the recorded mark. A win here just credits the stage.
    if (!Entrants.IsRaceRunning() || EngagedEvent == nullptr || Entrants.FirstSlot == nullptr)
        return;
    CareerRaceSlot &slot = *Entrants.FirstSlot;
    slot.State = CAREER_SLOT_RECORDED;
    slot.SetResults(results, count);
    if (Entrants.DidPlayerWin(false))
        if (CareerStageProgress *p = StageOf(EngagedEvent))
            p->AddCompletedEvent(EngagedEvent);
}

void CareerSaveData::FinishEngagedRace()
{
    if (!Entrants.IsRaceRunning() || RaceFinished != 0 || EngagedEvent == nullptr)
        return;
    for (int i = 0; i < Entrants.RaceSlotCount && i < CAREER_RACE_SLOTS; i++)
    {
        CareerRaceSlot &slot = Entrants.Slots[i];
        // Slots that hold no recorded race are left alone; the others become finished before their
        // own results pass through SetResults again and the winner is asked for.
        if (slot.State != CAREER_SLOT_RECORDED)
            continue;
        slot.State = CAREER_SLOT_FINISHED;
        slot.SetResults(slot.Results, slot.ResultCount);
    }
    const bool won = Entrants.DidPlayerWin(true);
    // Set before EventWon, so a nested call would return at the guard above instead of paying
    // twice. EndCareerRace and AbortCareerRace reset it for the next race.
    if (won)
        RaceFinished = 1;
    if (won)
        EventWon(EngagedEvent->Key);
    else
        EventLost(EngagedEvent->Key);
}

bool CareerSaveData::EndCareerRace(char *sceneName)
{
    const CareerEventRecord *event = EngagedEvent;
    FinishEngagedRace();
    // Asked after the race is settled, because a win can advance the stage: if winning a stage 2
    // event moves CurrentStage to 3, 2 != 3 passes true. A null event passes false.
    const bool scene = GetEndSceneName(event != nullptr && event->Stage != CurrentStage, sceneName);
    EngagedEvent = nullptr;
    Entrants.Flags[CAREER_ENTRANTS_RACE_RUNNING] = 0;
    RaceFinished = 0;
    RaceEnded = 1;
    return scene;
}

void CareerSaveData::BackInFreeRoam()
{
    TargetDDayEventB();
    CareerDatabase::CheckConsistency();
    ClearSelectionCopy();
    RefreshShowcaseRatings();
    RebuildMarkers();
}

void CareerSaveData::AbortCareerRace()
{
    // Giving up still settles the race, as a loss unless DidPlayerWin(true) says otherwise.
    FinishEngagedRace();
    EngagedEvent = nullptr;
    Entrants.Flags[CAREER_ENTRANTS_RACE_RUNNING] = 0;
    RaceFinished = 0;
    RaceAborted = 1;
}

// The "NEIGHBOURHOOD_%s" hash of the first player's neighbourhood; 0 when none.
static uint32_t PlayerNeighbourhood()
{
    const Player *player = GetCareerPlayer();
    return player != nullptr ? NeighbourhoodHash(player->neighbourhoodZone) : 0;
}

void CareerSaveData::Update(float worldDt, float frameDt)
{
    // A playing scene holds up everything below, the engaged task's clock included.
    if (gRaceSceneLinks.IsScenePlaying != nullptr && gRaceSceneLinks.IsScenePlaying())
        return;
    const bool racing = gGameFlowLinks.GetState != nullptr && gGameFlowLinks.GetState() == GAME_FLOW_STATE_RACING;
    if (racing && TheRaceParameters.GameMode == RACE_MODE_FREE_ROAM)
    {
        if (TheRaceCoordinator != nullptr && TheRaceCoordinator->State == RCSTATE_RACE_IN_PROGRESS)
        {
            // A career whose intro has not run (a new one, or one saved before its car was chosen)
            // starts it in its first free-roam frame without a scene playing.
            CareerIntro::Resume();
            if (CareerIntro::IsRunning())
                CareerIntro::Update(TheFrameClock.RealTime4000);
            else
            {
                // A negative PlayTime counts as zero before the step is added: -1 with a step of
                // 0.02 gives 0.02.
                if (PlayTime < 0.0f)
                    PlayTime = 0.0f;
                PlayTime += worldDt;
                // The neighbourhood is announced only past the first stages: looked up only then.
                TheCareerNotifier.Update(PlayTime, CurrentStage, CurrentStage > 1 ? PlayerNeighbourhood() : 0);
            }
        }
        Mailbox.OnPlayTime(PlayTime);
    }
    // Invitations and showcases wait while a task is past its starting state. Showcases run on the
    // frame step, PlayTime on the world step.
    if (Engage.State == ENGAGE_NONE || Engage.State == ENGAGE_STATE_STARTING)
    {
        Encounters.UpdateInvitation();
        if (racing && TheRaceParameters.GameMode == RACE_MODE_FREE_ROAM)
            Showcase.Update(frameDt);
    }
    // An engaged task's clock runs while it is running (the task keeps that state itself), so a
    // timed task fails when its time is up.
    Engage.UpdateEngagedTask(frameDt);
}

void CareerSaveData::ApplyStageBonus(bool add)
{
    if (!TheFEDatabase.IsCareerMode())
        return;
    // Looked up anew on each call, so a grant of 500 and its withdrawal match only while
    // CurrentStage stays the same.
    const int bonus = GetStageBonusCash(CurrentStage);
    CareerStageProgress &p = Stages[CurrentStage];
    if (add)
    {
        AddCash(bonus);
        p.BonusCounter++;
    }
    else
    {
        AddCash(-bonus);
    }
    Mailbox.OnStageBonus(add);
    SendStageBonusTaskMessages(add);
    RebuildMarkers();
    DestroyMinimap();
}

void CareerSaveData::EngageTaskFromMessage(const CareerTaskRecord *task)
{
    // The invitation and old target are dropped first, so that this cannot undo anything
    // EngageTask sets up.
    Encounters.ClearInvitation();
    TheNavigationTarget.Active = 0;
    TheNavigationTarget.Reached = 0;
    Engage.EngageTask(task);
}

void CareerSaveData::BuyCarIntoSlot(int slot, uint32_t carKey)
{
    CareerFlags[1] = 1;
    // The garage car keeps the slot's key, for slot 2 the hash of "CAREER_SLOT_2"; the loop
    // replaces just its car type, and changes nothing when no car has that key.
    const uint32_t slotKey = FEHashFormat("CAREER_SLOT_%d", slot);
    SetCurrentCareerCar(slotKey);
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    for (int i = 0; i < garage.NumCareerCars && i < GARAGE_CAREER_CARS; i++)
        if (garage.CareerCars[i].Key == slotKey)
            garage.CareerCars[i].Ride.CarTypeKey = carKey;
}
