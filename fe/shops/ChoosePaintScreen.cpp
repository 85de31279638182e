/*
 * Lets the player try paints on a slot of the car and buy one, or gather the colours of a vinyl.
 * Setup makes an icon option per paintable slot and, if there is one, goes straight to the swatch
 * grid. BuildSwatches fills the grid from the current slot and Group; CurrentSwatch then drives
 * the marker, the price and the preview in TheShopSession. Switching the group rebuilds the grid,
 * and buying or backing out ends in Leave. SwatchMode decides who handles input: the base menu
 * gets messages only while it is off.
 */
#include "fe/shops/ChoosePaintScreen.h"

#include "base/MemoryPool.h"
#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "cars/garage/GarageLinks.h"
#include "cars/parts/CarPart.h"
#include "base/bList.h"
#include "cars/parts/CarSlots.h"
#include "customization/CustomizationLinks.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/paint/PaintOptions.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "customization/shops/ShopPartQuestions.h"
#include "customization/shops/ShopServices.h"
#include "customization/shops/ShopSlotMaps.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerUnlocks.h"
#include "fe/shops/ShopScreenDialogs.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "runstate/FrameClock.h"

#include <initializer_list>

namespace
{

const uint32_t kLeftTriggerIcon = 0xCF6F0439u;
const uint32_t kRightTriggerIcon = 0xABA93D3Fu;
const uint32_t kHeaderBar = 0x3FBB7A4Eu;
const uint32_t kGroupObjects[2] = {0x9DE5BA07u, 0x7A1FF30Du};
const uint32_t kLayerBadge = 0x031A9C0Au;
const uint32_t kOpeningButton = 0xDE02CF84u, kOpeningText = 0xE1807CC8u;
const uint32_t kBuyQuestion = 0xEF433CADu;
const uint32_t kHelpSwatches = 0x4E4485FEu;
const uint32_t kDecalColourText = 0x43CE0A53u, kDecalColourIcon = 0x218693E4u;
const uint32_t kDialogDone[] = {SHOP_DIALOG_SMALL_BACK, PAINT_MESSAGE_DECLINE, PAINT_MESSAGE_REFUSAL_DONE,
                                FE_DIALOG_OK_BACK_MESSAGE};
// The sound scheme for left, right and group switches; vertical moves use the menu's own
// SoundScheme.
const int kLeftRightScheme = 11;
const int kMaxSlotPaints = 256; // far above any slot's paints

// The item of a paintable slot: its text and icon.
struct PaintItem
{
    int Slot;
    uint32_t Label;
    uint32_t Icon;
};

// These slots show the group objects in the header and, on entering the swatches, the two trigger
// icons.
bool IsBodySlot(int slot)
{
    return slot == CARSLOT_BASE_PAINT || slot == CARSLOT_PAINT_SPOILER || slot == CARSLOT_PAINT_ROOF ||
           slot == CARSLOT_PAINT_MIRROR;
}

// The group a slot's paints are chosen from; "GLOSS" for a slot without one.
uint32_t DefaultGroup(int slot)
{
    const uint32_t group = GetPaintKindForSlot(slot);
    return group != 0 ? group : bStringHash("GLOSS");
}

// The part the slot holds now: the cart's choice, else the owned car's.
const CarPart *CurrentPartOfSlot(int slot)
{
    // The cart comes first so that a choice not yet paid for is the one marked; the result is null
    // when neither holds a part.
    const CarPart *part = TheShopSession.CartFindPart(slot);
    return part != nullptr ? part : TheShopSession.ownedRide.GetPart(slot);
}

// Has the plain function form that PickPaintSwatches takes as its filter.
bool IsAvailable(const CarPart *paint)
{
    return IsPaintUnlocked(paint);
}

} // namespace

MenuScreen *CreateChoosePaintScreen(const FEScreenCreateData *data)
{
    return new ("ChoosePaintScreen") ChoosePaintScreen(data);
}

