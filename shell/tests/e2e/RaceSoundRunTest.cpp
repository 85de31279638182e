// The demo race heard end to end: the demo race (boot to race, five computer
// racers, the demo script driving the player from the back of the grid) runs
// headless with its sound written to a WAV file and the player's engine speed
// and skid level traced on each audio update. The whole race is heard and
// never clips for long; at the audio options' defaults the player's engine
// stands out of the mix at its traced firing rate, the two channels differ
// and neither sits off zero; with the levels leaving only the engines, the
// firing rate heard follows the traced engine speed; with only the tyres, on a
// script of its own that skids, the sound rises with each skid; two runs at
// the defaults write the same WAV; the sound never reaches the world (a run
// without a sound device keeps the world hashes of a run with one); and SDL's
// disk driver writes sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/RaceSoundAnalysis.h"

namespace
{

// The race starts about 300 frames in and is over by about 10,600.
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=11000";
// The audio options' levels (master, speech, front-end music, race music,
// effects, engine, tyres) of each kind of run.
const char *const kAllLevels = "VX_AUDIO_LEVELS=1,1,1,1,1,1,1";
const char *const kEngineOnly = "VX_AUDIO_LEVELS=1,0,0,0,0,1,0";
const char *const kTyresOnly = "VX_AUDIO_LEVELS=1,0,0,0,0,0,1";
const char *const kMusicOnly = "VX_AUDIO_LEVELS=1,0,1,1,0,0,0";
// The firing band of four- to eight-cylinder four-stroke engines between 800
// and 10500 rpm (firings per second = rpm / 120 x cylinders).
const double kLowFiringHz = 800.0 / 120.0 * 4.0;
const double kHighFiringHz = 10500.0 / 120.0 * 8.0;
// The firings of an engine cycle (two revolutions) of the demo's engines:
// four, six and eight cylinders.
const int kFiringCounts[] = {4, 6, 8};
// The comparison tracks: a tritone above and below the firing, as far from it
// and its multiples as a track can sit.
const double kDetunes[] = {1.4142135623730951, 1.0 / 1.4142135623730951};

class RaceSoundRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("racesound"); }

    // The demo race's grid driven by the demo script, its sound written to
    // <tag>.wav and the player's sounds traced.
    std::string RunRace(const char *tag, std::vector<std::string> extra, int *code)
    {
        std::vector<std::string> env = {"VX_BOOT_TO_RACE=1", Opponents, GridSlot, ExitFrames,
                                        "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record", "VX_ENGINE_TRACE=1",
                                        "VX_SKID_TRACE=1", "VX_INPUT_SCRIPT=" + (Script.empty() ? Data("DemoRace.inputscript") : Script)};
        env.insert(env.end(), extra.begin(), extra.end());
        return Run(env, tag, code);
    }

    std::string Wav(const char *tag) const { return Runner.Base + "/" + tag + ".wav"; }

    // A headless run with a WAV, at the audio options' levels given (null:
    // their defaults); the caller returns when Stopped() says so.
    void RaceWithWav(const char *tag, const char *levels, std::string *out, RaceWav *wav, std::vector<std::string> more = {})
    {
        int code = -1;
        if (levels != nullptr) more.push_back(levels);
        more.push_back("VX_AUDIO_DEVICE=headless");
        more.push_back("VX_AUDIO_WAV=" + Wav(tag));
        *out = RunRace(tag, more, &code);
        ASSERT_EQ(code, 0) << *out;
        ASSERT_TRUE(ParseRaceWav(ReadFileBytes(Wav(tag)), wav)) << tag;
    }

    bool Stopped() const { return IsSkipped() || HasFatalFailure(); }

    // The input script and length of the runs (the demo race's by default).
    std::string Script;
    std::string ExitFrames = kExitFrames;
    // The grid: five computer racers with the player last, by default.
    std::string Opponents = "VX_BOOT_OPPONENTS=5", GridSlot = "VX_BOOT_GRID_SLOT=6";
};

