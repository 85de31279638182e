#include "fe/shell/CareerMovieLinks.h"

#include "fe/career/CareerSaveData.h"
#include "fe/shell/MovieScreenLinks.h"
#include "feng/FEDatabase.h"

// After the engage scene of an event the career takes the engaged event as begun (its entry
// engaged, the entrants set up, the attempt and the car's place recorded). Outside career mode,
// with nothing engaged or with the event already begun, the career is left as it is.
static void BeginEngagedEventAfterMovie()
{
    CareerSaveData &career = TheCareerSaveData;
    if (!TheFEDatabase.IsCareerMode() || career.SelectedEvent == nullptr || career.EngagedEvent == career.SelectedEvent)
        return;
    career.BeginEvent(career.SelectedEvent);
}

void InstallCareerMovieLinks()
{
    gMovieScreenLinks.UpdateSponsorCareer = BeginEngagedEventAfterMovie;
}
