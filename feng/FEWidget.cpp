// STAND-IN: see the header.
#include "feng/FEWidget.h"

#include "base/MemoryPool.h"
#include "feng/FEObject.h"

#include <cstring>

FEOptionWidget::FEOptionWidget(float labelOffset, float valueOffset)
{
    memset(Objects, 0, sizeof(Objects));
    // Slot 0 shifts the label and slot 1 the value object, as Position reads them.
    LabelOffsets[0] = labelOffset;
    LabelOffsets[1] = valueOffset;
}

void FEOptionWidget::Show()
{
    FEWidget::Show();
    for (FEObject *(&pair)[2] : Objects)
    {
        FEngShowObject(pair[0]);
        FEngShowObject(pair[1]);
    }
}

void FEOptionWidget::Hide()
{
    FEWidget::Hide();
    for (FEObject *(&pair)[2] : Objects)
    {
        FEngHideObject(pair[0]);
        FEngHideObject(pair[1]);
    }
}

void FEOptionWidget::Highlight()
{
    FEWidget::Highlight();
    FEngSetObjectScript(Label(), "Highlight", true);
    FEngSetObjectScript(ValueObject(), "Highlight", true);
}

void FEOptionWidget::UnHighlight()
{
    FEWidget::UnHighlight();
    FEngSetObjectScript(Label(), "UnHighlight", true);
    FEngSetObjectScript(ValueObject(), "UnHighlight", true);
}

// Both objects share y and differ only by their offsets: x 100 with offsets 0 and 180 puts them at
// 100 and 280.
void FEOptionWidget::Position(float x, float y)
{
    FEWidget::Position(x, y);
    FEngSetObjectTopLeft(Label(), x + LabelOffsets[0], y);
    FEngSetObjectTopLeft(ValueObject(), x + LabelOffsets[1], y);
}

FESlider::FESlider()
    : Base(nullptr), Handle(nullptr), Current(nullptr), Min(0.0f), Max(1.0f), Value(0.0f), Previous(0.0f), Width(0.0f),
      BaseLeft(0.0f)
{
}

// The base's left edge is read once, here, so a base that moves later needs another Init. The
// handle stays where it is until Update.
void FESlider::Init(FEObject *base, FEObject *handle, FEObject *current, float min, float max, float width)
{
    Base = base;
    Handle = handle;
    Current = current;
    Min = min;
    Max = max;
    Width = width;
    Value = Previous = min;
    float top;
    FEngGetObjectTopLeft(base, &BaseLeft, &top);
}

// Previous takes the old value on every call, even when the value does not change. Nothing moves
// on screen until Update.
void FESlider::SetValue(float value)
{
    Previous = Value;
    Value = value < Min ? Min : (value > Max ? Max : value);
}

float FESlider::GetFraction() const
{
    // An empty or reversed range gives 0 instead of a division by zero.
    return Max > Min ? (Value - Min) / (Max - Min) : 0.0f;
}

void FESlider::Update()
{
    // With the base at 100, a width of 200 and a fraction of 0.25, the handle's centre goes to
    // 150; its height on screen is kept.
    const float at = BaseLeft + GetFraction() * Width;
    float cx, cy;
    FEngGetObjectCenter(Handle, &cx, &cy);
    FEngSetObjectCenter(Handle, at, cy);
    if (Current != nullptr)
    {
        float left, top, width, height;
        // The bounds are read before either corner moves, so the bar keeps its top and bottom
        // while it stretches from the base's left edge to the handle's centre.
        FEngGetObjectBounds(Current, &left, &top, &width, &height);
        FEngSetObjectTopLeft(Current, BaseLeft, top);
        FEngSetObjectBottomRight(Current, at, top + height);
    }
}

void FESlider::SetColour(uint32_t argb)
{
    FEngSetObjectColor(Base, argb);
    FEngSetObjectColor(Handle, argb);
    FEngSetObjectColor(Current, argb);
}

// Bad counts or a failed allocation leave SetCount at 0, and the range checks of the other methods
// then turn every call into a no-op.
FEGraph::FEGraph(float x, float y, float width, float height, int sets, int pointsPerSet)
    : X(x), Y(y), Width(width), Height(height), SetCount(0), PointsPerSet(0), Sets(nullptr), DrawCount(0)
{
    if (sets <= 0 || pointsPerSet <= 0)
        return;
    // One block: the set records, then every set's x and y points.
    const int bytes = (int)(sizeof(FEGraphSet) * sets + sizeof(float) * 2 * sets * pointsPerSet);
    uint8_t *block = (uint8_t *)bMallocTagged(bytes, "FEGraph sets", __LINE__, 0);
    if (block == nullptr)
        return;
    // Zeroing also starts each set with a Count of 0.
    memset(block, 0, bytes);
    Sets = (FEGraphSet *)block;
    float *points = (float *)(block + sizeof(FEGraphSet) * sets);
    for (int i = 0; i < sets; i++)
    {
        // Each set has its x values followed by its y values: with 50 points per set, set 1 has X
        // at float 100 and Y at float 150.
        Sets[i].X = points + 2 * i * pointsPerSet;
        Sets[i].Y = Sets[i].X + pointsPerSet;
    }
    SetCount = sets;
    PointsPerSet = pointsPerSet;
}

FEGraph::~FEGraph()
{
    // The points lie in the same block as the records, so this one call frees both.
    if (Sets != nullptr)
        bFree(Sets);
}

void FEGraph::SetStyle(int set, uint32_t colour, float xMin, float xMax, float yMin, float yMax)
{
    if (set < 0 || set >= SetCount)
        return;
    FEGraphSet &s = Sets[set];
    s.Colour = colour;
    s.XMin = xMin;
    s.XMax = xMax;
    s.YMin = yMin;
    s.YMax = yMax;
}

// Points keep the order in which they are added; a full set refuses more and returns false.
bool FEGraph::AddPoint(int set, float x, float y)
{
    if (set < 0 || set >= SetCount || Sets[set].Count >= PointsPerSet)
        return false;
    FEGraphSet &s = Sets[set];
    s.X[s.Count] = x;
    s.Y[s.Count] = y;
    s.Count++;
    return true;
}

void FEGraph::ClearSet(int set)
{
    // Only the count is reset: the set keeps its style, and new points overwrite the old ones.
    if (set >= 0 && set < SetCount)
        Sets[set].Count = 0;
}

int FEGraph::CountFilledSets() const
{
    int n = 0;
    for (int i = 0; i < SetCount; i++)
        n += Sets[i].Count > 0 ? 1 : 0;
    return n;
}
