/*
 * Builds rotations, translations, view matrices and rigid inverses row by row, with sines and
 * cosines from bSinCos and products from D3DXMatrixMultiply. The eRotate and eTranslate functions
 * put their own matrix on the right of the input, so the new step acts after what the input
 * already does. The view and axes builders get their axes from cross products.
 */
#include "render/engine/eMatrices.h"

#include "base/D3DXMath.h"
#include "base/bAngle.h"

static bMatrix4 MakeIdentity()
{
    bMatrix4 m;
    bIdentity(&m);
    return m;
}

// Filled by a function call at start-up, so a static initialiser in another file cannot count on
// its value.
const bMatrix4 eIdentityMatrix = MakeIdentity();

void eMatrixRotateAxis(bMatrix4 *out, const bVector3 &axis, uint16_t angle)
{
    float s, c;
    bSinCos(angle, &s, &c);
    // The axis (0, 0, 1) makes these rows equal to those of eBuildRotationZ. The axis is not
    // normalised here, and one of another length would not give a rotation.
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    out->v0 = bVector4(c + t * x * x, t * x * y + s * z, t * x * z - s * y, 0.0f);
    out->v1 = bVector4(t * x * y - s * z, c + t * y * y, t * y * z + s * x, 0.0f);
    out->v2 = bVector4(t * x * z + s * y, t * y * z - s * x, c + t * z * z, 0.0f);
    out->v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
}

void eCreateLookAtMatrix(bMatrix4 *out, const bVector3 &eye, const bVector3 &target, const bVector3 &up)
{
    bVector3 f, x, y, t;
    bNormalize(&f, target - eye);
    // An up parallel to f makes this product zero and leaves x without a direction. The y found
    // below points against up: f = (1, 0, 0) and up = (0, 0, 1) give x = (0, -1, 0) and y = (0, 0,
    // -1).
    bCross(&t, f, up);
    bNormalize(&x, t);
    bCross(&t, f, x);
    bNormalize(&y, t);
    out->v0 = bVector4(x.x, y.x, f.x, 0.0f);
    out->v1 = bVector4(x.y, y.y, f.y, 0.0f);
    out->v2 = bVector4(x.z, y.z, f.z, 0.0f);
    out->v3 = bVector4(-bDot(eye, x), -bDot(eye, y), -bDot(eye, f), 1.0f);
}

void eBuildRotationZ(bMatrix4 *out, uint16_t angle)
{
    float s, c;
    bSinCos(angle, &s, &c);
    out->v0 = bVector4(c, s, 0.0f, 0.0f);
    out->v1 = bVector4(-s, c, 0.0f, 0.0f);
    out->v2 = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    out->v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
}

void eRotateX(bMatrix4 *out, const bMatrix4 &in, uint16_t angle)
{
    float s, c;
    bSinCos(angle, &s, &c);
    bMatrix4 r;
    r.v0 = bVector4(1.0f, 0.0f, 0.0f, 0.0f);
    r.v1 = bVector4(0.0f, c, s, 0.0f);
    r.v2 = bVector4(0.0f, -s, c, 0.0f);
    r.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    D3DXMatrixMultiply(out, &in, &r);
}

void eRotateY(bMatrix4 *out, const bMatrix4 &in, uint16_t angle)
{
    float s, c;
    bSinCos(angle, &s, &c);
    bMatrix4 r;
    r.v0 = bVector4(c, 0.0f, -s, 0.0f);
    r.v1 = bVector4(0.0f, 1.0f, 0.0f, 0.0f);
    r.v2 = bVector4(s, 0.0f, c, 0.0f);
    r.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    D3DXMatrixMultiply(out, &in, &r);
}

void eRotateZ(bMatrix4 *out, const bMatrix4 &in, uint16_t angle)
{
    bMatrix4 r;
    eBuildRotationZ(&r, angle);
    D3DXMatrixMultiply(out, &in, &r);
}

void eBuildTranslation(bMatrix4 *out, const bVector3 &v)
{
    bIdentity(out);
    out->v3 = bVector4(v.x, v.y, v.z, 1.0f);
}

void eTranslate(bMatrix4 *out, const bMatrix4 &in, const bVector3 &v)
{
    bMatrix4 t;
    eBuildTranslation(&t, v);
    D3DXMatrixMultiply(out, &in, &t);
}

void eTransposeMatrix(bMatrix4 *out, const bMatrix4 &in)
{
    D3DXMatrixTranspose(out, &in);
}

void eTranspose3x3(bMatrix4 *out, const bMatrix4 &in)
{
    bMatrix4 r;
    D3DXMatrixTranspose(&r, &in);
    for (int i = 0; i < 4; i++)
    {
        r(3, i) = 0.0f;
        r(i, 3) = 0.0f;
    }
    *out = r;
}

void eInvertRigidTransform(bMatrix4 *out, const bMatrix4 &in)
{
    bMatrix4 rotation;
    eTranspose3x3(&rotation, in);
    // eTranspose3x3 leaves the corner 0; without the 1 here the product's last row would end in w
    // = 0.
    rotation(3, 3) = 1.0f;
    bMatrix4 t;
    eBuildTranslation(&t, bVector3(-in(3, 0), -in(3, 1), -in(3, 2)));
    // The translation is undone first and the rotation after it, the reverse of the order in which
    // the input applies them.
    D3DXMatrixMultiply(out, &t, &rotation);
}

void eMatrixFromAxes(bMatrix4 *out, const bVector3 &first, const bVector3 &second)
{
    bVector3 r0, r1, r2, t;
    bNormalize(&r0, first);
    bCross(&t, r0, second);
    bNormalize(&r2, t);
    // r2 and r0 are perpendicular unit vectors, so r1 needs no normalising. The second vector just
    // sets the plane of rows 0 and 1, and must not be parallel to the first.
    bCross(&r1, r2, r0);
    out->v0 = bVector4(r0.x, r0.y, r0.z, 0.0f);
    out->v1 = bVector4(r1.x, r1.y, r1.z, 0.0f);
    out->v2 = bVector4(r2.x, r2.y, r2.z, 0.0f);
    out->v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
}

void eTransformBox(const bMatrix4 &m, bVector3 *min, bVector3 *max)
{
    const float lo[3] = {min->x, min->y, min->z};
    const float hi[3] = {max->x, max->y, max->z};
    float outLo[3], outHi[3];
    for (int column = 0; column < 3; column++)
    {
        outLo[column] = outHi[column] = m(3, column);
        for (int row = 0; row < 3; row++)
        {
            // Sorting the two products per element replaces transforming eight corners: an element
            // of -2 with lo 1 and hi 3 gives -2 and -6, so the low side gains -6 and the high side
            // -2.
            const float a = m(row, column) * lo[row];
            const float b = m(row, column) * hi[row];
            outLo[column] += a < b ? a : b;
            outHi[column] += a < b ? b : a;
        }
    }
    *min = bVector3(outLo[0], outLo[1], outLo[2]);
    *max = bVector3(outHi[0], outHi[1], outHi[2]);
}