ChoosePaintScreen::ChoosePaintScreen(const FEScreenCreateData *data) : IconScrollerMenu(data), Group(bStringHash("GLOSS"))
{
    // Accept buys or applies the swatch; it is no press of the icons.
    AcceptIsPress = 0;
    LeftTrigger = FEngFindObject(PackageName, kLeftTriggerIcon);
    RightTrigger = FEngFindObject(PackageName, kRightTriggerIcon);
    FEngHideObject(LeftTrigger);
    FEngHideObject(RightTrigger);
    PaintText = FEngFindObject(PackageName, FEHashUpper("Paint_text"));
    Marker = FEngFindObject(PackageName, FEHashUpper("H2_Paint_HighLight"));
    FEngHideObject(Marker);
    SwatchObjects.Find(PackageName);
    // Must come last: Setup can enter swatch mode at once, which already uses the marker, the
    // trigger icons and the swatch objects found above.
    Setup();
}

int ChoosePaintScreen::GetCurrentSlot() const
{
    // Without an option, as for a vinyl with no colours, the slot reads as CARSLOT_MISC.
    const IconOption *current = Scroller.GetCurrent();
    return current != nullptr ? current->Value : CARSLOT_MISC;
}

const CarPart *ChoosePaintScreen::GetCurrentPaint() const
{
    // CurrentSwatch is -1 while the grid is empty, so callers get null there and must test for it.
    return CurrentSwatch >= 0 && CurrentSwatch < SwatchCount ? Swatches[CurrentSwatch].Part : nullptr;
}

void ChoosePaintScreen::Setup()
{
    PaintItem items[8];
    int count = 0;
    const ShopSession &session = TheShopSession;
    switch (session.paintMode)
    {
    case PAINT_MODE_VINYL_LAYERS: {
        // With no vinyl part the count is 0, no option is added and swatch mode is not entered.
        int colours = session.paintPart != nullptr ? (int)session.paintPart->GetAttribute(bStringHash("NUMREMAPCOLOURS"), 0) : 0;
        // A vinyl layer has four colour slots; a count beyond them has nowhere to go.
        if (colours > 4)
            colours = 4;
        // Colours are numbered from 1: a count of 3 adds the slots for colours 1, 2 and 3 of the
        // layer.
        for (int i = 1; i <= colours; i++)
            items[count++] = {GetVinylColourSlot(session.paintLayer, i), FEHashFormat("PAINT_ICON_%d", i),
                              PAINT_VINYL_COLOUR_LABEL};
        break;
    }
    case PAINT_MODE_PARTS_BROWSER:
        items[count++] = {CARSLOT_DECAL_HOOD_TEX0, kDecalColourText, kDecalColourIcon};
        break;
    default:
        items[count++] = {CARSLOT_BASE_PAINT, PAINT_BASE_LABEL, PAINT_BASE_DESCRIPTION};
        break;
    }
    for (int i = 0; i < count; i++)
    {
        // The lock is worked out only in paint mode 0; in the other modes the option is open
        // whatever its paints are.
        const bool locked = session.paintMode == 0 && AreAllPaintsLocked(items[i].Slot);
        AddOption(new ("CPPaintOption") CPPaintOption(items[i].Slot, items[i].Icon, items[i].Label, 0, locked));
    }
    // Set before the swatches are built, as the group to use when the part on the slot names none.
    Group = DefaultGroup(GetCurrentSlot());
    if (Scroller.GetCurrent() != nullptr)
        EnterSwatchMode();
    UpdateHeaderTexts();
    ShowShopCash(PackageName);
}

void ChoosePaintScreen::UpdateHeaderTexts()
{
    IconScrollerMenu::UpdateHeaderTexts();
    // The bar and both triggers are hidden on each call, so EnterSwatchMode must show the triggers
    // after calling this.
    FEngHide(PackageName, kHeaderBar);
    FEngHideObject(LeftTrigger);
    FEngHideObject(RightTrigger);
    const int slot = GetCurrentSlot();
    for (uint32_t object : kGroupObjects)
    {
        if (IsBodySlot(slot))
            FEngShow(PackageName, object);
        else
            FEngHide(PackageName, object);
    }
    if (TheShopSession.paintMode == PAINT_MODE_VINYL_LAYERS)
        FEngHide(PackageName, kLayerBadge);
    // The group's hash is carried on over "_PAINT", so the group GLOSS gives the key of
    // "GLOSS_PAINT" without its text being needed.
    FEngSetLanguageHash(PaintText, bStringHashAppend("_PAINT", Group));
    MoveMarker();
}

