#include "base/core/tests/AlertCapture.h"
#include "base/files/ChunkLoader.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/bFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "tools/ChunkWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Test-owned chunk ids: a leaf whose first payload word names it, and a container of such leaves.
const uint32_t ID_LEAF = 0x7B0001;
const uint32_t ID_GROUP = 0x807B0002;

std::vector<uint32_t> gLoaded;
std::vector<uint32_t> gUnloaded;
std::vector<std::string> gCallbacks;

uint32_t FirstWord(bChunk *chunk)
{
    bChunk *leaf = chunk->IsContainer() ? chunk->GetFirstChunk() : chunk;
    uint32_t v = 0;
    if (leaf->GetSize() >= 4)
        memcpy(&v, leaf->GetData(), 4);
    return v;
}

int LoadTestChunk(bChunk *chunk)
{
    gLoaded.push_back(FirstWord(chunk));
    return 1;
}

int UnloadTestChunk(bChunk *chunk)
{
    gUnloaded.push_back(FirstWord(chunk));
    return 1;
}

ChunkLoader gLeafLoader(ID_LEAF, LoadTestChunk, UnloadTestChunk);
ChunkLoader gGroupLoader(ID_GROUP, LoadTestChunk, UnloadTestChunk);

void OnBundleLoaded(void *argument)
{
    gCallbacks.push_back((const char *)argument);
}

// A bundle of leaves numbered first .. first + count - 1, the middle one inside a container.
std::vector<uint8_t> MakeTree(uint32_t first, int count)
{
    ChunkWriter w;
    for (int i = 0; i < count; i++)
    {
        uint32_t payload[8] = {first + (uint32_t)i, 1, 2, 3, 4, 5, 6, 7};
        if (i == count / 2)
            w.BeginChunk(ID_GROUP);
        w.AddChunk(ID_LEAF, payload, sizeof(payload));
        if (i == count / 2)
            w.EndChunk();
    }
    return w.Bytes().Bytes();
}

std::vector<uint8_t> Encode(const std::vector<uint8_t> &tree, BundleCoding coding)
{
    ByteWriter out;
    WriteBundle(tree.data(), tree.size(), coding, &out);
    return out.Bytes();
}

class ResourceFileTest : public ::testing::Test
{
  protected:
    TestDataFolder Data;

    void SetUp() override
    {
        gLoaded.clear();
        gUnloaded.clear();
        gCallbacks.clear();
        ASSERT_TRUE(Data.Create("rf"));
        InitQueuedFiles();
        InitResourceFiles();
    }

    void TearDown() override
    {
        ClearResourceFiles();
        EXPECT_EQ(CountResourceFiles(), 0);
    }

    void Write(const char *name, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(Data.Write(name, bytes.data(), bytes.size()));
    }

    // Services until every bundle has finished.
    void ServiceUntilIdle()
    {
        ASSERT_TRUE(bWaitForReads([](void *) { return IsResourceLoadingIdle(); }, nullptr, READ_WAIT_BUNDLES, "test"));
    }

    // Services until the bundle's read has completed, without finishing it.
    void WaitForRead(ResourceFile *r)
    {
        ASSERT_TRUE(bWaitForReads([](void *r) { return ((ResourceFile *)r)->ReadsPending == 0; }, r,
                                  READ_WAIT_QUEUED_READS, "test"));
    }
};

TEST_F(ResourceFileTest, PlainAndCompressedBundlesLoadTheSameChunks)
{
    std::vector<uint8_t> tree = MakeTree(100, 5);
    Write("GLOBAL\\GLOBALA.BUN", tree);
    const BundleCoding codings[] = {BUNDLE_JDLZ, BUNDLE_HUFF, BUNDLE_RAWW, BUNDLE_COMP};
    const char *names[] = {"GLOBAL\\GLOBALB.LZC", "GLOBAL\\HUFF.LZC", "GLOBAL\\RAWW.LZC", "GLOBAL\\COMP.LZC"};
    for (int i = 0; i < 4; i++)
        Write(names[i], Encode(tree, codings[i]));

    ResourceFile *plain = LoadResourceFile("GLOBAL\\GLOBALA.BUN", RESOURCE_CATEGORY_GLOBAL, 0, OnBundleLoaded,
                                           (void *)"A");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Size, (int)tree.size());
    ResourceFile *packed[4];
    for (int i = 0; i < 4; i++)
        packed[i] = LoadResourceFile(names[i], RESOURCE_CATEGORY_GLOBAL, RESOURCE_FLAG_COMPRESSED, OnBundleLoaded,
                                     (void *)names[i]);
    EXPECT_FALSE(IsResourceLoadingIdle());
    ServiceUntilIdle();

    ASSERT_EQ(gCallbacks.size(), 5u);
    EXPECT_EQ(gCallbacks[0], "A");
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(gCallbacks[i + 1], names[i]); // creation order
        EXPECT_FALSE(packed[i]->Refused) << names[i];
        EXPECT_EQ(packed[i]->Size, (int)tree.size());
        EXPECT_EQ(memcmp(packed[i]->Data, tree.data(), tree.size()), 0);
    }
    std::vector<uint32_t> once = {100, 101, 102, 103, 104};
    ASSERT_EQ(gLoaded.size(), 25u);
    EXPECT_EQ(std::vector<uint32_t>(gLoaded.begin(), gLoaded.begin() + 5), once);

    UnloadResourceFile(packed[3]);
    EXPECT_EQ(gUnloaded, (std::vector<uint32_t>{104, 103, 102, 101, 100})); // reverse order
}

