#include "cars/parts/CarTypeInfo.h"

#include "base/bRandom.h"
#include "base/files/bFile.h"
#include "cars/CarLinks.h"
#include "cars/parts/CarTypeTables.h"
#include "performance/PerformanceLinks.h"

#include <cstring>

CarTypeTables TheCarTypeTables;

// Copies a fixed-size text field, stopping at the field's end when the data lacks a terminator.
static void CopyField(char *out, int size, const char *field, int fieldSize)
{
    if (size <= 0)
        return;
    int n = 0;
    while (n < fieldSize && n < size - 1 && field[n] != 0)
    {
        out[n] = field[n];
        n++;
    }
    out[n] = 0;
}

void CarTypeInfo::GetName(char *out, int size) const
{
    CopyField(out, size, Name, sizeof(Name));
}

void CarTypeInfo::GetBaseModelName(char *out, int size) const
{
    CopyField(out, size, BaseModelName, sizeof(BaseModelName));
}

void CarTypeInfo::GetFileName(char *out, int size) const
{
    CopyField(out, size, FileName, sizeof(FileName));
}

bool CarTypeInfo::HasFile() const
{
    char name[sizeof(FileName) + 1];
    GetFileName(name, sizeof(name));
    return name[0] != 0 && bFileExists(name);
}

// Language-dependent cars take skin 2 when a language is chosen; others draw from their list.
int CarTypeInfo::GetRandomSkinNumber(uint32_t *seed) const
{
    if (Kind == CAR_TYPE_KIND_LANGUAGE_SKIN)
        return gCarLinks.GetCurrentLanguage() != 0 ? 2 : 1;
    int count = NumSkinNumbers;
    if (count == 0)
        return 0;
    if (count > (int)sizeof(SkinNumbers))
        count = sizeof(SkinNumbers);
    unsigned int r;
    if (seed != nullptr)
    {
        unsigned int s = *seed;
        r = bRandomSeeded((unsigned int)count, &s);
        *seed = s;
    }
    else
    {
        r = bRandom((unsigned int)count);
    }
    return SkinNumbers[r];
}

bool IsCarTypeTableLoaded()
{
    return TheCarTypeTables.CarTypes != nullptr;
}

CarTypeInfo *GetCarTypeInfo(uint32_t key)
{
    for (int i = 0; i < TheCarTypeTables.NumCarTypes; i++)
    {
        if (TheCarTypeTables.CarTypes[i].Key == key)
            return &TheCarTypeTables.CarTypes[i];
    }
    return nullptr;
}

CarTypeInfo *GetCarTypeInfoByIndex(int index)
{
    if (index < 0 || index >= TheCarTypeTables.NumCarTypes)
        return nullptr;
    return &TheCarTypeTables.CarTypes[index];
}

const CarTypeExtraRecord *FindCarTypeExtraRecord(uint32_t key0, uint32_t key1, bool orFirst)
{
    const CarTypeTables &t = TheCarTypeTables;
    for (int i = 0; i < t.NumExtraRecords; i++)
    {
        if (t.ExtraRecords[i].Key0 == key0 && t.ExtraRecords[i].Key1 == key1)
            return &t.ExtraRecords[i];
    }
    if (orFirst && t.NumExtraRecords > 0)
        return &t.ExtraRecords[0];
    return nullptr;
}

const void *GetCarRenderDataTable()
{
    return TheCarTypeTables.RenderData;
}

static bool LinkCarTypeData(int carType, CarTypePerformanceData *out)
{
    const CarTypeInfo *info = GetCarTypeInfoByIndex(carType);
    if (info == nullptr)
        return false;
    out->Physics = &info->PhysicsData;
    out->FixedClass = info->FixedClass;
    out->TopSpeedBonus = info->TopSpeedBonus;
    return true;
}

void InstallCarPerformanceLinks()
{
    gPerformanceLinks.GetCarTypeData = LinkCarTypeData;
}
