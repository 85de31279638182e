/*
 * Runs the pages of the online login: login choice, existing account, forgotten account name,
 * persona selection and the game join password. The three flow pages start a connection through
 * Status, pass messages on to FollowStatus, and let the login manager move on once the wanted
 * state is reached. A result of -2 with TermsRequired set sends the login and existing-account
 * pages by way of the terms page, and their constructors resume the login afterwards. Account
 * name, password and player name are shared through TheFEDatabase. The other two pages stay
 * outside the manager's flow and pop themselves.
 */
#include "fe/online/OnlineLoginScreens.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "fe/online/LanScreens.h"
#include "fe/online/OnlineLoginScreenManager.h"
#include "fe/online/OnlineMessages.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"
#include "net/Lobby.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lobby/LobbyAccount.h"
#include "net/lobby/LobbyCore.h"
#include "platform/Input.h"
#include "race/online/OnlineRaceManager.h"
#include "runstate/GameFlowLinks.h"

#include <cstdio>
#include <cstring>

bool (*gOnlineOpenPatchWebSite)() = nullptr;
// The join page fills this with up to twelve characters and a terminator, and then points
// gLobbyJoinPassword at it.
char LobbyJoinPassword[13] = {};
const char *gLobbyJoinPassword = nullptr;

namespace
{
constexpr const char *kStars = "*******";
constexpr float kLoginLabelOffset = -133.0f;
constexpr float kPersonaLabelOffset = -125.0f;

// The kText values are language text ids. kTitleObject and kForgotNameButton are name hashes of
// page objects instead, and the last two are bit masks, so the groups can't be exchanged.
enum : uint32_t
{
    kTextLoginStored = 0x3D0447AAu,
    kTextCreateAccount = 0xED21B47Fu,
    kTextUseExisting = 0x036E79B9u,
    kTextLeaveQuestion = 0xAFFF7C7Au,
    kTextAccountName = 0x6B6538A1u,
    kTextPassword = 0xB34AB032u,
    kTextForgotPassword = 0xADBC52F2u,
    kTextForgotAccountName = 0x03CD7C4Cu,
    kTextLostSent = 0x8AA2AA13u,
    kTextLostNoName = 0x5DAFD047u,
    kTextLoggingInAs = 0x2756FB2Fu,
    kTextNeedNameAndPassword = 0x9DA1F76Du,
    kTextEmail = 0x05B2B70Fu,
    kTextBadEmail = 0x7E77208Cu,
    kTextLostMailSent = 0xD4966F2Cu,
    kTextNewPersona = 0x9700A5ADu,
    kTextNewPersonaItem = 0x72BB728Eu,
    kTextTitleDelete = 0x50EAC1E3u,
    kTextTitleSelect = 0x5DC29751u,
    kTitleObject = 0x03C458C1u,
    kTextDeleteQuestion = 0x46527FD0u,
    kTextDeleteQuestion2 = 0x10A27A02u,
    kTextDeleteRefused = 0x167BCF0Bu,
    kTextDeleting = 0xB709ACA9u,
    kTextCreating = 0x17828BEAu,
    kTextCreateRefused = 0x150DFD4Cu,
    kTextSelecting = 0x1CB0C3FCu,
    kTextPersonaConnectFailed = 0xB368B7A5u,
    kTextDeleteFailed = 0x6A4EC4ABu,
    kTextJoinPasswordItem = 0x332C0B6Fu,
    kTextPasswordLength = 0xD29A1A18u,
    kForgotNameButton = 0xB2980BABu,
    kTextPatchQuestion = 0x10073C4Fu,
    kPersonaDeleteButtonBit = 0x2000u,
    kMemcardSaveFlags = 0x12141u,
};

bool IsDoneButton(const FEObject *object)
{
    return object != nullptr && object->NameHash == FEHashUpper("Done_Button");
}

void BlinkScrollArrows(const char *package)
{
    FEngSetScriptByName(package, "ScrollBar_Arrow_1", "Blink", true);
    FEngSetScriptByName(package, "ScrollBar_Arrow_2", "Blink", true);
}

// A null text counts as empty, so callers can hand over a pointer without testing it. The size is
// that of the whole target buffer.
void CopyField(char *out, int size, const char *text)
{
    FECopyText(out, text != nullptr ? text : "", (int)size);
}
} // namespace

OnlineTextRow::OnlineTextRow(uint32_t label, uint32_t maxLength, uint32_t mode, const char *text, bool stars)
    : FETextEntryWidget(mode, 0, 0, 0, 0, 0, 0, 0, 0, text, maxLength, true), RowLabel(label), Stars(stars)
{
}

