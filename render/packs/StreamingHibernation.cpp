/*
 * Keeps streamed solids in memory after their own pack is released, so that reopening the pack
 * need not read them again. Hibernating moves resident entries, with their index entries, out of a
 * named pack into one permanent pack in the solid loader's list; the buffers stay where they are
 * and only the bookkeeping changes hands. Waking matches entries by hash and moves them back into
 * the reopened pack. Index and table are parallel arrays sorted by hash, so additions are followed
 * by a sort and removals by a compaction, and the count is then copied to the pack and its list.
 */
#include "base/MemoryPool.h"
#include "render/engine/eEngine.h"
#include "render/packs/StreamingPackLoads.h"
#include "render/packs/StreamingPackRecords.h"

#include <cstring>
#include <new>

// The permanent pack that keeps the solids of hibernated packs, with its list
// (index and streaming table of 256 entries each, in pool memory).
static eStreamingPack *sHibernationPack;
static eSolidPack *sHibernationList;
static eSolidIndexEntry *sHibernationIndex;
static StreamingEntry *sHibernationTable;
// The working count: the move loop raises it entry by entry, and SetHibernationCount then copies
// it to the pack and the list.
static int sHibernatingCount;

eStreamingPack *eGetHibernationPack()
{
    if (sHibernationPack != nullptr)
        return sHibernationPack;
    const int listBytes = (int)sizeof(eSolidPack);
    const int indexBytes = HIBERNATION_CAPACITY * (int)sizeof(eSolidIndexEntry);
    const int tableBytes = HIBERNATION_CAPACITY * (int)sizeof(StreamingEntry);
    // One block holds list, index and table in that order. With 256 entries the index starts at
    // byte 144 and takes 2048 bytes, so the table starts at byte 2192.
    uint8_t *memory = (uint8_t *)bMalloc(listBytes + indexBytes + tableBytes, 0);
    static eStreamingPack sPack;
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, (size_t)(listBytes + indexBytes + tableBytes));
    sHibernationList = (eSolidPack *)memory;
    sHibernationIndex = (eSolidIndexEntry *)(memory + listBytes);
    sHibernationTable = (StreamingEntry *)(memory + listBytes + indexBytes);
    sHibernationList->Unused8 = 29;
    std::strcpy(sHibernationList->Name, "Hibernating");
    sHibernationList->SolidCount = 0;
    sHibernationList->Index = sHibernationIndex;
    sHibernationList->StreamingTable = sHibernationTable;
    eLinkSolidPack(sHibernationList);

    // The record is static storage and does not come from the slot pool of ordinary packs. Its
    // loader's PackCount is not raised either, so eCountStreamingPacks leaves it out.
    eStreamingPack *pack = new (&sPack) eStreamingPack{};
    std::strcpy(pack->FileName, "HIBERNATING");
    pack->HeaderDone = true;
    pack->RefCount = 1;
    pack->Members = sHibernationTable;
    pack->MemberCount = 0;
    pack->HeaderRecord = sHibernationList;
    pack->Loader = eGetSolidStreamingLoader();
    pack->Loader->Packs.AddTail(pack);
    sHibernationPack = pack;
    return pack;
}

int eCountHibernatingSolids()
{
    int n = 0;
    // A member released through the solid loader leaves its entry here without data until the next
    // Compact, so the entries are tested one by one.
    for (int h = 0; h < sHibernatingCount; h++)
        n += sHibernationTable[h].Data != 0 ? 1 : 0;
    return n;
}

static void SetHibernationCount(int count)
{
    sHibernatingCount = count;
    sHibernationPack->MemberCount = count;
    sHibernationList->SolidCount = (uint32_t)count;
    // The set of solids changed, so the texture packs recorded for the list no longer match it and
    // must be worked out again.
    sHibernationList->DependencyCount = SOLID_DEPENDENCIES_STALE;
}

// Drops the entries that left hibernation (hash 0: woken) or whose member was
// released through the solid loader (no data), keeping the order.
static void Compact()
{
    int n = 0;
    for (int h = 0; h < sHibernatingCount; h++)
    {
        if (sHibernationTable[h].Hash == 0 || sHibernationTable[h].Data == 0)
            continue;
        // The write position n never passes h, so moving entries down in place overwrites no entry
        // still to be visited. Index and table move together because a position must mean the same
        // solid in both.
        sHibernationTable[n] = sHibernationTable[h];
        sHibernationIndex[n] = sHibernationIndex[h];
        n++;
    }
    for (int h = n; h < sHibernatingCount; h++)
    {
        sHibernationTable[h] = StreamingEntry{};
        sHibernationIndex[h] = eSolidIndexEntry{};
    }
    SetHibernationCount(n);
}

