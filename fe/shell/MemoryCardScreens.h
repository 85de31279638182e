#pragma once
// The memory-card dialog flow for a machine with a memory-card device: the manager record the
// device layer creates, the table of 17 callbacks through which the device reports (each
// recorded or replayed on the joylog's memory-card channel), the message screen "MC_Main.fng"
// with its decision after a card check, its boot form "MC_Bootup.fng" and the save list
// "MC_List.fng". This platform has no such device: the manager stays null, the callbacks are
// never installed and the program pushes none of these screens.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

#define MEMCARD_MAIN_PACKAGE "MC_Main.fng"
#define MEMCARD_BOOT_PACKAGE "MC_Bootup.fng"
#define MEMCARD_LIST_PACKAGE "MC_List.fng"
#define MEMCARD_BACKGROUND_PACKAGE "MC_Background.fng"

enum : uint32_t
{
    MEMCARD_MSG_SUCCESS = 0x461A18EEu,
    MEMCARD_MSG_FAILED = 0x8867412Du,        // failure or cancel
    MEMCARD_MSG_OLDER_SAVE = 0xF35D144Eu,
    MEMCARD_MSG_VALUE = 0x5A051729u,
    MEMCARD_MSG_CLOSE_LIST = 0x15457DE1u,
    MEMCARD_MSG_ASK_NAME = 0xA4BB7AE1u,
    MEMCARD_MSG_DEVICE_ERROR = 0xDC12AF2Eu,
    MEMCARD_MSG_FORMATTED = 0x9854ED75u,
    MEMCARD_MSG_TARGET_DONE = 0x251BF83Eu,   // to the target package when finish 1 pops the flow
    MEMCARD_MSG_FLOW_STARTED = 0x5AFE12F4u,  // to the from-package (operation flag 0x8000)
};

// Operation code bits beyond the finish and the kind (feng/screens/MemcardOperation.h).
enum : uint32_t
{
    MEMCARD_OP_KEEP_A = 0x200,
    MEMCARD_OP_KEEP_B = 0x1000,
    MEMCARD_OP_KEEP_REQUEST = 0x2000,
    MEMCARD_OP_NO_OVERWRITE_QUESTION = 0x4000,
    MEMCARD_OP_NOTIFY_START = 0x8000,
    MEMCARD_OP_NEW_PROFILE_TEXTS = 0x10000,
    MEMCARD_OP_RESET_CAREER = 0x20000,
    MEMCARD_OP_PROGRESS_1 = 0x100000,
    MEMCARD_OP_PROGRESS_2 = 0x200000,
    MEMCARD_OP_PROGRESS_3 = 0x400000,
    MEMCARD_OP_QUESTION_SHIFT = 24,
    MEMCARD_OP_QUESTION_MASK = 0x0F000000,
};

// The device calls the manager may wait for.
enum
{
    MEMCARD_CALL_NONE = 0,
    MEMCARD_CALL_CHECK = 1,
    MEMCARD_CALL_LIST = 3,
    MEMCARD_CALL_SAVE = 4,
    MEMCARD_CALL_FORMAT = 6,
    MEMCARD_CALL_LOAD = 8,
    MEMCARD_CALL_DELETE = 9,
    MEMCARD_CALL_CREATE = 10,
};

enum
{
    MEMCARD_ENTRY_NAME = 32,
    MEMCARD_MAX_ENTRIES = 16,
    MEMCARD_BUTTONS = 6,
    MEMCARD_LIST_ROWS = 8,
    MEMCARD_BUFFER_TYPE = 8,   // the buffer type callback 17 hands out
};

// The operations a memory-card screen chose on a profile of the save list, kept in the manager
// for the device layer; the memory-card operation (StartMemcardOperation) carries them out.
enum
{
    MEMCARD_MANAGER_NONE = 0,
    MEMCARD_MANAGER_LOAD_PROFILE = 6,
    MEMCARD_MANAGER_DELETE_PROFILE = 7,
};

struct MemcardSaveEntry
{
    char Name[MEMCARD_ENTRY_NAME];
    char Text[MEMCARD_ENTRY_NAME];
    uint32_t Words[2];
};

class MemoryCardMainMenu;

struct MemcardManager
{
    uint8_t CardPresent = 0;
    uint8_t CardChanged = 0;
    uint8_t Autosave = 0;
    int32_t PendingCall = MEMCARD_CALL_NONE;
    uint16_t Status = 0;
    uint16_t StatusCopy = 0;
    uint8_t *Buffer = nullptr;        // owned; MemcardSaveBufferSize() bytes while a save or load runs
    int32_t ExpectedSize = 0;
    uint8_t Header[16] = {};          // the save header of the last save
    MemoryCardMainMenu *MainScreen = nullptr;
    MemcardSaveEntry Entries[MEMCARD_MAX_ENTRIES] = {};
    int32_t EntryCount = 0;
    int32_t SaveCount = 0;            // entries of the save folder when the card was checked
    char SaveName[MEMCARD_ENTRY_NAME] = {};
    uint32_t LastMessage = 0;         // the last message the callbacks sent
    int32_t Operation = MEMCARD_MANAGER_NONE; // asked by a screen, for the device layer
    char OperationName[MEMCARD_ENTRY_NAME] = {};

