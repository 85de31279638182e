#pragma once
// The closing marketing screen "LS_Demo_Marketing.fng": shown when the player
// quits; when it is done it hands control to the game flow's exit step.

#include "feng/screens/MenuScreen.h"

struct FEScreenCreateData;

class DemoMarketingScreen : public MenuScreen
{
public:
    explicit DemoMarketingScreen(const FEScreenCreateData *data) : MenuScreen(data) {}
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
};

MenuScreen *CreateDemoMarketingScreen(const FEScreenCreateData *data);
