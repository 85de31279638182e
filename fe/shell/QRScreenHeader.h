#pragma once
// What the quick race's set-up screens share: the objects their packages show in the online game
// modes and hide offline, the title of the game mode, the navigation bar's buttons, and the
// package's exit that leads on to the next step.
#include <cstdint>

class MenuScreen;
struct FEPackage;

enum : uint32_t
{
    // The package's objects: the title, the online header shown by its script "Show" (hidden by
    // "Hide"), the online panel and the object the online modes hide.
    QR_OBJECT_TITLE = 0x42ADB44Cu,
    QR_OBJECT_ONLINE_HEADER = 0x2BAC0CEEu,
    QR_OBJECT_ONLINE_PANEL = 0x4FD28546u,
    QR_OBJECT_OFFLINE_ONLY = 0xEB406FECu,
    // The navigation bar's online buttons, added to the screen's own.
    QR_NAVIGATION_ONLINE_BUTTONS = 0x4000u,
};

// The screen's titles by game mode: offline, two-player, online (game mode 8) and lobby (512).
struct QRScreenTitles
{
    uint32_t Offline;
    uint32_t TwoPlayer;
    uint32_t Online;
    uint32_t Lobby;
};
// Online: the title, the messenger group (game mode 8), the online header and panel shown, the
// offline hint hidden and the online buttons on the navigation bar; offline: the title, the online
// header and panel hidden.
void ShowQRScreenHeader(MenuScreen *screen, const QRScreenTitles &titles);
// Starts the package's exit ("FORWARD" on its menu object) unless it runs; true when it started.
// A package without the exit completes it at once.
bool StartQRScreenExit(MenuScreen *screen, FEPackage *package);
// The exit is over: the flow goes forward after an accept (when the screen allows it), back after
// back.
void FinishQRScreenExit(uint32_t startedBy, bool forwardAllowed);
