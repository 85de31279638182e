#pragma once
// The neon menu ("UI_CustomNeonMain.fng"): the under-car, engine-bay and trunk neon categories.
// The garage car's hood or trunk opens while the engine or trunk category is highlighted. The
// categories are offered locked in this build, so the menu opens no parts overlay itself; it
// answers an overlay pushed over it (closing it on back, taking the outcome it reports).
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

class PackageCategoryItem;

enum : uint32_t
{
    NEON_MENU_HELP = 0x71345941u,
    NEON_MENU_HEADER = 0xDF86227Au,
};

class CustomizeNeonMenu : public IconScrollerMenu
{
  public:
    explicit CustomizeNeonMenu(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void UpdateHeaderTexts() override;
    void Setup() override;

    void BuildCategories();
    void CloseOverlay();
    PackageCategoryItem *Current() const;

    uint32_t Stamp = 0;
    uint8_t overlayOpen = 0;
    uint8_t exitDone = 0;
    uint8_t backOnExit = 1;
    const char *OverlayPackage = nullptr;
};

// Opens or closes the hood (engine neon, slot 155) or the trunk (trunk neon, slot 157) of the
// garage car for a category entry; other entries open nothing.
void AnimateCategoryPart(const PackageCategoryItem *entry, bool open);

MenuScreen *CreateCustomizeNeonMenu(const FEScreenCreateData *data);
