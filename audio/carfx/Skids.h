#pragma once
// Tyre sounds of a car. The wheel controller gathers per side of the car
// (side A: wheels 0 and 3, side B: wheels 1 and 2) the ground contact, the
// surface, the slip and the wheel values, and places two sound positions
// beside the car; the skid controller turns slip and spin into three levels
// per side (0..1024); the skid object plays one or two "FX_SKID" instances
// from them.

#include "audio/carfx/CarFx.h"
#include "audio/states/SndRamp.h"

#include <cstdint>

struct SFXCTL_3DObjPos;

enum
{
    SKID_SIDE_A = 0,
    SKID_SIDE_B = 1,
    SKID_SIDES = 2,
    SKID_RECORD_ORDINARY = 0,
    SKID_RECORD_DRIFT = 1,
    SKID_RECORD_ORDINARY_FAMILY2 = 2,
    SKID_RECORD_DRIFT_FAMILY2 = 3,
    SKID_MAX_INSTANCES = 4,
    // Output values of the skid controller.
    SKID_OUT_LATERAL = 1,
    SKID_OUT_SPIN = 2,
    SKID_OUT_SLIDE = 3,
    SKID_OUT_LOUDEST = 4,
    // Words of an "FX_SKID" block.
    SKID_WORD_VOLUME = 0,      // three volumes
    SKID_WORD_LEVEL = 3,       // three levels
    SKID_WORD_PAN = 6,
    SKID_WORD_DRIFT = 7,
    SKID_WORD_PITCH = 8,       // three pitches
    SKID_WORD_SLIP_ANGLE = 11,
    SKID_WORD_SPEED = 12,
    SKID_WORD_COUNTER_STEER = 14,
    SKID_WORD_SIDEWAYS = 15,
    SKID_WORD_SURFACE = 16,
    SKID_WORDS = 17,
};

// How slip and spin become skid levels (one record per race kind and engine family).
struct SkidParameters
{
    float LateralScale;
    float LateralMaximum;
    float LateralMinimum;
    float SidewaysScale;
    float SidewaysMaximum;
    float SidewaysMinimum;
    int32_t SlideRise;
    int32_t SlideFall;
    float SlideMix;
    float Unused;
    float SpinThreshold;
    float SpinTime;
    int32_t SpinRise;
    int32_t SpinFall;
    float SpinMix;
    float OffSideFactor;
    float AngleStart;
    float AngleFull;
};
static_assert(sizeof(SkidParameters) == 72, "skid parameter layout");
extern const SkidParameters kSkidParameters[4];

// The engines whose skids use the second pair of records.
bool SkidEngineOfFamily2(int engineId);
// The gain of a skid on a surface: 11579 on surfaces 14, 15 and 22, else 32767.
int SkidSurfaceGain(int surface);

struct SFXCTL_Wheel : SFXCTL
{
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override;
    void Update(float dt) override;
    void Init() override;

    SFXCTL_3DObjPos *RightPosition() const;
    SFXCTL_3DObjPos *LeftPosition() const;

    float SlipX[SKID_SIDES] = {};
    float SlipY[SKID_SIDES] = {};
    float WheelValue[4] = {};
    int32_t Surface[SKID_SIDES] = {};
    int32_t PreviousSurface[SKID_SIDES] = {};
    float P1[3] = {};
    float P2[3] = {};
    uint8_t OnGround[SKID_SIDES] = {1, 1};
};

struct SFXCTL_Skid : SFXCTL
{
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override;
    void SetOwner(CSTATE_Base *state) override;
    void Init() override;
    void Update(float dt) override;

    SFXCTL_Wheel *Wheel() const;
    // The six levels of a side (lateral, spin, slide) after one update.
    void UpdateSide(int side, float dt, float l, float k, float m, bool onSignSide, bool driving);

    const SkidParameters *Record = &kSkidParameters[SKID_RECORD_ORDINARY];
    uint8_t LowTier = 0;
    uint8_t Drift = 0;
    SndRamp AngleMap;
    float Lateral[SKID_SIDES] = {};
    CarFxAverage5 LateralAverage[SKID_SIDES];
    float Sideways[SKID_SIDES] = {};
    CarFxAverage5 SidewaysAverage[SKID_SIDES];
    float SpinTimer[SKID_SIDES] = {};
    float SpinAmount[SKID_SIDES] = {};
    float SpinLevel[SKID_SIDES] = {};
    float SlideLevel[SKID_SIDES] = {};
    // Per side: lateral, spin and slide outputs, 0..1024.
    float Out[SKID_SIDES][3] = {};
};

struct CARSFX_Skids : CARSFX_Base
{
    ~CARSFX_Skids() override;
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override;
    void SetOwner(CSTATE_Base *state) override;
    void AddBanks() override;
    void Init() override;
    void Reset() override;
    void Update(float dt) override;
    void UpdateParams() override;

    SFXCTL_Wheel *Wheel() const;
    SFXCTL_Skid *Skid() const;
    // The side whose surface and contact an instance follows.
    int SideOf(int instance) const;

    uint8_t Enabled = 1;
    int32_t Instances = 0;
    uint8_t Drift = 0;
    // The bank chosen: 0 ordinary, 1 ordinary for engine family 2, 2 drift,
    // 3 drift for engine family 2.
    int32_t BankChoice = 0;
    int32_t Gains[SKID_MAX_INSTANCES][3] = {};
    int32_t Levels[SKID_MAX_INSTANCES][3] = {};
    int32_t Surfaces[SKID_MAX_INSTANCES] = {};
    CarFxSound *Sounds[SKID_MAX_INSTANCES] = {};
};
