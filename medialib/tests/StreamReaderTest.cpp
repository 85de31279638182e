// The stream reader: creation limits, filters, routing of interleaved
// channels through a small ring from memory and from a file, the end of a
// source, release, cancel, the entry serial and the read priorities.
#include "medialib/StreamReader.h"
#include "medialib/StreamReaderLinks.h"

#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "platform/Thread.h"
#include "base/core/tests/TempFolder.h"
#include "tools/StreamChunkWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

const uint32_t kEnd = 0x454E4421;

struct ReaderMemory
{
    uint8_t *Bytes = nullptr;
    int Size = 0;
    // Memory whose ring is exactly ring bytes.
    explicit ReaderMemory(int ring, int entries = 8, int filters = 3, int channels = 2)
    {
        const int tables = (StreamReaderSize(entries, filters, channels) + 63) & ~63;
        Size = tables + ring;
        Bytes = new (std::align_val_t(64)) uint8_t[Size];
    }
    ~ReaderMemory() { operator delete[](Bytes, std::align_val_t(64)); }
};

// A two-channel reader: 'B'-blocks to channel 2, end blocks dropped, all
// others to channel 1.
StreamReaderChannel *MakeTwoChannelReader(ReaderMemory &m)
{
    StreamReaderChannel *h = StreamReaderCreate(8, 3, 2, m.Bytes, m.Size);
    if (h == nullptr) return nullptr;
    EXPECT_TRUE(StreamReaderSetFilter(h, 1, 0xFF, 'B', 2));
    EXPECT_TRUE(StreamReaderSetFilter(h, 2, 0xFFFFFFFFu, kEnd, -1));
    return h;
}

// Blocks alternating between the channels, each payload its running number.
std::vector<uint8_t> Interleaved(int count, int payload)
{
    StreamChunkWriter w;
    for (int i = 0; i < count; i++)
    {
        std::vector<uint8_t> bytes((size_t)payload, (uint8_t)i);
        std::memcpy(bytes.data(), &i, 4);
        w.Block(i % 2 == 0 ? 'A' : 'B', bytes);
    }
    w.Block(kEnd, {});
    return w.Bytes();
}

int BlockNumber(const uint8_t *block)
{
    int n;
    std::memcpy(&n, block + 8, 4);
    return n;
}

// Takes and releases every block of both channels until the reader is idle
// and drained; the numbers each channel saw, in order.
void Drain(StreamReaderChannel *h, std::vector<int> seen[2])
{
    for (int guard = 0; guard < 100000; guard++)
    {
        StreamReaderService(h);
        bool any = false;
        for (int c = 0; c < 2; c++)
        {
            StreamReaderChannel *ch = StreamReaderChannelOf(h, c + 1);
            while (uint8_t *b = StreamReaderNextBlock(ch))
            {
                uint32_t tag, size;
                std::memcpy(&tag, b, 4);
                std::memcpy(&size, b + 4, 4);
                EXPECT_EQ(size >> 24, 0u);
                if (tag != kEnd) seen[c].push_back(BlockNumber(b));
                StreamReaderReleaseBlock(ch, b);
                any = true;
            }
        }
        if (!any && StreamReaderState(h) == STREAM_READER_IDLE && StreamReaderBufferedBytes(h) == 0) return;
        if (!any) SysSleep(1);
    }
    ADD_FAILURE() << "the reader never finished";
}

void ExpectInOrder(const std::vector<int> seen[2], int count)
{
    std::vector<int> a, b;
    for (int i = 0; i < count; i++)
        (i % 2 == 0 ? a : b).push_back(i);
    EXPECT_EQ(seen[0], a);
    EXPECT_EQ(seen[1], b);
}

} // namespace

