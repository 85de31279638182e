#pragma once
// The closing marketing screen "LS_Demo_Marketing.fng": shown when the player quits, it plays the
// package's animation and, once its hold time has passed, hands control to the game flow's exit
// step, whatever the player presses meanwhile.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

struct FEScreenCreateData;

enum : uint32_t
{
    MARKETING_ANIMATED_OBJECT = 0x47FF4E7Cu,
};

class DemoMarketingScreen : public MenuScreen
{
public:
    explicit DemoMarketingScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    int32_t StartTime;        // real ticks (1/4000 s) the hold counts from
    int32_t FinishedCount;    // animations finished
    float HoldTime;           // seconds
};

MenuScreen *CreateDemoMarketingScreen(const FEScreenCreateData *data);