int ChoosePaintScreen::BuildSwatches()
{
    const int slot = GetCurrentSlot();
    // Emptied first, so a return without paints leaves no swatch selected and GetCurrentPaint
    // null.
    SwatchCount = 0;
    CurrentSwatch = -1;
    // A one-time request from EnterSwatchMode: the grid opens on the group of the paint already on
    // the slot. It is cleared here so that later rebuilds keep the Group their caller set.
    if (GroupFromPart)
    {
        const CarPart *part = CurrentPartOfSlot(slot);
        if (part != nullptr && part->GetBaseNameKey() != 0)
            Group = part->GetBaseNameKey();
        GroupFromPart = 0;
    }
    const CarPart *paints[kMaxSlotPaints];
    int count = 0;
    bPList list;
    // The part pointers are copied out before the list is cleared, because the picker works on an
    // array and may be given at most kMaxSlotPaints of them.
    TheShopSession.CollectParts(slot, &list, 0);
    for (bPNode *node = list.GetHead(); node != list.EndOfList() && count < kMaxSlotPaints; node = node->GetNext())
        paints[count++] = (const CarPart *)node->Object;
    list.Clear();
    const CarPart *picks[PAINT_SWATCH_PICKS_MAX];
    // Picks the paints of Group that pass IsAvailable; the arrays that follow run in the same
    // order as picks.
    const int picked = PickPaintSwatches(paints, count, Group, IsAvailable, picks);
    uint32_t colours[PAINT_SWATCH_PICKS_MAX];
    for (int i = 0; i < picked; i++)
        colours[i] = GetPaintSwatchColour(picks[i]);
    // Show comes before Get in the loop below, so each swatch is tied to an object already set up
    // for its colour.
    SwatchObjects.Show(colours, picked);
    const CarPart *current = CurrentPartOfSlot(slot);
    for (int i = 0; i < picked; i++)
    {
        Swatches[i] = {picks[i], slot, SwatchObjects.Get(i)};
        if (picks[i] == current)
            CurrentSwatch = i;
    }
    SwatchCount = picked;
    if (picked == 0)
    {
        FEngSetScriptHash(PackageName, PAINT_NONE_OBJECT, FEHashUpper("SHOW"), true);
        return 0;
    }
    FEngSetScriptHash(PackageName, PAINT_NONE_OBJECT, FEHashUpper("HIDE"), true);
    // The slot's own paint may belong to another group or be filtered out. With five swatches and
    // that paint at index 3 the cursor starts on 3, otherwise on 0.
    if (CurrentSwatch < 0)
        CurrentSwatch = 0;
    MoveMarker();
    return picked;
}

// The reason is written only when the result is false; the caller shows it as the text of a
// notice.
bool ChoosePaintScreen::CanPaintSlot(int slot, uint32_t *reason)
{
    if (IsCurrentOptionPaintable(slot))
        return true;
    const CarPart *host = nullptr;
    switch (slot)
    {
    case CARSLOT_PAINT_ENGINE:
        *reason = 0xD286BE3Au;
        return false;
    case CARSLOT_PAINT_SPINNER:
        *reason = 0x6BCBCEEAu;
        return false;
    case CARSLOT_PAINT_SPOILER:
        // Two texts are possible: a fitted part of upgrade level 1 or more gives the first, a
        // missing part or level 0 the second. Roof and mirrors follow the same pattern.
        host = TheShopSession.ownedRide.GetPart(CARSLOT_SPOILER);
        *reason = host != nullptr && host->GetUpgradeLevel() >= 1 ? 0xE7337E9Du : 0x73BC702Eu;
        return false;
    case CARSLOT_PAINT_ROOF:
        host = TheShopSession.ownedRide.GetPart(CARSLOT_ROOF);
        *reason = host != nullptr && host->GetUpgradeLevel() >= 1 ? 0xAD460262u : 0x73BC702Eu;
        return false;
    case CARSLOT_PAINT_MIRROR:
        host = TheShopSession.ownedRide.GetPart(CARSLOT_WING_MIRROR);
        *reason = host != nullptr && host->GetUpgradeLevel() >= 1 ? 0xF152BEFAu : 0x73BC702Eu;
        return false;
    default:
        *reason = 0x73BC702Eu;
        return false;
    }
}

