/*
 * Supplies the engine sound records that car states look up by index. A row, found by engine id
 * and tier, names a set, and the set leads on to further records. Rows, sets and extras come from
 * the tables given to SetEngineTables or, while there are none, from built-in ones generated out
 * of three recorded engines; the other records are always built in. Row, set and extra lookups
 * return null outside their range, while the remaining three always return a usable record.
 */
#include "audio/cars/EngineTables.h"

namespace
{

// The three engines the game's sound data records; every set of the table is
// one of them under its own bank names.
struct EngineSound
{
    const char *SampleFile;
    const char *DecelFile;
    float Top, Bottom;
    int32_t Volume0, Volume1;
    int32_t Cutoff;
    int32_t GraphStart;
};
// The order must match the three bank lists below, because one index, the set number modulo 3,
// picks from all of them.
const EngineSound kEngineSounds[3] = {
    {"GIN_Muscle_V8.gin", "Muscle_V8_DCL.gin", 8800.0f, 1200.0f, 18000, 20000, 600, 2779},
    {"GIN_Tuner_I4.gin", "Tuner_I4_DCL.gin", 8900.0f, 1300.0f, 17000, 21000, 900, 3100},
    {"GIN_Sport_V6.gin", "Sport_V6_DCL.gin", 8700.0f, 1250.0f, 18500, 20000, 750, 2900},
};

// The banks of the three recorded engines: every set plays one of them.
const char *const kRacingBanks[3] = {"CAR_00_ENG_MB_EE.abk", "CAR_01_ENG_MB_EE.abk", "CAR_02_ENG_MB_EE.abk"};
const char *const kAlternateBanks[3] = {"CAR_00_ENG_MB_SPU.abk", "CAR_01_ENG_MB_SPU.abk", "CAR_02_ENG_MB_SPU.abk"};
const char *const kClutchBanks[3] = {"SWTN_CAR_00_MB.abk", "SWTN_CAR_01_MB.abk", "SWTN_CAR_02_MB.abk"};

struct Tables
{
    EngineSetRecord Sets[ENGINE_SET_COUNT];
    EngineExtraRecord Extras[ENGINE_SET_COUNT];
    EngineRow Rows[ENGINE_ROW_COUNT];
    ShiftSoundRecord ShiftSounds[SHIFT_SOUND_RECORD_COUNT];

