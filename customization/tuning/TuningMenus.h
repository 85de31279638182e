#pragma once
// The menus of the dyno and tuning screens: the dyno main menu, the tuning master menu and the
// tuning categories, with the reactions of their options: leaving to the race, leaving tuning,
// and the dyno chart's menu.
#include "feng/widgets/IconOption.h"

#include <cstdint>

class IconScrollerMenu;

// Options of the dyno and tuning menus whose reaction belongs to this model.
enum TuningOptionKind
{
    TUNING_OPTION_LEAVE_DYNO = 1,   // queues the screen exit to the race
    TUNING_OPTION_MASTER,           // opens the tuning master menu
    TUNING_OPTION_PAUSE,            // opens the pause options
    TUNING_OPTION_LEAVE_TO_RACE,    // LeaveToRace
    TUNING_OPTION_DYNO_CHART,       // opens the dyno chart
};

class TuningMenuOption : public IconOption
{
  public:
    TuningMenuOption(TuningOptionKind kind, uint32_t icon, uint32_t label) : IconOption(icon, label, 0, kind) {}
    // BUTTON_PRESSED only; parameter 1 carries the flags of LeaveToRace.
    void Act(const char *package, uint32_t message, FEObject *object, uint32_t p1, uint32_t p2) override;
};

// The six options of the dyno main menu; then the package's input masks let only the race's
// controlling port (0..3) drive it (no port for any other value).
void BuildDynoMainMenu(IconScrollerMenu *menu);
// Tuning master, leave to race, dyno chart, go to setting (selectable when a chosen set differs
// from the live settings), save changes (only when a set changed) and the selectable shop option.
void BuildTuningMasterMenu(IconScrollerMenu *menu);
// A tuning category option, selectable and unlocked exactly when the category is available.
IconOption *AddTuningCategoryOption(IconScrollerMenu *menu, int category, uint32_t icon, uint32_t label);

// Reactions.
void LeaveDynoToRace(const char *package);
// On BUTTON_PRESSED: back to the race with the scratch set taken from the live settings; the
// player's profile word becomes the lowest of bits 0..3 set in the flags (-1 for none).
void LeaveToRace(const char *package, uint32_t message, FEObject *object, uint32_t flags);
// Leaves tuning for the package of the return target and ends the context.
void LeaveTuning(const char *screenPackage);
void OpenDynoChart(const char *package);
void OpenPauseOptions(const char *package);
void OpenTuningMaster(const char *package);

// The sound event the tuning screens play for a front-end message: the screen's default event
// for the pad's back and four directions, event 10 for 0xC519BFC0, event 2 for 0xC519BFC3, and
// nothing (-1) for any other message.
int FilterTuningScreenSound(uint32_t message, int defaultEvent);

// The menu over the dyno chart: accept leaves for the dyno main menu, back returns to the chart.
struct DynoChartMenu
{
    const char *Package;
    uint32_t Message;   // PAD_ACCEPT or PAD_BACK, remembered until the exit
    uint8_t ExitArmed;

    void Notify(uint32_t message);
};
void DynoChartMenuNotify(DynoChartMenu *menu, uint32_t message);

enum : uint32_t
{
    TUNING_ONLINE_CAR_LOT_MODE = 256, // the online car lot's game mode
    TUNING_LEAVE_ONLINE_TEXT = 0xFC820867u,
    TUNING_LEAVE_SHOP_TEXT = 0xB3FB59A9u,
    TUNING_LEAVE_CRIB_TEXT = 0xE5A0D45Eu,
    TUNING_LEAVE_TEXT = 0x40813F63u,
};

// Pops "UI_PC_Help_Bar.fng" when it is active.
void PopTuningHelpBar();
// The tuning screen the race puts up once the car stands ready on the dyno: the set choice before
// a set is chosen, else the dyno menu; null unless a visit holds the car on the dyno with its menus
// closed (the in-tuning flag clear).
const char *GetDynoTuningScreen();
// Gives the race the screen above (gRaceFrontEndLinks); the program calls it at start-up.
void InstallTuningRaceLinks();
// The control mask of the race's controlling port (port 0..3: 1, 2, 4, 8; none for any other).
uint32_t GetTuningPortMask();
// The control mask of a tuning screen: every port on the dyno, only the race's controlling port
// while test-driving.
uint32_t GetTuningScreenMask();
// The question before leaving tuning: online its own; in the career free roam one for a visit from
// a shop and one from the career hub; else the plain one.
uint32_t GetLeaveTuningText();
// The screen of a tuning category 0..6: sliders for 0, 2 and 3 (and 1 when the car has no first-gear
// setting), the drivetrain screen for 1, the graph for 4 and 5, nitrous for 6; null otherwise.
const char *GetTuningCategoryPackage(int category, bool firstGearAvailable);
