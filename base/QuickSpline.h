// Catmull-Rom splines through 4-component control points, as used by track
// paths, cameras and AI. The fourth component of a point holds its cumulative
// arc length once ComputeArcLengths has run. Splines are built at run time or
// loaded in place from chunk 0x8003B000, so the record keeps its 32-bit file
// layout: the point block holds count + 3 points, one before point 0 and two
// after the last, filled by PrepareEnds.
#pragma once

#include "base/bRef32.h"
#include "base/bVector.h"

#include <cstdint>

struct SnapshotStream;

static const uint32_t BCHUNK_QUICK_SPLINES = 0x8003B000u;

enum QuickSplineEndMode
{
    QUICKSPLINE_CLOSED = 0,
    QUICKSPLINE_CLAMPED = 1,
    QUICKSPLINE_OPEN = 2,
};

// The three bases: 0 position, 1 first derivative, 2 second derivative.
enum
{
    QUICKSPLINE_POSITION = 0,
    QUICKSPLINE_TANGENT = 1,
    QUICKSPLINE_CURVATURE = 2,
};

// A control point: x, y, z and the cumulative arc length in w.
typedef bVector4 QuickSplinePoint;

struct QuickSpline
{
    uint32_t NameHash;      // 0 for splines built at run time
    int32_t EndMode;
    int32_t BasisKind;      // 0: the standard bases
    float ParamMax;
    float ParamMin;
    float LoopLength;       // span of the 4th component used at the ends
    uint8_t Dirty;
    uint8_t OwnsPoints;
    uint8_t ExtraPoints;    // 2 closed, 3 otherwise
    uint8_t Pad;
    uint16_t Capacity;
    uint16_t NumPoints;
    bRef32<QuickSplinePoint> PointBlock;
    bRef32<QuickSplinePoint> Points;    // point 0, the second entry of the block
    bRef32<float> Basis;                // 3 x 16 floats, null unless the basis kind is 0

    // A run-time spline with room for capacity points (the block comes from the main pool).
    QuickSpline(int end_mode, int basis_kind, int capacity);
    ~QuickSpline();
    QuickSpline(const QuickSpline &) = delete;
    QuickSpline &operator=(const QuickSpline &) = delete;

    QuickSplinePoint *GetPoints() const { return Points.Get(); }
    int GetNumPoints() const { return NumPoints; }

    // Sets the point count (at most the capacity) and the parameter range of the end mode.
    void SetNumPoints(int n);
    void SetPoint(int i, float x, float y, float z, float w = 0.0f);

    // Fills the points before the first and after the last from the end mode.
    void PrepareEnds();

    // Position (basis 0) or derivative (1, 2) at parameter t.
    void Evaluate(QuickSplinePoint *out, float t, int basis = QUICKSPLINE_POSITION);

    // Newton search, with a secant fall-back, for the parameter nearest point.
    float FindNearestParameter(const QuickSplinePoint &point, float t, float tolerance);

    // The parameter at which x is reached, for splines whose x grows with t.
    float FindParameterForX(float x);

    int FindNearestControlPoint(const QuickSplinePoint &point, int start);

    // True when the path turns back on itself at some control point.
    bool HasReversal();

    // Stores cumulative arc lengths in the points' 4th component, sampling each segment.
    void ComputeArcLengths(int steps_per_segment);

    // Saves, loads or hashes the point count and points (block "QuickSpline"); false
    // when a loaded count does not fit the capacity.
    bool Serialize(SnapshotStream *stream, int floats_per_point);

    // The record of a loaded spline has no constructor of its own.
    QuickSpline() = default;

    QuickSplinePoint *GetBlockPoint(int index) const { return Points.Get() + index; }
};
static_assert(sizeof(QuickSpline) == 44, "QuickSpline record layout");
static_assert(__builtin_offsetof(QuickSpline, Dirty) == 24, "QuickSpline record layout");
static_assert(__builtin_offsetof(QuickSpline, Capacity) == 28, "QuickSpline record layout");
static_assert(__builtin_offsetof(QuickSpline, PointBlock) == 32, "QuickSpline record layout");

// A spline record placed by loaded data (base/files/QuickSplineChunks.h) joins
// the loaded splines, or leaves them.
void AttachLoadedQuickSpline(QuickSpline *spline);
void DetachLoadedQuickSpline(QuickSpline *spline);

// The spline loaded from chunk data with this name hash, or null.
QuickSpline *FindLoadedQuickSpline(uint32_t name_hash);
int CountLoadedQuickSplines();

// Statistics of FindParameterForX: the most rounds and the largest error seen.
extern int gQuickSplineMaxRounds;
extern float gQuickSplineMaxError;
