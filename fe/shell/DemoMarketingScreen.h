#pragma once
// The closing marketing screen "LS_Demo_Marketing.fng": shown when the player
// quits; when it is done it hands control to the game flow's exit step.

#include "feng/MenuScreen.h"

struct FEScreenCreateData;

class DemoMarketingScreen : public MenuScreen
{
public:
    explicit DemoMarketingScreen(const char *packageName) : MenuScreen(packageName) {}
    void NotificationMessage(uint32_t message, uint32_t parameter) override;
};

MenuScreen *CreateDemoMarketingScreen(const FEScreenCreateData *data);
