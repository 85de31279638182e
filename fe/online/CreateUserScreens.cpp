/*
 * Runs the creation of an online account: a form page, an age page that asks for a parent's
 * e-mail, and a too-young notice. What the player enters lives in one AccountForm outside the
 * pages, because switching between the form and age pages destroys one and builds the other; three
 * global flags tell the new page how it was reached. Done leads through ConfirmForm, a question
 * dialog and Submit to the lobby request. OnCreateReply then turns the answer into a login, an
 * error dialog or a move to the age page.
 */
#include "fe/online/CreateUserScreens.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "fe/online/OnlineLoginScreenManager.h"
#include "fe/online/OnlineMessages.h"
#include "fe/shell/UIDateMenu.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lobby/LobbyAccount.h"

#include <cstdio>
#include <cstring>

// Set by the age page once it has a valid parent's e-mail. The next form page then keeps the
// entered data and asks for confirmation on its first tick, which clears the flag.
uint8_t gCreateUserResubmit = 0;
// Set when the player backs out of the age page. The next form page keeps the entered data but
// submits nothing, and its constructor clears the flag.
uint8_t gCreateUserKeepForm = 0;
// Chooses the age page's information text. It is set when a parent's e-mail is accepted and
// cleared when Done starts a new submission from the form.
uint8_t gCreateUserParentalEmailGiven = 0;

namespace
{
enum : uint32_t
{
    kTextAccountName = 0x65929D97u,
    kItemAccountName = 0xB32F2B49u,
    kTextPassword = 0x0903E809u,
    kItemPassword = 0x332C0B6Fu,
    kTextConfirm = 0x99659496u,
    kItemConfirm = 0x09E275BFu,
    kTextEmail = 0x05B2B70Fu,
    kItemEmail = 0xBEDF2B09u,
    kTextBirthday = 0x1492D7BEu,
    kTextGender = 0xCB6B7CFFu,
    kTextMale = 0x00193F3Eu,
    kTextFemale = 0x5B5AD1C9u,
    kTextShareInfo = 0xDA3CDDBBu,
    kTextInform = 0x9B985275u,
    kTextDateHeader = 0xAD18D273u,
    kTextFormIncomplete = 0xA5CF4291u,
    kTextPasswordsDiffer = 0xFF99D845u,
    kTextBadBirthday = 0xA8DA51CFu,
    kTextConfirmQuestion = 0x7E630FACu,
    kTextNotConnected = 0x91C92A94u,
    kTextNameLength = 0x4DA10F66u,
    kTextNameDigit = 0x536C452Du,
    kTextPasswordLength = 0xD29A1A18u,
    kTextBadEmail = 0x7E77208Cu,
    kTextRequestRefused = 0x906B132Au,
    kTextCreating = 0x44345F7Fu,
    kTextTooYoung = 0x87983521u,
    kTextCreateOther = 0x2EB94B88u,
    kTextParentalEmail = 0x0020747Cu,
    kTextAgeInfoGiven = 0x34D83742u,
    kTextAgeInfo = 0x371B340Fu,
};
constexpr float kFormLabelOffset = -258.0f;
constexpr float kOptInLabelOffsetX = -254.0f, kOptInLabelOffsetY = 35.0f;
constexpr int kEmailShown = 18;

// Gives the login manager's form, or a static spare one without a manager, so callers need no null
// check. The choice rows keep pointers into the form, so it has to outlive them.
AccountForm *Form()
{
    static AccountForm sNoManager;
    return gOnlineLoginScreenManager != nullptr ? &gOnlineLoginScreenManager->Form : &sNoManager;
}

// Treats null as an empty string. The size is that of the whole buffer with its terminator, so 16
// characters need 17.
void CopyField(char *out, size_t size, const char *text)
{
    FECopyText(out, text != nullptr ? text : "", (int)size);
}

// A form text row: the value is the field, stars for the passwords, the e-mail cut to 18
// characters and "...".
class FormTextRow : public OnlineTextRow
{
  public:
    FormTextRow(uint32_t label, uint32_t item, uint32_t maxLength, uint32_t mode, const char *text, bool stars)
        : OnlineTextRow(label, maxLength, mode, text, stars), Item(item)
    {
        LabelOffsetX = kFormLabelOffset;
    }
    void Refresh() override
    {
        // A maximum length of 50 marks the e-mail row, as the other rows built here have 16. An
        // address of 18 characters is shown whole, while one of 19 shows its first 18 and the
        // dots. Text itself is not shortened, so the form still gets the full address.
        if (!Stars && std::strlen(Text) > (size_t)kEmailShown && MaxLength == 50)
        {
            FEngSetLanguageHash(Main, RowLabel);
            char cut[kEmailShown + 1];
            CopyField(cut, sizeof(cut), Text);
            FEngPrintfObject(Value, "%s...", cut);
            return;
        }
        OnlineTextRow::Refresh();
    }
    uint32_t Item;
};

// A two-way selector over a byte of the form.
class FormChoiceRow : public FESelectorWidget
{
  public:
    FormChoiceRow(uint32_t label, uint8_t *value, uint32_t no, uint32_t yes)
        : FESelectorWidget(0, 0, 0, 0, 0, 0, 0, 0, true), RowLabel(label), ValueByte(value), No(no), Yes(yes)
    {
        LabelOffsetX = kFormLabelOffset;
    }
    // With two values, left and right do the same thing: a zero byte becomes 1 and any other value
    // becomes 0. The change goes straight into the form, so no later step has to copy it.
    bool Act(const char *package, uint32_t message) override
    {
        if (message != FE_MESSAGE_PAD_LEFT && message != FE_MESSAGE_PAD_RIGHT)
            return false;
        *ValueByte = *ValueByte != 0 ? 0 : 1;
        FEngSendMessageToPackage(FE_REFRESH_ROWS, package);
        Blink(message);
        Refresh();
        return true;
    }
    void Refresh() override
    {
        FEngSetLanguageHash(Main, RowLabel);
        FEngSetLanguageHash(Value, *ValueByte != 0 ? Yes : No);
    }
    uint32_t RowLabel;
    uint8_t *ValueByte;
    uint32_t No, Yes;
};

// A reply can come after its page has gone, so context is compared with the screen now open and
// handed back as a page only if they match. Until then it must not be dereferenced.
UICreateUserPart1 *LiveFormPage(void *context)
{
    MenuScreen *screen = FEngFindMenuScreen(OL_CREATE_USER_PACKAGE);
    return screen != nullptr && screen == context ? (UICreateUserPart1 *)context : nullptr;
}
} // namespace

