// The computer racers' step: their turns to think, the spread of the thinks
// by slot, the start of a drag race by the drawn delay, catch-up in free
// roam, and the controllers' snapshot blocks.
#include "ai/controllers/AICarController.h"
#include "ai/controllers/RaceCarController.h"
#include "ai/drivers/NullDriver.h"
#include "ai/actions/RacingActions.h"
#include "ai/goals/AIGoal.h"
#include "ai/goals/AIGoals.h"
#include "ai/tests/AITestSupport.h"
#include "ai/AITuning.h"
#include "race/coordinator/Player.h"
#include "race/rules/RacingCar.h"
#include "tools/AIDataWriter.h"
#include "tools/DemoAITuning.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "control/CarMover.h"
#include "physics/collision/CarCollisionBody.h"
#include "race/world/Car.h"
#include "race/world/World.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace aitest
{
namespace
{

// A driver that keeps the last speed command and the blocks open around its
// own snapshot.
struct ProbeDriver : public NullDriver
{
    // Below any speed the controller can ask for in these tests, so a value still at -1 means that
    // no command has arrived since the last reset.
    float Speed = -1.0f;
    bool Go = false;
    int Commands = 0;
    std::vector<std::string> Open;
    int Sequence = -1;  // the stream's block counter at the driver's snapshot

    void SetSpeedCommand(float speed, float, float, bool go) override
    {
        Speed = speed;
        Go = go;
        Commands++;
    }
    void DoSnapshot(SnapshotStream *stream) override
    {
        Open.clear();
        // Depth is the index of the innermost open block, not a count, so the loop includes it;
        // the names run from the outermost block inwards.
        for (int i = 0; i <= stream->Depth; i++)
            Open.push_back(stream->Blocks[i].Name);
        // Both notes are taken before the base class writes its part, so no block that it might
        // open can get into them.
        Sequence = stream->BlockCounter;
        NullDriver::DoSnapshot(stream);
    }
};

class AIStepTest : public AITest
{
  protected:
    void SetUp() override
    {
        AITest::SetUp();
        FlatTrackDesc track;
        // Sixty segments of 10 m give 600 m of road, so the racers below have room to drive for
        // the whole of a test.
        track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 60));
        LoadTrack(track);
    }

    // Computer racers side by side along the road; those listed are humans' cars.
    std::vector<Car *> AddRacers(int n, std::vector<int> humans = {})
    {
        // Cars stand 12 m apart along the road, alternating between 1.5 m on one side and 1.5 m on
        // the other: car 0 is at (20, -1.5), car 1 at (32, 1.5), and the eighth at x = 104. Their
        // ids start at 10. The indices in humans count from 0 in this same order.
        std::vector<Car *> cars;
        for (int i = 0; i < n; i++)
        {
            bool human = false;
            for (int h : humans)
                human = human || h == i;
            cars.push_back(AddCar(10 + i, human ? DRIVER_KIND_HUMAN : DRIVER_KIND_RACER, 20.0f + 12.0f * (float)i,
                                  (float)(i % 2) * 3.0f - 1.5f,
                                  human ? CONTROLLER_KIND_NULL : CONTROLLER_KIND_RACE_CAR));
        }
        // RacerIndex walks the world's car array, so the array has to be rebuilt once the cars are
        // in and before a test counts turns.
        GetWorld()->RebuildCarArray();
        return cars;
    }

    // Counts just the cars of racer kind that stand before this one in the world's array, so a
    // human's car takes up no turn. Gives -1 for a car that is not a racer of the world; in
    // RunTurns such an index would fail the comparison with the frame.
    static int RacerIndex(const Car *car)
    {
        int n = 0;
        for (int i = 0; i < TheWorld->CarCount; i++)
        {
            if (TheWorld->Cars[i]->GetDriverKind() != DRIVER_KIND_RACER) continue;
            if (TheWorld->Cars[i] == car) return n;
            n++;
        }
        return -1;
    }

    // Steps the world at 1/100 s; per frame, which racers thought (by their
    // index among the racers) and at which frame counter. The first step,
    // in which every racer thinks to get its first action, is not counted.
    void RunTurns(const std::vector<Car *> &cars, int frames, int turns)
    {
        // This step comes before the stamps are copied, so that the first thinks, which do not
        // wait for a turn, are neither counted nor checked against the frame.
        Step(0.01f);
        std::map<const Car *, int32_t> stamps, lastThink;
        for (Car *c : cars)
            stamps[c] = GetAIController(c)->ThinkStamp;
        int thinks = 0;
        for (int f = 0; f < frames; f++)
        {
            // Read before the step, because the turn is checked against the counter as it stood
            // when the frame began. With 8 turns, frame 19 belongs to racer 3, as 19 % 8 = 3.
            const int frame = gWorldTime.FrameCounter;
            Step(0.01f);
            int thisFrame = 0;
            for (Car *c : cars)
            {
                AICarController *ai = GetAIController(c);
                // A think shows as a changed ThinkStamp; a racer whose stamp is unchanged did not
                // think in this frame.
                if (ai->ThinkStamp == stamps[c]) continue;
                stamps[c] = ai->ThinkStamp;
                thisFrame++;
                thinks++;
                const int index = RacerIndex(c);
                // In a drag race this is what keeps racers 4 and 5 from thinking: with 4 turns, an
                // index of 4 or more fails here.
                EXPECT_LT(index, turns);
                EXPECT_EQ(frame % turns, index) << "racer " << index << " thinks only in its own frames";
                if (lastThink.count(c) != 0)
                {
                    // The clock runs at 4000 ticks a second, so 800 ticks are 0.2 s. The first
                    // counted think of a car has no predecessor in lastThink and is not measured.
                    EXPECT_GE(ai->ThinkStamp - lastThink[c], 800) << "never twice within 0.2 s";
                }
                lastThink[c] = ai->ThinkStamp;
            }
            EXPECT_LE(thisFrame, 1) << "frame " << f;
        }
        // A lower bound, without which the checks above would pass if nobody ever thought. For 120
        // frames it asks for more than 4 thinks among all the cars.
        EXPECT_GT(thinks, frames / 30) << "the racers do think";
    }
};

