/*
 * Runs the preset browser: three entries are put in a row, and whichever becomes current is tried
 * on the garage car. The constructor prepares the garage and the widgets and fills the row with
 * package input shut; from then on NotificationMessage drives the screen. DialogStage, the InputOn
 * switches of the two lists and Animate together decide what the player can do at a given moment.
 * Dialogs are not waited for: their answers come back as messages, and those handlers restore the
 * rows that were hidden when the dialog opened. TheShopSession holds the owned and the tried-on
 * car, so the screen itself keeps no car.
 */
#include "fe/shops/PartSelectionScreen.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "cars/garage/GarageCar.h"
#include "cars/garage/GarageLinks.h"
#include "cars/ride/RideInfo.h"
#include "customization/CustomizationLinks.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "fe/garage/GarageMainScreen.h"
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
#include "runstate/FrameClock.h"

#include <initializer_list>

namespace
{

const char kGaragePackage[] = "GarageMain.fng";
const char kLargeDialog[] = "GenericDialog_LARGE.fng";
const uint32_t kPresetIcon = 0x739C4A1Bu;
const uint32_t kHeaderText = 0x42ADB44Cu, kEntryLabel = 0x6C9E933Eu;
const uint32_t kLeftArrow = 0x26F1F64Bu, kRightArrow = 0x26F1F64Cu, kArrowAnimation = 0xDF422345u;
const uint32_t kCartBox = 0x9FF84A88u, kCartTotal = 0x2F5E7DA3u;
const uint32_t kHiddenAtStart[] = {0x444969FDu, 0x444969FEu, 0x640F0F24u, 0x640F0F25u, 0x4A1316E9u};
const uint32_t kHiddenAtFirstTick[] = {0x4A1316E9u, 0x884FBA76u, 0x640F0F23u, 0x640F0F22u, 0xF31E8ED3u, 0xD82B4A08u};
const uint32_t kHelpLabel = 0x7A4C4AB2u;
// Serves as the second answer and the back answer of the question on leaving a shop, and as the
// message for that question being displaced. It has the same value as the first of the four cases
// in NotificationMessage that reopen the screen.
const uint32_t kDialogReplaced = 0x1FAB5998u;
const uint32_t kUndimMessages[] = {0x1FAB5998u, 0x34DC1BECu, 0xB4623F67u, 0xB4EDEB6Du};
// A page result of the scroll bar (-10 or 10) becomes this many single steps.
const int kPageSteps = 3;

struct Preset
{
    const char *Name;
    uint32_t Label;
};
// The order matters: index 0 is the car as owned, while 1 and 2 stand for demo kits 0 and 1 in
// PreviewEntry. BuildLists also looks for index 0 as the entry to start on.
const Preset kPresets[3] = {{"PREVIOUS", 0x5E7309D1u}, {"DEMO_KIT_1", 0x2E01A0BAu}, {"DEMO_KIT_2", 0x2E01A0BBu}};

// Entries are recognised by this hash, so building and comparing keys both go through here. The
// cast to signed matches the type of PartCategoryItem::Key.
int32_t PresetKey(int index)
{
    return (int32_t)FEHashUpper(kPresets[index].Name);
}

} // namespace

PartCategoryItem::PartCategoryItem(int32_t key, uint32_t icon, uint32_t label)
    : IconOption(icon, label, 0, key), Key(key), EntryLabel(label)
{
}

// The entry owns the nodes that AddCategory allocated. Each one is unlinked before it is deleted,
// so the list never points at freed memory, and the cast gives delete the type that was allocated.
// The CarPart a node refers to is left alone.
PartCategoryItem::~PartCategoryItem()
{
    while (!Parts.IsEmpty())
    {
        bNode *node = Parts.RemoveHead();
        delete (PartCategoryPart *)node;
    }
}

MenuScreen *CreatePartSelectionScreen(const FEScreenCreateData *data)
{
    return new ("PartSelectionScreen") PartSelectionScreen(data);
}

