#include "base/SlotPool.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/tests/TestDataFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{

struct Completion
{
    int Id;
    int Failed;
};

std::vector<Completion> gCompletions;

void OnDone(void *argument, int failed)
{
    gCompletions.push_back({(int)(intptr_t)argument, failed});
}

class QueuedFileTest : public ::testing::Test
{
  protected:
    TestDataFolder Data;
    std::vector<uint8_t> Pattern;

    void SetUp() override
    {
        gCompletions.clear();
        ASSERT_TRUE(Data.Create("qf"));
        Pattern = PatternBytes(0x300000 + 0x1000);
        ASSERT_TRUE(Data.Write("DATA\\A.BIN", Pattern.data(), Pattern.size()));
        ASSERT_TRUE(Data.Write("DATA\\B.BIN", Pattern.data(), 0x10000));
        InitQueuedFiles();
        SetQueuedFileMerging(true);
    }

    void TearDown() override
    {
        ClearQueuedFiles();
    }

    // Services the queue until want completions have arrived.
    void ServiceUntil(size_t want)
    {
        ASSERT_TRUE(bWaitForReads([](void *want) { return gCompletions.size() >= *(size_t *)want; }, &want,
                                  READ_WAIT_QUEUED_READS, "test"));
    }
};

TEST_F(QueuedFileTest, ThreeInFlightAndNoInterleavingOfFiles)
{
    SetQueuedFileMerging(false);
    uint8_t a[3][0x1000], b[0x1000];
    AddQueuedFile(a[0], "DATA\\A.BIN", 0x0, 0x1000, OnDone, (void *)1);
    AddQueuedFile(a[1], "DATA\\A.BIN", 0x100000, 0x1000, OnDone, (void *)2);
    AddQueuedFile(a[2], "DATA\\A.BIN", 0x200000, 0x1000, OnDone, (void *)3);
    AddQueuedFile(b, "DATA\\B.BIN", 0x0, 0x1000, OnDone, (void *)4);
    ServiceQueuedFiles();
    EXPECT_EQ(CountQueuedFilesInFlight(), 3);
    EXPECT_EQ(CountQueuedFilesWaiting(), 1);

    // The other file's read starts only once nothing is in flight.
    for (int spins = 0; CountQueuedFilesWaiting() > 0 && spins < 10000000; spins++)
        ServiceQueuedFiles();
    EXPECT_EQ(gCompletions.size(), 3u) << "B must start after all of A";
    ServiceUntil(4);
    ASSERT_EQ(gCompletions.size(), 4u);
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(gCompletions[i].Id, i + 1); // completions in order
        EXPECT_EQ(gCompletions[i].Failed, 0);
    }
    EXPECT_EQ(memcmp(a[1], &Pattern[0x100000], 0x1000), 0);
    EXPECT_EQ(memcmp(b, &Pattern[0], 0x1000), 0);
}

TEST_F(QueuedFileTest, LargeRequestIsReadInPieces)
{
    std::vector<uint8_t> buffer(0x300000);
    int handle = AddQueuedFile(buffer.data(), "DATA\\A.BIN", 0x1000, 0x300000, OnDone, (void *)7);
    std::vector<int> started;
    while (gCompletions.empty())
    {
        ServiceQueuedFiles();
        QueuedFile *q = FindQueuedFile(handle);
        if (q && (started.empty() || started.back() != q->BytesStarted))
            started.push_back(q->BytesStarted);
    }
    EXPECT_EQ(started, (std::vector<int>{0x100000, 0x200000, 0x300000}));
    ASSERT_EQ(gCompletions.size(), 1u);
    EXPECT_EQ(gCompletions[0].Failed, 0);
    EXPECT_EQ(memcmp(buffer.data(), &Pattern[0x1000], buffer.size()), 0);
}

