/*
 * Runs an on-screen keyboard that edits the text buffer named in TheFEDatabase.KeyboardRequest, so
 * the request must be filled in before the screen is created. Setup binds the package's objects
 * and takes over the request; NotificationMessage then turns presses into calls of Insert, Delete
 * and the toggles. KeyCharacter decides what a key gives from Mode, Layout, Shift, Caps and
 * Accent, and the same answer labels the key. Editing happens at the end of the text only. Accept
 * and Cancel both close the screen through Finish, after which the object must not be used.
 */
#include "feng/widgets/FEKeyboard.h"

#include <cstring>

#include "base/StringHash.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "runstate/FrameClock.h"

// Set by Setup and cleared where the package is popped: in Finish and on
// FE_MESSAGE_DISMISS_DIALOG.
uint8_t gFEKeyboardActive;

namespace
{
// The three members share one index, the letter key, and have to be kept in step: in the first
// layout entry 31 is ',' in Lower, '<' in Upper and 2 in Allowed.
struct KeyLayout
{
    const char *Lower;
    const char *Upper;
    uint8_t Allowed[FE_KEYBOARD_LETTER_KEYS]; // 1 allowed in restricted modes, 2 "." in e-mail mode
};

// Letter keys in order: 13 on the first row, 11 on the second, 10 on the third.
const KeyLayout kLayouts[3] = {
    {"qwertyuiop[]\\asdfghjkl;'zxcvbnm,./", "QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?",
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 0, 0}},
    {"azertyuiop[]\\qsdfghjklm'wxcvbn;,./", "AZERTYUIOP{}|QSDFGHJKLM\"WXCVBN:<>?",
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 2, 0, 0, 0}},
    {"qwertzuiop[]\\asdfghjkl;'yxcvbnm,./", "QWERTZUIOP{}|ASDFGHJKL:\"YXCVBNM<>?",
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 0, 0}},
};

// Symbol keys; 0 is a key without a character.
const uint8_t kSymbolsFree[FE_KEYBOARD_SYMBOL_KEYS] = {'`', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '='};
// The shifted 4 and 6 have no character here.
const uint8_t kSymbolsFreeShifted[FE_KEYBOARD_SYMBOL_KEYS] = {'~', '!', '@', '#', 0, '%', 0, '&', '*', '(', ')', '_', '+'};
const uint8_t kSymbolsDigits[FE_KEYBOARD_SYMBOL_KEYS] = {0, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 0, 0};
// Used whatever Shift and Caps say, as is the digit table above.
const uint8_t kSymbolsEmail[FE_KEYBOARD_SYMBOL_KEYS] = {'@', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '_'};

// Accented letters (Latin-1) per letter key, unshifted and shifted.
uint8_t AccentLetter(int letter, bool shifted)
{
    static const uint8_t kLower[FE_KEYBOARD_LETTER_KEYS] = {156, 231, 241, 230, 248, 0,   0,   0,   0,   0,   0,   0,
                                                            0,   229, 228, 224, 226, 235, 232, 233, 234, 239, 238, 236,
                                                            237, 246, 242, 211, 244, 252, 249, 251, 0,   0};
    static const uint8_t kUpper[FE_KEYBOARD_LETTER_KEYS] = {0,   0,   0,   198, 216, 0,   0,   0,   0,   0,   0, 0,
                                                            0,   197, 196, 214, 220, 167, 0,   0,   0,   0,   0, 0,
                                                            209, 199, 201, 205, 211, 218, 220, 0,   0,   0};
    // There is no range check here: letter must already lie within the letter keys, as
    // KeyCharacter makes sure.
    return shifted ? kUpper[letter] : kLower[letter];
}

// Mode 0 is the free one; modes 1 to 5 limit the symbol and letter keys.
bool Restricted(int mode)
{
    return mode >= 1 && mode <= 5;
}

const uint32_t kControlLabels[FE_KEYBOARD_CONTROL_KEYS] = {0x0E00AF3Fu, 0x0E0204F4u, 0x0E013D55u, 0xCF4E278Cu,
                                                           0xCF52681Au};
