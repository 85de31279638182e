// The frame's views: projection and frustum of a view from its camera and
// target, the mirror rule of the view mode, the cube-face schedule and
// cameras, the headlight projector, and depth of field from the camera's focus.
#include "render/passes/RenderFrame.h"

#include "base/bAngle.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/eDisplay.h"
#include "render/engine/eMatrices.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/ePlatformView.h"
#include "render/views/eRenderTarget.h"
#include "render/views/eView.h"

#include <gtest/gtest.h>

class FrameViewsTest : public ::testing::Test
{
protected:
    RenderOptions Saved = TheRenderOptions;

    void SetUp() override
    {
        eUseRenderDevice(nullptr, 0, 0);
        eBuildRenderTargetTable();
        eSetupViews();
        eSetupCubeViews();
    }

    void TearDown() override
    {
        TheRenderOptions = Saved;
        ResetRenderPassLinks();
    }

    // Places a view's camera at a point looking along a direction.
    static void Look(eView *view, const bVector3 &eye, const bVector3 &direction, uint16_t fov, float nearPlane,
                     float farPlane)
    {
        bMatrix4 m;
        eCreateLookAtMatrix(&m, eye, eye + direction, bVector3(0, 0, 1));
        Camera *c = view->GetCamera();
        c->SetCameraMatrix(m, c->Time);
        c->FieldOfView = fov;
        c->NearPlane = nearPlane;
        c->FarPlane = farPlane;
    }
};