// Sorts the hibernated index and table by hash (insertion sort keeps equal hashes in order).
static void SortHibernation()
{
    for (int i = 1; i < sHibernatingCount; i++)
    {
        const eSolidIndexEntry index = sHibernationIndex[i];
        const StreamingEntry entry = sHibernationTable[i];
        int j = i;
        // The strict comparison stops at an equal hash. The order by hash is what the binary
        // search in the loader's member lookup depends on.
        while (j > 0 && sHibernationIndex[j - 1].Hash > index.Hash)
        {
            sHibernationIndex[j] = sHibernationIndex[j - 1];
            sHibernationTable[j] = sHibernationTable[j - 1];
            j--;
        }
        sHibernationIndex[j] = index;
        sHibernationTable[j] = entry;
    }
}

int eHibernateStreamingSolidPack(const char *name)
{
    eStreamingPack *hibernation = eGetHibernationPack();
    if (hibernation == nullptr || name == nullptr)
        return 0;
    // A member whose read is still out cannot move: its read ends first.
    eWaitForStreamingSolidPack(name);
    eStreamingPack *pack = eFindStreamingPack(eGetSolidStreamingLoader(), name);
    if (pack == nullptr || pack == hibernation || pack->Members == nullptr)
        return 0;
    eSolidPack *list = (eSolidPack *)pack->HeaderRecord;
    eSolidIndexEntry *index = list != nullptr ? list->Index.Get() : nullptr;
    Compact(); // entries released since they came leave room
    int moved = 0;
    for (int e = 0; e < pack->MemberCount && index != nullptr; e++)
    {
        StreamingEntry &entry = pack->Members[e];
        if (entry.Data == 0 || (entry.Flags & STREAMING_ENTRY_IN_FLIGHT) != 0)
            continue;
        // When the store is full the remaining members stay with their pack, and the unload that
        // follows a release frees them in the usual way.
        if (sHibernatingCount >= HIBERNATION_CAPACITY)
            break;
        sHibernationTable[sHibernatingCount] = entry;
        sHibernationIndex[sHibernatingCount] = index[e];
        sHibernatingCount++;
        // Only the pack totals change hands. The loader's totals stay as they are, since the
        // member remains resident under the same loader.
        pack->ResidentCount--;
        pack->ResidentBytes -= (int32_t)entry.StoredSize;
        hibernation->ResidentCount++;
        hibernation->ResidentBytes += (int32_t)entry.StoredSize;
        // The copy now owns the buffer and the references. Clearing the data here keeps the
        // closing pack from freeing a buffer that the hibernation pack still uses.
        entry.RefCount = 0;
        entry.Data = 0;
        index[e].Solid = nullptr;
        moved++;
    }
    if (moved > 0)
    {
        SortHibernation();
        SetHibernationCount(sHibernatingCount);
    }
    return moved;
}

void eWakeStreamingSolidPack(const char *name)
{
    eStreamingPack *hibernation = eGetHibernationPack();
    if (hibernation == nullptr || name == nullptr)
        return;
    eWaitForStreamingSolidPack(name);
    eStreamingPack *pack = eFindStreamingPack(eGetSolidStreamingLoader(), name);
    if (pack == nullptr || pack == hibernation || pack->Members == nullptr)
        return;
    eSolidPack *list = (eSolidPack *)pack->HeaderRecord;
    eSolidIndexEntry *index = list != nullptr ? list->Index.Get() : nullptr;
    bool woke = false;
    for (int h = 0; h < sHibernatingCount && index != nullptr; h++)
    {
        StreamingEntry &kept = sHibernationTable[h];
        if (kept.Hash == 0 || kept.Data == 0)
            continue;
        StreamingEntry *entry = (StreamingEntry *)eBinarySearchU32(kept.Hash, pack->Members, pack->MemberCount, 0,
                                                                   (int)sizeof(StreamingEntry));
        // A member the reopened pack already holds (or reads) keeps its own copy.
        if (entry == nullptr || entry->Data != 0 || entry->RefCount != 0)
            continue;
        // Members and index share their positions, so the offset found in one addresses the other.
        const int at = (int)(entry - pack->Members);
        *entry = kept;
        index[at] = sHibernationIndex[h];
        if (kept.Data != 0)
        {
            hibernation->ResidentCount--;
            hibernation->ResidentBytes -= (int32_t)kept.StoredSize;
            pack->ResidentCount++;
            pack->ResidentBytes += (int32_t)kept.StoredSize;
        }
        // Hash 0 marks the entry for Compact. The table is out of order until that has run, which
        // is harmless inside this loop because it searches only the reopened pack's table.
        kept.Hash = 0;
        woke = true;
    }
    if (!woke)
        return;
    Compact();
    if (list != nullptr)
        list->DependencyCount = SOLID_DEPENDENCIES_STALE;
}

bool eReleaseStreamingSolidPackKeepingMembers(const char *name)
{
    eStreamingPack *pack = name != nullptr ? eFindStreamingPack(eGetSolidStreamingLoader(), name) : nullptr;
    // Only the release of the last reference hibernates the members. With other users left the
    // pack stays open and keeps them itself.
    if (pack != nullptr && pack->RefCount == 1) eHibernateStreamingSolidPack(name);
    return eUnloadStreamingSolidPack(name);
}
