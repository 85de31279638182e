#include "fe/shell/LoadingScreen.h"

#include "feng/FEngine.h"

bool PushLoadingScreen()
{
    bool pushed = true;
    if (!FEngIsPackageActive(LOADING_SCREEN_PACKAGE))
        pushed = FEngPushPackageWithJoy(LOADING_SCREEN_PACKAGE, nullptr);
    if (pushed && !FEngIsPackageActive(LOADING_TIPS_PACKAGE))
        FEngPushPackage(LOADING_TIPS_PACKAGE, LOADING_SCREEN_PACKAGE, 0, nullptr);
    return pushed;
}

void PopLoadingScreen()
{
    if (!FEngIsPackageActive(LOADING_SCREEN_PACKAGE))
        return;
    FEngPopPackage(LOADING_TIPS_PACKAGE);
    FEngPopPackageWithJoy(LOADING_SCREEN_PACKAGE);
}

bool IsLoadingScreenActive()
{
    return FEngIsPackageActive(LOADING_SCREEN_PACKAGE);
}

const char *GetActiveLoadingScreenName()
{
    return IsLoadingScreenActive() ? LOADING_SCREEN_PACKAGE : nullptr;
}
