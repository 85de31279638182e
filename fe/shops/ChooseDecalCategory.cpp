/*
 * Walks a tree of decal positions, layouts and single decal places with one icon strip that is
 * emptied and refilled at each level. NodeRows is the tree's table; ChooseItem decides whether a
 * pick goes down a level, changes the layout or opens the overlay for a texture slot. A level
 * change runs the exit animation, and Setup builds the new node when that completes. Ready,
 * InTransition and OverlayState keep input from acting halfway through. Decal changes go into the
 * shared shop session's cart, followed by a rebuild of the preview.
 */
#include "fe/shops/ChooseDecalCategory.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "customization/CustomizationLinks.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/paint/DecalZones.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "customization/shops/PartLists.h"
#include "customization/shops/ShopSlotMaps.h"
#include "customization/shops/ShopUnlocks.h"
#include "fe/shops/ShopScreenDialogs.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/IconOption.h"

namespace
{

const char kOverlayInvisible[] = "UI_DecalsOverlayInvis.fng";
const uint32_t kArrowObject = 0xDF422345u;
const uint32_t kUpArrow = 0x640F0F22u, kDownArrow = 0x640F0F23u;
const uint32_t kHelpText = 0xAADE3025u, kHelpTextLayouts = 0xB36E7C1Eu, kHelpTextOverlay = 0x73332E68u;
const uint32_t kOverlayHelpMask = 0x800421u;
const uint32_t kHoodRefusal = 0xD104AD36u;
const uint32_t kRemoveQuestion = 0x30F7037Fu;
const uint32_t kBackNo = 0x1FAB5998u;
const uint32_t kIconFirst = 0x89BB9CEAu;

// A tree item: a node, a layout or a decal place, acting through the screen.
class DecalTreeItem : public IconOption
{
  public:
    DecalTreeItem(ChooseDecalCategory *screen, uint32_t item, uint32_t icon, uint32_t label)
        : IconOption(icon, label, 0, (int32_t)item), Screen(screen)
    {
        // The item number is stored as a signed Value and cast back to unsigned in Act, so it
        // survives unchanged.
        ActAtOnce = 1;
    }
    void Act(const char *, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message == FE_MESSAGE_BUTTON_PRESSED)
            Screen->ChooseItem((uint32_t)Value);
    }
    ChooseDecalCategory *Screen;
};

struct TreeRow
{
    uint32_t Item;
    uint32_t Label;
    uint32_t Icon;
};

