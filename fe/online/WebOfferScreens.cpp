/*
 * Runs a small text script that fetches web pages and shows alerts, waits and news, and turns the
 * player's answers into the next screen. The script is built into a global buffer before the
 * screen exists, since the screen's constructor hands that buffer to its session. On each tick the
 * screen updates the session, whose callbacks open dialogs or push the news page. Button presses
 * come back to the screen as messages and wait in the session's Pending until the session takes
 * them. When the script ends, its exit status is queued to the screen, which switches package or,
 * for the terms screen, drives the login manager.
 */
#include "fe/online/WebOfferScreens.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bString.h"
#include "fe/online/OnlineLoginScreenManager.h"
#include "fe/online/OnlineMessages.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyProduct.h"

#include <cstdio>
#include <cstring>

// One shared buffer: each BuildWebOfferScript overwrites it, and the screen's constructor passes
// it to the session.
char gWebOfferScriptText[OL_WEB_OFFER_SCRIPT_SIZE] = {};
const char *gWebOfferDefaultAddress = "127.0.0.1/terms";
// Where ScriptFinished goes on exit code 0, and below it on any other code. An empty name pops the
// screen instead of switching.
char gWebOfferDonePackage[64] = "UI_OLMAIN.fng";
char gWebOfferFailedPackage[64] = "UI_OLMAIN.fng";