const uint32_t FE_MESSAGE_BUTTON_HIGHLIGHT = 0xABC08912u;
const uint32_t FE_MESSAGE_BUTTON_UNHIGHLIGHT = 0x55D1E635u;
const uint32_t FE_MESSAGE_PAD_LTRIGGER = 0x5073EF13u;
const uint32_t FE_MESSAGE_PAD_RTRIGGER = 0xD9FEEC59u;
const uint32_t FE_MESSAGE_KEYBOARD_DELETE = 0xC519BFC0u;
const int LANGUAGE_KOREAN = 8;

enum
{
    SOUND_KEY = 46,
    SOUND_DONE = 47,
    SOUND_CONTROL = 48,
};
} // namespace

int FEKeyboardLayoutForLanguage(int language)
{
    return language == 1 ? FE_KEYBOARD_AZERTY : language == 2 ? FE_KEYBOARD_QWERTZ : FE_KEYBOARD_QWERTY;
}

MenuScreen *CreateFEKeyboard(const FEScreenCreateData *data)
{
    return new FEKeyboard(data);
}

FEKeyboard::FEKeyboard(const FEScreenCreateData *data) : MenuScreen(data)
{
    MessageSounds = 0;
    gFEKeyboardOpenTicks = TheFrameClock.RealTime4000;
    // Kept as a pointer, not copied: Finish sends its message to the package of this name, so the
    // string has to last until the keyboard closes.
    Caller = data != nullptr ? (const char *)data->UserData : nullptr;
    // Setup comes first, as the key texts depend on the bound objects, Mode and Layout.
    Setup();
    UpdateKeyTexts();
    // This package stays hidden while the keyboard exists; the destructor shows it again.
    FEngSetPackageVisible("PC_OL_GameRoom.fng", false);
}

FEKeyboard::~FEKeyboard()
{
    FEngSetPackageVisible("PC_OL_GameRoom.fng", true);
}

static FEObject *FindNamed(const char *package, const char *format, int n)
{
    return FEngFindObject(package, FEHashUpperFormat(format, n));
}

void FEKeyboard::Setup()
{
    const FEKeyboardRequest &r = TheFEDatabase.KeyboardRequest;
    gFEKeyboardActive = 1;
    FEngPrintfByName(PackageName, "Header_text", "%s", r.Title != nullptr ? r.Title : "");
    Buffer = r.Buffer != nullptr ? r.Buffer : OwnBuffer;
    // Limited to 0..255, so that the terminator after a full text still falls within byte 255.
    MaxLength = r.MaxLength < 255 ? (r.MaxLength < 0 ? 0 : r.MaxLength) : 255;
    AcceptMessage = r.AcceptMessage;
    CancelMessage = r.CancelMessage;
    Mode = r.Mode;
    Layout = FEKeyboardLayoutForLanguage(GetCurrentLanguage());
    // The text already in the buffer counts as selected: the first Insert replaces it, and a
    // Delete before that removes it whole.
    InitialSelected = 1;
    Shift = 0;
    // Mode 3 has capitals only: Caps starts on, and ToggleCaps and ToggleShift keep it so.
    Caps = Mode == 3 ? 1 : 0;
    Accent = 0;
    // Writes byte 255 whatever MaxLength is, so a caller's buffer needs 256 bytes. It also gives
    // strlen a place to stop.
    Buffer[255] = 0;
    Cursor = (int32_t)strlen(Buffer);
    // A text longer than MaxLength is cut: with a limit of 10, a text of 14 characters keeps its
    // first 10.
    if (Cursor > MaxLength)
        Buffer[Cursor = MaxLength] = 0;
    Display = FEngFindObject(PackageName, FEHashUpper("KB_TEXT"));
    // Symbols fill the front of Keys and KeyButtons and letters follow, the order KeyCharacter
    // expects. Names count from 01, so index 0 is KB_SYMBOL_01.
    for (int i = 0; i < FE_KEYBOARD_SYMBOL_KEYS; i++)
    {
        Keys[i] = FindNamed(PackageName, "KB_SYMBOL_%.2d", i + 1);
        KeyButtons[i] = FindNamed(PackageName, "KB_SYMBOL_BUTTON_%.2d", i + 1);
    }
    for (int i = 0; i < FE_KEYBOARD_LETTER_KEYS; i++)
    {
        Keys[FE_KEYBOARD_SYMBOL_KEYS + i] = FindNamed(PackageName, "KB_LETTER_%.2d", i + 1);
        KeyButtons[FE_KEYBOARD_SYMBOL_KEYS + i] = FindNamed(PackageName, "KB_LETTER_BUTTON_%.2d", i + 1);
    }
    for (int i = 0; i < FE_KEYBOARD_CONTROL_KEYS; i++)
    {
        Controls[i] = FindNamed(PackageName, "KB_CONTROL_%.2d", i + 1);
        ControlButtons[i] = FindNamed(PackageName, "KB_CONTROL_BUTTON_%.2d", i + 1);
        FEngSetLanguageHash(Controls[i], kControlLabels[i]);
    }
    // Under the same two conditions FE_MESSAGE_PAD_LTRIGGER cannot switch Accent on.
    if (Mode != 0 || GetCurrentLanguage() == LANGUAGE_KOREAN)
    {
        FEngHide(PackageName, 0x04C913F7u);
        FEngHide(PackageName, 0xBF8EC481u);
        FEngHide(PackageName, 0x261A66D0u);
    }
    else
        FEngSetStringLabel(PackageName, 0xBF8EC481u, 0xFA4C00A9u);
    if (Mode == 3)
    {
        FEngHide(PackageName, 0x261A66CEu);
        FEngHide(PackageName, 0x261A66CFu);
        FEngHide(PackageName, 0x2A7D443Du);
        FEngHide(PackageName, 0xCA67C5A7u);
    }
    else
        FEngSetStringLabel(PackageName, 0xCA67C5A7u, 0x0E013D55u);
    FEngSetStringLabel(PackageName, 0x59C69891u, 0x7F042BCDu);
    FEngSetStringLabel(PackageName, 0x64AFF8D3u, 0x95E10F41u);
}

