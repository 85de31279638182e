// The demo movie through the encoder, the file writer and the player: every
// picture decodes to what the encoder kept and close to its source, and on the
// headless sound device the picture and the sound keep together to the end.
#include "medialib/movie/Player.h"
#include "medialib/movie/tests/MovieTestSupport.h"

#include "medialib/movie/MovieMemory.h"
#include "medialib/sound/SoundOutput.h"
#include "medialib/sound/streams/StreamChannels.h"
#include "medialib/sound/tests/voices/SoundBankFixture.h"
#include "tools/DemoMovie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

struct DemoMovie
{
    std::vector<uint8_t> File;
    std::vector<YuvPicture> Shown;
};

const DemoMovie &Demo()
{
    static DemoMovie movie = [] {
        DemoMovie m;
        m.File = BuildDemoMovie(DEMO_MOVIE_FRAMES, true, &m.Shown);
        return m;
    }();
    return movie;
}

YuvPicture PictureOf(const AV::FRAME *frame)
{
    YuvPicture p = YuvPicture::Make(DEMO_MOVIE_WIDTH, DEMO_MOVIE_HEIGHT);
    std::memcpy(p.Planes.data(), frame->Shape->Data(), p.Planes.size());
    return p;
}

class MovieRoundTrip : public SoundBankTest
{
protected:
    void SetUp() override
    {
        ArenaSize = 1024 * 1024;
        SoundTest::SetUp();
        ZJGL::SetShapeAllocator(&Shapes);
        AV::ResetTimer(0);
    }
    void TearDown() override
    {
        ZJGL::SetShapeAllocator(nullptr);
        EXPECT_EQ(Shapes.Live, 0);
        EXPECT_EQ(Hooks.Memory.Live, 0);
        SoundBankTest::TearDown();
    }
    movietest::ScopedHooks Hooks;
    movietest::PoolAllocator Shapes;
};

TEST_F(MovieRoundTrip, EveryFrameDecodesAsEncodedAndCloseToItsSource)
{
    const DemoMovie &demo = Demo();
    ASSERT_EQ(demo.Shown.size(), (size_t)DEMO_MOVIE_FRAMES);
    AV::Player player(demo.File.data(), (int32_t)demo.File.size(), 2 * 1024 * 1024, nullptr, 0, 0, 0);
    AV::FRAME *frame = player.Start(2, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_NEAR(player.Source()->GetFrameRate(), 30.0f, 0.01f);
    double worst = 1000.0;
    int frames = 0;
    for (int n = 0; frame; ++n)
    {
        const YuvPicture shown = PictureOf(frame);
        EXPECT_EQ(shown.Planes, demo.Shown[(size_t)n].Planes) << "frame " << n << " as the encoder kept it";
        worst = std::min(worst, PictureSnr(DemoMoviePicture(n), shown));
        ++frames;
        player.ReleaseFrame(frame);
        frame = player.SetTime((float)(n + 1));
    }
    EXPECT_EQ(frames, DEMO_MOVIE_FRAMES);
    EXPECT_GE(worst, 30.0) << "dB against the source pictures";
    player.Close();
}

TEST_F(MovieRoundTrip, PictureAndSoundKeepTogetherToTheEnd)
{
    ASSERT_EQ(StartMono(), SND_OK);
    const DemoMovie &demo = Demo();
    // As the front end opens it: one block, a 1 MiB video buffer, sound on.
    AV::Player player(demo.File.data(), (int32_t)demo.File.size(), 0x100000, nullptr, 0, 204800, 0);
    AV::FRAME *frame = player.Start(2, 0);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(player.AudioSyncOn());
    // The sound is first heard after the device's output delay, so the clock starts ahead of it;
    // the sound's correction takes that up within the first half second.
    const int settledStep = 15;
    int shownFrame = 0, checks = 0, worstGap = 0, worstStartGap = 0;
    bool videoEnded = false;
    for (int step = 0; step < 30 * 10 && !(videoEnded && player.IsAudioFinished()); ++step)
    {
        SndAdvanceTime(1.0f / 30.0f);
        SndService();
        AV::AdvanceTimer(1.0f / 30.0f);
        if (!videoEnded && player.IsFrameDue())
        {
            player.ReleaseFrame(frame);
            frame = player.SetTime(player.FramePosition());
            if (!frame)
                videoEnded = true;
            else
                shownFrame = player.FramesDecoded() - 1;
        }
        // What is heard now against the picture shown.
        SndStreamChannelState channel{};
        SndStreamBufferState buffer{};
        if (!videoEnded && SndStreamStatus(player.AudioChannel(), &channel) >= 0 &&
            SndStreamBufferStatus(channel.PlayingId, &buffer) >= 0 && buffer.State == 2)
        {
            const int heard = buffer.ElapsedMs - SndGetOutputDelay();
            const int pictureMs = shownFrame * 1000 / 30;
            // The picture is shown for a frame's time: compare with the middle of it.
            const int gap = std::abs(heard - (pictureMs + 17));
            int &worst = step < settledStep ? worstStartGap : worstGap;
            worst = std::max(worst, gap);
            ++checks;
        }
    }
    EXPECT_TRUE(videoEnded);
    EXPECT_TRUE(player.IsAudioFinished());
    EXPECT_GE(shownFrame, DEMO_MOVIE_FRAMES - 2);
    EXPECT_GT(checks, DEMO_MOVIE_FRAMES / 2);
    EXPECT_LE(worstGap, 40) << "ms between picture and sound";
    EXPECT_LE(worstStartGap, 120) << "ms at the start";
    if (frame)
        player.ReleaseFrame(frame);
    player.Close();
}

} // namespace
