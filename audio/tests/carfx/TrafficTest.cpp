// Traffic, stereo and bottom-out sounds: alternating engine variants, when a
// traffic car may honk at the player, the woosh sample by relative speed, and
// the one opponent in six with a stereo.
#include "audio/AudioRandom.h"
#include "audio/carfx/Traffic.h"
#include "audio/tests/carfx/CarFxTestSetup.h"
#include "race/world/Car.h"

namespace
{

// Each call of MakeState points TheCar at the newest car, so a test makes the player first and
// then the traffic around it. The sound counters are global and carry on from state to state, so
// the tests read a counter just before the frame that uses it, or compare results with each other,
// instead of expecting fixed samples.
class TrafficTest : public carfxtest::CarFxTest
{
  protected:
    // The player's car at the origin facing +x, driving at speed.
    Car *Player(float speed)
    {
        CSTATE_Base *own = MakeState(SND_KIND_PLAYER_CAR, DRIVER_KIND_HUMAN, 0);
        if (own == nullptr) return nullptr;
        TheCar->Body.speed = speed;
        // The body holds speed and velocity as separate fields, and nothing here derives one from
        // the other, so both are set.
        TheCar->Body.velocity = bVector3(speed, 0.0f, 0.0f);
        return TheCar;
    }

    // A traffic car's state at (x, 0) moving with velocity vx along x.
    CSTATE_Base *Traffic(float x, float vx)
    {
        // Mask 31 sets bits 0 to 4, which include the engine (0), the woosh (1) and the horn (2)
        // looked up below. The velocity can only be written afterwards, because MakeState creates
        // the car, so it first counts in the next Frame.
        CSTATE_Base *state = MakeState(SND_KIND_TRAFFIC, DRIVER_KIND_TRAFFIC, 31, x);
        if (state != nullptr) TheCar->Body.velocity = bVector3(vx, 0.0f, 0.0f);
        return state;
    }
};

} // namespace

TEST_F(TrafficTest, TrafficEnginesTakeTheVariantsInTurn)
{
    std::vector<int> variants;
    for (int i = 0; i < 3; i++)
    {
        CSTATE_Base *state = Traffic(30.0f + 10.0f * (float)i, 0.0f);
        ASSERT_NE(state, nullptr);
        variants.push_back(Object<CARSFX_TrafficEngine>(state, 0)->Variant);
    }
    // Either 0, 1, 0 or 1, 0, 1 passes, since the first variant depends on where the turn stood
    // before.
    EXPECT_NE(variants[0], variants[1]);
    EXPECT_EQ(variants[0], variants[2]);
    const std::vector<audiotest::Created> made = audiotest::CreatedOf("FX_TRAFFIC");
    ASSERT_EQ(made.size(), 3u);
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(made[i].Words[TRAFFIC_WORD_VARIANT], variants[i]);
        EXPECT_TRUE(variants[i] == 0 || variants[i] == 1);
    }
}

TEST_F(TrafficTest, TheHornGeometryAsksForACarComingTowardsThePlayer)
{
    const float player[3] = {0.0f, 0.0f, 0.0f}, heading[3] = {1.0f, 0.0f, 0.0f};
    // The wide flag matters only for a car crossing away: velocity (3, 10) has a positive product
    // with the offset (10, 0), so the gap grows, and it honks only when wide. Velocity (20, 0)
    // lies right along the heading and is refused either way.
    const struct
    {
        float X, Y, Vx, Vy;
        bool Wide;
        bool Honks;
        const char *What;
    } cases[] = {
        {10.0f, 0.0f, -10.0f, 0.0f, false, true, "head-on at 10"},
        {10.0f, 0.0f, 20.0f, 0.0f, false, false, "ahead, driving away in the player's direction"},
        {-10.0f, 0.0f, 20.0f, 0.0f, false, false, "behind, coming up in the player's direction"},
        {21.0f, 0.0f, -10.0f, 0.0f, false, false, "head-on beyond 20"},
        {0.0f, 10.0f, 0.0f, -10.0f, false, true, "crossing towards the player"},
        {10.0f, 0.0f, 3.0f, 10.0f, true, true, "crossing away from the player, in a drag race"},
        {10.0f, 0.0f, 3.0f, 10.0f, false, false, "crossing away from the player"},
        {10.0f, 0.0f, 20.0f, 0.0f, true, false, "driving straight off, even in a drag race"},
        {10.0f, 0.0f, 0.0f, 0.0f, false, false, "standing"},
    };
    for (const auto &c : cases)
    {
        const float position[3] = {c.X, c.Y, 0.0f}, velocity[3] = {c.Vx, c.Vy, 0.0f};
        EXPECT_EQ(TrafficHornGeometry(position, velocity, player, heading, c.Wide), c.Honks) << c.What;
    }
}

