/*
 * Keeps one profile's cars in five fixed arrays and finds, creates, lists and copies them. A car
 * is known by its key, mostly the hash of a formatted name, and key 0 marks a free tuned record.
 * Searches for one kind of car walk that kind's array, while FindCar and GetNextCar use the table
 * of pointers that LinkCars fills. Those pointers must lead into the same object's arrays, so
 * construction, assignment and both resets end by linking. The stock list has to be filled before
 * tuned or extra cars are made, because both look up stock entries by key.
 */
#include "cars/garage/PlayerGarage.h"

#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/garage/GarageLinks.h"
#include "cars/garage/GarageLists.h"
#include "performance/PerformancePackage.h"

PlayerGarage::PlayerGarage() : NumStockCars(0), NumCareerCars(0), NumExtraCars(0), NumPresetCars(0)
{
    LinkCars();
}

// The assignment sets each array, each count and the pointer table, so nothing needs a value
// beforehand. A member added to the class must be added there too.
PlayerGarage::PlayerGarage(const PlayerGarage &other)
{
    *this = other;
}

PlayerGarage &PlayerGarage::operator=(const PlayerGarage &other)
{
    if (this == &other)
        return *this;
    for (int i = 0; i < GARAGE_STOCK_CARS; i++)
        StockCars[i] = other.StockCars[i];
    NumStockCars = other.NumStockCars;
    for (int i = 0; i < GARAGE_TUNED_CARS; i++)
        TunedCars[i] = other.TunedCars[i];
    for (int i = 0; i < GARAGE_CAREER_CARS; i++)
        CareerCars[i] = other.CareerCars[i];
    NumCareerCars = other.NumCareerCars;
    for (int i = 0; i < GARAGE_EXTRA_CARS; i++)
        ExtraCars[i] = other.ExtraCars[i];
    NumExtraCars = other.NumExtraCars;
    for (int i = 0; i < GARAGE_PRESET_CARS; i++)
        PresetCars[i] = other.PresetCars[i];
    NumPresetCars = other.NumPresetCars;
    // The table is rebuilt and not copied, because the other garage's pointers lead into its own
    // arrays: changes made through them would hit that garage, and they would dangle once it is
    // gone.
    LinkCars();
    return *this;
}

// The five array sizes must add up to the table size, as n is not checked: 48 + 20 + 5 + 12 + 6 =
// 91. The order decides which car FindCar returns when two share a key, and the order in which
// GetNextCar lists them.
void PlayerGarage::LinkCars()
{
    int n = 0;
    for (StockCarEntry &car : StockCars)
        Cars[n++] = &car;
    for (TunedCarRecord &car : TunedCars)
        Cars[n++] = &car;
    for (GarageCarRecord &car : CareerCars)
        Cars[n++] = &car;
    for (PresetCarEntry &car : PresetCars)
        Cars[n++] = &car;
    for (ExtraCarRecord &car : ExtraCars)
        Cars[n++] = &car;
}

// Neither the counts nor State are looked at, so key 0 finds the first entry whose key is 0 if
// there is one.
GarageCar *PlayerGarage::FindCar(uint32_t key) const
{
    for (GarageCar *car : Cars)
    {
        if (car != nullptr && car->Key == key)
            return car;
    }
    return nullptr;
}

// Tuned cars have no count, so all 20 records are compared, free ones included. A caller has to
// rule out key 0 first, as CreateTunedCar does.
TunedCarRecord *PlayerGarage::FindCarRecord(uint32_t key)
{
    for (TunedCarRecord &car : TunedCars)
    {
        if (car.Key == key)
            return &car;
    }
    return FindCareerSlot(key);
}

GarageCarRecord *PlayerGarage::FindCareerSlot(uint32_t key)
{
    // Slots past the count are not searched, and the second bound keeps the walk inside the array
    // whatever the count holds.
    for (int i = 0; i < NumCareerCars && i < GARAGE_CAREER_CARS; i++)
    {
        if (CareerCars[i].Key == key)
            return &CareerCars[i];
    }
    return nullptr;
}

