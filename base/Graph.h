// Piecewise-linear graphs over (x, y) point tables sorted by x. A Graph does
// not own its points; they are fixed tables of the graph's user.
#pragma once

#include <cstdint>

struct GraphPoint
{
    float X;
    float Y;
};

struct Graph
{
    const GraphPoint *Points;
    int32_t Count;

    Graph() : Points(nullptr), Count(0) {}
    Graph(const GraphPoint *points, int count) : Points(points), Count(count) {}

    // Value at x, held at the first and last y outside the table.
    float GetValue(float x) const;
};

// The same interpolation, but 0 outside the graph's x range.
float GetCurveValueOrZero(const Graph *graph, float x);
