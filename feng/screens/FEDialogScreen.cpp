/*
 * Runs one dialog from its construction to the message that reports its answer. The constructor
 * copies the FEDialogConfig it is given, fills in the text and captions, and hides the buttons the
 * count leaves out. Button, back and controller events only record an answer; a following tick
 * calls DismissDialog, and the destructor queues the message for the parent package. The
 * navigation bar is hidden for the dialog's lifetime if it was showing.
 */
#include "feng/screens/FEDialogScreen.h"

#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "input/JoystickPort.h"

namespace
{

// Player 1 plays on controller port 0, player 2 on port 1.
bool IsPlayerPadConnected(int player)
{
    return IsJoystickConnected(player);
}

const char *const kButtonNames[3] = {"Button1", "Button2", "Button3"};
const uint32_t kCaptions[3] = {FE_DIALOG_BUTTON_TEXT_1, FE_DIALOG_BUTTON_TEXT_2, FE_DIALOG_BUTTON_TEXT_3};

// UTF-8 to 16-bit characters (sequences of up to three bytes; a broken sequence gives its first
// byte); at most size - 1 characters.
void WidenUTF8(uint16_t *out, int size, const char *text)
{
    const uint8_t *s = (const uint8_t *)text;
    int n = 0;
    while (*s != 0 && n < size - 1)
    {
        uint32_t c = *s++;
        // C3 A9 gives 3 << 6 | 0x29 = 0xE9. In the three-byte case s[1] is tested only after s[0]
        // proved a continuation byte, so the read never passes the terminator.
        if (c >= 0xC0 && c < 0xE0 && (s[0] & 0xC0) == 0x80)
            c = (c & 0x1F) << 6 | (*s++ & 0x3F);
        else if (c >= 0xE0 && c < 0xF0 && (s[0] & 0xC0) == 0x80 && (s[1] & 0xC0) == 0x80)
        {
            c = (c & 0x0F) << 12 | (s[0] & 0x3F) << 6 | (s[1] & 0x3F);
            s += 2;
        }
        out[n++] = (uint16_t)c;
    }
    out[n] = 0;
}

} // namespace

feDialogScreen::feDialogScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    // A copy is kept because ShowDialog overwrites gFECurrentDialog for the next dialog; the
    // Handle in it is set before the push.
    if (data != nullptr && data->UserData != nullptr)
        Config = *(const FEDialogConfig *)data->UserData;
    if (gFEScreenLinks.NavigationBarShowing())
    {
        gFEScreenLinks.SetNavigationBarShowing(false);
        // Remembered so that the destructor shows the bar again only if this screen hid it.
        HidBar = true;
    }
    if (FEObject *blurb = FEngFindObjectByName(PackageName, "message_blurb"))
    {
        static uint16_t sWide[FE_DIALOG_TEXT_SIZE];
        if (Config.UTF8)
            WidenUTF8(sWide, FE_DIALOG_TEXT_SIZE, Config.Text);
        else
        {
            int n = 0;
            // Widened through uint8_t: where char is signed, 0xE9 would otherwise become 0xFFE9.
            for (; Config.Text[n] != 0 && n < FE_DIALOG_TEXT_SIZE - 1; n++)
                sWide[n] = (uint8_t)Config.Text[n];
            sWide[n] = 0;
        }
        FEngSetObjectText(blurb, sWide);
    }
    // One button uses the third; two the first two; three all.
    const int count = Config.ButtonCount;
    const bool used[3] = {count >= 2, count >= 2, count == 1 || count == 3};
    for (int i = 0; i < 3; i++)
    {
        Buttons[i] = FEngFindObjectByName(PackageName, kButtonNames[i]);
        FEObject *caption = FEngFindString(PackageName, kCaptions[i]);
        if (used[i])
        {
            FEngSetLanguageHash(caption, Config.Label[i]);
            continue;
        }
        FEngHideObject(Buttons[i]);
        FEngHideObject(caption);
        if (Buttons[i] != nullptr)
            Buttons[i]->Flags |= FE_OBJ_BUTTON_DISABLED;
    }
    // The last used button starts as the current one: index 1 of two, index 2 for one or three,
    // none for a message without buttons.
    const int last = Config.ButtonCount == 2 ? 1 : Config.ButtonCount >= 1 ? 2 : -1;
    Current = last >= 0 ? Buttons[last] : nullptr;
    FEPackage *package = FEngFindPackage(PackageName);
    if (Current != nullptr && package != nullptr && gFEngine != nullptr)
        gFEngine->SetCurrentButton(package, Current, false);
    if (Config.ButtonCount == 1)
    {
        FEngSetObjectScript(Buttons[2], "FadeIn", true);
        FEngSetObjectScript(FEngFindString(PackageName, kCaptions[2]), "FadeIn", true);
    }
}

