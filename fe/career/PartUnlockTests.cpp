/*
 * Decides whether parts, performance parts and packages are unlocked, from code unlocks and the
 * levels of the career table. The mask names the race modes to ask for, and one mode that grants
 * the item is enough, so more bits can only widen the answer. Offline and online share one test,
 * while the career test receives the mask itself as its flags. InstallCareerUnlockLinks hands
 * these tests to the customization code.
 */
#include "fe/career/PartUnlockTests.h"

#include "cars/parts/CarPart.h"
#include "customization/CustomizationLinks.h"
#include "fe/career/CareerLookups.h"
#include "fe/career/CareerUnlocks.h"
#include "fe/career/PerformancePackageTable.h"

// Starts set, so the tests that look at it grant everything until it is cleared.
// IsPerformancePartUnlocked heeds it only when the mask has the career table bit.
uint8_t gUnlockAllSwitch = 1;

// The cheap grants come first: level 0 is always unlocked, then a code for the part's visual
// level. Only after that is the part's category looked up. A null part is locked.
bool IsPartUnlockedByCodeOrLevel(int, int slot, const CarPart *part)
{
    if (part == nullptr)
        return false;
    const int level = part->GetUpgradeLevel();
    if (level == 0 || gCareerLookups.IsCodeUnlocked(UNLOCK_CODE_VISUAL_LEVEL, level))
        return true;
    const int category = PartSlotToUnlockCategory(slot, part);
    // Parts of this category are decided by a code for their own key and never reach the level
    // table.
    if (category == UNLOCK_CATEGORY_CODE_PART)
        return gCareerLookups.IsCodeUnlocked(UNLOCK_CODE_PART, (int)part->GetKey());
    return IsUnlockLevelOpen(category, level, UNLOCK_FLAG_CAREER_TABLE);
}

bool IsPartUnlocked(int mask, int slot, const CarPart *part, int)
{
    if (gUnlockAllSwitch != 0)
        return true;
    bool unlocked = false;
    if ((mask & RACE_MODE_OFFLINE) != 0)
        unlocked = IsPartUnlockedByCodeOrLevel(mask, slot, part);
    // The career test is skipped once the offline test has granted the part. It reads its
    // ownership and table bits from this same mask.
    if ((mask & RACE_MODE_CAREER) != 0)
        unlocked = unlocked || IsCareerPartUnlocked(mask, slot, part);
    if ((mask & RACE_MODE_ONLINE) != 0)
        unlocked = unlocked || IsPartUnlockedByCodeOrLevel(mask, slot, part);
    return unlocked;
}

// The package holding the part answers: its level unlocked by a code, or its category's level
// open in the career table.
bool IsPerformancePartUnlockedByCodeOrLevel(int, int partId)
{
    // The first package that lists the part decides, and later ones are not asked. The inner loop
    // stops at the stored part count or the array's capacity, whichever is smaller, and passes
    // over a null package. A part in no package is locked.
    for (int i = 0; i < PerformancePackageTable::GetCount(); i++)
    {
        const PerformancePackage *package = PerformancePackageTable::GetPackage(i);
        for (uint32_t p = 0; package != nullptr && p < package->PartCount && p < PERFORMANCE_PACKAGE_MAX_PARTS; p++)
        {
            if (package->Parts[p].Id != partId)
                continue;
            return gCareerLookups.IsCodeUnlocked(UNLOCK_CODE_PERFORMANCE_LEVEL, package->Level) ||
                   IsUnlockLevelOpen(UnlockTypeToCategory(package->Category), package->Level,
                                     UNLOCK_FLAG_CAREER_TABLE);
        }
    }
    return false;
}

bool IsPerformancePartUnlocked(int mask, int partId, int)
{
    if ((mask & RACE_MODE_CAREER_TABLE) != 0 && gUnlockAllSwitch != 0)
        return true;
    bool unlocked = false;
    if ((mask & RACE_MODE_OFFLINE) != 0)
        unlocked = IsPerformancePartUnlockedByCodeOrLevel(mask, partId);
    if ((mask & RACE_MODE_CAREER) != 0)
        unlocked = unlocked || IsCareerPerformancePartUnlocked(mask, partId);
    if ((mask & RACE_MODE_ONLINE) != 0)
        unlocked = unlocked || IsPerformancePartUnlockedByCodeOrLevel(mask, partId);
    return unlocked;
}

bool IsUnlockedByCareerOrCode(int mask, int packageCategory, int level)
{
    if (gUnlockAllSwitch != 0)
        return true;
    // Worked out once, because offline and online use the same answer. The fixed flag asks the
    // career table alone, whereas the career test below gets the whole mask and may also ask about
    // ownership.
    const bool offline = gCareerLookups.IsCodeUnlocked(UNLOCK_CODE_PERFORMANCE_LEVEL, level) ||
                         IsCareerPackageUnlocked(UNLOCK_FLAG_CAREER_TABLE, packageCategory, level);
    bool unlocked = (mask & RACE_MODE_OFFLINE) != 0 && offline;
    if ((mask & RACE_MODE_CAREER) != 0)
        unlocked = unlocked || IsCareerPackageUnlocked(mask, packageCategory, level);
    if ((mask & RACE_MODE_ONLINE) != 0)
        unlocked = unlocked || offline;
    return unlocked;
}

// Takes an unlock category directly, not a package category, and asks for no codes: the level's
// state in the table settles it.
bool IsUnlockedByCareer(int mask, int category, int level)
{
    if (gUnlockAllSwitch != 0)
        return true;
    bool unlocked = false;
    if ((mask & RACE_MODE_OFFLINE) != 0)
        unlocked = IsUnlockLevelOpen(category, level, UNLOCK_FLAG_CAREER_TABLE);
    // The mask goes in as the flags here, so an ownership bit set by the caller counts too; the
    // offline and online tests pass the table flag alone.
    if ((mask & RACE_MODE_CAREER_TABLE) != 0)
        unlocked = unlocked || IsUnlockLevelOpen(category, level, mask);
    if ((mask & RACE_MODE_ONLINE) != 0)
        unlocked = unlocked || IsUnlockLevelOpen(category, level, UNLOCK_FLAG_CAREER_TABLE);
    return unlocked;
}

static bool LinkIsUnlockAll() { return gUnlockAllSwitch != 0; }

// Fits the link's two-argument form; the 0 fills a parameter that the test ignores.
static bool LinkIsPerformancePartUnlocked(int mask, int partId) { return IsPerformancePartUnlocked(mask, partId, 0); }

// Has to run before the customization code calls these links. The rating link goes straight to the
// career unlock code, with no unlock test in between.
void InstallCareerUnlockLinks()
{
    CustomizationLinks &l = gCustomizationLinks;
    l.IsUnlockedByCareer = IsUnlockedByCareer;
    l.IsUnlockedByCareerOrCode = IsUnlockedByCareerOrCode;
    l.IsUnlockAll = LinkIsUnlockAll;
    l.IsCareerUnlocked = LinkIsPerformancePartUnlocked;
    l.IsPartUnlocked = IsPartUnlocked;
    l.GetPartRatingValue = GetCarPartRatingPoints;
}