TEST_F(AIStepTest, EightRacersTakeTurnsToThinkAtMostOnceAFifthOfASecond)
{
    const std::vector<Car *> cars = AddRacers(8);
    // Free roam from here on: the world parks racers added in free roam.
    TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
    // With 8 turns at 1/100 s a racer's turn comes round every 0.08 s, which is shorter than the
    // 0.2 s it must wait. Both rules are therefore at work: some of its turns have to pass without
    // a think.
    RunTurns(cars, 120, 8);
}

TEST_F(AIStepTest, InADragRaceOnlyTheFirstFourRacersThinkInTurnsOfFour)
{
    TheRaceParameters.DragRace = 1;
    // The start lies 20 s back, far beyond the delay of 0.01 s given below, so no racer is still
    // waiting for its launch while the turns are counted.
    TheRace->GoTime = Timer(gWorldTime.Ticks4000 - 20 * 4000);
    const std::vector<Car *> cars = AddRacers(6);
    for (Car *c : cars)
        GetAIController(c)->DragStartDelay = 0.01f;
    // The clock as it stands before the first step of RunTurns. Racers 4 and 5 must still carry
    // this stamp after all 120 frames, which shows that they got their first action and then no
    // turn.
    const int32_t start = gWorldTime.Ticks4000;
    RunTurns(cars, 120, 4);
    for (int i = 4; i < 6; i++)
        EXPECT_EQ(GetAIController(cars[i])->ThinkStamp, start) << "racer " << i << " thought only for its first action";
}

TEST_F(AIStepTest, ThinksAreSpreadByTheCarsSlotAndSpreadAgainOnRestart)
{
    Car *car = AddRacers(1)[0];
    // The slot has to be set before the controller is built, since the constructor already derives
    // ThinkTimer from it.
    car->Slot = 11;
    RaceCarController c(car);
    EXPECT_NEAR(c.ThinkTimer, -0.05f, 1e-6f);
    // The timer and both flags are moved off their starting values, so the checks after Restart
    // can pass only if Restart sets them itself.
    c.ThinkTimer = 3.0f;
    c.Stopped = 1;
    c.Finished = 1;
    c.Restart();
    EXPECT_NEAR(c.ThinkTimer, -0.05f, 1e-6f);
    EXPECT_EQ(c.Stopped, 0);
    EXPECT_EQ(c.Finished, 0);
}

