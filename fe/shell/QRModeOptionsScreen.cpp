/*
 * Shows the option rows for the chosen race, or the room's rows in an online mode, and leads the
 * set-up flow on or back. An offline accept starts the package's exit at once. An online accept
 * first goes through the room's checks, which end in a confirmation message, and that message
 * starts the same exit. ExitStartedBy and ForwardPending carry the reason for leaving from the
 * start of the exit to its completion, where the flow takes its step.
 */
#include "fe/shell/QRModeOptionsScreen.h"

#include <cstring>
#include <initializer_list>

#include "base/MemoryPool.h"
#include "base/core/SysTrace.h"
#include "fe/shell/OnlineCarChoice.h"
#include "fe/shell/QRScreenHeader.h"
#include "fe/shell/QRTrackSelectScreenManager.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/RaceOptionRows.h"
#include "platform/Input.h"

MenuScreen *CreateUIQRModeOptions(const FEScreenCreateData *data)
{
    return new ("UIQRModeOptions") UIQRModeOptions(data);
}

UIQRModeOptions::UIQRModeOptions(const FEScreenCreateData *data) : UIWidgetMenu(data)
{
    Setup();
    const int mode = TheFEDatabase.GameMode;
    if (QRFlowIsOnline(mode))
        TheFEDatabase.User.PasswordLock = 0;
    // A two-player race of type 3 gets the drift scheme and an online mode the online one. Other
    // cases, such as two-player with type 0, keep the scheme the base class set.
    if (mode == QR_FLOW_TWO_PLAYER_MODE && TheFEDatabase.GetRaceType() == QR_OPTIONS_DRIFT_RACE)
        SoundScheme = (int32_t)QR_OPTIONS_SOUND_SCHEME_DRIFT;
    else if (QRFlowIsOnline(mode))
        SoundScheme = (int32_t)QR_OPTIONS_SOUND_SCHEME_ONLINE;
    ShowQRScreenHeader(this, {QR_OPTIONS_TITLE, QR_OPTIONS_TITLE_TWO_PLAYER, QR_OPTIONS_TITLE_ONLINE,
                              QR_OPTIONS_TITLE_LOBBY});
    SysTracePrint(SYS_TRACE_FE, "MODE OPTIONS: %d rows\n", RowCount());
    InputScriptSignal("modeoptions");
}

// Rows count from 1, so the hiding starts one past the last row: with 5 rows and 8 visible places,
// the objects numbered 6 to 8 are hidden. When the rows fill the places, nothing is. Offline the
// two password row numbers stay 0, which means none.
void UIQRModeOptions::Setup()
{
    if (QRFlowIsOnline(TheFEDatabase.GameMode))
    {
        OnlineRoomRows kept;
        AddOnlineRaceOptionRows(this, &kept);
        EnterPasswordRow = kept.EnterPassword;
        ConfirmPasswordRow = kept.ConfirmPassword;
    }
    else
        AddRaceOptionRows(this, TheFEDatabase.GameMode, TheFEDatabase.GetRaceType());
    SelectInitialOption(0);
    // The package's row objects beyond the race type's rows show nothing.
    for (int n = RowCount() + 1; n <= VisibleRows; n++)
        for (const char *prefix : {"OPTION_NAME_", "OPTION_BACKING_", "OPTION_DATA_", "LEFT_ARROW_", "RIGHT_ARROW_"})
            FEngHide(PackageName, FEHashUpperFormat("%s%d", prefix, n));
}

void UIQRModeOptions::TraceModeOptions() const
{
    // Online the rows edit the room's set-up, not the offline race options.
    if (QRFlowIsOnline(TheFEDatabase.GameMode))
    {
        const UserRecord &room = TheFEDatabase.User;
        SysTracePrint(SYS_TRACE_FE, "MODE OPTIONS: row %d, laps %d, players %d\n", SelectedIndex, (int)room.OnlineLaps,
                      (int)room.MaxPlayers);
        return;
    }
    const RaceOptions options = TheFEDatabase.GetRaceOptions();
    SysTracePrint(SYS_TRACE_FE, "MODE OPTIONS: row %d, laps %d, opponents %d\n", SelectedIndex,
                  options.GetTrackSettings().GetLaps(), options.GetNumOpponents());
}