// An empty field shows the "required" text in place of a value. A starred field shows a fixed row
// of seven stars, so "ab" and "abcdefgh" look the same and the length stays hidden.
void OnlineTextRow::Refresh()
{
    FEngSetLanguageHash(Main, RowLabel);
    if (Text[0] == 0)
        FEngSetLanguageHash(Value, OL_TEXT_REQUIRED);
    else
        FEngPrintfObject(Value, "%s", Stars ? kStars : Text);
}

OnlineButtonRow::OnlineButtonRow(uint32_t label, const char *argument)
    : FEButtonWidget(0, 0, 0, 0, true), RowLabel(label)
{
    if (argument != nullptr)
        CopyField(Argument, sizeof(Argument), argument);
}

// Takes the button press alone and hands it to Pressed, which the derived rows fill in; for other
// messages it returns false.
bool OnlineButtonRow::Act(const char *, uint32_t message)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return false;
    Pressed();
    return true;
}

void OnlineButtonRow::Refresh()
{
    // Without an argument the label is set by its language id. With one, such as the account name
    // of the stored-login row, the text has to be formatted first and is then printed as a plain
    // string.
    if (Argument[0] == 0)
    {
        FEngSetLanguageHash(Main, RowLabel);
        return;
    }
    char text[FE_DIALOG_TEXT_SIZE];
    FEDialogLangText(text, RowLabel, (const char *)Argument);
    FEngPrintfObject(Main, "%s", text);
}

OnlineFlowScreen::OnlineFlowScreen(const FEScreenCreateData *data) : UIWidgetMenu(data) {}

// Status can still have a dialog up when the page goes away, for instance the one
// UISelectPersona::NotStarted puts there.
OnlineFlowScreen::~OnlineFlowScreen()
{
    Status.Dismiss();
}

void OnlineFlowScreen::BlinkArrows(uint32_t message)
{
    if (message == FE_MESSAGE_PAD_UP || message == FE_MESSAGE_PAD_DOWN)
        BlinkScrollArrows(PackageName);
}

// Asks Status how far the connection is on the way to the target state and turns the answer into a
// step of the flow: 0 re-arms the step, 1 moves the manager on, -1 calls NotStarted. Other
// results, such as -2, are left to the caller through the return value.
int OnlineFlowScreen::FollowStatus(uint32_t message, FEObject *object, int target)
{
    uint8_t answered = 0;
    const int result = Status.HandleMessage(message, object, &answered, 0, target);
    if (result == 0)
        Reached = 0;
    else if (result == 1)
    {
        // Status may report success for several messages in a row. Reached lets only the first one
        // call Next; without it a second message could skip a page. It is set before the call
        // because Next switches the package.
        if (!Reached && gOnlineLoginScreenManager != nullptr)
        {
            Reached = 1;
            gOnlineLoginScreenManager->Next();
        }
    }
    else if (result == -1)
        NotStarted();
    return result;
}

// ---------------------------------------------------------------------------------------------
// The login page.

namespace
{
class LoginChoiceRow : public OnlineButtonRow
{
  public:
    LoginChoiceRow(uint32_t label, int choice, const char *argument = nullptr)
        : OnlineButtonRow(label, argument), Choice(choice)
    {
        LabelOffsetX = kLoginLabelOffset;
    }
    // A press only records the choice. UIZJLogin::NotificationMessage reads it to tell the LAN row
    // from the others, and Target and the manager's LoginNext rule use it later.
    void Pressed() override
    {
        if (gOnlineLoginScreenManager != nullptr)
            gOnlineLoginScreenManager->Choice = Choice;
    }
    int Choice;
};
} // namespace

UIZJLogin::UIZJLogin(const FEScreenCreateData *data) : OnlineFlowScreen(data)
{
    if (gFEScreenLinks.Territory() != 0)
        FEngHideByName(PackageName, "OL_LOGIN_ESRB_NOTICE");
    VisibleRows = 3;
    Setup();
    // Coming back to this page from a later state starts over: the lobby and the race manager are
    // stopped before the state is set back, so the next choice begins from there.
    if (OnlineMenuState() > OL_STATE_READY)
    {
        LobbyShutdown(false);
        TheOnlineRaceManager.Stop(false);
        SetOnlineMenuState(OL_STATE_READY_AGAIN);
    }
    OnlineLoginScreenManager *m = gOnlineLoginScreenManager;
    if (m != nullptr)
    {
        // The player has come back from the accepted terms, so the interrupted login resumes
        // without another button press. Choice still has its value from before, which keeps Target
        // the same for the second attempt.
        if (m->TermsRequired && m->TermsAccepted)
        {
            Status.Terms = 1;
            char text[FE_DIALOG_TEXT_SIZE];
            FEDialogLangText(text, OL_TEXT_LOGGING_IN);
            Status.BeginWithText(this, "%s", text);
        }
        // The flags count for one return from the terms page. They are cleared after the test
        // above; left set, they would start a login on each later visit.
        m->CreateMode = 0;
        m->TermsRequired = 0;
        m->TermsAccepted = 0;
    }
    SysTracePrint(SYS_TRACE_FE, "ONLINE LOGIN: login page, %d rows\n", RowCount());
    InputScriptSignal("ollogin");
}

