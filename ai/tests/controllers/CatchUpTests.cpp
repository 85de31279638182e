// A computer racer's catch-up against its reference player: the scale the
// demo's tuning gives stays near 1 (above behind the player, below ahead of
// it), the player's strength weighs the position term (a strength of 0
// leaves it out), the gap graphs are chosen by the race's lap class, point to
// point and variant, and the get-away measures the gap by the racers'
// distances behind the leader and weighs a chaser's gap term by 1.5.
#include "ai/AITuning.h"
#include "ai/controllers/RaceCarController.h"
#include "ai/tests/AITestSupport.h"
#include "cars/ride/DriverInfo.h"
#include "race/coordinator/Player.h"
#include "race/rules/RacingCar.h"
#include "race/world/Car.h"
#include "tools/AIDataWriter.h"
#include "tools/DemoAITuning.h"
#include "world/paths/TrackPathManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace aitest
{
namespace
{

class CatchUpTest : public AITest
{
  protected:
    Car *Human = nullptr;
    Car *Computer = nullptr;
    RaceCarController *Controller = nullptr;
    Player *ThePlayer = nullptr;
    std::unique_ptr<TestChunk> Tuning;
    float SavedTrackLength = 0.0f;
    alignas(Player) unsigned char Storage[sizeof(Player)];

    void SetUp() override
    {
        AITest::SetUp();
        FlatTrackDesc track;
        track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 60));
        LoadTrack(track);
        Human = AddCar(10, DRIVER_KIND_HUMAN, 20.0f, -1.5f, CONTROLLER_KIND_NULL);
        Computer = AddCar(11, DRIVER_KIND_RACER, 32.0f, 1.5f, CONTROLLER_KIND_RACE_CAR);
        GetWorld()->RebuildCarArray();
        std::memset(Storage, 0, sizeof(Storage));
        ThePlayer = reinterpret_cast<Player *>(Storage);
        ThePlayer->catchUpRating = 1.0f;
        Human->PlayerOwner = ThePlayer;
        TheRace->RacerCount = 2;
        Car *cars[2] = {Human, Computer};
        for (int i = 0; i < 2; i++)
        {
            TheRace->Racers[i].TheCar = cars[i];
            TheRace->Racers[i].Position = (int8_t)(i + 1);
            TheRace->Order[i] = &TheRace->Racers[i];
            cars[i]->Racing = &TheRace->Racers[i];
        }
        TheRace->LapCount = 2;
        SavedTrackLength = TheTrackPathManager.TrackLength;
        TheTrackPathManager.TrackLength = 1000.0f;
        Controller = static_cast<RaceCarController *>(GetAIController(Computer));
        ASSERT_NE(Controller, nullptr);
        Controller->CatchUpReference = ThePlayer;
    }

    void TearDown() override
    {
        if (Tuning) UnloadAITuning(Tuning->Chunk());
        TheTrackPathManager.TrackLength = SavedTrackLength;
        for (Car *c : {Human, Computer})
        {
            c->PlayerOwner = nullptr;
            c->Racing = nullptr;
        }
        for (int i = 0; i < 2; i++)
            TheRace->Racers[i].TheCar = nullptr;
        TheRace->RacerCount = 0;
        AITest::TearDown();
    }

    void LoadTuning(const AITuningDesc &desc)
    {
        if (Tuning) UnloadAITuning(Tuning->Chunk());
        Tuning.reset(new TestChunk(BCHUNK_AI_TUNING, WriteAITuningPayload(desc)));
        ASSERT_EQ(LoadAITuning(Tuning->Chunk()), 1);
    }

    // The computer racer a gap (m, positive ahead) from the player, the two
    // in the places given.
    void Place(float gap, int computerPosition, int humanPosition)
    {
        Human->Racing->Progress = 1.0f;
        Computer->Racing->Progress = 1.0f + gap / 1000.0f;
        Computer->Racing->Position = (int8_t)computerPosition;
        Human->Racing->Position = (int8_t)humanPosition;
    }

    // A tuning whose every gap graph is flat at its own value: skill 0's
    // graph of lap class d and variant f at 0.01 x (1 + 2d + f), skill 9's
    // 0.1 higher, the short-track pair at 0.05 and 0.15; no position term.
    static AITuningDesc FlatGraphs()
    {
        AITuningDesc d = BuildDemoAITuning();
        for (int s = 0; s < 2; s++)
            for (int lap = 0; lap < 2; lap++)
                for (int v = 0; v < 2; v++)
                    for (int i = 0; i < 11; i++)
                        d.CatchUpGap[s][lap][v][i].Y = 0.01f * (float)(1 + 2 * lap + v) + 0.1f * (float)s;
        for (int s = 0; s < 2; s++)
            for (int i = 0; i < 11; i++)
                d.ShortTrackGap[s][i].Y = 0.05f + 0.1f * (float)s;
        std::memset(d.PositionTerm0, 0, sizeof(d.PositionTerm0));
        std::memset(d.PositionTerm9, 0, sizeof(d.PositionTerm9));
        return d;
    }
};