// The order counts: the scrollers and scroll bars are initialised before BuildLists uses them, and
// the garage car is in place before any entry can be previewed. Package input is closed at the end
// and stays so until FE_MESSAGE_INIT_COMPLETE opens it.
PartSelectionScreen::PartSelectionScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    CategoryRow.Init(PackageName, "CATEGORY_MASTER", "LOCK_MASTER", "BUTTON_MASTER", "CATEGORY_ICON_", 480.0f);
    CategoryRow.Spacing = 40.0f;
    PartList.Init(PackageName, "MINI_MASTER", nullptr, nullptr, "PARTS_ICON_", 200.0f);
    // The category row runs across the screen; clearing this flag turns the part list into a
    // column.
    PartList.Horizontal = 0;
    PartList.Spacing = 20.0f;
    CategoryScrollBar.Init(PackageName, "ScrollBar", false, false, false);
    PartScrollBar.Init(PackageName, "SideScrollBar", true, false, false);
    CategoryCount = 0;
    PartCount = 0;
    DialogStage = 0;
    FirstTick = 1;
    Animate = 1;
    // A world shop shows the player's career car in the garage when the garage is not up yet.
    if (!FEngIsPackageActive(kGaragePackage) && TheFEDatabase.IsFreeRoamMode())
    {
        RideInfo ride;
        // When no career car is found for the current key, the ride is not handed over, but the
        // garage is still loaded below.
        if (GarageCar *car = TheFEDatabase.Profiles[0].Garage.FindCar(gGarageLinks.GetCurrentCarKey()))
        {
            car->BuildRide(0, &ride, 0);
            gCustomizationLinks.SetGarageCar(&ride, 2, 0);
        }
        gCustomizationLinks.EnsureGarageLoaded();
        if (TheShopSession.startCategory == CUSTOMIZE_CATEGORY_PAINT)
            TheShopSession.RebuildPreview();
    }
    for (uint32_t object : kHiddenAtStart)
        FEngHide(PackageName, object);
    for (FEScrollBar *bar : {&CategoryScrollBar, &PartScrollBar})
        for (FEObject *extra : {bar->BackingEnd1, bar->BackingEnd2})
            FEngHideObject(extra);
    // Kept for the mouse handler, which treats a click on this object as a button press and skips
    // the test when the object was not found.
    MiniMaster = FEngFindObject(PackageName, FEHashUpper("MINI_MASTER"));
    HelpLabel = kHelpLabel;
    BuildLists();
    SetPackageColour(0);
    gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
}

PartSelectionScreen::~PartSelectionScreen()
{
    PartList.RemoveAll();
    CategoryRow.RemoveAll();
}

// The package's input: 0 while it waits (its opening, a dialog over it), 255 when it takes pads.
void PartSelectionScreen::SetPackageColour(uint32_t alpha)
{
    FEngSetPackageInputMasks(PackageName, alpha);
}

// The cast holds because AddCategory is the one place here that adds to the row, and it adds
// PartCategoryItem objects. An empty row gives null, which callers have to test.
PartCategoryItem *PartSelectionScreen::GetCurrentEntry() const
{
    return static_cast<PartCategoryItem *>(CategoryRow.GetCurrent());
}

// Builds one entry, collects the parts behind its key and copies them into nodes the entry owns.
// An entry without a real choice is still added to the row but marked NoChoice, which makes the
// accept handler refuse it with the wrong sound.
void PartSelectionScreen::AddCategory(int32_t key, uint32_t iconTexture, uint32_t label, bool carbonOnly)
{
    PartCategoryItem *entry = new ("PartCategoryItem") PartCategoryItem(key, iconTexture, label);
    if (entry == nullptr)
        return;
    entry->CarbonEntry = carbonOnly ? 1 : 0;
    // A preset key names no slot: it lists nothing and offers nothing to buy.
    bPList parts;
    const int count = TheShopSession.CollectParts(key, &parts, carbonOnly ? SHOP_FILTER_CARBON : 0);
    // An ordinary entry needs at least two parts to be a choice, a carbon entry needs just one.
    // With a count of 1, the ordinary entry is marked NoChoice and gets no nodes, while the carbon
    // entry lists its single part.
    if (count > (carbonOnly ? 0 : 1))
    {
        for (bPNode *node = parts.GetHead(); node != parts.EndOfList(); node = node->GetNext())
            if (PartCategoryPart *part = new PartCategoryPart{})
            {
                part->Part = (const CarPart *)node->Object;
                entry->Parts.AddTail(part);
            }
    }
    else
        entry->NoChoice = 1;
    // The temporary list can go now, because the entry has nodes of its own that refer to the same
    // parts.
    parts.Clear();
    if (!CategoryRow.AddOption(entry))
        return;
    if (entry->Icon != nullptr)
        FEngSetTextureHash(entry->Icon, iconTexture);
    // Counted after the row has taken the entry, so that the scroll bar range and the test for the
    // last entry agree with what the row holds.
    CategoryCount++;
}