TEST_F(ResourceFileTest, OneBundlePerCallInCreationOrder)
{
    Write("A.BUN", MakeTree(1, 2));
    Write("B.BUN", MakeTree(10, 2));
    ResourceFile *a = LoadResourceFile("A.BUN", RESOURCE_CATEGORY_TRACK, 0, OnBundleLoaded, (void *)"A");
    ResourceFile *b = LoadResourceFile("B.BUN", RESOURCE_CATEGORY_TRACK, 0, OnBundleLoaded, (void *)"B");
    WaitForRead(a);
    WaitForRead(b);

    // Pretend A's read is the slow one: B is done but must wait for it.
    a->ReadsPending = 1;
    EXPECT_EQ(ServiceResourceFiles(), 2);
    EXPECT_EQ(ServiceResourceFiles(), 2);
    EXPECT_TRUE(gCallbacks.empty());
    EXPECT_FALSE(b->Finished);

    a->ReadsPending = 0;
    EXPECT_EQ(ServiceResourceFiles(), 1);
    EXPECT_EQ(gCallbacks, (std::vector<std::string>{"A"}));
    EXPECT_EQ(ServiceResourceFiles(), 0);
    EXPECT_EQ(gCallbacks, (std::vector<std::string>{"A", "B"}));

    // Unloading everything goes newest first.
    ClearResourceFiles();
    EXPECT_EQ(gUnloaded, (std::vector<uint32_t>{11, 10, 2, 1}));
}

// A record created but never asked to load does not hold back the bundles created after it.
TEST_F(ResourceFileTest, RecordNeverStartedIsPassedOver)
{
    Write("A.BUN", MakeTree(1, 2));
    Write("B.BUN", MakeTree(10, 2));
    ResourceFile *idle = CreateResourceFile("A.BUN", RESOURCE_CATEGORY_TRACK, 0, 0, 0);
    ResourceFile *b = LoadResourceFile("B.BUN", RESOURCE_CATEGORY_TRACK, 0, OnBundleLoaded, (void *)"B");
    WaitForRead(b);
    EXPECT_EQ(ServiceResourceFiles(), 0);
    EXPECT_TRUE(b->Finished);
    EXPECT_FALSE(idle->Finished);
    EXPECT_EQ(gCallbacks, (std::vector<std::string>{"B"}));
    EXPECT_EQ(gLoaded, (std::vector<uint32_t>{10, 11}));
}