void UIZJLogin::Setup()
{
    const char *account = TheFEDatabase.GetAccountName();
    StoredCredentials = 0;
    // The stored login needs both a name and a password. With both there are four rows, one more
    // than the three visible ones; with either missing there are three.
    if (account[0] != 0 && TheFEDatabase.GetPassword()[0] != 0)
    {
        AddLabelWidget(new ("OLZJLoginUseFound") LoginChoiceRow(kTextLoginStored, OL_CHOICE_STORED, account));
        StoredCredentials = 1;
    }
    AddLabelWidget(new ("OLZJLoginCreateAccount") LoginChoiceRow(kTextCreateAccount, OL_CHOICE_CREATE));
    AddLabelWidget(new ("OLZJLoginUseExisting") LoginChoiceRow(kTextUseExisting, OL_CHOICE_EXISTING));
    AddLabelWidget(new ("OLZJLoginLanGame") LoginChoiceRow(FEHashUpper(OL_LOGIN_LAN_LABEL), OL_CHOICE_LAN));
    SelectInitialOption(1);
}

int UIZJLogin::Target() const
{
    const OnlineLoginScreenManager *m = gOnlineLoginScreenManager;
    // A stored login has to get as far as being logged in here. Creating an account or using an
    // existing one needs only the connection, since the name and password are entered on a
    // following page.
    return m != nullptr && m->Choice == OL_CHOICE_STORED ? OL_STATE_LOGGED_IN : OL_STATE_CONNECTED;
}

void UIZJLogin::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    UIWidgetMenu::NotificationMessage(message, object, one, package);
    BlinkArrows(message);
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
    {
        // The LAN row leaves the internet login for the LAN game list.
        if (gOnlineLoginScreenManager != nullptr && gOnlineLoginScreenManager->Choice == OL_CHOICE_LAN)
        {
            // This switch bypasses the manager, which stays alive with its fields. Putting Choice
            // back keeps a left-over LAN value from catching a later button press on this page.
            gOnlineLoginScreenManager->Choice = OL_CHOICE_EXISTING;
            TheFEDatabase.GameMode = OL_GAME_MODE_LAN;
            FEngSwitchPackage(PackageName, OL_LAN_SELECT_PACKAGE, nullptr);
            return;
        }
        char text[FE_DIALOG_TEXT_SIZE];
        FEDialogLangText(text, OL_TEXT_LOGGING_IN);
        Status.BeginWithText(this, "%s", text);
        break;
    }
    case FE_MESSAGE_PAD_BACK:
        // Leaving takes a confirmation: the yes button sends OL_ABANDON, which the next case
        // handles.
        ShowDialogTwoButtonNoBackLang(PackageName, "", FE_LABEL_YES, FE_LABEL_NO, OL_ABANDON, 0, 1,
                                      kTextLeaveQuestion);
        break;
    case OL_ABANDON:
        ReturnToMainMenu(PackageName);
        return;
    case OL_PATCH_SITE:
        // The update page opened: the game ends so that the update can be installed; else the
        // question again.
        if (gOnlineOpenPatchWebSite != nullptr && gOnlineOpenPatchWebSite())
            gGameFlowLinks.RequestExit();
        else
            ShowDialogTwoButtonLang(PackageName, "", FE_LABEL_OK, FE_LABEL_CANCEL, OL_PATCH_SITE, OL_ABANDON,
                                    OL_ABANDON, 1, kTextPatchQuestion);
        break;
    default:
        break;
    }
    const int result = FollowStatus(message, object, Target());
    // The login stopped because terms must be accepted. For a stored login, LoginNext sees
    // TermsRequired and gives the terms page; there TermsNext sees mode 3 and gives this page
    // again, whose constructor then resumes.
    if (result == -2 && gOnlineLoginScreenManager != nullptr && gOnlineLoginScreenManager->TermsRequired)
    {
        gOnlineLoginScreenManager->CreateMode = 3;
        gOnlineLoginScreenManager->Next();
    }
}

// ---------------------------------------------------------------------------------------------
// The existing-account page.

