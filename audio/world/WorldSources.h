#pragma once
// World sound sources: planes and trains moved by the world's animations,
// fountains at fixed places in some events, and the weather (rain with
// thunder, and wind that fades with speed). Planes, trains and fountains
// share small pools of states among the sources nearest the local players
// each frame; rain and wind are objects of the player's car.

#include "audio/cars/CarSoundStates.h"

#include <cstdint>

struct SoundEventInstance;

// A plane or train of the world animations.
struct SndAnimatedSource
{
    int32_t Scene;
    uint32_t ObjectHash;
    int32_t Status;   // trains: 0 not looked up yet, 1 found, 2 never found
};

struct SndFountainPoint
{
    float Position[4];
};

enum
{
    SND_PLANE_TABLE_A = 0,
    SND_PLANE_TABLE_B = 1,
    SND_PLANE_TABLE_C = 2,
    SND_PLANE_TABLE_D = 3,
    SND_TRAINS = 24,
    SND_FOUNTAINS_0 = 7,
    SND_FOUNTAINS_1 = 31,
};
const float SND_PLANE_RADIUS = 2000.0f;
const float SND_TRAIN_RADIUS = 400.0f;
const float SND_FOUNTAIN_RADIUS = 150.0f;

// The sources of the race: the plane table chosen at state creation, the
// trains, and both fountain tables.
struct SndWorldSources
{
    SndAnimatedSource *Planes;
    int32_t PlaneCount;
    int32_t PlaneTable;
    SndAnimatedSource Trains[SND_TRAINS];
    const SndFountainPoint *Fountains[2];
    int32_t FountainCounts[2];
};
extern SndWorldSources gSndWorldSources;
// The plane tables (the demo's object names are "PLANE_<scene>", the trains' "TRAIN_<scene>").
SndAnimatedSource *SndPlaneTable(int table, int *count);
extern const SndFountainPoint kSndFountains0[SND_FOUNTAINS_0];
extern const SndFountainPoint kSndFountains1[SND_FOUNTAINS_1];

// Kind 7 after its states are made: the plane table of the race.
void SndChoosePlaneTable();
// Trains looked up afresh (every status back to 0).
void SndResetTrains();
// Kinds 4, 7 and 8 before their states update: the states go to the sources
// nearest the local players within the kind's radius.
void SndShareWorldStates(SndStateManager *manager);
// The manager hooks of the world kinds (nothing for other kinds).
void SndWorldManagerCreated(SndStateManager *manager);
void SndWorldManagerBeforeUpdate(SndStateManager *manager);

// The common part of the plane, train and fountain objects.
struct SFXObj_WorldSource : SFXObj
{
    ~SFXObj_WorldSource() override;
    int GetRequiredController(int i) const override { return i == 0 ? 0 : -1; }
    void OnEmitterDetached() override;
    void Update(float dt) override;
    void ReleaseVoices();
    // Reads the source's position; false when it is not found.
    bool ReadPosition();
    SoundEventInstance *MakeVoice(int nameId, int sample);
    void Point();

    float Previous[3] = {};
    float Position[3] = {};
    float Movement = 0.0f;
    SoundEventInstance *Voices[2] = {};
};

struct SFXObj_Plane : SFXObj_WorldSource
{
    const SndClassRecord *GetClassRecord() const override;
    void OnEmitterAttached() override;
    void UpdateParams() override;
    void MakeVoice();
};

struct SFXObj_Train : SFXObj_WorldSource
{
    const SndClassRecord *GetClassRecord() const override;
    void OnEmitterAttached() override;
    void UpdateParams() override;
};

struct SFXObj_Fountain : SFXObj_WorldSource
{
    const SndClassRecord *GetClassRecord() const override;
    void OnEmitterAttached() override;
    void Update(float) override {}
    void UpdateParams() override;
};

struct CARSFX_Rain : CARSFX_Base
{
    ~CARSFX_Rain() override;
    const SndClassRecord *GetClassRecord() const override;
    void AddBanks() override;
    void Update(float dt) override;
    void UpdateParams() override;
    void ReleaseVoice();
    // Plays the thunder stream when it may; true when it was asked for.
    bool PlayThunder();

    float Intensity = 0.0f;
    float PreviousIntensity = 0.0f;
    float ThunderTimer = 0.0f;
    float NextThunder = 0.0f;
    uint8_t Cooldown = 0;
    int32_t ThunderCounter = 0;
    uint8_t Stopping = 0;
    float StopTimer = 0.0f;
    SoundEventInstance *Voice = nullptr;
};

struct CARSFX_WindWeather : CARSFX_Base
{
    ~CARSFX_WindWeather() override;
    const SndClassRecord *GetClassRecord() const override;
    void AddBanks() override;
    void Update(float dt) override;
    void UpdateParams() override;

    float Factor = 1.0f;
    SoundEventInstance *Voice = nullptr;
};