bool ChoosePaintScreen::EnterSwatchMode()
{
    const int slot = GetCurrentSlot();
    GroupFromPart = 1;
    // For the brakes Group is reset first, so a paint without a base name falls back to the
    // brake's group and not to one left from another slot.
    if (slot == CARSLOT_PAINT_BRAKE)
        Group = DefaultGroup(slot);
    int count = BuildSwatches();
    // Base paint falls back to GLOSS when its part's group offers nothing, and the spoiler is held
    // to GLOSS whatever it wears. The first build used up GroupFromPart, so the second one keeps
    // this group.
    if ((count == 0 && slot == CARSLOT_BASE_PAINT) || (slot == CARSLOT_PAINT_SPOILER && Group != bStringHash("GLOSS")))
    {
        Group = bStringHash("GLOSS");
        count = BuildSwatches();
    }
    UpdateHeaderTexts();
    // Nothing to show: SwatchMode is not raised and the icons keep the input.
    if (count == 0)
        return false;
    HelpLabel = kHelpSwatches;
    SwatchMode = 1;
    // The car model may still be loading. The animation is then put off through OpenHoodPending,
    // which the tick checks until the model is ready.
    if (slot == CARSLOT_PAINT_ENGINE)
    {
        if (gCustomizationLinks.IsPlayerCarModelReady(TheShopSession.ownedRide.GetCarType()))
            gCustomizationLinks.GarageAnimateCarPart(0, true, 1.0f);
        else
            OpenHoodPending = 1;
    }
    if (slot == CARSLOT_PAINT_BRAKE)
        TheShopSession.brakePaint = 1;
    FEngHide(PackageName, PAINT_ITEM_ARROWS);
    FEngShowObject(Marker);
    FEngSetScriptHash(PackageName, PAINT_SWATCH_PANEL, FEHashUpper("FadeIn"), true);
    if (IsBodySlot(slot))
        for (FEObject *icon : {LeftTrigger, RightTrigger})
        {
            FEngSetObjectScript(icon, "FadeIn", true);
            FEngShowObject(icon);
        }
    // A count above 0 means BuildSwatches left CurrentSwatch on a valid index, so it needs no
    // range test here.
    if (FEObject *swatch = Swatches[CurrentSwatch].Object)
        FEngSetObjectScript(swatch, "Highlight", true);
    TryOnCurrent();
    // The garage's views are found by slot number.
    const CarPart *paint = GetCurrentPaint();
    ShowPartCamera((uint32_t)slot, paint != nullptr ? paint->GetKey() : 0);
    if (TheFEDatabase.IsFreeRoamMode() && TheShopSession.paintMode == 0)
        FEngShowByName(PackageName, "CASH");
    ShowPrice();
    gFEScreenLinks.ShowNavigationButtons(PackageName, PAINT_HELP_MASK_SWATCHES);
    return true;
}

void ChoosePaintScreen::TryOnCurrent()
{
    const CarPart *paint = GetCurrentPaint();
    if (paint == nullptr)
        return;
    const int slot = Swatches[CurrentSwatch].Slot;
    TheShopSession.PreviewKeep(slot, paint);
    // Other slots need no record, as Buy takes their paint straight from the grid.
    if (!IsVinylColourSlot(slot))
        return;
    // A vinyl's colours are kept to be put into the cart with the vinyl.
    for (int i = 0; i < ChosenColourCount; i++)
        if (ChosenColours[i].Slot == slot)
        {
            // One entry per slot: trying three paints on the same colour slot leaves just the last
            // one.
            ChosenColours[i].Part = paint;
            return;
        }
    // The bound matches the four colour slots of a layer.
    if (ChosenColourCount < 4)
        ChosenColours[ChosenColourCount++] = {paint, slot};
}

void ChoosePaintScreen::ShowPrice()
{
    const CarPart *paint = GetCurrentPaint();
    // An empty grid shows 0, and the test also keeps index -1 out of Swatches.
    const int price = paint != nullptr ? gGarageLinks.GetPartUnlockValue(Swatches[CurrentSwatch].Slot, paint) : 0;
    FEngPrintfByName(PackageName, "CASH", "%$d", price);
}

