/*
 * Shows tuning settings as slider rows, a nine-bar curve graph and a nitrous graph, and turns pad,
 * wheel and click input into edits of the live settings. The widgets keep copies of ranges and
 * values for drawing. An edit goes through SetSettingValue, after which the widget reads the
 * settings again, because the model may round a value or move others with it. Both graphs need
 * Init before they can draw, since it finds their objects and sets the origin. With no live
 * settings, or an unavailable one, the scales fall back to 0..1 so that the divisions still work.
 */
#include "customization/tuning/TuningWidgets.h"
#include "feng/screens/FESounds.h"

#include "audio/AudioNotification.h"
#include "base/StringHash.h"
#include "base/bAngle.h"
#include "customization/tuning/DynoChart.h"
#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningSettingTexts.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "performance/CarPerformance.h"
#include "performance/TuningSettings.h"
#include "race/coordinator/UnitsOption.h"

#include <cmath>
#include <cstdio>

enum : uint32_t
{
    TUNING_VALUE_UNIT_LABEL = 0xCBBCB1C5u,
    GRAPH_AXIS_TITLE = 0x83841A5Eu,
    CURVE_AXIS_LABEL = 0x3389F685u,
    GRAPH_UNIT_CAPTION = 0xCB9A2C64u,
    GRAPH_UNIT_FORMAT = 0x38D548D2u,
    GRAPH_UNIT_METRIC = 0x5B81D613u,
    GRAPH_UNIT_IMPERIAL = 0xACB8DFF3u,
    NITROUS_AXIS_LABEL = 0x035C9376u,
    NITROUS_RANGE_LINE = 0x11495CD6u,
    NITROUS_MARKER = 0x9C90D375u,
    NITROUS_VERTICAL_GUIDE = 0x01183698u,
    NITROUS_HORIZONTAL_GUIDE = 0xD35A7923u,
    NITROUS_DECREASE = 0xD1CDA594u,
    NITROUS_INCREASE = 0x9345E4A7u,
};

// The front-end sound events of the graph's arrows (scheme 0).
enum
{
    GRAPH_SOUND_UP = 4,
    GRAPH_SOUND_DOWN = 5,
    // The same two events serve the other way round here: the curve graph plays 4 for up, the
    // nitrous graph plays 4 for decrease.
    NITROUS_SOUND_DECREASE = 4,
    NITROUS_SOUND_INCREASE = 5,
};

static CarTuningSettings *Live()
{
    return TheTuningContext.LiveSettings;
}

static bool IsAvailable(int setting)
{
    // Callers test this before they use Live() unchecked, so it covers both a missing car and a
    // setting the car lacks.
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
    // Zero hints make ShowSettingRow leave the hint objects alone; both must be set for either to
    // be shown.
    Hints[0] = Hints[1] = 0;
}

