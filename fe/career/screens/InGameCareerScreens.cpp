#include "fe/career/screens/InGameCareerScreens.h"

#include "fe/career/screens/SMSPhone.h"
#include "race/RaceLinks.h"

void RegisterInGameCareerScreens()
{
    RegisterPhoneScreens();
}

void InstallInGameCareerLinks()
{
    gRaceCareerLinks.OpenMessageBox = [](int) { OpenPhone(); };
    gRaceCareerLinks.CloseMessageBox = ExitPhone;
}