    Tables()
    {
        // Fills a shift sound record for each set too, so SHIFT_SOUND_RECORD_COUNT must not be
        // smaller than ENGINE_SET_COUNT.
        for (int s = 0; s < ENGINE_SET_COUNT; s++)
        {
            // Set 7, for example, has remainder 1 and so plays the second engine with the second
            // bank of each list.
            const EngineSound &e = kEngineSounds[s % 3];
            Sets[s] = {kRacingBanks[s % 3], kAlternateBanks[s % 3], s % 3, e.SampleFile, 1, s, s % LAUNCH_RECORD_COUNT,
                       e.Top, e.Bottom, e.Volume0, e.Volume1, 150.0f, 0.15f, 0.85f, 0.85f, 0.15f, 0.75f, 0.2f,
                       e.Cutoff};
            Extras[s] = {e.DecelFile, 14000, 18000, e.GraphStart, 0, 0.25f, 0.25f, 120.0f, 0.0f,
                         0.2f, 0.8f, 0.7f, 0.2f};
            ShiftSounds[s] = {kClutchBanks[s % 3], 15000, 18500};
        }
        // The demo cars' engines 22, 10 and 6 reach sets 0, 1 and 2; every
        // other engine one of these three.
        for (int id = 0; id < ENGINE_ID_COUNT; id++)
        {
            // Engines 22 and 6 need their exceptions, as their remainders would give sets 1 and 0;
            // engine 10 would reach set 1 either way.
            const int set = id == 22 ? 0 : (id == 10 ? 1 : (id == 6 ? 2 : id % 3));
            // The layout has to agree with the lookup by EngineId * 4 + EngineTier in the car
            // states.
            for (int level = 0; level < 4; level++)
                Rows[id * 4 + level] = {set, level % SHIFT_PROFILE_COUNT, level};
        }
    }
};

const Tables &GameTables()
{
    // Built on the first call and kept until the program ends, so pointers to its records stay
    // valid.
    static const Tables tables;
    return tables;
}

const ShiftProfile kShiftProfiles[SHIFT_PROFILE_COUNT] = {
    {"GEAR_SML_Base.abk", 10000, 0.22f, 2000, 600, 1500, 500, 500, 0.1f, 0, 0, 0, 300, 375, 750,
     8000, 0.1f, 1000, 250, 1000, 375, 500, 400, 0.85f},
    {"GEAR_SML_Lev1.abk", 11000, 0.2f, 2200, 500, 1600, 450, 450, 0.12f, 100, 120, 360, 320, 350, 700,
     8500, 0.1f, 1100, 230, 1100, 350, 550, 380, 0.8f},
    {"GEAR_LRG_Base.abk", 12000, 0.18f, 2400, 450, 1700, 400, 400, 0.15f, 150, 110, 330, 350, 320, 640,
     9000, 0.09f, 1200, 210, 1200, 330, 600, 360, 0.75f},
    {"GEAR_LRG_Lev1.abk", 13000, 0.15f, 2600, 400, 1800, 380, 380, 0.18f, 200, 100, 300, 380, 300, 600,
     9500, 0.08f, 1300, 200, 1300, 310, 650, 340, 0.7f},
};

const LaunchRecord kLaunchRecords[LAUNCH_RECORD_COUNT] = {
    {0.2f, 3500, 325, 750, 1200}, {0.3f, 4000, 400, 1000, 1200}, {0.35f, 4500, 450, 1500, 1500},
    {0.4f, 5000, 500, 2000, 1500}, {0.45f, 5500, 600, 2200, 1200}, {0.5f, 6000, 650, 2500, 1500},
    {0.55f, 6500, 700, 2800, 1500}, {0.6f, 7000, 800, 3000, 1200},
};

const EngineTables *sTables;

} // namespace

void SetEngineTables(const EngineTables *tables)
{
    // Only the pointer is kept. The tables must outlive their use, including the row and set
    // pointers that car states hold on to; null brings the built-in tables back.
    sTables = tables;
}

const EngineRow *GetEngineRow(int index)
{
    if (sTables == nullptr) return index >= 0 && index < ENGINE_ROW_COUNT ? &GameTables().Rows[index] : nullptr;
    // Once tables are given, their own count sets the limit; an index beyond it yields null and
    // not a built-in record.
    return index >= 0 && index < sTables->RowCount ? &sTables->Rows[index] : nullptr;
}

const EngineSetRecord *GetEngineSet(int index)
{
    if (sTables == nullptr) return index >= 0 && index < ENGINE_SET_COUNT ? &GameTables().Sets[index] : nullptr;
    return index >= 0 && index < sTables->SetCount ? &sTables->Sets[index] : nullptr;
}

const EngineExtraRecord *GetEngineExtra(int index)
{
    if (sTables == nullptr) return index >= 0 && index < ENGINE_SET_COUNT ? &GameTables().Extras[index] : nullptr;
    return index >= 0 && index < sTables->ExtraCount ? &sTables->Extras[index] : nullptr;
}

const ShiftProfile *GetShiftProfile(int index)
{
    // Clamps to the nearest end: -3 gives the first profile, an index too large the last.
    if (index < 0) index = 0;
    if (index >= SHIFT_PROFILE_COUNT) index = SHIFT_PROFILE_COUNT - 1;
    return &kShiftProfiles[index];
}

const LaunchRecord *GetLaunchRecord(int index)
{
    if (index < 0) index = 0;
    if (index >= LAUNCH_RECORD_COUNT) index = LAUNCH_RECORD_COUNT - 1;
    return &kLaunchRecords[index];
}

const ShiftSoundRecord *GetShiftSoundRecord(int setIndex)
{
    // Unlike the clamped lookups above, an index too large falls back to the first record, not the
    // last.
    const int i = setIndex >= 0 && setIndex < SHIFT_SOUND_RECORD_COUNT ? setIndex : 0;
    return &GameTables().ShiftSounds[i];
}
