/*
 * Opens, replaces and closes the front end's dialogs, of which one at a time is current. The
 * helpers format a text and fill an FEDialogConfig; ShowDialog picks the package, settles the
 * parent and input mask, copies the request into gFECurrentDialog and pushes the package with
 * feDialogScreen as its screen. The returned handle is what DismissDialog needs, so an outdated
 * handle leaves a newer dialog up. The help, quit and online-loss dialogs build on this, beside a
 * deferred callback and helpers that return to the main menu through the package stack.
 */
#include "feng/screens/FEDialogs.h"

#include <cstring>

#include "base/StringHash.h"
#include "base/bPrintf.h"
#include "base/bString.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/text/LocalisedText.h"
#include "race/online/OnlineRaceManager.h"
#include "feng/screens/FEDialogScreen.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"

// Everything starts at zero, so a caller sets only the fields it needs; left alone, the request is
// an empty message without buttons that back does not close.
FEDialogConfig::FEDialogConfig()
{
    std::memset(Text, 0, sizeof(Text));
    for (int i = 0; i < 3; i++)
        Label[i] = Message[i] = 0;
    BackMessage = Spare = 0;
    ParentPackage = DialogPackage = nullptr;
    ButtonCount = 0;
    BackAllowed = Help = PadsRequired = UTF8 = 0;
    DismissedByOtherDialogMsg = 0;
    Handle = 0;
}

FEDialogConfig gFECurrentDialog;
// Handles start at 1 because 0 means no dialog, both as the current handle and as the result of a
// refused request.
FEDialogHandle gFENextDialogHandle = 1;
// While nonzero, ShowDialog returns 0 at once and leaves the current dialog up.
uint8_t gFEDialogLock;

static const char *const kPersistent[4] = {"ScreenPrintf.fng", "Chyron_FE.fng", "GarageMain.fng",
                                           "UI_PC_Help_Bar.fng"};

void FEResetDialogs()
{
    gFECurrentDialog = FEDialogConfig();
    gFENextDialogHandle = 1;
    gFEDialogLock = 0;
    gFEDeferredDialog = FEDeferredDialog();
}

bool IsPersistentPackage(const char *name)
{
    if (name == nullptr)
        return false;
    for (const char *p : kPersistent)
        if (std::strcmp(p, name) == 0)
            return true;
    return false;
}

static bool IsPersistentByHash(const char *name)
{
    const uint32_t h = FEHashUpper(name);
    for (const char *p : kPersistent)
        if (FEHashUpper(p) == h)
            return true;
    return false;
}

// Bottom to top, persistent packages skipped: the last package with a control mask, or, while none
// has one, the last package seen.
static const FEPackage *TopPackage(bool byHash)
{
    if (gFEngine == nullptr)
        return nullptr;
    const FEPackage *kept = nullptr;
    bool keptHasMask = false;
    for (const FEPackage *p = gFEngine->FirstActive; p != nullptr; p = p->Next)
    {
        if (byHash ? IsPersistentByHash(p->Name) : IsPersistentPackage(p->Name))
            continue;
        // With masks 0, 3, 0 from bottom to top the second package is kept: once a masked one is
        // found, maskless ones above it no longer replace it.
        if (p->InputMasks[0] != 0)
        {
            kept = p;
            keptHasMask = true;
        }
        else if (!keptHasMask)
            kept = p;
    }
    return kept;
}

const char *GetTopPackageName()
{
    const FEPackage *p = TopPackage(false);
    return p != nullptr ? p->Name : nullptr;
}

