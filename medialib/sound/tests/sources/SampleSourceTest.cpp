// The sample sources and the codec table: conversions, one-shot and looping
// PCM, loops that do not fit, the ADPCM loops, streamed buffers, and codes
// without a source.
#include "medialib/sound/codecs/BlockAdpcm.h"
#include "medialib/sound/codecs/SpeechCodec.h"
#include "medialib/sound/sources/SampleSource.h"
#include "medialib/sound/sources/StreamFeed.h"
#include "medialib/sound/streams/SampleQueue.h"
#include "medialib/sound/tests/SoundTestSetup.h"
#include "tools/AdpcmEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Raw storage that a source is built into. A fixture has one, so each Create builds over the
// source before it, and only the newest stage may be pulled.
struct SourceState
{
    alignas(16) uint8_t Bytes[16384];
};

class SampleSourceTest : public testing::Test
{
public:
    void SetUp() override
    {
        RegisterSourceCodecs();
    }

    // Builds the source that the codec table names, or answers nullptr when the table has no cell
    // for it. The args are a copy that ends with this call, so a source has to take what it needs
    // from them before its own Create returns.
    SndStage *Create(int codec, int kind, int loop, SndSourceArgs args)
    {
        const SndSourceCodecCell *cell = FindSourceCodec(codec, kind, loop);
        if (cell == nullptr) return nullptr;
        EXPECT_LE(cell->StateSize, (int)sizeof(State.Bytes));
        return cell->Create(State.Bytes, &args);
    }

    // Fills the output with -12345 before pulling, so a sample the source leaves unwritten fails
    // the comparison and cannot pass for silence. The stage's return value goes to result when the
    // caller asks for it.
    static std::vector<float> Pull(SndStage *s, int n, int *result = nullptr)
    {
        std::vector<float> out(n, -12345.0f);
        const int r = s->Pull(s, n, out.data());
        if (result != nullptr) *result = r;
        return out;
    }

    SourceState State;
};

SndSourceArgs Args(const void *data, int bytes, int length, int is16Bit)
{
    SndSourceArgs a = {};
    a.Data = (const uint8_t *)data;
    a.DataBytes = bytes;
    a.Length = length;
    a.Is16Bit = (uint8_t)is16Bit;
    // The loop end is the index of the last looped sample, so 0 would name a real sample; -1 names
    // none.
    a.LoopEnd = -1;
    return a;
}

// Sample i is 3i - 50, so neighbours differ and a shifted read shows. No sample is 0, as 50 is not
// a multiple of 3, so the ramp cannot be mistaken for padding.
std::vector<int16_t> Ramp(int count)
{
    std::vector<int16_t> v(count);
    for (int i = 0; i < count; i++)
        v[i] = (int16_t)(i * 3 - 50);
    return v;
}

} // namespace

TEST_F(SampleSourceTest, EightBitBytesAreSignedTimes256)
{
    const uint8_t bytes[6] = {0x80, 0x7F, 0x00, 0xFF, 0x01, 0x81};
    float out[6];
    ConvertPcm8(6, bytes, out);
    // Each byte is read as two's complement: 0x80 is -128 and gives -32768, 0xFF is -1 and gives
    // -256.
    const float expected[6] = {-32768.0f, 32512.0f, 0.0f, -256.0f, 256.0f, -32512.0f};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(out[i], expected[i]) << i;
    // Code 9 is 8-bit whatever the voice's 16-bit flag says.
    SndSourceArgs a = Args(bytes, 6, 6, 1);
    SndStage *s = Create(SND_CODEC_PCM8, 1, 0, a);
    ASSERT_NE(s, nullptr);
    const std::vector<float> got = Pull(s, 6);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(got[i], expected[i]) << i;
}

