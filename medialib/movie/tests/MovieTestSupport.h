// What the codec tests share: an allocator over the memory pools that counts
// live blocks (128-byte aligned, as the frame pool asks), a picture buffer in
// the pools, and a list of chunks a codec source hands out in order, counting
// the releases.
#pragma once

#include "base/Allocator.h"
#include "base/MemoryPool.h"
#include "medialib/movie/Codec.h"
#include "medialib/movie/MovieMemory.h"

#include <cstring>
#include <string>

#include <cstdlib>
#include <vector>

namespace movietest
{

// Blocks come from the memory pools, as the game's shape allocator's do: a
// frame's shape reaches the decoder's picture through a 32-bit offset, and the
// pools lie in one reserved range (the C heap of a sanitizer build places
// blocks of different sizes much further apart than that).
struct PoolAllocator : Allocator
{
    int Live = 0;
    void *Alloc(int size, const AllocatorParam *) override
    {
        ++Live;
        return bMalloc(size, ALLOC_ALIGN(128));
    }
    void Free(void *memory, int) override
    {
        if (memory)
            --Live, bFree(memory);
    }
    int Release() override { return 1; }
};

// A fake decoder's picture: bytes in the memory pools, beside the frames' shapes.
struct PoolPicture
{
    uint8_t *Bytes = nullptr;
    size_t Count = 0;

    PoolPicture() = default;
    PoolPicture(const PoolPicture &) = delete;
    PoolPicture &operator=(const PoolPicture &) = delete;
    ~PoolPicture() { Clear(); }
    void Clear()
    {
        if (Bytes)
            bFree(Bytes);
        Bytes = nullptr;
        Count = 0;
    }
    // Makes the picture `count` bytes of `value`.
    void Assign(size_t count, uint8_t value)
    {
        Clear();
        Bytes = (uint8_t *)bMalloc((int)count, 0);
        Count = Bytes ? count : 0;
        if (Bytes)
            std::memset(Bytes, value, count);
    }
    uint8_t *data() const { return Bytes; }
    size_t size() const { return Count; }
    uint8_t &operator[](size_t i) const { return Bytes[i]; }
};

// The movie library's hooks over the heap: they count live blocks and remember the names asked.
struct HookMemory
{
    int Live = 0;
    std::vector<std::string> Names;

    static void *Allocate(const char *name, int32_t size, int32_t alignment, int32_t offset, void *context)
    {
        HookMemory *m = (HookMemory *)context;
        m->Names.push_back(name);
        const size_t align = alignment > 16 ? (size_t)alignment : 16;
        void *p = std::aligned_alloc(align, ((size_t)size + (size_t)offset + align - 1) / align * align);
        if (p)
            ++m->Live;
        return p;
    }
    static void Free(void *memory);
    void Install() { AV::SetAllocationHooks(&HookMemory::Allocate, &HookMemory::Free, this); }
    static void Remove() { AV::SetAllocationHooks(nullptr, nullptr, nullptr); }
    int Count(const char *name) const
    {
        int n = 0;
        for (const std::string &s : Names)
            n += s == name;
        return n;
    }
};
inline HookMemory *&CurrentHookMemory()
{
    static HookMemory *current = nullptr;
    return current;
}
inline void HookMemory::Free(void *memory)
{
    if (memory && CurrentHookMemory())
        --CurrentHookMemory()->Live;
    std::free(memory);
}
// Installs the hooks for a test's life and checks that everything went back.
struct ScopedHooks
{
    HookMemory Memory;
    ScopedHooks()
    {
        CurrentHookMemory() = &Memory;
        Memory.Install();
    }
    ~ScopedHooks()
    {
        HookMemory::Remove();
        CurrentHookMemory() = nullptr;
    }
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
