// The lane speeds the demo course posts: through its bends no lane asks for
// more lateral grip than the demo cars hold, the speeds ahead of a bend step
// down no faster than a car brakes, the racing lines are faster on the
// straights than in the bends, the course keeps the racing lines it posts when
// the race prepares the roads' lanes, and its traffic lanes are a street's, slow
// enough everywhere for the racers to come up behind the traffic and pass it.
#include "tools/DemoTrack.h"
#include "tools/TrackDataWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

// What the demo cars hold across a bend (g) and what every one of them brakes at (m/s2).
const float kCarsGrip = 1.0f;
const float kCarsBraking = 6.0f;
const float kGravity = 9.8f;

// The curvature (1/m) of a segment: how far its direction turns by the next
// segment's start, over its length.
float Curvature(const RoadSegmentDesc &s, const RoadSegmentDesc &next)
{
    const float cross = s.Direction.x * next.Direction.y - s.Direction.y * next.Direction.x;
    const float dot = s.Direction.x * next.Direction.x + s.Direction.y * next.Direction.y;
    return std::fabs(std::atan2(cross, dot)) / s.Length;
}

struct Lane
{
    int Slot;
    bool Along;  // the lane runs along the course
};
const Lane kLanes[] = {{0, true}, {1, false}, {2, true}, {3, true}, {6, false}, {7, false}};

TEST(DemoCourseLaneSpeeds, NoLaneAsksMoreGripThanTheDemoCarsHoldOrMoreBrakingThanTheyHave)
{
    const RoadNetworkDesc network = BuildDemoRoadNetwork();
    ASSERT_FALSE(network.Roads.empty());
    const RoadDesc &course = network.Roads[0];
    const int n = (int)course.Segments.size();
    ASSERT_EQ(n, 100);
    float slowestBend = 1000.0f, fastestStraight = 0.0f;
    int bends = 0;
    for (int i = 0; i < n; i++)
    {
        const RoadSegmentDesc &s = course.Segments[i];
        const float bend = Curvature(s, course.Segments[(i + 1) % n]);
        bends += bend > 0.001f ? 1 : 0;
        for (const Lane &lane : kLanes)
        {
            const float v = (float)s.LaneSpeeds[lane.Slot];
            ASSERT_GT(v, 0.0f) << "segment " << i << ", slot " << lane.Slot;
            if (bend > 0.001f)
            {
                // Lanes right of their direction of travel: outside the centre
                // line in the course's left-hand bends along it, inside against it.
                const float offset = s.LaneOffsets[lane.Slot];
                const float radius = 1.0f / bend + (lane.Along ? offset : -offset);
                EXPECT_LE(v * v / radius, kCarsGrip * kGravity)
                    << "segment " << i << ", slot " << lane.Slot << ": " << v << " m/s on " << radius << " m";
                if (lane.Slot == 0) slowestBend = std::min(slowestBend, v);
            }
            else if (lane.Slot == 0)
                fastestStraight = std::max(fastestStraight, v);
            // The next segment in the lane's direction of travel is reached from this one's end.
            const RoadSegmentDesc &next = course.Segments[lane.Along ? (i + 1) % n : (i + n - 1) % n];
            // Posted in whole m/s: the next one's speed may lie up to 1 m/s above its post.
            const float reachable = (float)next.LaneSpeeds[lane.Slot] + 1.0f;
            EXPECT_LE(v * v, reachable * reachable + 2.0f * kCarsBraking * s.Length)
                << "segment " << i << ", slot " << lane.Slot << ": " << v << " m/s down to " << reachable;
        }
    }
    EXPECT_EQ(bends, 40) << "two half circles of 20 segments";
    EXPECT_GT(fastestStraight, slowestBend + 10.0f) << "the racing line is faster on the straights";
    EXPECT_EQ(GetDemoCourseHighestLaneSpeed(), (int)fastestStraight);
    EXPECT_EQ(course.RacingLineFlags[0][0], 1) << "kept along the course";
    EXPECT_EQ(course.RacingLineFlags[1][0], 1) << "kept against it";
}

// A street's highest posted speed (40 mph) and the share of the racing line's speed that traffic
// may take at most at any point of the course, so that a racer closes on it even in the bends.
const float kStreetSpeed = 17.88f;
const float kTrafficShareOfRace = 0.75f;

TEST(DemoCourseLaneSpeeds, TrafficLanesPostAStreetsSpeedWellBelowTheRacingLineInTheirDirection)
{
    const RoadNetworkDesc network = BuildDemoRoadNetwork();
    ASSERT_FALSE(network.Roads.empty());
    const RoadDesc &course = network.Roads[0];
    // Each traffic lane with the racing line of its direction of travel.
    const int kTrafficLanes[][2] = {{2, 0}, {3, 0}, {6, 1}, {7, 1}};
    int checked = 0;
    for (size_t i = 0; i < course.Segments.size(); i++)
    {
        const RoadSegmentDesc &s = course.Segments[i];
        for (const auto &lane : kTrafficLanes)
        {
            const float traffic = (float)s.LaneSpeeds[lane[0]], race = (float)s.LaneSpeeds[lane[1]];
            EXPECT_LE(traffic, kStreetSpeed) << "segment " << i << ", slot " << lane[0];
            EXPECT_LE(traffic, kTrafficShareOfRace * race)
                << "segment " << i << ", slot " << lane[0] << ": " << traffic << " m/s beside a racing line of " << race;
            checked++;
        }
    }
    EXPECT_EQ(checked, 400);
}

} // namespace
