/*
 * Exercises the asynchronous loader and the whole-file calls on real files in a test folder. Each
 * test writes its input through Folder, starts loads and collects them with AsyncFileFinish, which
 * hands over a buffer that the test releases with SysFreeMemory. The fixture starts the loader
 * with a table of four records, and the tests on stale and cancelled handles depend on that
 * number. Expected contents come from Pattern, so a load is checked byte by byte.
 */
#include "base/core/AsyncFile.h"
#include "base/core/BigFile.h"
#include "base/core/SysMemory.h"
#include "base/core/tests/CoreTestFolder.h"
#include "tools/BigFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{

struct AsyncFileTest : ::testing::Test
{
    CoreTestFolder Folder;
    void SetUp() override
    {
        ASSERT_TRUE(Folder.Create());
        ASSERT_TRUE(AsyncFileInit(4, 0));
    }
    void TearDown() override
    {
        // The loader stops before the folder it reads from is removed.
        AsyncFileShutdown();
        Folder.Destroy();
    }
};

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
    {
        // The bytes run 1, 14, 27 and so on and repeat after 256, so a missing or shifted byte
        // shows up in the comparison.
        bytes[i] = uint8_t(i * 13 + 1);
    }
    return bytes;
}

TEST_F(AsyncFileTest, LoadsWholeFilesInPieces)
{
    // The sizes cover an empty file, a short one, an exact power of two and one that ends partway
    // through a further block.
    for (size_t size : {size_t(0), size_t(100), size_t(16384), size_t(20000)})
    {
        std::vector<uint8_t> data = Pattern(size);
        ASSERT_TRUE(Folder.Write("piece.bin", data));
        AsyncFileHandle handle = AsyncLoadFile("piece.bin", 0);
        // The low eight bits of a handle name its record and the bits above hold the generation,
        // so 256 is the smallest handle with a generation that is not 0.
        ASSERT_GE(handle, 256u);
        void *buffer = nullptr;
        int got = -1;
        ASSERT_EQ(AsyncFileFinish(handle, &buffer, &got), 1);
        ASSERT_EQ(got, int(size));
        // An empty file also yields a buffer, which sets it apart from a missing file.
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t *>(buffer), static_cast<uint8_t *>(buffer) + got), data);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 128, 0u);
        SysFreeMemory(buffer);
    }
}

TEST_F(AsyncFileTest, MissingFileFinishesEmptyAndIntoBufferStopsAtItsSize)
{
    AsyncFileHandle handle = AsyncLoadFile("nothing.bin", 0);
    // Starting from values that are neither null nor 0 proves that the call wrote both results.
    void *buffer = reinterpret_cast<void *>(1);
    int size = -1;
    EXPECT_EQ(AsyncFileFinish(handle, &buffer, &size), 1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0);

    ASSERT_TRUE(Folder.Write("into.bin", Pattern(9000)));
    std::vector<uint8_t> target(5000, 0);
    // The data goes into the caller's own memory, so nothing is freed afterwards.
    handle = AsyncLoadFileInto("into.bin", target.data(), int(target.size()));
    EXPECT_EQ(AsyncFileFinish(handle, &buffer, &size), 1);
    EXPECT_EQ(size, 5000);
    std::vector<uint8_t> expected = Pattern(9000);
    expected.resize(5000);
    EXPECT_EQ(target, expected);
}

// Polls until the load reports the wanted state (0: any state but "not done");
// the bound only keeps a broken loader from hanging the test.
bool WaitForLoadState(AsyncFileHandle handle, int wanted)
{
    uint32_t start = PlatformMilliseconds();
    for (;;)
    {
        int state = AsyncFileIsDone(handle);
        // A wanted state of 0 could not serve as a real target, since it means "not done", so it
        // is free to stand for "finished in whatever way".
        if (wanted == 0 ? state != 0 : state == wanted)
        {
            return true;
        }
        if (PlatformMilliseconds() - start > 30000)
        {
            return false;
        }
        SysSleep(1);
    }
}

// Atomic, so the count holds whichever thread runs the callback.
std::atomic<int> sCallbacks{0};
void CountCallback(AsyncFileHandle)
{
    sCallbacks.fetch_add(1);
}

TEST_F(AsyncFileTest, StaleHandlesAreRejectedAndLateCallbacksRunAtOnce)
{
    ASSERT_TRUE(Folder.Write("small.bin", Pattern(10)));
    AsyncFileHandle first = AsyncLoadFile("small.bin", 0);
    // The load must be over before the callback is set; the count of 1 right afterwards then shows
    // that AsyncFileSetCallback ran it itself.
    ASSERT_TRUE(WaitForLoadState(first, 0));
    sCallbacks.store(0);
    AsyncFileSetCallback(first, CountCallback);
    EXPECT_EQ(sCallbacks.load(), 1);
    void *buffer;
    int size;
    ASSERT_EQ(AsyncFileFinish(first, &buffer, &size), 1);
    SysFreeMemory(buffer);

    // Four records: the freed one comes back last, with a new generation.
    AsyncFileHandle handles[4];
    for (AsyncFileHandle &handle : handles)
    {
        handle = AsyncLoadFile("small.bin", 0);
        ASSERT_NE(handle, 0u);
    }
    EXPECT_EQ(AsyncLoadFile("small.bin", 0), 0u);  // table full
    // The fourth load reuses the record of the first, so the low bytes agree while the whole
    // handles differ.
    EXPECT_EQ(handles[3] & 0xFF, first & 0xFF);
    EXPECT_NE(handles[3], first);
    // 255 is the state of a handle whose generation is out of date, even though its record is in
    // use again.
    EXPECT_EQ(AsyncFileIsDone(first), 255);
    EXPECT_EQ(AsyncFileFinish(first, &buffer, &size), -1);
    for (AsyncFileHandle handle : handles)
    {
        ASSERT_EQ(AsyncFileFinish(handle, &buffer, &size), 1);
        EXPECT_EQ(size, 10);
        SysFreeMemory(buffer);
    }
}

