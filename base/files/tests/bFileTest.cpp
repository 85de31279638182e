/*
 * Runs the file layer against real files in a temporary folder, from name hashing up to the packed
 * data device. The fixture brings up the main thread, the memory pool and the file system before a
 * test and shuts the file layer down after it. Tests write loose files, memory images or a packed
 * directory and then read them back by name, so the returned text shows which source answered. The
 * packed tests either mount the device into the search path or drive it directly through handles.
 */
#include "base/files/PackedDataDevice.h"
#include "base/files/bFile.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "base/core/tests/TempFolder.h"
#include "tools/PackedFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

std::vector<uint8_t> Bytes(const std::string &text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct bFileTest : ::testing::Test
{
    TempFolder Folder;
    std::string Root;

    // The search path names the temporary folder, so the folder has to exist first. A failed
    // ASSERT here makes gtest skip the test body but still run TearDown.
    void SetUp() override
    {
        SysInitMainThread();
        bInitMainPool();
        ASSERT_TRUE(Folder.Make("bfile"));
        Root = Folder.Root;
        ASSERT_TRUE(SysFileSystemInit(nullptr, 0));
        ASSERT_TRUE(SysSetSearchPath(("C:" + Root).c_str()));
    }

    // Tests that mount a packed file do not unmount it, so the next test relies on this shutdown.
    // The folder goes last, after the file layer and the file system have stopped.
    void TearDown() override
    {
        bShutdownFiles();
        SysFileSystemShutdown();
        Folder.Remove();
    }

    void WriteLoose(const std::string &name, const std::string &text)
    {
        ASSERT_TRUE(WriteBytesToFile(Root + "/" + name, Bytes(text)));
    }

    // Turns a null result into "<missing>", which keeps a missing file distinct from an empty one.
    // The string is built from the reported size, not from a terminator, and the buffer is
    // released with bFree once copied.
    std::string ReadAll(const char *name)
    {
        int size = 0;
        char *data = static_cast<char *>(bReadWholeFile(name, &size, 0));
        if (data == nullptr)
        {
            return "<missing>";
        }
        std::string text(data, size_t(size));
        bFree(data);
        return text;
    }
};

TEST(bFileNameHashTest, PrefixSeparatorsAndCaseHashAlike)
{
    // The hash is that of the upper-case name with backslashes and without the discu: prefix, so
    // "discu:/Foo/bar.bin" counts as FOO\BAR.BIN. Packed directories and memory images identify
    // their files by this value.
    uint32_t plain = bFileNameHash("foo\\BAR.BIN");
    EXPECT_EQ(plain, bStringHash("FOO\\BAR.BIN"));
    EXPECT_EQ(bFileNameHash("discu:/Foo/bar.bin"), plain);
    EXPECT_EQ(bFileNameHash("DISCU:\\foo/Bar.Bin"), plain);
    EXPECT_NE(bFileNameHash("foo\\BAR2.BIN"), plain);

    // 159 characters still hash; from 160 on the result is 0, which marks a refused name rather
    // than a shortened one.
    std::string longest(159, 'a');
    EXPECT_NE(bFileNameHash(longest.c_str()), 0u);
    std::string tooLong(160, 'a');
    EXPECT_EQ(bFileNameHash(tooLong.c_str()), 0u);
    std::string huge(5000, 'b');
    EXPECT_EQ(bFileNameHash(huge.c_str()), 0u);
}

TEST_F(bFileTest, OpenReadSizesAndLongNames)
{
    WriteLoose("Data/File.txt", "0123456789");
    // The result is the size plus one, 11 for these ten bytes, which leaves 0 free to mean
    // missing. bFileSizeByName returns the plain size and uses -1 for missing instead.
    EXPECT_EQ(bFileExists("DATA\\FILE.TXT"), 11);
    EXPECT_EQ(bFileSizeByName("data/file.txt"), 10);
    EXPECT_EQ(bFileExists("Data\\Missing.txt"), 0);
    EXPECT_EQ(bFileSizeByName("Data\\Missing.txt"), -1);
    EXPECT_EQ(ReadAll("Data\\File.txt"), "0123456789");
    EXPECT_EQ(ReadAll("Data\\Missing.txt"), "<missing>");

    bFile *file = bOpen("Data\\File.txt", BFILE_MODE_READ);
    ASSERT_NE(file, nullptr);
    // Zero filled so that EXPECT_STREQ finds a terminator after the four bytes read. The second
    // read stores six bytes from the front again, and buffer[6] is still zero.
    char buffer[16] = {};
    bRead(file, buffer, 4);
    EXPECT_STREQ(buffer, "0123");
    EXPECT_EQ(bFileGetPosition(file), 4);
    bRead(file, buffer, 100);  // shortened to what is left
    EXPECT_STREQ(buffer, "456789");
    EXPECT_EQ(bFileGetPosition(file), 10);
    bClose(file);

    // 199 characters are tried (and simply not found); 200 fail at once.
    std::string name199(199, 'x');
    std::string name200(200, 'x');
    EXPECT_EQ(bOpen(name199.c_str(), BFILE_MODE_READ), nullptr);
    EXPECT_EQ(bOpen(name200.c_str(), BFILE_MODE_READ), nullptr);
    EXPECT_EQ(bOpen(name200.c_str(), BFILE_MODE_CREATE), nullptr);
    // A refused create must not leave a file behind under the long name.
    EXPECT_FALSE(std::filesystem::exists(Root + "/" + name200));
}

TEST_F(bFileTest, WriteAppendAndCreate)
{
    EXPECT_TRUE(bAppendFile("log.txt", "abc", 3));  // missing: created
    EXPECT_TRUE(bAppendFile("log.txt", "def", 3));  // existing: after its last byte
    EXPECT_EQ(ReadAll("log.txt"), "abcdef");
    EXPECT_TRUE(bWriteFile("log.txt", "xy", 2));    // create empties it first
    EXPECT_EQ(ReadAll("log.txt"), "xy");

    bFile *file = bOpen("printed.txt", BFILE_MODE_CREATE);
    ASSERT_NE(file, nullptr);
    // The return value is the number of characters written, 5 for "42-ok", and the size of the
    // open file already includes them before the close.
    EXPECT_EQ(bFPrintf(file, "%d-%s", 42, "ok"), 5);
    EXPECT_EQ(bFileGetSize(file), 5);
    bClose(file);
    EXPECT_EQ(ReadAll("printed.txt"), "42-ok");
}

// Holds copies of the file record's fields taken inside the callback. After a deferred close the
// record may be gone, so the test looks at these and not at the bFile.
struct ReadLog
{
    int Calls = 0;
    int ClosePendingSeen = 0;
    int FailuresSeen = 0;
    bool OnMainThread = false;
};

void OnRead(bFile *file, void *argument)
{
    ReadLog *log = static_cast<ReadLog *>(argument);
    ++log->Calls;
    log->ClosePendingSeen = file->ClosePending;
    log->FailuresSeen = file->ReadFailures;
    log->OnMainThread = SysIsThread(SYS_MAIN_THREAD);
}

TEST_F(bFileTest, CloseWhileReadingWaitsForTheCallback)
{
    WriteLoose("async.bin", std::string(5000, 'q'));
    // Must outlive the request, which is still pending when bFileRead returns.
    std::vector<char> buffer(5000);
    ReadLog log;
    bFile *file = bOpen("async.bin", BFILE_MODE_READ);
    ASSERT_NE(file, nullptr);
    bFileRead(file, buffer.data(), 5000, OnRead, &log);
    bClose(file);  // a read is in flight: only marked
    // Neither issuing the read nor closing the file runs the callback. It waits for the servicing
    // call below, which is made on the main thread.
    EXPECT_EQ(log.Calls, 0);
    EXPECT_EQ(bGetReadsInFlight(), 1);
    bRead(nullptr, nullptr, 0);  // services reads until none is in flight
    EXPECT_EQ(log.Calls, 1);
    EXPECT_EQ(log.ClosePendingSeen, 1);  // the record was still alive in the callback
    EXPECT_TRUE(log.OnMainThread);
    EXPECT_EQ(log.FailuresSeen, 0);
    EXPECT_EQ(bGetReadsInFlight(), 0);
    EXPECT_EQ(buffer[4999], 'q');
}

// A file that changes between the open (which takes its size) and the read
// cannot deliver what was asked: the read is counted as failed before its
// callback runs, never passed off as a full buffer.
TEST_F(bFileTest, ReadsThatComeUpShortAreCountedAsFailed)
{
    // The file shrinks between the open, which took its size, and the read.
    WriteLoose("short.bin", std::string(5000, 'r'));
    bFile *file = bOpen("short.bin", BFILE_MODE_READ);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(bFileGetSize(file), 5000);
    // The open file keeps its size of 5000, so the request is not shortened as a read past the end
    // would be, and only 100 of the bytes asked for can arrive.
    std::filesystem::resize_file(Root + "/short.bin", 100);
    std::vector<char> buffer(5000);
    ReadLog log;
    bFileRead(file, buffer.data(), 5000, OnRead, &log);
    bRead(nullptr, nullptr, 0);
    EXPECT_EQ(log.Calls, 1);
    EXPECT_EQ(log.FailuresSeen, 1);
    bClose(file);
}

TEST_F(bFileTest, MemoryFilesReadByCopyAndBadImagesAreRefused)
{
    // The image is a 16-byte header with the entry count at byte 12, one 20-byte entry and 8 bytes
    // of data. The entry holds the name hash at 16, the data offset at 20 and the size at 28.
    // Offsets count from the start of the image, so the data begins at 16 + 20 = 36 and ends
    // exactly at 44.
    std::vector<uint8_t> image(16 + 20 + 8, 0);
    uint32_t count = 1, hash = bFileNameHash("MEM\\A.BIN"), offset = 36, size = 8;
    std::memcpy(&image[12], &count, 4);
    std::memcpy(&image[16], &hash, 4);
    std::memcpy(&image[20], &offset, 4);
    std::memcpy(&image[28], &size, 4);
    std::memcpy(&image[36], "memdata!", 8);
    ASSERT_TRUE(RegisterMemoryFile(image.data(), int(image.size())));
    EXPECT_EQ(ReadAll("mem/a.bin"), "memdata!");

    std::vector<uint8_t> bad = image;
    uint32_t beyond = 40;
    std::memcpy(&bad[20], &beyond, 4);  // 40 + 8 runs past the image
    EXPECT_FALSE(RegisterMemoryFile(bad.data(), int(bad.size())));
    // A table of 1000 entries of 20 bytes would need 20000 bytes, far more than the 44 of the
    // image.
    uint32_t tooMany = 1000;
    std::memcpy(&bad[12], &tooMany, 4);
    EXPECT_FALSE(RegisterMemoryFile(bad.data(), int(bad.size())));
    UnregisterMemoryFile(image.data());
    // The refused image carries the same name hash, so this also shows that it was not kept.
    EXPECT_EQ(ReadAll("mem/a.bin"), "<missing>");

    // At most 16 images are registered at once; the 17th is refused until one goes.
    std::vector<std::vector<uint8_t>> images(17, image);
    for (int i = 0; i < 16; i++)
        EXPECT_TRUE(RegisterMemoryFile(images[i].data(), int(image.size()))) << i;
    EXPECT_FALSE(RegisterMemoryFile(images[16].data(), int(image.size())));
    UnregisterMemoryFile(images[0].data());
    EXPECT_TRUE(RegisterMemoryFile(images[16].data(), int(image.size())));
    // Starts at 1 because image 0 has already gone, and empties the table before the vectors are
    // freed.
    for (int i = 1; i < 17; i++)
        UnregisterMemoryFile(images[i].data());
    EXPECT_EQ(ReadAll("mem/a.bin"), "<missing>");
}

TEST_F(bFileTest, PackedDataFileServesBeforeLooseFiles)
{
    PackedFileWriter writer;
    // The last argument picks the numbered data file that holds the bytes, so the two entries also
    // cover reading from more than one.
    writer.AddFile("CARS\\Car.bin", "packed-car", 10, 0);
    writer.AddFile("GLOBAL\\Other.bin", "packed-other", 12, 1);
    ASSERT_TRUE(writer.WriteTo(Root));
    WriteLoose("CARS/CAR.BIN", "loose-car");
    WriteLoose("LOOSE/ONLY.BIN", "loose-only");

    ASSERT_TRUE(MountPackedDataFile());
    char path[512];
    ASSERT_TRUE(SysGetSearchPath(path, sizeof(path)));
    // Searching backwards from position 0 tests for a prefix: mounting has put the packed device
    // in front of the folder.
    EXPECT_EQ(std::string(path).rfind("discu:;", 0), 0u);
    EXPECT_EQ(ReadAll("cars/car.bin"), "packed-car");
    EXPECT_EQ(ReadAll("discu:/CARS/CAR.BIN"), "packed-car");
    EXPECT_EQ(ReadAll("Global\\Other.bin"), "packed-other");
    EXPECT_EQ(ReadAll("LOOSE\\ONLY.BIN"), "loose-only");
    // Writers never land in the packed file: they go on to the folder.
    EXPECT_TRUE(bWriteFile("CARS\\Car.bin", "new", 3));
    // The new bytes are in the folder, but a read by name meets the packed copy first, so a write
    // does not replace what readers see.
    EXPECT_EQ(ReadAll("cars/car.bin"), "packed-car");
    EXPECT_FALSE(MountPackedDataFile());  // only one packed device
}

TEST_F(bFileTest, NearestCopyIsChosenAndSeekDistanceCounted)
{
    PackedFileWriter writer;
    writer.AddFile("copy.bin", "copy-at-100", 11, 0, 100);
    writer.AddFile("copy.bin", "copy-at-500", 11, 0, 500);
    writer.AddFile("copy.bin", "copy-at-900", 11, 0, 900);
    writer.AddFile("mark.bin", "mark", 4, 0, 480);
    ASSERT_TRUE(writer.WriteTo(Root));

    PackedDataDevice *device = CreatePackedDataDevice("QRVHALVE\\ZDIR.BIN", "QRVHALVE\\ZZDATA");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(CreatePackedDataDevice("QRVHALVE\\ZDIR.BIN", "QRVHALVE\\ZZDATA"), nullptr);
    const PackedDataEntry *entry = device->Find("COPY.BIN");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->AbsoluteSector, 100u);

    // Reading this file moves the device from sector 0 to 480, which gives the seek distance of
    // 480. The read asks for 16 bytes and is cut to the entry's 4.
    intptr_t mark = device->Open("mark.bin", SYS_OPEN_READ, nullptr);
    ASSERT_NE(mark, -1);
    char buffer[16] = {};
    EXPECT_EQ(device->Read(mark, buffer, 16), 4);
    EXPECT_STREQ(buffer, "mark");
    EXPECT_EQ(device->GetLastSector(), 480u);
    EXPECT_EQ(device->GetSeekDistance(), 480);
    device->Close(mark);

    // With the last read at sector 480 the copies lie 380, 20 and 420 sectors away, so the one at
    // 500 is opened.
    intptr_t copy = device->Open("discu:\\copy.bin", SYS_OPEN_READ, nullptr);
    ASSERT_NE(copy, -1);
    EXPECT_EQ(device->Read(copy, buffer, 11), 11);
    EXPECT_EQ(std::string(buffer, 11), "copy-at-500");
    device->Close(copy);
    EXPECT_EQ(device->Open("absent.bin", SYS_OPEN_READ, nullptr), -1);
    // This device was created directly and not mounted, so the test destroys it itself.
    device->Destroy();
}

