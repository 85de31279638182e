#pragma once
// The player's tuning sliders: 25 settings (springs, dampers, anti-roll and ride height front and
// rear, final drive and six gear ratios, nitrous, brake balance, tyre grip, downforce, and the
// torque and turbo curves point by point). Which settings exist and how far each may move is
// decided by the tuning-range records of the installed parts. CarTuningSettings turns the
// sliders into tuning-record values, gives the screens each setting's value and range in raw
// and display units, and turns edits back into slider bytes.
#include <cstddef>
#include <cstdint>

struct PerformanceUpgrades;
struct TuningRecord;

enum
{
    TUNING_SETTING_COUNT = 25,
    TUNING_SETTING_SINGLE_COUNT = 23, // settings 0..22; 23 and 24 are curves of nine points
    TUNING_SETTING_VALUE_COUNT = 41,
    TUNING_SETTING_FRONT_SPRING = 0,
    TUNING_SETTING_FRONT_DAMPING = 1,
    TUNING_SETTING_FRONT_ANTI_ROLL = 2,
    TUNING_SETTING_FRONT_LOWERING = 3,
    TUNING_SETTING_REAR_SPRING = 4,
    TUNING_SETTING_REAR_DAMPING = 5,
    TUNING_SETTING_REAR_ANTI_ROLL = 6,
    TUNING_SETTING_REAR_LOWERING = 7,
    TUNING_SETTING_BRAKE_BASE = 8,
    TUNING_SETTING_FINAL_DRIVE = 9,
    TUNING_SETTING_GEAR_1 = 10, // .. 15 gear 6
    TUNING_SETTING_GEAR_6 = 15,
    TUNING_SETTING_NITROUS_DURATION = 16,
    TUNING_SETTING_NITROUS_TORQUE = 17,
    TUNING_SETTING_BRAKE_BALANCE = 18,
    TUNING_SETTING_FRONT_GRIP = 19,
    TUNING_SETTING_REAR_GRIP = 20,
    TUNING_SETTING_FRONT_DOWNFORCE = 21,
    TUNING_SETTING_REAR_DOWNFORCE = 22,
    TUNING_SETTING_TORQUE_CURVE = 23,
    TUNING_SETTING_TURBO_CURVE = 24,
    TUNING_UNITS_METRIC = 1,
};

// The 41 slider bytes of one tuning set: settings 0..22, then the nine points of setting 23 and
// the nine of setting 24. 0..200, 100 neutral.
struct TuningSettingValues
{
    uint8_t Values[TUNING_SETTING_VALUE_COUNT];

    // All 41 bytes neutral.
    void Reset();
    // -1: all; 0..22: that slider; 23 or 24: its nine points.
    void Reset(int setting);
    bool IsEqual(const TuningSettingValues &other) const;
    // (byte - 100) × 0.01 clamped to -1..1; 0 for a setting or point out of range.
    float GetFraction(int setting, int point) const;
    // Stores (int)(f × 100 + 100.5) held to 0..200 and returns it.
    int SetFraction(float f, int setting, int point);
};
static_assert(sizeof(TuningSettingValues) == 41, "stored layout");

// A tuning-range record of the career database (24 bytes): an installed part unlocks a setting
// and shapes its range.
struct TuningRangeRecord
{
    int32_t PartId;
    uint8_t Priority;  // among usable records the highest wins, the first on ties
    uint8_t Setting;   // 0..24
    uint8_t Mode;      // 0..4; other values leave the range as computed
    uint8_t Padding;
    float A;
    float B;
    float DisplayMin;  // -99.99: computed
    float DisplayMax;  // -99.99: computed
};
static_assert(sizeof(TuningRangeRecord) == 24, "stored layout");
static_assert(offsetof(TuningRangeRecord, A) == 8, "stored layout");

