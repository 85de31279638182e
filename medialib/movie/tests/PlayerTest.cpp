// The movie player over memory movies: opening with and without hooks, playing
// to the end with the frames given back, the codec chosen by the first video
// chunk, sound chunks kept from the sound when it is off, the clock's rate,
// pause and resume, the sound's correction of the clock and the frame timing.
#include "medialib/movie/Player.h"
#include "medialib/movie/tests/FakeVideoDecoder.h"
#include "medialib/movie/tests/MovieTestSupport.h"

#include "medialib/movie/MadCodec.h"
#include "medialib/movie/MovieMemory.h"
#include "medialib/sound/SoundOutput.h"
#include "medialib/sound/streams/StreamChannels.h"
#include "medialib/sound/tests/voices/SoundBankFixture.h"
#include "platform/VideoDecoder.h"
#include "tools/MadEncoder.h"
#include "tools/MovieFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

using movietest::PoolAllocator;
using movietest::ScopedHooks;

// The chunk's duration is in milliseconds scaled by 65536: 1000 / 30 x 65536 = 2184533.3, cut to a
// whole number.
constexpr int32_t kDuration = 2184533; // 30 frames a second
constexpr int kBuffer = 256 * 1024;

// A 32 x 32 movie of frames flat pictures (frame n has luma 20 + 10 n), with a tone when asked.
std::vector<uint8_t> SmallMovie(int frames, bool sound = false, bool endEarly = false)
{
    MadEncoder encoder(32, 32, kDuration, 4);
    MovieFileWriter writer(30.0);
    // 22050 samples a second over 30 frames a second is 735 samples a frame, so the tone lasts
    // exactly as long as the picture; 15 frames give 11025 samples, half a second.
    if (sound)
        writer.SetSound(Sine(frames * 735, 440.0, 22050, 6000.0), 22050);
    for (int n = 0; n < frames; ++n)
    {
        YuvPicture p = YuvPicture::Make(32, 32);
        // memset keeps the low byte only: frame 23 has luma 250, and frame 24's 260 wraps to 4.
        // Tests that compare luma must therefore stay below 24 frames.
        std::memset(p.Y(), 20 + 10 * n, 32 * 32);
        writer.AddFrame(encoder.Encode(p, n == 0 ? 'k' : 'm'));
        // The end chunk follows frames 0, 1 and 2, and the remaining frames are still written
        // behind it, so a reader that ran past the end would show more than three pictures.
        if (endEarly && n == 2)
            writer.AddFrame(MovieEndChunk());
    }
    return writer.Finish();
}

// Shows frames as the front end does: each time one is due, the shown one goes back and the due
// one is asked for; the luma of each frame shown, until the video ends or steps run out.
std::vector<int> PlayOut(AV::Player &player, AV::FRAME *first, int steps = 600)
{
    std::vector<int> shown;
    AV::FRAME *current = first;
    // Start may have returned null; the list is then empty and the loop below does not run.
    if (current)
        shown.push_back(current->Shape->Data()[0]);
    for (int i = 0; i < steps && current; ++i)
    {
        // A step is half a frame of the 30 a second movie, so a due frame is noticed within about
        // 17 ms. The default 600 steps cover 10 seconds.
        AV::AdvanceTimer(1.0f / 60.0f);
        if (!player.IsFrameDue())
            continue;
        // The shown frame goes back before the next is asked for, so no more than one is held here
        // and the decoder's limit on held frames is not reached.
        player.ReleaseFrame(current);
        current = player.SetTime(player.FramePosition());
        if (current)
            shown.push_back(current->Shape->Data()[0]);
    }
    // The steps can run out with a picture still shown; it has to go back as well.
    if (current)
        player.ReleaseFrame(current);
    return shown;
}