// Day 0 means no date was entered and gives an empty string. Language 2 is tested first because it
// also lies in the range 1 to 11. For 5 March 1980 the three forms are 05.03.1980, 05/03/1980 and
// 3/5/1980.
void FormatBirthday(char *out, int size, int day, int month, int year, int language, int territory)
{
    if (day == 0)
    {
        out[0] = 0;
        return;
    }
    if (language == 2)
        std::snprintf(out, (size_t)size, "%02d.%02d.%02d", day, month, year);
    else if ((language >= 1 && language <= 11) || territory == 1)
        std::snprintf(out, (size_t)size, "%02d/%02d/%02d", day, month, year);
    else
        std::snprintf(out, (size_t)size, "%d/%d/%d", month, day, year);
}

OL_CU_EnterBirthday::OL_CU_EnterBirthday() : FEDateWidget(0, 0, 0, 0, 0, 0, 0, 0, true)
{
    LabelOffsetX = kFormLabelOffset;
    const AccountForm *form = Form();
    if (form->BirthDay != 0)
    {
        Day = form->BirthDay;
        Month = form->BirthMonth;
        Year = form->BirthYear;
    }
    else
    {
        // These are just the date the widget starts from. The form keeps day 0 until the date page
        // closes, so the row still reads as required.
        Day = 1;
        Month = 1;
        Year = 1980;
    }
}

bool OL_CU_EnterBirthday::Act(const char *package, uint32_t message)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return false;
    FEngSetScript(package, FE_WIDGET_DIM_OBJECT, "DIM", true);
    ParentPackage = package;
    const char *parent = gOnlineLoginScreenManager != nullptr && gOnlineLoginScreenManager->Current != nullptr
                             ? gOnlineLoginScreenManager->Current->Package
                             : package;
    // The widget passes itself to the date page. When that page closes, the form page takes Day,
    // Month and Year from this widget.
    FEngPushPackage(DATE_ENTRY_PACKAGE, parent, 255, this);
    return true;
}

void OL_CU_EnterBirthday::Refresh()
{
    FEngSetLanguageHash(Main, kTextBirthday);
    // Shows the form's date, not the widget's own Day, Month and Year, so a new date has to be
    // copied into the form before this is called.
    const AccountForm *form = Form();
    char text[32];
    FormatBirthday(text, sizeof(text), form->BirthDay, form->BirthMonth, form->BirthYear, GetCurrentLanguage(),
                   gFEScreenLinks.Territory());
    if (text[0] == 0)
        FEngSetLanguageHash(Value, OL_TEXT_REQUIRED);
    else
        FEngPrintfObject(Value, "%s", text);
}