// The stretch of the run the race is heard in: from the player's engine
// starting to the end of its trace.
struct Span
{
    double FromMs = 0.0, ToMs = 0.0;
};

Span RaceSpan(const std::vector<TracePoint> &engine)
{
    Span s;
    if (!engine.empty())
    {
        s.FromMs = engine.front().Ms;
        s.ToMs = engine.back().Ms;
    }
    return s;
}

// The firing rates heard in 100 ms windows of a WAV beside the mean traced
// engine speed of each window (windows without a trace point are left out).
// The rate is found in the sound itself: the demo's engines ring bodies low
// in their range and sound around zero, so their sound repeats at the firing
// rate (a rectified envelope would fold a firing that sounds nearly as a tone
// into bumps at twice its rate).
void FiringAgainstSpeed(const RaceWav &wav, const std::vector<TracePoint> &engine, double latencyMs,
                        std::vector<double> *firing, std::vector<double> *speed)
{
    const int factor = std::max(1, wav.Rate / 11025);
    const int rate = wav.Rate / factor;
    const std::vector<float> sound = Decimate(wav.Mono, factor);
    const Span s = RaceSpan(engine);
    const size_t window = (size_t)rate / 10;
    for (double ms = s.FromMs; ms + 100.0 <= s.ToMs; ms += 100.0)
    {
        double mean = 0.0;
        if (!TraceMean(engine, ms, ms + 100.0, &mean)) continue;
        const size_t at = (size_t)std::max(0.0, (ms - latencyMs) * rate / 1000.0);
        if (at + window > sound.size()) break;
        const double hz = FiringRate(sound.data() + at, window, rate, kLowFiringHz, kHighFiringHz);
        if (hz <= 0.0) continue;
        firing->push_back(hz);
        speed->push_back(mean);
    }
}

// A synthetic engine for the checks of the measurements: a firing every
// cylinder's share of an engine cycle (two revolutions) rings a body, a
// resonance of a pole radius; the next sample.
struct RingingEngine
{
    double Next(double rpm, int cylinders, double bodyHz, double radius, int rate, bool fires = true)
    {
        Phase += rpm / 120.0 * cylinders / rate;
        double kick = 0.0;
        if (Phase >= 1.0)
        {
            Phase -= 1.0;
            kick = fires ? 1.0 : 0.0;
        }
        const double w = 2.0 * 3.14159265358979 * bodyHz / rate;
        const double next = 2.0 * radius * std::cos(w) * Ring - radius * radius * Velocity + kick;
        Velocity = Ring;
        Ring = next;
        return Ring;
    }

    double Phase = 0.0, Ring = 0.0, Velocity = 0.0;
};

// How far the player's engine stands out of a mix: for each of the demo
// engines' firing counts, the firing track the traced engine speed gives
// (speed / 120 x firings) against each comparison track, as the median over
// 200 ms windows of the race; the lower of the two leads. The best firing
// count's lead, and that count in firings.
double EngineLeadDb(const RaceWav &wav, const std::vector<TracePoint> &engine, int *firings)
{
    const int factor = std::max(1, wav.Rate / 11025);
    const int rate = wav.Rate / factor;
    const std::vector<float> x = Decimate(wav.Mono, factor);
    const Span s = RaceSpan(engine);
    double best = -200.0;
    *firings = 0;
    for (const int n : kFiringCounts)
    {
        double lead = 200.0;
        for (const double detune : kDetunes)
            lead = std::min(lead, MedianTrackLeadDb(x, rate, engine, n / 120.0, detune, s.FromMs, s.ToMs, 200.0));
        if (lead > best)
        {
            best = lead;
            *firings = n;
        }
    }
    return best;
}

} // namespace

