// STAND-IN: the career database's sponsor, unlock-category and string-pool tables, the career's
// extra-car table and the front end's current car, until the career database is built; its own
// tables then answer the same queries.
//
// What the garage and the shops read of the career: the sponsor table (sub-chunk 0x34A19, names
// in the string pool 0x34A1D), the 86 unlock categories with their prices (0x34A1C), the extra-car
// table (six entries of car key, record key and value, sub-chunk 0x34A20 of this stand-in) and the
// current car.
#pragma once

#include <cstddef>
#include <cstdint>

const uint32_t BCHUNK_CAREER_SPONSORS = 0x34A19u;
const uint32_t BCHUNK_CAREER_UNLOCK_CATEGORIES = 0x34A1Cu;
const uint32_t BCHUNK_CAREER_STRINGS = 0x34A1Du;
const uint32_t BCHUNK_CAREER_EXTRA_CARS = 0x34A20u;

enum
{
    NUM_UNLOCK_CATEGORIES = 86,
    UNLOCK_CATEGORY_DECALS = 76,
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

// The front end's current car key and whether it has been set.
struct FrontEndCurrentCarRecord
{
    uint32_t Key;
    uint8_t IsSet;
};
extern FrontEndCurrentCarRecord FrontEndCurrentCar;

// Points the garage's links at these tables (start-up).
void InstallCareerGarageLinks();