// The rows of a node (the table of the tree); the two-decal quarter layouts are left out on a
// wide body, whose quarters carry one decal only.
int NodeRows(uint32_t node, TreeRow *rows)
{
    // The caller's array needs room for eight rows, the size of the longest node,
    // DECAL_NODE_HOOD_EIGHT. An unknown node gives zero rows.
    int n = 0;
    const bool twoDecalQuarters = !IsWidebodyCar();
    switch (node)
    {
    case DECAL_NODE_TOP:
        rows[n++] = {105, 0x52DED91Du, 0x52DED91Du};
        rows[n++] = {113, 0xAC7937B4u, 0xAC7937B4u};
        rows[n++] = {DECAL_NODE_LEFT_DOOR, 0xDA88B711u, 0xDA88B711u};
        rows[n++] = {DECAL_NODE_RIGHT_DOOR, 0xC9A967C4u, 0xC9A967C4u};
        rows[n++] = {DECAL_NODE_LEFT_QUARTER, 0x2C710C4Du, 0x2C710C4Du};
        rows[n++] = {DECAL_NODE_RIGHT_QUARTER, 0xFFA7D360u, 0xFFA7D360u};
        break;
    case DECAL_NODE_LEFT_DOOR:
    case DECAL_NODE_RIGHT_DOOR:
        // Left door places are texture slots 121 to 126 and right door places 129 to 134. Labels
        // count up from a base for each side, while both sides share the same six icons.
        for (uint32_t i = 0; i < 6; i++)
            rows[n++] = {(node == DECAL_NODE_LEFT_DOOR ? 121u : 129u) + i,
                         (node == DECAL_NODE_LEFT_DOOR ? 0xFE957F48u : 0x2E40EADBu) + i, kIconFirst + i};
        break;
    case DECAL_NODE_LEFT_QUARTER:
        rows[n++] = {DECAL_NODE_LEFT_QUARTER_ONE, 0x13AE389Cu, 0xB348F286u};
        if (twoDecalQuarters)
            rows[n++] = {DECAL_NODE_LEFT_QUARTER_TWO, 0x13AE389Bu, 0xB348F287u};
        break;
    case DECAL_NODE_RIGHT_QUARTER:
        rows[n++] = {DECAL_NODE_RIGHT_QUARTER_ONE, 0x5CED1BE2u, 0xB348F286u};
        if (twoDecalQuarters)
            rows[n++] = {DECAL_NODE_RIGHT_QUARTER_TWO, 0x5CED1BE1u, 0xB348F287u};
        break;
    case DECAL_NODE_HOOD:
        rows[n++] = {DECAL_NODE_HOOD_FOUR, 0x154FA42Fu, 0xB348F286u};
        rows[n++] = {DECAL_NODE_HOOD_EIGHT, 0x154FA430u, 0xB348F287u};
        break;
    case DECAL_NODE_LEFT_QUARTER_ONE:
        rows[n++] = {137, 0x13AE389Cu, kIconFirst};
        break;
    // Both layouts of a quarter start at the same slot: one decal uses 137, two use 137 and 138.
    // The right quarter does the same from 145.
    case DECAL_NODE_LEFT_QUARTER_TWO:
        rows[n++] = {137, 0xC813D5BBu, kIconFirst};
        rows[n++] = {138, 0xC813D5BCu, kIconFirst + 1};
        break;
    case DECAL_NODE_RIGHT_QUARTER_ONE:
        rows[n++] = {145, 0x5CED1BE2u, kIconFirst};
        break;
    case DECAL_NODE_RIGHT_QUARTER_TWO:
        rows[n++] = {145, 0x392F21C1u, kIconFirst};
        rows[n++] = {146, 0x392F21C2u, kIconFirst + 1};
        break;
    case DECAL_NODE_HOOD_FOUR:
    case DECAL_NODE_HOOD_EIGHT:
        // The hood layouts overlap too: four decals use slots 97 to 100, eight use 97 to 104.
        for (uint32_t i = 0; i < (node == DECAL_NODE_HOOD_FOUR ? 4u : 8u); i++)
            rows[n++] = {97 + i, (node == DECAL_NODE_HOOD_FOUR ? 0xFDE2B3CFu : 0x4ADCF090u) + i, kIconFirst + i};
        break;
    default:
        break;
    }
    return n;
}

// The position slot of a top-level item.
int PositionSlot(uint32_t item)
{
    // Any item not listed here counts as the hood.
    switch (item)
    {
    case 105:
        return 53;
    case 113:
        return 54;
    case DECAL_NODE_LEFT_DOOR:
        return 55;
    case DECAL_NODE_RIGHT_DOOR:
        return 56;
    case DECAL_NODE_LEFT_QUARTER:
        return 57;
    case DECAL_NODE_RIGHT_QUARTER:
        return 58;
    default:
        return CARSLOT_DECAL_HOOD;
    }
}

// A top-level item is open when the first part of its position slot is unlocked.
bool IsPositionOpen(uint32_t item)
{
    const int slot = PositionSlot(item);
    const CarPart *first = FindPartOfLevelForCurrentCar(slot, 0);
    // A position for which the current car has no part stays locked.
    if (first == nullptr)
        return false;
    // In game mode 8 the unlock-all switch is not consulted, so the part itself has to be
    // unlocked.
    if (TheFEDatabase.GameMode == 8)
        return gCustomizationLinks.IsPartUnlocked(GetRaceModeMask(), slot, first, TheShopSession.playerIndex);
    return gCustomizationLinks.IsUnlockAll() || gCustomizationLinks.IsPartUnlocked(GetRaceModeMask(), slot, first,
                                                                                    TheShopSession.playerIndex);
}

bool IsLayoutNode(uint32_t item)
{
    // The test needs the layout nodes to stay contiguous in their enum, from
    // DECAL_NODE_LEFT_QUARTER_ONE to DECAL_NODE_HOOD_EIGHT; a node of another kind placed between
    // them would be taken for a layout.
    return item >= DECAL_NODE_LEFT_QUARTER_ONE && item <= DECAL_NODE_HOOD_EIGHT;
}

