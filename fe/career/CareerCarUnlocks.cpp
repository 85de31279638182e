/*
 * Decides which cars and parts a player may use, from career events, unlock codes, owned parts and
 * the lists of demo cars. IsCarUnlockedForPlayer combines the tests for the race modes in its
 * flags, and BuildUnlockedCarTypeList applies the event test to whole car types. The default is
 * open: a car without an unlock record, or whose event is not in the database, counts as unlocked.
 */
#include "fe/career/CareerCarUnlocks.h"

#include "cars/parts/CarTypeInfo.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerLookups.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/PartUnlockTests.h"
#include "feng/FEDatabase.h"
#include "feng/screens/FEScreenLinks.h"

// The car types the quick-race list offers: territory 0, then every other territory.
static const int sDemoCarTypes[2][TERRITORY_DEMO_CAR_TYPES] = {{0, 1, 2, 5, 10, 25, 28, 22},
                                                               {0, 1, 2, 7, 10, 25, 28, 22}};

// The reward code that unlocks car types 21 and 27 as a whole.
static const int REWARD_CAR_TYPES = 3;

static int CurrentTerritory()
{
    return gFEScreenLinks.Territory != nullptr ? gFEScreenLinks.Territory() : 0;
}

// Only players 0 and 1 have a profile; any other number gives null instead of reading past the
// array.
static const PlayerGarage *GarageOf(int player)
{
    return player == 0 || player == 1 ? &TheFEDatabase.Profiles[player].Garage : nullptr;
}

bool IsTerritoryDemoCar(uint32_t carKey, int player)
{
    const PlayerGarage *garage = GarageOf(player);
    const GarageCar *car = garage != nullptr ? garage->FindCar(carKey) : nullptr;
    if (car == nullptr || !garage->IsKeyInCarList(carKey))
        return false;
    const int type = car->GetCarTypeIndex();
    // The two lists differ only in their fourth entry: type 5 in territory 0, type 7 elsewhere.
    const int *demo = sDemoCarTypes[CurrentTerritory() == 0 ? 0 : 1];
    for (int i = 0; i < TERRITORY_DEMO_CAR_TYPES; i++)
    {
        if (demo[i] == type)
            return true;
    }
    return false;
}

// Whether the career event of an unlock record in the current territory lets its car type
// through: with no record, or an event the database does not hold, it does.
static bool IsUnlockEventDone(const CarUnlockRecord *record)
{
    if (record == nullptr)
        return true;
    // A record holds one event key for territory 0 and one for all others, so the same car can be
    // open in one territory and locked in another.
    const uint32_t eventKey = record->EventKeys[CurrentTerritory() == 0 ? 0 : 1];
    if (gCareerLookups.FindEventRecord(eventKey) == nullptr)
        return true;
    return TheCareerSaveData.TestEventEntry(eventKey);
}

// The order of the tests matters. A preset car is decided by its own code alone and never reaches
// the event test. A key that is not in the car list, or has no car, passes. The first profile's
// garage is used whichever player is asked about.
bool IsCarUnlockedByCareer(int, uint32_t carKey)
{
    const PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    if (carKey != 0 && garage.HasPresetCar(carKey))
        return gCareerLookups.IsCodeUnlocked(UNLOCK_CODE_CAR, (int)carKey);
    if (!garage.IsKeyInCarList(carKey))
        return true;
    const GarageCar *car = garage.FindCar(carKey);
    if (car == nullptr)
        return true;
    const int type = car->GetCarTypeIndex();
    // The reward opens these two types without their event; if it has not been won, the event test
    // below can still open them.
    if ((type == 21 || type == 27) && gCareerLookups.IsCodeUnlocked(UNLOCK_CODE_REWARD, REWARD_CAR_TYPES))
        return true;
    return IsUnlockEventDone(FindCarUnlock(car->GetCarTypeKey()));
}

