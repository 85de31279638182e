/*
 * Carries the behaviour the front-end screens share, so that a screen class mainly has to answer
 * NotificationMessage. In HandleMessage an open typed entry sees a message first, then input the
 * package may not take is dropped, then the common messages are handled, and what remains goes to
 * the screen. The text being typed lives in the one global gFETypedText record, while the screen
 * owns the entry object that edits it. Online features are reached through gFEScreenLinks, whose
 * entries start as neutral functions that do little or nothing.
 */
#include "feng/screens/MenuScreen.h"

#include <cstring>

#include "base/StringHash.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/screens/ChallengeAccept.h"
#include "feng/screens/DiscErrorScreen.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"

int32_t gFETextInputCounter;
uint8_t gFEInputBlock;

namespace
{
bool NotOnline()
{
    return false;
}
int NoState()
{
    return 0;
}
const char *NoName()
{
    return "";
}
void NoPackage(const char *) {}
void Nothing() {}
void NoButtons(const char *, uint32_t) {}
// Far above the 0.33 that HandleMessage compares the navigation bar's age with, so presses are not
// held back by default.
float LongAgo()
{
    return 1.0e9f;
}
void NoBar(bool) {}
void NoDisconnect(int, int, uint32_t) {}
uint32_t NoLabel(int, int, uint32_t)
{
    return 0xC01A6F63u;
}
int NoTerritory()
{
    return 0;
}
char NoDrive()
{
    return 0;
}
int NoFlow()
{
    return 0;
}
bool NoOverlay(const char *)
{
    return false;
}
// Unlike its neighbours this default has a visible effect: the player gets a dialog, and the
// caller still hears that no login took place.
bool NoOnlineLogin(const char *package)
{
    ShowDialogOKLang(package, "", FENotAvailableLabel());
    return false;
}
} // namespace

uint32_t FENotAvailableLabel()
{
    return FEHashUpper("FE_NOT_AVAILABLE");
}

// The entries are matched by position, so their order has to follow the fields of FEScreenLinks.
// Functions of the same type could change places here without an error from the compiler.
static const FEScreenLinks kNeutralLinks = {NotOnline, NoState, NoName,       NoPackage,
                                            NoButtons, NoPackage, LongAgo, NotOnline, NoBar, Nothing,
                                            NoDisconnect, NoLabel, NoTerritory, NoDrive,
                                            NotOnline, NoFlow, NotOnline, NoOnlineLogin, Nothing, NoOverlay};
// A writable copy, so entries can be replaced while the constant table stays intact for
// ResetFEScreenLinks to restore.
FEScreenLinks gFEScreenLinks = kNeutralLinks;

void ResetFEScreenLinks()
{
    gFEScreenLinks = kNeutralLinks;
}

// Input messages: press, hold and release of the pad's buttons (accept, back, start, the
// triggers and buttons 0-9) and the button press and release.
static bool IsInputMessage(uint32_t m)
{
    static const uint32_t kMessages[] = {
        FE_MESSAGE_PAD_ACCEPT, 0xC12E9E27u, FE_MESSAGE_PAD_BACK, 0xC2F8FCC8u, FE_MESSAGE_PAD_START, 0xEBFCDA65u,
        0x5073EF13u, 0x447315AFu, 0x091DCD57u, 0xD9FEEC59u, 0x20AD4EB5u, 0x7A39195Du,
        0xD4671F83u, 0xD871B0A4u, 0xDC7C41C5u, 0xE086D2E6u, 0xE4916407u, 0xE89BF528u, 0xECA68649u, 0xF0B1176Au,
        0xF4BBA88Bu, 0xF8C639ACu, FE_MESSAGE_BUTTON_PRESSED, FE_MESSAGE_BUTTON_RELEASED,
    };
    // The ten numbered buttons have consecutive hashes, 0xC519BFBF to 0xC519BFC8, so a range test
    // covers them; PAD_BUTTON4, 0xC519BFC3, is the base plus 4.
    if (m >= FE_MESSAGE_PAD_BUTTON0 && m <= FE_MESSAGE_PAD_BUTTON0 + 9)
        return true;
    for (uint32_t k : kMessages)
        if (k == m)
            return true;
    return false;
}

