/*
 * Turns a ride into keys and back: Store keeps the hash of the car type's name and each part's
 * key, and Restore looks them up in the part database as it is then. The tuning sets take no part
 * in either.
 */
#include "cars/garage/StoredRide.h"

#include "base/StringHash.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/RideInfo.h"

#include <cstring>

void StoredRide::Store(const RideInfo &ride)
{
    const CarTypeInfo *carType = ride.GetCarTypeInfo();
    char name[sizeof(carType->Name) + 1] = {};
    if (carType != nullptr)
        carType->GetName(name, sizeof(name));
    CarTypeKey = bStringHash(name);
    for (int slot = 0; slot < CAR_SLOT_COUNT; slot++)
    {
        const CarPart *part = ride.GetPart(slot);
        PartKeys[slot] = part != nullptr ? part->GetKey() : 0;
    }
    Upgrades = ride.GetUpgrades();
    Valid = 1;
}

int StoredRide::GetCarTypeIndex() const
{
    const CarTypeInfo *carType = GetCarTypeInfo(CarTypeKey);
    return carType != nullptr ? carType->Index : -1;
}

void StoredRide::Restore(int player, RideInfo *ride) const
{
    const int carType = GetCarTypeIndex();
    ride->Init(carType, 1, 0, 0);
    ride->SetDummySkin(player == 1 ? 2 : 1);
    ride->SetStockParts(false);
    // Empty slots are set too: the null part removes the stock part that SetStockParts put there.
    for (int slot = 0; slot < CAR_SLOT_COUNT; slot++)
    {
        const CarPart *part = nullptr;
        if (PartKeys[slot] != 0 && carType >= 0)
            part = TheCarPartDatabase.FindPart(carType, slot, PartKeys[slot], nullptr, -1);
        ride->SetPart(slot, part);
    }
    ride->GetUpgrades() = Upgrades;
    ride->UpdatePerformance(false, 1, 1, 1);
}

void StoredRide::ResetTuningSets()
{
    for (TuningSettingValues &set : TuningSets)
        set.Reset();
}

// The car type key and part keys stay, and Restore does not look at Valid, so callers must test it
// themselves.
void StoredRide::Clear()
{
    memset(Upgrades.Level, 0, sizeof(Upgrades.Level));
    memset(Upgrades.FixedFlags, 0, sizeof(Upgrades.FixedFlags));
    memset(Upgrades.Installed, 0, sizeof(Upgrades.Installed));
    ResetTuningSets();
    Valid = 0;
}
