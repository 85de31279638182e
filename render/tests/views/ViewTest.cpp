// The views: box visibility against the frustum planes, projected sizes, the
// view's kind and player, movers and the view mode, and the entries of the
// track's visibility list.
#include "render/views/eView.h"

#include "base/bAngle.h"
#include "render/passes/RenderFrame.h"
#include "render/views/ePlatformView.h"
#include "world/WorldLinks.h"

#include <gtest/gtest.h>

namespace
{

// A view whose only real plane keeps x >= 0; the other five hold everything.
void SetHalfSpaceX(eView *view)
{
    ePlatformView *pv = view->PlatformView;
    pv->Planes[0] = bVector4(1, 0, 0, 0);
    for (int i = 1; i < 6; i++) pv->Planes[i] = bVector4(0, 0, 0, 1000);
}

} // namespace

TEST(ViewTest, BoxVisibilityAgainstThePlanes)
{
    eView *view = eGetView(12);
    SetHalfSpaceX(view);
    const struct
    {
        bVector3 Min, Max;
        int Expected;
    } kBoxes[] = {
        {{1, -1, -1}, {3, 1, 1}, VIEW_INSIDE},
        {{0, -1, -1}, {2, 1, 1}, VIEW_INSIDE},      // a face on the plane, the rest in front
        {{-2, -1, -1}, {0, 1, 1}, VIEW_CROSSING},   // touching the plane exactly is not outside
        {{-3, -1, -1}, {-1, 1, 1}, VIEW_OUTSIDE},
        {{-1, -1, -1}, {1, 1, 1}, VIEW_CROSSING},
    };
    for (const auto &b : kBoxes) EXPECT_EQ(view->GetVisibleState(b.Min, b.Max, nullptr), b.Expected) << b.Min.x;
}

// With a matrix the box is tested by the axis-aligned box around it: a box
// turned 45 degrees about z whose corner reaches x = -0.2 crosses, although
// its own faces stay ahead of x = 0.4 below its centre line.
TEST(ViewTest, TransformedBoxesAreTestedByTheirEnclosingBox)
{
    eView *view = eGetView(12);
    SetHalfSpaceX(view);
    bMatrix4 m;
    bIdentity(&m);
    const float c = bCos(0x2000), s = bSin(0x2000);
    m.v0 = bVector4(c, s, 0, 0);
    m.v1 = bVector4(-s, c, 0, 0);
    m.v3 = bVector4(1.2f, 0, 0, 1);
    const bVector3 lo(-1, -1, -1), hi(1, 1, 1);
    // Enclosing box x: 1.2 +- sqrt(2): from -0.214 to 2.614.
    EXPECT_EQ(view->GetVisibleState(lo, hi, &m), VIEW_CROSSING);
    m.v3 = bVector4(1.5f, 0, 0, 1);
    EXPECT_EQ(view->GetVisibleState(lo, hi, &m), VIEW_INSIDE);
    m.v3 = bVector4(-1.5f, 0, 0, 1);
    EXPECT_EQ(view->GetVisibleState(lo, hi, &m), VIEW_OUTSIDE);
}

