#pragma once
// The tables of the car-data chunks held by their loader (pointers into the global bundle).
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"

struct CarTypeTables
{
    CarTypeInfo *CarTypes = nullptr;
    int NumCarTypes = 0;
    const CarTypeExtraRecord *ExtraRecords = nullptr;
    int NumExtraRecords = 0;
    const uint32_t *SlotSearchDefaults = nullptr; // 170 entries of two keys
    const CarSlotSearchOverride *SlotSearchOverrides = nullptr;
    int NumSlotSearchOverrides = 0;
    const void *RenderData = nullptr;
    const void *UnusedTable = nullptr;
    const void *UnusedTableAt128 = nullptr;
};

extern CarTypeTables TheCarTypeTables;
