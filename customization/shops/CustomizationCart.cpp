// The cart of the customisation context: parts chosen but not bought, one SelectablePart entry
// per choice, in the order chosen.
#include "customization/shops/CustomizationContext.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/garage/GarageLinks.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/ShopPartQuestions.h"
#include "customization/shops/ShopSlotMaps.h"

// The entry is raw heap memory and no constructor runs, so its links, part and slot are all set by
// hand here. It links to itself until a list takes it. Callers must test for null, which comes
// back when the heap refuses.
SelectablePart *SelectablePart::Create(int slot, const CarPart *part)
{
    SelectablePart *entry = (SelectablePart *)bMallocTagged(sizeof(SelectablePart), "SelectablePart", __LINE__, 0);
    if (entry == nullptr)
        return nullptr;
    entry->Next = entry->Prev = entry;
    entry->Part = part;
    entry->Slot = slot;
    return entry;
}

// Only gives the memory back. The entry must be out of its list first, or its neighbours would
// keep pointing at freed memory.
void SelectablePart::Destroy(SelectablePart *entry)
{
    bFree(entry);
}

// The step reads the entry's next link after the body has run, so a body must not free or unlink
// the entry it stands on. Loops that do so save the next link first, as RemoveEntries does.
#define FOR_EACH_ENTRY(list, entry)                                                                              \
    for (SelectablePart *entry = (SelectablePart *)(list).GetHead(); entry != (SelectablePart *)(list).EndOfList(); \
         entry = (SelectablePart *)entry->GetNext())

static bool IsLayerSlot(int slot)
{
    return slot >= CARSLOT_VINYL_LAYER0 && slot <= CARSLOT_VINYL_LAYER3;
}

static bool IsDecalTextureSlot(int slot)
{
    return slot >= CARSLOT_DECAL_HOOD_TEX0 && slot <= CARSLOT_DECAL_TEX_LAST;
}

// Removes every entry for which remove(entry) holds.
template <typename Remove> static void RemoveEntries(bList &cart, Remove remove)
{
    SelectablePart *entry = (SelectablePart *)cart.GetHead();
    while (entry != (SelectablePart *)cart.EndOfList())
    {
        // Saved before the test because the entry may be freed below. The test itself runs while
        // the entry is still linked, so it may walk the same cart, as the one in CartPrune does.
        SelectablePart *next = (SelectablePart *)entry->GetNext();
        if (remove(entry))
        {
            entry->Remove();
            SelectablePart::Destroy(entry);
        }
        entry = next;
    }
}

// Does not look for an earlier entry of the slot: callers such as CartSetPart and
// AddCartVinylColour remove that first to keep one entry per slot. A null part is a valid choice
// and records that the slot is to be emptied.
SelectablePart *ShopSession::CartAppend(int slot, const CarPart *part)
{
    if (slot < 0 || slot >= CAR_SLOT_COUNT)
        return nullptr;
    SelectablePart *entry = SelectablePart::Create(slot, part);
    if (entry != nullptr)
        pendingList.AddTail(entry);
    return entry;
}

void ShopSession::ClearCart()
{
    RemoveEntries(pendingList, [](SelectablePart *) { return true; });
}

bool ShopSession::CartHasFullVinyl() const
{
    FOR_EACH_ENTRY(pendingList, entry)
    {
        if (IsLayerSlot(entry->Slot) && IsFullVinyl(entry->Part))
            return true;
    }
    return false;
}

bool ShopSession::CartHasLayer(int slot, bool countEmpty) const
{
    if (!IsLayerSlot(slot))
        return false;
    FOR_EACH_ENTRY(pendingList, entry)
    {
        // An entry with a null part is a recorded removal. It counts as an entry of the layer only
        // when countEmpty is set.
        if (entry->Slot == slot && (entry->Part != nullptr || countEmpty))
            return true;
    }
    return false;
}

const CarPart *ShopSession::CartGetLayerPart(int slot) const
{
    if (!IsLayerSlot(slot))
        return nullptr;
    // A whole-car vinyl stands for all four layers, so while the cart holds one, the first layer
    // entry answers for whichever layer is asked: with it in slot 64, asking for 66 returns it
    // too. A null result can mean no entry or a removal entry; CartHasLayer with countEmpty tells
    // them apart.
    const bool full = CartHasFullVinyl();
    FOR_EACH_ENTRY(pendingList, entry)
    {
        if (full ? IsLayerSlot(entry->Slot) : entry->Slot == slot)
            return entry->Part;
    }
    return nullptr;
}

int ShopSession::CartTotal() const
{
    int price = 0;
    FOR_EACH_ENTRY(pendingList, entry)
    {
        // Removal entries cost nothing, and entries of decal zones are left out of the sum.
        if (entry->Part != nullptr && !IsDecalZoneSlot(entry->Slot))
            price += gGarageLinks.GetPartUnlockValue(entry->Slot, entry->Part);
    }
    return price;
}

