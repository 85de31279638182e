/*
 * Keeps a number within limits and draws it by placing images along a track. Bind looks the images
 * up and measures the track, so it has to come before drawing. Pad steps go through StepWithin,
 * which clamps the value and then calls the virtual Update, so the derived sliders redraw in their
 * own way. SetValue changes the number alone and needs an Update afterwards to be seen. The
 * comparison slider draws its value against a reference, and the range slider replaces the step
 * limits.
 */
#include "feng/widgets/FESlider.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"

namespace
{
FEObject *FindImage(const char *package, const char *name)
{
    return name != nullptr ? FEngFindImage(package, FEHashUpper(name)) : nullptr;
}

void ShowOrHide(FEObject *object, bool show)
{
    if (show)
        FEngShowObject(object);
    else
        FEngHideObject(object);
}

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

FESlider::FESlider(float margin) : Margin(margin) {}

void FESlider::Bind(const FESliderDesc &desc, bool vertical)
{
    if (desc.Package != nullptr)
        PackageName = desc.Package;
    Backing = FindImage(PackageName, desc.Backing);
    Handle = FindImage(PackageName, desc.Handle);
    ValueText = desc.ValueText != nullptr ? FEngFindString(PackageName, FEHashUpper(desc.ValueText)) : nullptr;
    Fill = FindImage(PackageName, desc.Fill);
    EndCap = FindImage(PackageName, desc.EndCap);
    Sixth = FindImage(PackageName, desc.Sixth);
    Minimum = desc.Minimum;
    Maximum = desc.Maximum;
    StepSize = desc.Step;
    // All three start equal, so Previous holds a usable value before the first step.
    Value = Initial = Previous = desc.Value;
    Margin = desc.Margin;
    Vertical = vertical ? 1 : 0;
    float width = 0.0f, height = 0.0f;
    FEngGetObjectSize(Backing, &width, &height);
    // Uses the Margin set above: a backing 200 wide with a margin of 46 leaves a track of 108. The
    // width is used for vertical sliders too, and a backing resized later does not change the
    // track until the next Bind.
    TrackLength = width - 2.0f * Margin;
}

void FESlider::SetValue(float value)
{
    Previous = Value;
    float v = value > Maximum ? Maximum : value;
    Value = v < Minimum ? Minimum : v;
}

float FESlider::GetFraction() const
{
    const float range = Maximum - Minimum;
    // From 20 to 60, a value of 30 gives 10 / 40 = 0.25. The divisor of 1 avoids a division by
    // zero when both limits are equal.
    return (Value - Minimum) / (range != 0.0f ? range : 1.0f);
}

// Steps the value between the given limits and redraws whatever the message was. Previous is
// stored even when the value already sits at the limit; FESliderWidget::FilterSoundEvent relies on
// that to recognise a press that could not move it.
bool FESlider::StepWithin(uint32_t message, float low, float high)
{
    bool changed = false;
    if (message == FE_PAD_LEFT)
    {
        Previous = Value;
        changed = Value != low;
        Value = Value - StepSize > low ? Value - StepSize : low;
    }
    else if (message == FE_PAD_RIGHT)
    {
        Previous = Value;
        // Compared before the step, so a shortened step still counts: with a step of 0.1 and a
        // high of 1, 0.95 goes to 1 and answers true, and the next press answers false.
        changed = Value != high;
        Value = Value + StepSize < high ? Value + StepSize : high;
    }
    Update();
    return changed;
}

bool FESlider::Step(uint32_t message)
{
    return StepWithin(message, Minimum, Maximum);
}

void FESlider::Show(bool show)
{
    ShowOrHide(Backing, show);
    ShowOrHide(Handle, show);
    ShowOrHide(ValueText, show);
    ShowOrHide(Fill, show);
    // EndCap and Sixth are hidden with the rest, but showing the slider does not bring them back.
    if (!show)
    {
        FEngHideObject(EndCap);
        FEngHideObject(Sixth);
    }
}

void FESlider::RunScriptOnAll(const char *script)
{
    FEObject *objects[] = {Backing, Handle, ValueText, Fill, EndCap, Sixth};
    for (FEObject *o : objects)
        FEngSetObjectScript(o, script, true);
}

void FESlider::Highlight()
{
    RunScriptOnAll("Highlight");
}

void FESlider::UnHighlight()
{
    RunScriptOnAll("UnHighlight");
}

void FESlider::Update()
{
    if (Vertical)
        DrawVertical();
    else
        DrawHorizontal();
}

void FESlider::DrawHorizontal()
{
    float bx = 0, by = 0, bw = 0, bh = 0, hw = 0, hh = 0;
    FEngGetObjectBounds(Backing, &bx, &by, &bw, &bh);
    FEngGetObjectSize(Handle, &hw, &hh);
    const float t = GetFraction();
    // The handle is centred on the end of the fill. With the backing at 100, a margin of 46, a
    // track of 108, a fraction of 0.5 and a handle 10 wide, its left edge is at 195 and its centre
    // at 200, where the fill from 146 ends.
    FEngSetObjectTopLeft(Handle, bx + Margin + t * TrackLength - hw / 2.0f, by + (bh - hh) / 2.0f - 1.0f);
    FEngSetObjectWidth(Fill, t * TrackLength);
    FEngSetObjectTopLeft(Fill, bx + Margin, by + (bh - hh) / 2.0f + 1.0f);
    // The cast drops the fraction, so 7.9 shows as 7.
    if (ValueText != nullptr)
        FEngPrintfObject(ValueText, "%d", (int)Value);
}

void FESlider::DrawVertical()
{
    float cx = 0, cy = 0;
    FEngGetObjectCenter(Backing, &cx, &cy);
    const float t = GetFraction();
    // The handle uses 95% of the track, and y falls as the value rises.
    const float travel = 0.95f * t * TrackLength;
    // The extra 7 applies above the minimum. With a track of 100 and a fraction of 0.5 the travel
    // is 47.5, so the handle sits at cy - 4.5.
    FEngSetObjectCenter(Handle, cx + 1.0f, cy + TrackLength / 2.0f - travel - (t > 0.0f ? 7.0f : 0.0f));
    FEngHideObject(EndCap);
    FEngHideObject(Sixth);
    FEngSetObjectWidth(Fill, travel);
    // Centred half the travel below the handle: in the same example at cy + 19.25, so a length of
    // 47.5 along y ends at the handle's centre.
    FEngSetObjectCenter(Fill, cx + 4.0f, cy + TrackLength / 2.0f - travel / 2.0f - 7.0f);
    if (ValueText != nullptr)
        FEngPrintfObject(ValueText, "%d", (int)Value);
}

// Shows EndCap and Sixth as well, unlike the base. Difference is shown even when value and
// reference are equal, until the next Update hides it.
void FECompareSlider::Show(bool show)
{
    FEObject *objects[] = {Backing, Handle, ValueText, Fill, EndCap, Sixth, Handle, Difference};
    for (FEObject *o : objects)
        ShowOrHide(o, show);
}

// Measures from 0 to Maximum and leaves Minimum out. The fill reaches the lower of value and
// reference, and Difference spans from there to the higher one.
void FECompareSlider::Update()
{
    float bx = 0, by = 0, bw = 0, bh = 0;
    FEngGetObjectBounds(Backing, &bx, &by, &bw, &bh);
    FEngSetObjectTopLeft(EndCap, bx + Margin - 4.0f, by + 4.0f);
    // A track shorter than 8 would give negative widths, so the length stops at 0.
    const float length = TrackLength - 8.0f > 0.0f ? TrackLength - 8.0f : 0.0f;
    const float d = Value - Reference;
    // A bar with no maximum has nothing to measure against: no fill and no difference.
    const bool measurable = Maximum > 0.0f;
    if (d != 0.0f && measurable)
    {
        FEngShowObject(Difference);
        FEngSetObjectScript(Difference, d > 0.0f ? "ToLesser" : "ToGreater", true);
    }
    else
        FEngHideObject(Difference);
    const float low = Value < Reference ? Value : Reference;
    const float fillWidth = measurable ? Clamp01(low / Maximum) * length : 0.0f;
    const float fillLeft = bx + Margin + 8.0f;
    FEngSetObjectWidth(Fill, fillWidth);
    FEngSetObjectTopLeft(Fill, fillLeft, by + 9.0f);
    const float diffWidth = measurable ? (d < 0.0f ? -d : d) / Maximum * length : 0.0f;
    const float fillRight = fillLeft + fillWidth;
    FEngSetObjectWidth(Difference, diffWidth);
    FEngSetObjectTopLeft(Difference, fillRight, by + 9.0f);
    // The handle marks the value's end. With a maximum of 100 and a length of 200, value 60
    // against 40 gives a fill of 80 and a difference of 40, and the handle goes to 120 - 9 past
    // the fill's left edge; with the two swapped it goes to 80 - 9.
    FEngSetObjectTopLeft(Handle, fillRight + (d >= 0.0f ? diffWidth : 0.0f) - 9.0f, by + 7.0f);
}

bool FERangeSlider::Step(uint32_t message)
{
    // The allowed range replaces the bar's own limits, which still set the scale in Update.
    return StepWithin(message, Lower, Upper);
}

void FERangeSlider::Show(bool show)
{
    FEObject *objects[] = {Backing, Handle, ValueText, Fill, EndCap, Sixth, Handle, Difference};
    for (FEObject *o : objects)
        ShowOrHide(o, show);
}

void FERangeSlider::Update()
{
    float bx = 0, by = 0, bw = 0, bh = 0;
    FEngGetObjectBounds(Backing, &bx, &by, &bw, &bh);
    const float range = Maximum - Minimum != 0.0f ? Maximum - Minimum : 1.0f;
    // The fill starts at Lower, not at the bar's start. On a track of 200 for 0 to 100, with Lower
    // 20, Value 50 and Upper 80, it starts 40 in and is 60 wide, and Difference takes the 60 after
    // it.
    const float start = bx + Margin + (Lower - Minimum) / range * TrackLength;
    const float fillWidth = (Value - Lower) / range * TrackLength;
    FEngSetObjectWidth(Fill, fillWidth);
    FEngSetObjectTopLeft(Fill, start, by + 5.0f);
    // Difference covers the room left up to Upper, so its script does not depend on the value.
    FEngSetObjectScript(Difference, "ToLesser", true);
    FEngSetObjectWidth(Difference, (Upper - Value) / range * TrackLength);
    FEngSetObjectTopLeft(Difference, start + fillWidth, by + 5.0f);
    FEngSetObjectTopLeft(Handle, start + fillWidth - 4.0f, by + 4.0f);
}