feDialogScreen::~feDialogScreen()
{
    if (HidBar)
        gFEScreenLinks.SetNavigationBarShowing(true);
    // An answer of 0xFFFFFFFF sends nothing. A dialog closed without an answer still queues
    // message 0 with parameter 0.
    if (Answer == 0xFFFFFFFFu || gFEngine == nullptr)
        return;
    FEPackage *parent = FEngFindPackage(Config.ParentPackage);
    gFEngine->QueueMessage(Answered ? Answer : 0, nullptr, parent, nullptr, FE_TARGET_HOST,
                           Answered ? AnswerParameter : 0);
}

void feDialogScreen::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        // All are reset first because Current is one of them and has to end up highlighted.
        for (FEObject *b : Buttons)
            FEngSetObjectScript(b, "UnHighlight", true);
        FEngSetObjectScript(Current, "Highlight", true);
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
        // The null test matters: a button the package lacks is null in Buttons and would match a
        // null object.
        for (int i = 0; i < 3; i++)
            if (object != nullptr && object == Buttons[i] && Config.ButtonCount > 0)
            {
                Answer = Config.Message[i];
                AnswerParameter = MessageParameter;
                Answered = true;
                FEngPlaySoundEvent(FE_SOUND_SELECT, FE_SOUND_GENERIC);
            }
        break;
    case FE_MESSAGE_PAD_BACK:
        if (Config.BackAllowed)
        {
            Answer = Config.BackMessage;
            AnswerParameter = MessageParameter;
            Answered = true;
            FEngPlaySoundEvent(FE_SOUND_BACK, FE_SOUND_GENERIC);
        }
        break;
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
        // Up and down sound only with three buttons, left and right only with two.
        if (Config.ButtonCount == 3)
            FEngPlaySoundEvent(message == FE_MESSAGE_PAD_UP ? FE_SOUND_UP : FE_SOUND_DOWN, FE_SOUND_GENERIC);
        break;
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT:
        if (Config.ButtonCount == 2)
            FEngPlaySoundEvent(message == FE_MESSAGE_PAD_LEFT ? FE_SOUND_LEFT : FE_SOUND_RIGHT, FE_SOUND_GENERIC);
        break;
    case FE_MESSAGE_TICK:
        // The handle guards the pop: once another dialog is current, DismissDialog leaves that one
        // alone.
        if (Answered)
            DismissDialog(Config.Handle);
        // A two-player question closes as if backed out of when either player's controller goes.
        else if (Config.PadsRequired && (!IsPlayerPadConnected(0) || !IsPlayerPadConnected(1)))
        {
            // Only recorded here; the dialog closes on the next tick through the Answered branch.
            Answer = Config.BackMessage;
            AnswerParameter = 0;
            Answered = true;
        }
        break;
    case FE_MESSAGE_DISMISS_DIALOG:
        DismissDialog(Config.Handle);
        break;
    default:
        break;
    }
}

MenuScreen *CreateFEDialogScreen(const FEScreenCreateData *data)
{
    return new feDialogScreen(data);
}
