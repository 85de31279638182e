/*
 * Stores sets of (x, y) points in tagged pool memory and draws them as connected lines through
 * gFEGraphLineSink. SetStyle and SetPoint fill what the constructor allocated; Refresh then maps
 * each set through its own data range to the screen and cuts the lines at one reveal position
 * shared by the sets. Points of a set should run in ascending x, because drawing a set stops at
 * the first line that starts beyond the reveal.
 */
#include "feng/widgets/FEGraph.h"

#include "base/MemoryPool.h"

#include <cstring>
#include <new>

namespace
{
float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Screen units of the 640 x 480 screen (origin top-left) to clip space.
void Line(float x0, float y0, float x1, float y1, uint32_t colour)
{
    // Clip space has y upwards, so y is flipped: (320, 240) becomes (0, 0) and (640, 480) becomes
    // (1, -1).
    if (gFEGraphLineSink != nullptr)
        gFEGraphLineSink(x0 / 320.0f - 1.0f, 1.0f - y0 / 240.0f, x1 / 320.0f - 1.0f, 1.0f - y1 / 240.0f, colour);
}
} // namespace


FEGraph::FEGraph(float x, float y, float width, float height, int sets, int pointsPerSet)
    : FEWidget(x, y, width, height, true)
{
    if (sets <= 0)
        return;
    Sets = (FEGraphSet *)bMallocTagged((int)sizeof(FEGraphSet) * sets, "FEGraph sets", __LINE__, 0);
    if (Sets == nullptr)
        return;
    for (int i = 0; i < sets; i++)
        new (&Sets[i]) FEGraphSet();
    // SetCount has to be set before the loop below, as SetPointCount checks its set number against
    // it.
    SetCount = sets;
    Valid = 1;
    for (int i = 0; i < sets; i++)
        if (pointsPerSet > 0 && !SetPointCount(i, pointsPerSet))
            Valid = 0;
}

FEGraph::~FEGraph()
{
    for (int i = 0; i < SetCount; i++)
        if (Sets[i].Points != nullptr)
            bFree(Sets[i].Points);
    if (Sets != nullptr)
        bFree(Sets);
}

void FEGraph::SetStyle(int set, uint32_t colour, float minX, float maxX, float minY, float maxY)
{
    if (set < 0 || set >= SetCount)
        return;
    FEGraphSet &s = Sets[set];
    s.Colour = colour;
    s.MinX = minX;
    s.MaxX = maxX;
    s.MinY = minY;
    s.MaxY = maxY;
}

bool FEGraph::SetPointCount(int set, int count)
{
    if (set < 0 || set >= SetCount || count < 0)
        return false;
    FEGraphSet &s = Sets[set];
    if (count == s.Count)
        return true;
    float *points = nullptr;
    // The new array is complete before the old one is freed, so a failed allocation leaves the set
    // as it was. A count of 0 ends with Points null.
    if (count > 0)
    {
        points = (float *)bMallocTagged((int)sizeof(float) * 2 * count, "FEGraph points", __LINE__, 0);
        if (points == nullptr)
            return false;
        memset(points, 0, sizeof(float) * 2 * count);
        if (s.Points != nullptr)
            memcpy(points, s.Points, sizeof(float) * 2 * (count < s.Count ? count : s.Count));
    }
    if (s.Points != nullptr)
        bFree(s.Points);
    s.Points = points;
    s.Count = count;
    return true;
}

void FEGraph::SetPoint(int set, int index, float x, float y)
{
    if (set < 0 || set >= SetCount || index < 0 || index >= Sets[set].Count)
        return;
    Sets[set].Points[2 * index] = x;
    Sets[set].Points[2 * index + 1] = y;
}

// A data range of 0 on an axis puts every point on the rectangle's edge of that axis.
void FEGraph::MapPoint(const FEGraphSet &set, float x, float y, float *sx, float *sy) const
{
    const float rx = set.MaxX - set.MinX;
    const float ry = set.MaxY - set.MinY;
    const float fx = rx != 0.0f ? (x - set.MinX) / rx : 0.0f;
    // Larger y values lie higher up: with Y 100, Height 50 and fy 0.25 the point lands at 137.5.
    const float fy = ry != 0.0f ? (y - set.MinY) / ry : 0.0f;
    *sx = X + fx * Width;
    *sy = Y + Height - fy * Height;
}

void FEGraph::Refresh()
{
    // The set whose last point lies furthest right sets where the reveal starts and ends.
    const FEGraphSet *widest = nullptr;
    for (int i = 0; i < SetCount; i++)
        if (Sets[i].Count > 0 && (widest == nullptr ||
                                  Sets[i].Points[2 * (Sets[i].Count - 1)] > widest->Points[2 * (widest->Count - 1)]))
            widest = &Sets[i];
    if (widest == nullptr)
        return;
    const float start = widest->Points[0];
    const float largest = widest->Points[2 * (widest->Count - 1)];
    float reveal = start + (largest - start) * Progress;
    // The range may run backwards (MinX above MaxX), so its ends are sorted before the clamp.
    const float lo = widest->MinX < widest->MaxX ? widest->MinX : widest->MaxX;
    const float hi = widest->MinX < widest->MaxX ? widest->MaxX : widest->MinX;
    reveal = reveal < lo ? lo : (reveal > hi ? hi : reveal);
    float revealX = 0.0f, unused = 0.0f;
    // The data position becomes a screen x here, which also works for sets with other ranges.
    MapPoint(*widest, reveal, widest->MinY, &revealX, &unused);

    for (int i = 0; i < SetCount; i++)
    {
        const FEGraphSet &s = Sets[i];
        for (int k = 0; k + 1 < s.Count; k++)
        {
            float x0, y0, x1, y1;
            MapPoint(s, s.Points[2 * k], s.Points[2 * k + 1], &x0, &y0);
            MapPoint(s, s.Points[2 * k + 2], s.Points[2 * k + 3], &x1, &y1);
            if (x0 > revealX)
                break;
            if (x1 > revealX)
            {
                // The line crosses the reveal, so its end is interpolated: x0 100, x1 200 and
                // revealX 150 give f 0.5, half of the way in y.
                const float f = x1 != x0 ? Clamp01((revealX - x0) / (x1 - x0)) : 0.0f;
                Line(x0, y0, revealX, y0 + (y1 - y0) * f, s.Colour);
                break;
            }
            Line(x0, y0, x1, y1, s.Colour);
        }
    }
    if (Progress < 1.0f)
        Line(revealX, Y, revealX, Y + Height, 0xFFFFFF00u);
}
