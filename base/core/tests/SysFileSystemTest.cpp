#include "base/core/SysCriticalSection.h"
#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "base/core/Win32FileDevice.h"
#include "base/core/tests/CoreTestFolder.h"

#include <gtest/gtest.h>

#include "platform/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct FileSystemTest : ::testing::Test
{
    CoreTestFolder Folder;
    void SetUp() override { ASSERT_TRUE(Folder.Create()); }
    void TearDown() override { Folder.Destroy(); }
};

std::vector<uint8_t> Bytes(const char *text)
{
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

TEST_F(FileSystemTest, ReadsWritesAndSizesThroughTheSearchPath)
{
    ASSERT_TRUE(Folder.Write("Data/Sub/File.bin", Bytes("hello world")));
    // Back-slashes and another letter case find the file.
    SysFile *file = SysOpen("DATA\\sub\\FILE.BIN", SYS_OPEN_READ, 100);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(SysGetSize(file, 100), 11);
    char buffer[32] = {};
    EXPECT_EQ(SysRead(file, 6, buffer, 20, 100), 5);
    EXPECT_STREQ(buffer, "world");
    EXPECT_EQ(SysClose(file, 100), 1);

    int64_t size = 0;
    EXPECT_TRUE(SysGetFileInfo("data/sub/file.bin", SYS_OPEN_READ, &size, nullptr));
    EXPECT_EQ(size, 11);
    EXPECT_FALSE(SysGetFileInfo("data/sub/missing.bin", SYS_OPEN_READ, &size, nullptr));
    EXPECT_TRUE(SysFileExists("Data\\Sub\\File.bin", 100));
    EXPECT_FALSE(SysFileExists("Data\\Sub\\Nope.bin", 100));
    EXPECT_EQ(SysOpen("Data\\Sub\\Nope.bin", SYS_OPEN_READ, 100), nullptr);
}

TEST_F(FileSystemTest, OpenFlagsCreateTruncateAndRefuse)
{
    // Flags 2 create a missing file; 1 refuses a missing file; 6 empties.
    EXPECT_EQ(SysOpen("new1.bin", SYS_OPEN_READ, 100), nullptr);
    SysFile *file = SysOpen("new1.bin", SYS_OPEN_WRITE, 100);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(SysWrite(file, 0, "abcdef", 6, 100), 6);
    EXPECT_EQ(SysGetSize(file, 100), 6);
    SysClose(file, 100);
    EXPECT_EQ(Folder.Read("new1.bin").size(), 6u);

    file = SysOpen("new1.bin", SYS_OPEN_WRITE, 100);  // existing: kept as it is
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(SysGetSize(file, 100), 6);
    SysClose(file, 100);

    file = SysOpen("new1.bin", SYS_OPEN_WRITE | SYS_OPEN_TRUNCATE, 100);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(SysGetSize(file, 100), 0);
    SysClose(file, 100);

    EXPECT_TRUE(SysDeleteFile("new1.bin", 100));
    EXPECT_FALSE(Folder.Exists("new1.bin"));
    EXPECT_FALSE(SysDeleteFile("new1.bin", 100));
}

TEST_F(FileSystemTest, DeviceNamesAndRootedNames)
{
    ASSERT_TRUE(Folder.Write("rooted.txt", Bytes("x")));
    // A rooted name goes to the device of the first search-path entry ("C:").
    std::string rooted = "\\" + Folder.Root.substr(1) + "\\ROOTED.TXT";
    SysFile *file = SysOpen(rooted.c_str(), SYS_OPEN_READ, 100);
    ASSERT_NE(file, nullptr);
    SysClose(file, 100);
    // A device prefix picks the device; "B:" is not present.
    std::string onC = "c:" + Folder.Root + "/rooted.txt";
    file = SysOpen(onC.c_str(), SYS_OPEN_READ, 100);
    ASSERT_NE(file, nullptr);
    SysClose(file, 100);
    // Deleting goes through the same rooted-name mapping as opening.
    ASSERT_TRUE(Folder.Write("gone.txt", Bytes("x")));
    EXPECT_TRUE(SysDeleteFile(("\\" + Folder.Root.substr(1) + "\\GONE.TXT").c_str(), 100));
    EXPECT_FALSE(Folder.Exists("gone.txt"));
    EXPECT_EQ(SysFindDevice("B:"), -1);
    EXPECT_EQ(SysOpen("B:\\rooted.txt", SYS_OPEN_READ, 100), nullptr);
    EXPECT_EQ(SysFindDevice("null:"), 0);
    EXPECT_GE(SysFindDevice("C:"), 1);
}

TEST_F(FileSystemTest, SearchPathEditing)
{
    char path[256];
    ASSERT_TRUE(SysSetSearchPath("C:/a/;C:\\b\\"));
    ASSERT_TRUE(SysGetSearchPath(path, sizeof(path)));
    EXPECT_STREQ(path, "C:/a;C:\\b");
    EXPECT_FALSE(SysAddSearchPath("C:/c", false));  // two entries is the default limit
    EXPECT_TRUE(SysRemoveSearchPath("C:/a"));
    EXPECT_FALSE(SysRemoveSearchPath("C:/a"));
    EXPECT_TRUE(SysAddSearchPath("discu:", true));
    ASSERT_TRUE(SysGetSearchPath(path, sizeof(path)));
    EXPECT_STREQ(path, "discu:;C:\\b");
}

// A data folder deep enough that its path passes 1,000 characters.
std::string LongFolder(const std::string &root)
{
    std::string path = root;
    for (int i = 0; path.size() < root.size() + 1100; i++)
        path += "/" + std::string(120, char('a' + i % 26));
    std::filesystem::create_directories(path);
    return path;
}

TEST_F(FileSystemTest, HostPathsTakeAnyLengthTheSystemTakes)
{
    const std::string folder = LongFolder(Folder.Root);
    const std::string relative = folder.substr(Folder.Root.size() + 1);
    ASSERT_TRUE(Folder.Write(relative + "/GLOBAL/GLOBALA.BUN", Bytes("bundle")));
    ASSERT_TRUE(SysSetSearchPath(("C:" + folder).c_str()));
    std::vector<char> path(folder.size() + 16);
    ASSERT_TRUE(SysGetSearchPath(path.data(), (int)path.size()));
    EXPECT_EQ(std::string(path.data()), "C:" + folder);
    int64_t size = 0;
    EXPECT_TRUE(SysGetFileInfo("GLOBAL\\GLOBALA.BUN", SYS_OPEN_READ, &size, nullptr));
    EXPECT_EQ(size, 6);
    EXPECT_EQ(SysCheckFile("GLOBAL\\GLOBALA.BUN"), PLATFORM_FILE_OK);
    EXPECT_TRUE(SysAddSearchPath("discu:", true));  // editing keeps the long entry whole
    EXPECT_TRUE(SysFileExists("global/globala.bun", 100));

    // Started from the folder, the file system takes it as its search path.
    char previous[PLATFORM_MAX_PATH];
    ASSERT_TRUE(PlatformCurrentFolder(previous, sizeof(previous)));
    ASSERT_EQ(chdir(folder.c_str()), 0);
    SysFileSystemShutdown();
    bool started = SysFileSystemInit(nullptr, 0);
    EXPECT_EQ(chdir(previous), 0);
    ASSERT_TRUE(started);
    EXPECT_TRUE(SysGetFileInfo("GLOBAL\\GLOBALA.BUN", SYS_OPEN_READ, &size, nullptr));
    // Names the game composes keep their limit.
    EXPECT_EQ(SysOpenAsync(std::string(300, 'n').c_str(), SYS_OPEN_READ, 100, nullptr), 0u);
}

TEST_F(FileSystemTest, CheckSaysWhyANameDoesNotOpen)
{
    ASSERT_TRUE(Folder.Write("Data/plain.bin", Bytes("x")));
    std::filesystem::create_directories(Folder.Root + "/Data/Folder.bin");
    ASSERT_EQ(mkfifo((Folder.Root + "/Data/fifo.bin").c_str(), 0644), 0);
    std::filesystem::create_symlink("loop.bin", Folder.Root + "/Data/loop.bin");
    struct Case
    {
        const char *Name;
        int Problem;
    };
    const Case cases[] = {
        {"DATA\\PLAIN.BIN", PLATFORM_FILE_OK},
        {"Data\\none.bin", PLATFORM_FILE_MISSING},
        {"Data\\folder.bin", PLATFORM_FILE_IS_FOLDER},
        {"Data\\fifo.bin", PLATFORM_FILE_NOT_REGULAR},
        {"Data\\loop.bin", PLATFORM_FILE_LINK_LOOP},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SysCheckFile(c.Name), c.Problem);
        // Only the readable one opens, and none of the opens waits.
        EXPECT_EQ(SysGetFileInfo(c.Name, SYS_OPEN_READ, nullptr, nullptr), c.Problem == PLATFORM_FILE_OK);
    }
    // A name on a second search-path entry is found there; the first entry's lack of it is no problem.
    ASSERT_TRUE(SysSetSearchPath(("C:" + Folder.Root + "/Data;C:" + Folder.Root).c_str()));
    EXPECT_EQ(SysCheckFile("Data\\plain.bin"), PLATFORM_FILE_OK);
    EXPECT_EQ(SysCheckFile("fifo.bin"), PLATFORM_FILE_NOT_REGULAR);
}

