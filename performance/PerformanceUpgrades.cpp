/*
 * Keeps the set of installed parts of a car and derives the level of each category from it.
 * Installing and removing change only the Installed flags; ComputeCategoryLevel then sums the
 * stats of the installed parts and writes Level, so it must run after a change before the level
 * getters are right. Package and part records are looked up through gPerformanceLinks, and a
 * lookup that finds none is passed over or ends the operation. ChoosePartsForTarget combines all
 * of this into a search on scratch copies, and Pack and Unpack carry the flags as bits.
 */
#include "performance/PerformanceUpgrades.h"

#include "base/core/PrintChannels.h"
#include "performance/PerformanceLinks.h"

#include <cmath>
#include <cstring>

// Indexed by category; this is how many leading entries of a part's Stats are averaged when the
// caller gives no count of its own.
static const int sCategoryStatCounts[NUM_PERFORMANCE_CATEGORIES] = {1, 3, 1, 1, 1, 3, 1, 1, 1, 2};

int GetPerformanceCategoryStatCount(int category)
{
    return category >= 0 && category < NUM_PERFORMANCE_CATEGORIES ? sCategoryStatCounts[category] : 0;
}

static bool IsPartIdOrNone(int32_t id)
{
    return id == -1 || (id >= 0 && id < NUM_PERFORMANCE_PARTS);
}

bool IsPerformancePackageValid(const PerformancePackage &package)
{
    // The part count is checked before the loop, which keeps the index inside Parts. It is
    // unsigned, so a stored negative count reads as a huge one and is refused here.
    if (package.Category < 0 || package.Category >= NUM_PERFORMANCE_CATEGORIES || package.Level < 1 ||
        package.Level > 3 || package.PartCount > PERFORMANCE_PACKAGE_MAX_PARTS)
        return false;
    for (uint32_t i = 0; i < package.PartCount; i++)
    {
        const PerformancePart &part = package.Parts[i];
        if (part.Id < 0 || part.Id >= NUM_PERFORMANCE_PARTS)
            return false;
        for (int32_t id : part.Removes)
        {
            if (!IsPartIdOrNone(id))
                return false;
        }
        for (int32_t id : part.Prerequisites)
        {
            if (!IsPartIdOrNone(id))
                return false;
        }
    }
    return true;
}

// The package's parts that the model can index; a damaged count reads no further than four.
static int PartCountOf(const PerformancePackage &package)
{
    return package.PartCount > PERFORMANCE_PACKAGE_MAX_PARTS ? PERFORMANCE_PACKAGE_MAX_PARTS : (int)package.PartCount;
}

static bool IsPartIdValid(int id)
{
    return id >= 0 && id < NUM_PERFORMANCE_PARTS;
}

void PerformanceUpgradesPacked::Clear()
{
    // Byte 4 lies between the two cleared ranges and keeps its value.
    memset(Bytes, 0, 4);
    memset(Bytes + 5, 0, 9);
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
    // Adding 0.5 and truncating rounds to nearest because levels are not negative: 1.4 gives 1 and
    // 1.5 gives 2.
    return (int)(Level[category] + 0.5f);
}

float PerformanceUpgrades::GetLevelFraction(int category) const
{
    if (category < 0 || category >= NUM_PERFORMANCE_CATEGORIES)
        return 0.0f;
    return Level[category] * (1.0f / 3.0f);
}

bool PerformanceUpgrades::IsPartInstalled(int part) const
{
    return IsPartIdValid(part) && Installed[part] != 0;
}

bool PerformanceUpgrades::IsPackageInstalled(int category, int level) const
{
    // A package without parts also counts as installed, while a part id out of range makes the
    // answer false.
    const PerformancePackage *package = gPerformanceLinks.FindPackage(category, level);
    if (package == nullptr)
        return true;
    for (int i = 0; i < PartCountOf(*package); i++)
    {
        if (!IsPartInstalled(package->Parts[i].Id))
            return false;
    }
    return true;
}

int PerformanceUpgrades::InstallPartById(int part, bool install, bool withPrerequisites)
{
    const PerformancePart *record = IsPartIdValid(part) ? gPerformanceLinks.GetPart(part) : nullptr;
    if (record == nullptr)
        return 0;
    return InstallPart(*record, install, withPrerequisites);
}

int PerformanceUpgrades::InstallPart(const PerformancePart &part, bool install, bool withPrerequisites)
{
    uint8_t visiting[NUM_PERFORMANCE_PARTS];
    // The marks last for one call only, so a part removed later can be installed again by the next
    // call.
    memset(visiting, 0, sizeof(visiting));
    return InstallPartChecked(part, install, withPrerequisites, visiting);
}

