/*
 * Sorts the time of each frame's parts into histograms and prints their median, 99th percentile
 * and mean. FrameReportBeginFrame starts the clock, each FrameReportMark charges the time since
 * the previous mark to one part, and FrameReportEndFrame adds the sums to the histograms if the
 * frame lies in the window. All of them share one state, allocated on first use, and do nothing
 * while the report is off. The window is placed by counting ended frames from the one in which the
 * input script's signal was seen.
 */
#include "shell/FrameReport.h"

#include <cstdlib>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/RenderGlDrawReport.h"

void FrameHistogramClear(FrameTimeHistogram *h) { std::memset(h, 0, sizeof(*h)); }

static const double kFineLimit = (double)FRAME_HISTOGRAM_FINE_BINS;  // us

// Maps a time to its bin: 12345 us is 2345 us past the fine bins, so it goes to coarse bin 23,
// index 10023, whose lower edge is 12300 us.
static uint32_t BinOf(double microseconds)
{
    // Written as a negation so that NaN lands in bin 0 too, instead of reaching the integer cast.
    if (!(microseconds > 0.0)) return 0;
    if (microseconds < kFineLimit) return (uint32_t)microseconds;
    const double coarse = (microseconds - kFineLimit) / 100.0;
    // Compared as a double before the cast, so a huge time goes to the last bin and cannot
    // overflow the integer.
    if (coarse < (double)FRAME_HISTOGRAM_COARSE_BINS) return FRAME_HISTOGRAM_FINE_BINS + (uint32_t)coarse;
    return FRAME_HISTOGRAM_BINS - 1;
}

static double LowerEdge(uint32_t bin)
{
    if (bin < FRAME_HISTOGRAM_FINE_BINS) return bin;
    return kFineLimit + (double)(bin - FRAME_HISTOGRAM_FINE_BINS) * 100.0;
}

void FrameHistogramAdd(FrameTimeHistogram *h, double microseconds)
{
    h->Bins[BinOf(microseconds)]++;
    h->Count++;
    // A zero or negative sample still counts as a frame in bin 0 but leaves the sum alone.
    if (microseconds > 0.0) h->SumMicroseconds += microseconds;
}

double FrameHistogramQuantile(const FrameTimeHistogram &h, double fraction)
{
    if (h.Count == 0) return 0.0;
    double wanted = fraction * (double)h.Count;
    uint64_t rank = (uint64_t)wanted;
    // Rounds the rank up: of 10 samples, 0.99 asks for 9.9 and takes the 10th smallest, while 0.5
    // takes the 5th.
    if ((double)rank < wanted) rank++;
    if (rank < 1) rank = 1;
    if (rank > h.Count) rank = h.Count;
    uint64_t seen = 0;
    for (uint32_t bin = 0; bin < FRAME_HISTOGRAM_BINS; bin++)
    {
        seen += h.Bins[bin];
        if (seen >= rank) return LowerEdge(bin);
    }
    return LowerEdge(FRAME_HISTOGRAM_BINS - 1);
}