// A device whose reads wait until the test lets them go, recording their order.
// Each read signals Entered as it reaches the gate, so the test knows the worker
// is inside a read. The waits are bounded only so that a broken file system
// fails the test instead of hanging it.
class GateDevice : public SysFileDevice
{
  public:
    GateDevice() : SysFileDevice("gate:")
    {
        Gate = PlatformEventCreate(true, false);
        Entered = PlatformEventCreate(false, false);
        Lock.Init();
    }
    ~GateDevice() override
    {
        PlatformEventClose(Gate);
        PlatformEventClose(Entered);
        Lock.Delete();
    }
    intptr_t Open(const char *, int, SysFile **) override { return 1; }
    void Close(intptr_t) override {}
    int64_t Read(intptr_t, void *destination, int64_t length) override
    {
        PlatformEventSet(Entered);
        PlatformEventWait(Gate, kHangBoundMs);
        SysCriticalSectionLock lock(&Lock);
        Order.push_back(static_cast<char *>(destination)[0]);
        return length;
    }
    int64_t Seek(intptr_t, int64_t position) override { return position; }
    int64_t Size(intptr_t) override { return 1 << 20; }

    // Returns once a read is inside the device.
    bool WaitForRead() { return PlatformEventWait(Entered, kHangBoundMs); }

