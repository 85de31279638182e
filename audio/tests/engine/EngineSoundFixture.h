// A race world with the audio manager for the engine sounds: car states of
// the player's and the opponents' managers on real cars, made with the engine
// objects of a mask and every controller they ask for, under a race
// coordinator whose state the test sets.
#pragma once

#include "audio/AudioManager.h"
#include "audio/Listener.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/cars/EngineTables.h"
#include "audio/engine/EngineControllers.h"
#include "audio/engine/EngineObjects.h"
#include "audio/tests/AudioTestSetup.h"
#include "control/CarDriver.h"
#include "race/RaceLinks.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/tests/RaceTestSupport.h"

namespace enginetest
{

enum
{
    MASK_PLAYER_ENGINE = 1u << 0,
    MASK_AI_ENGINE = 1u << 0,
    MASK_SHIFT = 1u << 1,
    MASK_SPARK = 1u << 4,
};

const float kFrame = 1.0f / 60.0f;

class EngineSoundTest : public racetest::RaceTest
{
  protected:
    static void SetUpTestSuite() { audiotest::AudioTest::SetUpTestSuite(); }

    void SetUp() override
    {
        RaceTest::SetUp();
        ASSERT_NE(TheAudioManager, nullptr);
        audiotest::RegisterGameClasses();
        audiotest::CreatedInstances().clear();
        ResetRaceLinks();
        ResetAudioCameraLinks();
        SavedCoordinator = TheRaceCoordinator;
        TheRaceCoordinator = &Coordinator;
        Coordinator.State = RCSTATE_RACE_IN_PROGRESS;
        SavedMode = TheAudioManager->Mode;
        TheAudioManager->Mode = AUDIO_MODE_RACE;
        gSndScriptedAudioCount = 0;
        ClearEngineObjectTable();
    }

    void TearDown() override
    {
        for (int kind : {SND_KIND_PLAYER_CAR, SND_KIND_AI_CAR})
            TheAudioManager->StateManagers[kind]->DestroyAll();
        ClearEngineObjectTable();
        gSndScriptedAudioCount = 0;
        TheAudioManager->Mode = SavedMode;
        TheRaceCoordinator = SavedCoordinator;
        ResetRaceLinks();
        RaceTest::TearDown();
    }

    // A car and its sound state (player or opponent) with engine set 0, the
    // controllers of a mask, the objects of a mask and their controllers, started.
    ZJXCar *MakeCarSound(int kind, uint32_t mask, Car **carOut = nullptr, uint32_t controllers = 0)
    {
        const bool player = kind == SND_KIND_PLAYER_CAR;
        NextId++;
        Car *car = AddCar(NextId, player ? DRIVER_KIND_HUMAN : DRIVER_KIND_RACER, 10.0f * (float)NextId, 0.0f,
                          player ? CONTROLLER_KIND_REAL : CONTROLLER_KIND_RACE_CAR);
        if (car == nullptr) return nullptr;
        ZJXCar *state = static_cast<ZJXCar *>(TheAudioManager->StateManagers[kind]->CreateState(0));
        if (state == nullptr) return nullptr;
        state->EngineId = 22;
        state->SetEngineSet(0);
        state->AlternateBank = 1;
        state->EngineExtra = GetEngineExtra(0);
        state->AttachCar(car);
        state->AddControllers(controllers);
        state->Setup(mask);
        state->Start();
        if (carOut != nullptr) *carOut = car;
        return state;
    }

    template <class T> static T *Controller(ZJXCar *state, int classIndex)
    {
        return static_cast<T *>(state->FindController(classIndex));
    }
    template <class T> static T *Object(ZJXCar *state, int classIndex)
    {
        return static_cast<T *>(state->FindObject(classIndex));
    }

    // One audio frame of a car state: controllers and objects, then parameters.
    static void Frame(ZJXCar *state, float dt = kFrame)
    {
        state->Update(dt);
        state->PostUpdate();
    }

    static void SetGas(Car *car, float gas)
    {
        if (car->Driver != nullptr) car->Driver->SetGas(gas);
    }

    RaceCoordinator Coordinator;
    RaceCoordinator *SavedCoordinator = nullptr;
    int32_t SavedMode = 0;
    int NextId = 0;
};

} // namespace enginetest