// The demo's tuning, for every skill, catch-up level and performance class of
// the player: level with the player the scale is 1, behind it above 1 and
// ahead of it at most 1, never far from 1.
TEST_F(CatchUpTest, TheDemoTuningKeepsTheScaleNearOne)
{
    const AITuningDesc demo = BuildDemoAITuning();
    LoadTuning(demo);
    for (int level = 0; level < 4; level++)
        for (int cls = 0; cls < 4; cls++)
        {
            TheRaceParameters.PlayerScales[0] = demo.PlayerStrength[level][cls];
            for (int skill = 0; skill < 10; skill++)
            {
                *Computer->Info = DriverInfo(11, DRIVER_KIND_RACER, nullptr, "TEST", skill, 0);
                ASSERT_EQ(Controller->GetSkill(), skill);
                SCOPED_TRACE(testing::Message() << "level " << level << ", class " << cls << ", skill " << skill);
                Place(0.0f, 2, 1);
                EXPECT_NEAR(Controller->ComputeCatchUp(true), 1.0f, 0.01f) << "level with the player, just behind";
                for (float gap : {-400.0f, -150.0f, -30.0f})
                {
                    Place(gap, 2, 1);
                    const float c = Controller->ComputeCatchUp(true);
                    EXPECT_GT(c, 1.0f) << gap;
                    EXPECT_LT(c, 1.35f) << gap;
                }
                for (float gap : {30.0f, 150.0f})
                {
                    Place(gap, 1, 2);
                    const float c = Controller->ComputeCatchUp(true);
                    EXPECT_LE(c, 1.0f) << gap;
                    EXPECT_GT(c, 0.8f) << gap;
                }
            }
        }
}

// c = w x q + 1 + g: with no gap term, the position term counts in the
// measure of the player's strength, not at all for a strength of 0.
TEST_F(CatchUpTest, ThePlayersStrengthWeighsThePositionTermAndZeroLeavesItOut)
{
    AITuningDesc d = FlatGraphs();
    for (int s = 0; s < 2; s++)
        for (int lap = 0; lap < 2; lap++)
            for (int v = 0; v < 2; v++)
                for (int i = 0; i < 11; i++)
                    d.CatchUpGap[s][lap][v][i].Y = 0.0f;
    for (float &q : d.PositionTerm0)
        q = 0.1f;
    LoadTuning(d);
    Place(0.0f, 2, 1);
    for (float w : {0.0f, 0.5f, 1.0f, 2.0f})
    {
        TheRaceParameters.PlayerScales[0] = w;
        EXPECT_NEAR(Controller->ComputeCatchUp(true), 1.0f + 0.1f * w, 1e-5f) << "strength " << w;
    }
}

