// The engine controller's rev limiter, tier output and distance cutoff, and
// the hybrid motor's one-layer blend with and without throttle.
#include "audio/tests/engine/EngineSoundFixture.h"

#include <cmath>

using namespace enginetest;

// Steps the engine and hybrid motor controllers by hand, writing their inputs straight into their
// fields and checking the levels they settle at. Those levels move gradually, so a test repeats
// the step until they arrive: sixty limiter steps, or eight blend updates. Both controllers are
// taken from a car's sound state, and the hybrid reaches its engine controller through Engine(),
// so the blend test sets the same speed in all three. The distance cutoff is a plain function and
// needs no state.
TEST_F(EngineSoundTest, TheRevLimiterEngagesOnlyAbove9800OutOfShiftsAndOnlyForThePlayer)
{
    const struct
    {
        int Kind;
        float Speed;
        bool Shifting;
        bool Engaged;
    } cases[] = {
        {SND_KIND_PLAYER_CAR, 9900.0f, false, true},  {SND_KIND_PLAYER_CAR, 9800.0f, false, false},
        {SND_KIND_PLAYER_CAR, 9900.0f, true, false},  {SND_KIND_AI_CAR, 9900.0f, false, false},
    };
    for (const auto &c : cases)
    {
        ZJXCar *state = MakeCarSound(c.Kind, MASK_AI_ENGINE);
        ASSERT_NE(state, nullptr);
        state->Gear = 3;
        SFXCTL_Engine *engine = Controller<SFXCTL_Engine>(state, SFXCTL_INDEX_ENGINE);
        ASSERT_NE(engine, nullptr);
        ASSERT_NE(engine->Shifter(), nullptr);
        engine->Shifter()->Mode = c.Shifting ? 1 : 0;
        engine->SoundSpeed = c.Speed;
        // RevLimiter takes no time step and no Update has run, so the frame time is supplied here.
        engine->LastDt = kFrame;
        engine->RevLimiter();
        EXPECT_EQ(engine->LimiterEngaged != 0, c.Engaged) << c.Kind << " " << c.Speed << " " << c.Shifting;
        if (c.Engaged)
        {
            // The layers fade to 0.15 and the reference to 0.85; below 9800 they come back.
            for (int i = 0; i < 60; i++)
                engine->RevLimiter();
            EXPECT_FLOAT_EQ(engine->LayerLevel.Output, 0.15f);
            EXPECT_FLOAT_EQ(engine->ReferenceLevel.Output, 0.85f);
            engine->SoundSpeed = 9700.0f;
            for (int i = 0; i < 60; i++)
                engine->RevLimiter();
            EXPECT_EQ(engine->LimiterEngaged, 0);
            EXPECT_FLOAT_EQ(engine->LayerLevel.Output, 1.0f);
            EXPECT_FLOAT_EQ(engine->ReferenceLevel.Output, 0.0f);
        }
        // Three cases use the player's kind, so each state is destroyed before the next is made.
        TheAudioManager->StateManagers[c.Kind]->DestroyAll();
    }
}

TEST_F(EngineSoundTest, TheEngineTierSetsTheEngineControllersFirstOutput)
{
    ZJXCar *state = MakeCarSound(SND_KIND_PLAYER_CAR, MASK_PLAYER_ENGINE);
    ASSERT_NE(state, nullptr);
    SFXCTL_Engine *engine = Controller<SFXCTL_Engine>(state, SFXCTL_INDEX_ENGINE);
    ASSERT_NE(engine, nullptr);
    // Thirds of 32767, rounded down: tier 1 gives 10922 and tier 2 gives 21844.
    const int32_t expected[4] = {0, 10922, 21844, 32767};
    for (int tier = 0; tier < 4; tier++)
    {
        // Set before Init, which works the output out from it.
        state->EngineTierCopy = tier;
        engine->Init();
        EXPECT_EQ(engine->Outputs[0], expected[tier]) << tier;
    }
}

TEST(EngineDistanceCutoff, FullUpCloseAndFallingWithDistance)
{
    EXPECT_EQ(SndDistanceCutoff(0.0f, 22.0f), 24000);
    EXPECT_EQ(SndDistanceCutoff(6.5f, 22.0f), 24000);
    EXPECT_EQ(SndDistanceCutoff(6.5f, 90.0f), 24000);
    int last = 24000;
    for (float d = 7.0f; d <= 30.0f; d += 1.0f)
    {
        const int c = SndDistanceCutoff(d, 22.0f);
        // Neighbouring distances may give the same cutoff but never a higher one; the check after
        // the loop makes sure that it falls at all.
        EXPECT_LE(c, last) << d;
        last = c;
    }
    EXPECT_LT(last, 24000);
    EXPECT_GE(last, 725);
    // The in-car views hear the engine farther: a wider span cuts less.
    EXPECT_GT(SndDistanceCutoff(20.0f, 90.0f), SndDistanceCutoff(20.0f, 22.0f));
}

TEST_F(EngineSoundTest, OneLayerMovesItsLevelsTowardThePairOfTheThrottle)
{
    Car *car = nullptr;
    ZJXCar *state = MakeCarSound(SND_KIND_PLAYER_CAR, MASK_PLAYER_ENGINE, &car);
    ASSERT_NE(state, nullptr);
    state->AlternateBank = 0;
    ASSERT_EQ(car->GetFlagFraction(), 1.0f) << "every wheel on the ground";
    SFXCTL_HybridMotor *hybrid = Controller<SFXCTL_HybridMotor>(state, SFXCTL_INDEX_HYBRID);
    ASSERT_NE(hybrid, nullptr);
    ASSERT_FALSE(hybrid->TwoLayers());
    SFXCTL_Engine *engine = hybrid->Engine();
    const EngineSetRecord &set = *state->EngineSet;
    const struct
    {
        float RawThrottle;
        float L0, L1;
    } cases[] = {{50.0f, set.ZeroBlendL0, set.ZeroBlendL1}, {5.0f, set.OffLoadL0, set.OffLoadL1}};
    for (const auto &c : cases)
    {
        hybrid->L0 = hybrid->L1 = 0.0f;
        // Clears the history along with the levels, so that the second case does not start from
        // what the first one left.
        hybrid->Delta.Fill(0.0f);
        for (int i = 0; i < 8; i++)
        {
            // The inputs are written again before each update, with every speed at 4000, so that
            // no change of speed enters the blend and the throttle alone picks the pair.
            state->RawThrottle = c.RawThrottle;
            state->SoundSpeed = 4000.0f;
            hybrid->LastCarSpeed = 4000.0f;
            engine->SoundSpeed = engine->PreviousSoundSpeed = 4000.0f;
            const float l0 = hybrid->L0, l1 = hybrid->L1;
            hybrid->Update(kFrame);
            // A level moves by at most 0.2 an update, with a little room for rounding. Eight
            // updates from 0 can cover 1.6, enough to reach the pair checked after the loop.
            EXPECT_LE(std::fabs(hybrid->L0 - l0), 0.2f + 1e-6f);
            EXPECT_LE(std::fabs(hybrid->L1 - l1), 0.2f + 1e-6f);
        }
        EXPECT_FLOAT_EQ(hybrid->L0, c.L0) << c.RawThrottle;
        EXPECT_FLOAT_EQ(hybrid->L1, c.L1) << c.RawThrottle;
    }
}