// Turns the request's DialogPackage into a real package name. "animating" and "3button" are
// keywords, null or "" means choose by content, and another name is returned unchanged, even for a
// help request. Because that is the caller's pointer, it has to stay valid while the dialog is
// current.
const char *ChooseDialogPackage(const FEDialogConfig *request)
{
    const char *wanted = request->DialogPackage != nullptr ? request->DialogPackage : "";
    if (wanted[0] != 0 && std::strcmp(wanted, "animating") != 0 && std::strcmp(wanted, "3button") != 0)
        return wanted;
    if (request->Help)
    {
        if (request->Text[0] == 0)
            return "HelpDialog_SMALL.fng";
        // Counts lines from 1, with '^' as a break too: three breaks make four lines and stay
        // small, four make five and take the medium package.
        int lines = 1;
        for (const char *c = request->Text; *c != 0; c++)
            lines += (*c == '\n' || *c == '^') ? 1 : 0;
        return lines > 4 ? "HelpDialog_MED.fng" : "HelpDialog_SMALL.fng";
    }
    if (std::strcmp(wanted, "3button") == 0)
        return "GenericDialog_ThreeButton.fng";
    // Without the dialog font the text's size is unknown: the smallest dialog is chosen.
    const FEFont *font = FEngFindFont(FE_DIALOG_FONT);
    // Text bytes times line height: at a height of 20, 128 bytes give 2560 and stay small, 129
    // give 2580 and go medium, 257 give 5140 and go large.
    const float size = font != nullptr ? (float)std::strlen(request->Text) * font->LineHeight : 0.0f;
    const bool animate = std::strcmp(wanted, "animating") == 0;
    if (size < 2561.0f)
        return animate ? "GenericDialog_Animate_SMALL.fng" : "GenericDialog_SMALL.fng";
    if (size < 5122.0f)
        return animate ? "GenericDialog_Animate_MED.fng" : "GenericDialog_MED.fng";
    return animate ? "GenericDialog_Animate_LARGE.fng" : "GenericDialog_LARGE.fng";
}

// Closes the dialog only if the handle is the current one. The result is the handle still current:
// 0 after closing, otherwise that of whatever dialog is up.
FEDialogHandle DismissDialog(FEDialogHandle handle)
{
    if (handle == 0 || handle != gFECurrentDialog.Handle)
        return gFECurrentDialog.Handle;
    if (gFEngine != nullptr)
        FEngPopPackage(gFECurrentDialog.DialogPackage);
    gFECurrentDialog.Handle = 0;
    return 0;
}

// Writes into the request as well as reading it: the package is resolved, the parent may be
// replaced, and the UTF-8 flag and dismissal message are reset. Those two are therefore set after
// this call, through SetDialogTextUTF8 and SetDismissedByOtherDialogMsg. Returns the new handle,
// or 0 for a null request or while locked.
FEDialogHandle ShowDialog(FEDialogConfig *request)
{
    if (gFEDialogLock || request == nullptr)
        return 0;
    request->DialogPackage = ChooseDialogPackage(request);
    request->UTF8 = 0;
    request->DismissedByOtherDialogMsg = 0;
    uint32_t mask = 0xFF;
    bool found = false;
    if (gFECurrentDialog.Handle != 0)
    {
        // The old dialog's parent is told before gFECurrentDialog is overwritten, as both the name
        // and the message are read from it.
        if (gFECurrentDialog.DismissedByOtherDialogMsg != 0 && gFECurrentDialog.ParentPackage != nullptr)
            FEngSendMessageToPackageInList(FEPackageList::First(), gFECurrentDialog.ParentPackage,
                                           gFECurrentDialog.DismissedByOtherDialogMsg);
        // A dialog opened from the current dialog would lose its parent when that one is popped
        // below, so it takes over that dialog's parent: with dialog B over screen A, a request
        // from B becomes one from A.
        if (request->ParentPackage != nullptr && gFECurrentDialog.DialogPackage != nullptr &&
            std::strcmp(request->ParentPackage, gFECurrentDialog.DialogPackage) == 0)
            request->ParentPackage = gFECurrentDialog.ParentPackage;
        if (const FEPackage *old = FEngFindPackage(gFECurrentDialog.DialogPackage))
        {
            mask = old->InputMasks[0];
            found = true;
        }
        DismissDialog(gFECurrentDialog.Handle);
    }
    else if (const FEPackage *parent = FEngFindPackage(request->ParentPackage))
    {
        mask = parent->InputMasks[0];
        found = true;
    }
    // A zero mask holds no control bits, so the top package's mask is used instead, or 0xFF if
    // that is zero too. When no package was found, mask is still 0xFF.
    if (found && mask == 0)
    {
        const FEPackage *top = TopPackage(true);
        mask = top != nullptr && top->InputMasks[0] != 0 ? top->InputMasks[0] : 0xFF;
    }
    gFECurrentDialog = *request;
    // Set before the push, because the screen copies the handle with the rest and later passes it
    // to DismissDialog.
    gFECurrentDialog.Handle = gFENextDialogHandle++;
    FEScreenSetCreator(gFECurrentDialog.DialogPackage, CreateFEDialogScreen);
    if (gFEngine != nullptr)
        FEngPushPackageEx(0x16, gFECurrentDialog.DialogPackage, gFECurrentDialog.ParentPackage, mask,
                          &gFECurrentDialog);
    return gFECurrentDialog.Handle;
}