// The controller's driver swapped for a probe.
static ProbeDriver *Probe(AICarController *c)
{
    // Must run before the updates or snapshots that a test watches. The returned pointer is for
    // reading; the controller holds the driver from here on.
    ProbeDriver *probe = new ProbeDriver;
    delete c->Driver;
    c->Driver = probe;
    // The car has a driver pointer of its own beside the controller's. Both are replaced, so that
    // neither is left on the driver just deleted.
    c->Owner->Driver = probe;
    return probe;
}

TEST_F(AIStepTest, ADragRacerStartsByItsDrawnDelay)
{
    TheRaceParameters.DragRace = 1;
    Car *car = AddRacers(1)[0];
    RaceCarController *c = static_cast<RaceCarController *>(GetAIController(car));
    ProbeDriver *probe = Probe(c);
    // A zero timer stands for a start that has not happened yet. The test never steps the world:
    // it moves the start times back from the present clock and calls Update directly.
    TheRace->GoTime = Timer(0);
    TheRace->Stage = RACE_STAGE_COUNTDOWN;
    TheRace->CountdownStep = 1.0f;

    // Anticipating by 0.3 s: full speed once less than 0.3 s of the countdown remain.
    c->DragStartDelay = -0.3f;
    // With a countdown step of 1 s the rows fit a countdown of 3 s. At 2.65 s there are 0.35 s
    // left, more than 0.3, so the car waits; at 2.75 s there are 0.25 s left and it launches.
    const struct
    {
        float Elapsed;
        bool Launches;
    } anticipate[] = {{2.5f, false}, {2.65f, false}, {2.75f, true}, {2.95f, true}};
    for (const auto &row : anticipate)
    {
        TheRace->CountdownStartTime = Timer(gWorldTime.Ticks4000 - (int32_t)(row.Elapsed * 4000.0f));
        // Cleared for each row, so that a launch seen in an earlier row cannot be taken for one in
        // this row.
        probe->Speed = -1.0f;
        c->Update(0.01f);
        EXPECT_EQ(probe->Speed == 100.0f, row.Launches) << row.Elapsed << " s into the countdown";
    }

    // Waiting 0.4 s: held (speed 0, go off) until 0.4 s after the start.
    c->DragStartDelay = 0.4f;
    TheRace->Stage = RACE_STAGE_RACING;
    TheRace->CountdownStartTime = Timer(0);
    const struct
    {
        float SinceStart;
        bool Held;
    } wait[] = {{-1.0f, true}, {0.1f, true}, {0.35f, true}, {0.45f, false}, {2.0f, false}};
    for (const auto &row : wait)
    {
        // The row of -1 leaves the start unset although the stage is already racing, and the car
        // must be held then too. The other rows put the start that many seconds back, at 4000
        // ticks a second.
        TheRace->GoTime = row.SinceStart < 0.0f ? Timer(0) : Timer(gWorldTime.Ticks4000 - (int32_t)(row.SinceStart * 4000.0f));
        probe->Speed = -1.0f;
        // Go starts as true, so a row counts as held only if the controller has actually switched
        // it off along with sending speed 0.
        probe->Go = true;
        c->Update(0.01f);
        EXPECT_EQ(probe->Speed == 0.0f && !probe->Go, row.Held) << row.SinceStart << " s after the start";
    }
}

TEST_F(AIStepTest, TheDragDelayIsDrawnOnceBetweenTheSkillsBounds)
{
    TheRaceParameters.DragRace = 1;
    Car *car = AddRacers(1)[0];
    AICarController *c = GetAIController(car);
    TheRace->GoTime = Timer(0);
    c->Update(0.01f);
    const float drawn = c->DragStartDelay;
    EXPECT_NE(drawn, 0.0f);
    // The second update runs with the same start state, so a new draw would show as a different
    // value; the comparison is exact because the delay must be left untouched.
    c->Update(0.01f);
    EXPECT_EQ(c->DragStartDelay, drawn) << "drawn once";
}

