#pragma once
// The online main menu of "UI_OLMAIN.fng" (also reached as "UI_OLMain.fng"): the hub after the
// login, and in LAN play. Three icons lead to the lobby room (at once), the online car selection
// and the options (after the menu's exit animation); back asks before leaving online play. The
// screen keeps the connection's status object going while it is shown.
#include "fe/online/OnlineStatusDialog.h"
#include "feng/widgets/IconScrollerMenu.h"

constexpr const char *OL_LOBBY_PACKAGE = "PC_OL_Lobby.fng";
constexpr const char *OL_CAR_SELECT_MENU_PACKAGE = "UI_OLCarSelect.fng";
constexpr const char *OL_OPTIONS_PACKAGE = "UI_OptionsMain.fng";
constexpr const char *OL_MEDIUM_DIALOG_PACKAGE = "GenericDialog_MED.fng";
constexpr const char *OL_MESSENGER_PACKAGE = "UI_OLZJMessenger.fng";

enum : uint32_t
{
    OL_MAIN_ICON_LOBBY = 0x3B1B7603u,
    OL_MAIN_LABEL_LOBBY = 0x4AB6A4F8u,
    OL_MAIN_ICON_CAR = 0x9C0A19E0u,
    OL_MAIN_LABEL_CAR = 0xC0BEDF15u,
    OL_MAIN_ICON_OPTIONS = 0x5A5E5137u,
    OL_MAIN_LABEL_OPTIONS = 0xBD81116Cu,
    // The fourth icon, after options: the rankings menu ("OL_ICON_RANKINGS", "OL_MAIN_RANKINGS").
    OL_MAIN_ICON_RANKINGS = 0xAA6C8BFEu,
    OL_MAIN_LABEL_RANKINGS = 0x65D5B7BAu,
    OL_MAIN_HEADER = 0xCA38D55Fu,
    OL_MAIN_HEADER_LAN = 0x03F6F2BFu,
    // The leave question: LAN host, LAN client, online.
    OL_MAIN_LEAVE_LAN_HOST = 0x309B91BAu,
    OL_MAIN_LEAVE_LAN_CLIENT = 0xC2E59520u,
    OL_MAIN_LEAVE_ONLINE = 0xAFFF7C7Au,
    OL_MAIN_LEAVE = 0xD05FC3A3u,     // YES: leave online play
    OL_MAIN_STAY = 0x34DC1BCFu,      // NO, back, or the question replaced by another dialog
    OL_MAIN_INPUT_ON = 0x6481273Eu,  // the scroller takes input again
};

enum
{
    // The status object's target while the menu is up.
    OL_MAIN_STATUS_TARGET = 14,
};

class UIOnlineMainMenu : public IconScrollerMenu
{
  public:
    explicit UIOnlineMainMenu(const FEScreenCreateData *data);
    ~UIOnlineMainMenu() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
    void Setup() override;

    OnlineStatusDialog Status;
    uint8_t Leaving = 0;    // the player confirmed leaving online play
    // Set while the connection-lost dialog is coming: messages skip the icon scroller.
    uint8_t InputHeld = 0;
    // "olmain" was signalled (once the menu stands at the online state).
    uint8_t Signalled = 0;

  private:
    void AskToLeave();
    void PlayExit(uint32_t one, FEPackage *package);
};

MenuScreen *CreateUIOnlineMainMenu(const FEScreenCreateData *data);
