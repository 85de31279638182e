/*
 * Fills a vertical list with the parts of one car slot, previews the highlighted part on the car
 * and offers it for sale or fitting. Each step updates the entry, the preview, the camera, the
 * texts and the arrows together. A purchase, a fit or a finished exit only sets the closing flag;
 * the next tick reports the outcome to the menu and pops the overlay. Dialogs dim the overlay and
 * block the menu's input, and the answers come back as messages to the same handler.
 */
#include "fe/shops/NeonPartsBrowser.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/PartLists.h"
#include "customization/shops/RimBrands.h"
#include "customization/shops/ShopPartQuestions.h"
#include "customization/shops/ShopServices.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerUnlocks.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/shops/ShopCategoryItems.h"
#include "fe/shops/ShopScreenDialogs.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/IconScrollerMenu.h"
#include "runstate/FrameClock.h"

#include <initializer_list>

namespace
{

const char kNeonMenu[] = "UI_CustomNeonMain.fng";
const uint32_t kPartIcon = 0x73C4EC2Du;
const int kSoundBack = 6, kSoundForward = 7;
const int kPartSubType = 5;

// The texts of the trunk-audio questions: the layout replaces an empty or stock one, a stock
// layout replaces one, or a layout replaces another.
struct TrunkAudioTexts
{
    uint32_t FromStock, ToStock, Other;
};
const TrunkAudioTexts kTrunkBuy = {0xF58C0CD9u, 0x266131CEu, 0x4FAFB114u};
const TrunkAudioTexts kTrunkFit = {0x113EAB80u, 0x266131CEu, 0x8E4312B0u};

// Picks the dialog text; only trunk audio has special ones. The slot is tested before the part, so
// a stock layout offered for an empty slot gets FromStock and not ToStock.
uint32_t QuestionText(int slot, const CarPart *part, uint32_t usual, const TrunkAudioTexts &trunk)
{
    if (slot != CARSLOT_TRUNK_AUDIO)
        return usual;
    if (IsSlotEmptyOrStock(CARSLOT_TRUNK_AUDIO))
        return trunk.FromStock;
    return IsStockPart(part) ? trunk.ToStock : trunk.Other;
}

// The neon overlay lists hoods and rims of sub-type 5 only, rims that fit the car.
bool KeepForNeon(int slot, const CarPart *part)
{
    if (slot == CARSLOT_HOOD)
        return part->GetKitNumber() == kPartSubType;
    if (slot != CARSLOT_FRONT_WHEEL)
        return true;
    return part->GetKitNumber() == kPartSubType && RimFitsCarType(part, TheShopSession.ownedRide.GetCarType());
}

} // namespace

MenuScreen *CreateNeonPartsBrowser(const FEScreenCreateData *data)
{
    return new ("NeonPartsBrowser") NeonPartsBrowser(data, kNeonMenu, true);
}

// The entry must be stored before the list is built, because Slot reads it and gives -1 without
// it.
NeonPartsBrowser::NeonPartsBrowser(const FEScreenCreateData *data, const char *menuPackage, bool build)
    : MenuScreen(data), MenuPackage(menuPackage)
{
    PartList.Init(PackageName, "MINI_MASTER", nullptr, nullptr, "PARTS_ICON_", 200.0f);
    PartList.Horizontal = 0;
    PartList.Spacing = 20.0f;
    // Input stays off until BuildPartList has found at least one part.
    PartList.InputOn = 0;
    SideScrollBar.Init(PackageName, "SideScrollBar", true, false, false);
    // The cast is unchecked, so whoever pushes this package must pass a category entry or null as
    // its user data.
    Entry = static_cast<PackageCategoryItem *>(data->UserData);
    MiniMaster = FEngFindObject(PackageName, FEHashUpper("MINI_MASTER"));
    // The call is qualified because a derived class is not yet constructed here and its override
    // could not run. Such classes pass false and build their list from their own constructor.
    if (build)
        NeonPartsBrowser::BuildPartList();
}

NeonPartsBrowser::~NeonPartsBrowser()
{
    PartList.RemoveAll();
}

int NeonPartsBrowser::Slot() const
{
    return Entry != nullptr ? Entry->Slot : -1;
}