int FEKeyboard::KeyCharacter(int key) const
{
    // Shift and Caps cancel each other out: with both on, letters are lower case.
    const bool shifted = (Shift != 0) != (Caps != 0);
    if (key < 0 || key >= FE_KEYBOARD_KEYS)
        return 0;
    if (key < FE_KEYBOARD_SYMBOL_KEYS)
    {
        // Has to come before the test for restricted modes, since 4 is one of them and would get
        // the plain digits.
        if (Mode == 4)
            return kSymbolsEmail[key];
        if (Restricted(Mode))
            return kSymbolsDigits[key];
        return shifted ? kSymbolsFreeShifted[key] : kSymbolsFree[key];
    }
    const int letter = key - FE_KEYBOARD_SYMBOL_KEYS;
    if (Mode == 0 && Accent)
        return AccentLetter(letter, shifted);
    // A Layout outside 0..2 falls back to the first table.
    const KeyLayout &l = kLayouts[Layout >= 0 && Layout <= 2 ? Layout : 0];
    if (Restricted(Mode))
    {
        if (l.Allowed[letter] == 0)
            return 0;
        // In mode 4 the key marked 2 gives a full stop in place of its own character; on the first
        // layout that is the ',' key. In the other restricted modes it gives nothing.
        if (l.Allowed[letter] == 2)
            return Mode == 4 ? '.' : 0;
    }
    return (uint8_t)(shifted ? l.Upper[letter] : l.Lower[letter]);
}

void FEKeyboard::UpdateDisplay()
{
    if (Display == nullptr)
        return;
    uint16_t wide[256];
    int n = 0;
    // Mode 2 shows asterisks in place of the text, at most 63 of them; Buffer itself keeps the
    // real characters.
    if (Mode == 2)
    {
        for (; Buffer[n] != 0 && n < 63; n++)
            wide[n] = '*';
    }
    else
    {
        // The cast keeps accented letters intact: where char is signed, byte 0xE9 would otherwise
        // widen to 0xFFE9 instead of 0x00E9.
        for (; Buffer[n] != 0 && n < 255; n++)
            wide[n] = (uint8_t)Buffer[n];
    }
    wide[n] = 0;
    const uint16_t *from = wide;
    FEngSetObjectText(Display, from);
    float limit, height, width;
    FEngGetObjectSize(Display, &limit, &height);
    // Drops characters from the front until the rest fits the width, so the end, where typing
    // happens, stays in view. Each pass sets the shorter text before measuring again. Without a
    // measuring function or a positive width the full text stays.
    while (*from != 0 && limit > 0.0f && gFEngStringMeasure != nullptr && gFEngStringMeasure(Display, &width, &height) &&
           width > limit)
        FEngSetObjectText(Display, ++from);
}

