// Subtitle texts through the table parser and its look-ups.
#include "medialib/movie/MovieMemory.h"
#include "medialib/movie/SubtitleTable.h"

#include <cstdlib>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace
{
void *HookAllocate(const char *, int32_t size, int32_t, int32_t, void *)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so a request for 20 bytes
    // becomes 32.
    return std::aligned_alloc(16, ((size_t)size + 15) & ~(size_t)15);
}
void HookFree(void *memory)
{
    std::free(memory);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The 1 MiB limit also keeps the size within the int32_t that Parse takes.
    if (size > (1 << 20))
        return 0;
    AV::SetAllocationHooks(HookAllocate, HookFree, nullptr);
    AV::SubtitleTable table;
    AV::SubtitleTable::Parse(&table, (const char *)data, (int32_t)size);
    uint32_t count = AV::SubtitleTable::Count(&table);
    for (uint32_t frame : {0u, 1u, 100u, 0xFFFFFFFFu})
        if (AV::SubtitleEntry *e = AV::SubtitleTable::EntryForFrame(&table, frame))
            (void)e->StringId;
    // A non-empty table must yield its last entry; count is tested first because 0 - 1 would wrap
    // to 0xFFFFFFFF.
    if (count > 0 && AV::SubtitleTable::Entry(&table, count - 1) == nullptr)
        __builtin_trap();
    AV::SubtitleTable::Free(&table);
    return 0;
}
