// STAND-IN: see the header.
#include "race/UnitsOption.h"

static bool sMetric = false;

bool UseMetricUnits()
{
    return sMetric;
}

void SetMetricUnits(bool metric)
{
    sMetric = metric;
}
