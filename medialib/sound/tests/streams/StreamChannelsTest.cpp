// Sample queues and stream channels: queue capacity and refusal, streams
// played back to back with a restart for a new format, time limits, data
// chunks that do not fit, and the channel's settings.
#include "medialib/sound/streams/SampleQueue.h"
#include "medialib/sound/streams/StreamChannels.h"
#include "medialib/sound/tests/voices/SoundBankFixture.h"
#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "base/core/tests/TempFolder.h"
#include "tools/StreamChunkWriter.h"

#include <gtest/gtest.h>

#include <fstream>

#include <memory>
#include <new>

namespace
{

struct AlignedBlock
{
    uint8_t *Bytes = nullptr;
    int Size = 0;
    explicit AlignedBlock(int size) : Size(size) { Bytes = new (std::align_val_t(64)) uint8_t[size]; }
    ~AlignedBlock() { operator delete[](Bytes, std::align_val_t(64)); }
};

// A stream of one format: the header, chunks of frames each and the end.
std::vector<uint8_t> Stream(int codec, int rate, int chunks, int frames, int value, bool end = true)
{
    StreamChunkWriter w;
    w.Header(1, rate, codec);
    for (int i = 0; i < chunks; i++)
    {
        std::vector<uint8_t> data;
        for (int f = 0; f < frames; f++)
        {
            if (codec == 8)
            {
                data.push_back((uint8_t)value);
                data.push_back((uint8_t)(value >> 8));
            }
            else data.push_back((uint8_t)value);
        }
        w.Data(frames, {data});
    }
    if (end) w.End();
    return w.Bytes();
}

SndStreamPlayParams Params()
{
    SndStreamPlayParams p{};
    p.Volume = 127;
    p.Level = 127;
    p.PitchMultiplier = 4096;
    return p;
}

} // namespace

class StreamChannelsTest : public SoundBankTest
{
public:
    void SetUp() override
    {
        SoundBankTest::SetUp();
        ASSERT_EQ(StartMono(), SND_OK);
    }

    // Opens a channel with a reader of its own over ring bytes of ring.
    int Open(int ring, int buffers = 4, int entries = 16)
    {
        Memory = std::make_unique<AlignedBlock>(SndStreamMemorySize(buffers, entries) + ring + 128);
        const SndStreamPlayParams p = Params();
        return SndOpenStream(&p, buffers, entries, Memory->Bytes, Memory->Size);
    }

    // A 10 ms turn: the service, the mix and the queues' callbacks.
    static std::vector<int16_t> Turn()
    {
        SndService();
        std::vector<int16_t> out = Render(441, 1);
        SndDeliverQueueEvents();
        return out;
    }

    std::unique_ptr<AlignedBlock> Memory;
};

TEST_F(StreamChannelsTest, QueueCapacityAndAFullQueue)
{
    alignas(16) uint8_t memory[156 + 32 * 5 + 31];
    const int q = SndCreateQueue(nullptr, nullptr, nullptr, memory, sizeof(memory));
    ASSERT_GE(q, 0);
    EXPECT_EQ(SndQueueSize(5), 316);
    EXPECT_EQ(SndQueueFree(q), 4);  // capacity 5, one entry always kept free
    const int16_t samples[4] = {1, 2, 3, 4};
    SndQueueBlock b{};
    b.Length = 2;
    b.Bytes = 4;
    b.Data[0] = (const uint8_t *)samples;
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(SndQueuePush(q, b), i);
    EXPECT_EQ(SndQueuePush(q, b), SND_ERR_FULL);
    EXPECT_EQ(SndQueueFree(q), 0);
    EXPECT_EQ(SndQueueBytes(q), 8);
    EXPECT_EQ(SndReleaseQueue(q), SND_OK);
}

