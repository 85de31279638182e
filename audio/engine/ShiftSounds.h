#pragma once
// The sounds of a gear change and of spark chatter. CARSFX_Shift plays the
// gear sound ("FX_SHIFTING_01") and the clutch disengage and engage sounds
// ("CAR_SWTN") when the shifting controller raises its flags; CARSFX_SparkChatter
// keeps a "CAR_Sputter" instance that the engine module uses for spark chatter
// and hears the module's "CAR_SputOutput" objects.

#include "audio/engine/EngineObjects.h"
#include "audio/frontend/SoundEventInstance.h"
#include "audio/states/SndBase.h"

#include <cstdint>

struct ShiftProfile;
struct ShiftSoundRecord;
struct ZJXCar;
struct SFXCTL_Shifting;

enum
{
    SHIFT_SOUND_WORDS = 6,
    CLUTCH_SOUND_WORDS = 7,
    SPUTTER_WORDS = 11,
};

// The gear sound's level curve at a sound speed: entry i of the mixer's
// quarter-cosine table, i = 512 - 512 x (0.1 + 0.9 x clamp((speed - 1500) / 6500, 0, 1)).
int32_t ShiftSoundCurve(float soundSpeed);
// The clutch sounds' level curve: speed 4000..7000 onto 26000..32767.
int32_t ClutchSoundCurve(float soundSpeed);

struct CARSFX_Shift : CARSFX_Base
{
    ~CARSFX_Shift() override { Reset(); }
    const SndClassRecord *GetClassRecord() const override { return Record; }
    int GetRequiredController(int i) const override;
    void SetOwner(CSTATE_Base *state) override;
    void AddBanks() override;
    void Update(float dt) override;
    void UpdateParams() override;
    void Reset() override;
    SFXCTL_Shifting *Shifter() const { return (SFXCTL_Shifting *)Attached[3]; }

    const SndClassRecord *Record = nullptr;
    const ShiftProfile *Profile = nullptr;
    int32_t ProfileIndex = 0;
    const ShiftSoundRecord *Sounds = nullptr;
    SoundEventInstance *Gear = nullptr;
    SoundEventInstance *Disengage = nullptr;
    SoundEventInstance *Engage = nullptr;
};

struct CARSFX_SparkChatter : CARSFX_Base
{
    ~CARSFX_SparkChatter() override { Reset(); }
    const SndClassRecord *GetClassRecord() const override { return Record; }
    int GetRequiredController(int i) const override;
    void SetOwner(CSTATE_Base *state) override;
    void Init() override;
    void Update(float dt) override;
    void PostUpdate() override;
    void UpdateParams() override;
    void Reset() override;
    SFXCTL_Shifting *Shifter() const { return (SFXCTL_Shifting *)Attached[3]; }

    const SndClassRecord *Record = nullptr;
    int32_t EngineTier = 0;
    const ShiftSoundRecord *Sounds = nullptr;
    EngineCarInstance Sputter;
    CsisCallback Constructor = {};
    CsisCallback Message = {};
    uint8_t ConstructorAttached = 0;
    CsisInstance *Output = nullptr;
    uint8_t CreationPostDue = 0;
    int32_t LastSpark = 0;
};