TEST_F(bFileTest, DamagedDirectoriesAreRefused)
{
    struct Case
    {
        const char *What;
        PackedFileWriter::Entry Entry;
    };
    uint32_t hash = bFileNameHash("bad.bin");
    // Each row spoils one field and keeps the others plausible: the data file number, the size or
    // the start sector.
    const Case cases[] = {
        {"data file out of range", {hash, 16, 0, 0, 4, 0}},
        {"size past the data file", {hash, 0, 0, 0, 5000, 0}},
        {"start past the data file", {hash, 0, 100, 0, 4, 0}},
    };
    for (const Case &c : cases)
    {
        PackedFileWriter writer;
        // A valid entry stands beside the damaged one, so the test shows that a single bad entry
        // refuses the whole directory.
        writer.AddFile("good.bin", "good", 4, 0);
        writer.AddRawEntry(c.Entry);
        ASSERT_TRUE(writer.WriteTo(Root));
        EXPECT_EQ(CreatePackedDataDevice("QRVHALVE\\ZDIR.BIN", "QRVHALVE\\ZZDATA"), nullptr) << c.What;
    }
    // A directory whose entries are out of hash order (a search could not find them).
    PackedFileWriter writer;
    writer.AddFile("good.bin", "good", 4, 0);
    writer.AddFile("other.bin", "other", 5, 0);
    ASSERT_TRUE(writer.WriteTo(Root));
    std::vector<uint8_t> directory = writer.DirectoryBytes();
    ASSERT_EQ(directory.size(), 48u);
    // Exchanges the two 24-byte entries whole, so each is still valid and only their order is
    // wrong.
    std::swap_ranges(directory.begin(), directory.begin() + 24, directory.begin() + 24);
    ASSERT_TRUE(WriteBytesToFile(Root + "/QRVHALVE/ZDIR.BIN", directory));
    EXPECT_EQ(CreatePackedDataDevice("QRVHALVE\\ZDIR.BIN", "QRVHALVE\\ZZDATA"), nullptr) << "unsorted";
    // A directory whose length is not a multiple of 24.
    directory.resize(24);
    directory.push_back(0);
    ASSERT_TRUE(WriteBytesToFile(Root + "/QRVHALVE/ZDIR.BIN", directory));
    EXPECT_FALSE(MountPackedDataFile());
    // Without a usable packed file, loose files are read from the folder.
    WriteLoose("good.bin", "loose");
    EXPECT_EQ(ReadAll("good.bin"), "loose");
}

TEST_F(bFileTest, MissingDataFileMakesOnlyItsFilesUnreadable)
{
    PackedFileWriter writer;
    writer.AddFile("in0.bin", "zero", 4, 0);
    writer.AddFile("in3.bin", "three", 5, 3);
    ASSERT_TRUE(writer.WriteTo(Root));
    // The directory still lists in3.bin. Unlike a damaged entry, an absent data file does not stop
    // the mount; it shows only when that file is read.
    std::filesystem::remove(Root + "/QRVHALVE/ZZDATA3.BIN");
    ASSERT_TRUE(MountPackedDataFile());
    EXPECT_EQ(ReadAll("in0.bin"), "zero");
    EXPECT_EQ(ReadAll("in3.bin"), "<missing>");
}

}  // namespace