// Of 100 samples the first pull takes 64 and the second the last 36 plus 28 zeros. That partly
// filled pull still answers 1; only the next, with nothing left to play, answers -1.
TEST_F(SampleSourceTest, OneShotPadsWithSilenceThenEnds)
{
    const std::vector<int16_t> samples = Ramp(100);
    SndPositionFunction position = nullptr;
    SndSourceArgs a = Args(samples.data(), 200, 100, 1);
    a.PositionOut = &position;
    SndStage *s = Create(SND_CODEC_PCM16, 1, 0, a);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(position, nullptr);
    int result = 0;
    std::vector<float> out = Pull(s, 64, &result);
    EXPECT_EQ(result, 1);
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(out[i], samples[i]);
    EXPECT_EQ(position(s), 64);
    out = Pull(s, 64, &result);
    EXPECT_EQ(result, 1);
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(out[i], i < 36 ? (float)samples[64 + i] : 0.0f) << i;
    Pull(s, 64, &result);
    EXPECT_EQ(result, -1);
}

TEST_F(SampleSourceTest, LoopPlaysToItsEndThenRepeatsFromItsStart)
{
    const std::vector<int16_t> samples = Ramp(30);
    SndSourceArgs a = Args(samples.data(), 60, 30, 1);
    a.LoopStart = 10;
    a.LoopEnd = 19;
    SndStage *s = Create(SND_CODEC_PCM16, 1, 1, a);
    // Both loop ends are played: outputs 0 to 19 are samples 0 to 19, then output 20 is sample 10
    // again and output 24 is sample 14.
    const std::vector<float> out = Pull(s, 25);
    for (int i = 0; i < 25; i++)
        EXPECT_EQ(out[i], samples[i < 20 ? i : 10 + (i - 20)]) << i;
}

TEST_F(SampleSourceTest, LoopsOutsideTheSamplePlayOnce)
{
    const std::vector<int16_t> samples = Ramp(30);
    // The sample's last index is 29, so an end of 30 is already one too far. The other two are an
    // end far outside and an end before its start.
    const int loops[3][2] = {{10, 30}, {10, 45}, {20, 10}};
    for (const auto &loop : loops)
    {
        SndSourceArgs a = Args(samples.data(), 60, 30, 1);
        a.LoopStart = loop[0];
        a.LoopEnd = loop[1];
        SndStage *s = Create(SND_CODEC_PCM16, 1, 1, a);
        int result = 0;
        const std::vector<float> out = Pull(s, 40, &result);
        EXPECT_EQ(result, 1);
        for (int i = 0; i < 40; i++)
            EXPECT_EQ(out[i], i < 30 ? (float)samples[i] : 0.0f) << loop[0] << "-" << loop[1] << " " << i;
        Pull(s, 1, &result);
        EXPECT_EQ(result, -1);
    }
    // A length beyond the data's bytes is cut to them.
    SndStage *s = Create(SND_CODEC_PCM16, 1, 0, Args(samples.data(), 20, 30, 1));
    // 20 bytes hold ten 16-bit samples, so output 9 is the last real one although the length says
    // 30.
    const std::vector<float> out = Pull(s, 12);
    EXPECT_EQ(out[9], samples[9]);
    EXPECT_EQ(out[10], 0.0f);
}

TEST_F(SampleSourceTest, CodesWithoutARowGiveNoSource)
{
    const uint8_t bytes[4] = {1, 2, 3, 4};
    // The loop below expects no source for code 23 either, so its entry is cleared first; a
    // registration made earlier in the process could otherwise answer.
    RegisterLayer3Codec(nullptr);
    for (int codec : {(int)SND_CODEC_NONE, 0, 23, 99})
        for (int kind : {0, 1, 2})
            EXPECT_EQ(Create(codec, kind, 0, Args(bytes, 4, 4, 0)), nullptr) << codec;
    // The playback kind picks the column: 0 streamed, 1 looping or one-shot, others one-shot.
    EXPECT_EQ(FindSourceCodec(SND_CODEC_PCM16, 0, 1)->Create, CreatePcmStreamedSource);
    // Only the creator functions are compared here, so no source is built and no sample data is
    // needed.
    EXPECT_EQ(FindSourceCodec(SND_CODEC_PCM16, 1, 1)->Create, CreatePcmLoopingSource);
    EXPECT_EQ(FindSourceCodec(SND_CODEC_PCM16, 1, 0)->Create, CreatePcmOneShotSource);
    EXPECT_EQ(FindSourceCodec(SND_CODEC_PCM16, 5, 1)->Create, CreatePcmOneShotSource);
    EXPECT_EQ(FindSourceCodec(SND_CODEC_SPEECH_ALT, 1, 0)->Create, FindSourceCodec(SND_CODEC_SPEECH, 1, 0)->Create);
    // Code 23 has its row once its own registration runs.
    RegisterLayer3Sources();
    EXPECT_EQ(FindSourceCodec(SND_CODEC_LAYER3, 0, 0)->Create, CreateLayer3StreamedSource);
    EXPECT_EQ(FindSourceCodec(SND_CODEC_LAYER3, 1, 1)->Create, CreateLayer3LoopingSource);
    EXPECT_EQ(FindSourceCodec(SND_CODEC_LAYER3, 1, 0)->Create, CreateLayer3OneShotSource);
}