// The installation with the parts of this call that are on their way in marked: a prerequisite
// chain that comes back to one of them is a cycle and ends there, so each part is installed at
// most once per call and the walk always ends.
int PerformanceUpgrades::InstallPartChecked(const PerformancePart &part, bool install, bool withPrerequisites,
                                            uint8_t *visiting)
{
    // The id comes from the record and indexes both Installed and visiting, so it is checked
    // before either is touched.
    if (!IsPartIdValid(part.Id))
        return 0;
    if (Installed[part.Id])
    {
        if (install)
            return 0;
        // Only this flag is cleared. Parts that need this one stay installed, and parts it once
        // displaced do not come back.
        Installed[part.Id] = 0;
        return 1;
    }
    if (!install || visiting[part.Id])
        return 0;
    // Marked before the prerequisites are walked. If A needs B and B needs A, installing A marks
    // A, then B; B's request for A returns 0, B goes in, then A, and the result is 2.
    visiting[part.Id] = 1;
    int result = 1;
    for (int32_t id : part.Prerequisites)
    {
        if (!IsPartIdValid(id) || Installed[id])
            continue;
        // Nothing has been changed yet at this point, so a refused installation leaves the set as
        // it was.
        if (!withPrerequisites)
            return 0;
        // A prerequisite without a record cannot be installed and does not hold the part back.
        const PerformancePart *required = gPerformanceLinks.GetPart(id);
        if (required != nullptr)
            result += InstallPartChecked(*required, true, true, visiting);
    }
    // Runs after the prerequisites are in, and the parts taken out here are not subtracted from
    // the result.
    for (int32_t id : part.Removes)
    {
        if (IsPartIdValid(id) && gPerformanceLinks.GetPart(id) != nullptr)
            Installed[id] = 0;
    }
    // Set after the removals, so a part that names itself in its own list still ends up installed.
    Installed[part.Id] = 1;
    return result;
}

int PerformanceUpgrades::SetPackageParts(const PerformancePackage &package, bool install)
{
    // Parts go in by their stored order. One that needs another part of the same package is
    // accepted only if that part comes earlier or is already installed.
    int sum = 0;
    for (int i = 0; i < PartCountOf(package); i++)
        sum += InstallPart(package.Parts[i], install, false);
    return sum;
}

int PerformanceUpgrades::ClearCategory(int category)
{
    int sum = 0;
    const int count = gPerformanceLinks.GetPackageCount();
    for (int n = 0; n < count; n++)
    {
        const PerformancePackage *package = gPerformanceLinks.GetPackage(n);
        // A part found in two packages is counted once, because its second removal returns 0.
        if (package != nullptr && (category == -1 || package->Category == category))
            sum += SetPackageParts(*package, false);
    }
    return sum;
}

int PerformanceUpgrades::InstallPackage(int level, int category)
{
    ClearCategory(category);
    int sum = 0;
    for (int c = 0; c < NUM_PERFORMANCE_CATEGORIES; c++)
    {
        if (category != -1 && c != category)
            continue;
        // Levels build on each other from the lowest: level 2 installs package 1, then package 2.
        // Prerequisites from lower packages are thus in place, and a higher package can displace
        // lower parts. A level below 1 only clears.
        for (int l = 1; l <= level && l <= 3; l++)
        {
            const PerformancePackage *package = gPerformanceLinks.FindPackage(c, l);
            if (package != nullptr)
                sum += SetPackageParts(*package, true);
        }
    }
    return sum;
}