TEST_F(AsyncFileTest, CancelledLoadFinishesWithNothing)
{
    ASSERT_TRUE(Folder.Write("cancel.bin", Pattern(200000)));
    AsyncFileHandle handle = AsyncLoadFile("cancel.bin", 0);
    AsyncFileCancel(handle);
    void *buffer = reinterpret_cast<void *>(1);
    int size = -1;
    // A cancelled load returns -1, whereas a missing file returns 1 with an empty result.
    EXPECT_EQ(AsyncFileFinish(handle, &buffer, &size), -1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(AsyncFileTest, CancelledLoadsNobodyCollectsGiveTheirRecordsBack)
{
    ASSERT_TRUE(Folder.Write("drop.bin", Pattern(100000)));
    // More cancelled loads than the table holds: each record comes back once
    // its load has wound down, so the table never runs dry.
    for (int i = 0; i < 12; ++i)
    {
        AsyncFileHandle handle = AsyncLoadFile("drop.bin", 0);
        ASSERT_NE(handle, 0u) << i;
        AsyncFileCancel(handle);
        // No AsyncFileFinish is called here. Waiting for 255 shows that the record was released,
        // so twelve rounds fit in a table of four.
        EXPECT_TRUE(WaitForLoadState(handle, 255)) << i;
    }
}

TEST_F(AsyncFileTest, WholeFileCalls)
{
    std::vector<uint8_t> data = Pattern(3000);
    EXPECT_TRUE(SysSaveWholeFile("saved.bin", data.data(), int(data.size())));
    EXPECT_EQ(Folder.Read("saved.bin"), data);
    EXPECT_TRUE(SysFileExistsNow("saved.bin"));
    EXPECT_FALSE(SysFileExistsNow("unsaved.bin"));
    EXPECT_EQ(SysGetFileSizeNow("saved.bin"), 3000);
    EXPECT_EQ(SysGetFileSizeNow("unsaved.bin"), -1);

    int size = 0;
    void *loaded = SysLoadWholeFile("saved.bin", &size, 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(size, 3000);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t *>(loaded), static_cast<uint8_t *>(loaded) + size), data);
    SysFreeMemory(loaded);
    EXPECT_EQ(SysLoadWholeFile("unsaved.bin", &size, 0), nullptr);

    uint8_t small[10];
    // The file holds 3000 bytes, but the count returned is what fitted; the last byte is 9 * 13 +
    // 1 = 118.
    EXPECT_EQ(SysLoadFileInto("saved.bin", small, 10, 0), 10);
    EXPECT_EQ(small[9], data[9]);

    const char *names[] = {"saved.bin", "unsaved.bin"};
    void *buffers[2];
    int sizes[2];
    // One missing file makes the whole call false, yet the other file is still loaded and has to
    // be freed.
    EXPECT_FALSE(SysLoadFiles(2, names, buffers, sizes));
    EXPECT_EQ(sizes[0], 3000);
    EXPECT_EQ(buffers[1], nullptr);
    SysFreeMemory(buffers[0]);

    // Three levels are made in one call, none of which existed before.
    EXPECT_TRUE(CreateDirectoryPath((Folder.Root + "\\one\\two\\three").c_str()));
    EXPECT_TRUE(Folder.Exists("one/two/three"));
    // A drive prefix is mapped onto the drive's folder first.
    EXPECT_TRUE(CreateDirectoryPath(("C:" + Folder.Root + "\\four\\five").c_str()));
    EXPECT_TRUE(Folder.Exists("four/five"));
    EXPECT_FALSE(CreateDirectoryPath("B:\\nowhere"));
}

TEST_F(AsyncFileTest, BigFileHeaderLoadsWhole)
{
    BigFileWriter writer;
    // The names alone take more than 300 * 24 = 7200 bytes, which pushes the header well past
    // 2048.
    for (int i = 0; i < 300; ++i)
    {
        std::string name = "member_with_a_long_name_" + std::to_string(i);
        writer.Add(name, "x", 1);
    }
    std::vector<uint8_t> image = writer.Build(2);
    int length = BigFileHeaderLength(image.data(), int(image.size()));
    ASSERT_GT(length, 2048);
    ASSERT_TRUE(Folder.Write("many.big", image));
    uint8_t *header = static_cast<uint8_t *>(SysLoadBigFileHeader("many.big", 0));
    ASSERT_NE(header, nullptr);
    // The last member is looked up because its entry would be the first to go if the header were
    // cut short.
    EXPECT_NE(BigFileFindEntry(header, length, "member_with_a_long_name_299", 0, nullptr, nullptr), nullptr);
    SysFreeMemory(header);
    ASSERT_TRUE(Folder.Write("plain.txt", Pattern(3000)));
    EXPECT_EQ(SysLoadBigFileHeader("plain.txt", 0), nullptr);
}

}  // namespace
