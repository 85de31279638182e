// STAND-IN: the front end's current car and the career save data, until the career save data is
// built. The career database's tables (sponsors, unlock categories, strings, extra cars) are in
// CareerDatabase.h; the unlock category of a slot and part and the price of a part follow them.
#pragma once

#include "fe/career/CareerDatabase.h"

#include <cstddef>
#include <cstdint>

struct CarPart;

enum
{
    UNLOCK_CATEGORY_DECALS = 76,
    CAREER_SAVE_IMAGE_SIZE = 10981,
    CAREER_WORLD_MAP_MARKERS = 64,
};

// The career database hands its string pool over; null forgets it.
bool LoadCareerStrings(const void *strings, uint32_t size);

// The unlock category 0..86 of a part in a slot, and its price (0 when it has none).
int PartSlotToUnlockCategory(int slot, const CarPart *part);
int GetPartUnlockValue(int slot, const CarPart *part);

// The front end's current car key and whether it has been set.
struct FrontEndCurrentCarRecord
{
    uint32_t Key;
    uint8_t IsSet;
};
extern FrontEndCurrentCarRecord FrontEndCurrentCar;

// The world-map marker of the career save data (24 bytes; the first 16 are cleared at start).
struct CareerWorldMapMarker
{
    uint8_t Bytes[24];
};

// Where the player's car stood when a career event started: the race launches start the player
// there while it is set.
struct CareerStartPlacement
{
    uint8_t Set;
    float Position[3];
    int16_t Heading;
};

// The career's saved state: kept as the opaque image that the profile blob carries, with the
// player's cash beside it, and what the race launches read of it: the start placement, the preset
// rides that the engaged and the story event force on the player (0: none) and the current
// stage's opponent level.
struct CareerSaveData
{
    uint8_t Image[CAREER_SAVE_IMAGE_SIZE];
    CareerWorldMapMarker Markers[CAREER_WORLD_MAP_MARKERS];
    int32_t SelectionIndex;
    uint32_t Flags;
    uint8_t Block16[16];
    int32_t Cash;
    CareerStartPlacement StartPlacement;
    uint32_t EngagedEventPresetRide;
    uint32_t StoryEventPresetRide;
    float StageLevel;

    // Clears the first 16 bytes of every world-map marker, the selection index to -1, the flags
    // and the 16-byte block; the image, the cash and the race launch's values start at 0.
    CareerSaveData();

    // Empties every world-map marker (those the world map shows as well).
    void ClearMarkers();
    // The preset ride the career makes the player drive: the engaged event's, else the story
    // event's; 0 when neither names one.
    uint32_t GetForcedPresetRide() const;
    // The start placement; false when none is kept.
    bool GetStartPlacement(CareerStartPlacement *out) const;
    // The current stage's level for opponents that follow the stage (0..10).
    float GetCurrentStageLevel() const { return StageLevel; }
};
extern CareerSaveData TheCareerSaveData;

// Points the garage's links at these tables (start-up).
void InstallCareerGarageLinks();
