#pragma once
// The bars of the performance shop: a comparison slider (range 0..1, step 0.2, margin 46.0) whose
// fill shows the owned car's rating and whose preview image shows how far the previewed car
// differs ("ToLesser" when it is lower, "ToGreater" when higher, hidden when equal).
#include "feng/widgets/FESlider.h"

struct PerformanceRatingBarNames
{
    const char *Backing;
    const char *Handle; // null: no handle
    const char *Current;
    const char *EndCap;
    const char *Preview;
};

// The objects of the acceleration, top speed and handling bars.
extern const PerformanceRatingBarNames kPerformanceRatingBarNames[3];

void BindPerformanceRatingBar(FECompareSlider *bar, const char *package, const PerformanceRatingBarNames &names);
// The value (clamped to the bar's range, the old one kept as the previous) and the compared value,
// then the bar is drawn.
void SetPerformanceRatingBar(FECompareSlider *bar, float value, float compared);
