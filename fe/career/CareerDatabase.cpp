/*
 * Reads a container chunk into a static list of tables that point straight into its memory, so the
 * chunk must stay in place while they are used. Load empties the tables, runs the BeforeRead hook
 * and walks the children; TakeSubChunk hands each to TakeTable or to the performance and tuning
 * tables. Readers come through GetTable. The stage sponsors and the uniques shop are derived when
 * their table is taken and dropped along with it.
 */
#include "fe/career/CareerDatabase.h"

#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "fe/career/PerformancePackageTable.h"
#include "performance/TuningSettings.h"

#include <vector>

// A table of the database: where its records lie and how many there are.
struct CareerTable
{
    uint32_t Id;
    uint32_t RecordSize;
    // Must be a power of two, since TakeTable turns it into a mask: 4 gives 3, which tests the two
    // lowest address bits.
    uint32_t Alignment;
    // Borrowed, not owned: it points into the loaded data, and null means the table is empty.
    const uint8_t *Records;
    int Count;
};

// The tables kept here; the performance packages and tuning ranges go to their own tables.
static CareerTable sTables[] = {
    {BCHUNK_CAREER_EVENTS, sizeof(CareerEventRecord), 4, nullptr, 0},
    {BCHUNK_CAREER_SHOPS, sizeof(CareerShopRecord), 4, nullptr, 0},
    {BCHUNK_CAREER_NAMES, sizeof(CareerNameRecord), 4, nullptr, 0},
    {BCHUNK_CAREER_SHOWCASE_ITEMS, sizeof(CareerShowcaseItem), 4, nullptr, 0},
    {BCHUNK_CAREER_SMS, sizeof(CareerSMSRecord), 4, nullptr, 0},
    {BCHUNK_CAREER_STAGES, sizeof(CareerStageRecord), 4, nullptr, 0},
    {BCHUNK_CAREER_SPONSORS, sizeof(SponsorRecord), 2, nullptr, 0},
    {BCHUNK_CAREER_TASKS, sizeof(CareerTaskRecord), 4, nullptr, 0},
    {BCHUNK_CAREER_UNLOCK_CATEGORIES, sizeof(PartUnlockCategory), 4, nullptr, 0},
    {BCHUNK_CAREER_STRINGS, 1, 1, nullptr, 0},
    {BCHUNK_CAREER_CASH_PICKUPS, sizeof(CashPickupRecord), 4, nullptr, 0},
    {BCHUNK_CAREER_CAR_UNLOCKS, sizeof(CarUnlockRecord), 4, nullptr, 0},
    {BCHUNK_CAREER_EXTRA_CARS, sizeof(ExtraCarTableEntry), 4, nullptr, 0},
    {BCHUNK_CAREER_MAGAZINES, 64, 4, nullptr, 0},
};

static bool sSeenFirst = false;
// The chunk the tables were read from, so that unloading a different database chunk leaves them
// alone.
static const bChunk *sReadChunk = nullptr;
// The sponsor of each stage record's five slots, resolved when the stage table is taken.
static std::vector<const SponsorRecord *> sStageSponsors;
static const CareerShopRecord *sUniquesShop = nullptr;

void (*CareerDatabase::BeforeRead)() = nullptr;

static CareerTable *FindTable(uint32_t id)
{
    for (CareerTable &table : sTables)
    {
        if (table.Id == id)
            return &table;
    }
    return nullptr;
}

const void *CareerDatabase::GetTable(uint32_t subChunkId, int *count)
{
    const CareerTable *table = FindTable(subChunkId);
    *count = table != nullptr && table->Records != nullptr ? table->Count : 0;
    // A table that is loaded but holds no whole record also gives null, so callers can rely on the
    // count alone.
    return *count > 0 ? table->Records : nullptr;
}

// The stage table's sponsors, by the names in the sponsor table and string pool as they stand.
static void ResolveStageSponsors()
{
    int count = 0;
    const CareerStageRecord *stages = (const CareerStageRecord *)CareerDatabase::GetTable(BCHUNK_CAREER_STAGES, &count);
    // One flat array holds five slots for each stage, so slot 3 of stage record 2 is at 2 * 5 + 3
    // = 13. Names are looked up once, here, so the sponsor table and string pool must be taken
    // before the stage table; a name not found stays null.
    sStageSponsors.assign((size_t)count * CAREER_STAGE_MAX_SPONSORS, nullptr);
    for (int i = 0; i < count; i++)
    {
        for (int slot = 0; slot < CAREER_STAGE_MAX_SPONSORS; slot++)
        {
            const uint32_t key = stages[i].SponsorKeys[slot];
            if (key != 0)
                sStageSponsors[(size_t)i * CAREER_STAGE_MAX_SPONSORS + slot] = FindSponsorByName(key);
        }
    }
}

const SponsorRecord *CareerStageRecord::GetSponsor(int slot) const
{
    int count = 0;
    const CareerStageRecord *stages = (const CareerStageRecord *)CareerDatabase::GetTable(BCHUNK_CAREER_STAGES, &count);
    // The index comes from the record's own address, so this works for records inside the loaded
    // table; a copy held elsewhere gets null.
    if (slot < 0 || slot >= CAREER_STAGE_MAX_SPONSORS || stages == nullptr || this < stages || this >= stages + count)
        return nullptr;
    const size_t index = (size_t)(this - stages) * CAREER_STAGE_MAX_SPONSORS + slot;
    return index < sStageSponsors.size() ? sStageSponsors[index] : nullptr;
}

