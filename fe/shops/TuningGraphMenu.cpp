/*
 * Runs one tuning screen that edits either a curve or the nitrous shot, chosen by gTuningCategory
 * when the screen is built. The constructor creates one of the two widgets, and
 * NotificationMessage sends pad and pointer input to whichever is set. Leaving takes several
 * messages: back starts the exit animation, FE_MESSAGE_EXIT_COMPLETE or a successful resume sets
 * Leaving, and a later FE_MESSAGE_TICK pops the package.
 */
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

const uint32_t kEcuHelp = 0xDACF52C1u, kBoostHelp = 0xCD085170u, kNitrousHelp = 0x46B41BB8u;
// The curve constants are setting numbers: they select what TuningGraph edits and are compared
// with Graph->Setting to pick the help text.
const int kEcuCurve = 23, kBoostCurve = 24, kBoostCategory = 5, kNitrousCategory = 6;
// Where the curve graph's origin moves from its place in the package.
const float kCurveOffsetX = 65.0f, kCurveOffsetY = -49.0f;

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
    // Kept in 32 bits because NotificationMessage compares it with the tick count cast the same
    // way.
    Stamp = (uint32_t)TheFrameClock.RealTickCount;
    PushShopHelpBar(this, Data.HelpBarMask);
    if (gTuningCategory == kNitrousCategory)
    {
        Nitrous = new ("TuningNitrousGraph") TuningNitrousGraph;
        if (Nitrous != nullptr)
            Nitrous->Init(PackageName, 0.0f, 0.0f);
    }
    else
        BuildCurveGraph();
    LimitToControllingPort(PackageName);
}

void TuningGraphMenu::BuildCurveGraph()
{
    // Category 5 edits setting 24; any other category that gets here edits setting 23.
    Graph = new ("TuningGraph") TuningGraph(gTuningCategory == kBoostCategory ? kBoostCurve : kEcuCurve, true);
    if (Graph == nullptr)
        return;
    Graph->Init(PackageName, kCurveOffsetX, kCurveOffsetY);
    Graph->Highlight();
}

TuningGraphMenu::~TuningGraphMenu()
{
    delete Graph;
    delete Nitrous;
}

void TuningGraphMenu::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    TuningContext &context = TheTuningContext;
    // Past this check one widget exists, so wherever Nitrous is null below, Graph can be used
    // without a test.
    if (Graph == nullptr && Nitrous == nullptr)
        return;
    const bool buildTick = (uint32_t)TheFrameClock.RealTickCount == Stamp;
    switch (message)
    {
    // The category screen is told only when the step returns true.
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
        // The nitrous graph has one point on one line: up and down have nothing to change.
        if (Graph != nullptr && (message == FE_MESSAGE_PAD_UP ? Graph->StepUp() : Graph->StepDown()))
            FEngSendMessageToPackage(TUNING_MSG_CHANGED, TUNING_MASTER_PACKAGE);
        break;
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT:
        // The press that opened the screen may arrive in the same tick and would otherwise move
        // the selection at once.
        if (buildTick)
            break;
        if (Nitrous != nullptr)
            Nitrous->Move(message == FE_MESSAGE_PAD_LEFT ? -1 : 1);
        else if (message == FE_MESSAGE_PAD_LEFT)
            Graph->MoveLeft();
        else
            Graph->MoveRight();
        break;
    case FE_MESSAGE_MOUSE_NEWS:
        if (Nitrous != nullptr)
            Nitrous->PointerUpdate();
        else
            Graph->PointerUpdate();
        break;
    case FE_MESSAGE_PAD_BACK:
        if (buildTick)
            break;
        // The screen is not popped here: it must live on until its exit has run and a tick finds
        // Leaving set.
        if (Graph != nullptr)
            Graph->UnHighlight();
        ReturnToTuningCategories(PackageName);
        break;
    case FE_MESSAGE_PAD_START:
        if (!buildTick && ResumeFromTuningScreen())
            Leaving = 1;
        break;
    case FE_MESSAGE_PAD_BUTTON1:
        // The order matters: the live setting is reset first, then carried to the working ride and
        // the car, and the widget re-reads it last so that it shows the reset value.
        context.ResetSetting(Nitrous != nullptr ? TUNING_SETTING_NITROUS_TORQUE : Graph->Setting);
        context.ApplyLiveToWorkingRide();
        context.RefreshLiveCar();
        if (Nitrous != nullptr)
        {
            Nitrous->ReadValues();
            // Duration is fresh only after ReadValues, so the slider is set from it afterwards and
            // drawn last.
            Nitrous->Slider.SetValue(Nitrous->Duration);
            Nitrous->Draw();
        }
        else
            Graph->RefreshAll();
        break;
    case FE_MESSAGE_PAD_BUTTON4:
        ShowShopNotice(PackageName,
                       Nitrous != nullptr ? kNitrousHelp : (Graph->Setting == kBoostCurve ? kBoostHelp : kEcuHelp),
                       TUNING_MSG_STAY);
        break;
    case FE_MESSAGE_TICK:
        if (PopLeavingSettingScreen(PackageName, Leaving != 0))
            return;
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        Leaving = 1;
        FEScreenSetValue(PackageName, 0);
        break;
    default:
        break;
    }
}
