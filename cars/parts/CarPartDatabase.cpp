/*
 * Installs car data chunks in place and searches the parts they hold. LoadCarPartChunks picks a
 * handler by chunk ID: most chunks just set pointers in TheCarTypeTables, while a part pack is
 * validated, has its references written and joins a doubly linked list in TheCarPartDatabase.
 * FindPart turns a car type and slot into a part type and two search keys, and FindPartInPacks
 * walks the packs for each key. Counting and ordinals repeat FindPart from the previous hit.
 * Tables and parts stay in the chunk buffers, so pointers to them last only as long as those
 * buffers, and a chunk must be unloaded before its memory goes.
 */
#include "cars/parts/CarPartDatabase.h"

#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeTables.h"

#include <cstdio>
#include <cstring>

CarPartDatabase TheCarPartDatabase;

// Car type keys whose searches in FindPartInPacks drop parts with a nonzero EXCLUDE_HV1 attribute.
// The next two sets do the same for EXCLUDE_HV2 and EXCLUDE_SUV.
static const uint32_t sHV1Keys[] = {0xF7B2C85C, 0xF7B2C85D, 0xF7B2C85E, 0xF7B2C85F, 0xF7B2C860,
                                    0xF7B2C861, 0xF7B2C862, 0xF7B2C863, 0xF7B2C864, 0xF7B2C87C,
                                    0xF7B2C87D, 0xF7B2C87E, 0xF7B2C87F, 0xF7B2C880, 0xF7B2C881};
static const uint32_t sHV2Keys[] = {0xAEC74A2B, 0xAEC74A2C, 0xAEC74A2D, 0xAEC74A2E, 0xAEC74A2F,
                                    0xAEC74A30, 0xAEC74A31, 0xAEC74A32, 0xAEC74A33, 0xAEC74A4B,
                                    0xAEC74A4C, 0xAEC74A4D, 0xAEC74A4E};
static const uint32_t sSUVKeys[] = {0x03B8D99E, 0x03B8D99F, 0x03B8D9A0};

// Plain linear scan. Callers pass the element count as the array's byte size divided by 4, so the
// sets must stay arrays of 32-bit keys.
static bool IsInKeySet(uint32_t key, const uint32_t *keys, int count)
{
    for (int i = 0; i < count; i++)
    {
        if (keys[i] == key)
            return true;
    }
    return false;
}

bool IsSUVCarType(uint32_t carTypeKey)
{
    return IsInKeySet(carTypeKey, sSUVKeys, sizeof(sSUVKeys) / 4);
}

// Tells whether a part pointer lies in this pack's array, end excluded. A pack without parts
// contains nothing. The searches and GetPartIndex use it to find the pack a pointer belongs to.
static bool ContainsPart(const CarPartPack *pack, const CarPart *part)
{
    const CarPart *parts = pack->Parts.Get();
    return parts != nullptr && part >= parts && part < parts + pack->NumParts;
}