TEST_F(AIStepTest, InFreeRoamCatchUpLeavesTheCarsPower)
{
    Car *car = AddRacers(1)[0];
    TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
    AICarController *c = GetAIController(car);
    // Starts at 3 so that the 1.0 below must come from UpdateCatchUp. The car's own scale is made
    // neutral, while the controller separately keeps 0.75 as its last scale.
    car->CatchUpScale = 3.0f;
    c->UpdateCatchUp();
    EXPECT_EQ(car->CatchUpScale, 1.0f);
    EXPECT_EQ(c->LastCatchUpScale, 0.75f);
}

// Free roam: a computer racer 150 m from the player's car, moving and out of
// its first spell of full physics, rides the belt mover once the race is
// 30 s old; the player's car within 120 m brings its preferred mover back by
// its next think.
TEST_F(AIStepTest, FarFromThePlayerARacerRidesTheBeltUntilThePlayerComesNear)
{
    Car *player = AddCar(5, DRIVER_KIND_HUMAN, 20.0f, 0.0f, CONTROLLER_KIND_NULL);
    Car *car = AddCar(10, DRIVER_KIND_RACER, 170.0f, -1.5f, CONTROLLER_KIND_RACE_CAR);
    GetWorld()->RebuildCarArray();
    TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
    AICarController *c = GetAIController(car);
    // 20 s into the race is too early, however else the car qualifies.
    TheRace->GoTime = Timer(gWorldTime.Ticks4000 - 20 * 4000);
    // These 150 frames take 1.5 s, so the race is 21.5 s old at the end, still under 30 s. They
    // also let the car gain speed, use up its full physics spell and get a target.
    for (int f = 0; f < 150; f++)
    {
        Step(0.01f);
        ASSERT_NE(car->MoverKind, MOVER_KIND_BELT) << f;
    }
    // The other conditions for the belt are confirmed before the race is made older, so that its
    // age is the one thing left that can bring about the change below.
    ASSERT_GE(car->Body.speed, 5.0f);
    ASSERT_FALSE(c->FullPhysicsTimer.IsSet());
    ASSERT_GE(c->Driver->Target.Count, 3);
    TheRace->GoTime = Timer(gWorldTime.Ticks4000 - 40 * 4000);
    // Allows 0.3 s for the change and stops at the first frame on the belt, so the checks that
    // follow see the car just after the switch.
    for (int f = 0; f < 30 && car->MoverKind != MOVER_KIND_BELT; f++)
        Step(0.01f);
    ASSERT_EQ(car->MoverKind, MOVER_KIND_BELT);
    EXPECT_GE(car->Body.speed, 5.0f);
    EXPECT_GE(c->Driver->Target.Count, 3);
    EXPECT_GE(bDistBetween(car->Body.position, player->Body.position), 120.0f);

    // The player's car comes within 120 m: by the next think the car is
    // back on the mover it prefers.
    MoveBody(player, car->Body.position - bVector3(110.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
    // The stamp is read after the player has been moved, so the think waited for is one that can
    // see the new distance. The wait is at most 60 frames, or 0.6 s.
    const int32_t stamp = c->ThinkStamp;
    for (int f = 0; f < 60 && c->ThinkStamp == stamp; f++)
        Step(0.01f);
    ASSERT_NE(c->ThinkStamp, stamp);
    EXPECT_NE(car->MoverKind, MOVER_KIND_BELT);
    EXPECT_EQ(car->MoverKind, car->ChooseMoverKind());
}

// A road of kind 1 (a dead end) of six 10 m segments.
class RouteEndTest : public AITest
{
  protected:
    void SetUp() override
    {
        AITest::SetUp();
        FlatTrackDesc track;
        track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 6));
        track.Roads.Roads[0].Kind = 1;
        LoadTrack(track);
    }
};

