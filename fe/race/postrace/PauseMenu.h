#pragma once
// The in-race pause menu ("UI_Pause.fng"): resume, restart, quit to free roam, options (the
// pause options, fe/race/postrace/PauseOptions.h) and quit. Every choice becomes a race coordinator
// screen exit or message; input in the frame the menu opened is refused, so the key that paused
// does not resume at once.
#include <cstdint>

#include "fe/race/postrace/PauseOptions.h"
#include "feng/widgets/IconScrollerMenu.h"

#define PAUSE_MENU_PACKAGE "UI_Pause.fng"

enum PauseOptionKind
{
    PM_RESUME_RACE,
    PM_RESTART_RACE,
    PM_QUIT_RACE_TO_FREE_ROAM,
    PM_RESUME_FREE_ROAM,
    PM_SWITCH_TO_OPTIONS,
    PM_QUIT_TO_FRONT_END,
    PM_OPTION_KINDS,
};

enum : uint32_t
{
    PM_MSG_UNDIM_A = 0x13999FC2u,
    PM_MSG_UNDIM_B = 0x4A05AE7Fu,
    PM_MSG_TO_CAREER_CRIB_POPPING = 0x43DA9FD0u,
    PM_MSG_END_RACE = 0x30F32A49u,
    // A career's quit goes back to its crib, not to the main menu: its caption and question say so.
    PM_LABEL_QUIT_TO_CRIB = 0x1302E7FFu,  // "PM_QUIT_TO_CRIB"
    PM_TEXT_QUIT_TO_CRIB = 0x3FA86A3Du,   // "PM_ASK_QUIT_TO_CRIB"
};

// What decides the options of a pause.
struct PauseMenuConditions
{
    int32_t RaceGameMode;    // the race set-up's game mode (0 free roam)
    int32_t GameMode;        // front-end game mode
    uint8_t CareerFreeRoam;
    uint8_t PlayerCanOpenOptions;
};

struct PauseOptionLook
{
    PauseOptionKind Kind;
    uint32_t Icon;
    uint32_t Label;
};

// The options of a pause in their order; returns their count.
int PauseMenuOptions(const PauseMenuConditions &conditions, PauseOptionLook out[PM_OPTION_KINDS]);
// The quit question's text by the kind of game: online (host or client, ranked or not), LAN, a
// career's (back to the crib), any other offline game.
uint32_t PauseQuitDialogText(int gameMode, bool host, bool ranked);
// The quit question of the race running now: the front end's game mode and the profile's ranked
// setting of the online room.
uint32_t PauseQuitText(bool host);

// The quit routines of the in-race screens.
void QuitToFrontEnd(const char *package);
void QuitToCareerCrib(bool popHelpBar);
// The pause menu's quit: a career (game mode 1) goes back to its crib, any other game to the
// front end with the career reset.
void QuitPausedGame(const char *package);

class PauseMenu : public IconScrollerMenu
{
  public:
    explicit PauseMenu(const FEScreenCreateData *data);
    ~PauseMenu() override;
    void Setup() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // Messages reach the menu's navigation only after its opening frame, with a controller on the port.
    bool IsInputOpen() const;

    int32_t OpeningFrame;
    uint32_t Pending = 0;   // the message that started the exit
    uint8_t Leaving = 0;    // the exit started: the menu takes no more choices
    PauseMenuConditions Conditions;

  private:
    void Exit(uint32_t pending);
    void Complete(uint32_t pending);
};

MenuScreen *CreatePauseMenu(const FEScreenCreateData *data);
MenuScreen *CreateUIPauseOptionsMain(const FEScreenCreateData *data);
// The conditions of the race that is running.
PauseMenuConditions PauseMenuReadConditions();