namespace
{
constexpr int kNewsLines = 13;
constexpr int kTermsLength = 255;

// "0x" and a hexadecimal number: the label of a language text.
bool IsLabelText(const char *text)
{
    // The tests run in order, so an empty string stops at its terminator and text[1] is not read.
    return text != nullptr && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// A dialog text of the script: a language text for a "0x" label (not UTF-8), else the text itself.
bool ScriptText(char (&out)[FE_DIALOG_TEXT_SIZE], const char *text)
{
    // The return value tells the caller whether the text is literal; if so, it must call
    // SetDialogTextUTF8 once the dialog is open.
    if (IsLabelText(text))
    {
        FEDialogLangText(out, (uint32_t)bAtoI(text));
        return false;
    }
    FECopyText(out, text != nullptr ? text : "", FE_DIALOG_TEXT_SIZE);
    return true;
}

const char *NonNull(const char *text)
{
    return text != nullptr ? text : "";
}
} // namespace

// Writes a two-block script: an http fetch whose first button exits with -1, and a FAILURE alert
// that also exits with -1. Text ids are written in hexadecimal with a 0x prefix, so 26 becomes
// "0x1a", which IsLabelText later recognises as a language label. Each doubled percent sign prints
// as one.
void BuildWebOfferScript(const char *zez, uint32_t waitText, uint32_t failureTitle, uint32_t failureText,
                         uint32_t failureButton)
{
    const char *address = zez != nullptr && zez[0] != 0 ? zez : gWebOfferDefaultAddress;
    std::snprintf(gWebOfferScriptText, sizeof(gWebOfferScriptText),
                  "%%{ CMD=http\nTIME=%d\nMESG=0x%x\nZEZ-GET=%s\nSUCCESS-GOTO=$http\nBTN1-GOTO=$exit=-1\n%%}\n"
                  "%%{FAILURE CMD=alrt\nTITLE=0x%x\nMESG=0x%x\nBTN1=0x%x\nBTN1-GOTO=$exit=%d\n%%}",
                  OL_WEB_OFFER_HTTP_SECONDS, waitText, address, failureTitle, failureText, failureButton, -1);
}

// Only prepares the script; it opens no screen. Without a config record or a TOSURL tag the
// address stays empty, and BuildWebOfferScript then takes the default one.
void ShowTermsOfService()
{
    char address[kTermsLength + 1] = {};
    const char *record = LobbyCore::Get().GetConfigRecord();
    const char *value = record != nullptr ? TagFieldFind(record, "TOSURL") : nullptr;
    if (value != nullptr)
        TagFieldGetString(value, address, (int)sizeof(address), "");
    BuildWebOfferScript(address, OL_TEXT_TERMS_WAIT, 0, OL_TEXT_TERMS_FAILED, FE_LABEL_OK);
}

// Accepts either form the script uses, a 0x label or UTF-8 text. A null object or null text leaves
// the display as it was.
void SetOnlineObjectText(FEObject *object, const char *text)
{
    if (object == nullptr || text == nullptr)
        return;
    if (IsLabelText(text))
    {
        FEngSetLanguageHash(object, (uint32_t)bAtoI(text));
        return;
    }
    wchar16 wide[FE_DIALOG_TEXT_SIZE];
    ConvertUTF8ToFEChars(wide, FE_DIALOG_TEXT_SIZE, text);
    FEngSetObjectText(object, wide);
}

// ---------------------------------------------------------------------------------------------
// The session.

const char *OnlineWebOfferSession::Package() const
{
    // Null once the screen's destructor has cleared Screen; OnAlert and OnHttp then open no
    // dialog.
    return Screen != nullptr ? Screen->PackageName : nullptr;
}

// Clearing the handle makes a second call harmless, so each callback can start with this without
// knowing whether a dialog is up.
void OnlineWebOfferSession::DismissShown()
{
    if (Dialog != 0)
        DismissDialog(Dialog);
    Dialog = 0;
}

// Reading resets Pending, so one press answers one question and cannot carry over to the next
// dialog.
int OnlineWebOfferSession::TakeAnswer()
{
    const int answer = Pending;
    Pending = kWebOfferNoAnswerYet;
    return answer;
}

void OnlineWebOfferSession::OnAlert(const WebOfferAlertData *alert)
{
    DismissShown();
    // Copied because GetAlertAnswer reads the button labels on later calls, after this callback
    // has returned.
    Alert = *alert;
    LabelsSet = 0;
    int count = 0;
    for (const WebOfferButtonData &button : alert->Buttons)
        if (button.Kind != 0)
            count++;
    // There are three caption places, so an alert with more buttons gets no dialog.
    if (count > 3 || Package() == nullptr)
        return;
    FEDialogConfig request;
    request.ParentPackage = Package();
    request.DialogPackage = "";
    request.ButtonCount = count;
    request.BackAllowed = 0;
    // The labels are put in once the dialog is up (GetAlertAnswer); until then OK.
    for (int i = 0; i < count; i++)
    {
        request.Label[i] = FE_LABEL_OK;
        // Buttons are numbered from 1 among those in use, not by their slot. With only slots 0 and
        // 2 used, slot 2 sends OL_WEB_OFFER_BUTTON + 2.
        request.Message[i] = OL_WEB_OFFER_BUTTON + (uint32_t)(i + 1);
    }
    const bool literal = ScriptText(request.Text, alert->Message);
    Dialog = ShowDialog(&request);
    // A language label was already resolved by ScriptText; only literal text needs the UTF-8 step,
    // and only if the dialog opened.
    if (literal && Dialog != 0)
        SetDialogTextUTF8();
}

void OnlineWebOfferSession::OnHttp(const WebOfferWaitData *page)
{
    DismissShown();
    if (Package() == nullptr)
        return;
    FEDialogConfig request;
    request.ParentPackage = Package();
    request.DialogPackage = "";
    request.ButtonCount = 1;
    request.BackAllowed = 0;
    request.Label[0] = FE_LABEL_CANCEL;
    // Cancel is answer 1, which the script built above maps to BTN1-GOTO and so to exit -1.
    request.Message[0] = OL_WEB_OFFER_BUTTON + 1;
    const bool literal = ScriptText(request.Text, page->Message);
    Dialog = ShowDialog(&request);
    if (literal && Dialog != 0)
        SetDialogTextUTF8();
}

void OnlineWebOfferSession::OnNews(const char *body, const WebOfferMenuData *menu)
{
    if (Screen == nullptr)
        return;
    // The argument lives in the screen because the page receives only a pointer to it. Body is
    // stored as a pointer too, so the text must stay valid until the page's constructor has
    // converted it.
    Screen->NewsArgument.Screen = Screen;
    Screen->NewsArgument.Body = body;
    Screen->NewsArgument.Menu = *menu;
    FEngPushPackage(OL_NEWS_PACKAGE, Screen->PackageName, 255, &Screen->NewsArgument);
}

// Meant to be called repeatedly: it fills in the captions as soon as the dialog's package is up,
// and returns kWebOfferNoAnswerYet until a button has been pressed.
int OnlineWebOfferSession::GetAlertAnswer()
{
    // Comparing handles keeps the captions from being written into some other dialog that is
    // current at the moment.
    if (!LabelsSet && Dialog != 0 && Dialog == gFECurrentDialog.Handle)
    {
        // The dialog's package shows the buttons' captions once it is up.
        const char *dialogPackage = ChooseDialogPackage(&gFECurrentDialog);
        static const uint32_t kCaptions[3] = {FE_DIALOG_BUTTON_TEXT_1, FE_DIALOG_BUTTON_TEXT_2,
                                              FE_DIALOG_BUTTON_TEXT_3};
        // One button is shown in the third place, two in the first two, three in all.
        const int count = gFECurrentDialog.ButtonCount;
        const int first = count == 1 ? 2 : 0;
        // If the package is not up yet, LabelsSet stays 0 and the next call tries again.
        if (dialogPackage != nullptr && FEngFindMenuScreen(dialogPackage) != nullptr)
        {
            int place = first;
            for (const WebOfferButtonData &button : Alert.Buttons)
            {
                if (button.Kind == 0)
                    continue;
                if (place >= 3)
                    break;
                // An empty label keeps the OK caption given in OnAlert, but the button still uses
                // up its place.
                if (button.Label[0] != 0)
                    SetOnlineObjectText(FEngFindString(dialogPackage, kCaptions[place]), button.Label);
                place++;
            }
            LabelsSet = 1;
        }
    }
    return TakeAnswer();
}

// Goes through the screen, which passes OL_WEB_OFFER_FINISHED to the news page; the page then pops
// itself.
void OnlineWebOfferSession::OnNewsDone()
{
    if (Screen != nullptr)
        Screen->NotificationMessage(OL_WEB_OFFER_NEWS_DONE, nullptr, 1, nullptr);
}

void OnlineWebOfferSession::OnScriptEnd(int status)
{
    DismissShown();
    Close();
    // Queued rather than called directly, because finishing can replace the screen that holds this
    // session. The status travels as an unsigned parameter and is cast back, so -1 arrives as -1.
    if (Screen != nullptr)
        FEngQueuePackageMessage(OL_WEB_OFFER_FINISHED, Screen->PackageName, (uint32_t)status);
}

// ---------------------------------------------------------------------------------------------
// The web-offer screen.

UIOnlineWebOffer::UIOnlineWebOffer(const FEScreenCreateData *data) : MenuScreen(data)
{
    // The callbacks reach the package through Screen, so it is set before the session starts.
    Session.Screen = this;
    Session.Open(OL_WEB_OFFER_BUFFER_SIZE);
    WebOfferSource source = {};
    source.Persona = TheFEDatabase.GetPlayerName();
    source.ProductWord = GetProductWord();
    source.PlatformWord = GetPlatformWord();
    // Both the link function and its result may be null; either case gives an empty string.
    source.Language = gLobbyGameLinks.LanguageCode != nullptr ? NonNull(gLobbyGameLinks.LanguageCode()) : "";
    source.Country = gLobbyGameLinks.CountryCode != nullptr ? NonNull(gLobbyGameLinks.CountryCode()) : "";
    source.ProductCode = NonNull(GetTerritoryProductCode());
    source.LoginKey = "";
    source.Script = gWebOfferScriptText;
    Session.Start(source);
}

UIOnlineWebOffer::~UIOnlineWebOffer()
{
    // A news page still up no longer answers to this screen.
    if (News != nullptr)
        News->Owner = nullptr;
    Session.DismissShown();
    // The session is a member and outlives this body, so clearing Screen stops its callbacks from
    // using a screen that is being destroyed.
    Session.Screen = nullptr;
}

void UIOnlineWebOffer::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // Button messages carry their number inside the message id, so they are caught by their bits
    // before the switch. The number waits in Pending until TakeAnswer reads it.
    if ((message & OL_WEB_OFFER_BUTTON) == OL_WEB_OFFER_BUTTON)
    {
        Session.Pending = (int32_t)(message & OL_WEB_OFFER_BUTTON_MASK);
        return;
    }
    switch (message)
    {
    case FE_MESSAGE_TICK:
        Session.Update();
        break;
    case OL_WEB_OFFER_NEWS_ANSWER:
        Session.Pending = (int32_t)MessageParameter;
        break;
    case OL_WEB_OFFER_NEWS_DONE:
        if (News != nullptr)
            News->NotificationMessage(OL_WEB_OFFER_FINISHED, nullptr, 1, nullptr);
        break;
    // Takes down the session's own dialog and closes the session before the disconnect dialog
    // appears; the screen itself stays.
    case FEMSG_DISCONNECT_ABOUT_TO_DISPLAY_DIALOG:
        Session.DismissShown();
        Session.Close();
        break;
    case OL_WEB_OFFER_FINISHED:
        ScriptFinished((int32_t)MessageParameter);
        break;
    default:
        break;
    }
}

