#pragma once
// The entries of the accessory, neon and wheel screens: a category entry that stands for a slot
// (with the part-animation index its preview opens, the part its overlay chose and the overlay
// package that sells it), a sub-category entry that moves the accessory menu to another mode, and
// one part of a part list.
#include "feng/widgets/IconOption.h"

#include <cstdint>

struct CarPart;

class PackageCategoryItem : public IconOption
{
  public:
    // `animation`: the garage part-animation index (-1 none); `package`: the overlay (null none).
    PackageCategoryItem(int slot, uint32_t icon, uint32_t label, int animation, bool locked, const char *package)
        : IconOption(icon, label, 0, animation), Slot(slot), Package(package)
    {
        Locked = locked ? 1 : 0;
    }
    // Entries act through their screen.
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}

    int32_t Slot;
    const CarPart *CurrentPart = nullptr;
    const char *Package;
};

// A category entry that, pressed, sets the shop's accessory mode to its own and moves on.
class SubCategoryItem : public PackageCategoryItem
{
  public:
    SubCategoryItem(int mode, int slot, uint32_t icon, uint32_t label, bool locked)
        : PackageCategoryItem(slot, icon, label, -1, locked, nullptr), Mode(mode)
    {
    }

    int32_t Mode;
};

// One part of a part list.
class PartListItem : public IconOption
{
  public:
    PartListItem(const CarPart *part, uint32_t icon, uint32_t colour) : IconOption(icon, 0, 0, 0), Part(part)
    {
        Colour = colour;
    }
    // Parts act through their screen.
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}

    const CarPart *Part;
};
