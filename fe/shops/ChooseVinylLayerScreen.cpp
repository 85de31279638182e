/*
 * Offers the car's vinyl layers as a scroller of items, each of which can be filled, replaced,
 * cleared, recoloured or swapped with its neighbour. What an item shows is worked out from
 * TheShopSession, where the cart's entries go before the parts of the owned car. Pressing an item
 * reaches ChooseLayer, which either asks a question, answered later by a message, or starts the
 * exit script through StartForward. NotificationMessage then navigates when the exit completes,
 * going by the cause that StartForward stored. Code that changes the session has to refresh the
 * items and call UpdateHeaderTexts itself, as RemoveLayer and MoveLayer do.
 */
#include "fe/shops/ChooseVinylLayerScreen.h"

#include "base/MemoryPool.h"
#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "customization/CustomizationLinks.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "customization/shops/ShopPartQuestions.h"
#include "customization/shops/ShopServices.h"
#include "customization/shops/ShopSlotMaps.h"
#include "fe/shops/ShopScreenDialogs.h"
#include "fe/shops/ShopScreenSupport.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/IconOption.h"

namespace
{

const uint32_t kHeaderText = 0x42ADB44Cu, kHeaderLabel = 0x2AC7D02Du;
const uint32_t kLayerObjects[3] = {0xD999B6E7u, 0xCF6F0439u, 0xABA93D3Fu};
const uint32_t kOccupiedWholeCar = 0x80C151D5u, kOccupiedLayer = 0x06D7902Cu;
const uint32_t kReplaceLabel = 0x548B4385u, kRemoveLabel = 0x7758F62Du;
const uint32_t kBackNo = 0x1FAB5998u;
const uint32_t kPackageMessage = 0x9E99u;
// Both ends are inclusive, so loops over the layers run with <= and cover four slots.
const int kFirstLayer = CARSLOT_VINYL_LAYER0, kLastLayer = CARSLOT_VINYL_LAYER0 + 3;

// A layer item: its act is the screen's.
class VinylLayerItem : public IconOption
{
  public:
    VinylLayerItem(ChooseVinylLayerScreen *screen, int layer, uint32_t icon, uint32_t label)
        : IconOption(icon, label, 0, layer), Screen(screen)
    {
        ActAtOnce = 1;
    }
    void Act(const char *, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        // Value holds the layer's slot number, not its position in the scroller; other messages
        // are ignored.
        if (message == FE_MESSAGE_BUTTON_PRESSED)
            Screen->ChooseLayer(Value);
    }
    ChooseVinylLayerScreen *Screen;
};

// The label of a vinyl's group (its kit number); the layer's own label without one.
uint32_t GroupLabel(const CarPart *vinyl, int layer)
{
    // A missing vinyl and a group without an icon both give 0 and so end at the default label. For
    // the third layer that is VINYL_LAYER_LABEL_DEFAULT + 2.
    const uint32_t label = vinyl != nullptr ? GetVinylGroupIcon(vinyl->GetKitNumber()) : 0;
    return label != 0 ? label : VINYL_LAYER_LABEL_DEFAULT + (uint32_t)(layer - kFirstLayer);
}

// The text of a layer's item.
uint32_t LayerLabel(int layer)
{
    // This has to be tested before the single layers, because a whole-car vinyl gives every item
    // the same text whatever its own slot holds.
    if (ChooseVinylLayerScreen::IsWholeCarShown())
        return VINYL_LAYER_LABEL_WHOLE_CAR;
    const ShopSession &session = TheShopSession;
    // The cart can hold an entry for the layer with a null part, which stands for a removal. The
    // layer then gets its default label even if the owned car still has a vinyl there.
    if (session.CartHasLayer(layer, true))
    {
        const CarPart *vinyl = session.CartGetLayerPart(layer);
        return vinyl != nullptr ? GroupLabel(vinyl, layer) : VINYL_LAYER_LABEL_DEFAULT + (uint32_t)(layer - kFirstLayer);
    }
    const CarPart *owned = session.ownedRide.GetPart(layer);
    // A whole-car vinyl that is owned but no longer shown must not name this layer, so it falls
    // through to the default label.
    if (owned != nullptr && !IsFullVinyl(owned))
        return GroupLabel(owned, layer);
    return VINYL_LAYER_LABEL_DEFAULT + (uint32_t)(layer - kFirstLayer);
}

bool OwnedHasWholeCar()
{
    for (int layer = kFirstLayer; layer <= kLastLayer; layer++)
        if (IsFullVinyl(TheShopSession.ownedRide.GetPart(layer)))
            return true;
    return false;
}

// A layer's cart entries for a swap: the layer and its colours as the cart holds them, or, for a
// layer the cart leaves alone, as the owned car has them (an empty layer as a removal).
struct LayerEntry
{
    // Either the layer's own slot or one of its colour slots; SwapLayers tells them apart by
    // comparing with the layer.
    int Slot;
    // Null means that the slot is to be emptied.
    const CarPart *Part;
};

// Fills out and returns the number of entries, at least one and at most five: the layer itself and
// its four colours. The caller's array must have room for five.
int CollectLayer(int layer, LayerEntry *out)
{
    const ShopSession &session = TheShopSession;
    int n = 0;
    for (const bNode *node = session.pendingList.GetHead(); node != session.pendingList.EndOfList(); node = node->GetNext())
    {
        const SelectablePart *entry = (const SelectablePart *)node;
        if ((entry->Slot == layer || IsColourSlotOfLayer(layer, entry->Slot)) && n < 5)
            out[n++] = {entry->Slot, entry->Part};
    }
    // One cart entry is enough to make the cart's version count as the whole layer; the owned
    // car's parts are not mixed in.
    if (n > 0)
        return n;
    // The layer's entry is written even when its part is null, so that swapping with an empty
    // layer clears the other one. Colours are added just where the owned car has them.
    out[n++] = {layer, session.ownedRide.GetPart(layer)};
    for (int colour = 1; colour <= 4; colour++)
    {
        const int slot = GetVinylColourSlot(layer, colour);
        if (const CarPart *part = session.ownedRide.GetPart(slot))
            out[n++] = {slot, part};
    }
    return n;
}

// The cart takes layer a's vinyl and colours onto layer b and b's onto a; the preview follows.
void SwapLayers(int a, int b)
{
    ShopSession &session = TheShopSession;
    LayerEntry fromA[5], fromB[5];
    // Both layers are copied out before either is removed, since CollectLayer reads the same cart
    // list that the removals change.
    const int na = CollectLayer(a, fromA);
    const int nb = CollectLayer(b, fromB);
    session.CartRemoveLayer(a);
    session.CartRemoveLayer(b);
    // The layer's own entry takes the target slot directly, while a colour entry is mapped to the
    // matching colour slot of the target layer.
    for (int i = 0; i < na; i++)
        session.CartAppend(fromA[i].Slot == a ? b : MoveColourSlotToLayer(fromA[i].Slot, b), fromA[i].Part);
    for (int i = 0; i < nb; i++)
        session.CartAppend(fromB[i].Slot == b ? a : MoveColourSlotToLayer(fromB[i].Slot, a), fromB[i].Part);
    session.RebuildPreview();
}

} // namespace