void UIOnlineWebOffer::ScriptFinished(int exitCode)
{
    const char *next = exitCode != 0 ? gWebOfferFailedPackage : gWebOfferDonePackage;
    if (next[0] != 0)
        FEngSwitchPackage(PackageName, next, nullptr);
    else
        FEngPopPackage(PackageName);
}

// Back is handled by the login manager and the reconnect messages are swallowed here. Everything
// else, ticks and button answers included, must reach the base class or the script would stop
// advancing.
void UIZJTerms::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    switch (message)
    {
    case FE_MESSAGE_PAD_BACK:
        if (gOnlineLoginScreenManager != nullptr)
            gOnlineLoginScreenManager->Back();
        return;
    case FEMSG_DISCONNECT_DIALOG_DIMISSED_RECONNECTING:
    case 0xD15554ECu:
    case 0xD25504ECu:
        return;
    default:
        UIOnlineWebOffer::NotificationMessage(message, object, one, package);
        return;
    }
}

// Replaces the package switch of the base class: the login manager decides what comes next.
// TermsAccepted is set before Next runs, and any non-zero code, such as -1 from Cancel, goes back.
void UIZJTerms::ScriptFinished(int exitCode)
{
    OnlineLoginScreenManager *manager = gOnlineLoginScreenManager;
    if (manager == nullptr)
        return;
    if (exitCode == 0)
    {
        manager->TermsAccepted = 1;
        manager->Next();
    }
    else
        manager->Back();
}