// Null data leaves a null package name and default Data. HelpLabel is read from Data, which works
// because the class declares Data first and members are initialised in declaration order.
MenuScreen::MenuScreen(const FEScreenCreateData *data)
    : PackageName(data != nullptr ? data->PackageName : nullptr),
      Data(data != nullptr ? *data : FEScreenCreateData{}), HelpLabel(Data.HelpLabel)
{
    if (gFEScreenLinks.OnlineMenuState() >= 12)
    {
        FEngPrintf(PackageName, 0xEB406FECu, "%s", gFEScreenLinks.PlayerName());
        gFEScreenLinks.RecordCallingScreen(PackageName);
    }
    FEngHideByName(PackageName, "OL_ICON_GROUP");
    FEngHideByName(PackageName, "ZJ_MESSENGER_GROUP");
    if (Data.HelpBarMask != 0 && FEngFindPackage(GetHelpBarPackageName()) != nullptr)
        gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
}

MenuScreen::~MenuScreen()
{
    // The screen owns its open entry, so it is finished and deleted here; this also clears the
    // global record's target, which would otherwise point at a deleted object.
    if (TextInput != nullptr)
        EndTextInput();
    if (Data.HelpBarMask != 0 && PackageName != nullptr)
        gFEScreenLinks.NavigationPackageClosed(PackageName);
}

int MenuScreen::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int)
{
    return 0;
}

// Takes ownership of the input, which EndTextInput later deletes, so it must come from new. It
// must not be the entry already open, since that one is deleted before the new pointer is stored.
// Null just ends the current entry.
void MenuScreen::BeginTextInput(FEngTextInputObject *input)
{
    if (TextInput != nullptr)
        EndTextInput();
    TextInput = input;
    TextInputState = input != nullptr ? 1 : 0;
}

void MenuScreen::BeginTextInput(uint32_t stringHash, int mode, const char *text, int maximum)
{
    FEngTextInputObject *input = new FEngTextInputObject(FEngFindObject(PackageName, stringHash), this);
    // This has to come before Start: ending an older entry wipes the shared record, which would
    // lose the new entry's text.
    BeginTextInput(input);
    gFETypedText.Start(input, mode, text, maximum);
    gFETypedText.Active = 0; // the key that opened the entry is not taken as text
}

bool MenuScreen::HandleTypedCharacter(int character)
{
    FETypedText &t = gFETypedText;
    if (!t.Active || t.Target == nullptr)
        return false;
    t.KeyCount++;
    if (character == 13)
    {
        // KeyCount already includes this key, so an Enter typed first makes it 1 and is swallowed,
        // while an Enter after one other key makes it 2 and accepts.
        if (t.KeyCount > 1)
            t.Target->Accept();
    }
    else if (character == 27)
        t.Target->Cancel();
    else if (character == 8)
    {
        if (t.Length > 0)
            t.TypedText[--t.Length] = 0;
    }
    else if (t.IsAllowed(character) && t.Length < t.MaxLength)
    {
        // The terminator goes in at the new length, so the buffer needs room for MaxLength
        // characters plus one. At the maximum, or for a character that is not allowed, the key is
        // dropped but still counts as handled.
        t.TypedText[t.Length++] = (char)character;
        t.TypedText[t.Length] = 0;
    }
    return true;
}

void MenuScreen::EndTextInput()
{
    // Keys are shut off and the text is wiped before Finish runs, so whoever needs the typed text
    // must take it before calling this.
    gFETypedText.Active = 0;
    gFETypedText.Target = nullptr;
    gFETextInputCounter = 0;
    gFETypedText.Wipe();
    if (TextInput != nullptr)
    {
        FEngTextInputObject *input = TextInput;
        // Cleared before Finish, so that a nested call to EndTextInput finds no entry and cannot
        // finish or delete the same object twice.
        TextInput = nullptr;
        input->Finish(1);
        delete input;
    }
    TextInputState = 0;
}

