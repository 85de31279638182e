// The sound library's arena: one block handed over by the game, with its
// header at the start and its table of allocated blocks growing down from the
// end. Blocks are found first fit in address order, 16-byte aligned, and the
// lowest free space ever seen is kept as the peak use.

#include "medialib/sound/SoundState.h"

#include <cstring>

static SndArenaHeader *Header() { return (SndArenaHeader *)gSnd.Arena; }

// The table entries in address order: entry 0 sits just below the table top.
static SndArenaBlock *Entry(int index)
{
    return (SndArenaBlock *)(gSnd.Arena + Header()->TableTop) - 1 - index;
}

static int BlockCount() { return -Header()->BlockCount; }

// The usable bytes from the first usable address to the table's lower end.
static uint32_t UsableEnd()
{
    const SndArenaHeader *h = Header();
    const uint32_t tableBottom = h->TableTop - (uint32_t)BlockCount() * sizeof(SndArenaBlock);
    return tableBottom - h->FirstUsable;
}

bool SndArenaFormat(void *block, int size)
{
    if (block == nullptr || size < 64) return false;
    std::memset(block, 0, (size_t)size);
    gSnd.Arena = (uint8_t *)block;
    SndArenaHeader *h = Header();
    const uintptr_t start = (uintptr_t)block;
    h->FirstUsable = (uint32_t)(((start + 24 + 15) & ~(uintptr_t)15) - start);
    h->TableTop = (uint32_t)size - 8;
    h->TotalSize = (uint32_t)size;
    h->BytesLeft = (uint32_t)size - 47;
    h->LowestFree = (uint32_t)size - 15;
    h->BlockCount = 0;
    return true;
}

void *SndAlloc(int size)
{
    if (gSnd.Arena == nullptr || size < 0) return nullptr;
    SndArenaHeader *h = Header();
    const uint32_t need = ((uint32_t)size + 15) & ~15u;
    const int count = BlockCount();
    // The new entry takes 8 bytes of the table first.
    if (h->TableTop < h->FirstUsable + (uint32_t)(count + 1) * sizeof(SndArenaBlock)) return nullptr;
    const uint32_t limit = UsableEnd() - (uint32_t)sizeof(SndArenaBlock);
    // The blocks must leave room below the table for its new entry.
    const uint32_t lastEnd = count > 0 ? Entry(count - 1)->Offset + Entry(count - 1)->Size : 0;
    if (lastEnd > limit) return nullptr;
    uint32_t gapStart = 0;
    int place = count;
    for (int i = 0; i < count; i++)
    {
        const SndArenaBlock *b = Entry(i);
        if (b->Offset - gapStart >= need)
        {
            place = i;
            break;
        }
        gapStart = b->Offset + b->Size;
    }
    if (place == count && limit - gapStart < need) return nullptr;
    // Later entries move one place down to keep the table in address order.
    for (int i = count; i > place; i--)
        *Entry(i) = *Entry(i - 1);
    Entry(place)->Offset = gapStart;
    Entry(place)->Size = need;
    h->BlockCount--;
    h->BytesLeft -= (uint32_t)sizeof(SndArenaBlock);
    const SndArenaBlock *last = Entry(count);
    const uint32_t behind = UsableEnd() - (last->Offset + last->Size);
    if (behind < h->LowestFree) h->LowestFree = behind;
    return gSnd.Arena + h->FirstUsable + gapStart;
}

void SndFree(void *pointer)
{
    if (gSnd.Arena == nullptr || pointer == nullptr) return;
    SndArenaHeader *h = Header();
    const uint8_t *first = gSnd.Arena + h->FirstUsable;
    if ((const uint8_t *)pointer < first) return;
    const uint64_t offset = (uint64_t)((const uint8_t *)pointer - first);
    const int count = BlockCount();
    for (int i = 0; i < count; i++)
    {
        if (Entry(i)->Offset != offset) continue;
        for (int j = i; j < count - 1; j++)
            *Entry(j) = *Entry(j + 1);
        h->BlockCount++;
        h->BytesLeft += (uint32_t)sizeof(SndArenaBlock);
        return;
    }
}

int SndArenaPeakPercent()
{
    if (!gSnd.Initialised || gSnd.Arena == nullptr) return SND_ERR_NOT_READY;
    const SndArenaHeader *h = Header();
    return (int)((uint64_t)(h->TotalSize - h->LowestFree) * 100 / h->TotalSize);
}