void TuningSlider::Refresh()
{
    // The defaults go in first, so a setting that has become unavailable shows 0 on a 0..1 scale
    // and not its last values.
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
        // An upper end of 0 is taken as no adjustable range: both ends keep 0 and 1, and the lower
        // end is not read.
        if (high != 0.0f)
        {
            RangeMin = live->GetRangeMin(Setting, 0, true);
            RangeMax = high;
        }
    }
    Step = GetSettingStep(Setting);
    // The upper limit is applied first, so the minimum wins if the two ever cross.
    if (SettingValue > Max)
        SettingValue = Max;
    if (SettingValue < Min)
        SettingValue = Min;
    // The knob's centre runs over the base's whole width.
    float width = 0.0f, height = 0.0f;
    // The track is measured from the base object at each refresh, and with no margin the knob's
    // centre reaches both edges.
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
    // An adjustable end counts only when the range is not empty and the end lies inside the
    // display range. With display 0..10 and adjustable 2..8, a step up from 7.9 would reach 8.23
    // and is held to 8.
    const float high = RangeMax > RangeMin && RangeMax < Max ? RangeMax : Max;
    const float low = RangeMax > RangeMin && RangeMin > Min ? RangeMin : Min;
    if (value > high)
        value = high;
    if (value < low)
        value = low;
    // At an end the clamped value equals the current one, so nothing is written.
    if (value == SettingValue)
        return false;
    // Kept before the write because Refresh overwrites SettingValue with what the setting really
    // holds. If the setting rounds back to its old value, the step reports no change.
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
    // Non-zero units select the metric label; without live settings the imperial one is used.
    const uint32_t unitLabel = GetSettingUnitLabel(setting, Live() != nullptr && Live()->GetUnits() != 0);
    if (unitLabel != 0)
        FEngPrintfObject(row->Main, "%s (%s)", label != nullptr ? label : "",
                         GetLanguageString(unitLabel) != nullptr ? GetLanguageString(unitLabel) : "");
    else
        FEngPrintfObject(row->Main, "%s", label != nullptr ? label : "");
    // Gears are plain ratios with one decimal, and their unit object is not touched.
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
    // Integer division does the rounding: a minimum of 130 gives 100. A negative minimum is raised
    // to 0 below.
    const int low = (int)displayMin / 50 * 50;
    // Adding one after the division puts the top above the maximum even on an exact multiple: 260
    // gives 300, but 300 gives 350. A maximum of 0 gives 50.
    const int high = ((int)(displayMax == 0.0f ? 1.0f : displayMax) / 50 + 1) * 50;
    if (graphMin != nullptr)
        *graphMin = (float)(low < 0 ? 0 : low);
    if (graphMax != nullptr)
        *graphMax = (float)high;
}

