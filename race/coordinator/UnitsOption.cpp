/*
 * Keeps the units choice in one flag shared by the program.
 */
#include "race/coordinator/UnitsOption.h"

static bool sMetric = false;

bool UseMetricUnits()
{
    return sMetric;
}

void SetMetricUnits(bool metric)
{
    sMetric = metric;
}
