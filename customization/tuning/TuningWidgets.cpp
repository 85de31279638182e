#include "customization/tuning/TuningWidgets.h"
#include "feng/screens/FESounds.h"

#include "audio/AudioNotification.h"
#include "base/bAngle.h"
#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningSettingTexts.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "performance/TuningSettings.h"

#include <cmath>

enum : uint32_t
{
    TUNING_VALUE_UNIT_LABEL = 0xCBBCB1C5u,
};

// The front-end sound events of the graph's arrows (scheme 0).
enum
{
    GRAPH_SOUND_UP = 4,
    GRAPH_SOUND_DOWN = 5,
};

static CarTuningSettings *Live()
{
    return TheTuningContext.LiveSettings;
}

static bool IsAvailable(int setting)
{
    return Live() != nullptr && Live()->IsSettingAvailable(setting);
}

static bool IsGear(int setting)
{
    return setting >= TUNING_SETTING_GEAR_1 && setting <= TUNING_SETTING_GEAR_6;
}

TuningSlider::TuningSlider(int setting)
    : FESliderWidget(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true), UnitObject(nullptr), Setting(setting),
      Min(0.0f), Max(1.0f), Step(0.0f), SettingValue(0.0f), RangeMin(0.0f), RangeMax(1.0f)
{
    Hints[0] = Hints[1] = 0;
}

void TuningSlider::Refresh()
{
    Min = 0.0f;
    Max = 1.0f;
    RangeMin = 0.0f;
    RangeMax = 1.0f;
    SettingValue = 0.0f;
    if (IsAvailable(Setting))
    {
        CarTuningSettings *live = Live();
        Min = live->GetDisplayMin(Setting, 0, true);
        Max = live->GetDisplayMax(Setting, 0, true);
        if (Max == 0.0f)
            Max = 1.0f;
        SettingValue = live->GetValue(Setting, 0, true);
        const float high = live->GetRangeMax(Setting, 0, true);
        if (high != 0.0f)
        {
            RangeMin = live->GetRangeMin(Setting, 0, true);
            RangeMax = high;
        }
    }
    Step = GetSettingStep(Setting);
    if (SettingValue > Max)
        SettingValue = Max;
    if (SettingValue < Min)
        SettingValue = Min;
    // The knob's centre runs over the base's whole width.
    float width = 0.0f, height = 0.0f;
    FEngGetObjectSize(Slider.Backing, &width, &height);
    Slider.Margin = 0.0f;
    Slider.TrackLength = width;
    Slider.Minimum = Min;
    Slider.Maximum = Max;
    Slider.StepSize = Step;
    Slider.SetValue(SettingValue);
    Slider.Update();
}

bool TuningSlider::Act(const char *, uint32_t message)
{
    if (message == FE_MESSAGE_PAD_RIGHT)
        return StepUp();
    if (message == FE_MESSAGE_PAD_LEFT)
        return StepDown();
    return false;
}

// A step is clamped to the display range and, since the setting cannot leave it, to the
// adjustable range; it counts as a change only when the setting took a new value.
bool TuningSlider::MoveTo(float value)
{
    const float high = RangeMax > RangeMin && RangeMax < Max ? RangeMax : Max;
    const float low = RangeMax > RangeMin && RangeMin > Min ? RangeMin : Min;
    if (value > high)
        value = high;
    if (value < low)
        value = low;
    if (value == SettingValue)
        return false;
    const float before = SettingValue;
    SetSettingValue(Setting, value, -1);
    Refresh();
    return SettingValue != before;
}

bool TuningSlider::StepUp()
{
    return MoveTo(SettingValue + Step);
}

bool TuningSlider::StepDown()
{
    return MoveTo(SettingValue - Step);
}

void ShowSettingRow(TuningSlider *row)
{
    if (row == nullptr)
        return;
    row->Refresh();
    const int setting = row->Setting;
    const char *label = GetLanguageString(GetSettingLabel(setting));
    const uint32_t unitLabel = GetSettingUnitLabel(setting, Live() != nullptr && Live()->GetUnits() != 0);
    if (unitLabel != 0)
        FEngPrintfObject(row->Main, "%s (%s)", label != nullptr ? label : "",
                         GetLanguageString(unitLabel) != nullptr ? GetLanguageString(unitLabel) : "");
    else
        FEngPrintfObject(row->Main, "%s", label != nullptr ? label : "");
    if (IsGear(setting))
        FEngPrintfObject(row->Value, "%$2.1f", row->SettingValue);
    else
    {
        FEngPrintfObject(row->Value, "%$2.2f", row->SettingValue);
        FEngSetLanguageHash(row->UnitObject, TUNING_VALUE_UNIT_LABEL);
    }
    if (row->Hints[0] != 0 && row->Hints[1] != 0)
    {
        FEngSetLanguageHash(row->HintObjects[0], row->Hints[0]);
        FEngSetLanguageHash(row->HintObjects[1], row->Hints[1]);
    }
}

void GetCurveGraphScale(float displayMin, float displayMax, float *graphMin, float *graphMax)
{
    const int low = (int)displayMin / 50 * 50;
    const int high = ((int)(displayMax == 0.0f ? 1.0f : displayMax) / 50 + 1) * 50;
    if (graphMin != nullptr)
        *graphMin = (float)(low < 0 ? 0 : low);
    if (graphMax != nullptr)
        *graphMax = (float)high;
}