// At the audio options' defaults (none given) the race sounds as a player
// hears it: the player's engine, at the firing rate of its traced speed,
// stands at least 15 dB above the tracks a tritone either side of it; the
// sounds placed about the player part the two channels (their half difference
// within 30 dB of the mix); and neither channel sits 50 or more off zero.
TEST_F(RaceSoundRunTest, AtTheDefaultsThePlayersEngineStandsOutInStereoAroundZero)
{
    std::string out;
    RaceWav wav;
    RaceWithWav("defaults", nullptr, &out, &wav);
    if (Stopped()) return;
    const std::vector<TracePoint> engine = ReadTrace(out, "ENGINE");
    ASSERT_GT(engine.size(), 2000u) << "the player's engine plays and is traced through the race";
    ASSERT_EQ(wav.Channels, 2);
    const Span race = RaceSpan(engine);
    const double mix = WavRms(wav, race.FromMs, race.ToMs);
    const double side = WavSideRms(wav, race.FromMs, race.ToMs);
    const double left = WavChannelMean(wav, 0, race.FromMs, race.ToMs);
    const double right = WavChannelMean(wav, 1, race.FromMs, race.ToMs);
    int firings = 0;
    const double lead = EngineLeadDb(wav, engine, &firings);
    std::printf("RACE SOUND: mix %.1f dBFS, side %.1f dB under it, offsets %.1f %.1f, the engine %.1f dB above its "
                "detuned tracks at %d firings a cycle\n",
                DbFullScale(mix), DbFullScale(mix) - DbFullScale(side), left, right, lead, firings);
    EXPECT_GT(DbFullScale(mix), -40.0) << "the race is heard";
    EXPECT_GE(lead, 15.0) << "the player's engine at " << firings << " firings a cycle";
    EXPECT_GT(side, mix * std::pow(10.0, -30.0 / 20.0)) << "the channels differ";
    EXPECT_LT(std::fabs(left), 50.0) << "the left channel's offset";
    EXPECT_LT(std::fabs(right), 50.0) << "the right channel's offset";
}

// The engine's lead tells a mix in which an engine fires at the traced speed
// from one in which none does: a V8 following the trace over louder notes and
// a dark noise stands out; the notes and noise alone, or with an engine that
// keeps a steady speed, do not.
TEST(RaceSoundAnalysisTest, TheEngineLeadStandsOutOnlyForAnEngineFiringAtTheTrace)
{
    const int rate = 11025;
    std::vector<TracePoint> trace;
    for (int i = 0; i < 2000; i++)
    {
        const double t = i * 20.0;
        trace.push_back({t, 5000.0 + 2500.0 * std::sin(t / 2300.0) + 200.0 * std::sin(t / 170.0)});
    }
    struct Case
    {
        const char *What;
        bool Engine, Follows;
        bool Passes;
    };
    const Case cases[] = {
        {"a V8 at the traced speed", true, true, true},
        {"notes and noise alone", false, false, false},
        {"a V8 at a steady speed", true, false, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.What);
        RaceWav wav;
        wav.Rate = rate;
        wav.Channels = 1;
        const double pi = 3.14159265358979;
        RingingEngine engine;
        double dark = 0.0;
        uint32_t seed = 12345u;
        for (size_t n = 0; n < (size_t)(trace.back().Ms * rate / 1000.0); n++)
        {
            const double ms = n * 1000.0 / rate;
            const size_t k = std::min(trace.size() - 1, (size_t)(ms / 20.0));
            const double ring = engine.Next(c.Follows ? trace[k].Value : 4000.0, 8, 300.0, 0.98, rate, c.Engine);
            seed = seed * 1664525u + 1013904223u;
            dark = 0.9 * dark + 0.1 * ((double)(seed >> 16) / 32768.0 - 1.0);
            // The arpeggio's notes held together, louder than the engine, and a dark noise.
            double notes = 0.0;
            for (const double hz : {220.0, 277.18, 329.63, 440.0})
                notes += 2000.0 * std::sin(2.0 * pi * hz * (double)n / rate);
            wav.Mono.push_back((float)(600.0 * ring + notes + 8000.0 * dark));
        }
        int firings = 0;
        const double lead = EngineLeadDb(wav, trace, &firings);
        EXPECT_EQ(lead >= 15.0, c.Passes) << lead << " dB at " << firings;
        if (c.Passes)
        {
            EXPECT_EQ(firings, 8);
        }
    }
}