TEST(StreamReaderTest, CreationLimits)
{
    ReaderMemory small(6143), enough(6144);
    EXPECT_EQ(StreamReaderCreate(8, 3, 2, small.Bytes, small.Size), nullptr);
    StreamReaderChannel *h = StreamReaderCreate(8, 3, 2, enough.Bytes, enough.Size);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(StreamReaderRingSize(h), 6144);
    StreamReaderDestroy(h);
    // Memory without the mark is left alone, and a second destroy does nothing.
    EXPECT_EQ(StreamReaderRingSize(h), 0);
    StreamReaderDestroy(h);

    struct Counts
    {
        int Entries, Filters, Channels;
    };
    const Counts bad[] = {{1, 2, 1}, {257, 2, 1}, {8, 0, 1}, {8, 17, 1}, {8, 2, 0}, {8, 2, 3}};
    ReaderMemory big(65536, 257, 17, 3);
    for (const Counts &c : bad)
        EXPECT_EQ(StreamReaderCreate(c.Entries, c.Filters, c.Channels, big.Bytes, big.Size), nullptr)
            << c.Entries << " " << c.Filters << " " << c.Channels;
}

TEST(StreamReaderTest, FilterRules)
{
    ReaderMemory m(8192);
    StreamReaderChannel *h = StreamReaderCreate(8, 3, 2, m.Bytes, m.Size);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(StreamReaderSetFilter(h, 3, 0xFF, 'A', 1));  // the last must match every tag
    EXPECT_FALSE(StreamReaderSetFilter(h, 3, 0, 1, 1));
    EXPECT_TRUE(StreamReaderSetFilter(h, 3, 0, 0, -1));
    EXPECT_FALSE(StreamReaderSetFilter(h, 1, 0xFF, 'A', 3));  // no channel 3
    EXPECT_FALSE(StreamReaderSetFilter(h, 1, 0xFF, 'A', -3));
    EXPECT_FALSE(StreamReaderSetFilter(h, 4, 0xFF, 'A', 1));
    EXPECT_TRUE(StreamReaderSetFilter(h, 1, 0xFF, 'A', 2));
    EXPECT_TRUE(StreamReaderSetFilter(h, 2, 0xFF, 'C', -2));
    // Blocks that the last filter drops never reach a channel.
    StreamChunkWriter w;
    w.Block('A', {1, 2, 3, 4});
    w.Block('C', {5, 6, 7, 8});
    w.Block('D', {9, 9, 9, 9});
    w.Block(kEnd, {});
    ASSERT_NE(StreamReaderQueueMemory(h, w.Bytes().data(), 0, kEnd), 0);
    EXPECT_EQ(StreamReaderChannelBytes(StreamReaderChannelOf(h, 2)), 12);
    EXPECT_EQ(StreamReaderChannelBytes(h), 0);
    EXPECT_EQ(StreamReaderBufferedBytes(h), 12);
    StreamReaderDestroy(h);
}

TEST(StreamReaderTest, InterleavedChannelsThroughASmallRingFromMemory)
{
    ReaderMemory m(6144);
    StreamReaderChannel *h = MakeTwoChannelReader(m);
    ASSERT_NE(h, nullptr);
    // 60 blocks of 500 bytes pass a 6 KB ring several times round.
    const std::vector<uint8_t> data = Interleaved(60, 492);
    const std::vector<uint8_t> second = Interleaved(10, 100);
    ASSERT_NE(StreamReaderQueueMemory(h, data.data(), 0, kEnd), 0);
    ASSERT_NE(StreamReaderQueueMemory(h, second.data(), (int32_t)second.size(), kEnd), 0);
    EXPECT_EQ(StreamReaderState(h), STREAM_READER_WAITING);
    std::vector<int> seen[2];
    Drain(h, seen);
    std::vector<int> a, b;
    for (int i = 0; i < 60; i++)
        (i % 2 == 0 ? a : b).push_back(i);
    for (int i = 0; i < 10; i++)
        (i % 2 == 0 ? a : b).push_back(i);
    EXPECT_EQ(seen[0], a);
    EXPECT_EQ(seen[1], b);
    EXPECT_TRUE(StreamReaderChannelDrained(h));
    StreamReaderDestroy(h);
}

