// Road and wind noise: the transitions a side plays as its surface changes,
// silence in the air, the levels only a human driver's car gets, and where
// the wind is placed around the car.
#include "audio/EventStreams.h"
#include "audio/carfx/RoadNoise.h"
#include "audio/carfx/Skids.h"
#include "audio/tests/carfx/CarFxTestSetup.h"
#include "race/world/Car.h"
#include "render/views/eView.h"

#include <cmath>

namespace
{

// Builds a state with one noise object, writes speed, surface and ground contact straight into the
// car's body, and reads the result after a Frame. No race step runs in between, so the car stays
// as the test left it.
class RoadNoiseTest : public carfxtest::CarFxTest
{
  protected:
    // Class index 6 is the same number as the bit in the masks 1u << 6 below.
    CARSFX_RoadNoise *Road(CSTATE_Base *s) { return Object<CARSFX_RoadNoise>(s, 6); }

    // Side A's wheels (0 and 3) on a surface.
    void SideA(int surface)
    {
        TheCar->Body.wheelSurface[0] = TheCar->Body.wheelSurface[3] = surface;
    }
};

} // namespace

TEST_F(RoadNoiseTest, ASideThatChangesSurfacePlaysItsTransition)
{
    CSTATE_Base *state = MakeState(SND_KIND_PLAYER_CAR, DRIVER_KIND_HUMAN, 1u << 6);
    ASSERT_NE(state, nullptr);
    CARSFX_RoadNoise *road = Road(state);
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(road->Enabled, 1);
    // No frame has run yet, so both loops must exist by the time MakeState returns.
    EXPECT_EQ(audiotest::CreatedOf("FX_ROADNOISE").size(), 2u) << "the two base loops";
    TheCar->Body.speed = 20.0f;
    // The loop belongs to the new surface alone, the transition to the pair: 16 gives loop 1 from
    // either 1 or 11, while 14 plays transition 2 coming from 1 but 1 coming from 16. Surface 30
    // has no loop at all.
    const struct
    {
        int From, To;
        int Transition;  // -1: none
        int Loop;
    } cases[] = {{1, 11, 0, 2}, {11, 1, 1, 5}, {1, 16, 0, 1}, {16, 14, 1, 3}, {1, 14, 2, 3},
                 {14, 2, -1, 4}, {11, 16, 1, 1}, {2, 30, -1, -1}};
    for (const auto &c : cases)
    {
        // The first frame settles the side on From, which may itself be a change from the last row
        // and play a transition. Clearing the list after it leaves only what the step to To
        // creates.
        SideA(c.From);
        Frame(state, 0.016f);
        audiotest::CreatedInstances().clear();
        SideA(c.To);
        Frame(state, 0.016f);
        const std::vector<audiotest::Created> made = audiotest::CreatedOf("FX_ROADNOISE_TRANS");
        if (c.Transition < 0)
            EXPECT_TRUE(made.empty()) << c.From << " to " << c.To;
        else
        {
            ASSERT_EQ(made.size(), 1u) << c.From << " to " << c.To;
            EXPECT_EQ(made[0].Words[ROAD_WORD_KIND], c.Transition) << c.From << " to " << c.To;
            EXPECT_EQ(made[0].Words[ROAD_WORD_TRANSITION], 1);
        }
        EXPECT_EQ(road->LoopKind[SKID_SIDE_A], c.Loop) << c.To;
        EXPECT_EQ(road->Loop[SKID_SIDE_A] != nullptr, c.Loop >= 0) << c.To;
    }
    EXPECT_NE(road->Streams[SKID_SIDE_A], nullptr);
    EXPECT_EQ(road->Streams[SKID_SIDE_A]->Slot, ROAD_TRANSITION_SLOT) << "one stream player serves the side";
}

TEST_F(RoadNoiseTest, ASideInTheAirIsSilentAndPlaysNoTransition)
{
    CSTATE_Base *state = MakeState(SND_KIND_PLAYER_CAR, DRIVER_KIND_HUMAN, 1u << 6);
    ASSERT_NE(state, nullptr);
    CARSFX_RoadNoise *road = Road(state);
    TheCar->Body.speed = 60.0f / CARFX_MPH;
    SideA(1);
    Frame(state, 0.016f);
    ASSERT_NE(road->Loop[SKID_SIDE_A], nullptr);
    // On the ground at 60 mph: level 28000, loop kind 5 (volume 5000).
    EXPECT_EQ(road->Level[SKID_SIDE_A], 28000);
    // Two fixed-point products, each shifted down by 15 bits: 5000 x 28000 gives 4272, and the
    // full mix output of 32767 takes that to 4271.
    EXPECT_EQ(road->Loop[SKID_SIDE_A]->Words[ROAD_WORD_VOLUME], (5000 * 28000 >> 15) * 32767 >> 15);
    TheCar->Body.wheelOnGround[0] = TheCar->Body.wheelOnGround[3] = 0;
    audiotest::CreatedInstances().clear();
    // On the ground the step from 1 to 11 plays transition 0, so the surface is changed here to
    // show that being in the air holds it back.
    SideA(11);
    Frame(state, 0.016f);
    EXPECT_TRUE(audiotest::CreatedOf("FX_ROADNOISE_TRANS").empty());
    ASSERT_NE(road->Loop[SKID_SIDE_A], nullptr) << "the loop follows the surface in the air too";
    EXPECT_EQ(road->Loop[SKID_SIDE_A]->Words[ROAD_WORD_VOLUME], 0);
}

