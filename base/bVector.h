// 2-, 3- and 4-component float vectors. Functions take the destination first;
// the destination may be one of the operands.
#pragma once

#include "base/bMath.h"

// Declaring one without an initialiser leaves x and y unset, as with the larger vectors below;
// assign them before reading.
struct bVector2
{
    float x, y;

    bVector2() = default;
    constexpr bVector2(float ax, float ay) : x(ax), y(ay) {}

    bVector2 operator+(const bVector2 &v) const { return bVector2(x + v.x, y + v.y); }
    bVector2 operator-(const bVector2 &v) const { return bVector2(x - v.x, y - v.y); }
    bVector2 operator*(float s) const { return bVector2(x * s, y * s); }
    bVector2 &operator+=(const bVector2 &v) { x += v.x; y += v.y; return *this; }
    bVector2 &operator-=(const bVector2 &v) { x -= v.x; y -= v.y; return *this; }
    // Exact comparison: 0 equals -0, and a NaN component makes a vector unequal even to itself.
    // bEqualWithin2D allows a tolerance.
    bool operator==(const bVector2 &v) const { return x == v.x && y == v.y; }
    // The normalised copy; a zero vector gives (1, 0).
    bVector2 Normalize() const;
};

struct bVector3
{
    float x, y, z;

    bVector3() = default;
    constexpr bVector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    bVector3 operator+(const bVector3 &v) const { return bVector3(x + v.x, y + v.y, z + v.z); }
    bVector3 operator-(const bVector3 &v) const { return bVector3(x - v.x, y - v.y, z - v.z); }
    bVector3 operator-() const { return bVector3(-x, -y, -z); }
    bVector3 operator*(float s) const { return bVector3(x * s, y * s, z * s); }
    bVector3 &operator+=(const bVector3 &v) { x += v.x; y += v.y; z += v.z; return *this; }
    bVector3 &operator-=(const bVector3 &v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    bVector3 &operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const bVector3 &v) const { return x == v.x && y == v.y && z == v.z; }
    // i counts floats from x and is not checked, so it must be 0, 1 or 2.
    float &operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    void Scale(float s) { x *= s; y *= s; z *= s; }
};

// Four consecutive floats, the same 16 bytes as a bFloat4, which is what lets bLoad4 and bStore4
// copy one to the other whole.
struct bVector4
{
    float x, y, z, w;

