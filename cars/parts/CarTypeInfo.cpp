/*
 * Answers questions about car types from tables that stay in the loaded bundle, reached through
 * one shared set of pointers and counts. Lookups by key or index hand out pointers into those
 * tables, so a result is good only while the table stays loaded. Physics data is checked lazily:
 * the first question about a type runs the check and later ones read the stored verdict, which
 * must be reset whenever another table is loaded. The performance model gets its data through an
 * installed link that passes through the same check.
 */
#include "cars/parts/CarTypeInfo.h"

#include "base/bRandom.h"
#include "base/core/PrintChannels.h"
#include "base/files/ResourceFile.h"
#include "base/files/bFile.h"
#include "cars/CarLinks.h"
#include "cars/parts/CarTypeTables.h"
#include "performance/CarPhysicsCheck.h"
#include "performance/PerformanceLinks.h"

#include <cstring>

CarTypeTables TheCarTypeTables;

// Copies a fixed-size text field, stopping at the field's end when the data lacks a terminator.
static void CopyField(char *out, int size, const char *field, int fieldSize)
{
    if (size <= 0)
        return;
    int n = 0;
    // Three limits end the copy: the field's end, the output size less one byte for the
    // terminator, or a zero byte. A 32-byte field copied with size 8 gives at most 7 characters.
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
    // One byte more than the field, so a name that fills all 128 bytes is not cut short.
    char name[sizeof(FileName) + 1];
    GetFileName(name, sizeof(name));
    return name[0] != 0 && bFileExists(name);
}

// Language-dependent cars take skin 2 when a language is chosen; others draw from their list.
int CarTypeInfo::GetTrafficDensity(int trafficType) const
{
    return trafficType >= 0 && trafficType < CAR_TYPE_TRAFFIC_TYPES ? TrafficDensity[trafficType] : 0;
}

bool CarTypeInfo::IsTrafficKeptLoaded(int trafficType) const
{
    return trafficType >= 0 && trafficType < CAR_TYPE_TRAFFIC_TYPES && TrafficKeepLoaded[trafficType] != 0;
}

int CarTypeInfo::GetRandomSkinNumber(uint32_t *seed) const
{
    // Decided before the seed is touched, so these cars leave the caller's random sequence where
    // it was.
    if (Kind == CAR_TYPE_KIND_LANGUAGE_SKIN)
        return gCarLinks.GetCurrentLanguage() != 0 ? 2 : 1;
    int count = NumSkinNumbers;
    if (count == 0)
        return 0;
    // The count byte can say up to 255 but the list holds 12 entries; a count of 20 is drawn as
    // 12.
    if (count > (int)sizeof(SkinNumbers))
        count = sizeof(SkinNumbers);
    unsigned int r;
    if (seed != nullptr)
    {
        // The advanced state is written back below, so the same starting seed gives the same run
        // of skins.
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

// Whether each car type's physics data passed its check, for the table it was checked in: the
// data is looked at on first use, and a refusal is said once.
enum
{
    PHYSICS_UNCHECKED = 0,
    PHYSICS_USABLE = 1,
    PHYSICS_REFUSED = 2,
};
static uint8_t sPhysicsChecks[CAR_TYPE_COUNT];

void ResetCarTypePhysicsChecks()
{
    // Without this after a table load, verdicts on the old records would be applied to the new
    // ones at the same index.
    memset(sPhysicsChecks, PHYSICS_UNCHECKED, sizeof(sPhysicsChecks));
}

bool IsCarTypePhysicsUsable(int carType)
{
    const CarTypeInfo *info = GetCarTypeInfoByIndex(carType);
    // The table's count comes from its loader, so the index is also held to the size of the
    // verdict array.
    if (info == nullptr || carType >= CAR_TYPE_COUNT)
        return false;
    uint8_t &check = sPhysicsChecks[carType];
    if (check == PHYSICS_UNCHECKED)
    {
        const char *field = FindUnusableCarPhysicsField(info->PhysicsData);
        check = field == nullptr ? PHYSICS_USABLE : PHYSICS_REFUSED;
        if (field != nullptr)
        {
            char name[sizeof(info->Name) + 1];
            info->GetName(name, (int)sizeof(name));
            // The records are used in place: the bundle that holds them is the file to name.
            const ResourceFile *source = FindResourceFileHolding(info);
            SysPrintAlert("vexorun: car type %d (\"%s\"%s%s%s): physics data refused: %s is not a usable value\n",
                          carType, name, source != nullptr ? " of \"" : "", source != nullptr ? source->FileName : "",
                          source != nullptr ? "\"" : "", field);
        }
    }
    return check == PHYSICS_USABLE;
}

static bool LinkCarTypeData(int carType, CarTypePerformanceData *out)
{
    const CarTypeInfo *info = GetCarTypeInfoByIndex(carType);
    if (info == nullptr || !IsCarTypePhysicsUsable(carType))
        return false;
    // A pointer into the table, not a copy; on a false return out is left unwritten.
    out->Physics = &info->PhysicsData;
    out->FixedClass = info->FixedClass;
    out->TopSpeedBonus = info->TopSpeedBonus;
    return true;
}

void InstallCarPerformanceLinks()
{
    gPerformanceLinks.GetCarTypeData = LinkCarTypeData;
}

const CarCameraEntry *CarCameraTable::Find(int type, bool split) const
{
    const CarCameraEntry *entries = split ? Split : Normal;
    int count = split ? NumSplit : NumNormal;
    if (count < 0 || count > CAR_CAMERA_ENTRIES) count = 0;
    // An exact match can stand after the type-0 entry, so the loop keeps looking. With types 0, 2,
    // 3, asking for 3 gives the third entry and asking for 5 gives the first.
    const CarCameraEntry *fallback = nullptr;
    for (int i = 0; i < count; i++)
    {
        if (entries[i].Type == type) return &entries[i];
        if (entries[i].Type == 0 && fallback == nullptr) fallback = &entries[i];
    }
    return fallback;
}
