#pragma once
// Dialogs: every modal question or notice of the front end is a package pushed above the package
// that asked (its parent), showing a text and up to three buttons. The answer is the message bound
// to the button pressed (or to going back), queued to the parent package when the dialog closes.
// One dialog is up at a time: a new one replaces it.
#include <cstdarg>
#include <cstdint>

#include "feng/screens/FEFormat.h"

typedef int32_t FEDialogHandle;

enum : uint32_t
{
    FE_LABEL_OK = 0x639u,
    FE_LABEL_YES = 63344u,
    FE_LABEL_NO = 1564u,
    FE_LABEL_CANCEL = 0x541389E5u,
    FE_LABEL_FALLBACK = 0xC01A6F63u,
    FE_DIALOG_OK_MESSAGE = 0x34DC1BECu,
    FE_DIALOG_OK_BACK_MESSAGE = 0xB4EDEB6Du,
    FE_DIALOG_BUTTON_TEXT_1 = 0xDA473D2Fu,
    FE_DIALOG_BUTTON_TEXT_2 = 0xDA473D30u,
    FE_DIALOG_BUTTON_TEXT_3 = 0xDA473D31u,
    FE_DIALOG_FONT = 0x5B9D88B9u,
};

enum
{
    FE_DIALOG_TEXT_SIZE = 768,
    FE_DIALOG_LANG_FORMAT_SIZE = 512,
};

// A dialog request, copied whole.
struct FEDialogConfig
{
    char Text[FE_DIALOG_TEXT_SIZE];   // lines break at "\n" and "^"
    uint32_t Label[3];
    uint32_t Message[3];
    uint32_t BackMessage;             // 0: none
    uint32_t Spare;
    const char *ParentPackage;        // receives the answer
    const char *DialogPackage;        // a file name, "" (by size), "animating" or "3button"
    int32_t ButtonCount;              // 0 to 3
    uint8_t BackAllowed;
    uint8_t Help;
    uint8_t PadsRequired;             // both players' controllers must stay plugged in
    uint8_t UTF8;
    uint32_t DismissedByOtherDialogMsg;
    FEDialogHandle Handle;

    FEDialogConfig();
};

// The dialog that is up (its handle 0 when none), the next handle and the lock.
extern FEDialogConfig gFECurrentDialog;
extern FEDialogHandle gFENextDialogHandle;
extern uint8_t gFEDialogLock;

FEDialogHandle ShowDialog(FEDialogConfig *request);
FEDialogHandle DismissDialog(FEDialogHandle handle);
void SetDialogTextUTF8();
uint32_t SetDismissedByOtherDialogMsg(uint32_t message);
const char *ChooseDialogPackage(const FEDialogConfig *request);
bool IsPersistentPackage(const char *name);
const char *GetTopPackageName();
// Forgets the dialog that is up and starts the handles at 1 again (tests).
void FEResetDialogs();

// The format of a text label: its language text (or the fallback's), cut to 511 characters.
void FEDialogLangFormat(char *out, uint32_t label);

// Launchers. "F" forms take printf-style arguments, the plain forms an argument list, and "Lang"
// forms the label of a language text used as the format with the arguments given (see FEFormat.h).
FEDialogHandle ShowDialogMessage(const char *parent, const char *package, const char *format, va_list args);
FEDialogHandle ShowDialogMessageF(const char *parent, const char *package, const char *format, ...);
FEDialogHandle ShowDialogOK(const char *parent, const char *package, const char *format, va_list args);
FEDialogHandle ShowDialogOneButton(const char *parent, const char *package, uint32_t label, uint32_t message,
                                   uint32_t backMessage, bool backAllowed, const char *format, va_list args);
FEDialogHandle ShowDialogOneButtonF(const char *parent, const char *package, uint32_t label, uint32_t message,
                                    uint32_t backMessage, const char *format, ...);
FEDialogHandle ShowDialogOneButtonNoBackF(const char *parent, const char *package, uint32_t label, uint32_t message,
                                          const char *format, ...);