float PerformanceUpgrades::ComputeCategoryLevel(int category, int statCount, float *stats)
{
    if (category < 0 || category >= NUM_PERFORMANCE_CATEGORIES)
        return 0.0f;
    float buffer[PERFORMANCE_PART_NUM_STATS];
    // Either condition switches both the array and the count, so an array passed with a count of 0
    // is not written.
    if (stats == nullptr || statCount == 0)
    {
        stats = buffer;
        statCount = sCategoryStatCounts[category];
    }
    // A part has four stats, and statCount indexes them below.
    if (statCount > PERFORMANCE_PART_NUM_STATS)
        statCount = PERFORMANCE_PART_NUM_STATS;
    if (statCount < 1)
        return 0.0f;
    for (int i = 0; i < statCount; i++)
        stats[i] = 0.0f;
    for (int level = 1; level <= 3; level++)
    {
        const PerformancePackage *package = gPerformanceLinks.FindPackage(category, level);
        if (package == nullptr)
            continue;
        for (int i = 0; i < statCount; i++)
        {
            for (int p = 0; p < PartCountOf(*package); p++)
            {
                const PerformancePart &part = package->Parts[p];
                // The -1 marker means no contribution and must not be added as a number.
                if (IsPartInstalled(part.Id) && part.Stats[i] != -1.0f)
                    stats[i] += part.Stats[i];
            }
        }
    }
    float sum = 0.0f;
    for (int i = 0; i < statCount; i++)
        sum += stats[i];
    float mean = sum / (float)statCount;
    // Single stats are clamped only when the mean leaves 0..1. Sums of 1.5 and 0.8 have the mean
    // 1.15, become 1.0 and 0.8, and give the mean 0.9 and the level 2.7. Sums of 1.4 and 0.2 have
    // the mean 0.8 and stay as they are.
    if (mean < 0.0f || mean > 1.0f)
    {
        sum = 0.0f;
        for (int i = 0; i < statCount; i++)
        {
            stats[i] = stats[i] < 0.0f ? 0.0f : (stats[i] > 1.0f ? 1.0f : stats[i]);
            sum += stats[i];
        }
        mean = sum / (float)statCount;
    }
    float clamped = mean < 0.0f ? 0.0f : (mean > 1.0f ? 1.0f : mean);
    Level[category] = 3.0f * clamped;
    return mean;
}

// The mean of a part's first k contributions, k the number of its contributions that are set.
static float PartValue(const PerformancePart &part)
{
    // Relies on the set contributions standing before the -1 entries: {0.2, 0.4, -1, -1} gives k =
    // 2 and the value 0.3.
    int k = 0;
    for (int i = 0; i < PERFORMANCE_PART_NUM_STATS; i++)
    {
        if (part.Stats[i] != -1.0f)
            k++;
    }
    if (k == 0)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < k; i++)
        sum += part.Stats[i];
    return sum / (float)k;
}

// Prerequisites are not looked at, so the part returned may still be refused by InstallPart. The
// pointer leads into the package record itself.
const PerformancePart *PerformanceUpgrades::FindPart(int level, const int *categories, int count, bool lowest) const
{
    const PerformancePart *best = nullptr;
    float bestValue = 0.0f;
    const int first = level == 0 ? 1 : level;
    const int last = level == 0 ? 3 : level;
    for (int l = first; l <= last; l++)
    {
        for (int c = 0; c < count; c++)
        {
            const PerformancePackage *package = gPerformanceLinks.FindPackage(categories[c], l);
            if (package == nullptr)
                continue;
            for (int p = 0; p < PartCountOf(*package); p++)
            {
                const PerformancePart &part = package->Parts[p];
                if (!IsPartIdValid(part.Id) || Installed[part.Id])
                    continue;
                float value = PartValue(part);
                // The strict comparisons keep the first part found when values are equal.
                if (best == nullptr || (lowest ? value < bestValue : value > bestValue))
                {
                    best = &part;
                    bestValue = value;
                }
            }
        }
    }
    return best;
}

// The installed sets one pass of the choice has held, with the direction of its next pick. A
// pass over a package of at most four parts without removals holds at most five sets; the
// store is far larger, and a pass that fills it is stopped like one that repeats.
struct ChoiceStates
{
    static const int kCapacity = 64;
    uint8_t Sets[kCapacity][NUM_PERFORMANCE_PARTS + 1];
    int Count = 0;

    // False when the set was held before (or the store is full).
    bool Add(const uint8_t *installed, bool lowest)
    {
        uint8_t set[NUM_PERFORMANCE_PARTS + 1];
        memcpy(set, installed, NUM_PERFORMANCE_PARTS);
        // The direction belongs to the key, because the same parts with the other direction lead
        // to a different next pick.
        set[NUM_PERFORMANCE_PARTS] = lowest ? 1 : 0;
        for (int i = 0; i < Count; i++)
        {
            if (memcmp(Sets[i], set, sizeof(set)) == 0)
                return false;
        }
        if (Count == kCapacity)
            return false;
        memcpy(Sets[Count++], set, sizeof(set));
        return true;
    }
};