TEST_F(QueuedFileTest, NeighbouringRequestsMerge)
{
    uint8_t first[0x1000], second[0x1000], far[0x1000];
    memset(first, 0, sizeof(first));
    AddQueuedFile(first, "DATA\\A.BIN", 0x1000, 0x1000, OnDone, (void *)1);
    AddQueuedFile(second, "DATA\\A.BIN", 0x3000, 0x1000, OnDone, (void *)2);
    int far_handle = AddQueuedFile(far, "DATA\\A.BIN", 0x50000, 0x1000, OnDone, (void *)3);
    ServiceQueuedFiles();
    // One merged read of 0x1000..0x4000, then the far request on its own.
    EXPECT_EQ(CountQueuedFilesInFlight(), 2);
    EXPECT_EQ(CountQueuedFilesWaiting(), 0);
    QueuedFile *merged = FindQueuedFile(far_handle + 1);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->FileOffset, 0x1000);
    EXPECT_EQ(merged->Size, 0x3000);
    EXPECT_EQ(merged->Callback, CompleteMergedRead);
    QueuedFile *alone = FindQueuedFile(far_handle);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->Status == QUEUEDFILE_IN_FLIGHT || alone->Status == QUEUEDFILE_DONE, true);
    ServiceUntil(3);
    ASSERT_EQ(gCompletions.size(), 3u);
    EXPECT_EQ(gCompletions[0].Id, 1);
    EXPECT_EQ(gCompletions[1].Id, 2);
    EXPECT_EQ(gCompletions[2].Id, 3);
    EXPECT_EQ(memcmp(first, &Pattern[0x1000], 0x1000), 0);
    EXPECT_EQ(memcmp(second, &Pattern[0x3000], 0x1000), 0);
    EXPECT_EQ(memcmp(far, &Pattern[0x50000], 0x1000), 0);
}

TEST_F(QueuedFileTest, ClearingReturnsEveryRecord)
{
    uint8_t first[0x1000], second[0x1000], other[0x100];
    AddQueuedFile(first, "DATA\\A.BIN", 0x1000, 0x1000, OnDone, (void *)1);
    AddQueuedFile(second, "DATA\\A.BIN", 0x3000, 0x1000, OnDone, (void *)2);
    AddQueuedFile(other, "DATA\\B.BIN", 0, 0x100, OnDone, (void *)3);
    ServiceQueuedFiles(); // the merged read is in flight, B waits
    SlotPool *pool = bFindSlotPool("QueuedFileSlotPool");
    ASSERT_NE(pool, nullptr);
    EXPECT_GT(pool->CountAllocated(), 0);
    ClearQueuedFiles();
    EXPECT_EQ(pool->CountAllocated(), 0);
    EXPECT_TRUE(IsQueuedFileIdle());
    EXPECT_TRUE(gCompletions.empty()); // cleared requests report nothing
}

TEST_F(QueuedFileTest, MergeGroupSpanAndWaste)
{
    uint8_t x[0x1000], y[0x1000];
    // 0x1000 + 0x9000 apart: 0x9000 bytes read for nobody is above 0x8000, so no merge.
    AddQueuedFile(x, "DATA\\A.BIN", 0x1000, 0x1000, OnDone, (void *)1);
    AddQueuedFile(y, "DATA\\A.BIN", 0xB000, 0x1000, OnDone, (void *)2);
    ServiceQueuedFiles();
    EXPECT_EQ(CountQueuedFilesInFlight(), 2);
    ServiceUntil(2);
    EXPECT_EQ(memcmp(y, &Pattern[0xB000], 0x1000), 0);
}

TEST_F(QueuedFileTest, MergeGroupHoldsSixteenAndSharesFailure)
{
    // Seventeen neighbours: the first sixteen are one read, the seventeenth its own.
    uint8_t parts[17][0x100];
    for (int i = 0; i < 17; i++)
        AddQueuedFile(parts[i], "DATA\\A.BIN", 0x8000 + 0x100 * i, 0x100, OnDone, (void *)(intptr_t)(i + 1));
    ServiceQueuedFiles();
    EXPECT_EQ(CountQueuedFilesInFlight(), 2);
    ServiceUntil(17);
    for (int i = 0; i < 17; i++)
    {
        EXPECT_EQ(gCompletions[i].Id, i + 1);
        EXPECT_EQ(gCompletions[i].Failed, 0);
        EXPECT_EQ(memcmp(parts[i], &Pattern[0x8000 + 0x100 * i], 0x100), 0) << i;
    }

    // A merged read that fails fails every member, also the one whose own range was sound.
    gCompletions.clear();
    uint8_t sound[0x1000], beyond[0x1000];
    AddQueuedFile(sound, "DATA\\B.BIN", 0xE000, 0x1000, OnDone, (void *)1);
    AddQueuedFile(beyond, "DATA\\B.BIN", 0xF800, 0x1000, OnDone, (void *)2); // ends past the file
    ServiceQueuedFiles();
    EXPECT_EQ(CountQueuedFilesInFlight(), 1);
    ServiceUntil(2);
    EXPECT_EQ(gCompletions[0].Failed, 1);
    EXPECT_EQ(gCompletions[1].Failed, 1);
}

