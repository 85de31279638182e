#include "base/bBreak.h"
#include "base/core/tests/AlertCapture.h"
#include "base/files/ChunkLoader.h"
#include "tools/ChunkWriter.h"
#include "base/files/ChunkLoaderLinks.h"

#include <gtest/gtest.h>

#include <vector>

// Test-owned chunk ids, registered below for the whole test run.
static const uint32_t ID_RECORDED = 0x7A0001;
static const uint32_t ID_TWICE = 0x7A0002;
static const uint32_t ID_CONTAINER = 0x807A0003;
static const uint32_t ID_REFUSED = 0x7A0004;
static const uint32_t ID_NOBODY = 0x7A0005;
// Ids of the test's fixed table; ID_TABLE_OVERRIDDEN also has a registration.
static const uint32_t ID_TABLE_FIRST = 0x7A0010;
static const uint32_t ID_TABLE_CONTAINER = 0x807A0011;
static const uint32_t ID_TABLE_LAST = 0x7A0012;
static const uint32_t ID_TABLE_OVERRIDDEN = 0x7A0013;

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
static ChunkLoader gOverrideLoader(ID_TABLE_OVERRIDDEN, OverrideLoad, OverrideUnload);
static ChunkLoader gFirstTwice(ID_TWICE, FirstRegistration, FirstRegistration);
static ChunkLoader gSecondTwice(ID_TWICE, RecordLoad, RecordUnload);
static ChunkLoader gRefusing(ID_REFUSED, RecordLoad, Refuse);

static int gTableLoads;
static int gTableUnloads;

static int TableLoad(bChunk *)
{
    gTableLoads++;
    return 1;
}

static int TableUnload(bChunk *)
{
    gTableUnloads++;
    return 1;
}

static const ChunkLoaderRow kTestTable[] = {
    {ID_TABLE_FIRST, TableLoad, TableUnload},
    {ID_TABLE_CONTAINER, TableLoad, TableUnload},
    {ID_TABLE_OVERRIDDEN, TableLoad, TableUnload},
    {ID_TABLE_LAST, TableLoad, TableUnload},
};

static int gRefreshes;
static void CountRefresh()
{
    gRefreshes++;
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
        gTableLoads = 0;
        gTableUnloads = 0;
        gRefreshes = 0;
        SetChunkRefreshDeferred(false);
        bSetChunkLoaderTable(kTestTable, (int)(sizeof(kTestTable) / sizeof(kTestTable[0])));
        gChunkLoaderLinks.RefreshAfterLoad = CountRefresh;
    }
    void TearDown() override
    {
        bSetChunkLoaderTable(nullptr, 0);
        ResetChunkLoaderLinks();
    }

    static void AddWordChunk(ChunkWriter *w, uint32_t id, uint32_t word) { w->AddChunk(id, &word, 4); }
    static bChunk *Chunks(ChunkWriter &w) { return (bChunk *)w.Bytes().Data(); }
    static int Size(ChunkWriter &w) { return (int)w.Bytes().Size(); }
};

TEST_F(ChunkLoaderTest, BucketsAndNewestRegistration)
{
    EXPECT_EQ(bGetChunkLoaderBucket(0), 0);
    EXPECT_EQ(bGetChunkLoaderBucket(4096), (4096 + 1 + 64) & 63);
    EXPECT_EQ(bGetChunkLoaderBucket(0xFFFFFFFFu), (int)((0xFFFFFFFFu + 0xFFFFFu + 0x3FFFFFFu) & 63));
    EXPECT_EQ(bFindChunkLoader(ID_TWICE), &gSecondTwice);
    EXPECT_EQ(bFindChunkLoader(ID_NOBODY), nullptr);
    EXPECT_NE(bFindChunkLoader(BCHUNK_NULL), nullptr);

    ChunkWriter w;
    AddWordChunk(&w, ID_TWICE, 7);
    EXPECT_TRUE(LoadChunks(Chunks(w), Size(w), "twice"));
    EXPECT_EQ(gLoaded, (std::vector<uint32_t>{7}));
    EXPECT_EQ(gFirstRegistrationCalls, 0);
}

