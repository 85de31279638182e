// The fixture of the world-sound tests: a race world with one local player's
// car at the origin (the listener), the audio manager with the world sound
// classes registered, and stitched-sound lists long enough for every number
// the world sounds choose.
#pragma once

#include "audio/cars/CarSoundStates.h"
#include "audio/stitch/StitchedSound.h"
#include "audio/tests/AudioTestSetup.h"
#include "audio/tests/stitch/StitchPayload.h"
#include "audio/world/WorldSounds.h"
#include "race/RaceLinks.h"
#include "race/tests/RaceTestSupport.h"

namespace audiotest
{

class WorldSoundTest : public racetest::RaceTest
{
  protected:
    static void SetUpTestSuite() { AudioTest::SetUpTestSuite(); }

    void SetUp() override
    {
        RaceTest::SetUp();
        ASSERT_NE(TheAudioManager, nullptr);
        RegisterGameClasses();
        RegisterWorldSounds();
        CreatedInstances().clear();
        Seen = 0;
        ResetRaceLinks();
        for (SndStateManager *m : TheAudioManager->StateManagers)
            if (m != nullptr) m->DestroyAll();
        LoadStitches();
        Player = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_REAL);
        ASSERT_NE(Player, nullptr);
        PlayerState = Manager(SND_KIND_PLAYER_CAR)->CreateState(0);
        ASSERT_NE(PlayerState, nullptr);
        PlayerState->AttachCar(Player);
    }

    void TearDown() override
    {
        for (SndStateManager *m : TheAudioManager->StateManagers)
            if (m != nullptr) m->DestroyAll();
        GetStitchRegistry()->Clear();
        ResetRaceLinks();
        RaceTest::TearDown();
    }

    static SndStateManager *Manager(int kind) { return TheAudioManager->StateManagers[kind]; }

    // Makes n states of a world manager with their objects and starts them.
    static void MakeStates(int kind, int n)
    {
        SndStateManager *m = Manager(kind);
        for (int i = 0; i < n; i++)
        {
            CSTATE_Base *s = m->CreateState(0);
            ASSERT_NE(s, nullptr);
            s->Setup(1);
        }
        m->Start();
    }

    // The sound-event instances made since the last call keep playing (the module side holds them).
    void KeepInstancesPlaying()
    {
        for (; Seen < CreatedInstances().size(); Seen++)
            if (CreatedInstances()[Seen].Instance != nullptr) CreatedInstances()[Seen].Instance->RefCount = 2;
    }
    static void EndInstances(const char *name)
    {
        for (const Created &c : CreatedInstances())
            if (c.Instance != nullptr && c.Class == name) c.Instance->RefCount = 1;
    }

    // 300 collision-list and 80 whoosh-list descriptions, one layer each.
    static void LoadStitches()
    {
        static uint8_t *payload;
        static uint32_t size;
        if (payload == nullptr)
        {
            std::vector<StitchSpec> specs;
            for (int i = 0; i < 300; i++)
                specs.push_back({0, 1, {Layer((uint8_t)(i % 128), 0, 32767, 0, 0)}});
            for (int i = 0; i < 80; i++)
                specs.push_back({1, 1, {Layer((uint8_t)i, 1, 32767, 0, 0)}});
            payload = StitchPayload(specs, &size);
        }
        GetStitchRegistry()->Clear();
        GetStitchRegistry()->Load(payload, size);
    }

    Car *Player = nullptr;
    CSTATE_Base *PlayerState = nullptr;
    size_t Seen = 0;
};

} // namespace audiotest