// Null for an empty list. The cast relies on FillList putting in nothing but PartListItem objects.
const CarPart *NeonPartsBrowser::CurrentPart() const
{
    const PartListItem *item = static_cast<const PartListItem *>(PartList.GetCurrent());
    return item != nullptr ? item->Part : nullptr;
}

bool NeonPartsBrowser::IsExitRunning() const
{
    return FEngIsScriptRunningHash(PackageName, OVERLAY_MAIN_GROUP, OVERLAY_EXIT_SCRIPT);
}

int NeonPartsBrowser::FillList(bool (*keep)(int slot, const CarPart *part))
{
    PartList.RemoveAll();
    PartCount = 0;
    AvailablePartList available;
    const int found = CollectAvailableParts(Slot(), &available);
    // The count is also held to the array's size, so a larger result cannot read past its end.
    for (int i = 0; i < found && i < AVAILABLE_PARTS_MAX; i++)
    {
        const CarPart *part = available.Parts[i];
        // A null filter keeps every part.
        if (keep != nullptr && !keep(Slot(), part))
            continue;
        PartListItem *item = new ("PartListItem") PartListItem(part, kPartIcon, 0xFFFFFFFFu);
        // Stops at the first item that cannot be created or added. PartCount rises only after a
        // successful add, so it matches the list: three parts found and one filtered out give 2.
        if (item == nullptr || !PartList.AddOption(item))
            break;
        if (item->Icon != nullptr)
            FEngSetTextureHash(item->Icon, kPartIcon);
        PartCount++;
    }
    return PartCount;
}

void NeonPartsBrowser::BuildPartList()
{
    if (FillList(KeepForNeon) > 0)
    {
        const CarPart *owned = TheShopSession.ownedRide.GetPart(Slot());
        // The first item is the fallback when the owned part is not listed.
        IconOption *current = PartList.First();
        // ItemAt counts from 1, so the loop runs up to and including Count.
        for (int i = 1; i <= PartList.Count(); i++)
            if (static_cast<PartListItem *>(PartList.ItemAt(i))->Part == owned)
                current = PartList.ItemAt(i);
        PartList.SetCurrent(current);
        PartList.InputOn = 1;
        PartList.SetVisible(true);
        gCustomizationLinks.SetGarageCameraView((uint32_t)Slot(), 0, 0, 0);
    }
    // Runs for an empty list too, which hides the price and both arrows.
    UpdateTexts();
    FollowEnds();
}

void NeonPartsBrowser::UpdateTexts()
{
    if (const CarPart *part = CurrentPart())
    {
        // A part with a name label shows that label's text; the others show their display name as
        // plain text.
        if (part->HasAttribute(PART_ATTRIB_NAME_LABEL))
            FEngSetStringLabel(PackageName, OVERLAY_PART_NAME, part->GetAttribute(PART_ATTRIB_NAME_LABEL, 0));
        else
            FEngPrintf(PackageName, OVERLAY_PART_NAME, "%s", GetPartDisplayName(part));
    }
    SideScrollBar.Update(1, PartCount, PartList.GetCurrentIndex());
    // The price appears only in free roam, outside the career home and with a current part. It
    // comes from the same function that OfferPart compares with the cash.
    if (TheFEDatabase.IsFreeRoamMode() && TheShopSession.entryKind != CUSTOMIZE_ORIGIN_CAREER_HOME &&
        CurrentPart() != nullptr)
    {
        FEngShow(PackageName, OVERLAY_PRICE);
        FEngPrintf(PackageName, OVERLAY_PRICE, "%$d", GetPartUnlockValue(Slot(), CurrentPart()));
    }
    else
        FEngHide(PackageName, OVERLAY_PRICE);
}

// With three parts and the first current, pair 1 is hidden and pair 2 shown. With a single part
// both are hidden, as it is first and last at once.
void NeonPartsBrowser::FollowEnds()
{
    SetPairedObjectVisible(&SideScrollBar, 1, PartCount > 0 && !PartList.IsAtFirst());
    SetPairedObjectVisible(&SideScrollBar, 2, PartCount > 0 && !PartList.IsAtLast());
}

