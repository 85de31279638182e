#pragma once
// The performance parts installed in a car: 68 numbered parts grouped in packages by category
// (10) and level (1..3), and the level that the installed parts give each category.
#include <cstdint>

enum
{
    NUM_PERFORMANCE_PARTS = 68,
    NUM_PERFORMANCE_CATEGORIES = 10,
    PERF_PACKAGE_TYPE_ENGINE = 3,
    PERF_PACKAGE_TYPE_TURBO = 4,
    PERF_PACKAGE_TYPE_SUSPENSION = 5,
    PERF_PACKAGE_TYPE_BRAKES = 6,
    PERF_PACKAGE_TYPE_ECU = 7,
    PERF_PACKAGE_TYPE_TIRES = 8,
    PERF_PACKAGE_TYPE_AERO = 9,
};

// The packed form carried by replays and online play (14 bytes).
struct PerformanceUpgradesPacked
{
    uint8_t Bytes[14];
    void Clear();
};
static_assert(sizeof(PerformanceUpgradesPacked) == 14, "packed layout");

struct PerformanceUpgrades
{
    float Level[NUM_PERFORMANCE_CATEGORIES];
    int32_t FixedFlags[NUM_PERFORMANCE_CATEGORIES]; // saved with the ride; never set here
    uint8_t Installed[NUM_PERFORMANCE_PARTS];

    PerformanceUpgrades();

    int GetLevel(int category) const;
    float GetLevelFraction(int category) const { return GetLevel(category) / 3.0f; }
    bool IsPartInstalled(int part) const;
    // True when every part of the (category, level) package is installed (or there is none).
    bool IsLevelComplete(int category, int level) const;
    // Installs or removes one part; returns 1 when it changed.
    int SetPartInstalled(int part, bool on, bool withPrerequisites);
    // Clears the category (-1: all) and installs levels 1..levels.
    int InstallPackage(int levels, int category);
    int ClearCategory(int category);
    // Chooses the parts of the listed categories (count 0: all) to come near the fraction 0..1.
    float ChooseForFraction(float fraction, const int *categories, int count);
    void Pack(PerformanceUpgradesPacked *out, int packageId) const;
    void Unpack(const uint8_t *data);

  private:
    void RecomputeLevels();
};
