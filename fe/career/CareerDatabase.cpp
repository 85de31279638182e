#include "fe/career/CareerDatabase.h"

#include "base/core/PrintChannels.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerShopTables.h"
#include "fe/career/PerformancePackageTable.h"
#include "performance/TuningSettings.h"

static void ForgetTables()
{
    PerformancePackageTable::Load(nullptr, 0);
    LoadTuningRangeRecords(nullptr, 0);
    LoadCareerSponsors(nullptr, 0);
    LoadCareerStrings(nullptr, 0);
    LoadCareerUnlockCategories(nullptr, 0);
    LoadCareerExtraCars(nullptr, 0);
    LoadCareerMagazines(nullptr, 0);
}

// The garage's tables; true for other ids (nothing to take).
static bool LoadGarageTable(uint32_t id, const uint8_t *data, uint32_t size)
{
    switch (id)
    {
    case BCHUNK_CAREER_SPONSORS:
        return LoadCareerSponsors(data, size);
    case BCHUNK_CAREER_STRINGS:
        return LoadCareerStrings(data, size);
    case BCHUNK_CAREER_UNLOCK_CATEGORIES:
        return LoadCareerUnlockCategories(data, size);
    case BCHUNK_CAREER_EXTRA_CARS:
        return LoadCareerExtraCars(data, size);
    case BCHUNK_CAREER_MAGAZINES:
        return LoadCareerMagazines(data, size);
    default:
        return true;
    }
}

// The database's sub-chunks are taken in file order until the end of the payload. The
// performance packages go to their table and the tuning-range records to the performance
// model's tuning settings; the career screens' tables are read once the career is in place.
int CareerDatabase::Load(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_CAREER_DATABASE)
        return 0;
    ForgetTables();
    const uint8_t *p = chunk->GetData();
    const uint8_t *end = p + chunk->GetSize();
    while (end - p >= BCHUNK_HEADER_SIZE)
    {
        const bChunk *child = (const bChunk *)p;
        const uint32_t size = child->GetSize();
        if (size > (uint32_t)(end - p - BCHUNK_HEADER_SIZE))
        {
            SysPrint(PRINT_CH_ALERT, "Career database: sub-chunk 0x%08X runs past the database\n", child->GetID());
            break;
        }
        if (child->GetID() == BCHUNK_PERFORMANCE_PACKAGE_TABLE)
            PerformancePackageTable::Load(child->GetData(), size);
        else if (child->GetID() == BCHUNK_TUNING_RANGE_TABLE && !LoadTuningRangeRecords(child->GetData(), size))
            SysPrint(PRINT_CH_ALERT, "Career database: tuning ranges refused: not 4-byte aligned\n");
        else if (!LoadGarageTable(child->GetID(), child->GetData(), size))
            SysPrint(PRINT_CH_ALERT, "Career database: sub-chunk 0x%08X refused: misaligned\n", child->GetID());
        p += BCHUNK_HEADER_SIZE + size;
    }
    return 1;
}

int CareerDatabase::Unload(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_CAREER_DATABASE)
        return 0;
    ForgetTables();
    return 1;
}
