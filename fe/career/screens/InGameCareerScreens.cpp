#include "fe/career/screens/InGameCareerScreens.h"

#include "anim/NISDirector.h"
#include "fe/career/screens/EngageDialogs.h"
#include "fe/career/screens/SMSPhone.h"
#include "race/RaceLinks.h"

void RegisterInGameCareerScreens()
{
    RegisterPhoneScreens();
    RegisterEngageDialogs();
}

void InstallInGameCareerLinks()
{
    gRaceCareerLinks.OpenMessageBox = [](int) { OpenPhone(); };
    gRaceCareerLinks.CloseMessageBox = ExitPhone;
    gRaceCareerLinks.OpenStatus = [](int) { PushEngageDialog(); };
    gRaceCareerLinks.CloseStatus = PopEngageDialog;
    // The end of a shop's scene leaves the shop's engage.
    gNISDirectorLinks.FinishShopEngageScene = ExitEngagedShop;
}