// Marks the current dialog, not a request, so it goes after ShowDialog; the screen sees it only if
// it has not yet copied the config.
void SetDialogTextUTF8()
{
    gFECurrentDialog.UTF8 = 1;
}

uint32_t SetDismissedByOtherDialogMsg(uint32_t message)
{
    gFECurrentDialog.DismissedByOtherDialogMsg = message;
    return message;
}

void FEDialogLangFormat(char *out, uint32_t label)
{
    const char *text = GetLanguageString(label);
    FECopyText(out, text != nullptr ? text : "", FE_DIALOG_LANG_FORMAT_SIZE);
}

// The common end of the formatting helpers. labels and messages are null or arrays of three,
// indexed by button slot; null gives zeros. The request can be a local because ShowDialog copies
// it.
FEDialogHandle FEShowDialogText(const char *parent, const char *package, int buttons, bool backAllowed,
                                const uint32_t *labels, const uint32_t *messages, uint32_t backMessage,
                                uint32_t spare, const char *text)
{
    FEDialogConfig request;
    request.ParentPackage = parent;
    request.DialogPackage = package;
    request.ButtonCount = buttons;
    request.BackAllowed = backAllowed ? 1 : 0;
    request.BackMessage = backMessage;
    request.Spare = spare;
    for (int i = 0; i < 3; i++)
    {
        request.Label[i] = labels != nullptr ? labels[i] : 0;
        request.Message[i] = messages != nullptr ? messages[i] : 0;
    }
    FECopyText(request.Text, text != nullptr ? text : "", FE_DIALOG_TEXT_SIZE);
    return ShowDialog(&request);
}

// Formats a caller's format into a dialog text.
#define FORMAT_TEXT(text, format, args) \
    char text[FE_DIALOG_TEXT_SIZE];      \
    bVSNPrintf(text, FE_DIALOG_TEXT_SIZE, (format) != nullptr ? (format) : "", args)

// With no buttons and back off, the player cannot close this dialog; DismissDialog, a dismiss
// message or another dialog takes it down. A null format gives an empty text.
FEDialogHandle ShowDialogMessage(const char *parent, const char *package, const char *format, va_list args)
{
    FORMAT_TEXT(text, format, args);
    return FEShowDialogText(parent, package, 0, false, nullptr, nullptr, 0, 0, text);
}

FEDialogHandle ShowDialogMessageF(const char *parent, const char *package, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const FEDialogHandle h = ShowDialogMessage(parent, package, format, args);
    va_end(args);
    return h;
}

FEDialogHandle ShowDialogOK(const char *parent, const char *package, const char *format, va_list args)
{
    return ShowDialogOneButton(parent, package, FE_LABEL_OK, FE_DIALOG_OK_MESSAGE, FE_DIALOG_OK_BACK_MESSAGE, true,
                               format, args);
}

FEDialogHandle ShowDialogOneButton(const char *parent, const char *package, uint32_t label, uint32_t message,
                                   uint32_t backMessage, bool backAllowed, const char *format, va_list args)
{
    FORMAT_TEXT(text, format, args);
    // Slot 2, not 0: feDialogScreen shows a single button as the third one.
    const uint32_t labels[3] = {0, 0, label}, messages[3] = {0, 0, message};
    return FEShowDialogText(parent, package, 1, backAllowed, labels, messages, backMessage, 0, text);
}

FEDialogHandle ShowDialogOneButtonF(const char *parent, const char *package, uint32_t label, uint32_t message,
                                    uint32_t backMessage, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const FEDialogHandle h = ShowDialogOneButton(parent, package, label, message, backMessage, true, format, args);
    va_end(args);
    return h;
}

FEDialogHandle ShowDialogOneButtonNoBackF(const char *parent, const char *package, uint32_t label, uint32_t message,
                                          const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const FEDialogHandle h = ShowDialogOneButton(parent, package, label, message, 0, false, format, args);
    va_end(args);
    return h;
}