TEST(StreamReaderTest, EndOfSourceWithoutTheEndTag)
{
    // A size word with a nonzero top byte, or below a header, ends the source
    // as the end block would: the next source follows, nothing stalls.
    const uint32_t words[] = {0x01000010u, 0u, 4u};
    for (uint32_t word : words)
    {
        ReaderMemory m(6144);
        StreamReaderChannel *h = MakeTwoChannelReader(m);
        ASSERT_NE(h, nullptr);
        StreamChunkWriter w;
        w.Block('A', {0, 0, 0, 0});
        w.RawBlock('A', word, {1, 0, 0, 0, 0, 0, 0, 0});
        w.Block('A', {2, 0, 0, 0});
        w.Block(kEnd, {});
        const std::vector<uint8_t> next = Interleaved(2, 8);
        const int32_t first = StreamReaderQueueMemory(h, w.Bytes().data(), (int32_t)w.Bytes().size(), kEnd);
        ASSERT_NE(StreamReaderQueueMemory(h, next.data(), 0, kEnd), 0);
        EXPECT_EQ(StreamReaderEntryState(h, first), STREAM_ENTRY_READ);
        std::vector<int> seen[2];
        Drain(h, seen);
        EXPECT_EQ(seen[0], (std::vector<int>{0, 0})) << word;
        EXPECT_EQ(seen[1], (std::vector<int>{1})) << word;
        StreamReaderDestroy(h);
    }
}

TEST(StreamReaderTest, ReleaseTwiceAndCancel)
{
    ReaderMemory m(8192);
    StreamReaderChannel *h = MakeTwoChannelReader(m);
    ASSERT_NE(h, nullptr);
    const std::vector<uint8_t> data = Interleaved(6, 92);
    const int32_t first = StreamReaderQueueMemory(h, data.data(), 0, kEnd);
    const int32_t second = StreamReaderQueueMemory(h, data.data(), 0, kEnd);
    EXPECT_EQ(StreamReaderBufferedBytes(h), 1200);
    uint8_t *b = StreamReaderNextBlock(h);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(StreamReaderEntryOfChannel(h), first);
    StreamReaderReleaseBlock(h, b);
    EXPECT_EQ(StreamReaderBufferedBytes(h), 1100);
    StreamReaderReleaseBlock(h, b);
    EXPECT_EQ(StreamReaderBufferedBytes(h), 1100);
    // Cancelling the first source drops its blocks; the channel goes on with the second.
    StreamReaderCancel(h, first);
    EXPECT_EQ(StreamReaderEntryState(h, first), STREAM_ENTRY_CANCELLED);
    EXPECT_EQ(StreamReaderBufferedBytes(h), 600);
    EXPECT_EQ(StreamReaderChannelBytes(h), 300);
    EXPECT_EQ(StreamReaderEntryOfChannel(h), second);
    b = StreamReaderNextBlock(h);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(BlockNumber(b), 0);
    StreamReaderReleaseBlock(h, b);
    StreamReaderCancelAll(h);
    EXPECT_EQ(StreamReaderBufferedBytes(h), 0);
    EXPECT_EQ(StreamReaderNextBlock(h), nullptr);
    StreamReaderCancel(h, 12345);  // not an entry: nothing
    StreamReaderDestroy(h);
}

TEST(StreamReaderTest, EntrySerialWrapsTo256)
{
    ReaderMemory m(8192);
    StreamReaderChannel *h = MakeTwoChannelReader(m);
    ASSERT_NE(h, nullptr);
    const std::vector<uint8_t> data = Interleaved(2, 8);
    StreamReaderSetNextSerial(0xFFFFFF00u);
    const int32_t last = StreamReaderQueueMemory(h, data.data(), 0, kEnd);
    const int32_t wrapped = StreamReaderQueueMemory(h, data.data(), 0, kEnd);
    EXPECT_EQ((uint32_t)last & 0xFFFFFF00u, 0xFFFFFF00u);
    EXPECT_EQ((uint32_t)wrapped & 0xFFFFFF00u, 256u);
    EXPECT_NE(wrapped, 0);
    StreamReaderDestroy(h);
}

class StreamReaderFileTest : public testing::Test
{
protected:
    TempFolder Folder;

    void SetUp() override
    {
        SysInitMainThread();
        ASSERT_TRUE(Folder.Make("streamreader"));
        ASSERT_TRUE(SysFileSystemInit(nullptr, 0));
        ASSERT_TRUE(SysSetSearchPath(("C:" + Folder.Root).c_str()));
    }