void ChoosePaintScreen::MoveMarker()
{
    const FEObject *swatch = CurrentSwatch >= 0 && CurrentSwatch < SwatchCount ? Swatches[CurrentSwatch].Object : nullptr;
    if (swatch == nullptr || Marker == nullptr)
        return;
    float x = 0.0f, y = 0.0f;
    FEngGetObjectCenter(swatch, &x, &y);
    // The marker keeps a fixed offset from the swatch centre: a centre of (100, 50) with an offset
    // of (4, -2) puts it at (104, 48).
    FEngSetObjectCenter(Marker, x + MarkerOffset[0], y + MarkerOffset[1]);
}

void ChoosePaintScreen::MoveTo(int place)
{
    // Staying in place is refused along with places off the grid, so a move into the edge does not
    // try the same paint on again.
    if (place == CurrentSwatch || place < 0 || place >= SwatchCount)
        return;
    // The old swatch must lose its highlight before CurrentSwatch changes, since the index is the
    // one record of which it was.
    FEngSetObjectScript(Swatches[CurrentSwatch].Object, "UnHighlight", true);
    CurrentSwatch = place;
    FEngSetObjectScript(Swatches[CurrentSwatch].Object, "Highlight", true);
    TryOnCurrent();
    MoveMarker();
    ShowPrice();
}

void ChoosePaintScreen::SwitchGroup(uint32_t message)
{
    // Groups outside the body paints, such as a brake's, have nothing to switch to.
    if (!SwatchMode || !IsBodyPaintGroup(Group))
        return;
    const uint32_t group = SwitchPaintGroup(Group);
    // PEARL has no other group: the button is ignored, silently.
    if (group == Group)
        return;
    {
        // Done before the rebuild, which replaces Swatches. Coming from an empty group there is no
        // swatch to release, hence the range test.
        if (CurrentSwatch >= 0 && CurrentSwatch < SwatchCount)
            FEngSetObjectScript(Swatches[CurrentSwatch].Object, "UnHighlight", true);
        Group = group;
        const bool freeRoam = TheFEDatabase.IsFreeRoamMode();
        // An empty group is still entered: the player sees the "none" object, and in free roam the
        // price panel goes away until a group with paints is chosen.
        if (BuildSwatches() == 0)
        {
            FEngHide(PackageName, PAINT_GROUP_BLINK);
            FEngSetScriptHash(PackageName, PAINT_NONE_OBJECT, FEHashUpper("SHOW"), true);
            if (freeRoam)
                FEngHide(PackageName, PAINT_PRICE_PANEL);
        }
        else
        {
            FEngShow(PackageName, PAINT_GROUP_BLINK);
            FEngSetScriptHash(PackageName, PAINT_GROUP_BLINK, FEHashUpper("BLINK"), true);
            FEngSetScriptHash(PackageName, PAINT_NONE_OBJECT, FEHashUpper("HIDE"), true);
            if (freeRoam)
                FEngShow(PackageName, PAINT_PRICE_PANEL);
            // The grid may have opened on a paint other than the one on the car, so it is tried on
            // at once to keep preview, highlight and price in step.
            TryOnCurrent();
            FEngSetObjectScript(Swatches[CurrentSwatch].Object, "Highlight", true);
            ShowPrice();
        }
        UpdateHeaderTexts();
    }
    PlayShopScreenSound(message == FE_PAD_LTRIGGER ? FE_SOUND_LEFT : FE_SOUND_RIGHT, kLeftRightScheme);
}

// Buying the paint under the cursor. In career free roam it is paid for, and refused when the cash
// does not reach its price; elsewhere it is free. The world's shops then leave for the city, every
// other way in goes back to the screen before.
void ChoosePaintScreen::Buy()
{
    const CarPart *paint = GetCurrentPaint();
    if (paint == nullptr)
        return;
    const int slot = Swatches[CurrentSwatch].Slot;
    // Having exactly the price is enough: 500 cash buys a paint of 500, while 499 gets the notice
    // and leaves career and car as they were.
    if (TheFEDatabase.IsFreeRoamMode())
    {
        // The price the career charges.
        if (gCustomizationLinks.GetCash() < GetPartUnlockValue(slot, paint))
        {
            ShowShopNotice(PackageName, PAINT_LABEL_NOT_ENOUGH_CASH, PAINT_MESSAGE_REFUSAL_DONE);
            StartDim();
            return;
        }
        TheCareerSaveData.BuyPart(slot, paint);
    }
    // Reached in every mode, after the career has been charged where that applies, so a refused
    // purchase installs nothing.
    TheShopSession.Install(slot, paint);
    SetShopControllerPort(MessageParameter);
    Leave();
}

