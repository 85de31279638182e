/*
 * Translates slot numbers and part type ids into names, and each slot into the type of part it
 * takes. Two constant tables hold the data: part type rows carry their id because they are not in
 * id order, whereas a slot row is found by its position. Several slots may share a part type, so
 * the mapping runs only from slot to type. The name lookups answer null outside their range, but
 * GetPartTypeForSlot relies on its caller for the range check, as CarPartDatabase::FindPart does
 * before calling it.
 */
#include "cars/parts/CarSlots.h"

// One row of the part type table. The id is stored since the row number cannot stand in for it in
// rows 16 to 26.
struct PartTypeRow
{
    int id;
    const char *name;
};

// The part-type name table as the data stores it: rows 16..25 hold ids 17..26 and row 26 holds id 16.
static const PartTypeRow sPartTypeRows[CAR_PART_TYPE_COUNT] = {
    {0, "BASE"},
    {1, "FRONT_BUMPER"},
    {2, "REAR_BUMPER"},
    {3, "LEFT_SIDE_MIRROR"},
    {4, "RIGHT_SIDE_MIRROR"},
    {5, "BODY"},
    {6, "WIDE_BODY"},
    {7, "ROOF"},
    {8, "TOP"},
    {9, "HOOD"},
    {10, "TRUNK"},
    {11, "SKIRT"},
    {12, "SPOILER"},
    {13, "ENGINE"},
    {14, "HEADLIGHT"},
    {15, "BRAKELIGHT"},
    {17, "DOOR_LEFT"},
    {18, "DOOR_RIGHT"},
    {19, "DOOR_PANEL_LEFT"},
    {20, "DOOR_PANEL_RIGHT"},
    {21, "DOOR_SILL_LEFT"},
    {22, "DOOR_SILL_RIGHT"},
    {23, "FENDER"},
    {24, "QUARTER"},
    {25, "HOOD_UNDER"},
    {26, "TRUNK_UNDER"},
    {16, "EXHAUST"},
    {27, "BRAKE"},
    {28, "WHEEL"},
    {29, "SPINNER"},
    {30, "WING_MIRROR"},
    {31, "LICENSE_PLATE"},
    {32, "DAMAGE_FRONT"},
    {33, "DAMAGE_REAR"},
    {34, "DAMAGE_LEFT"},
    {35, "DAMAGE_RIGHT"},
    {36, "DAMAGE_TOP"},
    {37, "DECAL_HOOD"},
    {38, "DECAL_FRONT_WINDOW"},
    {39, "DECAL_REAR_WINDOW"},
    {40, "DECAL_LEFT_DOOR"},
    {41, "DECAL_RIGHT_DOOR"},
    {42, "DECAL_LEFT_QUARTER"},
    {43, "DECAL_RIGHT_QUARTER"},
    {44, "WIDEBODY_DECAL_LEFT_DOOR"},
    {45, "WIDEBODY_DECAL_RIGHT_DOOR"},
    {46, "WIDEBODY_DECAL_LEFT_QUARTER"},
    {47, "WIDEBODY_DECAL_RIGHT_QUARTER"},
    {48, "PAINT"},
    {49, "VINYL_PAINT"},
    {50, "VINYL"},
    {51, "CARBON_FIBRE"},
    {52, "DECAL_TEXTURE"},
    {53, "WINDOW_TINT"},
    {54, "NEON"},
    {55, "CABIN_NEON_FRAME"},
    {56, "HEADLIGHT_BULB"},
    {57, "DOOR_STYLE"},
    {58, "HYDRAULICS"},
    {59, "NOS_PURGE"},
    {60, "TRUNK_AUDIO"},
    {61, "TRUNK_AUDIO_COMP_SMALL"},
    {62, "TRUNK_AUDIO_COMP_MEDIUM"},
    {63, "TRUNK_AUDIO_COMP_LARGE"},
    {64, "CUSTOM_HUD"},
    {65, "CUSTOM_HUD_PAINT"},
    {66, "CV"},
    {67, "WHEEL_MANUFACTURER"},
    {68, "MISC"},
};