    ~MemcardManager();
};

// Null on this platform; a memory-card platform layer creates it with the callbacks installed.
extern MemcardManager *gMemcardManager;

// The device's callbacks, in call-number order (1 to 17).
struct MemcardStatusRecord
{
    int32_t State;   // 0 to 5: the message sent
    int32_t Value;
};
struct MemcardCallbacks
{
    void (*ShowMessage)(const char *message, const char *button1, const char *button2, const char *button3); // 1
    void (*ClearMessage)();                                                   // 2
    void (*CardChecked)(uint16_t status, uint8_t present);                    // 3
    void (*Value4)(uint32_t value);                                           // 4
    void (*SaveDone)(const char *saveName);                                   // 5
    void (*Value6)(uint32_t value);                                           // 6
    void (*LoadDone)(const uint8_t *buffer, int size);                        // 7
    void (*ProfileNamed)(const char *profileName);                            // 8
    void (*Value9)(uint32_t value);                                           // 9
    void (*SaveEntry)(const MemcardSaveEntry *entry);                         // 10
    void (*Value11)(uint16_t value);                                          // 11
    void (*Value12)(uint32_t value);                                          // 12
    void (*Error)(uint8_t kind, uint16_t result);                             // 13
    void (*Status)(const MemcardStatusRecord *status);                        // 14
    void (*CardChanged)();                                                    // 15
    void (*FormatDone)(uint8_t kind, uint16_t result, uint32_t autosave);     // 16
    uint8_t *(*GetBuffer)(int type, int size);                                // 17
};
extern const MemcardCallbacks kMemcardCallbacks;

// The message the older-save dialog shows (a label of this game's language table).
uint32_t MemcardOlderSaveLabel();

// The decision after a card check. State 0 is decided from the profile's name; the result is
// the state to act on (1 to 7) and the operation code may gain progress bits.
int MemcardDecideState(int state, const MemcardManager &manager, bool profileNamed, uint32_t *operation);
// The answer of a pressed button object: 2, 1 or 3 (0 for any other object).
int MemcardButtonAnswer(uint32_t buttonHash);

// The message screen "MC_Main.fng".
class MemoryCardMainMenu : public MenuScreen
{
  public:
    explicit MemoryCardMainMenu(const FEScreenCreateData *data);
    ~MemoryCardMainMenu() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // Shows a message with 0 to 3 button texts (layouts: 0 none, 3 one button, 1 two, 2 three).
    void ShowMessage(const char *message, int buttons, const char *const *texts);
    void ShowLabel(uint32_t label, int buttons, const uint32_t *buttonLabels);
    void HideButtons();
    // Runs the decision on the request and acts on the resulting state.
    void Decide(int state);
    // Ends the request with a completion code (MemcardCompleteRequest).
    void Finish(uint32_t result);
    // A profile chosen in the save list: a list opened for a delete deletes it, any other loads
    // it, unless the profile in memory holds data, which is asked about first (YES loads). The
    // operation runs through the memory-card operation, whose success or failure message comes
    // back to this screen; the flow's own request stays. The list closes either way.
    virtual void ChooseProfile(const char *name);
    // Carries out a chosen operation (MEMCARD_MANAGER_LOAD_PROFILE or _DELETE_PROFILE).
    void CarryOut(int operation);

    FEObject *MessageText = nullptr;
    FEObject *Texts[2] = {};
    FEObject *Buttons[MEMCARD_BUTTONS] = {};
    FEObject *Backings[MEMCARD_BUTTONS] = {};
    int32_t Layout = 0;
    int32_t State = 0;
    int32_t Answer = 0;
    char ChosenName[MEMCARD_ENTRY_NAME] = {};
    uint8_t ReplaceAsked = 0;   // the question before loading over a profile with data is open
};

// "MC_Bootup.fng": the message screen whose success or failure steps the boot sequence on.
class MemCardBootScreen : public MemoryCardMainMenu
{
  public:
    using MemoryCardMainMenu::MemoryCardMainMenu;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    // The boot check lists no saves.
    void ChooseProfile(const char *) override {}
};

// Ends the current request with a completion code (MEMCARD_MSG_SUCCESS or MEMCARD_MSG_FAILED):
// the target package is told (MemcardRequest::NotifyTarget), then the finish its operation code
// asks for runs from the screen's package, the callback is called, and the request is cleared
// unless it is kept.
void MemcardCompleteRequest(MenuScreen *screen, uint32_t result);

MenuScreen *CreateMemoryCardMainMenu(const FEScreenCreateData *data);
MenuScreen *CreateMemCardBootScreen(const FEScreenCreateData *data);