TEST_F(RouteEndTest, ACarAtTheEndOfItsRouteParks)
{
    // At 56 m of a 60 m road the car has 4 m left, so its route runs out at once and parking is
    // expected within 30 frames.
    Car *car = AddCar(10, DRIVER_KIND_RACER, 56.0f, 0.0f, CONTROLLER_KIND_RACE_CAR);
    GetWorld()->RebuildCarArray();
    AICarController *c = GetAIController(car);
    for (int f = 0; f < 30 && !c->Parked; f++)
        Step(0.01f);
    EXPECT_EQ(c->Finished, 1);
    EXPECT_EQ(c->Parked, 1);
    EXPECT_EQ(c->Stopped, 1);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_NONE);
    ASSERT_NE(car->CarBody, nullptr);
    EXPECT_GT(car->CarBody->SuspendCount, 0) << "its physics suspended";
}

// The values fit a pivot that starts at half the field and moves one place back for each player at
// or ahead of it, taken in order. For (6, 2, 4): 3, then 4 as 2 is within 3, then 5 as 4 is within
// 4. For (8, 1, 6): 4, then 5, and 6 lies beyond.
TEST(CatchUpPivot, PlayersFirstAndSixthOfEightGiveFive)
{
    EXPECT_EQ(CatchUpPivot(8, 1, 6), 5);
    EXPECT_EQ(CatchUpPivot(8, 1, 2), 6) << "both players within: two more";
    EXPECT_EQ(CatchUpPivot(8, 6, 7), 4);
    EXPECT_EQ(CatchUpPivot(6, 2, 4), 5);
}

TEST_F(AIStepTest, WithTwoPlayersCarsBehindThePivotCompareWithTheTrailingOne)
{
    // Players 1st and 5th of 6 racers: k = 3 + 1 = 4.
    const std::vector<Car *> cars = AddRacers(6, {0, 4});
    // The two players serve as distinct addresses to compare; no Player is constructed in this
    // storage.
    alignas(8) static char players[2][64];
    Player *lead = reinterpret_cast<Player *>(players[0]), *trail = reinterpret_cast<Player *>(players[1]);
    TheRace->RacerCount = 6;
    for (int i = 0; i < 6; i++)
    {
        TheRace->Racers[i].TheCar = cars[i];
        // Places count from 1 while the arrays count from 0, so cars[5], cars[3] and cars[1] are
        // 6th, 4th and 2nd.
        TheRace->Racers[i].Position = (int8_t)(i + 1);
        TheRace->Order[i] = &TheRace->Racers[i];
        cars[i]->Racing = &TheRace->Racers[i];
    }
    cars[0]->PlayerOwner = lead;
    cars[4]->PlayerOwner = trail;
    RaceCarController *sixth = static_cast<RaceCarController *>(GetAIController(cars[5]));
    RaceCarController *fourth = static_cast<RaceCarController *>(GetAIController(cars[3]));
    RaceCarController *second = static_cast<RaceCarController *>(GetAIController(cars[1]));
    EXPECT_EQ(sixth->ChooseCatchUpReference(), trail);
    EXPECT_EQ(second->ChooseCatchUpReference(), lead);
    EXPECT_EQ(fourth->ChooseCatchUpReference(), lead) << "4 is not beyond k = 4";
    // One player: always that one; none: no reference.
    TheRace->Racers[4].TheCar = nullptr;
    EXPECT_EQ(sixth->ChooseCatchUpReference(), lead);
    TheRace->Racers[0].TheCar = nullptr;
    EXPECT_EQ(sixth->ChooseCatchUpReference(), nullptr);
    // The cars' links to the local players and the race's links to the cars are cleared, so that
    // nothing after this test follows them.
    for (Car *c : cars)
    {
        c->PlayerOwner = nullptr;
        c->Racing = nullptr;
    }
    for (int i = 0; i < 6; i++)
        TheRace->Racers[i].TheCar = nullptr;
    TheRace->RacerCount = 0;
}

