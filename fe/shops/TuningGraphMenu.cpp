#include "fe/shops/TuningGraphMenu.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningMenus.h"
#include "customization/tuning/TuningWidgets.h"
#include "fe/shops/ChooseTuningCategory.h"
#include "fe/shops/ShopScreenDialogs.h"
#include "fe/shops/ShopScreenSupport.h"
#include "fe/shops/TuningMenuScreen.h"
#include "fe/shops/TuningSlidersMenu.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "performance/TuningSettings.h"
#include "race/coordinator/RaceCoordinator.h"
#include "runstate/FrameClock.h"

#include <cstdio>

namespace
{

const uint32_t kEcuHelp = 0xDACF52C1u, kBoostHelp = 0xCD085170u;
const int kEcuCurve = 23, kBoostCurve = 24, kBoostCategory = 5;

} // namespace

MenuScreen *CreateTuningGraphMenu(const FEScreenCreateData *data)
{
    return new ("TuningGraphMenu") TuningGraphMenu(data);
}

// While test-driving only the race's controlling port drives the screen.
static void LimitToControllingPort(const char *package)
{
    if (TheTuningContext.GarageTuning == 0)
        FEngSetPackageInputMasks(package, GetTuningPortMask());
}

TuningGraphMenu::TuningGraphMenu(const FEScreenCreateData *data) : MenuScreen(data)
{
    Stamp = (uint32_t)TheFrameClock.RealTickCount;
    LimitToControllingPort(PackageName);
    Graph = new ("TuningGraph") TuningGraph(gTuningCategory == kBoostCategory ? kBoostCurve : kEcuCurve, true);
    if (Graph == nullptr)
        return;
    char name[32];
    for (int point = 1; point <= TUNING_GRAPH_POINTS; point++)
    {
        std::snprintf(name, sizeof(name), "PULLPOINT_%d", point);
        Graph->AddPoint(FEngFindImageByName(PackageName, name), point);
        if (point < TUNING_GRAPH_POINTS)
        {
            std::snprintf(name, sizeof(name), "GRAPHLINE_%d", point);
            Graph->Segments[point - 1] = FEngFindImageByName(PackageName, name);
        }
    }
    Graph->RefreshAll();
    FEngSetObjectScript(Graph->Points[0].Object, "Highlight", true);
    LimitToControllingPort(PackageName);
}

TuningGraphMenu::~TuningGraphMenu()
{
    delete Graph;
}

void TuningGraphMenu::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    TuningContext &context = TheTuningContext;
    if (Graph == nullptr)
        return;
    const bool buildTick = (uint32_t)TheFrameClock.RealTickCount == Stamp;
    switch (message)
    {
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
        if ((message == FE_MESSAGE_PAD_UP ? Graph->StepUp() : Graph->StepDown()))
            FEngSendMessageToPackage(TUNING_MSG_CHANGED, TUNING_MASTER_PACKAGE);
        break;
    case FE_MESSAGE_PAD_LEFT:
        Graph->MoveLeft();
        break;
    case FE_MESSAGE_PAD_RIGHT:
        Graph->MoveRight();
        break;
    case FE_MESSAGE_PAD_BACK:
        if (buildTick)
            break;
        FEngSetObjectScript(Graph->Points[Graph->CurrentIndex].Object, "UnHighlight", true);
        ReturnToTuningCategories(PackageName);
        break;
    case FE_MESSAGE_PAD_START:
        if (!buildTick && ResumeFromTuningScreen())
            Leaving = 1;
        break;
    case FE_MESSAGE_PAD_BUTTON1:
        context.ResetSetting(Graph->Setting);
        context.ApplyLiveToWorkingRide();
        context.RefreshLiveCar();
        Graph->RefreshAll();
        break;
    case FE_MESSAGE_PAD_BUTTON4:
        ShowShopNotice(PackageName, Graph->Setting == kBoostCurve ? kBoostHelp : kEcuHelp, TUNING_MSG_STAY);
        break;
    case FE_MESSAGE_TICK:
        if (!Leaving)
            break;
        FEngSetPackageInputMasks(TUNING_MASTER_PACKAGE, GetTuningScreenMask());
        FEngPopPackage(PackageName);
        return;
    case FE_MESSAGE_EXIT_COMPLETE:
        Leaving = 1;
        FEScreenSetValue(PackageName, 0);
        break;
    default:
        break;
    }
}
