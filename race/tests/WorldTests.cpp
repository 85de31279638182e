/*
 * Dirties the world clock, a rumble motor, a camera shake and the world's own fields, then checks
 * that World::Init resets them all.
 */
#include <gtest/gtest.h>

#include "base/WorldTime.h"
#include "race/World.h"
#include "shell/input/CameraShake.h"
#include "shell/input/Rumble.h"

namespace
{
TEST(WorldTest, SetUpRestartsTheClockAndStillsRumbleAndShakes)
{
    gWorldTime.FrameCounter = 123456;
    gWorldTime.Ticks4000 = 99999;
    // Without a slot really taken here, the null checks after Init would prove nothing.
    ASSERT_TRUE(gRumbleMotors[0].Add(RumbleEffects[0].Envelope, 1.0f, 5));
    StartCameraShake(1, bVector3(0.0f, 0.0f, 0.3f), 0.6f, 17.0f);
    ASSERT_NE(gCameraShakes[1].Envelope, nullptr);

    World world;
    world.TimeScale = 0.5f;
    world.HaltFlag = true;
    world.UpdateCount = 9;
    world.Init();

    EXPECT_EQ(gWorldTime.FrameCounter, 0);
    // The clock restarts at 4000 ticks, one second, not at zero.
    EXPECT_EQ(gWorldTime.Ticks4000, 4000);
    for (const RumbleSlot &slot : gRumbleMotors[0].Slots) EXPECT_EQ(slot.Envelope, nullptr);
    EXPECT_EQ(gCameraShakes[1].Envelope, nullptr);
    EXPECT_FLOAT_EQ(gCameraShakes[1].Duration, 1.0f);
    EXPECT_FLOAT_EQ(world.TimeScale, 1.0f);
    EXPECT_FALSE(world.IsHalted());
    EXPECT_EQ(world.UpdateCount, 0);
}
}  // namespace
