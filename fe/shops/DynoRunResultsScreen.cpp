/*
 * Fills a table comparing three dyno runs and sets the rating bars of the working car. Each row
 * goes through FillRow, which finds its cells by name and leaves times, speed and peaks to helpers
 * that substitute a label for absent values. ShowDynoPeaks takes its two strings as arguments, so
 * the chart screen uses it as well. On the way out, ExitMessage remembers which button was pressed
 * until the exit message arrives.
 */
#include "fe/shops/DynoRunResultsScreen.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bFormatTakes.h"
#include "base/Timer.h"
#include "customization/shops/PerformanceRatingBar.h"
#include "customization/shops/PerformanceShop.h"
#include "customization/tuning/DynoRunRecord.h"
#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningMenus.h"
#include "fe/shops/ShopScreenSupport.h"
#include "fe/shops/TuningMenuScreen.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"

#include <cmath>
#include <cstdio>

namespace
{

const uint32_t kKmh = 0xCBBC8BF8u, kMph = 0x8569AB44u, kNm = 0x5B81D613u, kLbFt = 0xACB8DFF3u, kKw = 0x5B81D5BAu,
               kHp = 0xCBBC6512u;
// Indices shared by the Peaks and PeakRpm arrays of a run, so a peak and its engine speed stay
// paired.
const int kPeakPower = 0, kPeakTorque = 1;

bool Metric()
{
    return TheFEDatabase.Profiles[0].Game.SpeedoUnits == 1;
}

// Turns a missing string into an empty one, so the result can go straight to a %s.
const char *Text(uint32_t label)
{
    const char *text = GetLanguageString(label);
    return text != nullptr ? text : "";
}

// Builds the object name from row and column: "PREV" and 4 give "PREV_DATA_4". Columns start at 1,
// and a name over 31 characters would be cut.
FEObject *Cell(const char *package, const char *row, int column)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%s_DATA_%d", row, column);
    return FEngFindStringByName(package, name);
}

void ShowTime(FEObject *cell, int32_t ticks)
{
    const Timer time(ticks);
    if (!time.IsSet())
    {
        FEngSetLanguageHash(cell, DYNO_NOT_AVAILABLE_LABEL);
        return;
    }
    char text[16];
    time.Print(text, 0);
    FEngPrintfObject(cell, "%s %s", text, Text(DYNO_SECONDS_LABEL));
}

} // namespace

void ShowDynoPeak(FEObject *cell, float value, float rpm, uint32_t unit, uint32_t format)
{
    if (value <= 0.0f)
    {
        FEngSetLanguageHash(cell, DYNO_NOT_AVAILABLE_LABEL);
        return;
    }
    // The language's format takes the value, the unit and the engine speed; one that asks for
    // other arguments (damaged or missing text) falls back to the plain layout.
    const char *text = GetLanguageString(format);
    if (!bFormatTakes(text, "fsd"))
        text = "%$.1f %s @ %d";
    // The casts match the format's arguments: a double, a string and an int. The engine speed is
    // rounded to the nearest whole number, so 5499.6 prints as 5500.
    FEngPrintfObject(cell, text, (double)value, Text(unit), (int)std::lround(rpm));
}

void ShowDynoPeaks(FEObject *torque, FEObject *power, const DynoRunRecord &record, bool metric)
{
    // With a baseline of 0 the gain helpers yield the whole peak, converted to the chosen units.
    ShowDynoPeak(torque, GetShownTorqueGain(0.0f, record.Peaks[kPeakTorque], metric), record.PeakRpm[kPeakTorque],
                 metric ? kNm : kLbFt, DYNO_TORQUE_FORMAT);
    ShowDynoPeak(power, GetShownPowerGain(0.0f, record.Peaks[kPeakPower], metric), record.PeakRpm[kPeakPower],
                 metric ? kKw : kHp, DYNO_POWER_FORMAT);
}

float GetShownDynoSpeed(float metresPerSecond, bool metric)
{
    // For example, 50 m/s gives 180 km/h or 111.85 mph.
    return metresPerSecond * (metric ? 3.6f : 2.237f);
}

MenuScreen *CreateDynoRunResultsScreen(const FEScreenCreateData *data)
{
    return new ("DynoRunResultsScreen") DynoRunResultsScreen(data);
}

DynoRunResultsScreen::DynoRunResultsScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    // The bars must be bound before FillRows, which sets their values.
    for (int i = 0; i < 3; i++)
        BindPerformanceRatingBar(&Bars[i], PackageName, kPerformanceRatingBarNames[i]);
    FillRows();
    PushShopHelpBar(this, Data.HelpBarMask);
}

// Columns 1 and 2 hold the times, 3 the top speed, 4 the peak torque and 5 the peak power; the
// order has to match the cell names in the package.
void DynoRunResultsScreen::FillRow(const char *row, const DynoRunRecord &record)
{
    const bool metric = Metric();
    ShowTime(Cell(PackageName, row, 1), record.Times[0]);
    ShowTime(Cell(PackageName, row, 2), record.Times[1]);
    FEObject *speed = Cell(PackageName, row, 3);
    if (record.TopSpeed > 0.0f)
        FEngPrintfObject(speed, "%$3.1f %s", GetShownDynoSpeed(record.TopSpeed, metric), Text(metric ? kKmh : kMph));
    else
        FEngSetLanguageHash(speed, DYNO_NOT_AVAILABLE_LABEL);
    ShowDynoPeaks(Cell(PackageName, row, 4), Cell(PackageName, row, 5), record, metric);
}

void DynoRunResultsScreen::FillRows()
{
    TuningContext &context = TheTuningContext;
    FillRow("CURRENT", context.Current);
    FillRow("PREV", context.Previous);
    FillRow("FR", context.First);
    CarPerformance &performance = context.WorkingRide.GetPerformance();
    const float ratings[3] = {performance.GetAccelerationRating(), performance.GetTopSpeedRating(),
                              performance.GetHandlingRating()};
    for (int i = 0; i < 3; i++)
        SetPerformanceRatingBar(&Bars[i], ratings[i], ratings[i]);
}

void DynoRunResultsScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_PAD_ACCEPT:
    case FE_MESSAGE_PAD_BACK:
        // The exit message does not say which button began the exit, so it is kept here.
        ExitMessage = message;
        StartShopForward(PackageName);
        PopTuningHelpBar();
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // Accept only raises a flag and lets a tick make the switch. Back switches at once, and
        // its argument 1 makes the chart show the last run instead of starting one.
        if (ExitMessage == FE_MESSAGE_PAD_ACCEPT)
            SwitchPending = 1;
        else if (ExitMessage == FE_MESSAGE_PAD_BACK)
            TheFEng.SwitchPackage(PackageName, TUNING_CHART_PACKAGE, 1);
        break;
    case FE_MESSAGE_TICK:
        if (!SwitchPending)
            break;
        // Cleared before the switch, so a further tick cannot switch again.
        SwitchPending = 0;
        TheFEng.SwitchPackage(PackageName, TUNING_DYNO_MAIN_PACKAGE, 0);
        return;
    default:
        break;
    }
}
