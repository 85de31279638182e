// STAND-IN: the career database's sponsor, unlock-category and string-pool tables, the career's
// extra-car table, the front end's current car and the career save data, until the career
// database and career save data are built; their own tables then answer the same queries.
//
// What the garage and the shops read of the career: the sponsor table (sub-chunk 0x34A19, names
// in the string pool 0x34A1D), the 86 unlock categories with their prices (0x34A1C), the extra-car
// table (six entries of car key, record key and value, sub-chunk 0x34A20 of this stand-in), the
// unlock category of a slot and part, the price of a part, the current car and the career block
// of the profile blob with the player's cash.
#pragma once

#include <cstddef>
#include <cstdint>

struct CarPart;

const uint32_t BCHUNK_CAREER_SPONSORS = 0x34A19u;
const uint32_t BCHUNK_CAREER_UNLOCK_CATEGORIES = 0x34A1Cu;
const uint32_t BCHUNK_CAREER_STRINGS = 0x34A1Du;
const uint32_t BCHUNK_CAREER_EXTRA_CARS = 0x34A20u;

enum
{
    NUM_UNLOCK_CATEGORIES = 86,
    UNLOCK_CATEGORY_DECALS = 76,
    CAREER_SAVE_IMAGE_SIZE = 10981,
    CAREER_WORLD_MAP_MARKERS = 64,
};

struct SponsorRecord
{
    uint16_t NameOffset;    // into the string pool
    uint16_t RacePay;
    uint8_t RaceCodes[4];
    uint8_t Reserved[4];
    int16_t SigningBonus;
    int16_t Requirement;
};
static_assert(sizeof(SponsorRecord) == 16, "stored layout");

struct PartUnlockLevel
{
    int16_t Points;
    int16_t Price;          // -1: none
    uint8_t ConditionKind;
    int8_t LevelNumber;
    uint8_t Reserved[2];
    int32_t ConditionValue;
};
static_assert(sizeof(PartUnlockLevel) == 12, "stored layout");

struct PartUnlockCategory
{
    int32_t Number;
    PartUnlockLevel Levels[3]; // levels 1..3
};
static_assert(sizeof(PartUnlockCategory) == 40, "stored layout");
static_assert(offsetof(PartUnlockCategory, Levels) == 4, "stored layout");

struct ExtraCarTableEntry
{
    uint32_t CarKey;
    uint32_t RecordKey;
    int32_t Value;
};
static_assert(sizeof(ExtraCarTableEntry) == 12, "stored layout");

// The career database's loader hands these sub-chunks over; null forgets a table. Tables whose
// records are not 4-byte aligned (2 for the sponsors) are refused (false).
bool LoadCareerSponsors(const void *records, uint32_t size);
bool LoadCareerStrings(const void *strings, uint32_t size);
bool LoadCareerUnlockCategories(const void *records, uint32_t size);
bool LoadCareerExtraCars(const void *records, uint32_t size);

// Category 1..86 of the unlock table; null when not loaded.
const PartUnlockCategory *GetPartUnlockCategory(int category);
// A zero-terminated string of the pool at a byte offset; null outside the pool or unterminated.
const char *GetCareerString(uint32_t offset);
int GetSponsorCount();
const SponsorRecord *GetSponsor(int index);
// Entry 0..5 of the extra-car table; null when the table has none.
const ExtraCarTableEntry *GetExtraCarTableEntry(int index);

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
