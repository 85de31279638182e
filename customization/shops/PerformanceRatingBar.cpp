/*
 * Binds the comparison sliders of the performance shop to their screen objects and feeds them two
 * ratings. A bar has to be bound before values are set, since binding resets both the value and
 * the reference to 0.
 */
#include "customization/shops/PerformanceRatingBar.h"

#include "base/StringHash.h"
#include "feng/screens/FEngFunctions.h"

const PerformanceRatingBarNames kPerformanceRatingBarNames[3] = {
    {"Accel_backing", "accel_handle", "accel_cur", "accel_end_cap", "accel_preview"},
    {"top_speed_backing", "top_speed_handle", "top_speed_cur", "top_speed_end_cap", "top_speed_preview"},
    {"handling_backing", "handling_handle", "handling_cur", "handling_end_cap", "handling_preview"},
};

void BindPerformanceRatingBar(FECompareSlider *bar, const char *package, const PerformanceRatingBarNames &names)
{
    FESliderDesc desc;
    desc.Package = package;
    desc.Backing = names.Backing;
    desc.Handle = names.Handle;
    desc.Fill = names.Current;
    desc.EndCap = names.EndCap;
    desc.Minimum = 0.0f;
    desc.Maximum = 1.0f;
    desc.Value = 0.0f;
    desc.Step = 0.2f;
    desc.Margin = 46.0f;
    bar->Bind(desc, false);
    // A bar without a preview name gets no difference image.
    bar->Difference = names.Preview != nullptr ? FEngFindImage(package, FEHashUpper(names.Preview)) : nullptr;
    bar->Reference = 0.0f;
}

void SetPerformanceRatingBar(FECompareSlider *bar, float value, float compared)
{
    bar->SetValue(value);
    // Set before Update so that the redraw compares the new value with the new reference.
    bar->Reference = compared;
    bar->Update();
}
