// The MAD codec: its codes (motion, run/level, escape, end of block), the
// byte output, the refusal of unusable first frames, catching up over
// unreferenced frames and the frame pool's limit.
#include "medialib/movie/MadCodec.h"
#include "medialib/movie/tests/MovieTestSupport.h"

#include "tools/MadStreamWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using movietest::Chunks;
using movietest::PoolAllocator;

std::string gMessages;
void Collect(const char *text)
{
    gMessages += text;
}

const int32_t kDuration = 2184533; // 33.333 ms x 65536

// A 16 x 16 frame of one grey level per macroblock block: six DC-only blocks.
std::vector<uint8_t> FlatFrame(const char *tag, int dc, int width = 16, int height = 16, int32_t duration = kDuration)
{
    MadBitWriter bits;
    for (int mb = 0; mb < (width / 16) * (height / 16); ++mb)
    {
        if (tag[3] != 'k')
            bits.Put(0, 2); // no block predicted
        for (int b = 0; b < 6; ++b)
        {
            bits.PutDc(dc);
            bits.PutEndOfBlock();
        }
    }
    return WriteMadFrameChunk(tag, duration, width, height, 8, bits);
}

class MadCodec : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZJGL::SetShapeAllocator(&Memory);
        AV::SetMovieMessageSink(Collect);
        gMessages.clear();
    }
    void TearDown() override
    {
        AV::SetMovieMessageSink(nullptr);
        ZJGL::SetShapeAllocator(nullptr);
        EXPECT_EQ(Memory.Live, 0);
        EXPECT_EQ(Hooks.Memory.Live, 0);
    }
    // A source over the chunks with a MAD codec whose first chunk is pending.
    AV::CodecSource *Open(int framesHeld = 2)
    {
        Source = AV::New<AV::CodecSource>(&Data, Chunks::Get, Chunks::Release, framesHeld);
        Codec = AV::New<AV::MAD_CODEC_INTERNAL>();
        Source->SetCodec(Codec);
        EXPECT_EQ(Codec->Open(Source), 2);
        return Source;
    }
    movietest::ScopedHooks Hooks; // frame records, codecs and sources
    PoolAllocator Memory;
    Chunks Data;
    AV::CodecSource *Source = nullptr;
    AV::MAD_CODEC_INTERNAL *Codec = nullptr;
};

TEST(MadCodes, MotionCodesAndByteOutput)
{
    struct Case
    {
        uint32_t Bits;
        int Length;
        int32_t Value;
    } cases[] = {{0x0, 1, 0}, {0x20, 6, 1}, {0x2F, 6, 16}, {0x30, 6, -16}, {0x3F, 6, -1}};
    for (const Case &c : cases)
    {
        MadBitWriter w;
        w.Put(c.Bits, c.Length);
        w.Put(0x5, 3); // what follows stays in place
        std::vector<uint8_t> bytes = w.Words();
        AV::MadBitReader r;
        r.Start(bytes.data(), bytes.data() + bytes.size());
        EXPECT_EQ(AV::MadReadMotion(&r), c.Value) << c.Bits;
        EXPECT_EQ(r.Read(3), 5u);
    }
    struct Out
    {
        int32_t Integer;
        int Byte;
    } outs[] = {{256, 0}, {255, 255}, {257, 0}, {127, 255}, {-128, 0}, {0, 128}, {-129, 0}, {-256, 0}, {100, 228}};
    for (const Out &o : outs)
        EXPECT_EQ(AV::MadOutputByte(o.Integer * 65536 + 0x8000), o.Byte) << o.Integer;
}

