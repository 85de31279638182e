#pragma once
// The OpenGL device's draw report, a measuring aid: with VX_GL_DRAW_REPORT
// naming a file, the device counts for each kind of draw (program, texture 0,
// blending, depth test and writes, alpha test, target size) its draws, the
// samples that passed the tests (pixels written, or blended), the fragment
// and vertex shader runs (where the driver counts them) and the rasteriser's
// time, and writes the table, the costliest first, when the
// device goes. Each draw waits for its figures, so a reported run is slow:
// read the shares, not the times of the frame. The program counts only the
// frames of its frame report's window (VX_FRAME_REPORT_AFTER), and the table
// gives each figure a frame as well, over the frames presented while counting.

#include <string>
#include <vector>

struct GlDrawReportRow
{
    std::string Kind;
    long long Draws = 0;
    long long Samples = 0;
    long long Shaded = 0;   // fragment shader runs (0 where the driver does not count them)
    long long Vertices = 0; // vertex shader runs (likewise)
    double Milliseconds = 0.0;
    // From the draw's start, with the work before it finished, to its figures: the rasteriser's
    // whole time for the draw when it works on the program's thread (LP_NUM_THREADS=0).
    double WallMilliseconds = 0.0;
};

// Starts counting, to be written to the file at the path (an empty path: counting, no file).
void GlDrawReportStart(const char *path);
bool GlDrawReportOn();
// Draws and presented frames count only while counting is on (it is from the start): the program
// turns it off for the frames outside its frame report's window.
void GlDrawReportCount(bool on);
// One frame presented (counted while counting).
void GlDrawReportFramePresented();
long long GlDrawReportFrames();
// Around one draw on the current OpenGL context.
void GlDrawReportBegin(const std::string &kind);
void GlDrawReportEnd();
// The rows so far, the costliest (by wall time) first.
std::vector<GlDrawReportRow> GlDrawReportRows();
// Writes the rows to the file (when one was named), forgets them and stops counting.
void GlDrawReportFinish();
