// STAND-IN: the career database's performance package table until the career database (its
// part index and lookups) is built; then its own tables answer the same queries.
//
// The performance packages of the career database (sub-chunk 0x34A15): 380-byte records used
// in place, indexed by part id when loaded. Damaged records (a category outside 0..9, a level
// outside 1..3, more than four parts, part ids outside 0..67) are left out.
#pragma once

#include "performance/PerformancePackage.h"

#include <cstdint>

const uint32_t BCHUNK_PERFORMANCE_PACKAGE_TABLE = 0x34A15u;
const uint32_t BCHUNK_TUNING_RANGE_TABLE = 0x34A1Au;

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