TEST_F(StreamChannelsTest, TwoStreamsPlayBackToBackWithARestartForTheNewFormat)
{
    const int ch = Open(32768);
    ASSERT_GE(ch, 0);
    const std::vector<uint8_t> first = Stream(8, 44100, 3, 441, 8000);
    const std::vector<uint8_t> second = Stream(9, 22050, 2, 441, 64);
    const int a = SndStreamQueueMemory(ch, 0, first.data(), 0);
    const int b = SndStreamQueueMemory(ch, 0, second.data(), 0);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(a & 0xFF, ch);

    Turn();  // the header starts the voice
    Turn();  // data
    const int firstVoice = SndStreamVoice(ch);
    ASSERT_GE(firstVoice, 0);
    SndStreamBufferState st;
    ASSERT_EQ(SndStreamBufferStatus(a, &st), SND_OK);
    EXPECT_EQ(st.State, 2);
    ASSERT_EQ(SndStreamBufferStatus(b, &st), SND_OK);
    EXPECT_EQ(st.State, 0);

    // The first stream's 1323 frames play on the first voice; the second
    // format restarts the voice only once they are all played.
    int frames = 882;
    int restartedAt = -1;
    std::vector<int16_t> firstOut, secondOut;
    for (int turn = 0; turn < 40 && restartedAt < 0; turn++)
    {
        const std::vector<int16_t> out = Turn();
        frames += 441;
        if (SndStreamVoice(ch) != firstVoice) restartedAt = frames;
        else firstOut.insert(firstOut.end(), out.begin(), out.end());
    }
    ASSERT_GT(restartedAt, 0) << "the voice never restarted";
    EXPECT_GE(restartedAt, 1323);
    EXPECT_LE(restartedAt, 1323 + 3 * 441);
    EXPECT_NE(firstOut[500], 0);
    ASSERT_EQ(SndStreamBufferStatus(a, &st), SND_OK);
    EXPECT_EQ(st.State, 3);
    for (int turn = 0; turn < 4; turn++)
    {
        const std::vector<int16_t> out = Turn();
        secondOut.insert(secondOut.end(), out.begin(), out.end());
    }
    EXPECT_NE(secondOut[200], 0);
    // The second stream's 882 frames at half the rate last 1764 output frames.
    for (int turn = 0; turn < 6; turn++)
        Turn();
    ASSERT_EQ(SndStreamBufferStatus(b, &st), SND_OK);
    EXPECT_EQ(st.State, 3);
    SndStreamChannelState cs;
    ASSERT_EQ(SndStreamStatus(ch, &cs), SND_OK);
    EXPECT_EQ(cs.ActiveBuffers, 0);
    // Every chunk went back to the reader.
    EXPECT_EQ(StreamReaderBufferedBytes(SndStreamReader(ch)), 0);
    EXPECT_EQ(SndCloseStream(ch), SND_OK);
}

TEST_F(StreamChannelsTest, ABufferWithATimeLimitWaitsForThatMuchData)
{
    // The caller's reader, fed by the caller: one second of 16-bit data first.
    AlignedBlock readerMemory(StreamReaderSize(8, 1, 1) + 300 * 1024);
    StreamReaderChannel *reader = StreamReaderCreate(8, 1, 1, readerMemory.Bytes, readerMemory.Size);
    ASSERT_NE(reader, nullptr);
    Memory = std::make_unique<AlignedBlock>(SndStreamMemorySizeNoReader(4, 32));
    const SndStreamPlayParams p = Params();
    const int ch = SndOpenStreamWithReader(reader, &p, 4, 32, Memory->Bytes, Memory->Size);
    ASSERT_GE(ch, 0);
    const std::vector<uint8_t> one = Stream(8, 44100, 10, 4410, 1000, false);
    const int32_t entry = StreamReaderQueueMemory(reader, one.data(), (int32_t)one.size(), StreamTag("SCEl"));
    ASSERT_NE(entry, 0);
    const int id = SndStreamQueueReady(ch, 2000, entry);
    ASSERT_GT(id, 0);
    for (int turn = 0; turn < 3; turn++)
        Turn();
    SndStreamBufferState st;
    ASSERT_EQ(SndStreamBufferStatus(id, &st), SND_OK);
    EXPECT_EQ(st.State, 0);  // nothing of it queued to play
    // With 2.1 seconds in the reader the buffer plays.
    StreamChunkWriter more;
    for (int i = 0; i < 11; i++)
        more.Data(4410, {std::vector<uint8_t>(8820, 3)});
    more.End();
    ASSERT_NE(StreamReaderQueueMemory(reader, more.Bytes().data(), 0, StreamTag("SCEl")), 0);
    Turn();
    EXPECT_GE(SndStreamVoice(ch), 0);
    ASSERT_EQ(SndStreamBufferStatus(id, &st), SND_OK);
    EXPECT_EQ(st.State, 2);
    EXPECT_EQ(SndCloseStream(ch), SND_OK);
    StreamReaderDestroy(reader);
}

