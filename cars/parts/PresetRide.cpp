/*
 * Keeps two linked lists threaded through chunk data in place, one of preset rides and one of car
 * data entries. The load functions write the links into the records and append them at the tail,
 * so the chunk memory must outlive its place in the list; the unload functions take the records
 * out again. Lookups walk the preset list from the head by name hash. Applying a preset finds it,
 * settles the car type, sets the slots one by one, then installs upgrades and updates the
 * performance.
 */
#include "cars/parts/PresetRide.h"

#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/RideInfo.h"

#include <cstdio>
#include <cstring>

static PresetRide *sFirstPreset = nullptr;
static PresetRide *sLastPreset = nullptr;

// The car data list: chunks whose first 8 bytes become list links.
struct CarDataListEntry
{
    bRef32<CarDataListEntry> Next;
    bRef32<CarDataListEntry> Prev;
    uint8_t Data[68];
    bRef32<uint8_t> DataAt84;   // +76
    uint32_t Cleared;           // +80
};
static_assert(offsetof(CarDataListEntry, DataAt84) == 76, "file layout");
static_assert(sizeof(CarDataListEntry) == 84, "file layout");

static CarDataListEntry *sFirstCarData = nullptr;
static CarDataListEntry *sLastCarData = nullptr;

// Copies a fixed text field, terminated even when the data fills it.
static void CopyField(char *out, const char *field, int fieldSize)
{
    int n = 0;
    while (n < fieldSize && field[n] != 0)
    {
        out[n] = field[n];
        n++;
    }
    // A full 32-byte field brings n to 32 here, so out must hold fieldSize + 1 bytes, as the
    // callers' buffers do.
    out[n] = 0;
}

const PresetRide *FindPresetRide(uint32_t nameHash)
{
    for (const PresetRide *p = sFirstPreset; p != nullptr; p = p->Next.Get())
    {
        char name[sizeof(p->PresetName) + 1];
        CopyField(name, p->PresetName, sizeof(p->PresetName));
        // The name is hashed anew on each visit; when two presets share a name, the one loaded
        // first wins.
        if (FEHashUpper(name) == nameHash)
            return p;
    }
    return nullptr;
}

const PresetRide *GetFirstPresetRide()
{
    return sFirstPreset;
}

const PresetRide *GetNextPresetRide(const PresetRide *preset)
{
    return preset != nullptr ? preset->Next.Get() : nullptr;
}

int CountPresetRides()
{
    int count = 0;
    for (const PresetRide *p = sFirstPreset; p != nullptr; p = p->Next.Get())
        count++;
    return count;
}

int LoadPresetRides(bChunk *chunk)
{
    if (chunk->GetID() != CHUNK_PRESET_RIDES)
        return 0;
    // Records are used in place and must be 4-byte aligned; a chunk that is not is refused.
    if ((uintptr_t)chunk->GetData() % 4 != 0)
    {
        SysPrintAlert("LoadPresetRides: preset chunk not 4-byte aligned, refused\n");
        return 1;
    }
    PresetRide *records = (PresetRide *)chunk->GetData();
    // Division drops a partial record at the end: 2000 bytes give 2 records of 824, and the last
    // 352 bytes stay unlinked.
    int count = (int)(chunk->GetSize() / sizeof(PresetRide));
    for (int i = 0; i < count; i++)
    {
        PresetRide *p = &records[i];
        // Next is cleared before linking, so a chunk must not be loaded again while its records
        // are in the list: that would cut or loop it.
        p->Next = nullptr;
        p->Prev = sLastPreset;
        if (sLastPreset != nullptr)
            sLastPreset->Next = p;
        else
            sFirstPreset = p;
        sLastPreset = p;
    }
    return 1;
}

// Unloading any preset chunk empties the whole list.
int UnloadPresetRides(bChunk *chunk)
{
    if (chunk->GetID() != CHUNK_PRESET_RIDES)
        return 0;
    PresetRide *p = sFirstPreset;
    while (p != nullptr)
    {
        // Read before the link is cleared, otherwise the walk would end at the first record.
        PresetRide *next = p->Next.Get();
        p->Next = nullptr;
        p->Prev = nullptr;
        p = next;
    }
    sFirstPreset = nullptr;
    sLastPreset = nullptr;
    return 1;
}

