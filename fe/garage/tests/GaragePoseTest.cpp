// The garage car's pose and the hydraulics preview: with the preview off the wheels settle at 0
// and the car stands level; the level is the top three bits of the hydraulics part; level 0
// stands still, level 1 bounces with its sounds, level 3 only rises by its base; between level 3
// and another the wheels first settle at twenty times the scale per second; a lifted wheel tilts
// the body and the front wheels take the steer angle.
#include "fe/garage/GaragePose.h"
#include "performance/TuningRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const float kStep = 1.0f / 60.0f;
std::vector<int> sSounds;

void Record(int id) { sSounds.push_back(id); }

HydraulicsInput Input(int level, float amount = 0.0f, float front = 0.0f, float rear = 0.0f)
{
    HydraulicsInput in = {};
    in.FrameTime = kStep;
    in.Level = level;
    in.HasCar = true;
    in.SuspensionAmount = amount;
    in.FrontDrop = front;
    in.RearDrop = rear;
    in.SoundsOn = true;
    return in;
}

float Highest(const GarageHydraulics &h)
{
    return std::fmax(std::fmax(h.Lift[0], h.Lift[1]), std::fmax(h.Lift[2], h.Lift[3]));
}

// A car 2.4 m between axles and 1.5 m across, wheels of radius 0.32 mounted 0.30 up.
void Wheels(WheelTuning *w)
{
    for (int i = 0; i < 4; i++)
    {
        w[i] = WheelTuning{};
        w[i].Position[0] = i < 2 ? 1.2f : -1.2f;
        w[i].Position[1] = i % 2 == 0 ? 0.75f : -0.75f;
        w[i].Position[2] = 0.30f;
        w[i].Radius = 0.32f;
    }
}

TEST(GarageHydraulicsTest, WithThePreviewOffEveryWheelSettlesAtZero)
{
    GarageHydraulics h;
    for (int i = 0; i < 120; i++) h.Update(Input(1), nullptr);
    ASSERT_GT(Highest(h), 0.0f) << "level 1 lifts a wheel";
    for (int i = 0; i < 120; i++) h.Update(Input(0), nullptr);
    for (int w = 0; w < 4; w++) EXPECT_EQ(h.Lift[w], 0.0f) << "wheel " << w;
    EXPECT_EQ(h.Level, 0);
}

TEST(GarageHydraulicsTest, LevelZeroStandsStillAndLevelThreeOnlyRisesByItsBase)
{
    GarageHydraulics still;
    for (int i = 0; i < 600; i++)
    {
        still.Update(Input(0, 0.5f, 0.2f, 0.1f), Record);
        for (int w = 0; w < 4; w++) ASSERT_EQ(still.Lift[w], 0.0f);
    }
    // Level 3: the bases are the suspension amount times the drops; no wave ever moves a wheel.
    GarageHydraulics h;
    const float base[4] = {0.1f, 0.1f, 0.05f, 0.05f};
    float previous[4] = {0, 0, 0, 0};
    for (int i = 0; i < 600; i++)
    {
        h.Update(Input(3, 0.5f, 0.2f, 0.1f), Record);
        for (int w = 0; w < 4; w++)
        {
            ASSERT_LE(h.Lift[w], base[w] + 1e-6f) << "never above the base, frame " << i;
            ASSERT_GE(h.Lift[w], previous[w]) << "only rises, frame " << i;
            previous[w] = h.Lift[w];
        }
    }
    for (int w = 0; w < 4; w++) EXPECT_NEAR(h.Lift[w], base[w], 1e-6f);
}

TEST(GarageHydraulicsTest, LevelOneBouncesAndPlaysItsSounds)
{
    GarageHydraulics h;
    sSounds.clear();
    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < 1200; i++)
    {
        h.Update(Input(1), Record);
        low = std::fmin(low, h.Lift[0]);
        high = std::fmax(high, h.Lift[0]);
        ASSERT_LE(Highest(h), 0.1f + 0.01f + 1e-6f) << "a full lift is the scale above the base";
    }
    EXPECT_GT(high - low, 0.05f) << "the front wheel goes up and down";
    bool rise = false, fall = false;
    for (int id : sSounds)
    {
        EXPECT_TRUE(id == 89 || id == 90 || id == 92 || id == 88) << "level 1's sounds, got " << id;
        rise = rise || id == 89;
        fall = fall || id == 90;
    }
    EXPECT_TRUE(rise);
    EXPECT_TRUE(fall);
}

