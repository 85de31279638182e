#pragma once
// A line graph widget: sets of points, each in its own colour and data range, drawn as lines in
// the widget's rectangle and revealed from the left as the progress runs from 0 to 1.
#include <cstdint>

#include "feng/widgets/FEWidget.h"

struct FEGraphSet
{
    uint32_t Colour = 0;           // 0xAARRGGBB
    float MinX = 0.0f, MinY = 0.0f; // the data range mapped onto the widget's rectangle
    float MaxX = 1.0f, MaxY = 1.0f;
    int32_t Count = 0;
    float *Points = nullptr;       // Count (x, y) pairs
};

// Where the graph's lines go: two points in clip space and a colour (none while null).
typedef void (*FEGraphLineSink)(float x0, float y0, float x1, float y1, uint32_t colour);
extern FEGraphLineSink gFEGraphLineSink;

class FEGraph : public FEWidget
{
  public:
    // Sets whose point arrays cannot be allocated get no points (IsValid false).
    FEGraph(float x, float y, float width, float height, int sets, int pointsPerSet);
    ~FEGraph() override;

    bool IsValid() const { return Valid != 0; }
    void SetStyle(int set, uint32_t colour, float minX, float maxX, float minY, float maxY);
    // Changes a set's point count, reallocating its points (kept up to the smaller count, the new
    // ones 0); false for a set out of range or a failed allocation (the set keeps its points).
    bool SetPointCount(int set, int count);
    void SetPoint(int set, int index, float x, float y);
    // Draws the graph.
    void Refresh() override;
    void Draw() { Refresh(); }

    bool Act(const char *, uint32_t) override { return false; }
    bool MouseClick(const char *, float, float) override { return false; }
    void PlaceObjects() override {}
    void Highlight(const char *) override {}
    void UnHighlight() override {}

    int32_t SetCount = 0;
    FEGraphSet *Sets = nullptr;
    float Progress = 1.0f;
    uint8_t Valid = 0;

  private:
    void MapPoint(const FEGraphSet &set, float x, float y, float *sx, float *sy) const;
};