const char *OL_CU_EnterBirthday::GetText() const
{
    // The buffer is static, so the returned pointer stays valid, but the next call writes over the
    // text.
    static char sHeader[FE_DIALOG_TEXT_SIZE];
    FEDialogLangText(sHeader, kTextDateHeader);
    return sHeader;
}

// ---------------------------------------------------------------------------------------------
// The form page.

UICreateUserPart1::UICreateUserPart1(const FEScreenCreateData *data) : OnlineFlowScreen(data)
{
    // A fresh visit starts with an empty form, while a return from the age page keeps it. This has
    // to come before BuildRows, which fills the rows from the form. The resubmit flag is left set
    // for the first tick.
    if (!gCreateUserResubmit && !gCreateUserKeepForm)
        *Form() = AccountForm{};
    gCreateUserKeepForm = 0;
    BuildRows();
    RequestPending = 0;
    WaitMessage = 0;
    SelectInitialOption(1);
    if (!FEngIsPackageActive("UI_PC_Help_Bar.fng"))
    {
        PushHelpBar(255);
        gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
    }
    SysTracePrint(SYS_TRACE_FE, "ONLINE LOGIN: create user page\n");
}

UICreateUserPart1::~UICreateUserPart1()
{
    // Once the page is gone OnCreateReply ignores the reply, so nothing else would close the
    // waiting dialog.
    if (WaitMessage != 0)
        DismissDialog(WaitMessage);
}

void UICreateUserPart1::BuildRows()
{
    AccountForm *form = Form();
    // The string after new goes to the allocation function, not to the constructor. The length
    // limits of 16 and 50 match the record buffers of 17 and 51 bytes in Submit.
    NameRow = new ("OL_CU_AccountName")
        FormTextRow(kTextAccountName, kItemAccountName, 16, OL_TEXT_MODE_ACCOUNT, form->AccountName, false);
    AddValueWidget(NameRow);
    PasswordRow = new ("OL_CU_EnterPassword")
        FormTextRow(kTextPassword, kItemPassword, 16, FE_TEXT_MODE_PASSWORD, form->Password, true);
    AddValueWidget(PasswordRow);
    ConfirmRow = new ("OL_CU_ConfirmPassword")
        FormTextRow(kTextConfirm, kItemConfirm, 16, FE_TEXT_MODE_PASSWORD, form->PasswordConfirm, true);
    AddValueWidget(ConfirmRow);
    EmailRow = new ("OL_CU_EnterEmail") FormTextRow(kTextEmail, kItemEmail, 50, FE_TEXT_MODE_EMAIL, form->Email, false);
    AddValueWidget(EmailRow);
    BirthdayRow = new ("OL_CU_EnterBirthday") OL_CU_EnterBirthday();
    AddValueWidget(BirthdayRow);
    AddSelectorWidget(new ("OL_CU_Gender") FormChoiceRow(kTextGender, &form->Gender, kTextMale, kTextFemale), 0);
    // The empty rows take up places in the list ahead of the next selector, whose label is also
    // set 35 units lower than usual.
    AddLabelWidget(new ("FEDummyWidget") FEDummyWidget(0, 0, 0, 0));
    AddLabelWidget(new ("FEDummyWidget") FEDummyWidget(0, 0, 0, 0));
    FormChoiceRow *share = new ("OL_CU_ShareInfo") FormChoiceRow(kTextShareInfo, &form->ShareInfo, FE_LABEL_NO,
                                                                  FE_LABEL_YES);
    share->LabelOffsetX = kOptInLabelOffsetX;
    share->LabelOffsetY = kOptInLabelOffsetY;
    AddSelectorWidget(share, 0);
    AddLabelWidget(new ("FEDummyWidget") FEDummyWidget(0, 0, 0, 0));
    AddLabelWidget(new ("FEDummyWidget") FEDummyWidget(0, 0, 0, 0));
    FormChoiceRow *inform =
        new ("OL_CU_InformZJ") FormChoiceRow(kTextInform, &form->Inform, FE_LABEL_NO, FE_LABEL_YES);
    inform->LabelOffsetX = kOptInLabelOffsetX;
    inform->LabelOffsetY = kOptInLabelOffsetY;
    AddSelectorWidget(inform, 0);
}