ExtraCarRecord *PlayerGarage::FindExtraCar(uint32_t key)
{
    for (ExtraCarRecord &car : ExtraCars)
    {
        if (car.Key == key)
            return &car;
    }
    return nullptr;
}

StockCarEntry *PlayerGarage::FindStockCarByKey(uint32_t key)
{
    for (int i = 0; i < NumStockCars && i < GARAGE_STOCK_CARS; i++)
    {
        if (StockCars[i].Key == key)
            return &StockCars[i];
    }
    return nullptr;
}

StockCarEntry *PlayerGarage::FindStockCarByType(int carTypeIndex)
{
    for (int i = 0; i < NumStockCars && i < GARAGE_STOCK_CARS; i++)
    {
        if (StockCars[i].CarTypeIndex == carTypeIndex)
            return &StockCars[i];
    }
    return nullptr;
}

bool PlayerGarage::HasPresetCar(uint32_t key) const
{
    for (const PresetCarEntry &car : PresetCars)
    {
        if (car.Key == key)
            return true;
    }
    return false;
}

bool PlayerGarage::IsKeyInCarList(uint32_t key) const
{
    // The cast only lets this const method reuse the search, which changes nothing.
    return const_cast<PlayerGarage *>(this)->FindStockCarByKey(key) != nullptr;
}

// Key 0 alone makes a record free. ResetLists clears just Key and Status, so a free record can
// still hold an old ride, and whoever takes it must fill it in.
TunedCarRecord *PlayerGarage::FindFreeTunedCar()
{
    for (TunedCarRecord &car : TunedCars)
    {
        if (car.Key == 0)
            return &car;
    }
    return nullptr;
}

void PlayerGarage::InitCareerSlots()
{
    NumCareerCars = 0;
    for (int i = 0; i < GARAGE_CAREER_CARS; i++)
    {
        GarageCarRecord &slot = CareerCars[i];
        slot.Purchases.Clear();
        slot.Key = FEHashFormat("CAREER_SLOT_%d", i);
        slot.Word1 = 0;
        slot.PerformanceIndex = 0.0f;
        slot.State = GARAGE_CAR_STATE_CREATED;
        slot.Status = GARAGE_CAR_STATUS_CAREER;
        slot.TrailingBytes[0] = 1;
        slot.TrailingBytes[1] = 0;
        NumCareerCars++;
    }
    GarageCarRecord &first = CareerCars[0];
    // The slot's own key is passed back in, so the car built from the preset is still found as
    // "CAREER_SLOT_0". The two bytes set afterwards are the reverse of the other slots'; the
    // second one marks the car as owned for HasSUV.
    first.InitFromPreset(first.Key, bStringHash("DEMO_PRESET_1"));
    first.TrailingBytes[0] = 0;
    first.TrailingBytes[1] = 1;
    gGarageLinks.SetCurrentCarKey(first.Key);
}

// The new tuned car keeps the stock-list flag of the car it is made from, so a car tuned from
// the car selects' list is listed there too.
TunedCarRecord *PlayerGarage::CreateTunedCar(uint32_t key)
{
    if (key == 0)
        return nullptr; // free records carry key 0
    TunedCarRecord *source = FindCarRecord(key);
    TunedCarRecord *record = FindFreeTunedCar();
    if (record == nullptr)
        return nullptr;
    // The key follows from the record's position, so two records in use cannot share a number:
    // record 3 is keyed "TUNED_CAR_3", and gets that key again when it is freed and reused.
    const uint32_t newKey = FEHashFormat("TUNED_CAR_%d", (int)(record - TunedCars));
    if (source != nullptr)
    {
        // Only the ride is taken from the source. The header starts afresh, with a performance
        // index of 0, and a career car's purchases stay behind.
        record->Word1 = 0;
        record->Key = newKey;
        record->PerformanceIndex = 0.0f;
        record->State = GARAGE_CAR_STATE_CREATED;
        record->Status = GARAGE_CAR_STATUS_TUNED | (source->Status & GARAGE_CAR_STATUS_STOCK_LIST);
        record->Ride = source->Ride;
        return record;
    }
    const StockCarEntry *stock = FindStockCarByKey(key);
    // Nothing has been written to the record yet, so it stays free when the key names no car.
    if (stock == nullptr)
        return nullptr;
    record->InitFromCarType(newKey, stock);
    // A car tuned from the stock list stays among the cars the car selects list.
    record->Status |= stock->Status & GARAGE_CAR_STATUS_STOCK_LIST;
    return record;
}