// The whole race is heard and never clips for more than 10 ms; the player's
// engine idles, then revs up with the car.
TEST_F(RaceSoundRunTest, TheRaceIsHeardThroughoutWithoutClipping)
{
    std::string out;
    RaceWav wav;
    RaceWithWav("first", kAllLevels, &out, &wav);
    if (Stopped()) return;
    const std::vector<TracePoint> engine = ReadTrace(out, "ENGINE");
    ASSERT_GT(engine.size(), 2000u) << "the player's engine plays and is traced through the race";
    const Span race = RaceSpan(engine);
    ASSERT_GT(race.ToMs - race.FromMs, 90000.0);
    for (double ms = race.FromMs; ms + 1000.0 <= race.ToMs; ms += 1000.0)
        EXPECT_GT(DbFullScale(WavRms(wav, ms, ms + 1000.0)), -45.0) << "the second from " << ms << " ms";
    EXPECT_LE(LongestClipMs(wav), 10.0);

    double low = 1e9, high = 0.0;
    for (const TracePoint &t : engine)
    {
        low = std::min(low, t.Value);
        high = std::max(high, t.Value);
    }
    EXPECT_LT(low, 1500.0) << "the engine idles before the start";
    EXPECT_GT(high, 5000.0) << "and revs up on the throttle";
    EXPECT_LE(high, 10000.0);
}

// Two runs of the race at the audio options' defaults, with its music and
// event streams, write the same WAV byte for byte; where they part, the first
// differing frame's time says when.
TEST_F(RaceSoundRunTest, TwoRunsWriteTheSameWav)
{
    std::string out, again;
    RaceWav first, second;
    RaceWithWav("first", nullptr, &out, &first);
    if (Stopped()) return;
    RaceWithWav("second", nullptr, &again, &second);
    if (Stopped()) return;
    ASSERT_GT(first.Samples.size(), (size_t)first.Rate * first.Channels * 90) << "the race is heard";
    EXPECT_EQ(second.Samples.size(), first.Samples.size());
    const auto parted = std::mismatch(first.Samples.begin(), first.Samples.end(), second.Samples.begin(),
                                      second.Samples.end());
    const size_t at = (size_t)(parted.first - first.Samples.begin());
    EXPECT_EQ(at, first.Samples.size()) << "the runs part at " << (double)at / first.Channels / first.Rate << " s";
    EXPECT_TRUE(ReadFileBytes(Wav("second")) == ReadFileBytes(Wav("first"))) << "two runs write the same WAV";
}

// With only the engines' levels up, the firing rate heard in each 100 ms
// window follows the engine speed the player's engine reports: the player's
// engine stands out from the opponents' further off.
TEST_F(RaceSoundRunTest, TheEngineAloneIsHeardFiringAtTheTracedSpeed)
{
    std::string out;
    RaceWav wav;
    RaceWithWav("engine", kEngineOnly, &out, &wav);
    if (Stopped()) return;
    const std::vector<TracePoint> engine = ReadTrace(out, "ENGINE");
    ASSERT_GT(engine.size(), 2000u);
    std::vector<double> firing, speed;
    FiringAgainstSpeed(wav, engine, 0.0, &firing, &speed);
    ASSERT_GT(firing.size(), 500u) << "the engine is heard in most windows";
    EXPECT_GE(Correlation(firing, speed), 0.9);
}

