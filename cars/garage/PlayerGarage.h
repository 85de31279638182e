#pragma once
// The cars of one player profile: 48 stock cars, 20 tuned cars, 5 career cars, 6 extra cars and
// 12 preset (sponsor) cars, with a table of pointers to all 91 for searches by key. The garage
// is written into the profile blob in a fixed save layout of 39230 bytes.
#include "cars/garage/GarageCar.h"

#include <cstdint>

enum
{
    GARAGE_STOCK_CARS = 48,
    GARAGE_TUNED_CARS = 20,
    GARAGE_CAREER_CARS = 5,
    GARAGE_EXTRA_CARS = 6,
    GARAGE_PRESET_CARS = 12,
    GARAGE_CAR_POINTERS = 91,
    GARAGE_SAVE_SIZE = 39230,
};

struct PerformancePart;

class PlayerGarage
{
  public:
    PlayerGarage();
    PlayerGarage(const PlayerGarage &other);
    PlayerGarage &operator=(const PlayerGarage &other);

    // Refills the stock and sponsor lists, frees the tuned cars, makes the career slots and the
    // extra cars, and relinks.
    void Reset(int argument);
    // The part of the reset that every profile gets: the stock list refilled, the tuned records'
    // headers cleared, the sponsor list refilled and the cars linked; the career slots and extra
    // cars are left as they are.
    void ResetLists();
    // Rebuilds the 91-pointer table: stock, tuned, career, preset, extra cars in that order.
    void LinkCars();

    // The first car of the pointer table with the key; null when none.
    GarageCar *FindCar(uint32_t key) const;
    // A tuned car (searched first) or a counted career car with the key; null when none.
    TunedCarRecord *FindCarRecord(uint32_t key);
    // A counted career car with the key; null when none.
    GarageCarRecord *FindCareerSlot(uint32_t key);
    ExtraCarRecord *FindExtraCar(uint32_t key);
    StockCarEntry *FindStockCarByKey(uint32_t key);
    StockCarEntry *FindStockCarByType(int carTypeIndex);
    bool HasPresetCar(uint32_t key) const;
    // Whether one of the counted stock entries has the key.
    bool IsKeyInCarList(uint32_t key) const;
    TunedCarRecord *FindFreeTunedCar();
    // The next car after `after` in the pointer table (from the first when `after` is null or not
    // in the table) that is in use (its state word set) and whose status word has a bit of the
    // mask; null when none. Empty table entries are skipped.
    GarageCar *GetNextCar(uint32_t mask, const GarageCar *after) const;
    bool HasFreeTunedCar() { return FindFreeTunedCar() != nullptr; }
    // Whether a career car (found with the career status bit) is owned (its second trailing byte
    // set) and of an SUV car type.
    bool HasSUV() const;

    // Empties the career cars and makes the five slots; slot 0 is built from "DEMO_PRESET_1" and
    // becomes the front end's current car.
    void InitCareerSlots();
    // A new tuned car copied from the garage car with the key, or made from the stock entry with
    // the key; keyed by "TUNED_CAR_%d" with its record index. Null when all tuned cars are used
    // or the key names no car.
    TunedCarRecord *CreateTunedCar(uint32_t key);
    // The six extra cars from the career's extra-car table.
    void InitExtraCars();

    // Whether the career car of the front end's current car has bought the performance part.
    bool IsPartUnlockedOnCurrentCar(const PerformancePart &entry);

    // The save layout: Write needs GARAGE_SAVE_SIZE bytes of room and Read that many bytes; both
    // advance the buffer and reduce the remaining count by what they used. Write with too little
    // room writes nothing and returns false. Read refuses (false, garage unchanged) a short
    // buffer and counts above 48, 5 or 6; stock car-type indices outside the table read as -1.
    bool Write(uint8_t **buffer, int *remaining) const;
    bool Read(const uint8_t **buffer, int *remaining);
    // Whether Read would take these bytes: room for the layout and counts within their arrays.
    static bool IsSaveReadable(const uint8_t *buffer, int remaining);

    StockCarEntry StockCars[GARAGE_STOCK_CARS];
    int32_t NumStockCars;
    TunedCarRecord TunedCars[GARAGE_TUNED_CARS];
    GarageCarRecord CareerCars[GARAGE_CAREER_CARS];
    int32_t NumCareerCars;
    ExtraCarRecord ExtraCars[GARAGE_EXTRA_CARS];
    int32_t NumExtraCars;
    PresetCarEntry PresetCars[GARAGE_PRESET_CARS];
    int32_t NumPresetCars;
    GarageCar *Cars[GARAGE_CAR_POINTERS];
};

// True when the garage car's type exists and byte 2186 of its car type record is non-zero.
bool IsCarTypeFlagSet(const GarageCar &entry);
