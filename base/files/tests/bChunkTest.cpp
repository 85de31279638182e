/*
 * Checks the chunk functions on small trees: naming, validation of sizes and nesting, copying with
 * alignment padding, and clearing in place. A chunk is an eight-byte header, id then payload size,
 * followed by its payload; id 0 is padding, and the top bit of the id marks a container whose
 * payload is more chunks. ChunkWriter builds the trees, and PlacedTree sets them at a chosen
 * offset modulo 128, because AlignChunks derives its padding from the source address. TopLevelIds
 * and FindChunk then walk the results by the stored sizes without checking them, so they need
 * well-formed trees.
 */
#include "base/bBreak.h"
#include "base/files/bChunk.h"
#include "tools/ChunkWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// Does nothing itself; the test that installs it reads the number of breaks from bGetBreakCount.
static void CountingBreak(const char *)
{
}

// A writer's tree copied to the given offset of a 128-byte-aligned buffer.
struct PlacedTree
{
    alignas(128) uint8_t Buffer[8192];
    // Points into this object's own Buffer, so a copied PlacedTree would still refer to the
    // original's bytes.
    bChunk *Chunks;
    int Size;

    PlacedTree(const ChunkWriter &w, size_t offset)
    {
        // The surroundings are filled with 0xEE rather than zero, so bytes beyond the tree cannot
        // pass for empty padding chunks. The offset plus the tree's size must fit in the 8192
        // bytes.
        std::memset(Buffer, 0xEE, sizeof(Buffer));
        std::memcpy(Buffer + offset, w.Bytes().Data(), w.Bytes().Size());
        Chunks = (bChunk *)(Buffer + offset);
        Size = (int)w.Bytes().Size();
    }
};

static std::vector<uint32_t> TopLevelIds(const uint8_t *chunks, int size, bool withPadding = true)
{
    // Containers are listed but not entered; GetNext steps over their whole payload.
    std::vector<uint32_t> ids;
    for (const uint8_t *p = chunks; p < chunks + size; p = (const uint8_t *)((const bChunk *)p)->GetNext())
        if (withPadding || ((const bChunk *)p)->GetID() != 0)
            ids.push_back(((const bChunk *)p)->GetID());
    return ids;
}

// Depth-first search of a tree for the first chunk with the id.
static const uint8_t *FindChunk(const uint8_t *chunks, int size, uint32_t id)
{
    for (const uint8_t *q = chunks; q < chunks + size; q = (const uint8_t *)((const bChunk *)q)->GetNext())
    {
        const bChunk *c = (const bChunk *)q;
        if (c->GetID() == id)
            return q;
        // The container's own id was compared first, so a parent wins over a descendant with the
        // same id. The result points at the chunk's header, not its payload.
        if (c->IsContainer())
        {
            const uint8_t *inner = FindChunk(c->GetData(), (int)c->GetSize(), id);
            if (inner != nullptr)
                return inner;
        }
    }
    return nullptr;
}

TEST(bChunk, NamesRotateThroughFourBuffers)
{
    const char *a = bGetChunkName(0);
    EXPECT_STREQ(a, "BCHUNK_NULL");
    EXPECT_STREQ(bGetChunkName(0x80034020), "BCHUNK_0x80034020");
    EXPECT_STREQ(bGetChunkName(0x3b700), "BCHUNK_0x0003B700");
    // This is the fourth name, so all four buffers are now in use and the first must still be
    // intact.
    bGetChunkName(1);
    EXPECT_STREQ(a, "BCHUNK_NULL");
    bGetChunkName(2); // the fifth name reuses the first buffer
    EXPECT_STREQ(a, "BCHUNK_0x00000002");
}

TEST(bChunk, TreeCheck)
{
    struct Case
    {
        // Sizes count the payload without the header. The child past its container needs 8 + 4 =
        // 12 bytes where the container holds 9, although all 20 bytes lie inside the buffer, so a
        // check against the buffer's end alone would miss it.
        const char *name;
        Bytes bytes;
        bChunkTreeCheck expected;
    } cases[] = {
        {"empty buffer", {}, BCHUNK_TREE_OK},
        {"leaf and padding", {1, 0, 0, 0, 2, 0, 0, 0, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0}, BCHUNK_TREE_OK},
        {"payload past the buffer", {1, 0, 0, 0, 3, 0, 0, 0, 9, 9}, BCHUNK_TREE_MALFORMED},
        {"huge size", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9, 9}, BCHUNK_TREE_MALFORMED},
        {"partial header at the end", {1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0}, BCHUNK_TREE_MALFORMED},
        {"child past its container", {1, 0, 0, 0x80, 9, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 7, 7, 7, 7},
         BCHUNK_TREE_MALFORMED},
        {"container of padding", {1, 0, 0, 0x80, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, BCHUNK_TREE_OK},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bCheckChunkTree(c.bytes.data(), (int)c.bytes.size()), c.expected) << c.name;
    EXPECT_EQ(bCheckChunkTree(nullptr, 8), BCHUNK_TREE_MALFORMED);
    EXPECT_EQ(bCheckChunkTree(cases[1].bytes.data(), -1), BCHUNK_TREE_MALFORMED);

    // Containers may sit on levels 0 to 8; one on level 9 opens a tenth level.
    for (int containers = 9; containers <= 10; containers++)
    {
        ChunkWriter w;
        for (int i = 0; i < containers; i++)
            w.BeginChunk(0x80000000u + i);
        // Chunks close innermost first, so beginning them all before ending any nests each inside
        // the one before.
        for (int i = 0; i < containers; i++)
            w.EndChunk();
        EXPECT_EQ(bCheckChunkTree(w.Bytes().Data(), (int)w.Bytes().Size()),
                  containers == 9 ? BCHUNK_TREE_OK : BCHUNK_TREE_TOO_DEEP);
    }
}