// A key that is not listed as unlockable needs no car and passes at once. Otherwise a career car
// in the garage must have it among its purchases.
bool IsKeyCarriedByGarageCar(int, uint32_t key)
{
    if (!gCareerLookups.IsKeyListedAsUnlockable(key))
        return true;
    const PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    // Limits the stored count to the array's size, so a larger number cannot run the loop past the
    // last record.
    const int cars = garage.NumCareerCars < GARAGE_CAREER_CARS ? garage.NumCareerCars : GARAGE_CAREER_CARS;
    for (int c = 0; c < cars; c++)
    {
        const GarageCarRecord &car = garage.CareerCars[c];
        if ((car.Status & GARAGE_CAR_STATUS_CAREER) == 0 || car.State == 0)
            continue;
        // A zero entry ends the purchases early; a full list has none, so the size is tested as
        // well.
        for (int i = 0; i < PURCHASE_LIST_SIZE && car.Purchases.PurchaseList[i] != 0; i++)
        {
            if ((uint32_t)car.Purchases.PurchaseList[i] == key)
                return true;
        }
    }
    return false;
}

bool IsPartKeyUnlockedByGarage(int flags, uint32_t key)
{
    if (gUnlockAllSwitch != 0)
        return true;
    // Flags without one of these three modes give false, even for a key that is not unlockable.
    const bool groups = (flags & (RACE_MODE_OFFLINE | RACE_MODE_CAREER | RACE_MODE_ONLINE)) != 0;
    return groups && IsKeyCarriedByGarageCar(flags, key);
}

// With several modes in the flags, one that lets the car through is enough. Career mode alone
// ignores demo cars, and online mode looks for them in player 0's garage whatever player was
// passed.
bool IsCarUnlockedForPlayer(int flags, uint32_t carKey, int player)
{
    if (gUnlockAllSwitch != 0)
        return true;
    bool unlocked = false;
    if ((flags & RACE_MODE_OFFLINE) != 0)
        unlocked = IsCarUnlockedByCareer(flags, carKey) || IsTerritoryDemoCar(carKey, player);
    if ((flags & RACE_MODE_CAREER) != 0)
        unlocked = unlocked || IsCarUnlockedByCareer(flags, carKey);
    if ((flags & RACE_MODE_ONLINE) != 0)
        unlocked = unlocked || IsCarUnlockedByCareer(flags, carKey) || IsTerritoryDemoCar(carKey, 0);
    return unlocked;
}

// Adds to the types already in the list: with a Count of 5 the new ones start at entry 5. A Count
// out of range is treated as an empty list.
void BuildUnlockedCarTypeList(CarTypeIndexList *list)
{
    if (list == nullptr)
        return;
    if (list->Count < 0 || list->Count > CAREER_CAR_TYPES)
        list->Count = 0;
    bool unlocked[CAREER_CAR_TYPES];
    // Types start as unlocked and records can only lock them, so a type without a record is
    // listed, and one unfinished event among several records for a type is enough to lock it.
    for (bool &flag : unlocked)
        flag = true;
    int count = 0;
    const CarUnlockRecord *records =
        (const CarUnlockRecord *)CareerDatabase::GetTable(BCHUNK_CAREER_CAR_UNLOCKS, &count);
    for (int i = 0; i < count; i++)
    {
        const CarTypeInfo *type = GetCarTypeInfo(records[i].CarTypeKey);
        if (type != nullptr && !IsUnlockEventDone(&records[i]) && type->Index >= 0 &&
            type->Index < CAREER_CAR_TYPES)
            unlocked[type->Index] = false;
    }
    // The second limit is needed because entries already present take up room, so the array could
    // fill before all types are visited.
    for (int t = 0; t < CAREER_CAR_TYPES && list->Count < CAREER_CAR_TYPES; t++)
    {
        if (unlocked[t])
            list->Types[list->Count++] = (int8_t)t;
    }
}
