// The coordinator's start routes: every car's road position is found anew,
// then each computer racer in play starts on the route the track names for
// its grid slot and direction, or finds a lane of its own.
#include <gtest/gtest.h>

#include <string>

#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceSession.h"
#include "race/tests/RaceTestSupport.h"
#include "tools/ChunkWriter.h"
#include "tools/TrackDataWriter.h"
#include "world/tests/WorldTestData.h"

namespace
{
std::string gCalls;

class StartRoutesTest : public racetest::RaceTest
{
  protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        gCalls.clear();
        ResetRaceLinks();
        gRaceAILinks.ResolveStartRoadPosition = [](Car *car) { gCalls += "R" + std::to_string(car->CarId) + " "; };
        gRaceAILinks.StartOnRoute = [](Car *car, int route) {
            gCalls += "S" + std::to_string(car->CarId) + ":" + std::to_string(route) + " ";
            return route != 9;  // the track has no route 9
        };
        gRaceAILinks.FindStartLane = [](Car *car, bool drag) {
            gCalls += "L" + std::to_string(car->CarId) + (drag ? "d " : " ");
        };
        TheRaceParameters.TrackNumber = 4321;
    }
    void TearDown() override
    {
        ResetRaceLinks();
        RaceTest::TearDown();
    }
    Car *AddRacer(int id, int slot)
    {
        Car *car = AddCar(id, DRIVER_KIND_RACER, 10.0f * id, 0, CONTROLLER_KIND_RACE_CAR);
        car->Info->SetGridSlot(slot);
        return car;
    }
};

TEST_F(StartRoutesTest, RacersTakeTheirSlotsRouteOrFindALane)
{
    TrackInfo info = MakeTrackInfo(4321, "DEMO", "TRACKS\\DEMO", 0);
    info.StartPlaces[0][0] = 3;  // slot 1 forwards
    info.StartPlaces[0][1] = 9;  // slot 2: a route the AI cannot start on
    info.StartPlaces[1][0] = 5;  // slot 1 backwards
    ChunkWriter w;
    WriteTrackInfoChunk(w, {info});
    LoadedTree tree;
    ASSERT_TRUE(tree.Load(w));

    Car *human = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    ASSERT_NE(human, nullptr);
    AddRacer(2, 1);
    AddRacer(3, 2);
    AddRacer(4, 3);
    Car *parked = AddRacer(5, 4);
    parked->Park();
    GetWorld()->RebuildCarArray();
    RaceCoordinator rc;
    rc.AssignStartRoutes();
    EXPECT_EQ(gCalls, "R1 R2 R3 R4 R5 S2:3 S3:9 L3 L4 ");

    gCalls.clear();
    TheRaceParameters.Direction = 1;
    TheRaceParameters.DragRace = 1;
    rc.AssignStartRoutes();
    EXPECT_EQ(gCalls, "R1 R2 R3 R4 R5 S2:5 L3d L4d ");
}

TEST_F(StartRoutesTest, WithoutTrackInformationEveryRacerFindsALane)
{
    AddRacer(2, 1);
    GetWorld()->RebuildCarArray();
    RaceCoordinator rc;
    rc.AssignStartRoutes();
    EXPECT_EQ(gCalls, "R2 L2 ");
}
} // namespace