TEST(bChunk, AlignPadsToSourcePositionModulo128)
{
    struct Case
    {
        size_t sourceOffset;  // of the chunk in the 128-aligned source buffer
        int startOffset;
        // The pad, header included, is the source offset minus the start offset, modulo 128. Since
        // a padding chunk needs its 8-byte header, a remainder from 1 to 8 gains another 128: 4
        // gives 132 and 136 leaves 8, giving 136, while 100 - 36 gives 64 as it is.
        int expectedPad;
    } cases[] = {
        {4, 0, 132},   // 4 bytes past: 8-byte header and 124 bytes of 0x11
        {0, 0, 0},     // congruent: no padding
        {136, 0, 136}, // a pad of exactly 8 becomes 136
        {9, 0, 9},     // the smallest padding chunk
        {100, 36, 64},
    };
    for (const Case &c : cases)
    {
        uint8_t payload[5] = {1, 2, 3, 4, 5};
        ChunkWriter w;
        w.AddChunk(0x1234, payload, sizeof(payload));
        PlacedTree tree(w, c.sourceOffset);
        // A null destination only measures. The result is the end offset, not a byte count, so it
        // includes startOffset: for the last case 36 + 64 + 13 = 113, where 13 is the 8-byte
        // header plus 5 bytes of payload.
        int measured = AlignChunks(0, tree.Chunks, tree.Size, nullptr, 0, c.startOffset, 0);
        EXPECT_EQ(measured, c.startOffset + c.expectedPad + 13) << c.sourceOffset;
        Bytes out(measured, 0);
        EXPECT_EQ(AlignChunks(0, tree.Chunks, tree.Size, out.data(), measured, c.startOffset, 0), measured);
        const uint8_t *p = out.data() + c.startOffset;
        if (c.expectedPad != 0)
        {
            const bChunk *pad = (const bChunk *)p;
            EXPECT_EQ(pad->GetID(), 0u);
            EXPECT_EQ((int)pad->GetSize(), c.expectedPad - 8);
            for (int i = 0; i < c.expectedPad - 8; i++)
                ASSERT_EQ(pad->GetData()[i], 0x11);
        }
        EXPECT_EQ(std::memcmp(p + c.expectedPad, w.Bytes().Data(), 13), 0);
        // One byte too little room is refused.
        EXPECT_EQ(AlignChunks(0, tree.Chunks, tree.Size, out.data(), measured - 1, c.startOffset, 0), -1);
    }
}