namespace
{
class ForgotPasswordRow : public OnlineButtonRow
{
  public:
    explicit ForgotPasswordRow(const char *package) : OnlineButtonRow(kTextForgotPassword), Package(package) {}
    void Pressed() override
    {
        const char *account = TheFEDatabase.GetAccountName();
        if (account[0] != 0)
        {
            // The request uses the account name in the database, which is the last one entered on
            // the page. The dialog follows at once; no reply is waited for.
            LobbyAccount::Get().SendLostByName(account, nullptr, nullptr);
            ShowDialogOneButtonLang(Package, "", FE_LABEL_OK, 0, 0, kTextLostSent);
        }
        else
            ShowDialogOneButtonLang(Package, "", FE_LABEL_OK, 0, 0, kTextLostNoName);
    }
    const char *Package;
};

class ForgotNameRow : public OnlineButtonRow
{
  public:
    explicit ForgotNameRow(const char *package) : OnlineButtonRow(kTextForgotAccountName), Package(package) {}
    void Pressed() override { FEngPushPackage(OL_FORGOT_NAME_PACKAGE, Package, 255, nullptr); }
    const char *Package;
};
} // namespace

UIUseExisting::UIUseExisting(const FEScreenCreateData *data) : OnlineFlowScreen(data)
{
    // These copies are taken before the player can edit anything. Edits go straight to the
    // database, so leaving with Back needs the old values to restore them.
    CopyField(EntryAccountName, sizeof(EntryAccountName), TheFEDatabase.GetAccountName());
    CopyField(EntryPassword, sizeof(EntryPassword), TheFEDatabase.GetPassword());
    Setup();
    OnlineLoginScreenManager *m = gOnlineLoginScreenManager;
    if (m != nullptr)
    {
        // This is the second half of the detour begun in NotificationMessage with mode 2: once the
        // terms are accepted, the login goes on with the name and password already in the
        // database. Both flags are then cleared so that this happens once.
        if (m->TermsRequired && m->TermsAccepted)
        {
            Status.Terms = 1;
            StartLogin();
        }
        m->TermsRequired = 0;
        m->TermsAccepted = 0;
    }
}

void UIUseExisting::Setup()
{
    // The row pointers are kept because NotificationMessage compares them with Current to know
    // which field was edited.
    NameRow = new ("OLUZJAccountName")
        OnlineTextRow(kTextAccountName, 16, OL_TEXT_MODE_ACCOUNT, TheFEDatabase.GetAccountName(), false);
    AddValueWidget(NameRow);
    PasswordRow = new ("OLUZJAccountPassword")
        OnlineTextRow(kTextPassword, 16, FE_TEXT_MODE_PASSWORD, TheFEDatabase.GetPassword(), true);
    AddValueWidget(PasswordRow);
    AddLabelWidget(new ("OLUEForgotPassword") ForgotPasswordRow(PackageName));
    AddLabelWidget(new ("OLUEForgotAccountName") ForgotNameRow(PackageName));
    SelectInitialOption(1);
}

void UIUseExisting::StartLogin()
{
    char text[FE_DIALOG_TEXT_SIZE];
    FEDialogLangText(text, kTextLoggingInAs, TheFEDatabase.GetAccountName());
    Status.BeginWithText(this, "%s", text);
}

void UIUseExisting::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    UIWidgetMenu::NotificationMessage(message, object, one, package);
    BlinkArrows(message);
    switch (message)
    {
    case FE_TEXT_ENTRY_DONE:
        // The finished text is stored right away, not on Done. StartLogin, the Done check and the
        // forgotten-password row all read the database, so they see the new value immediately.
        if (Current == NameRow && NameRow != nullptr)
            TheFEDatabase.SetAccountName(NameRow->Text);
        else if (Current == PasswordRow && PasswordRow != nullptr)
            TheFEDatabase.SetPassword(PasswordRow->Text);
        RefreshAllOptions();
        break;
    case FE_TEXT_ENTRY_CANCEL:
        RefreshAllOptions();
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
        if (!IsDoneButton(object))
            break;
        // Both fields must be filled before a connection is tried; an empty one brings up a
        // message and the page stays.
        if (TheFEDatabase.GetAccountName()[0] != 0 && TheFEDatabase.GetPassword()[0] != 0)
            StartLogin();
        else
            ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, 0, 0, kTextNeedNameAndPassword);
        break;
    case FE_MESSAGE_PAD_BACK:
        if (gOnlineLoginScreenManager != nullptr)
            gOnlineLoginScreenManager->Back();
        TheFEDatabase.SetAccountName(EntryAccountName);
        TheFEDatabase.SetPassword(EntryPassword);
        return;
    default:
        break;
    }
    const int result = FollowStatus(message, object, OL_STATE_LOGGED_IN);
    // As on the login page, but mode 2 makes TermsNext return to this page. UseExistingNext looks
    // at TermsRequired itself, so the flag must still be set when Next runs.
    if (result == -2 && gOnlineLoginScreenManager != nullptr && gOnlineLoginScreenManager->TermsRequired)
    {
        gOnlineLoginScreenManager->CreateMode = 2;
        gOnlineLoginScreenManager->Next();
    }
}

