#include "fe/shell/BootFlow.h"

#include "feng/FEStartPackage.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/screens/FEngFunctions.h"

BootFlowManager *gBootFlowManager = nullptr;
uint8_t gFEMovieFinished = 0;
uint8_t gPSASeen = 0;
uint8_t gSplashReady = 0;

enum
{
    BOOT_LIST_LENGTH = 9,
};

static const char *const kBootOutsideEurope[BOOT_LIST_LENGTH] = {
    "LS_Demo_Warning.fng", "LS_Demo_ESRB.fng",   "LS_BlankMovie.fng", "LS_ZJlogo.fng",  "LS_Demo_Legal.fng",
    "LS_Demo_PSA.fng",     "HV_LS_IntroFMV.fng", "HV_LS_Splash.fng",  "UI_Main.fng",
};
static const char *const kBootEurope[BOOT_LIST_LENGTH] = {
    "LS_Demo_Warning.fng", "LS_BlankMovie.fng", "LS_ZJlogo.fng", "LS_Demo_Legal.fng", "LS_Demo_PSA.fng",
    "HV_LS_IntroFMV.fng",  "HV_LS_Splash.fng",  "UI_Main.fng",   "",
};

int GetBootFlowPackages(bool european, const char **out, int max)
{
    const char *const *list = european ? kBootEurope : kBootOutsideEurope;
    int n = 0;
    for (int i = 0; i < BOOT_LIST_LENGTH && n < max; i++)
        if (list[i][0] != '\0') out[n++] = list[i];
    return n;
}

BootFlowManager::~BootFlowManager()
{
    while (bNode *node = Entries.RemoveHead())
        delete static_cast<BootFlowEntry *>(node);
}

BootFlowManager *BootFlowManager::Create(bool european)
{
    DestroyBootFlowManager();
    BootFlowManager *manager = new BootFlowManager;
    const char *names[BOOT_LIST_LENGTH];
    const int count = GetBootFlowPackages(european, names, BOOT_LIST_LENGTH);
    for (int i = 0; i < count; i++)
        manager->Entries.AddTail(new BootFlowEntry(names[i]));
    manager->Current = static_cast<BootFlowEntry *>(manager->Entries.GetHead());
    FEngSetStartPackage(manager->Current->Package);
    gBootFlowManager = manager;
    return manager;
}

void DestroyBootFlowManager()
{
    // The help bar the boot screens kept out of sight is drawn again.
    if (gBootFlowManager != nullptr)
        FEngSetPackageVisible(GetHelpBarPackageName(), true);
    // A start package still naming a boot screen would bring that screen back on the next
    // front-end load with no sequence to leave it by: the front end starts at the main menu.
    if (BootFlowManager *manager = gBootFlowManager)
        for (bNode *n = manager->Entries.GetHead(); n != manager->Entries.EndOfList(); n = n->GetNext())
            if (FEngIsSamePackageName(static_cast<BootFlowEntry *>(n)->Package, FEngGetStartPackage()))
            {
                FEngSetStartPackage(nullptr);
                break;
            }
    delete gBootFlowManager;
    gBootFlowManager = nullptr;
}

bool ChangeToNextBootFlowScreen(const char *callingPackage, uint32_t)
{
    BootFlowManager *manager = gBootFlowManager;
    if (manager == nullptr || manager->Current == nullptr)
        return false;
    // A screen whose package already left the stack (its switch is under way) must not move
    // the sequence on a second time.
    if (callingPackage == nullptr || FEngGetStackIndex(callingPackage) < 0)
        return false;
    bNode *next = manager->Current->GetNext();
    if (next == manager->Entries.EndOfList())
        return false;
    manager->Current = static_cast<BootFlowEntry *>(next);
    const char *package = manager->Current->Package;
    if (next == manager->Entries.GetTail())
        DestroyBootFlowManager();
    return FEngSwitchPackage(callingPackage, package, nullptr);
}
