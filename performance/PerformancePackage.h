#pragma once
// The performance parts and packages of the career database as the performance model reads
// them: 68 numbered parts, grouped in packages by category (0..9) and level (1..3). The records
// lie in place in the career database's bundle, so their layout is fixed.
#include <cstddef>
#include <cstdint>

enum
{
    NUM_PERFORMANCE_PARTS = 68,
    NUM_PERFORMANCE_CATEGORIES = 10,
    PERFORMANCE_PACKAGE_MAX_PARTS = 4,
    PERFORMANCE_PART_NUM_STATS = 4,
    PERFORMANCE_PART_NUM_REMOVALS = 5,
    PERFORMANCE_PART_NUM_PREREQUISITES = 2,
};

// The categories (named as in the category name table).
enum
{
    PERF_PACKAGE_TYPE_WEIGHT_REDUCTION = 0,
    PERF_PACKAGE_TYPE_DRIVETRAIN = 1,
    PERF_PACKAGE_TYPE_NOS = 2,
    PERF_PACKAGE_TYPE_ENGINE = 3,
    PERF_PACKAGE_TYPE_TURBO = 4,
    PERF_PACKAGE_TYPE_SUSPENSION = 5,
    PERF_PACKAGE_TYPE_BRAKES = 6,
    PERF_PACKAGE_TYPE_ECU = 7,
    PERF_PACKAGE_TYPE_TIRES = 8,
    PERF_PACKAGE_TYPE_AERO = 9,
};

struct PerformancePart
{
    int32_t Id;            // 0..67
    uint32_t NameLabel;    // language hash
    int32_t Price;
    int32_t BrandChoiceCount;
    int32_t BrandIds[8];
    float Stats[PERFORMANCE_PART_NUM_STATS];              // contributions; -1.0 = none
    int32_t Removes[PERFORMANCE_PART_NUM_REMOVALS];       // parts installing this one removes; -1 = none
    int32_t Prerequisites[PERFORMANCE_PART_NUM_PREREQUISITES]; // -1 = none
};
static_assert(sizeof(PerformancePart) == 92, "stored layout");
static_assert(offsetof(PerformancePart, Stats) == 48, "stored layout");
static_assert(offsetof(PerformancePart, Removes) == 64, "stored layout");
static_assert(offsetof(PerformancePart, Prerequisites) == 84, "stored layout");

struct PerformancePackage
{
    int32_t Category;   // 0..9
    int32_t Level;      // 1..3
    uint32_t PartCount; // 0..4
    PerformancePart Parts[PERFORMANCE_PACKAGE_MAX_PARTS];
};
static_assert(sizeof(PerformancePackage) == 380, "stored layout");
static_assert(offsetof(PerformancePackage, Parts) == 12, "stored layout");

// The number of stats of a category (1, 2 or 3); 0 outside 0..9.
int GetPerformanceCategoryStatCount(int category);

// Whether a package record is one the model can use: category 0..9, level 1..3, at most four
// parts, part ids 0..67, removal and prerequisite ids 0..67 or -1.
bool IsPerformancePackageValid(const PerformancePackage &package);
