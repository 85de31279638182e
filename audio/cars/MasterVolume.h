#pragma once
// The master volume controller of the global state: once a frame it turns the
// profile's audio options (master and six category levels, floats 0..1) and
// the game's state into the levels and mode flags that the mixer applies to
// the sound categories. Its results are plain output values:
//   0..5   category attenuation levels (0..32767)
//   6      paused-or-scene flag
//   7      online-special flag
//   8..13  category levels (0..32767)
//   14     the engine category's level
//   15     movie flag

#include "audio/states/SndBase.h"

#include <cstdint>

enum
{
    MASTER_OUT_ATTENUATION = 0,
    MASTER_OUT_PAUSED_OR_SCENE = 6,
    MASTER_OUT_ONLINE_SPECIAL = 7,
    MASTER_OUT_LEVEL = 8,
    MASTER_OUT_ENGINE = 14,
    MASTER_OUT_MOVIE = 15,
    MASTER_OPTION_ELEMENTS = 7,
};

// What the master volume reads of the game each frame.
struct MasterVolumeInputs
{
    // Master (element 0) and category levels (1..6), or null for none.
    const float *Options;
    // The platform's volume scale: 10 is unity.
    float VolumeScale;
    bool AudioPaused;
    // The race coordinator's state, -1 without a coordinator.
    int32_t CoordinatorState;
    bool SceneInSlotOne;
    bool RestartRequested;
    bool DragRace;
    bool SpecialRace;
    bool HudObjectInactive;
    bool MoviePlaying;
    int32_t MovieKind;
    int32_t RaceGameMode;
    bool NetworkQuiet;
};

// What the master volume reads of the network, which lives above the audio's
// floor: the network layer installs the entry. Left null it answers as off
// line: every status word 0.
struct MasterVolumeNetLinks
{
    // The three network status words: the peer session's client state, its
    // host state and its connected host slots; all 0 when no session runs.
    void (*NetworkStatus)(int32_t words[3]);
};
extern MasterVolumeNetLinks gMasterVolumeNetLinks;

// True when the three network status words are all 0.
bool IsNetworkQuiet();

// The game's current answers (no options record when the manager holds none).
MasterVolumeInputs ReadMasterVolumeInputs();
// The sixteen output values of the inputs; also stores the global volume scale
// and engine level.
void ComputeMasterVolume(const MasterVolumeInputs &in, int32_t out[SND_OUTPUT_VALUES]);

// The volume scale and engine level of the last computation.
extern float gSndVolumeScale;
extern int32_t gSndEngineLevel;

struct SFXCTL_MasterVol : SFXCTL
{
    const SndClassRecord *GetClassRecord() const override { return Record; }
    void Update(float dt) override;

    const SndClassRecord *Record = nullptr;
};

SndBase *CreateMasterVolumeController(const SndClassRecord *record);