TEST_F(QueuedFileTest, PriorityOrderAndFailures)
{
    SetQueuedFileMerging(false);
    uint8_t buf[4][0x100];
    AddQueuedFile(buf[0], "DATA\\B.BIN", 0x0, 0x100, OnDone, (void *)1);
    AddQueuedFile(buf[1], "DATA\\B.BIN", 0x1000, 0x100, OnDone, (void *)2);
    int h3 = AddQueuedFile(buf[2], "DATA\\B.BIN", 0x2000, 0x100, OnDone, (void *)3);
    AddQueuedFile(buf[3], "DATA\\B.BIN", 0x3000, 0x100, OnDone, (void *)4);
    int h4 = FindQueuedFile(h3)->Handle + 1;
    SetQueuedFilePriority(h4, 1, 0x100000); // served first
    SetQueuedFilePriority(h3, 2, 0x100000);
    ServiceUntil(4);
    ASSERT_EQ(gCompletions.size(), 4u);
    EXPECT_EQ(gCompletions[0].Id, 4);
    EXPECT_EQ(gCompletions[1].Id, 3);
    EXPECT_EQ(gCompletions[2].Id, 1);
    EXPECT_EQ(gCompletions[3].Id, 2);

    gCompletions.clear();
    uint8_t small[16];
    AddQueuedFile(small, "DATA\\MISSING.BIN", 0, 16, OnDone, (void *)5);
    AddQueuedFile(small, "DATA\\B.BIN", 0xFFF8, 16, OnDone, (void *)6);   // ends past the file
    AddQueuedFile(nullptr, "DATA\\MISSING.BIN", 0, 0, OnDone, (void *)7); // size 0: done without reading
    AddQueuedFile(small, "DATA\\A_NAME_FAR_TOO_LONG_FOR_THE_REQUEST_RECORD_OF_SIXTY_CHARS.BIN", 0, 16,
                  OnDone, (void *)8);
    AddQueuedFile(nullptr, "DATA\\B.BIN", 0, 16, OnDone, (void *)9); // bytes with nowhere to go
    ServiceUntil(5);
    ASSERT_EQ(gCompletions.size(), 5u);
    for (const Completion &c : gCompletions)
        EXPECT_EQ(c.Failed, c.Id == 7 ? 0 : 1) << c.Id;
}

TEST_F(QueuedFileTest, HandlesWrapAfterLimit)
{
    SetNextQueuedFileHandle(QUEUEDFILE_MAX_HANDLE);
    uint8_t b[16];
    EXPECT_EQ(AddQueuedFile(b, "DATA\\B.BIN", 0, 16, OnDone, (void *)1), QUEUEDFILE_MAX_HANDLE);
    EXPECT_EQ(AddQueuedFile(b, "DATA\\B.BIN", 0, 16, OnDone, (void *)2), 1);
    EXPECT_NE(FindQueuedFile(1), nullptr);
    EXPECT_EQ(FindQueuedFile(12345), nullptr);
    ServiceUntil(2);
}

} // namespace