// Checks what needs no server: equal passwords and a date in range. A birthday that was not
// entered has day 0 and is caught here, as the Done button tests just the text fields. If both
// pass, the dialog's OK sends OL_ACCOUNT_CONFIRM, which leads to Submit.
void UICreateUserPart1::ConfirmForm()
{
    const AccountForm *form = Form();
    uint32_t error = 0;
    if (std::strcmp(form->Password, form->PasswordConfirm) != 0)
        error = kTextPasswordsDiffer;
    else if (form->BirthDay < 1 || form->BirthDay > 31 || form->BirthMonth < 1 || form->BirthMonth > 12)
        error = kTextBadBirthday;
    if (error != 0)
    {
        ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, 0, 0, error);
        return;
    }
    ShowDialogTwoButtonLang(PackageName, "GenericDialog_MED.fng", FE_LABEL_OK, FE_LABEL_CANCEL, OL_ACCOUNT_CONFIRM,
                            OL_ACCOUNT_CONFIRM_CANCEL, OL_ACCOUNT_CONFIRM_CANCEL, 1, kTextConfirmQuestion);
}

// Stops at the first problem and shows its dialog, so a caller that gets false has nothing more to
// report. The connection is checked first, then name, password and e-mail. Lengths of 4 and 16 are
// both accepted, and a digit is refused only as the name's first character.
bool UICreateUserPart1::ValidateForm()
{
    const AccountForm *form = Form();
    const int name = (int)std::strlen(form->AccountName);
    const int password = (int)std::strlen(form->Password);
    if (OnlineMenuState() != OL_STATE_CONNECTED)
        ShowDialogOKLang(PackageName, "GenericDialog.fng", kTextNotConnected);
    else if (name < 4 || name > 16)
        ShowDialogOKLang(PackageName, "GenericDialog.fng", kTextNameLength, 4, 16);
    else if (form->AccountName[0] >= '0' && form->AccountName[0] <= '9')
        ShowDialogOKLang(PackageName, "GenericDialog.fng", kTextNameDigit);
    else if (password < 4 || password > 16)
        ShowDialogOKLang(PackageName, "GenericDialog.fng", kTextPasswordLength, 4, 16);
    else if (!IsEmailAddressValid(form->Email))
        ShowDialogOKLang(PackageName, "GenericDialog.fng", kTextBadEmail);
    else
        return true;
    return false;
}

bool UICreateUserPart1::Submit()
{
    if (!ValidateForm())
        return false;
    const AccountForm *form = Form();
    LobbyAccountForm record = {};
    CopyField(record.Name, 17, form->AccountName);
    CopyField(record.Password, 17, form->Password);
    CopyField(record.Mail, 51, form->Email);
    record.Day = form->BirthDay;
    record.Month = form->BirthMonth;
    record.Year = form->BirthYear;
    // The record counts the other way round from the form: the form's 0, shown with the male
    // label, is sent as 1, and its 1 as 0.
    record.Gender = form->Gender == 0 ? 1 : 0;
    record.Offers = form->Inform;
    record.PartnerOffers = form->ShareInfo;
    record.ParentMail = form->ParentalEmail;
    // The page goes along as context for the reply. A negative result means the request was
    // refused, so no waiting dialog is opened and Done still works.
    if (LobbyAccount::Get().CreateAccount(record, OnCreateReply, this) < 0)
    {
        ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, 0, 0, kTextRequestRefused);
        return false;
    }
    // Blocks the Done button until an error dialog is closed, so a second request cannot start
    // while this one is open.
    RequestPending = 1;
    if (WaitMessage != 0)
        DismissDialog(WaitMessage);
    WaitMessage = ShowDialogMessageLang(PackageName, "", kTextCreating);
    return true;
}

// The create reply codes whose message is a language text.
struct CreateFailure
{
    uint32_t Code;
    uint32_t Text;
};
// Codes that need just a fixed text. Those that take arguments or do something else are handled
// one by one in OnCreateReply.
static const CreateFailure kCreateFailures[] = {
    {LobbyTag("dber"), 0x91C92A94u}, {LobbyTag("dupl"), 0x67F1D911u}, {LobbyTag("elen"), 0x6864BFEDu},
    {LobbyTag("filt"), 0xFE641264u}, {LobbyTag("mail"), 0x7E77208Cu},
};