int LoadCarDataList(bChunk *chunk)
{
    if (chunk->GetID() != CHUNK_CAR_DATA_LIST)
        return 0;
    if (chunk->GetSize() < sizeof(CarDataListEntry) || (uintptr_t)chunk->GetData() % 4 != 0)
        return 1; // too short or misaligned to carry its links: taken and ignored
    CarDataListEntry *e = (CarDataListEntry *)chunk->GetData();
    e->DataAt84 = chunk->GetData() + 84;
    e->Cleared = 0;
    e->Next = nullptr;
    e->Prev = sLastCarData;
    if (sLastCarData != nullptr)
        sLastCarData->Next = e;
    else
        sFirstCarData = e;
    sLastCarData = e;
    return 1;
}

int UnloadCarDataList(bChunk *chunk)
{
    if (chunk->GetID() != CHUNK_CAR_DATA_LIST)
        return 0;
    // Only compared by address, never read through, so a chunk that was ignored at load matches
    // nothing and the list stays as it is.
    CarDataListEntry *target = (CarDataListEntry *)chunk->GetData();
    for (CarDataListEntry *e = sFirstCarData; e != nullptr; e = e->Next.Get())
    {
        if (e != target)
            continue;
        CarDataListEntry *next = e->Next.Get();
        CarDataListEntry *prev = e->Prev.Get();
        // An entry without a neighbour on one side is the head or the tail, so that pointer moves
        // instead.
        if (prev != nullptr)
            prev->Next = next;
        else
            sFirstCarData = next;
        if (next != nullptr)
            next->Prev = prev;
        else
            sLastCarData = prev;
        break;
    }
    return 1;
}

// Applies a preset: a preset of another car type first resets the ride to that type's stock
// parts; a preset whose car type is not loaded is refused and only the performance updates.
void RideInfo::ApplyPresetRide(uint32_t presetNameHash)
{
    const PresetRide *preset = FindPresetRide(presetNameHash);
    if (preset == nullptr)
    {
        Performance.Update(true, true, true);
        return;
    }
    char carName[sizeof(preset->CarTypeName) + 1];
    CopyField(carName, preset->CarTypeName, sizeof(preset->CarTypeName));
    const CarTypeInfo *carType = ::GetCarTypeInfo(FEHashUpper(carName));
    // Index is used below as the type number, so it must lead back to this same record.
    if (carType == nullptr || GetCarTypeInfoByIndex(carType->Index) != carType)
    {
        Performance.Update(true, true, true);
        return;
    }
    int c = carType->Index;
    // Key 1 keeps the part in a slot. After a change of type that means the new type's stock part,
    // which is why the reset comes before the loop; with the same type it is whatever the ride
    // already has.
    if (c != Type)
    {
        Init(c, 1, 0, 0);
        SetStockParts(false);
    }
    for (int j = 0; j < CAR_SLOT_COUNT; j++)
    {
        uint32_t key = preset->PartKeys[j];
        if (key == 0)
        {
            if (IsSettableSlot(j))
                SetPart(j, nullptr);
        }
        else if (key != 1)
        {
            if (IsSettableSlot(j))
                SetPart(j, TheCarPartDatabase.FindPart(c, j, key, nullptr, -1));
        }
        // Runs whatever the key of this slot is, and after that key was handled, so this lookup
        // has the last word on the top part.
        if (j == CARSLOT_TOP)
            SetPart(CARSLOT_TOP, TheCarPartDatabase.FindPart(c, CARSLOT_TOP, 0, nullptr, -1));
    }
    PerformanceUpgrades &upgrades = GetUpgrades();
    if (preset->UpgradeLevel == -1)
    {
        for (int i = 0; i < NUM_PERFORMANCE_PARTS; i++)
        {
            if (preset->PerformanceParts[i] != -1)
                upgrades.InstallPartById(i, preset->PerformanceParts[i] != 0, false);
        }
    }
    else
    {
        upgrades.InstallPackage(preset->UpgradeLevel, -1);
    }
    Performance.Update(true, true, true);
}