// The first texture slot of a decal position and how many places it has.
int FirstTextureSlot(int zone)
{
    // Each position owns a block of eight texture slots, so the starts are eight apart: 97, 105,
    // 113 and so on up to 145. The loops that clear decals rely on this spacing.
    switch (zone)
    {
    case CARSLOT_DECAL_HOOD:
        return 97;
    case 53:
        return 105;
    case 54:
        return 113;
    case 55:
        return 121;
    case 56:
        return 129;
    case 57:
        return 137;
    default:
        return 145;
    }
}

// A layout chosen for its position: the position part of the layout goes into the cart and the
// places beyond its decal count lose their decals.
void ApplyDecalLayout(uint32_t layout)
{
    int zone = 0, index = 0;
    GetDecalLayoutChoice(layout, &zone, &index);
    const CarPart *part = FindDecalLayout(zone, index);
    // With no layout part, or one without the attribute, the count is 0 and all eight slots are
    // cleared.
    const int kept = part != nullptr ? (int)part->GetAttribute(bStringHash("NUM_DECALS"), 0) : 0;
    const int first = FirstTextureSlot(zone);
    // For the left quarter, zone 57, first is 137; a layout with one decal keeps slot 137 and
    // clears 138 to 144.
    for (int slot = first + (kept > 0 ? kept : 0); slot < first + 8; slot++)
        TheShopSession.CartRemoveDecalSlot(slot);
    if (part != nullptr)
        TheShopSession.CartSetPart(zone, part);
    // The preview is rebuilt once, after all the cart changes, so it shows the finished layout.
    TheShopSession.RebuildPreview();
}

// Every decal of a top-level position goes.
void RemovePositionDecals(uint32_t item)
{
    const int zone = PositionSlot(item);
    // Item 105, for example, maps to zone 53, whose block starts at 105, so slots 105 to 112 are
    // cleared.
    const int first = FirstTextureSlot(zone);
    for (int slot = first; slot < first + 8; slot++)
        TheShopSession.CartRemoveDecalSlot(slot);
    TheShopSession.RebuildPreview();
}

} // namespace

MenuScreen *CreateChooseDecalCategory(const FEScreenCreateData *data)
{
    return new ("ChooseDecalCategory") ChooseDecalCategory(data);
}

int ChooseDecalCategory::GetNodeItems(uint32_t node, uint32_t *items)
{
    // NodeRows doesn't check bounds, so this array and the caller's items must both hold eight
    // entries.
    TreeRow rows[8];
    const int n = NodeRows(node, rows);
    for (int i = 0; i < n; i++)
        items[i] = rows[i].Item;
    return n;
}

ChooseDecalCategory::ChooseDecalCategory(const FEScreenCreateData *data)
    : IconScrollerMenu(data), OverlayPackage(kOverlayInvisible)
{
    Setup();
}

void ChooseDecalCategory::Setup()
{
    // A filled strip is left alone, so a repeated call can't add the rows twice. ChangeLevel must
    // therefore empty the strip before the next node can be built.
    if (Scroller.Count() > 0)
        return;
    TreeRow rows[8];
    const int n = NodeRows(Node, rows);
    for (int i = 0; i < n; i++)
    {
        DecalTreeItem *item = new ("DecalTreeItem") DecalTreeItem(this, rows[i].Item, rows[i].Icon, rows[i].Label);
        // Locks apply to the top level only; the items below are reached through a position that
        // was open.
        if (item != nullptr && Node == DECAL_NODE_TOP)
            item->Locked = IsPositionOpen(rows[i].Item) ? 0 : 1;
        AddOption(item);
    }
    const int depth = Depth(Node);
    // Saved positions count from 1. GoDown stores 0 for a level entered afresh, which fails this
    // test and leaves the scroller's own choice.
    const int index = SavedIndex[depth];
    if (index >= 1 && index <= Scroller.Count())
        Scroller.SetCurrent(Scroller.ItemAt(index));
    CurrentItem = Scroller.GetCurrent();
    ShowShopCash(PackageName);
    HelpLabel = (Node == DECAL_NODE_LEFT_QUARTER || Node == DECAL_NODE_RIGHT_QUARTER || Node == DECAL_NODE_HOOD)
                    ? kHelpTextLayouts
                    : kHelpText;
    UpdateHeaderTexts();
    if (Scroller.IsAtFirst())
        FEngHide(PackageName, kUpArrow);
    if (Scroller.IsAtLast())
        FEngHide(PackageName, kDownArrow);
}

