// What the codec tests share: an allocator over the heap that counts live
// blocks (128-byte aligned, as the frame pool asks), and a list of chunks a
// codec source hands out in order, counting the releases.
#pragma once

#include "base/Allocator.h"
#include "medialib/movie/Codec.h"

#include <cstdlib>
#include <vector>

namespace movietest
{

struct HeapAllocator : Allocator
{
    int Live = 0;
    void *Alloc(int size, const AllocatorParam *) override
    {
        ++Live;
        return std::aligned_alloc(128, ((size_t)size + 127) & ~(size_t)127);
    }
    void Free(void *memory, int) override
    {
        if (memory)
            --Live, std::free(memory);
    }
    int Release() override { return 1; }
};

struct Chunks
{
    std::vector<std::vector<uint8_t>> List;
    size_t Next = 0;
    int Released = 0;

    static bool Get(AV::CodecSource *, void *context, AV::ChunkSlot *slot)
    {
        Chunks *c = (Chunks *)context;
        if (c->Next >= c->List.size())
            return false;
        const std::vector<uint8_t> &bytes = c->List[c->Next++];
        *slot = {bytes.data(), bytes.data() + 8, (int32_t)bytes.size()};
        return true;
    }
    static void Release(AV::CodecSource *, void *context, const AV::ChunkSlot &) { ((Chunks *)context)->Released++; }
};

} // namespace movietest
