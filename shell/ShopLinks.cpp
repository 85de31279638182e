#include "shell/ShopLinks.h"

#include "customization/tuning/TuningLinks.h"
#include "fe/career/CareerShopTables.h"
#include "shell/MovieSubtitles.h"
#include "shell/WindowsLayer.h"

static void BlockFocusPause(bool blocked)
{
    gRaceInputBlocked = blocked ? 1 : 0;
}

void InstallShopLinks()
{
    gTuningLinks.SetFocusPauseBlocked = BlockFocusPause;
    InstallCareerCustomizationLinks();
    InstallMovieSubtitleLinks();
}
