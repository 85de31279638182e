#pragma once
// The quick race's mode options of "UI_QRModeOptions.fng": the option rows of the chosen race
// type. Accept runs the package's exit and the set-up flow goes forward when it is over; back goes
// back the same way.
#include "feng/widgets/UIWidgetMenu.h"

#include "feng/screens/FEDialogs.h"
#include "feng/widgets/OnlineRaceOptionRows.h"

enum : uint32_t
{
    // The options' titles: quick race, two-player, online (game mode 8) and lobby (512).
    QR_OPTIONS_TITLE = 0x47597606u,
    QR_OPTIONS_TITLE_TWO_PLAYER = 0x7D7A6E0Eu,
    QR_OPTIONS_TITLE_ONLINE = 0x5D2B0B43u,
    QR_OPTIONS_TITLE_LOBBY = 0x245448DBu,
    QR_OPTIONS_SOUND_SCHEME_DRIFT = 0x0D3F5F29u, // two-player drift
    QR_OPTIONS_SOUND_SCHEME_ONLINE = 0xF4EA444Bu,
    // The online room is confirmed: the options go forward.
    QR_OPTIONS_ROOM_CONFIRMED = 0x59337816u,
    // A dialog over the options closed (the first two dismiss the kept one).
    QR_OPTIONS_DIALOG_CLOSED = 0x34DC1BECu,
    QR_OPTIONS_DIALOG_CLOSED_2 = 0xB4EDEB6Du,
    QR_OPTIONS_UNDIM = 0xFAF20A02u,
    QR_OPTIONS_DRIFT_RACE = 3,
    // The online room's checks: a password of the wrong length (with its limits), a
    // confirmation that differs, and the question before a room with the rules flag.
    QR_OPTIONS_PASSWORD_LENGTH_TEXT = 0xD29A1A18u,
    QR_OPTIONS_PASSWORD_MISMATCH_TEXT = 0xFF99D845u,
    QR_OPTIONS_RULES_QUESTION_TEXT = 0x442B3936u,
    QR_OPTIONS_PASSWORD_LEAST = 3,
    QR_OPTIONS_PASSWORD_MOST = 12,
};

class UIQRModeOptions : public UIWidgetMenu
{
  public:
    explicit UIQRModeOptions(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;
    // Accept in an online room: a wrong password or confirmation is told in a dialog; a room
    // with the rules flag asks first; otherwise the room is confirmed at once.
    void ConfirmOnlineRoom();
    // The trace line of a step: the row and the laps with the opponents offline, the room's laps
    // and players online.
    void TraceModeOptions() const;

    int32_t EnterPasswordRow = 0;   // the online password rows' numbers (0: none)
    int32_t ConfirmPasswordRow = 0;
    uint8_t ForwardPending = 0;     // an accept started the exit
    FEDialogHandle Dialog = 0;      // the dialog kept to be dismissed
    uint32_t ExitStartedBy = 0;     // the message that started the exit (accept or back)
};

MenuScreen *CreateUIQRModeOptions(const FEScreenCreateData *data);
