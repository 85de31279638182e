#pragma once
// The cars of a player's garage behind one small interface: stock cars of a car type, cars built
// from a preset ride, tuned cars and career cars. Each can build a RideInfo for a player. Tuned
// and career cars keep their ride as a StoredRide; career cars also keep what was bought for them.
#include "cars/garage/PurchaseRecord.h"
#include "cars/garage/StoredRide.h"

#include <cstdint>

class RideInfo;
struct CarPart;

enum
{
    GARAGE_CAR_STATE_CREATED = 1, // state word 4 of a new tuned or career car
    GARAGE_CAR_STATUS_TUNED = 2,  // status word (word 5) of tuned cars
    GARAGE_CAR_STATUS_CAREER = 4, // status word of the career slots before their first car
    GARAGE_CAR_STATUS_EXTRA = 16, // status word of the extra cars
};

class GarageCar
{
  public:
    GarageCar() : Word1(0), Key(0), PerformanceIndex(0.0f), State(0), Status(0) {}
    virtual ~GarageCar() {}
    // Index of the car's type in the car-type table; -1 when unknown.
    virtual int GetCarTypeIndex() const = 0;
    virtual uint32_t GetCarTypeKey() const = 0;
    // Fills a ride for player 0 or 1 with the given tuning set (0..4; others use set 0).
    virtual const CarPart *BuildRide(int player, RideInfo *ride, int tuningSet) = 0;
    // The car's stored ride; null for the kinds that keep none (stock and preset cars).
    virtual StoredRide *GetStoredRide() { return nullptr; }

    // The five header words; the key is the car's identity (0: a free record).
    int32_t Word1;
    uint32_t Key;
    float PerformanceIndex; // cached by stock cars
    int32_t State;
    int32_t Status;
};

// A stock car of one car type.
class StockCarEntry : public GarageCar
{
  public:
    StockCarEntry() : CarTypeIndex(-1) {}
    int GetCarTypeIndex() const override { return CarTypeIndex; }
    // The key word of the car type's record; -1 (as a key) when the index names no car type.
    uint32_t GetCarTypeKey() const override;
    // A stock ride of the type; the performance index is cached; returns the base paint.
    const CarPart *BuildRide(int player, RideInfo *ride, int tuningSet) override;

    int32_t CarTypeIndex;
};

// A car built from a preset ride (the sponsor cars).
class PresetCarEntry : public GarageCar
{
  public:
    PresetCarEntry() : PresetKey(0) {}
    int GetCarTypeIndex() const override;
    // bStringHash of the preset's car type name; -1 when the preset is unknown.
    uint32_t GetCarTypeKey() const override;
    const CarPart *BuildRide(int player, RideInfo *ride, int tuningSet) override;

    uint32_t PresetKey;
};

// A tuned car: a stored ride and one more word.
class TunedCarRecord : public GarageCar
{
  public:
    TunedCarRecord();
    int GetCarTypeIndex() const override { return Ride.GetCarTypeIndex(); }
    uint32_t GetCarTypeKey() const override { return Ride.CarTypeKey; }
    // Restores the stored ride, takes the chosen tuning set and updates the performance.
    const CarPart *BuildRide(int player, RideInfo *ride, int tuningSet) override;
    StoredRide *GetStoredRide() override { return &Ride; }

    // Header words and the trailing word 0, the stored ride cleared.
    void Reset();
    // Makes the record a new car of a stock entry's car type keyed `key`: stock parts, the
    // performance index of that ride, neutral tuning sets. A null entry gives no car type.
    void InitFromCarType(uint32_t key, const StockCarEntry *stock);

    StoredRide Ride;
    int32_t TrailingWord;
};

// A career car: what a tuned car keeps, what was bought for it, and two bytes.
class GarageCarRecord : public TunedCarRecord
{
  public:
    GarageCarRecord();
    // Makes a career car of a preset ride: its parts and a neutral tuning.
    void InitFromPreset(uint32_t key, uint32_t presetKey);
    void MarkPartOwned(int slot, const CarPart *part) { Purchases.MarkPartOwned(GetCarTypeIndex(), slot, part); }
    bool IsPartOwned(int slot, const CarPart *part) const
    {
        return Purchases.IsPartOwned(GetCarTypeIndex(), slot, part);
    }

    PurchaseRecord Purchases;
    uint8_t TrailingBytes[2];
};

// One of the six extra cars: a tuned car and a value from the career's extra-car table.
class ExtraCarRecord : public TunedCarRecord
{
  public:
    ExtraCarRecord() : Value(0) {}
    int32_t Value;
};