TEST(ViewTest, ProjectedSizes)
{
    eView view;
    bMatrix4 camera;
    bIdentity(&camera);
    // Looking along +z from the origin: the camera-to-world matrix's third row is forward.
    view.SetCamera(camera, 0x4000);
    ASSERT_EQ(view.GetCamera()->Forward.z, 1.0f);
    view.ProjectionScale = 100.0f;
    EXPECT_FLOAT_EQ(view.GetProjectedSize(4.0f, 10.0f), 40.0f);
    EXPECT_FLOAT_EQ(view.GetProjectedSize(30.0f, 10.0f), 200.0f); // half the size reaches the distance
    // A sphere around the camera is as large as the view allows.
    EXPECT_FLOAT_EQ(view.GetProjectedSizeAt(bVector3(0, 0, 1), 5.0f), 200.0f);
    EXPECT_FLOAT_EQ(view.GetProjectedSizeAt(bVector3(0, 0, 102), 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(view.GetProjectedSizeAt(bVector3(0, 0, -20), 1.0f), 0.0f); // wholly behind
    EXPECT_GT(view.GetProjectedSizeAt(bVector3(0, 0, -0.5f), 1.0f), 0.0f);
    // A segment: radius 2 around (0, 0, 12), distance 10.
    EXPECT_FLOAT_EQ(view.GetProjectedSegmentSize(bVector3(0, -2, 12), bVector3(0, 2, 12)), 20.0f);
    EXPECT_FLOAT_EQ(view.GetProjectedSegmentSize(bVector3(0, -2, 1), bVector3(0, 2, 1)), 100.0f);
    EXPECT_FLOAT_EQ(view.GetProjectedSegmentSize(bVector3(0, -2, -30), bVector3(0, 2, -30)), 0.0f);
}

TEST(ViewTest, ScalingTowardTheCameraKeepsTheCameraFixed)
{
    eView view;
    bMatrix4 camera;
    bIdentity(&camera);
    camera.v3 = bVector4(10, 0, 0, 1);
    view.SetCamera(camera, 0x3000);
    bMatrix4 m;
    bIdentity(&m);
    m.v3 = bVector4(20, 10, 0, 1);
    view.ScaleMatrixTowardCamera(&m, 0.9f);
    EXPECT_FLOAT_EQ(m(0, 0), 0.9f);
    EXPECT_FLOAT_EQ(m(3, 0), 19.0f);
    EXPECT_FLOAT_EQ(m(3, 1), 9.0f);
    EXPECT_FLOAT_EQ(m(3, 3), 1.0f);
}

TEST(ViewTest, PlayerViewsAndTheirPlayers)
{
    for (int i = 0; i < NUM_VIEWS; i++)
    {
        const eView *v = eGetView(i);
        EXPECT_EQ(v->ViewIndex, (uint32_t)i);
        EXPECT_EQ(v->IsPlayerView(), i >= 1 && i <= 10 && i != 8) << i;
        EXPECT_EQ(v->GetPlayer(), i == 2 || i == 5 || i == 7 || i == 10 ? 1 : 0) << i;
        EXPECT_EQ(v->Float1C, 1.0f);
        EXPECT_EQ(v->PlatformView, eGetPlatformView(i));
    }
}

// Movers link at the head of a view's list and every change recomputes the mode.
TEST(ViewTest, MoversSetTheViewMode)
{
    int a, b, c;
    CameraMover *ma = (CameraMover *)&a, *mb = (CameraMover *)&b, *mc = (CameraMover *)&c;
    eView *v1 = eGetView(1), *v2 = eGetView(2), *v3 = eGetView(3);
    EXPECT_EQ(eGetViewMode(), VIEW_MODE_NONE);
    EXPECT_TRUE(v1->AttachMover(ma));
    EXPECT_EQ(eGetViewMode(), VIEW_MODE_PLAYER);
    EXPECT_TRUE(v3->AttachMover(mc));
    EXPECT_EQ(eGetViewMode(), VIEW_MODE_PLAYER_MIRROR);
    EXPECT_TRUE(v2->AttachMover(mb));
    EXPECT_EQ(eGetViewMode(), VIEW_MODE_SPLIT);
    EXPECT_TRUE(v1->AttachMover(mb));
    EXPECT_EQ(v1->GetFirstMover(), mb);
    v1->DetachMover(mb);
    EXPECT_EQ(v1->GetFirstMover(), ma);
    v2->DetachMover(mb);
    EXPECT_EQ(eGetViewMode(), VIEW_MODE_PLAYER_MIRROR);
    v1->DetachMover(ma);
    EXPECT_EQ(eGetViewMode(), VIEW_MODE_NONE);
    v3->DetachMover(mc);
    EXPECT_FALSE(v3->HasMover());
    for (int i = 0; i < MAX_VIEW_MOVERS; i++) EXPECT_TRUE(v2->AttachMover(mb));
    EXPECT_FALSE(v2->AttachMover(mb)) << "the list is full";
    for (int i = 0; i < MAX_VIEW_MOVERS; i++) v2->DetachMover(mb);
    EXPECT_FALSE(v2->HasMover());
}

TEST(ViewTest, VisibilityEntryFlags)
{
    static int sDirection;
    gWorldRaceLinks.GetRaceDirection = [] { return sDirection; };
    const struct
    {
        int View, Direction;
        uint32_t Mask, Expected;
    } kCases[] = {
        {1, 0, 0x6000, 0x6000 | 0x10 | 0x02 | 0x08},
        {2, 1, 0x6000, 0x6000 | 0x10 | 0x02 | 0x04},
        {3, 0, 0x1000, 0x1000 | 0x10 | 0x08 | 0x40 | 0x20},
        {4, 0, 0x0800, 0x0800 | 0x10 | 0x08 | 0x40},
        {9, 2, 0, 0x10},
        {17, 1, 0x1000, 0x1000 | 0x10 | 0x04 | 0x40},
    };
    for (const auto &c : kCases)
    {
        sDirection = c.Direction;
        eVisibilityEntry entry = {};
        eInitVisibilityEntry(eGetView(c.View), &entry, c.Mask);
        EXPECT_EQ(entry.View, eGetView(c.View));
        EXPECT_EQ(entry.Flags, c.Expected) << "view " << c.View;
    }
    gWorldRaceLinks.GetRaceDirection = nullptr;
}
