/*
 * Records dyno runs of a car in the shared tuning context and draws torque and power over engine
 * speed. RecordDynoRun fills the first, previous and current records; ShowDynoChart later reads
 * the first one and the live car's tuning. It builds the graph, prints titles and axis numbers,
 * and has FillDynoChartSets turn each nine-point torque curve into a torque set and a power set.
 * DrawDynoChart then only draws what was built, so a run must be recorded before the chart is
 * shown to appear as the fainter pair.
 */
#include "customization/tuning/DynoChart.h"

#include "base/LookupTable.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "customization/tuning/TuningContext.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "performance/CarPerformance.h"
#include "race/coordinator/UnitsOption.h"

#include <cmath>
#include <cstdio>

// The two axis prefixes are hashes to be continued: ShowDynoChart appends the digits 1 to 6 to
// reach the object of each axis number.
enum : uint32_t
{
    DYNO_TORQUE_TITLE_OBJECT = 0xE2A8254Cu,
    DYNO_TORQUE_TITLE_LABEL = 103308928u,
    DYNO_TORQUE_UNIT_METRIC = 1535235514u,
    DYNO_TORQUE_UNIT_IMPERIAL = 0xCBBC6512u,
    DYNO_POWER_TITLE_OBJECT = 591787678u,
    DYNO_POWER_TITLE_LABEL = 953501906u,
    DYNO_POWER_UNIT_METRIC = 1535235603u,
    DYNO_POWER_UNIT_IMPERIAL = 0xACB8DFF3u,
    DYNO_POWER_AXIS_PREFIX = 0xEEC8134Fu,
    DYNO_TORQUE_AXIS_PREFIX = 582319799u,
    DYNO_MISSING_TEXT = 0xC01A6F63u,
};

static const float SECONDS_TO_TICKS = 4000.0f;

// After runs A and B, First is A, Previous is A and Current is B. Clearing then moves B to
// Previous and empties Current; the next run finds no peak torque in Current and so leaves B in
// Previous.
void RecordDynoRun(CarPerformance *car, bool clear)
{
    TuningContext &context = TheTuningContext;
    DynoRunRecord run;
    run.Clear();
    if (!clear && car != nullptr)
    {
        run.TopSpeed = car->GetTopSpeed();
        run.Times[0] = (int32_t)std::lround(car->GetTimeTo60() * SECONDS_TO_TICKS);
        run.Times[1] = (int32_t)std::lround(car->GetTimeTo100() * SECONDS_TO_TICKS);
        run.Peaks[0] = car->GetPeakPower(&run.PeakRpm[0], false);
        run.Peaks[1] = car->GetPeakTorque(&run.PeakRpm[1], false);
        const TuningRecord &tuning = car->GetTuning(true);
        // Kept with the curve because its points are spread up to this speed, and the live car's
        // limit may differ by the time the first run is drawn.
        run.TopRpm = tuning.Engine.MaxRpm;
        for (int i = 0; i < DYNO_CURVE_POINTS; i++)
            run.Curve[i] = tuning.Engine.Torque[i];
    }
    if (context.DynoRunCount == 0)
        context.First = run;
    else if (context.Current.Peaks[1] > 0.0f)
        context.Previous = context.Current;
    // Has to follow the move to Previous, which would otherwise receive the new run.
    context.Current = run;
    // Clearing doesn't count as a run, so the next real run after an initial clear still becomes
    // First.
    if (!clear)
        context.DynoRunCount++;
}

DynoChartGraph::DynoChartGraph() : FEGraph(79.0f, 73.0f, 486.0f, 312.0f, DYNO_CHART_SETS, 0) {}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, which is what the null checks in ShowDynoChart rely on.
void *DynoChartGraph::operator new(size_t size) noexcept
{
    return bMallocTagged((int)size, "DynoChartGraph", __LINE__, 0);
}

void DynoChartGraph::operator delete(void *memory)
{
    if (memory != nullptr)
        bFree(memory);
}

void FillDynoChartSets(FEGraph *graph, int firstSet, const DynoCurveSource &source, bool metric, bool firstRun)
{
    // An empty or reversed speed range would make the divisions by the span below meaningless, so
    // the sets are left as they are.
    if (graph == nullptr || !graph->IsValid() || source.Curve == nullptr || source.TopRpm <= source.MinRpm)
        return;
    const float torqueMax = metric ? DYNO_METRIC_TORQUE_MAX : DYNO_IMPERIAL_MAX;
    const float powerMax = metric ? DYNO_METRIC_POWER_MAX : DYNO_IMPERIAL_MAX;
    const int torqueSet = firstSet;
    const int powerSet = firstSet + 1;
    if (!graph->SetPointCount(torqueSet, DYNO_CHART_POINTS) || !graph->SetPointCount(powerSet, DYNO_CHART_POINTS))
        return;
    graph->SetStyle(torqueSet, firstRun ? DYNO_FIRST_RUN_TORQUE_COLOUR : DYNO_TORQUE_COLOUR, 0.0f, 10000.0f, 0.0f,
                    torqueMax);
    graph->SetStyle(powerSet, firstRun ? DYNO_FIRST_RUN_POWER_COLOUR : DYNO_POWER_COLOUR, 0.0f, 10000.0f, 0.0f,
                    powerMax);
    const float span = source.TopRpm - source.MinRpm;
    // Nine points have eight intervals, so 8 / span converts engine speed to a curve position:
    // from 1000 to 9000 rpm, 5000 rpm lies 4000 * 0.001 = 4 intervals in, at the middle point.
    LookupTable curve = {DYNO_CURVE_POINTS, source.MinRpm, source.TopRpm, 8.0f / span, source.Curve};
    // 32 points have 31 gaps, which puts the last point at the top engine speed.
    const float step = span / (float)(DYNO_CHART_POINTS - 1);
    for (int i = 0; i < DYNO_CHART_POINTS; i++)
    {
        const float rpm = source.MinRpm + step * (float)i;
        const float newtonMetres = curve.GetValue(rpm) * 1000.0f;
        float torque = newtonMetres;
        // Power is worked out from newton-metres before any unit change: 400 N·m at 5000 rpm is
        // about 209.4 kW, shown as about 280.8 hp next to 295 lb-ft.
        float power = newtonMetres * rpm * DYNO_RPM_NM_TO_KW;
        if (!metric)
        {
            torque *= DYNO_NM_TO_LBFT;
            power *= DYNO_KW_TO_HP;
        }
        graph->SetPoint(torqueSet, i, rpm, torque);
        graph->SetPoint(powerSet, i, rpm, power);
    }
}