TEST_F(FrameViewsTest, ViewOnesFarPlaneIsFifteenThousand)
{
    eView *v1 = eGetView(1);
    Look(v1, bVector3(0, 0, 2), bVector3(1, 0, 0), 0x3000, 0.5f, 300.0f);
    v1->SetupMatrices(0.0f, 0.0f);
    const bMatrix4 &p = v1->PlatformView->ProjectionMatrix;
    const float q = 15000.0f / (15000.0f - 0.5f);
    EXPECT_FLOAT_EQ(p(2, 2), q);
    EXPECT_FLOAT_EQ(p(3, 2), -q * 0.5f);
    EXPECT_FLOAT_EQ(p(2, 3), 1.0f);
    // A near override replaces the camera's.
    v1->SetupMatrices(2.0f, 0.0f);
    EXPECT_FLOAT_EQ(p(3, 2), -2.0f * 15000.0f / (15000.0f - 2.0f));
    // View 3 keeps its camera's far plane.
    eView *v3 = eGetView(3);
    Look(v3, bVector3(0, 0, 2), bVector3(-1, 0, 0), 0x3000, 0.5f, 300.0f);
    v3->SetupMatrices(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(v3->PlatformView->ProjectionMatrix(2, 2), 300.0f / 299.5f);
}

// A cube face sees 90 degrees on a square target: both scales are 1, and the
// frustum keeps exactly the points within 45 degrees of its axis.
TEST_F(FrameViewsTest, ACubeFaceHasScaleOneAndA90DegreeFrustum)
{
    eView *face = eGetView(16);
    ASSERT_EQ(face->RenderTarget, eGetRenderTarget(8));
    ASSERT_EQ(face->RenderTarget->Width, DYNAMIC_CUBE_EDGE);
    Look(face, bVector3(5, 5, 1), bVector3(0, 1, 0), 0x4000, 0.5f, 64.0f);
    face->SetupMatrices(0.0f, 0.0f);
    const bMatrix4 &p = face->PlatformView->ProjectionMatrix;
    EXPECT_NEAR(p(0, 0), 1.0f, 1e-4f);
    EXPECT_NEAR(p(1, 1), -1.0f, 1e-4f);
    EXPECT_NEAR(face->ProjectionScale, 256.0f, 0.05f);
    const bVector3 zero(0, 0, 0);
    const struct
    {
        bVector3 Point;
        int Expected;
    } kPoints[] = {
        {{5, 15, 1}, VIEW_INSIDE},       // straight ahead
        {{14, 15, 1}, VIEW_INSIDE},      // 42 degrees to the side
        {{16, 15, 1}, VIEW_OUTSIDE},     // 48 degrees
        {{5, 4, 1}, VIEW_OUTSIDE},       // behind
        {{5, 80, 1}, VIEW_OUTSIDE},      // beyond the far plane
        {{5, 15, 10.5f}, VIEW_INSIDE},   // 43.5 degrees up
    };
    for (const auto &k : kPoints)
        EXPECT_EQ(face->GetVisibleState(k.Point, k.Point, nullptr), k.Expected)
            << k.Point.x << " " << k.Point.y << " " << k.Point.z;
    (void)zero;
}

// Player views are wider than the target's shape by 1.1 and by the ratio of
// their own aspect; the headlight projector has a fixed aspect.
TEST_F(FrameViewsTest, PlayerAndHeadlightScales)
{
    eView *v1 = eGetView(1);
    Look(v1, bVector3(0, 0, 0), bVector3(0, 1, 0), 0x2000, 0.5f, 100.0f);
    v1->SetupMatrices(0.0f, 0.0f);
    const float aspect = 480.0f / 640.0f * (1.1f / 0.8695652f);
    EXPECT_NEAR(v1->PlatformView->ProjectionMatrix(0, 0), 1.0f / bTan((int)(0x2000 * 1.1f * 0.5f)), 1e-5f);
    EXPECT_NEAR(v1->PlatformView->ProjectionMatrix(1, 1), -1.0f / bTan((int)(0x2000 * aspect * 0.5f)), 1e-5f);
    eView *v9 = eGetView(9);
    Look(v9, bVector3(0, 0, 0), bVector3(0, 1, 0), 26075, 1.0f, 100.0f);
    v9->SetupMatrices(0.0f, 0.0f);
    EXPECT_NEAR(v9->PlatformView->ProjectionMatrix(1, 1), -1.0f / bTan((int)(26075 * 0.6002401f * 0.5f)), 1e-5f);
}

// The mirror appears one frame after the player's mover stops hiding it.
TEST_F(FrameViewsTest, TheMirrorFollowsTheMoverAFrameLater)
{
    static bool sHidden = true;
    gRenderPassLinks.IsMirrorHidden = [](CameraMover *) { return sHidden; };
    int a, b;
    eView *v1 = eGetView(1), *v3 = eGetView(3);
    v1->AttachMover((CameraMover *)&a);
    v3->AttachMover((CameraMover *)&b);
    eComputeViewMode();
    EXPECT_EQ(eGetViewMode(), VIEW_MODE_PLAYER_MIRROR);
    eUpdateViewMode(); // the frame still shows the mirror; the mover hides it from now on
    EXPECT_EQ(eGetFrameViewMode(), VIEW_MODE_PLAYER_MIRROR);
    EXPECT_TRUE(v3->Active);
    eUpdateViewMode();
    EXPECT_EQ(eGetFrameViewMode(), VIEW_MODE_PLAYER);
    EXPECT_FALSE(v3->Active);
    EXPECT_FALSE(eGetRenderTarget(TARGET_MIRROR)->InUse);
    sHidden = false;
    eUpdateViewMode(); // the first frame with the new answer is drawn without the mirror
    EXPECT_EQ(eGetFrameViewMode(), VIEW_MODE_PLAYER);
    EXPECT_FALSE(v3->Active);
    eUpdateViewMode();
    EXPECT_EQ(eGetFrameViewMode(), VIEW_MODE_PLAYER_MIRROR);
    EXPECT_TRUE(v3->Active);
    EXPECT_TRUE(v1->Active);
    EXPECT_TRUE(eGetView(4)->Active);
    EXPECT_EQ(eGetRenderTarget(TARGET_ROAD_REFLECTION)->Width, REFLECTION_WIDTH);
    v1->DetachMover((CameraMover *)&a);
    v3->DetachMover((CameraMover *)&b);
    eUpdateViewMode();
    eUpdateViewMode();
    EXPECT_FALSE(v1->Active);
    EXPECT_FALSE(eGetView(9)->Active);
}

// Level 2 redraws +X and +Z every frame and the other four once in four frames.
TEST_F(FrameViewsTest, CubeFaceScheduleAndCameras)
{
    TheRenderOptions.CarEnvironmentMapEnable = 2;
    // The faces turn with the player's view.
    Look(eGetView(1), bVector3(0, -10, 3), bVector3(0, 1, -0.2f), 0x3000, 0.5f, 500.0f);
    eGetView(1)->SetupMatrices(0.0f, 0.0f);
    eView **faces = eGetCubeViewList();
    ASSERT_EQ(faces[0], eGetView(17));
    ASSERT_EQ(faces[4], eGetView(16));
    int drawn[6] = {};
    const int start = eGetRenderedFrameCount();
    ASSERT_EQ(start % 4, start % 4);
    for (int frame = 0; frame < 8; frame++)
    {
        // The schedule reads the frame counter; step it as frames would.
        eUpdateEnvironmentCubeViews(faces, bVector3(0, -10, 3), bVector3(0, 0, 0.95f));
        for (int i = 0; i < 6; i++) drawn[i] += faces[i]->Active;
        eRenderFrame();
    }
    EXPECT_EQ(drawn[0], 8); // +X
    EXPECT_EQ(drawn[4], 8); // +Z
    for (int i : {1, 2, 3, 5}) EXPECT_EQ(drawn[i], 2) << "face " << i;
    // Each face camera sits at the cube centre with a 90-degree view.
    for (int i = 0; i < 6; i++)
    {
        const Camera *c = faces[i]->GetCamera();
        EXPECT_NEAR(bLength(c->Position - bVector3(0, 0, 0.95f)), 0.0f, 1e-4f) << i;
        EXPECT_EQ(c->FieldOfView, 0x4000);
        EXPECT_EQ(c->FarPlane, 64.0f);
    }
    // The six faces look along six different axes.
    for (int i = 0; i < 6; i++)
        for (int j = i + 1; j < 6; j++)
            EXPECT_LT(bDot(faces[i]->GetCamera()->Forward, faces[j]->GetCamera()->Forward), 0.01f) << i << " " << j;
    TheRenderOptions.CarEnvironmentMapEnable = 3;
    eUpdateEnvironmentCubeViews(faces, bVector3(0, -10, 3), bVector3(0, 0, 0.95f));
    for (int i = 0; i < 6; i++) EXPECT_TRUE(faces[i]->Active);
}

TEST_F(FrameViewsTest, TheHeadlightProjectorFollowsThePlayersCarWhileRacing)
{
    gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_RACING; };
    gRenderPassLinks.GetPlayerCarFrame = [](int player, float *p, float *f, float *s) {
        const float pos[3] = {10, 20, 1}, fwd[3] = {0, 1, 0}, side[3] = {-1, 0, 0};
        for (int i = 0; i < 3; i++)
        {
            p[i] = pos[i];
            f[i] = fwd[i];
            s[i] = side[i];
        }
        return player == 0;
    };
    eView *v9 = eGetView(9);
    eUpdateHeadlightView(v9);
    const Camera *c = v9->GetCamera();
    EXPECT_NEAR(c->Position.x, 10.0f - 0.75f, 1e-4f);
    EXPECT_NEAR(c->Position.y, 20.0f, 1e-4f);
    bVector3 expected;
    bNormalize(&expected, bVector3(0, 1, -0.1f));
    EXPECT_NEAR(bDot(c->Forward, expected), 1.0f, 1e-5f);
    EXPECT_EQ(c->FieldOfView, 26075);
    EXPECT_EQ(c->NearPlane, 1.0f);
    EXPECT_EQ(c->FarPlane, 100.0f);
}

TEST_F(FrameViewsTest, DepthOfFieldFollowsTheFocus)
{
    TheRenderOptions.DepthOfFieldEnable = 1;
    Camera *c = eGetView(1)->GetCamera();
    c->FocusDistance = 0.0f;
    c->FocusRange = 0.0f;
    eUpdateDepthOfField();
    EXPECT_FALSE(eIsDepthOfFieldOn()) << "a focus of (0, 0) turns it off";
    EXPECT_FALSE(eIsDepthFocusKnown());
    c->FocusDistance = 40.0f;
    c->FocusRange = -1.0f;
    eUpdateDepthOfField();
    EXPECT_TRUE(eIsDepthOfFieldOn());
    EXPECT_TRUE(eIsDepthFocusKnown());
    TheRenderOptions.DepthOfFieldEnable = 0;
    eUpdateDepthOfField();
    EXPECT_FALSE(eIsDepthOfFieldOn());
}
