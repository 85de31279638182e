#include "fe/race/launch/QRCarSelectScreen.h"

#include <cstdio>
#include <initializer_list>

#include "base/core/SysTrace.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "fe/race/launch/RaceLaunch.h"
#include "platform/Input.h"

static const char kGarage[] = "GarageMain.fng";

enum : uint32_t
{
    kMenuBarShow = 0x5A7B4438u,
    kGarageShowCar = 0x0C330D44u,
    kGarageShowRatings = 0x6C6603DFu,
    kGarageShowModelLogo = 0x56AA7E46u,
    kGarageHideModelLogo = 0x645E01DFu,
    kLabelNone = 0x5FD1F82Fu,
};

// The screen hides the option and help icons the demo does not offer, has the menu bar and the
// garage show the car and its ratings, and tells scripted runs that it is up.
QRCarSelectScreen::QRCarSelectScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    for (const char *name : {"OptionsIcon", "Customize", "HelpIcon", "Help"}) FEngHideByName(PackageName, name);
    FEngSendMessageToPackage(kMenuBarShow, "PC_MenuBar.fng");
    FEngSendMessageToPackage(kGarageShowCar, kGarage);
    FEngSendMessageToPackage(kGarageShowCar, "GarageMain_2P.fng");
    FEngSendMessageToPackage(kGarageShowRatings, kGarage);
    FEngSendMessageToPackage(kGarageShowModelLogo, kGarage);
    FEngSetStringLabel(PackageName, kLabelNone, 0);
    SysTracePrint(SYS_TRACE_FE, "CAR SELECT: shown\n");
    InputScriptSignal("carselect");
}

QRCarSelectScreen::~QRCarSelectScreen()
{
    FEngSendMessageToPackage(kGarageHideModelLogo, kGarage);
    if (FEngIsPackageActive(kGarage)) FEngPopPackage(kGarage);
}

void QRCarSelectScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_PAD_BACK:
        FEngSwitchPackage(PackageName, "ui_Main.fng", nullptr);
        break;
    case QR_CAR_SELECT_START_RACE:
        // The package's start message may come again while the front end unloads: one race.
        if (Started) break;
        Started = true;
        FEngSetPackageControlMask(PackageName, 0xFF);
        SysTracePrint(SYS_TRACE_FE, "CAR SELECT: start race\n");
        SkipFE();
        break;
    default:
        break;
    }
}

MenuScreen *CreateQRCarSelectScreen(const FEScreenCreateData *data)
{
    return new QRCarSelectScreen(data);
}

static const FEScreenRow kRaceLaunchScreens[] = {
    {QR_CAR_SELECT_PACKAGE, CreateQRCarSelectScreen},
};

void RegisterRaceLaunchScreens()
{
    static bool registered = false;
    if (registered) return;
    registered = FERegisterScreenRows(kRaceLaunchScreens, (int)(sizeof(kRaceLaunchScreens) / sizeof(kRaceLaunchScreens[0])));
}