TEST_F(ChunkLoaderTest, RegisteredIdWinsOverItsTableRow)
{
    ChunkWriter w;
    AddWordChunk(&w, ID_TABLE_OVERRIDDEN, 1);
    EXPECT_TRUE(LoadChunks(Chunks(w), Size(w), "overridden"));
    EXPECT_EQ(gOverrideLoads, 1);
    EXPECT_TRUE(UnloadChunks(Chunks(w), Size(w), "overridden"));
    EXPECT_EQ(gOverrideUnloads, 1);
    EXPECT_EQ(gTableLoads + gTableUnloads, 0);
}

TEST_F(ChunkLoaderTest, TableRowsTakeTheirIds)
{
    ChunkWriter w;
    AddWordChunk(&w, ID_TABLE_FIRST, 0);
    w.BeginChunk(ID_TABLE_CONTAINER);
    AddWordChunk(&w, ID_NOBODY, 0); // the container goes whole to its row
    w.EndChunk();
    AddWordChunk(&w, ID_TABLE_LAST, 0);
    EXPECT_EQ(bFindChunkLoaderRow(ID_TABLE_LAST), &kTestTable[3]);
    EXPECT_EQ(bFindChunkLoaderRow(ID_NOBODY), nullptr);
    EXPECT_EQ(LoadChunk(Chunks(w)), 1);
    EXPECT_EQ(gTableLoads, 1);
    EXPECT_TRUE(LoadChunks(Chunks(w), Size(w), "table"));
    EXPECT_EQ(gTableLoads, 4);
    EXPECT_TRUE(UnloadChunks(Chunks(w), Size(w), "table"));
    EXPECT_EQ(gTableUnloads, 3);

    // Without a table only the registrations take chunks.
    bSetChunkLoaderTable(nullptr, 0);
    EXPECT_EQ(LoadChunk(Chunks(w)), 0);
    EXPECT_EQ(bFindChunkLoaderRow(ID_TABLE_FIRST), nullptr);
}

TEST_F(ChunkLoaderTest, ChunkNobodyTakesRefusesTheWholeBuffer)
{
    ChunkWriter w;
    AddWordChunk(&w, ID_RECORDED, 1);
    AddWordChunk(&w, ID_TABLE_FIRST, 2);
    AddWordChunk(&w, ID_NOBODY, 3);
    AddWordChunk(&w, ID_RECORDED, 4);
    EXPECT_EQ(LoadChunk((bChunk *)(w.Bytes().Data() + 24)), 0);
    int breaks = bGetBreakCount();
    AlertCapture alerts;
    // Damaged data is no programming error: the buffer is refused before any
    // owner sees a chunk, and the report names the buffer and the chunk id.
    EXPECT_FALSE(LoadChunks(Chunks(w), Size(w), "GLOBAL\\DAMAGED.BUN"));
    EXPECT_TRUE(gLoaded.empty());
    EXPECT_EQ(gTableLoads, 0);
    EXPECT_EQ(gRefreshes, 0);
    EXPECT_NE(alerts.Get().find("GLOBAL\\DAMAGED.BUN"), std::string::npos) << alerts.Get();
    EXPECT_NE(alerts.Get().find("BCHUNK_0x007A0005"), std::string::npos) << alerts.Get();

    // Unloading passes over a chunk nobody releases, reports it and releases the rest.
    alerts.Clear();
    EXPECT_FALSE(UnloadChunks(Chunks(w), Size(w), "unknown"));
    EXPECT_EQ(gUnloaded, (std::vector<uint32_t>{4, 1}));
    EXPECT_EQ(gTableUnloads, 1);
    EXPECT_NE(alerts.Get().find("BCHUNK_0x007A0005"), std::string::npos) << alerts.Get();

    // So does a registered unloader that answers 0.
    ChunkWriter r;
    AddWordChunk(&r, ID_REFUSED, 5);
    EXPECT_TRUE(LoadChunks(Chunks(r), Size(r), "refused"));
    EXPECT_FALSE(UnloadChunks(Chunks(r), Size(r), "refused"));
    EXPECT_EQ(bGetBreakCount(), breaks);
}

static int RefuseLoad(bChunk *)
{
    return 0;
}

static const uint32_t ID_LOAD_REFUSED = 0x7A0006;
static ChunkLoader gLoadRefusing(ID_LOAD_REFUSED, RefuseLoad, RecordUnload);

