/*
 * Rates a car from its upgrade levels and caches the result, with class 255 marking it as not
 * computed. Changing the car type drops the cache, and the getters recompute it on demand.
 */
#include "physics/CarPerformance.h"

static TuningRangeRecord sTuningRange = {0.0f, 1.0f, 0.0f, 1.0f};

const TuningRangeRecord *GetTuningRangeRecord()
{
    return &sTuningRange;
}

CarPerformance::CarPerformance()
    : CarType(-1), Class(255), Score(0.0f), UpdateCount(0), CustomTuningValue(0.0f), CustomTuningInTenths(0),
      CustomTuningMapped(-1.0f)
{
}

void CarPerformance::SetCarType(int carType)
{
    if (carType != CarType)
    {
        CarType = carType;
        Class = 255;
        Score = 0.0f;
    }
}

// The score follows the mean category level; the class falls from 3 to 0 as it grows.
void CarPerformance::Update(int, int, int)
{
    // Counts calls, so it rises even when no car type is set and nothing is computed.
    UpdateCount++;
    if (CarType < 0)
        return;
    float sum = 0.0f;
    for (int c = 0; c < NUM_PERFORMANCE_CATEGORIES; c++)
        sum += Upgrades.GetLevelFraction(c);
    Score = sum / (float)NUM_PERFORMANCE_CATEGORIES * 10.0f;
    // A mean level of 0.6 gives score 6.0, then 3 - (int)2.4 = class 1.
    int cls = 3 - (int)(Score / 2.5f);
    Class = (uint8_t)(cls < 0 ? 0 : cls);
}

int CarPerformance::GetClass()
{
    if (Class == 255)
        Update(1, 1, 1);
    // Without a car type the class stays 255 and is reported as 3.
    return Class == 255 ? 3 : Class;
}

float CarPerformance::GetPerformanceIndex(int, int)
{
    if (Class == 255)
        Update(1, 1, 1);
    return Score;
}

void CarPerformance::SetCustomTuning(float value, bool inTenths, float mappedValue)
{
    CustomTuningValue = value;
    CustomTuningInTenths = inTenths ? 1 : 0;
    CustomTuningMapped = mappedValue;
}
