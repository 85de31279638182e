/*
 * Checks the joylog, a stream of values tagged with channels, both as a run records it and as
 * playback hands it back. The fixture switches the log on and works in a temporary folder, since
 * the files there decide the mode: JoylogOpen plays ReplayJoylog.jlg when it is present and
 * otherwise records to CaptureJoylog.jlg. A round trip therefore closes the recording, copies the
 * captured bytes to the replay name and opens again. Damaged or special logs are built from raw
 * bytes or with JoylogWriter. The open log, the flags and the list of loaded snapshots are global,
 * so TearDown clears them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/SnapshotStream.h"
#include "base/core/tests/TempFolder.h"
#include "race/replay/Joylog.h"
#include "race/replay/ReplayStreams.h"
#include "runstate/FrameClock.h"
#include "runstate/JoylogConfig.h"
#include "tools/JoylogWriter.h"

namespace
{
// Each test runs in a folder of its own: the logs are the working directory's.
class JoylogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Make("joylog"));
        mPrevious = std::filesystem::current_path();
        // The logs are opened by bare file name, so the folder has to change before a test calls
        // JoylogOpen.
        std::filesystem::current_path(mFolder.Root);
        JoylogEnabled = 1;
    }
    void TearDown() override
    {
        // The log is closed while the working directory is still the test's folder, and the
        // directory is put back before mFolder is destroyed. The loaded streams hang on a list
        // that outlives the test, so they are unlinked and freed here; left behind, they would be
        // counted by the next test.
        JoylogClose();
        while (SnapshotStream *s = JoylogLoadedSnapshots().RemoveHead()) FreeReplayStream(s);
        JoylogEnabled = 0;
        JoylogRaceFromRecording = 0;
        std::filesystem::current_path(mPrevious);
    }
    // Stores the writer's bytes under the replay name and opens them. A failed ASSERT in here
    // returns from this helper alone, so the calling test still runs on.
    void Play(const JoylogWriter &w)
    {
        ASSERT_TRUE(mFolder.Write("ReplayJoylog.jlg", w.Data()));
        JoylogOpen();
        ASSERT_TRUE(JoylogIsPlaying());
    }
    // Reads what has reached the capture file so far; values still waiting in the window are not
    // part of it.
    std::vector<uint8_t> Captured() { return mFolder.Read("CaptureJoylog.jlg"); }

    TempFolder mFolder;
    std::filesystem::path mPrevious;
};

TEST_F(JoylogTest, RecordsAreAHeaderByteAndTheValueLeastSignificantFirst)
{
    JoylogOpen();
    ASSERT_TRUE(JoylogIsRecording());
    EXPECT_FALSE(JoylogIsPlaying());
    JoylogWrite(0x12345, 19, JOYLOG_CHANNEL_JOYEVENTS);
    JoylogWrite(1, 1, JOYLOG_CHANNEL_TRACK_STREAMER);
    JoylogWrite(0xCAFEBABE, 32, JOYLOG_CHANNEL_RANDOM);
    EXPECT_TRUE(Captured().empty()) << "the window is appended only when full or on a flush";
    JoylogFlush();
    EXPECT_TRUE(Captured().empty()) << "no flush was requested";
    JoylogRequestFlush();
    JoylogFlush();
    // The header's high half is the number of payload bytes and its low half the channel. 19 bits
    // round up to 3 bytes, giving 0x32 and 45 23 01; 1 bit takes a whole byte, giving 0x19 and 01;
    // 32 bits take 4, giving 0x4A and BE BA FE CA. That is 4 + 2 + 5 = 11 bytes.
    EXPECT_EQ(Captured(), (std::vector<uint8_t>{0x32, 0x45, 0x23, 0x01, 0x19, 0x01, 0x4A, 0xBE, 0xBA, 0xFE, 0xCA}));
    EXPECT_EQ(JoylogCapturePosition(), 11);
}

TEST_F(JoylogTest, AFullWindowIsAppendedAndTheWholeLogReadsBack)
{
    JoylogOpen();
    for (uint32_t i = 0; i < 12000; i++) JoylogWrite(i, 24, JOYLOG_CHANNEL_CHECKSUM);
    // A 24-bit value takes 4 bytes with its header, so 12000 of them make 48000 bytes, well past
    // one window of 16384. The bound leaves 256 bytes of slack for a window appended before it is
    // quite full.
    EXPECT_GE(Captured().size(), 16384u - 256u) << "the first window went to the file";
    // Closing writes out the part of the window still in memory without a flush request; the exact
    // size below depends on it.
    JoylogClose();
    const std::vector<uint8_t> log = Captured();
    ASSERT_EQ(log.size(), 12000u * 4u);
    ASSERT_TRUE(mFolder.Write("ReplayJoylog.jlg", log));
    JoylogOpen();
    ASSERT_TRUE(JoylogIsPlaying());
    for (uint32_t i = 0; i < 12000; i++) ASSERT_EQ(JoylogRead(24, JOYLOG_CHANNEL_CHECKSUM), i);
    EXPECT_FALSE(JoylogIsPlaying()) << "the end of the log ends playback";
    char report[128];
    // The report is asked for after playback has ended, so its counts have to survive the end of
    // the log.
    ASSERT_TRUE(JoylogPlaybackReport(report, sizeof(report)));
    EXPECT_STREQ(report, ("joylog: playback in step: 12000 values, to the end of the log, at frame " +
                          std::to_string(TheFrameClock.RealFrameCounter))
                             .c_str());
}

TEST_F(JoylogTest, ReadingStepsOverSkippedChannelsAndStopsAtAnotherChannel)
{
    // The two print records in front and the snapshot data between 36 and 0x1234 lie on channels
    // that a read of another channel steps over. Time step and checksum records are not skipped,
    // which is why asking for a checksum at 37 is a mismatch.
    JoylogWriter w;
    w.Record(0x41, 8, JOYLOG_CHANNEL_PRINTF);
    w.Record(0, 8, JOYLOG_CHANNEL_PRINTF);
    w.Record(36, 8, JOYLOG_CHANNEL_TIMESTEP);
    w.Record(7, 32, JOYLOG_CHANNEL_REPLAY_SNAPSHOT_DATA);
    w.Record(0x1234, 16, JOYLOG_CHANNEL_CHECKSUM);
    w.Record(37, 8, JOYLOG_CHANNEL_TIMESTEP);
    w.Record(38, 8, JOYLOG_CHANNEL_TIMESTEP);
    Play(w);
    EXPECT_EQ(JoylogRead(8, JOYLOG_CHANNEL_TIMESTEP), 36u);
    EXPECT_EQ(JoylogValue(99, 16, JOYLOG_CHANNEL_CHECKSUM), 0x1234u) << "the recorded value replaces the live one";
    // Channel 4 asked where channel 3 stands: that record's value, and playback ends.
    EXPECT_EQ(JoylogRead(16, JOYLOG_CHANNEL_CHECKSUM), 37u);
    EXPECT_FALSE(JoylogIsPlaying());
    // The record holding 38 is still unread, but after the mismatch the log is not consulted
    // again.
    EXPECT_EQ(JoylogRead(8, JOYLOG_CHANNEL_TIMESTEP), 0u);
    EXPECT_EQ(JoylogValue(99, 8, JOYLOG_CHANNEL_TIMESTEP), 99u) << "live values once playback ended";
    char report[160];
    ASSERT_TRUE(JoylogPlaybackReport(report, sizeof(report)));
    EXPECT_NE(strstr(report, "channel 4 asked, channel 3 recorded"), nullptr) << report;
}

// A record that cannot be read ends playback and is reported as damage at
// its offset, not as a log played in step to its end.
TEST_F(JoylogTest, ADamagedRecordEndsPlaybackAndIsReportedWhereItLies)
{
    // A payload has at most 4 bytes, so headers starting with 5, 6 or 7 are damage, and 0x43
    // promises 4 bytes where 2 are left. The offset is that of the bad header: in the third log
    // two good records of 2 bytes each put 0x63 at byte 4.
    const struct
    {
        std::vector<uint8_t> Log;
        int Good;    // values read before the damage
        int Offset;  // where the damage lies
    } logs[] = {
        {{0x53, 1, 2, 3, 4, 5}, 0, 0},                              // five payload bytes
        {{0x43, 1, 2}, 0, 0},                                       // cut short
        {{0x13, 7, 0x13, 8, 0x63, 1, 2, 3, 4, 5, 6, 0x13, 9}, 2, 4},  // in the middle
        {{0x13, 7, 0x1D, 0x41, 0x7D, 1, 0x13, 9}, 1, 4},            // among the skipped print records
    };
    for (const auto &c : logs)
    {
        ASSERT_TRUE(mFolder.Write("ReplayJoylog.jlg", c.Log));
        JoylogOpen();
        // Opening does not look through the records: even a log whose first one is bad starts to
        // play, and the damage shows when reading gets there.
        ASSERT_TRUE(JoylogIsPlaying());
        for (int i = 0; i < c.Good; i++)
            EXPECT_EQ(JoylogRead(8, JOYLOG_CHANNEL_TIMESTEP), 7u + (uint32_t)i);
        // Playback may already have ended inside the previous read if that one stepped on over the
        // print records, as the last log allows. The extra read is therefore made only when the
        // log is still playing.
        if (JoylogIsPlaying()) EXPECT_EQ(JoylogRead(8, JOYLOG_CHANNEL_TIMESTEP), 0u);
        EXPECT_FALSE(JoylogIsPlaying());
        char report[160];
        ASSERT_TRUE(JoylogPlaybackReport(report, sizeof(report)));
        const std::string expected = "joylog: playback stopped after " + std::to_string(c.Good) +
                                     " values: the log is damaged at byte " + std::to_string(c.Offset) +
                                     ", at frame " + std::to_string(TheFrameClock.RealFrameCounter);
        EXPECT_EQ(std::string(report), expected);
        JoylogClose();
    }
}

TEST_F(JoylogTest, AnEmptyLogIsReportedAsEmpty)
{
    ASSERT_TRUE(mFolder.Write("ReplayJoylog.jlg", std::vector<uint8_t>()));
    JoylogOpen();
    // The file exists but holds no bytes, so the run neither plays nor records.
    EXPECT_FALSE(JoylogIsPlaying());
    EXPECT_FALSE(JoylogIsRecording()) << "an empty log is not recorded over";
    char report[160];
    ASSERT_TRUE(JoylogPlaybackReport(report, sizeof(report)));
    EXPECT_STREQ(report, "joylog: the log is empty: nothing was played back");
}

TEST_F(JoylogTest, ThrottledChannelsWaitFromTheSeventeenthWriteInARow)
{
    JoylogOpen();
    const int before = JoylogThrottleWaits();
    // The writes alternate between two throttled channels to show that they share one count: 16 in
    // a row pass without a wait.
    for (int i = 0; i < 16; i++) JoylogWrite(1, 4, i % 2 ? JOYLOG_CHANNEL_QUEUEDFILE_STATUS : JOYLOG_CHANNEL_TIMESTEP);
    EXPECT_EQ(JoylogThrottleWaits(), before);
    JoylogWrite(1, 4, JOYLOG_CHANNEL_TRACK_STREAMER);
    JoylogWrite(1, 4, JOYLOG_CHANNEL_TRACK_STREAMER);
    // Writes 17 and 18 wait once each, on a third throttled channel, hence 2 more.
    EXPECT_EQ(JoylogThrottleWaits(), before + 2);
    JoylogWrite(1, 16, JOYLOG_CHANNEL_CHECKSUM);  // an unthrottled write starts the count again
    for (int i = 0; i < 16; i++) JoylogWrite(1, 4, JOYLOG_CHANNEL_TIMESTEP);
    EXPECT_EQ(JoylogThrottleWaits(), before + 2);
}

TEST_F(JoylogTest, StringsWideStringsAndByteBlocksRoundTrip)
{
    JoylogOpen();
    char text[16] = "vexorun 1.0";
    JoylogString(text, (int)sizeof(text), JOYLOG_CHANNEL_CONFIG);
    uint16_t wide[8] = {0x41, 0x20AC, 0x42, 0};
    JoylogWideString(wide, 8, JOYLOG_CHANNEL_MEMORY_CARD);
    const uint8_t block[3] = {9, 8, 7};
    JoylogRecordBytes(block, 3, JOYLOG_CHANNEL_MEMORY_CARD);
    JoylogPrintHook("race over");
    // "race over" has 9 characters; a terminator is not counted.
    EXPECT_EQ(JoylogPrintedCharacters(), 9);
    JoylogClose();
    std::vector<uint8_t> log = Captured();
    ASSERT_TRUE(mFolder.Write("ReplayJoylog.jlg", log));
    JoylogOpen();
    char small[5];
    // Room for 4 characters and the terminator. The other 7 recorded characters must still be
    // consumed, or the wide string below would start in the middle of this one.
    JoylogString(small, (int)sizeof(small), JOYLOG_CHANNEL_CONFIG);
    EXPECT_STREQ(small, "vexo") << "cut to the buffer, the log kept in step";
    uint16_t back[8] = {};
    JoylogWideString(back, 8, JOYLOG_CHANNEL_MEMORY_CARD);
    // 0x20AC needs both bytes, so a unit narrowed to 8 bits would show here.
    EXPECT_EQ(back[1], 0x20AC);
    EXPECT_EQ(back[3], 0);
    uint8_t bytes[3] = {};
    JoylogReadBytes(bytes, 3, JOYLOG_CHANNEL_MEMORY_CARD);
    EXPECT_EQ(bytes[2], 7);
    EXPECT_FALSE(JoylogIsPlaying()) << "the printed text after the last value is stepped over: the log is done";
}

// The library's writer and a recording run write the same bytes for the same
// values, strings and byte blocks.
TEST_F(JoylogTest, TheWritersLogIsTheOneARunRecords)
{
    char text[16] = "vexorun 1.0";
    uint16_t wide[8] = {0x41, 0x20AC, 0x42, 0};
    const uint8_t block[3] = {9, 8, 7};
    JoylogOpen();
    ASSERT_TRUE(JoylogIsRecording());
    JoylogWrite(0x12345, 19, JOYLOG_CHANNEL_JOYEVENTS);
    JoylogWrite(0xFFFFFFFFu, 32, JOYLOG_CHANNEL_RANDOM);
    JoylogString(text, (int)sizeof(text), JOYLOG_CHANNEL_CONFIG);
    JoylogWideString(wide, 8, JOYLOG_CHANNEL_MEMORY_CARD);
    JoylogRecordBytes(block, 3, JOYLOG_CHANNEL_MEMORY_CARD);
    JoylogClose();

    JoylogWriter w;
    w.Record(0x12345, 19, JOYLOG_CHANNEL_JOYEVENTS);
    w.Record(0xFFFFFFFFu, 32, JOYLOG_CHANNEL_RANDOM);
    w.String(text, JOYLOG_CHANNEL_CONFIG);
    w.WideString(wide, JOYLOG_CHANNEL_MEMORY_CARD);
    w.Bytes(block, 3, JOYLOG_CHANNEL_MEMORY_CARD);
    EXPECT_EQ(w.Data(), Captured());
    // The two plain values take 4 and 5 bytes. The text is a 3-byte record and 2 bytes for each of
    // its 11 characters, the wide string a 3-byte record and 3 bytes for each of its 3 units, and
    // the block 2 bytes per byte: 4 + 5 + 25 + 12 + 6 = 52. Neither terminator is recorded.
    EXPECT_EQ(w.Data().size(), 4u + 5u + (3u + 11u * 2u) + (3u + 3u * 3u) + 3u * 2u);
}

TEST_F(JoylogTest, ARecordedRaceLoadsItsTwoSnapshotsIntoStreams)
{
    const std::vector<uint8_t> first = BuildSnapshotImage("REPLAY_MANAGER_STATE", 4000, 100001, {1, 2, 3, 4, 5});
    const std::vector<uint8_t> second = BuildSnapshotImage("RACE", 8000, 100002, std::vector<uint8_t>(300, 0xAB));
    JoylogWriter w;
    // The temporary vector lives until the end of this statement, so its data stays valid for the
    // call.
    w.StartupBlock("build", std::vector<int32_t>(22, 0).data(), 22, JOYLOG_CLOCK_UNRECORDED, 5);
    w.RaceSnapshots(0, first, second);
    JoylogRaceFromRecording = 1;
    Play(w);
    ASSERT_TRUE(LoadJoylogRaceSnapshot());
    EXPECT_FALSE(JoylogIsPlaying()) << "the race is replayed from the snapshots, not the log";
    bTList<SnapshotStream> &loaded = JoylogLoadedSnapshots();
    ASSERT_EQ(loaded.CountElements(), 2);
    SnapshotStream *a = loaded.GetHead();
    SnapshotStream *b = a->GetNext();
    EXPECT_STREQ(a->Name, "REPLAY_MANAGER_STATE");
    EXPECT_EQ(a->Size, 5);
    EXPECT_EQ(a->Data[4], 5);
    // The second stream gets this fixed name on loading, although its image was built under the
    // name RACE; the first keeps its own.
    EXPECT_STREQ(b->Name, "REPLAY_RACE_SNAPSHOT");
    EXPECT_EQ(b->Size, 300);
    EXPECT_EQ(b->CreatedFrame, 100002);
    EXPECT_EQ(b->Loaded, 1);
    EXPECT_NE(b->Data, b->PlainData + 0) << "decoded into its own buffer";
}

TEST_F(JoylogTest, ARecordedRaceWithWrongSizesIsRefused)
{
    const std::vector<uint8_t> image = BuildSnapshotImage("A", 0, 0, {1, 2, 3, 4});
    struct Case
    {
        const char *name;
        uint32_t firstSize;
        size_t imageBytes;
    };
    const Case cases[] = {
        {"size larger than the data", 200, image.size()},
        {"size smaller than the image head", 8, image.size()},
        {"image cut short", (uint32_t)image.size(), image.size() - 8},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        JoylogWriter w;
        // Three size records go ahead of the image bytes: the first two carry the case's size, the
        // third the image's true one.
        w.Record(c.firstSize, 32, JOYLOG_CHANNEL_REPLAY_SNAPSHOT_INFO);
        w.Record(c.firstSize, 32, JOYLOG_CHANNEL_REPLAY_SNAPSHOT_INFO);
        w.Record((uint32_t)image.size(), 32, JOYLOG_CHANNEL_REPLAY_SNAPSHOT_INFO);
        w.Bytes(image.data(), c.imageBytes, JOYLOG_CHANNEL_REPLAY_SNAPSHOT_DATA);
        // One more record after the image keeps the log from running out, so JoylogIsPlaying below
        // tells a refusal from a log read to its end.
        w.Record(1, 8, JOYLOG_CHANNEL_TIMESTEP);
        JoylogRaceFromRecording = 1;
        Play(w);
        EXPECT_FALSE(LoadJoylogRaceSnapshot());
        EXPECT_TRUE(JoylogLoadedSnapshots().IsEmpty());
        EXPECT_TRUE(JoylogIsPlaying());
        // Closed in each round so that the next Play opens the newly written log from its start.
        JoylogClose();
    }
}
}  // namespace
