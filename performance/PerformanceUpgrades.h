#pragma once
// The performance parts a car has installed, and the level (0..3) that they give each of the
// ten categories. The tuning computation reads the levels; the shops install packages or single
// parts; the AI and presets choose part sets; replays and online play carry the installed set in
// its 14-byte packed form. The parts and packages themselves belong to the career database
// (PerformancePackage.h), reached through the performance links.
#include "performance/PerformancePackage.h"

#include <cstdint>

// The packed form of an installed set (14 bytes in replays and peer messages).
struct PerformanceUpgradesPacked
{
    uint8_t Bytes[14]; // 0..3 package id, 4 not written, 5..13 the part bits (part n: byte 5 + n/8, bit 7 - n%8)

    // Package id 0 and the nine bit bytes 0.
    void Clear();
};
static_assert(sizeof(PerformanceUpgradesPacked) == 14, "stored layout");

struct PerformanceUpgrades
{
    float Level[NUM_PERFORMANCE_CATEGORIES];       // 0..3, rewritten by every tuning computation
    int32_t FixedFlags[NUM_PERFORMANCE_CATEGORIES]; // kept with the ride; no operation sets them
    uint8_t Installed[NUM_PERFORMANCE_PARTS];       // 1 = installed

    PerformanceUpgrades();

    // The level rounded to nearest; 0 outside 0..9.
    int GetLevel(int category) const;
    // The level / 3.
    float GetLevelFraction(int category) const;
    bool IsPartInstalled(int part) const;
    // True when no such package exists, or when every part of it is installed.
    bool IsPackageInstalled(int category, int level) const;

    // Installs (or removes) a part by id; 0 for an id without a record. See InstallPart.
    int InstallPartById(int part, bool install, bool withPrerequisites);
    // Removing an installed part returns 1. Installing returns 0 when it is already installed or
    // a prerequisite is missing (unless withPrerequisites, which installs them and counts them in
    // the result); the parts on its removal list are removed first.
    int InstallPart(const PerformancePart &part, bool install, bool withPrerequisites);
    // InstallPart for each part of the package, without prerequisites; the sum of the results.
    int SetPackageParts(const PerformancePackage &package, bool install);
    // Removes every part of every package of the category (-1: all); the number removed.
    int ClearCategory(int category);
    // ClearCategory, then installs the packages of levels 1..level of the category (-1: all ten);
    // the number of installations.
    int InstallPackage(int level, int category);

    // The category's level from the installed parts' stat contributions: the mean of the stats
    // (stats clamped to 0..1 when the mean leaves that range) times 3 becomes the level. Returns
    // the mean, which may lie outside 0..1 when no clamping was needed. A null stats or a count
    // of 0 use the category's own stat count; the stats array receives the per-stat sums.
    float ComputeCategoryLevel(int category, int statCount = 0, float *stats = nullptr);

    // The not-installed part of the given categories and level (0: levels 1..3) whose mean
    // contribution is the lowest (or highest); the first found on ties; null when none.
    const PerformancePart *FindPart(int level, const int *categories, int count, bool lowest) const;

    // Chooses the parts of each listed category (count 0: all ten) whose level comes nearest the
    // target fraction 0..1; returns the mean of the achieved fractions.
    float ChoosePartsForTarget(float target, const int *categories, int count);

    // False when an installed part's removal list names another installed part, or when more than
    // maxFixedFlags categories carry a fixed flag.
    bool IsConsistent(int maxFixedFlags) const;

    void Pack(PerformanceUpgradesPacked &out, int packageId) const;
    // Installs exactly the parts whose bits are set in bytes 5..13 (no removals, no
    // prerequisites); everything else is removed.
    void Unpack(const uint8_t *data);

  private:
    int InstallPartChecked(const PerformancePart &part, bool install, bool withPrerequisites, uint8_t *visiting);
};
