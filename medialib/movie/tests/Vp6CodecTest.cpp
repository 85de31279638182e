// The wrapped format over a fake video decoder: the stream header, its
// refusals, frames pointing at the decoder's bordered picture, and catching up.
#include "medialib/movie/Vp6Codec.h"
#include "medialib/movie/tests/MovieTestSupport.h"

#include "platform/VideoDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

using movietest::Chunks;
using movietest::PoolAllocator;

// The fake decoder fills its bordered picture with the payload's first byte and counts decodes.
struct FakeDecoder
{
    movietest::PoolPicture Picture;
    int Decodes = 0;
    // Holds option * 100 + value from the latest option call; -1 means none was made.
    int Option = -1;
};
FakeDecoder *gFake = nullptr;
const VideoDecoderOps kFakeOps = {
    [](int32_t w, int32_t h) -> void * {
        // The picture has 96 extra pixels in each direction and 3/2 bytes per pixel, so a 32x16
        // movie gets 128 * 112 * 3 / 2 = 21504 bytes, the DataSize the first test expects.
        gFake->Picture.Assign((size_t)(w + 96) * (h + 96) * 3 / 2, 0);
        return gFake;
    },
    [](void *, int32_t option, int32_t value) { gFake->Option = option * 100 + value; },
    [](void *, const uint8_t *data, int32_t size) {
        if (size < 1)
            return false;
        ++gFake->Decodes;
        // Filling the whole picture lets a test tell from one byte which chunk was decoded last.
        std::memset(gFake->Picture.data(), data[0], gFake->Picture.size());
        return true;
    },
    [](void *) { return gFake->Picture.data(); },
    [](void *) {},
};

// The stored size counts the eight bytes of tag and size as well, so a one-byte payload gives 9.
std::vector<uint8_t> Chunk(const char tag[4], std::vector<uint8_t> payload)
{
    std::vector<uint8_t> c(8, 0);
    std::memcpy(c.data(), tag, 4);
    uint32_t size = (uint32_t)(8 + payload.size());
    std::memcpy(c.data() + 4, &size, 4);
    c.insert(c.end(), payload.begin(), payload.end());
    return c;
}

// Width and height are stored low byte first at payload offsets 4 and 6, the rate at 16 and the
// scale at 20. Rate over scale gives frames per second: 30000 / 1001 is about 29.97.
std::vector<uint8_t> Header(int width, int height, uint32_t rate, uint16_t scale)
{
    std::vector<uint8_t> p(24, 0);
    p[4] = (uint8_t)width, p[5] = (uint8_t)(width >> 8), p[6] = (uint8_t)height, p[7] = (uint8_t)(height >> 8);
    std::memcpy(p.data() + 16, &rate, 4);
    std::memcpy(p.data() + 20, &scale, 2);
    return Chunk("MVhd", p);
}

class Vp6Codec : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The decoder operations capture nothing and reach the fake through gFake, so it must be
        // set before a codec can call them.
        gFake = &Fake;
        SetVideoDecoder(&kFakeOps);
        ZJGL::SetShapeAllocator(&Memory);
    }
    void TearDown() override
    {
        // The source goes first, while the decoder and the shape allocator are still installed.
        // The codec is not deleted separately: the live count of zero below expects it to go with
        // its source.
        AV::Delete(Source);
        SetVideoDecoder(nullptr);
        ZJGL::SetShapeAllocator(nullptr);
        EXPECT_EQ(Memory.Live, 0);
        EXPECT_EQ(Hooks.Memory.Live, 0);
        gFake = nullptr;
    }
    void Open()
    {
        Source = AV::New<AV::CodecSource>(&Data, Chunks::Get, Chunks::Release, 2);
        Codec = AV::New<AV::VP6_CODEC_INTERNAL>();
        Source->SetCodec(Codec);
        Codec->Open(Source);
    }
    FakeDecoder Fake;
    movietest::ScopedHooks Hooks; // frame records, codecs and sources
    PoolAllocator Memory;
    Chunks Data;
    AV::CodecSource *Source = nullptr;
    AV::VP6_CODEC_INTERNAL *Codec = nullptr;
};

