// The career database: the read-only description of the career, one container chunk
// (0x80034A10) of sub-chunks, each a table of fixed-size records used where they lie in the
// bundle. Nothing is written into the chunk: the stage table's sponsors resolve into a side table
// and strings are checked when looked up. Lookups scan a table in order, first match wins, and
// answer null (or 0) while the table is empty.
#pragma once

#include "base/files/bChunk.h"
#include "fe/career/CareerDatabaseRecords.h"

#include <cstdint>

struct PerformancePackage;
struct PerformancePart;
struct TrackPathZone;

const uint32_t BCHUNK_CAREER_DATABASE = 0x80034A10u;
const uint32_t BCHUNK_CAREER_EVENTS = 0x34A11u;
const uint32_t BCHUNK_CAREER_SHOPS = 0x34A12u;
const uint32_t BCHUNK_CAREER_NAMES = 0x34A14u;
const uint32_t BCHUNK_PERFORMANCE_PACKAGE_TABLE = 0x34A15u;
const uint32_t BCHUNK_CAREER_SHOWCASE_ITEMS = 0x34A16u;
const uint32_t BCHUNK_CAREER_SMS = 0x34A17u;
const uint32_t BCHUNK_CAREER_STAGES = 0x34A18u;
const uint32_t BCHUNK_CAREER_SPONSORS = 0x34A19u;
const uint32_t BCHUNK_TUNING_RANGE_TABLE = 0x34A1Au;
const uint32_t BCHUNK_CAREER_TASKS = 0x34A1Bu;
const uint32_t BCHUNK_CAREER_UNLOCK_CATEGORIES = 0x34A1Cu;
const uint32_t BCHUNK_CAREER_STRINGS = 0x34A1Du;
const uint32_t BCHUNK_CAREER_CASH_PICKUPS = 0x34A1Eu;
const uint32_t BCHUNK_CAREER_CAR_UNLOCKS = 0x34A1Fu;
// The project's own tables: the garage's six extra cars and the magazine pages.
const uint32_t BCHUNK_CAREER_EXTRA_CARS = 0x34A20u;
const uint32_t BCHUNK_CAREER_MAGAZINES = 0x34A21u;

struct CareerDatabase
{
    // Chunk-table handlers; 0 for any other id. The first database of a run is accepted
    // without being read (the bundle carries an empty one before the real one); every later one
    // forgets the tables held, then takes its sub-chunks in file order. Unloading the database
    // whose tables are held forgets them.
    static int Load(bChunk *chunk);
    static int Unload(bChunk *chunk);
    // Whether the first database of the run has gone by.
    static bool HasSeenFirst();

    // Called before a database's sub-chunks are taken (the default unlock-category table is
    // rebuilt there); null: nothing.
    static void (*BeforeRead)();

    // Reports (alert channel) unlock levels whose shop condition names no shop and shops whose
    // zone key is 0; changes nothing. The number of such references.
    static int CheckConsistency();

    // The records of a table and their count (size / record size); null and 0 when not loaded.
    static const void *GetTable(uint32_t subChunkId, int *count);
};

// Events.
const CareerEventRecord *FindCareerRecord(uint32_t key);
const CareerEventRecord *FindCareerEventAtZone(uint32_t zoneKey);
int GetCareerEventCount();
const CareerEventRecord *GetCareerEvent(int index);
// The next event after `after` (from the first when null) with a used race entry on the track.
const CareerEventRecord *FindNextCareerEventOnTrack(const CareerEventRecord *after, int trackNumber);
// The listed opponents an event's race takes: its extra entrants, at most the four listed.
int GetCareerEventOpponentCount(const CareerEventRecord &event);
// Whether the key is the ride of one of the event's listed opponents.
bool IsCareerEventOpponentRide(const CareerEventRecord &event, uint32_t rideKey);

// Shops; the uniques shop ("THE_UNIQUES_SHOP") is found once per load.
const CareerShopRecord *FindShopByKey(uint32_t key);
const CareerShopRecord *FindShopByZone(uint32_t zoneKey);
const CareerShopRecord *GetUniquesShop();

const CareerNameRecord *FindNameRecord(uint32_t key);
// The display label of the name record (terminated within its field); null when none.
const char *FindNameLabel(uint32_t key);

const CareerShowcaseItem *FindShowcaseItem(uint32_t key);
// A showcase item's needed reputation rating as a whole number, held to 0..255 (a rating that is
// no number counts as 0).
int GetShowcaseRatingIndex(const CareerShowcaseItem &item);
const CareerShowcaseItem *FindShowcaseItemAtZone(uint32_t zoneKey);

// Performance packages (those the performance model can use) and the part index.
const PerformancePackage *FindPerformancePackage(int category, int level);
const PerformancePackage *FindPerformancePackageByPartId(int id);
int GetPerformancePackageCount();
const PerformancePackage *GetPerformancePackage(int index);  // null outside the table
const PerformancePart *GetPerformancePartById(int id);       // null outside 0..67
int GetPerformancePackageBrandChoices(const PerformancePackage *package);

// Text messages by the hash of their name; null for 0.
const CareerSMSRecord *FindSMSRecordByName(uint32_t hash);
const CareerStageRecord *FindStageRecord(int stage);
const SponsorRecord *FindSponsorByName(uint32_t hash);
int GetSponsorCount();
const SponsorRecord *GetSponsor(int index);
const CareerTaskRecord *FindTaskByZoneName(uint32_t hash);
const CarUnlockRecord *FindCarUnlock(uint32_t carTypeKey);
int GetCashPickupCount();
const CashPickupRecord *GetCashPickup(int index);

// Category 1..86 of the unlock table; null beyond the loaded records.
const PartUnlockCategory *GetPartUnlockCategory(int category);
// Entry 0..5 of the extra-car table; null when the table has none.
const ExtraCarTableEntry *GetExtraCarTableEntry(int index);

// The next world zone after `after` (from the first when null) of the marker types (race start,
// shop and showcase triggers) whose key matches; null when none.
const TrackPathZone *FindMarkerZone(uint32_t key, const TrackPathZone *after = nullptr);

// A zero-terminated string of the pool; null outside the pool or unterminated.
const char *GetCareerString(uint32_t offset);
