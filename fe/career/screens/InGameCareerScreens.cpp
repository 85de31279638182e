#include "fe/career/screens/InGameCareerScreens.h"

#include "anim/NISDirector.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/EngageDialogs.h"
#include "fe/career/screens/SMSPhone.h"
#include "fe/career/screens/ShowcasePhotoDialog.h"
#include "race/RaceLinks.h"

void RegisterInGameCareerScreens()
{
    RegisterPhoneScreens();
    RegisterEngageDialogs();
    RegisterShowcaseScreens();
}

void InstallInGameCareerLinks()
{
    gRaceCareerLinks.OpenMessageBox = [](int) { OpenPhone(); };
    gRaceCareerLinks.CloseMessageBox = ExitPhone;
    gRaceCareerLinks.OpenStatus = [](int) { PushEngageDialog(); };
    gRaceCareerLinks.CloseStatus = PopEngageDialog;
    // The player's camera stays the photo camera while the showcase shoot runs.
    gRaceFrontEndLinks.IsShowcaseMode = ShowcaseDialogIsActive;
    // While the parts mode holds the car still, the player's pause and menus wait.
    gRaceFrontEndLinks.RefusesPlayerMenus = ShowcaseDialogPhotoModeIsOn;
    // The end of a shop's scene leaves the shop's engage; the end of the day event's start-line
    // scene sends the player on to its second step's shop.
    gNISDirectorLinks.FinishShopEngageScene = ExitEngagedShop;
    gNISDirectorLinks.CompleteDayEventStep = [] { TheCareerSaveData.TargetDDayEventB(); };
}
