#pragma once
// The part lists of the shops: the parts of a slot that the current car can take and that are
// unlocked, the part scrollers built from them, whether a category has anything to choose, and
// the part searches by level of the current car's type.
#include <cstdint>

struct CarPart;
struct IconScroller;

enum
{
    AVAILABLE_PARTS_MAX = 64,
};

// The parts a slot offers, in database order (the count may exceed what is kept).
struct AvailablePartList
{
    const CarPart *Parts[AVAILABLE_PARTS_MAX];
    int32_t Count;
};

// Collects the unlocked parts of the current car's type for a slot; returns their number.
int CollectAvailableParts(int slot, AvailablePartList *out);

// A part-browser screen: its scroller and the slot it shows.
struct PartScrollerScreen
{
    IconScroller *Scroller;
    int32_t Slot;
};

// Empties the screen's scroller and lists the slot's available parts (hoods and front wheels of
// group 5 only, front wheels in the chosen rim brand); the first item becomes current. Returns
// the number of items.
int BuildPartScroller(PartScrollerScreen *screen);
// The same, current on the part installed in the committed ride (the last item when it is not
// listed); the garage camera then looks at the slot. Nothing moves when nothing is listed.
int BuildPartScrollerAtInstalled(PartScrollerScreen *screen);

// True when a category has nothing to choose (only the stock part, or not unlocked at all).
bool IsPartCategoryEmpty(int slot);
// True when the neon slots 154, 157 and 155 are all empty.
bool AreNeonCategoriesEmpty();
// The first part of the current car's type for the slot at a level (level 0: the first part).
const CarPart *FindPartOfLevelForCurrentCar(int slot, int level);
// The first unlocked stock (level 0) part of the current car's type for the slot.
const CarPart *FindFirstUnlockedStockPart(int slot);
