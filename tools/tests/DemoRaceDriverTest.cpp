// The demo race's closed-loop driver: from a car's place, heading and speed on
// the demo circuit it steers back to its line and holds the speed of the
// straight or the bend, moves its line across the road to pass a car in its
// way ahead and holds back when no place across the road is free, and it
// notes only the sticks that change.
#include "tools/DemoRaceDriver.h"
#include "tools/DemoTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
struct DriveCase
{
    const char *What;
    float Distance;  // along the course
    float Lateral;   // off the centre line, left positive
    float Turn;      // heading off the course direction, left positive (radians)
    float Speed;
    int SteerSign;   // -1 left, 0 nearly straight, 1 right
    int PedalSign;   // -1 throttle, 1 brake
};

bVector3 Rotated(const bVector2 &d, float turn)
{
    const float c = std::cos(turn), s = std::sin(turn);
    return bVector3(d.x * c - d.y * s, d.x * s + d.y * c, 0.0f);
}

DemoDriveControls DriveAt(const DriveCase &k)
{
    const bVector2 at = GetDemoTrackPoint(k.Distance, k.Lateral);
    const bVector3 forward = Rotated(GetDemoTrackDirection(k.Distance), k.Turn);
    DemoRaceDriver driver;
    return driver.Drive(bVector3(at.x, at.y, 0.0f), forward, forward * k.Speed);
}
}  // namespace

TEST(DemoRaceDriver, SteersBackToTheLineAndHoldsTheSpeedOfTheCourse)
{
    const DriveCase cases[] = {
        {"on the line of the back straight, 3 right of the centre, slow", 450.0f, -3.0f, 0.0f, 10.0f, 0, -1},
        {"right of the line", 450.0f, -7.0f, 0.0f, 20.0f, -1, -1},
        {"on the centre line, left of the line", 450.0f, 0.0f, 0.0f, 20.0f, 1, -1},
        {"on the line where the cones stand", 35.0f, -3.0f, 0.0f, 20.0f, 1, -1},
        {"in the bend, too fast", 250.0f, -3.0f, 0.0f, 26.0f, -1, 1},
        {"on the straight just before a bend, too fast", 650.0f, -3.0f, 0.0f, 24.0f, 0, 1},
        {"turned round after a spin", 450.0f, -3.0f, 2.5f, 15.0f, 1, 1},
    };
    for (const DriveCase &k : cases)
    {
        const DemoDriveControls c = DriveAt(k);
        if (k.SteerSign == 0)
            EXPECT_LE(std::abs(c.Steer), 500) << k.What;
        else
            EXPECT_EQ(c.Steer > 0 ? 1 : -1, k.SteerSign) << k.What << ": " << c.Steer;
        EXPECT_NE(c.Pedal, 0) << k.What;
        EXPECT_EQ(c.Pedal > 0 ? 1 : -1, k.PedalSign) << k.What << ": " << c.Pedal;
        EXPECT_EQ(c.Steer % 500, 0) << k.What;
        EXPECT_LE(std::abs(c.Steer), 10000) << k.What;
        EXPECT_LE(std::abs(c.Pedal), 10000) << k.What;
    }
}

// The pace decides the speeds held: a speed the demo race's slow pace brakes from is one a racing
// pace still accelerates to, on the straight and in the bend.
TEST(DemoRaceDriver, HoldsTheSpeedsOfItsPace)
{
    const DemoDrivePace racing = {34.0f, 22.0f};
    const struct
    {
        float Distance, Speed;
    } cases[] = {{450.0f, 26.0f}, {250.0f, 19.5f}};
    for (const auto &k : cases)
    {
        const bVector2 at = GetDemoTrackPoint(k.Distance, -3.0f);
        const bVector2 d = GetDemoTrackDirection(k.Distance);
        const bVector3 forward(d.x, d.y, 0.0f);
        DemoRaceDriver slow, fast(racing);
        EXPECT_GT(slow.Drive(bVector3(at.x, at.y, 0.0f), forward, forward * k.Speed).Pedal, 0) << k.Distance;
        EXPECT_LT(fast.Drive(bVector3(at.x, at.y, 0.0f), forward, forward * k.Speed).Pedal, 0) << k.Distance;
    }
}

