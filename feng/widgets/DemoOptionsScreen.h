#pragma once
// The demo option list: seven rows (two volume sliders, four choices and one disabled choice) and
// a done button on "UI_DemoOptions.fng"; back or the done button leaves it. The list prints where
// its focus went, each volume set and its leaving, for scripted runs and those who watch them.
// STAND-IN: the game's options screens replace this list; its package stays as demo data. Until
// then it also stands for the options' main package, which the main menu opens in its place.
#include "feng/widgets/UIWidgetMenu.h"

#define FE_DEMO_OPTIONS_PACKAGE "UI_DemoOptions.fng"
#define FE_OPTIONS_MAIN_PACKAGE "UI_OptionsMain.fng"
// The list's help-bar buttons: the player's name, select and back.
#define FE_DEMO_OPTIONS_HELP_BAR 0x405u

enum
{
    DEMO_OPTION_ROWS = 7,
};

// The label hashes of the rows' names and values (FEHashUpper of "DEMO_OPT_*" names).
uint32_t DemoOptionLabel(const char *name);

class DemoOptionsScreen : public UIWidgetMenu
{
  public:
    explicit DemoOptionsScreen(const FEScreenCreateData *data);
    void Setup() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // The rows' settings, kept across the screen's lives.
    static float sVolumes[2];
    static int sChoices[5];

    int32_t PrintedRow = -1; // the focused row last printed (0: the done button)
};

MenuScreen *CreateDemoOptionsScreen(const FEScreenCreateData *data);