TEST_F(SampleSourceTest, AdpcmLoopRestartsAtTheBlockOfItsStart)
{
    // Four raw blocks of a ramp: sample n decodes to 10 n exactly.
    std::vector<uint8_t> data;
    AdpcmEncoderState state;
    for (int b = 0; b < 4; b++)
    {
        int16_t block[28];
        for (int i = 0; i < 28; i++)
            block[i] = (int16_t)(10 * (28 * b + i));
        AppendAdpcmRawBlock(data, 0, 0, block, &state);
    }
    SndSourceArgs a = Args(data.data(), (int)data.size(), 112, 0);
    // Sample 40 lies 12 samples into the second block, which holds samples 28 to 55. The loop
    // start is therefore not a block boundary, and the source has to drop those 12 samples on each
    // return.
    a.LoopStart = 40;
    a.LoopEnd = 99;
    a.Format = 1;
    SndPositionFunction position = nullptr;
    a.PositionOut = &position;
    SndStage *s = Create(SND_CODEC_ADPCM, 1, 1, a);
    const std::vector<float> out = Pull(s, 100 + 60 + 20);
    for (int i = 0; i < 180; i++)
    {
        // Output 100 is sample 40, output 159 is sample 99 and output 160 is sample 40 again. The
        // last output, 179, is sample 59, which is why the position below is 60.
        const int n = i < 100 ? i : 40 + (i - 100) % 60;
        EXPECT_EQ(out[i], 10.0f * n) << i;
    }
    EXPECT_EQ(position(s), 60);
    // Its own loop data (format above 1): the first pass stops at the loop start.
    std::vector<uint8_t> loopData;
    int16_t loopBlock[28];
    for (int i = 0; i < 28; i++)
        loopBlock[i] = (int16_t)(-7 * i);
    AppendAdpcmRawBlock(loopData, 0, 0, loopBlock, &state);
    a.Format = 2;
    a.LoopData = loopData.data();
    a.LoopDataBytes = (int)loopData.size();
    // With separate loop data the start only says where the main data stops: outputs 0 to 29 come
    // from it, and output 30 is the loop block's first sample. A pass is 49 - 30 + 1 = 20 samples,
    // so the block's last 8 are not heard.
    a.LoopStart = 30;
    a.LoopEnd = 49; // 20-sample passes
    s = Create(SND_CODEC_ADPCM, 1, 1, a);
    const std::vector<float> second = Pull(s, 70);
    for (int i = 0; i < 70; i++)
        EXPECT_EQ(second[i], i < 30 ? 10.0f * i : -7.0f * ((i - 30) % 20)) << i;
}

