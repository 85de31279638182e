// The engaged task: a timed delivery to a shop or showcase item that a text message announced.
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerPlayer.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/WorldMapMarker.h"
#include "fe/hud/minimap/Minimap.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/world/Car.h"
#include "world/paths/TrackPathRecords.h"

enum
{
    ENGAGE_RESTART_EXIT = 13,
};

// A null task changes nothing, so a task already running carries on. EndEngagedTask also calls
// this with the current task to restart it, which refills the clock and clears the result.
void EngageContext::EngageTask(const CareerTaskRecord *task)
{
    if (task == nullptr)
        return;
    CareerSaveData &s = TheCareerSaveData;
    HideMarkerPopup(WorldMapMarker{FindTaskZone(task), nullptr, nullptr, nullptr, task, 0});
    const Car *car = GetCareerPlayerCar();
    // Kept so that RestartEngagedTask can put the car back facing the way it stood when the task
    // began; 0 without a car.
    Heading = car != nullptr ? (uint16_t)car->Body.heading : 0;
    Result = 0;
    Task = task;
    State = ENGAGE_RUNNING;
    CareerEventEntry *entry = s.FindOrAddEventEntry(GetTaskKey(task));
    if (entry != nullptr)
        entry->ProgressState = CAREER_PROGRESS_ENGAGED;
    TimeLeft = (float)task->TimeLimit;
    const CareerShowcaseItem *item = FindShowcaseItem(task->ShowcaseKey);
    // The task's key may name a shop instead, and then no item is found here. The offer is opened
    // before the markers are rebuilt, so the rebuild works from the new state.
    if (item != nullptr && item->OpensOnTask != 0)
    {
        CareerEventEntry *target = s.FindOrAddEventEntry(item->Key);
        if (target != nullptr)
            target->OfferState = CAREER_OFFER_OPEN;
        s.RebuildMarkers();
    }
    s.RebuildMarkers();
    DestroyMinimap();
}

// The clock runs only in the running state, so a failed, cancelled or restarting task keeps its
// remaining time. With 0.02 left and a step of 0.03 the time becomes -0.01 and the task fails in
// that same update; exactly 0 fails too.
void EngageContext::UpdateEngagedTask(float dt)
{
    if (Task == nullptr || State != ENGAGE_RUNNING)
        return;
    TimeLeft -= dt;
    if (TimeLeft <= 0.0f)
        FailEngagedTask();
}

void EngageContext::FailEngagedTask()
{
    // A second call must not queue the result message again.
    if (State == ENGAGE_FAILED)
        return;
    Result = 1;
    State = ENGAGE_FAILED;
    TheCareerSaveData.SetResultPending(true);
    QueueCareerResultMessage();
}

// Marks the task only: Task stays set until EndEngagedTask sees the cancelled state, drops it and
// rebuilds the markers.
void EngageContext::CancelEngagedTask()
{
    State = ENGAGE_CANCELLED;
    CareerEventEntry *target = Task != nullptr ? TheCareerSaveData.FindEventEntry(Task->ShowcaseKey) : nullptr;
    if (target != nullptr)
        target->OfferState = CAREER_OFFER_NONE;
}

// Completes what CancelEngagedTask or RestartEngagedTask began, told apart by the state they left.
// In any other state it does nothing.
void EngageContext::EndEngagedTask()
{
    if (State == ENGAGE_CANCELLED)
    {
        Task = nullptr;
        State = ENGAGE_NONE;
        TheCareerSaveData.RebuildMarkers();
        DestroyMinimap();
    }
    else if (State == ENGAGE_RESTARTING)
        EngageTask(Task);
}

// Moves the car back to the task's zone and asks for the screen exit. The clock is not refilled
// here but when EndEngagedTask finds the restarting state.
void EngageContext::RestartEngagedTask()
{
    State = ENGAGE_RESTARTING;
    Car *car = GetCareerPlayerCar();
    const TrackPathZone *zone = FindTaskZone(Task);
    if (car != nullptr && zone != nullptr)
    {
        const bVector3 at(zone->Placement[0], zone->Placement[1], zone->Placement[2]);
        car->Teleport(at, 0.0f, Heading, false);
    }
    if (TheRaceCoordinator != nullptr)
        TheRaceCoordinator->QueueScreenExit(ENGAGE_RESTART_EXIT);
}

void EngageContext::OnTargetShopEntered(const CareerShopRecord *shop)
{
    if (Task == nullptr)
        return;
    if (shop != nullptr && Task->ShowcaseKey == shop->Key)
        State = ENGAGE_SHOP_ENTERED;
    // 0 tells this ending apart from the 1 that FailEngagedTask sets before it queues the same
    // message.
    Result = 0;
    CareerSaveData &s = TheCareerSaveData;
    s.SaveSelection();
    s.SetResultPending(true);
    QueueCareerResultMessage();
}

// The task's key is tried as a shop first and as a showcase item second. A record counts only when
// its marker zone is found, so a shop without a zone still falls through to the item lookup.
bool EngageContext::GetEngagedTaskMarker(WorldMapMarker *out) const
{
    *out = WorldMapMarker{};
    if (Task == nullptr)
        return false;
    const CareerShopRecord *shop = FindShopByKey(Task->ShowcaseKey);
    if (shop != nullptr && (out->Zone = FindMarkerZone(shop->ZoneKey)) != nullptr)
    {
        out->Shop = shop;
        return true;
    }
    const CareerShowcaseItem *item = FindShowcaseItem(Task->ShowcaseKey);
    if (item != nullptr && (out->Zone = FindMarkerZone(item->ZoneKey)) != nullptr)
    {
        out->Item = item;
        return true;
    }
    *out = WorldMapMarker{};
    return false;
}

void EngageContext::FinishEvent()
{
    CareerSaveData &s = TheCareerSaveData;
    if (Task != nullptr)
    {
        // The entry's key comes from the task, so this has to happen before Task is cleared below.
        CareerEventEntry *entry = s.FindOrAddEventEntry(GetTaskKey(Task));
        if (entry != nullptr)
            entry->ProgressState = CAREER_PROGRESS_COMPLETED;
    }
    Task = nullptr;
    State = ENGAGE_NONE;
    Result = 0;
    s.RebuildMarkers();
}
