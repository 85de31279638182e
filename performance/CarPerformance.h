#pragma once
// The performance model of one car configuration, embedded in every RideInfo. It turns the car
// type's physics data, the installed performance parts and the tuning sliders into the tuning
// record that the physics reads, a drive-force-by-speed curve, a score and a class from 0
// (fastest) to 3, the results of a simulated standing start, and the ratings the front end, the
// AI and the career compare. The result is computed on demand and kept until the car type
// changes or the owner asks for an update after a change of parts or tuning.
#include "base/LookupTable.h"
#include "performance/PerformanceUpgrades.h"
#include "performance/TuningRecord.h"
#include "performance/TuningSettings.h"

#include <cstdint>

enum
{
    CAR_CLASS_STALE = 255,
    FORCE_CURVE_POINTS = 64,
    FORCE_CURVE_MAX_SAMPLES = 92,
    // Race modes: which race-kind profile Compute applies after scoring.
    PERFORMANCE_MODE_NONE = 0,
    PERFORMANCE_MODE_DRAG = 2,
    PERFORMANCE_MODE_DRIFT = 3,
    PERFORMANCE_MODE_SHORT_TRACK_OLD = 5,
    PERFORMANCE_MODE_SHORT_TRACK = 10,
};

// Performance integrations step 3 mph.
const float PERFORMANCE_SPEED_STEP = 1.3410819f;

// The current custom tuning range: a value between the input bounds maps linearly onto the
// output bounds (RideInfo::SetCustomTuningValue).
struct CustomTuningRange
{
    float InputLow;
    float InputHigh;
    float OutputLow;
    float OutputHigh;
};
const CustomTuningRange *GetTuningRangeRecord();
void SetTuningRangeRecord(const CustomTuningRange &range);

class CarPerformance
{
  public:
    CarPerformance();
    CarPerformance(const CarPerformance &other);
    CarPerformance &operator=(const CarPerformance &other);

    // Stores the car type and makes the model stale; every performance part is removed.
    void SetCarType(int carType);
    int GetCarType() const { return CarType; }

    // Recomputes for the current race kind (mode 0 without useRaceMode). Nothing without a car type.
    void Update(bool simulateLaunch, bool partsAreCurrent, bool useRaceMode);
    // The full recomputation in a race mode (PERFORMANCE_MODE_*).
    void Compute(int mode, bool simulateLaunch, bool partsAreCurrent);

    // Class 0..3; 255 while there is nothing to compute. Computes first while stale.
    uint8_t GetClass();
    // The computed tuning record (race-kind profile included); computed first when stale and asked.
    const TuningRecord &GetTuning(bool computeIfStale);
    // Drive force per tonne (m/s²) by speed; computed first while stale.
    const LookupTable &GetForceCurve();
    // The score (0 until computed); computed first while stale.
    float GetScore();
    float GetCurveTopSpeed() const { return CurveTopSpeed; }
    float GetTimeTo60() const { return TimeTo60; }
    float GetTimeTo100() const { return TimeTo100; }
    float GetQuarterMileTime() const { return QuarterMileTime; }
    float GetQuarterMileSpeed() const { return QuarterMileSpeed; }
    bool IsStale() const { return Class == CAR_CLASS_STALE; }

    void ComputeForceCurve();
    // The automatic gearbox's shift points: shiftRpm[1] the launch point, redline - 100 for every
    // forward gear but the top one (whose point, maximum rpm + 500, is never reached), and the rpm
    // each gear lands on after the shift into it. Arrays of 8, by gear index (2 = first gear).
    static void ComputeShiftPoints(const DrivetrainTuning &drivetrain, const EngineTuning &engine, float *shiftRpm,
                                   float *rpmAfterShift);
    // The standing start: 0-60 mph, 0-100 mph, quarter-mile time and speed. It ends when every
    // result is in (a car type without time factors counts its times as in, at 0) or when the
    // car can go no faster and only results that will never come are left. Returns the number
    // of 1/60 s steps it took.
    int SimulateLaunch();

    // Installs the car type's stored part set whose score is nearest the target (an index 0..10
    // when targetIsIndex); with a handling target the choice is corrected once for handling.
    void MatchScore(float target, bool targetIsIndex, float handlingTarget);
    // Makes this car perform like another one (opponents that match the player).
    void MatchPerformance(CarPerformance &other, bool matchNitrous, bool matchHandling);
    // The first and last score of the car type's stored part sets; false (and 0, 0) without any.
    static bool GetScoreRange(int carType, float *lowest, float *highest);
    // The class of a score, or of an index 0..10.
    static int ClassFromScore(float value, bool valueIsIndex);
    // Points a table at the loaded reference force curve of a class; false (an empty table)
    // when there is none or its top speed is not above 0.
    static bool SetReferenceCurve(LookupTable &table, int carClass);
    // 0.5 for each of performance parts 35 and 36 that is installed.
    float GetRenderPartFactor() const;

    // Ratings (every one but peak power and torque computes first while stale).
    float GetAccelerationMeasure();
    float GetAccelerationRating();
    float GetHandlingRating();
    float GetTopSpeed();
    float GetTopSpeedRating();
    float GetPerformanceIndex(bool asIndex, float handlingReference);
    float GetPeakPower(float *rpmOut, bool normalised);
    float GetPeakTorque(float *rpmOut, bool normalised);

    // A tuning override kept with the car (a mapped value of -1 clears it); the computation does
    // not read it.
    void SetCustomTuning(float value, bool inTenths, float mappedValue);
    float GetCustomTuningValue() const { return CustomTuningValue; }
    bool IsCustomTuningInTenths() const { return CustomTuningInTenths != 0; }
    float GetCustomTuningMapped() const { return CustomTuningMapped; }

    PerformanceUpgrades &GetUpgrades() { return Upgrades; }
    const PerformanceUpgrades &GetUpgrades() const { return Upgrades; }
    CarTuningSettings &GetTuningSettings() { return TuningSettings; }

  private:
    void EnsureComputed();
    float ComputeAccelerationMeasure() const;
    float DragPerTonne(float speed) const;

    int32_t CarType;
    uint8_t Class;
    float Score;
    float AccelerationMeasure;
    float CurveTopSpeed;
    float TimeTo60;
    float TimeTo100;
    float QuarterMileTime;
    float QuarterMileSpeed;
    TuningRecord Tuning;
    PerformanceUpgrades Upgrades;
    CarTuningSettings TuningSettings;
    float ForceValues[FORCE_CURVE_POINTS];
    LookupTable ForceCurve;
    float CustomTuningValue;
    uint8_t CustomTuningInTenths;
    float CustomTuningMapped;
};