TEST_F(RoadNoiseTest, OnlyAHumanDriversCarHasRoadLevels)
{
    const struct
    {
        int StateKind, DriverKind;
        int LevelA, LevelB;
    } cases[] = {{SND_KIND_PLAYER_CAR, DRIVER_KIND_HUMAN, 28000, 30800}, {SND_KIND_AI_CAR, DRIVER_KIND_RACER, 0, 0}};
    for (const auto &c : cases)
    {
        // NextId is read before MakeState raises it, so the cars stand at x = 0 and x = 10.
        CSTATE_Base *state = MakeState(c.StateKind, c.DriverKind, 1u << 6, 10.0f * (float)NextId);
        ASSERT_NE(state, nullptr);
        CARSFX_RoadNoise *road = Road(state);
        ASSERT_NE(road, nullptr);
        TheCar->Body.speed = 60.0f / CARFX_MPH;
        Frame(state, 0.016f);
        EXPECT_NEAR(road->Level[SKID_SIDE_A], c.LevelA, 1) << "driver kind " << c.DriverKind;
        EXPECT_NEAR(road->Level[SKID_SIDE_B], c.LevelB, 1) << "driver kind " << c.DriverKind;
        // At 60 mph the pitch is 1500 + 3000 x 0.6 = 3300.
        EXPECT_NEAR(road->Pitch[SKID_SIDE_A], c.LevelA > 0 ? 3300 : 0, 1) << "pitch 1500..4500 over 0..100 mph";
    }
}

TEST_F(RoadNoiseTest, TheWindSitsAtAnglesAndADistanceOfTheSpeed)
{
    eView *view = eGetView(1);
    ASSERT_NE(view, nullptr);
    const uint8_t wasActive = view->Active;
    view->Active = 1;
    CSTATE_Base *state = MakeState(SND_KIND_PLAYER_CAR, DRIVER_KIND_HUMAN, 1u << 7);
    ASSERT_NE(state, nullptr);
    CARSFX_WindNoise *wind = Object<CARSFX_WindNoise>(state, 7);
    ASSERT_NE(wind, nullptr);
    ASSERT_NE(wind->Sound, nullptr);
    TheCar->Body.speed = 30.0f;
    // The distance is the larger of 16.25 and 1.01 times the drive-by distance: 20 gives 20.2,
    // while 14.01 gives about 14.15 and stays at 16.25.
    const struct
    {
        float DriveBy;
        float Distance;
    } cases[] = {{0.0f, 16.25f}, {14.01f, 16.25f}, {20.0f, 20.2f}};  // 1.01 x 14.01 is nearer than 16.25
    for (const auto &c : cases)
    {
        static_cast<ZJXCar *>(state)->DriveByDistance = c.DriveBy;
        Frame(state, 0.016f);
        const float expected = c.Distance;
        // Angles count 65536 to a turn. Side A is at 15680, about 86 degrees, and side B at 49855,
        // which is 65535 - 15680, so the two mirror each other about the heading.
        const struct
        {
            const float *Position;
            int Angle;
        } sides[] = {{wind->PositionA, 1280 + 14400}, {wind->PositionB, 64255 - 14400}};
        for (const auto &s : sides)
        {
            const float dx = s.Position[0] - TheCar->Body.position.x;
            const float dy = s.Position[1] - TheCar->Body.position.y;
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), expected, 1e-3f) << "drive-by " << c.DriveBy;
            // The car faces +x: the angle from the heading is the angle of the offset.
            float turn = std::atan2(dy, dx) / 6.2831853f * 65536.0f;
            // atan2 gives half a turn either way, so side B comes out near -15681 and needs a full
            // turn added to compare with 49855.
            if (turn < 0.0f) turn += 65536.0f;
            EXPECT_NEAR(turn, (float)s.Angle, 1.0f);
        }
        EXPECT_EQ(wind->Sound->Words[WIND_WORD_VALUE], 780) << "0.75 x 1040";
    }
    view->Active = wasActive;
}
