/*
 * Answers questions about decal zones from the shared TheShopSession, which it only reads: the
 * cart in pendingList and the committed ride in ownedRide. An option value becomes a zone and
 * layout index, the zone is swapped for its wide-body counterpart where needed, and the cart, ride
 * or part database is searched with the result. The list functions at the end collect the parts of
 * one texture slot into nodes that Clear releases.
 */
#include "customization/paint/DecalZones.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/ShopSlotMaps.h"
#include "customization/paint/DecalPartList.h"

#include <new>

enum : uint32_t
{
    ATTRIB_DECAL_KIND = 0xEBB03E66u,
};

// The attribute names of the decal parts, hashed before main.
static const uint32_t sNumDecalsKey = bStringHash("NUM_DECALS");
static const uint32_t sDecalNameKey = bStringHash("NAME");

static int NumDecals(const CarPart *part)
{
    return part != nullptr ? (int)part->GetAttribute(sNumDecalsKey, 0) : 0;
}

static bool IsZone(int zone)
{
    return zone >= CARSLOT_DECAL_HOOD && zone <= CARSLOT_WIDEBODY_DECAL_RIGHT_QUARTER;
}

void GetDecalLayoutChoice(uint32_t optionValue, int *zone, int *index)
{
    // Indexed by the distance from DECAL_LAYOUT_CHOICE_FIRST, so the rows must keep the order of
    // the option values: 0x20009 is three past 0x20006 and gives zone 58, index 2.
    static const struct
    {
        int Zone;
        int Index;
    } choices[6] = {{57, 1}, {57, 2}, {58, 1}, {58, 2}, {CARSLOT_DECAL_HOOD, 1}, {CARSLOT_DECAL_HOOD, 2}};
    // Other values get a zone that IsZone rejects, so passing the pair on yields no layout and a
    // count of 0.
    if (optionValue < DECAL_LAYOUT_CHOICE_FIRST || optionValue > DECAL_LAYOUT_CHOICE_LAST)
    {
        *zone = CARSLOT_MISC;
        *index = 0;
        return;
    }
    *zone = choices[optionValue - DECAL_LAYOUT_CHOICE_FIRST].Zone;
    *index = choices[optionValue - DECAL_LAYOUT_CHOICE_FIRST].Index;
}

bool IsWidebodyCar()
{
    // Only the committed ride is asked, so a wide body still in the cart does not move the zones
    // yet.
    const CarPart *body = TheShopSession.ownedRide.GetPart(CARSLOT_WIDE_BODY);
    return body != nullptr && body->GetUpgradeLevel() >= 1;
}

static int MapZone(int zone)
{
    return IsWidebodyCar() ? GetWidebodyDecalZone(zone) : zone;
}

// The part of the cart's first entry with a part for the slot; null when none.
static const CarPart *CartPartOfSlot(int slot)
{
    const bList &cart = TheShopSession.pendingList;
    for (const bNode *node = cart.GetHead(); node != cart.EndOfList(); node = node->GetNext())
    {
        const SelectablePart *entry = (const SelectablePart *)node;
        // Entries without a part are passed over, so a later entry for the same slot can still
        // supply one.
        if (entry->Slot == slot && entry->Part != nullptr)
            return entry->Part;
    }
    return nullptr;
}

int GetZoneDecalCount(int zone)
{
    if (!IsZone(zone))
        return 0;
    zone = MapZone(zone);
    const CarPart *chosen = CartPartOfSlot(zone);
    // A cart part decides the count even if it takes 0 decals; the committed part is read only
    // when the cart has none.
    if (chosen != nullptr)
        return NumDecals(chosen);
    return NumDecals(TheShopSession.ownedRide.GetPart(zone));
}

const CarPart *FindDecalLayout(int zone, int index)
{
    if (!IsZone(zone) || index < 1)
        return nullptr;
    zone = MapZone(zone);
    const int carType = TheShopSession.ownedRide.GetCarType();
    if (carType < 0)
        return nullptr;
    const int partType = GetPartTypeForSlot(zone);
    int n = 0;
    for (const CarPart *part = TheCarPartDatabase.FindPart(carType, zone, 0, nullptr, -1); part != nullptr;
         part = TheCarPartDatabase.FindNextPart(part, carType, zone, 0, -1))
    {
        // The index counts only parts of the slot's own part type: if the search yields a match,
        // another type and a match, index 2 returns the third part.
        if (part->GetPartType() == partType && ++n == index)
            return part;
    }
    return nullptr;
}