// A player with hooks, shapes and a timer but no sound library. Players are locals of the test
// bodies, so they are gone before TearDown compares the live counts with zero.
class MoviePlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZJGL::SetShapeAllocator(&Shapes);
        // The timer starts away from zero so that clock checks, such as 100 ms after a 0.1 s
        // advance, also prove that the clock counts from the player's start and not from the
        // timer's zero.
        AV::ResetTimer(5000);
    }
    void TearDown() override
    {
        ZJGL::SetShapeAllocator(nullptr);
        EXPECT_EQ(Shapes.Live, 0);
        EXPECT_EQ(Hooks.Memory.Live, 0) << "everything the player took goes back";
    }
    // A single-block memory movie (size 0: measured).
    static AV::Player Make(const std::vector<uint8_t> &movie, int32_t size, int32_t audioOff = 0)
    {
        // The null audio block and zero audio buffer make the video block carry both kinds of
        // chunk. The player gets a pointer to the vector's bytes, so callers keep the vector in a
        // local declared before the player.
        return AV::Player(movie.data(), size, kBuffer, nullptr, 0, 0, audioOff);
    }
    ScopedHooks Hooks;
    PoolAllocator Shapes;
};

TEST_F(MoviePlayer, MissingHooksLeaveThePlayerUnopened)
{
    const std::vector<uint8_t> movie = SmallMovie(2);
    // The fixture's Hooks member has already installed the hooks, so they must be taken away
    // before the player is constructed.
    movietest::HookMemory::Remove();
    AV::Player none = Make(movie, (int32_t)movie.size());
    EXPECT_FALSE(none.IsOpen());
    // Start, IsFrameDue and Close must all be harmless on a player that never opened.
    EXPECT_EQ(none.Start(2, 0), nullptr);
    EXPECT_FALSE(none.IsFrameDue());
    none.Close();
    // The same HookMemory is installed again, so its counts carry on. While the hooks were away no
    // name was recorded, which is why the counts below belong to the second player alone.
    Hooks.Memory.Install();
    AV::Player player = Make(movie, (int32_t)movie.size());
    EXPECT_TRUE(player.IsOpen());
    EXPECT_EQ(Hooks.Memory.Count("AV::VideoStreamBuffer"), 1);
    EXPECT_EQ(Hooks.Memory.Count("AV::AudioStreamBuffer"), 0) << "one block carries both";
    player.Close();
}