    static const int kHangBoundMs = 30000;
    PlatformEvent Gate;
    PlatformEvent Entered;
    SysCriticalSection Lock;
    std::vector<char> Order;
};

TEST_F(FileSystemTest, LowerPriorityNumberIsServedFirstThenByAge)
{
    GateDevice device;
    int index = SysAddDevice(&device);
    ASSERT_GT(index, 0);
    SysFile *file = SysOpen("gate:x", SYS_OPEN_READ, 100);
    ASSERT_NE(file, nullptr);

    char first = 'F', a = 'A', b = 'B', urgent = 'U';
    SysAsyncHandle blocker = SysReadAsync(file, 0, &first, 1, 100, nullptr);
    ASSERT_TRUE(device.WaitForRead());  // the worker is now inside the first read
    SysAsyncHandle ha = SysReadAsync(file, 0, &a, 1, 100, nullptr);
    SysAsyncHandle hb = SysReadAsync(file, 0, &b, 1, 100, nullptr);
    SysAsyncHandle hu = SysReadAsync(file, 0, &urgent, 1, 50, nullptr);
    PlatformEventSet(device.Gate);
    for (SysAsyncHandle handle : {blocker, ha, hb, hu})
    {
        EXPECT_EQ(SysGetAsyncStatus(handle), SYS_ASYNC_SUCCESS);
        EXPECT_EQ(SysGetAsyncResult(handle), 1);
    }
    ASSERT_EQ(device.Order.size(), 4u);
    EXPECT_EQ(std::string(device.Order.begin(), device.Order.end()), "FUAB");
    SysClose(file, 100);
    SysRemoveDevice(index);
}

TEST_F(FileSystemTest, HandleSequenceWrapsFromFFFFToOneNeverZero)
{
    ASSERT_TRUE(Folder.Write("seq.bin", Bytes("abc")));
    SysFile *file = SysOpen("seq.bin", SYS_OPEN_READ, 100);
    ASSERT_NE(file, nullptr);
    SysSetNextAsyncSequence(0xFFFE);
    std::vector<uint32_t> sequences;
    for (int i = 0; i < 4; ++i)
    {
        SysAsyncHandle handle = SysGetSizeAsync(file, 100, nullptr);
        ASSERT_NE(handle, 0u);
        sequences.push_back((handle >> 8) & 0xFFFF);
        // The wrapped handle still names its own request.
        EXPECT_EQ(SysGetAsyncStatus(handle), SYS_ASYNC_SUCCESS);
        EXPECT_EQ(SysGetAsyncResult(handle), 3);
    }
    EXPECT_EQ(sequences, (std::vector<uint32_t>{0xFFFE, 0xFFFF, 1, 2}));
    SysClose(file, 100);
}