    void TearDown() override
    {
        StreamReaderSetWaitForReads(false);
        ResetStreamReaderLinks();
        SysFileSystemShutdown();
        Folder.Remove();
    }

    std::string Write(const char *name, const std::vector<uint8_t> &bytes, int lead = 0)
    {
        std::ofstream out(Folder.Root + "/" + name, std::ios::binary);
        const std::vector<char> pad((size_t)lead, 0x55);
        out.write(pad.data(), lead);
        out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
        return Folder.Root + "/" + name;
    }
};

TEST_F(StreamReaderFileTest, InterleavedChannelsFromAFile)
{
    ReaderMemory m(6144);
    StreamReaderChannel *h = MakeTwoChannelReader(m);
    ASSERT_NE(h, nullptr);
    // Odd block sizes, so wraps move partial blocks of every length; the
    // source starts at an offset of the file.
    const std::vector<uint8_t> data = Interleaved(80, 333 - 8 + 3);
    const std::string path = Write("stream.dat", data, 100);
    const int32_t id = StreamReaderQueueFile(h, path.c_str(), 100, kEnd);
    ASSERT_NE(id, 0);
    std::vector<int> seen[2];
    Drain(h, seen);
    ExpectInOrder(seen, 80);
    // A file that does not open ends its entry; the next one starts.
    ASSERT_NE(StreamReaderQueueFile(h, (Folder.Root + "/missing.dat").c_str(), 0, kEnd), 0);
    ASSERT_NE(StreamReaderQueueFile(h, path.c_str(), 100, kEnd), 0);
    std::vector<int> again[2];
    Drain(h, again);
    ExpectInOrder(again, 80);
    StreamReaderDestroy(h);
}

TEST_F(StreamReaderFileTest, AReaderDestroyedWhileItsFileOpensLeavesNoFileOpen)
{
    // More readers than the file system has open files, each gone while its
    // open is under way: the file still opens for the last one.
    const std::vector<uint8_t> data = Interleaved(8, 100);
    const std::string path = Write("opened.dat", data);
    for (int i = 0; i < 20; i++)
    {
        ReaderMemory m(6144);
        StreamReaderChannel *h = MakeTwoChannelReader(m);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(StreamReaderQueueFile(h, path.c_str(), 0, kEnd), 0);
        StreamReaderService(h);
        StreamReaderDestroy(h);
    }
    ReaderMemory m(6144);
    StreamReaderChannel *h = MakeTwoChannelReader(m);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(StreamReaderQueueFile(h, path.c_str(), 0, kEnd), 0);
    std::vector<int> seen[2];
    Drain(h, seen);
    ExpectInOrder(seen, 8);
    StreamReaderDestroy(h);
}

// A device whose files open only when the test lets them: the open of a queued file stays in
// flight for as long as the test needs, however fast the device's worker is. Its one file
// reads the bytes it is given. The wait is bounded so that a broken reader fails the test
// instead of hanging it.
class OpenGateDevice : public SysFileDevice
{
  public:
    explicit OpenGateDevice(std::vector<uint8_t> bytes) : SysFileDevice("opengate:"), Bytes(std::move(bytes))
    {
        Gate = PlatformEventCreate(true, false);
    }
    ~OpenGateDevice() override { PlatformEventClose(Gate); }
    intptr_t Open(const char *, int, SysFile **) override
    {
        PlatformEventWait(Gate, 30000);
        return 1;
    }
    void Close(intptr_t) override {}
    int64_t Read(intptr_t, void *destination, int64_t length) override
    {
        const int64_t n = std::min<int64_t>(length, (int64_t)Bytes.size() - Position);
        if (n <= 0) return 0;
        std::memcpy(destination, Bytes.data() + Position, (size_t)n);
        Position += n;
        return n;
    }
    int64_t Seek(intptr_t, int64_t position) override { return Position = position; }
    int64_t Size(intptr_t) override { return (int64_t)Bytes.size(); }

    std::vector<uint8_t> Bytes;
    int64_t Position = 0;
    PlatformEvent Gate;
};

