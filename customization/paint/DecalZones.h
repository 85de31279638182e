#pragma once
// Decal zones and vinyl layers in the shops: how many decals a zone's layout takes (the cart's
// choice first, then the committed ride's), the layouts a car type offers for a zone, whether the
// decal screen's chosen layout changes the zone, whether a zone holds any decal, and the decal
// parts of a texture slot.
#include <cstdint>

struct CarPart;

enum : uint32_t
{
    DECAL_LAYOUT_CHOICE_FIRST = 0x20006u,
    DECAL_LAYOUT_CHOICE_LAST = 0x2000Bu,
};

// The zone and layout index (1 or 2) a decal screen option value names; zone 169 and index 0
// for any other value.
void GetDecalLayoutChoice(uint32_t optionValue, int *zone, int *index);
// Whether the committed ride carries a wide body (slot 6 at level 1 or more).
bool IsWidebodyCar();

// The NUM_DECALS of the zone's layout (zones 52..62; doors and quarters of a wide body are read
// in their wide-body zones); 0 when neither the cart nor the committed ride has one.
int GetZoneDecalCount(int zone);
// The index-th (1-based) layout of the current car's type for the zone; null when it has fewer.
const CarPart *FindDecalLayout(int zone, int index);
// Whether the layout a decal screen option value chooses takes another number of decals than the
// zone has.
bool IsDecalLayoutChangedFor(uint32_t optionValue);
// Whether the zone an option value names holds a decal in any texture slot its layouts use.
bool AnyDecalInZoneFor(uint32_t optionValue);

// A node of a decal part list (16 bytes on the original): the part and a slot word of 0.
struct DecalPartNode;
struct DecalPartList;
// Appends the decal parts of a texture slot 97..152 (database order): with the same-name flag
// those whose NAME attribute equals their kind attribute, else the others. Returns how many.
int BuildDecalPartList(int textureSlot, DecalPartList *list, bool sameName);

