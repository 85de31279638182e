#include "shell/ShopLinks.h"

#include "customization/CustomizationLinks.h"
#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningLinks.h"
#include "customization/tuning/TuningMenus.h"
#include "fe/career/CareerLookups.h"
#include "fe/career/CareerShopTables.h"
#include "fe/career/PartUnlockTests.h"
#include "fe/shops/ShopAssetMeter.h"
#include "fe/shops/ShopScreens.h"
#include "fe/race/launch/RaceLaunch.h"
#include "race/rules/DynoManager.h"
#include "race/rules/Race.h"
#include "race/rules/RacingCar.h"
#include "shell/MovieSubtitles.h"
#include "shell/UnlockCodes.h"
#include "shell/WindowsLayer.h"

static bool IsCodeUnlocked(int kind, int item)
{
    return TheUnlockCodeManager.IsUnlocked(kind, item) != 0;
}

static void BlockFocusPause(bool blocked)
{
    gRaceInputBlocked = blocked ? 1 : 0;
}

// The dyno of the racer that stands on it (the tuning mode's one car).
static DynoManager *RacingDyno()
{
    for (int i = 0; TheRace != nullptr && i < TheRace->GetRacerCount(); i++)
        if (RacingCar *racer = TheRace->GetRacer(i); racer != nullptr && racer->Dyno != nullptr)
            return racer->Dyno;
    return nullptr;
}

static void StartDynoRun()
{
    if (DynoManager *dyno = RacingDyno())
        dyno->StartRun();
}

static float GetDynoProgress()
{
    DynoManager *dyno = RacingDyno();
    return dyno != nullptr ? dyno->GetSweepProgress() : 1.0f;
}

static void StopDynoRun()
{
    if (DynoManager *dyno = RacingDyno())
        dyno->StopRun(true);
}

// The tuning being edited: the working set of the tuning visit (the sliders as the player left
// them for the test drive); none outside a visit.
static bool GetEditedTuning(TuningSettingValues *values)
{
    const TuningContext &context = TheTuningContext;
    if (context.Car == nullptr || values == nullptr)
        return false;
    *values = context.Scratch;
    return true;
}

// Tuning a garage car puts it on the dyno: flag 1 is the dyno's own set-up, another flag the test
// drive of that tuning set.
static void LaunchDynoRace(int flag)
{
    LaunchTuningTestDrive(flag == 1, flag);
}

void InstallShopLinks()
{
    gRaceLaunchLinks.GetEditedTuning = GetEditedTuning;
    InstallTuningRaceLinks();
    gTuningLinks.LaunchDynoRace = LaunchDynoRace;
    gTuningLinks.StartDynoRun = StartDynoRun;
    gTuningLinks.GetDynoProgress = GetDynoProgress;
    gTuningLinks.StopDynoRun = StopDynoRun;
    gTuningLinks.SetFocusPauseBlocked = BlockFocusPause;
    InstallCareerCustomizationLinks();
    InstallCareerUnlockLinks();
    gCareerLookups.IsCodeUnlocked = IsCodeUnlocked;
    gCareerLookups.GetStartingCash = GetUnlockBonusCash;
    gCareerLookups.IsKeyListedAsUnlockable = IsKeyListedAsUnlockable;
    InstallMovieSubtitleLinks();
    gCustomizationLinks.LaunchRaceFromFE = LaunchRaceFromFE;
    gCustomizationLinks.LaunchTestTrack = LaunchTestTrack;
    InstallShopAssetMeter();
    InstallShopScreenLinks();
}