    bVector4() = default;
    constexpr bVector4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    // Copies x, y, z and sets w.
    void Set(const bVector3 &v, float aw) { x = v.x; y = v.y; z = v.z; w = aw; }
    bVector4 operator+(const bVector4 &v) const { return bVector4(x + v.x, y + v.y, z + v.z, w + v.w); }
    bVector4 operator-(const bVector4 &v) const { return bVector4(x - v.x, y - v.y, z - v.z, w - v.w); }
    bVector4 operator*(float s) const { return bVector4(x * s, y * s, z * s, w * s); }
    bool operator==(const bVector4 &v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    // i must be 0 to 3; 3 is w.
    float &operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    bVector3 Vec3() const { return bVector3(x, y, z); }
};

// These sizes leave no room for padding. Indexing from x and the 16-byte copies of bLoad4 and
// bStore4 depend on that, so a new member would break them.
static_assert(sizeof(bVector2) == 8 && sizeof(bVector3) == 12 && sizeof(bVector4) == 16, "vector layout");

// Four floats in one SSE register, for sums of products worked four lanes at
// once. Each lane adds its products in the order the written-out scalar sum
// would (no operation is fused or regrouped), so a lane keeps the bits of the
// scalar form.
typedef float bFloat4 __attribute__((vector_size(16)));
// Lane 0 receives x and lane 3 receives w. The byte copy is needed because a bVector4 is only
// aligned like a float, while access through a bFloat4 pointer would assume 16-byte alignment.
inline bFloat4 bLoad4(const bVector4 &v)
{
    bFloat4 r;
    __builtin_memcpy(&r, &v, sizeof(r));
    return r;
}
inline void bStore4(bVector4 *dst, bFloat4 v) { __builtin_memcpy(dst, &v, sizeof(v)); }
// Repeats s in all four lanes, so that one scalar can multiply a whole bFloat4 lane by lane.
inline bFloat4 bSplat(float s) { return bFloat4{s, s, s, s}; }

inline void bFill(bVector3 *dst, float x, float y, float z) { *dst = bVector3(x, y, z); }
inline void bCopy(bVector3 *dst, const bVector3 &v) { *dst = v; }
// The operator builds its result in a temporary before the assignment, so dst may be a or b; the
// other helpers written with operators work the same way.
inline void bSub(bVector3 *dst, const bVector3 &a, const bVector3 &b) { *dst = a - b; }
inline void bAdd(bVector3 *dst, const bVector3 &a, const bVector3 &b) { *dst = a + b; }
inline void bSub2D(bVector2 *dst, const bVector2 &a, const bVector2 &b) { *dst = a - b; }
inline void bScale(bVector3 *dst, const bVector3 &v, float s) { *dst = v * s; }
inline void bScale(bVector2 *dst, const bVector2 &v, float s) { *dst = v * s; }
// s scales b, not a: a = (1, 0, 0), b = (0, 2, 0) and s = 0.5 give (1, 1, 0).
inline void bScaleAdd(bVector3 *dst, const bVector3 &a, const bVector3 &b, float s) { *dst = a + b * s; }
inline void bScaleAdd2D(bVector2 *dst, const bVector2 &a, const bVector2 &b, float s) { *dst = a + b * s; }
inline void bScaleAdd4(bVector4 *dst, const bVector4 &a, const bVector4 &b, float s) { *dst = a + b * s; }

inline float bDot(const bVector3 &a, const bVector3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float bDot2D(const bVector2 &a, const bVector2 &b) { return a.x * b.x + a.y * b.y; }
inline float bDot4(const bVector4 &a, const bVector4 &b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Operand order sets the sign: x cross y is (0, 0, 1), y cross x is (0, 0, -1). All three
// components are computed before dst is written, so dst may be an operand.
inline void bCross(bVector3 *dst, const bVector3 &a, const bVector3 &b)
{
    *dst = bVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The squares are summed as floats, so a component beyond about 1.8e19 overflows to infinity
// before the root is taken.
inline float bLength(const bVector3 &v) { return bSqrt(bDot(v, v)); }
inline float bLength2D(const bVector2 &v) { return bSqrt(bDot2D(v, v)); }
inline float bDistBetween(const bVector3 &a, const bVector3 &b) { return bLength(a - b); }
// Ignores z: from (0, 0, 0) to (3, 4, 12) it gives 5, where bDistBetween gives 13.
inline float bDistBetween2D(const bVector3 &a, const bVector3 &b)
{
    float dx = a.x - b.x, dy = a.y - b.y;
    return bSqrt(dx * dx + dy * dy);
}
inline float bDistBetween2D(const bVector2 &a, const bVector2 &b) { return bLength2D(a - b); }

// v / |v|; a zero vector gives (1, 0, 0).
inline void bNormalize(bVector3 *dst, const bVector3 &v)
{
    float l = bLength(v);
    // Keeps the division below from dividing by zero. Very small vectors land here too: components
    // of 1e-30 have squares that underflow to 0.
    if (l == 0)
        *dst = bVector3(1, 0, 0);
    else
        *dst = v * (1.0f / l);
}

// (3, 4) has length 5 and gives (0.6, 0.8); a zero vector gives (1, 0), so the result still has a
// direction.
inline void bNormalize2D(bVector2 *dst, const bVector2 &v)
{
    float l = bLength2D(v);
    if (l == 0)
        *dst = bVector2(1, 0);
    else
        *dst = v * (1.0f / l);
}

// Defined down here because it needs bNormalize2D, which in turn needs the complete bVector2.
inline bVector2 bVector2::Normalize() const
{
    bVector2 r;
    bNormalize2D(&r, *this);
    return r;
}

// v scaled to length L; a zero vector gives (L, 0, 0).
inline void bScaleToLength(bVector3 *dst, const bVector3 &v, float length)
{
    float l = bLength(v);
    // A negative length reverses the direction: (0, 4, 0) with length -2 is multiplied by -0.5 and
    // gives (0, -2, 0).
    if (l == 0)
        *dst = bVector3(length, 0, 0);
    else
        *dst = v * (length / l);
}

// x, y scaled to length L; zero gives (1, 0).
inline void bScaleToLength2D(bVector2 *dst, const bVector2 &v, float length)
{
    // (3, 4) scaled to length 10 has l = 5, so both components are doubled to (6, 8).
    float l = bLength2D(v);
    if (l == 0)
        *dst = bVector2(1, 0);
    else
        *dst = v * (length / l);
}

// x, y, z divided by the length of all four components; dst->w is not written.
inline void bNormalize4(bVector4 *dst, const bVector4 &v)
{
    // w counts towards the length, so x, y, z come out shorter than one unit when w is not zero:
    // (0, 3, 0, 4) gives (0, 0.6, 0).
    float l = bSqrt(bDot4(v, v));
    if (l == 0)
    {
        dst->x = 1;
        dst->y = 0;
        dst->z = 0;
        return;
    }
    float s = 1.0f / l;
    float x = v.x * s, y = v.y * s, z = v.z * s;
    dst->x = x;
    dst->y = y;
    dst->z = z;
}

// Each axis is tested on its own and the limit is included, so this is a box and not a distance:
// with tolerance 1, (0, 0, 0) and (1, 1, 1) match although they are about 1.73 apart.
inline bool bEqualWithin(const bVector3 &a, const bVector3 &b, float tolerance)
{
    return bAbs(a.x - b.x) <= tolerance && bAbs(a.y - b.y) <= tolerance && bAbs(a.z - b.z) <= tolerance;
}

// The same test on a square; tolerance 0 accepts only equal finite components.
inline bool bEqualWithin2D(const bVector2 &a, const bVector2 &b, float tolerance)
{
    return bAbs(a.x - b.x) <= tolerance && bAbs(a.y - b.y) <= tolerance;
}
