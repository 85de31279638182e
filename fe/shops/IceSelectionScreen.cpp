/*
 * Builds a scrolling icon menu from the shop session's accessory mode and turns messages into
 * previews, an overlay or a way out. Moving the highlight switches the old entry's preview off and
 * then the new one's on. Leaving takes several steps: the exit script is started, an exit message
 * sets a flag in gAccessoryFlags, and the next tick goes forward, back or to free roam. While an
 * overlay is open the base class gets no messages, so the highlight under it stays put. The
 * overlay reports its end by message, and that report gives the scroller its input back.
 */
#include "fe/shops/IceSelectionScreen.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "carrender/ShowroomCars.h"
#include "cars/parts/CarSlots.h"
#include "customization/CustomizationLinks.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/shops/AssetMeter.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "customization/shops/PartLists.h"
#include "customization/shops/ShopPartQuestions.h"
#include "customization/shops/ShopServices.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/garage/GaragePose.h"
#include "fe/shops/IcePartsBrowser.h"
#include "fe/shops/ShopCategoryItems.h"
#include "fe/shops/ShopScreenDialogs.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"

#include <initializer_list>

// Zeroed at program start and not owned by the screen object, so the flags outlast one menu and
// carry over into the next unless they are reset.
AccessoryFlags gAccessoryFlags;

namespace
{

const uint32_t kHeaderText = 0x42ADB44Cu, kArrowAnimation = 0xDF422345u;
const uint32_t kOverlayObjects[2] = {0xA2285688u, 0xC318FF76u};
const uint32_t kHoodObjects[2] = {0xA936C3A2u, 0x89782734u};
const uint32_t kHeaderAccessories = 0xDF86227Au, kHeaderAudio = 0x02AADAC5u, kHeaderCareerHome = 0xF4B3B4FCu;
const uint32_t kHelpAccessories = 0x264A5F10u, kHelpTrunk = 0x6C4BF67Cu, kHelpComponents = 0xFD036061u,
               kHelpSlots = 0xDE7ACEC2u, kHelpPreview = 0xD3E04E45u, kHelpSlot = 0xA93E10E9u;
const uint32_t kLeaveText = 0xD76E0B5Au;
const uint32_t kNavigationFlip = 4;
const int kPurgeState = 13, kHoodPart = 0, kTrunkPart = 1, kDoorPart = 2;
const int kSoundOpen = 4, kSoundClose = 5;
const int kCareerEventAccessories = 18;

// One row of the fixed accessory list. Overlay decides whether the built entry is given the parts
// overlay's package name or null.
struct AccessoryEntry
{
    int Slot;
    uint32_t Icon, Label;
    int Animation;
    bool Overlay;
};
// Row order is menu order, after the neon entry that BuildMenu adds first. Moving a row changes
// which entry a remembered scroller position brings back.
const AccessoryEntry kAccessories[] = {
    {CARSLOT_WINDOW_TINT, 0x3F23165Cu, 0xA42419ABu, -1, true},
    {CARSLOT_HEADLIGHT_BULB, 0x599C870Fu, 0xEF6679C9u, -1, true},
    {CARSLOT_NOS_PURGE, 0xBDED289Au, 0x2981CD3Eu, -1, true},
    {CARSLOT_HYDRAULICS, 0x0C9E0D00u, 0xEAC74624u, -1, true},
    {CARSLOT_TRUNK_AUDIO, 0xE803E1CDu, 0x8B543F71u, -1, false},
    {CARSLOT_FRONT_WHEEL, 0x0DC9C33Au, 0x094A635Eu, -1, true},
    {CARSLOT_HOOD, 0x5A309B10u, 0xA41D9EB6u, 0, true},
    {ACCESSORY_SLOT_DOOR_STYLE, 0xB2798BB4u, 0x27891593u, 2, true},
};

// The parameter is a reference to an array of exactly two, so passing a list of another length
// does not compile.
void ShowObjects(const char *package, const uint32_t (&objects)[2], bool show)
{
    for (uint32_t object : objects)
        (show ? FEngShow : FEngHide)(package, object);
}

bool IsExitRunning(const char *package)
{
    return FEngIsScriptRunningHash(package, FE_ICON_DIM_OBJECT, 0xDE6EFF34u);
}

// The script is left alone when it already runs, so a second press during the exit does not start
// it over.
void StartExit(const char *package)
{
    if (!IsExitRunning(package))
        FEngSetScriptHash(package, FE_ICON_DIM_OBJECT, 0xDE6EFF34u, true);
}

} // namespace

