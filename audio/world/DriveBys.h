#pragma once
// Drive-by and woosh sounds. Passing close to a roadside object (lamppost,
// pillar, traffic light, freeway sign, tree) or an opponent shooting past
// hands a drive-by record to the six drive-by states; each plays a woosh
// picked by the speed at the drive-by's place (following the opponent of a
// near miss). The player's car also whooshes just before it drives into or
// out of a tunnel or under an overpass, on its tunnel controller's events.

#include "audio/cars/CarSoundStates.h"
#include "audio/stitch/StitchedSound.h"

#include <cstdint>

struct SFXCTL_Tunnel;
struct TriggerSphere;

enum
{
    DRIVE_BY_KIND_TREE = 1,
    DRIVE_BY_KIND_POST = 5,
    DRIVE_BY_STATES = 6,
};

// The first free drive-by state for a record, or null: none while a sounding
// drive-by lies within 0.5 of the record (the same one), or while a roadside
// record's source drives slower than 30 mph.
CSTATE_World *SndDriveByFindFreeState(SndStateManager *manager, const SndDriveByRecord &record);
// Hands the record to the state (its woosh copies it).
void SndDriveByAttach(CSTATE_World *state, const SndDriveByRecord &record);

// The drive-bys caused by a car state that goes keep sounding where they are
// and no longer read it.
void SndDriveByForgetSource(const void *source);

// The drive-by object event of a local player's car state inside a world
// trigger: the object's name hash and position (null: none). Only while racing.
void SndDriveByObjectEvent(ZJXTunerCar *state, uint32_t nameHash, const float *position, float distance);
// The race's audio-zone call: a trigger the player's car drives through.
void SndDriveByTrigger(void *sound, const TriggerSphere *trigger);

// The woosh of a drive-by state.
struct SFXObj_Woosh : SFXObj
{
    ~SFXObj_Woosh() override;
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override { return i == 0 ? 0 : -1; }
    void Init() override;
    void OnEmitterAttached() override;
    void OnEmitterDetached() override;
    void Update(float dt) override;
    void UpdateParams() override;
    void ReleaseVoice();
    // The mix channel of the record's kind.
    int Channel() const;

    SndDriveByRecord Record = {DRIVE_BY_KIND_POST, nullptr, 0.0f, 0, {}};
    const StitchEntry *Entry = nullptr;
    StitchedSound *Sound = nullptr;
    StitchParams Params = {0, 32767, 4096, 0, 0};
    uint8_t Playing = 0;
    int32_t Level = 0;
};

// The tunnel and overpass whooshes of the player's car.
struct CARSFX_DriveBy : CARSFX_Base
{
    ~CARSFX_DriveBy() override;
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override { return i == 0 ? 7 : -1; }
    void Attach(SndBase *controller) override;
    void Update(float dt) override;
    void UpdateParams() override;
    void Reset() override;

    SFXCTL_Tunnel *Tunnel() const;
    // Starts sample on voice i (0, 1 entries; 2, 3 exits).
    void StartVoice(int i, int sample);

    StitchedSound *Voices[4] = {};
    StitchParams Params[4] = {};
    int32_t LastStarted = -1;
};

// The whoosh-list sample of a drive-by woosh: the speed's level and the
// family's rotating variant.
int SndDriveByWooshSample(int kind, float speed);