// Keeps a table where it lies; misaligned records are refused (false). Null forgets it.
static bool TakeTable(uint32_t id, const void *records, uint32_t size)
{
    CareerTable *table = FindTable(id);
    // An id without a table here counts as taken, so unknown sub-chunks pass without an alert.
    if (table == nullptr)
        return true;
    // Emptied before the alignment test, so a refused table ends up empty instead of keeping its
    // old records.
    table->Records = nullptr;
    table->Count = 0;
    if (id == BCHUNK_CAREER_STAGES)
        sStageSponsors.clear();
    if (id == BCHUNK_CAREER_SHOPS)
        sUniquesShop = nullptr;
    if (records == nullptr)
        return true;
    if (((uintptr_t)records & (table->Alignment - 1)) != 0)
        return false;
    table->Records = (const uint8_t *)records;
    // Division drops an incomplete record at the end: 130 bytes of 64-byte records count as 2.
    table->Count = (int)(size / table->RecordSize);
    // Comes after Records and Count are set, because resolving reads the stage table through
    // GetTable.
    if (id == BCHUNK_CAREER_STAGES)
        ResolveStageSponsors();
    if (id == BCHUNK_CAREER_SHOPS)
        sUniquesShop = FindShopByKey(bStringHash("THE_UNIQUES_SHOP"));
    return true;
}

static void ForgetTables()
{
    for (CareerTable &table : sTables)
        TakeTable(table.Id, nullptr, 0);
    PerformancePackageTable::Load(nullptr, 0);
    LoadTuningRangeRecords(nullptr, 0);
    sReadChunk = nullptr;
}

static void TakeSubChunk(uint32_t id, const uint8_t *data, uint32_t size)
{
    bool taken = true;
    if (id == BCHUNK_PERFORMANCE_PACKAGE_TABLE)
        taken = PerformancePackageTable::Load(data, size);
    else if (id == BCHUNK_TUNING_RANGE_TABLE)
        taken = LoadTuningRangeRecords(data, size);
    else
        taken = TakeTable(id, data, size);
    if (!taken)
        SysPrint(PRINT_CH_ALERT, "Career database: sub-chunk 0x%08X refused: misaligned\n", id);
}

int CareerDatabase::Load(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_CAREER_DATABASE)
        return 0;
    if (!sSeenFirst)
    {
        sSeenFirst = true;
        return 1;
    }
    // Forgetting comes first, so the hook runs with empty tables, and sReadChunk is set afterwards
    // because ForgetTables clears it.
    ForgetTables();
    if (BeforeRead != nullptr)
        BeforeRead();
    sReadChunk = chunk;
    const uint8_t *p = chunk->GetData();
    const uint8_t *end = p + chunk->GetSize();
    while (end - p >= BCHUNK_HEADER_SIZE)
    {
        const bChunk *child = (const bChunk *)p;
        const uint32_t size = child->GetSize();
        // The size is compared with the bytes left after the header, not added to p first, so a
        // huge value cannot wrap past the end. Tables taken before the bad child are kept.
        if (size > (uint32_t)(end - p - BCHUNK_HEADER_SIZE))
        {
            SysPrint(PRINT_CH_ALERT, "Career database: sub-chunk 0x%08X runs past the database\n", child->GetID());
            break;
        }
        TakeSubChunk(child->GetID(), child->GetData(), size);
        p += BCHUNK_HEADER_SIZE + size;
    }
    return 1;
}

int CareerDatabase::Unload(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_CAREER_DATABASE)
        return 0;
    // The first database was never read, so unloading it is accepted but forgets nothing.
    if (chunk == sReadChunk)
        ForgetTables();
    return 1;
}

bool CareerDatabase::HasSeenFirst()
{
    return sSeenFirst;
}

int CareerDatabase::CheckConsistency()
{
    int missing = 0;
    int count = 0;
    const CareerShopRecord *shops = (const CareerShopRecord *)GetTable(BCHUNK_CAREER_SHOPS, &count);
    for (int i = 0; i < count; i++)
    {
        if (shops[i].Kind != CAREER_SHOP_UNIQUE_PARTS && shops[i].ZoneKey == 0)
        {
            SysPrint(PRINT_CH_ALERT, "Career database: shop 0x%08X has no marker zone\n", shops[i].Key);
            missing++;
        }
    }
    const PartUnlockCategory *categories = (const PartUnlockCategory *)GetTable(BCHUNK_CAREER_UNLOCK_CATEGORIES, &count);
    for (int i = 0; i < count; i++)
    {
        for (const PartUnlockLevel &level : categories[i].Levels)
        {
            // Condition kind 1 carries a shop key in its value; other kinds are not checked. While
            // no shops are loaded, each level of kind 1 counts as missing.
            if (level.ConditionKind == 1 && FindShopByKey((uint32_t)level.ConditionValue) == nullptr)
            {
                SysPrint(PRINT_CH_ALERT, "Career database: unlock category %d names no shop 0x%08X\n", i + 1,
                         (uint32_t)level.ConditionValue);
                missing++;
            }
        }
    }
    return missing;
}

const CareerShopRecord *GetUniquesShop()
{
    return sUniquesShop;
}

bool LoadCareerStrings(const void *strings, uint32_t size)
{
    return TakeTable(BCHUNK_CAREER_STRINGS, strings, size);
}

bool LoadCareerMagazines(const void *records, uint32_t size)
{
    // Stricter than TakeTable, which would drop a partial record: 130 bytes leave a remainder of
    // 2, so the pages are refused and the old ones forgotten. Pages taken here last until the next
    // ForgetTables, which clears this table too.
    if (records != nullptr && size % 64 != 0)
    {
        TakeTable(BCHUNK_CAREER_MAGAZINES, nullptr, 0);
        return false;
    }
    return TakeTable(BCHUNK_CAREER_MAGAZINES, records, size);
}