TuningGraph::TuningGraph(int setting, bool dynoVariant)
    : Setting(setting), AreaWidth(dynoVariant ? 455.0f : 315.0f), AreaHeight(dynoVariant ? 241.0f : 198.0f), Count(0),
      CurrentIndex(0), Min(0.0f), Max(1.0f)
{
    for (TuningGraphPoint &p : Points)
        p = TuningGraphPoint{nullptr, 0, 0.0f};
    for (FEObject *&segment : Segments)
        segment = nullptr;
    for (FEObject *&image : Images)
        image = nullptr;
}

void TuningGraph::BindImages(const char *package, const uint32_t hashes[TUNING_GRAPH_IMAGES])
{
    const bool loaded = FEngFindPackage(package) != nullptr;
    for (int i = 0; i < TUNING_GRAPH_IMAGES; i++)
    {
        FEObject *object = loaded ? FEngFindObject(package, hashes[i]) : FEngFindObjectAnywhere(hashes[i]);
        Images[i] = object != nullptr && object->Type == FE_OBJECT_IMAGE ? object : nullptr;
    }
}

bool TuningGraph::AddPoint(FEObject *object, int point)
{
    if (Count >= TUNING_GRAPH_POINTS || point < 1 || point > TUNING_GRAPH_POINTS)
        return false;
    Points[Count++] = TuningGraphPoint{object, point, 0.0f};
    return true;
}

void TuningGraph::MoveLeft()
{
    if (Count == 0)
        return;
    FEngSetObjectScript(Points[CurrentIndex].Object, "UnHighlight", true);
    CurrentIndex = CurrentIndex == 0 ? Count - 1 : CurrentIndex - 1;
    FEngSetObjectScript(Points[CurrentIndex].Object, "Highlight", true);
}

void TuningGraph::MoveRight()
{
    if (Count == 0)
        return;
    FEngSetObjectScript(Points[CurrentIndex].Object, "UnHighlight", true);
    CurrentIndex = CurrentIndex >= Count - 1 ? 0 : CurrentIndex + 1;
    FEngSetObjectScript(Points[CurrentIndex].Object, "Highlight", true);
}

bool TuningGraph::StepBy(float sign)
{
    if (Count == 0 || !IsAvailable(Setting))
        return false;
    TuningGraphPoint &p = Points[CurrentIndex];
    float value = p.Value + sign * GetSettingStep(Setting);
    if (value > Max)
        value = Max;
    if (value < Min)
        value = Min;
    if (value == p.Value)
        return false;
    SetSettingValue(Setting, value, p.Point - 1);
    p.Value = Live()->GetValue(Setting, p.Point - 1, true);
    Draw();
    return true;
}

bool TuningGraph::StepUp()
{
    return StepBy(1.0f);
}

bool TuningGraph::StepDown()
{
    return StepBy(-1.0f);
}

float TuningGraph::PointX(int index) const
{
    return Count > 1 ? AreaWidth * (float)index / (float)(Count - 1) : 0.0f;
}

float TuningGraph::PointY(float value) const
{
    return Max > Min ? AreaHeight - AreaHeight * (value - Min) / (Max - Min) : AreaHeight;
}

bool TuningGraph::SelectAt(float x)
{
    if (Count == 0)
        return false;
    const float span = Count > 1 ? AreaWidth / (float)(Count - 1) : AreaWidth;
    for (int i = 0; i < Count; i++)
    {
        if (x >= PointX(i) - span * 0.5f && x < PointX(i) + span * 0.5f)
        {
            if (i != CurrentIndex)
            {
                FEngSetObjectScript(Points[CurrentIndex].Object, "UnHighlight", true);
                CurrentIndex = i;
                FEngSetObjectScript(Points[CurrentIndex].Object, "Highlight", true);
            }
            return true;
        }
    }
    return false;
}

void TuningGraph::MouseWheel(int notches)
{
    if (notches > 0)
        StepUp();
    else if (notches < 0)
        StepDown();
}

void TuningGraph::ClickArrow(bool up)
{
    FEngPlaySoundEvent(up ? GRAPH_SOUND_UP : GRAPH_SOUND_DOWN, 0);
    if (up)
        StepUp();
    else
        StepDown();
}

void TuningGraph::RefreshAll()
{
    const bool available = IsAvailable(Setting);
    Min = 0.0f;
    Max = 1.0f;
    if (available)
        GetCurveGraphScale(Live()->GetDisplayMin(Setting, 0, true), Live()->GetDisplayMax(Setting, 0, true), &Min, &Max);
    if (Max <= Min)
        Max = Min + 1.0f;
    for (int i = 0; i < Count; i++)
    {
        float value = available ? Live()->GetValue(Setting, Points[i].Point - 1, true) : 0.0f;
        Points[i].Value = value < Min ? Min : (value > Max ? Max : value);
    }
    Draw();
}

void TuningGraph::Draw()
{
    for (int i = 0; i < Count; i++)
        FEngSetObjectCenter(Points[i].Object, PointX(i), PointY(Points[i].Value));
    for (int i = 0; i + 1 < Count; i++)
    {
        FEObject *bar = Segments[i];
        if (bar == nullptr)
            continue;
        const float run = PointX(i + 1) - PointX(i);
        const float rise = PointY(Points[i].Value) - PointY(Points[i + 1].Value);
        FEngSetObjectCenter(bar, (PointX(i) + PointX(i + 1)) * 0.5f,
                            (PointY(Points[i].Value) + PointY(Points[i + 1].Value)) * 0.5f);
        FEngSetObjectWidth(bar, std::sqrt(run * run + rise * rise));
        FEngSetObjectRotation(bar, bAngToDeg(bATan(run, rise)));
    }
}
