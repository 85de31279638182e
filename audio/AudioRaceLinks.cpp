#include "audio/AudioRaceLinks.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/states/SoundStates.h"
#include "race/RaceLinks.h"
#include "race/world/Car.h"

static AudioManager *Manager()
{
    return AudioEnabledSetting != 0 ? TheAudioManager : nullptr;
}

void InstallAudioRaceLinks()
{
    RaceAudioLinks &l = gRaceAudioLinks;
    l.Pause = [](int reason) {
        if (AudioManager *m = Manager()) m->Pause(reason, false);
    };
    l.Resume = [](int reason) {
        if (AudioManager *m = Manager()) m->Resume(reason);
    };
    l.PrepareRace = [] {
        if (AudioManager *m = Manager()) m->StartRace();
    };
    l.CarsInPlace = [] {
        if (AudioManager *m = Manager()) m->StartStates();
    };
    l.CreateCarSound = [](Car *car) -> void * {
        AudioManager *m = Manager();
        return m != nullptr ? m->AddCar(car) : nullptr;
    };
    l.RemoveCarSound = [](void *sound) {
        AudioManager *m = Manager();
        CSTATE_Base *state = (CSTATE_Base *)sound;
        if (m != nullptr && state != nullptr) m->RemoveCar((Car *)state->Emitter);
    };
}
