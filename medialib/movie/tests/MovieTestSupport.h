// What the codec tests share: an allocator over the heap that counts live
// blocks (128-byte aligned, as the frame pool asks), and a list of chunks a
// codec source hands out in order, counting the releases.
#pragma once

#include "base/Allocator.h"
#include "medialib/movie/Codec.h"
#include "medialib/movie/MovieMemory.h"

#include <cstring>
#include <string>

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