// The firing-rate check tells an engine that follows the trace from one that
// does not: a pulse train firing at the traced speed through a body of one of
// the demo's engines, centred on zero as their recordings are, passes (four,
// six and eight cylinders, the body above the firing rate and below it); one
// firing at a speed running the other way, or at a steady speed, fails.
TEST(RaceSoundAnalysisTest, TheFiringCheckPassesOnlyAPitchThatFollowsTheSpeed)
{
    const int rate = 11025;
    // A traced speed that climbs, falls and climbs again, as the race's does.
    std::vector<TracePoint> trace;
    for (int i = 0; i < 600; i++)
    {
        const double t = i * 15.0;
        trace.push_back({t, 5000.0 + 3500.0 * std::sin(t / 1300.0) + 300.0 * std::sin(t / 170.0)});
    }
    struct Case
    {
        const char *What;
        double (*Speed)(double traced, double ms);
        int Cylinders;
        double BodyHz;
        bool Passes;
    };
    // An eight-cylinder engine may repeat best over a whole cycle of eight
    // firings: the firing, not the cycle, is what follows the speed. The
    // bodies ring at the demo engines' 260, 200 and 140 Hz: above the firing
    // rate at low speeds, below it at high ones, where the sound is nearly a
    // tone of the firing rate.
    const Case cases[] = {
        {"four cylinders, following", [](double v, double) { return v; }, 4, 260.0, true},
        {"six cylinders, following", [](double v, double) { return v; }, 6, 200.0, true},
        {"eight cylinders, following", [](double v, double) { return v; }, 8, 140.0, true},
        {"running the other way", [](double v, double) { return 10000.0 - v; }, 6, 200.0, false},
        {"steady", [](double, double ms) { return 4000.0 + 50.0 * std::sin(ms / 37.0); }, 6, 200.0, false},
        {"eight cylinders, steady", [](double, double ms) { return 4000.0 + 50.0 * std::sin(ms / 37.0); }, 8, 140.0, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.What);
        RaceWav wav;
        wav.Rate = rate;
        wav.Channels = 1;
        const double endMs = trace.back().Ms;
        RingingEngine engine;
        double lastRing = 0.0, centred = 0.0;
        for (size_t n = 0; n < (size_t)(endMs * rate / 1000.0); n++)
        {
            const double ms = n * 1000.0 / rate;
            const size_t k = std::min(trace.size() - 1, (size_t)(ms / 15.0));
            // The sound is centred on zero, as the demo's recordings are.
            const double ring = engine.Next(c.Speed(trace[k].Value, ms), c.Cylinders, c.BodyHz, 0.97, rate);
            centred = ring - lastRing + 0.995 * centred;
            lastRing = ring;
            wav.Mono.push_back((float)(8000.0 * centred));
        }
        std::vector<double> firing, speed;
        FiringAgainstSpeed(wav, trace, 0.0, &firing, &speed);
        ASSERT_GT(firing.size(), 50u);
        EXPECT_EQ(Correlation(firing, speed) >= 0.9, c.Passes) << Correlation(firing, speed);
    }
}

