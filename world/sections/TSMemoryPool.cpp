/*
 * Allocates 128-byte-rounded blocks from one memory range given to Init. A ring of descriptors in
 * address order, with Blocks as its sentinel, covers the range without gaps; Allocate splits a
 * free block and Free merges it with free neighbours. Descriptors come from the fixed Store inside
 * the pool object, so nothing is written into the managed memory itself. The Hook functions
 * translate the general allocator's flags and calls into these operations.
 */
#include "world/sections/TSMemoryPool.h"

#include <cstring>

// 1 and 128 give 128, 129 gives 256. The mask works only because the alignment is a power of two.
static int RoundUp128(int bytes)
{
    return (bytes + (TS_MEMORY_ALIGNMENT - 1)) & ~(TS_MEMORY_ALIGNMENT - 1);
}

// The sentinel keeps both neighbours non-null, so an empty ring and its ends need no special case.
static void LinkAfter(TSMemoryBlock *after, TSMemoryBlock *block)
{
    block->Prev = after;
    block->Next = after->Next;
    after->Next->Prev = block;
    after->Next = block;
}

static void Unlink(TSMemoryBlock *block)
{
    block->Prev->Next = block->Next;
    block->Next->Prev = block->Prev;
}

// The hook functions of memory pool 1.
static void *HookAlloc(void *context, int size, const char *name, int, int flags)
{
    TSMemoryPool *pool = (TSMemoryPool *)context;
    // The flag field counts front bytes in units of 4.
    const int front = (int)(((unsigned)flags >> ALLOC_FRONT_SHIFT) & ALLOC_FIELD_MASK) * 4;
    int placement = TS_PLACE_TOP;
    if (flags & ALLOC_BEST_FIT)
        placement |= TS_PLACE_BEST_FIT;
    if (flags & ALLOC_LOW_END)
        placement |= TS_PLACE_LOW_FIRST;
    // Front bytes sit in a 128-byte lead of their own, so the block's start
    // (what a free rounds down to) stays the allocation's start.
    const int lead = front > 0 ? RoundUp128(front) : 0;
    // Keeps size + lead inside the int range.
    if (size < 0 || size > 0x70000000 - lead)
        return nullptr;
    uint8_t *block = (uint8_t *)pool->Allocate(size + lead, name, placement, nullptr);
    if (block == nullptr)
        return nullptr;
    // The address front bytes further on is 128-byte aligned. With front 16 the lead is 128 and
    // the caller gets block + 112, which Free rounds down to block.
    return block + lead - front;
}

static void HookFree(void *context, void *memory)
{
    ((TSMemoryPool *)context)->Free(memory);
}

static int HookCountFree(void *context)
{
    return ((TSMemoryPool *)context)->GetTotalFree();
}

static int HookLargestFree(void *context)
{
    return ((TSMemoryPool *)context)->GetLargestFree();
}

// The memory has to start on a 128-byte boundary, since Free rounds addresses down to one. The
// hook keeps a pointer to this object, so it must stay in place while installed.
void TSMemoryPool::Init(void *memory, int size)
{
    std::memset((void *)this, 0, sizeof(*this));
    PoolNumber = TS_MEMORY_POOL_NUMBER;
    Blocks.Next = Blocks.Prev = &Blocks;
    // Pushed last to first, so Store[0] is handed out first.
    for (int i = TS_MEMORY_BLOCKS - 1; i >= 0; i--)
        FreeDescriptor(&Store[i]);
    Start = (uint8_t *)memory;
    // Rounded down to whole units: 1000 gives 896. Without memory the ring stays empty and each
    // allocation fails.
    Size = memory != nullptr && size > 0 ? size & ~(TS_MEMORY_ALIGNMENT - 1) : 0;
    if (Size > 0)
    {
        TSMemoryBlock *all = NewDescriptor();
        all->Address = Start;
        all->Size = Size;
        all->Used = 0;
        LinkAfter(&Blocks, all);
    }
    Hook.Context = this;
    Hook.Start = Start;
    Hook.Size = (size_t)Size;
    Hook.Alloc = HookAlloc;
    Hook.Free = HookFree;
    Hook.CountFree = HookCountFree;
    Hook.LargestFree = HookLargestFree;
}

void TSMemoryPool::InstallHook()
{
    bSetAllocatorHook(PoolNumber, &Hook);
}

void TSMemoryPool::RemoveHook()
{
    bSetAllocatorHook(PoolNumber, nullptr);
}

// Null when all descriptors are in use; Allocate counts them beforehand so that it never meets
// this.
TSMemoryBlock *TSMemoryPool::NewDescriptor()
{
    TSMemoryBlock *d = FreeDescriptors;
    if (d != nullptr)
        FreeDescriptors = d->Next;
    return d;
}

void TSMemoryPool::FreeDescriptor(TSMemoryBlock *block)
{
    block->Next = FreeDescriptors;
    block->Prev = nullptr;
    FreeDescriptors = block;
}

static int CountFreeDescriptors(const TSMemoryBlock *d)
{
    int n = 0;
    for (; d != nullptr; d = d->Next)
        n++;
    return n;
}

