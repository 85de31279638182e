#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/core/tests/TempFolder.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "shell/FrameReport.h"

namespace
{

// The lower edge of the bin a time falls in, as the report keeps it.
double BinEdge(double us)
{
    if (us < 10000.0) return (double)(uint64_t)us;
    if (us < 1000000.0) return 10000.0 + (double)(uint64_t)((us - 10000.0) / 100.0) * 100.0;
    return 1000000.0;
}

// Nearest rank of the sorted samples.
double NearestRank(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    size_t rank = (size_t)(fraction * (double)samples.size() + 0.999999);
    if (rank < 1) rank = 1;
    return samples[rank - 1];
}

TEST(FrameReport, QuantilesAreTheNearestRankOfTheSamples)
{
    // Times from 0.3 us to 3 s, spread over all three kinds of bin.
    std::vector<std::vector<double>> sets;
    sets.push_back({});
    for (int i = 1; i <= 100; i++) sets.back().push_back(i);
    sets.push_back({9999.5, 10000.0, 10099.0, 10100.0, 999999.0, 1000000.0, 3e6});
    sets.push_back({});
    uint32_t seed = 12345;
    for (int i = 0; i < 5000; i++)
    {
        seed = seed * 1664525u + 1013904223u;
        const double unit = (double)(seed >> 8) / 16777216.0;  // 0 .. 1
        sets.back().push_back(0.3 * std::pow(10.0, unit * 7.0));
    }
    sets.push_back({700.0});
    FrameTimeHistogram *h = new FrameTimeHistogram();
    for (const std::vector<double> &samples : sets)
    {
        FrameHistogramClear(h);
        double sum = 0.0;
        for (double s : samples)
        {
            FrameHistogramAdd(h, s);
            sum += s;
        }
        EXPECT_EQ(h->Count, samples.size());
        EXPECT_NEAR(h->SumMicroseconds, sum, sum * 1e-12);
        for (double fraction : {0.01, 0.5, 0.9, 0.99, 1.0})
        {
            SCOPED_TRACE(std::to_string(samples.size()) + " samples, fraction " + std::to_string(fraction));
            EXPECT_EQ(FrameHistogramQuantile(*h, fraction), BinEdge(NearestRank(samples, fraction)));
        }
    }
    FrameHistogramClear(h);
    EXPECT_EQ(FrameHistogramQuantile(*h, 0.5), 0.0) << "an empty histogram";
    delete h;
}

// Spins on the machine's clock for the given microseconds.
void Spin(double us)
{
    const uint64_t start = PlatformReadRealCounter();
    const double counts = us * (double)PlatformCounterFrequency() / 1e6;
    while ((double)(PlatformReadRealCounter() - start) < counts)
    {
    }
}

TEST(FrameReport, EachPartGetsTheTimeUpToItsMarkAndWorkLeavesOutDrawingAndWaiting)
{
    FrameReportEnable(true);
    FrameReportMark(FRAME_PART_WORLD);  // outside a frame: ignored
    FrameReportBeginFrame();
    Spin(2000.0);
    FrameReportMark(FRAME_PART_WORLD);
    Spin(3000.0);
    FrameReportMark(FRAME_PART_DRAWING);
    Spin(1000.0);
    FrameReportMark(FRAME_PART_WAITING);
    FrameReportEndFrame();
    FrameReportEndFrame();  // no frame open: ignored

    // One frame: each histogram's sum is that frame's exact time.
    const double world = FrameReportPartHistogram(FRAME_PART_WORLD).SumMicroseconds;
    const double drawing = FrameReportPartHistogram(FRAME_PART_DRAWING).SumMicroseconds;
    const double waiting = FrameReportPartHistogram(FRAME_PART_WAITING).SumMicroseconds;
    const double work = FrameReportWorkHistogram().SumMicroseconds;
    const double frame = FrameReportFrameHistogram().SumMicroseconds;
    for (int part = 0; part < FRAME_PART_COUNT; part++)
        EXPECT_EQ(FrameReportPartHistogram((FrameReportPart)part).Count, 1u) << part;
    EXPECT_EQ(FrameReportFrameHistogram().Count, 1u);
    EXPECT_EQ(FrameReportPartHistogram(FRAME_PART_AUDIO).SumMicroseconds, 0.0);
    EXPECT_EQ(FrameReportPartHistogram(FRAME_PART_FRONT_END).SumMicroseconds, 0.0);
    EXPECT_GE(world, 2000.0);
    EXPECT_GE(drawing, 3000.0);
    EXPECT_GE(waiting, 1000.0);
    // Work is the world alone here; the frame holds every part.
    EXPECT_EQ(work, world);
    EXPECT_GE(frame + 1e-6, world + drawing + waiting);
    EXPECT_GE(FrameHistogramQuantile(FrameReportPartHistogram(FRAME_PART_DRAWING), 0.5), 2900.0);

    // The table names every part and the two sums.
    char text[2048] = {};
    FILE *out = fmemopen(text, sizeof(text) - 1, "w");
    ASSERT_NE(out, nullptr);
    FrameReportPrint(out);
    std::fclose(out);
    const std::string table = text;
    for (const char *row : {"frame report: 1 frames", "world", "audio", "front end and HUD", "drawing", "waiting",
                            "all but drawing and waiting", "whole frame"})
        EXPECT_NE(table.find(row), std::string::npos) << row << "\n" << table;

    // Off: nothing is counted and nothing printed.
    FrameReportEnable(false);
    FrameReportBeginFrame();
    FrameReportMark(FRAME_PART_WORLD);
    FrameReportEndFrame();
    EXPECT_EQ(FrameReportFrameHistogram().Count, 1u);
    char quiet[64] = {};
    out = fmemopen(quiet, sizeof(quiet) - 1, "w");
    FrameReportPrint(out);
    std::fclose(out);
    EXPECT_STREQ(quiet, "");
}

TEST(FrameReport, AWindowTextIsReadOrRefusedWhole)
{
    struct Case
    {
        const char *Text;
        bool Valid;
    };
    const Case cases[] = {
        {"go:0", true},          {"menu#2:280+300", true}, {"results:150+1", true},
        {nullptr, false},        {"", false},              {":5", false},
        {"go", false},           {"go:", false},           {"go:-1", false},
        {"go#0:1", false},       {"go#:1", false},         {"go:1+0", false},
        {"go:1+", false},        {"go:1x", false},         {"go:1+2,menu:3", false},
        {"a_name_longer_than_the_thirty_one_letters_kept:1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FrameReportSetWindow(c.Text), c.Valid) << (c.Text ? c.Text : "(null)");
    FrameReportSetWindow(nullptr);
}

// Runs frames 0 .. frames-1 with the report on and the window given, signalling "go" within the
// listed frames; returns the frames counted and the table printed.
uint64_t CountWindowFrames(const char *window, const std::vector<int> &signalAt, int frames, std::string *table)
{
    FrameReportSetWindow(window);
    FrameReportEnable(true);
    for (int f = 0; f < frames; f++)
    {
        FrameReportBeginFrame();
        FrameReportMark(FRAME_PART_WORLD);
        if (std::find(signalAt.begin(), signalAt.end(), f) != signalAt.end()) InputScriptSignal("go");
        FrameReportEndFrame();
    }
    char text[2048] = {};
    FILE *out = fmemopen(text, sizeof(text) - 1, "w");
    FrameReportPrint(out);
    std::fclose(out);
    *table = text;
    const uint64_t counted = FrameReportFrameHistogram().Count;
    EXPECT_EQ(FrameReportPartHistogram(FRAME_PART_WORLD).Count, counted);
    FrameReportSetWindow(nullptr);
    FrameReportEnable(false);
    return counted;
}

TEST(FrameReport, AWindowCountsOnlyItsFramesAfterTheSignal)
{
    // A script of two waits for "go": the signal's first and second time count.
    TempFolder folder;
    ASSERT_TRUE(folder.Make("framereport"));
    const std::string script = folder.Root + "/two.inputscript";
    FILE *f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("wait go\nwait go\n", f);
    std::fclose(f);

    struct Case
    {
        const char *Window;
        std::vector<int> SignalAt;  // frames within which "go" is signalled
        uint64_t Counted;           // of 10 frames
    };
    const Case cases[] = {
        {nullptr, {2}, 10},            // no window: every frame
        {"go:0", {2}, 8},              // frames 2 .. 9: the frame the signal came in is the window's first
        {"go:0+3", {2}, 3},            // 2, 3, 4
        {"go:2+3", {2}, 3},            // 4, 5, 6
        {"go:5+100", {2}, 3},          // 7, 8, 9: the run ends inside the window
        {"go#2:1", {2, 5}, 4},         // 6 .. 9
        {"go#2:0", {2}, 0},            // the second signal never comes
        {"go:0", {}, 0},               // nor the first
        {"go:20", {2}, 0},             // the window opens after the run
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Window ? c.Window : "(no window)");
        InputScriptReset();
        ASSERT_EQ(InputScriptLoadFile(script.c_str()), 0);
        std::string table;
        EXPECT_EQ(CountWindowFrames(c.Window, c.SignalAt, 10, &table), c.Counted);
        const bool neverCame = table.find("the signal never came") != std::string::npos;
        EXPECT_EQ(neverCame, c.Window != nullptr && (c.SignalAt.empty() || std::string(c.Window) == "go#2:0"))
            << table;
        if (c.Window) EXPECT_NE(table.find("after the signal go"), std::string::npos) << table;
    }
    InputScriptReset();
}

} // namespace