FEDialogHandle ShowDialogTwoButton(const char *parent, const char *package, uint32_t label1, uint32_t label2,
                                   uint32_t message1, uint32_t message2, uint32_t backMessage, bool backAllowed,
                                   uint32_t spare, const char *format, va_list args)
{
    FORMAT_TEXT(text, format, args);
    const uint32_t labels[3] = {label1, label2, 0}, messages[3] = {message1, message2, 0};
    return FEShowDialogText(parent, package, 2, backAllowed, labels, messages, backMessage, spare, text);
}

FEDialogHandle ShowDialogTwoButtonF(const char *parent, const char *package, uint32_t label1, uint32_t label2,
                                    uint32_t message1, uint32_t message2, uint32_t backMessage, uint32_t spare,
                                    const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const FEDialogHandle h =
        ShowDialogTwoButton(parent, package, label1, label2, message1, message2, backMessage, true, spare, format, args);
    va_end(args);
    return h;
}

FEDialogHandle ShowDialogTwoButtonNoBackF(const char *parent, const char *package, uint32_t label1, uint32_t label2,
                                          uint32_t message1, uint32_t message2, uint32_t spare, const char *format,
                                          ...)
{
    va_list args;
    va_start(args, format);
    const FEDialogHandle h =
        ShowDialogTwoButton(parent, package, label1, label2, message1, message2, 0, false, spare, format, args);
    va_end(args);
    return h;
}

FEDialogHandle ShowDialogThreeButton(const char *parent, const char *package, uint32_t label1, uint32_t label2,
                                     uint32_t label3, uint32_t message1, uint32_t message2, uint32_t message3,
                                     uint32_t backMessage, uint32_t spare, const char *format, va_list args)
{
    FORMAT_TEXT(text, format, args);
    const uint32_t labels[3] = {label1, label2, label3}, messages[3] = {message1, message2, message3};
    return FEShowDialogText(parent, package, 3, true, labels, messages, backMessage, spare, text);
}

FEDialogHandle ShowDialogThreeButtonF(const char *parent, const char *package, uint32_t label1, uint32_t label2,
                                      uint32_t label3, uint32_t message1, uint32_t message2, uint32_t message3,
                                      uint32_t backMessage, uint32_t spare, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const FEDialogHandle h = ShowDialogThreeButton(parent, package, label1, label2, label3, message1, message2,
                                                   message3, backMessage, spare, format, args);
    va_end(args);
    return h;
}

void ShowHelpDialog(uint32_t label)
{
    FEDialogConfig request;
    const char *text = GetLanguageString(label);
    // The field holds 767 characters; a longer text is cut.
    FECopyText(request.Text, text != nullptr ? text : "", FE_DIALOG_TEXT_SIZE);
    request.Help = 1;
    request.ButtonCount = 1;
    request.BackAllowed = 1;
    request.Label[2] = FE_LABEL_OK;
    request.Message[2] = FE_DIALOG_OK_MESSAGE;
    request.BackMessage = FE_DIALOG_OK_BACK_MESSAGE;
    request.DialogPackage = "";
    ShowDialog(&request);
}

// The loss of the online connection as a dialog over the package: the newer-version question
// (OK to the update page, CANCEL leaves), else a notice whose OK and back leave.
static void ShowOnlineLossDialog(const char *parent, int kind, int flag, uint32_t status)
{
    // The status value doubles as the text label of the question. Back is off, so one of the two
    // buttons has to be chosen.
    if (status == 0x10073C4Fu)
    {
        ShowDialogTwoButtonNoBackLang(parent, "", FE_LABEL_OK, FE_LABEL_CANCEL, 0xA8DE4CD2u, 0x2C0E485Au, 1,
                                      0x10073C4Fu);
        return;
    }
    ShowDialogOneButtonLang(parent, "GenericDialog_LARGE.fng", FE_LABEL_OK, 0x2C0E485Au, 0x2C0E485Au,
                            gFEScreenLinks.GetOnlineErrorLabel(kind, flag, status));
}

void ShowOnlineErrorDialog(const char *parent, int kind, int flag, uint32_t status)
{
    if (!gFEScreenLinks.IsOnline())
    {
        gFEScreenLinks.ShowOnlineDisconnectScreen(kind, flag, status);
        return;
    }
    ShowOnlineLossDialog(parent, kind, flag, status);
}