TEST_F(MoviePlayer, PlaysToTheEndInOrderWithTheFramesGivenBack)
{
    const std::vector<uint8_t> movie = SmallMovie(8);
    AV::Player player = Make(movie, (int32_t)movie.size());
    AV::FRAME *first = player.Start(2, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(player.FramesDecoded(), 1);
    EXPECT_TRUE(player.IsAudioFinished()) << "no sound: finished at once";
    const std::vector<int> shown = PlayOut(player, first);
    ASSERT_EQ(shown.size(), 8u);
    // The codec is lossy, so a level may come back one off; frames lie 10 levels apart, so the
    // tolerance cannot take one frame for its neighbour.
    for (int n = 0; n < 8; ++n)
        EXPECT_NEAR(shown[(size_t)n], 20 + 10 * n, 1) << n;
    // About 8 frames at 30 a second went by.
    EXPECT_NEAR(player.GetClockMs(), 8 * 1000 / 30, 40);
    // Asking for a later time after the end must still give null.
    EXPECT_EQ(player.SetTime(20.0f), nullptr);
    player.Close();
}

TEST_F(MoviePlayer, AZeroSizeBlockEndsAtTheFirstChunkOfTagZero)
{
    const std::vector<uint8_t> movie = SmallMovie(6, false, true);
    AV::Player player = Make(movie, 0);
    AV::FRAME *first = player.Start(2, 0);
    // Six frames were written but the end chunk sits after the third, so three pictures are shown.
    EXPECT_EQ(PlayOut(player, first).size(), 3u);
    player.Close();
}

TEST_F(MoviePlayer, StartOffsetMovesTheFramePosition)
{
    const std::vector<uint8_t> movie = SmallMovie(40);
    AV::Player player = Make(movie, (int32_t)movie.size());
    // A start 1000 ms in is frame position 30 while only the first picture has been decoded, so
    // another is due at once. That picture is not given back here; TearDown checks that Close
    // returns its memory.
    ASSERT_NE(player.Start(2, 1000), nullptr);
    EXPECT_TRUE(player.IsFrameDue());
    EXPECT_NEAR(player.FramePosition(), 30.0f, 0.1f);
    player.Close();
}

TEST_F(MoviePlayer, TheFirstVideoChunkChoosesTheCodec)
{
    SetVideoDecoder(&movietest::kFakeVideoDecoder);
    auto movie = [](bool header) {
        MovieFileWriter writer(30.0);
        if (header)
            writer.AddHeader(WrappedHeaderChunk(32, 16, 30, 1));
        for (int n = 0; n < 4; ++n)
            writer.AddFrame(WrappedFrameChunk(n == 0, {(uint8_t)(40 + n)}));
        return writer.Finish();
    };
    // A frame chunk before any header: no codec, no picture on any request.
    const std::vector<uint8_t> headless = movie(false);
    AV::Player none = Make(headless, (int32_t)headless.size());
    EXPECT_EQ(none.Start(2, 0), nullptr);
    for (float at : {1.0f, 2.0f, 5.0f})
        EXPECT_EQ(none.SetTime(at), nullptr);
    EXPECT_EQ(none.Source()->Codec(), nullptr);
    none.Close();
    // With its header the same frames play; the header counts as a chunk.
    const std::vector<uint8_t> wrapped = movie(true);
    AV::Player player = Make(wrapped, (int32_t)wrapped.size());
    AV::FRAME *first = player.Start(2, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->CodecKind, AV::FRAME_KIND_VP6);
    EXPECT_EQ(player.FramesDecoded(), 2);
    EXPECT_EQ(movietest::FakePicture()[0], 40);
    player.ReleaseFrame(first);
    player.Close();
    // The fake decoder is taken out only after both players are closed, and must be, or later
    // tests would find it still set.
    SetVideoDecoder(nullptr);
}

TEST_F(MoviePlayer, WithoutTheSoundLibraryTheSoundIsOff)
{
    const std::vector<uint8_t> movie = SmallMovie(3, true);
    // The caller leaves the sound on, so it is the sound library not being started that makes the
    // player turn it off.
    AV::Player player = Make(movie, (int32_t)movie.size(), 0);
    EXPECT_TRUE(player.AudioOff());
    EXPECT_EQ(StreamReaderChannelBytes(player.AudioReader()), 0) << "filter 2 drops the sound chunks";
    ASSERT_NE(player.Start(2, 0), nullptr);
    EXPECT_FALSE(player.AudioSyncOn());
    EXPECT_TRUE(player.IsAudioFinished());
    EXPECT_EQ(player.SetVolume(100), 0);
    player.ReleaseFrame(player.CurrentFrame());
    player.Close();
}

TEST_F(MoviePlayer, PauseStandsTheClockUntilResumeAndRatesAreClamped)
{
    const std::vector<uint8_t> movie = SmallMovie(30);
    AV::Player player = Make(movie, (int32_t)movie.size());
    AV::FRAME *current = player.Start(2, 0);
    ASSERT_NE(current, nullptr);
    AV::AdvanceTimer(0.1f);
    EXPECT_EQ(player.GetClockMs(), 100);
    // 100 ms is about frame position 3. Frames are taken until the count catches up; otherwise one
    // would already be due and the checks during the pause would fail.
    while (player.IsFrameDue())
    {
        player.ReleaseFrame(current);
        current = player.SetTime(player.FramePosition());
        ASSERT_NE(current, nullptr);
    }
    player.Pause();
    EXPECT_EQ(player.ClockRate(), 0u);
    for (int i = 0; i < 30; ++i)
    {
        AV::AdvanceTimer(0.1f);
        EXPECT_FALSE(player.IsFrameDue());
    }
    EXPECT_EQ(player.GetClockMs(), 100);
    // The three seconds spent paused must not be made up: 50 ms later the clock reads 100 + 50 =
    // 150, which is frame position 4.5.
    player.Resume();
    AV::AdvanceTimer(0.05f);
    EXPECT_EQ(player.GetClockMs(), 150);
    EXPECT_TRUE(player.IsFrameDue());

    // A rate of 4096 is normal speed: 0.1 s gives 100 ms. 2048 gives 50 ms, and 0x4000 gives 400
    // ms and is the ceiling to which 100000 is cut.
    struct Case
    {
        uint32_t Rate, Expected;
        int32_t AfterTenthMs;
    } cases[] = {{100000, 0x4000, 400}, {0x4000, 0x4000, 400}, {2048, 2048, 50}, {4096, 4096, 100}};
    for (const Case &c : cases)
    {
        // Read before the rate changes, so a jump of the clock caused by SetRate itself would show
        // in the difference.
        const int32_t before = player.GetClockMs();
        EXPECT_EQ(player.SetRate(c.Rate), 0);
        EXPECT_EQ(player.ClockRate(), c.Expected);
        AV::AdvanceTimer(0.1f);
        EXPECT_EQ(player.GetClockMs() - before, c.AfterTenthMs) << c.Rate;
    }
    player.ReleaseFrame(current);
    player.Close();
}

TEST(MovieAudioSync, DriftIsFilteredAndCorrectedByAnEighthBeyond264)
{
    // With the base at 1000, time 1500 is a clock of 500. Sound 265 ahead is over the limit: 265 /
    // 8 = 33, the base moves back to 967, the result is 533 and the drift is cleared. At 264
    // nothing moves and the drift is kept.
    struct Case
    {
        int32_t AudioAhead;
        uint32_t Base;
        int32_t Drift, Result;
    } cases[] = {{264, 1000, 264, 500}, {265, 1000 - 33, 0, 533}, {-265, 1000 + 33, 0, 467}, {-264, 1000, -264, 500}};
    for (const Case &c : cases)
    {
        AV::AudioSync sync;
        sync.ClockBase = 1000;
        EXPECT_EQ(sync.Apply(1500, 500 + c.AudioAhead), c.Result) << c.AudioAhead;
        EXPECT_EQ(sync.ClockBase, c.Base);
        EXPECT_EQ(sync.Drift, c.Drift);
    }
    // The filter keeps seven eighths of the drift each time: 200, then 175 + 100.
    AV::AudioSync sync;
    sync.Apply(100, 300);
    EXPECT_EQ(sync.Drift, 200);
    EXPECT_EQ(sync.Apply(200, 300), 200) << "the sound did not move on";
    EXPECT_EQ(sync.Drift, 200);
    EXPECT_EQ(sync.Apply(200, 250), 200) << "the sound moved back";
    EXPECT_EQ(sync.Drift, 200);
    // The step back to 250 was not remembered, so sound counts as moving again only past 300.
    EXPECT_EQ(sync.LastAudioTime, 300);
    EXPECT_EQ(sync.Apply(300, 400), 300 + 34) << "275 is over 264: corrected by 275 / 8";
    EXPECT_EQ(sync.Drift, 0);
}

TEST(MovieFrameTiming, AFrameIsDueOncePastTheFramesDecoded)
{
    // The comparison is strict: with ten frames decoded, position 10.0 still waits and 10.01 is
    // due. A count of -1 becomes 4294967295, which a position of one million does not pass.
    struct Case
    {
        float Position;
        int32_t Decoded;
        bool Due;
    } cases[] = {{10.0f, 10, false}, {10.01f, 10, true}, {9.99f, 10, false}, {0.5f, 0, true},
                 {1e6f, -1, false}}; // the count compares as unsigned
    for (const Case &c : cases)
        EXPECT_EQ(AV::Player::IsDue(c.Position, c.Decoded), c.Due) << c.Position << " " << c.Decoded;
}

// With the sound library started on the headless device.
class MoviePlayerWithSound : public SoundBankTest
{
protected:
    void SetUp() override
    {
        SoundBankTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without the device.
        ASSERT_EQ(StartMono(), SND_OK);
        ZJGL::SetShapeAllocator(&Shapes);
        AV::ResetTimer(0);
    }
    void TearDown() override
    {
        ZJGL::SetShapeAllocator(nullptr);
        EXPECT_EQ(Hooks.Memory.Live, 0);
        SoundBankTest::TearDown();
    }
    ScopedHooks Hooks;
    PoolAllocator Shapes;
};

TEST_F(MoviePlayerWithSound, TheCallersAudioOffDropsTheSoundChunks)
{
    const std::vector<uint8_t> movie = SmallMovie(3, true);
    AV::Player on(movie.data(), (int32_t)movie.size(), kBuffer, nullptr, 0, 0, 0);
    EXPECT_FALSE(on.AudioOff());
    EXPECT_GT(StreamReaderChannelBytes(on.AudioReader()), 0) << "the sound chunks reach channel 2";
    on.Close();
    AV::Player off(movie.data(), (int32_t)movie.size(), kBuffer, nullptr, 0, 0, 1);
    EXPECT_TRUE(off.AudioOff());
    EXPECT_EQ(StreamReaderChannelBytes(off.AudioReader()), 0);
    ASSERT_NE(off.Start(2, 0), nullptr);
    EXPECT_EQ(off.AudioChannel(), -1);
    EXPECT_TRUE(off.IsAudioFinished());
    // The count spans both players: the first was opened with sound but never started, the second
    // was started without it, and neither asked for this buffer.
    EXPECT_EQ(Hooks.Memory.Count("AV::audiobuff"), 0);
    off.ReleaseFrame(off.CurrentFrame());
    off.Close();
}

TEST_F(MoviePlayerWithSound, SoundFromItsOwnBlockPlaysBesideThePicture)
{
    // The picture and the sound in two blocks, each through its own reader.
    const std::vector<uint8_t> video = SmallMovie(15);
    // No frame is added to this writer, so the block holds sound without pictures.
    MovieFileWriter sound(30.0);
    sound.SetSound(Sine(15 * 735, 440.0, 22050, 6000.0), 22050);
    const std::vector<uint8_t> audio = sound.Finish();
    AV::Player player(video.data(), (int32_t)video.size(), kBuffer, audio.data(), (int32_t)audio.size(), kBuffer, 0);
    ASSERT_TRUE(player.IsOpen());
    EXPECT_NE(player.AudioReader(), player.VideoReader());
    EXPECT_EQ(Hooks.Memory.Count("AV::AudioStreamBuffer"), 1);
    AV::FRAME *frame = player.Start(2, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(player.AudioSyncOn());
    EXPECT_EQ(Hooks.Memory.Count("AV::audiobuff"), 1);
    int frames = 1, steps = 0, heardMs = 0;
    for (; steps < 120 && !(frame == nullptr && player.IsAudioFinished()); ++steps)
    {
        // Sound device and movie timer advance by the same step, and before the frame check, so
        // both have reached the same moment when a frame is judged due.
        SndAdvanceTime(1.0f / 30.0f);
        SndService();
        AV::AdvanceTimer(1.0f / 30.0f);
        SndStreamChannelState channel{};
        SndStreamBufferState buffer{};
        // The status calls can fail once the sound is over; keeping the largest value preserves
        // how far it played.
        if (SndStreamStatus(player.AudioChannel(), &channel) >= 0 &&
            SndStreamBufferStatus(channel.PlayingId, &buffer) >= 0)
            heardMs = std::max(heardMs, (int)buffer.ElapsedMs);
        if (frame && player.IsFrameDue())
        {
            player.ReleaseFrame(frame);
            frame = player.SetTime(player.FramePosition());
            frames += frame != nullptr;
        }
    }
    EXPECT_EQ(frame, nullptr);
    EXPECT_TRUE(player.IsAudioFinished());
    // A request may pass over frames when the clock is ahead, so two of the 15 may be missing.
    EXPECT_GE(frames, 13);
    EXPECT_GE(heardMs, 450) << "the sound played";
    EXPECT_LT(steps, 40) << "the half-second sound ends soon after the picture";
    player.Close();
}

} // namespace
