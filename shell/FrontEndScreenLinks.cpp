#include "shell/FrontEndScreenLinks.h"

#include "audio/music/MusicPathController.h"
#include "fe/hud/chyron/ChyronScreen.h"
#include "fe/shell/BootFlow.h"
#include "fe/shell/BootScreens.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/MemcardOperation.h"
#include "shell/GameFlowManager.h"
#include "shell/InstallSettings.h"

static bool TitleScreenPassedLink() { return gPSASeen != 0; }
static int GameFlowStateLink() { return (int)TheGameFlowManager.State; }
static bool IsGamePausedLink() { return TheGameFlowManager.IsGamePaused(); }
static void SetSplashReachedLink() { TheGameFlowManager.SplashReached = 1; }
// A splash press loads the saved profile, when there is one.
static void LoadProfileLink() { LoadProfile(); }

void InstallFrontEndScreenLinks()
{
    gFEScreenLinks.TitleScreenPassed = TitleScreenPassedLink;
    gFEScreenLinks.GameFlowState = GameFlowStateLink;
    gFEScreenLinks.IsGamePaused = IsGamePausedLink;
    gFEScreenLinks.Territory = GetTerritory;
    gBootScreenLinks.SetSplashReached = SetSplashReachedLink;
    gBootScreenLinks.SetChyronDelay = SetChyronDelay;
    gBootScreenLinks.LoadProfile = LoadProfileLink;
    // The install's territory picks the credits of the first language; the locale gives no
    // other territory word, so the same territory serves as the second.
    gShellScreenLinks.Territory = GetTerritory;
    gShellScreenLinks.SecondTerritory = GetTerritory;
    InstallNowPlayingBannerLink();
}

void InstallNowPlayingBannerLink()
{
    gMusicFrontEndLinks.ShowNowPlaying = ShowChyronForTrack;
}