// The tree moves a level: the overlay is closed, the strip emptied and the package's exit run;
// the items of the new node are built when it is over.
void ChooseDecalCategory::ChangeLevel()
{
    // OverlayState is 0 while the overlay is open, 1 while it is closing and 2 once it has
    // reported closed. Only an open overlay is told to close.
    if (OverlayState == 0)
    {
        FEngQueuePackageMessage(DECAL_MESSAGE_CLOSE_OVERLAY, OverlayPackage, 0);
        OverlayState = 1;
    }
    InTransition = 1;
    // ChooseItem refuses picks until the exit completes, as there are no items to act on
    // meanwhile.
    Ready = 0;
    Scroller.RemoveAll();
    FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "FORWARD", true);
    OverlayPackage = kOverlayInvisible;
}

void ChooseDecalCategory::GoDown(uint32_t node)
{
    // While the overlay closes or a level change is running, another move would overwrite the
    // saved path, so it is ignored.
    if (OverlayState == 1 || InTransition)
        return;
    const int depth = Depth(Node);
    // Node and position are saved before Node changes. Going down from the top with the left door
    // current saves position 3, and after GoUp Setup selects the third row again.
    SavedNode[depth] = Node;
    SavedIndex[depth] = (uint8_t)Scroller.GetCurrentIndex();
    Node = node;
    SavedIndex[Depth(node)] = 0;
    ChangeLevel();
}

void ChooseDecalCategory::GoUp()
{
    if (OverlayState == 1 || InTransition || Node == DECAL_NODE_TOP)
        return;
    const int depth = Depth(Node);
    // The parent is the node saved one depth higher; the check keeps the index from going below 0.
    Node = SavedNode[depth > 0 ? depth - 1 : 0];
    ChangeLevel();
}

// A layout chosen: the position takes the layout's part and keeps no decal the layout has no place
// for; then the tree goes down to the layout's places.
void ChooseDecalCategory::ApplyLayout(uint32_t layout)
{
    // The cart is changed before the tree moves, so the places are shown for a layout already in
    // the preview.
    ApplyDecalLayout(layout);
    GoDown(layout);
}

void ChooseDecalCategory::ChooseItem(uint32_t item)
{
    // Picks are refused during a level change, under a question and while either the exit or the
    // entry animation plays.
    if (!Ready || Dimmed || IsShopForwardRunning(PackageName) ||
        FEngIsScriptRunning(PackageName, FE_OBJECT_MENU_FORWARD, "CALL"))
        return;
    if (CurrentItem != nullptr && CurrentItem->Locked)
        return;
    if (item == DECAL_NODE_HOOD)
    {
        // The check looks at the owned car's hood, not at the previewed one: an upgrade level of 1
        // or more turns hood decals away with a notice.
        const CarPart *hood = TheShopSession.ownedRide.GetPart(CARSLOT_HOOD);
        if (hood != nullptr && hood->GetUpgradeLevel() >= 1)
        {
            ShowShopNotice(PackageName, kHoodRefusal, 0x34DC1BECu);
            return;
        }
    }
    // A layout that is already in place skips this block and just goes down to its places. A new
    // one is applied at once when the position holds no decals; otherwise the player is asked
    // first, since decals may be lost.
    if (IsLayoutNode(item) && IsDecalLayoutChangedFor(item))
    {
        if (AnyDecalInZoneFor(item))
        {
            // Held until the answer arrives, because the confirming message doesn't carry the
            // layout.
            PendingLayout = item;
            ShowShopQuestion(PackageName, DECAL_LABEL_LAYOUT_CHANGE, DECAL_MESSAGE_LAYOUT_CONFIRMED, kBackNo);
            StartDim();
            return;
        }
        ApplyLayout(item);
        return;
    }
    if (IsTextureSlot(item))
    {
        // From here the base handler gets no messages until the overlay reports that it has
        // closed.
        OverlayActive = 1;
        StopInput();
        FEngHide(PackageName, kArrowObject);
        if (!FEngIsPackageActive(OverlayPackage) && !InTransition)
        {
            // The texture slot number travels in the pointer argument; it is a plain value and
            // must not be dereferenced.
            FEngPushPackage(OverlayPackage, PackageName, 0xFF, (void *)(uintptr_t)item);
            gFEScreenLinks.ShowNavigationButtons(PackageName, kOverlayHelpMask);
            OverlayState = 0;
        }
        HelpLabel = kHelpTextOverlay;
        return;
    }
    GoDown(item);
}