void NeonPartsBrowser::Step(int direction)
{
    // Checked before the list moves, so the sound plays only when there is somewhere to go.
    const bool atEnd = direction < 0 ? PartList.IsAtFirst() : PartList.IsAtLast();
    if (!atEnd)
        PlayShopScreenSound(direction < 0 ? kSoundBack : kSoundForward, SoundScheme);
    const IconOption *before = PartList.GetCurrent();
    PartList.Step(direction);
    // At an end the item stays the same, and the preview, camera and texts need no update.
    if (PartList.GetCurrent() == before)
        return;
    // The entry is given the highlighted part, not the owned one, so it follows the list before
    // anything is bought.
    if (Entry != nullptr)
        Entry->CurrentPart = CurrentPart();
    TheShopSession.Preview(Slot(), CurrentPart());
    gCustomizationLinks.SetGarageCameraView((uint32_t)Slot(), 0, 0, 0);
    // The arrow on the side of the step blinks while the opposite one is set still, so an earlier
    // blink there does not go on.
    SideScrollBar.BlinkArrow(direction < 0 ? 1 : 2);
    FEngSetObjectScript(direction < 0 ? SideScrollBar.Arrow2 : SideScrollBar.Arrow1, "Static", true);
    UpdateTexts();
    FollowEnds();
}

// Sets the menu's input mask to 0 so that it cannot react under the dialog. UndimAfterDialog sets
// it back to 255, so each answer that keeps the overlay open has to call that.
void NeonPartsBrowser::DimForDialog()
{
    FEngSetScript(PackageName, OVERLAY_MAIN_GROUP, "DIM", true);
    FEngQueuePackageMessage(FE_MESSAGE_ICON_START_DIM, MenuPackage, 0);
    FEngSetPackageInputMasks(MenuPackage, 0);
}

void NeonPartsBrowser::UndimAfterDialog()
{
    FEngSetScript(PackageName, OVERLAY_MAIN_GROUP, "UNDIM", true);
    FEngQueuePackageMessage(FE_MESSAGE_ICON_STOP_DIM, MenuPackage, 0);
    FEngSetPackageInputMasks(MenuPackage, 255);
}

// Shows one dialog depending on ownership, game mode and cash. The early return comes before any
// dimming, so an empty list or an invalid slot leaves the screen usable.
void NeonPartsBrowser::OfferPart()
{
    const int slot = Slot();
    const CarPart *part = CurrentPart();
    if (PartCount == 0 || part == nullptr || slot < 0 || slot >= CAR_SLOT_COUNT)
        return;
    if (TheShopSession.ownedRide.GetPart(slot) == part)
    {
        ShowShopNotice(PackageName, 0xDA15D7E5u, OVERLAY_MESSAGE_OK);
        SetDismissedByOtherDialogMsg(OVERLAY_MESSAGE_NOTICE_DONE);
    }
    else if (TheFEDatabase.IsFreeRoamMode() && !IsPartOwned(slot, part) && !IsStockPart(part))
    {
        // Cash equal to the price is enough: 500 for a part at 500 brings up the question, 499 the
        // notice.
        if (gCustomizationLinks.GetCash() < GetPartUnlockValue(slot, part))
            ShowShopNotice(PackageName, 0xD1AC60BEu, OVERLAY_MESSAGE_CANCEL);
        else
            ShowShopQuestion(PackageName, QuestionText(slot, part, 0x44B7167Fu, kTrunkBuy), OVERLAY_MESSAGE_BUY,
                             OVERLAY_MESSAGE_CANCEL);
        SetDismissedByOtherDialogMsg(OVERLAY_MESSAGE_CANCEL);
    }
    else
    {
        // Reached without payment for an owned or stock part, or outside free roam.
        ShowShopQuestion(PackageName, QuestionText(slot, part, 0xF5AC2B2Au, kTrunkFit), OVERLAY_MESSAGE_FIT,
                         OVERLAY_MESSAGE_CANCEL);
        SetDismissedByOtherDialogMsg(OVERLAY_MESSAGE_CANCEL);
    }
    DimForDialog();
}

// Pays first when buying, then installs. The overlay is still up when this returns; the closing
// flag lets the next tick end it, and installed makes that tick report a fitted part.
void NeonPartsBrowser::FitCurrent(bool buy)
{
    const CarPart *part = CurrentPart();
    if (buy)
        TheCareerSaveData.BuyPart(Slot(), part);
    TheShopSession.Install(Slot(), part);
    PlayPartSound(part);
    installed = 1;
    closing = 1;
}