TEST(GarageHydraulicsTest, SwitchingToAndFromLevelThreeSettlesAtTwentyTimesTheScale)
{
    struct Case
    {
        int From, To;
    };
    for (const Case c : {Case{1, 3}, Case{2, 3}, Case{3, 1}})
    {
        GarageHydraulics h;
        // Level 3 with a base of 0.15 on every wheel; levels 1 and 2 run their waves.
        const HydraulicsInput from = Input(c.From, 1.0f, 0.15f, 0.15f);
        const HydraulicsInput to = Input(c.To, 1.0f, 0.15f, 0.15f);
        int frames = 0;
        while (frames < 600 && (c.From == 3 ? h.Lift[0] < 0.15f : Highest(h) < 0.08f))
        {
            h.Update(from, nullptr);
            frames++;
        }
        float last[4];
        for (int w = 0; w < 4; w++) last[w] = h.Lift[w];
        // The settle: each frame a wheel moves by at most 0.1 x 20 per second, toward level 3's base.
        for (int i = 0; i < 30; i++)
        {
            h.Update(to, nullptr);
            for (int w = 0; w < 4; w++)
            {
                EXPECT_LE(std::fabs(h.Lift[w] - last[w]), 2.0f * kStep + 1e-6f) << c.From << " to " << c.To;
                last[w] = h.Lift[w];
            }
            if (h.Level == c.To) break;
        }
        EXPECT_EQ(h.Level, c.To) << "the new level takes over once settled";
    }
}

TEST(GarageCarPoseTest, ALevelCarStandsOnItsDiscAtTheFront)
{
    WheelTuning w[4];
    Wheels(w);
    const float still[4] = {0, 0, 0, 0};
    GarageCarPose pose;
    // Disc 1 turned 120 degrees comes to the front of the carousel.
    PoseGarageCar(w, 4.7f, -2.7f, 120.0f, 0.0f, 0.0f, still, 10.0f, &pose);
    EXPECT_NEAR(pose.Position.x, -0.0117f, 1e-4f);
    EXPECT_NEAR(pose.Position.y, 5.4203f, 1e-4f);
    EXPECT_NEAR(pose.Position.z, 0.32f - 0.30f + GaragePlatformHeight, 1e-5f) << "wheels on the disc";
    EXPECT_NEAR(pose.Body.v2.z, 1.0f, 1e-6f) << "level";
    EXPECT_NEAR(pose.Body.v0.x, 1.0f, 1e-6f);
    EXPECT_NEAR(pose.Body.v1.y, 1.0f, 1e-6f);
    EXPECT_EQ(pose.Body.v3.z, pose.Position.z);
}

TEST(GarageCarPoseTest, ALiftedFrontTiltsTheBodyAndTheFrontWheelsSteer)
{
    WheelTuning w[4];
    Wheels(w);
    const float front[4] = {0.1f, 0.1f, 0.0f, 0.0f};
    GarageCarPose pose;
    PoseGarageCar(w, 0.0f, 5.4f, 0.0f, 90.0f, 30.0f, front, 0.05f, &pose);
    // Turned 90 degrees, the car's nose points along +y and rises.
    EXPECT_NEAR(pose.Body.v0.x, 0.0f, 1e-5f);
    EXPECT_GT(pose.Body.v0.y, 0.99f);
    EXPECT_NEAR(pose.Body.v0.z, 0.1f / std::sqrt(2.4f * 2.4f + 0.01f), 1e-4f);
    EXPECT_GT(pose.Position.z, 0.32f - 0.30f + GaragePlatformHeight) << "half the lift raises the body";
    EXPECT_NEAR(pose.Wheels[0].v0.x, std::cos(30.0f * 3.14159265f / 180.0f), 1e-5f);
    EXPECT_NEAR(pose.Wheels[0].v3.z, 0.30f - 0.05f, 1e-6f) << "lowered by the lift up to the maximum";
    EXPECT_EQ(pose.Wheels[2].v0.x, 1.0f) << "rear wheels do not steer";
    EXPECT_EQ(pose.Wheels[2].v3.z, 0.30f);
}

} // namespace
