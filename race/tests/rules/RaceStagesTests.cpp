// The race's stages, its lap count and the end-of-race rules of its game modes.
#include "base/SnapshotStream.h"
#include "race/rules/RacerInfo.h"
#include "race/style/StylePoints.h"
#include "race/coordinator/UnitsOption.h"
#include "race/tests/RaceRulesTestSupport.h"

#include <cstring>

namespace
{

using racetest::RaceRulesTest;

// Runs races step by step on the world clock and checks how stages, laps, places and finish states
// change. Most tests follow one order: set TheRaceParameters, add racers, make the race, set its
// stage, then move cars and tick. The order matters because a race takes its lap count from the
// parameters when it is constructed. Later tests call the finishing, estimating, snapshot and
// result-record code directly, changing racer fields by hand to reach cases that driving would
// reach slowly.
TEST_F(RaceRulesTest, TheCountdownCountsThreeTwoOneThenRaces)
{
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_COUNTDOWN);
    const int32_t start = gWorldTime.Ticks4000;
    int32_t go = 0;
    bool sawHalf = false;
    // Five seconds of 1/60 s steps cover the 2.7 s countdown and the 0.9 s after it, with time
    // left to see the phase fall to 0.
    for (int f = 0; f < 60 * 5; f++)
    {
        // World time runs at 4000 ticks a second, so 3600 ticks give 0.9 s.
        const float e = (float)(gWorldTime.Ticks4000 - start) * 0.00025f;
        if (go == 0)
        {
            // Phase 4 is expected from 2.7 s even though the stage is still the countdown here:
            // the phase follows the clock, and the stage changes only in the Tick below.
            const int expected = e < 0.9f ? 3 : e < 1.8f ? 2 : e < 2.7f ? 1 : 4;
            EXPECT_EQ(race->GetCountdownPhase(), expected) << e;
            const float fraction = race->GetCountdownFraction();
            EXPECT_GE(fraction, 0.0f);
            EXPECT_LT(fraction, 1.0f);
            // The progress within the phase: (e - k x 0.9) / 0.9, and 0 once the three are over.
            const int k = expected == 4 ? -1 : 3 - expected;
            EXPECT_NEAR(fraction, k < 0 ? 0.0f : (e - 0.9f * (float)k) / 0.9f, 1e-3f) << e;
            // The middle of the first phase is 0.45 s. The window is 0.04 s wide and a step about
            // 0.017 s, so at least one step lands in it; sawHalf proves that it did.
            if (e >= 0.43f && e <= 0.47f)
            {
                EXPECT_NEAR(fraction, 0.5f, 0.03f);
                sawHalf = true;
            }
        }
        else
        {
            const float sinceGo = (float)(gWorldTime.Ticks4000 - go) * 0.00025f;
            EXPECT_EQ(race->GetCountdownPhase(), sinceGo <= 0.9f ? 4 : 0) << sinceGo;
            EXPECT_FLOAT_EQ(race->GetCountdownFraction(), sinceGo / 0.9f < 1.0f ? sinceGo / 0.9f : 1.0f);
        }
        racetest::RaceRulesTest::Tick();
        if (go == 0 && race->Stage == RACE_STAGE_RACING)
        {
            // From here on the loop measures from the go time, where phase 4 lasts 0.9 s more and
            // its fraction then holds at 1.
            go = race->GoTime.Ticks;
            EXPECT_GE(e, 2.7f) << "not before 2.7 s";
            EXPECT_LT(e - 2.7f, 1.0f / 60.0f) << "on the first step at or after 2.7 s";
            EXPECT_EQ(race->CountdownStartTime.Ticks, 0);
            EXPECT_TRUE(race->IsUnderway());
        }
    }
    EXPECT_NE(go, 0);
    EXPECT_TRUE(sawHalf);
}

