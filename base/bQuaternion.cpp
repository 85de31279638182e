/*
 * Converts between unit quaternions and row-vector rotation matrices, and multiplies and
 * interpolates quaternions. Both conversions share one sign convention, so one undoes the other up
 * to the sign of the whole quaternion. Nothing here normalises its input.
 */
#include "base/bQuaternion.h"

#include "base/bAngle.h"

void bQuaternion::GetMatrix(bMatrix4 *m) const
{
    m->v0 = bVector4(1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w, 0);
    m->v1 = bVector4(2 * x * y - 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w, 0);
    m->v2 = bVector4(2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * x * x - 2 * y * y, 0);
    m->v3 = bVector4(0, 0, 0, 1);
}

void bQuaternion::Multiply(bQuaternion *dst, const bQuaternion &a, const bQuaternion &b)
{
    // This order makes the product rotate by b first and then by a; the temporary lets dst be an
    // operand.
    bQuaternion r(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                  a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    *dst = r;
}

// Interpolates by the angle trigonometry; close quaternions fall back to a
// linear blend. The result is not renormalised.
void bQuaternion::Slerp(bQuaternion *dst, const bQuaternion &b, float t) const
{
    float dot = x * b.x + y * b.y + z * b.z + w * b.w;
    float absDot = dot < 0 ? -dot : dot;
    float wa, wb;
    // From an absolute dot of 0.95 on, the sine divisor gets small, so it is avoided.
    if (1.0f - absDot > 0.05f)
    {
        int theta = 0x4000 - bASin(absDot);
        float s = bSin(theta);
        wa = bSin((int)((1.0f - t) * (float)theta)) / s;
        wb = bSin((int)(t * (float)theta)) / s;
    }
    else
    {
        wa = 1.0f - t;
        wb = t;
    }
    // Both signs describe the same rotation; flipping this one takes the shorter arc.
    if (dot < 0)
        wa = -wa;
    *dst = (*this) * wa + b * wb;
}

void bMatrixToQuaternion(bQuaternion *q, const bMatrix4 &m)
{
    float trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0)
    {
        // Here s is twice w.
        float s = bSqrt(trace + 1.0f);
        q->w = s * 0.5f;
        s = 0.5f / s;
        q->x = (m(1, 2) - m(2, 1)) * s;
        q->y = (m(2, 0) - m(0, 2)) * s;
        q->z = (m(0, 1) - m(1, 0)) * s;
        return;
    }
    // The largest diagonal element picks the component to solve first, which keeps the divisor
    // large: a half turn about x, diagonal (1, -1, -1), gives i = 0, s = 2 and the quaternion (1,
    // 0, 0, 0).
    int i = 0;
    if (m(1, 1) > m(0, 0))
        i = 1;
    if (m(2, 2) > m(i, i))
        i = 2;
    int j = (i + 1) % 3;
    int k = (j + 1) % 3;
    float s = bSqrt(m(i, i) - m(j, j) - m(k, k) + 1.0f);
    float v[3];
    v[i] = s * 0.5f;
    if (s != 0)
        s = 0.5f / s;
    q->w = (m(j, k) - m(k, j)) * s;
    v[j] = (m(i, j) + m(j, i)) * s;
    v[k] = (m(i, k) + m(k, i)) * s;
    q->x = v[0];
    q->y = v[1];
    q->z = v[2];
}
