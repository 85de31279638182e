#pragma once
// The shop's top screen ("UI_ChooseCustomizeCategory.fng"): parts, performance, paint (not from
// the crib), in-car audio, the online car dealership (online, with a car chosen) and, from the
// car selects, tuning the car. Accepting a category runs the package's exit and moves forward;
// backing out leaves for where the shop was entered. Visited from the online car lot, the screen
// keeps the lobby connection's status object going and says so when the connection fails.
#include "fe/online/OnlineStatusDialog.h"
#include "feng/widgets/IconScrollerMenu.h"

enum : uint32_t
{
    CUSTOMIZE_CATEGORY_PACKAGE_HEADER = 0x42ADB44Cu,
    CUSTOMIZE_MSG_TUNE_YES = 0x34DC1BECu,
    CUSTOMIZE_MSG_TUNE_NO = 0x1FAB5998u,
    CUSTOMIZE_MSG_TUNE_NOW = 0x461A18EEu,
    CUSTOMIZE_MSG_NOTICE = 0x8867412Du,
    CUSTOMIZE_TUNE_SAVE_OPERATION = 0x1141u,
    // Online (the car lot's game mode): the connection failed; its CANCEL goes back to the main menu.
    CUSTOMIZE_ONLINE_FAILED_TEXT = 0x5A6F817Fu,
    CUSTOMIZE_ONLINE_ABANDON = 0x2C0E485Au,
};

class ChooseCustomizeCategory : public IconScrollerMenu
{
  public:
    explicit ChooseCustomizeCategory(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;

    uint32_t ControllerFlags = 0; // the accept's controller flags
    // Keeps the lobby connection serviced while the shop is visited from the online car lot.
    OnlineStatusDialog OnlineStatus;
};

MenuScreen *CreateChooseCustomizeCategory(const FEScreenCreateData *data);