// Fills the row, makes the owned car's entry current and then writes the texts, which read the
// current entry. Neither the row nor CategoryCount is cleared first, so the function expects to
// run once on a fresh screen; a second run would append the presets again.
void PartSelectionScreen::BuildLists()
{
    for (int i = 0; i < 3; i++)
        AddCategory(PresetKey(i), kPresetIcon, kPresets[i].Label, false);
    PartList.RemoveAll();
    PartCategoryItem *current = nullptr;
    // Positions in the row start at 1. The search stops at the first entry with the owned car's
    // key, and the row's first entry stands in when there is none.
    for (int i = 1; i <= CategoryRow.Count() && current == nullptr; i++)
    {
        PartCategoryItem *entry = static_cast<PartCategoryItem *>(CategoryRow.ItemAt(i));
        if (entry->Key == PresetKey(0))
            current = entry;
    }
    if (current == nullptr)
        current = static_cast<PartCategoryItem *>(CategoryRow.First());
    if (current != nullptr)
        CategoryRow.SetCurrent(current);
    PartCount = 0;
    UpdateTexts();
    // The cart total belongs to the paint category in free roam; elsewhere the box is hidden.
    if (TheFEDatabase.IsFreeRoamMode() && TheShopSession.startCategory == CUSTOMIZE_CATEGORY_PAINT)
    {
        FEngSetScriptHash(PackageName, kCartBox, FEHashUpper("SHOW"), true);
        FEngPrintf(PackageName, kCartTotal, "%$d", TheShopSession.CartTotal());
    }
    else
        FEngSetScriptHash(PackageName, kCartBox, FEHashUpper("HIDE"), true);
    CategoryRow.InputOn = 1;
    CategoryRow.SetVisible(true);
}

// Brings the scroll bars, arrows, title and entry name in line with the current entry, so it has
// to run after a step and not before it. Titles exist for category 0, paint and audio; other
// categories send label 0.
void PartSelectionScreen::UpdateTexts()
{
    const int index = CategoryRow.GetCurrentIndex();
    CategoryScrollBar.Update(1, CategoryCount, index);
    PartScrollBar.Update(1, PartCount, PartList.GetCurrentIndex());
    // While the large dialog is up the arrows are left as they are, since FE_MESSAGE_INIT_COMPLETE
    // hid them and the answer to the dialog brings them back.
    if (!FEngIsPackageActive(kLargeDialog))
    {
        FEngSetScriptHash(PackageName, kLeftArrow, FEHashUpper("Static"), true);
        FEngSetScriptHash(PackageName, kRightArrow, FEHashUpper("Static"), true);
        FEngSetScriptHash(PackageName, kArrowAnimation, FEHashUpper("Animate"), true);
        // The index counts from 1. With three entries, index 1 hides the left arrow, index 2 shows
        // both and index 3 hides the right one.
        const bool first = index <= 1;
        const bool last = index >= CategoryCount;
        if (first)
        {
            FEngHide(PackageName, kLeftArrow);
            FEngShow(PackageName, kRightArrow);
        }
        else if (last)
        {
            FEngShow(PackageName, kLeftArrow);
            FEngHide(PackageName, kRightArrow);
        }
        else
        {
            FEngShow(PackageName, kLeftArrow);
            FEngShow(PackageName, kRightArrow);
        }
    }
    uint32_t title = 0;
    switch (TheShopSession.startCategory)
    {
    case 0:
        title = TheShopSession.entryKind == CUSTOMIZE_ORIGIN_CAREER_HOME ? 0x25F0C994u : 0x796DC449u;
        break;
    case CUSTOMIZE_CATEGORY_PAINT:
        title = 0xB6AAECF7u;
        break;
    case CUSTOMIZE_CATEGORY_AUDIO:
        title = 0xDF86227Au;
        break;
    default:
        break;
    }
    FEngSetStringLabel(PackageName, kHeaderText, title);
    const PartCategoryItem *entry = GetCurrentEntry();
    FEngSetStringLabel(PackageName, kEntryLabel, entry != nullptr ? entry->EntryLabel : 0);
}

