// The renderer's matrix builders (row vectors: A x B applies A first) and its
// small services: the screen quad, colour bytes, list heads, world detail.
#include "render/engine/RenderOptions.h"
#include "render/engine/eMatrices.h"
#include "render/engine/ePoly.h"

#include <gtest/gtest.h>

namespace
{

bVector3 Apply(const bMatrix4 &m, const bVector3 &p)
{
    bVector3 out;
    bMulMatrixVector3(&out, m, p);
    return out;
}

void ExpectNear(const bVector3 &a, const bVector3 &b, const char *what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST(eMatrices, RotationsTurnTheWayTheRowsSay)
{
    bMatrix4 z;
    eBuildRotationZ(&z, 0x4000); // a quarter turn
    ExpectNear(Apply(z, bVector3(1, 0, 0)), bVector3(0, 1, 0), "z");
    bMatrix4 x, y;
    eRotateX(&x, eIdentityMatrix, 0x4000);
    ExpectNear(Apply(x, bVector3(0, 1, 0)), bVector3(0, 0, 1), "x");
    eRotateY(&y, eIdentityMatrix, 0x4000);
    ExpectNear(Apply(y, bVector3(0, 0, 1)), bVector3(1, 0, 0), "y");
    // out = in x R: in is applied first.
    bMatrix4 t, tz;
    eBuildTranslation(&t, bVector3(5, 0, 0));
    eRotateZ(&tz, t, 0x4000);
    ExpectNear(Apply(tz, bVector3(0, 0, 0)), bVector3(0, 5, 0), "translate, then turn");
    bMatrix4 zt;
    eTranslate(&zt, z, bVector3(5, 0, 0));
    ExpectNear(Apply(zt, bVector3(1, 0, 0)), bVector3(5, 1, 0), "turn, then translate");
    bMatrix4 axis;
    eMatrixRotateAxis(&axis, bVector3(0, 0, 1), 0x4000);
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(axis(i / 4, i % 4), z(i / 4, i % 4), 1e-6f) << i;
}

TEST(eMatrices, LookAtPutsTheEyeAtTheOriginFacingZ)
{
    const bVector3 eye(10, 0, 2), target(10, 50, 2);
    bMatrix4 view;
    eCreateLookAtMatrix(&view, eye, target, bVector3(0, 0, 1));
    ExpectNear(Apply(view, eye), bVector3(0, 0, 0), "eye");
    const bVector3 ahead = Apply(view, target);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.z, 50.0f, 1e-4f);
}

TEST(eMatrices, RigidInverseUndoesRotationAndTranslationOnly)
{
    bMatrix4 m, inverse;
    eRotateZ(&m, eIdentityMatrix, 0x2345);
    eRotateX(&m, m, 0x1111);
    eTranslate(&m, m, bVector3(3, -4, 7));
    eInvertRigidTransform(&inverse, m);
    const bVector3 p(1.5f, -2.0f, 8.0f);
    ExpectNear(Apply(inverse, Apply(m, p)), p, "rigid");
    bMatrix4 scaled = m;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            scaled(r, c) *= 2.0f;
    eInvertRigidTransform(&inverse, scaled);
    const bVector3 back = Apply(inverse, Apply(scaled, p));
    EXPECT_GT(bLength(back - p), 1.0f) << "a matrix that scales has no rigid inverse";
}

TEST(eMatrices, TransposesAxesAndBoxes)
{
    bMatrix4 m;
    for (int i = 0; i < 16; i++)
        m(i / 4, i % 4) = (float)(i + 1);
    bMatrix4 t, t3;
    eTransposeMatrix(&t, m);
    eTranspose3x3(&t3, m);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
        {
            EXPECT_EQ(t(r, c), m(c, r));
            EXPECT_EQ(t3(r, c), r < 3 && c < 3 ? m(c, r) : 0.0f);
        }

    bMatrix4 axes;
    eMatrixFromAxes(&axes, bVector3(2, 0, 0), bVector3(1, 1, 0));
    ExpectNear(axes.v0.Vec3(), bVector3(1, 0, 0), "row 0");
    ExpectNear(axes.v2.Vec3(), bVector3(0, 0, 1), "row 2 = row 0 x second");
    ExpectNear(axes.v1.Vec3(), bVector3(0, 1, 0), "row 1 = row 2 x row 0");
    EXPECT_EQ(axes(3, 3), 1.0f);

    // A quarter turn about z and a move: the box's x extent becomes its y extent.
    bMatrix4 turn;
    eBuildRotationZ(&turn, 0x4000);
    eTranslate(&turn, turn, bVector3(100, 0, 0));
    bVector3 lo(-1, -2, -3), hi(1, 2, 3);
    eTransformBox(turn, &lo, &hi);
    ExpectNear(lo, bVector3(98, -1, -3), "min");
    ExpectNear(hi, bVector3(102, 1, 3), "max");
}

TEST(eSmallServices, PolyColoursListsAndDetail)
{
    ePoly poly;
    poly.Init();
    EXPECT_EQ(poly.Corners[2][0], 64.0f);
    EXPECT_EQ(poly.Corners[3][1], 64.0f);
    EXPECT_EQ(poly.UVs[1][0], 1.0f);
    EXPECT_EQ(poly.GetDeviceColour(0), 0x80808080u);
    EXPECT_EQ(poly.Flags, 0);
    poly.Colours[1][0] = 0x11;
    poly.Colours[1][1] = 0x22;
    poly.Colours[1][2] = 0x33;
    poly.Colours[1][3] = 0x44;
    EXPECT_EQ(poly.GetDeviceColour(1), 0x44112233u);
    EXPECT_EQ(eColourFromBytes(1, 2, 3, 4), 0x04010203u);

    bNode head;
    EXPECT_EQ(InitEmptyList(&head), &head);
    EXPECT_EQ(head.Next, &head);
    EXPECT_EQ(head.Prev, &head);

    const int detail[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 0}, {-1, 0}};
    const int32_t saved = TheRenderOptions.WorldLodLevel;
    for (const auto &d : detail)
    {
        TheRenderOptions.WorldLodLevel = d[0];
        EXPECT_EQ(eGetWorldDetail(), d[1]) << d[0];
    }
    TheRenderOptions.WorldLodLevel = saved;
}

} // namespace
