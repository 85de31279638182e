#include "audio/AudioRaceLinks.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/states/SoundStates.h"
#include "audio/world/DriveBys.h"
#include "race/RaceLinks.h"
#include "race/world/Car.h"

static AudioManager *Manager()
{
    return AudioEnabledSetting != 0 ? TheAudioManager : nullptr;
}

static SndStateManager *TrafficManager(AudioManager *m)
{
    return m->StateManagers[SND_KIND_TRAFFIC];
}

static bool IsTrafficEntry(AudioManager *m, const void *sound)
{
    const SndStateManager *t = TrafficManager(m);
    if (t == nullptr) return false;
    const uintptr_t p = (uintptr_t)sound;
    const uintptr_t first = (uintptr_t)&t->TrafficCars[0];
    return p >= first && p < (uintptr_t)(&t->TrafficCars[0] + 16);
}

static Car **TrafficEntryOf(AudioManager *m, Car *car)
{
    SndStateManager *t = TrafficManager(m);
    if (t == nullptr || car == nullptr) return nullptr;
    for (Car *&entry : t->TrafficCars)
        if (entry == car) return &entry;
    return nullptr;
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
    // A car's sound handle: its car state for a player or an opponent, its
    // entry in the traffic table for a traffic car (which has no state of its
    // own; the table entry lets the car be forgotten when it goes).
    l.CreateCarSound = [](Car *car) -> void * {
        AudioManager *m = Manager();
        if (m == nullptr) return nullptr;
        CSTATE_Base *state = m->AddCar(car);
        return state != nullptr ? (void *)state : (void *)TrafficEntryOf(m, car);
    };
    l.RemoveCarSound = [](void *sound) {
        AudioManager *m = Manager();
        if (m == nullptr || sound == nullptr) return;
        if (IsTrafficEntry(m, sound))
        {
            if (Car *car = *(Car **)sound) m->RemoveCar(car);
            return;
        }
        m->RemoveCar((Car *)((CSTATE_Base *)sound)->Emitter);
    };
    l.SendCarSoundEvent = [](void *sound, int event, int level) {
        AudioManager *m = Manager();
        if (m == nullptr || sound == nullptr || IsTrafficEntry(m, sound)) return;
        static_cast<ZJXCar *>((CSTATE_Base *)sound)->PostMessage(event, level, 0.0f);
    };
    // The world triggers a player's car drives through: roadside objects whoosh past.
    l.SetCarSoundZone = SndDriveByTrigger;
}
