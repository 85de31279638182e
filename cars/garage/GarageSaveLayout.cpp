// The garage's save layout in the profile blob (39230 bytes, little-endian words):
//
//   0      48 stock entries of 24 bytes: header words 1..5 and the car type index
//   1152   number of stock entries
//   1156   20 tuned cars of 1072 bytes: header words, stored ride (1048), trailing word
//   22596  5 career cars of 2034 bytes: header words, stored ride, trailing word, the two bytes
//          after the purchase record, the purchase record in its saved order (960)
//   32766  number of career cars
//   32770  6 extra cars of 1076 bytes: header words, stored ride, trailing word, extra word
//   39226  number of extra cars
//
// The interface pointers, the preset entries and the pointer table are not saved.
#include "cars/garage/PlayerGarage.h"

#include "cars/parts/CarTypeInfo.h"
#include "cars/garage/SaveBytes.h"

// IsSaveReadable uses the three count offsets to look into a blob before anything is decoded.
// Write and Read do not use these numbers, they walk the fields in sequence, so a field added
// there has to be matched here and in GARAGE_SAVE_SIZE.
enum : int
{
    SAVE_STOCK_ENTRY = 24,
    SAVE_STOCK_COUNT = 1152,
    SAVE_TUNED = 1156,
    SAVE_TUNED_ENTRY = 1072,
    SAVE_CAREER = 22596,
    SAVE_CAREER_ENTRY = 2034,
    SAVE_CAREER_COUNT = 32766,
    SAVE_EXTRA = 32770,
    SAVE_EXTRA_ENTRY = 1076,
    SAVE_EXTRA_COUNT = 39226,
};
static_assert(SAVE_TUNED == SAVE_STOCK_COUNT + 4, "save layout");
// Each section starts where the previous one ends: 1156 + 20 * 1072 = 22596, then 22596 + 5 * 2034
// = 32766 for the career count. Changing an array size breaks the build here instead of shifting
// the saved data.
static_assert(SAVE_CAREER == SAVE_TUNED + (int)GARAGE_TUNED_CARS * (int)SAVE_TUNED_ENTRY, "save layout");
static_assert(SAVE_CAREER_COUNT == SAVE_CAREER + (int)GARAGE_CAREER_CARS * (int)SAVE_CAREER_ENTRY, "save layout");
static_assert(SAVE_EXTRA_COUNT == SAVE_EXTRA + (int)GARAGE_EXTRA_CARS * (int)SAVE_EXTRA_ENTRY, "save layout");
static_assert((int)GARAGE_SAVE_SIZE == SAVE_EXTRA_COUNT + 4, "save layout");

// Five words, 20 bytes, at the start of each saved car. The order must stay the same as in
// ReadHeader.
static void WriteHeader(SaveWriter &w, const GarageCar &car)
{
    w.Word((uint32_t)car.Word1);
    w.Word(car.Key);
    w.Float(car.PerformanceIndex);
    w.Word((uint32_t)car.State);
    w.Word((uint32_t)car.Status);
}

static void ReadHeader(SaveReader &r, GarageCar &car)
{
    car.Word1 = (int32_t)r.Word();
    car.Key = r.Word();
    car.PerformanceIndex = r.Float();
    car.State = (int32_t)r.Word();
    car.Status = (int32_t)r.Word();
}

// The fields are written one by one, so the saved form does not depend on how the compiler lays
// out StoredRide. ReadStoredRide must take them in exactly this order, and the total must stay
// 1048 bytes.
static void WriteStoredRide(SaveWriter &w, const StoredRide &ride)
{
    w.Word((uint32_t)ride.Valid);
    w.Word((uint32_t)ride.Word4);
    w.Word(ride.CarTypeKey);
    w.Words(ride.PartKeys, CAR_SLOT_COUNT);
    for (float level : ride.Upgrades.Level)
        w.Float(level);
    w.Words((const uint32_t *)ride.Upgrades.FixedFlags, NUM_PERFORMANCE_CATEGORIES);
    w.Bytes(ride.Upgrades.Installed, NUM_PERFORMANCE_PARTS);
    for (const TuningSettingValues &set : ride.TuningSets)
        w.Bytes(set.Values, TUNING_SETTING_VALUE_COUNT);
    // The padding is saved too, so a ride that is read and written again gives the same bytes.
    w.Bytes(ride.Padding, sizeof(ride.Padding));
}

static void ReadStoredRide(SaveReader &r, StoredRide &ride)
{
    ride.Valid = (int32_t)r.Word();
    ride.Word4 = (int32_t)r.Word();
    ride.CarTypeKey = r.Word();
    r.Words(ride.PartKeys, CAR_SLOT_COUNT);
    for (float &level : ride.Upgrades.Level)
        level = r.Float();
    r.Words((uint32_t *)ride.Upgrades.FixedFlags, NUM_PERFORMANCE_CATEGORIES);
    r.Bytes(ride.Upgrades.Installed, NUM_PERFORMANCE_PARTS);
    for (TuningSettingValues &set : ride.TuningSets)
        r.Bytes(set.Values, TUNING_SETTING_VALUE_COUNT);
    r.Bytes(ride.Padding, sizeof(ride.Padding));
}