TEST_F(ResourceFileTest, UnloadWhileLoadingFinishesOlderBundlesFirst)
{
    Write("A.BUN", MakeTree(1, 1));
    Write("B.BUN", MakeTree(2, 1));
    LoadResourceFile("A.BUN", RESOURCE_CATEGORY_TRACK, 0, OnBundleLoaded, (void *)"A");
    ResourceFile *b = LoadResourceFile("B.BUN", RESOURCE_CATEGORY_TRACK, 0, OnBundleLoaded, (void *)"B");
    UnloadResourceFile(b);
    EXPECT_EQ(gCallbacks, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(gUnloaded, (std::vector<uint32_t>{2}));
    EXPECT_EQ(FindResourceFile("B.BUN"), nullptr);
    EXPECT_NE(FindResourceFile("A.BUN"), nullptr);
}

// A completion that unloads another bundle of the same category while the category is being unloaded.
ResourceFile *gUnloadFromCallback = nullptr;
void UnloadOtherOnLoaded(void *argument)
{
    OnBundleLoaded(argument);
    UnloadResourceFile(gUnloadFromCallback);
    gUnloadFromCallback = nullptr;
}

TEST_F(ResourceFileTest, UnloadByCategoryTakesOnlyThatCategoryInOrder)
{
    for (uint32_t i = 1; i <= 5; i++)
        Write(("B" + std::to_string(i) + ".BUN").c_str(), MakeTree(i, 1));
    LoadResourceFile("B1.BUN", RESOURCE_CATEGORY_FRONTEND, 0, OnBundleLoaded, (void *)"1");
    LoadResourceFile("B2.BUN", RESOURCE_CATEGORY_TRACK, 0, OnBundleLoaded, (void *)"2");
    ResourceFile *third = LoadResourceFile("B3.BUN", RESOURCE_CATEGORY_FRONTEND, 0, UnloadOtherOnLoaded, (void *)"3");
    ASSERT_NE(third, nullptr);
    gUnloadFromCallback = LoadResourceFile("B4.BUN", RESOURCE_CATEGORY_FRONTEND, 0, OnBundleLoaded, (void *)"4");
    ServiceResourceFiles(); // may finish the first; the rest are still loading
    LoadResourceFile("B5.BUN", RESOURCE_CATEGORY_INSTANT_REPLAY, 0, OnBundleLoaded, (void *)"5");
    EXPECT_EQ(CountResourceFiles(RESOURCE_CATEGORY_FRONTEND), 3);
    EXPECT_EQ(CountResourceFiles(), 5);

    // Waits for each (finishing the older bundle 2 on the way); bundle 3's completion unloads bundle 4.
    EXPECT_EQ(UnloadResourceFilesOfCategory(RESOURCE_CATEGORY_FRONTEND), 2);
    EXPECT_EQ(gCallbacks, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(gUnloaded, (std::vector<uint32_t>{1, 4, 3}));
    EXPECT_EQ(CountResourceFiles(RESOURCE_CATEGORY_FRONTEND), 0);
    EXPECT_NE(FindResourceFile("B2.BUN"), nullptr);
    EXPECT_NE(FindResourceFile("B5.BUN"), nullptr);

    EXPECT_EQ(UnloadResourceFilesOfCategory(RESOURCE_CATEGORY_FRONTEND), 0);
    EXPECT_EQ(UnloadResourceFilesOfCategory(RESOURCE_CATEGORY_INSTANT_REPLAY), 1);
    EXPECT_EQ(CountResourceFiles(), 1);
}

TEST_F(ResourceFileTest, UnloadAfterQueueWasClearedDoesNotWait)
{
    Write("A.BUN", MakeTree(1, 1));
    Write("B.BUN", MakeTree(2, 1));
    LoadResourceFile("A.BUN", RESOURCE_CATEGORY_TRACK, 0, OnBundleLoaded, (void *)"A");
    ResourceFile *b = LoadResourceFile("B.BUN", RESOURCE_CATEGORY_TRACK, 0, OnBundleLoaded, (void *)"B");
    ClearQueuedFiles(); // both reads dropped before they started
    UnloadResourceFile(b);
    EXPECT_EQ(gCallbacks, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(gLoaded.empty()); // a failed read walks no chunks
    EXPECT_TRUE(IsResourceLoadingIdle());
}

TEST_F(ResourceFileTest, DropAfterLoadOverrideAndMissingFiles)
{
    std::vector<uint8_t> tree = MakeTree(7, 3);
    std::vector<uint8_t> file(0x100 + tree.size() + 0x40, 0xEE);
    memcpy(&file[0x100], tree.data(), tree.size());
    Write("TRACKS\\PACK.BIN", file);

    // A byte range of a file: the override applies from the offset.
    ResourceFile *range = CreateResourceFile("TRACKS\\PACK.BIN", RESOURCE_CATEGORY_TRACK,
                                             RESOURCE_FLAG_DROP_AFTER_LOAD, 0x100, (int)tree.size());
    EXPECT_EQ(range->Size, (int)tree.size());
    range->BeginLoad(OnBundleLoaded, (void *)"range");
    ResourceFile *missing = LoadResourceFile("TRACKS\\NOPE.BIN", RESOURCE_CATEGORY_TRACK, 0, OnBundleLoaded,
                                             (void *)"missing", 0, 64);
    EXPECT_EQ(missing->Size, 0); // the override applies only when the file exists
    ServiceUntilIdle();
    EXPECT_EQ(gCallbacks, (std::vector<std::string>{"range", "missing"}));
    EXPECT_EQ(gLoaded, (std::vector<uint32_t>{7, 8, 9}));
    EXPECT_EQ(range->Data, nullptr); // dropped after its chunks were loaded
    EXPECT_EQ(range->Size, 0);
    UnloadResourceFile(range);
    UnloadResourceFile(missing);
    EXPECT_TRUE(gUnloaded.empty());

    ResourceFile *opt = LoadResourceFileWithOptions("TRACKS\\PACK.BIN", RESOURCE_CATEGORY_TRACK, true, false,
                                                    nullptr, nullptr);
    EXPECT_EQ(opt->Flags, RESOURCE_FLAG_OPTION | RESOURCE_FLAG_LOW_END | RESOURCE_FLAG_DROP_AFTER_LOAD);
    ResourceFile *later = CreateResourceFile("TRACKS\\PACK.BIN", RESOURCE_CATEGORY_TRACK, 0, 0, 0);
    EXPECT_EQ(FindResourceFile("TRACKS\\PACK.BIN"), later);
    EXPECT_EQ(FindResourceFile("tracks\\pack.bin"), nullptr); // exact comparison
    // A size override no read can serve is refused, not allocated.
    ResourceFile *negative = LoadResourceFile("TRACKS\\PACK.BIN", RESOURCE_CATEGORY_TRACK, 0, nullptr, nullptr, 0, -5);
    // The whole file from offset 0 is not a chunk tree: refused, nothing walked.
    ServiceUntilIdle();
    EXPECT_TRUE(opt->Refused);
    EXPECT_TRUE(negative->Refused);
    EXPECT_TRUE(negative->Finished);
    EXPECT_EQ(gLoaded.size(), 3u); // only the range bundle walked chunks
}

TEST_F(ResourceFileTest, BadBundlesAreRefusedWithoutWalkingChunks)
{
    std::vector<uint8_t> tree = MakeTree(50, 4);
    std::vector<uint8_t> good = Encode(tree, BUNDLE_JDLZ);

    std::vector<uint8_t> huge = good; // claims more than any bundle may hold
    uint32_t big = 0x7FFFFFF0;
    memcpy(&huge[8], &big, 4);
    std::vector<uint8_t> longer = good; // block length beyond the file
    uint32_t total = (uint32_t)good.size() + 100;
    memcpy(&longer[12], &total, 4);
    std::vector<uint8_t> corrupt = good; // coded data damaged
    for (size_t i = 18; i < corrupt.size(); i += 3)
        corrupt[i] ^= 0x5A;
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> raww = Encode(tree, BUNDLE_RAWW); // a stored block cut short: fails to decode
    ASSERT_GT(raww.size(), 9u);
    raww.erase(raww.end() - 9, raww.end());
    std::vector<uint8_t> empty = good; // claims no uncompressed bytes at all
    memset(&empty[8], 0, 4);
    std::vector<uint8_t> emptyComp = Encode(tree, BUNDLE_COMP); // the same in another format
    memset(&emptyComp[8], 0, 4);
    std::vector<uint8_t> badTree = tree; // plain bundle whose first chunk size runs past the end
    uint32_t size = 0x7FFFFFFF;
    memcpy(&badTree[4], &size, 4);

    Write("BAD\\HUGE.LZC", huge);
    Write("BAD\\LONGER.LZC", longer);
    Write("BAD\\CORRUPT.LZC", corrupt);
    Write("BAD\\TRUNC.LZC", truncated);
    Write("BAD\\RAWW.LZC", raww);
    Write("BAD\\EMPTY.LZC", empty);
    Write("BAD\\EMPTYCOMP.LZC", emptyComp);
    Write("BAD\\TREE.BUN", badTree);
    const char *names[] = {"BAD\\HUGE.LZC", "BAD\\LONGER.LZC", "BAD\\CORRUPT.LZC", "BAD\\TRUNC.LZC",
                           "BAD\\RAWW.LZC", "BAD\\EMPTY.LZC", "BAD\\EMPTYCOMP.LZC", "BAD\\TREE.BUN"};
    const char *why[] = {"uncompressed size too large", "block length does not match the file",
                         "compressed block does not decode", "block length does not match the file",
                         "compressed block does not decode", "compressed block claims 0 uncompressed bytes",
                         "compressed block claims 0 uncompressed bytes", "chunk tree is malformed"};
    const int count = 8;
    AlertCapture alerts;
    ResourceFile *r[count];
    for (int i = 0; i < count; i++)
        r[i] = LoadResourceFile(names[i], RESOURCE_CATEGORY_GLOBAL, i < count - 1 ? RESOURCE_FLAG_COMPRESSED : 0,
                                OnBundleLoaded, (void *)names[i]);
    ServiceUntilIdle();
    EXPECT_EQ(gCallbacks.size(), (size_t)count); // owners still hear that their bundle is done
    for (int i = 0; i < count; i++)
    {
        EXPECT_TRUE(r[i]->Refused) << names[i];
        EXPECT_TRUE(r[i]->Finished);
        EXPECT_EQ(r[i]->Data, nullptr);
        const std::string said = std::string("ResourceFile: ") + names[i] + " refused: " + why[i] + "\n";
        EXPECT_NE(alerts.Get().find(said), std::string::npos) << "expected " << said << alerts.Get();
    }
    EXPECT_TRUE(gLoaded.empty());
    ClearResourceFiles();
    EXPECT_TRUE(gUnloaded.empty());
}

// A memory file image holding one file.
std::vector<uint8_t> MemoryImage(const char *name, const std::vector<uint8_t> &bytes)
{
    std::vector<uint8_t> image(16 + 20);
    uint32_t count = 1, hash = bFileNameHash(name), offset = (uint32_t)image.size(), size = (uint32_t)bytes.size();
    memcpy(&image[12], &count, 4);
    memcpy(&image[16], &hash, 4);
    memcpy(&image[20], &offset, 4);
    memcpy(&image[28], &size, 4);
    image.insert(image.end(), bytes.begin(), bytes.end());
    return image;
}

TEST_F(ResourceFileTest, ChunkNoOwnerTakesRefusesTheBundleBeforeAnyChunkLoads)
{
    // Damage as it happens on disk: the first chunk's id overwritten with one nobody owns.
    std::vector<uint8_t> tree = MakeTree(70, 3);
    const uint8_t unknown[4] = {0x00, 0x00, 0x99, 0x00};
    std::vector<uint8_t> damaged = tree;
    memcpy(&damaged[0], unknown, 4);
    std::vector<uint8_t> lateDamage = tree; // the last chunk's id: the earlier ones must not load either
    memcpy(&lateDamage[tree.size() - 40], unknown, 4);
    Write("BAD\\FIRST.BUN", damaged);
    Write("BAD\\LAST.LZC", Encode(lateDamage, BUNDLE_JDLZ));

    AlertCapture alerts;
    ResourceFile *first = LoadResourceFile("BAD\\FIRST.BUN", RESOURCE_CATEGORY_GLOBAL, 0, nullptr, nullptr);
    ResourceFile *last =
        LoadResourceFile("BAD\\LAST.LZC", RESOURCE_CATEGORY_GLOBAL, RESOURCE_FLAG_COMPRESSED, nullptr, nullptr);
    ServiceUntilIdle();
    EXPECT_TRUE(first->Refused);
    EXPECT_TRUE(last->Refused);
    EXPECT_EQ(first->Data, nullptr);
    EXPECT_TRUE(gLoaded.empty());
    const std::string &text = alerts.Get();
    EXPECT_NE(text.find("BAD\\FIRST.BUN"), std::string::npos) << text;
    EXPECT_NE(text.find("BAD\\LAST.LZC"), std::string::npos) << text;
    EXPECT_NE(text.find("BCHUNK_0x00990000"), std::string::npos) << text;

    // The same bundle read out of a memory file: the report names the memory file too.
    std::vector<uint8_t> image = MemoryImage("MEM\\INSIDE.BUN", damaged);
    Write("MEM\\INSIDE.BUN", tree); // the loose copy is sound, but the memory file is served first
    ASSERT_TRUE(RegisterMemoryFile(image.data(), (int)image.size(), "Global\\Held.bin"));
    alerts.Clear();
    ResourceFile *inside = LoadResourceFile("MEM\\INSIDE.BUN", RESOURCE_CATEGORY_GLOBAL, 0, nullptr, nullptr);
    ServiceUntilIdle();
    EXPECT_TRUE(inside->Refused);
    EXPECT_TRUE(gLoaded.empty());
    EXPECT_NE(alerts.Get().find("Global\\Held.bin"), std::string::npos) << alerts.Get();
    UnregisterMemoryFile(image.data());
    ClearResourceFiles();
    EXPECT_TRUE(gUnloaded.empty());
}

TEST_F(ResourceFileTest, AfterLoadCallbackRunsOnceOnNextService)
{
    static int calls;
    calls = 0;
    SetAfterLoadCallback([](void *arg) { calls += (int)(intptr_t)arg; }, (void *)3);
    SetAfterLoadCallback([](void *arg) { calls += (int)(intptr_t)arg; }, (void *)5); // replaces the first
    EXPECT_EQ(ServiceResourceFiles(), 0);
    EXPECT_EQ(ServiceResourceFiles(), 0);
    EXPECT_EQ(calls, 5);
}

} // namespace
