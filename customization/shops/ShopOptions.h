#pragma once
// The option classes of the shop menus: what each entry of a customisation menu stands for and
// how it reacts when the player presses it. Options are made for an icon scroller menu and
// belong to it from then on (the scroller deletes them with its items).
#include "base/bList.h"
#include "feng/widgets/IconOption.h"

#include <cstdint>

struct CarPart;
class IconScrollerMenu;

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

// An option without a reaction of its own (paint, neon, audio and tuning rows).
class PlainOption : public IconOption
{
  public:
    PlainOption(int value, uint32_t icon, uint32_t label, uint32_t description)
        : IconOption(icon, label, description, value)
    {
    }
    // No action of its own.
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}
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

// An in-car audio or neon option: a slot with the part and the package that shows it.
class PartOption : public IconOption
{
  public:
    PartOption(int slot, uint32_t icon, uint32_t label, uint32_t description)
        : IconOption(icon, label, description, slot), Part(nullptr), Package(nullptr), PartValue(0)
    {
    }
    // No action of its own.
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}

    const CarPart *Part;
    const char *Package;
    int32_t PartValue;
};

// A paint kind: pressing it sets the context's paint kind (the value) and paint mode.
class PaintKindOption : public IconOption
{
  public:
    PaintKindOption(int kind, int mode, uint32_t icon, uint32_t label) : IconOption(icon, label, 0, kind), Mode(mode) {}
    void Act(const char *package, uint32_t message, FEObject *object, uint32_t p1, uint32_t p2) override;

    int32_t Mode;
};

// An option that carries a list of its own (empty when made; the option frees its cells).
class ListOption : public IconOption
{
  public:
    ListOption(int index, uint32_t icon, uint32_t label) : IconOption(icon, label, 0, index) {}
    ~ListOption() override { List.Clear(); }
    // No action of its own.
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}

    bPList List;
};

enum : uint32_t
{
    SHOP_OPTION_EXTRA_ICON = 2056993146u,  // the shop's own option of the category menus
    SHOP_OPTION_EXTRA_LABEL = 0x8513F2C0u,
    TRUNK_AUDIO_ICON = 0xE803E1CDu,
    TRUNK_AUDIO_LABEL = 0x8B543F71u,
};

// Adds an option to the menu on its next icon; the option, or null (the option deleted) when the
// menu has no icon left for it or there is no menu.
IconOption *AddToMenu(IconScrollerMenu *menu, IconOption *option);

// The option constructors of the audio, neon and list menus. Each returns the option added, or
// null when it could not be made (the menu then skips it).
IconOption *AddAudioOption(IconScrollerMenu *menu, int slot, uint32_t icon, uint32_t label, uint32_t description);
// Slot 34 (the trunk audio) takes the trunk audio's icon and label and is marked locked.
IconOption *AddPartOption(IconScrollerMenu *menu, const CarPart *part, int slot, uint32_t icon, uint32_t label,
                          const char *package);
// A neon slot: locked, shown with "UI_NeonPartsOverlay.fng" and a part value.
IconOption *AddNeonOption(IconScrollerMenu *menu, int slot, uint32_t icon, uint32_t label, int partValue);
IconOption *AddListOption(IconScrollerMenu *menu, int index, uint32_t icon, uint32_t label);

// Makes current the option remembered for the menu's package (the first when none is) and lays
// the menu out.
void RefreshMenuAtRememberedOption(IconScrollerMenu *menu);
// The option the menu has made current; null when its option list is empty.
IconOption *GetCurrentMenuOption(const IconScrollerMenu *menu);