TEST(MadCodes, IntraBlocksReadTheirCodesAndStopSafely)
{
    int32_t dequant[64];
    AV::MadBuildDequant(4, dequant);
    int32_t values[64];

    // End of block first: every value is the DC.
    MadBitWriter dcOnly;
    dcOnly.PutDc(-20);
    dcOnly.PutEndOfBlock();
    dcOnly.Put(0x3, 2);
    std::vector<uint8_t> a = dcOnly.Words();
    AV::MadBitReader r;
    r.Start(a.data(), a.data() + a.size());
    EXPECT_FALSE(AV::MadReadIntraBlock(&r, dequant, values));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(values[i], -20 * 65536) << i;
    EXPECT_EQ(r.Read(2), 3u);

    // Table codes, a long code and an escape land at their scan positions with their signs.
    MadBitWriter ac;
    ac.PutDc(3);
    ac.PutRunLevel(0, 1);   // index 1
    ac.PutRunLevel(2, -3);  // index 4
    ac.PutRunLevel(1, 18);  // 16-bit code: index 6
    ac.PutRunLevel(5, 200); // escape: index 12
    ac.PutEndOfBlock();
    std::vector<uint8_t> b = ac.Words();
    r.Start(b.data(), b.data() + b.size());
    ASSERT_TRUE(AV::MadReadIntraBlock(&r, dequant, values));
    EXPECT_EQ(values[0], 3 * 65536);
    EXPECT_EQ(values[AV::kMadScan[1]], dequant[AV::kMadScan[1]]);
    EXPECT_EQ(values[AV::kMadScan[4]], -3 * dequant[AV::kMadScan[4]]);
    EXPECT_EQ(values[AV::kMadScan[6]], 18 * dequant[AV::kMadScan[6]]);
    EXPECT_EQ(values[AV::kMadScan[12]], 200 * dequant[AV::kMadScan[12]]);
    EXPECT_EQ(values[AV::kMadScan[2]], 0);

    // A run past coefficient 63 ends the block; a stream that runs out reads zeros and ends.
    MadBitWriter past;
    past.PutDc(1);
    past.PutRunLevel(62, 1); // index 63
    past.PutRunLevel(0, 1);  // index 64: ends
    std::vector<uint8_t> c = past.Words();
    r.Start(c.data(), c.data() + c.size());
    ASSERT_TRUE(AV::MadReadIntraBlock(&r, dequant, values));
    EXPECT_EQ(values[63], dequant[63]);
    r.Start(c.data(), c.data() + 1);
    EXPECT_FALSE(AV::MadReadIntraBlock(&r, dequant, values));
}

TEST(MadCodes, EveryRunLevelCodeDecodesToItself)
{
    int32_t dequant[64];
    for (int k = 0; k < 64; ++k)
        dequant[k] = 1;
    for (const AV::MadRunLevelCode &code : AV::kMadRunLevelCodes)
    {
        MadBitWriter w;
        w.PutDc(0);
        w.Put(code.Bits, code.Length);
        w.Put(1, 1); // negative
        w.PutEndOfBlock();
        std::vector<uint8_t> bytes = w.Words();
        AV::MadBitReader r;
        r.Start(bytes.data(), bytes.data() + bytes.size());
        int32_t values[64];
        ASSERT_TRUE(AV::MadReadIntraBlock(&r, dequant, values));
        EXPECT_EQ(values[AV::kMadScan[1 + code.Run]], -(int)code.Level) << int(code.Run) << "/" << int(code.Level);
    }
}

TEST(MadCodes, TransformKeepsADcBlockFlat)
{
    int32_t block[64] = {};
    block[0] = 40 * 65536;
    AV::MadInverseTransform(block);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(AV::MadOutputByte(block[i]), 168) << i;
}

TEST_F(MadCodec, FirstFrameGivesSizeRateAndCounter)
{
    Data.List = {FlatFrame("MADk", 50)};
    Open();
    AV::FRAME *f = Source->GetFrame(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Codec->GetFrameCount(), 1);
    EXPECT_NEAR(Codec->GetFrameRate(), 30.0f, 0.01f);
    EXPECT_EQ(f->CodecKind, AV::FRAME_KIND_MAD);
    EXPECT_EQ(f->Shape->Width, 16u);
    const uint8_t *y = f->Shape->Data();
    EXPECT_EQ(y[0], 178);
    EXPECT_EQ(y[255], 178);
    EXPECT_EQ(y[256], 178); // U plane
    Source->ReleaseFrame(f);
    EXPECT_EQ(Source->GetFrame(1), nullptr); // end of the stream
    EXPECT_EQ(Data.Released, 1);
    AV::Delete(Source);
}