// The entry made current is tried on: the owned car for "PREVIOUS", a preset kit for the others.
void PartSelectionScreen::PreviewEntry()
{
    const PartCategoryItem *entry = GetCurrentEntry();
    if (entry == nullptr)
        return;
    if (entry->Key == PresetKey(0))
    {
        // The session's preview and the car in the garage are both set back, otherwise a later
        // commit could still take the kit tried on before.
        TheShopSession.previewRide = TheShopSession.ownedRide;
        gCustomizationLinks.SetGarageCar(&TheShopSession.ownedRide, 1, 0);
    }
    else if (entry->Key == PresetKey(1))
        TheShopSession.ApplyDemoKit(0);
    else if (entry->Key == PresetKey(2))
        TheShopSession.ApplyDemoKit(1);
}

// Compares the current entry before and after the step, so that a step that leads nowhere does not
// load the same preview again.
void PartSelectionScreen::ChangeCategory(int direction)
{
    if (!CategoryRow.InputOn)
        return;
    const IconOption *before = CategoryRow.GetCurrent();
    CategoryRow.Step(direction);
    if (CategoryRow.GetCurrent() != before)
        PreviewEntry();
    UpdateTexts();
}

// Turns the scroll bar's result into steps of the row: -1 and 1 move once, -10 and 10 move
// kPageSteps times, and 0 does nothing. The preview is made once, after the last step, so a page
// does not load the cars it passes over.
void PartSelectionScreen::StepCategory(int result)
{
    if (!CategoryRow.InputOn || result == 0)
        return;
    const int direction = result < 0 ? -1 : 1;
    const int steps = result == -10 || result == 10 ? kPageSteps : 1;
    const IconOption *before = CategoryRow.GetCurrent();
    for (int i = 0; i < steps; i++)
    {
        // Tested before each step so that the sound stops at the end of the row. Paging right from
        // entry 2 of 3 sounds for the step to entry 3 and stays silent for the other two.
        const bool atEnd = direction < 0 ? CategoryRow.IsAtFirst() : CategoryRow.IsAtLast();
        if (!atEnd)
            PlayShopScreenSound(direction < 0 ? FE_SOUND_LEFT : FE_SOUND_RIGHT, SoundScheme);
        CategoryRow.Step(direction);
    }
    if (CategoryRow.GetCurrent() == before)
        return;
    // The key reached is stored as the package's screen value; leaving the screen sets it back to
    // -1.
    FEScreenSetValue(PackageName, GetCurrentEntry()->Key);
    PreviewEntry();
    UpdateTexts();
    CategoryScrollBar.BlinkArrow(direction < 0 ? 1 : 2);
    // One arrow blinks for the direction taken, and the opposite one is put back to its resting
    // script.
    FEngSetObjectScript(direction < 0 ? CategoryScrollBar.Arrow2 : CategoryScrollBar.Arrow1, "Static", true);
}

// With categoryOnly set, the part list keeps the input and visibility it had.
void PartSelectionScreen::ShowRows(bool categoryOnly)
{
    CategoryRow.InputOn = 1;
    CategoryRow.SetVisible(true);
    if (categoryOnly)
        return;
    PartList.InputOn = 1;
    PartList.SetVisible(true);
}

void PartSelectionScreen::HideRows()
{
    CategoryRow.InputOn = 0;
    CategoryRow.SetVisible(false);
    PartList.InputOn = 0;
    PartList.SetVisible(false);
}

