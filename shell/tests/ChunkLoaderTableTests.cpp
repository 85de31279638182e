// The program's fixed chunk-loader table: every id reaches its own owner, and
// the owners' run-time registrations are in place before any data loads.
#include "ai/AITuning.h"
#include "base/bBreak.h"
#include "base/files/ChunkLoader.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/ChunkWriter.h"

#include <gtest/gtest.h>

#include <vector>

// Every id of the fixed table, with the historical slot of its owner, in row order.
struct TableId
{
    int Slot;
    uint32_t Id;
};
static const TableId kTableIds[] = {
    {0, 0x30201},     {1, 0x80035000},  {1, 0x80035010},  {1, 0x35020},     {1, 0x35021},
    {2, 0x80036000},  {3, 0x80034020},  {3, 0x34021},     {3, 0x39200},     {4, 0x80034150},
    {5, 0xE34010},    {6, 0xE34009},    {7, 0x80037020},  {8, 0x80037050},  {9, 0x37080},
    {10, 0x37090},    {11, 0x37110},    {12, 0x37140},    {13, 0x37150},    {14, 0x37100},
    {15, 0x34202},    {16, 0x34600},    {16, 0x34601},    {16, 0x80034602}, {16, 0x34607},
    {16, 0x34608},    {16, 0x34609},    {17, 0x80034A30},
    {18, 0x34A07},    {19, 0x34030},    {20, 0x34121},    {20, 0x34122},    {20, 0x34123},
    {20, 0x34124},    {21, 0x34B00},    {22, 0x39000},    {23, 0x34250},    {24, 0x3A000},
    {25, 0x30203},    {25, 0x30210},    {26, 0x8003B000}, {27, 0x8003B200}, {27, 0x8003B201},
    {27, 0x8003B202}, {28, 0x80034A10}, {29, 0x39020},    {30, 0x8003B500}, {31, 0x30220},
    {32, 0x8003B600}, {33, 0x3B700},    {34, 0x30230},    {35, 0x30231},    {36, 0x34125},
};
static const int kTableIdCount = (int)(sizeof(kTableIds) / sizeof(kTableIds[0]));

// Each id has exactly its row; the handlers of every row of another owner
// decline it, and its own take and release even a chunk with no payload.
TEST(ChunkLoaderTableTest, EveryIdReachesOnlyItsOwner)
{
    ASSERT_EQ(CHUNK_LOADER_TABLE_ROWS, kTableIdCount);
    for (int i = 0; i < kTableIdCount; i++)
    {
        const TableId &t = kTableIds[i];
        SCOPED_TRACE(testing::Message() << "slot " << t.Slot << " id 0x" << std::hex << t.Id);
        EXPECT_EQ(ChunkLoaderTableRows[i].ID, t.Id);
        alignas(16) uint8_t bytes[16] = {};
        bChunk *chunk = (bChunk *)bytes;
        chunk->SetID(t.Id);
        chunk->SetSize(0);
        for (int r = 0; r < kTableIdCount; r++)
        {
            const ChunkLoaderRow &row = ChunkLoaderTableRows[r];
            if (kTableIds[r].Slot == t.Slot)
            {
                EXPECT_NE(row.Load(chunk), 0) << "row " << r;
                EXPECT_NE(row.Unload(chunk), 0) << "row " << r;
            }
            else
            {
                EXPECT_EQ(row.Load(chunk), 0) << "row " << r;
                EXPECT_EQ(row.Unload(chunk), 0) << "row " << r;
            }
        }
    }
}

// Installed, the table serves the chunk walks; the owners' registrations of
// ids outside the table are there from the start.
TEST(ChunkLoaderTableTest, InstalledTableServesTheWalks)
{
    InstallChunkLoaderTable();
    for (uint32_t id : {0x34026u, 0x34027u})
    {
        ASSERT_NE(bFindChunkLoader(id), nullptr) << std::hex << id;
        EXPECT_EQ(bFindChunkLoader(id)->ID, id);
    }

    ChunkWriter w;
    uint32_t word = 0xAB;
    const std::vector<uint8_t> table(AI_TUNING_SIZE, 0);
    w.AddChunk(BCHUNK_AI_TUNING, table.data(), table.size());
    w.AddChunk(0x30201, &word, 4); // the first row
    w.BeginChunk(0x80034020);      // a container
    w.EndChunk();
    w.AddChunk(0x30231, &word, 4); // the last row
    bChunk *tuning = (bChunk *)w.Bytes().Data();
    EXPECT_TRUE(LoadChunks(tuning, (int)w.Bytes().Size(), "table"));
    EXPECT_EQ(GetAITuningTable(), tuning->GetData());
    EXPECT_TRUE(UnloadChunks(tuning, (int)w.Bytes().Size(), "table"));
    EXPECT_EQ(GetAITuningTable(), nullptr);
}