TEST_F(Vp6Codec, HeaderThenFramesOnTheDecodersPicture)
{
    Data.List = {Header(32, 16, 30000, 1001), Chunk("MV0K", {7}), Chunk("MV0F", {9})};
    Open();
    AV::FRAME *f = Source->GetFrame(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Codec->GetFrameCount(), 2);
    EXPECT_NEAR(Codec->GetFrameRate(), 29.97f, 0.01f);
    EXPECT_EQ(Fake.Option, 0);
    EXPECT_EQ(f->CodecKind, AV::FRAME_KIND_VP6);
    EXPECT_EQ(f->Shape->Data(), Fake.Picture.data());
    EXPECT_EQ(f->Shape->DataSize, (uint32_t)(128 * 112 * 3 / 2));
    EXPECT_EQ(f->Shape->Width, 32u);
    EXPECT_EQ(f->Shape->Data()[0], 7);
    // The shape points into the decoder's own picture, which the next decode overwrites, so pixels
    // are checked before another frame is requested.
    Source->ReleaseFrame(f);
    f = Source->GetFrame(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Shape->Data()[0], 9);
    Source->ReleaseFrame(f);
    EXPECT_EQ(Source->GetFrame(2), nullptr);
}

TEST_F(Vp6Codec, HeadersThatMakeNoMovie)
{
    // In turn: a scale of zero, a width of zero, a picture chunk where the header belongs, and a
    // header payload of only three bytes.
    std::vector<std::vector<uint8_t>> firsts = {Header(32, 16, 30, 0), Header(0, 16, 30, 1), Chunk("MV0K", {1}),
                                                Chunk("MVhd", {1, 2, 3})};
    for (auto &first : firsts)
    {
        // The old source was given the address of Data, so it is deleted before Data is replaced.
        AV::Delete(Source);
        Data = Chunks();
        Data.List = {first, Chunk("MV0K", {1}), Chunk("MV0K", {2})};
        Open();
        EXPECT_EQ(Source->GetFrame(0), nullptr);
        EXPECT_EQ(Source->GetFrame(1), nullptr);
    }
    AV::Delete(Source);
    Source = nullptr;
    SetVideoDecoder(nullptr); // no decoder installed: no pictures either
    Data = Chunks();
    Data.List = {Header(32, 16, 30, 1), Chunk("MV0K", {1})};
    Open();
    EXPECT_EQ(Source->GetFrame(0), nullptr);
}

TEST_F(Vp6Codec, CatchingUpSkipsToAKeyFrameOrDecodesOneExtra)
{
    Data.List = {Header(16, 16, 30, 1), Chunk("MV0K", {1})};
    // These payloads run from 10 to 34; the only key frame among them is i = 22, with payload 32.
    for (int i = 0; i < 25; ++i)
        Data.List.push_back(Chunk(i == 22 ? "MV0K" : "MV0F", {(uint8_t)(10 + i)}));
    Open();
    AV::FRAME *f = Source->GetFrame(0);
    ASSERT_NE(f, nullptr);
    Source->ReleaseFrame(f);
    // A little behind: one frame decoded without output, the next shown.
    f = Source->GetFrame(Codec->GetFrameCount() + 2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Shape->Data()[0], 11);
    // Payloads 1, 10 and 11 were decoded, but 10 was never handed out.
    EXPECT_EQ(Fake.Decodes, 3);
    Source->ReleaseFrame(f);
    // 20 ahead: straight to the next key frame.
    f = Source->GetFrame(Codec->GetFrameCount() + 20);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Shape->Data()[0], 32);
    // Just one more decode: payloads 12 to 31 were passed over without reaching the decoder.
    EXPECT_EQ(Fake.Decodes, 4);
    Source->ReleaseFrame(f);
}

} // namespace