TEST_F(SampleSourceTest, AdpcmOneShotEndsAfterItsSamples)
{
    const std::vector<int16_t> samples = Ramp(50);
    AdpcmEncoderState state;
    const std::vector<uint8_t> data = EncodeAdpcm(samples.data(), 50, &state);
    SndStage *s = Create(SND_CODEC_ADPCM, 1, 0, Args(data.data(), (int)data.size(), 50, 0));
    int result = 0;
    const std::vector<float> out = Pull(s, 64, &result);
    EXPECT_EQ(result, 1);
    // A bare decoder over the same bytes gives the exact values the source must pass on. The
    // looser check against the ramp allows for the loss in the coding itself. As 50 is 28 + 22,
    // the source also has to stop inside a block.
    BlockAdpcmDecoder d;
    d.Init();
    d.SetData(data.data(), (int)data.size(), 50);
    float expected[50];
    ASSERT_EQ(d.Read(expected, 50), 50);
    for (int i = 0; i < 50; i++)
    {
        EXPECT_EQ(out[i], expected[i]) << i;
        EXPECT_NEAR(out[i], samples[i], 8.0f) << i;
    }
    for (int i = 50; i < 64; i++)
        EXPECT_EQ(out[i], 0.0f);
    Pull(s, 8, &result);
    EXPECT_EQ(result, -1);
}

// Streamed sources play the blocks of a sample queue's channel.
class StreamedSourceTest : public SoundTest
{
public:
    // A fatal failure here keeps the test body from running, so the tests can use Queue without
    // checking it.
    void SetUp() override
    {
        SoundTest::SetUp();
        ASSERT_EQ(Start(), SND_OK);
        Queue = SndCreateQueue(nullptr, nullptr, nullptr, QueueMemory, sizeof(QueueMemory));
        ASSERT_GE(Queue, 0);
    }

    // Queues one block. A block that continues the one before it has the top bit of Length set,
    // and the first of a stream leaves it clear; the other bits hold the frames. The queue hands
    // out this same pointer later, so data must stay alive until the source has finished with it.
    void Push(const void *data, int bytes, int frames, bool first)
    {
        SndQueueBlock b{};
        b.Length = (uint32_t)frames | (first ? 0u : 0x80000000u);
        b.Bytes = bytes;
        b.Data[0] = (const uint8_t *)data;
        ASSERT_GE(SndQueuePush(Queue, b), 0);
    }

    // No sample data goes into the args: a streamed source finds its blocks through the queue
    // handle and channel index.
    SndStage *Create(int codec)
    {
        RegisterSourceCodecs();
        SndSourceArgs a = {};
        a.LoopEnd = -1;
        a.Is16Bit = 1;
        a.StreamHandle = Queue;
        a.StreamIndex = 0;
        const SndSourceCodecCell *cell = FindSourceCodec(codec, 0, 0);
        EXPECT_LE(cell->StateSize, (int)sizeof(State.Bytes));
        return cell->Create(State.Bytes, &a);
    }

    // Room for eight entries of 32 bytes after a 156-byte head. One entry stays free, so seven
    // blocks fit.
    alignas(16) uint8_t QueueMemory[156 + 32 * 8];
    SourceState State;
    int Queue = -1;
};

TEST_F(StreamedSourceTest, StreamedSourcesWalkTheBuffersAndPadTheEnd)
{
    const std::vector<int16_t> samples = Ramp(40);
    Push(samples.data(), 50, 25, true);
    Push(samples.data() + 25, 30, 15, false);
    // The count is in frames: 25 + 15 make 40, though the two blocks hold 80 bytes.
    EXPECT_EQ(SndQueueBytes(Queue), 40);
    SndStage *s = Create(SND_CODEC_PCM16);
    int result = 0;
    // This pull crosses a block border, taking 25 frames from the first block and 5 from the
    // second. A streamed source answers the number of frames it delivered, not 1 as a one-shot
    // does.
    std::vector<float> out = SampleSourceTest::Pull(s, 30, &result);
    EXPECT_EQ(result, 30);
    out = SampleSourceTest::Pull(s, 20, &result);
    EXPECT_EQ(result, 10);
    // The 30 samples of the first pull are reported played at the second.
    EXPECT_EQ(SndQueueBytes(Queue), 10);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(out[i], i < 10 ? (float)samples[30 + i] : 0.0f) << i;

    // ADPCM buffers of format 1 start with the history in the machine's byte order.
    int16_t block[28];
    for (int i = 0; i < 28; i++)
        block[i] = (int16_t)(100 * i);
    AdpcmEncoderState state;
    // The encoder starts from the same two values that the buffer carries in its first four bytes,
    // so coder and source agree on the history before sample 0.
    state.Prev1 = 500.0f;
    state.Prev2 = 400.0f;
    const std::vector<uint8_t> coded = EncodeAdpcm(block, 28, &state);
    std::vector<uint8_t> buffer(4);
    const int16_t history[2] = {500, 400};
    std::memcpy(buffer.data(), history, 4);
    buffer.insert(buffer.end(), coded.begin(), coded.end());
    Push(buffer.data(), (int)buffer.size(), 28, true);
    s = Create(SND_CODEC_ADPCM);
    out = SampleSourceTest::Pull(s, 40, &result);
    EXPECT_EQ(result, 28);
    BlockAdpcmDecoder d;
    d.Init();
    d.SetData(coded.data(), (int)coded.size(), 28);
    // The reference gets the coded bytes without the four-byte prefix, so the history is set by
    // hand. The source can only match it by reading the prefix.
    d.SetHistory(500.0f, 400.0f);
    float expected[28];
    d.Read(expected, 28);
    for (int i = 0; i < 40; i++)
        EXPECT_EQ(out[i], i < 28 ? expected[i] : 0.0f) << i;
}

