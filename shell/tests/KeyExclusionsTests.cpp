/*
 * Checks which hashed names the exclusion lists refuse in the current territory, and how long a
 * frame lasts in either clock mode. Both tests change process-wide state and set it back at the
 * end.
 */
#include <gtest/gtest.h>

#include "base/StringHash.h"
#include "runstate/FrameClock.h"
#include "shell/InstallSettings.h"
#include "shell/KeyExclusions.h"

namespace
{
// Each territory's list refuses its own two keys only; the override lets every key through.
TEST(KeyExclusionsTest, TheTerritorysListRefusesItsTwoKeys)
{
    // The territory is whatever the process has at this point, so the names are picked to suit it.
    const bool first = GetTerritory() == 0;
    const uint32_t own = bStringHash(first ? "TERRITORY_0_EXCLUDED_CAR" : "TERRITORY_EXCLUDED_CAR");
    const uint32_t ownEvent = bStringHash(first ? "TERRITORY_0_EXCLUDED_EVENT" : "TERRITORY_EXCLUDED_EVENT");
    const uint32_t other = bStringHash(first ? "TERRITORY_EXCLUDED_CAR" : "TERRITORY_0_EXCLUDED_CAR");
    EXPECT_FALSE(IsKeyAllowed(own));
    EXPECT_FALSE(IsKeyAllowed(ownEvent));
    EXPECT_TRUE(IsKeyAllowed(other));
    EXPECT_TRUE(IsKeyAllowed(bStringHash("COUPE")));
    SetKeyExclusionOverride(true);
    EXPECT_TRUE(IsKeyAllowed(own));
    SetKeyExclusionOverride(false);
}

TEST(KeyExclusionsTest, FrameMillisecondsFollowTheStepping)
{
    const int32_t saved = TheFrameClock.Is60HzMode;
    TheFrameClock.Is60HzMode = 1;
    // 1000 / 60 is 16.67, cut to 16 and not rounded to 17.
    EXPECT_EQ(GetFrameMilliseconds(), 16);
    TheFrameClock.Is60HzMode = 0;
    EXPECT_EQ(GetFrameMilliseconds(), 20);
    TheFrameClock.Is60HzMode = saved;
}
} // namespace
