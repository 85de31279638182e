#pragma once
// The OpenGL device's draw report, a measuring aid: with VX_GL_DRAW_REPORT
// naming a file, the device counts for each kind of draw (program, texture 0,
// blending, depth test and writes, alpha test, target size) its draws, the
// samples that passed the tests (pixels written, or blended) and the
// rasteriser's time, and writes the table, the costliest first, when the
// device goes. Each draw waits for its figures, so a reported run is slow:
// read the shares, not the times of the frame.

#include <string>
#include <vector>

struct GlDrawReportRow
{
    std::string Kind;
    long long Draws = 0;
    long long Samples = 0;
    double Milliseconds = 0.0;
};

// Starts counting, to be written to the file at the path (an empty path: counting, no file).
void GlDrawReportStart(const char *path);
bool GlDrawReportOn();
// Around one draw on the current OpenGL context.
void GlDrawReportBegin(const std::string &kind);
void GlDrawReportEnd();
// The rows so far, the costliest first.
std::vector<GlDrawReportRow> GlDrawReportRows();
// Writes the rows to the file (when one was named), forgets them and stops counting.
void GlDrawReportFinish();
