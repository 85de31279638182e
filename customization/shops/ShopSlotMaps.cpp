/*
 * Maps car slots to decal zones, vinyl colour slots, paint kinds, camera views and text keys,
 * mostly by arithmetic on contiguous slot ranges. The mappings therefore depend on the order of
 * the slot constants: four colour slots per vinyl layer and eight texture slots per decal zone.
 * The functions change no shared state; the race-mode mask alone reads the front-end database and
 * the current shop session.
 */
#include "customization/shops/ShopSlotMaps.h"

#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "customization/shops/CustomizationContext.h"
#include "feng/FEDatabase.h"

int GetDecalZoneForTextureSlot(int slot)
{
    if (slot < CARSLOT_DECAL_HOOD_TEX0 || slot > CARSLOT_DECAL_TEX_LAST)
        return CARSLOT_MISC;
    // Eight texture slots in a row belong to one zone, so the integer division drops the place
    // within the zone: slot 110 is 13 past 97, 13 / 8 is 1, and the zone is 53.
    return CARSLOT_DECAL_HOOD + (slot - CARSLOT_DECAL_HOOD_TEX0) / 8;
}

bool IsVinylColourSlot(int slot)
{
    return slot >= CARSLOT_VINYL_COLOUR0_0 && slot <= CARSLOT_VINYL_COLOUR3_3;
}

bool IsDecalZoneSlot(int slot)
{
    return slot >= CARSLOT_DECAL_HOOD && slot <= CARSLOT_WIDEBODY_DECAL_RIGHT_QUARTER;
}

bool IsColourSlotOfLayer(int layer, int slot)
{
    if (layer < CARSLOT_VINYL_LAYER0 || layer > CARSLOT_VINYL_LAYER3)
        return false;
    // Layer 66 is two past layer 64, so its block starts at 77 + 8 = 85 and ends at 88.
    const int first = CARSLOT_VINYL_COLOUR0_0 + 4 * (layer - CARSLOT_VINYL_LAYER0);
    return slot >= first && slot < first + 4;
}

int GetVinylColourSlot(int layer, int colour)
{
    if (layer < CARSLOT_VINYL_LAYER0 || layer > CARSLOT_VINYL_LAYER3 || colour < 1 || colour > 4)
        return CARSLOT_MISC;
    // Colours count from 1, hence the subtraction: colour 2 of layer 67 is 77 + 12 + 1 = 90.
    return CARSLOT_VINYL_COLOUR0_0 + 4 * (layer - CARSLOT_VINYL_LAYER0) + (colour - 1);
}

int MoveColourSlotToLayer(int colourSlot, int layer)
{
    // The remainder keeps the colour's place in its block: slot 82 is 5 past 77, 5 % 4 + 1 is
    // colour 2, and on layer 67 that gives slot 90.
    if (IsVinylColourSlot(colourSlot) && layer >= CARSLOT_VINYL_LAYER0 && layer <= CARSLOT_VINYL_LAYER3)
        return GetVinylColourSlot(layer, (colourSlot - CARSLOT_VINYL_COLOUR0_0) % 4 + 1);
    // A layer counted from 0 also lands here: colour slot 78 with layer 2 gives 86, the same slot
    // that layer 66 gives above. The range test stops a sum outside the slots from being used as
    // an index.
    const int moved = colourSlot + 4 * layer;
    return moved >= 0 && moved < CAR_SLOT_COUNT ? moved : CARSLOT_MISC;
}

int GetWidebodyDecalZone(int zone)
{
    // The two runs of zones have the same order, so one offset of 4 serves them all: 56 becomes
    // 60.
    if (zone >= CARSLOT_DECAL_LEFT_DOOR && zone <= CARSLOT_DECAL_RIGHT_QUARTER)
        return zone + (CARSLOT_WIDEBODY_DECAL_LEFT_DOOR - CARSLOT_DECAL_LEFT_DOOR);
    return zone;
}

uint32_t GetPaintKindForSlot(int slot)
{
    switch (slot)
    {
    case CARSLOT_BASE_PAINT:
    case CARSLOT_PAINT_SPOILER:
    case CARSLOT_PAINT_ROOF:
    case CARSLOT_PAINT_MIRROR:
        return bStringHash("GLOSS");
    case CARSLOT_PAINT_ENGINE:
        return bStringHash("HOSE");
    case CARSLOT_PAINT_BRAKE:
        return 0xD6640DFFu;
    case CARSLOT_PAINT_EXHAUST:
        return bStringHash("MUFFLER");
    case CARSLOT_PAINT_RIM:
    case CARSLOT_PAINT_SPINNER:
        return bStringHash("RIM");
    default:
        return IsVinylColourSlot(slot) ? bStringHash("VINYL") : 0;
    }
}

// The garage camera (and animation) of the slots that have one of their own.
static uint32_t GetSlotView(int slot, uint32_t layerView, uint32_t otherView)
{
    switch (slot)
    {
    case CARSLOT_WIDE_BODY:
        return 2489228229u;
    case CARSLOT_HOOD:
        return 42954898u;
    case CARSLOT_SPOILER:
        return 3137556134u;
    case CARSLOT_FRONT_WHEEL:
        return 43307683u;
    default:
        return slot >= CARSLOT_VINYL_LAYER0 && slot <= CARSLOT_VINYL_LAYER3 ? layerView : otherView;
    }
}

uint32_t GetPartCameraView(int slot)
{
    return GetSlotView(slot, 456822227u, 1959693323u);
}

uint32_t GetPartAnimView(int slot)
{
    // A slot with no view of its own answers 0 here, where the camera lookup falls back to a
    // general view.
    return GetSlotView(slot, 3604026852u, 0);
}

// The language and texture keys of the category items and vinyl groups are those of the data:
// "CUSTOMIZE_CATEGORY_%d", "CUSTOMIZE_CATEGORY_ICON_%d" and "VINYL_GROUP_ICON_%d".
uint32_t GetCategoryLabel(int item)
{
    return item >= 0 && item < 9 ? FEHashFormat("CUSTOMIZE_CATEGORY_%d", item) : 0;
}

uint32_t GetCategoryIcon(int item)
{
    return item >= 0 && item < 9 ? FEHashFormat("CUSTOMIZE_CATEGORY_ICON_%d", item) : 0;
}

uint32_t GetVinylGroupIcon(int group)
{
    return group >= 0 && group < 28 ? FEHashFormat("VINYL_GROUP_ICON_%d", group) : 0;
}

bool IsFullVinyl(const CarPart *part)
{
    // Hashed once, on the first call. A null part, such as an empty layer of a ride, is simply not
    // a full vinyl.
    static const uint32_t numColours = bStringHash("NUMCOLOURS");
    return part != nullptr && part->GetAttribute(numColours, 0) == 64;
}

int GetRaceModeMask()
{
    if (TheFEDatabase.IsCareerMode())
        return TheShopSession.entryKind == CUSTOMIZE_ORIGIN_CAREER_HOME ? 2 : 6;
    if (TheFEDatabase.GameMode == GAME_MODE_ONLINE)
    {
        static const int masks[6] = {32, 64, 8, 16, 256, 128};
        const int kind = TheFEDatabase.GetRaceType();
        // 504 is the sum of the six masks in the table, so an unlisted race type matches any of
        // them.
        return kind >= 0 && kind < 6 ? masks[kind] : 504;
    }
    return 1;
}