MenuScreen *CreateIceSelectionScreen(const FEScreenCreateData *data)
{
    return new ("IceSelectionScreen") IceSelectionScreen(data);
}

IceSelectionScreen::IceSelectionScreen(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    TheShopSession.ShowCommitted();
    // Input goes on before Setup because the trunk-audio mode opens its overlay from there and
    // switches input off again. Set afterwards, this line would undo that.
    Scroller.InputOn = 1;
    Setup();
    // Must follow Setup: BuildMenu writes a header by mode, and in the career home this call
    // replaces it.
    UpdateHeaderTexts();
    // The slots mode can build an empty menu when the owned ride has no usable slot, so there may
    // be no first entry.
    const IconOption *first = Scroller.First();
    FirstEntryFlag = first != nullptr ? first->Locked : 0;
    gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
    gAccessoryFlags.OverlayClosed = 0;
}

IceSelectionScreen::~IceSelectionScreen()
{
    // The tick that drives the purge ends with this screen, so it has to be stopped here.
    SetPurging(false);
    // Leaving the menu by any way turns the headlight and hydraulics previews off.
    ShowroomLightsOn = 0;
    gGarageHydraulicsPreview = 0;
}

void IceSelectionScreen::Setup()
{
    BuildMenu();
}

// The cast is unchecked and relies on entries going in through AddEntry, which takes only this
// type or types derived from it. An empty scroller gives null, and callers test for that.
PackageCategoryItem *IceSelectionScreen::Current() const
{
    return static_cast<PackageCategoryItem *>(Scroller.GetCurrent());
}

// A null entry is dropped, which leaves the menu one entry shorter.
void IceSelectionScreen::AddEntry(PackageCategoryItem *entry)
{
    if (entry != nullptr)
        AddOption(entry);
}

