#pragma once
// The brand choices of a performance purchase: one choice per part that comes in brands, each
// keeping the position of its part in the package (so a brand is paid with its own part even when
// parts before it have no brand choice), the brand shown and whether it can change.
#include <cstdint>

struct PerformancePart;

enum
{
    PERFORMANCE_BRAND_CHOICES = 4,
    PERFORMANCE_PART_BRANDS = 8,
};

struct PerformanceBrandChoice
{
    const PerformancePart *Part;
    int32_t Position; // the part's position in the package (0 for a single part)
    int32_t Index;    // the brand shown, 0..count-1
    uint8_t Enabled;  // more than one brand: the choice takes input
};

// The number of brands of a part, within the record's brand list.
int GetPerformanceBrandCount(const PerformancePart &part);
// The choices of the session's purchase: for a single part (`singlePart`) its one choice
// (enabled); otherwise one per part of the chosen package, in order, that has brands. The count.
int CollectPerformanceBrandChoices(bool singlePart, PerformanceBrandChoice *out, int max);
// PAD_LEFT (direction +1) moves to the next brand, wrapping to the first after the last; PAD_RIGHT
// (-1) to the one before, wrapping to the last. True when the shown brand changed.
bool StepPerformanceBrand(PerformanceBrandChoice *choice, int direction);
// The brand key shown; -1 without one.
int32_t GetPerformanceBrand(const PerformanceBrandChoice &choice);
// The session's chosen brand of each choice's part position := the brand shown.
void StoreChosenBrands(const PerformanceBrandChoice *choices, int count);
// Pays for and installs the session's chosen package (or, without one, the chosen part) into the
// owned ride. False when there was nothing to buy.
bool CompleteBrandPurchase();
