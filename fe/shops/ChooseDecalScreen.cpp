/*
 * Runs the decal list for one place on the car, driven by messages. The constructor builds the
 * list with input masked, and the init message opens it. Moving changes Cursor, from which the
 * texts and the preview on the car follow; accepting only raises a dialog, whose answer comes back
 * as another message that changes the cart. Ready is down while a dialog is up, and Closing tells
 * the next tick to pop the package and report to the decal tree beneath. Cart and preview live in
 * TheShopSession.
 */
#include "fe/shops/ChooseDecalScreen.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "cars/garage/GarageLinks.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/paint/DecalZones.h"
#include "customization/shops/ShopServices.h"
#include "customization/shops/ShopSlotMaps.h"
#include "fe/shops/ShopScreenDialogs.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"

#include <cstdint>

namespace
{

const char kCategoryPackage[] = "UI_DecalMain.fng";
const char kSmallDialog[] = "GenericDialog_SMALL.fng";
const uint32_t kNameObject = 0xD28B9316u, kPriceObject = 0x0380B632u, kCartTotal = 0x2F5E7DA3u;
const uint32_t kLanguageLabelKey = 0x4732DA07u;
const uint32_t kRemoveQuestion = 0x74E34714u;
const uint32_t kAddQuestionFreeRoam = 0x44B7167Fu, kAddQuestion = 0xF5AC2B2Au;
// Two of these share their numbers with the enum in ChooseDecalCategory.h and must change with it:
// kCloseRequest equals DECAL_MESSAGE_CLOSE_OVERLAY, kByNameToggle equals DECAL_MESSAGE_REMOVE_ASK.
const uint32_t kCloseRequest = 0x81F0B71Au, kClosed = 0xC0FAF20Bu, kByNameToggle = 0xC519BFC0u;
const uint32_t kBackNo = 0x1FAB5998u, kNoticeDone = 0x34DC1BECu;

// The decal the slot holds now: the cart's, else the owned car's.
const CarPart *CurrentDecalOfSlot(int slot)
{
    const CarPart *part = TheShopSession.CartFindPart(slot);
    return part != nullptr ? part : TheShopSession.ownedRide.GetPart(slot);
}

} // namespace

MenuScreen *CreateChooseDecalScreen(const FEScreenCreateData *data)
{
    return new ("ChooseDecalScreen") ChooseDecalScreen(data);
}

// The slot number itself travels in the UserData pointer, which is converted back and not
// dereferenced.
ChooseDecalScreen::ChooseDecalScreen(const FEScreenCreateData *data)
    : MenuScreen(data), Slot((int32_t)(uintptr_t)data->UserData)
{
    ScrollBar.Init(PackageName, "SideScrollBar", true, false, false);
    const CarPart *current = CurrentDecalOfSlot(Slot);
    // The defaults differ, 0 against 1, so a decal that carries neither attribute compares unequal
    // and the list does not start by name.
    ByName = current != nullptr &&
             current->GetAttribute(bStringHash("NAME"), 0) == current->GetAttribute(CARPART_ATTRIB_BASE_NAME, 1);
    BuildList();
    UpdateTexts();
    FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "CALL", true);
    if (!TheFEDatabase.IsFreeRoamMode())
        FEngHide(PackageName, kPriceObject);
    const int zone = GetDecalZoneForTextureSlot(Slot);
    // The garage's views are found by slot number: the decal's position on the car.
    const CarPart *zoneDecal = CurrentDecalOfSlot(zone);
    ShowPartCamera((uint32_t)zone, zoneDecal != nullptr ? zoneDecal->GetKey() : 0);
    // Input stays masked until FE_MESSAGE_INIT_COMPLETE sets the mask to 255 and raises Ready.
    FEngSetPackageInputMasks(PackageName, 0);
}

int ChooseDecalScreen::GetSoundEvent(uint32_t message, FEObject *, uint32_t, FEPackage *, int)
{
    if (message == FE_MESSAGE_PAD_UP)
        return FE_SOUND_UP;
    return message == FE_MESSAGE_PAD_DOWN ? FE_SOUND_DOWN : 0;
}

const CarPart *ChooseDecalScreen::GetCurrentDecal() const
{
    // Entry 0 is "no decal", so the list is shifted by one: Cursor 3 reads part 2, and Cursor 0
    // must not reach GetPart as -1.
    return Cursor > 0 ? Decals.GetPart(Cursor - 1) : nullptr;
}

