#pragma once
// The game side of a front-end package: a screen object created when its package becomes active
// and deleted when the package goes. Every message meant for the game enters through
// HandleMessage, which filters text input and pad input, handles the messages common to all
// screens and then calls the screen's NotificationMessage; the same entry picks the message's
// front-end sound through the screen's sound scheme.
#include <cstdint>

#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/TextEntry.h"

struct FEObject;
struct FEPackage;

// Message hash of the per-frame tick that every active screen receives.
#define FE_MESSAGE_TICK 0xC98356BAu

enum : uint32_t
{
    FE_MESSAGE_DISMISS_DIALOG = 0xD15C04ECu,
    FE_MESSAGE_INIT_COMPLETE = 0x35F8620Bu,
    FE_MESSAGE_MESSENGER_CHANGED = 0x9757A0C0u,
    FE_MESSAGE_BACK_TO_MAIN_MENU = 0x2C0E485Au,
    FE_MESSAGE_MOUSE_NEWS = 0x9803F6E2u,
    FE_MESSAGE_JOIN_INVITATION = 0xF764CBE7u,
    FE_MESSAGE_PAD_START = 0xB5AF2461u,
    FE_MESSAGE_PAD_BUTTON0 = 0xC519BFBFu,
    FE_MESSAGE_PAD_BUTTON1 = 0xC519BFC0u,
    FE_MESSAGE_PAD_BUTTON4 = 0xC519BFC3u,   // help
    FE_MESSAGE_BUTTON_RELEASED = 0x936A6A7Fu,
};

// The typed entry's start counter (1 once its keys are taken); the entry's texts and its ready
// flag are the typed-text record's (feng/widgets/TextEntry.h).
extern int32_t gFETextInputCounter;
// Set by online screens while an online operation must not be interrupted: screens' packages
// then lose their control masks.
extern uint8_t gFEInputBlock;

class MenuScreen
{
public:
    explicit MenuScreen(const FEScreenCreateData *data);
    virtual ~MenuScreen();
    // A hook that answers its argument.
    virtual void *Hook(void *argument) { return argument; }
    // Every message that passed the screen's filters; the third argument is always 1.
    virtual void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) = 0;
    // The sound event of a message; the base makes no sound.
    virtual int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                              int suggested);

    void HandleMessage(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package);
    void PlaySoundForMessage(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package);
    void UpdateMessengerIcons();
    // Opens a typed entry (the screen owns it until it ends).
    void BeginTextInput(FEngTextInputObject *input);
    // Opens a typed entry on a String object of the screen's package: the typed-text record
    // starts with the text, mode and maximum, and takes keys from the second tick on.
    void BeginTextInput(uint32_t stringHash, int mode, const char *text, int maximum);
    // A character typed on the keyboard while an entry is open: Enter accepts (not as the
    // entry's first key), Escape cancels, Backspace removes the last character, an allowed
    // character is appended below the maximum. False when no entry takes keys.
    static bool HandleTypedCharacter(int character);
    void EndTextInput();
    // The typed-text buffer while the screen has a typed entry, else null.
    static char *GetTextInputBuffer(const MenuScreen *screen);
    // Pushes the help bar beside this screen's package with the control mask, unless it is up
    // already or has nothing to show; true when it is up afterwards.
    bool PushHelpBar(uint32_t controlMask = 255);
    // Pops the help bar when it is up.
    static void PopHelpBar();

    const char *PackageName;
    uint8_t Byte = 0;
    FEngTextInputObject *TextInput = nullptr;
    uint8_t TextInputState = 0;   // 0 none, 1 opened, 2 first tick seen, 3 active
    uint8_t InputOff = 0;         // set: input messages are not delivered
    uint8_t AcceptIsPress = 0;    // set: the pad's accept reaches the screen as BUTTON_PRESSED
    FEScreenCreateData Data;
    uint32_t HelpLabel;
    int32_t MessageSounds = 1;
    int32_t SoundScheme = 0;
    uint32_t Words[6] = {};
    // The parameter of the message being handled (NotificationMessage is given 1).
    uint32_t MessageParameter = 0;

private:
    bool FilterTextInput(uint32_t message, uint32_t parameter);
};

// Whether a package pushed now would show anything: it has a file, or a screen that needs none.
// Pushing one that has neither would leave an empty entry on the package stack.
bool FECanShowPackage(const char *package);

// The value for PAD_BACK (PAD_ACCEPT), else 0.
uint32_t FEPickBackMessage(uint32_t message, uint32_t value);
uint32_t FEPickAcceptMessage(uint32_t message, uint32_t value);