TEST_F(SampleSourceTest, SpeechSourcesPlayOnceOrLoopWithoutTheHeader)
{
    // Pseudo-random bits after a header field that keeps the gains small.
    std::vector<uint8_t> stream(2000);
    uint32_t x = 5;
    for (uint8_t &b : stream)
    {
        x = x * 1664525u + 1013904223u;
        b = (uint8_t)(x >> 24);
    }
    stream[0] = 0x0A;
    stream[1] = 0x00;
    SndSourceArgs a = Args(stream.data(), (int)stream.size(), 500, 0);
    a.Header = 1;
    a.Format = 1;
    SndStage *s = Create(SND_CODEC_SPEECH, 1, 0, a);
    ASSERT_NE(s, nullptr);
    static SpeechDecoder d;
    d.Init(false);
    ASSERT_EQ(d.SetData(stream.data(), (int)stream.size(), 864 * 3, true), 0);
    // Saved before anything is read, so restoring it returns to the first frame, past the header.
    const SpeechReaderMark start = d.Save();
    std::vector<float> expected(864);
    ASSERT_EQ(d.Read(expected.data(), 864), 864);
    int result = 0;
    std::vector<float> out = Pull(s, 600, &result);
    EXPECT_EQ(result, 1);
    for (int i = 0; i < 600; i++)
        EXPECT_EQ(out[i], i < 500 ? expected[i] : 0.0f) << i;
    Pull(s, 1, &result);
    EXPECT_EQ(result, -1);

    // A loop over samples 100..431: the second pass goes back to the first
    // frame (no header), the histories carried on, and skips to sample 100.
    a.LoopStart = 100;
    a.LoopEnd = 431;
    SndPositionFunction position = nullptr;
    a.PositionOut = &position;
    s = Create(SND_CODEC_SPEECH, 1, 1, a);
    // The first pass is samples 0 to 431, 432 in all, and the second is 100 to 431, another 332.
    out = Pull(s, 432 + 332);
    for (int i = 0; i < 432; i++)
        ASSERT_EQ(out[i], expected[i]) << i;
    d.Stop();
    d.Init(false);
    d.SetData(stream.data(), (int)stream.size(), 432, true);
    d.Read(expected.data(), 432);
    d.Stop();
    // There is no Init between the passes, because the looping source carries its histories on; a
    // reset decoder would not be a fair reference for the second pass.
    d.Restore(start);
    d.Budget = 432;
    std::vector<float> again(432);
    ASSERT_EQ(d.Read(again.data(), 432), 432);
    // The first 100 samples of the repeated frame are decoded but not heard, so output 432 matches
    // again[100].
    for (int i = 0; i < 332; i++)
        EXPECT_EQ(out[432 + i], again[100 + i]) << i;
    // The pull ends exactly on the loop end, and the position stays one past sample 431 instead of
    // already showing the loop start.
    EXPECT_EQ(position(s), 432);
}
