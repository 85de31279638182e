#pragma once
// Car types: the 46 records of chunk 0x34600, used in place in the global bundle.
#include "performance/CarPhysicsData.h"

#include <cstddef>
#include <cstdint>

enum
{
    CAR_TYPE_COUNT = 46,
    CAR_TYPE_KIND_LANGUAGE_SKIN = 1,
    CAR_TYPE_KIND_WHOLE_SOLID_PACK = 2,
    // The car type's class code: traffic car types load as one whole solid pack.
    CAR_TYPE_KIND_TRAFFIC = CAR_TYPE_KIND_WHOLE_SOLID_PACK,
    // The traffic types of the areas a traffic car type's density and keep-loaded bytes are kept for.
    CAR_TYPE_TRAFFIC_TYPES = 5,
};

// One camera placement of a car type: a chase type's pitch (16-bit angle) and
// the eye's forward (negative behind the car), height and side offsets.
struct CarCameraEntry
{
    int16_t Type;
    int16_t Pitch;
    float Forward;
    float Height;
    float Side;
};
static_assert(sizeof(CarCameraEntry) == 16, "file layout");

enum
{
    CAR_CAMERA_ENTRIES = 6,
    CAR_CAMERA_TABLE_OFFSET = 1828,
};

// The car type's cameras: a normal set and a shorter set for two players on a
// split screen, each with its count; then the speed that scales the cameras'
// speed effects.
struct CarCameraTable
{
    int32_t NumNormal;
    int32_t NumSplit;
    CarCameraEntry Normal[CAR_CAMERA_ENTRIES];
    CarCameraEntry Split[CAR_CAMERA_ENTRIES];
    float SpeedScale;

    // The entry of a camera type in the normal or split-screen set, else the
    // set's type-0 entry; null when neither is there (a count outside 0..6 is
    // read as 0).
    const CarCameraEntry *Find(int type, bool split) const;
};
static_assert(sizeof(CarCameraTable) == 204, "file layout");

struct CarTypeInfo
{
    char Name[32];              // +0 e.g. "COUPE"
    char BaseModelName[32];     // +32
    char FileName[128];         // +64 solid pack file name
    char ManufacturerName[16];  // +192
    uint32_t Key;               // +208 name hash of the upper-case name
    uint8_t Reserved212[5];
    uint8_t NumSkinNumbers;     // +217
    uint8_t FrontEndFlags;      // +218
    uint8_t Reserved219;
    int8_t WheelClass;          // +220
    int8_t MinRimSize;          // +221
    int8_t MaxRimSize;          // +222
    uint8_t Reserved223[CAR_TYPE_PHYSICS_DATA_OFFSET - 223];
    CarPhysicsData PhysicsData; // +272 base tuning record and upgrade targets
    int32_t FixedClass;         // +1820 nonzero: always performance class 3
    int8_t TopSpeedBonus;       // +1824 the physics mover's top-speed bonus flag
    uint8_t Reserved1825[CAR_CAMERA_TABLE_OFFSET - 1825];
    CarCameraTable Cameras;     // +1828
    uint8_t Reserved2032[2112 - 2032];
    int32_t Index;              // +2112
    int32_t Kind;               // +2116
    uint32_t Reserved2120;
    uint32_t StockPaintKey;     // +2124
    uint32_t AltStockPaintKey;  // +2128
    uint8_t TrafficDensity[CAR_TYPE_TRAFFIC_TYPES];     // +2132 per traffic type: how many traffic cars may use it
    uint8_t TrafficKeepLoaded[CAR_TYPE_TRAFFIC_TYPES];  // +2137 per traffic type: nonzero keeps the model loaded
    uint8_t Reserved2142[2176 - 2142];
    uint8_t SkinNumbers[12];    // +2176
    int32_t AllowDummySkin;     // +2188

    // True when the file name is set and the file exists.
    bool HasFile() const;
    // The alternative-table flag, the byte at +2186 (among the skin-number
    // bytes): the AI reads the other row of its car limits for the type.
    bool HasAlternativeLimits() const { return SkinNumbers[10] != 0; }

    bool IsTraffic() const { return Kind == CAR_TYPE_KIND_TRAFFIC; }
    // The traffic density and keep-loaded flag for a traffic type (0 outside 0..4).
    int GetTrafficDensity(int trafficType) const;
    bool IsTrafficKeptLoaded(int trafficType) const;

    // A skin number for a new car of this type (its paint variation), drawn with the caller's seed word (the shared
    // seed when null).
    int GetRandomSkinNumber(uint32_t *seed) const;

    // The field texts, bounded by their fields even when the data forgot a terminator.
    void GetName(char *out, int size) const;
    void GetBaseModelName(char *out, int size) const;
    void GetFileName(char *out, int size) const;
};
static_assert(sizeof(CarTypeInfo) == 2192, "file layout");
static_assert(offsetof(CarTypeInfo, Key) == 208, "file layout");
static_assert(offsetof(CarTypeInfo, NumSkinNumbers) == 217, "file layout");
static_assert(offsetof(CarTypeInfo, WheelClass) == 220, "file layout");
static_assert(offsetof(CarTypeInfo, PhysicsData) == CAR_TYPE_PHYSICS_DATA_OFFSET, "file layout");
static_assert(offsetof(CarTypeInfo, FixedClass) == CAR_TYPE_FIXED_CLASS_OFFSET, "file layout");
static_assert(offsetof(CarTypeInfo, TopSpeedBonus) == CAR_TYPE_TOP_SPEED_BONUS_OFFSET, "file layout");
static_assert(offsetof(CarTypeInfo, Cameras) == CAR_CAMERA_TABLE_OFFSET, "file layout");
static_assert(offsetof(CarTypeInfo, Index) == 2112, "file layout");
static_assert(offsetof(CarTypeInfo, StockPaintKey) == 2124, "file layout");
static_assert(offsetof(CarTypeInfo, TrafficDensity) == 2132, "file layout");
static_assert(offsetof(CarTypeInfo, TrafficKeepLoaded) == 2137, "file layout");
static_assert(offsetof(CarTypeInfo, SkinNumbers) == 2176, "file layout");
static_assert(offsetof(CarTypeInfo, AllowDummySkin) == 2188, "file layout");

// Whether the car type's physics data can be used: checked on first use (every number finite,
// no divisor at or below 0); a refused record is named with its field on the alert channel, and
// the performance model then has no data for the type.
bool IsCarTypePhysicsUsable(int carType);
// Forgets the checks (the car-type table's loader calls it for each table it loads).
void ResetCarTypePhysicsChecks();

// The 64-byte records of chunk 0x34601; only the two key words are read here.
struct CarTypeExtraRecord
{
    uint32_t Key0;
    uint32_t Key1;
    uint8_t Data[56];
};
static_assert(sizeof(CarTypeExtraRecord) == 64, "file layout");

// The record whose key equals `key`; null when none or no table is loaded.
CarTypeInfo *GetCarTypeInfo(uint32_t key);

// The record at an index; null while no table is loaded or outside 0..45.
CarTypeInfo *GetCarTypeInfoByIndex(int index);

// Whether the car-type table is loaded.
bool IsCarTypeTableLoaded();

// The first extra record with the two keys; else the first record when orFirst, else null.
const CarTypeExtraRecord *FindCarTypeExtraRecord(uint32_t key0, uint32_t key1, bool orFirst);

// The payload of chunk 0x34608 (read by the car renderer), null when not loaded.
const void *GetCarRenderDataTable();

// Points the performance model's car-type link at this table (start-up): the physics data
// block, fixed-class flag and top-speed bonus of a loaded car type.
void InstallCarPerformanceLinks();