TEST(bChunk, AlignKeepsEveryChunkCongruentAndDropsEmptyContainers)
{
    ChunkWriter w;
    uint8_t data[300];
    for (int i = 0; i < 300; i++)
        data[i] = (uint8_t)i;
    w.AddChunk(0x100, data, 3);
    w.BeginChunk(0x80000200);
    w.AddChunk(0x201, data, 77);
    w.BeginChunk(0x80000210); // empty: dropped, the padding before it stays
    w.EndChunk();
    // Dropping the empty container before this chunk removes 8 bytes from the output but not from
    // the source, so the copy has to be padded again to stay congruent.
    w.AddChunk(0x202, data, 300);
    w.EndChunk();
    w.BeginChunk(0x80000300); // holds only an empty container: dropped
    w.BeginChunk(0x80000310);
    w.EndChunk();
    w.EndChunk();
    w.AddChunk(0x400, data, 1);
    PlacedTree tree(w, 40);

    int measured = AlignChunks(0, tree.Chunks, tree.Size, nullptr, 0, 0, 0);
    ASSERT_GT(measured, 0);
    Bytes out(measured);
    ASSERT_EQ(AlignChunks(0, tree.Chunks, tree.Size, out.data(), measured, 0, 0), measured);
    ASSERT_TRUE(bCheckChunks(out.data(), measured));
    EXPECT_EQ(TopLevelIds(out.data(), measured, false), (std::vector<uint32_t>{0x100, 0x80000200, 0x400}));

    // Every leaf lands at an offset congruent to its source address.
    const bChunk *container = (const bChunk *)out.data();
    // This walk has no end test; it relies on the container being in the top-level list compared
    // just above.
    while (container->GetID() != 0x80000200)
        container = container->GetNext();
    std::vector<uint32_t> children;
    // GetLastChunk serves as an exclusive end: 0x202 is the last child and must still be visited
    // for the list below to match.
    for (const bChunk *c = container->GetFirstChunk(); c < container->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() != 0)
            children.push_back(c->GetID());
        if (c->GetID() == 0x202)
        {
            EXPECT_EQ(std::memcmp(c->GetData(), data, 300), 0);
        }
    }
    EXPECT_EQ(children, (std::vector<uint32_t>{0x201, 0x202}));
    const uint8_t *source = (const uint8_t *)tree.Chunks;
    const uint8_t *copy = out.data();
    for (uint32_t id : {0x100u, 0x201u, 0x202u, 0x400u})
    {
        const uint8_t *s = FindChunk(source, tree.Size, id);
        const uint8_t *d = FindChunk(copy, measured, id);
        ASSERT_TRUE(s != nullptr && d != nullptr) << id;
        // Compares the source address with the offset in the output, not with the output's
        // address, because the vector itself need not start on a 128-byte boundary.
        EXPECT_EQ(((uintptr_t)s - (uintptr_t)(d - copy)) & 127, 0u) << std::hex << id;
    }

    // The check pass produces nothing.
    EXPECT_EQ(AlignChunks(1, tree.Chunks, tree.Size, nullptr, 0, 8, 1), 8);
}

TEST(bChunk, AlignKeepsPaddingBeforeADroppedContainer)
{
    ChunkWriter w;
    w.BeginChunk(0x80000500);
    w.EndChunk();
    PlacedTree tree(w, 4);
    Bytes out(200, 0);
    // The source lies 4 bytes past a boundary, so 132 bytes of padding are written before the
    // container turns out to be empty; the container itself adds nothing.
    EXPECT_EQ(AlignChunks(0, tree.Chunks, tree.Size, out.data(), (int)out.size(), 0, 0), 132);
    EXPECT_EQ(TopLevelIds(out.data(), 132), (std::vector<uint32_t>{0}));
}

TEST(bChunk, AlignRefusesMalformedAndTooDeepTrees)
{
    Bytes bad = {1, 0, 0, 0, 9, 0, 0, 0, 1};
    EXPECT_EQ(AlignChunks(0, (const bChunk *)bad.data(), (int)bad.size(), nullptr, 0, 0, 0), -1);

    ChunkWriter w;
    for (int i = 0; i < 10; i++)
        w.BeginChunk(0x80000000u + i);
    for (int i = 0; i < 10; i++)
        w.EndChunk();
    // Damaged data is refused, not a programming error: no break.
    bBreakHandler old = bSetBreakHandler(CountingBreak);
    // Compared as a difference, since the count may already be above zero from earlier breaks.
    int breaks = bGetBreakCount();
    EXPECT_EQ(AlignChunks(0, (const bChunk *)w.Bytes().Data(), (int)w.Bytes().Size(), nullptr, 0, 0, 0), -1);
    EXPECT_EQ(bGetBreakCount(), breaks);
    bSetBreakHandler(old);
}

TEST(bChunk, ClearTurnsTreeIntoPadding)
{
    ChunkWriter w;
    uint8_t data[20] = {};
    w.AddChunk(0x10, data, 20);
    w.BeginChunk(0x80000020);
    w.AddChunk(0x21, data, 4);
    w.BeginChunk(0x80000022);
    w.AddChunk(0x23, data, 2);
    w.EndChunk();
    w.EndChunk();
    // Works on a copy of the writer's bytes, because ClearChunks rewrites the tree in place.
    Bytes tree = w.Bytes().Bytes();
    ASSERT_TRUE(ClearChunks((bChunk *)tree.data(), (int)tree.size()));
    ASSERT_TRUE(bCheckChunks(tree.data(), (int)tree.size()));
    // Top level: the leaf, the emptied container, then its former children.
    EXPECT_EQ(TopLevelIds(tree.data(), (int)tree.size()), (std::vector<uint32_t>(5, 0)));

    Bytes bad = {1, 0, 0, 0, 9, 0, 0, 0, 1};
    Bytes before = bad;
    EXPECT_FALSE(ClearChunks((bChunk *)bad.data(), (int)bad.size()));
    // The whole tree has to be checked before the first write, or a refusal could leave it half
    // cleared.
    EXPECT_EQ(bad, before);
}
