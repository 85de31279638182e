// The music heard: the demo's interactive music, streamed from its bank
// through the sound library's mix, holds the demo loop's four notes.
#include "audio/tests/music/MusicTestSetup.h"
#include "medialib/sound/mix/MixFrame.h"
#include "medialib/sound/streams/SampleQueue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace musictest;

namespace
{

// The magnitude of one frequency in the samples (Goertzel).
double Magnitude(const std::vector<float> &samples, double frequency, int rate)
{
    const double w = 2.0 * M_PI * frequency / rate, c = 2.0 * std::cos(w);
    double a = 0.0, b = 0.0;
    for (float x : samples)
    {
        const double next = x + c * a - b;
        b = a;
        a = next;
    }
    return std::sqrt(std::max(a * a + b * b - c * a * b, 0.0)) / (double)samples.size();
}

class MusicSoundTest : public MusicFixture
{
  public:
    // One 10 ms step of the music and the library's mix of it; the mixed frames (stereo) in *out.
    void MixStep(int rate, std::vector<int16_t> *out)
    {
        const int framesPerStep = rate / 100;
        Frame(10.0f);
        SndService();
        out->assign((size_t)framesPerStep * 2, 0);
        SndLock();
        SndMixRender(out->data(), (uint32_t)framesPerStep, 2);
        SndUnlock();
        SndDeliverQueueEvents();
    }
};

TEST_F(MusicSoundTest, TheMixHoldsTheDemoLoopsNotes)
{
    SndParams params{};
    ASSERT_GE(SndGetParams(&params), 0);
    const int rate = params.Settable.OutputRate;
    ASSERT_GT(rate, 0);
    Profile({{0, 2}, {1, 2}, {2, 2}}, 0);  // the front end's interactive music
    C->SetState(MUSIC_STATE_START);
    std::vector<float> heard;
    const int framesPerStep = rate / 100;
    std::vector<int16_t> out;
    for (int step = 0; step < 400; step++)  // 4 s in 10 ms steps
    {
        MixStep(rate, &out);
        if (step < 100) continue;  // the stream's start
        for (int f = 0; f < framesPerStep; f++) heard.push_back(0.5f * (out[2 * f] + out[2 * f + 1]));
    }
    double energy = 0.0;
    for (float x : heard) energy += (double)x * x;
    ASSERT_GT(std::sqrt(energy / (double)heard.size()), 300.0) << "the music is not heard";
    double off = 0.0;
    for (double f : {200.0, 245.0, 300.0, 360.0, 400.0, 480.0}) off = std::max(off, Magnitude(heard, f, rate));
    for (float note : kDemoMusicNotes)
        EXPECT_GT(Magnitude(heard, note, rate), 4.0 * off) << note << " Hz";
}

// A licensed track streams whole from its bank: heard through the mix from its start to the next
// track's, no 10 ms of it peaks at twice the track's usual peak (the demo loop is steady; a stream
// read wrongly bursts to full scale), and the next track starts only once it has played to its
// end (the library leaves the track's node while its last seconds still sound). The track is the
// demo's length, and then many times the player stream's ring long, so the ring wraps again and
// again.
struct TrackLength
{
    int Repeats;  // of the 2 s demo loop
};

class LicensedTrackTest : public MusicSoundTest, public ::testing::WithParamInterface<TrackLength>
{
  public:
    void SetUp() override
    {
        TrackRepeats = GetParam().Repeats;
        MusicSoundTest::SetUp();
    }
};

TEST_P(LicensedTrackTest, ALicensedTrackStreamsCleanToItsEnd)
{
    SndParams params{};
    ASSERT_GE(SndGetParams(&params), 0);
    const int rate = params.Settable.OutputRate;
    ASSERT_GT(rate, 0);
    Profile({{0, 1}, {1, 4}, {2, 4}}, 0);
    static int sShows;
    sShows = 0;
    const auto savedBanner = gMusicFrontEndLinks.ShowNowPlaying;
    gMusicFrontEndLinks.ShowNowPlaying = [](const char *, const char *, const char *) { sShows++; };
    M->StopMusic(0);
    std::vector<int16_t> out;
    int loudest = 0, loudestStep = -1, step = 0, firstShown = -1;
    std::vector<int> peaks;
    const int trackSteps = GetParam().Repeats * 4 * DEMO_MUSIC_NOTE_MS / 10;
    for (; step < trackSteps + 3000 && sShows < 2; step++)
    {
        if (sShows == 1 && firstShown < 0) firstShown = step;
        MixStep(rate, &out);
        int peak = 0;
        for (int16_t v : out) peak = std::max(peak, std::abs((int)v));
        peaks.push_back(peak);
        if (peak > loudest) loudest = peak, loudestStep = step;
    }
    gMusicFrontEndLinks.ShowNowPlaying = savedBanner;
    ASSERT_EQ(sShows, 2) << "the track ends and the next begins";
    EXPECT_GE(step - firstShown, trackSteps) << "the next track began " << (trackSteps - (step - firstShown)) * 10
                                             << " ms before the track's end";
    std::vector<int> sorted(peaks);
    std::sort(sorted.begin(), sorted.end());
    const int typical = sorted[sorted.size() / 2];
    ASSERT_GT(typical, 1000) << "the track is heard";
    EXPECT_LT(loudest, 2 * typical) << "at " << loudestStep * 10 << " ms of " << step * 10;
}

INSTANTIATE_TEST_SUITE_P(Lengths, LicensedTrackTest,
                         ::testing::Values(TrackLength{DEMO_MUSIC_TRACK_REPEATS}, TrackLength{8}, TrackLength{30}),
                         [](const ::testing::TestParamInfo<TrackLength> &info) {
                             return std::to_string(info.param.Repeats * 2) + "s";
                         });

} // namespace
