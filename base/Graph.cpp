/*
 * Finds the segment holding x by a linear search and interpolates within it; both functions return
 * 0 for an empty graph.
 */
#include "base/Graph.h"

#include <cmath>

float Graph::GetValue(float x) const
{
    if (!Points || Count <= 0)
        return 0.0f;
    if (Count == 1 || x <= Points[0].X)
        return Points[0].Y;
    if (x >= Points[Count - 1].X)
        return Points[Count - 1].Y;
    for (int i = 0; i < Count - 1; i++)
    {
        const GraphPoint &a = Points[i];
        const GraphPoint &b = Points[i + 1];
        if (a.X <= x && x < b.X)
        {
            float dx = b.X - a.X;
            // Between (0, 10) and (4, 20), x = 1 gives f = 0.25 and the value 12.5.
            float f = fabsf(dx) > 0.000001f ? (x - a.X) / dx : 0.5f;
            return a.Y + (b.Y - a.Y) * f;
        }
    }
    // Reached when no segment matches, as with a NaN x.
    return Points[0].Y;
}

float GetCurveValueOrZero(const Graph *graph, float x)
{
    if (!graph || !graph->Points || graph->Count <= 0)
        return 0.0f;
    if (x < graph->Points[0].X || x > graph->Points[graph->Count - 1].X)
        return 0.0f;
    return graph->GetValue(x);
}
