#pragma once
// The items of the options menus (the options main menu and the pause options): one icon per
// option group. Accepting an item stores its page in the profile's options page, which the list
// screen that opens next builds its rows from.
#include "cars/garage/GameOptions.h"
#include "feng/widgets/IconOption.h"

#include <cstdint>

// The options' packages.
#define OPTIONS_MAIN_PACKAGE "UI_OptionsMain.fng"
#define OPTIONS_LIST_PACKAGE "UI_Options.fng"
#define OPTIONS_PC_CUSTOMIZE_PACKAGE "UI_PC_Customize_Options.fng"
#define OPTIONS_WHEEL_PACKAGE "UI_Wheel_Options.fng"
#define OPTIONS_CONTROLLER_PACKAGE "UI_Options_PC_Controller.fng"
#define OPTIONS_JUKEBOX_PACKAGE "ZJ_Trax_Jukebox.fng"
#define OPTIONS_CREDITS_PACKAGE "Credits.fng"
#define OPTIONS_TRAILERS_PACKAGE "UI_Trailers.fng"
#define PAUSE_OPTIONS_LIST_PACKAGE "UI_PauseOptions.fng"

// The profile's options page.
int GetOptionsPage();
void SetOptionsPage(int page);

// An option group: its icon, its title label and the page it stores.
class OptionsMenuItem : public IconOption
{
  public:
    OptionsMenuItem(uint32_t icon, uint32_t label, int page);
    void Act(const char *package, uint32_t message, FEObject *object, uint32_t param1, uint32_t param2) override;
};

// The items by their allocation names; null when the pools refuse. The online item's title
// depends on the game mode (the LAN mode has its own).
OptionsMenuItem *NewOMAudio();
OptionsMenuItem *NewOMDisplay();
OptionsMenuItem *NewOMGameplay();
OptionsMenuItem *NewOMPlayer();
OptionsMenuItem *NewOMController();
OptionsMenuItem *NewOMZJTrax();
OptionsMenuItem *NewOMOnline(int gameMode);