void ChooseDecalScreen::BuildList()
{
    Decals.Clear();
    // A slot outside the decal texture range leaves the list empty, so "no decal" is the one
    // entry.
    if (Slot >= CARSLOT_DECAL_HOOD_TEX0 && Slot <= CARSLOT_DECAL_TEX_LAST)
        BuildDecalPartList(Slot, &Decals, ByName != 0);
    // Stays on "no decal" when the slot is empty or its decal is not in this list; a decal found
    // at index 4 puts the cursor on 5.
    Cursor = 0;
    const CarPart *current = CurrentDecalOfSlot(Slot);
    for (int i = 0; i < Decals.Count() && current != nullptr; i++)
        if (Decals.GetPart(i) == current)
            Cursor = i + 1;
    Shown = GetCurrentDecal();
}

void ChooseDecalScreen::UpdateTexts()
{
    // The scroll bar counts from 1: three decals with Cursor 2 give the range 1 to 4 and position
    // 3.
    ScrollBar.Update(1, EntryCount(), Cursor + 1);
    const CarPart *decal = GetCurrentDecal();
    const bool freeRoam = TheFEDatabase.IsFreeRoamMode();
    if (decal == nullptr)
    {
        FEngSetStringLabel(PackageName, kNameObject, DECAL_LABEL_NO_DECAL);
        FEngHide(PackageName, kPriceObject);
    }
    else
    {
        // A decal without a language label shows its raw name, with "" in place of a null one
        // because %s needs a valid pointer.
        const uint32_t label = decal->GetAttribute(kLanguageLabelKey, 0);
        if (label != 0)
            FEngSetStringLabel(PackageName, kNameObject, label);
        else
            FEngPrintf(PackageName, kNameObject, "%s", decal->GetName() != nullptr ? decal->GetName() : "");
        if (freeRoam)
        {
            FEngShow(PackageName, kPriceObject);
            const int zone = GetDecalZoneForTextureSlot(Slot);
            if (CurrentDecalOfSlot(zone) == nullptr)
                FEngPrintf(PackageName, kPriceObject, "0");
            else
                FEngPrintf(PackageName, kPriceObject, "%$d", gGarageLinks.GetPartUnlockValue(Slot, decal));
        }
    }
    // The cart total is drawn on the tree's package, so it is addressed by that name and not by
    // PackageName.
    if (freeRoam)
        FEngPrintf(kCategoryPackage, kCartTotal, "%$d", TheShopSession.CartTotal());
}

void ChooseDecalScreen::Move(int direction)
{
    if (!Ready)
        return;
    // The list does not wrap: a step up from entry 0 or down from the last entry changes nothing.
    const int next = Cursor + direction;
    if (next < 0 || next >= EntryCount())
        return;
    Cursor = next;
    ScrollBar.BlinkArrow(direction < 0 ? 1 : 2);
    UpdateTexts();
    Shown = GetCurrentDecal();
    TheShopSession.PreviewKeep(Slot, Shown);
}

void ChooseDecalScreen::AskDialog(int buttons, uint32_t text, uint32_t yes)
{
    // With one button the dialog is a notice, and `yes` is passed for both the button and the
    // fallback message; with two, No and the fallback are both kBackNo.
    const uint32_t labels[2] = {buttons == 1 ? (uint32_t)FE_LABEL_OK : (uint32_t)FE_LABEL_YES, FE_LABEL_NO};
    const uint32_t messages[2] = {yes, kBackNo};
    ShowShopDialog(PackageName, kSmallDialog, buttons, labels, messages, buttons == 1 ? yes : kBackNo, true, text);
    FEngQueuePackageMessage(DECAL_MESSAGE_DIM, kCategoryPackage, 0);
    FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "DIM", true);
    // Blocks Move and Accept until one of the undim cases raises it again.
    Ready = 0;
}

