#include "shell/ShopLinks.h"

#include "customization/CustomizationLinks.h"
#include "customization/tuning/TuningLinks.h"
#include "fe/career/CareerLookups.h"
#include "fe/career/CareerShopTables.h"
#include "fe/career/PartUnlockTests.h"
#include "fe/race/launch/RaceLaunch.h"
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

void InstallShopLinks()
{
    gTuningLinks.SetFocusPauseBlocked = BlockFocusPause;
    InstallCareerCustomizationLinks();
    InstallCareerUnlockLinks();
    gCareerLookups.IsCodeUnlocked = IsCodeUnlocked;
    gCareerLookups.GetStartingCash = GetUnlockBonusCash;
    gCareerLookups.IsKeyListedAsUnlockable = IsKeyListedAsUnlockable;
    InstallMovieSubtitleLinks();
    gCustomizationLinks.LaunchRaceFromFE = LaunchRaceFromFE;
    gCustomizationLinks.LaunchTestTrack = LaunchTestTrack;
}
