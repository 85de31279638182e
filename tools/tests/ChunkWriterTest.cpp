/*
 * Checks the byte writer against an exact byte list, then builds nested chunks with the chunk
 * writer and walks them through the bChunk reader, so that both sides must agree on the layout.
 */
#include "base/files/bChunk.h"
#include "tools/ByteWriter.h"
#include "tools/ChunkWriter.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ByteWriter, LittleEndianFieldsAndPatches)
{
    ByteWriter w;
    w.WriteU8(0x01);
    w.WriteU16(0x0302);
    w.WriteU32(0x07060504);
    w.WriteF32(1.0f);
    w.WriteFixedString("abcdef", 4);
    // 15 bytes are written by now (1 + 2 + 4 + 4 + 4, the string cut to three letters and a zero),
    // so one 0xCC reaches 16.
    w.AlignTo(8, 0xCC);
    // Overwrites the two bytes at offset 1 in place, low byte first; the length stays 16.
    w.PatchU16(1, 0xBEEF);
    std::vector<uint8_t> expected = {0x01, 0xEF, 0xBE, 0x04, 0x05, 0x06, 0x07, 0x00, 0x00, 0x80, 0x3F,
                                     'a', 'b', 'c', 0x00, 0xCC};
    EXPECT_EQ(w.Bytes(), expected);
}

TEST(ChunkWriter, ContainersAlignmentAndPadding)
{
    ChunkWriter w;
    uint8_t one = 1;
    w.AddChunk(0x10, &one, 1);
    w.BeginChunk(0x80000020);
    w.AlignNextPayload(16);
    w.BeginChunk(0x21);
    size_t payload = w.Bytes().Size();
    w.Bytes().WriteU32(0xDEADBEEF);
    w.EndChunk();
    w.AlignNextChunk(128);
    // Taken before the next chunk is added, so it is the offset where that chunk's header starts.
    size_t aligned = w.Bytes().Size();
    w.AddChunk(0x22, &one, 1);
    w.EndChunk();
    EXPECT_EQ(w.OpenChunks(), 0);
    EXPECT_EQ(payload % 16, 0u);
    EXPECT_EQ(aligned % 128, 0u);

    const uint8_t *data = w.Bytes().Data();
    int size = (int)w.Bytes().Size();
    ASSERT_TRUE(bCheckChunks(data, size));
    const bChunk *container = ((const bChunk *)data)->GetNext();
    EXPECT_EQ(container->GetID(), 0x80000020u);
    // The container's size must take in its padding and children, ending exactly where the buffer
    // does.
    EXPECT_EQ((const uint8_t *)container->GetLastChunk(), data + size);
    // Padding chunks are at least 9 bytes and filled with 0x11.
    std::vector<uint32_t> ids;
    for (const bChunk *c = container->GetFirstChunk(); c < container->GetLastChunk(); c = c->GetNext())
    {
        ids.push_back(c->GetID());
        if (c->GetID() == 0)
        {
            EXPECT_GE(c->GetSize(), 1u);
            EXPECT_EQ(c->GetData()[0], 0x11);
        }
    }
    // Each alignment request put one padding chunk (ID 0) inside the container, just ahead of the
    // chunk it aligns.
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 0x21, 0, 0x22}));
}
