#pragma once
// The unlock categories of the career: every customisation part and performance package belongs
// to one of 86 categories, whose level entries in the career database give the part's price,
// its reputation points and the career condition that opens it. Here: the category of a slot and
// part, prices and points, whether a level is open in the current career, and the career halves
// of the unlock tests (flags: bit 1 asks whether the career car owns the item, bit 2 asks the
// career table).
#include <cstdint>

struct CarPart;

enum
{
    UNLOCK_FLAG_CAREER_OWNED = 2,
    UNLOCK_FLAG_CAREER_TABLE = 4,
    UNLOCK_CATEGORY_CODE_PART = 61,
    UNLOCK_CATEGORY_CODE_SWITCH = 68,
};

// The unlock category 0..86 of a part in a slot (0: none).
int PartSlotToUnlockCategory(int slot, const CarPart *part);
// The unlock category of a performance package category 0..9 (0 for any other).
int UnlockTypeToCategory(int packageCategory);
// The slot a category's parts are listed from; -1 for a category without one.
int UnlockCategoryToSlot(int category);

// The price of a part in a slot (0 when it has none).
int GetPartUnlockValue(int slot, const CarPart *part);
// The reputation points of a category's level (level 4: the special table; 0 for level 0, a
// category outside 1..86 or one the loaded table does not hold).
int GetPartRatingPoints(int category, int level);
// The points of a part installed on a car of a car type; the car type's own stock paint counts 0.
int GetCarPartRatingPoints(int carTypeIndex, int slot, const CarPart *part);

// Whether a level of a category is open in the current career. Level 4 never is, level 0
// always; a category the loaded table does not hold is open.
bool IsUnlockLevelOpen(int category, int level, int flags);
// The level entries of the table with a career condition (kinds 1 to 4), and how many are open.
int CountConditionedLevels();
int CountOpenLevels();

// The career halves of the unlock tests.
bool IsCareerPartUnlocked(int flags, int slot, const CarPart *part);
bool IsCareerPerformancePartUnlocked(int flags, int partId);
bool IsCareerPackageUnlocked(int flags, int packageCategory, int level);
