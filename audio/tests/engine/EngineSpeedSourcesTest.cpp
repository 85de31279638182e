// The engine speed sources: the sound speed map and its clamp, the player's
// throttle and its smoothing, the scripted sequences, the blown-engine
// request, and the computer car before the start and in its virtual gears.
#include "audio/streams/EventStreamPlayer.h"
#include "audio/streams/StreamManager.h"
#include "audio/tests/engine/EngineSoundFixture.h"
#include "base/StringHash.h"
#include "performance/TuningRecord.h"
#include "physics/movers/PhysicsMover.h"
#include "physics/vehicle/Engine.h"

#include <algorithm>

using namespace enginetest;

TEST(EngineSpeedMap, EngineSpeedMapsOntoTheSoundRangeAndIsClamped)
{
    // The position between idle and top is carried onto 1000..10000. For 4000 with idle 2000 and
    // top 6000 the engine is halfway, so the result is 1000 + 0.5 x 9000 = 5500. Equal idle and
    // top would mean a division by zero, so that row pins the answer to 1000.
    const struct
    {
        float Engine, Idle, Top;
        float Expected;
    } cases[] = {
        {1000.0f, 1000.0f, 10000.0f, 1000.0f},
        {5500.0f, 1000.0f, 10000.0f, 5500.0f},
        {4000.0f, 2000.0f, 6000.0f, 5500.0f},
        {9000.0f, 2000.0f, 6000.0f, 10000.0f},  // above the top speed
        {500.0f, 2000.0f, 6000.0f, 1000.0f},    // below idle
        {3000.0f, 3000.0f, 3000.0f, 1000.0f},   // no range: the engine idles
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(SoundSpeedOfEngineSpeed(c.Engine, c.Idle, c.Top), c.Expected) << c.Engine << " " << c.Idle;
}

TEST_F(EngineSoundTest, ThePlayersThrottleIsOnAbove30AndItsSmoothingMovesAtMost30AnUpdate)
{
    Car *car = nullptr;
    // An object mask of 0 leaves the sound objects out, and the last argument asks for the physics
    // controller by its index bit.
    ZJXCar *state = MakeCarSound(SND_KIND_PLAYER_CAR, 0, &car, 1u << SFXCTL_INDEX_PHYSICS);
    ASSERT_NE(state, nullptr);
    SFXCTL_Physics *physics = Controller<SFXCTL_Physics>(state, SFXCTL_INDEX_PHYSICS);
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(state->PhysicsLink, physics);

    // The rows are one continuous run, because the smoothed value carries over: 31 + 30 = 61, then
    // 91, then the 9 that remain to 100. The flag follows the raw pedal: in the first row with no
    // gas it is already 0 while the smoothed value still stands at 70.
    const struct
    {
        float Gas;
        int OnThrottle;
        float Smoothed;
    } steps[] = {{0.29f, 0, 29.0f}, {0.31f, 1, 31.0f}, {1.0f, 1, 61.0f}, {1.0f, 1, 91.0f},
                 {1.0f, 1, 100.0f}, {0.0f, 0, 70.0f}, {0.0f, 0, 40.0f}};
    for (const auto &s : steps)
    {
        SetGas(car, s.Gas);
        Frame(state);
        EXPECT_EQ(state->OnThrottle, s.OnThrottle) << s.Gas;
        EXPECT_NEAR(state->SmoothedThrottle, s.Smoothed, 0.01f) << s.Gas;
        EXPECT_NEAR(state->RawThrottle, s.Gas * 100.0f, 0.01f);
    }

    // The engine speed between the tuning's idle and top becomes the sound speed.
    const TuningRecord *t = car->Tuning;
    // Halfway between idle and top must give 1000 + 0.5 x 9000 = 5500, whatever limits the car's
    // tuning holds.
    car->Body.rpm = 0.5f * (t->Engine.IdleRpm + t->Engine.MaxRpm);
    car->Body.gear = 3;
    Frame(state);
    EXPECT_NEAR(state->SoundSpeed, 5500.0f, 1.0f);
    EXPECT_EQ(state->Gear, 3);
}

TEST_F(EngineSoundTest, ScriptedSequencesPlayTheirKeysAndUnknownNumbersTheDefault)
{
    ZJXCar *state = MakeCarSound(SND_KIND_PLAYER_CAR, 0, nullptr, 1u << SFXCTL_INDEX_PHYSICS);
    ASSERT_NE(state, nullptr);
    SFXCTL_Physics *physics = Controller<SFXCTL_Physics>(state, SFXCTL_INDEX_PHYSICS);
    ASSERT_NE(physics, nullptr);
    // This stays at 1 through all the sequences and the fall to idle after them; the fixture's
    // TearDown sets it back to 0 for the next test.
    gSndScriptedAudioCount = 1;
    const struct
    {
        int Sequence;
        int Keys;
    } cases[] = {{2, 39}, {9, 56}, {15, 24}, {16, SCRIPTED_SEQUENCE_DEFAULT_KEYS}, {1, SCRIPTED_SEQUENCE_DEFAULT_KEYS}};
    for (const auto &c : cases)
    {
        int keys = 0;
        const ScriptedKey *first = ScriptedSequence(c.Sequence, &keys);
        EXPECT_EQ(keys, c.Keys) << c.Sequence;
        // The message starts the sequence and SequenceMode reads 3 while it plays. Each case
        // begins only after the previous one has left that mode, so sequences do not overlap.
        state->PostMessage(CAR_MSG_7, c.Sequence, 0.0f);
        int updates = 0;
        bool keysHeard = true;
        // The body runs once before the mode is tested, and the limit of 1000 ends the loop should
        // the mode stay at 3. The longest sequence listed, 56 keys, needs 55 x 4 + 1 = 221
        // updates.
        do
        {
            // Updates 1, 5, 9 and so on land on keys 0, 1, 2; those between are steps towards the
            // next key. A key below 1000 is expected as 1000, the idle sound speed.
            Frame(state);
            updates++;
            // Every fourth update starts from a key: its speed is heard.
            if ((updates - 1) % 4 == 0 && physics->SequenceMode == 3)
                keysHeard = keysHeard && state->SoundSpeed == (float)std::max<int>(first[(updates - 1) / 4].Speed, 1000);
        } while (physics->SequenceMode == 3 && updates < 1000);
        // Four steps between each pair of keys, and one update that finds none left.
        EXPECT_EQ(updates, (c.Keys - 1) * 4 + 1) << c.Sequence;
        EXPECT_TRUE(keysHeard) << c.Sequence;
    }
    // With no sequence the engine falls by 500 an update to idle.
    const float before = state->SoundSpeed;
    Frame(state);
    EXPECT_FLOAT_EQ(state->SoundSpeed, std::max(1000.0f, before - 500.0f));
}

TEST_F(EngineSoundTest, ATimedTargetRisesForItsUpdatesThenFalls)
{
    ZJXCar *state = MakeCarSound(SND_KIND_PLAYER_CAR, 0, nullptr, 1u << SFXCTL_INDEX_PHYSICS);
    ASSERT_NE(state, nullptr);
    gSndScriptedAudioCount = 1;
    // The car state is new and has had no frame yet, so the climb starts at 1000 and the first
    // speed heard is 1900.
    state->PostMessage(CAR_MSG_8, 3, 100.0f);
    std::vector<float> speeds;
    for (int i = 0; i < 6; i++)
    {
        Frame(state);
        speeds.push_back(state->SoundSpeed);
    }
    // A countdown of 3 + 1 updates rising by 100 x 900 x 0.01 from idle, then falls of 500.
    const std::vector<float> expected = {1900.0f, 2800.0f, 3700.0f, 4600.0f, 4100.0f, 3600.0f};
    EXPECT_EQ(speeds, expected);
}

TEST_F(EngineSoundTest, AComputerCarBeforeTheStartIdlesInFirstGear)
{
    Car *car = nullptr;
    ZJXCar *state = MakeCarSound(SND_KIND_AI_CAR, 0, &car, 1u << SFXCTL_INDEX_PHYSICS);
    ASSERT_NE(state, nullptr);
    SFXCTL_AIPhysics *physics = Controller<SFXCTL_AIPhysics>(state, SFXCTL_INDEX_PHYSICS);
    ASSERT_NE(physics, nullptr);
    // Controller casts without a check, so the class name confirms that the same index yields the
    // computer car's own class in this state.
    EXPECT_STREQ(physics->GetClassName(), "SFXCTL_AIPhysics");
    // Racing on throttle first, so that the loading state has something to undo.
    car->Body.speed = 20.0f;
    car->Body.nitrousStart = 5;
    for (int i = 0; i < 30; i++)
        Frame(state);
    // Without a speed above idle here, the checks below could pass with the loading state doing
    // nothing.
    ASSERT_GT(state->SoundSpeed, 1000.0f);
    // One frame must be enough to reset everything. Gear 2 is first gear, since 1 is neutral.
    Coordinator.State = RCSTATE_LOADING;
    Frame(state);
    EXPECT_EQ(state->SoundSpeed, 1000.0f);
    EXPECT_EQ(state->Gear, 2);
    EXPECT_EQ(state->RawThrottle, 0.0f);
    EXPECT_EQ(state->SmoothedThrottle, 0.0f);
    EXPECT_EQ(state->OnThrottle, 0);
}

TEST_F(EngineSoundTest, TheBlownEngineIsReportedOncePerCarAndOnlyInARace)
{
    Car *car = nullptr;
    ZJXCar *state = MakeCarSound(SND_KIND_PLAYER_CAR, 0, &car, 1u << SFXCTL_INDEX_PHYSICS);
    ASSERT_NE(state, nullptr);
    // The physics mover is what owns an engine that can blow, and the cast below relies on this
    // kind having been set.
    car->SetMover(MOVER_KIND_PHYSICS);
    PhysicsMover *mover = static_cast<PhysicsMover *>(car->Mover);
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(mover->engine, nullptr);
    StreamManager *streams = TheAudioManager->Streams;
    // Setup comes before the player is fetched. The manager is shared through TheAudioManager, so
    // the test counts from the Accepted value it finds.
    streams->Setup(1);
    EventStreamPlayer *player = streams->Player;
    ASSERT_NE(player, nullptr);
    const int before = player->Accepted;
    Frame(state);
    EXPECT_EQ(player->Accepted, before) << "a sound engine is not reported";

    mover->engine->overRevMeter = ENGINE_BLOWN;
    ASSERT_TRUE(car->IsEngineBlown());
    // The refusal after the race is tested before the accepted report. In the other order the
    // once-per-car rule would already silence the car, and the race state would prove nothing.
    Coordinator.State = RCSTATE_POSTRACE;
    Frame(state);
    EXPECT_EQ(player->Accepted, before) << "not after the race";
    Coordinator.State = RCSTATE_RACE_IN_PROGRESS;
    // The engine stays blown for all five frames, yet the count may rise by one only.
    for (int i = 0; i < 5; i++)
        Frame(state);
    EXPECT_EQ(player->Accepted, before + 1);
    EXPECT_EQ(player->CurrentKind, 8);
    EXPECT_EQ(player->BlownEngineActive, 1);
    EXPECT_EQ(player->LastArguments[0], 8) << "the blown engine's stream is chosen";
    // The stream manager outlives this test, so the started stream is stopped here.
    streams->StopAll();
}