// ---------------------------------------------------------------------------------------------
// The forgotten-account-name page.

uiGetUserEmailAddress::uiGetUserEmailAddress(const FEScreenCreateData *data) : UIWidgetMenu(data)
{
    Row = new ("OL_CU_EnterEmailForRequest") OnlineTextRow(kTextEmail, 50, FE_TEXT_MODE_EMAIL, "", false);
    AddValueWidget(Row);
    SelectInitialOption(1);
}

// After the pop only constants are used, since the page's own members may be gone. The
// existing-account page gets its highlight back only if its current button is the one that opened
// this page.
void uiGetUserEmailAddress::Close()
{
    FEngPopPackage(PackageName);
    FEObject *button = FEngGetCurrentButton(OL_USE_EXISTING_PACKAGE);
    if (button != nullptr && button->NameHash == kForgotNameButton)
        FEngSetObjectScript(button, "Highlight", true);
}

void uiGetUserEmailAddress::NotificationMessage(uint32_t message, FEObject *object, uint32_t one,
                                                FEPackage *package)
{
    UIWidgetMenu::NotificationMessage(message, object, one, package);
    if (message == FE_MESSAGE_PAD_UP || message == FE_MESSAGE_PAD_DOWN)
        BlinkScrollArrows(PackageName);
    switch (message)
    {
    case FE_TEXT_ENTRY_DONE:
        CopyField(Email, sizeof(Email), Row != nullptr ? Row->Text : "");
        // The verdict is only noted here, 2 for a valid address and 1 for a bad one; the next tick
        // shows the dialog or sends the request and sets Check back to 0.
        Check = IsEmailAddressValid(Email) ? 2 : 1;
        break;
    case FE_MESSAGE_TICK:
        // Closing also waits for a tick. Done is tested before Check, so a page marked as done
        // closes without handling a pending address.
        if (Done)
        {
            Close(); // the screen is gone from here on
            return;
        }
        if (Check == 1)
            ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, 0, 0, kTextBadEmail);
        else if (Check == 2)
        {
            LobbyAccount::Get().SendLostByMail(Email, nullptr, nullptr);
            // Confirming this dialog sends FE_DIALOG_OK, which sets Done and closes the page on
            // the next tick. The bad-address dialog passes 0 instead, so the player stays and can
            // correct the entry.
            ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK, kTextLostMailSent);
            RefreshAllOptions();
        }
        Check = 0;
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
        // Done only marks the page for closing. The request itself is started by finishing the
        // text entry, not by this button.
        if (IsDoneButton(object))
            Done = 1;
        break;
    case FE_DIALOG_OK:
        Done = 1;
        break;
    case OL_ABANDON:
        ReturnToMainMenu(PackageName);
        return;
    case FE_MESSAGE_PAD_BACK:
        if (IsDoneButton(FEngGetCurrentButton(PackageName)))
            PlayEvent(8, 0);
        Close();
        return;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The persona page.

namespace
{
class PersonaRow : public OnlineButtonRow
{
  public:
    explicit PersonaRow(const char *name) : OnlineButtonRow(0)
    {
        LabelOffsetX = kPersonaLabelOffset;
        CopyField(Name, sizeof(Name), name);
    }
    void Refresh() override { FEngPrintfObject(Main, "%s", Name); }
    char Name[16] = {};
};

class NewPersonaRow : public OnlineTextRow
{
  public:
    NewPersonaRow() : OnlineTextRow(kTextNewPersonaItem, 12, OL_TEXT_MODE_PERSONA, "", false)
    {
        LabelOffsetX = kPersonaLabelOffset;
    }
    void Refresh() override
    {
        // An empty string padded to 32 places gives 32 spaces, which blanks the label; the whole
        // text of this row stands in the value field.
        FEngPrintfObject(Main, "%32s", "");
        if (Text[0] == 0)
            FEngSetLanguageHash(Value, kTextNewPersona);
        else
            FEngPrintfObject(Value, "%s", Text);
    }
};

const char *PersonaSlotName(int slot)
{
    // An empty slot may come back as null. Turning it into an empty string lets callers test the
    // first character directly.
    const char *name = LobbyCore::Get().GetPersonaName(slot);
    return name != nullptr ? name : "";
}
} // namespace

UISelectPersona::UISelectPersona(const FEScreenCreateData *data) : OnlineFlowScreen(data)
{
    Setup();
}

// The wait message belongs to the page and has to go with it: a reply that arrives later is
// dropped by LivePersonaScreen and would not dismiss it.
UISelectPersona::~UISelectPersona()
{
    DismissWaitMessage();
}