TEST_F(TrafficTest, AHeadOnTrafficCarHonksAndOneDrivingAheadNever)
{
    ASSERT_NE(Player(20.0f), nullptr);
    // Both cars stand at the same point and differ only in velocity, so direction alone decides
    // which one honks.
    CSTATE_Base *away = Traffic(10.0f, 20.0f);
    CSTATE_Base *towards = Traffic(10.0f, -10.0f);
    ASSERT_NE(away, nullptr);
    ASSERT_NE(towards, nullptr);
    // Puts the last honk far in the past, so the shared gap between honks cannot hold back either
    // car.
    gTrafficSoundCounters.LastHonk = -100.0f;
    // 80 frames of 0.1 s make 8 s, well past the 3 s in which a new state stays quiet, so the
    // silence comes from the geometry.
    for (int frame = 0; frame < 80; frame++)
    {
        Frame(away, 0.1f);
        EXPECT_EQ(Object<CARSFX_TrafficHorn>(away, 2)->Voice, nullptr) << "frame " << frame;
    }
    CARSFX_TrafficHorn *horn = Object<CARSFX_TrafficHorn>(towards, 2);
    // Stops at the first honk. With the check on Elapsed below, the honk has to fall between 3 and
    // 4 s.
    for (int frame = 0; frame < 40 && horn->Voice == nullptr; frame++)
        Frame(towards, 0.1f);
    ASSERT_NE(horn->Voice, nullptr) << "no honk after 4 s though no traffic car honked for 5 s";
    EXPECT_GE(horn->Sample, 5);
    EXPECT_LE(horn->Sample, 7);
    EXPECT_GT(towards->Elapsed, 3.0f) << "never in the first 3 s of the state";
    // The honk fades out once its time is up.
    for (int frame = 0; frame < 60 && horn->Voice != nullptr; frame++)
        Frame(towards, 0.1f);
    EXPECT_EQ(horn->Voice, nullptr);
}

TEST_F(TrafficTest, AWooshTakesItsSampleFromTheRelativeSpeed)
{
    // The bases lie 6 apart, one for each variant, so the three speed bands use samples 9 to 14,
    // 15 to 20 and 21 to 26 without overlap.
    const struct
    {
        float Speed;
        int Base;
    } cases[] = {{15.5f, 9}, {30.0f, 9}, {45.0f, 15}, {60.0f, 21}, {200.0f, 21}};
    for (const auto &c : cases)
        for (int v = 0; v < 6; v++)
            EXPECT_EQ(TrafficWooshSample(c.Speed, v), c.Base + v) << "relative speed " << c.Speed;

    // A traffic car passing the player at a relative speed of 60.
    ASSERT_NE(Player(20.0f), nullptr);
    CSTATE_Base *state = Traffic(3.0f, -40.0f);
    ASSERT_NE(state, nullptr);
    CARSFX_TrafficWoosh *woosh = Object<CARSFX_TrafficWoosh>(state, 1);
    // Read before the frame, which may advance the counter. A count of 8, for example, gives
    // variant 2 and sample 23.
    const int variant = gTrafficSoundCounters.Woosh % 6;
    Frame(state, 0.016f);
    EXPECT_EQ(woosh->LastSample, 21 + variant);
    // Within 3 s no second woosh.
    woosh->LastSample = -1;
    // The -1 written above serves as a marker: a second woosh would overwrite it.
    Frame(state, 0.016f);
    EXPECT_EQ(woosh->LastSample, -1);
}

