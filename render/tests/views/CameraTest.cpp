// The camera record: placements, the rates of change and their history, and
// the shake noise applied in the camera's frame.
#include "render/views/Camera.h"

#include "base/bAngle.h"
#include "render/engine/eMatrices.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

// World up is +z, so eye and target must not lie on one vertical line: the look-at axes would be
// undefined there. The callers here all look horizontally.
bMatrix4 LookAt(const bVector3 &eye, const bVector3 &target)
{
    bMatrix4 m;
    eCreateLookAtMatrix(&m, eye, target, bVector3(0, 0, 1));
    return m;
}

void ExpectZero(const bVector4 &v, const char *what)
{
    EXPECT_EQ(v.x, 0.0f) << what;
    EXPECT_EQ(v.y, 0.0f) << what;
    EXPECT_EQ(v.z, 0.0f) << what;
    EXPECT_EQ(v.w, 0.0f) << what;
}

} // namespace

TEST(CameraTest, AfterConstructionEveryRateIsZeroAndTheEyeIsHigh)
{
    Camera c;
    ExpectZero(c.positionVelocity, "position");
    ExpectZero(c.directionVelocity, "direction");
    ExpectZero(c.targetVelocity, "target");
    for (const bVector4 &v : c.noiseVelocity) ExpectZero(v, "noise");
    for (float v : c.lensVelocity) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(c.fovVelocity, 0);
    // The field of view is a 16-bit angle with 65536 to the full turn: 14075 x 360 / 65536 is
    // about 77.3 degrees.
    EXPECT_EQ(c.fov, 14075);
    EXPECT_EQ(c.frameTime, 1.0f);
    // The start matrix puts the eye 1200 up, looking straight down.
    EXPECT_FLOAT_EQ(c.position.z, 1200.0f);
    EXPECT_FLOAT_EQ(c.direction.z, -1.0f);
    EXPECT_EQ(c.hiddenCar, nullptr);
}