// With only the tyres' levels up, the sound rises within 100 ms of each skid
// the player's skid object starts. The demo race takes its corners without
// skidding hard, so this run has its own script and the course to itself (no
// racer in the way of its pulls): after the start, full throttle, then twice a
// pull of the handbrake (button 5) with the wheel turned, each held for half a
// second.
TEST_F(RaceSoundRunTest, TheSkidsAloneRiseWithEachTracedSkid)
{
    Script = Runner.Base + "/Skids.inputscript";
    {
        std::ofstream script(Script);
        script << "device gamepad 046D C216\n"
                  "wait go\n"
                  "2 0 axis 1 -10000\n"
                  "300 0 axis 0 6000\n300 0 button 5 1\n330 0 button 5 0\n330 0 axis 0 0\n"
                  "700 0 axis 0 -6000\n700 0 button 5 1\n730 0 button 5 0\n730 0 axis 0 0\n";
        ASSERT_TRUE(script.good());
    }
    ExitFrames = "VX_EXIT_AFTER_FRAMES=2500";
    Opponents = "VX_BOOT_OPPONENTS=0";
    GridSlot = "VX_BOOT_GRID_SLOT=1";
    std::string out;
    RaceWav wav;
    RaceWithWav("skids", kTyresOnly, &out, &wav);
    if (Stopped()) return;
    const std::vector<TracePoint> skid = ReadTrace(out, "SKID");
    ASSERT_GT(skid.size(), 1000u) << "the skid object plays and is traced";
    // A skid starts where the level leaves 0 after at least 300 ms of quiet
    // and reaches a quarter of full within the next 100 ms.
    std::vector<double> starts;
    double quietSince = -1.0;
    for (size_t i = 0; i < skid.size(); i++)
    {
        if (skid[i].Value <= 0.0)
        {
            if (quietSince < 0.0) quietSince = skid[i].Ms;
            continue;
        }
        if (quietSince >= 0.0 && skid[i].Ms - quietSince >= 300.0)
            for (size_t j = i; j < skid.size() && skid[j].Ms <= skid[i].Ms + 100.0; j++)
                if (skid[j].Value >= 8192.0)
                {
                    starts.push_back(skid[i].Ms);
                    break;
                }
        quietSince = -1.0;
    }
    ASSERT_GE(starts.size(), 2u) << "both pulls of the handbrake skid";
    for (double t : starts)
    {
        const double before = WavRms(wav, t - 200.0, t);
        const double after = WavRms(wav, t, t + 100.0);
        EXPECT_GT(after, 2.0 * before + 30.0) << "the skid at " << t << " ms";
    }
}

// A run without a sound device steps the world exactly as a run with one:
// the game's own run under the race watcher prints every frame's world hashes,
// and from the frame the world first moves, those of a run writing its sound
// equal those of a run with no device.
// (A recording cannot be played back across the two: it notes the files read,
// and a run without sound reads no sound banks.)
TEST_F(RaceSoundRunTest, ARunWithoutSoundKeepsTheWorldHashesOfARunWithSound)
{
    auto watch = [&](const char *tag, std::vector<std::string> audio, std::vector<std::string> *hashes) {
        std::vector<std::string> env = {"VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6", kExitFrames,
                                        "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record", "RACEWATCH_FRAME=1",
                                        "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript")};
        env.insert(env.end(), audio.begin(), audio.end());
        int code = -1;
        std::string out;
        ASSERT_TRUE(Runner.RunProgramToEnd(VX_RACEWATCH_PATH, env, tag, &code, &out, 600000)) << tag;
        ASSERT_EQ(code, 0) << out;
        // The world hashes without the frame number (a run without sound loads fewer files, so
        // its world comes a few frames earlier) and without the whole-world hash, which also
        // takes in the cars' sound handles.
        for (size_t at = out.find("RACEWATCH hash "); at != std::string::npos; at = out.find("RACEWATCH hash ", at + 1))
        {
            const size_t hash = out.find(' ', at + 15) + 1;
            hashes->push_back(out.substr(hash, out.find(' ', hash) - hash));
        }
    };
    std::vector<std::string> heard, silent;
    watch("sound", {kAllLevels, "VX_AUDIO_DEVICE=headless", "VX_AUDIO_WAV=" + Wav("sound")}, &heard);
    if (Stopped()) return;
    RaceWav wav;
    ASSERT_TRUE(ParseRaceWav(ReadFileBytes(Wav("sound")), &wav));
    ASSERT_GT(WavRms(wav, 0.0, 1e9), 50.0) << "the run with a device has sound";
    watch("nosound", {"VX_AUDIO_DEVICE=none"}, &silent);
    if (Stopped()) return;
    // Both runs are lined up on the first frame the world moves, and match from there to the
    // end of the shorter.
    auto moving = [](const std::vector<std::string> &h) {
        size_t i = 0;
        while (i < h.size() && h[i] == h.front()) i++;
        return i;
    };
    const size_t a = moving(heard), b = moving(silent);
    ASSERT_LT(a, heard.size());
    ASSERT_LT(b, silent.size());
    const size_t n = std::min(heard.size() - a, silent.size() - b);
    ASSERT_GT(n, 10000u) << "a hash for every frame of the race";
    for (size_t i = 0; i < n; i++)
        ASSERT_EQ(heard[a + i], silent[b + i]) << "the first frame apart, " << i << " frames after the world moved";
}