bool PlayerGarage::Write(uint8_t **buffer, int *remaining) const
{
    // The only check for room: the writer below gets just a start pointer and cannot know where
    // the buffer ends.
    if (*remaining < GARAGE_SAVE_SIZE)
        return false;
    SaveWriter w(*buffer);
    // All 48 entries are written, whatever NumStockCars says, as are all entries of the arrays
    // below. This keeps each section at a fixed offset.
    for (const StockCarEntry &car : StockCars)
    {
        WriteHeader(w, car);
        w.Word((uint32_t)car.CarTypeIndex);
    }
    w.Word((uint32_t)NumStockCars);
    for (const TunedCarRecord &car : TunedCars)
    {
        WriteHeader(w, car);
        WriteStoredRide(w, car.Ride);
        w.Word((uint32_t)car.TrailingWord);
    }
    for (const GarageCarRecord &car : CareerCars)
    {
        WriteHeader(w, car);
        WriteStoredRide(w, car.Ride);
        w.Word((uint32_t)car.TrailingWord);
        w.Byte(car.TrailingBytes[0]);
        w.Byte(car.TrailingBytes[1]);
        // The purchase record writes at the raw position and does not move the writer, so the next
        // line has to step over its bytes.
        car.Purchases.Write(w.At);
        w.At += PURCHASE_RECORD_SIZE;
    }
    w.Word((uint32_t)NumCareerCars);
    for (const ExtraCarRecord &car : ExtraCars)
    {
        WriteHeader(w, car);
        WriteStoredRide(w, car.Ride);
        w.Word((uint32_t)car.TrailingWord);
        w.Word((uint32_t)car.Value);
    }
    w.Word((uint32_t)NumExtraCars);
    *buffer += GARAGE_SAVE_SIZE;
    *remaining -= GARAGE_SAVE_SIZE;
    return true;
}

bool PlayerGarage::IsSaveReadable(const uint8_t *in, int remaining)
{
    if (in == nullptr || remaining < GARAGE_SAVE_SIZE)
        return false;
    // The counts are compared as signed numbers, so a stored 0xFFFFFFFF becomes -1 and is refused
    // by the test for at least 0.
    const int32_t stockCount = (int32_t)ReadSaveWord(in + SAVE_STOCK_COUNT);
    const int32_t careerCount = (int32_t)ReadSaveWord(in + SAVE_CAREER_COUNT);
    const int32_t extraCount = (int32_t)ReadSaveWord(in + SAVE_EXTRA_COUNT);
    return stockCount >= 0 && stockCount <= GARAGE_STOCK_CARS && careerCount >= 0 &&
           careerCount <= GARAGE_CAREER_CARS && extraCount >= 0 && extraCount <= GARAGE_EXTRA_CARS;
}

bool PlayerGarage::Read(const uint8_t **buffer, int *remaining)
{
    // Everything that can be refused is tested before the first field is stored, so a false result
    // leaves this garage as it was.
    if (!IsSaveReadable(*buffer, *remaining))
        return false;
    SaveReader r(*buffer);
    for (StockCarEntry &car : StockCars)
    {
        ReadHeader(r, car);
        car.CarTypeIndex = (int32_t)r.Word();
        // The car type index is not part of the check above. An index outside the table becomes
        // -1, which IsCarTypeFlagSet, for one, treats as no car type.
        if (car.CarTypeIndex < 0 || car.CarTypeIndex >= CAR_TYPE_COUNT)
            car.CarTypeIndex = -1;
    }
    NumStockCars = (int32_t)r.Word();
    for (TunedCarRecord &car : TunedCars)
    {
        ReadHeader(r, car);
        ReadStoredRide(r, car.Ride);
        car.TrailingWord = (int32_t)r.Word();
    }
    for (GarageCarRecord &car : CareerCars)
    {
        ReadHeader(r, car);
        ReadStoredRide(r, car.Ride);
        car.TrailingWord = (int32_t)r.Word();
        car.TrailingBytes[0] = r.Byte();
        car.TrailingBytes[1] = r.Byte();
        // As in Write, the purchase record works on the raw position and the reader is moved by
        // hand.
        car.Purchases.Read(r.At);
        r.At += PURCHASE_RECORD_SIZE;
    }
    NumCareerCars = (int32_t)r.Word();
    for (ExtraCarRecord &car : ExtraCars)
    {
        ReadHeader(r, car);
        ReadStoredRide(r, car.Ride);
        car.TrailingWord = (int32_t)r.Word();
        car.Value = (int32_t)r.Word();
    }
    NumExtraCars = (int32_t)r.Word();
    // The pointer table is not in the blob, so it is filled again here. The preset entries are not
    // in it either and keep what they held before the call.
    LinkCars();
    *buffer += GARAGE_SAVE_SIZE;
    *remaining -= GARAGE_SAVE_SIZE;
    return true;
}
