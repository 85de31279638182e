/*
 * Offers a short row of neon categories and keeps the garage car in step with the highlighted one.
 * The constructor fills the scroller, opens the body part of the starting category and sets the
 * navigation buttons; moving the highlight then swaps camera view and open part together. While
 * overlayOpen is set, the base menu gets no messages and back closes the overlay instead of the
 * menu. Leaving runs in stages: back starts the exit script, the exit message sets exitDone, and a
 * later tick returns to the previous screen.
 */
#include "fe/shops/CustomizeNeonMenu.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "cars/parts/CarSlots.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "customization/shops/ShopServices.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/shops/NeonPartsBrowser.h"
#include "fe/shops/ShopCategoryItems.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"

namespace
{

const char kNeonOverlay[] = "UI_NeonPartsOverlay.fng";
const uint32_t kHeaderText = 0x42ADB44Cu, kArrowAnimation = 0xDF422345u, kHiddenObject = 0x5978FC5Fu;
// XORed into the help bar mask, so it inverts that one bit: a mask of 6 becomes 2, and 2 becomes
// 6.
const uint32_t kNavigationFlip = 4;

struct NeonCategory
{
    int Slot;
    uint32_t Icon, Label;
};
const NeonCategory kNeonCategories[] = {
    {CARSLOT_NEON, 0x745EE753u, 0xD8EA6D2Fu},
    {CARSLOT_NEON_ENGINE, 0x05D41FACu, 0x437E4111u},
    {CARSLOT_NEON_TRUNK, 0x759C2BCAu, 0x2225348Fu},
};

} // namespace

// Accepts a null entry, so callers can pass Current() without checking it.
void AnimateCategoryPart(const PackageCategoryItem *entry, bool open)
{
    if (entry != nullptr)
        OpenPanelForNeon(entry->Slot, open);
}

MenuScreen *CreateCustomizeNeonMenu(const FEScreenCreateData *data)
{
    return new ("CustomizeNeonMenu") CustomizeNeonMenu(data);
}

CustomizeNeonMenu::CustomizeNeonMenu(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    Scroller.InputOn = 1;
    // Must run before the two calls after it, which read the scroller's current entry.
    Setup();
    UpdateHeaderTexts();
    AnimateCategoryPart(Current(), true);
    gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask ^ kNavigationFlip);
}

void CustomizeNeonMenu::Setup()
{
    BuildCategories();
}

// The unchecked cast holds because BuildCategories adds nothing but PackageCategoryItem entries;
// an entry of another type would break it.
PackageCategoryItem *CustomizeNeonMenu::Current() const
{
    return static_cast<PackageCategoryItem *>(Scroller.GetCurrent());
}

void CustomizeNeonMenu::BuildCategories()
{
    HelpLabel = NEON_MENU_HELP;
    // The categories are offered locked: the menu opens no overlay of its own.
    for (const NeonCategory &category : kNeonCategories)
        AddOption(new ("PackageCategoryItem")
                      PackageCategoryItem(category.Slot, category.Icon, category.Label, -1, true, kNeonOverlay));
    // Restores the highlight from the value stored for this package; a value that matches no entry
    // leaves the scroller's own choice.
    if (IconOption *start = Scroller.ItemAt(FEScreenGetValue(PackageName)))
        Scroller.SetCurrent(start);
    FEngHide(PackageName, kHiddenObject);
    FEngSetStringLabel(PackageName, kHeaderText, NEON_MENU_HEADER);
}

void CustomizeNeonMenu::UpdateHeaderTexts()
{
    UpdateCategoryMenuTexts(PackageName, Scroller);
}

// Leaves Scroller.InputOn alone: input comes back when OVERLAY_MESSAGE_CLOSED or
// OVERLAY_MESSAGE_CLOSED_FITTED arrives. The close message needs OverlayPackage, so the pointer is
// cleared after it.
void CustomizeNeonMenu::CloseOverlay()
{
    HelpLabel = NEON_MENU_HELP;
    FEngShow(PackageName, kArrowAnimation);
    overlayOpen = 0;
    if (OverlayPackage != nullptr)
        FEngQueuePackageMessage(OVERLAY_MESSAGE_CLOSE, OverlayPackage, 0);
    OverlayPackage = nullptr;
    AnimateCategoryPart(Current(), false);
}

void CustomizeNeonMenu::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // Drops a repeated back while the exit script plays, which would otherwise start the script
    // again.
    if (message == FE_MESSAGE_PAD_BACK && !overlayOpen &&
        FEngIsScriptRunningHash(PackageName, OVERLAY_MAIN_GROUP, OVERLAY_EXIT_SCRIPT))
        return;
    // Taken before the base class handles the message, because that call may move the highlight;
    // comparing both entries later shows whether it moved.
    PackageCategoryItem *before = Current();
    if (!overlayOpen)
        IconScrollerMenu::NotificationMessage(message, object, one, package);
    PackageCategoryItem *current = Current();
    switch (message)
    {
    case OVERLAY_MESSAGE_NOTICE_DONE:
        // A notice that ends over an open overlay must not leave the menu's scroller taking input
        // behind it.
        if (overlayOpen)
            Scroller.InputOn = 0;
        break;
    case OVERLAY_MESSAGE_CLOSED_FITTED:
        FEngShow(PackageName, kArrowAnimation);
        overlayOpen = 0;
        Scroller.InputOn = 1;
        ReleaseGarageCamera(0, true);
        StopDim();
        FEngSetPackageControlMask(PackageName, 255);
        break;
    case OVERLAY_MESSAGE_CLOSED:
        Scroller.InputOn = 1;
        break;
    case FE_MESSAGE_PAD_BACK:
        if (overlayOpen)
        {
            CloseOverlay();
            break;
        }
        backOnExit = 1;
        AnimateCategoryPart(current, false);
        FEngQueuePackageMessage(OVERLAY_MESSAGE_CLOSE, kNeonOverlay, 0);
        FEngSetScriptHash(PackageName, OVERLAY_MAIN_GROUP, OVERLAY_EXIT_SCRIPT, true);
        break;
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT:
    case FE_MESSAGE_MOUSE_NEWS:
        // Without a real move nothing is animated. From engine to trunk, the hood closes and then
        // the trunk opens.
        if (current != before && current != nullptr)
        {
            gCustomizationLinks.SetGarageCameraView((uint32_t)current->Slot, 0, 0, 0);
            AnimateCategoryPart(before, false);
            AnimateCategoryPart(current, true);
        }
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        exitDone = 1;
        break;
    case FE_MESSAGE_TICK:
        // The flag is cleared before leaving, so one exit leads to one GoBack.
        if (!exitDone)
            break;
        exitDone = 0;
        if (backOnExit)
        {
            FEScreenSetValue(PackageName, 0);
            ReleaseGarageCamera(0, true);
            if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
                manager->GoBack();
        }
        break;
    default:
        break;
    }
}
