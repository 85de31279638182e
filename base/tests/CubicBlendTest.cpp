/*
 * Checks blends that carry a value to its target along a cubic curve, on a single axis and on
 * several. A test sets target and duration, marks the blend for restart, then steps it with
 * Update, whose last two arguments limit speed and acceleration.
 */
#include "base/CubicBlend.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CubicBlend, ZeroDurationJumpsToTarget)
{
    CubicBlend3 b;
    float start[3] = {1, 2, 3}, target[3] = {4, 5, 6}, out[3];
    b.SetPosition(start);
    b.SetTarget(target);
    b.SetDuration(0.0f);
    b.Update(0.016f, 0.0f, 0.0f);
    b.GetPosition(out);
    EXPECT_FLOAT_EQ(out[0], 4.0f);
    EXPECT_FLOAT_EQ(out[2], 6.0f);
    EXPECT_EQ(b.Axis[0].State, CUBICBLEND_IDLE);

    CubicBlend raw;
    raw.Target = 7.0f;
    raw.Duration = 0.0f;
    raw.Restart();
    CubicBlendUpdate(&raw, 0.0f, 0.0f, 0.0f); // no guard, but no NaN either
    EXPECT_FLOAT_EQ(raw.Position, 7.0f);
}

TEST(CubicBlend, TargetEqualToPositionDoesNotRestart)
{
    CubicBlend2 b;
    b.SetPosition(3, 3);
    EXPECT_EQ(b.Axis[0].State, CUBICBLEND_RESTART); // 3 differs from the target 0
    // Both axes are made idle by hand, so a restart seen below can only come from SetTarget.
    b.Axis[0].State = b.Axis[1].State = CUBICBLEND_IDLE;
    b.SetTarget(3, 4);
    EXPECT_EQ(b.Axis[0].State, CUBICBLEND_IDLE);
    EXPECT_EQ(b.Axis[1].State, CUBICBLEND_RESTART);
    b.SetTargetVelocity(9, 9); // restarts nothing
    EXPECT_EQ(b.Axis[0].State, CUBICBLEND_IDLE);
}

TEST(CubicBlend, MovesSmoothlyToTarget)
{
    CubicBlend b;
    b.Position = 0.0f;
    b.Target = 10.0f;
    b.Duration = 1.0f;
    b.Restart();
    b.Update(0.5f, 0.0f, 0.0f);
    EXPECT_EQ(b.State, CUBICBLEND_RUNNING);
    EXPECT_FLOAT_EQ(b.Position, 5.0f); // symmetric Hermite: half way at half time
    // The slope of the curve is 10 * (6t - 6t^2), which is 15 at t = 0.5.
    EXPECT_FLOAT_EQ(b.Velocity, 15.0f);
    // The steps add up to 1.1, past the duration of 1, so the blend must stop on the target
    // without overshooting.
    b.Update(0.6f, 0.0f, 0.0f);
    EXPECT_EQ(b.State, CUBICBLEND_IDLE);
    EXPECT_FLOAT_EQ(b.Position, 10.0f);
}

TEST(CubicBlend, AccelerationLimit)
{
    CubicBlend b;
    b.Target = 10.0f;
    b.Duration = 1.0f;
    b.Restart();
    b.Update(0.0f, 0.0f, 20.0f); // unlimited start acceleration would be 60
    EXPECT_LE(fabsf(b.GetAcceleration(0.0f)), 20.0f + 1e-4f);
    EXPECT_LE(fabsf(b.GetAcceleration(1.0f)), 20.0f + 1e-4f);

    CubicBlend s;
    s.Target = 10.0f;
    s.TargetVelocity = 50.0f;
    s.Duration = 2.0f;
    s.Restart();
    s.Update(0.0f, 5.0f, 0.0f); // end speed limited to 5 per second
    // TargetVelocity is held per blend, not per second: 5 per second over 2 seconds gives 10.
    EXPECT_FLOAT_EQ(s.TargetVelocity, 10.0f);
}
