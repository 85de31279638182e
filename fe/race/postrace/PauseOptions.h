#pragma once
// The pause options: the icon menu of four option groups ("UI_PauseOptionsMain.fng", opened
// from the pause menu) and the list of the chosen group's race-time rows ("UI_PauseOptions.fng").
// The race stays paused throughout; start resumes it from either screen (from the menu only
// with the pausing player's controller plugged in). Back from the menu returns to the pause menu,
// or to the dyno screen on a dyno run.
#include <cstdint>

#include "feng/widgets/IconScrollerMenu.h"
#include "feng/widgets/UIWidgetMenu.h"

#define PAUSE_OPTIONS_PACKAGE "UI_PauseOptionsMain.fng"
#define PAUSE_OPTIONS_PAGE_PACKAGE "UI_PauseOptions.fng"
#define PAUSE_DYNO_PACKAGE "UI_PerformanceDyno_MAIN.fng"

enum : uint32_t
{
    PAUSE_OPTIONS_MESSAGE_RESUME = 0x33333333u,
    PAUSE_OPTIONS_HEADER = 0x1D7BB6C9u,
    PAUSE_OPTIONS_BACK_LABEL = 0x933DD695u,
    PAUSE_OPTIONS_SELECT_LABEL = 0x8202C364u,
};

// Installs the replay's applier of in-race option changes (below).
void InstallPauseOptionLinks();
// Applies an option change the replay recorded: kind 0 the race's forced result (the value a
// place, for the player index, with or without a player), kind 1 the player's transmission (and
// its car's automatic or manual mode), kind 2 the player's handling aid (and its car's), kind 3
// the player's jump-camera value. False for any other kind, or a player of kinds 1 to 3 that the
// race does not have.
bool ApplyRecordedOptionChange(int kind, int player, int value);

// The pausing player's controller port (without that player, the race coordinator's; 0 without
// a race).
int PauseOptionsPort();
// True on a dyno run (the race parameters' performance-tuning flag).
bool PauseOptionsDynoRun();

class UIPauseOptionsMain : public IconScrollerMenu
{
  public:
    explicit UIPauseOptionsMain(const FEScreenCreateData *data);
    void Setup() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    uint32_t ExitCause = 0; // the message that started the exit
    uint8_t Resume = 0;     // the next frame closes the screen and resumes the race
};

class UIPauseOptions : public UIWidgetMenu
{
  public:
    explicit UIPauseOptions(const FEScreenCreateData *data);
    void Setup() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    // True when no question is needed; otherwise opens the profile question and answers false.
    bool AskProfileDialog(uint32_t yesMessage);

    void BuildAudioPage();
    void BuildDisplayPage();
    void BuildGameplayPage();
    void BuildPlayerPage();

    uint8_t Resume = 0;
    uint8_t DialogPending = 0;
    uint8_t ProfileInUseAtBuild = 0;
    uint8_t AutoSaveAtBuild = 0;
    int32_t VibrationRowIndex = 0; // the vibration row's number (1-based), 0 when none

  private:
    void StartExit();
    void CloseAndResume();
    void ExitCompleted();
};

MenuScreen *CreateUIPauseOptions(const FEScreenCreateData *data);
