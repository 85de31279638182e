#pragma once
// The connection-lost message: a background screen that blocks other dialogs while it is up and a
// dialog screen over it with the choices reconnect, leave online play, or open the update page.
// At most one such dialog shows at a time.
#include <cstdint>

#include "fe/online/OnlineStatusDialog.h"
#include "feng/screens/MenuScreen.h"

constexpr const char *OL_DISCONNECT_BG_PACKAGE = "UI_OL_Disconnect_BG.fng";
constexpr const char *OL_DISCONNECT_PACKAGE = "UI_OL_Disconnect.fng";

enum : uint32_t
{
    OL_DISCONNECT_TICK = 0xD15C0666u, // broadcast by the background screen each tick
    OL_TEXT_NEWER_VERSION = 0x10073C4Fu,
    OL_TEXT_LOST_RETRYABLE = 0xEF6E7CDBu,
    OL_TEXT_LOST = 0x3F920248u,
    OL_TEXT_LAN_LOST = 0xC91A3FDEu,
};

// The actions of the dialog's buttons.
enum
{
    OL_DISCONNECT_UPDATE_LAN = 0,
    OL_DISCONNECT_UPDATE = 1,
    OL_DISCONNECT_RECONNECT = 2,
    OL_DISCONNECT_LEAVE = 3,
};

class UIOnlineDisconnectBG : public MenuScreen
{
  public:
    explicit UIOnlineDisconnectBG(const FEScreenCreateData *data);
    ~UIOnlineDisconnectBG() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    OnlineStatusDialog Status;
    uint8_t DialogShown = 0;
    uint8_t Answered = 0;
};

class UIOnlineDisconnect : public MenuScreen
{
  public:
    explicit UIOnlineDisconnect(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void SetupButtons(bool retryable, bool newerVersion);
    void Act(int index);

    int32_t Actions[3] = {OL_DISCONNECT_LEAVE, OL_DISCONNECT_LEAVE, OL_DISCONNECT_LEAVE};
    UIOnlineDisconnectBG *Background = nullptr;
};

// The values of the loss the disconnect screens show, set before they are pushed.
extern int32_t gOnlineDisconnectKind;
extern int32_t gOnlineDisconnectFlag;
extern uint32_t gOnlineDisconnectStatus;
extern UIOnlineDisconnectBG *gOnlineDisconnectBG;

// Shows the connection-lost message (nothing more while one is up or was answered).
void ShowOnlineDisconnect(int kind, int flag, uint32_t status);
// The text of a loss: kind 1 the connection failed, 4 a newer version is needed; kind 0 with a
// flag asks the network library.
uint32_t GetDisconnectMessage(int kind, int flag, uint32_t status);
// The dialog's choices.
void ReturnToOnlineMain(const char *dialogPackage);
void LeaveOnline();

MenuScreen *CreateUIOnlineDisconnectBG(const FEScreenCreateData *data);
MenuScreen *CreateUIOnlineDisconnect(const FEScreenCreateData *data);