void PlayerGarage::InitExtraCars()
{
    for (int i = 0; i < GARAGE_EXTRA_CARS; i++)
    {
        ExtraCarRecord &record = ExtraCars[i];
        uint32_t carKey = 0, recordKey = 0;
        int32_t value = 0;
        if (!gGarageLinks.GetExtraCar(i, &carKey, &recordKey, &value))
        {
            record.Reset();
            record.Value = 0;
            continue;
        }
        record.InitFromCarType(recordKey, FindStockCarByKey(carKey));
        record.Value = value;
        // A plain assignment, so only the extra-car status remains, whatever the initialisation
        // above put there.
        record.Status = GARAGE_CAR_STATUS_EXTRA;
    }
    // Rows without a car are counted too, which keeps entry i matched to row i of the table.
    NumExtraCars = GARAGE_EXTRA_CARS;
}

void PlayerGarage::ResetLists()
{
    StockCarList::Init(this);
    for (TunedCarRecord &car : TunedCars)
    {
        car.Key = 0;
        car.Status = GARAGE_CAR_STATUS_TUNED;
    }
    SponsorList::Init(this);
    LinkCars();
}

void PlayerGarage::Reset(int)
{
    ResetLists();
    // The extra cars come after ResetLists, since InitExtraCars searches the stock list that it
    // fills.
    InitCareerSlots();
    InitExtraCars();
    LinkCars(); // again: the career slots and extra cars join the lists' links
}

bool PlayerGarage::IsPartUnlockedOnCurrentCar(const PerformancePart &entry)
{
    // Only career slots are searched, so the answer is false while the current car is a stock or
    // tuned one.
    const GarageCarRecord *car = FindCareerSlot(gGarageLinks.GetCurrentCarKey());
    return car != nullptr && car->Purchases.IsPerformancePartBought(entry.Id);
}

bool IsCarTypeFlagSet(const GarageCar &entry)
{
    const int index = entry.GetCarTypeIndex();
    // The index can be -1 for a car without a type, so it is tested before the table is read.
    const CarTypeInfo *carType = index >= 0 && index < CAR_TYPE_COUNT ? GetCarTypeInfoByIndex(index) : nullptr;
    return carType != nullptr && ((const uint8_t *)carType)[2186] != 0;
}

GarageCar *PlayerGarage::GetNextCar(uint32_t mask, const GarageCar *after) const
{
    int start = 0;
    // The place of the previous car is searched afresh on each call, so no state is kept between
    // calls. A car at position 47 makes the walk go on at 48; a car from another garage is not
    // found and the walk starts at 0 again.
    for (int i = 0; after != nullptr && i < GARAGE_CAR_POINTERS; i++)
        if (Cars[i] == after)
        {
            start = i + 1;
            break;
        }
    for (int i = start; i < GARAGE_CAR_POINTERS; i++)
    {
        GarageCar *car = Cars[i];
        if (car != nullptr && car->State != 0 && ((uint32_t)car->Status & mask) != 0)
            return car;
    }
    return nullptr;
}

bool PlayerGarage::HasSUV() const
{
    for (const GarageCar *car = GetNextCar(GARAGE_CAR_STATUS_CAREER, nullptr); car != nullptr;
         car = GetNextCar(GARAGE_CAR_STATUS_CAREER, car))
    {
        // Only the career slots keep an owned byte.
        for (const GarageCarRecord &slot : CareerCars)
            if (&slot == car && slot.TrailingBytes[1] != 0 && IsSUVCarType(slot.GetCarTypeKey()))
                return true;
    }
    return false;
}
