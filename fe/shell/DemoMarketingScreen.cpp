#include "fe/shell/DemoMarketingScreen.h"

#include "feng/FEMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "runstate/FrameClock.h"
#include "runstate/GameFlowLinks.h"

static const char kAnimation[] = "ANIMATE_1";

DemoMarketingScreen::DemoMarketingScreen(const FEScreenCreateData *data)
    : MenuScreen(data), StartTime(TheFrameClock.RealTime4000), FinishedCount(0), HoldTime(5.0f)
{
    FEngSetScript(PackageName, MARKETING_ANIMATED_OBJECT, kAnimation, true);
}

// Pads and keys do nothing here: only the hold ends the screen. A finished animation restarts the
// hold, so the exit always follows one hold after the last of them.
void DemoMarketingScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message == FE_MESSAGE_EXIT_COMPLETE)
    {
        FinishedCount++;
        StartTime = TheFrameClock.RealTime4000;
        return;
    }
    if (message != FE_MESSAGE_TICK) return;
    const int32_t held = (int32_t)((uint32_t)TheFrameClock.RealTime4000 - (uint32_t)StartTime);
    // Asked every tick until the game flow takes the step (it pops this package).
    if ((float)held > HoldTime * 4000.0f) gGameFlowLinks.RequestExitDemoMarketing();
}

MenuScreen *CreateDemoMarketingScreen(const FEScreenCreateData *data)
{
    return new DemoMarketingScreen(data);
}
