/*
 * Matches the room's race kind against the first header word of the extra cars in the first
 * profile's garage, builds the ride of the first match, stores its key in selection slot 0 and
 * hands the ride to the garage display.
 */
#include "fe/shell/OnlineCarChoice.h"

#include "cars/garage/GarageCar.h"
#include "cars/ride/RideInfo.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEDatabase.h"
#include "feng/GarageSelection.h"

namespace
{
enum
{
    kPointsRace = 8,
    kGarageDisplayChosen = 1,
};
} // namespace

GarageCar *SelectOnlineCarForRaceKind()
{
    const UserRecord &room = TheFEDatabase.User;
    // Race kind 8 and unranked rooms return before the garage is read.
    if (room.OnlineRaceKind == kPointsRace || room.Ranked == 0)
        return nullptr;
    const PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    // The extra cars carry the race kind they were made for in their first header word.
    for (GarageCar *car = garage.GetNextCar(GARAGE_CAR_STATUS_EXTRA, nullptr); car != nullptr;
         car = garage.GetNextCar(GARAGE_CAR_STATUS_EXTRA, car))
    {
        if (car->Word1 != room.OnlineRaceKind)
            continue;
        RideInfo ride;
        car->BuildRide(0, &ride, 0);
        GarageSelection::SetSlot(car->Key, 0);
        gShellScreenLinks.ShowGarageCar(ride, kGarageDisplayChosen);
        return car;
    }
    return nullptr;
}