namespace
{

// The frames counted: all, or a window after a signal of the input script.
struct FrameWindow
{
    bool On;
    char Name[32];
    int Ordinal;        // the signal's time, from 1
    int64_t After;      // frames after the signal to the window's first
    int64_t Length;     // frames in the window; 0: to the run's end
    int64_t SeenAt;     // the frame the signal was seen at the end of; -1 before
};

// Must stay plain data, because State and FrameReportEnable clear it with memset.
struct FrameReportState
{
    FrameTimeHistogram Parts[FRAME_PART_COUNT];
    FrameTimeHistogram Work;
    FrameTimeHistogram Frame;
    // Microseconds gathered for each part in the current frame; a part marked twice adds up.
    double Current[FRAME_PART_COUNT];
    uint64_t FrameStart;
    uint64_t LastMark;
    bool InFrame;
    int64_t Frames;     // frames ended, counted or not
    FrameWindow Window;
};

int sEnabled = -1;  // -1: not read yet
FrameReportState *sState;
// Set once a window has come from the environment or from FrameReportSetWindow, so the environment
// cannot replace one set by a call.
bool sWindowRead;

FrameReportState &State()
{
    if (!sState)
    {
        sState = new FrameReportState();
        std::memset(sState, 0, sizeof(*sState));
    }
    return *sState;
}

double MicrosecondsBetween(uint64_t from, uint64_t to)
{
    // Subtracting as integers first keeps full precision even when the counter values are large.
    return (double)(to - from) * 1e6 / (double)PlatformCounterFrequency();
}

// Parses "name[#n]:N[+K]" into a window; false when the text is none.
bool ParseWindow(const char *text, FrameWindow *w)
{
    *w = FrameWindow();
    // The window is reset before parsing and On is set last, so a refused text leaves it off
    // whatever was already filled in. "race#2:10+300" gives Name "race", Ordinal 2, After 10 and
    // Length 300.
    w->SeenAt = -1;
    w->Ordinal = 1;
    if (text == nullptr) return false;
    const char *p = text;
    int n = 0;
    while (*p != 0 && *p != ':' && *p != '#')
    {
        // Keeps the last byte for the terminator: a name has at most 31 characters, and a longer
        // one is refused, not cut.
        if (n == (int)sizeof(w->Name) - 1) return false;
        w->Name[n++] = *p++;
    }
    w->Name[n] = 0;
    if (n == 0) return false;
    char *end = nullptr;
    if (*p == '#')
    {
        const long ordinal = std::strtol(p + 1, &end, 10);
        if (end == p + 1 || ordinal < 1 || ordinal > 1000000) return false;
        w->Ordinal = (int)ordinal;
        p = end;
    }
    if (*p != ':') return false;
    const long long after = std::strtoll(p + 1, &end, 10);
    if (end == p + 1 || after < 0) return false;
    w->After = after;
    p = end;
    if (*p == '+')
    {
        const long long length = std::strtoll(p + 1, &end, 10);
        if (end == p + 1 || length < 1) return false;
        w->Length = length;
        p = end;
    }
    if (*p != 0) return false;
    w->On = true;
    return true;
}

void ReadWindow(FrameReportState &s)
{
    if (!sWindowRead)
    {
        sWindowRead = true;
        const char *text = std::getenv("VX_FRAME_REPORT_AFTER");
        if (!ParseWindow(text, &s.Window) && text != nullptr)
            std::fprintf(stderr, "frame report: VX_FRAME_REPORT_AFTER=\"%s\" is no window (name[#n]:N[+K]); every "
                                 "frame is counted\n", text);
    }
}

// Whether the frame now ending belongs to the window (every frame without one).
bool FrameInWindow(FrameReportState &s)
{
    ReadWindow(s);
    FrameWindow &w = s.Window;
    if (!w.On) return true;
    // Frames has not yet counted the ending frame, so SeenAt becomes that frame's own index.
    if (w.SeenAt < 0 && InputScriptSignalCount(w.Name) >= w.Ordinal) w.SeenAt = s.Frames;
    if (w.SeenAt < 0) return false;
    const int64_t since = s.Frames - w.SeenAt;
    // The end is exclusive: with SeenAt 500, After 10 and Length 300, frames 510 to 809 count.
    return since >= w.After && (w.Length == 0 || since < w.After + w.Length);
}

} // namespace

bool FrameReportSetWindow(const char *text)
{
    FrameReportState &s = State();
    sWindowRead = true;
    return ParseWindow(text, &s.Window);
}

bool FrameReportEnabled()
{
    if (sEnabled < 0)
    {
        const char *value = std::getenv("VX_FRAME_REPORT");
        sEnabled = value != nullptr && std::strcmp(value, "1") == 0 ? 1 : 0;
    }
    return sEnabled == 1;
}

void FrameReportEnable(bool on)
{
    sEnabled = on ? 1 : 0;
    if (!on) return;
    FrameReportState &s = State();
    // The window outlives the reset but waits for its signal again. Clearing InFrame makes marks
    // do nothing until the next FrameReportBeginFrame.
    const FrameWindow window = s.Window;
    std::memset(&s, 0, sizeof(FrameReportState));
    s.Window = window;
    s.Window.SeenAt = -1;
}

