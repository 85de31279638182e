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
    return MakeFlatTrackRoad(id, start, direction, segments, length);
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