MenuScreen *CreateChooseVinylLayerScreen(const FEScreenCreateData *data)
{
    return new ("ChooseVinylLayerScreen") ChooseVinylLayerScreen(data);
}

bool ChooseVinylLayerScreen::IsWholeCarShown()
{
    if (TheShopSession.CartHasFullVinyl())
        return true;
    // An owned whole-car vinyl counts here just while the preview has one too. Once the preview
    // has lost it this turns false, but IsWholeCarInvolved stays true and keeps moves and
    // recolouring locked.
    return OwnedHasWholeCar() && PreviewHasFullVinyl();
}

bool ChooseVinylLayerScreen::IsWholeCarInvolved()
{
    return TheShopSession.CartHasFullVinyl() || OwnedHasWholeCar();
}

const CarPart *ChooseVinylLayerScreen::GetLayerVinyl(int layer)
{
    const CarPart *vinyl = TheShopSession.CartGetLayerPart(layer);
    return vinyl != nullptr ? vinyl : TheShopSession.ownedRide.GetPart(layer);
}

ChooseVinylLayerScreen::ChooseVinylLayerScreen(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    FEngSetStringLabel(PackageName, kHeaderText, kHeaderLabel);
    if (gCustomizationLinks.SetGarageCameraView != nullptr)
        gCustomizationLinks.SetGarageCameraView(0, 0, 0, 1);
    gCustomizationLinks.GarageAnimateCarPart(0, false, 1.0f);
    for (uint32_t object : kLayerObjects)
        FEngHide(PackageName, object);
    Setup();
    // The remembered position counts from 1 and can be restored only after Setup has added the
    // items. The 0 stored on leaving backwards fails the range test, so the scroller keeps its own
    // starting item.
    const int stored = FEScreenGetValue(PackageName);
    if (stored >= 1 && stored <= Scroller.Count())
        Scroller.SetCurrent(Scroller.ItemAt(stored));
    UpdateHeaderTexts();
}