// The scroll bar has priority, and the wheel is read only when the bar reports nothing. A page
// counts as three single steps, and those past the end of the list change nothing.
void NeonPartsBrowser::TakeMouse(uint32_t press)
{
    const int result = SideScrollBar.Tick();
    if (result == FE_SCROLL_BACK || result == FE_SCROLL_FORWARD)
        Step(result);
    else if (result == FE_SCROLL_PAGE_BACK || result == FE_SCROLL_PAGE_FORWARD)
        for (int i = 0; i < 3; i++)
            Step(result == FE_SCROLL_PAGE_FORWARD ? -1 : 1);
    else if (const float wheel = FEngGetMouseWheel(); wheel != 0.0f)
        Step(wheel > 0.0f ? -1 : 1);
    // The click is queued to this same screen, so it returns through NotificationMessage and is
    // treated like a button press.
    if (MiniMaster != nullptr && FEngIsMouseClickOver(MiniMaster))
        FEngQueuePackageMessage(press, PackageName, 0);
}

bool NeonPartsBrowser::HandleBrowsing(uint32_t message, uint32_t press)
{
    switch (message)
    {
    case FE_MESSAGE_PAD_UP:
        Step(-1);
        return true;
    case FE_MESSAGE_PAD_DOWN:
        Step(1);
        return true;
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT:
        TheShopSession.DiscardPreview();
        return true;
    case FE_MESSAGE_MOUSE_NEWS:
        TakeMouse(press);
        return true;
    default:
        return false;
    }
}

void NeonPartsBrowser::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // List messages are taken first; only those it declines reach the switch below.
    if (HandleBrowsing(message, FE_MESSAGE_BUTTON_PRESSED))
        return;
    switch (message)
    {
    case OVERLAY_MESSAGE_BUY:
        FitCurrent(true);
        // Sent only after a purchase, since fitting without buying leaves the cash as it was.
        FEngQueuePackageMessage(OVERLAY_MESSAGE_CASH_CHANGED, MenuPackage, 0);
        break;
    case OVERLAY_MESSAGE_FIT:
        FitCurrent(false);
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT:
        OfferPart();
        break;
    case OVERLAY_MESSAGE_NOTICE_DONE:
    case OVERLAY_MESSAGE_OK:
        // The answer is passed on after undimming so that the menu can end its own dimming. A
        // cancel is dealt with here alone.
        UndimAfterDialog();
        FEngQueuePackageMessage(message, MenuPackage, 0);
        break;
    case OVERLAY_MESSAGE_CANCEL:
        UndimAfterDialog();
        break;
    case FE_MESSAGE_PAD_BACK:
        // Back is not acted on here. The menu decides and may answer with OVERLAY_MESSAGE_CLOSE.
        FEngQueuePackageMessage(FE_MESSAGE_PAD_BACK, MenuPackage, 0);
        break;
    case OVERLAY_MESSAGE_CLOSE:
        gCustomizationLinks.GarageAnimateCarPart(1, false, 1.0f);
        gCustomizationLinks.GarageAnimateCarPart(0, false, 1.0f);
        if (!IsExitRunning())
            FEngSetScriptHash(PackageName, OVERLAY_MAIN_GROUP, OVERLAY_EXIT_SCRIPT, true);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        closing = 1;
        // The exit without a fit takes the tried-on part off again. After a fit this is not
        // needed, as the part is installed.
        TheShopSession.DiscardPreview();
        break;
    case FE_MESSAGE_TICK:
        // The list is updated only while the overlay stays open; a closing tick goes straight to
        // the farewell below.
        if (!closing)
        {
            PartList.Update(TheFrameClock.TimeStep);
            break;
        }
        gCustomizationLinks.GarageAnimateCarPart(1, false, 1.0f);
        gCustomizationLinks.GarageAnimateCarPart(0, false, 1.0f);
        // Cleared first so that a further tick would not report and pop a second time.
        closing = 0;
        FEngQueuePackageMessage(installed ? OVERLAY_MESSAGE_CLOSED_FITTED : OVERLAY_MESSAGE_CLOSED, MenuPackage, 0);
        ReleaseGarageCamera(0, true);
        // The pop comes last, after the report and the camera release, because the members used
        // above belong to the screen being removed.
        FEngPopPackage(PackageName);
        break;
    default:
        break;
    }
}