void FormatLanguageText(char *out, int size, const char *format, const char *text)
{
    if (out == nullptr || size <= 0)
        return;
    int n = 0;
    bool used = false;
    // One byte is kept for the terminator, so long text is cut: size 6 with "TQ (%s)" and "NM"
    // gives "TQ (N". Null format or text counts as empty.
    for (const char *p = format != nullptr ? format : ""; *p != 0 && n < size - 1; p++)
    {
        if (!used && p[0] == '%' && p[1] == 's')
        {
            for (const char *t = text != nullptr ? text : ""; *t != 0 && n < size - 1; t++)
                out[n++] = *t;
            used = true;
            // Steps over the percent sign; the loop's own increment then passes the "s".
            p++;
            continue;
        }
        out[n++] = *p;
    }
    out[n] = 0;
}

// The text of a label; the text of the missing-text label when it has none.
static const char *LabelText(uint32_t label)
{
    const char *text = FindLanguageString(label);
    if (text == nullptr)
        text = FindLanguageString(DYNO_MISSING_TEXT);
    return text != nullptr ? text : "";
}

static void PrintTitle(const char *package, uint32_t object, uint32_t title, uint32_t unit)
{
    char text[FE_OBJECT_TEXT_SIZE];
    FormatLanguageText(text, sizeof(text), LabelText(title), LabelText(unit));
    // The finished title goes in as an argument, so a percent sign in a translated text is printed
    // and not interpreted.
    FEngPrintf(package, object, "%s", text);
}

void ShowDynoChart(DynoChartScreen *screen, CarPerformance *car)
{
    if (screen == nullptr)
        return;
    // Read once so that titles, axis numbers and curves agree on the units.
    const bool metric = UseMetricUnits();
    const float torqueMax = metric ? DYNO_METRIC_TORQUE_MAX : DYNO_IMPERIAL_MAX;
    const float powerMax = metric ? DYNO_METRIC_POWER_MAX : DYNO_IMPERIAL_MAX;
    // Showing the chart again replaces the old graph; the screen owns at most one.
    delete screen->Graph;
    screen->Graph = new DynoChartGraph;
    if (screen->Graph != nullptr && !screen->Graph->IsValid())
    {
        delete screen->Graph;
        screen->Graph = nullptr;
    }
    const char *package = screen->PackageName;
    PrintTitle(package, DYNO_TORQUE_TITLE_OBJECT, DYNO_TORQUE_TITLE_LABEL,
               metric ? DYNO_TORQUE_UNIT_METRIC : DYNO_TORQUE_UNIT_IMPERIAL);
    PrintTitle(package, DYNO_POWER_TITLE_OBJECT, DYNO_POWER_TITLE_LABEL,
               metric ? DYNO_POWER_UNIT_METRIC : DYNO_POWER_UNIT_IMPERIAL);
    // Six numbers divide the axis into five steps from zero, with fractions dropped: imperial
    // gives 0, 120 and so on to 600, metric torque 0, 162, 325, 488, 650, 813.
    for (int i = 1; i <= DYNO_AXIS_NUMBERS; i++)
    {
        char digits[4];
        snprintf(digits, sizeof(digits), "%d", i);
        FEngPrintf(package, bStringHashAppend(digits, DYNO_POWER_AXIS_PREFIX), "%$d",
                   (int)((float)(i - 1) * powerMax / 5.0f));
        FEngPrintf(package, bStringHashAppend(digits, DYNO_TORQUE_AXIS_PREFIX), "%$d",
                   (int)((float)(i - 1) * torqueMax / 5.0f));
    }
    // Without a graph or a car the titles and numbers are still printed; only the curves are left
    // out.
    if (screen->Graph == nullptr || car == nullptr)
        return;
    const TuningRecord &tuning = car->GetTuning(true);
    const DynoCurveSource live = {tuning.Engine.Torque, tuning.Engine.IdleRpm, tuning.Engine.MaxRpm};
    FillDynoChartSets(screen->Graph, 0, live, metric, false);
    const TuningContext &context = TheTuningContext;
    if (context.DynoRunCount >= 1)
    {
        // The record holds no idle speed, so the first run's curve starts at the live car's idle
        // and ends at its own recorded top speed. It takes sets 2 and 3, after the live pair in 0
        // and 1.
        const DynoCurveSource first = {context.First.Curve, tuning.Engine.IdleRpm, context.First.TopRpm};
        FillDynoChartSets(screen->Graph, 2, first, metric, true);
    }
}

void DrawDynoChart(DynoChartScreen *screen)
{
    if (screen != nullptr && screen->Graph != nullptr)
        screen->Graph->Draw();
}

int FilterDynoChartSound(const DynoChartScreen *screen, int event)
{
    // A missing screen counts like a busy one: -1 stands for no sound.
    if (screen == nullptr || screen->Busy || event == 4 || event == 5)
        return -1;
    return event;
}