TEST_F(RaceRulesTest, PointToPointAndDragRacesRaceOneLap)
{
    struct Case
    {
        // A set lap count is cut to 1 for either kind of race, but 0 stays 0, so a race without
        // laps does not gain one.
        int pointToPoint, drag, laps, expected;
    } cases[] = {{0, 0, 3, 3}, {1, 0, 3, 1}, {0, 1, 3, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    for (const Case &c : cases)
    {
        TheRaceParameters.PointToPoint = c.pointToPoint;
        TheRaceParameters.DragRace = (uint8_t)c.drag;
        TheRaceParameters.LapCount = c.laps;
        Race race;
        EXPECT_EQ(race.LapCount, c.expected) << c.pointToPoint << c.drag << c.laps;
    }
}

TEST_F(RaceRulesTest, ARollingStartIsUnderwayFromTheCountdown)
{
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_COUNTDOWN);
    EXPECT_FALSE(race->IsUnderway());
    // Set after the race was made and put into its countdown: IsUnderway looks at the parameter
    // when called, not at a copy taken earlier.
    TheRaceParameters.RollingStart = 1.0f;
    EXPECT_TRUE(race->IsUnderway());
    race->SetState(RACE_STAGE_PRERACE);
    EXPECT_FALSE(race->IsUnderway());
}

// Moves every racer one step and runs the race's step.
static void Drive(const std::vector<Car *> &cars, const std::vector<float> &percents)
{
    // All cars move before the single Tick, so the race sees them in the same step. Percents pairs
    // with cars by index and needs an entry for each car.
    for (size_t i = 0; i < cars.size(); i++)
        RaceRulesTest::Move(cars[i], percents[i]);
    RaceRulesTest::Tick();
}

TEST_F(RaceRulesTest, AKnockoutDropsTheLastRacerAtEachLap)
{
    TheRaceParameters.GameMode = RACE_MODE_KNOCKOUT;
    TheRaceParameters.LapCount = 3;
    std::vector<Car *> cars;
    for (int i = 0; i < 4; i++)
        cars.push_back(AddRacer(DRIVER_KIND_RACER, 3.4f - 0.1f * (float)i));
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    // All four cross the line at 5 % for the first time, which completes no lap.
    Drive(cars, {6.4f, 6.3f, 6.2f, 6.1f});
    // Steps of 15 % stay under the quarter of a track above which a move no longer counts as a
    // crossing. The fourth car stops at 50 %, so it never completes lap 1.
    for (float p = 20.0f; p < 100.0f; p += 15.0f)
        Drive(cars, {p + 0.4f, p + 0.3f, p + 0.2f, p < 50.0f ? p : 50.0f});
    Drive(cars, {4.4f, 4.3f, 4.2f, 50.0f});
    Drive(cars, {6.4f, 6.3f, 4.2f, 50.0f});
    for (const Car *car : cars)
        EXPECT_EQ(car->Racing->Status, RACING_CAR_NOT_FINISHED) << "the first two completing lap 1 knock nobody out";
    // With four racers, lap 1 is decided once three have completed it, and the one left over is
    // out in place 4. Lap 2 is decided by the second of the remaining three.
    Drive(cars, {6.4f, 6.3f, 6.2f, 50.0f});
    EXPECT_EQ(cars[3]->Racing->Status, RACING_CAR_KNOCKED_OUT) << "the third completed lap 1";
    EXPECT_EQ(cars[3]->Racing->Place, 4);
    EXPECT_EQ(cars[2]->Racing->Status, RACING_CAR_NOT_FINISHED);

    for (float p = 20.0f; p < 100.0f; p += 15.0f)
        Drive(cars, {p + 0.4f, p + 0.3f, p + 0.2f, 50.0f});
    Drive(cars, {4.4f, 4.3f, 4.2f, 50.0f});
    Drive(cars, {6.4f, 4.3f, 4.2f, 50.0f});
    EXPECT_EQ(cars[2]->Racing->Status, RACING_CAR_NOT_FINISHED) << "the leader's lap 2 knocks nobody out";
    Drive(cars, {6.4f, 6.3f, 4.2f, 50.0f});
    EXPECT_EQ(cars[2]->Racing->Status, RACING_CAR_KNOCKED_OUT) << "the second completed lap 2";
    EXPECT_EQ(cars[2]->Racing->Place, 3);

    RacerInfo info;
    // Filling with a non-zero pattern exposes any checked field that SetFromCar leaves unwritten;
    // FinishTime must really be set to 0.
    memset(&info, 0x55, sizeof(info));
    info.SetFromCar(cars[2]->Racing, false);
    EXPECT_EQ(info.Status, RACING_CAR_KNOCKED_OUT);
    EXPECT_EQ(info.Place, 3);
    EXPECT_EQ(info.FinishTime, 0);
}

TEST_F(RaceRulesTest, EndingAKnockoutLeavesTheLapsOfSixPlaces)
{
    TheRaceParameters.GameMode = RACE_MODE_KNOCKOUT;
    TheRaceParameters.LapCount = 4;
    for (int i = 0; i < 3; i++)
        AddRacer(DRIVER_KIND_RACER, 3.4f - 0.1f * (float)i);
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    Tick();
    race->FinishAll();
    for (int i = 0; i < 3; i++)
    {
        const RacingCar *r = race->Order[i];
        EXPECT_EQ(r->Place, i + 1);
        EXPECT_EQ(r->Status, i == 0 ? RACING_CAR_NORMAL_COMPLETION : RACING_CAR_KNOCKED_OUT);
        // Places 1, 2 and 3 get 5, 4 and 3 laps. Neither the lap count of 4 nor the number of
        // racers enters into it.
        EXPECT_EQ(r->LapsCompleted, 6 - (i + 1)) << "by six places, also with three racers";
    }
}

TEST_F(RaceRulesTest, TheFinishTimeOutOfADriftRaceEndsTheStragglers)
{
    TheRaceParameters.DriftTypeRace = 1;
    TheRaceParameters.LapCount = 1;
    Car *computer = AddRacer(DRIVER_KIND_RACER, 3.5f);
    Car *human = AddRacer(DRIVER_KIND_HUMAN, 3.0f);
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    // The computer makes its first crossing, which completes no lap; the human waits at 4 %, short
    // of the line, for the whole test.
    Drive({computer, human}, {6.0f, 4.0f});
    for (float p = 20.0f; p < 100.0f; p += 15.0f)
        Drive({computer, human}, {p, 4.0f});
    // A negative value means that the time-out is not armed.
    EXPECT_LT(race->FinishTimeout, 0.0f);
    Drive({computer, human}, {6.0f, 4.0f});
    ASSERT_EQ(computer->Racing->Status, RACING_CAR_NORMAL_COMPLETION);
    EXPECT_EQ(computer->Racing->Place, 1);
    EXPECT_EQ(race->FinishTimeout, 30.0f) << "a computer winner arms the time-out";
    // FinishTime counts from the race's start, so adding StartTime gives the world time at which
    // the winner crossed.
    EXPECT_EQ(race->FinishTimeoutStart.Ticks, race->StartTime.Ticks + computer->Racing->FinishTime);
    while ((float)(gWorldTime.Ticks4000 - race->FinishTimeoutStart.Ticks) * 0.00025f < 29.9f)
        Tick();
    EXPECT_EQ(human->Racing->Status, RACING_CAR_NOT_FINISHED);
    while ((float)(gWorldTime.Ticks4000 - race->FinishTimeoutStart.Ticks) * 0.00025f < 30.0f)
        Tick();
    // The loop ends as soon as the clock reads 30 s, but a race step works with the clock as it
    // stood before that Tick advanced it. One more Tick lets the race see the time-out as over.
    Tick();
    EXPECT_EQ(human->Racing->Status, RACING_CAR_TIMEUP);
    EXPECT_EQ(human->Racing->Place, 2);
}

TEST_F(RaceRulesTest, AHumanWinnerArmsTheDriftTimeOutOnlyInATwoPlayerRace)
{
    struct Case
    {
        int players;
        bool armed;
    } cases[] = {{1, false}, {2, true}};
    for (const Case &c : cases)
    {
        TheRaceParameters.DriftTypeRace = 1;
        TheRaceParameters.LapCount = 1;
        TheRaceParameters.NumPlayers = c.players;
        // Each case gets a new world, and NextX goes back to 0 so that its cars are laid out as in
        // the first case.
        RemakeWorld(B_RANDOM_DEFAULT_SEED);
        NextX = 0;
        Car *human = AddRacer(DRIVER_KIND_HUMAN, 3.5f);
        AddRacer(DRIVER_KIND_HUMAN, 3.0f);
        Race *race = MakeRace();
        race->SetState(RACE_STAGE_RACING);
        Tick();
        // Finishes the car directly, without driving a lap, so the only thing that differs between
        // the cases is the number of players.
        race->FinishCar(human, 1, false, RACING_CAR_NORMAL_COMPLETION);
        EXPECT_EQ(human->Racing->Status, RACING_CAR_NORMAL_COMPLETION) << c.players;
        EXPECT_EQ(race->FinishTimeout, c.armed ? 30.0f : -1.0f) << c.players;
        if (c.armed)
            EXPECT_EQ(race->FinishTimeoutStart.Ticks, race->StartTime.Ticks + human->Racing->FinishTime);
        delete race;
    }
}

TEST_F(RaceRulesTest, AGetAwayChaserIsLostOnlyBeyondTheDistance)
{
    struct Case
    {
        // The limit depends on the units option: 300 m with metric units, and between 304.9 and
        // 305 m without. The gap of 300.1 m appears under both settings and is lost only under
        // metric.
        bool metric;
        float gap;
        bool lost;
    } cases[] = {{true, 300.0f, false}, {true, 300.1f, true}, {false, 304.9f, false}, {false, 305.0f, true},
                 {false, 300.1f, false}};
    for (const Case &c : cases)
    {
        SetMetricUnits(c.metric);
        TheRaceParameters.GameMode = RACE_MODE_GET_AWAY;
        RemakeWorld(B_RANDOM_DEFAULT_SEED);
        NextX = 0;
        Car *leader = AddRacer(DRIVER_KIND_HUMAN, 10.0f);
        Car *chaser = AddRacer(DRIVER_KIND_RACER, 10.0f);
        // Both cars share the same track percent, so the distance comes from their world positions
        // alone: a straight line of c.gap along x.
        leader->Body.position = bVector3(0.0f, 0.0f, 0.0f);
        chaser->Body.position = bVector3(c.gap, 0.0f, 0.0f);
        Race *race = MakeRace();
        race->SetState(RACE_STAGE_RACING);
        Tick();
        EXPECT_EQ(chaser->Racing->Status, c.lost ? RACING_CAR_GET_AWAY_LOST : RACING_CAR_NOT_FINISHED) << c.gap;
        if (c.lost)
        {
            EXPECT_EQ(chaser->Racing->Place, 2);
            // Losing the only chaser leaves one racer, so the same step also ends the race for the
            // leader.
            EXPECT_EQ(leader->Racing->Status, RACING_CAR_GET_AWAY_WON) << "the last one left wins";
            EXPECT_EQ(leader->Racing->Place, 1);
        }
        delete race;
    }
    // Leaves the units option off for the tests that follow.
    SetMetricUnits(false);
}

TEST_F(RaceRulesTest, TwoPlayersInFreeRoamBecomeAGetAwayOnTheNextUpdate)
{
    TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
    TheRaceParameters.NumPlayers = 2;
    AddRacer(DRIVER_KIND_HUMAN, 10.0f);
    AddRacer(DRIVER_KIND_HUMAN, 11.0f);
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    EXPECT_EQ(TheRaceParameters.GameMode, RACE_MODE_FREE_ROAM);
    // Only a request has been raised so far. The mode, and with it the lap count of 0, changes in
    // the next Tick, which also clears the request.
    EXPECT_EQ(race->GetAwayRequest, 1);
    Tick();
    EXPECT_EQ(TheRaceParameters.GameMode, RACE_MODE_GET_AWAY);
    EXPECT_EQ(race->LapCount, 0);
    EXPECT_EQ(race->GetAwayRequest, 0);
    EXPECT_EQ(race->RacerCount, 2);
}

TEST_F(RaceRulesTest, TheLastFreePlaceFallsBackToTheFirstFreeOne)
{
    for (int i = 0; i < 3; i++)
        AddRacer(DRIVER_KIND_RACER, 3.0f);
    Race *race = MakeRace();
    EXPECT_EQ(race->LastFreePlace(), 3);
    // Place 3 is still unused, yet the answer becomes 2: the search goes by the last slot in Order
    // whose racer has no place, not by unused numbers.
    race->Order[2]->Place = 4;
    EXPECT_EQ(race->LastFreePlace(), 2) << "the last racer without a place";
    race->Order[0]->Place = 1;
    race->Order[1]->Place = 2;
    // Now all three racers have places, 4, 1 and 2. With no unplaced racer to find, LastFreePlace
    // gives the lowest unused number, 3.
    EXPECT_EQ(race->FirstFreePlace(), 3);
    EXPECT_EQ(race->LastFreePlace(), 3);
}

TEST_F(RaceRulesTest, AnEarlyEndWithoutLapsTakesTheElapsedTime)
{
    TheRaceParameters.LapCount = 0;
    AddRacer(DRIVER_KIND_RACER, 3.0f);
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    for (int i = 0; i < 90; i++)
        Tick();
    RacingCar *r = race->Order[0];
    r->Progress = 0.5f;
    // With no laps there is no distance to scale by, so the progress of 0.5 is ignored and the
    // time is the elapsed time, rounded to hundredths.
    r->EstimateFinish(0, race->StartTime);
    EXPECT_EQ(r->FinishTime, RoundTicksToHundredths(gWorldTime.Ticks4000 - race->StartTime.Ticks));
    EXPECT_EQ(r->FinishTimeEstimated, 1);

    r->LapsCompleted = 0;
    r->Progress = 0.5f;
    r->EstimateFinish(2, race->StartTime);
    // Half of one lap out of two is 0.25 of the race, so the elapsed time is divided by 0.25:
    // about 1.5 s becomes about 6 s.
    EXPECT_EQ(r->FinishTime, RoundTicksToHundredths((int32_t)((float)(gWorldTime.Ticks4000 - race->StartTime.Ticks) / 0.25f)));
    EXPECT_EQ(r->LapsCompleted, 2);
    // The estimate also fills in the laps not driven, keeping each cumulative time equal to the
    // one before plus the lap.
    EXPECT_EQ(r->CumulativeTime[2], r->CumulativeTime[1] + r->LapTime[2]);
}

TEST_F(RaceRulesTest, TheRaceBlockRoundTripsAndRefusesBadCountsAndOrders)
{
    for (int i = 0; i < 3; i++)
        AddRacer(DRIVER_KIND_RACER, 2.0f + (float)i);
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    Tick();
    // The racers start at 2, 3 and 4 %, so the last one added leads. An order that differs from
    // the array order is needed to show that the block restores it.
    ASSERT_EQ(race->Order[0], &race->Racers[2]);
    race->Racers[1].Place = 2;
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    race->DoSnapshot(&s);
    s.Finish();
    ASSERT_FALSE(s.Failed);
    const int size = s.Size;

    std::vector<uint8_t> image(s.Data, s.Data + size);
    RacingCar *order[RACE_MAX_RACERS];
    // Disturbs the live order and place, so that a read which restored nothing would fail the
    // checks below. The copy in order keeps this disturbed state for the refused reads.
    race->Order[0] = &race->Racers[0];
    race->Order[2] = &race->Racers[2];
    race->Racers[1].Place = 0;
    memcpy(order, race->Order, sizeof(order));
    s.Start(SNAPSHOT_READ);
    race->DoSnapshot(&s);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(s.Position, size);
    EXPECT_EQ(race->Order[0], &race->Racers[2]);
    EXPECT_EQ(race->Racers[1].Place, 2);

    // Stage, six times, then the racer count at byte 25.
    struct Case
    {
        // One stage byte and six four-byte times put the count at 1 + 24 = 25. The other two cases
        // spoil an order entry near the end: three racers have indices 0 to 2, so 3 is the first
        // one out of range, and 0x80 is negative as a signed byte.
        int offset;
        uint8_t value;
    } bad[] = {{25, 7}, {25, 0xFF}, {size - 1 - 1, 3}, {size - 1 - 1, 0x80}};
    for (const Case &c : bad)
    {
        memcpy(race->Order, order, sizeof(order));
        // Starts from the good image each time, so exactly one byte is wrong and the refusal can
        // only come from it.
        memcpy(s.Data, image.data(), (size_t)size);
        s.Data[c.offset] = c.value;
        s.Size = size;
        s.Failed = false;
        s.Start(SNAPSHOT_READ);
        race->DoSnapshot(&s);
        EXPECT_TRUE(s.Failed) << c.offset << " " << (int)c.value;
        // Compares the whole array: even the valid entries that come before a bad one must not be
        // applied.
        EXPECT_EQ(memcmp(race->Order, order, sizeof(order)), 0) << "no racer named from a refused block";
        // The count may have been changed by a refused read, but it must still fit the racer
        // array, since later loops run up to it.
        EXPECT_LE(race->RacerCount, RACE_MAX_RACERS);
    }
}

} // namespace