void FEKeyboard::UpdateKeyTexts()
{
    for (int k = 0; k < FE_KEYBOARD_KEYS; k++)
    {
        if (Keys[k] == nullptr)
            continue;
        const int c = KeyCharacter(k);
        // A key without a character gets an empty text.
        const uint16_t text[2] = {(uint16_t)c, 0};
        FEngSetObjectText(Keys[k], text);
    }
    UpdateDisplay();
}

void FEKeyboard::Insert(int c)
{
    if (InitialSelected)
    {
        InitialSelected = 0;
        Buffer[0] = 0;
        Cursor = 0;
    }
    // At the limit the character is dropped without a sound: with MaxLength 3 and Cursor 3 the
    // buffer stays as it is.
    if (Cursor < MaxLength && c != 0)
    {
        Buffer[Cursor++] = (char)c;
        Buffer[Cursor] = 0;
        UpdateDisplay();
        FEngPlaySoundEvent(FE_SOUND_KEYBOARD_ENTER, FE_SOUND_GENERIC);
    }
    // Shift lasts for one key, and a space does not use it up. The key texts have to be redrawn,
    // as their case changes with it.
    if (Shift && c != ' ')
    {
        Shift = 0;
        UpdateKeyTexts();
        FEngPlaySoundEvent(FE_SOUND_KEYBOARD_ENTER, FE_SOUND_GENERIC);
    }
}

void FEKeyboard::Delete()
{
    if (Buffer[0] == 0)
        return;
    if (InitialSelected)
    {
        InitialSelected = 0;
        Buffer[0] = 0;
        Cursor = 0;
    }
    else if (Cursor > 0)
        Buffer[--Cursor] = 0;
    UpdateDisplay();
    FEngPlaySoundEvent(FE_SOUND_KEYBOARD_DELETE, FE_SOUND_GENERIC);
}

void FEKeyboard::Finish(uint32_t message)
{
    // Without a caller no message goes out, but the screen closes all the same.
    if (Caller != nullptr)
        FEngSendMessageToPackage(message, Caller);
    // The object may be gone after this call, so only the global flag is touched afterwards.
    FEngPopPackage(PackageName);
    gFEKeyboardActive = 0;
}

void FEKeyboard::Accept()
{
    if (InitialSelected)
        Buffer[0] = 0;
    Finish(AcceptMessage);
}

void FEKeyboard::Cancel()
{
    // The text is emptied in the caller's own buffer, so after a cancel the caller does not find
    // its earlier text there.
    Buffer[0] = 0;
    Finish(CancelMessage);
}

void FEKeyboard::ToggleCaps()
{
    Caps = Mode == 3 ? 1 : !Caps;
    // A pending Shift is dropped, so that the case follows Caps alone; otherwise the two would
    // cancel out.
    Shift = 0;
    UpdateKeyTexts();
    FEngPlaySoundEvent(FE_SOUND_KEYBOARD_ENTER, FE_SOUND_GENERIC);
}

void FEKeyboard::ToggleShift()
{
    Shift = Mode == 3 ? 0 : !Shift;
    UpdateKeyTexts();
    FEngPlaySoundEvent(FE_SOUND_KEYBOARD_ENTER, FE_SOUND_GENERIC);
}

