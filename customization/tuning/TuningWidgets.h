#pragma once
// The setting widgets of the tuning screens: a slider row bound to one tuning setting of the live
// car, the curve graph whose nine bars are the nine points of a curve setting, and the nitrous graph
// whose one point trades the shot's duration against its torque.
#include "feng/widgets/FESlider.h"
#include "feng/widgets/FEWidget.h"

#include <cstdint>

enum
{
    TUNING_GRAPH_POINTS = 9,
    TUNING_GRAPH_IMAGES = 4,
};

// A slider row of one setting: it reads its range, step and value from the live settings and
// writes its steps back through SetSettingValue. The name and value texts are the row's Main and
// Value, the slider's base and knob its slider's backing and handle (the knob's centre travels the
// base's whole width).
class TuningSlider : public FESliderWidget
{
  public:
    explicit TuningSlider(int setting);

    // The display minimum and maximum (0 and 1.0 for an unavailable setting; a maximum of 0 gives
    // 1.0), the step, the value clamped to them, the adjustable range (0 and 1.0 when unavailable
    // or when its upper end is 0); then the handle is placed.
    void Refresh() override;
    // PAD_RIGHT steps up, PAD_LEFT steps down; true when the setting changed.
    bool Act(const char *package, uint32_t message) override;
    void SliderChanged() override {}
    // A step (held to the display range and to the adjustable range) is written to the setting
    // and the row refreshed; false when the setting's value stays (at an end).
    bool StepUp();
    bool StepDown();

    FEObject *UnitObject;   // takes the unit label of settings printed with two decimals
    int32_t Setting;
    float Min, Max, Step, SettingValue;
    float RangeMin, RangeMax;
    uint32_t Hints[2];
    FEObject *HintObjects[2] = {};

  private:
    bool MoveTo(float value);
};

// Refreshes a row and prints its texts: "label (unit)" or the label, and the value with one
// decimal for gears and two otherwise.
void ShowSettingRow(TuningSlider *row);

// The scale of a curve graph from its setting's display range: the minimum rounded down to a
// multiple of 50 (never below 0), the maximum to the next multiple of 50 above (a maximum of 0
// counting as 1).
void GetCurveGraphScale(float displayMin, float displayMax, float *graphMin, float *graphMax);

// One bar of the curve graph: point `Point` (0..8) of the graph's curve setting, drawn as three
// bars standing on the graph's base line (the value, the adjustable range's minimum and its maximum)
// with the pull point centred on the top of the value bar.
struct TuningGraphBar
{
    FEObject *ValueBar;   // "GRAPHBAR_%d"
    FEObject *LowBar;     // "GRAPHBAR_B_%d"
    FEObject *HighBar;    // "GRAPHBAR_C_%d"
    FEObject *PullPoint;  // "PULLPOINT_%d"
    int32_t Point;
    float Value, RangeMin, RangeMax;
    float Step;           // a tenth of the adjustable range
    float X, Y, Width, Height;
};

// The curve graph of the ECU and boost maps: nine vertical bars, one per curve point, over an
// engine-speed axis, on a scale of whole fifties.
class TuningGraph
{
  public:
    // A graph of setting 23 or 24; the dyno variant draws in 455 by 241 (else 315 by 198).
    TuningGraph(int setting, bool dynoVariant);

