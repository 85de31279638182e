// The fixture of the car sound tests: a race world with the audio manager, a
// car of a driver kind on the flat track, and its sound state (player car,
// opponent or traffic) built with the objects of a mask, attached to the car
// and started, with every mix output of its objects connected to a level of
// the test's own.
#pragma once

#include "audio/cars/CarSoundStates.h"
#include "audio/tests/AudioTestSetup.h"
#include "race/RaceLinks.h"
#include "race/tests/RaceTestSupport.h"

namespace carfxtest
{

class CarFxTest : public racetest::RaceTest
{
  protected:
    static void SetUpTestSuite() { audiotest::AudioTest::SetUpTestSuite(); }

    void SetUp() override
    {
        RaceTest::SetUp();
        ASSERT_NE(TheAudioManager, nullptr);
        ResetRaceLinks();
        audiotest::RegisterGameClasses();
        audiotest::CreatedInstances().clear();
        audiotest::HoldCreated() = false;
        for (int i = 0; i < 16; i++)
            MixWords[i] = 0x7FFFu | ((uint32_t)(0x100 * (i + 1)) << 16);
    }

    void TearDown() override
    {
        audiotest::HoldCreated() = false;
        for (int k = 1; k <= 3; k++)
            TheAudioManager->StateManagers[k]->DestroyAll();
        ResetRaceLinks();
        RaceTest::TearDown();
    }

    // A car of the driver kind at (x, y) and a state of the manager kind with
    // the objects of the mask, attached and started.
    CSTATE_Base *MakeState(int stateKind, int driverKind, uint32_t mask, float x = 0.0f, float y = 0.0f)
    {
        const int controller = driverKind == DRIVER_KIND_TRAFFIC ? CONTROLLER_KIND_TRAFFIC : CONTROLLER_KIND_REAL;
        TheCar = AddCar(1 + NextId++, driverKind, x, y, controller);
        if (TheCar == nullptr) return nullptr;
        SndStateManager *m = TheAudioManager->StateManagers[stateKind];
        CSTATE_Base *state = m->CreateState(0);
        if (state == nullptr) return nullptr;
        if (stateKind != SND_KIND_TRAFFIC) static_cast<ZJXCar *>(state)->AttachDriver(TheCar->Info);
        state->Setup(mask);
        ConnectMix(state);
        if (stateKind == SND_KIND_TRAFFIC) static_cast<ZJXTrafficCar *>(state)->AttachEmitter(TheCar);
        else state->AttachCar(TheCar);
        state->Start();
        return state;
    }

    void ConnectMix(CSTATE_Base *state)
    {
        for (SndBase *o = state->Objects; o != nullptr; o = o->Next)
            for (int i = 0; i < 16; i++)
                static_cast<SFXObj *>(o)->MixOutputs[i] = &MixWords[i];
    }

    // One frame of the state: controllers and objects, then their parameters.
    static void Frame(CSTATE_Base *state, float dt)
    {
        state->Update(dt);
        state->PostUpdate();
    }

    template <class T> static T *Object(CSTATE_Base *state, int classIndex)
    {
        return static_cast<T *>(state->FindObject(classIndex));
    }
    template <class T> static T *Controller(CSTATE_Base *state, int classIndex)
    {
        return static_cast<T *>(state->FindController(classIndex));
    }

    uint32_t MixWords[16] = {};
    Car *TheCar = nullptr;
    int NextId = 0;
};

} // namespace carfxtest