// One slot, whose number is its row position and is not stored. The partType is an id, not a row
// number of sPartTypeRows.
struct SlotRow
{
    const char *name;
    int partType;
};

// Inserting or moving a row renumbers the slots behind it, so the CARSLOT constants must change
// with it. Slots 0 to 27 equal their part type; from 28 on they diverge, as REAR_BRAKE is slot 28
// with type 27. The decal textures fill slots 97 to 152, eight for each of the decal slots 52 to
// 58 in the same order: texture 2 of DECAL_LEFT_DOOR (55) is 97 + 3 * 8 + 2 = 123. The vinyl
// colours run in fours from 77, so VINYL_COLOUR3_3 is 77 + 3 * 4 + 3 = 92.
static const SlotRow sSlotRows[CAR_SLOT_COUNT] = {
    {"BASE", 0}, {"FRONT_BUMPER", 1}, {"REAR_BUMPER", 2}, {"LEFT_SIDE_MIRROR", 3},
    {"RIGHT_SIDE_MIRROR", 4}, {"BODY", 5}, {"WIDE_BODY", 6}, {"ROOF", 7}, {"TOP", 8},
    {"HOOD", 9}, {"TRUNK", 10}, {"SKIRT", 11}, {"SPOILER", 12}, {"ENGINE", 13},
    {"HEADLIGHT", 14}, {"BRAKELIGHT", 15}, {"EXHAUST", 16}, {"DOOR_LEFT", 17},
    {"DOOR_RIGHT", 18}, {"DOOR_PANEL_LEFT", 19}, {"DOOR_PANEL_RIGHT", 20},
    {"DOOR_SILL_LEFT", 21}, {"DOOR_SILL_RIGHT", 22}, {"FENDER", 23}, {"QUARTER", 24},
    {"HOOD_UNDER", 25}, {"TRUNK_UNDER", 26},
    {"FRONT_BRAKE", 27}, {"REAR_BRAKE", 27}, {"FRONT_WHEEL", 28}, {"REAR_WHEEL", 28},
    {"SPINNER", 29}, {"WING_MIRROR", 30}, {"LICENSE_PLATE", 31}, {"TRUNK_AUDIO", 60},
    {"TRUNK_AUDIO_COMP_0", 61}, {"TRUNK_AUDIO_COMP_1", 61}, {"TRUNK_AUDIO_COMP_2", 62},
    {"TRUNK_AUDIO_COMP_3", 62}, {"TRUNK_AUDIO_COMP_4", 63}, {"TRUNK_AUDIO_COMP_5", 63},
    {"TRUNK_AUDIO_COMP_6", 61}, {"TRUNK_AUDIO_COMP_7", 61}, {"TRUNK_AUDIO_COMP_8", 61},
    {"TRUNK_AUDIO_COMP_9", 61}, {"TRUNK_AUDIO_COMP_10", 62}, {"TRUNK_AUDIO_COMP_11", 62},
    {"DAMAGE_FRONT", 32}, {"DAMAGE_REAR", 33}, {"DAMAGE_LEFT", 34}, {"DAMAGE_RIGHT", 35},
    {"DAMAGE_TOP", 36},
    {"DECAL_HOOD", 37}, {"DECAL_FRONT_WINDOW", 38}, {"DECAL_REAR_WINDOW", 39},
    {"DECAL_LEFT_DOOR", 40}, {"DECAL_RIGHT_DOOR", 41}, {"DECAL_LEFT_QUARTER", 42},
    {"DECAL_RIGHT_QUARTER", 43},
    {"WIDEBODY_DECAL_LEFT_DOOR", 44}, {"WIDEBODY_DECAL_RIGHT_DOOR", 45},
    {"WIDEBODY_DECAL_LEFT_QUARTER", 46}, {"WIDEBODY_DECAL_RIGHT_QUARTER", 47},
    {"BASE_PAINT", 48},
    {"VINYL_LAYER0", 50}, {"VINYL_LAYER1", 50}, {"VINYL_LAYER2", 50}, {"VINYL_LAYER3", 50},
    {"PAINT_ENGINE", 48}, {"PAINT_SPOILER", 48}, {"PAINT_BRAKE", 48}, {"PAINT_EXHAUST", 48},
    {"PAINT_AUDIO", 48}, {"PAINT_RIM", 48}, {"PAINT_SPINNER", 48}, {"PAINT_ROOF", 48},
    {"PAINT_MIRROR", 48},
    {"VINYL_COLOUR0_0", 49}, {"VINYL_COLOUR0_1", 49}, {"VINYL_COLOUR0_2", 49}, {"VINYL_COLOUR0_3", 49},
    {"VINYL_COLOUR1_0", 49}, {"VINYL_COLOUR1_1", 49}, {"VINYL_COLOUR1_2", 49}, {"VINYL_COLOUR1_3", 49},
    {"VINYL_COLOUR2_0", 49}, {"VINYL_COLOUR2_1", 49}, {"VINYL_COLOUR2_2", 49}, {"VINYL_COLOUR2_3", 49},
    {"VINYL_COLOUR3_0", 49}, {"VINYL_COLOUR3_1", 49}, {"VINYL_COLOUR3_2", 49}, {"VINYL_COLOUR3_3", 49},
    {"KIT_CARBON", 51}, {"HOOD_CARBON", 51}, {"DOOR_CARBON", 51}, {"TRUNK_CARBON", 51},
    {"DECAL_HOOD_TEX0", 52}, {"DECAL_HOOD_TEX1", 52}, {"DECAL_HOOD_TEX2", 52}, {"DECAL_HOOD_TEX3", 52},
    {"DECAL_HOOD_TEX4", 52}, {"DECAL_HOOD_TEX5", 52}, {"DECAL_HOOD_TEX6", 52}, {"DECAL_HOOD_TEX7", 52},
    {"DECAL_FRONT_WINDOW_TEX0", 52}, {"DECAL_FRONT_WINDOW_TEX1", 52}, {"DECAL_FRONT_WINDOW_TEX2", 52},
    {"DECAL_FRONT_WINDOW_TEX3", 52}, {"DECAL_FRONT_WINDOW_TEX4", 52}, {"DECAL_FRONT_WINDOW_TEX5", 52},
    {"DECAL_FRONT_WINDOW_TEX6", 52}, {"DECAL_FRONT_WINDOW_TEX7", 52},
    {"DECAL_REAR_WINDOW_TEX0", 52}, {"DECAL_REAR_WINDOW_TEX1", 52}, {"DECAL_REAR_WINDOW_TEX2", 52},
    {"DECAL_REAR_WINDOW_TEX3", 52}, {"DECAL_REAR_WINDOW_TEX4", 52}, {"DECAL_REAR_WINDOW_TEX5", 52},
    {"DECAL_REAR_WINDOW_TEX6", 52}, {"DECAL_REAR_WINDOW_TEX7", 52},
    {"DECAL_LEFT_DOOR_TEX0", 52}, {"DECAL_LEFT_DOOR_TEX1", 52}, {"DECAL_LEFT_DOOR_TEX2", 52},
    {"DECAL_LEFT_DOOR_TEX3", 52}, {"DECAL_LEFT_DOOR_TEX4", 52}, {"DECAL_LEFT_DOOR_TEX5", 52},
    {"DECAL_LEFT_DOOR_TEX6", 52}, {"DECAL_LEFT_DOOR_TEX7", 52},
    {"DECAL_RIGHT_DOOR_TEX0", 52}, {"DECAL_RIGHT_DOOR_TEX1", 52}, {"DECAL_RIGHT_DOOR_TEX2", 52},
    {"DECAL_RIGHT_DOOR_TEX3", 52}, {"DECAL_RIGHT_DOOR_TEX4", 52}, {"DECAL_RIGHT_DOOR_TEX5", 52},
    {"DECAL_RIGHT_DOOR_TEX6", 52}, {"DECAL_RIGHT_DOOR_TEX7", 52},
    {"DECAL_LEFT_QUARTER_TEX0", 52}, {"DECAL_LEFT_QUARTER_TEX1", 52}, {"DECAL_LEFT_QUARTER_TEX2", 52},
    {"DECAL_LEFT_QUARTER_TEX3", 52}, {"DECAL_LEFT_QUARTER_TEX4", 52}, {"DECAL_LEFT_QUARTER_TEX5", 52},
    {"DECAL_LEFT_QUARTER_TEX6", 52}, {"DECAL_LEFT_QUARTER_TEX7", 52},
    {"DECAL_RIGHT_QUARTER_TEX0", 52}, {"DECAL_RIGHT_QUARTER_TEX1", 52}, {"DECAL_RIGHT_QUARTER_TEX2", 52},
    {"DECAL_RIGHT_QUARTER_TEX3", 52}, {"DECAL_RIGHT_QUARTER_TEX4", 52}, {"DECAL_RIGHT_QUARTER_TEX5", 52},
    {"DECAL_RIGHT_QUARTER_TEX6", 52}, {"DECAL_RIGHT_QUARTER_TEX7", 52},
    {"WINDOW_TINT", 53},
    {"NEON", 54}, {"NEON_ENGINE", 54}, {"NEON_CABIN", 54}, {"NEON_TRUNK", 54},
    {"CABIN_NEON_FRAME", 55}, {"HEADLIGHT_BULB", 56}, {"DOOR_STYLE", 57}, {"HYDRAULICS", 58},
    {"NOS_PURGE", 59},
    {"CUSTOM_HUD", 64},
    {"HUD_BACKING_COLOUR", 65}, {"HUD_NEEDLE_COLOUR", 65}, {"HUD_CHARACTER_COLOUR", 65},
    {"CV", 66}, {"WHEEL_MANUFACTURER", 67}, {"MISC", 68},
};

