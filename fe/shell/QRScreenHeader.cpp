/*
 * Gives the set-up screens a common header and a common way to leave. The header depends on the
 * game mode alone. Leaving takes two steps: StartQRScreenExit runs the exit script, and on the
 * completion message the screen calls FinishQRScreenExit to move the flow.
 */
#include "fe/shell/QRScreenHeader.h"

#include "fe/shell/QRTrackSelectScreenManager.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"

void ShowQRScreenHeader(MenuScreen *screen, const QRScreenTitles &titles)
{
    const char *package = screen->PackageName;
    const int mode = TheFEDatabase.GameMode;
    // This is a local copy, so the screen's own mask stays as it is; online, 0x0003 would become
    // 0x4003.
    uint32_t buttons = screen->Data.HelpBarMask;
    if (QRFlowIsOnline(mode))
    {
        FEngSetStringLabel(package, QR_OBJECT_TITLE, mode == QR_FLOW_ONLINE_LOBBY_MODE ? titles.Lobby : titles.Online);
        if (mode == QR_FLOW_ONLINE_MODE)
            FEngSetScriptByName(package, "ZJ_MESSENGER_GROUP", "Show", true);
        FEngSetScript(package, QR_OBJECT_ONLINE_HEADER, "Show", true);
        FEngShow(package, QR_OBJECT_ONLINE_PANEL);
        FEngHide(package, QR_OBJECT_OFFLINE_ONLY);
        buttons |= QR_NAVIGATION_ONLINE_BUTTONS;
    }
    else
    {
        FEngSetStringLabel(package, QR_OBJECT_TITLE, mode == QR_FLOW_TWO_PLAYER_MODE ? titles.TwoPlayer : titles.Offline);
        FEngSetScript(package, QR_OBJECT_ONLINE_HEADER, "Hide", true);
        FEngHide(package, QR_OBJECT_ONLINE_PANEL);
    }
    gFEScreenLinks.ShowNavigationButtons(package, buttons);
}

bool StartQRScreenExit(MenuScreen *screen, FEPackage *package)
{
    const char *name = screen->PackageName;
    // A second press during the exit ends here, so the script is not started over.
    if (FEngIsScriptRunningHash(name, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD))
        return false;
    FEngSetScriptHash(name, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
    // If the script is not running right after its start, the package has none and no completion
    // would follow. The screen is told at once, before this call returns, so callers must store
    // their reason for leaving first.
    if (!FEngIsScriptRunningHash(name, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD))
        screen->NotificationMessage(FE_MESSAGE_EXIT_COMPLETE, nullptr, 1, package);
    return true;
}


void FinishQRScreenExit(uint32_t startedBy, bool forwardAllowed)
{
    // The flag only holds back an accept; any message other than accept or back moves nothing.
    if (startedBy == FE_MESSAGE_BUTTON_PRESSED && forwardAllowed)
        QRTrackSelectScreenManager::GoForward();
    else if (startedBy == FE_MESSAGE_PAD_BACK)
        QRTrackSelectScreenManager::GoBack();
}