// The leftmost part of the pack whose car-type index byte equals the index; -1 when none.
static int FindFirstPartOfIndex(const CarPartPack *pack, int carTypeIndex)
{
    // Binary search for a lower bound, so the parts of a pack must be sorted by ascending
    // CarTypeIndex. With indices 2, 2, 5, 5, 9 and 5 wanted, lo/hi go 0/5, 0/2, 2/2 and the result
    // is 2.
    const CarPart *parts = pack->Parts.Get();
    int lo = 0;
    int hi = (int)pack->NumParts;
    while (lo < hi)
    {
        int mid = (lo + hi) / 2;
        if (parts[mid].CarTypeIndex < carTypeIndex)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo equals NumParts when all indices are smaller, so the bound is tested before the element
    // is read. Wanting 4 in the example above also ends at 2, where the index is 5, and gives -1.
    if (lo < (int)pack->NumParts && parts[lo].CarTypeIndex == carTypeIndex)
        return lo;
    return -1;
}

// The index of a car-type key in the shared key table, 255 when absent.
static int FindCarTypeKeyIndex(uint32_t carTypeKey)
{
    const CarPartDatabase &db = TheCarPartDatabase;
    // The scan stops at 255 entries because the result is compared with an index byte and 255 is
    // kept for "absent". One table serves all packs, so they have to number the car types alike.
    for (uint32_t i = 0; i < db.NumCarTypeKeys && i < 255; i++)
    {
        if (db.CarTypeKeys[i] == carTypeKey)
            return (int)i;
    }
    return 255;
}

// Looks up the start of the car type's block in each pack, or resumes one past `after`, then
// filters part by part. The exclusion sets are tested against the key being searched, which for a
// slot's second key need not be the car's own.
const CarPart *CarPartDatabase::FindPartInPacks(uint32_t carTypeKey, int partType, uint32_t partKey,
                                                const CarPart *after, int level) const
{
    // The attribute names are hashed once, on the first call, and kept for later searches.
    static const uint32_t excludeHV1 = bStringHash("EXCLUDE_HV1");
    static const uint32_t excludeHV2 = bStringHash("EXCLUDE_HV2");
    static const uint32_t excludeSUV = bStringHash("EXCLUDE_SUV");
    bool isHV1 = IsInKeySet(carTypeKey, sHV1Keys, sizeof(sHV1Keys) / 4);
    bool isHV2 = IsInKeySet(carTypeKey, sHV2Keys, sizeof(sHV2Keys) / 4);
    bool isSUV = IsSUVCarType(carTypeKey);

    for (const CarPartPack *pack = FirstPack; pack != nullptr; pack = pack->Next.Get())
    {
        const CarPart *parts = pack->Parts.Get();
        if (parts == nullptr)
            continue;
        int start;
        if (after != nullptr)
        {
            if (!ContainsPart(pack, after))
                continue;
            // The offset of `after` is a pointer difference, which has meaning only inside the
            // array that holds it; hence the ContainsPart test first.
            start = (int)(after - parts) + 1;
        }
        else
        {
            start = FindFirstPartOfIndex(pack, FindCarTypeKeyIndex(carTypeKey));
            if (start < 0)
                continue;
        }
        for (int i = start; i < (int)pack->NumParts; i++)
        {
            const CarPart *part = &parts[i];
            // A part of another car type is skipped rather than ending the loop, so this scan runs
            // to the end of the pack when nothing matches.
            if (part->GetCarTypeKey() != carTypeKey || part->GetPartType() != partType)
                continue;
            if (partKey != 0 && part->GetKey() != partKey)
                continue;
            if (level != -1 && part->GetUpgradeLevel() != level)
                continue;
            if (isHV1 && part->GetAttribute(excludeHV1, 0) != 0)
                continue;
            if (isHV2 && part->GetAttribute(excludeHV2, 0) != 0)
                continue;
            if (isSUV && part->GetAttribute(excludeSUV, 0) != 0)
                continue;
            return part;
        }
    }
    return nullptr;
}

// Chooses the keys in order: an override for this car name and slot, then the default table, then
// the car's own name hash alone. An unknown car type or slot yields two zeros, which FindPart
// treats as nothing to search.
const uint32_t *GetSlotSearchKeys(int slot, int carTypeIndex)
{
    static uint32_t sharedKeys[2];
    const CarTypeInfo *carType = GetCarTypeInfoByIndex(carTypeIndex);
    if (carType == nullptr || slot < 0 || slot >= CAR_SLOT_COUNT)
    {
        sharedKeys[0] = 0;
        sharedKeys[1] = 0;
        return sharedKeys;
    }
    // One byte more than the name field, leaving room for a terminator after a name that fills it.
    char name[sizeof(carType->Name) + 1];
    carType->GetName(name, sizeof(name));
    uint32_t nameHash = bStringHash(name);
    const CarTypeTables &t = TheCarTypeTables;
    // The first matching override wins, and its keys are returned as stored, without the
    // 0xFFFFFFFF substitution applied to the defaults below.
    for (int i = 0; i < t.NumSlotSearchOverrides; i++)
    {
        const CarSlotSearchOverride &o = t.SlotSearchOverrides[i];
        if (o.CarTypeNameHash == nameHash && o.Slot == (uint32_t)slot)
            return o.Keys;
    }
    if (t.SlotSearchDefaults == nullptr)
    {
        // Without a search table a car searches only its own parts.
        sharedKeys[0] = nameHash;
        sharedKeys[1] = 0;
        return sharedKeys;
    }
    for (int k = 0; k < 2; k++)
    {
        // Each slot has two consecutive keys, so slot 3 reads entries 6 and 7. The value
        // 0xFFFFFFFF stands for the car's own name hash.
        uint32_t key = t.SlotSearchDefaults[slot * 2 + k];
        sharedKeys[k] = key == 0xFFFFFFFF ? nameHash : key;
    }
    return sharedKeys;
}

// Searches the slot's first key through the packs, then the second, so hits under the first key
// come first. To enumerate, pass each hit back as `after` with the other arguments unchanged.
const CarPart *CarPartDatabase::FindPart(int carTypeIndex, int slot, uint32_t partKey, const CarPart *after,
                                         int level) const
{
    if (slot < 0 || slot >= CAR_SLOT_COUNT)
        return nullptr;
    int partType = GetPartTypeForSlot(slot);
    const uint32_t *found = GetSlotSearchKeys(slot, carTypeIndex);
    // Copied because the result may sit in the static buffer that the next GetSlotSearchKeys call
    // overwrites.
    uint32_t keys[2] = {found[0], found[1]};
    int first = 0;
    if (after != nullptr)
    {
        // The car type key of `after` tells which of the two searches it came from. A part
        // belonging to neither key cannot be continued from and ends the enumeration.
        uint32_t afterKey = after->GetCarTypeKey();
        if (afterKey == keys[0])
            first = 0;
        else if (afterKey == keys[1])
            first = 1;
        else
            return nullptr;
    }
    for (int k = first; k < 2; k++)
    {
        if (keys[k] == 0)
            continue;
        // `after` applies only to the key it was found under; the following key starts from its
        // first part.
        const CarPart *part = FindPartInPacks(keys[k], partType, partKey, k == first ? after : nullptr, level);
        if (part != nullptr)
            return part;
    }
    return nullptr;
}

// Enumerates with level -1 (any) and compares here, so a level of -1 passed to this method is
// matched literally instead of meaning any level.
const CarPart *CarPartDatabase::FindPartOfLevel(int carTypeIndex, int slot, int level) const
{
    for (const CarPart *p = FindPart(carTypeIndex, slot, 0, nullptr, -1); p != nullptr;
         p = FindPart(carTypeIndex, slot, 0, p, -1))
    {
        if (p->GetUpgradeLevel() == level)
            return p;
    }
    return nullptr;
}

// Each step is a fresh FindPart call resuming at the last hit, so the count follows the same
// filters and key order as the search itself.
int CarPartDatabase::CountParts(int carTypeIndex, int slot, uint32_t partKey, int level) const
{
    int count = 0;
    for (const CarPart *p = FindPart(carTypeIndex, slot, partKey, nullptr, level); p != nullptr;
         p = FindPart(carTypeIndex, slot, partKey, p, level))
        count++;
    return count;
}

// Zero-based position of the part in the FindPart order. A part that is not among the hits, null
// included, gives the total number of hits, the same value CountParts returns.
int CarPartDatabase::GetPartOrdinal(const CarPart *part, int carTypeIndex, int slot, uint32_t partKey,
                                    int level) const
{
    int count = 0;
    for (const CarPart *p = FindPart(carTypeIndex, slot, partKey, nullptr, level); p != nullptr;
         p = FindPart(carTypeIndex, slot, partKey, p, level))
    {
        if (p == part)
            return count;
        count++;
    }
    return count;
}

// Takes the car type key directly instead of deriving keys from a slot. With key 0 it starts at
// the first part of a pack and accepts all car types.
const CarPart *CarPartDatabase::FindPartByCarTypeKey(uint32_t carTypeKey, int partType, uint32_t partKey,
                                                     const CarPart *after, int level) const
{
    for (const CarPartPack *pack = FirstPack; pack != nullptr; pack = pack->Next.Get())
    {
        const CarPart *parts = pack->Parts.Get();
        if (parts == nullptr)
            continue;
        int start = 0;
        if (after != nullptr)
        {
            if (!ContainsPart(pack, after))
                continue;
            start = (int)(after - parts) + 1;
        }
        else if (carTypeKey != 0)
        {
            start = FindFirstPartOfIndex(pack, FindCarTypeKeyIndex(carTypeKey));
            if (start < 0)
                continue;
        }
        for (int i = start; i < (int)pack->NumParts; i++)
        {
            const CarPart *part = &parts[i];
            // Parts of one car type are adjacent, so the first different key means the block is
            // over. This leaves the whole search, not just the current pack.
            if (carTypeKey != 0 && part->GetCarTypeKey() != carTypeKey)
                return nullptr;
            if (partType != -1 && part->GetPartType() != partType)
                continue;
            if (partKey != 0 && part->GetKey() != partKey)
                continue;
            if (level != -1 && part->GetUpgradeLevel() != level)
                continue;
            return part;
        }
    }
    return nullptr;
}

// Returns an index that counts through all packs in list order: with packs of 100 and 50 parts,
// part 7 of the second is 107. Adding or removing a pack can change which part an index means, so
// indices should not outlive the pack list.
int CarPartDatabase::FindPartIndex(uint32_t carTypeKey, int partType, uint32_t partKey) const
{
    int base = 0;
    for (const CarPartPack *pack = FirstPack; pack != nullptr; pack = pack->Next.Get())
    {
        const CarPart *parts = pack->Parts.Get();
        for (int i = 0; parts != nullptr && i < (int)pack->NumParts; i++)
        {
            const CarPart *part = &parts[i];
            if (carTypeKey != 0 && part->GetCarTypeKey() != carTypeKey)
                continue;
            if (partType != -1 && part->GetPartType() != partType)
                continue;
            if (partKey != 0 && part->GetKey() != partKey)
                continue;
            return base + i;
        }
        // Counted even when the pack has no part array, which keeps the numbering in step with
        // GetPartIndex and GetPartByIndex.
        base += (int)pack->NumParts;
    }
    return -1;
}

int CarPartDatabase::GetPartIndex(const CarPart *part) const
{
    if (part == nullptr)
        return -1;
    int base = 0;
    for (const CarPartPack *pack = FirstPack; pack != nullptr; pack = pack->Next.Get())
    {
        if (ContainsPart(pack, part))
            return base + (int)(part - pack->Parts.Get());
        base += (int)pack->NumParts;
    }
    return -1;
}

// Inverse of GetPartIndex: each pack's size is subtracted until the index falls inside one. With
// packs of 100 and 50 parts, 107 becomes 7 in the second pack, and 150 runs off the list and gives
// null.
const CarPart *CarPartDatabase::GetPartByIndex(int index) const
{
    if (index < 0)
        return nullptr;
    for (const CarPartPack *pack = FirstPack; pack != nullptr; pack = pack->Next.Get())
    {
        if (index < (int)pack->NumParts)
            return pack->Parts.Get() + index;
        index -= (int)pack->NumParts;
    }
    return nullptr;
}

int CarPartDatabase::GetNumParts() const
{
    int count = 0;
    for (const CarPartPack *pack = FirstPack; pack != nullptr; pack = pack->Next.Get())
        count += (int)pack->NumParts;
    return count;
}

// Points the shared tables at one pack, or clears them all for null, which RemovePack passes when
// the list has become empty.
void CarPartDatabase::SetSharedTables(const CarPartPack *pack)
{
    if (pack == nullptr)
    {
        StringTable = nullptr;
        StringTableSize = 0;
        AttributeLists = nullptr;
        AttributeListCount = 0;
        Attributes = nullptr;
        NumAttributes = 0;
        CarTypeKeys = nullptr;
        NumCarTypeKeys = 0;
        ModelNames = nullptr;
        NumModelNames = 0;
        return;
    }
    StringTable = pack->StringTable.Get();
    StringTableSize = pack->StringTableSize;
    AttributeLists = pack->AttributeLists.Get();
    // LoadPartPack stores the byte size of the attribute lists in Reserved24, so halving it gives
    // 16-bit entries: 10 bytes make 5. Reserved32 already holds a count of attributes and is used
    // as it is.
    AttributeListCount = pack->Reserved24 / 2;
    Attributes = pack->Attributes.Get();
    NumAttributes = pack->Reserved32;
    CarTypeKeys = pack->CarTypeKeys.Get();
    NumCarTypeKeys = pack->NumCarTypeKeys;
    ModelNames = pack->ModelNames.Get();
    NumModelNames = pack->NumModelNames;
}

// Appends at the tail and makes this pack the source of the shared tables. Its reference fields
// must be filled in before the call, since SetSharedTables reads them at once.
void CarPartDatabase::AddPack(CarPartPack *pack)
{
    pack->Next = nullptr;
    pack->Prev = LastPack;
    if (LastPack != nullptr)
        LastPack->Next = pack;
    else
        FirstPack = pack;
    LastPack = pack;
    SetSharedTables(pack);
}

// Unlinks a pack. The shared tables move to the pack now loaded last, so that no lookup reads
// the buffer of a pack that has gone.
void CarPartDatabase::RemovePack(CarPartPack *pack)
{
    // The list is walked before the pack itself is read, because UnloadCarPartChunks computes the
    // address from the chunk alone and a pack refused at load was never linked.
    bool listed = false;
    for (CarPartPack *p = FirstPack; p != nullptr; p = p->Next.Get())
    {
        if (p == pack)
        {
            listed = true;
            break;
        }
    }
    if (!listed)
        return;
    CarPartPack *next = pack->Next.Get();
    CarPartPack *prev = pack->Prev.Get();
    if (prev != nullptr)
        prev->Next = next;
    else
        FirstPack = next;
    if (next != nullptr)
        next->Prev = prev;
    else
        LastPack = prev;
    pack->Next = nullptr;
    pack->Prev = nullptr;
    SetSharedTables(LastPack);
}

// Loads a part pack: computes the member chunks from their headers, checks every count against
// its chunk and writes the references of the header. A pack that does not fit is refused.
static bool LoadPartPack(bChunk *container)
{
    uint8_t *data = container->GetData();
    uint32_t size = container->GetSize();
    uint8_t *members[7];
    uint32_t sizes[7];
    uint32_t pos = 0;
    for (int i = 0; i < 7; i++)
    {
        if (pos + 8 > size)
            return false;
        bChunk *member = (bChunk *)(data + pos);
        uint32_t memberSize = member->GetSize();
        // The test above guarantees that size - pos - 8 does not wrap. With size 100 and pos 60, a
        // member may have at most 32 bytes of payload.
        if (memberSize > size - pos - 8)
            return false;
        members[i] = member->GetData();
        sizes[i] = memberSize;
        pos += 8 + memberSize;
    }
    if (sizes[0] < sizeof(CarPartPack))
        return false;
    // Records are used in place: 32-bit tables must be 4-byte aligned, the 16-bit ones 2-byte.
    static const int alignment[7] = {4, 1, 2, 4, 4, 4, 2};
    for (int i = 0; i < 7; i++)
    {
        if ((uintptr_t)members[i] % alignment[i] != 0)
            return false;
    }
    CarPartPack *pack = (CarPartPack *)members[0];
    // The products are formed in 64 bits: 0x40000000 keys times 4 would wrap to 0 in 32 bits and
    // pass the test.
    if ((uint64_t)pack->NumCarTypeKeys * 4 > sizes[5] || (uint64_t)pack->NumModelNames * 36 > sizes[4] ||
        (uint64_t)pack->NumParts * 14 > sizes[6])
        return false;

    pack->StringTable = (const char *)members[1];
    pack->StringTableSize = sizes[1];
    pack->AttributeLists = (const int16_t *)members[2];
    pack->Reserved24 = sizes[2];
    pack->Attributes = (const CarPartAttribute *)members[3];
    pack->Reserved32 = sizes[3] / 8;
    pack->ModelNames = (CarPartModelNames *)members[4];
    pack->CarTypeKeys = (const uint32_t *)members[5];
    pack->Parts = (CarPart *)members[6];

    // Names arrive as offsets into the string table and are replaced in place by encoded
    // references. Rows with Mode 0 are left untouched, and 0xFFFFFFFF marks an entry without a
    // name.
    CarPartModelNames *names = pack->ModelNames.Get();
    for (uint32_t r = 0; r < pack->NumModelNames; r++)
    {
        if (names[r].Mode == 0)
            continue;
        for (int v = 0; v < 2; v++)
        {
            for (int l = 0; l < 4; l++)
            {
                uint32_t offset = names[r].Names[v][l];
                if (offset == 0xFFFFFFFF)
                    continue;
                // The string must start and end inside the table: in a 10-byte table, offset 8
                // needs a zero at byte 8 or 9. An entry that fails becomes "no name" and the pack
                // still loads.
                if (offset >= sizes[1] || memchr(members[1] + offset, 0, sizes[1] - offset) == nullptr)
                    names[r].Names[v][l] = 0xFFFFFFFF;
                else
                    names[r].Names[v][l] = bRef32Encode(members[1] + offset);
            }
        }
    }
    // Comes last, so a pack refused by a check above has changed neither the list nor the shared
    // tables.
    TheCarPartDatabase.AddPack(pack);
    return true;
}

static void ReportBadChunk(uint32_t id, const char *what)
{
    SysPrintAlert("CarPartDatabase: chunk 0x%08X refused: %s\n", id, what);
}

// The payload of the car-type table starts at the first 16-byte boundary of the chunk payload.
static void LoadCarTypeTable(bChunk *chunk)
{
    uint8_t *data = chunk->GetData();
    uint32_t size = chunk->GetSize();
    // Rounds up to a multiple of 16: a payload at 0x1008 starts its records at 0x1010, and the 8
    // skipped bytes are taken off the size before the records are counted.
    uintptr_t aligned = ((uintptr_t)data + 15) & ~(uintptr_t)15;
    uint32_t skip = (uint32_t)(aligned - (uintptr_t)data);
    int count = size > skip ? (int)((size - skip) / sizeof(CarTypeInfo)) : 0;
    if (count > CAR_TYPE_COUNT)
        count = CAR_TYPE_COUNT;
    // A short table is reported but still installed, with NumCarTypes set to the records it really
    // has.
    if (count < CAR_TYPE_COUNT)
        ReportBadChunk(CHUNK_CAR_TYPE_INFOS, "fewer than 46 car types");
    TheCarTypeTables.CarTypes = count > 0 ? (CarTypeInfo *)aligned : nullptr;
    TheCarTypeTables.NumCarTypes = count;
    ResetCarTypePhysicsChecks();
}

// Returns 1 for each chunk ID it owns, even if the content was rejected and reported, so 0 means
// only that the chunk belongs to another handler.
int LoadCarPartChunks(bChunk *chunk)
{
    uint32_t id = chunk->GetID();
    uint32_t size = chunk->GetSize();
    uint8_t *data = chunk->GetData();
    CarTypeTables &t = TheCarTypeTables;
    switch (id)
    {
    case CHUNK_CAR_TYPE_INFOS:
        LoadCarTypeTable(chunk);
        return 1;
    case CHUNK_CAR_TYPE_EXTRA:
        if ((uintptr_t)data % 4 != 0)
        {
            ReportBadChunk(id, "records not 4-byte aligned");
            return 1;
        }
        t.ExtraRecords = (const CarTypeExtraRecord *)data;
        t.NumExtraRecords = (int)(size / sizeof(CarTypeExtraRecord));
        return 1;
    case CHUNK_CAR_SLOT_SEARCH:
        // The defaults take two 4-byte keys for each of the 170 slots, 1360 bytes, and the
        // overrides follow directly. A payload of 1400 bytes leaves 40, which is two 16-byte
        // overrides; the remainder is ignored.
        if (size < CAR_SLOT_COUNT * 8 || (uintptr_t)data % 4 != 0)
        {
            ReportBadChunk(id, "slot search table too short or not 4-byte aligned");
            return 1;
        }
        t.SlotSearchDefaults = (const uint32_t *)data;
        t.SlotSearchOverrides = (const CarSlotSearchOverride *)(data + CAR_SLOT_COUNT * 8);
        t.NumSlotSearchOverrides = (int)((size - CAR_SLOT_COUNT * 8) / 16);
        return 1;
    case CHUNK_CAR_RENDER_DATA:
        t.RenderData = data;
        return 1;
    case CHUNK_CAR_UNUSED_TABLE:
        t.UnusedTable = data;
        t.UnusedTableAt128 = data + 128;
        return 1;
    case CHUNK_CAR_PART_PACK:
        if (!LoadPartPack(chunk))
            ReportBadChunk(id, "part pack does not fit its chunk or is not aligned");
        return 1;
    default:
        return 0;
    }
}

int UnloadCarPartChunks(bChunk *chunk)
{
    uint32_t id = chunk->GetID();
    CarTypeTables &t = TheCarTypeTables;
    switch (id)
    {
    case CHUNK_CAR_TYPE_INFOS:
        t.CarTypes = nullptr;
        t.NumCarTypes = 0;
        return 1;
    case CHUNK_CAR_TYPE_EXTRA:
        t.ExtraRecords = nullptr;
        t.NumExtraRecords = 0;
        return 1;
    case CHUNK_CAR_PART_PACK:
        // The pack header is the payload of the first member chunk, 8 bytes into the container's
        // data, the same address LoadPartPack linked. The size test makes sure the container can
        // hold it.
        if (chunk->GetSize() >= 8 + sizeof(CarPartPack))
            TheCarPartDatabase.RemovePack((CarPartPack *)(chunk->GetData() + 8));
        return 1;
    // These tables are released too, so that an unloaded bundle leaves no table pointing into it.
    case CHUNK_CAR_SLOT_SEARCH:
        t.SlotSearchDefaults = nullptr;
        t.SlotSearchOverrides = nullptr;
        t.NumSlotSearchOverrides = 0;
        return 1;
    case CHUNK_CAR_RENDER_DATA:
        t.RenderData = nullptr;
        return 1;
    case CHUNK_CAR_UNUSED_TABLE:
        t.UnusedTable = nullptr;
        t.UnusedTableAt128 = nullptr;
        return 1;
    default:
        return 0;
    }
}

void ResetCarPartDatabase()
{
    // RemovePack moves FirstPack on each time, which ends the loop, and the last removal also
    // clears the shared tables. The buffers themselves are not freed here.
    while (TheCarPartDatabase.GetFirstPack() != nullptr)
        TheCarPartDatabase.RemovePack(TheCarPartDatabase.GetFirstPack());
    TheCarTypeTables = CarTypeTables();
}