// The reference player's rating boosts the scale: by the pair of values for
// the reference's place (the table above a rating of 1.0 or that below it),
// never below the skill's floor.
TEST_F(AIStepTest, TheReferencePlayersRatingBoostsTheScaleNoLowerThanTheSkillsFloor)
{
    const std::vector<Car *> cars = AddRacers(2, {0});
    alignas(Player) static unsigned char storage[sizeof(Player)];
    // All fields start as zero bytes, and the test then sets catchUpRating, the one it varies.
    std::memset(storage, 0, sizeof(storage));
    Player *player = reinterpret_cast<Player *>(storage);
    TheRace->RacerCount = 2;
    for (int i = 0; i < 2; i++)
    {
        TheRace->Racers[i].TheCar = cars[i];
        // The places are reversed against the array: the player's car, cars[0], is 2nd and the
        // computer racer is 1st. That is why row 2 of the tables is changed below.
        TheRace->Racers[i].Position = (int8_t)(2 - i);
        cars[i]->Racing = &TheRace->Racers[i];
    }
    cars[0]->PlayerOwner = player;
    AITuningDesc desc = BuildDemoAITuning();
    desc.Stage2High[2][0] = 0.4f;  // the reference in 2nd place, skill 0
    desc.Stage2Low[2][0] = 0.4f;
    // Field 3 is the floor of the boost. It is set for all skills, while the table entries are
    // changed for skill 0, which the racer is checked to have.
    for (AISkillDesc &skill : desc.Skills)
        skill.Fields[3] = 1.1f;
    TestChunk tuning(BCHUNK_AI_TUNING, WriteAITuningPayload(desc));
    ASSERT_EQ(LoadAITuning(tuning.Chunk()), 1);
    RaceCarController *c = static_cast<RaceCarController *>(GetAIController(cars[1]));
    ASSERT_EQ(c->GetSkill(), 0);
    c->CatchUpReference = player;
    // The boost is 1 + 0.4 * (rating - 1), raised to 1.1 if it is lower, and then multiplies the
    // scale of 1.2. A rating of 1.5 gives 1.2 * 1.2 = 1.44; a rating of 0.5 gives 0.8, raised to
    // 1.1, so 1.32.
    const struct
    {
        float Rating, Expected;
    } rows[] = {
        {1.5f, (0.4f * 0.5f + 1.0f) * 1.2f},  // 1.2 above the floor
        {2.0f, (0.4f * 1.0f + 1.0f) * 1.2f},
        {0.5f, 1.1f * 1.2f},                  // 0.8 lifted to the floor
        {1.0f, 1.1f * 1.2f},                  // no boost but the floor
    };
    for (const auto &row : rows)
    {
        player->catchUpRating = row.Rating;
        EXPECT_NEAR(c->BoostCatchUp(1.2f), row.Expected, 1e-5f) << row.Rating;
    }
    // Without a reference the floor is not applied either: the result is 1.2 itself and not 1.32.
    c->CatchUpReference = nullptr;
    EXPECT_EQ(c->BoostCatchUp(1.2f), 1.2f) << "no reference, no boost";
    // Unloaded with the same chunk while it still exists, as the chunk's data goes away with the
    // local object at the end of the test.
    UnloadAITuning(tuning.Chunk());
    for (Car *car : cars)
    {
        car->PlayerOwner = nullptr;
        car->Racing = nullptr;
    }
    for (int i = 0; i < 2; i++)
        TheRace->Racers[i].TheCar = nullptr;
    TheRace->RacerCount = 0;
}