FEDialogHandle ShowDialogTwoButton(const char *parent, const char *package, uint32_t label1, uint32_t label2,
                                   uint32_t message1, uint32_t message2, uint32_t backMessage, bool backAllowed,
                                   uint32_t spare, const char *format, va_list args);
FEDialogHandle ShowDialogTwoButtonF(const char *parent, const char *package, uint32_t label1, uint32_t label2,
                                    uint32_t message1, uint32_t message2, uint32_t backMessage, uint32_t spare,
                                    const char *format, ...);
FEDialogHandle ShowDialogTwoButtonNoBackF(const char *parent, const char *package, uint32_t label1, uint32_t label2,
                                          uint32_t message1, uint32_t message2, uint32_t spare, const char *format,
                                          ...);
FEDialogHandle ShowDialogThreeButton(const char *parent, const char *package, uint32_t label1, uint32_t label2,
                                     uint32_t label3, uint32_t message1, uint32_t message2, uint32_t message3,
                                     uint32_t backMessage, uint32_t spare, const char *format, va_list args);
FEDialogHandle ShowDialogThreeButtonF(const char *parent, const char *package, uint32_t label1, uint32_t label2,
                                      uint32_t label3, uint32_t message1, uint32_t message2, uint32_t message3,
                                      uint32_t backMessage, uint32_t spare, const char *format, ...);
void ShowHelpDialog(uint32_t label);

// The shown form of every launcher: a request with its buttons and the text already formatted.
FEDialogHandle FEShowDialogText(const char *parent, const char *package, int buttons, bool backAllowed,
                                const uint32_t *labels, const uint32_t *messages, uint32_t backMessage,
                                uint32_t spare, const char *text);

// The text of a label formatted with the arguments given.
template <typename... A> void FEDialogLangText(char (&text)[FE_DIALOG_TEXT_SIZE], uint32_t label, A... args)
{
    char format[FE_DIALOG_LANG_FORMAT_SIZE];
    FEDialogLangFormat(format, label);
    const FEFormatArg list[] = {FEFormatArg(args)..., FEFormatArg()};
    FEFormatArgs(text, FE_DIALOG_TEXT_SIZE, format, list, (int)sizeof...(A));
}

template <typename... A>
FEDialogHandle ShowDialogMessageLang(const char *parent, const char *package, uint32_t textLabel, A... args)
{
    char text[FE_DIALOG_TEXT_SIZE];
    FEDialogLangText(text, textLabel, args...);
    return FEShowDialogText(parent, package, 0, false, nullptr, nullptr, 0, 0, text);
}

template <typename... A>
FEDialogHandle ShowDialogOKLang(const char *parent, const char *package, uint32_t textLabel, A... args)
{
    char text[FE_DIALOG_TEXT_SIZE];
    FEDialogLangText(text, textLabel, args...);
    const uint32_t labels[3] = {0, 0, FE_LABEL_OK}, messages[3] = {0, 0, FE_DIALOG_OK_MESSAGE};
    return FEShowDialogText(parent, package, 1, true, labels, messages, FE_DIALOG_OK_BACK_MESSAGE, 0, text);
}

template <typename... A>
FEDialogHandle ShowDialogOneButtonLang(const char *parent, const char *package, uint32_t label, uint32_t message,
                                       uint32_t backMessage, uint32_t textLabel, A... args)
{
    char text[FE_DIALOG_TEXT_SIZE];
    FEDialogLangText(text, textLabel, args...);
    const uint32_t labels[3] = {0, 0, label}, messages[3] = {0, 0, message};
    return FEShowDialogText(parent, package, 1, true, labels, messages, backMessage, 0, text);
}

template <typename... A>
FEDialogHandle ShowDialogOneButtonNoBackLang(const char *parent, const char *package, uint32_t label,
                                             uint32_t message, uint32_t textLabel, A... args)
{
    char text[FE_DIALOG_TEXT_SIZE];
    FEDialogLangText(text, textLabel, args...);
    const uint32_t labels[3] = {0, 0, label}, messages[3] = {0, 0, message};
    return FEShowDialogText(parent, package, 1, false, labels, messages, 0, 0, text);
}

