// What the career keeps when a race starts or the player leaves the career: the player car's last
// free-roam position, the engaged event and task.
#include "fe/career/CareerSaveData.h"

#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerPlayer.h"
#include "fe/career/CareerRaceResults.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"

void CareerSaveData::SavePosition()
{
    // Returning before any write keeps the earlier position, heading and valid flag together.
    const Car *car = GetCareerPlayerCar();
    if (car == nullptr)
        return;
    const bVector3 &p = car->Body.position;
    Position[0] = p.x;
    Position[1] = p.y;
    Position[2] = p.z;
    Heading = (uint16_t)car->Body.heading;
    PositionValid = 1;
}

void CareerSaveData::DropEngagedTask()
{
    const CareerTaskRecord *task = Engage.Task;
    if (task == nullptr)
        return;
    // The target may have no entry; the task is dropped all the same.
    CareerEventEntry *target = FindEventEntry(task->ShowcaseKey);
    if (target != nullptr)
        target->OfferState = CAREER_OFFER_NONE;
    Engage.State = 0;
    // With the task null, a second call returns at the top and does nothing.
    Engage.Task = nullptr;
}

void CareerSaveData::OnRaceStart()
{
    EngagedEvent = nullptr;
    Entrants.Flags[CAREER_ENTRANTS_RACE_RUNNING] = 0;
    // Only the flag is set here: the place kept before the race stays the one to return to, unless
    // a get-away race stores the car's place over it.
    PositionValid = 1;
    if (TheRaceParameters.GameMode == RACE_MODE_GET_AWAY)
        SavePosition();
}

void CareerSaveData::OnLeaveCareer()
{
    PositionValid = 1;
    DropEngagedTask();
    if (IsRaceType0())
        SavePosition();
}

void CareerSaveData::OnPauseExit()
{
    // Outside free roam the kept position and its valid flag stay as they were, whereas
    // OnLeaveCareer sets the flag in every mode.
    if (IsRaceType0())
        SavePosition();
    PauseExitStored = 1;
    EngagedEvent = nullptr;
    Entrants.Flags[CAREER_ENTRANTS_RACE_RUNNING] = 0;
    DropEngagedTask();
}

void CareerSaveData::DestroyGlobal()
{
    TheCareerSaveData.Entrants.DestroyEntrants();
}