TEST(CameraTest, RatesFollowTheStepAndAZeroStepKeepsThem)
{
    Camera c;
    c.SetCameraMatrix(LookAt(bVector3(0, 0, 2), bVector3(10, 0, 2)), 0.5f);
    // The eye moves 1 unit in a step of 0.5, hence the rate of 2 expected below.
    c.SetCameraMatrix(LookAt(bVector3(1, 0, 2), bVector3(11, 0, 2)), 0.5f);
    EXPECT_NEAR(c.positionVelocity.x, 2.0f, 1e-4f);
    EXPECT_NEAR(c.position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(c.direction.x, 1.0f, 1e-5f);
    EXPECT_EQ(c.positionVelocity.w, 0.0f);
    // No time passed: the rates stay, the placement is new.
    c.SetCameraMatrix(LookAt(bVector3(5, 0, 2), bVector3(5, 10, 2)), 0.0f);
    // The eye jumped 4 units in no time. Dividing by that step would give an infinite rate, so the
    // earlier 2 must survive.
    EXPECT_NEAR(c.positionVelocity.x, 2.0f, 1e-4f);
    EXPECT_NEAR(c.position.x, 5.0f, 1e-5f);
    EXPECT_NEAR(c.direction.y, 1.0f, 1e-5f);
    EXPECT_NEAR(c.target.y, 10.0f, 1e-4f) << "eye plus the direction times the focal distance";
}

TEST(CameraTest, TheFieldOfViewRateCrossesTheWrapForwards)
{
    Camera c;
    const bMatrix4 m = LookAt(bVector3(0, 0, 0), bVector3(1, 0, 0));
    // 65535 to 0 is one step forwards across the 16-bit wrap, and one step in 1/60 gives 60. A
    // plain difference would give a huge negative rate.
    c.fov = 65535;
    c.SetCameraMatrix(m, 1.0f / 60.0f);
    c.fov = 0;
    c.SetCameraMatrix(m, 1.0f / 60.0f);
    EXPECT_EQ(c.fovVelocity, 60);
}

TEST(CameraTest, TheTargetFollowsTheFocalDistanceAlone)
{
    Camera c;
    const bMatrix4 m = LookAt(bVector3(0, 0, 0), bVector3(1, 0, 0));
    c.SetCameraMatrix(m, 1.0f);
    const float before = c.target.x;
    // The focal distance doubles from its initial 10, so with eye and direction unchanged the
    // target slides 10 along x. Over a step of 1 both the target's rate and the first lens rate
    // are 10.
    c.focalDistance = 20.0f;
    c.SetCameraMatrix(m, 1.0f);
    EXPECT_NEAR(c.target.x - before, 10.0f, 1e-4f);
    EXPECT_NEAR(c.targetVelocity.x, 10.0f, 1e-4f);
    EXPECT_NEAR(c.lensVelocity[0], 10.0f, 1e-4f);
}

TEST(CameraTest, AResetDropsTheHistoryOnce)
{
    Camera c;
    c.SetCameraMatrix(LookAt(bVector3(0, 0, 0), bVector3(1, 0, 0)), 0.1f);
    // The flag lasts for one call, which clears it. Without it the jump of 100 units in 0.1 would
    // read as a rate of 1000. The step passed with that call is dropped too: frameTime is 1
    // afterwards, not 0.1.
    c.resetHistory = 1;
    c.SetCameraMatrix(LookAt(bVector3(100, 0, 0), bVector3(101, 0, 0)), 0.1f);
    EXPECT_EQ(c.resetHistory, 0);
    ExpectZero(c.positionVelocity, "no jump after a reset");
    EXPECT_EQ(c.frameTime, 1.0f);
}

TEST(CameraShakeTest, ValueNoiseIsLinearBetweenTheLattice)
{
    EXPECT_NEAR(ValueNoise(0.0f), -0.281791f, 1e-5f);
    EXPECT_NEAR(ValueNoise(0.5f), (ValueNoise(0.0f) + ValueNoise(1.0f)) * 0.5f, 1e-6f);
    // -0.25 lies between lattice points -1 and 0, a quarter of the way from 0. Rounding toward
    // zero instead of down would pick the wrong pair for negative input.
    EXPECT_NEAR(ValueNoise(-0.25f), 0.25f * ValueNoise(-1.0f) + 0.75f * ValueNoise(0.0f), 1e-6f);
}

TEST(CameraShakeTest, FractalNoiseStaysWithinItsBound)
{
    float largest = 0.0f;
    // The samples cover about -742 to 742 in steps that are no simple fraction of the lattice
    // spacing, so they fall at many different places between its points.
    for (int i = -20000; i <= 20000; i++) largest = std::fmax(largest, std::fabs(FractalNoise((float)i * 0.0371f)));
    // 1.96875 is 1 + 1/2 + 1/4 + 1/8 + 1/16 + 1/32.
    EXPECT_LE(largest, 1.96875f);
    EXPECT_GT(largest, 0.5f) << "the noise moves";
}

TEST(CameraShakeTest, ShakeAnglesAreScaledByTheFieldOfView)
{
    Camera c;
    c.fov = 0x2AAA;  // 60 degrees
    // At 60 degrees the scale is one; the tolerance of 2 leaves room for rounding to whole angle
    // units.
    for (int a : {0, 100, 1000, -500}) EXPECT_NEAR(c.ScaleShakeAngle(a), a, 2) << a;
    c.fov = 0x1555;  // 30 degrees: the same share of the screen is a smaller angle
    // Half the field of view gives roughly half the angle. By the tangents of the half angles,
    // 1000 x 0.268 / 0.577 is about 464.
    EXPECT_LT(c.ScaleShakeAngle(1000), 600);
    EXPECT_GT(c.ScaleShakeAngle(1000), 400);
}

TEST(CameraShakeTest, NoAmplitudeLeavesTheMatrixAndAnAmplitudeMovesIt)
{
    Camera c;
    bMatrix4 m = LookAt(bVector3(0, 0, 0), bVector3(1, 0, 0));
    const bMatrix4 before = m;
    // A new camera's noise amplitudes are zero, so the matrix must come back exactly equal, with
    // no rounding from a needless multiplication.
    c.ApplyShake(&m, 1.37f, 1.0f);
    for (int r = 0; r < 4; r++)
        for (int k = 0; k < 4; k++) EXPECT_EQ(m(r, k), before(r, k));
    // Only x of the first amplitude is set, so the translation row shifts by 0.5 times the noise
    // at 1.37 while the rotation stays exact. m still equals before here, because the first call
    // left it alone.
    c.noiseAmplitude1 = bVector4(0.5f, 0, 0, 0);
    c.ApplyShake(&m, 1.37f, 1.0f);
    EXPECT_NEAR(m(3, 0) - before(3, 0), 0.5f * FractalNoise(1.37f), 1e-5f) << "an offset along the camera's x";
    EXPECT_EQ(m(0, 0), before(0, 0));
}
