// The drift driver: plain driving when slow or aiming behind, the handbrake
// only in a fast slide that lags the wanted drift angle, and steering that
// never passes 45 degrees nor moves faster than a turn a second.
#include "ai/drivers/DriftDriver.h"
#include "ai/tests/AITestSupport.h"
#include "base/SnapshotStream.h"
#include "race/world/Car.h"

#include <gtest/gtest.h>

#include <cmath>

namespace aitest
{
namespace
{

static const float kDeg = 3.14159265f / 180.0f;

class DriftDriverTest : public AITest
{
  protected:
    Car *TheCar = nullptr;

    void SetUp() override
    {
        AITest::SetUp();
        TheCar = AddCar(3, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
        ASSERT_NE(TheCar, nullptr);
    }

    // The car at the origin facing +x, moving at a speed in a direction (degrees from +x).
    void Move(float speed, float degrees)
    {
        MoveBody(TheCar, bVector3(0, 0, 0), bVector3(speed * std::cos(degrees * kDeg), speed * std::sin(degrees * kDeg), 0));
    }

    // A one-point target at a bearing (degrees from +x) 25 m away.
    static void AimAt(DriftDriver *d, float degrees)
    {
        d->Target.Clear();
        d->Target.Count = 1;
        d->Target.Points[0] = bVector3(25.0f * std::cos(degrees * kDeg), 25.0f * std::sin(degrees * kDeg), 0.0f);
    }
};

TEST_F(DriftDriverTest, BelowTenMphItDrivesPlainlyWithoutTheHandbrake)
{
    DriftDriver d(TheCar);
    d.SetSpeedCommand(40.0f, 0, 0, true);
    for (float bearing : {0.0f, 60.0f, -90.0f})
    {
        Move(4.0f, 50.0f);
        AimAt(&d, bearing);
        d.Handbrake = 0.7f;
        d.Update(0.01f);
        EXPECT_EQ(d.Handbrake, 0.0f) << bearing;
        EXPECT_EQ(d.GearRequest, -1);
        EXPECT_NEAR(d.Gas, 1.0f, 1e-6f) << "well below the target speed";
    }
    EXPECT_EQ(d.TargetSpeed, 31.291908f) << "held to 70 mph";
}

TEST_F(DriftDriverTest, AnAimFarBehindReversesWithOppositeSteering)
{
    DriftDriver ahead(TheCar), behind(TheCar);
    ahead.SetSpeedCommand(20.0f, 0, 0, true);
    behind.SetSpeedCommand(20.0f, 0, 0, true);
    Move(15.0f, 0.0f);
    AimAt(&ahead, 100.0f);
    AimAt(&behind, 150.0f);
    ahead.Update(0.01f);
    behind.Update(0.01f);
    EXPECT_EQ(behind.GearRequest, 0) << "reverse";
    EXPECT_NE(ahead.GearRequest, 0);
    EXPECT_LT(behind.GetSteeringAngle(), 0.0f) << "an aim to the left steers right in reverse";
}

TEST_F(DriftDriverTest, TheHandbrakeWaitsForSpeedAndForASlideThatLags)
{
    const struct
    {
        float Speed, Motion, Bearing;
        bool Pulled;
    } rows[] = {
        {8.9f, -30.0f, 80.0f, false},   // at 20 mph: never
        {20.0f, 0.0f, 0.0f, false},     // straight: no slide wanted, none lags
        {20.0f, -5.0f, 80.0f, true},    // a hard turn left while the car slides right of it
    };
    for (const auto &row : rows)
    {
        DriftDriver d(TheCar);
        d.SetSpeedCommand(25.0f, 0, 0, true);
        Move(row.Speed, row.Motion);
        AimAt(&d, row.Bearing);
        d.Update(0.01f);
        EXPECT_EQ(d.Handbrake > 0.0f, row.Pulled) << row.Speed << " m/s toward " << row.Bearing;
        const float e = WrapAngle(TheCar->Body.GetSlipAngle() - d.WantedDrift);
        const float s = d.WantedDrift < 0.0f ? -e : e;
        if (s >= -20.0f * kDeg)
        {
            EXPECT_EQ(d.Handbrake, 0.0f) << "no handbrake while the slide does not lag by 20 degrees";
        }
    }
}

TEST_F(DriftDriverTest, SteeringStaysWithin45DegreesAndTurnsAtMostOneTurnASecond)
{
    DriftDriver d(TheCar);
    d.SetSpeedCommand(25.0f, 0, 0, true);
    float last = d.GetSteeringAngle();
    for (int i = 0; i < 200; i++)
    {
        Move(5.0f + (float)(i % 40), (float)((i * 37) % 120) - 60.0f);
        AimAt(&d, (float)((i * 53) % 200) - 100.0f);
        const float dt = (i % 3 + 1) * 0.01f;
        d.Update(dt);
        const float now = d.GetSteeringAngle();
        EXPECT_LE(std::fabs(now), 45.0f * kDeg + 1e-4f);
        EXPECT_LE(std::fabs(now - last), 6.2831853f * dt + 1e-4f);
        last = now;
    }
    d.SteerToward(3.0f, 1.0f);
    EXPECT_NEAR(d.GetSteeringAngle(), 45.0f * kDeg, 1e-4f);
}

TEST_F(DriftDriverTest, ASlipRateIsZeroForAStepOfNoTime)
{
    DriftDriver d(TheCar);
    d.SetSpeedCommand(25.0f, 0, 0, true);
    Move(20.0f, -20.0f);
    AimAt(&d, 40.0f);
    d.Update(0.0f);
    EXPECT_TRUE(std::isfinite(d.GetSteeringAngle()));
    EXPECT_TRUE(std::isfinite(d.Gas));
    EXPECT_TRUE(std::isfinite(d.Handbrake));
}

TEST_F(DriftDriverTest, ItsBlockFollowsTheDriversAndReadsBack)
{
    DriftDriver d(TheCar), back(TheCar);
    d.AimPoint[0] = 3.0f;
    d.TargetSpeed = 12.0f;
    d.WantedDrift = -0.4f;
    d.Held = 1;
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    d.DoSnapshot(&s);
    s.Finish();
    s.Start(SNAPSHOT_READ);
    back.DoSnapshot(&s);
    EXPECT_EQ(s.Position, s.Size);
    EXPECT_EQ(back.AimPoint[0], 3.0f);
    EXPECT_EQ(back.TargetSpeed, 12.0f);
    EXPECT_EQ(back.WantedDrift, -0.4f);
    EXPECT_EQ(back.Held, 1);
}

} // namespace
} // namespace aitest