namespace
{

// One request record driven piece by piece, as the service drives it.
TEST_F(QueuedFileTest, NextChunkStatuses)
{
    QueuedFile q = {};
    std::vector<uint8_t> buffer(2500000);
    q.Destination = buffer.data();
    q.PieceSize = QUEUEDFILE_DEFAULT_PIECE;

    // Nothing to read: done at once, the (missing) file is never opened.
    strcpy(q.FileName, "DATA\\MISSING.BIN");
    q.Size = 0;
    q.ReadNextChunk();
    EXPECT_EQ(q.Status, QUEUEDFILE_DONE);

    // A range past the end fails and starts no read.
    strcpy(q.FileName, "DATA\\B.BIN");
    q.FileOffset = 0xFF00;
    q.Size = 0x200;
    q.ReadNextChunk();
    EXPECT_EQ(q.Status, QUEUEDFILE_FAILED);
    EXPECT_EQ(q.BytesStarted, 0);
    EXPECT_EQ(bGetReadsInFlight(), 0);

    // 2,500,000 bytes go in pieces of 1,048,576, 1,048,576 and 402,848.
    strcpy(q.FileName, "DATA\\A.BIN");
    q.FileOffset = 0x100;
    q.Size = 2500000;
    q.BytesStarted = 0;
    std::vector<int> pieces;
    while (q.BytesStarted < q.Size)
    {
        const int before = q.BytesStarted;
        q.ReadNextChunk();
        ASSERT_NE(q.Status, QUEUEDFILE_FAILED);
        pieces.push_back(q.BytesStarted - before);
        bRead(nullptr, nullptr, 0); // wait for the piece
        bServiceReads();
        EXPECT_EQ(q.Status, QUEUEDFILE_DONE);
    }
    EXPECT_EQ(pieces, (std::vector<int>{1048576, 1048576, 402848}));
    EXPECT_EQ(memcmp(buffer.data(), &Pattern[0x100], buffer.size()), 0);
}

// A stand-in input recorder: a list of recorded statuses, appended to when
// recording and consumed in order when replaying.
struct FakeRecorder
{
    static bool Recording;
    static bool Replaying;
    static std::vector<uint32_t> Log;
    static size_t Next;
    static bool WrongChannel;

    static void Install()
    {
        Recording = Replaying = WrongChannel = false;
        Log.clear();
        Next = 0;
        gQueuedFileRecorderLinks.IsReplaying = [] { return Replaying && Next < Log.size(); };
        gQueuedFileRecorderLinks.IsRecording = [] { return Recording; };
        gQueuedFileRecorderLinks.Read = [](int bits, int channel) {
            WrongChannel |= bits != 4 || channel != 6;
            return Log[Next++];
        };
        gQueuedFileRecorderLinks.Write = [](uint32_t value, int bits, int channel) {
            WrongChannel |= bits != 4 || channel != 6;
            Log.push_back(value);
        };
    }
};
bool FakeRecorder::Recording;
bool FakeRecorder::Replaying;
std::vector<uint32_t> FakeRecorder::Log;
size_t FakeRecorder::Next;
bool FakeRecorder::WrongChannel;

static bool NoFileReads(void *) { return bGetReadsInFlight() == 0; }

class QueuedFileRecorderTest : public QueuedFileTest
{
  protected:
    void SetUp() override
    {
        QueuedFileTest::SetUp();
        SetQueuedFileMerging(false);
        FakeRecorder::Install();
    }
    void TearDown() override
    {
        gQueuedFileRecorderLinks = QueuedFileRecorderLinks();
        QueuedFileTest::TearDown();
    }

