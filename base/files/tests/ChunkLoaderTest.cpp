#include "ai/AITuning.h"
#include "base/bBreak.h"
#include "base/files/ChunkLoader.h"
#include "base/files/ChunkLoaderTable.h"
#include "fe/career/MagazineSceneChunk.h"
#include "render/Textures.h"
#include "tools/ChunkWriter.h"

#include <gtest/gtest.h>

#include <vector>

// Test-owned chunk ids, registered below for the whole test run.
static const uint32_t ID_RECORDED = 0x7A0001;
static const uint32_t ID_TWICE = 0x7A0002;
static const uint32_t ID_CONTAINER = 0x807A0003;
static const uint32_t ID_REFUSED = 0x7A0004;
static const uint32_t ID_NOBODY = 0x7A0005;

static std::vector<uint32_t> gLoaded;   // first payload word of each chunk loaded
static std::vector<uint32_t> gUnloaded; // the same for each chunk released
static int gOverrideLoads;
static int gOverrideUnloads;
static int gFirstRegistrationCalls;

static uint32_t FirstWord(bChunk *chunk)
{
    uint32_t v = 0;
    if (chunk->GetSize() >= 4)
        std::memcpy(&v, chunk->GetData(), 4);
    return v;
}

static int RecordLoad(bChunk *chunk)
{
    gLoaded.push_back(FirstWord(chunk));
    return 1;
}

static int RecordUnload(bChunk *chunk)
{
    gUnloaded.push_back(FirstWord(chunk));
    return 1;
}

static int OverrideLoad(bChunk *)
{
    gOverrideLoads++;
    return 1;
}

static int OverrideUnload(bChunk *)
{
    gOverrideUnloads++;
    return 1;
}

static int FirstRegistration(bChunk *)
{
    gFirstRegistrationCalls++;
    return 1;
}

static int Refuse(bChunk *)
{
    return 0;
}

static ChunkLoader gRecordedLoader(ID_RECORDED, RecordLoad, RecordUnload);
static ChunkLoader gContainerLoader(ID_CONTAINER, RecordLoad, RecordUnload);
static ChunkLoader gOverrideLoader(BCHUNK_MAGAZINE_SCENE, OverrideLoad, OverrideUnload);
static ChunkLoader gFirstTwice(ID_TWICE, FirstRegistration, FirstRegistration);
static ChunkLoader gSecondTwice(ID_TWICE, RecordLoad, RecordUnload);
static ChunkLoader gRefusing(ID_REFUSED, RecordLoad, Refuse);

static void ReturningBreak(const char *)
{
}

class ChunkLoaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gLoaded.clear();
        gUnloaded.clear();
        gOverrideLoads = 0;
        gOverrideUnloads = 0;
        gFirstRegistrationCalls = 0;
        mOldBreak = bSetBreakHandler(ReturningBreak);
        SetChunkRefreshDeferred(false);
        eSetTextureChanged(false);
        RefreshAfterChunkLoad(); // starts with no cached-texture change pending
    }
    void TearDown() override { bSetBreakHandler(mOldBreak); }

    static void AddWordChunk(ChunkWriter *w, uint32_t id, uint32_t word) { w->AddChunk(id, &word, 4); }
    static bChunk *Chunks(ChunkWriter &w) { return (bChunk *)w.Bytes().Data(); }
    static int Size(ChunkWriter &w) { return (int)w.Bytes().Size(); }

    bBreakHandler mOldBreak;
};

TEST_F(ChunkLoaderTest, BucketsAndNewestRegistration)
{
    EXPECT_EQ(bGetChunkLoaderBucket(0), 0);
    EXPECT_EQ(bGetChunkLoaderBucket(4096), (4096 + 1 + 64) & 63);
    EXPECT_EQ(bGetChunkLoaderBucket(0xFFFFFFFFu), (int)((0xFFFFFFFFu + 0xFFFFFu + 0x3FFFFFFu) & 63));
    EXPECT_EQ(bFindChunkLoader(ID_TWICE), &gSecondTwice);
    EXPECT_EQ(bFindChunkLoader(ID_NOBODY), nullptr);
    EXPECT_NE(bFindChunkLoader(BCHUNK_NULL), nullptr);
    // Handlers the owners register before any data is loaded.
    for (uint32_t id : {0x34026u, 0x34027u})
    {
        ASSERT_NE(bFindChunkLoader(id), nullptr) << std::hex << id;
        EXPECT_EQ(bFindChunkLoader(id)->ID, id);
    }

    ChunkWriter w;
    AddWordChunk(&w, ID_TWICE, 7);
    EXPECT_TRUE(LoadChunks(Chunks(w), Size(w), "twice"));
    EXPECT_EQ(gLoaded, (std::vector<uint32_t>{7}));
    EXPECT_EQ(gFirstRegistrationCalls, 0);
}