int ChooseVinylLayerScreen::GetCurrentLayer() const
{
    const IconOption *current = Scroller.GetCurrent();
    // With no current item the first layer stands in, so callers get a valid layer slot in either
    // case.
    return current != nullptr ? current->Value : kFirstLayer;
}

void ChooseVinylLayerScreen::Setup()
{
    for (int layer = kFirstLayer; layer <= kLastLayer; layer++)
    {
        const uint32_t label = LayerLabel(layer);
        // One hash serves as both icon and label.
        AddOption(new ("VinylLayerItem") VinylLayerItem(this, layer, label, label));
    }
}

void ChooseVinylLayerScreen::UpdateHeaderTexts()
{
    IconScrollerMenu::UpdateHeaderTexts();
    const int layer = GetCurrentLayer();
    const bool locked = IsWholeCarInvolved();
    const CarPart *vinyl = GetLayerVinyl(layer);
    // Recolouring and moving need a vinyl on the layer and no whole-car vinyl in the cart or on
    // the owned car; the layer objects are shown under the same condition.
    const bool open = vinyl != nullptr && !locked;
    uint32_t mask = Data.HelpBarMask;
    // The recolour button is added to the screen's usual help bar just for a vinyl with the REMAP
    // attribute, the same test that Recolour makes before it acts.
    if (open && vinyl->HasAttribute(bStringHash("REMAP")))
        mask |= VINYL_LAYER_HELP_RECOLOUR;
    gFEScreenLinks.ShowNavigationButtons(PackageName, mask);
    for (uint32_t object : kLayerObjects)
    {
        if (open)
            FEngShow(PackageName, object);
        else
            FEngHide(PackageName, object);
    }
}

// Stores the cause and starts the script; no navigation happens here. FE_MESSAGE_EXIT_COMPLETE
// later reads the cause to choose between forward and back.
void ChooseVinylLayerScreen::StartForward(uint32_t cause)
{
    ExitCause = cause;
    FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "FORWARD", true);
}

void ChooseVinylLayerScreen::ChooseLayer(int layer)
{
    ShopSession &session = TheShopSession;
    // Set before the question is asked, because RemoveLayer reads it when the answer arrives.
    session.paintLayer = layer;
    const CarPart *owned = session.ownedRide.GetPart(layer);
    const bool cartRemovesOwned = session.CartHasLayer(layer, true) && session.CartGetLayerPart(layer) == nullptr;
    // An owned vinyl with no cart entry is occupied, an owned vinyl with a removal in the cart is
    // free, and an empty layer with a vinyl in the cart is occupied.
    const bool occupied = (owned != nullptr && !cartRemovesOwned) || session.CartGetLayerPart(layer) != nullptr;
    if (IsWholeCarShown() || occupied)
    {
        const uint32_t labels[2] = {kReplaceLabel, kRemoveLabel};
        // Messages pair with labels by index. NotificationMessage handles both, and also kBackNo,
        // which just ends the dimming.
        const uint32_t messages[2] = {VINYL_LAYER_MESSAGE_REPLACE, VINYL_LAYER_MESSAGE_REMOVE};
        ShowShopDialog(PackageName, "", 2, labels, messages, kBackNo, false,
                       IsWholeCarShown() ? kOccupiedWholeCar : kOccupiedLayer);
        FEngQueuePackageMessage(kPackageMessage, PackageName, 0);
        StartDim();
        return;
    }
    StartForward(FE_MESSAGE_BUTTON_PRESSED);
}

void ChooseVinylLayerScreen::RemoveLayer()
{
    // Read before the removal, which changes the session data this answer depends on.
    const bool wholeCar = IsWholeCarInvolved();
    TheShopSession.RemoveVinylLayer(TheShopSession.paintLayer);
    if (wholeCar)
    {
        // Scroller positions start at 1. Removing a whole-car vinyl affects every layer, so each
        // item gets its numbered icon back, such as VINYL_LAYER_2 for the second.
        for (int i = 1; i <= Scroller.Count(); i++)
        {
            IconOption *item = Scroller.ItemAt(i);
            item->IconHash = FEHashFormat("VINYL_LAYER_%d", i);
            SetOptionTexture(item);
        }
    }
    else if (IconOption *item = Scroller.GetCurrent())
    {
        item->IconHash = VINYL_LAYER_LABEL_DEFAULT + (uint32_t)(Scroller.GetCurrentIndex() - 1);
        SetOptionTexture(item);
    }
    StopDim();
    UpdateHeaderTexts();
}