TEST_F(StreamChannelsTest, AFormatWithoutAByteRateNeverHoldsBack)
{
    const int ch = Open(16384);
    ASSERT_GE(ch, 0);
    EXPECT_EQ(SndFormatBytesPerSecond(7, 2, 44100), 0);
    EXPECT_EQ(SndFormatBytesPerSecond(10, 2, 44100), 46856);
    const std::vector<uint8_t> s = Stream(7, 44100, 2, 100, 0);
    const int id = SndStreamQueueMemory(ch, 0, s.data(), 0);
    ASSERT_GT(id, 0);
    ASSERT_EQ(SndStreamSetLimit(id, 2000), SND_OK);
    Turn();
    EXPECT_GE(SndStreamVoice(ch), 0);
    SndStreamChannelState cs;
    ASSERT_EQ(SndStreamStatus(ch, &cs), SND_OK);
    EXPECT_EQ(cs.PlayingId, id);
    EXPECT_EQ(SndCloseStream(ch), SND_OK);
}

TEST_F(StreamChannelsTest, DataChunksThatPassTheirEndGoBackUnplayed)
{
    struct Case
    {
        const char *Name;
        int32_t Length;
        uint32_t Offset;
    };
    const Case cases[] = {
        {"length past the end", 1000, 0},
        {"offset past the end", 10, 5000},
        {"length 0", 0, 0},
    };
    for (const Case &c : cases)
    {
        const int ch = Open(16384);
        ASSERT_GE(ch, 0);
        StreamChunkWriter w;
        w.Header(1, 44100, 8);
        std::vector<uint8_t> payload;
        for (uint32_t v : {(uint32_t)c.Length, c.Offset})
            for (int i = 0; i < 4; i++)
                payload.push_back((uint8_t)(v >> (8 * i)));
        payload.resize(payload.size() + 200, 7);
        w.Block(StreamTag("SCDl"), payload);
        w.End();
        ASSERT_GT(SndStreamQueueMemory(ch, 0, w.Bytes().data(), 0), 0);
        Turn();
        Turn();
        EXPECT_EQ(StreamReaderBufferedBytes(SndStreamReader(ch)), 0) << c.Name;
        SndStreamChannelState cs;
        ASSERT_EQ(SndStreamStatus(ch, &cs), SND_OK);
        EXPECT_EQ(cs.QueuedMs, 0) << c.Name;
        EXPECT_EQ(SndCloseStream(ch), SND_OK);
    }
}