void ChoosePaintScreen::Leave()
{
    // A shop entered from the world has no screen before it to return to here, so the preview
    // rebuild and GoBack are for the other origins.
    if (TheShopSession.entryKind == CUSTOMIZE_ORIGIN_SHOP)
    {
        TheShopSession.LeaveToFreeRoam();
        return;
    }
    TheShopSession.RebuildPreview();
    CustomizationScreenManager::Get()->GoBack();
}

void ChoosePaintScreen::StopDimming()
{
    StopDim();
    // The swatch panel is dimmed apart from the menu, so it is undimmed only when it is in use.
    if (SwatchMode)
        FEngSetScriptHash(PackageName, PAINT_SWATCH_PANEL, FEHashUpper("UnDim"), true);
}

void ChoosePaintScreen::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // The base menu runs first and may change the current option, so Group is derived again from
    // the slot now chosen. In swatch mode it is left out, and the pad drives the swatches alone.
    if (!SwatchMode && Initialised)
    {
        IconScrollerMenu::NotificationMessage(message, object, one, package);
        Group = DefaultGroup(GetCurrentSlot());
    }
    // Read after the base menu has run, so the lock test below sees the option now current.
    const IconOption *current = Scroller.GetCurrent();
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE: {
        Initialised = 1;
        // The screen opens dimmed under a dialog with one button, whose message
        // PAINT_MESSAGE_OPENING_DONE lifts the dimming.
        StartDim();
        const uint32_t labels[1] = {kOpeningButton};
        const uint32_t messages[1] = {PAINT_MESSAGE_OPENING_DONE};
        ShowShopDialog(PackageName, "GenericDialog_LARGE.fng", 1, labels, messages, 0, false, kOpeningText);
        FEngHideByName(PackageName, "CASH");
        if (TheShopSession.paintCategory == CUSTOMIZE_CATEGORY_PAINT)
            TheCareerNotifier.HandleEvent(8);
        break;
    }
    case PAINT_MESSAGE_OPENING_DONE:
        StopDimming();
        break;
    // Declining, backing out and closing a notice all end alike: nothing is bought and the marker
    // blinks again.
    case SHOP_DIALOG_SMALL_BACK:
    case PAINT_MESSAGE_DECLINE:
    case PAINT_MESSAGE_REFUSAL_DONE:
    case FE_DIALOG_OK_BACK_MESSAGE:
        StopDimming();
        FEngSetObjectScript(Marker, "Blink", true);
        break;
    case FE_MESSAGE_PAD_ACCEPT:
        // The lock is tested before the mode, so a locked option gives the wrong sound even with
        // the swatches open.
        if (current != nullptr && current->Locked)
        {
            PlayShopScreenSound(FE_SOUND_WRONG, SoundScheme);
            break;
        }
        if (!Initialised)
            break;
        if (SwatchMode)
        {
            // An empty group has no paint to ask about, so accept does nothing.
            if (SwatchCount == 0)
                break;
            PlayShopScreenSound(FE_SOUND_SELECT, SoundScheme);
            ShowShopQuestion(PackageName, kBuyQuestion, PAINT_MESSAGE_BUY, PAINT_MESSAGE_DECLINE);
            StartDim();
            break;
        }
        {
            // From the icons, accept opens the swatches if the slot can be painted; otherwise the
            // reason becomes the notice.
            uint32_t reason = 0;
            if (CanPaintSlot(GetCurrentSlot(), &reason))
                EnterSwatchMode();
            else
            {
                ShowShopNotice(PackageName, reason, PAINT_MESSAGE_REFUSAL_DONE);
                StartDim();
            }
        }
        break;
    case PAINT_MESSAGE_BUY:
        Buy();
        break;
    case PAINT_MESSAGE_VINYL_DONE:
        // A vinyl from the browser is not added here, only its colours are. Otherwise the vinyl
        // goes into the cart first and its colours after it.
        if (!TheShopSession.vinylFromBrowser)
            TheShopSession.AddCartVinyl(TheShopSession.paintLayer, TheShopSession.paintPart);
        for (int i = 0; i < ChosenColourCount; i++)
            TheShopSession.AddCartVinylColour(ChosenColours[i].Slot, ChosenColours[i].Part);
        CustomizationScreenManager::Get()->GoForward();
        break;
    case FE_MESSAGE_PAD_BACK:
        if (!Initialised)
            break;
        SetShopControllerPort(MessageParameter);
        Leave();
        break;
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT: {
        if (!SwatchMode)
        {
            // The base menu has already handled the press; left and right may have changed the
            // option, so the header is refreshed for its slot.
            if (message == FE_MESSAGE_PAD_LEFT || message == FE_MESSAGE_PAD_RIGHT)
                UpdateHeaderTexts();
            break;
        }
        const bool vertical = message == FE_MESSAGE_PAD_UP || message == FE_MESSAGE_PAD_DOWN;
        const int event = message == FE_MESSAGE_PAD_UP     ? FE_SOUND_UP
                          : message == FE_MESSAGE_PAD_DOWN ? FE_SOUND_DOWN
                          : message == FE_MESSAGE_PAD_LEFT ? FE_SOUND_LEFT
                                                           : FE_SOUND_RIGHT;
        PlayShopScreenSound(event, vertical ? SoundScheme : kLeftRightScheme);
        const PaintSwatchMove move = message == FE_MESSAGE_PAD_UP     ? PAINT_SWATCH_UP
                                     : message == FE_MESSAGE_PAD_DOWN ? PAINT_SWATCH_DOWN
                                     : message == FE_MESSAGE_PAD_LEFT ? PAINT_SWATCH_LEFT
                                                                      : PAINT_SWATCH_RIGHT;
        // The grid rule gives the target from the index, the count and the columns, and MoveTo
        // drops a target that is off the grid or unchanged.
        MoveTo(MovePaintSwatch(CurrentSwatch, SwatchCount, Columns, move));
        break;
    }
    case FE_PAD_LTRIGGER:
    case FE_PAD_RTRIGGER:
        SwitchGroup(message);
        break;
    case FE_MESSAGE_MOUSE_NEWS: {
        if (!SwatchMode)
            break;
        // A click counts as accept only on the current swatch. Pointing at another one selects it
        // in the loop below, so the player points first and then clicks.
        if (CurrentSwatch >= 0 && CurrentSwatch < SwatchCount && FEngIsMouseClickOver(Swatches[CurrentSwatch].Object))
        {
            PlayShopScreenSound(FE_SOUND_SELECT, SoundScheme);
            ShowShopQuestion(PackageName, kBuyQuestion, PAINT_MESSAGE_BUY, PAINT_MESSAGE_DECLINE);
            StartDim();
            break;
        }
        if (FEngIsMouseClickOver(LeftTrigger) || FEngIsMouseClickOver(RightTrigger))
        {
            const bool left = FEngIsMouseClickOver(LeftTrigger);
            FEngSetObjectScript(left ? LeftTrigger : RightTrigger, "Blink", true);
            // A click on an icon is turned into the matching pad message, so SwitchGroup picks the
            // same sound for both.
            SwitchGroup(left ? FE_PAD_LTRIGGER : FE_PAD_RTRIGGER);
            break;
        }
        float x = 0.0f, y = 0.0f;
        FEngGetMousePos(&x, &y);
        for (int i = 0; i < SwatchCount; i++)
            if (i != CurrentSwatch && FEngIsPointInObject(x, y, Swatches[i].Object))
            {
                // Moving changes CurrentSwatch, which the loop tests, so the search ends with the
                // first swatch hit.
                MoveTo(i);
                break;
            }
        break;
    }
    case FE_MESSAGE_TICK:
        // The base menu gets no tick in swatch mode, so the scroller is updated here instead.
        if (SwatchMode)
            Scroller.Update(TheFrameClock.TimeStep);
        if (OpenHoodPending && gCustomizationLinks.IsPlayerCarModelReady(TheShopSession.ownedRide.GetCarType()))
        {
            // Cleared first so that the put-off animation starts once, on the first tick that
            // finds the model ready.
            OpenHoodPending = 0;
            gCustomizationLinks.GarageAnimateCarPart(0, true, 1.0f);
        }
        break;
    default:
        break;
    }
}
