#pragma once
// The front end's widgets as the game drives them: a widget shows, hides, refreshes, highlights
// and acts on pad messages; an option row (FEOptionWidget) is a widget on four pairs of objects
// (label and value, two arrows, two more, two hints) placed relative to the row; a slider
// (FESlider) places its handle along a base object; a graph (FEGraph) keeps sets of points to
// draw. Tests read what the widgets set on their objects.
#include <cstdint>

struct FEObject;

// STAND-IN: the front-end engine's widget classes replace these; the operations keep their
// names and meaning.
class FEWidget
{
  public:
    FEWidget() : Enabled(1), Purchased(0), Visible(1), Highlighted(0), BlinkCount(0), X(0.0f), Y(0.0f) {}
    virtual ~FEWidget() {}
    FEWidget(const FEWidget &) = delete;
    FEWidget &operator=(const FEWidget &) = delete;

    virtual void Show() { Visible = 1; }
    virtual void Hide() { Visible = 0; }
    virtual void Refresh() {}
    virtual void Highlight() { Highlighted = 1; }
    virtual void UnHighlight() { Highlighted = 0; }
    // A pad message for the widget.
    virtual void Act(uint32_t message) { (void)message; }
    virtual void Position(float x, float y)
    {
        X = x;
        Y = y;
    }
    // A short flash of the widget (counted).
    void Blink() { BlinkCount++; }

    uint8_t Enabled;
    uint8_t Purchased;
    uint8_t Visible;
    uint8_t Highlighted;
    int32_t BlinkCount;
    float X, Y;
};

enum
{
    FE_OPTION_PAIRS = 4,
    FE_OPTION_LABEL = 0, // pair 0: the label and the value object
    FE_OPTION_ARROWS = 1,
    FE_OPTION_EXTRA = 2,
    FE_OPTION_HINTS = 3,
};

class FEOptionWidget : public FEWidget
{
  public:
    explicit FEOptionWidget(float labelOffset = -276.0f, float valueOffset = -10.0f);

    void Show() override;
    void Hide() override;
    // "Highlight" / "UnHighlight" on the row's label pair.
    void Highlight() override;
    void UnHighlight() override;
    // The label object at the row's x plus the label offset, the value object at x plus the value
    // offset, both at the row's y.
    void Position(float x, float y) override;

    FEObject *Label() const { return Objects[FE_OPTION_LABEL][0]; }
    FEObject *ValueObject() const { return Objects[FE_OPTION_LABEL][1]; }

    FEObject *Objects[FE_OPTION_PAIRS][2];
    float LabelOffsets[2];
};

// A slider: the handle moves along the base; the current-value object, when there is one, grows
// from the base's left edge to the handle.
struct FESlider
{
    FEObject *Base;
    FEObject *Handle;
    FEObject *Current;
    float Min, Max;
    float Value;
    float Previous;
    float Width;        // the distance the handle travels from the minimum to the maximum
    float BaseLeft;     // the base's left edge when the slider was set up

    FESlider();
    void Init(FEObject *base, FEObject *handle, FEObject *current, float min, float max, float width);
    // Keeps the old value as the previous one; the new one is clamped to the range.
    void SetValue(float value);
    // Places the handle (and sizes the current-value object) for the value.
    void Update();
    void SetColour(uint32_t argb);
    // The value's place between the minimum (0) and the maximum (1).
    float GetFraction() const;
};

// One set of points of a graph: colour, ranges and up to the graph's points per set.
struct FEGraphSet
{
    uint32_t Colour;
    float XMin, XMax, YMin, YMax;
    int32_t Count;
    float *X;
    float *Y;
};

class FEGraph
{
  public:
    // Allocates the point sets (allocation name "FEGraph sets"); a graph whose sets cannot be
    // allocated has none (IsValid false).
    FEGraph(float x, float y, float width, float height, int sets, int pointsPerSet);
    virtual ~FEGraph();
    FEGraph(const FEGraph &) = delete;
    FEGraph &operator=(const FEGraph &) = delete;

    bool IsValid() const { return Sets != nullptr; }
    void SetStyle(int set, uint32_t colour, float xMin, float xMax, float yMin, float yMax);
    // False when the set is out of range or full.
    bool AddPoint(int set, float x, float y);
    void ClearSet(int set);
    // The number of sets that hold points.
    int CountFilledSets() const;
    virtual void Draw() { DrawCount++; }

    float X, Y, Width, Height;
    int32_t SetCount;
    int32_t PointsPerSet;
    FEGraphSet *Sets;
    int32_t DrawCount;
};