// Appends to the scroller without clearing it, so it expects an empty one. Each mode also puts the
// trunk and the overlay objects into the state it needs, whatever the mode before it left behind.
void IceSelectionScreen::BuildMenu()
{
    const ShopSession &session = TheShopSession;
    FEngSetStringLabel(PackageName, kHeaderText, kHeaderAccessories);
    switch (session.accessoryMode)
    {
    case ACCESSORY_MODE_ACCESSORIES:
        AnimateBodyPart(kTrunkPart, false);
        HelpLabel = kHelpAccessories;
        AddEntry(new ("SubCategoryItem") SubCategoryItem(ACCESSORY_MODE_NEON, ACCESSORY_SLOT_NEON_MENU, 0x02929058u,
                                                          0xA420BE7Cu, AreNeonCategoriesEmpty()));
        for (const AccessoryEntry &a : kAccessories)
            AddEntry(new ("PackageCategoryItem") PackageCategoryItem(a.Slot, a.Icon, a.Label, a.Animation, true,
                                                                      a.Overlay ? ICE_OVERLAY_PACKAGE : nullptr));
        ShowObjects(PackageName, kOverlayObjects, false);
        break;
    case ACCESSORY_MODE_TRUNK_AUDIO:
        ShowObjects(PackageName, kOverlayObjects, true);
        FEngSetStringLabel(PackageName, kHeaderText, kHeaderAudio);
        AnimateBodyPart(kTrunkPart, true);
        // Marks the trunk as opened by the mode and not by a highlight. Going back then skips
        // switching the preview off, so the trunk stays open for the audio menu behind this one.
        partOpen = 1;
        HelpLabel = kHelpTrunk;
        AddEntry(new ("PackageCategoryItem") PackageCategoryItem(CARSLOT_TRUNK_AUDIO, 0xF7E5B04Au, 0xC8D23393u, -1,
                                                                  true, ICE_OVERLAY_PACKAGE));
        // Comes after AddEntry because OpenOverlay works on the current entry and returns at once
        // when there is none.
        OpenOverlay();
        break;
    case ACCESSORY_MODE_COMPONENTS:
        FEngSetStringLabel(PackageName, kHeaderText, kHeaderAudio);
        ShowObjects(PackageName, kOverlayObjects, false);
        AnimateBodyPart(kTrunkPart, true);
        HelpLabel = kHelpComponents;
        AddEntry(new ("SubCategoryItem") SubCategoryItem(ACCESSORY_MODE_SLOTS, 35, 0x76167B7Eu, 0x28BF66F6u, true));
        AddEntry(new ("SubCategoryItem")
                     SubCategoryItem(ACCESSORY_MODE_TRUNK_AUDIO, CARSLOT_TRUNK_AUDIO, 0xF7E5B04Au, 0xC8D23393u, false));
        break;
    case ACCESSORY_MODE_SLOTS:
    case ACCESSORY_MODE_SLOTS_AFTER_LAYOUT:
        ShowObjects(PackageName, kOverlayObjects, false);
        FEngSetStringLabel(PackageName, kHeaderText, kHeaderAudio);
        AnimateBodyPart(kTrunkPart, true);
        HelpLabel = kHelpSlots;
        // Slots 35 to 46 inclusive give at most twelve entries. If only 35, 36 and 40 are usable,
        // the menu has three. OpenOverlay tests the same range to choose the help text, so the two
        // must change together.
        for (int slot = 35; slot <= 46; slot++)
            if (session.ownedRide.IsAudioComponentSlotUsable(slot))
                AddEntry(new ("PackageCategoryItem")
                             PackageCategoryItem(slot, 0xE803E1CDu, 0x3F4B9E43u, -1, true, ICE_OVERLAY_PACKAGE));
        break;
    default:
        break;
    }
    // Returns to the position stored for this package. If that value matches no item, the
    // scroller's own choice stands.
    if (IconOption *start = Scroller.ItemAt(FEScreenGetValue(PackageName)))
        Scroller.SetCurrent(start);
    ShowObjects(ICE_MENU_PACKAGE, kHoodObjects, false);
}

void IceSelectionScreen::UpdateHeaderTexts()
{
    UpdateCategoryMenuTexts(PackageName, Scroller);
    if (TheShopSession.entryKind == CUSTOMIZE_ORIGIN_CAREER_HOME)
        FEngSetStringLabel(PackageName, kHeaderText, kHeaderCareerHome);
}

// Hood, door style and purge share these two objects, so the one switched on last decides what
// they show.
void IceSelectionScreen::ShowHoodObjects(bool show)
{
    ShowObjects(ICE_MENU_PACKAGE, kHoodObjects, show);
}

void IceSelectionScreen::SetPurging(bool on)
{
    SwitchShopPurge(&purging, on);
}

// Switches one entry's effect on or off by its slot. Slots without a case, such as window tint,
// have no preview and pass through unchanged. Null is accepted because there may have been no
// entry highlighted before.
void IceSelectionScreen::PreviewAccessory(const PackageCategoryItem *entry, bool on)
{
    if (entry == nullptr)
        return;
    switch (entry->Slot)
    {
    case CARSLOT_HOOD:
        ShowHoodObjects(on);
        // The text is written on the way off as well, which does no harm because the objects are
        // hidden by then and the next preview writes its own.
        FEngSetStringLabel(PackageName, kHoodObjects[0], 0xEAA1D5DFu);
        AnimateBodyPart(kHoodPart, on);
        break;
    case CARSLOT_TRUNK_AUDIO:
        AnimateBodyPart(kTrunkPart, on);
        break;
    case CARSLOT_HEADLIGHT_BULB:
        ShowroomLightsOn = on ? 1 : 0;
        break;
    case ACCESSORY_SLOT_DOOR_STYLE:
        ShowHoodObjects(on);
        FEngSetStringLabel(PackageName, kHoodObjects[0], 0x3E9431DCu);
        AnimateBodyPart(kDoorPart, on);
        break;
    case CARSLOT_HYDRAULICS:
        gGarageHydraulicsPreview = on ? 1 : 0;
        break;
    case CARSLOT_NOS_PURGE:
        ShowHoodObjects(on);
        FEngSetStringLabel(PackageName, kHoodObjects[0], 0xBA0E1020u);
        SetPurging(on);
        break;
    default:
        break;
    }
}