int UIZJTerms::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

// ---------------------------------------------------------------------------------------------
// The news page.

UIOnlineNews::UIOnlineNews(const FEScreenCreateData *data) : MenuScreen(data)
{
    // Set by OnNews. Without it the page has no owner, no buttons and an empty body.
    const OnlineNewsArgument *argument = (const OnlineNewsArgument *)Data.UserData;
    if (argument != nullptr)
    {
        Owner = argument->Screen;
        if (Owner != nullptr)
            Owner->RegisterNews(this);
    }
    const char *labels[2] = {};
    int count = 0;
    // Labels are packed to the front: if only the second button has one, it becomes labels[0] and
    // the page shows a single button with result 1.
    if (argument != nullptr)
        for (int i = 0; i < 2; i++)
            if (argument->Menu.Buttons[i].Label[0] != 0)
                labels[count++] = argument->Menu.Buttons[i].Label;
    SetupButtons(count, labels, -1);
    if (argument != nullptr)
        SetOnlineObjectText(FEngFindStringByName(PackageName, "Header_text"), argument->Menu.Title);
    FEngSetScriptByName(PackageName, "HELP", "Hide", true);
    ScrollBar.Init(PackageName, "Scrollbar", true, true, false);
    FEObject *first = FEngFindStringByName(PackageName, "Scroll_Text_1");
    // The first line's width and font set the layout for all thirteen lines; if that object is
    // missing, the width is 0.
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    if (first != nullptr)
        FEngGetObjectRect(first, &left, &top, &right, &bottom);
    Text.Init(this, right - left, kNewsLines, "Scroll_Text_%d",
              first != nullptr ? FEngFindFont(first->ResourceHandle) : nullptr);
    Text.ScrollBar = &ScrollBar;
    // Static to keep 8192 wide characters off the stack; the next news page overwrites it.
    static wchar16 sBody[8192];
    ConvertUTF8ToFEChars(sBody, (int)(sizeof(sBody) / sizeof(sBody[0])),
                         argument != nullptr ? NonNull(argument->Body) : "");
    Text.SetText(sBody);
    Words[0] = count < 2 ? OL_NEWS_ONE_BUTTON : OL_NEWS_TWO_BUTTONS;
}

UIOnlineNews::~UIOnlineNews()
{
    // Unregisters only itself, so a different page registered in the meantime is left in place.
    if (Owner != nullptr && Owner->News == this)
        Owner->RegisterNews(nullptr);
}

