#pragma once
// A ride kept by key: the car type's key and the key of the part in every slot instead of
// pointers, with the performance parts and five tuning sets, so that it survives saving and a
// reload of the part database. Tuned and career cars of the garage keep their ride this way.
#include "cars/parts/CarSlots.h"
#include "performance/PerformanceUpgrades.h"
#include "performance/TuningSettings.h"

#include <cstddef>
#include <cstdint>

class RideInfo;

enum
{
    STORED_RIDE_SIZE = 1048,
    STORED_RIDE_TUNING_SETS = 5,
    STORED_RIDE_UPGRADES_SIZE = 148,
};

struct StoredRide
{
    int32_t Valid;                     // 1 once a ride has been stored
    int32_t Word4;
    uint32_t CarTypeKey;               // bStringHash of the car type's name
    uint32_t PartKeys[CAR_SLOT_COUNT]; // 0: empty slot
    PerformanceUpgrades Upgrades;      // as the ride had them
    TuningSettingValues TuningSets[STORED_RIDE_TUNING_SETS];
    uint8_t Padding[3];

    // Writes the ride's car type, parts and performance parts; the valid flag becomes 1.
    void Store(const RideInfo &ride);
    // Rebuilds a ride for player 0 or 1: stock parts, then every stored slot (a stored 0 or a key
    // that is not found empties the slot), the performance parts, and a performance update. An
    // unknown car type key gives a ride of no car type.
    void Restore(int player, RideInfo *ride) const;
    // No performance parts, the five tuning sets neutral, not valid.
    void Clear();
    // Resets the five tuning sets to neutral.
    void ResetTuningSets();
    // The car type index of the stored key; -1 when no car type has it.
    int GetCarTypeIndex() const;
};
static_assert(sizeof(PerformanceUpgrades) == STORED_RIDE_UPGRADES_SIZE, "upgrade block of a stored ride");
static_assert(sizeof(StoredRide) == STORED_RIDE_SIZE, "stored ride");
static_assert(offsetof(StoredRide, PartKeys) == 12, "stored ride");
static_assert(offsetof(StoredRide, Upgrades) == 692, "stored ride");
static_assert(offsetof(StoredRide, TuningSets) == 840, "stored ride");
