#include "fe/shell/LoadingScreen.h"

#include "feng/FEngine.h"

static const char kLoadingPackage[] = "PC_Loading.fng";

void PushLoadingScreen()
{
    if (!FEngIsPackageActive(kLoadingPackage)) FEngPushPackageWithJoy(kLoadingPackage, nullptr);
}

void PopLoadingScreen()
{
    if (FEngIsPackageActive(kLoadingPackage)) FEngPopPackageWithJoy(kLoadingPackage);
}

bool IsLoadingScreenActive() { return FEngIsPackageActive(kLoadingPackage); }