TuningGraph::TuningGraph(int setting, bool dynoVariant)
    : Setting(setting), AreaWidth(dynoVariant ? 455.0f : 315.0f), AreaHeight(dynoVariant ? 241.0f : 198.0f),
      OriginX(0.0f), OriginY(0.0f), Count(0), CurrentIndex(0), Min(0.0f), Max(1.0f)
{
    for (TuningGraphBar &bar : Bars)
        bar = TuningGraphBar{nullptr, nullptr, nullptr, nullptr, 0, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (FEObject *&image : Images)
        image = nullptr;
}

void TuningGraph::BindImages(const char *package, const uint32_t hashes[TUNING_GRAPH_IMAGES])
{
    // The loaded state is looked up once and decides where all four hashes are searched.
    const bool loaded = FEngFindPackage(package) != nullptr;
    for (int i = 0; i < TUNING_GRAPH_IMAGES; i++)
    {
        FEObject *object = loaded ? FEngFindObject(package, hashes[i]) : FEngFindObjectAnywhere(hashes[i]);
        Images[i] = object != nullptr && object->Type == FE_OBJECT_IMAGE ? object : nullptr;
    }
}

// The scale from the setting's display range; 0..1 when it is unavailable.
static void GetGraphScale(int setting, float *low, float *high)
{
    *low = 0.0f;
    *high = 1.0f;
    if (IsAvailable(setting))
        GetCurveGraphScale(Live()->GetDisplayMin(setting, 0, true), Live()->GetDisplayMax(setting, 0, true), low, high);
    // BarHeight divides by the span, so the top must lie above the bottom.
    if (*high <= *low)
        *high = *low + 1.0f;
}

void TuningGraph::Init(const char *package, float xOffset, float yOffset)
{
    // The scale and origin come first: PrintAxes uses both, and AddBar copies the origin into each
    // bar.
    GetGraphScale(Setting, &Min, &Max);
    OriginX = xOffset - 292.0f;
    OriginY = yOffset + 213.0f;
    PrintAxes(package);
    char name[32];
    for (int i = 0; i < TUNING_GRAPH_POINTS; i++)
    {
        static const char *const kFormats[4] = {"GRAPHBAR_%d", "GRAPHBAR_B_%d", "GRAPHBAR_C_%d", "PULLPOINT_%d"};
        FEObject *objects[4];
        for (int k = 0; k < 4; k++)
        {
            // Object names count from 1 and points from 0, so point 0 is drawn by "GRAPHBAR_1" and
            // its companions.
            std::snprintf(name, sizeof(name), kFormats[k], i + 1);
            objects[k] = FEngFindImageByName(package, name);
        }
        TuningGraphBar bar = {};
        // ReadBar picks the curve point by this field, so it is set before the call.
        bar.Point = i;
        ReadBar(bar);
        AddBar(objects, bar.Value, bar.RangeMin, bar.RangeMax);
    }
    char caption[FE_OBJECT_TEXT_SIZE];
    FormatGraphUnitCaption(caption, sizeof(caption), UseMetricUnits());
    FEngPrintf(package, GRAPH_UNIT_CAPTION, "%s", caption);
    Draw();
}

// The car's highest engine speed as its tuning record computes it, as a whole number.
static int GetTunedMaxEngineSpeed()
{
    CarPerformance *car = GetTunedCarPerformance();
    // Without a tuned car the speed is 0, which makes PrintAxes hide all the engine-speed marks.
    return car != nullptr ? (int)car->GetTuning(true).Engine.MaxRpm : 0;
}

void TuningGraph::PrintAxes(const char *package)
{
    FEngSetLanguageHash(FEngFindObject(package, GRAPH_AXIS_TITLE), CURVE_AXIS_LABEL);
    char name[32];
    // Engine speed in thousands along the bottom, as far as the car revs (drawn to 9000 at most),
    // over nine tenths of the width.
    int top = GetTunedMaxEngineSpeed();
    if (top > 9000)
        top = 9000;
    const float span = 0.9f * AreaWidth;
    for (int k = 0; 1000 * k <= 9000; k++)
    {
        std::snprintf(name, sizeof(name), "RPM_DATA_%d", k);
        FEObject *mark = FEngFindStringByName(package, name);
        // With a top of 8000 and a width of 455 the span is 409.5, and mark 4 stands 204.75 from
        // the origin. Mark 9 falls past the span and is hidden. A top of 0 puts each mark one unit
        // past the span, which hides it without dividing by zero.
        const float x = top > 0 ? OriginX + span * ((float)(1000 * k) / (float)top) : OriginX + span + 1.0f;
        if (x <= OriginX + span)
        {
            FEngPrintfObject(mark, "%d", k);
            FEngSetObjectTopLeft(mark, x, OriginY + 3.0f);
            FEngShowObject(mark);
        }
        else
            FEngHideObject(mark);
    }
    // Six values up the side, a fifth of the scale apart.
    const int step = (int)((Max - Min) * 0.2f);
    // A scale of 100 to 350 prints 100, 150 and so on up to 350. The step is cut to a whole
    // number, so on the 0..1 fallback scale all six marks read 0.
    for (int i = 1; i <= 6; i++)
    {
        std::snprintf(name, sizeof(name), "TORQUE_DATA_%d", i);
        FEngPrintfObject(FEngFindStringByName(package, name), "%$d", (int)Min + (i - 1) * step);
    }
}

// A maximum of 0 counts as 1.
static float NonZeroMaximum(float value)
{
    return value == 0.0f ? 1.0f : value;
}

void TuningGraph::ReadBar(TuningGraphBar &bar) const
{
    // Only the value, range and step are rewritten; the objects and the place of the bar stay, so
    // RefreshAll can use this on bars already laid out.
    bar.Value = bar.RangeMin = 0.0f;
    bar.RangeMax = 1.0f;
    if (IsAvailable(Setting))
    {
        CarTuningSettings *live = Live();
        bar.Value = live->GetValue(Setting, bar.Point, true);
        bar.RangeMin = live->GetRangeMin(Setting, bar.Point, true);
        bar.RangeMax = NonZeroMaximum(live->GetRangeMax(Setting, bar.Point, true));
    }
    // A range of 100 to 300 steps by 20. Each point has its own range, so steps may differ from
    // bar to bar.
    bar.Step = (bar.RangeMax - bar.RangeMin) * 0.1f;
}

bool TuningGraph::AddBar(FEObject *const objects[4], float value, float rangeMin, float rangeMax)
{
    // Count is also the index of the next free bar, so this keeps the write inside the array.
    if (Count >= TUNING_GRAPH_POINTS)
        return false;
    // The bars stand side by side, a ninth of the width each.
    static const float kSpacing = 455.0f * (1.0f / 9.0f);
    TuningGraphBar &bar = Bars[Count];
    bar.ValueBar = objects[0];
    bar.LowBar = objects[1];
    bar.HighBar = objects[2];
    bar.PullPoint = objects[3];
    bar.Point = Count;
    bar.Value = value;
    bar.RangeMin = rangeMin;
    bar.RangeMax = rangeMax;
    bar.Step = (rangeMax - rangeMin) * 0.1f;
    bar.X = OriginX + kSpacing * (float)Count;
    bar.Y = OriginY;
    bar.Width = kSpacing;
    bar.Height = AreaHeight;
    // The first bar becomes the selected one without its script being played; Highlight does that.
    if (Count == 0)
        CurrentIndex = 0;
    Count++;
    return true;
}

void TuningGraph::Select(int index)
{
    // Selecting the current bar again does nothing, so a resting pointer does not restart the
    // highlight script.
    if (Count == 0 || index == CurrentIndex)
        return;
    // The old pull point must be released before CurrentIndex changes, as the index is the only
    // record of it.
    FEngSetObjectScript(Bars[CurrentIndex].PullPoint, "UnHighlight", true);
    CurrentIndex = index;
    FEngSetObjectScript(Bars[CurrentIndex].PullPoint, "Highlight", true);
}

void TuningGraph::MoveLeft()
{
    // With nine bars, left from bar 0 goes to bar 8.
    if (Count > 0)
        Select(CurrentIndex == 0 ? Count - 1 : CurrentIndex - 1);
}

void TuningGraph::MoveRight()
{
    if (Count > 0)
        Select(CurrentIndex >= Count - 1 ? 0 : CurrentIndex + 1);
}

void TuningGraph::Highlight()
{
    if (Count > 0)
        FEngSetObjectScript(Bars[CurrentIndex].PullPoint, "Highlight", true);
}

void TuningGraph::UnHighlight()
{
    if (Count > 0)
        FEngSetObjectScript(Bars[CurrentIndex].PullPoint, "UnHighlight", true);
}

bool TuningGraph::StepBy(int direction)
{
    if (Count == 0 || !IsAvailable(Setting))
        return false;
    TuningGraphBar &bar = Bars[CurrentIndex];
    float value = bar.Value;
    if (direction > 0)
    {
        value += bar.Step;
        // The value is held to the point's own range first and to the drawn scale second. From 290
        // with a step of 20 and a range end of 300, the new value is 300.
        if (value > bar.RangeMax)
            value = bar.RangeMax;
        if (value > Max)
            value = Max;
    }
    else
    {
        value -= bar.Step;
        if (value < bar.RangeMin)
            value = bar.RangeMin;
        if (value < Min)
            value = Min;
    }
    // The bar is a reference into Bars, so RefreshAll changes its value in place; the old value
    // has to be saved for the comparison at the end.
    const float before = bar.Value;
    if (value == before)
        return false;
    SetSettingValue(Setting, value, bar.Point);
    // A point moved drags its neighbours: every bar reads its point again. The setting keeps its
    // value in whole hundredths of its range, so a step to a range end may leave it where it was.
    RefreshAll();
    return bar.Value != before;
}

bool TuningGraph::StepUp()
{
    return StepBy(1);
}

bool TuningGraph::StepDown()
{
    return StepBy(-1);
}

bool TuningGraph::SelectAt(float x)
{
    for (int i = 0; i < Count; i++)
    {
        // The left edge belongs to the bar and the right edge to its neighbour, so an x on a
        // shared edge picks only one.
        if (x >= Bars[i].X && x < Bars[i].X + Bars[i].Width)
        {
            Select(i);
            return true;
        }
    }
    return false;
}

void TuningGraph::MouseWheel(int notches)
{
    // Only the sign counts: a call with 3 notches makes one step.
    if (notches > 0)
        StepUp();
    else if (notches < 0)
        StepDown();
}

void TuningGraph::PointerUpdate()
{
    float x = 0.0f, y = 0.0f;
    FEngGetMousePos(&x, &y);
    // Selection comes before the wheel, so the wheel steps the bar now under the pointer. Only x
    // is tested; beside the bars the earlier selection stays and still takes the wheel.
    SelectAt(x);
    const float wheel = FEngGetMouseWheel();
    MouseWheel(wheel < 0.0f ? -1 : (wheel > 0.0f ? 1 : 0));
}

void TuningGraph::ClickArrow(bool up)
{
    // The sound plays whether or not the step can change the value.
    FEngPlaySoundEvent(up ? GRAPH_SOUND_UP : GRAPH_SOUND_DOWN, 0);
    if (up)
        StepUp();
    else
        StepDown();
}

void TuningGraph::RefreshAll()
{
    // The scale is read again before drawing because all bar heights depend on it.
    GetGraphScale(Setting, &Min, &Max);
    for (int i = 0; i < Count; i++)
        ReadBar(Bars[i]);
    Draw();
}

float TuningGraph::BarHeight(float value) const
{
    const float span = Max - Min != 0.0f ? Max - Min : 1.0f;
    // On a scale of 100 to 350 in a height of 198, the value 225 lies halfway and gives 99.
    return (value - Min) / span * AreaHeight;
}

// A bar of the bar's width and the given height standing on the bar's base line.
static void StandBar(FEObject *object, const TuningGraphBar &bar, float height)
{
    FEngSetObjectWidth(object, bar.Width);
    FEngSetObjectHeight(object, height);
    // Screen y grows downwards, so the top edge is the base line minus the height.
    FEngSetObjectTopLeft(object, bar.X, bar.Y - height);
}

void TuningGraph::Draw()
{
    for (int i = 0; i < Count; i++)
    {
        const TuningGraphBar &bar = Bars[i];
        const float height = BarHeight(bar.Value);
        StandBar(bar.ValueBar, bar, height);
        StandBar(bar.LowBar, bar, BarHeight(bar.RangeMin));
        StandBar(bar.HighBar, bar, BarHeight(bar.RangeMax));
        FEngSetObjectCenter(bar.PullPoint, bar.X + bar.Width * 0.5f, bar.Y - height);
    }
}

void FormatGraphUnitCaption(char *out, int size, bool metric)
{
    const char *unit = FindLanguageString(metric ? GRAPH_UNIT_METRIC : GRAPH_UNIT_IMPERIAL);
    FormatLanguageText(out, size, FindLanguageString(GRAPH_UNIT_FORMAT), unit);
}

int GetNitrousTorqueMarkStep(int top)
{
    // The divisions drop remainders: a top of 249 still gives 50, 250 gives 100, 499 gives 100 and
    // 500 gives 200.
    return top / 50 <= 4 ? 50 : (top / 100 <= 4 ? 100 : 200);
}

TuningNitrousGraph::TuningNitrousGraph() = default;

// A maximum of 0 counts as 1 (the graph divides by it).
static float NonZero(float value)
{
    return value == 0.0f ? 1.0f : value;
}

void TuningNitrousGraph::ReadValues()
{
    CarTuningSettings *live = Live();
    const int duration = TUNING_SETTING_NITROUS_DURATION, torque = TUNING_SETTING_NITROUS_TORQUE;
    // All values are reset first, and the maxima to 1, since the drawing code divides by them.
    // Live is used only after an availability check, so it may be null here.
    DurationMin = 0.0f;
    DurationMax = TorqueMax = 1.0f;
    Duration = Torque = 0.0f;
    DurationLow = TorqueLow = 0.0f;
    DurationHigh = TorqueHigh = 1.0f;
    if (IsAvailable(duration))
    {
        DurationMin = live->GetDisplayMin(duration, 0, true);
        DurationMax = NonZero(live->GetDisplayMax(duration, 0, true));
        Duration = live->GetValue(duration, 0, true);
        DurationLow = live->GetRangeMin(duration, 0, true);
        DurationHigh = NonZero(live->GetRangeMax(duration, 0, true));
    }
    if (IsAvailable(torque))
    {
        // No display minimum is read for torque: the graph draws both axes from 0.
        TorqueMax = NonZero(live->GetDisplayMax(torque, 0, true));
        Torque = live->GetValue(torque, 0, true);
        TorqueLow = live->GetRangeMin(torque, 0, true);
        TorqueHigh = NonZero(live->GetRangeMax(torque, 0, true));
    }
}

void TuningNitrousGraph::Init(const char *package, float xOffset, float yOffset)
{
    // Only the pointer is kept, so the caller's string must stay valid as long as the graph uses
    // it.
    Package = package != nullptr ? package : "";
    // The axis marks divide by the maxima and the slider starts from the duration's range, so the
    // values are read before either is set up.
    ReadValues();
    OriginX = xOffset - 148.0f;
    OriginY = yOffset + 122.0f;
    RangeLine = FEngFindObject(Package, NITROUS_RANGE_LINE);
    Marker = FEngFindObject(Package, NITROUS_MARKER);
    VerticalGuide = FEngFindObject(Package, NITROUS_VERTICAL_GUIDE);
    HorizontalGuide = FEngFindObject(Package, NITROUS_HORIZONTAL_GUIDE);
    Decrease = FEngFindObject(Package, NITROUS_DECREASE);
    Increase = FEngFindObject(Package, NITROUS_INCREASE);
    PrintAxes();

    FESliderDesc desc;
    desc.Package = Package;
    desc.Backing = "Slider_base_1";
    desc.Fill = "Slider_Knob_1";
    desc.Handle = "Slider_handle_1";
    desc.Sixth = "Slider_Beg_1";
    desc.EndCap = "Slider_End_1";
    desc.ValueText = "slider_value";
    // The slider spans the adjustable range, not the whole axis, in ten steps: 2 to 7 seconds
    // moves by 0.5.
    desc.Minimum = DurationLow;
    desc.Maximum = DurationHigh;
    desc.Value = Duration;
    desc.Step = (DurationHigh - DurationLow) * 0.1f;
    desc.Margin = 4.0f;
    Slider.Bind(desc, false);
    Slider.Difference = FEngFindImage(Package, FEHashUpper("Slider_B_handle_1"));
    Slider.Lower = DurationLow;
    Slider.Upper = DurationHigh;
    Slider.SetValue(Duration);
    // The duration takes the slider's value (held to its adjustable range), the torque follows.
    SetSettingValue(TUNING_SETTING_NITROUS_DURATION, Slider.Value, 0);
    // Read again because writing the duration can also change the torque that Draw is about to
    // place.
    ReadValues();

    char caption[FE_OBJECT_TEXT_SIZE];
    FormatGraphUnitCaption(caption, sizeof(caption), UseMetricUnits());
    FEngPrintf(Package, GRAPH_UNIT_CAPTION, "%s", caption);
    Draw();
}

void TuningNitrousGraph::PrintAxes()
{
    FEngSetLanguageHash(FEngFindObject(Package, GRAPH_AXIS_TITLE), NITROUS_AXIS_LABEL);
    char name[32];
    // Seconds along the bottom, every two up to 18, as far as the duration's scale reaches.
    for (int v = 0; v <= 18; v += 2)
    {
        std::snprintf(name, sizeof(name), "RPM_DATA_%d", v / 2);
        FEObject *mark = FEngFindStringByName(Package, name);
        // With a maximum of 10 and a width of 315, the 4 second mark stands 126 from the origin.
        // The 10 second mark would sit exactly on the right edge and is hidden, since the test
        // below is strict.
        const float x = OriginX + (float)v / DurationMax * Width;
        if (x < OriginX + Width)
        {
            FEngPrintfObject(mark, "%d", v);
            FEngSetObjectTopLeft(mark, x, OriginY + 6.0f);
            FEngShowObject(mark);
        }
        else
            FEngHideObject(mark);
    }
    // Torque up the side: four marks 50, 100 or 200 apart, as few as keep them within four steps.
    // The display maximum comes from the car's data: held to a range an int takes (NaN gives 0).
    const float scaled = TorqueMax * 100.0f;
    const int top = scaled > 0.0f ? (int)(scaled < 100000.0f ? scaled : 100000.0f) : 0;
    const int step = GetNitrousTorqueMarkStep(top);
    for (int j = 0; j < 4; j++)
    {
        std::snprintf(name, sizeof(name), "TORQUE_DATA_%d", j + 1);
        FEObject *mark = FEngFindStringByName(Package, name);
        // The top value is drawn 16 below the upper edge. For a top of 250 the step is 100: the
        // marks 0, 100 and 200 fit, while 300 would rise 218.4 in a height of 198 and is hidden.
        const float y = OriginY - (float)(j * step) / (float)(top > 0 ? top : 1) * (Height - 16.0f);
        if (y >= OriginY - Height)
        {
            FEngPrintfObject(mark, "%$d", j * step);
            float width = 0.0f, height = 0.0f;
            // The text is measured after printing, because its width is needed to end it 8 units
            // left of the axis.
            FEngGetObjectSize(mark, &width, &height);
            FEngSetObjectTopLeft(mark, OriginX - 8.0f - width, y);
            FEngShowObject(mark);
        }
        else
            FEngHideObject(mark);
    }
}

float TuningNitrousGraph::PointX() const
{
    return OriginX + Duration / DurationMax * Width;
}

float TuningNitrousGraph::PointY() const
{
    // Torque rises up the screen, so it is subtracted from the origin.
    return OriginY - Torque / TorqueMax * Height;
}

void TuningNitrousGraph::Draw()
{
    Slider.Update();
    // The line of the adjustable range: an upright bar as long as the range box's diagonal, turned
    // by the angle of the box's height to its width, so that it runs from the longest shot of the
    // least torque to the shortest of the most.
    const float a = (TorqueHigh - TorqueLow) / TorqueMax;
    const float b = (DurationHigh - DurationLow) / DurationMax;
    const float rise = a * Height, run = b * Width;
    // A box covering half the torque axis and 0.4 of the duration axis has a rise of 99 and a run
    // of 126, which gives a line about 160.2 long.
    FEngSetObjectHeight(RangeLine, std::sqrt(rise * rise + run * run));
    // The angle counts 65536 to a full turn and the factor is 360 / 65536, so 16384 becomes 90
    // degrees. The mask keeps it within one turn.
    FEngSetObjectRotation(RangeLine, (float)(bATan(rise, run) & 0xFFFF) * 0.0054931640625f);
    const float lowX = OriginX + DurationLow / DurationMax * Width, lowY = OriginY - TorqueLow / TorqueMax * Height;
    const float highX = OriginX + DurationHigh / DurationMax * Width,
                highY = OriginY - TorqueHigh / TorqueMax * Height;
    // The two diagonals of a box share their midpoint, so the low and high corners give the centre
    // although the line joins the other two.
    FEngSetObjectCenter(RangeLine, (lowX + highX) * 0.5f, (lowY + highY) * 0.5f);
    const float x = PointX(), y = PointY();
    FEngSetObjectCenter(Marker, x, y);
    // Each guide spans the whole area and follows the point in one direction only.
    FEngSetObjectCenter(VerticalGuide, x, OriginY - Height * 0.5f);
    FEngSetObjectHeight(VerticalGuide, Height);
    FEngSetObjectCenter(HorizontalGuide, OriginX + Width * 0.5f, y);
    FEngSetObjectWidth(HorizontalGuide, Width);
}

bool TuningNitrousGraph::Move(int direction)
{
    if (direction == 0 || !IsAvailable(TUNING_SETTING_NITROUS_DURATION))
        return false;
    // The slider decides whether there is room to move; when it refuses, the setting is neither
    // written nor read again.
    if (!Slider.Step(direction < 0 ? FE_PAD_LEFT : FE_PAD_RIGHT))
        return false;
    SetSettingValue(TUNING_SETTING_NITROUS_DURATION, Slider.Value, 0);
    ReadValues();
    Draw();
    return true;
}

void TuningNitrousGraph::PointerUpdate()
{
    int direction = 0;
    // A click on a button takes precedence, and the wheel is read only when neither button was
    // clicked.
    if (FEngIsMouseClickOver(Decrease))
        direction = -1;
    else if (FEngIsMouseClickOver(Increase))
        direction = 1;
    else
    {
        const float wheel = FEngGetMouseWheel();
        direction = wheel < 0.0f ? -1 : (wheel > 0.0f ? 1 : 0);
    }
    if (direction == 0)
        return;
    // As with the curve graph's arrows, the sound comes before the move and is heard even at the
    // end of the range.
    FEngPlaySoundEvent(direction < 0 ? NITROUS_SOUND_DECREASE : NITROUS_SOUND_INCREASE, 0);
    Move(direction);
}
