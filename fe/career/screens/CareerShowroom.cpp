#include "fe/career/screens/CareerShowroom.h"

#include "base/StringHash.h"
#include "cars/ride/RideInfo.h"
#include "fe/garage/GarageMainScreen.h"
#include "feng/FEDatabase.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/PausePort.h"
#include "feng/input/FEPadMap.h"
#include "feng/screens/ScreenFactory.h"

enum
{
    SHOWROOM_SOURCE_CAREER = 2,
};

bool CanShowPackage(const char *package)
{
    const FEScreenRecord *row = FEScreenFindRecord(FEHashUpper(package));
    return FEPackageList::FindByName(package) != nullptr || (row != nullptr && row->Create != nullptr);
}

void ShowCareerCarInShowroom()
{
    RideInfo ride;
    TheFEDatabase.GetPlayerRideInfo(0, &ride, 0);
    SetGarageCar(&ride, SHOWROOM_SOURCE_CAREER, 0);
    if (!FEngIsPackageActive(GARAGE_PACKAGE) && CanShowPackage(GARAGE_PACKAGE))
        FEngPushPackage(GARAGE_PACKAGE, nullptr, 0, nullptr);
}

uint32_t CareerFirstPlayerPortMask()
{
    const uint32_t mask = FEngPortToMask(GetPortOfPlayer(0));
    return mask != 0 ? mask : 1u;
}