namespace
{

TEST_F(RaceRulesTest, AResultRecordKeepsLapsOneToTwentyOfALongRace)
{
    // Longer than the 20 laps that a result record keeps, so the checks reach its last entry.
    TheRaceParameters.LapCount = 25;
    Car *car = AddRacer(DRIVER_KIND_RACER, 3.0f);
    Race *race = MakeRace();
    RacingCar *r = car->Racing;
    // Lap 0 gets non-zero times too, so the zeros expected in the record show that it does not
    // copy them.
    for (int lap = 0; lap < RACE_MAX_LAPS; lap++)
    {
        r->LapTime[lap] = 4000 + lap;
        r->CumulativeTime[lap] = 100000 + lap;
        // The 0.4 tells rounding before adding from rounding after it: laps 1 to 20 sum to 210
        // once rounded, but to 218 with their fractions.
        r->LapStyle[lap] = (float)lap + 0.4f;
    }
    r->Status = RACING_CAR_NORMAL_COMPLETION;
    r->Stats.DragMarkSpeed = 50.0f;
    r->Stats.DragMarkTime = 4000;
    r->Stats.TimeTo60 = 8000;
    RacerInfo info;
    memset(&info, 0x55, sizeof(info));
    info.SetFromCar(r, false);
    EXPECT_EQ(race->LapCount, 25);
    EXPECT_EQ(info.LapTime[0], 0);
    EXPECT_EQ(info.CumulativeTime[0], 0);
    for (int lap = 1; lap <= 20; lap++)
    {
        EXPECT_EQ(info.LapTime[lap], 4000 + lap);
        EXPECT_EQ(info.CumulativeTime[lap], 100000 + lap);
        EXPECT_EQ(info.LapStyle[lap], lap) << "rounded";
    }
    EXPECT_EQ(info.CumulativeStyle[20], 210);
    EXPECT_EQ(info.StyleKind, -1) << "no player, no style tracking";
    EXPECT_EQ(info.Stats.AverageWord, 0u);
    // The drag figures are copied even though the car has no player, while the style kind is
    // marked as -1.
    EXPECT_EQ(info.Stats.DragMarkTime, 4000) << "measured figures stay";
    EXPECT_EQ(info.Zero, 0);
}

} // namespace