// Through the SDL backend on SDL's disk driver the file written holds sound.
TEST_F(RaceSoundRunTest, SdlsDiskDriverWritesSound)
{
    const std::string file = Runner.Base + "/disk.raw";
    int code = -1;
    const std::string out = Run({"VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6", "VX_EXIT_AFTER_FRAMES=1500",
                                 "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record", "VX_AUDIO_DEVICE=sdl",
                                 "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + file, kAllLevels,
                                 "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript")},
                                "disk", &code);
    EXPECT_EQ(code, 0) << out;
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    ASSERT_GT(bytes.size(), 4096u) << "the disk driver wrote the device's output";
    // The driver writes the device's format; any 16-bit sample well away from 0 is sound.
    size_t loud = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        if (std::abs((int)(int16_t)(bytes[i] | bytes[i + 1] << 8)) > 1000) loud++;
    EXPECT_GT(loud, bytes.size() / 200) << "the file is not silent";
}

// With only the music's levels up, the spectrum holds clear notes: a few
// narrow peaks standing far above the spectrum's median, the demo loop's
// notes among them.
TEST_F(RaceSoundRunTest, TheMusicAloneHoldsClearNotes)
{
    namespace fs = std::filesystem;
    ASSERT_TRUE(fs::exists(Data("SOUND/MUSIC/MusicSFX.mpf"))) << "the demo data holds its music";
    std::string out;
    RaceWav wav;
    RaceWithWav("music", kMusicOnly, &out, &wav);
    if (Stopped()) return;
    const std::vector<TracePoint> engine = ReadTrace(out, "ENGINE");
    ASSERT_FALSE(engine.empty());
    const Span race = RaceSpan(engine);
    // Four seconds from the middle of the race: the power in 5 Hz bins (a
    // plain transform of the decimated signal).
    const int factor = std::max(1, wav.Rate / 11025);
    const std::vector<float> x = Decimate(wav.Mono, factor);
    const int rate = wav.Rate / factor;
    const size_t at = (size_t)((race.FromMs + race.ToMs) / 2.0 * rate / 1000.0);
    const size_t n = (size_t)rate * 4;
    ASSERT_LT(at + n, x.size());
    std::vector<double> power;
    for (double hz = 80.0; hz < 2000.0; hz += 5.0)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < n; i++)
        {
            const double a = 2.0 * 3.14159265358979 * hz * (double)i / rate;
            re += x[at + i] * std::cos(a);
            im += x[at + i] * std::sin(a);
        }
        power.push_back(re * re + im * im);
    }
    std::vector<double> sorted = power;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    ASSERT_GT(median, 0.0) << "the music is heard";
    int peaks = 0;
    for (size_t i = 1; i + 1 < power.size(); i++)
        if (power[i] > power[i - 1] && power[i] >= power[i + 1] && power[i] > 1000.0 * median) peaks++;
    EXPECT_GE(peaks, 2) << "notes 30 dB above the spectrum's median";
    EXPECT_LE(peaks, 40) << "a few clear notes, not a noise";
    // The demo loop's notes: the A major arpeggio of 220, 277.18, 329.63 and 440 Hz, each within a
    // bin of the 5 Hz grid.
    for (const double note : {220.0, 277.18, 329.63, 440.0})
    {
        const size_t bin = (size_t)std::lround((note - 80.0) / 5.0);
        const double level = std::max({power[bin - 1], power[bin], power[bin + 1]});
        EXPECT_GT(level, 1000.0 * median) << "the note of " << note << " Hz";
    }
}
