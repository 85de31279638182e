#include "base/files/QuickSplineChunks.h"

#include "base/QuickSpline.h"

#include <cstring>

// Chunk loading. Each child chunk of the spline container holds one spline:
// its record at the first 16-byte boundary at or after 16 bytes from the
// child's start, its point block at the first 16-byte boundary at or after the
// child's start + 24 + the 32-bit size stored at child start + 12.
static uintptr_t AlignUp16(uintptr_t a)
{
    return (a + 15) & ~(uintptr_t)15;
}

static QuickSpline *SplineRecord(bChunk *child)
{
    return (QuickSpline *)AlignUp16((uintptr_t)child + 16);
}

// The child after prev (the first one for null); null at the end of the
// container or at a child that runs past it.
static bChunk *NextChild(bChunk *container, bChunk *prev)
{
    uint8_t *next = prev ? (uint8_t *)prev->GetNext() : container->GetData();
    uint8_t *end = (uint8_t *)container->GetLastChunk();
    if (end - next < BCHUNK_HEADER_SIZE)
        return nullptr;
    bChunk *child = (bChunk *)next;
    return child->GetSize() <= (uint32_t)(end - child->GetData()) ? child : nullptr;
}

// Locates the spline record of one child chunk; null for padding and for a
// child too small for the record and the points it claims.
static QuickSpline *LocateSpline(bChunk *child)
{
    if (child->GetID() == BCHUNK_NULL)
        return nullptr;
    uintptr_t end = (uintptr_t)child->GetNext();
    QuickSpline *spline = SplineRecord(child);
    if ((uintptr_t)(spline + 1) > end)
        return nullptr;
    uint32_t inner;
    memcpy(&inner, child->GetData() + 4, 4);
    if (inner > child->GetSize())
        return nullptr;
    uintptr_t points = AlignUp16((uintptr_t)child + 24 + inner);
    if (spline->EndMode < QUICKSPLINE_CLOSED || spline->EndMode > QUICKSPLINE_OPEN)
        return nullptr;
    if (points + ((uintptr_t)spline->NumPoints + 3) * sizeof(QuickSplinePoint) > end)
        return nullptr;
    spline->PointBlock = (QuickSplinePoint *)points;
    spline->Points = (QuickSplinePoint *)points + 1;
    return spline;
}

int LoadQuickSplineChunk(bChunk *chunk)
{
    if (!chunk || chunk->GetID() != BCHUNK_QUICK_SPLINES)
        return 0;
    for (bChunk *child = NextChild(chunk, nullptr); child; child = NextChild(chunk, child))
    {
        QuickSpline *spline = LocateSpline(child);
        if (spline)
            AttachLoadedQuickSpline(spline);
    }
    return 1;
}

int UnloadQuickSplineChunk(bChunk *chunk)
{
    if (!chunk || chunk->GetID() != BCHUNK_QUICK_SPLINES)
        return 0;
    for (bChunk *child = NextChild(chunk, nullptr); child; child = NextChild(chunk, child))
        DetachLoadedQuickSpline(SplineRecord(child));
    return 1;
}