void FEKeyboard::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *)
{
    // The cases choose a sound that is played once at the end; -1 plays none. Cases that return
    // early skip it.
    int sound = -1;
    // In mode 3 an empty text cannot be accepted, neither with the control key nor with
    // FE_MESSAGE_PAD_START.
    const bool emptyDone = Mode == 3 && Buffer[0] == 0;
    switch (message)
    {
    case FE_MESSAGE_BUTTON_HIGHLIGHT:
    case FE_MESSAGE_BUTTON_UNHIGHLIGHT: {
        const char *script = message == FE_MESSAGE_BUTTON_HIGHLIGHT ? "Highlight" : "UnHighlight";
        // The message names the button object, but the script runs on the key's text object at the
        // same index.
        for (int k = 0; k < FE_KEYBOARD_KEYS; k++)
        {
            if (object != nullptr && KeyButtons[k] == object && Keys[k] != nullptr)
                FEngSetObjectScript(Keys[k], script, true);
        }
        for (int k = 0; k < FE_KEYBOARD_CONTROL_KEYS; k++)
        {
            if (object != nullptr && ControlButtons[k] == object && Controls[k] != nullptr)
                FEngSetObjectScript(Controls[k], script, true);
        }
        break;
    }
    case FE_MESSAGE_BUTTON_PRESSED:
        // Buttons that were not found are null too, so a null object would match them and press
        // their keys.
        if (object == nullptr)
            break;
        for (int k = 0; k < FE_KEYBOARD_KEYS; k++)
        {
            if (KeyButtons[k] == object)
            {
                Insert(KeyCharacter(k));
                sound = SOUND_KEY;
            }
        }
        // The control keys by index: 0 deletes, 1 accepts, 2 toggles Caps, 3 toggles Shift and 4
        // is the space bar.
        if (object == ControlButtons[0])
        {
            Delete();
            sound = SOUND_CONTROL;
        }
        else if (object == ControlButtons[1] && !emptyDone)
        {
            sound = SOUND_DONE;
            // Played here because the return below skips the common call at the end.
            FEPlaySoundId(sound);
            Accept(); // the package goes: nothing more here
            return;
        }
        else if (object == ControlButtons[2])
        {
            ToggleCaps();
            sound = SOUND_CONTROL;
        }
        else if (object == ControlButtons[3])
        {
            ToggleShift();
            sound = SOUND_CONTROL;
        }
        else if (object == ControlButtons[4])
        {
            // Spaces are typed in mode 0 alone; the key's sound plays in any mode.
            if (Mode == 0)
                Insert(' ');
            sound = SOUND_KEY;
        }
        break;
    case FE_MESSAGE_PAD_START:
        if (!emptyDone)
            Accept();
        return;
    case FE_MESSAGE_PAD_BACK:
        // A CancelMessage of 0xFFFFFFFF means that the keyboard cannot be cancelled, and the
        // message is ignored.
        if (CancelMessage != 0xFFFFFFFFu)
        {
            FEPlaySoundId(5);
            Cancel();
        }
        return;
    case FE_MESSAGE_KEYBOARD_DELETE:
        if (Buffer[0] != 0)
            Delete();
        sound = SOUND_CONTROL;
        break;
    case FE_MESSAGE_PAD_LTRIGGER:
        if (GetCurrentLanguage() == LANGUAGE_KOREAN)
            return;
        // Toggles in mode 0 and is forced to 0 in the others; the key texts are redrawn to match.
        Accent = Mode == 0 ? !Accent : 0;
        UpdateKeyTexts();
        FEngPlaySoundEvent(FE_SOUND_KEYBOARD_ENTER, FE_SOUND_GENERIC);
        sound = 8;
        break;
    case FE_MESSAGE_PAD_RTRIGGER:
        ToggleCaps();
        sound = 9;
        break;
    case FE_MESSAGE_PAD_UP:
        sound = 0;
        break;
    case FE_MESSAGE_PAD_DOWN:
        sound = 1;
        break;
    case FE_MESSAGE_PAD_LEFT:
        sound = 2;
        break;
    case FE_MESSAGE_PAD_RIGHT:
        sound = 3;
        break;
    case FE_MESSAGE_TICK: {
        // Checked on every tick, so the editing methods need not update these objects themselves.
        // They show only while there is text; in mode 3 that includes KB_CONTROL_02, whose button
        // does nothing on an empty text.
        const bool any = Buffer[0] != 0;
        FEObject *objects[3] = {FEngFindObject(PackageName, FEHashUpper("DELETE_TITLE")),
                                FEngFindObject(PackageName, 0xC6F00A18u),
                                Mode == 3 ? FEngFindObject(PackageName, FEHashUpper("KB_CONTROL_02")) : nullptr};
        for (FEObject *o : objects)
        {
            if (o == nullptr)
                continue;
            if (any)
                FEngShowObject(o);
            else
                FEngHideObject(o);
        }
        break;
    }
    case FE_MESSAGE_DISMISS_DIALOG:
        // Closes without a message to Caller and leaves Buffer as it stands, unlike Cancel.
        FEngPopPackage(PackageName);
        gFEKeyboardActive = 0;
        return;
    default:
        break;
    }
    if (sound >= 0)
        FEPlaySoundId(sound);
}