FEDeferredDialog gFEDeferredDialog;

void FEDeferredDialog::Store(void (*callback)(void *), void *argument)
{
    Callback = callback;
    Argument = argument;
}

bool FEDeferredDialog::Run()
{
    void (*callback)(void *) = Callback;
    void *argument = Argument;
    // The fields are cleared before the call, so a callback that stores a new one does not have it
    // wiped afterwards. Armed is cleared even when there is no callback, in which case the result
    // is false.
    Armed = 0;
    Callback = nullptr;
    Argument = nullptr;
    if (callback == nullptr)
        return false;
    callback(argument);
    return true;
}

void ReportOnlineDisconnect(const char *package, int kind, int flag, uint32_t status)
{
    if (!TheOnlineRaceManager.IsOnline())
    {
        gFEScreenLinks.ShowOnlineDisconnectScreen(kind, flag, status);
        return;
    }
    ShowOnlineLossDialog(package, kind, flag, status);
}

// Returns the character to pass on, or 0 once q or Q has asked for the quit question. The key
// counts only with the title screen passed, in state 3 or in state 6 while paused, and with the
// help bar present and its first input mask nonzero; otherwise it passes through as typed.
int FEQuitKeyFilter(int character)
{
    if (character != 'Q' && character != 'q')
        return character;
    const int state = gFEScreenLinks.GameFlowState();
    const bool inMenus = state == 3 || (state == 6 && gFEScreenLinks.IsGamePaused());
    const FEPackage *bar = FEngFindPackage("UI_PC_Help_Bar.fng");
    if (!gFEScreenLinks.TitleScreenPassed() || !inMenus || bar == nullptr || bar->InputMasks[0] == 0)
        return character;
    ShowQuitQuestion();
    return 0;
}

void ShowQuitQuestion()
{
    // The second button and back share 0x42CA53FC, so backing out counts as cancelling.
    ShowDialogTwoButtonLang("UI_PC_Help_Bar.fng", "", 0x1C101778u, FE_LABEL_CANCEL, 0x919B1DD9u, 0x42CA53FCu,
                            0x42CA53FCu, 0, 0x9DE6B485u);
}

// The modes are left even for a null package, when nothing is switched and the result is false.
bool ReturnToMainMenu(const char *package)
{
    gFEScreenLinks.LeaveModes();
    if (package == nullptr)
        return false;
    return FEngSwitchPackage(package, "UI_Main.fng", nullptr);
}

// Takes down the packages that are not persistent, up to 64 of them, then pushes the main menu
// with the garage package as its parent. LeaveModes runs even without an engine.
void FEReturnToMainMenuFromScreen()
{
    gFEScreenLinks.LeaveModes();
    if (gFEngine == nullptr)
        return;
    const char *names[64];
    int count = 0;
    for (const FEPackage *p = gFEngine->FirstActive; p != nullptr && count < 64; p = p->Next)
        if (!IsPersistentPackage(p->Name))
            names[count++] = p->Name;
    // Popping frees the names: copy them first.
    char copies[64][64];
    for (int i = 0; i < count; i++)
        FECopyText(copies[i], names[i], sizeof(copies[i]));
    // Popped in the reverse of their list order, so the topmost package goes first.
    for (int i = count; i-- > 0;)
        FEngPopPackage(copies[i]);
    FEngPushPackageEx(4, "UI_Main.fng", "GarageMain.fng", 0xFF, nullptr);
}

// Covers the seven packages ChooseDialogPackage picks by itself for requests other than help; the
// help dialogs are not among them.
bool IsGenericDialogPackage(const char *name)
{
    static const char *const kGenericDialogs[] = {
        "GenericDialog_ThreeButton.fng", "GenericDialog_Animate_SMALL.fng", "GenericDialog_SMALL.fng",
        "GenericDialog_Animate_MED.fng",  "GenericDialog_MED.fng",          "GenericDialog_Animate_LARGE.fng",
        "GenericDialog_LARGE.fng",
    };
    if (name == nullptr)
        return false;
    const uint32_t hash = FEHashUpper(name);
    for (const char *dialog : kGenericDialogs)
        if (FEHashUpper(dialog) == hash)
            return true;
    return false;
}