// Takes the lobby's answer to Submit. Status 0 is success; other codes go first to the table and
// then to the special cases, and an unknown code gets a general text. A null event becomes "none",
// which matches no case and so ends there too. A request for a parent's e-mail just sets
// AgeVerificationNeeded, and the next tick changes the page.
int UICreateUserPart1::OnCreateReply(const LobbyEvent *event, void *context)
{
    UICreateUserPart1 *page = LiveFormPage(context);
    if (page == nullptr)
        return 0;
    if (page->WaitMessage != 0)
        DismissDialog(page->WaitMessage);
    page->WaitMessage = 0;
    const uint32_t code = event != nullptr ? event->Status : LobbyTag("none");
    const char *parent = page->PackageName;
    // Both ways of closing the dialog send OL_ACCOUNT_ERROR_OK, so RequestPending is cleared
    // whichever the player uses.
    auto fail = [parent](uint32_t text, auto... args) {
        ShowDialogOneButtonLang(parent, "", FE_LABEL_OK, OL_ACCOUNT_ERROR_OK, OL_ACCOUNT_ERROR_OK, text, args...);
    };
    if (code == 0)
    {
        // Success is queued as a message, and NotificationMessage does the rest when it arrives.
        FEngQueuePackageMessage(OL_ACCOUNT_CREATED, parent, 0);
        return 0;
    }
    for (const CreateFailure &f : kCreateFailures)
        if (f.Code == code)
        {
            fail(f.Text);
            return 0;
        }
    if (code == LobbyTag("imst") || code == LobbyTag("izip"))
    {
        const char *text = code == LobbyTag("imst") ? "I18N: Your account name contains invalid characters"
                                                    : "I18N: Your postal code is incorrect.";
        ShowDialogOneButtonF(parent, "", FE_LABEL_OK, OL_ACCOUNT_ERROR_OK, OL_ACCOUNT_ERROR_OK, "%s", text);
    }
    else if (code == LobbyTag("inam"))
        fail(kTextNameLength, 4, 16);
    else if (code == LobbyTag("ipas"))
        fail(kTextPasswordLength, 4, 16);
    else if (code == LobbyTag("pmal"))
        page->AgeVerificationNeeded = 1;
    else if (code == LobbyTag("tooy"))
        ShowDialogOneButtonNoBackLang(parent, OL_AGE_TOO_YOUNG_PACKAGE, FE_LABEL_OK, OL_ACCOUNT_ERROR_OK,
                                      kTextTooYoung);
    else
        fail(kTextCreateOther);
    return 0;
}

void UICreateUserPart1::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    UIWidgetMenu::NotificationMessage(message, object, one, package);
    AccountForm *form = Form();
    switch (message)
    {
    // The message does not say which field was edited, so the row that is current decides where
    // the text goes.
    case FE_TEXT_ENTRY_DONE:
        if (Current == NameRow)
            CopyField(form->AccountName, sizeof(form->AccountName), NameRow->Text);
        else if (Current == PasswordRow)
            CopyField(form->Password, sizeof(form->Password), PasswordRow->Text);
        else if (Current == ConfirmRow)
            CopyField(form->PasswordConfirm, sizeof(form->PasswordConfirm), ConfirmRow->Text);
        else if (Current == EmailRow)
            CopyField(form->Email, sizeof(form->Email), EmailRow->Text);
        else if (Current == BirthdayRow)
            CopyField(form->BirthdayText, sizeof(form->BirthdayText), BirthdayRow->Text);
        RefreshAllOptions();
        break;
    case FE_TEXT_ENTRY_CANCEL:
        RefreshAllOptions();
        break;
    case FE_DATE_CLOSED:
        if (BirthdayRow != nullptr)
        {
            // The date must reach the form before the row is refreshed, because the row shows the
            // form's values.
            form->BirthDay = BirthdayRow->Day;
            form->BirthMonth = BirthdayRow->Month;
            form->BirthYear = BirthdayRow->Year;
            BirthdayRow->Refresh();
        }
        gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
        // Ignores Done while a request is open, and presses on other objects.
        if (RequestPending || object == nullptr || object->NameHash != FEHashUpper("Done_Button"))
            break;
        if (form->AccountName[0] != 0 && form->Password[0] != 0 && form->PasswordConfirm[0] != 0 &&
            form->Email[0] != 0)
        {
            gCreateUserParentalEmailGiven = 0;
            ConfirmForm();
        }
        else
            ShowDialogOneButtonNoBackLang(PackageName, "", FE_LABEL_OK, 0, kTextFormIncomplete);
        break;
    case OL_ACCOUNT_CONFIRM:
        Submit();
        break;
    case OL_ACCOUNT_ERROR_OK:
        RequestPending = 0;
        break;
    case OL_ACCOUNT_CREATED:
    {
        // The new account's name and password are stored before the login status starts.
        // FollowStatus below then watches for the logged-in state.
        TheFEDatabase.SetAccountName(form->AccountName);
        TheFEDatabase.SetPassword(form->Password);
        char text[FE_DIALOG_TEXT_SIZE];
        FEDialogLangText(text, OL_TEXT_LOGGING_IN);
        Status.BeginWithText(this, "%s", text);
        break;
    }
    case OL_LOGIN_FAILED:
    case FE_MESSAGE_PAD_BACK:
        // Back leaves this page, so the handler returns without reaching FollowStatus.
        if (gOnlineLoginScreenManager != nullptr)
            gOnlineLoginScreenManager->Back();
        return;
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
        BlinkArrows(message);
        break;
    case FE_MESSAGE_TICK:
        // After the age page the player is asked to confirm once more, and the request then
        // carries the parent's e-mail. Clearing the flag keeps the question from opening again on
        // the next tick.
        if (gCreateUserResubmit)
        {
            ConfirmForm();
            gCreateUserResubmit = 0;
        }
        else if (AgeVerificationNeeded)
        {
            // Cleared before the switch, because the switch destroys this page and its fields must
            // not be touched afterwards.
            AgeVerificationNeeded = 0;
            FEngSwitchPackage(PackageName, OL_AGE_VERIFY_PACKAGE, nullptr);
            return; // the page is gone
        }
        break;
    default:
        break;
    }
    FollowStatus(message, object, OL_STATE_LOGGED_IN);
}

