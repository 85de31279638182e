#include "fe/shell/ShellScreens.h"

#include "feng/screens/ScreenFactory.h"
#include "fe/shell/BootScreens.h"
#include "fe/shell/ControllerOptionsScreen.h"
#include "fe/shell/CreditsScreen.h"
#include "fe/shell/JukeboxScreen.h"
#include "fe/shell/DemoMarketingScreen.h"
#include "fe/shell/LoadingScreen.h"
#include "fe/shell/LoadingTips.h"
#include "fe/shell/InGamePlayMovie.h"
#include "fe/shell/OptionSubPages.h"
#include "fe/shell/OptionsMainScreen.h"
#include "fe/shell/OptionsScreen.h"
#include "fe/shell/MainMenuScreen.h"
#include "fe/shell/PlayerPressStart.h"
#include "fe/shell/ProfileScreens.h"
#include "fe/shell/UIQRCarSelect.h"
#include "fe/shell/UIQRTrackSelect.h"
#include "fe/shell/QRModeOptionsScreen.h"
#include "fe/shell/QRModeSelectScreen.h"
#include "fe/shell/QRTrackSelectScreenManager.h"
#include "fe/shell/MemcardList.h"
#include "fe/shell/MemoryCardScreens.h"
#include "fe/shell/TrailersScreen.h"
#include "fe/shell/UIDateMenu.h"
#include "fe/shell/VisualRatingBar.h"
#include "feng/widgets/FEKeyboard.h"
#include "feng/widgets/OptionsMenuItems.h"

static const FEScreenRow kShellScreens[] = {
    {LOADING_SCREEN_PACKAGE, nullptr},
    {LOADING_TIPS_PACKAGE, CreateLoadingTipsScreen},
    {"loading_boot.fng", nullptr},
    {"UI_PC_Help_Bar.fng", nullptr},
    {"LS_Demo_Marketing.fng", CreateDemoMarketingScreen},
    {IG_PLAY_MOVIE_PACKAGE, CreateInGamePlayMovie},
    {"LS_Demo_Warning.fng", CreateDemoWarningScreen},
    {"LS_Demo_ESRB.fng", CreateDemoESRBScreen},
    {"LS_BlankMovie.fng", CreateBlankMovieScreen},
    {"LS_ZJlogo.fng", CreateZJlogoBumper},
    {"LS_Demo_Legal.fng", CreateDemoLegalScreen},
    {"LS_Demo_PSA.fng", CreateDemoPSAScreen},
    {"HV_LS_IntroFMV.fng", CreateIntroFMVScreen},
    {"HV_LS_Splash.fng", CreateSplashScreen},
    {MEMCARD_BACKGROUND_PACKAGE, CreateMemcardNullBackground},
    {MAIN_MENU_PACKAGE, CreateUIMain},
    {FE_KEYBOARD_PACKAGE, CreateFEKeyboard},
    // The profile screens show select and back on the help bar.
    {PROFILE_MANAGER_PACKAGE, CreateUIProfileManager, 0x405},
    {DELETE_PROFILE_PACKAGE, CreateUIDeleteProfile, 0x405},
    {VISUAL_RATING_BAR_PACKAGE, CreateVisualRatingBar},
    {PRESS_START_PACKAGE, CreatePlayerPressStart},
    // One create function serves the quick-race and the online car selects.
    {QR_CAR_SELECT_SCREEN_PACKAGE, CreateUIQRCarSelect},
    {OL_CAR_SELECT_PACKAGE, CreateUIQRCarSelect},
    {CREDITS_PACKAGE, CreateCreditsScreen},
    {PC_CONTROLLER_PACKAGE, CreateUIPCControllerOptionsScreen},
    {TRAILERS_PACKAGE, CreateTrailersScreen},
    // The jukebox shows select and back on the help bar.
    {JUKEBOX_PACKAGE, CreateZJTraxScreen, 0x401},
    // The quick-race track select shows select and back on the help bar.
    {QR_TRACK_SELECT_PACKAGE, CreateUIQRTrackSelect, 0x401},
    // The quick race's set-up screens show select and back on the help bar.
    {QR_MODE_SELECT_PACKAGE, CreateUIQRModeSelect, 0x401},
    {QR_MODE_OPTIONS_PACKAGE, CreateUIQRModeOptions, 0x401},
    // The options show the player's name, select and back on the help bar.
    {OPTIONS_MAIN_PACKAGE, CreateUIOptionsMain, 0x405},
    {OPTIONS_LIST_PACKAGE, CreateUIOptionsScreen, 0x405},
    {OPTIONS_PC_CUSTOMIZE_PACKAGE, CreateUIPCCustomizeOptionsScreen, 0x405},
    {OPTIONS_WHEEL_PACKAGE, CreateUIWheelOptionsMenu, 0x405},
    {DATE_ENTRY_PACKAGE, CreateUIDateMenu},
    {DEBUG_TEST_PACKAGE, CreateUIDebugTest},
    // Registered for a memory-card platform layer; without its manager nothing pushes them.
    {MEMCARD_MAIN_PACKAGE, CreateMemoryCardMainMenu},
    {MEMCARD_BOOT_PACKAGE, CreateMemCardBootScreen},
    {MEMCARD_LIST_PACKAGE, CreateFEPkgMemcardList},
};

// Registering again changes nothing for a package that has its screen, and gives the rows back
// after the registrations were cleared; no flag of its own remembers an earlier call.
void RegisterShellScreens()
{
    FERegisterScreenRows(kShellScreens, (int)(sizeof(kShellScreens) / sizeof(kShellScreens[0])));
}
