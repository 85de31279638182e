// The check runs' fixed world camera switch: what it takes and what it refuses.
#include <gtest/gtest.h>

#include "shell/TestWorldCamera.h"

TEST(TestWorldCameraTest, TakesAFrameAndSixCoordinatesAndRefusesAnythingElse)
{
    TestWorldCamera c;
    ASSERT_TRUE(ParseTestWorldCamera("100,160,300,60,435,300,-40", &c));
    EXPECT_EQ(c.Frame, 100);
    EXPECT_FLOAT_EQ(c.Eye.x, 160.0f);
    EXPECT_FLOAT_EQ(c.Eye.z, 60.0f);
    EXPECT_FLOAT_EQ(c.Look.x, 435.0f);
    EXPECT_FLOAT_EQ(c.Look.z, -40.0f);
    ASSERT_TRUE(ParseTestWorldCamera(" 0 1.5 2 3 4 5 6 ", &c));
    EXPECT_EQ(c.Frame, 0);
    EXPECT_FLOAT_EQ(c.Eye.x, 1.5f);

    const char *const refused[] = {
        "",                           // nothing
        "100,160,300,60,435,300",     // a coordinate missing
        "100,160,300,60,435,300,0,7", // one too many
        "100,160,300,60,435,300,x",   // not a number
        "-1,160,300,60,435,300,0",    // a frame before the first
        "10.5,160,300,60,435,300,0",  // not a whole frame
        "100,nan,300,60,435,300,0",   // not a finite coordinate
        "100,1e9,300,60,435,300,0",   // beyond any world
        "100,160,300,60,160,300,0",   // looking straight down: no heading
    };
    for (const char *value : refused)
    {
        TestWorldCamera r;
        r.Frame = 77;
        EXPECT_FALSE(ParseTestWorldCamera(value, &r)) << value;
        EXPECT_EQ(r.Frame, 77) << value;
    }
}