// The buffer belongs to the shared record rather than to the screen, and its text is gone once the
// entry ends.
char *MenuScreen::GetTextInputBuffer(const MenuScreen *screen)
{
    return screen != nullptr && screen->TextInput != nullptr ? gFETypedText.TypedText : nullptr;
}

// True when the message goes on to the screen.
bool MenuScreen::FilterTextInput(uint32_t message, uint32_t parameter)
{
    if (TextInput == nullptr)
        return true;
    // The entry opens over two ticks: state 1 becomes 2 on the first, and 2 becomes 3 on the
    // second, when keys are let in. The screen does not see either tick.
    if (message == FE_MESSAGE_TICK && TextInputState == 1)
    {
        TextInputState = 2;
        return false;
    }
    if (message == FE_MESSAGE_TICK && TextInputState == 2)
    {
        TextInputState = 3;
        gFETypedText.Active = 1;
        gFETextInputCounter = 1;
        return false;
    }
    if (message == FE_MESSAGE_DISMISS_DIALOG)
    {
        // The dialog that hosted the entry closed: the entry ends without an answer and its
        // String is left showing the wiped text.
        gFETypedText.Active = 0;
        gFETypedText.Target = nullptr;
        gFETypedText.Wipe();
        // Refresh needs the entry object, so it runs before EndTextInput deletes it. The dismissal
        // is then passed on to the screen, unlike the other messages that arrive during an entry.
        TextInput->Refresh(true);
        EndTextInput();
        return true;
    }
    if (gFETypedText.Active && gFETextInputCounter != 0)
    {
        // Accept or Cancel may end the entry, so TextInput is not used again after these calls.
        if (message == FE_MESSAGE_PAD_BACK)
            TextInput->Cancel();
        else if (message == FE_MESSAGE_PAD_ACCEPT)
            TextInput->Accept();
        else
            TextInput->HandleMessage(message, parameter);
    }
    return false;
}

void MenuScreen::HandleMessage(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package)
{
    FEPackage *own = FEngFindPackage(PackageName);
    if (gFEInputBlock && own != nullptr)
        own->SetControlMasks(0);
    if (!FilterTextInput(message, parameter))
        return;
    // Only input messages are stopped here. Ticks, initialisation and other notices still reach a
    // screen whose package is missing or has a zero control mask.
    if ((InputOff || own == nullptr || own->InputMasks[0] == 0 || FEDiscErrorBlocksInput(PackageName)) &&
        IsInputMessage(message))
        return;
    switch (message)
    {
    case FE_MESSAGE_BACK_TO_MAIN_MENU:
        gFEInputBlock = 0;
        if (!gFEScreenLinks.IsOnline())
        {
            // Returns at once, so the screen is not told of the message and no member is touched
            // after the change of menu.
            FEReturnToMainMenuFromScreen();
            return;
        }
        break;
    case FE_MESSAGE_INIT_COMPLETE:
    case FE_MESSAGE_MESSENGER_CHANGED:
        UpdateMessengerIcons();
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT:
    case FE_MESSAGE_PAD_BACK:
    case FE_MESSAGE_PAD_BUTTON1:
        // With parameter 3 these presses are dropped while the navigation bar is new: an age of
        // 0.2 stops the press, an age of 0.4 lets it through.
        if (parameter == 3 && gFEScreenLinks.NavigationBarAge() < 0.33f)
            return;
        break;
    case FE_MESSAGE_MOUSE_NEWS:
        // Mouse news is not in IsInputMessage's list, so it needs its own test of the control
        // mask.
        if (own == nullptr || own->InputMasks[0] == 0)
            return;
        break;
    case FE_MESSAGE_PAD_BUTTON4:
        // The parameter is tested as a bit mask against the package's mask: 2 against a mask of 1
        // opens no help, 2 against 3 does. The message goes on to the screen either way.
        if (own != nullptr && (parameter & own->InputMasks[0]) != 0 && HelpLabel != 0)
        {
            FEngPlaySoundScheme0(own, FE_SOUND_SUMMON_HELP);
            ShowHelpDialog(HelpLabel);
        }
        break;
    case FE_MESSAGE_JOIN_INVITATION:
        // Challenges are taken only once the online menus are up.
        if (gFEScreenLinks.OnlineMenuState() > 11)
            FEAcceptChallenge(PackageName);
        gFEInputBlock = 0;
        break;
    default:
        break;
    }
    // A screen whose choices are no buttons of its package (the icon menus) hears the pad's
    // accept as the press of its chosen item.
    if (AcceptIsPress && message == FE_MESSAGE_PAD_ACCEPT)
        message = FE_MESSAGE_BUTTON_PRESSED;
    MessageParameter = parameter;
    NotificationMessage(message, object, 1, package);
}