TEST_F(TrafficTest, OneOpponentInSixHasAStereo)
{
    int stereos = 0;
    for (int i = 0; i < 6; i++)
    {
        CSTATE_Base *state = MakeState(SND_KIND_AI_CAR, DRIVER_KIND_RACER, 1u << 15, 20.0f * (float)i);
        ASSERT_NE(state, nullptr);
        CARSFX_Stereo *stereo = Object<CARSFX_Stereo>(state, 15);
        ASSERT_NE(stereo, nullptr);
        stereos += stereo->Enabled;
        EXPECT_TRUE(stereo->Station == 8 || stereo->Station == 9);
        // An enabled stereo plays its station while its channel is open.
        Frame(state, 0.016f);
        EXPECT_EQ(stereo->Voice != nullptr, stereo->Enabled != 0);
    }
    // Holds wherever the turn stood at the start, as any six opponents in a row contain one with a
    // stereo.
    EXPECT_EQ(stereos, 1);
}

TEST_F(TrafficTest, ThePlayersCarThumpsWhenItBottomsOutAndLandsAfterAJump)
{
    CSTATE_Base *state = MakeState(SND_KIND_PLAYER_CAR, DRIVER_KIND_HUMAN, 1u << 11);
    ASSERT_NE(state, nullptr);
    CARSFX_BottomOut *bottom = Object<CARSFX_BottomOut>(state, 11);
    ASSERT_NE(bottom, nullptr);
    // The car posts a full bottoming-out: strength 127, the thump of the top step.
    const int thump = gTrafficSoundCounters.Thump % 4;
    static_cast<ZJXCar *>(state)->PostMessage(CAR_MSG_BOTTOM_OUT, 32767, 0.0f);
    Frame(state, 0.016f);
    // Samples come in steps of four from 78, so the top step, 3, covers 90 to 93.
    EXPECT_EQ(bottom->LastThumpSample, 78 + 4 * 3 + thump);
    EXPECT_EQ(static_cast<ZJXTunerCar *>(state)->Msg5Flag, 0) << "the message is taken once";

    // Tipped and off the ground, then down again: a big landing.
    for (int w = 0; w < 4; w++)
        TheCar->Body.wheelOnGround[w] = 0;
    // The third axis keeps unit length (0.36 + 0.64 = 1) and leans about 37 degrees from upright.
    TheCar->Body.matrix.v2 = bVector4(0.0f, 0.6f, 0.8f, 0.0f);
    Frame(state, 0.016f);
    EXPECT_EQ(bottom->WasInAir, 1);
    // Being in the air only sets the flag; the landing plays in the frame that finds the wheels
    // down again.
    EXPECT_EQ(bottom->LastLandingSample, -1);
    const int landing = gTrafficSoundCounters.Landing % 4;
    for (int w = 0; w < 4; w++)
        TheCar->Body.wheelOnGround[w] = 1;
    Frame(state, 0.016f);
    EXPECT_EQ(bottom->LastLandingSample, 86 + landing);
    EXPECT_EQ(bottom->WasInAir, 0);
    // A front pair briefly up on level ground lands small only after 0.05 s off it.
    TheCar->Body.matrix.v2 = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    bottom->LastLandingSample = -1;
    // Wheels 2 and 3 stay down, so this is not the full jump tested above.
    TheCar->Body.wheelOnGround[0] = TheCar->Body.wheelOnGround[1] = 0;
    Frame(state, 0.03f);
    TheCar->Body.wheelOnGround[0] = TheCar->Body.wheelOnGround[1] = 1;
    Frame(state, 0.03f);
    EXPECT_EQ(bottom->LastLandingSample, -1) << "0.03 s off the ground";
    TheCar->Body.wheelOnGround[0] = TheCar->Body.wheelOnGround[1] = 0;
    // Two frames add up to 0.06 s, past the 0.05 s limit that the single 0.03 s frame missed.
    Frame(state, 0.03f);
    Frame(state, 0.03f);
    TheCar->Body.wheelOnGround[0] = TheCar->Body.wheelOnGround[1] = 1;
    Frame(state, 0.03f);
    EXPECT_GE(bottom->LastLandingSample, 78);
    // The range 78 to 85 ends just below 86, where the big landings start.
    EXPECT_LE(bottom->LastLandingSample, 78 + 4 + 3) << "a small landing";
}
