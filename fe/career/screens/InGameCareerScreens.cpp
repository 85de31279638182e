#include "fe/career/screens/InGameCareerScreens.h"

#include "anim/NISDirector.h"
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
    // The end of a shop's scene leaves the shop's engage.
    gNISDirectorLinks.FinishShopEngageScene = ExitEngagedShop;
}
