#pragma once
// Sounds of a car's optional hardware: the turbo (boost built from engine
// load, the spool and the blow-off valve), the nitrous (the injection, the
// purge while the car stands, the driver's remark) and the hydraulics (a
// sound per wheel as it rises or falls, and the bounce).

#include "audio/carfx/CarFx.h"
#include "audio/states/SndRamp.h"

#include <cstdint>

enum
{
    // Words of "FX_TURBO_01".
    TURBO_WORD_KIND = 0,
    TURBO_WORD_VOLUME = 1,
    TURBO_WORD_BOOST = 2,
    TURBO_WORD_PAN = 3,
    TURBO_WORD_VALUE = 4,
    TURBO_WORD_ENGINE_SPEED = 5,
    TURBO_WORDS = 6,
    TURBO_RECORDS = 4,
    // Blow-off states.
    TURBO_IDLE = 0,
    TURBO_UNDER_LOAD = 1,
    TURBO_BLOWING_OFF = 2,
    // Words of "FX_NITROUS" and "FX_PURGE".
    NITROUS_WORD_KIND = 0,
    NITROUS_WORD_VOLUME = 1,
    NITROUS_WORD_PAN = 2,
    NITROUS_WORD_STOP = 3,
    PURGE_WORD_VOLUME = 0,
    PURGE_WORD_PAN = 1,
    PURGE_WORD_STOP = 2,
    PURGE_WORD_PITCH = 3,
    NITROUS_WORDS = 4,
    // Words of "FX_Hydraulic" and "FX_Hydr_Bounce".
    HYDRAULIC_WORD_KIND = 3,
    HYDRAULIC_WORD_VOLUME = 4,
    HYDRAULIC_WORDS = 6,
    BOUNCE_WORD_VOLUME = 2,
    BOUNCE_WORDS = 4,
};

// A turbo's sound: its bank, the spool's and the blow-offs' volumes, the
// most boost and the boost lost per update off load.
struct TurboRecord
{
    const char *Bank;
    int32_t SpoolVolume;
    int32_t BlowOffVolume1;
    int32_t BlowOffVolume23;
    float MaximumBoost;
    float Decay;
};
extern const TurboRecord kTurboRecords[TURBO_RECORDS];
// The spools made so far.
extern int32_t gTurboSpoolCount;

struct CARSFX_Turbo : CARSFX_Base
{
    ~CARSFX_Turbo() override;
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override;
    void SetOwner(CSTATE_Base *state) override;
    void AddBanks() override;
    void Init() override;
    void Reset() override;
    void Update(float dt) override;
    void UpdateParams() override;
    // 0 while the race coordinator is in state 7; else unchanged.
    int MuteOutput(int *value) const;

    // The spool: made when missing, else the boost moves (not while audio is paused).
    void Spool();
    void BlowOff();

    int32_t TurboLevel = 0;
    const TurboRecord *Record = &kTurboRecords[0];
    uint8_t Enabled = 0;
    float Boost = 0.0f;
    float Fraction = 0.0f;
    int32_t SpoolVolume = 0;
    float Demand = 0.0f;
    int32_t State = TURBO_IDLE;
    int32_t Variant = 1;
    int32_t BlowOffVolume = 0;
    SndRamp BlowOffRamp;
    uint8_t BlowOffFading = 0;
    uint8_t Flutter = 0;
    SndEnvelope FlutterEnvelope;
    CarFxSound *SpoolSound = nullptr;
    CarFxSound *BlowOffSound = nullptr;
};

struct CARSFX_Nitrous : CARSFX_Base
{
    ~CARSFX_Nitrous() override;
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override;
    void SetOwner(CSTATE_Base *state) override;
    void AddBanks() override;
    void Reset() override;
    void Update(float dt) override;
    void UpdateParams() override;

    uint8_t Enabled = 1;
    int32_t NitrousLevel = 0;
    uint8_t Injecting = 0;
    CarFxSound *Nitrous = nullptr;
    CarFxSound *Purge = nullptr;
    SndRamp Level;
};

struct CARSFX_Hydraulics : CARSFX_Base
{
    ~CARSFX_Hydraulics() override;
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override;
    void AddBanks() override;
    void Update(float dt) override;
    void UpdateParams() override;

    uint8_t Enabled = 1;
    CarFxSound *Actions[4] = {};
    CarFxSound *Bounce = nullptr;
    int32_t WheelState[4] = {};
    int32_t PreviousState[4] = {};
    uint8_t Bounces[4] = {};
};
