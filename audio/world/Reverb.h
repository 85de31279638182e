#pragma once
// Tunnels and reverb. The player's car carries a tunnel controller that finds
// the place the car is in (a tunnel, an overpass, a garage, or the map's
// environment from its attribute records), cross-fades four global reverb
// levels from the old preset to the new one, and raises short entry and exit
// events just before the car drives into or out of a tunnel. The reverb object
// loads the twelve effect presets and hands the selected one to the sound
// library's effect bus. Only the first local player's car drives the reverb;
// on a shared screen the leading player's does.

#include "audio/states/SndBase.h"
#include "audio/states/SndRamp.h"

#include <cstdint>

struct SndEffect;

enum
{
    REVERB_PRESETS = 12,
    REVERB_PRESET_TUNNEL = 5,
    REVERB_PRESET_OVERPASS = 6,
    REVERB_PRESET_GARAGE = 3,
    REVERB_PRESET_RACE = 8,
    REVERB_PRESET_OPEN = 9,
    REVERB_ZONE_NONE = 2,
    REVERB_ZONE_TUNNEL = 5,
    REVERB_ZONE_OVERPASS = 6,
    REVERB_ZONE_OVERPASS_SMALL = 7,
    REVERB_ZONE_GARAGE = 20,
};

struct ReverbPreset
{
    const char *File;
    int32_t Levels[4];   // hundredths of a decibel, 0 full level
    int32_t FadeOutMs;
    int32_t FadeInMs;
};
extern const ReverbPreset kReverbPresets[REVERB_PRESETS];

// The reverb of the program: presets, levels and the loaded preset blocks.
struct SndReverbState
{
    int32_t CurrentPreset = REVERB_PRESET_TUNNEL;
    int32_t TargetPreset = REVERB_PRESET_TUNNEL;
    float Extra = 0.0f;
    float Current[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    float Target[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    int32_t Output[4] = {0, 127, 0, 127};
    uint8_t *Buffers[REVERB_PRESETS] = {};
    int32_t Sizes[REVERB_PRESETS] = {};
    int32_t ReadsPending = 0;
    uint8_t Loaded = 0;
    uint8_t ApplyPending = 0;
    SndEffect *Effects[2] = {};
    uint8_t Toggle = 0;
};
extern SndReverbState gSndReverb;
// Back to the start values (the buffers are not freed: the reverb object owns them).
void ResetSndReverbLevels();

// What the tunnel controller reads of the track. The defaults read the path
// zones and the "Reverb" attribute records; tests hand their own.
struct SndTunnelWorld
{
    // The first zone of a type containing (x, y) whose height value (0 = no
    // limit) is not below height; null when none.
    const void *(*ZoneAt)(int type, float x, float y, float height);
    // The environment preset and extra level at (x, y); false without records.
    bool (*EnvironmentAt)(float x, float y, int *preset, float *extra);
};
void SetSndTunnelWorld(const SndTunnelWorld *world);

// The level 0..1 of hundredths of a decibel (clamped to -10000..0).
float ReverbLevel(float hundredthsDb);

struct SFXCTL_Tunnel : SFXCTL
{
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override { return i == 0 ? 10 : -1; }
    void Init() override;
    void Update(float dt) override;

    void StartTransition(int preset, float extra);
    void SetExtraLevel(float extra);
    void Probe(float dt);
    void Levels(float dt);
    // The car's zone kind among tunnel, overpass, small overpass and garage (or none).
    int ZoneKindAt(float x, float y, float height, bool withGarage, const void **zone) const;

    uint8_t TimerFlag = 0;
    float Step = 0.0f;
    uint8_t InTunnel = 0;
    uint8_t WasInTunnel = 0;
    int32_t ProbeResult = REVERB_ZONE_NONE;
    int32_t ZoneKind = REVERB_ZONE_NONE;
    int32_t EntryEvent = 0;
    float EventPoint[3] = {};
    float EventStrength = 0.0f;
    float EntryHold = 0.0f;
    const void *LastEntryZone = nullptr;
    int32_t ExitEvent = 0;
    float ExitStrength = 0.0f;
    float ExitHold = 0.0f;
    int32_t PreviousEnvironment = REVERB_PRESET_RACE;
    int32_t Environment = REVERB_PRESET_RACE;
    float EnvironmentExtra = 0.0f;
    SndRamp Fade = {};
    uint8_t FadeDone = 1;
    uint8_t Pending = 0;
    uint8_t Running = 0;
    uint8_t Switched = 0;
    uint8_t Enabled = 0;
};

struct SFXObj_Reverb : SFXObj
{
    ~SFXObj_Reverb() override;
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override { return i == 0 ? 7 : -1; }
    void SetOwner(CSTATE_Base *state) override;
    void Init() override;
    void Reset() override;
    void UpdateParams() override;

    SFXCTL_Tunnel *Tunnel() const { return static_cast<SFXCTL_Tunnel *>(Attached[7]); }
    // Hands a preset's block to the effect: false (and nothing handed) when
    // the preset has no block.
    bool ApplyPreset(int preset);
};

// Starts the queued reads of the twelve presets (blocks the audio pool cannot
// give are left out) and frees them again.
void LoadReverbPresets();
void FreeReverbPresets();
