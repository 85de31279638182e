// What the AI's tests share: the race's test world with the AI's own
// controllers registered, its pools and its reading of the road segments, and
// a flat road network for the road-following cases.
#pragma once

#include "ai/AIPools.h"
#include "ai/controllers/CarControllers.h"
#include "ai/route/RoadSegmentQueries.h"
#include "race/rules/Race.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "race/tests/RaceTestSupport.h"
#include "world/roads/RoadNetwork.h"

namespace aitest
{

// A straight road along +x from the origin: segments of 10 m, 5 m to each side,
// with traffic lanes, open forward to every driving class as the road build
// leaves a road its links lead along.
inline RoadDesc StraightRoad(int id, bVector2 start, bVector2 direction, int segments, float length = 10.0f)
{
    RoadDesc road;
    road.Id = id;
    road.Kind = 0;
    road.Flags = 0x40;
    road.Lanes[0][0] = road.Lanes[1][0] = 1;
    for (int i = 0; i < segments; i++)
    {
        RoadSegmentDesc s;
        s.Position = bVector3(start.x + direction.x * length * (float)i, start.y + direction.y * length * (float)i, 0.0f);
        s.Direction = direction;
        s.Length = length;
        s.LeftHalfWidth = s.RightHalfWidth = 5.0f;
        s.Permissions = SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS2_FORWARD;
        road.Segments.push_back(s);
    }
    return road;
}

class AITest : public racetest::RaceTest
{
  protected:
    void SetUp() override
    {
        racetest::RaceTest::SetUp();
        RegisterCarControllers();
        InstallAIWorldLinks();
        CreateAIPools();
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        new Race;
        TheRace->Stage = RACE_STAGE_RACING;
        gRaceHoldCounter = 0;
    }

    void TearDown() override
    {
        racetest::RaceTest::TearDown();
        DeleteAIPools();
        TheRaceParameters.SetDefaults();
        delete TheRace;
    }

    // The car's body moved without the car being placed again.
    static void MoveBody(Car *car, const bVector3 &position, const bVector3 &velocity)
    {
        car->Body.position = position;
        car->Body.SetVelocity(velocity);
        car->Body.speed = bLength(velocity);
        car->Body.forwardSpeed = car->Body.speed;
    }
};

} // namespace aitest
