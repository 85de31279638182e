#pragma once
// What the performance model reads of the subsystems above it: the car types' physics data
// (installed by the car data at start-up), the career database's performance packages
// (installed by the career) and the race set-up's race kind (installed by the race). Until an
// owner installs its entries they answer as if nothing were loaded: no car data, no packages,
// no race.
#include <cstdint>

struct CarPhysicsData;
struct PerformancePackage;
struct PerformancePart;

// What a car type record holds for the performance model.
struct CarTypePerformanceData
{
    const CarPhysicsData *Physics; // the physics data block
    int32_t FixedClass;            // nonzero: the car is always class 3
    int8_t TopSpeedBonus;          // the top-speed bonus flag of the physics mover
};

// Race-kind flags of the race set-up.
enum
{
    PERFORMANCE_RACE_DRAG = 1,
    PERFORMANCE_RACE_DRIFT = 2,
    PERFORMANCE_RACE_SHORT_TRACK = 4, // races on the "HUD_Short_Track.fng" HUD
};

struct PerformanceLinks
{
    // Fills the car type's data; false when the car type has no record.
    bool (*GetCarTypeData)(int carType, CarTypePerformanceData *out);
    // PERFORMANCE_RACE_* flags of the current race set-up.
    int (*GetRaceKindFlags)();
    // The career database's package table: count, the n-th package, the package of a category
    // and level, and a part by id 0..67 (null when there is none).
    int (*GetPackageCount)();
    const PerformancePackage *(*GetPackage)(int n);
    const PerformancePackage *(*FindPackage)(int category, int level);
    const PerformancePart *(*GetPart)(int partId);
};

extern PerformanceLinks gPerformanceLinks;

// Puts every link back to its default answer.
void ResetPerformanceLinks();

// The car type's physics data block, null without one.
const CarPhysicsData *GetCarPhysicsData(int carType);
