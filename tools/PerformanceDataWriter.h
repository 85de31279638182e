#pragma once
// Writes the performance data from readable descriptions: the career database's performance
// packages (sub-chunk 0x34A15) and tuning-range records (0x34A1A), and the car data chunk
// 0x80034A30 (stored part sets per car type, rating bounds, reference force curves). Beside the
// writers, PerformanceTables points the performance model's links at in-memory tables, for the
// tests and for the demo generator, which scores its part sets with the model itself.
#include "performance/CarPhysicsData.h"
#include "performance/PerformanceLinks.h"
#include "performance/PerformancePackage.h"
#include "performance/TuningSettings.h"

#include <cstdint>
#include <vector>

class ChunkWriter;

const uint32_t BCHUNK_PERFORMANCE_PACKAGES = 0x34A15u;
const uint32_t BCHUNK_TUNING_RANGE_RECORDS = 0x34A1Au;

struct PerformancePartDesc
{
    int Id = 0;
    float Stats[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    int Removes[5] = {-1, -1, -1, -1, -1};
    int Prerequisites[2] = {-1, -1};
    int Price = 0;
    uint32_t NameLabel = 0;            // language label of the part's name
    std::vector<uint32_t> Brands;      // brand keys (at most eight); none: bought without a brand
};

struct PerformancePackageDesc
{
    int Category = 0;
    int Level = 1;
    std::vector<PerformancePartDesc> Parts; // at most four
};

struct TuningRangeDesc
{
    int PartId = 0;
    int Priority = 0;
    int Setting = 0;
    int Mode = 0;
    float A = 0.0f;
    float B = 0.0f;
    float DisplayMin = -99.99f;
    float DisplayMax = -99.99f;
};

struct ReferenceCurveDesc
{
    float TopSpeed = 0.0f;
    float Values[64] = {};
};

// The car data chunk: per car type (in car-type order) its part sets as (score, installed parts).
struct PartSetDesc
{
    float Score = 0.0f;
    uint8_t Installed[NUM_PERFORMANCE_PARTS] = {};
};

struct CarPerformanceDataDesc
{
    std::vector<std::vector<PartSetDesc>> PartSets;
    float RatingBounds[30] = {};
    ReferenceCurveDesc Curves[4];
};

PerformancePackage MakePerformancePackage(const PerformancePackageDesc &desc);
TuningRangeRecord MakeTuningRangeRecord(const TuningRangeDesc &desc);

// The 380-byte records of sub-chunk 0x34A15 and the 24-byte records of 0x34A1A.
std::vector<uint8_t> BuildPerformancePackageRecords(const std::vector<PerformancePackageDesc> &packages);
std::vector<uint8_t> BuildTuningRangeRecords(const std::vector<TuningRangeDesc> &ranges);

// The career database container 0x80034A10 holding the two performance sub-chunks (payloads
// 16-byte aligned when the buffer is); `more` appends further sub-chunks of the container.
void WriteCareerPerformanceChunk(ChunkWriter &w, const std::vector<PerformancePackageDesc> &packages,
                                 const std::vector<TuningRangeDesc> &ranges, void (*more)(ChunkWriter &) = nullptr);

// The car data container 0x80034A30.
void WriteCarPerformanceDataChunk(ChunkWriter &w, const CarPerformanceDataDesc &desc);

// The bytes of a car type's physics data block (the layout is the game's own, little-endian).
std::vector<uint8_t> CarPhysicsDataBytes(const CarPhysicsData &data);

// In-memory tables behind the performance model's links while the object lives: car types with
// their physics data, a package table, tuning-range records and the race kind. The links it
// and range records it replaced come back when it goes.
class PerformanceTables
{
  public:
    PerformanceTables();
    ~PerformanceTables();
    PerformanceTables(const PerformanceTables &) = delete;
    PerformanceTables &operator=(const PerformanceTables &) = delete;

    void SetCarType(int carType, const CarPhysicsData &data, int fixedClass = 0, int topSpeedBonus = 0);
    void SetPackages(const std::vector<PerformancePackageDesc> &packages);
    void SetRanges(const std::vector<TuningRangeDesc> &ranges);
    void SetRaceKindFlags(int flags) { RaceKindFlags = flags; }

    std::vector<PerformancePackage> Packages;
    std::vector<TuningRangeRecord> Ranges;

  private:
    struct CarTypeEntry
    {
        int CarType;
        CarPhysicsData Data;
        int FixedClass;
        int TopSpeedBonus;
    };
    static bool LinkCarTypeData(int carType, CarTypePerformanceData *out);
    static int LinkRaceKindFlags();
    static int LinkPackageCount();
    static const PerformancePackage *LinkPackage(int n);
    static const PerformancePackage *LinkFindPackage(int category, int level);
    static const PerformancePart *LinkPart(int id);

    std::vector<CarTypeEntry> CarTypes;
    int RaceKindFlags = 0;
    PerformanceLinks Saved;
    const TuningRangeRecord *SavedRanges;
    int SavedRangeCount;
    PerformanceTables *Previous;
};
