/*
 * Measures OpenGL draws one at a time and adds the figures up per kind of draw in one report
 * shared by all the functions here. A begin call drains the pipeline, starts a clock and opens the
 * queries; the matching end call closes them, waits for the results and adds them to the row keyed
 * by the kind's text. Frames are counted apart, so that the written table can divide each total by
 * them. Counting has to be started first, and finishing writes the table and puts the shared state
 * back to its defaults.
 */
#include "platform/RenderGlDrawReport.h"

#include "platform/RenderGl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

namespace
{

struct DrawReport
{
    bool On = false;
    std::string Path;
    // Samples passed, then elapsed time. Zero means not yet generated: that waits for the first
    // counted draw.
    GLuint Queries[2] = {};
    // The pipeline's counts (fragment and vertex shader runs), where the driver has them.
    bool Statistics = false;
    // Fragment runs, then vertex runs; both stay 0 without the extension.
    GLuint StatisticQueries[2] = {};
    std::string Kind;
    // True between a begin that was accepted and its end, so an end without one does nothing.
    bool Open = false;
    bool Counting = true;
    long long Frames = 0;
    std::chrono::steady_clock::time_point Start;
    std::map<std::string, GlDrawReportRow> Rows;
};

DrawReport sReport;

} // namespace

void GlDrawReportStart(const char *path)
{
    // Only the figures are cleared; query objects from an earlier start stay in use.
    sReport.Rows.clear();
    sReport.Frames = 0;
    sReport.Path = path != nullptr ? path : "";
    sReport.On = true;
}

bool GlDrawReportOn() { return sReport.On; }

void GlDrawReportCount(bool on) { sReport.Counting = on; }

void GlDrawReportFramePresented()
{
    if (sReport.On && sReport.Counting) sReport.Frames++;
}

long long GlDrawReportFrames() { return sReport.Frames; }

void GlDrawReportBegin(const std::string &kind)
{
    // A nested begin is dropped, since OpenGL allows one active query per target.
    if (!sReport.On || sReport.Open || !sReport.Counting) return;
    if (sReport.Queries[0] == 0)
    {
        glGenQueries(2, sReport.Queries);
        sReport.Statistics = epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
        if (sReport.Statistics) glGenQueries(2, sReport.StatisticQueries);
    }
    sReport.Kind = kind;
    sReport.Open = true;
    // The work queued before the draw is done first, so that the wall time below is the draw's own
    // (all of it when the rasteriser works on this thread).
    glFinish();
    sReport.Start = std::chrono::steady_clock::now();
    glBeginQuery(GL_SAMPLES_PASSED, sReport.Queries[0]);
    glBeginQuery(GL_TIME_ELAPSED, sReport.Queries[1]);
    if (sReport.Statistics)
    {
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, sReport.StatisticQueries[0]);
        glBeginQuery(GL_VERTEX_SHADER_INVOCATIONS_ARB, sReport.StatisticQueries[1]);
    }
}

void GlDrawReportEnd()
{
    // Tests Open and not Counting, so a draw already begun is still closed and recorded if
    // counting was turned off meanwhile.
    if (!sReport.Open) return;
    sReport.Open = false;
    if (sReport.Statistics)
    {
        glEndQuery(GL_VERTEX_SHADER_INVOCATIONS_ARB);
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    }
    glEndQuery(GL_TIME_ELAPSED);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 samples = 0, nanoseconds = 0, shaded = 0, vertices = 0;
    // Asking for GL_QUERY_RESULT blocks until the driver has the figure.
    glGetQueryObjectui64v(sReport.Queries[0], GL_QUERY_RESULT, &samples);
    glGetQueryObjectui64v(sReport.Queries[1], GL_QUERY_RESULT, &nanoseconds);
    if (sReport.Statistics)
    {
        glGetQueryObjectui64v(sReport.StatisticQueries[0], GL_QUERY_RESULT, &shaded);
        glGetQueryObjectui64v(sReport.StatisticQueries[1], GL_QUERY_RESULT, &vertices);
    }
    glFinish();
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - sReport.Start;
    // The first draw of a kind creates its row with zero totals.
    GlDrawReportRow &row = sReport.Rows[sReport.Kind];
    row.WallMilliseconds += wall.count();
    row.Kind = sReport.Kind;
    row.Draws++;
    row.Samples += (long long)samples;
    row.Shaded += (long long)shaded;
    row.Vertices += (long long)vertices;
    // Nanoseconds to milliseconds: 2500000 becomes 2.5.
    row.Milliseconds += (double)nanoseconds * 1e-6;
}

std::vector<GlDrawReportRow> GlDrawReportRows()
{
    std::vector<GlDrawReportRow> rows;
    for (const auto &entry : sReport.Rows) rows.push_back(entry.second);
    // Rows of equal wall time keep the map's order, which is by kind.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const GlDrawReportRow &a, const GlDrawReportRow &b) {
                         return a.WallMilliseconds > b.WallMilliseconds;
                     });
    return rows;
}

void GlDrawReportFinish()
{
    if (!sReport.On) return;
    if (!sReport.Path.empty())
    {
        FILE *f = std::fopen(sReport.Path.c_str(), "w");
        if (f != nullptr)
        {
            // With no frame counted the divisor is 1, so the per-frame columns show the totals.
            // Ten draws over four frames give 2.50.
            const double frames = sReport.Frames > 0 ? (double)sReport.Frames : 1.0;
            std::fprintf(f, "frames counted: %lld\n", sReport.Frames);
            std::fprintf(f, "%-100s %10s %14s %10s %10s %12s %10s %12s %12s %11s\n", "kind of draw", "draws", "samples",
                         "ms", "draws/fr", "samples/fr", "ms/fr", "shaded/fr", "vertices/fr", "wall ms/fr");
            for (const GlDrawReportRow &r : GlDrawReportRows())
                std::fprintf(f, "%-100s %10lld %14lld %10.1f %10.2f %12.0f %10.3f %12.0f %12.0f %11.3f\n",
                             r.Kind.c_str(), r.Draws, r.Samples, r.Milliseconds, (double)r.Draws / frames,
                             (double)r.Samples / frames, r.Milliseconds / frames, (double)r.Shaded / frames,
                             (double)r.Vertices / frames, r.WallMilliseconds / frames);
            std::fclose(f);
        }
        else
            std::fprintf(stderr, "draw report: cannot write %s\n", sReport.Path.c_str());
    }
    // Deleting needs the OpenGL context still current, and must come before the reset below clears
    // the names.
    if (sReport.Queries[0] != 0) glDeleteQueries(2, sReport.Queries);
    if (sReport.StatisticQueries[0] != 0) glDeleteQueries(2, sReport.StatisticQueries);
    sReport = DrawReport();
}
