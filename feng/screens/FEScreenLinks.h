#pragma once
// What screens and dialogs ask of the online play, the navigation bar and the game's modes above
// the front-end engine. The owners install them at start-up; until then each answers neutrally
// (offline, no bar, nothing to leave).
#include <cstdint>

struct FEScreenLinks
{
    bool (*IsOnline)();
    // The online menu state (screens print the player's name from 12 on) and the player's name.
    int (*OnlineMenuState)();
    const char *(*PlayerName)();
    // Records the screen a dialog was called from.
    void (*RecordCallingScreen)(const char *package);
    // Shows the navigation bar's buttons of the mask for the package.
    void (*ShowNavigationButtons)(const char *package, uint32_t mask);
    // A screen with navigation buttons is going: the bar gives its buttons back to the screen
    // that asked before it, when that one is still up.
    void (*NavigationPackageClosed)(const char *package);
    // Seconds since the navigation bar last changed (large when it never did).
    float (*NavigationBarAge)();
    // Whether the navigation bar shows, and showing or hiding it (dialogs hide it).
    bool (*NavigationBarShowing)();
    void (*SetNavigationBarShowing)(bool on);
    // Leaves whatever mode the front end is in (online play, the lobby, the shop's car editing).
    void (*LeaveModes)();
    // The online error dialog's parts: the disconnect screen and the error labels.
    void (*ShowOnlineDisconnectScreen)(int kind, int flag, uint32_t status);
    uint32_t (*GetOnlineErrorLabel)(int kind, int flag, uint32_t status);
    // The install's territory and drive letter (0: none).
    int (*Territory)();
    char (*InstallDrive)();
    // The game flow: the title screen passed, the flow's state (3 front end, 6 racing), paused.
    bool (*TitleScreenPassed)();
    int (*GameFlowState)();
    bool (*IsGamePaused)();
    // Starts the online login flow from the package; false when online play is not available
    // (the neutral answer, which tells the player so in a one-button dialog over the package).
    bool (*StartOnlineLogin)(const char *package);
    // Ends a login flow left from an online visit (nothing when none is left).
    void (*EndOnlineLogin)();
    // A click on the navigation bar's online icon group while the package asked for the bar's
    // buttons: opens the online overlay over the package; false when none opens.
    bool (*OpenOnlineOverlay)(const char *package);
};
extern FEScreenLinks gFEScreenLinks;
// The language label of the "not available" notice.
uint32_t FENotAvailableLabel();
void ResetFEScreenLinks();