TEST(DemoRaceDriver, NotesOnlyTheSticksThatChangeAndWritesThemAsAScript)
{
    DemoRaceDriver driver;
    const bVector2 at = GetDemoTrackPoint(450.0f, -4.0f);
    const bVector3 forward = Rotated(GetDemoTrackDirection(450.0f), 0.0f);
    const bVector3 position(at.x, at.y, 0.0f);
    EXPECT_EQ(driver.Step(2, position, forward, forward * 20.0f).size(), 2u) << "the first step sets both sticks";
    EXPECT_TRUE(driver.Step(7, position, forward, forward * 20.0f).empty()) << "nothing changed";
    const bVector3 turned = Rotated(GetDemoTrackDirection(450.0f), 0.2f);
    const std::vector<DemoPadChange> steered = driver.Step(12, position, turned, turned * 20.0f);
    ASSERT_EQ(steered.size(), 1u) << "the same speed keeps the pedal";
    EXPECT_EQ(steered[0].Axis, 0);
    EXPECT_EQ(driver.Release(17).size(), 2u);
    EXPECT_NEAR(driver.CourseDistance(), 450.0f, 0.5f);

    const std::string script = FormatDemoRaceScript(driver.Changes());
    const size_t wait = script.find("device gamepad\nwait go\n");
    ASSERT_NE(wait, std::string::npos) << script;
    char line[48];
    std::snprintf(line, sizeof(line), "\n12 0 axis 0 %d\n", steered[0].Value);
    EXPECT_GT(script.find(line), wait) << script;
    EXPECT_NE(script.find("\n17 0 axis 0 0\n17 0 axis 1 0\n"), std::string::npos) << script;
}

namespace
{
struct PassCase
{
    const char *What;
    std::vector<float> Along, Lateral;  // the other cars, from the driven car and off the centre line
    int SteerSign;                      // -1 left, 0 nearly straight, 1 right
    int PedalSign;                      // -1 throttle, 1 brake
};
}  // namespace

TEST(DemoRaceDriver, MovesAcrossTheRoadToPassACarInItsWayAndHoldsBackWhenNoPlaceIsFree)
{
    // On the back straight on the kept line (3 right of the centre) at 10 units a second, the
    // sticks after ten looks at the same cars.
    const PassCase cases[] = {
        {"no car about", {}, {}, 0, -1},
        {"a car ahead on the kept line", {20.0f}, {-3.0f}, -1, -1},
        {"a car ahead in the kerb's lane", {20.0f}, {-4.5f}, -1, -1},
        {"a car ahead in the inner lane", {20.0f}, {-1.5f}, 1, -1},
        {"a car on the line beyond the look ahead", {50.0f}, {-3.0f}, 0, -1},
        {"a car on the line behind", {-10.0f}, {-3.0f}, 0, -1},
        {"cars across the whole road ahead", {20.0f, 22.0f, 24.0f}, {-4.5f, -1.5f, 1.5f}, 0, 1},
    };
    const float distance = 450.0f, speed = 10.0f;
    const bVector2 at = GetDemoTrackPoint(distance, -3.0f);
    const bVector3 forward = Rotated(GetDemoTrackDirection(distance), 0.0f);
    for (const PassCase &k : cases)
    {
        std::vector<bVector2> others;
        for (size_t i = 0; i < k.Along.size(); i++) others.push_back(GetDemoTrackPoint(distance + k.Along[i], k.Lateral[i]));
        DemoRaceDriver driver;
        DemoDriveControls c = {0, 0};
        // Held back to a crawl, the car brakes from a speed it would otherwise hold.
        const float atSpeed = k.PedalSign > 0 ? 20.0f : speed;
        for (int look = 0; look < 10; look++)
            c = driver.Drive(bVector3(at.x, at.y, 0.0f), forward, forward * atSpeed, others);
        if (k.SteerSign == 0)
            EXPECT_LE(std::abs(c.Steer), 500) << k.What << ": " << c.Steer;
        else
            EXPECT_EQ(c.Steer > 0 ? 1 : (c.Steer < 0 ? -1 : 0), k.SteerSign) << k.What << ": " << c.Steer;
        EXPECT_EQ(c.Pedal > 0 ? 1 : -1, k.PedalSign) << k.What << ": " << c.Pedal;
    }
}