TEST_F(ChunkLoaderTest, RegisteredIdWinsOverItsTableSlot)
{
    ChunkWriter w;
    AddWordChunk(&w, BCHUNK_MAGAZINE_SCENE, 1);
    EXPECT_TRUE(LoadChunks(Chunks(w), Size(w), "magazine"));
    EXPECT_EQ(gOverrideLoads, 1);
    EXPECT_EQ(MagazineSceneChunk::Payload, nullptr);
    EXPECT_TRUE(UnloadChunks(Chunks(w), Size(w), "magazine"));
    EXPECT_EQ(gOverrideUnloads, 1);
}

TEST_F(ChunkLoaderTest, TableSlotsTakeTheirIds)
{
    ChunkWriter w;
    AddWordChunk(&w, BCHUNK_AI_TUNING, 0xAB);
    AddWordChunk(&w, 0x30201, 0);     // slot 0
    w.BeginChunk(0x80034020);          // slot 3, a container
    w.EndChunk();
    AddWordChunk(&w, 0x30231, 0);     // slot 35, the last
    bChunk *tuning = Chunks(w);
    EXPECT_EQ(LoadChunk(tuning), 1);
    EXPECT_EQ(GetAITuningTable(), tuning->GetData());
    EXPECT_TRUE(LoadChunks(Chunks(w), Size(w), "table"));
    EXPECT_TRUE(UnloadChunks(Chunks(w), Size(w), "table"));
    EXPECT_EQ(GetAITuningTable(), nullptr);
}

TEST_F(ChunkLoaderTest, ChunkNobodyTakesIsFatal)
{
    ChunkWriter w;
    AddWordChunk(&w, ID_RECORDED, 1);
    AddWordChunk(&w, ID_NOBODY, 2);
    AddWordChunk(&w, ID_RECORDED, 3);
    EXPECT_EQ(LoadChunk((bChunk *)(w.Bytes().Data() + 12)), 0);
    int breaks = bGetBreakCount();
    EXPECT_FALSE(LoadChunks(Chunks(w), Size(w), "unknown"));
    EXPECT_EQ(bGetBreakCount(), breaks + 1);
    EXPECT_EQ(gLoaded, (std::vector<uint32_t>{1, 3})); // the walk goes on after the break
    EXPECT_FALSE(UnloadChunks(Chunks(w), Size(w), "unknown"));
    EXPECT_EQ(bGetBreakCount(), breaks + 2);

    // A registered unloader that answers 0 is fatal too.
    ChunkWriter r;
    AddWordChunk(&r, ID_REFUSED, 4);
    EXPECT_FALSE(UnloadChunks(Chunks(r), Size(r), "refused"));
    EXPECT_EQ(bGetBreakCount(), breaks + 3);
}

TEST_F(ChunkLoaderTest, UnloadReleasesLastToFirstInBatchesOf64)
{
    ChunkWriter w;
    for (uint32_t i = 1; i <= 130; i++)
    {
        if (i % 10 == 0)
            w.AddPadding(8 + i % 7); // padding anywhere is passed over
        AddWordChunk(&w, ID_RECORDED, i);
    }
    EXPECT_TRUE(LoadChunks(Chunks(w), Size(w), "many"));
    ASSERT_EQ(gLoaded.size(), 130u);
    EXPECT_EQ(gLoaded.front(), 1u);
    EXPECT_EQ(gLoaded.back(), 130u);

    EXPECT_TRUE(UnloadChunks(Chunks(w), Size(w), "many"));
    std::vector<uint32_t> expected;
    for (uint32_t i = 130; i >= 1; i--)
        expected.push_back(i);
    EXPECT_EQ(gUnloaded, expected);

    // Without the padding the 130 chunks fall into batches of 64, 64 and 2.
    ChunkWriter plain;
    for (uint32_t i = 1; i <= 130; i++)
        AddWordChunk(&plain, ID_RECORDED, i);
    EXPECT_TRUE(UnloadChunks(Chunks(plain), Size(plain), "plain"));
    int batches[8];
    ASSERT_EQ(bGetLastUnloadBatches(batches, 8), 3);
    EXPECT_EQ(batches[0], 64);
    EXPECT_EQ(batches[1], 64);
    EXPECT_EQ(batches[2], 2);
}

TEST_F(ChunkLoaderTest, ContainersGoWholeToTheirOwner)
{
    ChunkWriter w;
    w.BeginChunk(ID_CONTAINER);
    AddWordChunk(&w, ID_NOBODY, 0x55); // a child that no loader would take
    w.EndChunk();
    EXPECT_TRUE(LoadChunks(Chunks(w), Size(w), "container"));
    EXPECT_EQ(gLoaded.size(), 1u);
    EXPECT_TRUE(UnloadChunks(Chunks(w), Size(w), "container"));
    EXPECT_EQ(gUnloaded.size(), 1u);
}

