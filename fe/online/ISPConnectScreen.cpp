/*
 * Runs the first step of the online login from ticks: with the network state closed it opens the
 * library, marks the state ready and asks the login manager for the next page. In state 1 it polls
 * the connection type until one is reported, then changes the header once. A button press or
 * accept leaves for the main menu.
 */
#include "fe/online/ISPConnectScreen.h"

#include "base/MemoryPool.h"
#include "fe/online/OnlineLoginScreenManager.h"
#include "fe/online/OnlineStatusDialog.h"
#include "feng/FEMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "net/lib/NetLibrary.h"
#include "net/lib/NetSocket.h"
#include "net/lobby/LobbyNetOpen.h"

namespace
{
constexpr int32_t kTypeBroadband = 16;
} // namespace

UIISPConnect::UIISPConnect(const FEScreenCreateData *data) : MenuScreen(data)
{
    FEngSetStringLabelByName(PackageName, "Header_text", OL_TEXT_ISP_CONNECTING);
}

void UIISPConnect::Tick()
{
    if (Leaving || OnlineRevertFlag())
        return;
    switch (OnlineMenuState())
    {
    case OL_STATE_NETWORK_CLOSED:
        // A library that will not open is met again by the connect step of the login page's
        // status object, which reports it; this page only moves on.
        NetOpenAndGetLocalAddress();
        // The state changes even if opening failed, and before Next, so a later tick falls into
        // the default case and the flow advances once.
        SetOnlineMenuState(OL_STATE_READY);
        if (gOnlineLoginScreenManager != nullptr)
            gOnlineLoginScreenManager->Next();
        break;
    case 1:
        // 1 is the starting value and stands for nothing reported yet; once another type is
        // stored, the query stops.
        if (ConnectionType == 1)
        {
            const int32_t type = NetControl(NET_TAG('t', 'y', 'p', 'e'), nullptr, 0);
            if (type != ConnectionType)
            {
                ConnectionType = type;
                FEngSetStringLabelByName(PackageName, "Header_text",
                                         type == kTypeBroadband ? OL_TEXT_ISP_BROADBAND : OL_TEXT_ISP_OTHER);
            }
        }
        NetIdle();
        break;
    default:
        break;
    }
}

void UIISPConnect::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_TICK:
        Tick();
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT:
        // Set before leaving, so that ticks which still arrive cannot open the network again.
        Leaving = 1;
        ReturnToMainMenu(PackageName);
        break;
    default:
        break;
    }
}

int UIISPConnect::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    if (suggested == FE_SOUND_BACK)
        return FE_SOUND_NONE;
    return FESoundEventNoLeftRight(suggested);
}

MenuScreen *CreateUIISPConnect(const FEScreenCreateData *data)
{
    return new ("UIISPConnect") UIISPConnect(data);
}
