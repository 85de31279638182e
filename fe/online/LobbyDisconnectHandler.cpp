/*
 * Records a lost lobby connection and has it reported. OnLobbyLost passes its event on as kind 0;
 * OnLobbyDisconnect fills the global record, then either reports it at once or stores
 * ShowDeferredDisconnect with that record in the deferred slot. The revert flag, tested first and
 * set last, turns repeat calls away.
 */
#include "fe/online/LobbyDisconnectHandler.h"

#include "base/core/SysTrace.h"
#include "fe/online/OnlineMessages.h"
#include "fe/online/OnlineStatusDialog.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "net/lib/LobbyClient.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

OnlineDisconnectRecord gOnlineDisconnectRecord;
uint8_t gOnlineDisconnectPending = 0;

// The status text as a number: a decimal integer alone (leading blanks allowed); anything else,
// or a value out of range, is 0.
static int32_t StatusOf(const LobbyEvent *reply)
{
    const char *text = reply != nullptr ? (const char *)reply->Body : nullptr;
    if (text == nullptr || text[0] == 0)
        return 0;
    char *end = nullptr;
    // strtol signals overflow through errno but never clears it, so an old error would make a good
    // number read as 0.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // "12" gives 12, while "12x" stops before the terminator and gives 0. The range test matters
    // where long is wider than 32 bits.
    if (end == text || *end != 0 || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return (int32_t)value;
}

void OnLobbyDisconnect(int kind, const LobbyEvent *reply)
{
    if (OnlineRevertFlag())
        return;
    FEngBroadcastMessage(FEMSG_DISCONNECT_ABOUT_TO_DISPLAY_DIALOG, 0);
    const int32_t status = StatusOf(reply);
    gOnlineDisconnectRecord.Kind = kind;
    gOnlineDisconnectRecord.Code = reply != nullptr ? (int32_t)reply->Status : 0;
    gOnlineDisconnectRecord.Status = status;
    gOnlineDisconnectPending = 1;
    // Has to be read before SetOnlineMenuState below replaces the state.
    gOnlineDisconnectRecord.MenuState = OnlineMenuState();
    SysTracePrint(SYS_TRACE_FE, "ONLINE: connection lost in state %d (kind %d, code 0x%08X, status %d)%s\n",
                  gOnlineDisconnectRecord.MenuState, kind, (uint32_t)gOnlineDisconnectRecord.Code, status,
                  gFEDeferredDialog.Armed != 0 ? ", shown later" : "");
    // The slot gets the global record's address, which stays valid after this function returns.
    if (gFEDeferredDialog.Armed != 0)
        gFEDeferredDialog.Store(ShowDeferredDisconnect, &gOnlineDisconnectRecord);
    else
        ReportOnlineDisconnect(GetTopPackageName(), kind, gOnlineDisconnectRecord.Code, (uint32_t)status);
    SetOnlineMenuState(OL_STATE_READY_AGAIN);
    SetOnlineRevertFlag();
}

void ShowDeferredDisconnect(void *record)
{
    const OnlineDisconnectRecord *loss = (const OnlineDisconnectRecord *)record;
    if (loss == nullptr)
        return;
    ReportOnlineDisconnect(gFEDeferredDialog.Package, loss->Kind, loss->Code, (uint32_t)loss->Status);
}

void OnLobbyLost(LobbyClient *, const LobbyEvent *event, void *)
{
    OnLobbyDisconnect(0, event);
}