template <typename... A>
FEDialogHandle ShowDialogTwoButtonLang(const char *parent, const char *package, uint32_t label1, uint32_t label2,
                                       uint32_t message1, uint32_t message2, uint32_t backMessage, uint32_t spare,
                                       uint32_t textLabel, A... args)
{
    char text[FE_DIALOG_TEXT_SIZE];
    FEDialogLangText(text, textLabel, args...);
    const uint32_t labels[3] = {label1, label2, 0}, messages[3] = {message1, message2, 0};
    return FEShowDialogText(parent, package, 2, true, labels, messages, backMessage, spare, text);
}

template <typename... A>
FEDialogHandle ShowDialogTwoButtonNoBackLang(const char *parent, const char *package, uint32_t label1,
                                             uint32_t label2, uint32_t message1, uint32_t message2, uint32_t spare,
                                             uint32_t textLabel, A... args)
{
    char text[FE_DIALOG_TEXT_SIZE];
    FEDialogLangText(text, textLabel, args...);
    const uint32_t labels[3] = {label1, label2, 0}, messages[3] = {message1, message2, 0};
    return FEShowDialogText(parent, package, 2, false, labels, messages, 0, spare, text);
}

template <typename... A>
FEDialogHandle ShowDialogThreeButtonLang(const char *parent, const char *package, uint32_t label1, uint32_t label2,
                                         uint32_t label3, uint32_t message1, uint32_t message2, uint32_t message3,
                                         uint32_t backMessage, uint32_t spare, uint32_t textLabel, A... args)
{
    char text[FE_DIALOG_TEXT_SIZE];
    FEDialogLangText(text, textLabel, args...);
    const uint32_t labels[3] = {label1, label2, label3}, messages[3] = {message1, message2, message3};
    return FEShowDialogText(parent, package, 3, true, labels, messages, backMessage, spare, text);
}

// Online errors: offline, the disconnect screen; else an error dialog whose answer goes back to
// the main menu.
void ShowOnlineErrorDialog(const char *parent, int kind, int flag, uint32_t status);
// The loss of the online connection shown to the player: outside an online race the
// connection-lost screens; during one a dialog over the package (the newer-version question, or
// the loss's text on the large dialog), whose buttons leave online play.
void ReportOnlineDisconnect(const char *package, int kind, int flag, uint32_t status);

// The deferred dialog slot: while it is armed (a loading or race screen holds it) a dialog that
// would interrupt is stored as a callback with its argument instead, and the slot's owner runs it
// when dialogs may show again.
struct FEDeferredDialog
{
    int32_t Armed = 0;
    const char *Package = nullptr; // the package the stored dialog shows over
    void (*Callback)(void *) = nullptr;
    void *Argument = nullptr;

    void Store(void (*callback)(void *), void *argument);
    // Disarms the slot and runs the stored callback (false when none was stored).
    bool Run();
};
extern FEDeferredDialog gFEDeferredDialog;

// The front end's key filter: 'Q' and 'q' ask whether to quit (answered to the navigation bar's
// package) while the title screen has passed, the front end or a paused race shows and the
// navigation bar has control; the answer is 0 then. Every other character passes unchanged.
int FEQuitKeyFilter(int character);
// Asks whether to quit the game (the help bar's dialog).
void ShowQuitQuestion();

// Leaves every mode and switches the package to the main menu; false without a package.
bool ReturnToMainMenu(const char *package);
// The screens' way back: the modes are left, every active package that is not persistent is
// popped (last first) and the main menu is pushed after the garage.
void FEReturnToMainMenuFromScreen();

// True for the seven generic dialog packages ("GenericDialog_ThreeButton.fng", the SMALL, MED and
// LARGE dialogs and their Animate_ variants), compared by upper-case front-end hash.
bool IsGenericDialogPackage(const char *name);
