/*
 * Holds one table that pairs each sponsor, reward, status and car-lot package with the function
 * that creates its screen, and hands it to the screen factory once. A new screen of this group
 * needs just a row here, since the count is taken from the table's size.
 */
#include "fe/career/screens/SponsorStatusScreens.h"

#include "fe/career/screens/CareerStatusScreens.h"
#include "fe/career/screens/CribRewardScreens.h"
#include "fe/career/screens/SponsorScreens.h"
#include "fe/career/screens/UICareerCarLot.h"
#include "fe/career/screens/UICareerCribCarSelect.h"
#include "feng/screens/ScreenFactory.h"

static const FEScreenRow kCareerSponsorAndLotScreens[] = {
    {CRIB_REWARD_OPTIONS_PACKAGE, CreateCribRewardOptionsMain},
    {CRIB_REWARD_SPONSORS_PACKAGE, CreateCribRewardSponsors},
    {SPONSOR_POPUP_PACKAGE, CreateSponsorPopup},
    {SPONSOR_SCREEN_PACKAGE, CreateSponsorsMain},
    {CAREER_STATUS_PACKAGE, CreateCareerStatusScreen},
    {CAREER_STATUS_CAREER_PAGE, CreateCareerStatisticScreen},
    {CAREER_STATUS_REGION_PAGE, CreateCareerRegionScreen},
    {CAREER_STATUS_DVD_PAGE, CreateCareerDVDScreen},
    {CAREER_CAR_LOT_PACKAGE, CreateCareerCarLot},
    {CAREER_CRIB_CAR_SELECT_PACKAGE, CreateCareerCribCarSelect},
};

int GetCareerSponsorAndLotScreenRows(const FEScreenRow **rows)
{
    *rows = kCareerSponsorAndLotScreens;
    return (int)(sizeof(kCareerSponsorAndLotScreens) / sizeof(kCareerSponsorAndLotScreens[0]));
}

void RegisterCareerSponsorAndLotScreens()
{
    static bool registered = false;
    if (registered)
        return;
    const FEScreenRow *rows = nullptr;
    const int count = GetCareerSponsorAndLotScreenRows(&rows);
    // The result of the registration is kept as the mark, so a call that failed is tried again
    // next time, while a successful one is not repeated.
    registered = FERegisterScreenRows(rows, count);
}
