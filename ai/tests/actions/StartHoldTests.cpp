// The race's hold on its computer racers at the start: a racer still held
// (a grid car in its first seconds) steers round a car it is closing on only
// on a track whose record lets its racers react from the start, as the demo
// circuit's does (its grid is two cars wide and its rows 8 m apart).
#include "ai/actions/TrafficActions.h"
#include "ai/controllers/AICarController.h"
#include "ai/goals/AIGoal.h"
#include "ai/tests/actions/ActionTestSupport.h"
#include "race/world/Car.h"
#include "tools/DemoTrack.h"
#include "world/TrackInfo.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace aitest
{
namespace
{

class StartHoldTest : public ActionTest
{
  protected:
    TrackInfo Track;

    void SetUp() override
    {
        ActionTest::SetUp();
        LoadRoad();
        std::memset(static_cast<void *>(&Track), 0, sizeof(Track));
        CurrentTrackInfo = &Track;
    }

    void TearDown() override
    {
        CurrentTrackInfo = nullptr;
        ActionTest::TearDown();
    }

    // The choice's offset after an Avoid Avoidable step of a grid car (id
    // 100, held for 12 s) 1 s into the race, 8 m behind a slower car on its line.
    float OffsetAfterAvoiding(int id, float x)
    {
        TheRace->RaceTime = 4000;
        Car *car = Racer(id, x, 0.0f, 12.0f);
        Car *ahead = Racer(id + 10, x + 8.0f, 0.0f, 4.0f);
        GetAIController(car)->SetGoal(AI_GOAL_WIN_ROAD_RACE);
        DrivingInformation *info = Look(car);
        EXPECT_TRUE(IsRacerHeldAtStart(car));
        info->Choice.Set(DRIVING_LINE_RACING, 0.0f, 0.05f);
        AIActionAvoidAvoidable action(300, -1.0f, ahead->AvoidableRecord, 2.0f, 0.5f);
        action.Update(info);
        return info->Choice.Offset;
    }
};

TEST_F(StartHoldTest, AHeldRacerSteersRoundACarAheadOnlyWhereTheTrackLetsIt)
{
    Track.TrackOption = 0;
    EXPECT_EQ(OffsetAfterAvoiding(100, 0.0f), 0.0f) << "held: it keeps its line";
    Track.TrackOption = 1;
    EXPECT_NE(OffsetAfterAvoiding(101, 200.0f), 0.0f) << "it looks for a clear path beside the car";
}

TEST(DemoTrackStart, TheDemoCircuitLetsItsRacersReactFromTheStart)
{
    std::vector<uint8_t> global;
    AppendDemoTrackInfoChunks(&global);
    LoadedTree tracks(global);
    const TrackInfo *t = TrackInfo::GetTrackInfo(DEMO_TRACK_NUMBER);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TrackOption, 1);
}

} // namespace
} // namespace aitest