struct CallbackLog
{
    std::atomic<int> Calls{0};
    std::atomic<int> Result{0};
    std::atomic<uint64_t> Thread{0};
};

void RecordCallback(SysAsyncHandle, int result, void *userData)
{
    CallbackLog *log = static_cast<CallbackLog *>(userData);
    log->Result.store(result);
    log->Thread.store(PlatformCurrentThreadId());
    log->Calls.fetch_add(1);
}

TEST_F(FileSystemTest, CallbacksRunOnDeviceThreadOrAtOnceWhenFinished)
{
    ASSERT_TRUE(Folder.Write("cb.bin", Bytes("0123456789")));
    CallbackLog pending;
    SysAsyncHandle open = SysOpenAsync("cb.bin", SYS_OPEN_READ, 100, &pending);
    ASSERT_NE(open, 0u);
    SysSetAsyncCallback(open, RecordCallback);
    EXPECT_EQ(SysGetAsyncStatus(open), SYS_ASYNC_SUCCESS);
    SysFile *file = reinterpret_cast<SysFile *>(intptr_t(SysGetAsyncResult(open)));
    ASSERT_NE(file, nullptr);
    // Either on the worker or, if it had already finished, right here. The
    // worker lists the request as finished before it calls back (outside the
    // device lock), so the call may still be on its way when the status says
    // success.
    for (int i = 0; i < 10000 && pending.Calls.load() == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(pending.Calls.load(), 1);

    CallbackLog late;
    SysAsyncHandle size = SysGetSizeAsync(file, 100, &late);
    EXPECT_EQ(SysGetAsyncStatus(size), SYS_ASYNC_SUCCESS);
    SysSetAsyncCallback(size, RecordCallback);  // finished: called now, on this thread
    EXPECT_EQ(late.Calls.load(), 1);
    EXPECT_EQ(late.Thread.load(), PlatformCurrentThreadId());
    EXPECT_EQ(SysGetAsyncResult(size), 10);
    EXPECT_EQ(SysGetAsyncStatus(size), SYS_ASYNC_NO_REQUEST);  // collected
    EXPECT_EQ(SysGetAsyncStatus(0), SYS_ASYNC_INVALID);
    SysClose(file, 100);
}

TEST_F(FileSystemTest, SlicedReadAndCancel)
{
    std::vector<uint8_t> big(50000);
    for (size_t i = 0; i < big.size(); ++i)
    {
        big[i] = uint8_t(i * 7);
    }
    ASSERT_TRUE(Folder.Write("big.bin", big));
    SysFile *file = SysOpen("big.bin", SYS_OPEN_READ, 100);
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> in(big.size());
    EXPECT_EQ(SysRead(file, 0, in.data(), int64_t(in.size()), 100), int64_t(big.size()));
    EXPECT_EQ(in, big);

    GateDevice device;
    int index = SysAddDevice(&device);
    SysFile *gated = SysOpen("gate:y", SYS_OPEN_READ, 100);
    ASSERT_NE(gated, nullptr);
    char a = 'A', b = 'B';
    CallbackLog onWorker;
    SysAsyncHandle blocker = SysReadAsync(gated, 0, &a, 1, 100, &onWorker);
    SysSetAsyncCallback(blocker, RecordCallback);  // still held at the gate: runs on the worker
    ASSERT_TRUE(device.WaitForRead());
    CallbackLog log;
    SysAsyncHandle cancelled = SysReadAsync(gated, 0, &b, 1, 100, &log);
    SysSetAsyncCallback(cancelled, RecordCallback);
    SysCancelAsync(cancelled);
    PlatformEventSet(device.Gate);
    EXPECT_EQ(SysGetAsyncStatus(cancelled), SYS_ASYNC_CANCELLED);
    EXPECT_EQ(log.Result.load(), SYS_ASYNC_CANCELLED);
    SysGetAsyncResult(cancelled);
    SysGetAsyncResult(blocker);
    EXPECT_EQ(onWorker.Calls.load(), 1);
    EXPECT_NE(onWorker.Thread.load(), PlatformCurrentThreadId());
    EXPECT_EQ(std::string(device.Order.begin(), device.Order.end()), "A");
    SysClose(gated, 100);
    SysRemoveDevice(index);
    SysClose(file, 100);
}

TEST_F(FileSystemTest, RequestsOnAFileClosedMeanwhileFailCleanly)
{
    GateDevice device;
    int index = SysAddDevice(&device);
    SysFile *gated = SysOpen("gate:w", SYS_OPEN_READ, 100);
    ASSERT_NE(gated, nullptr);
    char a = 'A', b = 'B';
    SysAsyncHandle blocker = SysReadAsync(gated, 0, &a, 1, 100, nullptr);
    ASSERT_TRUE(device.WaitForRead());  // the worker waits at the gate
    SysAsyncHandle close = SysCloseAsync(gated, 100, nullptr);
    SysAsyncHandle again = SysCloseAsync(gated, 100, nullptr);  // queued before the first close ran
    SysAsyncHandle read = SysReadAsync(gated, 0, &b, 1, 100, nullptr);
    PlatformEventSet(device.Gate);
    EXPECT_EQ(SysGetAsyncResult(blocker), 1);
    EXPECT_EQ(SysGetAsyncStatus(close), SYS_ASYNC_SUCCESS);
    EXPECT_EQ(SysGetAsyncStatus(again), SYS_ASYNC_FAILED);
    EXPECT_EQ(SysGetAsyncStatus(read), SYS_ASYNC_FAILED);
    SysGetAsyncResult(close);
    SysGetAsyncResult(again);
    SysGetAsyncResult(read);
    EXPECT_EQ(std::string(device.Order.begin(), device.Order.end()), "A");
    SysRemoveDevice(index);
}

// A device whose thread never comes back from a read is not waited for
// forever: the removal gives up after the stop limit and leaves it in place,
// and a later removal, once the device has answered, completes.
TEST_F(FileSystemTest, RemovingADeviceThatNeverAnswersGivesUp)
{
    GateDevice device;
    int index = SysAddDevice(&device);
    SysFile *gated = SysOpen("gate:v", SYS_OPEN_READ, 100);
    ASSERT_NE(gated, nullptr);
    char a = 'A';
    SysAsyncHandle read = SysReadAsync(gated, 0, &a, 1, 100, nullptr);
    ASSERT_TRUE(device.WaitForRead());
    SysSetDeviceStopLimit(50);
    EXPECT_FALSE(SysRemoveDevice(index));
    EXPECT_EQ(SysFindDevice("gate:"), index);
    PlatformEventSet(device.Gate);
    SysSetDeviceStopLimit(0);
    EXPECT_TRUE(SysRemoveDevice(index));
    EXPECT_EQ(SysFindDevice("gate:"), -1);
    SysGetAsyncStatus(read);
}

TEST_F(FileSystemTest, RequestPoolExhaustionRefusesCleanly)
{
    GateDevice device;
    int index = SysAddDevice(&device);
    SysFile *gated = SysOpen("gate:z", SYS_OPEN_READ, 100);
    ASSERT_NE(gated, nullptr);
    std::vector<SysAsyncHandle> handles;
    char sink[200];
    for (int i = 0; i < 200; ++i)
    {
        SysAsyncHandle handle = SysReadAsync(gated, 0, &sink[i], 1, 100, nullptr);
        if (handle == 0)
        {
            break;
        }
        handles.push_back(handle);
    }
    EXPECT_EQ(handles.size(), 128u);  // the default request count
    PlatformEventSet(device.Gate);
    for (SysAsyncHandle handle : handles)
    {
        SysGetAsyncResult(handle);
    }
    SysClose(gated, 100);
    SysRemoveDevice(index);
}

TEST(DriveTest, DriveNamesMapOntoTheFileSystem)
{
    char path[256];
    ASSERT_TRUE(SysDriveNameToPath("C:\\tmp\\X.BIN", path, sizeof(path)));
    EXPECT_STREQ(path, "/tmp\\X.BIN");
    EXPECT_FALSE(SysDriveNameToPath("B:\\x", path, sizeof(path)));
    SysFileDevice *drives[26];
    int count = SysEnumerateDrives(drives);
    ASSERT_GE(count, 1);
    EXPECT_STREQ(drives[0]->GetName(), "C:");
    EXPECT_GT(SysGetDriveDevice('C')->FreeSpace(), 0);
}

}  // namespace