// Searches each category on its own. For each level it runs three greedy passes that add one part
// at a time, and keeps the set whose fraction comes nearest the target. A set within 0.05 of the
// target ends the search for that category.
float PerformanceUpgrades::ChoosePartsForTarget(float target, const int *categories, int count)
{
    static const int all[NUM_PERFORMANCE_CATEGORIES] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    if (count <= 0 || categories == nullptr)
    {
        categories = all;
        count = NUM_PERFORMANCE_CATEGORIES;
    }
    // Searches one level above the rounded target, up to 3: a target of 0.1 gives 1, 0.2 gives 2
    // and 0.5 gives 3.
    int maxLevel = (int)(3.0f * target + 0.5f) + 1;
    if (maxLevel > 3)
        maxLevel = 3;
    float sum = 0.0f;
    for (int i = 0; i < count; i++)
    {
        const int c = categories[i];
        ClearCategory(c);
        // The cleared category is the first candidate, so a target near 0 can be met without
        // installing a part.
        PerformanceUpgrades best = *this;
        float bestValue = best.ComputeCategoryLevel(c);
        bool done = fabsf(bestValue - target) < 0.05f;
        for (int level = 1; level <= maxLevel && !done; level++)
        {
            // Pass 0 always takes the highest part, pass 1 the lowest, pass 2 alternates starting
            // with the lowest.
            for (int pass = 0; pass < 3 && !done; pass++)
            {
                // Each pass starts again from the current base and leaves *this untouched.
                PerformanceUpgrades scratch = *this;
                bool lowest = pass != 0;
                ChoiceStates seen;
                for (;;)
                {
                    // Parts that remove each other can bring the pass back to a set it has
                    // held before; from there it would only go round again.
                    if (!seen.Add(scratch.Installed, lowest))
                    {
                        SysPrint(PRINT_CH_ALERT,
                                 "Performance upgrades: the parts of category %d level %d remove each other; "
                                 "the choice stops at a set it has already held\n",
                                 c, level);
                        break;
                    }
                    const PerformancePart *part = scratch.FindPart(level, &c, 1, lowest);
                    if (part == nullptr)
                        break;
                    // A part whose prerequisite is missing stays out, and so would be found
                    // again: the pass ends there.
                    if (scratch.InstallPart(*part, true, false) == 0)
                        break;
                    float value = scratch.ComputeCategoryLevel(c);
                    // Only a strictly nearer set replaces the best, so the earlier find wins a
                    // tie. Since scratch has just been recomputed, its Level is copied along with
                    // its parts.
                    if (fabsf(value - target) < fabsf(bestValue - target))
                    {
                        best = scratch;
                        bestValue = value;
                        done = fabsf(value - target) < 0.05f;
                    }
                    if (done)
                        break;
                    if (pass == 2)
                        lowest = !lowest;
                }
            }
            // The full packages up to this level become the base from which the passes of the next
            // level start.
            if (!done && level < maxLevel)
                InstallPackage(level, c);
        }
        *this = best;
        sum += bestValue;
    }
    // count is at least 1 here, because a count of 0 or less was replaced by ten above.
    return sum / (float)count;
}

bool PerformanceUpgrades::IsConsistent(int maxFixedFlags) const
{
    int flagged = 0;
    for (int c = 0; c < NUM_PERFORMANCE_CATEGORIES; c++)
    {
        if (FixedFlags[c] != 0)
            flagged++;
    }
    if (flagged > maxFixedFlags)
        return false;
    for (int id = 0; id < NUM_PERFORMANCE_PARTS; id++)
    {
        if (!Installed[id])
            continue;
        // An installed part without a record has no removal list to check and is passed over.
        const PerformancePart *part = gPerformanceLinks.GetPart(id);
        if (part == nullptr)
            continue;
        for (int32_t removed : part->Removes)
        {
            // A part that names itself is no conflict, and the -1 entries count as not installed.
            if (removed != id && IsPartInstalled(removed))
                return false;
        }
    }
    return true;
}

void PerformanceUpgrades::Pack(PerformanceUpgradesPacked &out, int packageId) const
{
    out.Bytes[0] = (uint8_t)packageId;
    out.Bytes[1] = (uint8_t)((uint32_t)packageId >> 8);
    out.Bytes[2] = (uint8_t)((uint32_t)packageId >> 16);
    out.Bytes[3] = (uint8_t)((uint32_t)packageId >> 24);
    // The bits are added with OR below, so old ones must be cleared first.
    memset(out.Bytes + 5, 0, 9);
    for (int n = 0; n < NUM_PERFORMANCE_PARTS; n++)
    {
        // The highest bit of a byte holds its lowest part: part 10 is bit 5 of byte 6, and part
        // 67, the last, is bit 4 of byte 13.
        if (Installed[n])
            out.Bytes[5 + n / 8] |= (uint8_t)(1u << (7 - n % 8));
    }
}

void PerformanceUpgrades::Unpack(const uint8_t *data)
{
    // data must hold 14 bytes, of which the first five are not read. Level keeps its old values
    // until ComputeCategoryLevel runs.
    ClearCategory(-1);
    for (int n = 0; n < NUM_PERFORMANCE_PARTS; n++)
        Installed[n] = (data[5 + n / 8] >> (7 - n % 8)) & 1;
}
