// Scene data: descriptor containers make scene headers with their actor records, the file table
// names each scene's bundles, and a scene load reads them one at a time, group A before group B,
// into one block from the memory pools or, above 20,000 bytes, from the track streamer.
#include "anim/scenes/SceneData.h"
#include "anim/scenes/SceneLoader.h"

#include "audio/AudioMemory.h"
#include "audio/SceneAudio.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/tests/AlertCapture.h"
#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "base/files/bChunk.h"
#include "base/files/tests/TestDataFolder.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/BundleWriter.h"
#include "tools/ChunkWriter.h"
#include "world/sections/TrackStreamer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

// One table entry in readable form. Each group is a run of file records given by its length and
// the index of its first file: a count of 2 from index 1 means files 1 and 2. A group with count 0
// has no files, and its first index is then of no account.
struct FileEntryDesc
{
    const char *Scene;
    int CountA, FirstA, CountB, FirstB;
};

// A scene-table container: the entries, then the file records.
std::vector<uint8_t> TableTree(const std::vector<FileEntryDesc> &entries, const std::vector<std::string> &files,
                               uint32_t count = 0)
{
    // The table is zeroed and copied whole, so the file records start behind its full array of
    // entries however few are used. The list must not be longer than that array.
    SceneFileTable table = {};
    // A count other than 0 overrides the true number of entries, which lets a test store a count
    // larger than the table.
    table.Count = count != 0 ? count : (uint32_t)entries.size();
    for (size_t i = 0; i < entries.size(); i++)
    {
        const FileEntryDesc &e = entries[i];
        table.Entries[i] = SceneFileEntry{bStringHash(e.Scene), (uint8_t)e.CountA, (uint8_t)e.FirstA,
                                          (uint8_t)e.CountB, (uint8_t)e.FirstB};
    }
    // File records have a fixed length and are zero-filled, so a shorter path ends in a zero. A
    // path of the full length or more is cut to the record and has no ending zero.
    std::vector<uint8_t> payload(sizeof(table) + files.size() * SCENE_FILE_PATH_LENGTH, 0);
    std::memcpy(payload.data(), &table, sizeof(table));
    for (size_t k = 0; k < files.size(); k++)
        std::memcpy(payload.data() + sizeof(table) + k * SCENE_FILE_PATH_LENGTH, files[k].data(),
                    files[k].size() < (size_t)SCENE_FILE_PATH_LENGTH ? files[k].size() : SCENE_FILE_PATH_LENGTH);
    ChunkWriter w;
    w.BeginChunk(BCHUNK_SCENE_TABLES);
    w.AddChunk(BCHUNK_SCENE_FILE_TABLE, payload.data(), payload.size());
    w.EndChunk();
    return w.Bytes().Bytes();
}

// A bundle of a scene's descriptor (with two actor records), padded to a size when one is given.
std::vector<uint8_t> DescriptorBundle(const char *scene, size_t size = 0)
{
    SceneDescriptor d = {};
    d.NameHash = bStringHash(scene);
    d.Type = 0;
    d.LengthFrames = 300;
    ChunkWriter w;
    // The order of the chunks matters: an actor record belongs to the descriptor read before it.
    // The first one here comes too early and must not be counted, which leaves the records of
    // kinds 1 and 6.
    w.BeginChunk(BCHUNK_SCENE_DESCRIPTIONS);
    const uint32_t before[4] = {6, 0, 0, 0};
    w.AlignNextPayload(16);
    w.AddChunk(BCHUNK_SCENE_ACTOR, before, sizeof(before)); // before any descriptor: ignored
    // Eight zero bytes are added behind the descriptor, so there is payload past its end for the
    // header's camera pointer to refer to.
    std::vector<uint8_t> descriptor(sizeof(d) + 8, 0);
    std::memcpy(descriptor.data(), &d, sizeof(d));
    w.AddChunk(BCHUNK_SCENE_DESCRIPTOR, descriptor.data(), descriptor.size());
    for (uint32_t kind : {1u, 6u})
    {
        const uint32_t record[8] = {kind, 2, 3, 4, 5, 6, 7, 8};
        // The alignment is asked for again before each record, since it concerns only the next
        // payload. The first test checks that the stored address is a multiple of 16.
        w.AlignNextPayload(16);
        w.AddChunk(BCHUNK_SCENE_ACTOR, record, sizeof(record));
    }
    w.EndChunk();
    if (size > w.Bytes().Size())
        w.AddPadding(size - w.Bytes().Size());
    return w.Bytes().Bytes();
}

// A bundle holding only padding, of a size.
std::vector<uint8_t> PaddingBundle(size_t size)
{
    ChunkWriter w;
    w.AddPadding(size);
    return w.Bytes().Bytes();
}

// Gives each test its own data folder, empty file queues and zeroed audio call counts. The table
// images and the loaded scene are shared state outside the test, so the fixture has to undo them
// even when a test stops half way.
class SceneDataTest : public ::testing::Test
{
  protected:
    TestDataFolder Data;