void UISelectPersona::Setup()
{
    bool newRow = false;
    int personas = 0;
    // One row is made for each filled slot, and the first empty slot gives a single row for a new
    // persona. Slots "A", "", "B", "" give the rows A, new, B; in delete mode they give just A and
    // B.
    for (int slot = 0; slot < kLobbyPersonaSlots; slot++)
    {
        const char *name = PersonaSlotName(slot);
        if (name[0] != 0)
        {
            AddLabelWidget(new ("OLSPPersonaThing") PersonaRow(name));
            personas++;
        }
        else if (!newRow && !DeleteMode)
        {
            AddValueWidget(new ("OLSPPersonaThing") NewPersonaRow());
            newRow = true;
        }
    }
    SelectInitialOption(1);
    if (FEObject *title = FEngFindString(PackageName, kTitleObject))
        FEngSetLanguageHash(title, DeleteMode ? kTextTitleDelete : kTextTitleSelect);
    // Scripted runs wait for a persona to choose (one made on the page comes with the rebuild).
    SysTracePrint(SYS_TRACE_FE, "ONLINE LOGIN: persona page, %d personas\n", personas);
    if (personas > 0)
        InputScriptSignal("olpersonas");
}

// There is one handle, so an earlier message is dismissed before its value is overwritten. Zero
// stands for no message.
void UISelectPersona::ShowWaitMessage(uint32_t text, const char *name)
{
    DismissWaitMessage();
    WaitMessage = ShowDialogMessageLang(PackageName, "", text, name);
}

void UISelectPersona::DismissWaitMessage()
{
    if (WaitMessage != 0)
        DismissDialog(WaitMessage);
    WaitMessage = 0;
}

static UISelectPersona *LivePersonaScreen(void *context)
{
    // The reply may come after the page went: only the page that is up takes it.
    MenuScreen *screen = FEngFindMenuScreen(OL_SELECT_PERSONA_PACKAGE);
    // The context is compared before it is cast or used, so a pointer to a page that is gone is
    // not followed. The test relies on MenuScreen lying at the start of UISelectPersona, because
    // the callers pass their own this as a plain pointer.
    return screen == context ? (UISelectPersona *)context : nullptr;
}

int UISelectPersona::OnCreatePersonaReply(const LobbyEvent *event, void *context)
{
    UISelectPersona *screen = LivePersonaScreen(context);
    if (screen == nullptr)
        return 0;
    screen->DismissWaitMessage();
    // A missing event is given a non-zero code of its own, so it counts as a failure and ends in
    // the general message at the end of the chain.
    const uint32_t code = event != nullptr ? event->Status : LobbyTag("none");
    if (code != 0)
    {
        TheFEDatabase.SetPlayerName("");
        if (code == LobbyTag("dupl"))
            ShowDialogOneButtonLang(screen->PackageName, "", FE_LABEL_OK, 0, 0, 0x5498E449u);
        else if (code == LobbyTag("filt"))
            ShowDialogOneButtonLang(screen->PackageName, "", FE_LABEL_OK, 0, 0, 0x346CA432u);
        else if (code == LobbyTag("iper"))
            ShowDialogOneButtonLang(screen->PackageName, "", FE_LABEL_OK, 0, 0, 0xE16C24E3u);
        else if (code == LobbyTag("inam"))
            ShowDialogOneButtonLang(screen->PackageName, "", FE_LABEL_OK, 0, 0, 0x4904CDDEu, 3, 12);
        else
            ShowDialogOneButtonLang(screen->PackageName, "", FE_LABEL_OK, 0, 0, 0x39B57034u);
    }
    // The rebuild is asked for after success and failure alike: a new persona gets its row, and a
    // refused name disappears from the entry row.
    FEngSendMessageToPackage(FE_REBUILD_ROWS, screen->PackageName);
    return 0;
}

int UISelectPersona::OnDeletePersonaReply(const LobbyEvent *event, void *context)
{
    UISelectPersona *screen = LivePersonaScreen(context);
    if (screen == nullptr)
        return 0;
    screen->DismissWaitMessage();
    // A null event counts as a failed deletion. The rows are rebuilt in either case, so they show
    // what the lobby's slots now contain.
    if (event == nullptr || event->Status != 0)
        ShowDialogOneButtonLang(screen->PackageName, "", FE_LABEL_OK, 0, 0, kTextDeleteFailed);
    FEngSendMessageToPackage(FE_REBUILD_ROWS, screen->PackageName);
    return 0;
}

