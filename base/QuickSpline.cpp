/*
 * Evaluates and searches cubic splines whose point array has spare slots around it for the
 * neighbours of the end segments. SetNumPoints and SetPoint mark the spline dirty, and Evaluate
 * fills those slots through PrepareEnds before it reads them. The arc length pass and both
 * parameter searches work by calling Evaluate repeatedly. Run-time splines own their block, while
 * loaded ones borrow theirs and are kept in a list searched by name hash; both kinds share one
 * basis table.
 */
#include "base/QuickSpline.h"

#include "base/MemoryPool.h"
#include "base/SnapshotStream.h"
#include "base/bList.h"
#include "base/bFloor.h"

#include <cmath>
#include <cstring>

int gQuickSplineMaxRounds = 0;
float gQuickSplineMaxError = 0.0f;

// Stays below 2^24, so a float in this range still holds whole segment numbers exactly and
// converts to int without overflow.
static const float OPEN_RANGE = 9999999.0f;

// Rows are control points k, columns the coefficients of 1, t, t^2, t^3.
static const float sBasisRows[3][4][4] = {
    {{0, -0.5f, 1, -0.5f}, {1, 0, -2.5f, 1.5f}, {0, 0.5f, 2, -1.5f}, {0, 0, -0.5f, 0.5f}},
    {{-0.5f, 2, -1.5f, 0}, {0, -5, 4.5f, 0}, {0.5f, 4, -4.5f, 0}, {0, -1, 1.5f, 0}},
    {{2, -3, 0, 0}, {-5, 9, 0, 0}, {4, -9, 0, 0}, {-1, 3, 0, 0}},
};

// The bases are built once, in pool memory so that loaded records can refer to them,
// and stored transposed: basis[b][power][k].
static float *sBases = nullptr;
static bPList sLoadedSplines;

// Transposing puts the four point weights of one power side by side, so Evaluate can load them as
// one vector. After a failed allocation the pointer stays null and the next call tries again.
static float *GetBases()
{
    if (!sBases)
    {
        sBases = (float *)bMalloc(3 * 16 * sizeof(float), ALLOC_ALIGN(16));
        if (!sBases)
            return nullptr;
        for (int b = 0; b < 3; b++)
            for (int k = 0; k < 4; k++)
                for (int p = 0; p < 4; p++)
                    sBases[b * 16 + p * 4 + k] = sBasisRows[b][k][p];
    }
    return sBases;
}

static float NonNegativeMod(float x, float m)
{
    if (m == 0.0f)
        return 0.0f;
    m = fabsf(m);
    // floorf rounds down for negative x too: x = -0.25 with m = 4 gives -0.25 + 4 = 3.75.
    float r = x - m * floorf(x / m);
    // A tiny negative x can round up to m itself, which lies outside [0, m).
    return r >= m ? 0.0f : r;
}

