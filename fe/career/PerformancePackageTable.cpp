/*
 * Keeps two indexes over the performance package records: a list of the accepted packages in
 * record order and an array of parts addressed by part id. Both hold pointers into the caller's
 * memory, so the records must stay in place until Load runs again. The look-ups read just these
 * indexes, and InstallCareerPerformanceLinks hands the same look-ups to the performance model as
 * function pointers.
 */
#include "fe/career/PerformancePackageTable.h"

#include "base/core/PrintChannels.h"
#include "performance/PerformanceLinks.h"

#include <cstring>

enum
{
    MAX_PERFORMANCE_PACKAGES = 256,
};

static const PerformancePackage *sPackages[MAX_PERFORMANCE_PACKAGES];
static int sNumPackages = 0;
static const PerformancePart *sParts[NUM_PERFORMANCE_PARTS];

bool PerformancePackageTable::Load(const void *records, uint32_t size)
{
    // Emptied before the checks, so null or refused records leave an empty table instead of
    // pointers into the old data.
    sNumPackages = 0;
    memset(sParts, 0, sizeof(sParts));
    if (records == nullptr)
        return true;
    if (((uintptr_t)records & 3) != 0)
    {
        SysPrint(PRINT_CH_ALERT, "Career database: performance packages refused: not 4-byte aligned\n");
        return false;
    }
    const PerformancePackage *packages = (const PerformancePackage *)records;
    // Rounds down: 800 bytes give 2 records of 380 and the last 40 bytes are ignored.
    const uint32_t count = size / sizeof(PerformancePackage);
    for (uint32_t i = 0; i < count; i++)
    {
        const PerformancePackage &package = packages[i];
        // Must come before the part loop, which indexes sParts by part id without a bound test of
        // its own.
        if (!IsPerformancePackageValid(package))
        {
            SysPrint(PRINT_CH_ALERT, "Career database: performance package %u left out: damaged\n", i);
            continue;
        }
        if (sNumPackages == MAX_PERFORMANCE_PACKAGES)
        {
            SysPrint(PRINT_CH_ALERT, "Career database: more than %d performance packages\n", MAX_PERFORMANCE_PACKAGES);
            break;
        }
        sPackages[sNumPackages++] = &package;
        for (uint32_t p = 0; p < package.PartCount; p++)
        {
            const PerformancePart &part = package.Parts[p];
            sParts[part.Id] = &part;
        }
    }
    return true;
}

int PerformancePackageTable::GetCount()
{
    return sNumPackages;
}

const PerformancePackage *PerformancePackageTable::GetPackage(int n)
{
    return n >= 0 && n < sNumPackages ? sPackages[n] : nullptr;
}

const PerformancePackage *PerformancePackageTable::Find(int category, int level)
{
    // When two packages share category and level, the first in record order is found.
    for (int i = 0; i < sNumPackages; i++)
    {
        if (sPackages[i]->Category == category && sPackages[i]->Level == level)
            return sPackages[i];
    }
    return nullptr;
}

const PerformancePart *PerformancePackageTable::GetPart(int partId)
{
    return partId >= 0 && partId < NUM_PERFORMANCE_PARTS ? sParts[partId] : nullptr;
}

void InstallCareerPerformanceLinks()
{
    gPerformanceLinks.GetPackageCount = PerformancePackageTable::GetCount;
    gPerformanceLinks.GetPackage = PerformancePackageTable::GetPackage;
    gPerformanceLinks.FindPackage = PerformancePackageTable::Find;
    gPerformanceLinks.GetPart = PerformancePackageTable::GetPart;
}