// Acts as the screen's state machine. Opening a dialog switches the rows off, and the message of
// the chosen answer switches them on again or starts the way out. A new dialog therefore needs a
// handler for each message it can send, or the rows stay dead.
void PartSelectionScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT: {
        const PartCategoryItem *entry = GetCurrentEntry();
        // Refused before anything is dimmed or closed, so the player stays in the row.
        if (entry != nullptr && entry->NoChoice)
        {
            PlayShopScreenSound(FE_SOUND_WRONG, 0);
            break;
        }
        if (CategoryCount == 0)
            break;
        SetPackageColour(0);
        // At stage 0 accept shows a notice whose OK arrives as PARTS_MESSAGE_OPENING_DONE. At
        // stage 1 it asks whether to keep the preview, and there the second button and back share
        // one answer.
        if (DialogStage == 0)
        {
            const uint32_t labels[1] = {FE_LABEL_OK};
            const uint32_t messages[1] = {PARTS_MESSAGE_OPENING_DONE};
            ShowShopDialog(PackageName, kLargeDialog, 1, labels, messages, PARTS_MESSAGE_FIRST_ACCEPT_BACK, true,
                           0xC6141CA1u);
            DialogStage = 1;
        }
        else
        {
            const uint32_t labels[2] = {0xF770u, 0x061Cu};
            const uint32_t messages[2] = {PARTS_MESSAGE_COMMIT, PARTS_MESSAGE_KEEP_BROWSING};
            ShowShopDialog(PackageName, "", 2, labels, messages, PARTS_MESSAGE_KEEP_BROWSING, false, 0x7A84021Eu);
        }
        HideRows();
        FEngSetScriptHash(PackageName, PARTS_MAIN_GROUP, FEHashUpper("DIM"), true);
        break;
    }
    // Package input opens here, but the rows stay off and the arrows hidden behind the opening
    // dialog. Its one button sends PARTS_MESSAGE_OPENING_DONE, which brings them back.
    case FE_MESSAGE_INIT_COMPLETE: {
        SetPackageColour(255);
        FEngHide(PackageName, kLeftArrow);
        FEngHide(PackageName, kRightArrow);
        FEngHide(PackageName, kArrowAnimation);
        FEngSetScriptHash(PackageName, PARTS_MAIN_GROUP, FEHashUpper("MENUFADEOUT"), true);
        // Until the opening dialog is answered the rows take no input.
        CategoryRow.InputOn = 0;
        PartList.InputOn = 0;
        const uint32_t labels[1] = {0xDE02CF84u};
        const uint32_t messages[1] = {PARTS_MESSAGE_OPENING_DONE};
        ShowShopDialog(PackageName, kLargeDialog, 1, labels, messages, 0, false, 0x600DE6FAu);
        if (TheShopSession.startCategory == 0)
            TheCareerNotifier.HandleEvent(2);
        TheFEDatabase.TakeSaveSnapshot(false);
        break;
    }
    case PARTS_MESSAGE_OPENING_DONE:
        FEngSetScriptHash(PackageName, kLeftArrow, FEHashUpper("Static"), true);
        FEngSetScriptHash(PackageName, kRightArrow, FEHashUpper("Static"), true);
        FEngSetScriptHash(PackageName, kArrowAnimation, FEHashUpper("Animate"), true);
        DialogStage = 1;
        ShowRows(false);
        FEngSetScriptHash(PackageName, PARTS_MAIN_GROUP, FEHashUpper("UNDIM"), true);
        break;
    // Backing out of the notice drops the tried-on car and returns to stage 0, so the next accept
    // shows the notice again.
    case PARTS_MESSAGE_FIRST_ACCEPT_BACK:
        ShowRows(false);
        FEngSetScriptHash(PackageName, PARTS_MAIN_GROUP, FEHashUpper("UNDIM"), true);
        TheShopSession.DiscardPreview();
        DialogStage = 0;
        break;
    case PARTS_MESSAGE_COMMIT:
        TheShopSession.CommitPreview();
        CategoryRow.InputOn = 0;
        PartList.InputOn = 0;
        FEngSetScriptHash(PackageName, PARTS_MAIN_GROUP, FEHashUpper("MENUFADEOUT"), true);
        // Stops the rows from being updated on ticks while the screen fades out.
        Animate = 0;
        break;
    case PARTS_MESSAGE_KEEP_BROWSING:
        ShowRows(false);
        FEngSetScriptHash(PackageName, PARTS_MAIN_GROUP, FEHashUpper("UNDIM"), true);
        break;
    // Undoes what the back handler did in a shop: package input, the category row and its
    // animation return. The part list is not touched, as the back handler leaves it alone as well.
    case 0x1FAB5998u:
    case 0x34DC1BECu:
    case 0xB4623F67u:
    case 0xB4EDEB6Du:
        SetPackageColour(255);
        ShowRows(true);
        Animate = 1;
        FEngSetScriptHash(PackageName, PARTS_MAIN_GROUP, FEHashUpper("MENUFADE"), true);
        break;
    case PARTS_MESSAGE_PART_LIST_INPUT:
        PartList.InputOn = 1;
        break;
    case FE_MESSAGE_PAD_LEFT:
        ChangeCategory(-1);
        break;
    case FE_MESSAGE_PAD_RIGHT:
        ChangeCategory(1);
        break;
    case FE_MESSAGE_PAD_BACK:
        // A visit that began in a shop is ended by a question, so back alone does not leave. Other
        // visits start the exit script at once and leave on FE_MESSAGE_EXIT_COMPLETE.
        if (TheShopSession.entryKind == CUSTOMIZE_ORIGIN_SHOP)
        {
            SetPackageColour(0);
            const uint32_t labels[2] = {0xF770u, 0x061Cu};
            const uint32_t messages[2] = {PARTS_MESSAGE_LEAVE, kDialogReplaced};
            ShowShopDialog(PackageName, "", 2, labels, messages, kDialogReplaced, true, 0xD76E0B5Au);
            SetDismissedByOtherDialogMsg(kDialogReplaced);
            Animate = 0;
            CategoryRow.InputOn = 0;
            CategoryRow.SetVisible(false);
            FEngSetScriptHash(PackageName, PARTS_MAIN_GROUP, FEHashUpper("MENUFADEOUT"), true);
        }
        else
        {
            CategoryRow.InputOn = 0;
            CategoryRow.SetVisible(false);
            // A second back during the exit must not start the script over.
            if (!FEngIsScriptRunningHash(PackageName, PARTS_MAIN_GROUP, PARTS_EXIT_SCRIPT))
                FEngSetScriptHash(PackageName, PARTS_MAIN_GROUP, PARTS_EXIT_SCRIPT, true);
            Animate = 0;
            PlayShopScreenSound(FE_SOUND_BACK, SoundScheme);
        }
        break;
    case PARTS_MESSAGE_LEAVE:
        // The message's parameter is passed on as the controller port before the session leaves
        // for free roam.
        SetShopControllerPort(MessageParameter);
        TheShopSession.LeaveToFreeRoam();
        break;
    case FE_MESSAGE_MOUSE_NEWS: {
        StepCategory(CategoryScrollBar.Tick());
        PartScrollBar.Tick();
        const float wheel = FEngGetMouseWheel();
        // Turning the wheel up gives a positive value and moves the list towards its start.
        if (wheel != 0.0f && PartList.InputOn)
            PartList.Step(wheel > 0.0f ? -1 : 1);
        // Queued as a message so that a click takes the same path through the checks and dialogs
        // as a pad press.
        if (MiniMaster != nullptr && FEngIsMouseClickOver(MiniMaster))
            FEngQueuePackageMessage(FE_MESSAGE_BUTTON_PRESSED, PackageName, 0);
        break;
    }
    case FE_MESSAGE_TICK:
        if (FirstTick)
        {
            FirstTick = 0;
            for (uint32_t object : kHiddenAtFirstTick)
                FEngSetScriptHash(PackageName, object, FEHashUpper("HIDE"), true);
        }
        if (Animate)
        {
            CategoryRow.Update(TheFrameClock.TimeStep);
            PartList.Update(TheFrameClock.TimeStep);
        }
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // A shop visit has its own way out through PARTS_MESSAGE_LEAVE, so it is kept out here.
        // The preview is rebuilt and the stored key reset before the manager goes back to the
        // previous screen.
        if (DialogStage == 1 && TheShopSession.entryKind != CUSTOMIZE_ORIGIN_SHOP)
        {
            TheShopSession.RebuildPreview();
            FEScreenSetValue(PackageName, -1);
            CustomizationScreenManager::Get()->GoBack();
            ReleaseGarageCamera(0, true);
        }
        break;
    default:
        break;
    }
}
