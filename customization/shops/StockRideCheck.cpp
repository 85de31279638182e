/*
 * Compares a visited car with the stock car of its type and decides which of them becomes the
 * player's race car. Both are built into temporary rides from the memory pool, compared by tuning
 * and then slot by slot, and destroyed again. The session supplies the car, the player and the
 * flag saying the car came from the car list. The garage display uses the same kind of temporary
 * ride.
 */
#include "customization/shops/StockRideCheck.h"

#include "base/MemoryPool.h"
#include "cars/garage/GarageCar.h"
#include "cars/garage/PlayerGarage.h"
#include "cars/ride/RideInfo.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/CustomizationLinks.h"
#include "feng/FEDatabase.h"
#include "performance/TuningRecordCompare.h"

#include <cstring>
#include <new>

enum
{
    RELEASED_CAR_STATUS = 2,
};

// A ride of its own for a check, from the pools under the given name; null when refused.
static RideInfo *NewRide(const char *name)
{
    void *memory = bMallocTagged(sizeof(RideInfo), name, __LINE__, 0);
    return memory != nullptr ? new (memory) RideInfo() : nullptr;
}

static void DeleteRide(RideInfo *ride)
{
    if (ride == nullptr)
        return;
    // The ride was built by placement new in pool memory, so its destructor is called by hand
    // before the block is freed; a plain delete would not match.
    ride->~RideInfo();
    bFree(ride);
}

bool RidesDiffer(RideInfo *a, RideInfo *b)
{
    const TuningRecord &ta = a->GetPerformance().GetTuning(true);
    const TuningRecord &tb = b->GetPerformance().GetTuning(true);
    if (RideRecordsEqual(ta, tb) == 0)
        return true;
    for (int slot = 0; slot < CAR_SLOT_COUNT; slot++)
    {
        // Parts are compared by address, so two slots match when both hold the same part or both
        // are empty.
        if (a->GetPart(slot) != b->GetPart(slot))
            return true;
    }
    return false;
}

bool ReleaseIfStock(ShopSession *context)
{
    if (context->fromCarList == 0)
        return true;
    const int player = context->playerIndex == 1 ? 1 : 0;
    GarageCar *car = context->garageCar;
    PlayerGarage &garage = TheFEDatabase.Profiles[player].Garage;
    StockCarEntry *stock = car != nullptr ? garage.FindStockCarByType(car->GetCarTypeIndex()) : nullptr;
    // This also answers false, but leaves the car's record and the race car as they were.
    if (stock == nullptr || car->GetStoredRide() == nullptr)
        return false;
    RideInfo *stockRide = NewRide("TestRideInfo");
    RideInfo *carRide = NewRide("TestRideInfo");
    // When either allocation is refused, nothing is compared or changed; the ride that was
    // obtained is still freed below.
    if (stockRide != nullptr && carRide != nullptr)
    {
        stock->BuildRide(player, stockRide, 0);
        car->BuildRide(player, carRide, 0);
        if (!RidesDiffer(stockRide, carRide))
        {
            // Only tuned and career cars keep a stored ride.
            TunedCarRecord *record = static_cast<TunedCarRecord *>(car);
            record->Word1 = 0;
            record->Key = 0;
            record->PerformanceIndex = 0.0f;
            record->State = 0;
            record->Status = RELEASED_CAR_STATUS;
            memset((void *)&record->Ride, 0, sizeof(record->Ride));
            record->TrailingWord = 0;
            // The record's own key is 0 by now, so the stock entry's key is the one to hand over.
            gCustomizationLinks.SetRaceOptionsCar(player, stock->Key);
        }
        else
            gCustomizationLinks.SetRaceOptionsCar(player, car->Key); // the changed car is kept as tuned
    }
    DeleteRide(stockRide);
    DeleteRide(carRide);
    return false;
}

void ShowRaceCarInGarage()
{
    RideInfo *ride = NewRide("TestRideInfo");
    if (ride == nullptr)
        return;
    // The ride starts blank, so when the key is 0 or finds no car, a blank ride is what gets
    // shown.
    ride->Init(-1, 0, 0, 0);
    const uint32_t key = gCustomizationLinks.GetRaceOptionsCar(0);
    GarageCar *car = key != 0 ? TheFEDatabase.Profiles[0].Garage.FindCar(key) : nullptr;
    if (car != nullptr)
        car->BuildRide(0, ride, 0);
    gCustomizationLinks.SetGarageCar(ride, 2, 0);
    gCustomizationLinks.EnsureGarageLoaded();
    DeleteRide(ride);
}
