// The road-side route camera and the two-car camera.
#include "anim/tests/cameras/CameraTestSupport.h"

#include "base/bAngle.h"

#include <cmath>
#include <cstring>

using cameratest::CameraRaceTest;

namespace
{
// Drives the road-side camera and the two-car camera by moving cars by hand and updating the mover
// once per step. The fixture describes a plain route shot: an eye sliding along a straight segment
// as the car progresses, with a constant field of view. Tests adjust that description before they
// build a mover from it. The progress and curve functions behind the cameras are checked on their
// own, without a race.
class RoadSideCameraTest : public CameraRaceTest
{
  protected:
    RouteCameraDescription D;
    RouteCameraPath Path;

    void SetUp() override
    {
        CameraRaceTest::SetUp();
        // Zeroing switches off what a test does not ask for, such as the lead distance, freezing
        // and framing by subject size.
        std::memset((void *)&D, 0, sizeof(D));
        std::memset((void *)&Path, 0, sizeof(Path));
        D.eyeByProgress = 1;
        D.eyePointCount = 2;
        D.nearClip = 0.5f;
        D.farClip = 10000.0f;
        D.eyePoints[0] = bVector4(0, 10, 3, 0);
        D.eyePoints[1] = bVector4(40, 10, 3, 0);
        D.eyeProgressStart = 10.0f;
        D.eyeProgressEnd = 30.0f;
        // The points all hold the same 30 degrees, so the field of view stays put whatever the
        // progress.
        for (bVector4 &p : D.fovPoints) p = bVector4(30, 0, 0, 0);
    }
};
} // namespace

// Dividing by an empty range would give NaN or infinity, so progress jumps from 0 to 1 on reaching
// the start. Otherwise it is the fraction covered, held to 0 to 1: 15 in 10 to 20 gives 0.5, and
// 25 gives 1.
TEST(RouteCameraProgressTest, AnEmptyRangeIsAStepAtItsStart)
{
    EXPECT_EQ(RouteCameraProgress(5.0f, 10.0f, 10.0f), 0.0f);
    EXPECT_EQ(RouteCameraProgress(10.0f, 10.0f, 10.0f), 1.0f);
    EXPECT_EQ(RouteCameraProgress(12.0f, 10.0f, 10.0f), 1.0f);
    EXPECT_EQ(RouteCameraProgress(15.0f, 10.0f, 20.0f), 0.5f);
    EXPECT_EQ(RouteCameraProgress(25.0f, 10.0f, 20.0f), 1.0f);
    EXPECT_EQ(RouteCameraProgress(5.0f, 10.0f, 20.0f), 0.0f);
}

TEST_F(RoadSideCameraTest, ATwoPointEyeMovesExactlyBetweenTheProgressBounds)
{
    auto *m = new TrackCarCameraMover(1, Own, D, Path, false);
    const struct
    {
        // The car's x serves as its progress here. The eye waits at its first point until 10,
        // reaches the second at 30 and stays there beyond it.
        float CarX, EyeX;
    } kCases[] = {{0.0f, 0.0f}, {10.0f, 0.0f}, {30.0f, 40.0f}, {50.0f, 40.0f}};
    for (const auto &c : kCases)
    {
        Own->Body.position.x = c.CarX;
        m->Update();
        EXPECT_NEAR(m->camera->position.x, c.EyeX, 1e-3f) << c.CarX;
        EXPECT_NEAR(m->camera->position.y, 10.0f, 1e-3f) << c.CarX;
    }
    Own->Body.position.x = 20.0f;
    m->Update();
    // Halfway through the range the eye need only have left both ends; the shape of the motion
    // between them is left open.
    EXPECT_GT(m->camera->position.x, 0.5f);
    EXPECT_LT(m->camera->position.x, 39.5f);
    EXPECT_EQ(m->GetTargetCar(), Own);
}

TEST_F(RoadSideCameraTest, AnEmptyProgressRangeGivesNoNaN)
{
    D.eyeProgressEnd = D.eyeProgressStart;
    // Both ranges are empty, at different starts. The eye steps at 10, so a car at exactly 10
    // already sees it at the second point.
    D.fovProgressStart = D.fovProgressEnd = 5.0f;
    auto *m = new TrackCarCameraMover(1, Own, D, Path, false);
    for (float x : {0.0f, 10.0f, 20.0f})
    {
        Own->Body.position.x = x;
        m->Update();
        EXPECT_TRUE(std::isfinite(m->camera->position.x)) << x;
        EXPECT_NEAR(m->camera->position.x, x >= 10.0f ? 40.0f : 0.0f, 1e-3f) << x;
        // Camera angles count 65536 to the turn, or 182.04445 to the degree, and the fraction is
        // dropped: 30 degrees gives 5461.
        EXPECT_EQ(m->camera->fov, (int)(30.0f * 182.04445f));
    }
}

