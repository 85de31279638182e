#pragma once
// The engine tables of the car sounds: the engine rows (by engine id x 4 + a
// level 0..3: engine set, shift profile and turbo record), the engine set
// records (banks, sample file, speed range, volumes and layer-blend levels),
// the extra records (the deceleration layer), the shift profiles, the launch
// records and the shift sound records (clutch bank, disengage and spark
// chatter volumes). The game's own tables are code; tests may install theirs.

#include <cstdint>

enum
{
    ENGINE_SET_COUNT = 44,
    ENGINE_ID_COUNT = 61,
    ENGINE_ROW_COUNT = ENGINE_ID_COUNT * 4,
    SHIFT_PROFILE_COUNT = 4,
    LAUNCH_RECORD_COUNT = 8,
    SHIFT_SOUND_RECORD_COUNT = 44,
};

struct EngineRow
{
    int32_t SetIndex;
    int32_t ShiftProfileIndex;
    int32_t TurboIndex;
};

struct EngineSetRecord
{
    const char *RacingBank;       // "CAR_00_ENG_MB_EE.abk"
    const char *AlternateBankName;// "CAR_00_ENG_MB_SPU.abk"
    int32_t EngineId;             // handed to the "CAR" instance (0..60)
    const char *SampleFile;       // layer 0: "GIN_*.gin"
    int32_t AlternateBank;        // non-zero: the set has a deceleration layer
    int32_t ExtraIndex;
    int32_t LaunchIndex;
    float TopSpeed;               // the recording's speed range
    float BottomSpeed;
    int32_t Volume0;
    int32_t Volume1;
    float LoadRange;
    float FullBlendL0;
    float FullBlendL1;
    float ZeroBlendL0;
    float ZeroBlendL1;
    float OffLoadL0;
    float OffLoadL1;
    int32_t BottomCutoff;         // Hz, 300..1000
};

struct EngineExtraRecord
{
    const char *DecelFile;        // "*_DCL.gin"
    int32_t NoLoadVolume;
    int32_t DecelVolume;
    int32_t GraphStart;
    int32_t GraphEnd;
    float GraphFall;
    float GraphRise;
    float DecelRange;
    float Unused;
    float DecelFullL0;
    float DecelFullL1;
    float DecelZeroL0;
    float DecelZeroL1;
};

// The 24 fields of a shift profile (times in ms unless said).
struct ShiftProfile
{
    const char *GearBank;
    int32_t UpVolume;
    float UpDelay;                // seconds
    int32_t UpDrop;
    int32_t UpDropTime;
    int32_t UpRebound;
    int32_t UpReboundTime;
    int32_t SwellTime;
    float SwellStart;
    int32_t WobbleCAmplitude;
    int32_t WobbleCPeriod;
    int32_t WobbleCDuration;
    int32_t WobbleAAmplitude;
    int32_t WobbleAPeriod;
    int32_t WobbleADuration;
    int32_t DownVolume;
    float DownDelay;              // seconds
    int32_t DownDrop;
    int32_t DownDropTime;
    int32_t DownBlip;
    int32_t DownBlipTime;
    int32_t DownFall;
    int32_t DownFallTime;
    float SettleFactor;           // ms per speed unit
};

struct LaunchRecord
{
    float SwellLevel;             // 0.2..0.6
    int32_t SpeedOffset;          // 3500..7000
    int32_t LaunchTime;           // ms
    int32_t SettleTime;
    int32_t ReleaseTime;
};

struct ShiftSoundRecord
{
    const char *ClutchBank;       // "SWTN_CAR_00_MB.abk"
    int32_t DisengageVolume;
    int32_t SparkVolume;
};

struct EngineTables
{
    const EngineRow *Rows;
    int32_t RowCount;
    const EngineSetRecord *Sets;
    int32_t SetCount;
    const EngineExtraRecord *Extras;
    int32_t ExtraCount;
};

// Installs tables (null: back to the game's own tables).
void SetEngineTables(const EngineTables *tables);
// A row, set or extra record by index; null out of range.
const EngineRow *GetEngineRow(int index);
const EngineSetRecord *GetEngineSet(int index);
const EngineExtraRecord *GetEngineExtra(int index);
// A shift profile or launch record by index (clamped into the table).
const ShiftProfile *GetShiftProfile(int index);
const LaunchRecord *GetLaunchRecord(int index);
// The shift sound record of an engine set index: the first for 44 or more
// (and for a negative index).
const ShiftSoundRecord *GetShiftSoundRecord(int setIndex);
