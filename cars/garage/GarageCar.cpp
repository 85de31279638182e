/*
 * Turns the different kinds of garage car into a RideInfo. Stock and preset cars build theirs
 * afresh from a table index or a preset key, while tuned and career cars restore a stored ride.
 * New tuned and career records are made by setting up a temporary ride, storing it and then
 * resetting the tuning sets.
 */
#include "cars/garage/GarageCar.h"

#include "base/StringHash.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/parts/PresetRide.h"
#include "cars/ride/RideInfo.h"

#include <cstring>

uint32_t StockCarEntry::GetCarTypeKey() const
{
    // The range check comes before the lookup, so an index of -1 ends as the key 0xFFFFFFFF.
    const CarTypeInfo *carType =
        CarTypeIndex >= 0 && CarTypeIndex < CAR_TYPE_COUNT ? GetCarTypeInfoByIndex(CarTypeIndex) : nullptr;
    return carType != nullptr ? carType->Key : 0xFFFFFFFFu;
}

const CarPart *StockCarEntry::BuildRide(int player, RideInfo *ride, int)
{
    // The key serves as the validity test: an index without a car type record becomes -1.
    const int carType = GetCarTypeKey() != 0xFFFFFFFFu ? CarTypeIndex : -1;
    ride->Init(carType, 1, 0, 0);
    // Dummy skins count from 1, so player 0 gets skin 1 and player 1 gets skin 2.
    ride->SetDummySkin(player + 1);
    ride->SetStockParts(player != 0);
    // Read only once the stock parts are on, since the index is meant to describe that ride.
    PerformanceIndex = ride->GetPerformance().GetPerformanceIndex(false, -1.0f);
    return ride->GetPart(CARSLOT_BASE_PAINT);
}

// The car type of a preset's car type name; null when the preset or its car type is unknown.
static const CarTypeInfo *GetPresetCarType(uint32_t presetKey)
{
    const PresetRide *preset = FindPresetRide(presetKey);
    if (preset == nullptr)
        return nullptr;
    // One byte longer than the field and zeroed, so the name is terminated even when it fills the
    // whole field.
    char name[sizeof(preset->CarTypeName) + 1] = {};
    memcpy(name, preset->CarTypeName, sizeof(preset->CarTypeName));
    return GetCarTypeInfo(FEHashUpper(name));
}

int PresetCarEntry::GetCarTypeIndex() const
{
    const CarTypeInfo *carType = GetPresetCarType(PresetKey);
    return carType != nullptr ? carType->Index : -1;
}

// Hashes the name without looking up the car type, so a known preset can have a key here while
// GetCarTypeIndex answers -1.
uint32_t PresetCarEntry::GetCarTypeKey() const
{
    const PresetRide *preset = FindPresetRide(PresetKey);
    if (preset == nullptr)
        return 0xFFFFFFFFu;
    char name[sizeof(preset->CarTypeName) + 1] = {};
    memcpy(name, preset->CarTypeName, sizeof(preset->CarTypeName));
    return bStringHash(name);
}

const CarPart *PresetCarEntry::BuildRide(int player, RideInfo *ride, int)
{
    ride->ApplyPresetRide(PresetKey);
    ride->SetDummySkin(player + 1);
    return nullptr;
}

TunedCarRecord::TunedCarRecord()
{
    Reset();
}

// Key 0 marks the record as free again. The constructor relies on this to give the ride and the
// trailing word their first values.
void TunedCarRecord::Reset()
{
    Word1 = 0;
    Key = 0;
    PerformanceIndex = 0.0f;
    State = 0;
    Status = 0;
    Ride.Word4 = 0;
    Ride.CarTypeKey = 0;
    memset(Ride.PartKeys, 0, sizeof(Ride.PartKeys));
    memset(Ride.Padding, 0, sizeof(Ride.Padding));
    Ride.Clear();
    TrailingWord = 0;
}

const CarPart *TunedCarRecord::BuildRide(int player, RideInfo *ride, int tuningSet)
{
    // Restoring comes first, then the sliders are replaced by the chosen set, and the performance
    // is updated last so that it takes them into account. A set number outside the range, such as
    // -1, falls back to set 0.
    Ride.Restore(player, ride);
    if (tuningSet < 0 || tuningSet >= STORED_RIDE_TUNING_SETS)
        tuningSet = 0;
    ride->GetPerformance().GetTuningSettings().GetSliders() = Ride.TuningSets[tuningSet];
    ride->UpdatePerformance(false, 1, 1, 1);
    return nullptr;
}

// Overwrites the header and the stored ride but leaves TrailingWord as it was.
void TunedCarRecord::InitFromCarType(uint32_t key, const StockCarEntry *stock)
{
    Word1 = 0;
    Key = key;
    PerformanceIndex = 0.0f;
    State = GARAGE_CAR_STATE_CREATED;
    Status = GARAGE_CAR_STATUS_TUNED;
    const int carType = stock != nullptr && stock->GetCarTypeKey() != 0xFFFFFFFFu ? stock->CarTypeIndex : -1;
    RideInfo ride;
    ride.Init(carType, 1, 0, 0);
    ride.SetDummySkin(1);
    ride.SetStockParts(false);
    PerformanceIndex = ride.GetPerformance().GetPerformanceIndex(false, -1.0f);
    Ride.Store(ride);
    // Done after Store, so the record ends with neutral sets whatever the ride held.
    Ride.ResetTuningSets();
}

GarageCarRecord::GarageCarRecord()
{
    Purchases.Clear();
    TrailingBytes[0] = 0;
    TrailingBytes[1] = 0;
}

// Unlike InitFromCarType, this leaves PerformanceIndex at 0. The purchases and trailing bytes are
// not touched either.
void GarageCarRecord::InitFromPreset(uint32_t key, uint32_t presetKey)
{
    Word1 = 0;
    Key = key;
    PerformanceIndex = 0.0f;
    State = GARAGE_CAR_STATE_CREATED;
    Status = GARAGE_CAR_STATUS_TUNED;
    const CarTypeInfo *carType = GetPresetCarType(presetKey);
    RideInfo ride;
    ride.Init(-1, 0, 0, 0);
    ride.Init(carType != nullptr ? carType->Index : -1, 1, 0, 0);
    ride.SetDummySkin(1);
    ride.SetStockParts(false);
    ride.ClearVinyls();
    // The preset goes on last, over stock parts and cleared vinyls; setting the stock parts
    // afterwards would undo its choices.
    ride.ApplyPresetRide(presetKey);
    Ride.Store(ride);
    Ride.ResetTuningSets();
}