    void SetUp() override
    {
        ASSERT_TRUE(Data.Create("scenes"));
        InitQueuedFiles();
        InitResourceFiles();
        InstallChunkLoaderTable();
        ResetSceneAudioCalls();
    }
    void TearDown() override
    {
        // The release is refused while a load runs, so a test that leaves one unfinished fails
        // here. It also has to succeed with nothing loaded, as several tests have already released
        // their scene. It comes before the tables, the file queues and the arena are taken down.
        EXPECT_TRUE(ReleaseSceneFiles());
        for (uint8_t *b : mTables)
        {
            UnloadSceneTableChunk((bChunk *)b);
            bFree(b);
        }
        ClearResourceFiles();
        ClearQueuedFiles();
        TheTrackStreamer.DestroyArena();
    }

    void LoadTable(const std::vector<uint8_t> &tree)
    {
        uint8_t *b = (uint8_t *)bMalloc((int)tree.size(), ALLOC_ALIGN(16));
        std::memcpy(b, tree.data(), tree.size());
        // Noted before the check, so that the buffer is unloaded and freed even when the load
        // fails. The memory must stay in place until then, since the unload is given the same
        // address.
        mTables.push_back(b);
        ASSERT_EQ(LoadSceneTableChunk((bChunk *)b), 1);
    }
    void Write(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(Data.Write(name.c_str(), bytes.data(), bytes.size()));
    }
    // Services the reads until the scene load ends.
    static void FinishLoad()
    {
        // The loop is bounded so that a load that never ends fails the test instead of hanging it:
        // 20,000 rounds of at least 200 microseconds are four seconds or more.
        for (int i = 0; i < 20000 && IsSceneLoading(); i++)
        {
            ServiceResourceFiles();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_FALSE(IsSceneLoading());
    }

    std::vector<uint8_t *> mTables;
};

TEST_F(SceneDataTest, ASceneWithOnlyGroupBFilesLoadsThemInOrderAndIsNotLoadedTwice)
{
    LoadTable(TableTree({{"Other", 1, 0, 0, 0}, {"Walk", 0, 0, 2, 1}},
                        {"NIS\\Scene_Other_A.BUN", "NIS\\Scene_Walk_B1.BUN", "NIS\\Scene_Walk_B2.BUN"}));
    Write("NIS\\Scene_Walk_B1.BUN", PaddingBundle(48));
    Write("NIS\\Scene_Walk_B2.BUN", DescriptorBundle("Walk"));
    char name[SCENE_NAME_LENGTH];
    // The table entries hold only hashes, and no bundle has been read yet, so the name can come
    // only from the file paths: "Walk" out of "NIS\Scene_Walk_B1.BUN".
    GetSceneName(bStringHash("Walk"), name, sizeof(name));
    EXPECT_STREQ(name, "Walk");
    GetSceneName(bStringHash("Nowhere"), name, sizeof(name));
    EXPECT_STREQ(name, "");

    ASSERT_TRUE(RequestSceneLoad(bStringHash("Walk"), 7));
    // The same request is refused twice in this test for different reasons: here because a load is
    // under way, and further down because the scene is already in memory.
    EXPECT_FALSE(RequestSceneLoad(bStringHash("Walk"), 7)); // a load runs
    EXPECT_FALSE(ReleaseSceneFiles());
    FinishLoad();
    EXPECT_TRUE(IsSceneLoadFinished(bStringHash("Walk")));
    ASSERT_NE(GetLoadedSceneFileName(1), nullptr);
    EXPECT_STREQ(GetLoadedSceneFileName(0), "NIS\\Scene_Walk_B1.BUN");
    EXPECT_STREQ(GetLoadedSceneFileName(1), "NIS\\Scene_Walk_B2.BUN");
    EXPECT_EQ(gSceneAudioCalls.StreamLoads, AudioEnabledSetting != 0 ? 1 : 0);

    const SceneHeader *header = FindSceneHeader(bStringHash("Walk"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Descriptor->LengthFrames, 300);
    EXPECT_EQ(header->CameraData, (const uint8_t *)header->Descriptor + 52);
    // Three actor records were written, but the first stood before the descriptor. As it shares
    // kind 6 with the last one, the count is what shows that it was left out.
    ASSERT_EQ(header->Actors.CountElements(), 2);
    EXPECT_EQ(header->Actors.GetHead()->Kind, 1u);
    EXPECT_EQ(header->Actors.GetTail()->Kind, 6u);
    EXPECT_EQ((uintptr_t)header->Actors.GetHead()->Address % 16, 0u);
    // The block came from the pools: the files lie in it one after the other.
    const SceneLoadInfo info = GetSceneLoadInfo();
    EXPECT_FALSE(info.FromStreamer);
    // The first file fills bytes 0 to 47 of the block, so the second starts at 48, and its chunk
    // headers put the descriptor beyond that.
    EXPECT_EQ((const uint8_t *)header->Descriptor > info.Block + 48, true);

    EXPECT_FALSE(RequestSceneLoad(bStringHash("Walk"), 7)); // loaded already
    EXPECT_TRUE(ReleaseSceneFiles());
    EXPECT_EQ(FindSceneHeader(bStringHash("Walk")), nullptr);
    EXPECT_EQ(GetSceneLoadInfo().Block, nullptr);
    EXPECT_EQ(gSceneAudioCalls.StopCalls[1], AudioEnabledSetting != 0 ? 1 : 0);
}

TEST_F(SceneDataTest, TwentyThousandBytesComeFromThePoolsAndMoreFromTheStreamer)
{
    // The pools can serve the small scene, but the large one needs an arena of the streamer to
    // take its block from.
    ASSERT_TRUE(TheTrackStreamer.CreateArena(256 * 1024));
    LoadTable(TableTree({{"Small", 1, 0, 0, 0}, {"Large", 1, 1, 0, 0}}, {"NIS\\Small.BUN", "NIS\\Large.BUN"}));
    // The two sizes are one byte apart on either side of the limit: 20,000 still belongs to the
    // pools, and 20,001 is the first size for the streamer.
    Write("NIS\\Small.BUN", DescriptorBundle("Small", 20000));
    Write("NIS\\Large.BUN", DescriptorBundle("Large", 20001));

    ASSERT_TRUE(RequestSceneLoad(bStringHash("Small"), 0));
    FinishLoad();
    EXPECT_FALSE(GetSceneLoadInfo().FromStreamer);
    EXPECT_EQ(GetSceneLoadInfo().BlockSize, 20000);
    EXPECT_TRUE(ReleaseSceneFiles());

    ASSERT_TRUE(RequestSceneLoad(bStringHash("Large"), 0));
    FinishLoad();
    EXPECT_TRUE(GetSceneLoadInfo().FromStreamer);
    EXPECT_TRUE(IsSceneLoadFinished(bStringHash("Large")));
    EXPECT_EQ(TheTrackStreamer.UserBlocks, 1);
    EXPECT_TRUE(ReleaseSceneFiles());
    // Releasing the scene has to give the block back to the streamer and not to the pools, which
    // the count returning from 1 to 0 shows.
    EXPECT_EQ(TheTrackStreamer.UserBlocks, 0);
}

TEST_F(SceneDataTest, RequestsThatCannotFinishAreRefusedAndStartNothing)
{
    LoadTable(TableTree({{"Huge", 1, 0, 0, 0},
                         {"Missing", 1, 1, 1, 2},
                         {"PastTheFiles", 1, 3, 0, 0},
                         {"Unterminated", 0, 0, 1, 3}},
                        {"NIS\\Huge.BUN", "NIS\\Here.BUN", "NIS\\Gone.BUN", std::string(64, 'N')}));
    // The file exists, so its absence cannot be the reason for the refusal.
    Write("NIS\\Huge.BUN", PaddingBundle(1600001));
    // Only the group A file of this scene is written. The request must notice the absent group B
    // file before it starts, for otherwise the first file would be read and a block would be left
    // behind.
    Write("NIS\\Here.BUN", DescriptorBundle("Missing"));
    AlertCapture alerts;
    for (const char *scene : {"Huge", "Missing", "PastTheFiles", "Unterminated", "NotInTheTable"})
    {
        SCOPED_TRACE(scene);
        EXPECT_FALSE(RequestSceneLoad(bStringHash(scene), 0));
        EXPECT_FALSE(IsSceneLoading());
        EXPECT_EQ(GetSceneLoadInfo().Block, nullptr);
        EXPECT_EQ(GetSceneLoadInfo().FilesLoaded, 0);
    }
    // The search is case-sensitive and the scene is called "Missing" with a capital, so a match
    // comes from the wording of the message and not from the scene's name.
    EXPECT_NE(alerts.Get().find("missing"), std::string::npos);
    char name[SCENE_NAME_LENGTH];
    GetSceneName(bStringHash("Unterminated"), name, sizeof(name));
    EXPECT_STREQ(name, "");
}

TEST_F(SceneDataTest, ATableCountAbove256IsReadAs256)
{
    AlertCapture alerts;
    // The stored count is 100,000 while one entry is filled. Cut to 256, a search stays inside the
    // table and still finds the entry, whereas the full count would run on into the file records
    // and past the buffer.
    LoadTable(TableTree({{"First", 0, 0, 1, 0}}, {"NIS\\Scene_First_B.BUN"}, 100000));
    char name[SCENE_NAME_LENGTH];
    GetSceneName(bStringHash("First"), name, sizeof(name));
    EXPECT_STREQ(name, "First");
    EXPECT_NE(alerts.Get().find("only 256"), std::string::npos);
}

} // namespace