static QuickSplinePoint Sub(const QuickSplinePoint &a, const QuickSplinePoint &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

static QuickSplinePoint AddScaled(const QuickSplinePoint &a, const QuickSplinePoint &d, float s)
{
    return {a.x + d.x * s, a.y + d.y * s, a.z + d.z * s, a.w + d.w * s};
}

static float Dot3(const QuickSplinePoint &a, const QuickSplinePoint &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

static float Distance3(const QuickSplinePoint &a, const QuickSplinePoint &b)
{
    QuickSplinePoint d = Sub(a, b);
    return sqrtf(Dot3(d, d));
}

QuickSpline::QuickSpline(int end_mode, int basis_kind, int capacity)
{
    if (capacity < 0)
        capacity = 0;
    // Capacity is stored in 16 bits, and three more slots are allocated on top of it.
    if (capacity > 0xFFFF - 3)
        capacity = 0xFFFF - 3;
    NameHash = 0;
    EndMode = end_mode;
    BasisKind = basis_kind;
    ParamMax = 0.0f;
    ParamMin = 0.0f;
    LoopLength = 0.0f;
    Dirty = 1;
    OwnsPoints = 1;
    ExtraPoints = end_mode == QUICKSPLINE_CLOSED ? 2 : 3;
    Pad = 0;
    NumPoints = 0;
    QuickSplinePoint *block =
        (QuickSplinePoint *)bMalloc((capacity + 3) * (int)sizeof(QuickSplinePoint), ALLOC_ALIGN(16));
    // A failed allocation leaves capacity 0, so SetNumPoints keeps the count at 0 and the other
    // methods return before touching points.
    Capacity = block ? (uint16_t)capacity : 0;
    if (block)
        memset(block, 0, (size_t)(capacity + 3) * sizeof(QuickSplinePoint));
    PointBlock = block;
    // Point 0 is the second slot, which makes p[-1] a valid place for the neighbour before it.
    Points = block ? block + 1 : nullptr;
    float *bases = GetBases();
    // Any other basis kind leaves this null, and Evaluate then returns zeros.
    Basis = basis_kind == 0 ? bases : nullptr;
}

QuickSpline::~QuickSpline()
{
    if (OwnsPoints && PointBlock.Get())
        bFree(PointBlock.Get());
}

// Must come before SetPoint, which ignores indices at or past the count. Four points give the
// range 0 to 4 when closed, as the way back to point 0 is a segment too, and 0 to 3 when clamped.
void QuickSpline::SetNumPoints(int n)
{
    if (n < 0)
        n = 0;
    if (n > Capacity)
        n = Capacity;
    NumPoints = (uint16_t)n;
    // The slots after the last point move with the count, so they have to be filled again.
    Dirty = 1;
    ParamMin = 0.0f;
    if (n == 0)
        ParamMax = 0.0f;
    else if (EndMode == QUICKSPLINE_CLOSED)
        ParamMax = (float)n;
    else if (EndMode == QUICKSPLINE_CLAMPED)
        ParamMax = (float)(n - 1);
    else
    {
        ParamMin = -OPEN_RANGE;
        ParamMax = OPEN_RANGE;
    }
}

void QuickSpline::SetPoint(int i, float x, float y, float z, float w)
{
    if (i < 0 || i >= NumPoints)
        return;
    Points.Get()[i] = {x, y, z, w};
    // Writes through GetPoints do not set this flag, so after such writes the caller has to run
    // PrepareEnds itself.
    Dirty = 1;
}

void QuickSpline::PrepareEnds()
{
    int n = NumPoints;
    QuickSplinePoint *p = Points.Get();
    Dirty = 0;
    if (!p || n == 0)
        return;
    float L = LoopLength;
    if (EndMode == QUICKSPLINE_CLOSED)
    {
        p[-1] = p[n - 1];
        p[n] = p[0];
        p[n + 1] = p[n > 1 ? 1 : 0];
        // Keeps w rising across the seam. With w = 0, 10, 20, 30 and L = 40, the slot before gets
        // 30 - 40 = -10 and the two after get 40 and 50; plain copies would make w fall from 30 to
        // 0 in the closing segment.
        if (L != 0.0f)
        {
            p[-1].w = p[n - 1].w - L;
            p[n].w = p[0].w + L;
            p[n + 1].w = p[n > 1 ? 1 : 0].w + L;
        }
    }
    else if (EndMode == QUICKSPLINE_CLAMPED)
    {
        p[-1] = p[0];
        p[n] = p[n - 1];
        // The copied ends would flatten w, so it is reflected instead: about 0 at the front, about
        // L at the back.
        if (L != 0.0f)
        {
            p[-1].w = -p[n > 1 ? 1 : 0].w;
            p[n].w = 2.0f * L - p[n - 1].w;
        }
    }
    else
    {
        // One point gives no direction to extend, so both neighbours are copies of it.
        if (n == 1)
        {
            p[-1] = p[0];
            p[1] = p[0];
            return;
        }
        // Continues the first segment backwards by its own length: x = 2, 5 puts -1 before point
        // 0. The last segment is extended the same way.
        p[-1] = AddScaled(p[0], Sub(p[1], p[0]), -1.0f);
        p[n] = AddScaled(p[n - 1], Sub(p[n - 1], p[n - 2]), 1.0f);
    }
}

void QuickSpline::Evaluate(QuickSplinePoint *out, float t, int basis)
{
    *out = {0, 0, 0, 0};
    if (Dirty)
        PrepareEnds();
    int n = NumPoints;
    const float *bases = Basis.Get();
    QuickSplinePoint *p = Points.Get();
    // The output is already zero, so an empty spline, missing bases or an unknown basis yields the
    // zero point.
    if (n == 0 || !p || !bases || basis < 0 || basis > 2)
        return;

    if (EndMode == QUICKSPLINE_CLOSED)
        t = NonNegativeMod(t, ParamMax);
    else if (EndMode == QUICKSPLINE_CLAMPED)
    {
        float hi = ParamMax - 1e-7f;
        t = t < ParamMin ? ParamMin : (t > hi ? hi : t);
        // With a single point ParamMax is 0 and hi is just below it, which would otherwise select
        // segment -1.
        if (t < 0.0f)
            t = 0.0f;
    }
    // Whatever the mode, t stays a number the segment index can hold: a NaN
    // or a far-off range from damaged data lands on an end instead.
    if (!(t >= -OPEN_RANGE))
        t = -OPEN_RANGE;
    else if (t > OPEN_RANGE)
        t = OPEN_RANGE;

    // Floor rather than truncation keeps u in the segment for negative t: -0.25 gives segment -1
    // and u = 0.75.
    float fi = bFloor(t);
    int i = (int)fi;
    float u = t - fi;
    QuickSplinePoint q[4];
    // With 4 points and t = 5.5, k runs from 4 to 7 and the points lie 1 to 4 last-segment steps
    // past point 3. The position comes out 2.5 steps past it, which is t - 3.
    if (EndMode == QUICKSPLINE_OPEN && n >= 2 && (i < 0 || i >= n - 1))
    {
        // Beyond the ends of an open spline the end segments carry on straight.
        for (int j = 0; j < 4; j++)
        {
            const int k = i - 1 + j;
            if (k < -1)
                q[j] = AddScaled(p[0], Sub(p[0], p[1]), (float)-k);
            else if (k >= n)
                q[j] = AddScaled(p[n - 1], Sub(p[n - 1], p[n - 2]), (float)(k + 1 - n));
            else
                q[j] = p[k];
        }
    }
    else
    {
        // Only prepared points are read: a closed spline prepares two after
        // its last point, the other modes one.
        const int last = EndMode == QUICKSPLINE_CLOSED ? n + 1 : n;
        // A clamped spline of 4 points at t = 3 asks for points 2 to 5, and 5 is pulled back to 4.
        // There u is 0, so that last point has no weight in position or tangent.
        for (int j = 0; j < 4; j++)
            q[j] = p[bClamp(i - 1 + j, -1, last)];
    }
    // The weight of point j sums its basis row in the order of the powers,
    // each from 0; the point sums the weighted points in the order of j, from
    // 0: four weights, then the four components, a lane each.
    const float *m = bases + basis * 16;
    const float u2 = u * u;
    const float powers[4] = {1.0f, u, u2, u2 * u};
    bFloat4 w = bSplat(0.0f);
    for (int pw = 0; pw < 4; pw++)
    {
        bFloat4 row;
        __builtin_memcpy(&row, m + pw * 4, sizeof(row));
        w = w + bSplat(powers[pw]) * row;
    }
    bFloat4 sum = bSplat(0.0f);
    for (int j = 0; j < 4; j++)
        sum = sum + bSplat(w[j]) * bLoad4(q[j]);
    bStore4(out, sum);
}

// Each point gets the length summed before it. Chords between samples stand in for the curve, so
// more steps bring the sum closer to the true length. Evaluate blends the w values while they are
// being rewritten, which does no harm because Distance3 ignores w.
void QuickSpline::ComputeArcLengths(int steps)
{
    int n = NumPoints;
    QuickSplinePoint *p = Points.Get();
    if (!p || n == 0)
        return;
    if (steps < 1)
        steps = 1;
    if (Dirty)
        PrepareEnds();
    int last_segment = n - 1;
    // The number of segments to measure: n when closed, n - 1 when clamped. The comparisons come
    // before the cast, so a NaN or oversized ParamMax still gives a count from 0 to n.
    if (EndMode != QUICKSPLINE_OPEN)
        last_segment = !(ParamMax > 0.0f) ? 0 : (ParamMax >= (float)n ? n : (int)ParamMax);
    float total = 0.0f;
    for (int i = 0; i < n; i++)
    {
        p[i].w = total;
        if (i >= last_segment)
            continue;
        QuickSplinePoint prev, cur;
        Evaluate(&prev, (float)i, QUICKSPLINE_POSITION);
        for (int k = 1; k <= steps; k++)
        {
            // At the closing segment's end the parameter wraps to 0, which is the same place.
            Evaluate(&cur, (float)i + (float)k / (float)steps, QUICKSPLINE_POSITION);
            total += Distance3(prev, cur);
            prev = cur;
        }
    }
    LoopLength = total;
    // The end slots still carry the old w values and must be refilled from the new lengths and
    // LoopLength.
    PrepareEnds();
}

// Slides t until the offset from curve to point has almost no part along the tangent. It follows
// the curve from the starting t, so it can settle on a local nearest place, and the last t is
// returned even without convergence.
float QuickSpline::FindNearestParameter(const QuickSplinePoint &point, float t, float tolerance)
{
    float limit = 1.0f;
    float prev_s = 0.0f;
    float prev_step = 0.0f;
    for (int iteration = 0; iteration < 998; iteration++)
    {
        QuickSplinePoint pos, tangent;
        Evaluate(&pos, t, QUICKSPLINE_POSITION);
        Evaluate(&tangent, t, QUICKSPLINE_TANGENT);
        float tangent_length = sqrtf(Dot3(tangent, tangent));
        if (tangent_length == 0.0f)
            break;
        // Signed distance still to go along the unit tangent. If it is 5 where the tangent length
        // is 10, the first step is 5 / 10 = 0.5.
        float s = Dot3(Sub(point, pos), tangent) / tangent_length;
        if (fabsf(s) < tolerance)
            break;
        float divisor = tangent_length;
        if (iteration > 0)
        {
            if (prev_step == 0.0f)
                break;
            // From the second round on, the slope is measured from how much s changed over the
            // last step, instead of being taken from the tangent length.
            divisor = -(s - prev_s) / prev_step;
            if (divisor == 0.0f)
                break;
        }
        float step = s / divisor;
        // A change of direction means the target was overshot, so halving the limit damps swinging
        // back and forth.
        if (iteration > 0 && (step < 0.0f) != (prev_step < 0.0f))
            limit *= 0.5f;
        if (step > limit)
            step = limit;
        if (step < -limit)
            step = -limit;
        t += step;
        if (EndMode == QUICKSPLINE_CLOSED)
            t = NonNegativeMod(t, ParamMax);
        else if (EndMode == QUICKSPLINE_CLAMPED)
        {
            float hi = ParamMax - 1e-7f;
            t = t < ParamMin ? ParamMin : (t > hi ? hi : t);
        }
        prev_s = s;
        prev_step = step;
    }
    return t;
}

// Brackets x between two parameters and narrows by linear interpolation. An x outside the
// bracket's values returns the nearer end and leaves the statistics alone.
float QuickSpline::FindParameterForX(float x)
{
    int n = NumPoints;
    float a, b;
    if (EndMode == QUICKSPLINE_CLOSED)
    {
        a = ParamMin;
        // ParamMax itself would wrap to 0 and give the x of the first point.
        b = ParamMax - 0.001f;
    }
    else if (EndMode == QUICKSPLINE_CLAMPED)
    {
        a = ParamMin;
        b = ParamMax;
    }
    else
    {
        // Open splines run on past their ends, so the search reaches one point count beyond: 4
        // points search -4 to 8.
        a = (float)-n;
        b = (float)(2 * n);
    }
    QuickSplinePoint pa, pb;
    Evaluate(&pa, a);
    Evaluate(&pb, b);
    if (pa.x == pb.x || x <= pa.x)
        return a;
    if (x >= pb.x)
        return b;

    float t = a;
    float error = 0.0f;
    int rounds = 0;
    for (; rounds < 40; rounds++)
    {
        // With a = 0, b = 4, x values 0 and 20 at the ends, and x = 5, the guess is 0 + 5 * 4 / 20
        // = 1.
        t = a + (x - pa.x) * (b - a) / (pb.x - pa.x);
        QuickSplinePoint pt;
        Evaluate(&pt, t);
        error = fabsf(x - pt.x);
        if (error <= 0.001f)
            break;
        // Replacing the end on the same side as the guess keeps x between pa.x and pb.x.
        if (pt.x < x)
        {
            a = t;
            pa = pt;
        }
        else
        {
            b = t;
            pb = pt;
        }
        if (pb.x == pa.x)
            break;
    }
    if (rounds > gQuickSplineMaxRounds)
        gQuickSplineMaxRounds = rounds;
    if (error > gQuickSplineMaxError)
        gQuickSplineMaxError = error;
    return t;
}

// Walks from start while the next point is strictly nearer, first forwards, then backwards.
// Distances 5, 3, 4, 1 from start 0 end at index 1, so a good start matters.
int QuickSpline::FindNearestControlPoint(const QuickSplinePoint &point, int start)
{
    int n = NumPoints;
    const QuickSplinePoint *p = Points.Get();
    if (!p || n == 0)
        return 0;
    int i = start < 0 ? 0 : (start >= n ? n - 1 : start);
    float d = Distance3(point, p[i]);
    while (i + 1 < n)
    {
        float next = Distance3(point, p[i + 1]);
        if (next >= d)
            break;
        d = next;
        i++;
    }
    while (i > 0)
    {
        float prev = Distance3(point, p[i - 1]);
        if (prev >= d)
            break;
        d = prev;
        i--;
    }
    return i;
}

bool QuickSpline::HasReversal()
{
    int n = NumPoints;
    QuickSplinePoint *p = Points.Get();
    if (!p || n == 0)
        return false;
    if (Dirty)
        PrepareEnds();
    // Every point that has a prepared neighbour on both sides (a closed
    // spline prepares two points after its last, the other modes one).
    int last = EndMode == QUICKSPLINE_CLOSED ? n : n - 1;
    for (int k = 0; k <= last; k++)
    {
        // A negative product means the path turns by more than 90 degrees; an exact right angle or
        // a repeated point gives 0 and does not count.
        if (Dot3(Sub(p[k], p[k - 1]), Sub(p[k + 1], p[k])) < 0.0f)
            return true;
    }
    return false;
}

bool QuickSpline::Serialize(SnapshotStream *stream, int floats_per_point)
{
    if (floats_per_point < 0)
        floats_per_point = 0;
    if (floats_per_point > 4)
        floats_per_point = 4;
    stream->BeginBlock("QuickSpline");
    uint16_t count = NumPoints;
    stream->Value16(&count);
    bool ok = !stream->Failed;
    // Checked before SetNumPoints, which would silently cut the count and leave the rest of the
    // points unread in the stream.
    if (stream->IsReading() && count > Capacity)
    {
        stream->Fail();
        ok = false;
    }
    if (ok)
    {
        // Runs for saving and hashing too, so these also reset the parameter range and mark the
        // ends dirty.
        SetNumPoints(count);
        QuickSplinePoint *p = Points.Get();
        for (int i = 0; p && i < count; i++)
            stream->Bytes(&p[i], 4 * floats_per_point);
    }
    // Reached on failure as well, so the block that was begun is always ended.
    stream->EndBlock();
    return ok && !stream->Failed;
}

// A loaded record keeps its points where the data put them; it takes the shared
// bases when it asks for the standard basis.
void AttachLoadedQuickSpline(QuickSpline *spline)
{
    // The slots around the points are used as the data filled them until a change marks the spline
    // dirty.
    spline->Dirty = 0;
    spline->OwnsPoints = 0;
    // Only the points the block was checked for may be used.
    spline->Capacity = spline->NumPoints;
    spline->Basis = spline->BasisKind == 0 ? GetBases() : nullptr;
    sLoadedSplines.AddTail(spline);
    spline->HasReversal();
}

// The list cell of exactly this record goes, so a spline of another bundle with
// the same name is never left behind without its memory.
void DetachLoadedQuickSpline(QuickSpline *spline)
{
    bPNode *node = sLoadedSplines.Find(spline);
    if (node)
        sLoadedSplines.Remove(node);
}

// Splines are added at the tail, so of two with the same hash the one attached first is found.
QuickSpline *FindLoadedQuickSpline(uint32_t name_hash)
{
    for (bPNode *n = sLoadedSplines.GetHead(); n != sLoadedSplines.EndOfList(); n = n->GetNext())
    {
        QuickSpline *spline = (QuickSpline *)n->Object;
        if (spline->NameHash == name_hash)
            return spline;
    }
    return nullptr;
}

int CountLoadedQuickSplines()
{
    return sLoadedSplines.CountElements();
}