    // Services the queue pass by pass until want completions arrived; the
    // pass (from 1) of each completion. With settle, every live read has
    // ended before a pass looks at the queue.
    std::vector<int> PassesUntil(size_t want, bool settle)
    {
        std::vector<int> passes;
        for (int pass = 1; gCompletions.size() < want && pass < 10000000; pass++)
        {
            if (settle)
            {
                EXPECT_TRUE(bWaitForReads(NoFileReads, nullptr, READ_WAIT_FILE_READS, "test"));
            }
            const size_t before = gCompletions.size();
            ServiceQueuedFiles();
            for (size_t i = before; i < gCompletions.size(); i++) passes.push_back(pass);
        }
        return passes;
    }
};

TEST_F(QueuedFileRecorderTest, ARecordedRunsCompletionsComeOnTheSamePassesWhenReplayed)
{
    uint8_t a[2][0x1000];
    FakeRecorder::Recording = true;
    AddQueuedFile(a[0], "DATA\\A.BIN", 0x0, 0x1000, OnDone, (void *)1);
    AddQueuedFile(a[1], "DATA\\A.BIN", 0x100000, 0x1000, OnDone, (void *)2);
    const std::vector<int> recorded = PassesUntil(2, false);
    FakeRecorder::Recording = false;
    ASSERT_EQ(recorded.size(), 2u);
    // One status for each look at a read in flight; each ends with its completion.
    ASSERT_GE(FakeRecorder::Log.size(), 2u);
    EXPECT_EQ(FakeRecorder::Log.back(), (uint32_t)QUEUEDFILE_DONE);

    // Replayed with the live reads ending before every pass, as they never did
    // when recording: the game still hears of them on the recorded passes.
    gCompletions.clear();
    memset(a, 0, sizeof(a));
    FakeRecorder::Replaying = true;
    AddQueuedFile(a[0], "DATA\\A.BIN", 0x0, 0x1000, OnDone, (void *)1);
    AddQueuedFile(a[1], "DATA\\A.BIN", 0x100000, 0x1000, OnDone, (void *)2);
    EXPECT_EQ(PassesUntil(2, true), recorded);
    EXPECT_EQ(FakeRecorder::Next, FakeRecorder::Log.size()) << "every recorded status was used";
    EXPECT_FALSE(FakeRecorder::WrongChannel);
    EXPECT_EQ(memcmp(a[0], &Pattern[0], 0x1000), 0);
    EXPECT_EQ(memcmp(a[1], &Pattern[0x100000], 0x1000), 0);
}

TEST_F(QueuedFileRecorderTest, ARecordedEndWaitsForTheLiveReadAndALiveFailureStaysAFailure)
{
    // Recorded: still reading twice, then done; the live read has long ended.
    std::vector<uint8_t> big(0x300000);
    FakeRecorder::Replaying = true;
    FakeRecorder::Log = {QUEUEDFILE_IN_FLIGHT, QUEUEDFILE_IN_FLIGHT, QUEUEDFILE_DONE};
    SetQueuedFilePriority(AddQueuedFile(big.data(), "DATA\\A.BIN", 0x1000, 0x300000, OnDone, (void *)1), 5, 0x2000000);
    EXPECT_EQ(PassesUntil(1, true), (std::vector<int>{4})) << "started on pass 1, done as recorded on pass 4";

    // Recorded done on the first look, while the live read may still run: the
    // data is there when the game hears of it.
    gCompletions.clear();
    FakeRecorder::Log = {QUEUEDFILE_DONE};
    FakeRecorder::Next = 0;
    std::fill(big.begin(), big.end(), 0);
    SetQueuedFilePriority(AddQueuedFile(big.data(), "DATA\\A.BIN", 0x1000, 0x300000, OnDone, (void *)2), 5, 0x2000000);
    EXPECT_EQ(PassesUntil(1, false), (std::vector<int>{2}));
    EXPECT_EQ(memcmp(big.data(), &Pattern[0x1000], big.size()), 0);

    // A recorded success over a live failure (the range runs past the end of
    // the file) is a failure; so is a recorded failure.
    const uint32_t recordedStatuses[2] = {QUEUEDFILE_DONE, QUEUEDFILE_FAILED};
    for (uint32_t recordedStatus : recordedStatuses)
    {
        gCompletions.clear();
        FakeRecorder::Log = {recordedStatus};
        FakeRecorder::Next = 0;
        uint8_t b[0x200];
        AddQueuedFile(b, "DATA\\B.BIN", 0xFF00, 0x200, OnDone, (void *)3);
        PassesUntil(1, false);
        ASSERT_EQ(gCompletions.size(), 1u);
        EXPECT_EQ(gCompletions[0].Failed, 1) << recordedStatus;
    }

    // A value that is no status (a log that departed) leaves the live one.
    gCompletions.clear();
    FakeRecorder::Log = {9};
    FakeRecorder::Next = 0;
    uint8_t c[0x100];
    AddQueuedFile(c, "DATA\\B.BIN", 0, 0x100, OnDone, (void *)4);
    EXPECT_EQ(PassesUntil(1, true), (std::vector<int>{2}));
    EXPECT_EQ(gCompletions[0].Failed, 0);
}

} // namespace