bool IsDecalLayoutChangedFor(uint32_t optionValue)
{
    int zone, index;
    GetDecalLayoutChoice(optionValue, &zone, &index);
    const CarPart *layout = FindDecalLayout(zone, index);
    // Counts are compared, not parts, so switching between two layouts with equally many decals is
    // no change.
    if (layout != nullptr)
        return NumDecals(layout) != GetZoneDecalCount(zone);
    return GetZoneDecalCount(zone) != 0;
}

bool AnyDecalInZoneFor(uint32_t optionValue)
{
    if (optionValue < DECAL_LAYOUT_CHOICE_FIRST || optionValue > DECAL_LAYOUT_CHOICE_LAST)
        return false;
    int zone, index;
    GetDecalLayoutChoice(optionValue, &zone, &index);
    const int first = zone == 58 ? 145 : (zone == CARSLOT_DECAL_HOOD ? CARSLOT_DECAL_HOOD_TEX0 : 137);
    const int a = NumDecals(FindDecalLayout(zone, 1));
    const int b = NumDecals(FindDecalLayout(zone, 2));
    // The larger layout sets how many slots are searched: with 2 and 6 decals in zone 57, slots
    // 137 to 142. If both layouts are missing, n is 0 and the loop does not run.
    const int n = a > b ? a : b;
    const RideInfo &committed = TheShopSession.ownedRide;
    const bList &cart = TheShopSession.pendingList;
    for (int slot = first; slot < first + n && slot <= CARSLOT_DECAL_TEX_LAST; slot++)
    {
        bool inCart = false;
        for (const bNode *node = cart.GetHead(); node != cart.EndOfList(); node = node->GetNext())
        {
            const SelectablePart *entry = (const SelectablePart *)node;
            if (entry->Slot != slot)
                continue;
            inCart = true;
            // Only the slot's first cart entry is examined, and one without a part does not hide a
            // committed part.
            if (entry->Part != nullptr || committed.GetPart(slot) != nullptr)
                return true;
            break;
        }
        if (!inCart && committed.GetPart(slot) != nullptr)
            return true;
    }
    return false;
}

bool DecalPartList::Append(const CarPart *part)
{
    void *memory = bMallocTagged(sizeof(DecalPartNode), "DecalPartNode", __LINE__, 0);
    if (memory == nullptr)
        return false;
    // The node is constructed inside pool memory, which is why Clear uses bFree and not delete. It
    // only points to the part, so clearing a list leaves the parts alone.
    DecalPartNode *node = new (memory) DecalPartNode;
    node->Part = part;
    node->Slot = 0;
    Nodes.AddTail(node);
    return true;
}

const CarPart *DecalPartList::GetPart(int index) const
{
    int n = 0;
    for (const bNode *node = Nodes.GetHead(); node != Nodes.EndOfList(); node = node->GetNext())
    {
        if (n++ == index)
            return ((const DecalPartNode *)node)->Part;
    }
    return nullptr;
}

void DecalPartList::Clear()
{
    while (!Nodes.IsEmpty())
        bFree(Nodes.RemoveHead());
}

int BuildDecalPartList(int textureSlot, DecalPartList *list, bool sameName)
{
    if (list == nullptr || textureSlot < CARSLOT_DECAL_HOOD_TEX0 || textureSlot > CARSLOT_DECAL_TEX_LAST)
        return 0;
    const int carType = TheShopSession.ownedRide.GetCarType();
    if (carType < 0)
        return 0;
    int added = 0;
    for (const CarPart *part = TheCarPartDatabase.FindPart(carType, textureSlot, 0, nullptr, -1); part != nullptr;
         part = TheCarPartDatabase.FindNextPart(part, carType, textureSlot, 0, -1))
    {
        // Two reads that both give 0 also compare equal, putting the part in the same-name group.
        const bool same = part->GetAttribute(sDecalNameKey, 0) == part->GetAttribute(ATTRIB_DECAL_KIND, 0);
        // The list is not emptied first, so the returned count covers this call's successful
        // appends and may be less than the list's length.
        if (same == sameName && list->Append(part))
            added++;
    }
    return added;
}
