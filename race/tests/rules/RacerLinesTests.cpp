// Racers against the timing lines: laps and splits, ranking, the position
// highlights and the time around the track.
#include <cmath>
#include <limits>

#include "base/SnapshotStream.h"
#include "race/coordinator/Player.h"
#include "race/replay/ReplayManager.h"
#include "race/rules/TimeAroundTrackTable.h"
#include "race/tests/RaceRulesTestSupport.h"

namespace
{

using racetest::RaceRulesTest;

TEST_F(RaceRulesTest, ACircuitCountsLapsFromTheSecondCrossing)
{
    TheRaceParameters.LapCount = 3;
    Car *car = AddRacer(DRIVER_KIND_HUMAN, 3.0f);
    Race *race = MakeRace();
    EXPECT_EQ(race->Lines.StartLine, race->Lines.FinishLine);
    EXPECT_EQ(race->Lines.Percent[race->Lines.StartLine], 5.0f) << "no marker: the fallback";
    race->SetState(RACE_STAGE_RACING);
    const int32_t start = race->StartTime.Ticks;
    RacingCar *r = car->Racing;
    ASSERT_NE(r, nullptr);

    struct Step
    {
        float percent;
        int lapCounter, lapsCompleted, lapCompleted;
    } steps[] = {
        {6.0f, 0, 0, 0},    // the first crossing after the start completes no lap
        {25.0f, 0, 0, 0},  {45.0f, 0, 0, 0}, {65.0f, 0, 0, 0}, {85.0f, 0, 0, 0}, {99.0f, 0, 0, 0},
        {4.0f, 0, 0, 0},
        {6.0f, 1, 1, 1},    // the next one completes lap 1
        {4.0f, 0, 1, 0},    // backwards over the line: the lap is taken back
        {6.0f, 1, 1, 0},    // and given again, no new lap
        {4.0f, 0, 1, 0},
        {90.0f, 0, 1, 0},  {70.0f, 0, 1, 0}, {50.0f, 0, 1, 0}, {30.0f, 0, 1, 0}, {10.0f, 0, 1, 0},
        {4.0f, 0, 1, 0},    // a second backward crossing: never below lapsCompleted - 1
    };
    int32_t lapDone = 0;
    for (const Step &s : steps)
    {
        Move(car, s.percent);
        Tick();
        EXPECT_EQ(r->LapCounter, s.lapCounter) << s.percent;
        EXPECT_EQ(r->LapsCompleted, s.lapsCompleted) << s.percent;
        EXPECT_EQ(r->LapCompleted, s.lapCompleted) << s.percent;
        if (s.lapCompleted)
            lapDone = gWorldTime.Ticks4000 - (int32_t)(1.0f / 60.0f * 4000.0f + 0.5f);
    }
    EXPECT_EQ(r->LapTime[1], RoundTicksToHundredths(lapDone) - start);
    EXPECT_EQ(r->CumulativeTime[1], r->LapTime[1]);
    EXPECT_EQ(r->BestSplit[race->Lines.FinishLine], r->LapTime[1]);
    EXPECT_GT(r->Split[1], 0) << "the split line at 38 % was timed";
}

TEST_F(RaceRulesTest, AJumpOfMoreThanAQuarterIsNoCrossing)
{
    struct Case
    {
        float to;
        int lapCounter;
    } cases[] = {{31.0f, -1}, {29.0f, 0}};
    for (const Case &c : cases)
    {
        RemakeWorld(B_RANDOM_DEFAULT_SEED);
        NextX = 0;
        Car *car = AddRacer(DRIVER_KIND_HUMAN, 3.0f);
        delete TheRace;
        Race *race = MakeRace();
        race->SetState(RACE_STAGE_RACING);
        Move(car, c.to);
        Tick();
        EXPECT_EQ(car->Racing->LapCounter, c.lapCounter) << c.to;
    }
}

TEST_F(RaceRulesTest, APointToPointTrackSpreadsItsSplitsBetweenStartAndFinish)
{
    TheRaceParameters.PointToPoint = 1;
    Race race;
    ASSERT_EQ(race.Lines.Count, 4);
    EXPECT_EQ(race.Lines.Percent[race.Lines.StartLine], 5.0f);
    EXPECT_EQ(race.Lines.Percent[race.Lines.FinishLine], 100.0f);
    EXPECT_FLOAT_EQ(race.Lines.Percent[1], 5.0f + 95.0f * 0.33f);
    EXPECT_FLOAT_EQ(race.Lines.Percent[2], 5.0f + 95.0f * 0.66f);
    EXPECT_FLOAT_EQ(race.GetLapFraction(52.5f), 0.5f);
}

TEST_F(RaceRulesTest, RankingKeepsTiesAndPlacesFirst)
{
    for (int i = 0; i < 3; i++)
        AddRacer(DRIVER_KIND_RACER, 3.0f);
    Race *race = MakeRace();
    RacingCar *a = &race->Racers[0], *b = &race->Racers[1], *c = &race->Racers[2];
    struct Case
    {
        float progress[3];
        int place[3];
        int order[3];
    } cases[] = {
        {{0.5f, 0.5f, 0.5f}, {0, 0, 0}, {0, 1, 2}},   // ties never swap
        {{0.5f, 0.7f, 0.6f}, {0, 0, 0}, {1, 2, 0}},
        {{0.9f, 0.5f, 0.2f}, {2, 1, 0}, {1, 0, 2}},   // placed racers by place; the unplaced by progress
    };
    for (const Case &k : cases)
    {
        for (int i = 0; i < 3; i++)
        {
            race->Order[i] = &race->Racers[i];
            race->Racers[i].RankProgress = k.progress[i];
            race->Racers[i].Place = (int8_t)k.place[i];
        }
        race->SortRacers();
        for (int i = 0; i < 3; i++)
        {
            EXPECT_EQ(race->Order[i], &race->Racers[k.order[i]]) << i;
            EXPECT_EQ(race->Order[i]->Position, i + 1);
        }
    }
    (void)a, (void)b, (void)c;
}

TEST_F(RaceRulesTest, APassAtFortyMetresASecondRaisesNoHighlight)
{
    // A recording replay whose instant replay gathers the pass's highlight scores.
    ReplayManager replay;
    TheReplayManager = &replay;
    replay.StartRecording();
    replay.Recording = 1;
    SnapshotStream *instant = replay.TakeSnapshot("INSTANT_REPLAY");
    ASSERT_NE(instant, nullptr);
    Player player(0, 0);
    Car *human = AddRacer(DRIVER_KIND_HUMAN, 3.0f);
    Car *other = AddRacer(DRIVER_KIND_RACER, 3.5f);
    human->PlayerOwner = &player;
    human->Body.position = bVector3(0.0f, 0.0f, 0.0f);
    other->Body.position = bVector3(10.0f, 0.0f, 0.0f);
    other->Body.speed = 40.0f;
    struct Case
    {
        float speed;
        float score;  // gaining first place (4/1 + 1) and the close pass (2.5)
    } cases[] = {{40.0f, 0.0f}, {40.5f, 7.5f}};
    for (const Case &c : cases)
    {
        delete TheRace;
        Move(human, 3.0f);
        Move(other, 3.5f);
        Race *race = MakeRace();
        race->SetState(RACE_STAGE_RACING);
        Tick();
        ASSERT_EQ(race->Order[0]->TheCar, other);
        instant->Score = 0.0f;
        human->Body.speed = c.speed;
        Move(human, 4.0f);
        Tick();
        EXPECT_EQ(race->Order[0]->TheCar, human);
        EXPECT_FLOAT_EQ(instant->Score, c.score) << c.speed;
    }
    human->PlayerOwner = nullptr;
    TheReplayManager = nullptr;
}

// The gap between two racers reads the same way whether both still race, one has finished or
// both have: positive when the first is behind the second, by the time it trails, and the
// reverse pair gives its negative. (Two laps of 25 s each at the table's 40 m/s.)
TEST_F(RaceRulesTest, TheTimeGapIsPositiveWhenTheFirstRacerTrailsWhateverHasFinished)
{
    TheRaceParameters.LapCount = 2;
    AddRacer(DRIVER_KIND_HUMAN, 3.0f);
    AddRacer(DRIVER_KIND_RACER, 4.0f);
    Race *race = MakeRace();
    race->SetState(RACE_STAGE_RACING);
    ASSERT_NE(race->GetTimeTable(), nullptr);
    ASSERT_FLOAT_EQ(race->GetTimeTable()->LapTime, 25.0f);
    RacingCar *behind = &race->Racers[0], *ahead = &race->Racers[1];
    const int32_t start = race->StartTime.Ticks;
    auto finish = [](RacingCar *r, float seconds) {
        r->Status = RACING_CAR_NORMAL_COMPLETION;
        r->LapsCompleted = 2;
        r->RankProgress = 2.0f;
        r->FinishTime = (int32_t)(seconds * 4000.0f);
    };
    auto race_on = [](RacingCar *r, float progress) {
        r->Status = RACING_CAR_NOT_FINISHED;
        r->LapsCompleted = (int8_t)progress;
        r->RankProgress = progress;
        r->FinishTime = 0;
    };
    struct Case
    {
        const char *what;
        float behindProgress, aheadProgress;   // below 2: still racing
        float behindFinish, aheadFinish;       // race seconds of a finish
        float now;                             // race seconds
        float trails;                          // seconds the first trails the second
    } cases[] = {
        {"both racing", 1.2f, 1.5f, 0, 0, 40.0f, 7.5f},
        {"the one ahead has finished", 1.7f, 2.0f, 0, 50.0f, 52.5f, 10.0f},
        {"both have finished", 2.0f, 2.0f, 87.46f, 50.0f, 90.0f, 37.46f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.behindProgress < 2.0f)
            race_on(behind, c.behindProgress);
        else
            finish(behind, c.behindFinish);
        if (c.aheadProgress < 2.0f)
            race_on(ahead, c.aheadProgress);
        else
            finish(ahead, c.aheadFinish);
        gWorldTime.Ticks4000 = start + (int32_t)(c.now * 4000.0f);
        int gap = 0, reverse = 0;
        EXPECT_EQ(race->GetTimeGap(&gap, behind, ahead), gap);
        race->GetTimeGap(&reverse, ahead, behind);
        EXPECT_NEAR(gap, c.trails * 4000.0f, 2.0f);
        EXPECT_EQ(reverse, -gap);
    }
}

TEST_F(RaceRulesTest, TimeAroundTheTrackAddsWholeLapsAndThePartLap)
{
    Race *race = MakeRace();
    const TimeAroundTrackTable *table = race->GetTimeTable();
    ASSERT_NE(table, nullptr);
    // No road near the start line: every bin runs at 40 m/s.
    EXPECT_FLOAT_EQ(table->LapTime, 1000.0f / 40.0f);
    const float lap = table->LapTime;
    EXPECT_FLOAT_EQ(table->TimeAt(2.5f), 2.0f * lap + table->Bins[128].StartTime);
    EXPECT_FLOAT_EQ(table->TimeAt(2.5f), 2.5f * lap);
    EXPECT_FLOAT_EQ(table->TimeAt(-1.0f), 0.0f);
}

// A progress from a car on damaged data may be anything: the time is taken
// from a bin of the table whatever the value, and a value that is not a number
// (or is infinite) counts as the start.
TEST_F(RaceRulesTest, TimeAroundTheTrackTakesABinForAnyProgress)
{
    Race *race = MakeRace();
    const TimeAroundTrackTable *table = race->GetTimeTable();
    ASSERT_NE(table, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float Progress;
        float Time;
    } cases[] = {{std::nanf(""), 0.0f}, {-std::nanf(""), 0.0f}, {inf, 0.0f}, {-inf, 0.0f},
                 {0.99999994f, 0.99999994f * table->LapTime}, {1e9f, 1e9f * table->LapTime}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Progress);
        EXPECT_FLOAT_EQ(table->TimeAt(c.Progress), c.Time);
    }
}

} // namespace