    // Binds the four image objects by name hash in the package (or in the engine's search when
    // the package is not loaded); objects that are not images stay unbound.
    void BindImages(const char *package, const uint32_t hashes[TUNING_GRAPH_IMAGES]);
    // The curve screen's graph in a package: the scale, the origin (the offsets moved by -292 and
    // +213), the axis title, the engine-speed marks up to the car's highest engine speed (at most
    // 9000), the six value marks, a bar per curve point bound to the package's numbered objects,
    // the unit caption; then it draws.
    void Init(const char *package, float xOffset, float yOffset);
    // Adds the next bar (numbered 1..9 in order) on its four objects (value bar, range-minimum bar,
    // range-maximum bar, pull point) at the running x; the first bar is the selected one. False
    // when the graph is full.
    bool AddBar(FEObject *const objects[4], float value, float rangeMin, float rangeMax);
    // The selected bar moves through the bars, wrapping at both ends; "UnHighlight" on the old
    // pull point, "Highlight" on the new one.
    void MoveLeft();
    void MoveRight();
    // Steps the selected bar's value by its step, held to its adjustable range and the graph's
    // scale; a new value is written to the curve point, then every bar re-reads and the graph
    // draws. False when nothing changes.
    bool StepUp();
    bool StepDown();
    // Selects the bar whose span holds x (package coordinates); false when none.
    bool SelectAt(float x);
    // Steps the selected bar once per notch, up for positive notches.
    void MouseWheel(int notches);
    // The pointer over a bar selects it; the wheel steps the selected bar.
    void PointerUpdate();
    // A click on the graph's up (or down) arrow: front-end sound event 4 (5) of scheme 0, then
    // the selected bar steps up (down).
    void ClickArrow(bool up);
    // Reads every bar's value and adjustable range from the live setting (0 when it is
    // unavailable) and the graph's scale (the setting's display range widened to whole fifties),
    // then draws.
    void RefreshAll();
    // Sizes and places every bar and its pull point.
    void Draw();
    void Highlight();
    void UnHighlight();

    // The height on the graph's scale of a value (0 at the scale's minimum, the graph's height at
    // its maximum).
    float BarHeight(float value) const;

    int32_t Setting;
    float AreaWidth, AreaHeight;
    float OriginX, OriginY;
    TuningGraphBar Bars[TUNING_GRAPH_POINTS];
    int32_t Count;
    int32_t CurrentIndex;
    FEObject *Images[TUNING_GRAPH_IMAGES];
    float Min, Max;

  private:
    bool StepBy(int direction);
    void Select(int index);
    void PrintAxes(const char *package);
    void ReadBar(TuningGraphBar &bar) const;
};

// The nitrous graph: one point at (duration, torque) in a 315 by 198 area whose origin is the
// lower left corner; a range slider moves the duration (setting 16), the model trades the torque
// (setting 17) against it, and the line of the adjustable range runs through the graph.
class TuningNitrousGraph
{
  public:
    TuningNitrousGraph();

    // Binds the package's objects, prints the axis marks and the unit, builds the slider on the
    // duration and draws. The offsets move the origin from its place in the package.
    void Init(const char *package, float xOffset, float yOffset);
    // Reads the two settings' display and adjustable ranges and their values (0 and maxima of 1
    // when unavailable or 0).
    void ReadValues();
    // Places the slider, the range line, the point and the two guides.
    void Draw();
    // -1 or +1: the slider steps the duration within its adjustable range; a new value is written
    // to the duration (the torque follows) and the graph re-read and drawn. True when it changed.
    bool Move(int direction);
    // A click on the decrease or increase button, or a wheel notch, moves by one with the arrow
    // sound of that direction.
    void PointerUpdate();

    // The point's place in package coordinates.
    float PointX() const;
    float PointY() const;

    const char *Package = "";
    float OriginX = 0.0f, OriginY = 0.0f;
    float Width = 315.0f, Height = 198.0f;
    float DurationMax = 1.0f, DurationMin = 0.0f, TorqueMax = 1.0f;
    float Duration = 0.0f, Torque = 0.0f;
    float DurationLow = 0.0f, DurationHigh = 1.0f, TorqueLow = 0.0f, TorqueHigh = 1.0f;
    FERangeSlider Slider{4.0f};
    FEObject *RangeLine = nullptr;
    FEObject *Marker = nullptr;
    FEObject *VerticalGuide = nullptr;
    FEObject *HorizontalGuide = nullptr;
    FEObject *Decrease = nullptr;
    FEObject *Increase = nullptr;

  private:
    void PrintAxes();
};

// The spacing of the nitrous graph's torque marks for a scale top of `top` (the torque's display
// maximum x 100): 50 while four steps of 50 reach it, else 100 while four of 100 do, else 200.
int GetNitrousTorqueMarkStep(int top);

// The text of the graph's unit caption: the caption's language string with the unit's text in
// place of its "%s" (torque units of the profile).
void FormatGraphUnitCaption(char *out, int size, bool metric);