void UISelectPersona::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    UIWidgetMenu::NotificationMessage(message, object, one, package);
    BlinkArrows(message);
    // The kind of the selected row decides what the messages below may do. At most one of the two
    // pointers is set, and both are null when nothing is selected. They are taken after the base
    // handler, which may have changed Current.
    PersonaRow *persona = dynamic_cast<PersonaRow *>(Current);
    NewPersonaRow *fresh = dynamic_cast<NewPersonaRow *>(Current);
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT:
        if (persona == nullptr)
            break;
        // Deleting takes two confirmations. The first yes sends OL_PERSONA_DELETE_ASK, which asks
        // again; the second sends FE_DIALOG_OK, and only that case calls the lobby.
        if (DeleteMode)
        {
            ShowDialogTwoButtonLang(PackageName, "", FE_LABEL_YES, FE_LABEL_NO, OL_PERSONA_DELETE_ASK, 0, 0, 1,
                                    kTextDeleteQuestion);
            PlayEvent(8, 0);
        }
        else
        {
            TheFEDatabase.SetPlayerName(persona->Name);
            char text[FE_DIALOG_TEXT_SIZE];
            FEDialogLangText(text, kTextSelecting, (const char *)persona->Name);
            Status.BeginWithText(this, "%s", text);
        }
        break;
    case OL_PERSONA_DELETE_ASK:
        ShowDialogTwoButtonLang(PackageName, "", FE_LABEL_YES, FE_LABEL_NO, FE_DIALOG_OK, 0, 0, 1,
                                kTextDeleteQuestion2);
        break;
    case FE_DIALOG_OK:
        if (persona == nullptr)
            break;
        // The mode is left before the request so that the rebuild after the reply brings back the
        // selection title and the row for a new persona. A negative result means that the request
        // was refused, so the page returns to delete mode.
        DeleteMode = 0;
        if (LobbyAccount::Get().DeletePersonaByName(persona->Name, OnDeletePersonaReply, this) < 0)
        {
            DeleteMode = 1;
            ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, 0, 0, kTextDeleteRefused);
        }
        else
            ShowWaitMessage(kTextDeleting, persona->Name);
        break;
    case FE_TEXT_ENTRY_DONE:
        if (fresh == nullptr)
            break;
        // An empty entry sends nothing and only redraws the row. Otherwise the wait message goes
        // up before the request, and a refusal takes it down again and clears the text, so the row
        // shows its "new persona" label.
        if (fresh->Text[0] != 0)
        {
            ShowWaitMessage(kTextCreating, fresh->Text);
            if (LobbyAccount::Get().CreatePersona(fresh->Text, OnCreatePersonaReply, this) < 0)
            {
                DismissWaitMessage();
                ShowDialogOKLang(PackageName, "", kTextCreateRefused);
                fresh->Text[0] = 0;
            }
        }
        fresh->Refresh();
        break;
    case FE_TEXT_ENTRY_CANCEL:
        if (fresh != nullptr)
        {
            fresh->Text[0] = 0;
            fresh->Refresh();
            FEngSetObjectScript(fresh->Main, "Highlight", true);
        }
        break;
    case FE_MESSAGE_PAD_BUTTON1:
        // Delete mode needs something to delete, and slot 0 alone is tested for that. DeleteMode
        // must be set before the rebuild message, because Setup chooses rows and title by it.
        if (PersonaSlotName(0)[0] != 0)
        {
            DeleteMode = 1;
            FEngSendMessageToPackage(FE_REBUILD_ROWS, PackageName);
        }
        break;
    case FE_MESSAGE_PAD_BACK:
    case OL_PERSONA_FAILED:
        // The first Back only leaves delete mode and the second leaves the page. The return after
        // leaving keeps FollowStatus from running for a page that has been switched away.
        if (DeleteMode)
        {
            DeleteMode = 0;
            FEngSendMessageToPackage(FE_REBUILD_ROWS, PackageName);
            break;
        }
        SetOnlineMenuState(OL_STATE_LOGGED_IN);
        if (gOnlineLoginScreenManager != nullptr)
            gOnlineLoginScreenManager->Back();
        return;
    case OL_ABANDON:
        ReturnToMainMenu(PackageName);
        return;
    case FE_MESSAGE_INIT_COMPLETE:
        // A stored login skips this operation; the other choices, and a page opened without a
        // manager, start it.
        if (gOnlineLoginScreenManager == nullptr || gOnlineLoginScreenManager->Choice != OL_CHOICE_STORED)
            StartMemcardOperation(PackageName, PackageName, kMemcardSaveFlags, nullptr, nullptr, 0, 0);
        for (int i = 2; i <= 4; i++)
        {
            char name[32];
            // Gives option_backing_2, option_backing_3 and option_backing_4.
            std::snprintf(name, sizeof(name), "option_backing_%d", i);
            FEngSetScriptByName(PackageName, name, "UnHighlight", true);
        }
        break;
    case FE_MESSAGE_TICK:
    {
        uint32_t mask = Data.HelpBarMask;
        // The delete button is taken off the help bar when it has no use: in delete mode or with
        // slot 0 empty. A mask of 0x2003 becomes 0x0003.
        if (DeleteMode || PersonaSlotName(0)[0] == 0)
            mask &= ~kPersonaDeleteButtonBit;
        // Ticks come all the time, so the bar is updated only when the mask changes.
        // HelpBarMaskSent covers the first tick, when SentHelpBarMask holds no sent value yet. The
        // break leaves just the switch; FollowStatus still runs.
        if (HelpBarMaskSent && mask == SentHelpBarMask)
            break;
        SentHelpBarMask = mask;
        HelpBarMaskSent = true;
        if (gFEScreenLinks.ShowNavigationButtons != nullptr)
            gFEScreenLinks.ShowNavigationButtons(PackageName, mask);
        break;
    }
    default:
        break;
    }
    FollowStatus(message, object, OL_STATE_USER_INFO);
}

