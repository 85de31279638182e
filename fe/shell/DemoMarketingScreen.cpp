#include "fe/shell/DemoMarketingScreen.h"

#include "feng/screens/ScreenFactory.h"
#include "runstate/GameFlowLinks.h"

// The package has no animation to hold on yet, so the screen is done at its
// first tick; it asks for the exit step on every tick until the flow takes it.
void DemoMarketingScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message == FE_MESSAGE_TICK) gGameFlowLinks.RequestExitDemoMarketing();
}

MenuScreen *CreateDemoMarketingScreen(const FEScreenCreateData *data)
{
    return new DemoMarketingScreen(data);
}
