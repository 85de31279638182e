// The performance packages of the career database (sub-chunk 0x34A15): 380-byte records used
// in place, indexed by part id when loaded. Damaged records (a category outside 0..9, a level
// outside 1..3, more than four parts, part ids outside 0..67) are left out. The part index points
// each part id at the last entry with that id.
#pragma once

#include "fe/career/CareerDatabase.h"
#include "performance/PerformancePackage.h"

#include <cstdint>

struct PerformancePackageTable
{
    // Takes the records of the sub-chunk's payload (size / 380 of them); null forgets them.
    // Records not 4-byte aligned are refused (false).
    static bool Load(const void *records, uint32_t size);

    static int GetCount();
    static const PerformancePackage *GetPackage(int n);
    static const PerformancePackage *Find(int category, int level);
    static const PerformancePart *GetPart(int partId);
};

// Points the performance model's package links at this table (start-up).
void InstallCareerPerformanceLinks();
