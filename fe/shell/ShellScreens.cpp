#include "fe/shell/ShellScreens.h"

#include "feng/screens/ScreenFactory.h"
#include "fe/shell/DemoMarketingScreen.h"
#include "fe/shell/MovieScreen.h"
#include "fe/shell/MainMenuScreen.h"
#include "feng/widgets/FEKeyboard.h"

static const FEScreenRow kShellScreens[] = {
    {"PC_Loading.fng", nullptr},
    {"loading_boot.fng", nullptr},
    {"UI_PC_Help_Bar.fng", nullptr},
    {"LS_Demo_Marketing.fng", CreateDemoMarketingScreen},
    {"IG_PlayMovie.fng", CreateMovieScreen},
    {MAIN_MENU_PACKAGE, CreateUIMain},
    {FE_KEYBOARD_PACKAGE, CreateFEKeyboard},
};

void RegisterShellScreens()
{
    static bool registered = false;
    if (registered) return;
    registered = FERegisterScreenRows(kShellScreens, (int)(sizeof(kShellScreens) / sizeof(kShellScreens[0])));
}
