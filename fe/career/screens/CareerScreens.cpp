/*
 * Gathers the career's screen registrations in one call, with a table tying package names to the
 * functions that create their screens.
 */
#include "fe/career/screens/CareerScreens.h"

#include "fe/career/screens/CareerWorldMapScreen.h"
#include "fe/career/screens/CribScreen.h"
#include "fe/career/screens/MagazineCoverScreens.h"
#include "fe/career/screens/StartCareerScreen.h"
#include "feng/screens/ScreenFactory.h"

static const FEScreenRow kCareerScreens[] = {
    {CRIB_PACKAGE, CreateCareerCrib},
    {START_CAREER_PACKAGE, CreateStartCareer},
    {WORLD_MAP_PACKAGE, CreateCribWorldMap},
};

void RegisterCareerScreens()
{
    InstallStartCareerMovieLinks();
    RegisterMagazineCoverScreens();
    static bool registered = false;
    if (registered)
        return;
    // The flag takes the registration's result, so a failed attempt is tried again on the next
    // call.
    registered = FERegisterScreenRows(kCareerScreens, (int)(sizeof(kCareerScreens) / sizeof(kCareerScreens[0])));
}
