/*
 * Supplies the readings, clamps and averages that the car sounds share, and the CarFxSound record
 * through which they drive a registry instance. A record goes from Create, through changes to
 * Words that each need a Post to reach the instance, to Release, which also clears the owner's
 * pointer. RefCount lets an owner poll for the end of playback in between.
 */
#include "audio/carfx/CarFx.h"

#include "audio/AudioMemory.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/cars/PositionalControllers.h"
#include "audio/frontend/CsisNames.h"
#include "audio/frontend/SoundEventInstance.h"
#include "audio/states/SndClassRegistry.h"
#include "cars/ride/DriverInfo.h"
#include "race/world/Car.h"

#include <cstring>

Car *CarFxCarOf(const CSTATE_Base *state)
{
    return state != nullptr ? (Car *)state->Emitter : nullptr;
}

int CarFxDriverKind(const CSTATE_Base *state)
{
    // The cast below is made for kinds 1 and 2 alone; a state of another kind gives 0.
    if (state == nullptr || (state->Kind != 1 && state->Kind != 2)) return 0;
    const DriverInfo *driver = static_cast<const ZJXCar *>(state)->GetDriver();
    return driver != nullptr ? driver->GetKind() : 0;
}

float CarFxSpeedMph(const Car *car)
{
    return car != nullptr ? car->Body.speed * CARFX_MPH : 0.0f;
}

// A car slower than this stands.
static const float kStandingSpeed = 0.1f;

bool CarFxStandsStill(const Car *car)
{
    return car != nullptr && car->Body.speed < kStandingSpeed;
}

int CarFxSurfaceFlag(int surface)
{
    return surface == 8 || surface == 9 ? 1 : 0;
}

int CarFxUnityPitch()
{
    return SndGatePitch(4096);
}

bool CarFxAudioEnabled()
{
    return AudioEnabledSetting != 0;
}

const SndClassRecord *CarFxRecord(const char *name)
{
    return SndFindClassByName(name);
}

int CarFxRequired(const int8_t *list, int i)
{
    // Walking from the start stops at the terminator: for the list 3, 8, 5, -1 an index of 6
    // returns -1 at k = 3 without reading past the array.
    for (int k = 0; k <= i; k++)
        if (list[k] < 0) return -1;
    return list[i];
}

int32_t CarFxClamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

int32_t CarFxClampFloat(float value, int32_t low, int32_t high)
{
    // The negated test also sends a NaN to low, so it never reaches the integer conversion, whose
    // result would be undefined.
    if (!(value > (float)low)) return low;
    if (value > (float)high) return high;
    return (int32_t)value;
}

void CarFxAverage5::Fill(float value)
{
    for (float &s : Samples)
        s = value;
    Next = 0;
}

float CarFxAverage5::Record(float value)
{
    Samples[Next] = value;
    Next = (Next + 1) % 5;
    // The sum always covers all five slots: after Fill(0) a single Record(10) returns 2.
    return (Samples[0] + Samples[1] + Samples[2] + Samples[3] + Samples[4]) * 0.2f;
}

CarFxSound *CarFxSound::Create(int nameId, const char *tag, const int32_t *words, int count)
{
    CsisNamedHandle *name = GetCsisName(nameId);
    if (name == nullptr || count < 0 || count > CARFX_MAX_WORDS) return nullptr;
    SetCsisAllocationTag(tag);
    CarFxSound *sound = (CarFxSound *)CsisAllocObject((int)sizeof(CarFxSound));
    if (sound == nullptr) return nullptr;
    std::memset(sound, 0, sizeof(*sound));
    if (count > 0) std::memcpy(sound->Words, words, sizeof(int32_t) * (size_t)count);
    // The record is returned even when no instance comes back; Post then does nothing and RefCount
    // gives 0, which owners testing for 1 or less take as finished.
    sound->Instance = CsisCreateNamed(name, sound->Words);
    return sound;
}

void CarFxSound::Release(CarFxSound *&sound)
{
    if (sound == nullptr) return;
    if (sound->Instance != nullptr) CsisReleaseLocked(sound->Instance);
    CsisFreeObject(sound);
    sound = nullptr;
}

void CarFxSound::Post()
{
    if (Instance != nullptr) CsisPostLocked(Instance, Words);
}

int32_t CarFxSound::RefCount() const
{
    if (Instance == nullptr) return 0;
    int32_t count = 0;
    CsisLock();
    CsisGetRefCount(Instance, &count);
    CsisUnlock();
    return count;
}