void *TSMemoryPool::Allocate(int bytes, const char *, int placement, void *address)
{
    if (bytes < 0 || bytes > Size)
        return nullptr;
    // A request for 0 bytes still takes a 128-byte block, giving it an address of its own.
    const int size = RoundUp128(bytes > 0 ? bytes : 1);
    TSMemoryBlock *chosen = nullptr;
    uint8_t *at = nullptr;
    if (address != nullptr)
    {
        uint8_t *a = (uint8_t *)address;
        if (((uintptr_t)a & (TS_MEMORY_ALIGNMENT - 1)) != 0)
            return nullptr;
        // A fixed address succeeds only if the whole rounded range lies inside a single free
        // block.
        for (TSMemoryBlock *b = Blocks.Next; b != &Blocks; b = b->Next)
            if (!b->Used && a >= b->Address && a + size <= b->Address + b->Size)
            {
                chosen = b;
                at = a;
                break;
            }
    }
    else
    {
        if (placement & TS_PLACE_BEST_FIT)
        {
            // The smallest block that fits; among equals the one at the lowest address, as only a
            // strictly smaller one replaces it.
            for (TSMemoryBlock *b = Blocks.Next; b != &Blocks; b = b->Next)
                if (!b->Used && b->Size >= size && (chosen == nullptr || b->Size < chosen->Size))
                    chosen = b;
        }
        else if (placement & TS_PLACE_LOW_FIRST)
        {
            for (TSMemoryBlock *b = Blocks.Next; b != &Blocks && chosen == nullptr; b = b->Next)
                if (!b->Used && b->Size >= size)
                    chosen = b;
        }
        else
        {
            // Walks back from the high end, so the default fills the range from the top down.
            for (TSMemoryBlock *b = Blocks.Prev; b != &Blocks && chosen == nullptr; b = b->Prev)
                if (!b->Used && b->Size >= size)
                    chosen = b;
        }
        // The low-first flag also decides the end to cut from, so combined with best fit it places
        // the allocation at the start of the chosen block.
        if (chosen != nullptr)
            at = (placement & TS_PLACE_LOW_FIRST) ? chosen->Address : chosen->Address + chosen->Size - size;
    }
    if (chosen == nullptr)
        return nullptr;

    // Split into the part before, the used block and the part after; empty parts vanish.
    const int before = (int)(at - chosen->Address);
    const int after = chosen->Size - before - size;
    // Checked before the ring is touched, so a shortage of descriptors fails without leaving a
    // half-made split. The used part keeps the chosen block's descriptor.
    if (CountFreeDescriptors(FreeDescriptors) < (before > 0) + (after > 0))
        return nullptr;
    if (before > 0)
    {
        TSMemoryBlock *b = NewDescriptor();
        b->Address = chosen->Address;
        b->Size = before;
        b->Used = 0;
        LinkAfter(chosen->Prev, b);
    }
    if (after > 0)
    {
        TSMemoryBlock *b = NewDescriptor();
        b->Address = at + size;
        b->Size = after;
        b->Used = 0;
        LinkAfter(chosen, b);
    }
    chosen->Address = at;
    chosen->Size = size;
    chosen->Used = 1;
    // Counts successful allocations; Free does not lower it.
    AllocationCount++;
    return at;
}

bool TSMemoryPool::Free(void *address)
{
    // Rounding lets an address with front bytes find its block. An address outside the first 128
    // bytes of a used block, or one whose block is already free, finds nothing and returns false.
    uint8_t *a = (uint8_t *)((uintptr_t)address & ~(uintptr_t)(TS_MEMORY_ALIGNMENT - 1));
    TSMemoryBlock *b = Blocks.Next;
    while (b != &Blocks && !(b->Used && b->Address == a))
        b = b->Next;
    if (b == &Blocks)
        return false;
    b->Used = 0;
    TSMemoryBlock *next = b->Next;
    // Merging on both sides keeps two free blocks from ever being neighbours, so a free block is a
    // complete free run and GetLargestFree needs no joining.
    if (next != &Blocks && !next->Used)
    {
        b->Size += next->Size;
        Unlink(next);
        FreeDescriptor(next);
    }
    TSMemoryBlock *prev = b->Prev;
    if (prev != &Blocks && !prev->Used)
    {
        // The lower block survives and absorbs this one, including what it just took from the
        // next.
        prev->Size += b->Size;
        Unlink(b);
        FreeDescriptor(b);
    }
    return true;
}

int TSMemoryPool::GetTotalFree() const
{
    int total = 0;
    for (const TSMemoryBlock *b = Blocks.Next; b != &Blocks; b = b->Next)
        if (!b->Used)
            total += b->Size;
    return total;
}

int TSMemoryPool::GetLargestFree() const
{
    int largest = 0;
    for (const TSMemoryBlock *b = Blocks.Next; b != &Blocks; b = b->Next)
        if (!b->Used && b->Size > largest)
            largest = b->Size;
    return largest;
}

int TSMemoryPool::CountUsedBlocks() const
{
    int n = 0;
    for (const TSMemoryBlock *b = Blocks.Next; b != &Blocks; b = b->Next)
        n += b->Used ? 1 : 0;
    return n;
}

// Accepts an address anywhere inside a used block, not just its start.
const TSMemoryBlock *TSMemoryPool::FindUsedBlock(const void *address) const
{
    const uint8_t *a = (const uint8_t *)address;
    for (const TSMemoryBlock *b = Blocks.Next; b != &Blocks; b = b->Next)
        if (b->Used && a >= b->Address && a < b->Address + b->Size)
            return b;
    return nullptr;
}

// Tests the whole managed range, used or free; the end address is outside.
bool TSMemoryPool::Contains(const void *address) const
{
    const uint8_t *a = (const uint8_t *)address;
    return Start != nullptr && a >= Start && a < Start + Size;
}
