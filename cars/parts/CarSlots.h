#pragma once
// Part types and the 170 slots of a car, with their name tables.
#include <cstdint>

enum
{
    CAR_PART_TYPE_COUNT = 69,
    CAR_SLOT_COUNT = 170,
};

// Part type ids used by code (the name table covers all 69).
enum CarPartType
{
    CARPART_TYPE_BASE = 0,
    CARPART_TYPE_FRONT_BUMPER = 1,
    CARPART_TYPE_WIDE_BODY = 6,
    CARPART_TYPE_TOP = 8,
    CARPART_TYPE_HOOD = 9,
    CARPART_TYPE_HEADLIGHT = 14,
    CARPART_TYPE_BRAKELIGHT = 15,
    CARPART_TYPE_EXHAUST = 16,
    CARPART_TYPE_HOOD_UNDER = 25,
    CARPART_TYPE_WHEEL = 28,
    CARPART_TYPE_PAINT = 48,
    CARPART_TYPE_VINYL_PAINT = 49,
    CARPART_TYPE_VINYL = 50,
    CARPART_TYPE_DECAL_TEXTURE = 52,
    CARPART_TYPE_TRUNK_AUDIO = 60,
    CARPART_TYPE_MISC = 68,
};

// Slot numbers used by code.
enum CarSlot
{
    CARSLOT_BASE = 0,
    CARSLOT_FRONT_BUMPER = 1,
    CARSLOT_REAR_BUMPER = 2,
    CARSLOT_BODY = 5,
    CARSLOT_WIDE_BODY = 6,
    CARSLOT_ROOF = 7,
    CARSLOT_TOP = 8,
    CARSLOT_HOOD = 9,
    CARSLOT_SKIRT = 11,
    CARSLOT_SPOILER = 12,
    CARSLOT_ENGINE = 13,
    CARSLOT_HEADLIGHT = 14,
    CARSLOT_BRAKELIGHT = 15,
    CARSLOT_EXHAUST = 16,
    CARSLOT_DOOR_LEFT = 17,
    CARSLOT_DOOR_SILL_RIGHT = 22,
    CARSLOT_FENDER = 23,
    CARSLOT_QUARTER = 24,
    CARSLOT_HOOD_UNDER = 25,
    CARSLOT_FRONT_BRAKE = 27,
    CARSLOT_REAR_BRAKE = 28,
    CARSLOT_FRONT_WHEEL = 29,
    CARSLOT_REAR_WHEEL = 30,
    CARSLOT_SPINNER = 31,
    CARSLOT_WING_MIRROR = 32,
    CARSLOT_TRUNK_AUDIO = 34,
    CARSLOT_TRUNK_AUDIO_COMP_0 = 35,
    CARSLOT_TRUNK_AUDIO_COMP_11 = 46,
    CARSLOT_DECAL_HOOD = 52,
    CARSLOT_DECAL_LEFT_DOOR = 55,
    CARSLOT_DECAL_RIGHT_QUARTER = 58,
    CARSLOT_WIDEBODY_DECAL_LEFT_DOOR = 59,
    CARSLOT_WIDEBODY_DECAL_RIGHT_QUARTER = 62,
    CARSLOT_BASE_PAINT = 63,
    CARSLOT_VINYL_LAYER0 = 64,
    CARSLOT_VINYL_LAYER3 = 67,
    CARSLOT_PAINT_ENGINE = 68,
    CARSLOT_PAINT_SPOILER = 69,
    CARSLOT_PAINT_BRAKE = 70,
    CARSLOT_PAINT_EXHAUST = 71,
    CARSLOT_PAINT_AUDIO = 72,
    CARSLOT_PAINT_RIM = 73,
    CARSLOT_PAINT_SPINNER = 74,
    CARSLOT_PAINT_ROOF = 75,
    CARSLOT_PAINT_MIRROR = 76,
    CARSLOT_VINYL_COLOUR0_0 = 77,
    CARSLOT_VINYL_COLOUR3_3 = 92,
    CARSLOT_KIT_CARBON = 93,
    CARSLOT_DECAL_HOOD_TEX0 = 97,
    CARSLOT_DECAL_HOOD_TEX7 = 104,
    CARSLOT_DECAL_TEX_LAST = 152,
    CARSLOT_WINDOW_TINT = 153,
    CARSLOT_NEON = 154,
    CARSLOT_NEON_ENGINE = 155,
    CARSLOT_NEON_CABIN = 156,
    CARSLOT_NEON_TRUNK = 157,
    CARSLOT_HEADLIGHT_BULB = 159,
    CARSLOT_HYDRAULICS = 161,
    CARSLOT_NOS_PURGE = 162,
    CARSLOT_CUSTOM_HUD = 163,
    CARSLOT_HUD_BACKING_COLOUR = 164,
    CARSLOT_HUD_NEEDLE_COLOUR = 165,
    CARSLOT_HUD_CHARACTER_COLOUR = 166,
    CARSLOT_MISC = 169,
};

// Name of a part type (0..68); null outside the table.
const char *GetPartTypeName(int partType);

// Row of the part-type name table (0..68), which is not in id order; null outside.
const char *GetPartTypeNameRow(int row);

// Name of a slot (0..169); null outside.
const char *GetSlotName(int slot);

// Part type of a slot; the slot is not checked (callers pass 0..169).
int GetPartTypeForSlot(int slot);

// Whether a slot may be written by the part setters: not the hood-under slot and not the
// hood decal texture slots 97..104.
inline bool IsSettableSlot(int slot)
{
    return slot != CARSLOT_HOOD_UNDER && (slot < CARSLOT_DECAL_HOOD_TEX0 || slot > CARSLOT_DECAL_HOOD_TEX7);
}