void FrameReportBeginFrame()
{
    if (!FrameReportEnabled()) return;
    FrameReportState &s = State();
    s.FrameStart = PlatformReadRealCounter();
    s.LastMark = s.FrameStart;
    // The GL device's draw report measures the same frames: this one counts when the window, opened
    // by its signal at the end of an earlier frame, holds it.
    ReadWindow(s);
    const FrameWindow &w = s.Window;
    const int64_t since = s.Frames - w.SeenAt;
    // The same test as in FrameInWindow, but without looking for the signal. With N 0 the signal's
    // own frame is therefore in the histograms and not in the draw report.
    GlDrawReportCount(!w.On || (w.SeenAt >= 0 && since >= w.After && (w.Length == 0 || since < w.After + w.Length)));
    for (double &t : s.Current) t = 0.0;
    s.InFrame = true;
}

void FrameReportMark(FrameReportPart part)
{
    if (!FrameReportEnabled()) return;
    FrameReportState &s = State();
    // The second test keeps part within Current.
    if (!s.InFrame || part >= FRAME_PART_COUNT) return;
    const uint64_t now = PlatformReadRealCounter();
    s.Current[part] += MicrosecondsBetween(s.LastMark, now);
    s.LastMark = now;
}

void FrameReportEndFrame()
{
    if (!FrameReportEnabled()) return;
    FrameReportState &s = State();
    if (!s.InFrame) return;
    // Read before any bookkeeping, so the report's own work here is not part of the frame. Time
    // after the last mark shows in the whole frame but in no part.
    const uint64_t now = PlatformReadRealCounter();
    s.InFrame = false;
    const bool counted = FrameInWindow(s);
    // Frames outside the window are numbered too, since the window's position is measured in them.
    // This must follow FrameInWindow, which uses the old value.
    s.Frames++;
    if (!counted) return;
    double work = 0.0;
    for (int part = 0; part < FRAME_PART_COUNT; part++)
    {
        // A part with no mark adds a 0 sample, so each part has one sample for every counted
        // frame.
        FrameHistogramAdd(&s.Parts[part], s.Current[part]);
        if (part != FRAME_PART_DRAWING && part != FRAME_PART_WAITING) work += s.Current[part];
    }
    FrameHistogramAdd(&s.Work, work);
    FrameHistogramAdd(&s.Frame, MicrosecondsBetween(s.FrameStart, now));
}

// These return the live histograms, which go on changing as frames end.
const FrameTimeHistogram &FrameReportPartHistogram(FrameReportPart part) { return State().Parts[part]; }
const FrameTimeHistogram &FrameReportWorkHistogram() { return State().Work; }
const FrameTimeHistogram &FrameReportFrameHistogram() { return State().Frame; }

static void PrintRow(FILE *out, const char *name, const FrameTimeHistogram &h)
{
    // The mean comes from the exact sum, the quantiles from lower bin edges, so frames all of
    // 12345 us print a median of 12.300 and a mean of 12.345.
    const double mean = h.Count ? h.SumMicroseconds / (double)h.Count : 0.0;
    std::fprintf(out, "  %-30s %9.3f %9.3f %9.3f\n", name, FrameHistogramQuantile(h, 0.5) / 1000.0,
                 FrameHistogramQuantile(h, 0.99) / 1000.0, mean / 1000.0);
}

void FrameReportPrint(FILE *out)
{
    if (!FrameReportEnabled()) return;
    const FrameReportState &s = State();
    // The order must follow FrameReportPart, whose values index this table.
    static const char *const kNames[FRAME_PART_COUNT] = {"world", "audio", "front end and HUD", "drawing",
                                                         "waiting"};
    std::fprintf(out, "frame report: %llu frames, ms a frame        median      99th      mean\n",
                 (unsigned long long)s.Frame.Count);
    if (s.Window.On)
    {
        std::fprintf(out, "  (the frames from %lld after the signal %s#%d", (long long)s.Window.After, s.Window.Name,
                     s.Window.Ordinal);
        if (s.Window.Length > 0) std::fprintf(out, ", %lld of them", (long long)s.Window.Length);
        std::fprintf(out, s.Window.SeenAt < 0 ? "; the signal never came)\n" : ")\n");
    }
    for (int part = 0; part < FRAME_PART_COUNT; part++) PrintRow(out, kNames[part], s.Parts[part]);
    PrintRow(out, "all but drawing and waiting", s.Work);
    PrintRow(out, "whole frame", s.Frame);
    std::fflush(out);
}
