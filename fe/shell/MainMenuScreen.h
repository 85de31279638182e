#pragma once
// The main menu of "UI_Main.fng": an icon-scroller menu of four choices.
#include "feng/widgets/IconScrollerMenu.h"

#define MAIN_MENU_PACKAGE "UI_Main.fng"
// The option-list screen the demo choices open.
#define MAIN_MENU_OPTIONS_PACKAGE "UI_DemoOptions.fng"
// The demo car select the quick-race choice opens.
#define MAIN_MENU_CAR_SELECT_PACKAGE "MU_QuickRaceCarSelect.fng"

// STAND-IN: the main menu's own screen (free roam, quick race, online and options, each with
// its own act) replaces this demo menu; its quick-race choice opens the demo car select and the
// others the demo option list. An accept or back runs the package's exit animation, after which
// the menu takes input again and the current choice acts (back makes none act).
class UIMain : public IconScrollerMenu
{
  public:
    explicit UIMain(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;

  private:
    void StartExit(FEPackage *package);
};

MenuScreen *CreateUIMain(const FEScreenCreateData *data);