// ---------------------------------------------------------------------------------------------
// The age verification page and the too-young package.

UIOLAgeVerf::UIOLAgeVerf(const FEScreenCreateData *data) : UIWidgetMenu(data)
{
    Setup();
    // The text differs on a second visit, when the lobby asks again although an address was
    // already given.
    FEngSetStringLabelByName(PackageName, "info_text", gCreateUserParentalEmailGiven ? kTextAgeInfoGiven : kTextAgeInfo);
}

void UIOLAgeVerf::Setup()
{
    Row = new ("ParentalEmail") OnlineTextRow(kTextParentalEmail, 50, FE_TEXT_MODE_EMAIL, Form()->ParentalEmail, false);
    AddValueWidget(Row);
    SelectInitialOption(1);
}

int UIOLAgeVerf::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

void UIOLAgeVerf::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    UIWidgetMenu::NotificationMessage(message, object, one, package);
    AccountForm *form = Form();
    switch (message)
    {
    case FE_TEXT_ENTRY_DONE:
        CopyField(form->ParentalEmail, sizeof(form->ParentalEmail), Row != nullptr ? Row->Text : "");
        if (Row != nullptr)
            Row->Refresh();
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
        if (object == nullptr || object->NameHash != FEHashUpper("Done_Button"))
            break;
        // An address that fails the check keeps the player on this page with both flags untouched.
        if (!IsEmailAddressValid(form->ParentalEmail))
        {
            ShowDialogOKLang(PackageName, "GenericDialog.fng", kTextBadEmail);
            break;
        }
        // The flags must be set before the switch, because the new form page reads them in its
        // constructor and on its first tick.
        gCreateUserParentalEmailGiven = 1;
        gCreateUserResubmit = 1;
        FEngSwitchPackage(PackageName, OL_CREATE_USER_PACKAGE, nullptr);
        return;
    case FE_MESSAGE_PAD_BACK:
        // Going back keeps the rest of the form but drops the parent's address, so a later request
        // does not send it.
        gCreateUserKeepForm = 1;
        form->ParentalEmail[0] = 0;
        FEngSwitchPackage(PackageName, OL_CREATE_USER_PACKAGE, nullptr);
        return;
    default:
        break;
    }
}

int UIOLAgeTooYoung::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

// The three factories below each return a new screen that belongs to the caller.
MenuScreen *CreateUICreateUserPart1(const FEScreenCreateData *data)
{
    return new ("UICreateUserPart1") UICreateUserPart1(data);
}
MenuScreen *CreateUIOLAgeVerf(const FEScreenCreateData *data)
{
    return new ("UIOLAgeVerf.fng") UIOLAgeVerf(data);
}
MenuScreen *CreateUIOLAgeTooYoung(const FEScreenCreateData *data)
{
    return new ("UIOLAgeTooYoung") UIOLAgeTooYoung(data);
}
