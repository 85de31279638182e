#pragma once
// The frame report (VX_FRAME_REPORT=1): the main loop marks where each part
// of a frame ends, and at exit the program prints, for every part, the median
// and the 99th percentile of its time a frame. The times come from the
// machine's own clock, never the game's, so a report changes nothing a run
// computes. With the report off a mark costs one test.

#include <cstdint>
#include <cstdio>

enum FrameReportPart
{
    FRAME_PART_WORLD = 0,      // world step, cameras, streaming, race bookkeeping
    FRAME_PART_AUDIO = 1,      // audio update and the mix
    FRAME_PART_FRONT_END = 2,  // game flow, front end and HUD logic, window messages
    FRAME_PART_DRAWING = 3,    // the render frame and its releases
    FRAME_PART_WAITING = 4,    // the frame limiter and the reads a frame waits for
    FRAME_PART_COUNT = 5,
};

enum
{
    // Times are kept in bins: 1 us wide below 10 ms, 100 us wide below 1 s,
    // and one bin for anything longer.
    FRAME_HISTOGRAM_FINE_BINS = 10000,
    FRAME_HISTOGRAM_COARSE_BINS = 9900,
    FRAME_HISTOGRAM_BINS = FRAME_HISTOGRAM_FINE_BINS + FRAME_HISTOGRAM_COARSE_BINS + 1,
};

// Frame times in fixed bins: memory stays the same however long a run is.
struct FrameTimeHistogram
{
    uint64_t Count;
    double SumMicroseconds;
    uint32_t Bins[FRAME_HISTOGRAM_BINS];
};

void FrameHistogramClear(FrameTimeHistogram *h);
void FrameHistogramAdd(FrameTimeHistogram *h, double microseconds);
// The time (microseconds, the lower edge of its bin) that the given fraction
// of the samples do not exceed, by nearest rank; 0 for an empty histogram.
double FrameHistogramQuantile(const FrameTimeHistogram &h, double fraction);

// Whether VX_FRAME_REPORT=1 asked for the report (read once).
bool FrameReportEnabled();
// Turns the report on or off (tests; the program reads the environment).
void FrameReportEnable(bool on);
// Counts only the frames of a window that opens a number of frames after the
// input script's signal of a name, so a run measures one screen or the race
// alone: VX_FRAME_REPORT_AFTER="name[#n]:N[+K]", the frames from the N-th
// after the one the signal's n-th time (the first unless given) came in (N 0:
// that frame) on, K of them (all to the run's end unless given). The text is parsed as the environment's
// is; false (and every frame counted) for a text that is no such window.
bool FrameReportSetWindow(const char *text);
// A frame starts now.
void FrameReportBeginFrame();
// The time since the frame's start or its last mark belongs to this part.
void FrameReportMark(FrameReportPart part);
// The frame ends now: its parts go into the histograms.
void FrameReportEndFrame();
// Prints the table of the frames so far (nothing while the report is off).
void FrameReportPrint(FILE *out);
// The histograms of the frames so far: each part, the parts but drawing and
// waiting together, and whole frames.
const FrameTimeHistogram &FrameReportPartHistogram(FrameReportPart part);
const FrameTimeHistogram &FrameReportWorkHistogram();
const FrameTimeHistogram &FrameReportFrameHistogram();