TEST_F(CatchUpTest, TheGapGraphsGoByLapClassPointToPointAndVariant)
{
    // Byte offsets of the skill-0 and skill-9 graphs.
    const struct
    {
        int Laps, PointToPoint, Variant, ShortTrack;
        int Skill0, Skill9;
    } rows[] = {
        {2, 0, 0, 0, 0, 352},         {3, 0, 0, 0, 0, 352},         {4, 0, 0, 0, 176, 528},
        {9, 0, 0, 0, 176, 528},       {4, 1, 0, 0, 0, 352},         {2, 0, 2, 0, 88, 440},
        {2, 0, 3, 0, 88, 440},        {2, 0, 1, 0, 0, 352},         {2, 0, 4, 0, 0, 352},
        {5, 0, 3, 0, 264, 616},       {5, 1, 2, 0, 88, 440},        {5, 0, 2, 1, 704, 792},
    };
    LoadTuning(FlatGraphs());
    TheRaceParameters.PlayerScales[0] = 1.0f;
    Place(0.0f, 2, 1);
    for (const auto &row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.Laps << " laps, point to point " << row.PointToPoint << ", variant "
                                        << row.Variant << ", short track " << row.ShortTrack);
        TheRaceParameters.PointToPoint = row.PointToPoint;
        TheRaceParameters.VariantCode = row.Variant;
        TheRaceParameters.RaceKindFlags[3] = (uint8_t)row.ShortTrack;
        int skill0 = -1, skill9 = -1;
        GetCatchUpGapGraphs(TheRaceParameters, row.Laps, &skill0, &skill9);
        EXPECT_EQ(skill0, row.Skill0);
        EXPECT_EQ(skill9, row.Skill9);
        // The flat graph's value shows which one the scale read (skill 0).
        TheRace->LapCount = row.Laps;
        const int d = row.Skill0 == 704 ? -1 : row.Skill0 / 176, f = row.Skill0 == 704 ? -1 : (row.Skill0 % 176) / 88;
        const float expected = row.ShortTrack ? 1.05f : 1.0f + 0.01f * (float)(1 + 2 * d + f);
        EXPECT_NEAR(Controller->ComputeCatchUp(true), expected, 1e-5f);
    }
}

// The get-away: the gap is the difference of the racers' distances behind the
// leader (the race distance does not count), and a chaser's gap term weighs
// 1.5; the car in the lead keeps its own.
TEST_F(CatchUpTest, TheGetAwayMeasuresTheGapBehindTheLeaderAndWeighsAChasersTermByHalfAgain)
{
    AITuningDesc d = FlatGraphs();
    // Skill 0's graphs: 0.001 for every metre behind.
    for (int lap = 0; lap < 2; lap++)
        for (int v = 0; v < 2; v++)
            for (int i = 0; i < 11; i++)
                d.CatchUpGap[0][lap][v][i].Y = -0.001f * d.CatchUpGap[0][lap][v][i].X;
    LoadTuning(d);
    TheRaceParameters.PlayerScales[0] = 1.0f;
    TheRaceParameters.GameMode = RACE_MODE_GET_AWAY;
    TheRaceParameters.LapCount = 0;
    TheRace->LapCount = 0;
    // The race distance says the computer is far ahead; the get-away's gaps decide.
    Place(300.0f, 2, 1);
    Computer->Racing->Gap = 100.0f;
    Human->Racing->Gap = 0.0f;
    EXPECT_NEAR(Controller->ComputeCatchUp(true), 1.0f + 0.1f * 1.5f, 1e-5f) << "100 m behind the leading player";
    Place(-300.0f, 1, 2);
    Computer->Racing->Gap = 0.0f;
    Human->Racing->Gap = 50.0f;
    EXPECT_NEAR(Controller->ComputeCatchUp(true), 1.0f - 0.05f, 1e-5f) << "leading the player by 50 m";
    TheRaceParameters.GameMode = RACE_MODE_RACE;
    Place(-100.0f, 2, 1);
    EXPECT_NEAR(Controller->ComputeCatchUp(true), 1.0f + 0.1f, 1e-5f) << "a race counts the race distance, unweighted";
}

} // namespace
} // namespace aitest