TEST_F(AIStepTest, TheControllerBlocksNestAndReadBack)
{
    Car *car = AddRacers(1)[0];
    RaceCarController *c = static_cast<RaceCarController *>(GetAIController(car));
    ProbeDriver *probe = Probe(c);
    c->SetGoal(AI_GOAL_WIN_ROAD_RACE);
    c->CurrentAction = c->Goal->CreateDefaultAction();
    c->ThinkTimer = 0.07f;
    c->DragStartDelay = 0.25f;
    c->ProgressAverage.Record(3.0f);
    c->VeryStuckAverage.Record(1.5f);
    c->NitrousStopStamp = 1234;
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    c->DoSnapshot(&s);
    s.Finish();
    EXPECT_EQ(probe->Open, (std::vector<std::string>{"RaceCarController", "AICarController", "CarController"}));

    RaceCarController back(car);
    delete back.Driver;
    // The reader gets a driver of the same class as the writer's, so that it reads back the same
    // blocks in the same order as they were written.
    back.Driver = new ProbeDriver;
    s.Start(SNAPSHOT_READ);
    back.DoSnapshot(&s);
    EXPECT_FALSE(s.Failed);
    // Reading must end exactly at the end of the data; a field written but not read, or the
    // reverse, would leave the position elsewhere.
    EXPECT_EQ(s.Position, s.Size);
    ASSERT_NE(back.Goal, nullptr);
    EXPECT_EQ(back.Goal->Type, AI_GOAL_WIN_ROAD_RACE);
    ASSERT_NE(back.CurrentAction, nullptr);
    EXPECT_EQ(back.CurrentAction->Type, c->CurrentAction->Type);
    EXPECT_EQ(back.ThinkTimer, 0.07f);
    EXPECT_EQ(back.DragStartDelay, 0.25f);
    EXPECT_EQ(back.ProgressAverage.Count, 1);
    EXPECT_EQ(back.VeryStuckAverage.Count, 1);
    EXPECT_EQ(back.NitrousStopStamp, 1234);
}

// The blocks open when a goal or an action is written, and the stream's
// block counter then.
struct OpenBlocks
{
    std::vector<std::string> Names;
    // Stays at -1 until Note is called, which tells an object that was never written from one
    // written at some count.
    int Sequence = -1;

    void Note(const SnapshotStream *stream)
    {
        Names.clear();
        for (int i = 0; i <= stream->Depth; i++)
            Names.push_back(stream->Blocks[i].Name);
        Sequence = stream->BlockCounter;
    }
};
// Global, because the probes below belong to the controller once they are installed and the test
// reads their notes from outside.
OpenBlocks gGoalBlocks, gActionBlocks;

struct ProbeGoal : public AIGoalWinRoadRace
{
    void DoSnapshot(SnapshotStream *stream) override
    {
        // Noted before the base class writes, so the innermost name is the block that the
        // controller opened around the goal.
        gGoalBlocks.Note(stream);
        AIGoalWinRoadRace::DoSnapshot(stream);
    }
};

struct ProbeAction : public AIActionJustDrive
{
    ProbeAction() : AIActionJustDrive(100, -1.0f) {}
    void DoSnapshot(SnapshotStream *stream) override
    {
        gActionBlocks.Note(stream);
        AIActionJustDrive::DoSnapshot(stream);
    }
};

TEST_F(AIStepTest, TheCarControllersBlockComesFirstThenTheGoalAndTheAction)
{
    Car *car = AddRacers(1)[0];
    RaceCarController *c = static_cast<RaceCarController *>(GetAIController(car));
    ProbeDriver *probe = Probe(c);
    // The controller's old goal is freed before its pointer is overwritten, and the same is done
    // for the action below.
    delete c->Goal;
    c->Goal = new ProbeGoal;
    ASSERT_NE(c->Goal, nullptr);
    delete c->CurrentAction;
    c->CurrentAction = new ProbeAction;
    ASSERT_NE(c->CurrentAction, nullptr);
    // Emptied first, so that names left by an earlier write cannot satisfy the checks.
    gGoalBlocks = OpenBlocks();
    gActionBlocks = OpenBlocks();
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    c->DoSnapshot(&s);
    s.Finish();
    EXPECT_EQ(probe->Open, (std::vector<std::string>{"RaceCarController", "AICarController", "CarController"}));
    EXPECT_EQ(gGoalBlocks.Names, (std::vector<std::string>{"RaceCarController", "AICarController", "AIGoalPtr"}))
        << "the goal is written within the AI controller's block, after the car controller's has closed";
    EXPECT_EQ(gActionBlocks.Names,
              (std::vector<std::string>{"RaceCarController", "AICarController", "AIActionPtr"}));
    // The names show nesting but not order, since the goal's and the action's blocks are siblings.
    // The stream's counter gives the order: driver first, then goal, then action.
    EXPECT_LT(probe->Sequence, gGoalBlocks.Sequence);
    EXPECT_LT(gGoalBlocks.Sequence, gActionBlocks.Sequence);
}

} // namespace
} // namespace aitest