bool ShopSession::CartHasDecal(int slot, const CarPart *part) const
{
    if (!IsDecalTextureSlot(slot))
        return false;
    FOR_EACH_ENTRY(pendingList, entry)
    {
        // A null part works as a wildcard: any entry of the slot matches, including one that
        // records a removal.
        if (entry->Slot == slot && (part == nullptr || entry->Part == part))
            return true;
    }
    return false;
}

void ShopSession::CartRemoveDecalSlot(int slot)
{
    if (!IsDecalTextureSlot(slot))
        return;
    RemoveEntries(pendingList, [slot](SelectablePart *entry) { return entry->Slot == slot; });
    // Dropping the entries alone would leave the owned decal on the car, so a null entry is
    // appended to record its removal. When the owned ride has nothing in the slot, there is
    // nothing to remove and the slot just leaves the cart.
    if (ownedRide.GetPart(slot) != nullptr)
        CartAppend(slot, nullptr);
}

void ShopSession::CartRemoveAllDecals()
{
    RemoveEntries(pendingList, [](SelectablePart *entry) {
        return IsDecalTextureSlot(entry->Slot) || IsDecalZoneSlot(entry->Slot);
    });
}

// The first texture slot of the decal zones whose unchanged entries a texture entry keeps.
static int KeepingTextureSlot(int zone)
{
    switch (zone)
    {
    case CARSLOT_DECAL_HOOD:
        return CARSLOT_DECAL_HOOD_TEX0;
    case 57:
    case 61:
        return 137;
    case 58:
    case 62:
        return 145;
    default:
        return -1;
    }
}

// Drops the decal entries that would change nothing because the owned ride already has the same
// part in that slot. A zone entry with a part is the exception: an unchanged entry of zone 57
// stays while the cart has an entry in slot 137, and leaves otherwise. Entries outside the decal
// slots are not touched.
void ShopSession::CartPrune()
{
    const bList &cart = pendingList;
    RemoveEntries(pendingList, [this, &cart](SelectablePart *entry) {
        const int slot = entry->Slot;
        if (!IsDecalTextureSlot(slot) && !IsDecalZoneSlot(slot))
            return false;
        if (entry->Part != ownedRide.GetPart(slot))
            return false;
        const int texture = KeepingTextureSlot(slot);
        if (entry->Part != nullptr && texture >= 0)
        {
            FOR_EACH_ENTRY(cart, other)
            {
                if (other->Slot == texture)
                    return false;
            }
        }
        return true;
    });
}

// Hands a layer and its colours to the caller, who then owns the entries in the list. If the cart
// has an entry for the layer, even an empty one, the entries are moved out of the cart; otherwise
// new ones are made from the owned ride and the cart stays as it is. A layer with no owned vinyl
// gives a single null entry and no colours.
void ShopSession::CollectLayerEntries(bList *list, int layer)
{
    if (!IsLayerSlot(layer))
        return;
    if (CartHasLayer(layer, true))
    {
        SelectablePart *entry = (SelectablePart *)pendingList.GetHead();
        while (entry != (SelectablePart *)pendingList.EndOfList())
        {
            // Read before the move, because AddTail relinks the entry into the other list and its
            // next link would then lead there.
            SelectablePart *next = (SelectablePart *)entry->GetNext();
            if (entry->Slot == layer || IsColourSlotOfLayer(layer, entry->Slot))
                list->AddTail(entry->Remove());
            entry = next;
        }
        return;
    }
    if (ownedRide.GetPart(layer) == nullptr)
    {
        if (SelectablePart *entry = SelectablePart::Create(layer, nullptr))
            list->AddTail(entry);
        return;
    }
    if (SelectablePart *entry = SelectablePart::Create(layer, ownedRide.GetPart(layer)))
        list->AddTail(entry);
    for (int slot = CARSLOT_VINYL_COLOUR0_0; slot <= CARSLOT_VINYL_COLOUR3_3; slot++)
    {
        if (!IsColourSlotOfLayer(layer, slot) || ownedRide.GetPart(slot) == nullptr)
            continue;
        if (SelectablePart *entry = SelectablePart::Create(slot, ownedRide.GetPart(slot)))
            list->AddTail(entry);
    }
}

// Null covers both a slot with no entry and an entry that empties the slot; the result does not
// tell which.
const CarPart *ShopSession::CartFindPart(int slot) const
{
    FOR_EACH_ENTRY(pendingList, entry)
    {
        if (entry->Slot == slot)
            return entry->Part;
    }
    return nullptr;
}

SelectablePart *ShopSession::CartSetPart(int slot, const CarPart *part)
{
    if (part == nullptr || slot < 0 || slot >= CAR_SLOT_COUNT)
        return nullptr;
    RemoveEntries(pendingList, [slot](SelectablePart *entry) { return entry->Slot == slot; });
    return CartAppend(slot, part);
}

void ShopSession::CartRemoveLayer(int layer)
{
    if (!IsLayerSlot(layer))
        return;
    RemoveEntries(pendingList, [layer](SelectablePart *entry) {
        return entry->Slot == layer || IsColourSlotOfLayer(layer, entry->Slot);
    });
}