// Holds one label only. A second call before the overlay closes would overwrite the menu's own
// help text, and closing would then restore the wrong one.
void IceSelectionScreen::SaveHelp(uint32_t label)
{
    SavedHelp = HelpLabel;
    HelpLabel = label;
}

// Locks the scroller, pushes the entry's package and sets up the matching preview. With no current
// entry it leaves everything as it was.
void IceSelectionScreen::OpenOverlay()
{
    PackageCategoryItem *entry = Current();
    if (entry == nullptr)
        return;
    PlayShopScreenSound(kSoundOpen, 0);
    FEngShow(PackageName, kArrowAnimation);
    // The usual text; hood, door style and purge replace it further down.
    FEngSetStringLabel(PackageName, kOverlayObjects[1], 0x56DA42E0u);
    if (entry->Slot != CARSLOT_CUSTOM_HUD)
        ShowObjects(PackageName, kOverlayObjects, true);
    overlayOpen = 1;
    Scroller.InputOn = 0;
    if (entry->Package != nullptr)
    {
        // Kept so that later messages can be sent to this overlay. An entry without a package
        // leaves the old value in place.
        OverlayPackage = entry->Package;
        // An active package is not pushed twice. The entry travels as user data and the overlay
        // keeps the pointer, so the entry must stay alive as long as the overlay does.
        if (!FEngIsPackageActive(entry->Package))
            FEngPushPackage(entry->Package, PackageName, 255, entry);
    }
    // Both switches are cleared first, so that only the slot handled below can turn its own on
    // again.
    ShowroomLightsOn = 0;
    gGarageHydraulicsPreview = 0;
    switch (entry->Slot)
    {
    case CARSLOT_HOOD:
    case ACCESSORY_SLOT_DOOR_STYLE:
    case CARSLOT_NOS_PURGE:
        FEngSetStringLabel(PackageName, kOverlayObjects[1], 0xBD620BB1u);
        SaveHelp(kHelpPreview);
        PreviewAccessory(entry, true);
        break;
    case CARSLOT_WINDOW_TINT:
        SaveHelp(kHelpPreview);
        break;
    case CARSLOT_HEADLIGHT_BULB:
        SaveHelp(kHelpPreview);
        ShowroomLightsOn = 1;
        break;
    case CARSLOT_HYDRAULICS:
        SaveHelp(kHelpPreview);
        gGarageHydraulicsPreview = 1;
        break;
    case CARSLOT_CUSTOM_HUD:
        SaveHelp(0);
        break;
    default:
        if (entry->Slot >= 35 && entry->Slot <= 46)
            SaveHelp(kHelpSlot);
        break;
    }
    FEngSetScript(ICE_MENU_PACKAGE, 0x55C171E2u, "Hide", true);
    FEngSetScript(ICE_MENU_PACKAGE, 0xF1E6850Bu, "Hide", true);
    gAccessoryFlags.OverlayClosed = 0;
}

// Only asks the overlay to close. The menu's state is restored now, but scrolling stays locked
// until the overlay answers with OVERLAY_MESSAGE_CLOSED.
void IceSelectionScreen::CloseOverlay()
{
    PlayShopScreenSound(kSoundClose, 0);
    FEngShow(PackageName, kArrowAnimation);
    ShowObjects(PackageName, kOverlayObjects, false);
    overlayOpen = 0;
    // The message has to be queued before the pointer is cleared, since the pointer names its
    // receiver.
    if (OverlayPackage != nullptr)
        FEngQueuePackageMessage(OVERLAY_MESSAGE_CLOSE, OverlayPackage, 0);
    OverlayPackage = nullptr;
    ShowroomLightsOn = 0;
    gGarageHydraulicsPreview = 0;
    HelpLabel = SavedHelp;
    ShowHoodObjects(false);
    UpdateAssetMeter(&TheShopSession.ownedRide, &TheShopSession.previewRide);
    if (FEngIsPackageActive("UI_Menu_Asset_Reputation.fng"))
        FEngPopPackage("UI_Menu_Asset_Reputation.fng");
    ReleaseGarageCamera(0, true);
    gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
    gAccessoryFlags.OverlayClosed = 1;
}