static_assert(sizeof(sPartTypeRows) / sizeof(sPartTypeRows[0]) == CAR_PART_TYPE_COUNT, "part type rows");
static_assert(sizeof(sSlotRows) / sizeof(sSlotRows[0]) == CAR_SLOT_COUNT, "slot rows");

// The row whose number equals the id answers directly; otherwise the table is scanned, since
// rows 16..26 are out of id order.
const char *GetPartTypeName(int partType)
{
    if (partType < 0 || partType >= CAR_PART_TYPE_COUNT)
        return nullptr;
    // Holds for ids 0 to 15 and 27 to 68, which are answered without a scan.
    if (sPartTypeRows[partType].id == partType)
        return sPartTypeRows[partType].name;
    // Id 16 is found here in row 26, and an id from 17 to 26 one row before its own number: 20 is
    // in row 19.
    for (int i = 0; i < CAR_PART_TYPE_COUNT; i++)
    {
        if (sPartTypeRows[i].id == partType)
            return sPartTypeRows[i].name;
    }
    return nullptr;
}

// Takes a row position, not an id, for walking the table in stored order. Row 16 gives DOOR_LEFT,
// while GetPartTypeName(16) gives EXHAUST, so the two must not be swapped.
const char *GetPartTypeNameRow(int row)
{
    if (row < 0 || row >= CAR_PART_TYPE_COUNT)
        return nullptr;
    return sPartTypeRows[row].name;
}

// Names the slot itself, which can be more specific than its part type: slot 28 is REAR_BRAKE
// here, but its type 27 is named BRAKE.
const char *GetSlotName(int slot)
{
    if (slot < 0 || slot >= CAR_SLOT_COUNT)
        return nullptr;
    return sSlotRows[slot].name;
}

// Different slots can give the same answer: 64 to 67, the vinyl layers, all give 50. Code that
// must tell them apart has to keep the slot number. The slot must be in 0 to 169, as it indexes
// the table directly.
int GetPartTypeForSlot(int slot)
{
    return sSlotRows[slot].partType;
}
