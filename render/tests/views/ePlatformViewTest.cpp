// The frustum tests of a view's platform record and its screen projection.
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"

#include <gtest/gtest.h>

namespace
{

// The box -10..10 on every axis: six planes facing inwards.
ePlatformView CubeView()
{
    ePlatformView v = {};
    const bVector4 planes[6] = {{1, 0, 0, 10}, {-1, 0, 0, 10}, {0, 1, 0, 10}, {0, -1, 0, 10}, {0, 0, 1, 10}, {0, 0, -1, 10}};
    for (int i = 0; i < 6; i++)
        v.Planes[i] = planes[i];
    return v;
}

TEST(ePlatformView, BoxesAgainstTheFrustum)
{
    const ePlatformView v = CubeView();
    const struct
    {
        bVector3 Min, Max;
        int Expected;
        const char *What;
    } cases[] = {
        {{-1, -1, -1}, {1, 1, 1}, EVISIBLE_INSIDE, "well inside"},
        {{0, 0, 0}, {10, 1, 1}, EVISIBLE_INSIDE, "inside with a face on a plane"},
        {{10, 0, 0}, {12, 1, 1}, EVISIBLE_CROSSING, "outside with a face on a plane"},
        {{5, 5, 5}, {15, 6, 6}, EVISIBLE_CROSSING, "across a plane"},
        {{11, 0, 0}, {12, 1, 1}, EVISIBLE_OUTSIDE, "outside"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eBoxVisibility(&v, c.Min, c.Max, nullptr), c.Expected) << c.What;

    // With a matrix the box is moved first: a box well inside, carried out.
    bMatrix4 move;
    bIdentity(&move);
    move.v3 = bVector4(30, 0, 0, 1);
    EXPECT_EQ(eBoxVisibility(&v, bVector3(-1, -1, -1), bVector3(1, 1, 1), &move), EVISIBLE_OUTSIDE);
}

TEST(ePlatformView, PointsOnAPlaneAreOutside)
{
    const ePlatformView v = CubeView();
    EXPECT_EQ(ePointVisibility(&v, bVector3(0, 0, 0)), EVISIBLE_INSIDE);
    EXPECT_EQ(ePointVisibility(&v, bVector3(10, 0, 0)), EVISIBLE_OUTSIDE);
    EXPECT_EQ(ePointVisibility(&v, bVector3(0, -10.5f, 0)), EVISIBLE_OUTSIDE);
}

TEST(ePlatformView, ScreenPositionsAndTheViewsTheirRecordsBelongTo)
{
    ePlatformView *record = eGetPlatformView(3);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(eGetPlatformView(22), nullptr);
    EXPECT_EQ(eGetPlatformView(-1), nullptr);
    // A projection that divides x and y by the depth (w = z).
    bIdentity(&record->ViewProjectionMatrix);
    record->ViewProjectionMatrix.v2 = bVector4(0, 0, 1, 1);
    record->ViewProjectionMatrix.v3 = bVector4(0, 0, 0, 0);
    bVector3 screen;
    eGetScreenPosition(record, &screen, bVector3(1, 1, 2), 640, 480);
    EXPECT_FLOAT_EQ(screen.x, 480.0f);
    EXPECT_FLOAT_EQ(screen.y, 120.0f);
    EXPECT_FLOAT_EQ(screen.z, 1.0f);

    *record = CubeView();
    const eView &view = *eGetView(3);
    EXPECT_EQ(view.BoxVisibility(bVector3(10, 0, 0), bVector3(12, 1, 1), nullptr), EVISIBLE_CROSSING);
    EXPECT_EQ(view.PointVisibility(bVector3(1, 1, 1)), EVISIBLE_INSIDE);
}

} // namespace
