#include "platform/RenderGlDrawReport.h"

#include "platform/RenderGl.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace
{

struct DrawReport
{
    bool On = false;
    std::string Path;
    GLuint Queries[2] = {};
    std::string Kind;
    bool Open = false;
    bool Counting = true;
    long long Frames = 0;
    std::map<std::string, GlDrawReportRow> Rows;
};

DrawReport sReport;

} // namespace

void GlDrawReportStart(const char *path)
{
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
    if (!sReport.On || sReport.Open || !sReport.Counting) return;
    if (sReport.Queries[0] == 0) glGenQueries(2, sReport.Queries);
    sReport.Kind = kind;
    sReport.Open = true;
    glBeginQuery(GL_SAMPLES_PASSED, sReport.Queries[0]);
    glBeginQuery(GL_TIME_ELAPSED, sReport.Queries[1]);
}

void GlDrawReportEnd()
{
    if (!sReport.Open) return;
    sReport.Open = false;
    glEndQuery(GL_TIME_ELAPSED);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 samples = 0, nanoseconds = 0;
    glGetQueryObjectui64v(sReport.Queries[0], GL_QUERY_RESULT, &samples);
    glGetQueryObjectui64v(sReport.Queries[1], GL_QUERY_RESULT, &nanoseconds);
    GlDrawReportRow &row = sReport.Rows[sReport.Kind];
    row.Kind = sReport.Kind;
    row.Draws++;
    row.Samples += (long long)samples;
    row.Milliseconds += (double)nanoseconds * 1e-6;
}

std::vector<GlDrawReportRow> GlDrawReportRows()
{
    std::vector<GlDrawReportRow> rows;
    for (const auto &entry : sReport.Rows) rows.push_back(entry.second);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const GlDrawReportRow &a, const GlDrawReportRow &b) { return a.Milliseconds > b.Milliseconds; });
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
            const double frames = sReport.Frames > 0 ? (double)sReport.Frames : 1.0;
            std::fprintf(f, "frames counted: %lld\n", sReport.Frames);
            std::fprintf(f, "%-100s %10s %14s %10s %10s %12s %10s\n", "kind of draw", "draws", "samples", "ms",
                         "draws/fr", "samples/fr", "ms/fr");
            for (const GlDrawReportRow &r : GlDrawReportRows())
                std::fprintf(f, "%-100s %10lld %14lld %10.1f %10.2f %12.0f %10.3f\n", r.Kind.c_str(), r.Draws, r.Samples,
                             r.Milliseconds, (double)r.Draws / frames, (double)r.Samples / frames,
                             r.Milliseconds / frames);
            std::fclose(f);
        }
        else
            std::fprintf(stderr, "draw report: cannot write %s\n", sReport.Path.c_str());
    }
    if (sReport.Queries[0] != 0) glDeleteQueries(2, sReport.Queries);
    sReport = DrawReport();
}
