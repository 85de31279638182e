/*
 * Puts the first player's car into the garage showroom and turns that player's pad port into a
 * control mask.
 */
#include "fe/career/screens/CareerShowroom.h"

#include "cars/ride/RideInfo.h"
#include "fe/garage/GarageMainScreen.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/PausePort.h"
#include "feng/input/FEPadMap.h"
#include "feng/screens/MenuScreen.h"

enum
{
    SHOWROOM_SOURCE_CAREER = 2,
};

void ShowCareerCarInShowroom()
{
    RideInfo ride;
    TheFEDatabase.GetPlayerRideInfo(0, &ride, 0);
    SetGarageCar(&ride, SHOWROOM_SOURCE_CAREER, 0);
    // The car is set before this, so it is in place when the package comes up.
    if (!FEngIsPackageActive(GARAGE_PACKAGE) && FECanShowPackage(GARAGE_PACKAGE))
        FEngPushPackage(GARAGE_PACKAGE, nullptr, 0, nullptr);
}

uint32_t CareerFirstPlayerPortMask()
{
    const uint32_t mask = FEngPortToMask(GetPortOfPlayer(0));
    return mask != 0 ? mask : 1u;
}