TEST_F(StreamChannelsTest, SettingsAndRefusals)
{
    const int ch = Open(16384);
    ASSERT_GE(ch, 0);
    EXPECT_EQ(SndStreamSetPitch(ch, 20000), SND_OK);
    EXPECT_EQ(SndStreamParams(ch)->PitchMultiplier, 16384);
    EXPECT_EQ(SndStreamSetPitch(ch, 8192), SND_OK);
    EXPECT_EQ(SndStreamParams(ch)->PitchMultiplier, 8192);
    EXPECT_EQ(SndStreamSetPitch(ch + 1, 100), SND_ERR_BAD_INDEX);
    // An unknown id reports state 3.
    SndStreamBufferState st;
    ASSERT_EQ(SndStreamBufferStatus(0x7F00 | ch, &st), SND_OK);
    EXPECT_EQ(st.State, 3);
    // Buffers run out: -13.
    const std::vector<uint8_t> s = Stream(8, 44100, 1, 10, 0);
    for (int i = 0; i < 4; i++)
        EXPECT_GT(SndStreamQueueMemory(ch, 0, s.data(), 0), 0);
    EXPECT_EQ(SndStreamQueueMemory(ch, 0, s.data(), 0), SND_ERR_FULL);
    EXPECT_EQ(SndStreamStop(ch), SND_OK);
    EXPECT_GT(SndStreamQueueMemory(ch, 0, s.data(), 0), 0);
    // A ramp puts the speakers on the control list; setting the volume takes
    // them off and applies it to the playing voice at once.
    Turn();
    ASSERT_GE(SndStreamVoice(ch), 0);
    EXPECT_EQ(SndStreamRampVolume(ch, 100, 0), SND_OK);
    EXPECT_NE(gSnd.ControlList, nullptr);
    const float period = gSnd.Params.Settable.ControlPeriod > 0.0f ? gSnd.Params.Settable.ControlPeriod : 20.0f;
    const int ticks = (int)std::lround(100.0f / period);
    for (int tick = 0; tick < ticks; tick++)
        for (SndTask *t = gSnd.ControlList; t != nullptr;)
        {
            SndTask *next = t->Next;
            t->Function(t->Argument);
            t = next;
        }
    EXPECT_EQ(gSnd.ControlList, nullptr);  // 100 ms of control ticks: at the target
    const int master = SndVoiceIndex(SndStreamVoice(ch));
    EXPECT_EQ(gSnd.VoiceTable[master].Volume, 0.0f);
    EXPECT_EQ(SndStreamRampVolume(ch, 100, 127), SND_OK);
    EXPECT_EQ(SndStreamSetVolume(ch, -1, 0.5f), SND_OK);
    EXPECT_EQ(gSnd.ControlList, nullptr);
    EXPECT_EQ(gSnd.VoiceTable[master].Volume, 0.5f);
    EXPECT_EQ(SndCloseStream(ch), SND_OK);
    EXPECT_EQ(SndCloseStream(ch), SND_ERR_BAD_INDEX);
    SndShutdown();
    EXPECT_EQ(SndStreamStop(0), SND_ERR_NOT_READY);
}

TEST_F(StreamChannelsTest, AStreamFromAFilePlaysToItsEnd)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Make("streamchannel"));
    ASSERT_TRUE(SysFileSystemInit(nullptr, 0));
    const std::vector<uint8_t> data = Stream(8, 44100, 20, 441, 5000);
    const std::string path = folder.Root + "/speech.str";
    {
        std::ofstream out(path, std::ios::binary);
        const std::vector<char> lead(300, 0x11);
        out.write(lead.data(), (std::streamsize)lead.size());
        out.write((const char *)data.data(), (std::streamsize)data.size());
    }
    const int ch = Open(8192);
    ASSERT_GE(ch, 0);
    const int id = SndStreamQueue(ch, 0, path.c_str(), 300);
    ASSERT_GT(id, 0);
    // 8820 frames pass an 8 KB ring several times over.
    int played = 0;
    SndStreamBufferState st{};
    for (int turn = 0; turn < 400 && st.State != 3; turn++)
    {
        const std::vector<int16_t> out = Turn();
        if (out[100] != 0) played++;
        SndStreamBufferStatus(id, &st);
        SysSleep(1);
    }
    EXPECT_EQ(st.State, 3);
    EXPECT_GE(played, 19);
    EXPECT_EQ(SndCloseStream(ch), SND_OK);
    SysFileSystemShutdown();
}

