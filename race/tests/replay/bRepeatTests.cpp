#include <gtest/gtest.h>

#include <vector>

#include "base/SnapshotStream.h"
#include "race/replay/bRepeat.h"

namespace
{
// A block of the given size with the replay manager's five channels.
struct Block
{
    std::vector<uint32_t> Words;
    bRepeat *R;

    explicit Block(int bytes = 4096, int channels = 5)
        : Words((size_t)bytes / 4)
    {
        R = reinterpret_cast<bRepeat *>(Words.data());
        EXPECT_TRUE(R->Init(bytes, channels, 0));
        const int repeat[5] = {8, 4, 0, 8, 8};
        const int defaults[5] = {0, 1, 0, 0, 0};
        for (int i = 0; i < channels && i < 5; i++)
        {
            R->Channels()[i].RepeatBits = repeat[i];
            R->Channels()[i].DefaultValue = defaults[i];
        }
    }
};

// The channel number and counter of the n-th record of a channel whose records follow each other.
int CounterOfRecord(const bRepeat *r, int firstBit, int n, int repeatBits, int valueBits)
{
    const int at = firstBit + n * (4 + repeatBits + valueBits);
    return (int)r->ReadBits(at + 4, repeatBits);
}

TEST(bRepeatTest, TheHeadOfAReplayBlock)
{
    Block b(262144);
    EXPECT_EQ(b.R->HeaderBytes, 228);
    EXPECT_EQ(b.R->WriteBit, 1824);
    EXPECT_EQ(b.R->Magic, (uint32_t)BREPEAT_MAGIC);
    // Full once the write position reaches 2,097,084: nothing more goes in.
    b.R->WriteBit = 2097083;
    EXPECT_EQ(b.R->Write(1, 1, 0), 1);
    b.R->WriteBit = 2097084;
    const int count = b.R->WriteCount;
    EXPECT_EQ(b.R->Write(1, 1, 0), 0);
    EXPECT_EQ(b.R->WriteCount, count);
}

TEST(bRepeatTest, RepeatsCountInPlaceUntilTheCounterSaturates)
{
    struct Case
    {
        const char *name;
        int channel, repeatBits, writes;
        std::vector<int> counters;
    };
    const Case cases[] = {
        {"R = 8, 300 equal values", 0, 8, 300, {255, 43}},
        {"R = 4, 16 equal values", 1, 4, 16, {15}},
        {"R = 4, 17 equal values", 1, 4, 17, {15, 0}},
        {"R = 0 never repeats", 2, 0, 3, {0, 0, 0}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Block b;
        const int first = b.R->WriteBit;
        for (int i = 0; i < c.writes; i++) ASSERT_EQ(b.R->Write(0x5A, 8, c.channel), 1);
        const int recordBits = 4 + c.repeatBits + 8;
        EXPECT_EQ(b.R->WriteBit - first, (int)c.counters.size() * recordBits);
        for (size_t n = 0; n < c.counters.size(); n++)
            EXPECT_EQ(CounterOfRecord(b.R, first, (int)n, c.repeatBits, 8), c.counters[n]) << n;
        for (int i = 0; i < c.writes; i++) EXPECT_EQ(b.R->Read(8, c.channel), 0x5Au);
        EXPECT_EQ(b.R->Exhausted, 0);
    }
}

TEST(bRepeatTest, ChannelsInterleaveAndWidthsSeparateRecords)
{
    Block b;
    const int first = b.R->WriteBit;
    // a, b, a, b on channels 0, 1: two records, each repeated once.
    for (int i = 0; i < 2; i++)
    {
        b.R->Write(7, 8, 0);
        b.R->Write(9, 8, 1);
    }
    EXPECT_EQ(b.R->WriteBit - first, (4 + 8 + 8) + (4 + 4 + 8));
    EXPECT_EQ(b.R->ReadBits(first + 4, 8), 1u);
    for (int i = 0; i < 2; i++)
    {
        EXPECT_EQ(b.R->Read(8, 0), 7u);
        EXPECT_EQ(b.R->Read(8, 1), 9u);
    }
    // The same value with another width starts a record of its own.
    const int before = b.R->WriteBit;
    b.R->Write(9, 8, 3);
    b.R->Write(9, 16, 3);
    EXPECT_EQ(b.R->WriteBit - before, (4 + 8 + 8) + (4 + 8 + 16));
    EXPECT_EQ(b.R->Read(8, 3), 9u);
    EXPECT_EQ(b.R->Read(16, 3), 9u);
}

TEST(bRepeatTest, AReadOfAnotherChannelGivesTheDefaultKeepsTheRecordAndCounts)
{
    Block b;
    b.R->Write(0x33, 8, 0);
    b.R->Write(0x44, 8, 0);
    EXPECT_EQ(b.R->Read(8, 1), 1u) << "channel 1's default";
    EXPECT_EQ(b.R->Exhausted, 1);
    EXPECT_EQ(b.R->ReadCount, 1) << "the failed read is counted";
    EXPECT_EQ(b.R->Read(8, 0), 0x33u) << "the record stays for the channel it belongs to";
    EXPECT_EQ(b.R->ReadCount, 2);
    // The reads have caught up with the writes: every channel gives its default.
    EXPECT_EQ(b.R->Read(8, 0), 0u);
    EXPECT_EQ(b.R->ReadCount, 3);
    EXPECT_EQ(b.R->Read(8, 4), 0u);
    // Channels and widths outside the table read nothing and write nothing.
    EXPECT_EQ(b.R->Write(1, 8, 5), 0);
    EXPECT_EQ(b.R->Write(1, 33, 0), 0);
}

TEST(bRepeatTest, AWriterSideSnapshotReadBackAsTheReaderContinuesExactly)
{
    Block b;
    for (int i = 0; i < 10; i++)
    {
        b.R->Write(3, 8, 0);
        b.R->Write((uint32_t)(i < 5 ? 18 : 20), 8, 1);
        b.R->Write((uint32_t)i, 8, 2);
    }
    // The image of the writer at the present...
    SnapshotStream stream;
    stream.Init("LAP_SNAPSHOT");
    stream.Start(SNAPSHOT_WRITE);
    b.R->DoSnapshot(&stream, true);
    stream.Finish();
    // ...recording goes on: the runs open at the snapshot grow in place.
    for (int i = 10; i < 14; i++)
    {
        b.R->Write(3, 8, 0);
        b.R->Write(20, 8, 1);
        b.R->Write((uint32_t)i, 8, 2);
    }
    // Read back as the reader side, playback resumes at frame 10.
    b.R->Exhausted = 1;
    stream.Start(SNAPSHOT_READ);
    b.R->DoSnapshot(&stream, false);
    stream.Finish();
    EXPECT_EQ(b.R->Exhausted, 0);
    for (int i = 10; i < 14; i++)
    {
        EXPECT_EQ(b.R->Read(8, 0), 3u) << i;
        EXPECT_EQ(b.R->Read(8, 1), 20u) << i;
        EXPECT_EQ(b.R->Read(8, 2), (uint32_t)i);
    }
    EXPECT_EQ(b.R->Exhausted, 0);
    b.R->Read(8, 0);
    EXPECT_EQ(b.R->Exhausted, 1);
}

TEST(bRepeatTest, AnImageIsCheckedAgainstItsBytes)
{
    Block b(1024);
    for (int i = 0; i < 20; i++) b.R->Write((uint32_t)i, 8, 0);
    const uint8_t *bytes = b.R->Bytes();
    const size_t saved = (size_t)b.R->SavedBytes();
    EXPECT_TRUE(bRepeat::CheckImage(bytes, saved));
    EXPECT_FALSE(bRepeat::CheckImage(bytes, (size_t)b.R->WriteBit / 8 - 1)) << "cut before the last record";

    struct Case
    {
        const char *name;
        size_t offset;
        int32_t value;
    };
    const Case cases[] = {
        {"magic", 0, 0x12345679},
        {"channel count", 24, 17},
        {"head size", 12, 229},
        {"write bit before the data", 8, 100},
        {"write bit past the block", 8, 1024 * 8 + 1},
        {"read bit past the write bit", 16, 100000},
        {"write count", 32, -1},
        {"repeat width", 48, 9},
        {"counter outside the data", 48 + 16, 4},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image(bytes, bytes + saved);
        memcpy(image.data() + c.offset, &c.value, 4);
        EXPECT_FALSE(bRepeat::CheckImage(image.data(), image.size()));
    }
    // A counter near the largest word with a wide repeat field: the sum would
    // overflow, and the image is refused all the same.
    for (const int32_t counter : {0x7FFFFFFF, 0x7FFFFFF9, 0x40000})
    {
        SCOPED_TRACE(counter);
        std::vector<uint8_t> image(bytes, bytes + saved);
        const int32_t width = 8;
        memcpy(image.data() + 48, &width, 4);
        memcpy(image.data() + 48 + 16, &counter, 4);
        EXPECT_FALSE(bRepeat::CheckImage(image.data(), image.size()));
    }
}

TEST(bRepeatTest, TheStreamingVariantHandsOnWholeBytesAndKeepsThePartialOne)
{
    std::vector<uint32_t> words(64);
    bRepeat *r = reinterpret_cast<bRepeat *>(words.data());
    ASSERT_TRUE(r->Init(256, 1, 1));
    r->Channels()[0].RepeatBits = 0;
    static std::vector<uint8_t> sOut;
    sOut.clear();
    bRepeat::SetFlushOutput([](const uint8_t *bytes, int count, void *) { sOut.insert(sOut.end(), bytes, bytes + count); },
                            nullptr);
    int written = 0;
    while (r->FlushWrites == 0)
    {
        ASSERT_EQ(r->Write(0x1F5u, 9, 0), 1);
        written++;
    }
    bRepeat::SetFlushOutput(nullptr, nullptr);
    const int bits = written * 13;
    EXPECT_EQ(sOut.size(), (size_t)(bits / 8));
    EXPECT_EQ(r->WriteBit, r->HeaderBytes * 8 + bits % 8);
    EXPECT_EQ(r->Channels()[0].LastCounterBit, 0) << "no run continues across a flush";
}
}  // namespace
