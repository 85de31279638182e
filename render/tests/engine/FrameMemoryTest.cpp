// The frame scratch memory: two buffers swapped every frame, so that what a
// frame takes lives through the next one; and the sorted-table searches.
#include "base/FrameMalloc.h"
#include "render/engine/PlatformSaveData.h"
#include "render/tests/engine/DisplayTestRig.h"

#include <cstring>

namespace
{

using FrameMemoryTest = DisplayTestRig;

TEST_F(FrameMemoryTest, AFramesMemoryLivesThroughTheNextFrame)
{
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    char *first = (char *)FrameMalloc(100);
    ASSERT_NE(first, nullptr);
    std::memset(first, 0x5A, 100);
    EXPECT_EQ(FrameMalloc(0), first + 112) << "a request of 0 bytes takes nothing";
    EXPECT_EQ(FrameMalloc(0), first + 112);

    eResetFrameMemory(); // frame N + 1: the other buffer
    char *second = (char *)FrameMalloc(100);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    std::memset(second, 0x11, 100);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(first[i], 0x5A) << "frame N's memory is untouched through frame N + 1";
    EXPECT_EQ(eGetFrameMemoryStats().LastFrameUse, 112);

    eResetFrameMemory(); // frame N + 2 reuses frame N's buffer
    EXPECT_EQ(FrameMalloc(16), first);

    // A request that does not fit is refused without moving on; a smaller one still fits.
    char *top = (char *)FrameMalloc(0);
    EXPECT_EQ(FrameMalloc(FRAME_BUFFER_SIZE), nullptr);
    EXPECT_TRUE(bFrameArena.Overflow);
    EXPECT_EQ(FrameMalloc(0), top);
    EXPECT_EQ(FrameMalloc(32), top);
    EXPECT_NE(FrameMallocMatrices(2), nullptr);
    eResetFrameMemory();
    EXPECT_EQ(eGetFrameMemoryStats().LargestOverflow, FRAME_BUFFER_SIZE);
    EXPECT_FALSE(bFrameArena.Overflow) << "the next frame starts clean";
}

TEST(eBinarySearch, FindsTheFirstOfEqualKeys)
{
    struct Record
    {
        uint32_t Tag;
        uint32_t Key;
        uint8_t Small;
        uint8_t Pad[3];
    };
    const Record table[] = {{0, 2, 1, {}}, {1, 5, 3, {}}, {2, 5, 3, {}}, {3, 5, 3, {}}, {4, 9, 7, {}}, {5, 0xF0000000u, 200, {}}};
    const int n = 6;
    const struct
    {
        uint32_t Key;
        int Expected;
    } keys[] = {{2, 0}, {5, 1}, {9, 4}, {0xF0000000u, 5}, {1, -1}, {6, -1}, {0xFFFFFFFFu, -1}};
    for (const auto &k : keys)
    {
        const Record *r = (const Record *)eBinarySearchU32(k.Key, table, n, 4, sizeof(Record));
        EXPECT_EQ(r == nullptr ? -1 : (int)r->Tag, k.Expected) << k.Key;
    }
    const Record *small = (const Record *)eBinarySearchU8(3, table, n, 8, sizeof(Record));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->Tag, 1u);
    EXPECT_EQ(eBinarySearchU8(200, table, n, 8, sizeof(Record)), &table[5]);
    EXPECT_EQ(eBinarySearchU32(5, nullptr, n, 4, sizeof(Record)), nullptr);
    EXPECT_EQ(eBinarySearchU32(5, table, 0, 4, sizeof(Record)), nullptr);
    EXPECT_EQ(eBinarySearchU32(5, table, n, 4, 7), nullptr) << "a stride that cannot hold the key";
    EXPECT_EQ(eBinarySearchU8(3, table, n, 8, 8), nullptr);
}

TEST(PlatformSaveData, IsTheInputLayersBindingsBlock)
{
    EXPECT_EQ(GetPlatformSaveDataSize(), 1086);
    // With no device opened every record is written as zeros.
    uint8_t block[1086];
    std::memset(block, 0xEE, sizeof(block));
    WritePlatformSaveData(block);
    for (uint8_t b : block)
        ASSERT_EQ(b, 0);
    EXPECT_EQ(ReadPlatformSaveData(block, 1086), 0);
    EXPECT_EQ(ReadPlatformSaveData(block, 1085), -1);
}

} // namespace