TEST_F(RoadSideCameraTest, FreezeWhenPassedStopsAtTheFirstRecedingFrame)
{
    // With a lead distance the eye no longer follows the progress range: it stands 5 past the
    // car's place on the segment, so a car at x 0 has it at 5, not 0.
    D.leadDistance = 5.0f;
    D.freezeWhenPassed = 1;
    auto *m = new TrackCarCameraMover(1, Own, D, Path, false);
    // The eye leads the car by 5 along the segment while the car closes in
    // from the side; past the segment's end the car recedes.
    const float kApproach[4][2] = {{0.0f, 0.0f}, {10.0f, 2.0f}, {30.0f, 4.0f}, {36.0f, 6.0f}};
    for (const auto &p : kApproach)
    {
        Own->Body.position.x = p[0];
        Own->Body.position.y = p[1];
        m->Update();
        EXPECT_EQ(m->frozen, 0) << p[0];
        EXPECT_NEAR(m->camera->position.x, std::fmin(p[0], 40.0f) + 5.0f, 1e-3f) << p[0];
    }
    Own->Body.position.x = 60.0f;
    m->Update();
    EXPECT_EQ(m->frozen, 1);
    const float frozenAt = m->camera->position.x;
    // The car's place is held to the segment's end at 40, so the eye gets no further than 40 + 5.
    // The frame that finds the car receding still moves the eye there from 41, and only later
    // frames hold it.
    EXPECT_NEAR(frozenAt, 45.0f, 1e-3f);
    Own->Body.position.x = 90.0f;
    m->Update();
    m->Update();
    EXPECT_NEAR(m->camera->position.x, frozenAt, 1e-4f) << "held where it froze";
}

TEST_F(RoadSideCameraTest, TheSubjectIsNeverCloserThanOne)
{
    D.fovFromSubjectSize = 1;
    D.eyePoints[0] = D.eyePoints[1] = bVector4(0, 0, 0.2f, 0);
    // When framing by subject size these values are no longer degrees: 4 degrees would give only
    // about 728 units, not the quarter turn expected below.
    for (bVector4 &p : D.fovPoints) p = bVector4(4, 0, 0, 0);
    auto *m = new TrackCarCameraMover(1, Own, D, Path, false);
    m->Update();
    // Equal arguments give 45 degrees, or 8192 units, doubled to 16384. The eye points are both
    // close to the car, and a distance below 1 would open the angle wider still.
    EXPECT_EQ(m->camera->fov, 2 * bATan(1.0f, 1.0f)) << "distance 1 framing a subject of 2";
}

TEST(CopViewCurvesTest, TheEyeSitsBehindAndUpAndThePullBackWidens)
{
    const bVector3 behind = CopViewEyeOffset(0.5f);
    EXPECT_EQ(behind.x, -2.0f);
    EXPECT_EQ(behind.y, 0.0f);
    EXPECT_EQ(behind.z, 1.5f);
    // The parameter swings the eye from 3 on one side to 3 on the other, passing straight behind
    // the car at 0.5.
    EXPECT_EQ(CopViewEyeOffset(0.0f).y, -3.0f);
    EXPECT_EQ(CopViewEyeOffset(1.0f).y, 3.0f);
    EXPECT_EQ(CopViewFov(0.0f), 12000.0f);
    EXPECT_EQ(CopViewFov(1.0f), 6000.0f);
    EXPECT_EQ(CopViewPullBack(0.0f), 2.0f);
    EXPECT_EQ(CopViewPullBack(1.0f), 6.0f);
    EXPECT_EQ(CopViewFov(0.5f), 9000.0f);
}

TEST_F(RoadSideCameraTest, TheTwoCarCameraLooksAtTheOtherCarFromBesideTheOwnOne)
{
    Car *other = AddCar(2, DRIVER_KIND_RACER, 15.0f, 0.0f, CONTROLLER_KIND_RACE_CAR);
    ASSERT_NE(other, nullptr);
    GetWorld()->RebuildCarArray();
    auto *m = new CopViewCameraMover(1, Own, other);
    // The camera is given many frames to settle before it is measured.
    for (int i = 0; i < 240; i++) m->Update();
    const bVector3 eye = m->camera->position.Vec3();
    EXPECT_LT(eye.x, Own->GetPosition()->x) << "behind the own car";
    EXPECT_GT(eye.z, Own->GetPosition()->z + 1.0f);
    bVector3 toOther;
    bNormalize(&toOther, *other->GetPosition() - eye);
    // A dot product of unit vectors above 0.99 means the view axis is within about 8 degrees of
    // the other car.
    EXPECT_GT(bDot(toOther, m->camera->direction.Vec3()), 0.99f) << "looking at the other car";
    // The target is the car the camera rides with, not the one it looks at.
    EXPECT_EQ(m->GetTargetCar(), Own);
}
