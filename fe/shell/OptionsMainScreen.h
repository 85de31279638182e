#pragma once
// The options main menu ("UI_OptionsMain.fng"): an icon menu of the option groups. Choosing a
// group stores its page and, once the exit animation has run, opens the screen of that page;
// back leaves the options for the package they were opened from, saving the profile on the way
// when it needs it. The music-player group gives way to the online group from menu state 12 on.
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

#define DEBUG_TEST_PACKAGE "UI_DebugTest.fng"

enum : uint32_t
{
    OPTIONS_MESSAGE_DIALOG_CANCELLED = 0x1FAB5998u,
    OPTIONS_ONLINE_MENU_STATE = 12,
};

class UIOptionsMain : public IconScrollerMenu
{
  public:
    explicit UIOptionsMain(const FEScreenCreateData *data);
    void Setup() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    uint32_t ExitCause = 0; // the message that started the exit
    int32_t PrintedGroup = -1; // the focused group last printed
};

// A bare screen that goes back to the options main menu on back.
class UIDebugTest : public MenuScreen
{
  public:
    explicit UIDebugTest(const FEScreenCreateData *data) : MenuScreen(data) {}
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
};

MenuScreen *CreateUIDebugTest(const FEScreenCreateData *data);

// The package of an options page (null: the page opens nothing from the main menu).
const char *OptionsPagePackage(int page);
// Runs the root object's exit script unless it runs already; false when it did run.
bool StartOptionsExit(const char *package);
// In the online lobby (game mode 8) the option screens show their help-bar buttons with the
// lobby's extra button; elsewhere nothing.
void ShowOptionsLobbyButtons(const MenuScreen &screen);

MenuScreen *CreateUIOptionsMain(const FEScreenCreateData *data);
