// STAND-IN: see the header.
#include "fe/career/CareerGarageTables.h"

#include <cstring>

static const SponsorRecord *sSponsors = nullptr;
static int sNumSponsors = 0;
static const char *sStrings = nullptr;
static uint32_t sStringsSize = 0;
static const PartUnlockCategory *sCategories = nullptr;
static int sNumCategories = 0;
static const ExtraCarTableEntry *sExtraCars = nullptr;
static int sNumExtraCars = 0;

FrontEndCurrentCarRecord FrontEndCurrentCar = {0, 0};

// Keeps a table of records where it lies; misaligned records are refused (false).
static bool TakeTable(const void *records, uint32_t size, uint32_t recordSize, uintptr_t alignment,
                      const void **table, int *count)
{
    *table = nullptr;
    *count = 0;
    if (records == nullptr)
        return true;
    if (((uintptr_t)records & (alignment - 1)) != 0)
        return false;
    *table = records;
    *count = (int)(size / recordSize);
    return true;
}

bool LoadCareerSponsors(const void *records, uint32_t size)
{
    return TakeTable(records, size, sizeof(SponsorRecord), 2, (const void **)&sSponsors, &sNumSponsors);
}

bool LoadCareerStrings(const void *strings, uint32_t size)
{
    sStrings = (const char *)strings;
    sStringsSize = strings != nullptr ? size : 0;
    return true;
}

bool LoadCareerUnlockCategories(const void *records, uint32_t size)
{
    return TakeTable(records, size, sizeof(PartUnlockCategory), 4, (const void **)&sCategories, &sNumCategories);
}

bool LoadCareerExtraCars(const void *records, uint32_t size)
{
    return TakeTable(records, size, sizeof(ExtraCarTableEntry), 4, (const void **)&sExtraCars, &sNumExtraCars);
}

const char *GetCareerString(uint32_t offset)
{
    if (sStrings == nullptr || offset >= sStringsSize)
        return nullptr;
    if (memchr(sStrings + offset, 0, sStringsSize - offset) == nullptr)
        return nullptr;
    return sStrings + offset;
}

int GetSponsorCount()
{
    return sNumSponsors;
}

const SponsorRecord *GetSponsor(int index)
{
    return index >= 0 && index < sNumSponsors ? &sSponsors[index] : nullptr;
}

const ExtraCarTableEntry *GetExtraCarTableEntry(int index)
{
    return index >= 0 && index < sNumExtraCars && index < 6 ? &sExtraCars[index] : nullptr;
}

const PartUnlockCategory *GetPartUnlockCategory(int category)
{
    return category >= 1 && category <= sNumCategories && category <= NUM_UNLOCK_CATEGORIES
               ? &sCategories[category - 1]
               : nullptr;
}
