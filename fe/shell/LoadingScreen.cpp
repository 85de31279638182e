#include "fe/shell/LoadingScreen.h"

#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"

// While the loading screen is up, dialogs wait: it arms the deferred dialog slot, so that a lost
// online connection is stored rather than shown over a load, and runs what was stored once it has
// gone, over the package then on top.
bool PushLoadingScreen()
{
    bool pushed = true;
    if (!FEngIsPackageActive(LOADING_SCREEN_PACKAGE))
        pushed = FEngPushPackageWithJoy(LOADING_SCREEN_PACKAGE, nullptr);
    if (pushed && !FEngIsPackageActive(LOADING_TIPS_PACKAGE))
        FEngPushPackage(LOADING_TIPS_PACKAGE, LOADING_SCREEN_PACKAGE, 0, nullptr);
    if (pushed)
        gFEDeferredDialog.Armed = 1;
    return pushed;
}

void PopLoadingScreen()
{
    if (!FEngIsPackageActive(LOADING_SCREEN_PACKAGE))
        return;
    FEngPopPackage(LOADING_TIPS_PACKAGE);
    FEngPopPackageWithJoy(LOADING_SCREEN_PACKAGE);
    gFEDeferredDialog.Package = GetTopPackageName();
    gFEDeferredDialog.Run();
}

bool IsLoadingScreenActive()
{
    return FEngIsPackageActive(LOADING_SCREEN_PACKAGE);
}

const char *GetActiveLoadingScreenName()
{
    return IsLoadingScreenActive() ? LOADING_SCREEN_PACKAGE : nullptr;
}
