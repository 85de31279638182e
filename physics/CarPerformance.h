#pragma once
// The performance model of one car configuration, embedded in every RideInfo.
#include "physics/PerformanceUpgrades.h"

#include <cstdint>

// The bounds of the current tuning range: inputs low/high and the two output bounds.
struct TuningRangeRecord
{
    float InputLow;
    float InputHigh;
    float OutputLow;
    float OutputHigh;
};

// The tuning range record that custom tuning values are mapped through.
const TuningRangeRecord *GetTuningRangeRecord();

class CarPerformance
{
  public:
    CarPerformance();

    void SetCarType(int carType);
    int GetCarType() const { return CarType; }

    // Recomputes the model after a change of parts or tuning (RideInfo code passes 1, 1, 1).
    void Update(int a, int b, int c);
    int GetUpdateCount() const { return UpdateCount; }

    // Class 0..3 (0 fastest); 255 while not computed.
    int GetClass();
    float GetPerformanceIndex(int flags, int extra);

    // Stores a tuning override; a mapped value of -1 clears it.
    void SetCustomTuning(float value, bool inTenths, float mappedValue);
    float GetCustomTuningValue() const { return CustomTuningValue; }
    float GetCustomTuningMapped() const { return CustomTuningMapped; }

    PerformanceUpgrades &GetUpgrades() { return Upgrades; }
    const PerformanceUpgrades &GetUpgrades() const { return Upgrades; }

  private:
    int32_t CarType;
    uint8_t Class;
    float Score;
    int32_t UpdateCount;
    float CustomTuningValue;
    uint8_t CustomTuningInTenths;
    float CustomTuningMapped;
    PerformanceUpgrades Upgrades;
};