void IceSelectionScreen::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    ShopSession &session = TheShopSession;
    // Left and right must not move the highlight while the overlay shows parts for the current
    // entry.
    if (overlayOpen && (message == FE_MESSAGE_PAD_LEFT || message == FE_MESSAGE_PAD_RIGHT))
        return;
    // Going back a second time while the exit script runs would otherwise start the leaving steps
    // again.
    if (message == FE_MESSAGE_PAD_BACK && !overlayOpen && IsExitRunning(PackageName))
        return;
    // Read before the base class runs, because the base class may move the highlight. Comparing it
    // with the entry read afterwards tells whether the highlight really changed.
    PackageCategoryItem *before = Current();
    if (!overlayOpen)
        IconScrollerMenu::NotificationMessage(message, object, one, package);
    PackageCategoryItem *current = Current();
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        // Of the built entries only the sub-categories that are on offer move on.
        if (overlayOpen || current == nullptr || current->Locked)
            break;
        // Plain accessory entries fail this cast and do nothing here. For a sub-category the new
        // mode is stored before the exit starts, so it is already set when the tick goes forward.
        if (const SubCategoryItem *sub = dynamic_cast<const SubCategoryItem *>(current))
        {
            session.accessoryMode = sub->Mode;
            StartExit(PackageName);
        }
        break;
    case 0x1FAB5998u:
    case 0x34DC1BECu:
    case 0xB4EDEB6Du:
        // These three values end a dialog. With the overlay still open the scroller must remain
        // locked after the dimming stops.
        StopDim();
        if (overlayOpen)
            Scroller.InputOn = 0;
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        if (session.accessoryMode == ACCESSORY_MODE_ACCESSORIES)
        {
            TheCareerNotifier.HandleEvent(kCareerEventAccessories);
            TheFEDatabase.TakeSaveSnapshot(false);
        }
        break;
    case ICE_MESSAGE_LAYOUT_BOUGHT:
    // A bought layout moves on to the component slots, while a bought component goes back. Both
    // skip the exit script by sending the exit message directly, to the overlay first and then to
    // this menu.
    case ICE_MESSAGE_COMPONENT_BOUGHT:
        if (message == ICE_MESSAGE_LAYOUT_BOUGHT)
            session.accessoryMode = ACCESSORY_MODE_SLOTS_AFTER_LAYOUT;
        else
            gAccessoryFlags.LeaveBackwards = 1;
        if (OverlayPackage != nullptr)
            FEngQueuePackageMessage(FE_MESSAGE_EXIT_COMPLETE, OverlayPackage, 0);
        FEngQueuePackageMessage(FE_MESSAGE_EXIT_COMPLETE, PackageName, 0);
        break;
    case OVERLAY_MESSAGE_CASH_CHANGED:
        FEngPrintfByName(PackageName, "Player_cash", "%$d", gCustomizationLinks.GetCash());
        break;
    case OVERLAY_MESSAGE_CLOSED_FITTED:
        // The overlay has already finished by itself after fitting a part, so input returns at
        // once with no further answer to wait for.
        FEngShow(PackageName, kArrowAnimation);
        overlayOpen = 0;
        ShowroomLightsOn = 0;
        gGarageHydraulicsPreview = 0;
        HelpLabel = SavedHelp;
        Scroller.InputOn = 1;
        ReleaseGarageCamera(0, true);
        ShowHoodObjects(false);
        FEngSetScript(PackageName, FE_ICON_DIM_OBJECT, "UNDIM", true);
        gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
        break;
    case OVERLAY_MESSAGE_CLOSED:
        Scroller.InputOn = 1;
        break;
    case FE_MESSAGE_PAD_BACK:
        // Back has three outcomes: it closes an open overlay, asks before leaving a free-roam shop
        // from the top menu, or leaves this menu. In the trunk-audio mode the overlay is the whole
        // menu, so back leaves both together.
        if (overlayOpen && session.accessoryMode != ACCESSORY_MODE_TRUNK_AUDIO)
            CloseOverlay();
        else if (TheFEDatabase.IsFreeRoamMode() && session.entryKind == CUSTOMIZE_ORIGIN_SHOP &&
                 session.accessoryMode == ACCESSORY_MODE_ACCESSORIES)
        {
            RememberedMessage = 0;
            ShowShopQuestion(PackageName, kLeaveText, ICE_MESSAGE_LEAVE, 0x1FAB5998u);
            // If another dialog pushes the question aside, that counts as staying.
            SetDismissedByOtherDialogMsg(0x1FAB5998u);
            StartDim();
        }
        else
        {
            gAccessoryFlags.LeaveBackwards = 1;
            if (!partOpen)
                PreviewAccessory(current, false);
            // Needed for the trunk-audio mode, whose overlay is still open at this point.
            FEngQueuePackageMessage(OVERLAY_MESSAGE_CLOSE, ICE_OVERLAY_PACKAGE, 0);
            StartExit(PackageName);
        }
        break;
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT:
    case FE_MESSAGE_MOUSE_NEWS:
        // Mouse messages and steps at the end of the list can leave the highlight where it was.
        // Stopping here keeps the preview from being switched off and on again.
        if (current == before || current == nullptr)
            break;
        // The exclusive-or flips a single bit of the mask: with a flip of 4, a mask of 7 becomes 3
        // and a mask of 3 becomes 7. The neon entry uses the mask unchanged.
        gFEScreenLinks.ShowNavigationButtons(PackageName, current->Slot == ACCESSORY_SLOT_NEON_MENU
                                                              ? Data.HelpBarMask
                                                              : Data.HelpBarMask ^ kNavigationFlip);
        if (current->Slot != CARSLOT_NOS_PURGE)
            SetPurging(false);
        gCustomizationLinks.SetGarageCameraView((uint32_t)current->Slot, 0, 0, 0);
        // Off before on. From hood to door style, the reverse order would hide the shared objects
        // just after showing them.
        PreviewAccessory(before, false);
        PreviewAccessory(current, true);
        Scroller.InputOn = 1;
        break;
    case ICE_MESSAGE_STOP_PURGE:
        // The cast gives null when the overlay is not up or the screen found is of another type,
        // and the request is then dropped.
        if (IcePartsBrowser *overlay = dynamic_cast<IcePartsBrowser *>(FEngFindMenuScreen(ICE_OVERLAY_PACKAGE)))
            overlay->SetPurging(false);
        break;
    case ICE_MESSAGE_PREVIEW_REQUEST:
        FEngQueuePackageMessage(ICE_MESSAGE_PREVIEW_ACTION, ICE_OVERLAY_PACKAGE, 0);
        break;
    case ICE_MESSAGE_LEAVE:
        SetShopControllerPort(MessageParameter);
        // A confirmed leave goes straight to the pending flag without playing the exit script.
        gAccessoryFlags.LeaveBackwards = 1;
        gAccessoryFlags.ExitPending = 1;
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        gAccessoryFlags.ExitPending = 1;
        break;
    case FE_MESSAGE_TICK:
        // The purge state is applied again on every tick for as long as purging is set.
        if (purging)
            SetGarageCarPartState(kPurgeState, 1.0f, 0);
        if (!gAccessoryFlags.ExitPending)
            break;
        // Cleared before moving on, so that one exit leads to one change of screen.
        gAccessoryFlags.ExitPending = 0;
        if (!gAccessoryFlags.LeaveBackwards)
        {
            if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
                manager->GoForward();
            break;
        }
        gAccessoryFlags.LeaveBackwards = 0;
        // Only the top menu of a shop leads to free roam. The slots mode in a shop goes back one
        // screen, and so does the top menu when entered from the career home.
        if (session.entryKind != CUSTOMIZE_ORIGIN_SHOP || session.accessoryMode != ACCESSORY_MODE_ACCESSORIES)
        {
            // Forgets the stored position, so the next visit does not start from it.
            FEScreenSetValue(PackageName, 0);
            ReleaseGarageCamera(0, true);
            if (CustomizationScreenManager *manager = CustomizationScreenManager::Get())
                manager->GoBack();
        }
        else
            session.LeaveToFreeRoam();
        break;
    default:
        break;
    }
}