void ShopSession::CartRemoveColourSlot(int slot)
{
    if (!IsVinylColourSlot(slot))
        return;
    RemoveEntries(pendingList, [slot](SelectablePart *entry) { return entry->Slot == slot; });
}

// The layer of the first cart entry that shows the committed vinyl of its layer and either has
// no part or no changed colour; -1 when none.
static int FindUnchangedLayer(const bList &cart, const RideInfo &committed)
{
    FOR_EACH_ENTRY(cart, entry)
    {
        const int layer = entry->Slot;
        if (!IsLayerSlot(layer) || entry->Part != GetLayerPartForDisplay(layer))
            continue;
        if (entry->Part == nullptr)
            return layer;
        bool coloursChanged = false;
        FOR_EACH_ENTRY(cart, colour)
        {
            // Only a cart entry can make a colour count as changed; a colour slot without one
            // keeps its committed colour.
            if (IsColourSlotOfLayer(layer, colour->Slot) && colour->Part != committed.GetPart(colour->Slot))
                coloursChanged = true;
        }
        if (!coloursChanged)
            return layer;
    }
    return -1;
}

void ShopSession::CartPruneLayers()
{
    // The search starts afresh after each removal because CartRemoveLayer frees entries. Each
    // round takes out at least the entry that was found, so the loop ends.
    for (int layer = FindUnchangedLayer(pendingList, ownedRide); layer >= 0; layer = FindUnchangedLayer(pendingList, ownedRide))
        CartRemoveLayer(layer);
}

static bool IsLayerOrColourSlot(int slot)
{
    return IsLayerSlot(slot) || IsVinylColourSlot(slot);
}

void ShopSession::AddCartVinyl(int layer, const CarPart *vinyl)
{
    if (!IsLayerSlot(layer) || vinyl == nullptr)
        return;
    // A whole-car vinyl does not share the cart with other layers, whether it is the new one or
    // the one already there. With a whole-car vinyl in slot 64, adding an ordinary one to 65 drops
    // the entry of 64 and leaves 65 as the only layer entry.
    if (IsFullVinyl(vinyl) || CartHasFullVinyl())
        RemoveEntries(pendingList, [](SelectablePart *entry) { return IsLayerSlot(entry->Slot); });
    else
        CartRemoveLayer(layer);
    CartAppend(layer, vinyl);
}

void ShopSession::AddCartVinylColour(int slot, const CarPart *colour)
{
    if (!IsVinylColourSlot(slot) || colour == nullptr)
        return;
    CartRemoveColourSlot(slot);
    CartAppend(slot, colour);
}

void ShopSession::RemoveCartVinylLayers()
{
    RemoveEntries(pendingList, [](SelectablePart *entry) { return IsLayerOrColourSlot(entry->Slot); });
}

void ShopSession::RemoveVinylLayer(int layer)
{
    if (!IsLayerSlot(layer))
        return;
    int ownedWholeCar = -1;
    for (int slot = CARSLOT_VINYL_LAYER0; slot <= CARSLOT_VINYL_LAYER3; slot++)
    {
        if (IsFullVinyl(ownedRide.GetPart(slot)))
            ownedWholeCar = slot;
    }
    if (ownedWholeCar >= 0 || CartHasFullVinyl())
    {
        for (int slot = CARSLOT_VINYL_LAYER0; slot <= CARSLOT_VINYL_LAYER3; slot++)
            previewRide.SetPart(slot, nullptr);
        RemoveCartVinylLayers();
        // The removal has to name the slot that really holds the owned whole-car vinyl, which may
        // differ from the layer asked for: with it owned in slot 64, a call for layer 66 records
        // (64, null). If only the cart had one, the asked layer is used, and an entry is added
        // only if that layer is owned.
        const int removed = ownedWholeCar >= 0 ? ownedWholeCar : layer;
        if (ownedRide.GetPart(removed) != nullptr)
            CartAppend(removed, nullptr);
    }
    else
    {
        previewRide.SetPart(layer, nullptr);
        CartRemoveLayer(layer);
        if (ownedRide.GetPart(layer) != nullptr)
            CartAppend(layer, nullptr);
    }
    gCustomizationLinks.SetGarageCar(&previewRide, 1, 0);
}

void ShopSession::ClearCategory(int kind)
{
    switch (kind)
    {
    case 0:
        RemoveCartVinylLayers();
        break;
    case 1:
        CartRemoveAllDecals();
        break;
    case 2:
        RemoveEntries(pendingList, [](SelectablePart *entry) {
            return entry->Slot == CARSLOT_BASE_PAINT || (entry->Slot >= 68 && entry->Slot <= 74);
        });
        break;
    default:
        break;
    }
    // The preview still shows the parts just taken out of the cart until it is rebuilt. This also
    // runs for a kind that removes nothing.
    RebuildPreview();
}
