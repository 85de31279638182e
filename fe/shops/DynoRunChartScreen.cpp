/*
 * Runs the dyno and draws its curve as it progresses, or shows the finished chart when opened with
 * an argument. Running separates the two: while it is set, incoming messages poll the progress and
 * interface sounds are muted. FinishRun ends that state from either path, full progress or an
 * early accept. The change to the results screen waits for the exit message.
 */
#include "fe/shops/DynoRunChartScreen.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningLinks.h"
#include "fe/shops/DynoRunResultsScreen.h"
#include "fe/shops/ShopScreenSupport.h"
#include "fe/shops/TuningMenuScreen.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/world/Car.h"
#include "race/world/PlayerWorldCar.h"

namespace
{

const uint32_t kProgressBar = 0x11BF9934u;

} // namespace

MenuScreen *CreateDynoRunChartScreen(const FEScreenCreateData *data)
{
    return new ("DynoRunChartScreen") DynoRunChartScreen(data);
}

DynoRunChartScreen::DynoRunChartScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    TuningContext &context = TheTuningContext;
    PushShopHelpBar(this, Data.HelpBarMask);
    // Both paths below use the chart, so it is set up before they part.
    ShowDynoChart(&Chart, GetTunedCarPerformance());
    // A non-null argument means the results screen came back here: the bar is shown full and no
    // new run starts.
    if (data != nullptr && data->UserData != nullptr)
    {
        FEngShowByName(PackageName, "NEXT");
        FEngShowByName(PackageName, "JOY_EVENT");
        FEngSetScript(PackageName, kProgressBar, "Full", true);
        ShowPeaks();
        return;
    }
    context.RefreshLiveCar();
    // Set before the run starts, so the messages that follow poll its progress.
    Running = 1;
    gTuningLinks.SetFocusPauseBlocked(true);
    context.DynoRunActive = 1;
    context.GarageTuning = 1;
    FEngSetScript(PackageName, kProgressBar, "FadeIn", true);
    if (TheRaceCoordinator != nullptr)
        TheRaceCoordinator->QueueScreenExit(TUNING_SCREEN_EXIT_RESUME);
    gTuningLinks.StartDynoRun();
}

int DynoRunChartScreen::GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                                      int suggested)
{
    // Returning 0 replaces the suggested sound for the whole run, and for suggestions 4 and 5 at
    // other times too.
    if (Running || suggested == 4 || suggested == 5)
        return 0;
    return MenuScreen::GetSoundEvent(message, object, parameter, package, suggested);
}

void DynoRunChartScreen::ShowPeaks()
{
    const bool metric = TheFEDatabase.Profiles[0].Game.SpeedoUnits == 1;
    ShowDynoPeaks(FEngFindStringByName(PackageName, "MAX_TORQUE_DATA"), FEngFindStringByName(PackageName, "MAX_HP_DATA"),
                  TheTuningContext.Current, metric);
    FEngSetScriptByName(PackageName, "Chart_Legend", "Show", true);
}

// Clearing Running first keeps later messages from recording the run again. The recording comes
// before ShowPeaks, which reads TheTuningContext.Current.
void DynoRunChartScreen::FinishRun()
{
    Running = 0;
    RecordDynoRun(GetTunedCarPerformance(), false);
    ShowPeaks();
}

void DynoRunChartScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // Stays at 1.0 when no run is active, so the whole curve is drawn. During a run, a progress of
    // 0.4 draws it to 0.4.
    float progress = 1.0f;
    if (Running)
    {
        progress = gTuningLinks.GetDynoProgress();
        if (progress >= 1.0f)
        {
            FEngSetScript(PackageName, kProgressBar, "FULL", true);
            FinishRun();
        }
    }
    if (Chart.Graph != nullptr)
        Chart.Graph->Progress = progress;
    switch (message)
    {
    case FE_MESSAGE_PAD_ACCEPT:
        // If this same message already brought the run to its end above, Running is 0 here and the
        // run is not recorded twice.
        if (Running)
        {
            FinishRun();
            gTuningLinks.StopDynoRun();
        }
        StartShopForward(PackageName);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        TheFEng.SwitchPackage(PackageName, DYNO_RESULTS_PACKAGE, 0);
        break;
    default:
        break;
    }
}
