/*
 * Keeps a car's installed parts and derives from them a level for each category. The flags in
 * Installed are the source: the methods that change them end in RecomputeLevels, which checks them
 * against the package table and rewrites Level. Bulk changes go by package, single parts can be
 * switched too, and the packed form carries only an id and the part bits, so unpacking works the
 * levels out again.
 */
#include "physics/PerformanceUpgrades.h"

#include <cstring>

// A package of the career database: the parts of one category and level.
struct PerformancePackageInfo
{
    // NumParts bounds the valid entries of Parts; the rest are zero-filled and must not be read,
    // since 0 is a real part number.
    int Category;
    int Level;
    int NumParts;
    int Parts[4];
};

// The package table until the career database supplies one: every category has three levels;
// the aero kits and the brakes use the part numbers that the car parts map to.
static const PerformancePackageInfo sPackages[] = {
    {0, 1, 2, {0, 1}},        {0, 2, 2, {2, 3}},        {0, 3, 2, {4, 5}},
    {1, 1, 2, {6, 7}},        {1, 2, 2, {8, 9}},        {1, 3, 2, {10, 11}},
    {2, 1, 2, {12, 13}},      {2, 2, 2, {14, 15}},      {2, 3, 2, {16, 17}},
    {3, 1, 2, {18, 19}},      {3, 2, 2, {20, 21}},      {3, 3, 2, {22, 23}},
    {4, 1, 2, {24, 25}},      {4, 2, 2, {26, 27}},      {4, 3, 2, {28, 29}},
    {5, 1, 2, {30, 31}},      {5, 2, 2, {32, 33}},      {5, 3, 2, {34, 35}},
    {6, 1, 1, {40}},          {6, 2, 2, {41, 42}},      {6, 3, 1, {43}},
    {7, 1, 2, {36, 37}},      {7, 2, 2, {38, 39}},      {7, 3, 2, {44, 45}},
    {8, 1, 2, {46, 47}},      {8, 2, 2, {48, 49}},      {8, 3, 2, {50, 51}},
    {9, 1, 4, {56, 59, 62, 65}}, {9, 2, 4, {57, 60, 63, 66}}, {9, 3, 4, {58, 61, 64, 67}},
};

static const int sNumPackages = sizeof(sPackages) / sizeof(sPackages[0]);

// The package of a category and level; null when there is none.
static const PerformancePackageInfo *FindPerformancePackage(int category, int level)
{
    for (int i = 0; i < sNumPackages; i++)
    {
        if (sPackages[i].Category == category && sPackages[i].Level == level)
            return &sPackages[i];
    }
    return nullptr;
}

void PerformanceUpgradesPacked::Clear()
{
    memset(Bytes, 0, sizeof(Bytes));
}

PerformanceUpgrades::PerformanceUpgrades()
{
    memset(Level, 0, sizeof(Level));
    memset(FixedFlags, 0, sizeof(FixedFlags));
    memset(Installed, 0, sizeof(Installed));
}

int PerformanceUpgrades::GetLevel(int category) const
{
    if (category < 0 || category >= NUM_PERFORMANCE_CATEGORIES)
        return 0;
    // Adding a half rounds to the nearest level, 1.6 to 2 and 1.4 to 1, where a bare cast would
    // cut both to 1.
    return (int)(Level[category] + 0.5f);
}

bool PerformanceUpgrades::IsPartInstalled(int part) const
{
    return part >= 0 && part < NUM_PERFORMANCE_PARTS && Installed[part] != 0;
}

bool PerformanceUpgrades::IsLevelComplete(int category, int level) const
{
    const PerformancePackageInfo *package = FindPerformancePackage(category, level);
    // A missing package counts as complete, which is why RecomputeLevels looks for the package
    // itself before it asks here.
    if (package == nullptr)
        return true;
    for (int i = 0; i < package->NumParts; i++)
    {
        if (!IsPartInstalled(package->Parts[i]))
            return false;
    }
    return true;
}