// Accept: a decal goes into the cart after a question, "no decal" takes the place's decal off.
// A decal already on the car or in the cart, or one the cash does not reach, is refused.
void ChooseDecalScreen::Accept()
{
    if (!Ready || Closing || IsShopForwardRunning(PackageName) ||
        FEngIsPackageActive(kSmallDialog))
        return;
    const CarPart *decal = GetCurrentDecal();
    const ShopSession &session = TheShopSession;
    if (decal == nullptr)
    {
        // The place counts as filled if the owned car, the cart's part or a cart layer has
        // something there.
        if (session.ownedRide.GetPart(Slot) == nullptr && session.CartFindPart(Slot) == nullptr &&
            !session.CartHasLayer(Slot, true))
            AskDialog(1, DECAL_LABEL_NOTHING_TO_REMOVE, kNoticeDone);
        else
            AskDialog(2, kRemoveQuestion, DECAL_MESSAGE_TAKE_OFF);
        return;
    }
    const bool freeRoam = TheFEDatabase.IsFreeRoamMode();
    // Ownership is tested before cash, so a decal already there is not refused for its price. The
    // cart counts too: with 1000 cash and 800 in the cart, a decal of 300 is refused and one of
    // 200 passes.
    if (session.ownedRide.GetPart(Slot) == decal || session.CartHasDecal(Slot, decal))
        AskDialog(1, DECAL_LABEL_ALREADY_INSTALLED, kNoticeDone);
    else if (freeRoam && gCustomizationLinks.GetCash() < gGarageLinks.GetPartUnlockValue(Slot, decal) + session.CartTotal())
        AskDialog(1, DECAL_LABEL_NOT_ENOUGH_CASH, kNoticeDone);
    else
        AskDialog(2, freeRoam ? kAddQuestionFreeRoam : kAddQuestion, DECAL_MESSAGE_ADD);
}

void ChooseDecalScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_PAD_UP:
        Move(-1);
        break;
    case FE_MESSAGE_PAD_DOWN:
        Move(1);
        break;
    case FE_MESSAGE_PAD_ACCEPT:
    case FE_MESSAGE_BUTTON_PRESSED:
        Accept();
        break;
    // Every dialog end that changes nothing lands here: the screen and the tree are both undimmed
    // and input is taken again.
    case kBackNo:
    case kNoticeDone:
    case FE_DIALOG_OK_BACK_MESSAGE:
        FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "UNDIM", true);
        FEngQueuePackageMessage(DECAL_MESSAGE_UNDIM, kCategoryPackage, 0);
        Ready = 1;
        break;
    // Does the same for this screen alone; the message is not passed on to the tree.
    case DECAL_MESSAGE_UNDIM:
        FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "UNDIM", true);
        Ready = 1;
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        FEngSetPackageInputMasks(PackageName, 255);
        Ready = 1;
        UpdateTexts();
        break;
    case DECAL_MESSAGE_ADD:
        // The cart is changed before the total is printed, so the new decal is included.
        TheShopSession.CartSetPart(Slot, GetCurrentDecal());
        FEngPrintf(kCategoryPackage, kCartTotal, "%$d", TheShopSession.CartTotal());
        FEngQueuePackageMessage(DECAL_MESSAGE_UNDIM, kCategoryPackage, 0);
        // Ready is still down from the question, so moves and accepts stay refused until the tick
        // pops the package.
        Closing = 1;
        break;
    case DECAL_MESSAGE_TAKE_OFF:
        // The cart forgets the place's choice; an owned decal leaves by a removal entry.
        TheShopSession.CartRemoveDecalSlot(Slot);
        FEngQueuePackageMessage(DECAL_MESSAGE_UNDIM, kCategoryPackage, 0);
        Closing = 1;
        break;
    case kCloseRequest:
        FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "FORWARD", true);
        gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
    case kClosed:
        // Leaving without a choice rebuilds the preview, since each move put the decal under the
        // cursor on the car.
        TheShopSession.RebuildPreview();
        Closing = 1;
        break;
    case kByNameToggle:
        ByName = ByName ? 0 : 1;
        // The cursor goes back to the slot's current decal, as an index in one list need not mean
        // the same decal in the other.
        BuildList();
        UpdateTexts();
        break;
    case FE_MESSAGE_MOUSE_NEWS: {
        const int result = ScrollBar.Tick();
        const float wheel = FEngGetMouseWheel();
        // Up is tested first and the branches exclude each other, so one message moves at most one
        // entry even when the bar and the wheel both report.
        if (result < 0 || wheel > 0.0f)
            Move(-1);
        else if (result > 0 || wheel < 0.0f)
            Move(1);
        break;
    }
    case FE_MESSAGE_TICK:
        if (Closing)
        {
            // Cleared before the pop so that it happens once. The message queued to the tree has
            // the number of its DECAL_MESSAGE_OVERLAY_CLOSED.
            Closing = 0;
            FEngPopPackage(PackageName);
            FEngQueuePackageMessage(DECAL_MESSAGE_OVERLAY_DONE, kCategoryPackage, 0);
        }
        else
            Counter++;
        break;
    default:
        break;
    }
}