TEST_F(MadCodec, UnusableFirstFramesMakeNoPictures)
{
    struct Case
    {
        int Width, Height;
        int32_t Duration;
    } cases[] = {{16, 16, 0}, {16, 16, -5}, {0, 16, kDuration}, {16, 0, kDuration}, {24, 16, kDuration},
                 {16, 40, kDuration}, {2064, 16, kDuration}};
    for (const Case &c : cases)
    {
        Data = Chunks();
        MadBitWriter none;
        Data.List = {WriteMadFrameChunk("MADk", c.Duration, c.Width, c.Height, 8, none), FlatFrame("MADk", 1)};
        Open();
        EXPECT_EQ(Source->GetFrame(0), nullptr) << c.Width << "x" << c.Height << " " << c.Duration;
        EXPECT_EQ(Source->GetFrame(1), nullptr);
        AV::Delete(Source);
    }
}

TEST_F(MadCodec, CatchingUpDropsOnlyUnreferencedFrames)
{
    Data.List = {FlatFrame("MADk", 10), FlatFrame("MADe", 20), FlatFrame("MADm", 30), FlatFrame("MADe", 40),
                 FlatFrame("MADm", 50), FlatFrame("MADm", 60), FlatFrame("MADk", 70)};
    Open();
    AV::FRAME *f = Source->GetFrame(0);
    ASSERT_NE(f, nullptr);
    Source->ReleaseFrame(f);
    // Counter 1; asking for 3 drops the "MADe" and decodes the "MADm".
    f = Source->GetFrame(Codec->GetFrameCount() + 2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Shape->Data()[0], 158);
    EXPECT_EQ(Codec->GetFrameCount(), 3);
    Source->ReleaseFrame(f);
    // Three or more behind: on to the next key frame.
    f = Source->GetFrame(Codec->GetFrameCount() + 4);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Shape->Data()[0], 198);
    EXPECT_EQ(Codec->GetFrameCount(), 7);
    Source->ReleaseFrame(f);
    AV::Delete(Source);
}

TEST_F(MadCodec, HoldingMoreFramesThanAllowedRunsOut)
{
    Data.List = {FlatFrame("MADk", 1), FlatFrame("MADm", 2), FlatFrame("MADm", 3), FlatFrame("MADm", 4),
                 FlatFrame("MADe", 5)};
    Open(2);
    AV::FRAME *held[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(held[i] = Source->GetFrame(i), nullptr) << i;
    EXPECT_EQ(Source->GetFrame(3), nullptr);
    EXPECT_NE(gMessages.find("MAD_CODEC_INTERNAL::CreateIorP() out of frames"), std::string::npos);
    Source->ReleaseFrame(held[0]);
    AV::FRAME *next = Source->GetFrame(4);
    ASSERT_NE(next, nullptr); // the "MADe" takes the frame given back
    EXPECT_EQ(next, held[0]);
    Source->ReleaseFrame(next);
    Source->ReleaseFrame(held[1]);
    Source->ReleaseFrame(held[2]);
    AV::Delete(Source);
}

TEST_F(MadCodec, PredictedBlocksMoveInsideTheReference)
{
    // Key frame 32 x 16: left macroblock grey 168 (DC 40), right 88 (DC -40).
    MadBitWriter key;
    for (int dc : {40, -40})
        for (int b = 0; b < 6; ++b)
            key.PutDc(dc), key.PutEndOfBlock();
    // Predicted: each macroblock copies from 16 pixels right with +2 (m = 1); the right one's
    // vector leaves the picture and is held at its edge.
    MadBitWriter moved;
    for (int mb = 0; mb < 2; ++mb)
    {
        moved.Put(1, 1);
        moved.PutMotion(16);
        moved.PutMotion(-16);
        for (int b = 0; b < 6; ++b)
            moved.PutMotion(1);
    }
    Data.List = {WriteMadFrameChunk("MADk", kDuration, 32, 16, 8, key), WriteMadFrameChunk("MADm", kDuration, 32, 16, 8, moved)};
    Open();
    AV::FRAME *first = Source->GetFrame(0);
    ASSERT_NE(first, nullptr);
    Source->ReleaseFrame(first);
    AV::FRAME *second = Source->GetFrame(1);
    ASSERT_NE(second, nullptr);
    const uint8_t *y = second->Shape->Data();
    EXPECT_EQ(y[0], 90);
    EXPECT_EQ(y[16 + 15 * 32], 90);
    EXPECT_EQ(y[32 * 16 + 0], 90); // U plane from the right half
    Source->ReleaseFrame(second);
    AV::Delete(Source);
}

} // namespace