TEST_F(StreamReaderFileTest, LowWaterRaisesThePendingRead)
{
    ReaderMemory m(8192);
    StreamReaderChannel *h = MakeTwoChannelReader(m);
    ASSERT_NE(h, nullptr);
    const std::vector<uint8_t> data = Interleaved(8, 992);
    ASSERT_NE(StreamReaderQueueMemory(h, data.data(), 0, kEnd), 0);
    EXPECT_EQ(StreamReaderBufferedBytes(h), 8000);
    StreamReaderSetLowWater(h, 5500);
    OpenGateDevice device(data);
    const int index = SysAddDevice(&device);
    ASSERT_GT(index, 0);
    ASSERT_NE(StreamReaderQueueFile(h, "opengate:more.dat", 0, kEnd), 0);
    // The memory source is read; the file's open waits at the normal priority
    // (the completion is taken only by the reader's service).
    StreamReaderChannel *two = StreamReaderChannelOf(h, 2);
    uint8_t *b = StreamReaderNextBlock(h);
    StreamReaderReleaseBlock(h, b);
    EXPECT_EQ(StreamReaderBufferedBytes(h), 7000);
    EXPECT_EQ(StreamReaderPendingPriority(h), STREAM_READER_NORMAL_PRIORITY);
    b = StreamReaderNextBlock(two);
    StreamReaderReleaseBlock(two, b);
    EXPECT_EQ(StreamReaderBufferedBytes(h), 6000);
    EXPECT_EQ(StreamReaderPendingPriority(h), STREAM_READER_NORMAL_PRIORITY);
    b = StreamReaderNextBlock(h);
    StreamReaderReleaseBlock(h, b);
    EXPECT_EQ(StreamReaderBufferedBytes(h), 5000);
    EXPECT_EQ(StreamReaderPendingPriority(h), STREAM_READER_URGENT_PRIORITY);
    PlatformEventSet(device.Gate);
    StreamReaderDestroy(h);
    EXPECT_TRUE(SysRemoveDevice(index));
}

TEST_F(StreamReaderFileTest, HeldBackWhileGameAudioSaysSo)
{
    ReaderMemory m(6144);
    StreamReaderChannel *h = MakeTwoChannelReader(m);
    ASSERT_NE(h, nullptr);
    gStreamReaderLinks.ReadHeldBack = [](const void *) { return true; };
    const std::vector<uint8_t> data = Interleaved(4, 92);
    ASSERT_NE(StreamReaderQueueMemory(h, data.data(), 0, kEnd), 0);
    EXPECT_EQ(StreamReaderState(h), STREAM_READER_WAITING);
    EXPECT_EQ(StreamReaderBufferedBytes(h), 0);
    // With the urgent flag set a reader reads anyway.
    ReaderMemory m2(6144);
    StreamReaderChannel *u = MakeTwoChannelReader(m2);
    StreamReaderSetUrgent(u, 1);
    ASSERT_NE(StreamReaderQueueMemory(u, data.data(), 0, kEnd), 0);
    EXPECT_EQ(StreamReaderBufferedBytes(u), 400);
    StreamReaderDestroy(u);
    StreamReaderDestroy(h);
}

// Waiting for reads (a run on a paced clock), the first service after a file
// is queued delivers every block the ring holds: what the consumers find
// depends on when they ask, not on when the device's worker finished.
TEST_F(StreamReaderFileTest, WaitingForReadsOneServiceDeliversTheQueuedFile)
{
    const std::vector<uint8_t> data = Interleaved(8, 100);
    const std::string path = Write("waited.dat", data, 40);
    StreamReaderSetWaitForReads(true);
    for (int run = 0; run < 3; run++)
    {
        ReaderMemory m(6144);
        StreamReaderChannel *h = MakeTwoChannelReader(m);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(StreamReaderQueueFile(h, path.c_str(), 40, kEnd), 0);
        StreamReaderService(h);
        EXPECT_EQ(StreamReaderChannelBytes(StreamReaderChannelOf(h, 1)), 4 * 108) << run;
        EXPECT_EQ(StreamReaderChannelBytes(StreamReaderChannelOf(h, 2)), 4 * 108) << run;
        std::vector<int> seen[2];
        Drain(h, seen);
        ExpectInOrder(seen, 8);
        StreamReaderDestroy(h);
    }
}