// The tuning settings' loader: keeps the records of the career database (size / 24 of them)
// where they lie. A null address forgets them. Records must be 4-byte aligned; others are
// refused (false).
bool LoadTuningRangeRecords(const void *records, uint32_t size);
int GetTuningRangeRecordCount();
// The kept records (null without any).
const TuningRangeRecord *GetTuningRangeRecords();

class CarTuningSettings
{
  public:
    CarTuningSettings();

    void Bind(int carType, PerformanceUpgrades *upgrades, TuningRecord *tuning);

    int GetCarType() const { return CarType; }
    int GetUnits() const { return Units; }
    void SetUnits(int units) { Units = units; }
    TuningSettingValues &GetSliders() { return Sliders; }
    const TuningSettingValues &GetSliders() const { return Sliders; }
    float GetBaseValue(int index) const;
    int GetAvailableCount() const { return AvailableCount; }
    int GetStripDepth() const { return StripDepth; }

    // A range record of an installed part unlocks the setting; a gear setting also needs its gear
    // within the record's gear count.
    bool IsSettingAvailable(int setting) const;
    // Counts the available settings 0..24 and keeps the count.
    int CountAvailable();

    float GetRawValue(int setting, int point);
    // The full range of the car type's data, shaped by the setting's range record. Damping and
    // grip give the mean of their two values' ranges when averaged, else value `point`'s own.
    void GetRawRange(int setting, float *lo, float *hi, int point, bool averaged) const;
    // How far the slider may move; the caller's values stay untouched without a range record.
    void GetAdjustRange(int setting, float *low, float *high, int point, bool inDisplayUnits);
    float GetRangeMin(int setting, int point, bool inDisplayUnits);
    float GetRangeMax(int setting, int point, bool inDisplayUnits);
    // The range the screens show, with the range record's display overrides when asked.
    void GetDisplayRange(int setting, float *min, float *max, int point, bool useOverrides) const;
    float GetDisplayMin(int setting, int point, bool useOverrides) const;
    float GetDisplayMax(int setting, int point, bool useOverrides) const;
    // Raw value to display units (toDisplay) or back.
    float ToDisplay(int setting, float value, bool toDisplay) const;
    // The value the slider stands for: base value + fraction × the adjust range's width.
    float GetValue(int setting, int point, bool inDisplayUnits);
    // An edit: stores the slider and writes the value into the tuning record, re-deriving the
    // sliders that depend on it.
    void SetValue(float value, int setting, int point, bool fromDisplayUnits);
    // Applies every available slider to the tuning record as the parts built it (the base values are
    // read from the record first, so the record must not hold the sliders' edits yet).
    void Apply();
    // Puts one setting back to its base value, as its neutral slider stands for: the record takes it
    // as an edit would, so that the settings tied to it follow (the other gears, the other nitrous
    // value); a curve's nine points go back together. An unavailable setting's slider is only set
    // neutral.
    void ResetSetting(int setting);

    // The pure unit change of a setting's display.
    float UnitFactor(int setting, float value, bool toDisplay) const;
    // A gear ratio to the speed at redline in that gear, and back (the same formula).
    float RatioSpeed(float x) const;

  private:
    const TuningRangeRecord *FindRangeRecord(int setting) const;
    void EnterStrip();
    void LeaveStrip();
    void GetAdjustOrRawRange(int setting, float *low, float *high, int point);
    void StoreSlider(int setting, int point, float value);
    void WriteValue(int setting, int point, float value);
    float SetGearRatio(int gear, float x, float *ratios, int push);
    void WriteGear(int setting, float x);
    void WriteNitrousPair(int setting, float x);
    void WriteCurvePoint(int setting, int point, float x, bool spread);
    float PeakPowerOfBase(int setting) const;

    int32_t CarType;
    int32_t Units;
    PerformanceUpgrades *Upgrades;
    TuningRecord *Tuning;
    int32_t AvailableCount;
    TuningSettingValues Sliders;
    float BaseValues[TUNING_SETTING_VALUE_COUNT];
    int32_t StripDepth;
};