// A stream many times the reader's ring long, from memory, with chunks that
// last longer than a turn: every chunk is heard whole, for exactly its frames,
// at its own level, and silence after the last. Each chunk holds one level of
// its own (rising), so a chunk whose memory the reader filled again while it
// still played would change level part way.
TEST_F(StreamChannelsTest, ALongStreamPlaysEveryChunkWholeThroughItsRing)
{
    struct Case
    {
        int Ring;    // the reader's ring
        int Frames;  // of each chunk (441 a turn)
    };
    const Case cases[] = {{8192, 1000}, {8192, 600}, {16384, 1500}};
    const int chunks = 40;
    for (const Case &c : cases)
    {
        SCOPED_TRACE("ring " + std::to_string(c.Ring) + ", chunks of " + std::to_string(c.Frames));
        StreamChunkWriter w;
        w.Header(1, 44100, 8);
        for (int i = 0; i < chunks; i++)
        {
            const int16_t level = (int16_t)(1000 + 500 * i);
            std::vector<uint8_t> data;
            for (int f = 0; f < c.Frames; f++)
            {
                data.push_back((uint8_t)level);
                data.push_back((uint8_t)(level >> 8));
            }
            w.Data(c.Frames, {data});
        }
        w.End();
        const std::vector<uint8_t> stream = w.Bytes();
        ASSERT_GT(stream.size(), 4u * (size_t)c.Ring);
        const int ch = Open(c.Ring);
        ASSERT_GE(ch, 0);
        const int id = SndStreamQueueMemory(ch, 0, stream.data(), 0);
        ASSERT_GT(id, 0);
        std::vector<int16_t> heard;
        SndStreamBufferState st{};
        const int turns = chunks * c.Frames / 441 + 20;
        for (int turn = 0; turn < turns && st.State != 3; turn++)
        {
            const std::vector<int16_t> out = Turn();
            heard.insert(heard.end(), out.begin(), out.end());
            SndStreamBufferStatus(id, &st);
        }
        EXPECT_EQ(st.State, 3) << "the stream ends";
        // The runs of one level in what was heard, from the first sound on.
        std::vector<std::pair<int, int>> runs;  // level, frames
        for (int16_t v : heard)
        {
            if (runs.empty() && v == 0) continue;
            if (!runs.empty() && runs.back().first == v) runs.back().second++;
            else runs.push_back({v, 1});
        }
        // After the end only silence (the voice's channel gets nothing more).
        while (!runs.empty() && runs.back().first == 0) runs.pop_back();
        ASSERT_EQ((int)runs.size(), chunks) << "a level for each chunk, then silence";
        for (int i = 0; i < chunks; i++)
        {
            EXPECT_EQ(runs[i].second, c.Frames) << "chunk " << i;
            if (i > 0) EXPECT_GT(runs[i].first, runs[i - 1].first) << "chunk " << i;
        }
        EXPECT_EQ(StreamReaderBufferedBytes(SndStreamReader(ch)), 0) << "every chunk went back to the reader";
        EXPECT_EQ(SndCloseStream(ch), SND_OK);
    }
}

// A block the source has taken is given back only when the source asks for
// the next one: pushing more blocks meanwhile does not report it consumed.
TEST_F(StreamChannelsTest, ABlockIsConsumedOnlyOnceItsSourceAsksForTheNext)
{
    static std::vector<const uint8_t *> sConsumed;
    sConsumed.clear();
    alignas(16) uint8_t memory[156 + 32 * 4];
    const int q = SndCreateQueue([](const uint8_t *data, void *) { sConsumed.push_back(data); }, nullptr, nullptr,
                                 memory, sizeof(memory));
    ASSERT_GE(q, 0);
    static const int16_t samples[4][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    const auto push = [&](int i) {
        SndQueueBlock b{};
        b.Length = 2;
        b.Bytes = 4;
        b.Data[0] = (const uint8_t *)samples[i];
        return SndQueuePush(q, b);
    };
    uint32_t length = 0;
    int32_t bytes = 0;
    EXPECT_EQ(push(0), 0);
    EXPECT_EQ(push(1), 1);
    EXPECT_EQ(SndQueuePop(q, 0, &length, &bytes), (const uint8_t *)samples[0]);
    // The source reads block 0 still: one entry stays its own.
    EXPECT_EQ(SndQueueFree(q), 4 - 1 - 2);
    EXPECT_EQ(push(2), 2);
    EXPECT_EQ(push(3), SND_ERR_FULL) << "the entry of the block being read is not written over";
    SndDeliverQueueEvents();
    EXPECT_TRUE(sConsumed.empty()) << "block 0 is still being read";
    EXPECT_EQ(SndQueuePop(q, 0, &length, &bytes), (const uint8_t *)samples[1]);
    SndDeliverQueueEvents();
    ASSERT_EQ(sConsumed.size(), 1u);
    EXPECT_EQ(sConsumed[0], (const uint8_t *)samples[0]);
    EXPECT_EQ(SndQueuePop(q, 0, &length, &bytes), (const uint8_t *)samples[2]);
    EXPECT_EQ(SndQueuePop(q, 0, &length, &bytes), nullptr);
    SndDeliverQueueEvents();
    ASSERT_EQ(sConsumed.size(), 3u) << "asking with none left, the source is done with the last";
    EXPECT_EQ(sConsumed[2], (const uint8_t *)samples[2]);
    EXPECT_EQ(SndQueueBytes(q), 6) << "played frames are not reported yet";
    EXPECT_EQ(SndReleaseQueue(q), SND_OK);
}