// A category's level counts its complete packages from level 1 upwards.
void PerformanceUpgrades::RecomputeLevels()
{
    for (int c = 0; c < NUM_PERFORMANCE_CATEGORIES; c++)
    {
        int level = 0;
        // Counting stops at the first gap: with levels 1 and 3 complete and 2 not, the result is
        // 1.
        while (level < 3 && FindPerformancePackage(c, level + 1) != nullptr && IsLevelComplete(c, level + 1))
            level++;
        Level[c] = (float)level;
    }
}

int PerformanceUpgrades::SetPartInstalled(int part, bool on, bool)
{
    // An unknown part, or one already in the wanted state, returns 0 and leaves the levels alone.
    if (part < 0 || part >= NUM_PERFORMANCE_PARTS || (Installed[part] != 0) == on)
        return 0;
    Installed[part] = on ? 1 : 0;
    // Parts 52 to 55 stand in no package, so switching them changes no level.
    RecomputeLevels();
    return 1;
}

int PerformanceUpgrades::ClearCategory(int category)
{
    int count = 0;
    for (int i = 0; i < sNumPackages; i++)
    {
        const PerformancePackageInfo &p = sPackages[i];
        if (category != -1 && p.Category != category)
            continue;
        for (int k = 0; k < p.NumParts; k++)
        {
            int part = p.Parts[k];
            if (part >= 0 && part < NUM_PERFORMANCE_PARTS && Installed[part])
            {
                Installed[part] = 0;
                count++;
            }
        }
    }
    RecomputeLevels();
    return count;
}

int PerformanceUpgrades::InstallPackage(int levels, int category)
{
    // Clearing first also takes out higher levels, so the count covers all parts now placed, not
    // the difference from before. With levels 0 nothing is put back.
    ClearCategory(category);
    int count = 0;
    for (int i = 0; i < sNumPackages; i++)
    {
        const PerformancePackageInfo &p = sPackages[i];
        if ((category != -1 && p.Category != category) || p.Level < 1 || p.Level > levels)
            continue;
        for (int k = 0; k < p.NumParts; k++)
        {
            int part = p.Parts[k];
            if (part >= 0 && part < NUM_PERFORMANCE_PARTS && !Installed[part])
            {
                Installed[part] = 1;
                count++;
            }
        }
    }
    RecomputeLevels();
    return count;
}

float PerformanceUpgrades::ChooseForFraction(float fraction, const int *categories, int count)
{
    static const int all[NUM_PERFORMANCE_CATEGORIES] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    if (count == 0 || categories == nullptr)
    {
        categories = all;
        count = NUM_PERFORMANCE_CATEGORIES;
    }
    if (fraction < 0.0f)
        fraction = 0.0f;
    if (fraction > 1.0f)
        fraction = 1.0f;
    // The fraction becomes a whole number of levels 0..3: 0.5 gives 1.5 + 0.5 = 2, and 0.4 gives
    // 1.7, cut to 1.
    int levels = (int)(fraction * 3.0f + 0.5f);
    float sum = 0.0f;
    for (int i = 0; i < count; i++)
    {
        InstallPackage(levels, categories[i]);
        sum += GetLevelFraction(categories[i]);
    }
    // The result is the fraction reached, not the one asked for: 0.5 installs two levels in each
    // category and returns about 0.67.
    return sum / count;
}

void PerformanceUpgrades::Pack(PerformanceUpgradesPacked *out, int packageId) const
{
    out->Clear();
    // The id fills bytes 0 to 3 in the machine's own byte order; byte 4 stays zero.
    memcpy(out->Bytes, &packageId, 4);
    for (int n = 0; n < NUM_PERFORMANCE_PARTS; n++)
    {
        // Bits run from the top of each byte down: part 10 sets bit 5 of byte 6, and part 67 lands
        // in byte 13, the last one.
        if (Installed[n])
            out->Bytes[5 + n / 8] |= (uint8_t)(1 << (7 - n % 8));
    }
}

void PerformanceUpgrades::Unpack(const uint8_t *data)
{
    // data must hold all 14 bytes. The id is not read, and FixedFlags keep their values because
    // the packed form does not carry them.
    memset(Installed, 0, sizeof(Installed));
    for (int n = 0; n < NUM_PERFORMANCE_PARTS; n++)
    {
        if (data[5 + n / 8] & (1 << (7 - n % 8)))
            Installed[n] = 1;
    }
    RecomputeLevels();
}
