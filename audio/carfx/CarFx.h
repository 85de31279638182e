#pragma once
// What the car's own sounds share: the car of a sound state and the values
// they read of it, the registry instances of the car effect classes (up to
// seventeen parameter words), and the creation of the car effect classes for
// the sound class registry.

#include "audio/states/SndBase.h"

#include <cstdint>

class Car;
struct CsisInstance;
struct SndClassRecord;

enum
{
    CARFX_MAX_WORDS = 17,
};

// Miles per hour in a metre per second.
const float CARFX_MPH = 2.237f;

// The car of a car state (the emitter; null without a state or car).
Car *CarFxCarOf(const CSTATE_Base *state);
// The driver kind of a car state's driver (0 without one).
int CarFxDriverKind(const CSTATE_Base *state);
// The car's speed in miles per hour.
float CarFxSpeedMph(const Car *car);
// The car stands still.
bool CarFxStandsStill(const Car *car);
// 1 on the surfaces whose sounds take the surface flag (8 and 9), else 0.
int CarFxSurfaceFlag(int surface);
// The unity pitch 4096, or 0 while the game is paused or slowed.
int CarFxUnityPitch();
// The audio is enabled.
bool CarFxAudioEnabled();

// A registry instance of a car effect class: the instance and its words.
struct CarFxSound
{
    CsisInstance *Instance;
    int32_t Words[CARFX_MAX_WORDS];

    // Creates an instance of a named class (CsisNames.h) with count words
    // under an allocation tag; a stale class handle is looked up again once.
    // Null when the registry's allocator gives no record.
    static CarFxSound *Create(int nameId, const char *tag, const int32_t *words, int count);
    // Releases the instance and frees the record; the pointer becomes null.
    static void Release(CarFxSound *&sound);
    void Post();
    // The instance's reference count (0 without an instance): 1 or less once
    // the module side has finished with it.
    int32_t RefCount() const;
};

// The class record of a name (kept by the caller).
const SndClassRecord *CarFxRecord(const char *name);
// Entry i of a controller list ended by -1; -1 past its end.
int CarFxRequired(const int8_t *list, int i);

// The clamped value of a word.
int32_t CarFxClamp(int32_t value, int32_t low, int32_t high);
int32_t CarFxClampFloat(float value, int32_t low, int32_t high);

// A five-sample running mean.
struct CarFxAverage5
{
    void Fill(float value);
    float Record(float value);

    float Samples[5] = {};
    int32_t Next = 0;
};

// Makes the object or controller of a car effect class; false when the class
// is not one of them (made is then untouched). A class of theirs that the
// audio pool refuses gives true with a null object.
bool CreateCarEffectClass(const SndClassRecord *record, SndBase **made);

// The classes of the car effects' code module ("carfx"), by tick index.
enum CarFxCodeClass
{
    CARFX_CLASS_SKID = 0,        // "FX_SKID": a loop as loud as its loudest level
    CARFX_CLASS_LOOP = 1,        // "FX_ROADNOISE": sample, volume, pitch
    CARFX_CLASS_SHOT = 2,        // "FX_ROADNOISE_TRANS": a one-shot of patch 8 + kind, volume, pitch
    CARFX_CLASS_WIND = 3,        // "FX_WIND": the louder of two volumes
    CARFX_CLASS_TURBO = 4,       // "FX_TURBO_01": the spool loops, a blow-off plays once
    CARFX_CLASS_NITROUS = 5,     // "FX_NITROUS": loops until its stop word
    CARFX_CLASS_PURGE = 6,       // "FX_PURGE": patch 3 loops until its stop word
    CARFX_CLASS_HYDRAULIC = 7,   // "FX_Hydraulic": a one-shot of its kind
    CARFX_CLASS_BOUNCE = 8,      // "FX_Hydr_Bounce": a one-shot
    CARFX_CLASS_TRAFFIC = 9,     // "FX_TRAFFIC": a loop of its variant, pitched by Doppler
    CARFX_CLASS_WEATHER_WIND = 10, // "FX_WIND_Weather" (in the wind bank): volume, -, pitch
    CARFX_CLASSES = 11,
};
extern const char kAudioCodeCarFx[];

// Registers the native code module of the car effect classes (once).
void RegisterCarEffectCode();
