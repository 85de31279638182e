// Fuzz target: the chunk-tree walks. Any input is checked as a tree; a tree the
// check accepts is re-laid (measured, copied into a buffer of exactly the
// measured size, checked again) and cleared, none of which may fault.
#include "base/bBreak.h"
#include "base/files/bChunk.h"

#include <cstdlib>
#include <vector>

static void IgnoreBreak(const char *)
{
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialised = (bSetBreakHandler(IgnoreBreak), true);
    (void)initialised;
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> tree(data, data + size);
    const int n = (int)size;
    bChunkTreeCheck check = bCheckChunkTree(tree.data(), n);
    if (check != BCHUNK_TREE_OK)
    {
        if (AlignChunks(0, (const bChunk *)tree.data(), n, nullptr, 0, 0, 0) != -1)
            std::abort();
        std::vector<uint8_t> before = tree;
        if (ClearChunks((bChunk *)tree.data(), n) || tree != before)
            std::abort();
        return 0;
    }
    bCountChunks(tree.data(), n);
    int measured = AlignChunks(0, (const bChunk *)tree.data(), n, nullptr, 0, 0, 0);
    if (measured < 0)
        std::abort();
    std::vector<uint8_t> copy(measured);
    if (AlignChunks(0, (const bChunk *)tree.data(), n, copy.data(), measured, 0, 0) != measured)
        std::abort();
    if (!bCheckChunks(copy.data(), measured))
        std::abort();
    if (AlignChunks(1, (const bChunk *)tree.data(), n, nullptr, 0, 8, 0) != 8)
        std::abort();
    if (!ClearChunks((bChunk *)tree.data(), n))
        std::abort();
    for (const uint8_t *p = tree.data(); p < tree.data() + n; p = (const uint8_t *)((const bChunk *)p)->GetNext())
        if (((const bChunk *)p)->GetID() != 0)
            std::abort();
    return 0;
}
