#include "fe/hud/PostRaceScreenManager.h"

#include <cstdio>
#include <cstring>

#include "base/Timer.h"
#include "cars/ride/DriverInfo.h"
#include "fe/hud/HudRaceServices.h"
#include "race/world/Car.h"
#include "race/rules/Race.h"
#include "race/rules/RacingCar.h"

// The manager is made once every racer has finished (or had its finish
// estimated), so the records it takes are the race's final results.
cPostRaceScreenManager::cPostRaceScreenManager(const CarState *resultsCopy)
    : ResultsCopy(resultsCopy), Shows(0), Hides(0), Visible(0), ResultCount(0)
{
    std::memset(Results, 0, sizeof(Results));
    std::memset(Names, 0, sizeof(Names));
    const Race *race = TheRace;
    const int count = race != nullptr ? race->GetRacerCount() : 0;
    for (int i = 0; i < count && ResultCount < POSTRACE_MAX_RESULTS; i++)
    {
        const RacingCar *racer = race->GetRacer(i);
        if (racer == nullptr) continue;
        Results[ResultCount].SetFromCar(racer, false);
        const Car *car = racer->TheCar;
        const char *name = car != nullptr && car->Info != nullptr ? car->Info->GetName() : "";
        std::snprintf(Names[ResultCount], sizeof(Names[ResultCount]), "%s", name);
        ResultCount++;
    }
}

void cPostRaceScreenManager::ShowScreens()
{
    Shows++;
    if (Visible) return;
    Visible = 1;
    if (Shows == 1) PrintResults();
}

void cPostRaceScreenManager::HideScreens()
{
    Hides++;
    Visible = 0;
}

static const char *StatusText(int status)
{
    switch (status)
    {
    case RACING_CAR_NOT_FINISHED: return "running";
    case RACING_CAR_NORMAL_COMPLETION: return "finished";
    case RACING_CAR_KNOCKED_OUT: return "knocked out";
    default: return "out";
    }
}

// One line a racer, in place order: place, driver, race time, best lap, laps
// completed and how the race ended for it.
void cPostRaceScreenManager::PrintResults() const
{
    HudPrint("POSTRACE: results\n");
    HudPrint("POSTRACE: place driver           time       best lap   laps\n");
    for (int i = 0; i < ResultCount; i++)
    {
        const RacerInfo &r = Results[i];
        char total[16], best[16];
        Timer(r.FinishTime).Print(total, 0);
        Timer(r.BestLapTime).Print(best, 0);
        HudPrint("POSTRACE: %5d %-16s %-10s %-10s %4d %s\n", (int)r.Place, Names[i], total, best, (int)r.LapsCompleted,
                 StatusText(r.Status));
    }
}