TEST_F(ChunkLoaderTest, OwnerThatRefusesItsChunkUndoesTheLoad)
{
    ChunkWriter w;
    AddWordChunk(&w, ID_RECORDED, 1);
    AddWordChunk(&w, ID_TABLE_FIRST, 2);
    AddWordChunk(&w, ID_RECORDED, 3);
    AddWordChunk(&w, ID_LOAD_REFUSED, 4);
    AddWordChunk(&w, ID_RECORDED, 5);
    int breaks = bGetBreakCount();
    AlertCapture alerts;
    EXPECT_FALSE(LoadChunks(Chunks(w), Size(w), "partial"));
    // The chunks before the refused one were taken and are released again, last first.
    EXPECT_EQ(gLoaded, (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(gUnloaded, (std::vector<uint32_t>{3, 1}));
    EXPECT_EQ(gTableLoads, 1);
    EXPECT_EQ(gTableUnloads, 1);
    EXPECT_EQ(gRefreshes, 1);
    EXPECT_NE(alerts.Get().find("partial"), std::string::npos) << alerts.Get();
    EXPECT_NE(alerts.Get().find("BCHUNK_0x007A0006"), std::string::npos) << alerts.Get();
    EXPECT_EQ(bGetBreakCount(), breaks);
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

    // The batches are counted from the end, whatever the count: every chunk
    // is released once, last first, in full batches and a first partial one.
    for (int count : {1, 63, 64, 65, 128, 129, 3000, 20000})
    {
        ChunkWriter many;
        for (int i = 1; i <= count; i++)
            AddWordChunk(&many, ID_RECORDED, (uint32_t)i);
        gUnloaded.clear();
        EXPECT_TRUE(UnloadChunks(Chunks(many), Size(many), "count"));
        std::vector<uint32_t> order;
        for (int i = count; i >= 1; i--)
            order.push_back((uint32_t)i);
        EXPECT_EQ(gUnloaded, order) << count;
        int sizes[64];
        int n = bGetLastUnloadBatches(sizes, 64);
        ASSERT_EQ(n, (count + 63) / 64) << count;
        for (int b = 0; b < n && b < 64; b++)
            EXPECT_EQ(sizes[b], b < n - 1 || count % 64 == 0 ? 64 : count % 64) << count << " batch " << b;
    }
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

TEST_F(ChunkLoaderTest, PaddingOnlyBufferStillRunsTheRefreshHook)
{
    ChunkWriter w;
    w.AddPadding(8);
    w.AddPadding(40);
    // Each walk ends with the refresh.
    EXPECT_TRUE(LoadChunks(Chunks(w), Size(w), "padding"));
    EXPECT_EQ(gRefreshes, 1);
    EXPECT_TRUE(UnloadChunks(Chunks(w), Size(w), "padding"));
    EXPECT_EQ(gRefreshes, 2);
    EXPECT_TRUE(gLoaded.empty() && gUnloaded.empty());

    // Deferred: no refresh runs until the deferring code refreshes once itself.
    SetChunkRefreshDeferred(true);
    EXPECT_TRUE(LoadChunks(Chunks(w), Size(w), "padding"));
    EXPECT_TRUE(UnloadChunks(Chunks(w), Size(w), "padding"));
    RefreshAfterChunkLoad();
    EXPECT_EQ(gRefreshes, 2);
    SetChunkRefreshDeferred(false);
    RefreshAfterChunkLoad();
    EXPECT_EQ(gRefreshes, 3);

    // Without a hook the walks still run.
    ResetChunkLoaderLinks();
    EXPECT_TRUE(LoadChunks(Chunks(w), Size(w), "padding"));
    EXPECT_EQ(gRefreshes, 3);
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

    bool loaded = false;
    EXPECT_FALSE(LoadResourceChunks(&data, &size, 0x2000, "bundle", &loaded));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(gLoaded.size(), 2u);

    // Eleven nested containers are too deep for a bundle: refused, nothing loaded.
    ChunkWriter deep;
    for (int i = 0; i < 11; i++)
        deep.BeginChunk(ID_CONTAINER);
    for (int i = 0; i < 11; i++)
        deep.EndChunk();
    data = deep.Bytes().Data();
    size = Size(deep);
    int breaks = bGetBreakCount();
    AlertCapture alerts;
    EXPECT_FALSE(LoadResourceChunks(&data, &size, 0, "deep", &loaded));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(bGetBreakCount(), breaks);
    EXPECT_EQ(gLoaded.size(), 2u);
    EXPECT_NE(alerts.Get().find("deep"), std::string::npos);
}