TEST_F(ChunkLoaderTest, PaddingOnlyBufferStillRefreshesTextures)
{
    ChunkWriter w;
    w.AddPadding(8);
    w.AddPadding(40);
    // Each walk ends with the cached-texture refresh, which takes up a pending pack change.
    eSetCachedTexturesChanged();
    EXPECT_TRUE(LoadChunks(Chunks(w), Size(w), "padding"));
    EXPECT_FALSE(eAreCachedTexturesChanged());
    eSetCachedTexturesChanged();
    EXPECT_TRUE(UnloadChunks(Chunks(w), Size(w), "padding"));
    EXPECT_FALSE(eAreCachedTexturesChanged());
    EXPECT_TRUE(gLoaded.empty() && gUnloaded.empty());

    // Deferred: neither refresh runs until the deferring code refreshes once itself.
    SetChunkRefreshDeferred(true);
    eSetCachedTexturesChanged();
    eSetTextureChanged(true);
    EXPECT_TRUE(LoadChunks(Chunks(w), Size(w), "padding"));
    EXPECT_TRUE(UnloadChunks(Chunks(w), Size(w), "padding"));
    EXPECT_TRUE(eAreCachedTexturesChanged());
    EXPECT_TRUE(eIsTextureChanged());
    SetChunkRefreshDeferred(false);

    // A texture change also rebuilds the fixed lookups.
    RefreshAfterChunkLoad();
    EXPECT_FALSE(eIsTextureChanged());
    EXPECT_FALSE(eAreCachedTexturesChanged());
}

// Every id of the fixed table, with the slot that owns it.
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
    {32, 0x8003B600}, {33, 0x3B700},    {34, 0x30230},    {35, 0x30231},
};

// Each id reaches exactly its own slot: every other slot declines it, and its own slot takes
// and releases even a chunk with no payload.
TEST_F(ChunkLoaderTest, EveryTableIdBelongsToOneSlot)
{
    for (const TableId &t : kTableIds)
    {
        SCOPED_TRACE(testing::Message() << "slot " << t.Slot << " id 0x" << std::hex << t.Id);
        alignas(16) uint8_t bytes[16] = {};
        bChunk *chunk = (bChunk *)bytes;
        chunk->SetID(t.Id);
        chunk->SetSize(0);
        for (int slot = 0; slot < CHUNK_LOADER_TABLE_SIZE; slot++)
        {
            if (slot == t.Slot)
                continue;
            EXPECT_EQ(ChunkLoaderTableLoaders[slot](chunk), 0) << "slot " << slot;
            EXPECT_EQ(ChunkLoaderTableUnloaders[slot](chunk), 0) << "slot " << slot;
        }
        EXPECT_NE(ChunkLoaderTableLoaders[t.Slot](chunk), 0);
        EXPECT_NE(ChunkLoaderTableUnloaders[t.Slot](chunk), 0);
    }
}

TEST_F(ChunkLoaderTest, MalformedTreesAreRefusedWhole)
{
    ChunkWriter w;
    AddWordChunk(&w, ID_RECORDED, 1);
    w.BeginChunk(ID_CONTAINER);
    AddWordChunk(&w, ID_RECORDED, 2);
    w.EndChunk();
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    bytes[12 + 8 + 4] = 0x40; // the child's size now runs past its container
    int breaks = bGetBreakCount();
    EXPECT_FALSE(LoadChunks((bChunk *)bytes.data(), (int)bytes.size(), "bad"));
    EXPECT_FALSE(UnloadChunks((bChunk *)bytes.data(), (int)bytes.size(), "bad"));
    EXPECT_FALSE(LoadChunks((bChunk *)bytes.data(), (int)bytes.size() - 1, "cut"));
    EXPECT_TRUE(gLoaded.empty() && gUnloaded.empty());
    EXPECT_EQ(bGetBreakCount(), breaks);
}

TEST_F(ChunkLoaderTest, ResourceChunksLoadInPlace)
{
    ChunkWriter w;
    AddWordChunk(&w, ID_RECORDED, 9);
    void *data = w.Bytes().Data();
    int size = Size(w);
    EXPECT_FALSE(LoadResourceChunks(&data, &size, 0x2000, "bundle"));
    EXPECT_EQ(data, (void *)w.Bytes().Data());
    EXPECT_EQ(size, Size(w));
    EXPECT_EQ(gLoaded, (std::vector<uint32_t>{9}));

    void *none = nullptr;
    EXPECT_FALSE(LoadResourceChunks(&none, &size, 0, "none"));
    int zero = 0;
    EXPECT_FALSE(LoadResourceChunks(&data, &zero, 0, "empty"));
    EXPECT_EQ(gLoaded.size(), 1u);

    // Eleven nested containers are too deep for a bundle: a fatal error, nothing loaded.
    ChunkWriter deep;
    for (int i = 0; i < 11; i++)
        deep.BeginChunk(ID_CONTAINER);
    for (int i = 0; i < 11; i++)
        deep.EndChunk();
    data = deep.Bytes().Data();
    size = Size(deep);
    int breaks = bGetBreakCount();
    EXPECT_FALSE(LoadResourceChunks(&data, &size, 0, "deep"));
    EXPECT_EQ(bGetBreakCount(), breaks + 1);
    EXPECT_EQ(gLoaded.size(), 1u);
}