// A single button uses the Button3 object, while two use Button1 and Button2. All three are hidden
// and disabled first, so a count of 0 leaves none showing.
void UIOnlineNews::SetupButtons(int count, const char *const *labels, int selected)
{
    char name[32];
    for (int i = 1; i <= 3; i++)
    {
        std::snprintf(name, sizeof(name), "Button%d", i);
        FEngHideByName(PackageName, name);
        FEngSetButtonEnabled(PackageName, FEHashUpper(name), 0);
        std::snprintf(name, sizeof(name), "dialog_highlight_0%d", i);
        FEngHideByName(PackageName, name);
    }
    // Clamped to 0 to 2: a count of 5 gives 2, and -1 gives 0.
    ButtonCount = (uint8_t)(count < 0 ? 0 : count > 2 ? 2 : count);
    if (ButtonCount == 1)
    {
        FEngPrintfByName(PackageName, "Button3", "%s", "");
        SetOnlineObjectText(FEngFindStringByName(PackageName, "Button3"), labels[0]);
        FEngShowByName(PackageName, "Button3");
        FEngSetButtonEnabled(PackageName, FEHashUpper("Button3"), 1);
        FEngSetScriptByName(PackageName, "Button3", "Highlight", true);
        FEngShowByName(PackageName, "dialog_highlight_03");
        FEngSetScriptByName(PackageName, "dialog_highlight_03", "Highlight", true);
        FEngSetCurrentButton(PackageName, FEHashUpper("Button3"));
        Buttons[0] = {FEHashUpper("Button3"), 1};
    }
    else if (ButtonCount == 2)
    {
        // An out-of-range selection falls back to the second button; the constructor's -1 takes
        // this path.
        const int chosen = selected < 0 || selected > 1 ? 1 : selected;
        for (int i = 0; i < 2; i++)
        {
            char button[16], highlight[32];
            std::snprintf(button, sizeof(button), "Button%d", i + 1);
            std::snprintf(highlight, sizeof(highlight), "dialog_highlight_0%d", i + 1);
            SetOnlineObjectText(FEngFindStringByName(PackageName, button), labels[i]);
            FEngShowByName(PackageName, button);
            FEngShowByName(PackageName, highlight);
            FEngSetButtonEnabled(PackageName, FEHashUpper(button), 1);
            const char *script = i == chosen ? "Highlight" : "UnHighlight";
            FEngSetScriptByName(PackageName, button, script, true);
            FEngSetScriptByName(PackageName, highlight, script, true);
            // Pairs the object's hash with its answer, 1 or 2, which the press handler sends to
            // the owner.
            Buttons[i] = {FEHashUpper(button), i + 1};
        }
        FEngSetCurrentButton(PackageName, Buttons[chosen].ObjectHash);
    }
}

void UIOnlineNews::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *)
{
    if (message == FE_MESSAGE_BUTTON_PRESSED && object != nullptr)
    {
        // Only the first ButtonCount entries are valid. A press just queues the answer to the
        // owner; the page stays up until OL_WEB_OFFER_FINISHED arrives.
        for (int i = 0; i < ButtonCount; i++)
            if (object->NameHash == Buttons[i].ObjectHash && Owner != nullptr)
            {
                FEngQueuePackageMessage(OL_WEB_OFFER_NEWS_ANSWER, Owner->PackageName, (uint32_t)Buttons[i].Result);
                return;
            }
    }
    Text.HandleMessage(message);
    if (message == OL_WEB_OFFER_FINISHED)
    {
        // Unregistering and clearing Owner before the pop means the destructor has nothing left to
        // undo.
        if (Owner != nullptr)
            Owner->RegisterNews(nullptr);
        Owner = nullptr;
        FEngPopPackage(PackageName);
    }
}

int UIOnlineNews::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return suggested == FE_SOUND_BACK ? FE_SOUND_NONE : suggested;
}

MenuScreen *CreateUIOnlineWebOffer(const FEScreenCreateData *data)
{
    return new ("UIOnlineWebOffer") UIOnlineWebOffer(data);
}
MenuScreen *CreateUIZJTerms(const FEScreenCreateData *data)
{
    return new ("UIZJTerms") UIZJTerms(data);
}
MenuScreen *CreateUIOnlineNews(const FEScreenCreateData *data)
{
    return new ("UIOnlineNews") UIOnlineNews(data);
}
