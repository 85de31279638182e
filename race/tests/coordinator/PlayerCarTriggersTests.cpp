// What a player's car scores for the replay's highlights in its race step
// and at the finish, and the air-time stamp the jump views read.
#include <gtest/gtest.h>

#include <cmath>

#include "race/rules/Race.h"
#include "race/rules/RacingCar.h"
#include "race/replay/ReplayManager.h"
#include "race/tests/PlayerTestSupport.h"

namespace
{
// Gives each test a human player's car and a replay manager already recording, so that what the
// car's step or finish adds can be read from the snapshot's Score.
class PlayerCarTriggersTest : public racetest::PlayerRaceTest
{
  protected:
    // The snapshot that TakeSnapshot returned; the fixture never deletes it itself, and the
    // scoring tests assert that it isn't null before reading it.
    SnapshotStream *Replay = nullptr;

    void SetUp() override
    {
        PlayerRaceTest::SetUp();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
        GetWorld()->RebuildCarArray();
        AttachPlayer(car);
        TheReplayManager = new ReplayManager();
        TheReplayManager->StartRecording();
        Replay = TheReplayManager->TakeSnapshot("INSTANT_REPLAY");
        TheReplayManager->Recording = 1;  // the frames being recorded, as between Update and PostUpdate
    }

    void TearDown() override
    {
        // The global is cleared as well as deleted, so the base teardown and later tests don't
        // meet a dangling manager.
        delete TheReplayManager;
        TheReplayManager = nullptr;
        PlayerRaceTest::TearDown();
    }

    // The car moving at speed, slipping by the angle (radians), on a frame of
    // the eighth-frame triggers; returns the highlight score it adds.
    float Score(float speed, float slip)
    {
        // Score adds up over calls, so only the difference belongs to this step.
        const float before = Replay->Score;
        Car1->Body.speed = speed;
        Car1->Body.velocity = bVector3(speed * std::cos(slip), speed * std::sin(slip), 0.0f);
        Car1->Body.forwardSpeed = speed * std::cos(slip);
        // Equal to the current velocity, so the step sees no sudden change of speed between calls.
        Car1->PreviousVelocity = Car1->Body.velocity;
        gWorldTime.FrameCounter = 13;
        Car1->RaceStep(1.0f / 60.0f);
        return Replay->Score - before;
    }
};

// The cases share one car and one running score. Speed alone gives speed / 150, so 45 gives 0.3;
// the slide adds 1 to that, and slow driving takes 10 off.
TEST_F(PlayerCarTriggersTest, TheRaceStepScoresSpeedSlidesCloseRacersAndSlowDriving)
{
    ASSERT_NE(Replay, nullptr);
    ASSERT_EQ(Car1->Body.wheelsOnGround, 4);
    EXPECT_NEAR(Score(45.0f, 0.0f), 45.0f / 150.0f, 1e-5f);
    EXPECT_NEAR(Score(35.0f, 0.5f), 35.0f / 150.0f + 1.0f, 1e-5f) << "sliding sideways";
    EXPECT_NEAR(Score(2.0f, 0.0f), 2.0f / 150.0f - 10.0f, 1e-5f) << "going slow";
    P1->finishFrame = 1;
    EXPECT_NEAR(Score(2.0f, 0.0f), 2.0f / 150.0f, 1e-5f) << "a finished player is not slow";
    // Back to unfinished, so the racer case below differs from the first one only by the added
    // cars.
    P1->finishFrame = 0;
    // Of the cars at 20 m and 60 m only the nearer one counts, so the expected score is 0.3 + 0.5
    // = 0.8.
    AddCar(2, DRIVER_KIND_RACER, 20.0f, 0.0f, CONTROLLER_KIND_RACE_CAR);
    AddCar(3, DRIVER_KIND_RACER, 60.0f, 0.0f, CONTROLLER_KIND_RACE_CAR);
    GetWorld()->RebuildCarArray();
    EXPECT_NEAR(Score(45.0f, 0.0f), 45.0f / 150.0f + 0.5f, 1e-5f) << "one racer within 40 m";
    // Only every eighth frame scores.
    const float before = Replay->Score;
    gWorldTime.FrameCounter = 14;
    Car1->RaceStep(1.0f / 60.0f);
    EXPECT_EQ(Replay->Score, before);
}

TEST_F(PlayerCarTriggersTest, TheWinnersFinishScoresTheCarsCloseBy)
{
    ASSERT_NE(Replay, nullptr);
    AddCar(2, DRIVER_KIND_RACER, 20.0f, 0.0f, CONTROLLER_KIND_RACE_CAR);
    GetWorld()->RebuildCarArray();
    // The start comes after both cars are in the rebuilt array; the test needs Car1->Racing, which
    // holds the place that CrossFinishLine judges by.
    TheRace->Start(RACE_STAGE_RACING);
    ASSERT_NE(Car1->Racing, nullptr);
    Car1->Racing->Place = 2;
    P1->CrossFinishLine();
    EXPECT_EQ(Replay->Score, 0.0f) << "not the winner";
    // Clears the finish mark so that the second crossing is taken as a first finish, now in place
    // 1.
    P1->finishFrame = 0;
    Car1->Racing->Place = 1;
    P1->CrossFinishLine();
    EXPECT_FLOAT_EQ(Replay->Score, 17.5f) << "itself and one car within 30 m";
}

TEST_F(PlayerCarTriggersTest, TheAirStampIsWhenTheCarLeftTheGround)
{
    gWorldTime.Ticks4000 = 8000;
    Car1->Body.wheelsOnGround = 0;
    Car1->RaceStep(1.0f / 60.0f);
    EXPECT_EQ(Car1->AirTime, 8000);
    gWorldTime.Ticks4000 = 9000;
    // Set again before each step, so the result doesn't rest on what the last step left in it.
    Car1->Body.wheelsOnGround = 0;
    Car1->RaceStep(1.0f / 60.0f);
    EXPECT_EQ(Car1->AirTime, 8000) << "still the take-off";
    // A step with the wheels down ends the jump; without it the stamp would stay at 8000 instead
    // of moving to 12000.
    Car1->Body.wheelsOnGround = 4;
    Car1->RaceStep(1.0f / 60.0f);
    gWorldTime.Ticks4000 = 12000;
    Car1->Body.wheelsOnGround = 0;
    Car1->RaceStep(1.0f / 60.0f);
    EXPECT_EQ(Car1->AirTime, 12000) << "the next take-off";
}
} // namespace
