#pragma once
// The sounds of traffic cars (engine, pass-by woosh, horn, car stereo,
// landing thumps), the opponents' car stereo and the player's bottom-out
// thumps. Each is placed by a positional controller and takes its volume and
// pan from its mix channels.

#include "audio/carfx/CarFx.h"
#include "audio/states/SndRamp.h"

#include <cstdint>

struct SFXCTL_3DObjPos;
struct StitchedSound;

enum
{
    // Words of "FX_TRAFFIC".
    TRAFFIC_WORD_VARIANT = 0,
    TRAFFIC_WORD_VOLUME = 1,
    TRAFFIC_WORD_PITCH = 2,
    TRAFFIC_WORD_PAN = 3,
    TRAFFIC_WORD_LOAD = 4,
    TRAFFIC_WORDS = 5,
    // Words of "ENV_STATIC".
    STATIC_WORD_SAMPLE = 0,
    STATIC_WORD_VOLUME = 1,
    STATIC_WORD_PITCH = 2,
    STATIC_WORD_PAN = 3,
    STATIC_WORDS = 4,
    // Stitched-sound lists.
    STITCH_LIST_COLLISION = 0,
    STITCH_LIST_WOOSH = 1,
    BOTTOM_OUT_PAIRS = 4,
};

// The shared counters, kept across races.
struct TrafficSoundCounters
{
    int32_t EngineVariant;
    int32_t OpponentStereo;
    int32_t Woosh;
    int32_t Landing;
    int32_t Thump;
    int32_t SecondLayer;
    float LastHonk;  // the last honk of any traffic car, in state seconds
};
extern TrafficSoundCounters gTrafficSoundCounters;

// The woosh sample for a relative speed and a variant (0..5).
int TrafficWooshSample(float relativeSpeed, int variant);
// The horn may sound for a traffic car at position, moving with velocity,
// towards a player's car at listener with heading; wide when the race is a
// drag or online-special race.
bool TrafficHornGeometry(const float position[3], const float velocity[3], const float listener[3],
                         const float heading[3], bool wide);

struct CARSFX_TrafficEngine : CARSFX_Base
{
    ~CARSFX_TrafficEngine() override;
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override;
    void OnEmitterAttached() override;
    void OnEmitterDetached() override;
    void UpdateParams() override;

    SFXCTL_3DObjPos *Position() const;

    CarFxSound *Voice = nullptr;
    int32_t LastRefCount = 0;
    int32_t Variant = 0;
};

struct CARSFX_TrafficHorn : CARSFX_Base
{
    ~CARSFX_TrafficHorn() override;
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override;
    void Update(float dt) override;
    void UpdateParams() override;
    void OnEmitterDetached() override;

    SFXCTL_3DObjPos *Position() const;
    void Honk();

    CarFxSound *Voice = nullptr;
    int32_t Sample = 0;
    float LastHonk = 0.0f;
    float Duration = 0.0f;
    float LastFailedTry = 0.0f;
    uint8_t Running = 0;
    uint8_t Held = 0;
    uint8_t HornEnabled = 1;
    uint8_t Fading = 0;
    SndRamp Fade;
};

struct CARSFX_TrafficWoosh : CARSFX_Base
{
    ~CARSFX_TrafficWoosh() override;
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override;
    void Update(float dt) override;
    void UpdateParams() override;
    void OnEmitterDetached() override;

    StitchedSound *Voice = nullptr;
    float LastWoosh = -1000.0f;
    float RelativeSpeed = 0.0f;
    // The sample of the last woosh started (or tried), -1 none.
    int32_t LastSample = -1;
};

struct CARSFX_Stereo : CARSFX_Base
{
    ~CARSFX_Stereo() override;
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override;
    void Init() override;
    void Update(float dt) override;
    void UpdateParams() override;
    void OnEmitterDetached() override;

    uint8_t Enabled = 0;
    int32_t Station = 8;
    CarFxSound *Voice = nullptr;
};

struct CARSFX_TrafficStereo : CARSFX_Stereo
{
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override;
    void OnEmitterAttached() override;
};

struct CARSFX_BottomOut : CARSFX_Base
{
    ~CARSFX_BottomOut() override;
    const SndClassRecord *GetClassRecord() const override;
    void Update(float dt) override;
    void UpdateParams() override;
    void OnEmitterDetached() override;

    void Landing(int strength, bool big);
    void Thump(int strength);
    // The strength of a landing of the car now (0..127).
    int LandingStrength() const;

    StitchedSound *LandingVoice = nullptr;
    StitchedSound *ThumpVoice = nullptr;
    StitchedSound *SecondLayer = nullptr;
    uint8_t PairDown[BOTTOM_OUT_PAIRS] = {1, 1, 1, 1};
    float OffGround[BOTTOM_OUT_PAIRS] = {};
    uint8_t WasInAir = 0;
    uint8_t LandingEvent = 0;
    uint8_t ThumpEvent = 0;
    // The samples last asked for (-1 none).
    int32_t LastLandingSample = -1;
    int32_t LastThumpSample = -1;
};

struct CARSFX_TrafficBottomOut : CARSFX_BottomOut
{
    const SndClassRecord *GetClassRecord() const override;
};
