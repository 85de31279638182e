#pragma once
// What the three dyno menus share ("UI_PerformanceDyno_MAIN.fng", "UI_PerformanceTuning_Setting.fng"
// and "UI_PerformanceTuning_Master.fng"): the packages and messages, the construction stamp (the
// input of the tick that built a screen is never handled by it), the dim-and-ask dialogs and the
// leave-tuning question.
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

#define TUNING_DYNO_MAIN_PACKAGE "UI_PerformanceDyno_MAIN.fng"
#define TUNING_SETTING_PACKAGE "UI_PerformanceTuning_Setting.fng"
#define TUNING_MASTER_PACKAGE "UI_PerformanceTuning_Master.fng"
#define TUNING_CHART_PACKAGE "UI_PerformanceDyno_Chart.fng"

enum : uint32_t
{
    TUNING_MSG_STAY = 0x34DC1BCFu,       // a question's second button and back: stop dimming
    TUNING_MSG_LEAVE = 0x30ED2368u,      // the leave question's first button
    TUNING_MSG_SET_CHOSEN = 0xD05FC3A3u, // the set question's first button
    TUNING_MSG_SAVE = 0x24DD40CFu,       // save the sets and the profile, then leave
    TUNING_MSG_DONT_SAVE = 0x1FAB5998u,  // store the sets, then leave
    TUNING_MSG_KEEP_CHANGES = 0x2B5DFEF6u,
    TUNING_MSG_TO_SETTINGS = 0xB4EDEB6Du,
    TUNING_MSG_SAVE_SETS = 0x51123592u,
    TUNING_MSG_NAV_MASK = 0x731BF236u,
    TUNING_SAVE_OPERATION = 0x151u,
    TUNING_SAVE_ONLY_OPERATION = 0x51u,
    TUNING_SCREEN_EXIT_RESUME = 1,
    TUNING_SCREEN_EXIT_LEAVE = 6,
};

struct FEScreenRow;
enum
{
    TUNING_MENU_SCREENS = 9,
};
// The factory rows of the three dyno menus, the two slider screens, the curve and nitrous screens,
// the dyno chart and the dyno results.
extern const FEScreenRow kTuningMenuScreens[TUNING_MENU_SCREENS];

// A setting screen goes back to the categories: "FORWARD" on its main group, "FadeIn" on the
// category screen's buttons, which takes its navigation mask again.
void ReturnToTuningCategories(const char *package);
// Start on a setting screen: unless a dyno run is active the car takes its ride, the help bar goes
// and the race resumes (screen exit 1). True when it resumed.
bool ResumeFromTuningScreen();
// The tick after a setting screen (sliders, curves, nitrous) began to leave: it is popped and the
// category screen hears the pads again (every port on the dyno, else the controlling port's).
// True when the screen was popped (it must not touch itself afterwards).
bool PopLeavingSettingScreen(const char *package, bool leaving);

class TuningMenuScreen : public IconScrollerMenu
{
  public:
    explicit TuningMenuScreen(const FEScreenCreateData *data);
    // Suppresses the sound events 4 and 5.
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    // True in the real-time tick that built the screen.
    bool InBuildTick() const;
    // True for input of the building tick, which the screen drops.
    bool DropsBuildTickInput(uint32_t message) const;
    // A yes / no question over the dimmed screen; back answers TUNING_MSG_STAY.
    void Ask(uint32_t text, uint32_t yes, uint32_t no);
    // The leave question (first button TUNING_MSG_LEAVE).
    void AskToLeave();
    // Selects the item of the screen record's value and refreshes the header.
    void SelectRemembered();
    void ExitToRace(int code);

    uint32_t Stamp = 0;
};
