/*
 * Checks how camera shakes start, fade, flicker and turn a camera matrix. The fixture resets the
 * input links and the shake records before each test and installs its own camera mode and world
 * factor, so each test starts from idle shakes and drives time itself through UpdateCameraShakes
 * or by writing Time.
 */
#include "input/CameraShake.h"
#include "input/InputLinks.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Static so that the hook, a lambda without captures, can read it and a test can change the mode
// after SetUp.
static int sCameraMode;

class CameraShakeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetInputLinks();
        ResetCameraShakes();
        sCameraMode = 0;
        gInputLinks.GetPlayerCameraMode = [](int) { return sCameraMode; };
        gInputLinks.GetWorldShakeFactor = [] { return 1.0f; };
    }
    void TearDown() override { ResetInputLinks(); }
};

TEST_F(CameraShakeTest, ImpactsStartScaledShakes)
{
    ShakeOnImpact(0, bVector3(100, 100, 100));
    EXPECT_EQ(gCameraShakes[0].Envelope, nullptr) << "weighted impulse below 250";
    // The z part counts double here: 300 weighs 600 and 212.5 weighs 425. Both k values fit
    // (weighted - 250) / 350.
    ShakeOnImpact(0, bVector3(0, 0, 300)); // weighted 600: k = 1
    const CameraShake &s = gCameraShakes[0];
    ASSERT_NE(s.Envelope, nullptr);
    EXPECT_FLOAT_EQ(s.Duration, 0.16f);
    EXPECT_FLOAT_EQ(s.Direction.z, -0.7f) << "amplitude 0.7 against the impact";
    EXPECT_EQ(gCameraShakes[1].Envelope, nullptr);
    // Mode 7 sharpens the shake.
    sCameraMode = 7;
    ShakeOnImpact(1, bVector3(0, 0, 212.5f)); // weighted 425: k = 0.5
    EXPECT_FLOAT_EQ(gCameraShakes[1].Duration, 0.12f * 0.8f);
    EXPECT_NEAR(-gCameraShakes[1].Direction.z, 0.5f * 1.2f, 1e-5f);
    gInputLinks.IsPlayerShakeSuppressed = [](int) { return true; };
    // Without this the shake started above would still fill record 0 and the null check would
    // fail.
    ResetCameraShakes();
    ShakeOnImpact(0, bVector3(0, 0, 300));
    EXPECT_EQ(gCameraShakes[0].Envelope, nullptr);
}

TEST_F(CameraShakeTest, NotRestartedWhileStrongerThanTheThreshold)
{
    ShakeOnImpact(0, bVector3(0, 0, 300));
    UpdateCameraShakes(0.01f);
    float time = gCameraShakes[0].Time;
    // An unchanged Time shows that the second impact was ignored, since a restart would put it
    // back to 0.
    ShakeOnImpact(0, bVector3(0, 0, 300)); // value ~0.96 >= 0.16
    EXPECT_FLOAT_EQ(gCameraShakes[0].Time, time);
    // Late in the envelope the value drops below the threshold.
    gCameraShakes[0].Time = 0.95f;
    ShakeOnImpact(0, bVector3(0, 0, 300));
    EXPECT_FLOAT_EQ(gCameraShakes[0].Time, 0.0f);
}

TEST_F(CameraShakeTest, ShakeFlickersAndEnds)
{
    StartCameraShake(0, bVector3(1, 0, 0), 1.0f, 17.0f);
    // 17 * t truncates to 0, 0, 1, 2 and 5, so 0.07 and 0.3 fall in the odd, silent phases.
    for (float t : {0.0f, 0.03f, 0.07f, 0.12f, 0.3f})
    {
        gCameraShakes[0].Time = t;
        bVector3 o = GetCameraShakeOffset(0);
        bool odd = ((int)(17.0f * t)) & 1;
        if (odd)
            EXPECT_EQ(o.x, 0.0f) << t;
        else
            EXPECT_FLOAT_EQ(o.x, -GetCameraShakeValue(0)) << t;
    }
    gCameraShakes[0].Time = 0;
    // The duration is 1 second, so two steps of 0.5 reach the end exactly.
    UpdateCameraShakes(0.5f);
    EXPECT_NE(gCameraShakes[0].Envelope, nullptr);
    UpdateCameraShakes(0.5f);
    EXPECT_EQ(gCameraShakes[0].Envelope, nullptr) << "idle at the end of the envelope";
    gCameraShakeTestRequest = true;
    UpdateCameraShakes(0.0f);
    EXPECT_FLOAT_EQ(gCameraShakes[0].Direction.z, -0.3f);
    EXPECT_FLOAT_EQ(gCameraShakes[0].Duration, 0.6f);
}

TEST_F(CameraShakeTest, ApplyTurnsTheCamera)
{
    bMatrix4 m;
    bIdentity(&m);
    ApplyCameraShake(1, &m);
    bMatrix4 id;
    bIdentity(&id);
    EXPECT_EQ(memcmp(&m, &id, sizeof(m)), 0) << "idle shake changes nothing";
    // The stored direction is the opposite of the one passed in.
    StartCameraShake(0, bVector3(-0.5f, 0, 0), 1.0f, 17.0f); // direction +0.5 x
    ApplyCameraShake(4, &m);
    EXPECT_EQ(memcmp(&m, &id, sizeof(m)), 0) << "other kinds do nothing";
    ApplyCameraShake(3, &m);
    // 0.5 x 2000 units of yaw.
    float yaw = 1000.0f * 6.2831853f / 65536.0f;
    EXPECT_NEAR(m(0, 0), cosf(yaw), 1e-3f);
    // The absolute value leaves the turning direction open; 1000 units are about 5.5 degrees.
    EXPECT_NEAR(fabsf(m(0, 2)), sinf(yaw), 1e-3f);
    EXPECT_NEAR(m(1, 1), 1.0f, 1e-6f) << "no pitch";
    bMatrix4 n;
    bIdentity(&n);
    // Record 0 still holds the live shake here.
    gInputLinks.GetWorldShakeFactor = [] { return 0.5f; };
    ApplyCameraShake(1, &n);
    EXPECT_EQ(memcmp(&n, &id, sizeof(n)), 0) << "the world's shake factor is below 1";
}

TEST_F(CameraShakeTest, FreshRecordIsAtRest)
{
    CameraShake fresh;
    EXPECT_EQ(fresh.Envelope, nullptr);
    EXPECT_EQ(fresh.Time, 0.0f);
    EXPECT_EQ(fresh.Duration, 1.0f);
    EXPECT_EQ(fresh.Frequency, 17.0f);
    // This reads the global record that SetUp reset, not the local one.
    EXPECT_EQ(GetCameraShakeOffset(0), bVector3(0, 0, 0));
}

} // namespace