// The checks run in order and each returns after its dialog, so one accept brings up at most one.
// A room without a password skips the first two.
void UIQRModeOptions::ConfirmOnlineRoom()
{
    const UserRecord &room = TheFEDatabase.User;
    // The count stops at the end of the field, so a text that fills it needs no terminator.
    // Lengths 3 to 12 pass; 2 or 13 brings up the length dialog.
    const size_t length = strnlen((const char *)room.Block13A, sizeof(room.Block13A));
    if (room.Passworded != 0 && (length < QR_OPTIONS_PASSWORD_LEAST || length > QR_OPTIONS_PASSWORD_MOST))
    {
        ShowDialogOneButtonLang(PackageName, "GenericDialog.fng", FE_LABEL_OK, QR_OPTIONS_UNDIM, QR_OPTIONS_UNDIM,
                                QR_OPTIONS_PASSWORD_LENGTH_TEXT, (int)QR_OPTIONS_PASSWORD_LEAST,
                                (int)QR_OPTIONS_PASSWORD_MOST);
        return;
    }
    if (room.Passworded != 0 &&
        strncmp((const char *)room.Block13A, (const char *)room.Block13B, sizeof(room.Block13A)) != 0)
    {
        // This dialog's handle is kept because its closing message dismisses it through Dialog.
        // The length dialog answers with QR_OPTIONS_UNDIM, which only undims, so its handle is not
        // needed.
        Dialog = ShowDialogOneButtonLang(PackageName, "GenericDialog.fng", FE_LABEL_OK, QR_OPTIONS_DIALOG_CLOSED,
                                         QR_OPTIONS_DIALOG_CLOSED, QR_OPTIONS_PASSWORD_MISMATCH_TEXT);
        return;
    }
    if (room.Ranked != 0)
    {
        // Yes sends the same message as the direct send below, so both ways meet in one case of
        // NotificationMessage; no only undims the options.
        ShowDialogTwoButtonLang(PackageName, "GenericDialog.fng", FE_LABEL_YES, FE_LABEL_NO, QR_OPTIONS_ROOM_CONFIRMED,
                                QR_OPTIONS_UNDIM, QR_OPTIONS_UNDIM, 0, QR_OPTIONS_RULES_QUESTION_TEXT);
        return;
    }
    FEngSendMessageToPackage(QR_OPTIONS_ROOM_CONFIRMED, PackageName);
}

void UIQRModeOptions::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // The base menu handles the message first, so the trace reports the row and values as they are
    // after the step.
    UIWidgetMenu::NotificationMessage(message, object, one, package);
    switch (message)
    {
    case FE_PAD_UP:
    case FE_PAD_DOWN:
    case FE_PAD_LEFT:
    case FE_PAD_RIGHT:
        TraceModeOptions();
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
        if (QRFlowIsOnline(TheFEDatabase.GameMode))
        {
            // The password rows take accept for their text entry.
            const FEWidget *enter = GetRow(EnterPasswordRow), *confirm = GetRow(ConfirmPasswordRow);
            // The null tests matter: with no current row and no password row, two nulls would
            // compare equal and the accept would be swallowed.
            if ((enter != nullptr && Current == enter) || (confirm != nullptr && Current == confirm))
                break;
            ConfirmOnlineRoom();
            break;
        }
        // Both fields have to be set before the exit starts. A package without the exit script
        // completes it inside StartQRScreenExit, and the completion reads them straight away.
        ForwardPending = 1;
        ExitStartedBy = message;
        StartQRScreenExit(this, package);
        break;
    case QR_OPTIONS_ROOM_CONFIRMED:
        SelectOnlineCarForRaceKind();
        ForwardPending = 1;
        // The button press is stored in place of the received message, because FinishQRScreenExit
        // goes forward for that message only.
        ExitStartedBy = FE_MESSAGE_BUTTON_PRESSED;
        StartQRScreenExit(this, package);
        break;
    case FE_MESSAGE_BACK_TO_MAIN_MENU:
        // Leaving for the main menu ends the flow: one left behind would keep the main menu's
        // quick race from starting a new one.
        DeleteQRTrackSelectScreenManager();
        ReturnToMainMenu(PackageName);
        break;
    case QR_OPTIONS_DIALOG_CLOSED:
    case QR_OPTIONS_DIALOG_CLOSED_2:
        Dialog = DismissDialog(Dialog);
        FEngSetScript(PackageName, FE_WIDGET_DIM_OBJECT, "UNDIM", true);
        break;
    case QR_OPTIONS_UNDIM:
        FEngSetScript(PackageName, FE_WIDGET_DIM_OBJECT, "UNDIM", true);
        break;
    case FE_MESSAGE_PAD_BACK:
        ExitStartedBy = message;
        StartQRScreenExit(this, package);
        break;
    case FE_MESSAGE_UNDIM_COMPLETE:
        RefreshAllOptions();
        break;
    case FE_MESSAGE_TEXT_INPUT_CLOSED:
        // The typed text (the list has put it into the row) becomes the room's password or its
        // confirmation.
        if (FEOnlinePasswordRow *row = dynamic_cast<FEOnlinePasswordRow *>(Current))
            if (Current == GetRow(EnterPasswordRow) || Current == GetRow(ConfirmPasswordRow))
                row->Store(row->Text);
        break;
    case FE_MESSAGE_TICK:
        if (!QRFlowIsOnline(TheFEDatabase.GameMode))
            break;
        UpdateOnlinePasswordRows(this, {EnterPasswordRow, ConfirmPasswordRow});
        RefreshAllOptions();
        if (TheFEDatabase.GameMode == GAME_MODE_ONLINE && TheFEDatabase.User.Ranked != 0)
        {
            // The laps are only ever raised: with a minimum of 3, 2 becomes 3 and 5 stays. The
            // rows were refreshed just before, so they show a raised value from the next tick on.
            // The lobby mode is left out.
            const int least = OnlineLapMinimum(TheFEDatabase.User.OnlineRaceKind);
            if (TheFEDatabase.User.OnlineLaps < least)
                TheFEDatabase.User.OnlineLaps = (int16_t)least;
        }
        break;
    case FE_MESSAGE_EXIT_COMPLETE: {
        // The reason for leaving is copied and cleared before the flow moves on, so another
        // completion message would find no earlier accept or back to repeat.
        const uint32_t started = ExitStartedBy;
        const bool forward = ForwardPending != 0;
        ExitStartedBy = 0;
        ForwardPending = 0;
        FinishQRScreenExit(started, forward);
        break;
    }
    default:
        break;
    }
}
