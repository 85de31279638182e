// Rotation quaternions {x, y, z, w}.
#pragma once

#include "base/bMatrix.h"

struct bQuaternion
{
    float x, y, z, w;

    bQuaternion() = default;
    constexpr bQuaternion(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    bQuaternion operator+(const bQuaternion &q) const { return bQuaternion(x + q.x, y + q.y, z + q.z, w + q.w); }
    bQuaternion operator-(const bQuaternion &q) const { return bQuaternion(x - q.x, y - q.y, z - q.z, w - q.w); }
    bQuaternion operator*(float s) const { return bQuaternion(x * s, y * s, z * s, w * s); }

    // The rotation matrix of this quaternion (no translation).
    void GetMatrix(bMatrix4 *m) const;
    // Hamilton product a b.
    static void Multiply(bQuaternion *dst, const bQuaternion &a, const bQuaternion &b);
    void Multiply(bQuaternion *dst, const bQuaternion &b) const { Multiply(dst, *this, b); }
    // Spherical interpolation from this (t = 0) to b (t = 1) along the shorter arc.
    void Slerp(bQuaternion *dst, const bQuaternion &b, float t) const;
};

static_assert(sizeof(bQuaternion) == 16, "quaternion layout");

void bMatrixToQuaternion(bQuaternion *q, const bMatrix4 &m);