void UISelectPersona::NotStarted()
{
    // The old dialog has to go first, because the next line overwrites Status.Dialog. Keeping the
    // new handle there lets Status look after this message as well.
    Status.Dismiss();
    Status.Dialog = ShowDialogOneButtonNoBackLang(PackageName, "", FE_LABEL_OK, 0, kTextPersonaConnectFailed);
}

// ---------------------------------------------------------------------------------------------
// The join password page.

UIOLLobbyJoinGamePassword::UIOLLobbyJoinGamePassword(const FEScreenCreateData *data) : UIWidgetMenu(data)
{
    char text[FE_DIALOG_TEXT_SIZE];
    FEDialogLangText(text, kTextPassword, TheFEDatabase.GetAccountName());
    FEngPrintfByName(PackageName, "Header_text", "%s", text);
    Row = new ("UIOLLobbyJoinGamePasswordWidget")
        OnlineTextRow(kTextJoinPasswordItem, 12, FE_TEXT_MODE_PASSWORD, "", false);
    AddValueWidget(Row);
    SelectInitialOption(1);
}

int UIOLLobbyJoinGamePassword::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

void UIOLLobbyJoinGamePassword::NotificationMessage(uint32_t message, FEObject *object, uint32_t one,
                                                    FEPackage *package)
{
    UIWidgetMenu::NotificationMessage(message, object, one, package);
    switch (message)
    {
    case FE_TEXT_ENTRY_DONE:
        // The text is copied into the page's own buffer, and Done reads that copy. A cancelled
        // entry leaves the last finished password in place.
        CopyField(Password, sizeof(Password), Row != nullptr ? Row->Text : "");
        RefreshAllOptions();
        break;
    case FE_TEXT_ENTRY_CANCEL:
        RefreshAllOptions();
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
        if (!IsDoneButton(object))
            break;
        if (Password[0] == 0)
        {
            ShowDialogOKLang(PackageName, "GenericDialog.fng", kTextPasswordLength, 3, 12);
            break;
        }
        // Twelve bytes are copied whatever the length, so Password must be at least that large.
        // For "abc" the terminator comes along as the fourth byte; a full twelve characters rely
        // on the zero written next.
        std::memcpy(LobbyJoinPassword, Password, 12);
        LobbyJoinPassword[12] = 0;
        // The pointer is set before the message so that the lobby page finds the password when it
        // handles the join. The pop comes last, and the return keeps the code from touching a page
        // that may be gone.
        gLobbyJoinPassword = LobbyJoinPassword;
        FEngSendMessageToPackage(OL_JOIN_WITH_PASSWORD, "PC_OL_Lobby.fng");
        FEngPopPackage(OL_JOIN_PASSWORD_PACKAGE);
        return;
    case FE_MESSAGE_PAD_BACK:
        FEngPopPackage(OL_JOIN_PASSWORD_PACKAGE);
        return;
    default:
        break;
    }
}

// These factories create one page each and hand it to the caller, who owns it from then on. The
// string before the type goes to the allocator as a label.
MenuScreen *CreateUIZJLogin(const FEScreenCreateData *data)
{
    return new ("UIZJLogin") UIZJLogin(data);
}
MenuScreen *CreateUIUseExisting(const FEScreenCreateData *data)
{
    return new ("UIUseExisting") UIUseExisting(data);
}
MenuScreen *CreateUIGetUserEmailAddress(const FEScreenCreateData *data)
{
    return new ("uiGetUserEmailAddress") uiGetUserEmailAddress(data);
}
MenuScreen *CreateUISelectPersona(const FEScreenCreateData *data)
{
    return new ("UISelectPersona") UISelectPersona(data);
}
MenuScreen *CreateUIOLLobbyJoinGamePassword(const FEScreenCreateData *data)
{
    return new ("UIOLLobbyJoinGamePassword") UIOLLobbyJoinGamePassword(data);
}