bool FECanShowPackage(const char *package)
{
    if (package == nullptr)
        return false;
    const FEScreenRecord *row = FEScreenFindRecord(FEHashUpper(package));
    return FEPackageList::FindByName(package) != nullptr || (row != nullptr && row->Create != nullptr);
}

bool MenuScreen::PushHelpBar(uint32_t controlMask)
{
    const char *bar = GetHelpBarPackageName();
    if (FEngIsPackageActive(bar))
        return true;
    return FECanShowPackage(bar) && FEngPushPackage(bar, PackageName, controlMask, nullptr);
}

void MenuScreen::PopHelpBar()
{
    const char *bar = GetHelpBarPackageName();
    if (FEngIsPackageActive(bar))
        FEngPopPackage(bar);
}

void MenuScreen::PlaySoundForMessage(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package)
{
    if (!MessageSounds)
        return;
    int suggested = 0;
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT:
        suggested = FE_SOUND_SELECT;
        break;
    case FE_MESSAGE_PAD_UP:
        suggested = FE_SOUND_UP;
        break;
    case FE_MESSAGE_PAD_BACK:
        suggested = FE_SOUND_BACK;
        break;
    case FE_MESSAGE_PAD_DOWN:
        suggested = FE_SOUND_DOWN;
        break;
    case FE_MESSAGE_PAD_LEFT:
        suggested = FE_SOUND_LEFT;
        break;
    case FE_MESSAGE_PAD_RIGHT:
        suggested = FE_SOUND_RIGHT;
        break;
    case FE_MESSAGE_PAD_START:
        suggested = FE_SOUND_START;
        break;
    default:
        break;
    }
    // The suggestion is only an argument; what GetSoundEvent answers is what gets played. The base
    // answers 0 even when offered FE_SOUND_SELECT, so a screen must override it to have sounds.
    const int event = GetSoundEvent(message, object, parameter, package, suggested);
    FEngPlaySound(package, event, SoundScheme);
}

void MenuScreen::UpdateMessengerIcons()
{
    static const char *const kTextures[4] = {"H2_OLX_Mail", "H2_OLX_Challenge_Request", "H2_OLX_Voice_Request",
                                             "H2_OLX_FRIEND"};
    for (int n = 1; n <= 4; n++)
    {
        char name[32];
        FEngSPrintf(name, sizeof(name), "PC_ZJM_Status_%d", n);
        FEObject *icon = FEngFindObjectByName(PackageName, name);
        if (icon == nullptr)
            continue;
        // Icon n follows bit n-1: flags of 5 turn on icons 1 and 3 and turn off 2 and 4. Packages
        // without an icon were skipped above.
        if (gFEMessengerFlags & (1u << (n - 1)))
        {
            FEngSetTextureHash(icon, bStringHash(kTextures[n - 1]));
            // The third icon is neither shown nor hidden directly; only its script changes.
            if (n != 3)
                FEngShowObject(icon);
            FEngSetObjectScript(icon, "active", true);
        }
        else
        {
            if (n != 3)
                FEngHideObject(icon);
            FEngSetObjectScript(icon, "hide", true);
        }
    }
}

uint32_t FEPickBackMessage(uint32_t message, uint32_t value)
{
    return message == FE_MESSAGE_PAD_BACK ? value : 0;
}

uint32_t FEPickAcceptMessage(uint32_t message, uint32_t value)
{
    return message == FE_MESSAGE_PAD_ACCEPT ? value : 0;
}