void ChooseVinylLayerScreen::Recolour()
{
    const int layer = GetCurrentLayer();
    const CarPart *vinyl = GetLayerVinyl(layer);
    // Repeats the help bar's conditions, since the message can arrive while the button is not on
    // offer.
    if (vinyl == nullptr || IsWholeCarInvolved() || !vinyl->HasAttribute(bStringHash("REMAP")))
        return;
    StartForward(VINYL_LAYER_MESSAGE_RECOLOUR);
    ShopSession &session = TheShopSession;
    // The session carries the vinyl and its layer over to the screen that follows.
    session.paintPart = vinyl;
    session.paintLayer = layer;
    session.vinylFromBrowser = 1;
    session.paintMode = PAINT_MODE_VINYL_LAYERS;
}

// Moves the current layer's vinyl one layer down (-1) or up (+1).
void ChooseVinylLayerScreen::MoveLayer(int direction)
{
    const int layer = GetCurrentLayer();
    const int target = layer + direction;
    // Moves stop at the ends and do not wrap: the last layer with +1 is refused.
    if (IsWholeCarInvolved() || target < kFirstLayer || target > kLastLayer)
        return;
    // A layer with neither an owned vinyl nor a cart entry has nothing to move.
    if (TheShopSession.ownedRide.GetPart(layer) == nullptr && !TheShopSession.CartHasLayer(layer, true))
        return;
    SwapLayers(layer, target);
    // The labels are fixed when the items are made, so the list is rebuilt after the swap.
    Scroller.RemoveAll();
    Setup();
    // Turns the slot into a position counted from 1. Moving the second layer up selects item 2
    // again and then steps to item 3, so the selection follows the vinyl.
    const int stored = Scroller.IndexOf(Scroller.ItemAt(layer - kFirstLayer + 1));
    Scroller.SetCurrent(Scroller.ItemAt(stored));
    if (direction < 0)
        Scroller.StepPrevious();
    else
        Scroller.StepNext();
    // Remembered so that the constructor can select this item when the screen is next built.
    FEScreenSetValue(PackageName, Scroller.GetCurrentIndex());
    UpdateHeaderTexts();
}

void ChooseVinylLayerScreen::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // The items act at once; the screen's own exit carries the cause it started with.
    if (message != FE_MESSAGE_EXIT_COMPLETE && message != FE_MESSAGE_PAD_BACK)
        IconScrollerMenu::NotificationMessage(message, object, one, package);
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        TheCareerNotifier.HandleEvent(14);
        break;
    case kBackNo:
        StopDim();
        break;
    case VINYL_LAYER_MESSAGE_REPLACE:
    case VINYL_LAYER_MESSAGE_CHOSEN:
        // These answers go forward at once, without the exit script and without touching
        // ExitCause.
        CustomizationScreenManager::Get()->GoForward();
        break;
    case FE_MESSAGE_PAD_BACK:
        // A back press during a running exit is ignored, so it cannot overwrite the cause already
        // stored.
        if (!IsShopForwardRunning(PackageName))
            StartForward(FE_MESSAGE_PAD_BACK);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        if (ExitCause == FE_MESSAGE_BUTTON_PRESSED || ExitCause == VINYL_LAYER_MESSAGE_RECOLOUR)
            CustomizationScreenManager::Get()->GoForward();
        else if (ExitCause == FE_MESSAGE_PAD_BACK)
        {
            // Leaving backwards forgets the remembered position; going forward keeps it.
            FEScreenSetValue(PackageName, 0);
            CustomizationScreenManager::Get()->GoBack();
        }
        // Cleared so that a further completion message does not navigate again.
        ExitCause = 0;
        break;
    case VINYL_LAYER_MESSAGE_REMOVE:
        RemoveLayer();
        break;
    case VINYL_LAYER_MESSAGE_RECOLOUR:
        Recolour();
        break;
    case FE_PAD_LTRIGGER:
        MoveLayer(-1);
        break;
    case FE_PAD_RTRIGGER:
        MoveLayer(1);
        break;
    case FE_MESSAGE_MOUSE_NEWS:
        // Clicks on the second and third layer objects do the same as the left and right triggers.
        if (FEngIsMouseClickOver(FEngFindObject(PackageName, kLayerObjects[1])))
            MoveLayer(-1);
        else if (FEngIsMouseClickOver(FEngFindObject(PackageName, kLayerObjects[2])))
            MoveLayer(1);
        break;
    default:
        break;
    }
}