void ChooseDecalCategory::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // Back and exit-complete are kept from the base handler even without an overlay, because this
    // screen uses them to move between levels.
    if (!OverlayActive && message != FE_MESSAGE_PAD_BACK && message != FE_MESSAGE_EXIT_COMPLETE)
        IconScrollerMenu::NotificationMessage(message, object, one, package);
    switch (message)
    {
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT:
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
        // Read again after the base handler has moved the strip, so the lock and removal checks
        // see the new item.
        CurrentItem = Scroller.GetCurrent();
        ShowShopCash(PackageName);
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        TheCareerNotifier.HandleEvent(5);
        StartInput();
        Ready = 1;
        FEngSetPackageInputMasks(PackageName, 255);
        break;
    case FE_MESSAGE_ICON_START_DIM:
        Dimmed = 1;
        break;
    case FE_MESSAGE_ICON_STOP_DIM:
        Dimmed = 0;
        Ready = 1;
        // Ending a dim must not give input back to the strip while the overlay still has it.
        if (OverlayActive)
            StopInput();
        break;
    case kBackNo:
        FEngSetPackageInputMasks(PackageName, 255);
        StopDim();
        // Cleared so that a declined layout can't be applied by a later confirmation.
        PendingLayout = 0;
        break;
    case DECAL_MESSAGE_LAYOUT_CONFIRMED:
        FEngSetPackageInputMasks(PackageName, 255);
        StopDim();
        if (PendingLayout != 0)
            ApplyLayout(PendingLayout);
        PendingLayout = 0;
        break;
    case DECAL_MESSAGE_REMOVE_ASK:
        // With the overlay in use the request belongs to it and is passed on. Otherwise removal is
        // offered at the top level only, where an item stands for a whole position.
        if (OverlayActive)
            FEngQueuePackageMessage(message, OverlayPackage, 0);
        else if (CurrentItem != nullptr && Node == DECAL_NODE_TOP)
        {
            ShowShopQuestion(PackageName, kRemoveQuestion, DECAL_MESSAGE_REMOVE, kBackNo);
            StartDim();
        }
        break;
    case DECAL_MESSAGE_REMOVE:
        FEngSetPackageInputMasks(PackageName, 255);
        if (CurrentItem != nullptr)
            RemovePositionDecals((uint32_t)CurrentItem->Value);
        StopDim();
        break;
    case DECAL_MESSAGE_OVERLAY_CLOSED:
        OverlayState = 2;
        // Input and the arrow come back only if the overlay had taken them; a close without that
        // just updates the state and the buttons.
        if (OverlayActive)
        {
            OverlayActive = 0;
            FEngShow(PackageName, kArrowObject);
            StartInput();
            PlayShopScreenSound(FE_SOUND_RIGHT, SoundScheme);
        }
        gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
        break;
    case FE_MESSAGE_PAD_BACK:
        // With the overlay in use, back only asks it to close. OverlayActive stays set until the
        // overlay reports closed, so the same press neither leaves the screen nor goes up a level.
        if (OverlayState == 0)
            FEngQueuePackageMessage(DECAL_MESSAGE_CLOSE_OVERLAY, OverlayPackage, 0);
        if (Node == DECAL_NODE_TOP)
        {
            if (!Leaving && !OverlayActive)
            {
                FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "FORWARD", true);
                Leaving = 1;
            }
        }
        else if (!OverlayActive)
            GoUp();
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // The same animation ends both a level change and the visit; Leaving tells them apart.
        if (Leaving)
        {
            CustomizationScreenManager::Get()->GoBack();
            if (gCustomizationLinks.SetGarageCameraView != nullptr)
                gCustomizationLinks.SetGarageCameraView(0, 0, 0, 1);
            break;
        }
        // The strip was emptied by ChangeLevel, so Setup now builds the rows of the new Node. The
        // entry animation starts after that, with the rows in place.
        InTransition = 0;
        Setup();
        FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "CALL", true);
        Ready = 1;
        break;
    default:
        break;
    }
}
