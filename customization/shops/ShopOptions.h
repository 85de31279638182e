#pragma once
// The option classes of the shop menus: what each entry of a customisation menu stands for and
// how it reacts when the player presses it. Options are made for an icon scroller and belong to
// it from then on (the scroller deletes them with its items).
#include "feng/widgets/IconOption.h"

#include <cstdint>

struct CarPart;

// Moves a menu package on: the script FORWARD on the package's menu object, restarted.
void ForwardMenu(const char *package);

// A customise category 0..5: category 3 also goes back to the audio main screen; the context
// takes the category and the menu moves on.
class CustomiseCategoryOption : public IconOption
{
  public:
    CustomiseCategoryOption(int category, uint32_t icon, uint32_t label) : IconOption(icon, label, 0, category) {}
    void Act(const char *package, uint32_t message, FEObject *object, uint32_t p1, uint32_t p2) override;
};

// A performance category 0..8: the context takes it, the career notifier records the visit and
// the menu moves on.
class PerformanceCategoryOption : public IconOption
{
  public:
    PerformanceCategoryOption(int category, uint32_t icon, uint32_t label) : IconOption(icon, label, 0, category) {}
    void Act(const char *package, uint32_t message, FEObject *object, uint32_t p1, uint32_t p2) override;
};

// An option whose reaction belongs to the shop screens (SHOP_REACTION_* of CustomizationLinks);
// it may carry a second value and a part.
class ShopOption : public IconOption
{
  public:
    ShopOption(int reaction, int value, uint32_t icon, uint32_t label)
        : IconOption(icon, label, 0, value), Reaction(reaction), SecondValue(0), Part(nullptr)
    {
    }
    void Act(const char *package, uint32_t message, FEObject *object, uint32_t p1, uint32_t p2) override;

    int32_t Reaction;
    int32_t SecondValue;
    const CarPart *Part;
};

// A paint kind: pressing it sets the context's paint kind (the value) and paint mode.
class PaintKindOption : public IconOption
{
  public:
    PaintKindOption(int kind, int mode, uint32_t icon, uint32_t label) : IconOption(icon, label, 0, kind), Mode(mode) {}
    void Act(const char *package, uint32_t message, FEObject *object, uint32_t p1, uint32_t p2) override;

    int32_t Mode;
};
