/*
 * Refills a garage's stock and sponsor arrays in place. Both Init functions first blank the whole
 * array and zero its count, then append one entry per accepted table row, using the count as the
 * next free index. An entry's key is the hash of a prefix plus a name, and the garage's searches
 * compare that key.
 */
#include "cars/garage/GarageLists.h"

#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/garage/GarageLinks.h"
#include "cars/garage/PlayerGarage.h"

bool gStockCarListSecondKind = false;

void StockCarList::Init(PlayerGarage *garage)
{
    for (StockCarEntry &entry : garage->StockCars)
    {
        entry.Word1 = 0;
        entry.Key = 0;
        entry.PerformanceIndex = 0.0f;
        // Blank entries keep State 1 but Status 0, so PlayerGarage::GetNextCar, which also wants a
        // mask bit in Status, passes over them.
        entry.State = 1;
        entry.Status = 0;
        entry.CarTypeIndex = -1;
    }
    garage->NumStockCars = 0;
    const int kind = gStockCarListSecondKind ? CAR_TYPE_KIND_WHOLE_SOLID_PACK : 0;
    for (int index = 0; index < CAR_TYPE_COUNT && garage->NumStockCars < GARAGE_STOCK_CARS; index++)
    {
        const CarTypeInfo *carType = GetCarTypeInfoByIndex(index);
        if (carType == nullptr || !carType->HasFile() || (carType->FrontEndFlags & CAR_TYPE_FLAG_STOCK_LIST) == 0 ||
            carType->Kind != kind)
            continue;
        // One byte more than the name field, so a name that fills the field still has room for its
        // terminator.
        char name[sizeof(carType->Name) + 1];
        carType->GetName(name, sizeof(name));
        StockCarEntry &entry = garage->StockCars[garage->NumStockCars++];
        entry.Key = FEHashFormat("STOCK_%s", name);
        entry.State = 1;
        // Listed by the car selects: a stock car is what a player customises into a tuned car.
        entry.Status = 1 | GARAGE_CAR_STATUS_STOCK_LIST;
        entry.CarTypeIndex = index;
    }
}

void SponsorList::Init(PlayerGarage *garage)
{
    for (PresetCarEntry &entry : garage->PresetCars)
    {
        entry.Word1 = 0;
        entry.Key = 0;
        entry.PerformanceIndex = 0.0f;
        // Here State 0 is what hides a blank entry from GetNextCar, since its Status already has
        // the stock-list bit.
        entry.State = 0;
        entry.Status = GARAGE_CAR_STATUS_STOCK_LIST;
        entry.PresetKey = 0;
    }
    garage->NumPresetCars = 0;
    for (int i = 0; i < GARAGE_SPONSOR_TABLE_SIZE; i++)
    {
        const char *name = gGarageLinks.GetSponsorName(i);
        // A row without a name leaves no gap: if row 1 has none, row 2 goes into entry 1.
        if (name == nullptr)
            continue;
        PresetCarEntry &entry = garage->PresetCars[garage->NumPresetCars++];
        entry.PresetKey = bStringHash(name);
        entry.Key = FEHashFormat("SPONSOR_%s", name);
        entry.State = 1;
        entry.Status = GARAGE_CAR_STATUS_STOCK_LIST;
    }
}
