#pragma once
// Road and wind noise. The road noise plays per side of the car a loop chosen
// by the side's surface, two base loops, and a short transition when a side
// rolls onto or off certain surfaces. The wind noise plays the wind from two
// positions around the car whose angle and distance follow the speed.

#include "audio/carfx/CarFx.h"

#include <cstdint>

struct SlotStreamPlayer;
struct SFXCTL_Wheel;

enum
{
    ROAD_SIDES = 2,
    ROAD_NO_KIND = -1,
    ROAD_LOOP_KINDS = 8,
    // Words of "FX_ROADNOISE" and "FX_ROADNOISE_TRANS".
    ROAD_WORD_KIND = 0,
    ROAD_WORD_VOLUME = 1,
    ROAD_WORD_PITCH = 2,
    ROAD_WORD_PAN = 3,
    ROAD_WORD_TRANSITION = 4,
    ROAD_WORD_SURFACE = 5,
    ROAD_WORDS = 7,
    // Words of "FX_WIND".
    WIND_WORD_VOLUME_A = 1,
    WIND_WORD_PITCH = 2,
    WIND_WORD_PAN_A = 3,
    WIND_WORD_VOLUME_B = 4,
    WIND_WORD_PAN_B = 5,
    WIND_WORD_VALUE = 6,
    WIND_WORDS = 7,
    // The first event-stream slot of the transition streams (four in turn).
    ROAD_TRANSITION_SLOT = 78,
};

// The loop kind of a surface (ROAD_NO_KIND for a surface without one).
int RoadLoopKind(int surface);
// The transition kind of a surface entered (ROAD_NO_KIND for none).
int RoadTransitionKind(int surface);
// The transition a side plays when its surface changes from previous to
// surface: kind 1 off surfaces 11 and 16, else the entered surface's kind.
int RoadTransitionOnChange(int previous, int surface);
extern const int32_t kRoadLoopVolume[ROAD_LOOP_KINDS];
// The level of the road noise at a speed in mph (0..32500).
float RoadLevelAt(float mph);

struct CARSFX_RoadNoise : CARSFX_Base
{
    ~CARSFX_RoadNoise() override;
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override;
    void AddBanks() override;
    void Init() override;
    void Reset() override;
    void Update(float dt) override;
    void UpdateParams() override;
    // 0 while the race coordinator is in state 7; else unchanged.
    int MuteOutput(int *value) const;

    SFXCTL_Wheel *Wheel() const;
    // Plays a transition of a kind on a side.
    void PlayTransition(int kind, int side);

    uint8_t Enabled = 0;
    int32_t DriverKind = 0;
    CarFxSound *Base[2] = {};
    CarFxSound *Loop[ROAD_SIDES] = {};
    CarFxSound *Transition[ROAD_SIDES] = {};
    SlotStreamPlayer *Streams[ROAD_SIDES] = {};
    int32_t StreamCounter[ROAD_SIDES] = {};
    int32_t Surface[ROAD_SIDES] = {};
    int32_t PreviousSurface[ROAD_SIDES] = {};
    uint8_t Changed[ROAD_SIDES] = {};
    int32_t LoopKind[ROAD_SIDES] = {ROAD_NO_KIND, ROAD_NO_KIND};
    int32_t TransitionLevel[ROAD_SIDES] = {};
    int32_t Level[ROAD_SIDES] = {};
    int32_t Pitch[ROAD_SIDES] = {};
};

struct CARSFX_WindNoise : CARSFX_Base
{
    ~CARSFX_WindNoise() override;
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override;
    void SetOwner(CSTATE_Base *state) override;
    void AddBanks() override;
    void Init() override;
    void Reset() override;
    void Update(float dt) override;
    void UpdateParams() override;

    uint8_t Active = 0;
    float FrameTime = 0.0f;
    float PositionA[3] = {};
    float PositionB[3] = {};
    int32_t SpeedLevel = 0;
    int32_t WindValue = 0;
    float Distance = 0.0f;
    // The angles of the two positions from the heading (65536 a turn).
    int32_t AngleA = 0;
    int32_t AngleB = 0;
    CarFxSound *Sound = nullptr;
};

// The level of all wind (32767).
extern int32_t gWindLevel;
