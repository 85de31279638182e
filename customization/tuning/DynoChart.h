#pragma once
// The dyno: recording a run of the tuned car into the tuning context's three run records, and
// the chart of torque and power over engine speed for the live car and for the first run of the
// visit.
#include "feng/widgets/FEGraph.h"

#include <cstddef>
#include <cstdint>

class CarPerformance;

enum
{
    DYNO_CHART_SETS = 4,
    DYNO_CHART_POINTS = 32,
    DYNO_AXIS_NUMBERS = 6,
};

enum : uint32_t
{
    DYNO_TORQUE_COLOUR = 0xFFAA8000u,
    DYNO_POWER_COLOUR = 0xFF1A95AFu,
    DYNO_FIRST_RUN_TORQUE_COLOUR = 0x82AA8000u,
    DYNO_FIRST_RUN_POWER_COLOUR = 0x821A95AFu,
};

// Axis maxima: newton-metres and kilowatts, or pound-feet and horsepower.
const float DYNO_METRIC_TORQUE_MAX = 813.49077f;
const float DYNO_METRIC_POWER_MAX = 447.41992f;
const float DYNO_IMPERIAL_MAX = 600.0f;
const float DYNO_NM_TO_LBFT = 0.7375621f;
const float DYNO_KW_TO_HP = 1.34102209f;
const float DYNO_RPM_NM_TO_KW = 0.00010471204f;

// Stores a run of the car (or, when clearing, an empty record): the first run of the visit
// becomes FR; a later one moves CURRENT to PREV when CURRENT holds peaks; CURRENT takes the run.
void RecordDynoRun(CarPerformance *car, bool clear);

// The chart graph (allocation name "DynoChartGraph"): four sets, 32 points each once filled, at (79, 73),
// size (486, 312).
class DynoChartGraph : public FEGraph
{
  public:
    DynoChartGraph();
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *memory);
};

// A torque curve to draw: nine points (kN·m) spread from the minimum to the top engine speed.
struct DynoCurveSource
{
    const float *Curve;
    float MinRpm;
    float TopRpm;
};

// Fills two sets from the first one given: torque, then power, 32 points each from the minimum to
// the top engine speed, in the units asked for; the first run's sets are drawn fainter.
void FillDynoChartSets(FEGraph *graph, int firstSet, const DynoCurveSource &source, bool metric, bool firstRun);

// The chart screen: its package and the graph it owns while it is open.
struct DynoChartScreen
{
    const char *PackageName;
    DynoChartGraph *Graph;
    uint8_t Busy;

    DynoChartScreen() : PackageName("UI_PerformanceDyno_Chart.fng"), Graph(nullptr), Busy(0) {}
    ~DynoChartScreen() { delete Graph; }
    DynoChartScreen(const DynoChartScreen &) = delete;
    DynoChartScreen &operator=(const DynoChartScreen &) = delete;
};

// Titles, axis numbers and the sets of the live car (and of the first run when there was one).
void ShowDynoChart(DynoChartScreen *screen, CarPerformance *car);
// Draws the screen's graph when there is one.
void DrawDynoChart(DynoChartScreen *screen);
// The sound the chart screen plays for a front-end sound event: none while busy and for events 4
// and 5, else the event itself.
int FilterDynoChartSound(const DynoChartScreen *screen, int event);

// Formats a language text that expects one "%s" with a text: the first "%s" takes it, every
// other character is copied as it stands (a text from the data is never used as a format).
void FormatLanguageText(char *out, int size, const char *format, const char *text);
