/*
 * Links the memory-card device to the player. The device reports through kMemcardCallbacks; a
 * callback first passes its arguments through the joylog, then updates gMemcardManager, calls the
 * main screen or queues a result message with Send. A card check leads to Decide, which picks the
 * next state and asks its question. The player's answer arrives in NotificationMessage and usually
 * ends in MemcardCompleteRequest, which tells the starting package and leaves or clears the shared
 * gMemcardRequest. A save picked in the list takes a side path through ChooseProfile and CarryOut.
 */
#include "fe/shell/MemoryCardScreens.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "fe/shell/BootFlow.h"
#include "fe/shell/MemcardSaveBuffer.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/NameEntry.h"
#include "feng/widgets/TextEntry.h"
#include "platform/Files.h"
#include "race/replay/Joylog.h"

#include <cstdio>
#include <cstring>

// Shared by the callbacks, the message screen and the save list. It may be null, so they test it
// before use.
MemcardManager *gMemcardManager;

enum : uint32_t
{
    MEMCARD_BUTTON_FIRST = 0xB8A7C6CCu,   // six button objects, consecutive hashes
    MEMCARD_BACKING_FIRST = 0xB1000CC6u,  // their backings
    MEMCARD_TEXT_QUESTION_5 = 0xD36620FEu,
    MEMCARD_TEXT_QUESTION_1_NEW = 0x7D90C187u,
    MEMCARD_TEXT_QUESTION_1 = 0x02B641C0u,
    MEMCARD_TEXT_QUESTION_4 = 0x2A9BA6F9u,
    MEMCARD_TEXT_QUESTION_4_NEW = 0x69B6213Du,
    MEMCARD_LABEL_YES = 0x0000F770u,
    MEMCARD_LABEL_NO = 0x0000061Cu,
    MEMCARD_LABEL_OK = 0x00000639u,
    MEMCARD_DIALOG_OK = 0x0A6BA3D8u,       // the older-save dialog's button
    MEMCARD_TEXT_REPLACE_PROFILE = 0x81B1D73Du,
};

// Indexed by the state a status record carries, 0 to 5; OnStatus checks the range before it looks
// here.
static const uint32_t kStatusMessages[6] = {MEMCARD_MSG_FAILED, 0x3AA9323Au, 0x3A2BE557u,
                                            MEMCARD_MSG_SUCCESS, 0x31225D2Bu, 0xA2000A44u};

// Frees the transfer buffer made by OnGetBuffer when no finished save has freed it yet.
MemcardManager::~MemcardManager()
{
    if (Buffer != nullptr)
        bFree(Buffer);
}

// The language label is found by the hash of its name; the screen has a fallback text for a
// language without it.
uint32_t MemcardOlderSaveLabel()
{
    return FEHashUpper("MC_OLDER_SAVE");
}

// ---- The device's callbacks --------------------------------------------------------------------

// Every callback writes its call number and its arguments on the memory-card channel when the run
// is recorded, and takes them from the log when it is played back.
static uint32_t Logged(uint32_t value, int bits)
{
    // Callers have to go on with the returned value, not with their argument: during playback it
    // is the recorded one. The bit count must hold the whole value.
    return JoylogValue(value, bits, JOYLOG_CHANNEL_MEMORY_CARD);
}

// The numbers 1 to 17 are the callbacks' places in kMemcardCallbacks, counted from one.
static void LogCall(int call)
{
    Logged((uint32_t)call, 8);
}

static void LoggedText(char *out, int capacity, const char *text)
{
    // A null text becomes an empty one. OnSaveEntry passes the same array as source and target,
    // and then the copy is skipped, since snprintf must not read and write overlapping memory.
    if (text == nullptr)
        out[0] = 0;
    else if (out != text)
        snprintf(out, (size_t)capacity, "%s", text);
    // Needed for the text handled in place, which may fill its array without a terminator.
    out[capacity - 1] = 0;
    JoylogString(out, capacity, JOYLOG_CHANNEL_MEMORY_CARD);
}

// A message to the memory-card flow: it becomes the request's result and reaches the memory-card
// screen with the next dispatch.
static void Send(uint32_t message)
{
    // The result is stored before the message is queued, so whoever handles the message already
    // finds it in the request. PendingCall is left alone here.
    gMemcardRequest.ResultMessage = message;
    if (gMemcardManager != nullptr)
        gMemcardManager->LastMessage = message;
    const char *package = gMemcardRequest.MemcardPackage != nullptr ? gMemcardRequest.MemcardPackage : MEMCARD_MAIN_PACKAGE;
    FEngQueuePackageMessage(message, package, 0);
}

// The profile's name (empty while it has none).
static void ProfileName(char *out, int size)
{
    out[0] = 0;
    if (TheFEDatabase.Profiles[0].IsNamed())
        TheFEDatabase.Profiles[0].CopyName(out, size);
}

// Clearing the pointer makes the next OnGetBuffer allocate again and keeps the destructor from
// freeing the same memory twice.
static void FreeBuffer(MemcardManager *m)
{
    if (m->Buffer != nullptr)
        bFree(m->Buffer);
    m->Buffer = nullptr;
}

static void OnShowMessage(const char *message, const char *b1, const char *b2, const char *b3)
{
    // The whole call is logged before anyone asks whether a screen exists. Otherwise a playback
    // without a screen would leave values unread and later callbacks would take the wrong ones.
    LogCall(1);
    char text[256], buttons[3][64];
    LoggedText(text, (int)sizeof(text), message);
    const char *given[3] = {b1, b2, b3};
    int count = (int)Logged((uint32_t)((b1 != nullptr) + (b2 != nullptr) + (b3 != nullptr)), 8);
    // In playback the count comes from the log, so it is held to the three places of the arrays.
    if (count > 3)
        count = 3;
    const char *texts[3];
    for (int i = 0; i < count; i++)
    {
        LoggedText(buttons[i], (int)sizeof(buttons[i]), given[i]);
        texts[i] = buttons[i];
    }
    if (gMemcardManager != nullptr && gMemcardManager->MainScreen != nullptr)
        gMemcardManager->MainScreen->ShowMessage(text, count, texts);
}

static void OnClearMessage()
{
    LogCall(2);
    MemcardManager *m = gMemcardManager;
    if (m == nullptr || m->MainScreen == nullptr)
        return;
    // While a list, format or delete call is pending, the text on the screen stays up; for other
    // calls it is emptied and the buttons go.
    if (m->PendingCall == MEMCARD_CALL_LIST || m->PendingCall == MEMCARD_CALL_FORMAT ||
        m->PendingCall == MEMCARD_CALL_DELETE)
        return;
    m->MainScreen->ShowMessage("", 0, nullptr);
}

// The saves of the save folder: every entry but "." and "..".
static int CountSaves()
{
    char folder[PLATFORM_MAX_PATH], pattern[PLATFORM_MAX_PATH + 4];
    // Without a save folder there is nothing to count, and the answer is 0.
    if (!GetProfileSaveFolder(folder, (int)sizeof(folder)))
        return 0;
    snprintf(pattern, sizeof(pattern), "%s/*", folder);
    PlatformFindRecord record = {};
    int saves = 0;
    for (bool found = PlatformFindFirstExact(pattern, &record); found; found = PlatformFindNext(&record))
        if (strcmp(record.Name, ".") != 0 && strcmp(record.Name, "..") != 0)
            saves++;
    PlatformFindClose(&record);
    return saves;
}

static void OnCardChecked(uint16_t status, uint8_t present)
{
    LogCall(3);
    status = (uint16_t)Logged(status, 16);
    present = (uint8_t)(Logged(present, 1) & 1);
    MemcardManager *m = gMemcardManager;
    if (m == nullptr)
        return;
    // The old status has to be kept before the new one overwrites it.
    m->StatusCopy = m->Status;
    m->Status = status;
    m->CardPresent = present;
    m->SaveCount = CountSaves();
    // An open screen continues from the state it had reached, with the new card facts. Without a
    // screen nobody can be asked, so the check simply ends as a success.
    if (m->MainScreen != nullptr)
        m->MainScreen->Decide(m->MainScreen->State);
    else
        Send(MEMCARD_MSG_SUCCESS);
}

// This handler and those for calls 6, 9 and 12 use their value for nothing but the log. They still
// have to log it, so that recording and playback stay in step.
static void OnValue4(uint32_t value)
{
    LogCall(4);
    Logged(value, 32);
}
static void OnValue6(uint32_t value)
{
    LogCall(6);
    Logged(value, 32);
}
static void OnValue9(uint32_t value)
{
    LogCall(9);
    Logged(value, 32);
}
static void OnValue12(uint32_t value)
{
    LogCall(12);
    Logged(value, 32);
}

static void OnSaveDone(const char *saveName)
{
    LogCall(5);
    char name[MEMCARD_ENTRY_NAME];
    LoggedText(name, (int)sizeof(name), saveName);
    if (gMemcardManager == nullptr)
        return;
    // The device has finished with the bytes, so the buffer goes. The save's name was needed only
    // for the log.
    FreeBuffer(gMemcardManager);
    Send(MEMCARD_MSG_SUCCESS);
}

// The loaded buffer: the profile takes a save of this version and size; an older save is
// answered with its own message (its bytes are never read past the header).
static void OnLoadDone(const uint8_t *buffer, int size)
{
    LogCall(7);
    // A null buffer or a size of zero or less becomes length 0. That never matches the expected
    // size, so the load is turned down without reading the buffer.
    int length = (int)Logged((uint32_t)(buffer != nullptr && size > 0 ? size : 0), 32);
    MemcardManager *m = gMemcardManager;
    uint8_t *copy = nullptr;
    if (JoylogIsPlaying() && length > 0)
    {
        // The recorded bytes stand in for the device's.
        copy = (uint8_t *)bMalloc(length, 0);
        if (copy == nullptr)
            length = 0;
        else
            JoylogReadBytes(copy, length, JOYLOG_CHANNEL_MEMORY_CARD);
        buffer = copy;
    }
    else if (length > 0)
        JoylogRecordBytes(buffer, length, JOYLOG_CHANNEL_MEMORY_CARD);
    if (m != nullptr)
    {
        // Only an accepted buffer is a success; a block the profile refuses gets the older-save
        // message too. The header is kept only after the profile has taken the block.
        const MemcardLoadResult result = MemcardLoadSaveBuffer(&TheFEDatabase, buffer, length);
        if (result == MEMCARD_LOAD_OK && length >= (int)sizeof(m->Header))
            memcpy(m->Header, buffer, sizeof(m->Header));
        Send(result == MEMCARD_LOAD_OK ? MEMCARD_MSG_SUCCESS : MEMCARD_MSG_OLDER_SAVE);
    }
    // Only the playback copy belongs to this function; a buffer handed in by the device is not
    // freed here.
    if (copy != nullptr)
        bFree(copy);
}

static void OnProfileNamed(const char *profileName)
{
    LogCall(8);
    char name[MEMCARD_ENTRY_NAME];
    LoggedText(name, (int)sizeof(name), profileName);
    if (gMemcardManager == nullptr)
        return;
    char current[MEMCARD_ENTRY_NAME];
    ProfileName(current, (int)sizeof(current));
    // A profile that already has this name keeps its data. Another name resets the profile under
    // the new one, and an unnamed profile, whose name reads as empty, is reset by the first real
    // name.
    if (strcmp(name, current) != 0)
        TheFEDatabase.Profiles[0].Reset(0, name);
    Send(MEMCARD_MSG_SUCCESS);
}

// A save entry of the card: a new name is added to the list; a known one takes the entry's texts.
static void OnSaveEntry(const MemcardSaveEntry *entry)
{
    LogCall(10);
    // The device's entry is const, so a local copy takes the logged or played-back values.
    MemcardSaveEntry e = {};
    if (entry != nullptr)
        e = *entry;
    LoggedText(e.Name, (int)sizeof(e.Name), e.Name);
    LoggedText(e.Text, (int)sizeof(e.Text), e.Text);
    e.Words[0] = Logged(e.Words[0], 32);
    e.Words[1] = Logged(e.Words[1], 32);
    MemcardManager *m = gMemcardManager;
    if (m == nullptr)
        return;
    // Names are compared exactly, with upper and lower case distinct. A known name is overwritten
    // in place, so a repeated report neither adds a second row nor changes the order.
    for (int i = 0; i < m->EntryCount; i++)
        if (strcmp(m->Entries[i].Name, e.Name) == 0)
        {
            m->Entries[i] = e;
            return;
        }
    // When the array is full, a new name is dropped without a message.
    if (m->EntryCount < MEMCARD_MAX_ENTRIES)
        m->Entries[m->EntryCount++] = e;
}

static void OnValue11(uint16_t value)
{
    LogCall(11);
    Logged(value, 16);
    // The value itself is only logged; its arrival is what the message reports.
    if (gMemcardManager != nullptr)
        Send(MEMCARD_MSG_VALUE);
}

// A device error, answered by what the manager waited for: a failed format is a device error, a
// failed check the value message, anything else a failure.
static void OnError(uint8_t kind, uint16_t result)
{
    LogCall(13);
    Logged(kind, 4);
    Logged(result, 16);
    MemcardManager *m = gMemcardManager;
    if (m == nullptr)
        return;
    const uint32_t message = m->PendingCall == MEMCARD_CALL_FORMAT  ? MEMCARD_MSG_DEVICE_ERROR
                             : m->PendingCall == MEMCARD_CALL_CHECK ? MEMCARD_MSG_VALUE
                                                                    : MEMCARD_MSG_FAILED;
    // The message is chosen from PendingCall first, then the call is cleared, so a later error is
    // not answered as this format or check.
    m->PendingCall = MEMCARD_CALL_NONE;
    Send(message);
}

static void OnStatus(const MemcardStatusRecord *status)
{
    LogCall(14);
    // A missing record counts as state 0, which is the failed message. State 3 gives success,
    // while -1 or 6 lies outside the table and gives failed.
    const int32_t state = (int32_t)Logged(status != nullptr ? (uint32_t)status->State : 0u, 32);
    Logged(status != nullptr ? (uint32_t)status->Value : 0u, 32);
    if (gMemcardManager == nullptr)
        return;
    Send(state >= 0 && state < 6 ? kStatusMessages[state] : MEMCARD_MSG_FAILED);
}

static void OnCardChanged()
{
    LogCall(15);
    // Only the flag is set here; it takes effect when MemcardDecideState next runs.
    if (gMemcardManager != nullptr)
        gMemcardManager->CardChanged = 1;
}

static void OnFormatDone(uint8_t kind, uint16_t result, uint32_t autosave)
{
    LogCall(16);
    Logged(kind, 4);
    result = (uint16_t)Logged(result, 16);
    autosave = Logged(autosave, 32);
    MemcardManager *m = gMemcardManager;
    if (m == nullptr)
        return;
    // Result 0 means the format succeeded. Only then is the autosave setting taken over, reduced
    // to 0 or 1; a failure leaves the old setting.
    if (result == 0)
    {
        m->Autosave = autosave != 0 ? 1 : 0;
        Send(MEMCARD_MSG_FORMATTED);
    }
    else
        Send(MEMCARD_MSG_FAILED);
}

// The buffer for the device to fill or read: only of the save's type and size.
static uint8_t *OnGetBuffer(int type, int size)
{
    LogCall(17);
    type = (int)Logged((uint32_t)type, 8);
    size = (int)Logged((uint32_t)size, 32);
    MemcardManager *m = gMemcardManager;
    // Null refuses the transfer. The exact size matters because the bytes are later read as one
    // whole save buffer.
    if (m == nullptr || type != MEMCARD_BUFFER_TYPE || size != m->ExpectedSize || size <= 0)
        return nullptr;
    // A buffer left from an earlier transfer is handed out again instead of allocating a second
    // one. Null also comes back when the pool has no memory.
    if (m->Buffer == nullptr)
        m->Buffer = (uint8_t *)bMalloc(size, 0);
    return m->Buffer;
}

// The entries are matched to the structure's fields by position, so the order must not change. The
// LogCall numbers follow the same order.
const MemcardCallbacks kMemcardCallbacks = {
    OnShowMessage, OnClearMessage, OnCardChecked, OnValue4,    OnSaveDone,    OnValue6,
    OnLoadDone,    OnProfileNamed, OnValue9,      OnSaveEntry, OnValue11,     OnValue12,
    OnError,       OnStatus,       OnCardChanged, OnFormatDone, OnGetBuffer,
};

// ---- The decision after a card check -----------------------------------------------------------

int MemcardDecideState(int state, const MemcardManager &m, bool profileNamed, uint32_t *operation)
{
    // The rules run from top to bottom and each may change the state the next one tests, so one
    // call can pass several states. State 0 with a named profile becomes 2, then 4; with no card
    // and autosave off it becomes 5 and stays there. With no card and autosave on it becomes 6 and
    // stays, as the two flags differ.
    uint32_t op = *operation;
    if (state == 0)
        state = 2;
    if (state == 2 && profileNamed)
        state = 4;
    if (state == 4)
    {
        if (op & MEMCARD_OP_NO_OVERWRITE_QUESTION)
            state = 5;
        else if (m.CardPresent)
        {
            // A changed card without autosave goes to state 6. The progress bit is kept in the
            // operation, so a later call does not move on to 7 merely because the change flag has
            // been cleared.
            if (m.CardChanged && !m.Autosave)
            {
                state = 6;
                op |= MEMCARD_OP_PROGRESS_1;
            }
        }
        else
            state = m.Autosave ? 6 : 5;
    }
    // With autosave on, the question of state 5 is passed over unless the operation asks to keep
    // it. If the card is also present and unchanged and no progress bit is set, the next rule goes
    // straight on: 5, 6, 7.
    if (state == 5 && !(op & MEMCARD_OP_KEEP_A) && m.Autosave)
        state = 6;
    if (state == 6 && ((op & MEMCARD_OP_NO_OVERWRITE_QUESTION) ||
                       (!(op & MEMCARD_OP_PROGRESS_1) && !m.CardChanged && m.Autosave == m.CardPresent)))
        state = 7;
    *operation = op;
    return state;
}

int MemcardButtonAnswer(uint32_t buttonHash)
{
    // Gives the answer by button slot, in step with LayoutButtons. In the two-button layout slot 0
    // (YES) gives 2 and slot 1 (NO) gives 1; the single button in slot 5 gives 3. Any other object
    // gives 0, which the screen ignores.
    if (buttonHash == MEMCARD_BUTTON_FIRST || buttonHash == MEMCARD_BUTTON_FIRST + 4)
        return 2;
    if (buttonHash >= MEMCARD_BUTTON_FIRST + 1 && buttonHash <= MEMCARD_BUTTON_FIRST + 3)
        return 1;
    if (buttonHash == MEMCARD_BUTTON_FIRST + 5)
        return 3;
    return 0;
}

// ---- The message screen ------------------------------------------------------------------------

MemoryCardMainMenu::MemoryCardMainMenu(const FEScreenCreateData *data) : MenuScreen(data)
{
    // Any of these objects may be missing from the package, so the code that shows or hides them
    // tests for null.
    MessageText = FEngFindObjectByName(PackageName, "message_text");
    Texts[0] = FEngFindObjectByName(PackageName, "message_text_2");
    Texts[1] = FEngFindObjectByName(PackageName, "message_text_3");
    for (int i = 0; i < MEMCARD_BUTTONS; i++)
    {
        Buttons[i] = FEngFindObject(PackageName, MEMCARD_BUTTON_FIRST + (uint32_t)i);
        Backings[i] = FEngFindObject(PackageName, MEMCARD_BACKING_FIRST + (uint32_t)i);
    }
    HideButtons();
    // From here on the device's callbacks and the save list reach this screen through the manager.
    if (gMemcardManager != nullptr)
        gMemcardManager->MainScreen = this;
    if ((gMemcardRequest.Operation & MEMCARD_OP_NOTIFY_START) && gMemcardRequest.FromPackage != nullptr)
        FEngQueuePackageMessage(MEMCARD_MSG_FLOW_STARTED, gMemcardRequest.FromPackage, 0);
}

MemoryCardMainMenu::~MemoryCardMainMenu()
{
    // The pointer is cleared only while it still names this screen; if another one has registered
    // since, clearing it would cut that one off from the callbacks.
    if (gMemcardManager != nullptr && gMemcardManager->MainScreen == this)
        gMemcardManager->MainScreen = nullptr;
}

void MemoryCardMainMenu::HideButtons()
{
    for (int i = 0; i < MEMCARD_BUTTONS; i++)
    {
        if (Buttons[i] != nullptr)
            FEngHideObject(Buttons[i]);
        if (Backings[i] != nullptr)
            FEngHideObject(Backings[i]);
    }
    // Layout 0 stands for no buttons shown.
    Layout = 0;
}

// The button objects each layout shows: one button the last slot, two the first pair, three the
// middle three.
static int LayoutButtons(int buttons, int *slots)
{
    // The count must be 1 to 3, which ShowMessage checks first. The return value is the layout's
    // number, not the count: one button gives 3, two give 1 and three give 2.
    static const int kOne[1] = {5}, kTwo[2] = {0, 1}, kThree[3] = {1, 2, 3};
    const int *from = buttons == 1 ? kOne : buttons == 2 ? kTwo : kThree;
    for (int i = 0; i < buttons; i++)
        slots[i] = from[i];
    return buttons == 1 ? 3 : buttons == 2 ? 1 : 2;
}

void MemoryCardMainMenu::ShowMessage(const char *message, int buttons, const char *const *texts)
{
    // The old buttons go first; otherwise a change from three buttons to one would leave slots 1
    // to 3 visible beside slot 5.
    HideButtons();
    if (MessageText != nullptr)
        FEngPrintf(PackageName, MessageText->NameHash, "%s", message != nullptr ? message : "");
    // A count outside 1 to 3, or no texts, leaves the message alone on the screen. OnClearMessage
    // relies on this by passing 0 and null.
    if (buttons < 1 || buttons > 3 || texts == nullptr)
        return;
    int slots[3];
    Layout = LayoutButtons(buttons, slots);
    for (int i = 0; i < buttons; i++)
    {
        FEObject *button = Buttons[slots[i]];
        if (button == nullptr)
            continue;
        FEngShowObject(button);
        if (Backings[slots[i]] != nullptr)
            FEngShowObject(Backings[slots[i]]);
        FEngPrintf(PackageName, button->NameHash, "%s", texts[i] != nullptr ? texts[i] : "");
    }
}

void MemoryCardMainMenu::ShowLabel(uint32_t label, int buttons, const uint32_t *buttonLabels)
{
    const char *text = FindLanguageString(label);
    // Labels the language lacks stay empty strings, so the button still appears, without text.
    const char *texts[3] = {"", "", ""};
    for (int i = 0; i < buttons && i < 3; i++)
    {
        const char *t = FindLanguageString(buttonLabels[i]);
        texts[i] = t != nullptr ? t : "";
    }
    ShowMessage(text != nullptr ? text : "", buttons, texts);
}

static void AskQuestion(MemoryCardMainMenu *screen, int question, uint32_t text, int buttons)
{
    // Only the question's bits are replaced; the kind, finish and progress bits in the same word
    // have to survive for later steps.
    gMemcardRequest.Operation = (gMemcardRequest.Operation & ~(uint32_t)MEMCARD_OP_QUESTION_MASK) |
                                ((uint32_t)question << MEMCARD_OP_QUESTION_SHIFT);
    static const uint32_t kYesNo[2] = {MEMCARD_LABEL_YES, MEMCARD_LABEL_NO};
    static const uint32_t kOk[1] = {MEMCARD_LABEL_OK};
    // Two buttons mean YES and NO, any other count the OK table. That table has a single label, so
    // no more than two buttons may be asked for.
    screen->ShowLabel(text, buttons, buttons == 2 ? kYesNo : kOk);
}

void MemoryCardMainMenu::Decide(int state)
{
    // Without a manager the decision runs on an untouched default one, so the rules need no null
    // case.
    static const MemcardManager kNoCard;
    const MemcardManager &m = gMemcardManager != nullptr ? *gMemcardManager : kNoCard;
    char name[MEMCARD_ENTRY_NAME];
    ProfileName(name, (int)sizeof(name));
    const bool named = name[0] != 0;
    // The call also updates the shared request's operation, which is why its bits are read only
    // afterwards.
    State = MemcardDecideState(state, m, named, &gMemcardRequest.Operation);
    const bool newTexts = (gMemcardRequest.Operation & MEMCARD_OP_NEW_PROFILE_TEXTS) != 0;
    switch (State)
    {
    case 1:
        AskQuestion(this, 5, MEMCARD_TEXT_QUESTION_5, 2);
        break;
    case 2:
        gMemcardRequest.Operation |= MEMCARD_OP_PROGRESS_2;
        AskQuestion(this, 1, newTexts ? MEMCARD_TEXT_QUESTION_1_NEW : MEMCARD_TEXT_QUESTION_1, 2);
        break;
    case 3:
        HideButtons();
        Finish(MEMCARD_MSG_SUCCESS);
        break;
    case 5:
    {
        // AskQuestion sets up the buttons and prints the label as it stands. The text with the
        // profile's name filled in has to be printed after it, because both write to the same
        // message object.
        AskQuestion(this, 4, newTexts ? MEMCARD_TEXT_QUESTION_4_NEW : MEMCARD_TEXT_QUESTION_4, 2);
        char text[FE_DIALOG_TEXT_SIZE];
        FEDialogLangText(text, newTexts ? MEMCARD_TEXT_QUESTION_4_NEW : MEMCARD_TEXT_QUESTION_4, (const char *)name);
        if (MessageText != nullptr)
            FEngPrintf(PackageName, MessageText->NameHash, "%s", text);
        break;
    }
    case 6:
    case 7:
        // States 6 and 7 ask nothing; they only record the profile's name as the name of the save.
        // State 4 does nothing here.
        if (gMemcardManager != nullptr)
            snprintf(gMemcardManager->SaveName, sizeof(gMemcardManager->SaveName), "%s", name);
        break;
    default:
        break;
    }
}

void MemoryCardMainMenu::Finish(uint32_t result)
{
    MemcardCompleteRequest(this, result);
}

void MemcardCompleteRequest(MenuScreen *screen, uint32_t result)
{
    // The steps below work from a copy, so changes that the notified package makes to the shared
    // request do not alter how this one ends.
    MemcardRequest request = gMemcardRequest;
    request.ResultMessage = result;
    // The package that started the operation hears how it ended before anything follows.
    request.NotifyTarget(result);
    // The name is taken before the package is popped or switched, and the screen pointer is not
    // used after that.
    const char *package = screen != nullptr ? screen->PackageName : MEMCARD_MAIN_PACKAGE;
    switch (request.Operation & MEMCARD_FINISH_MASK)
    {
    case MEMCARD_FINISH_STAY:
        // The target hears of the end before this package is popped.
        if (request.TargetPackage != nullptr)
            FEngSendMessageToPackage(MEMCARD_MSG_TARGET_DONE, request.TargetPackage);
        FEngPopPackage(package);
        break;
    case MEMCARD_FINISH_SWITCH:
        if (request.TargetPackage != nullptr)
            FEngSwitchPackage(package, request.TargetPackage, nullptr);
        break;
    default:
        break;
    }
    // The callback runs while the shared request is still in place; it is cleared or given its
    // result only afterwards.
    if (request.Callback != nullptr)
        request.Callback(request.CallbackArgument);
    if (!(request.Operation & MEMCARD_OP_KEEP_REQUEST))
        gMemcardRequest = {0, nullptr, nullptr, nullptr, nullptr, nullptr, MEMCARD_RESULT_IDLE, 0, 0};
    else
        gMemcardRequest.ResultMessage = result;
}

// Closes the save list over this screen: its package pops and the screen undims.
static void CloseList(const char *package)
{
    FEngPopPackage(MEMCARD_LIST_PACKAGE);
    FEngSetScript(package, 0x47FF4E7Cu, "UNDIM", true);
}

void MemoryCardMainMenu::CarryOut(int operation)
{
    // The name and the operation must be in the manager before the start, since the call below
    // passes only the kind and not which save was chosen.
    if (gMemcardManager != nullptr)
    {
        gMemcardManager->Operation = operation;
        snprintf(gMemcardManager->OperationName, sizeof(gMemcardManager->OperationName), "%s", ChosenName);
    }
    // The chosen operation runs inside the flow that opened the list: that flow's request is
    // put back once the operation has answered this screen.
    const MemcardRequest flow = gMemcardRequest;
    const uint32_t kind = operation == MEMCARD_MANAGER_DELETE_PROFILE ? MEMCARD_KIND_DELETE : MEMCARD_KIND_LOAD;
    StartMemcardOperation(PackageName, nullptr, kind, nullptr, nullptr, MEMCARD_MSG_SUCCESS, MEMCARD_MSG_FAILED);
    gMemcardRequest = flow;
}

void MemoryCardMainMenu::ChooseProfile(const char *name)
{
    // The name is copied before anything else because it lies in an entry of the list that
    // CloseList takes down below.
    snprintf(ChosenName, sizeof(ChosenName), "%s", name != nullptr ? name : "");
    ReplaceAsked = 0;
    int operation = MEMCARD_MANAGER_LOAD_PROFILE;
    if ((gMemcardRequest.Operation & MEMCARD_KIND_MASK) == MEMCARD_KIND_DELETE)
        operation = MEMCARD_MANAGER_DELETE_PROFILE;
    else if (TheFEDatabase.Profiles[0].Loaded)
    {
        // Loading over a profile that holds data is asked about first.
        static const uint32_t kYesNo[2] = {MEMCARD_LABEL_YES, MEMCARD_LABEL_NO};
        ShowLabel(MEMCARD_TEXT_REPLACE_PROFILE, 2, kYesNo);
        ReplaceAsked = 1;
        // Nothing is carried out yet: the list closes over the question, and the YES in
        // NotificationMessage starts the load with the copied name.
        operation = MEMCARD_MANAGER_NONE;
    }
    CloseList(PackageName);
    if (operation != MEMCARD_MANAGER_NONE)
        CarryOut(operation);
}

void MemoryCardMainMenu::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_PAD_ACCEPT:
    {
        // A press that carries no object counts for the button that has the focus.
        const FEObject *pressed = object != nullptr ? object : FEngGetCurrentButton(PackageName);
        Answer = pressed != nullptr ? MemcardButtonAnswer(pressed->NameHash) : 0;
        if (Answer != 0 && ReplaceAsked)
        {
            // The question about replacing the profile in memory: YES loads the chosen save.
            ReplaceAsked = 0;
            // ReplaceAsked is cleared before the load starts, so the next press is read as an
            // answer to the flow's own question. NO ends the whole request as failed.
            HideButtons();
            if (Answer == 2)
                CarryOut(MEMCARD_MANAGER_LOAD_PROFILE);
            else
                Finish(MEMCARD_MSG_FAILED);
        }
        else if (Answer != 0)
            Finish(Answer == 2 ? MEMCARD_MSG_SUCCESS : MEMCARD_MSG_FAILED);
        break;
    }
    case MEMCARD_MSG_OLDER_SAVE:
    {
        // The save was written by an older game: say so in the player's language.
        const uint32_t labels[3] = {0, 0, MEMCARD_LABEL_OK}, messages[3] = {0, 0, MEMCARD_DIALOG_OK};
        const char *text = FindLanguageString(MemcardOlderSaveLabel());
        // When the language lacks the label, the fallback text is tried, and after that an empty
        // string, so the dialog still opens.
        if (text == nullptr)
            text = FindLanguageString(LANGUAGE_FALLBACK_LABEL);
        FEShowDialogText(PackageName, "GenericDialog_SMALL.fng", 1, true, labels, messages, MEMCARD_DIALOG_OK, 0,
                         text != nullptr ? text : "");
        break;
    }
    case MEMCARD_MSG_ASK_NAME:
        BeginNameEntry(this, Texts[1], TheFEDatabase.LanguageId);
        break;
    case FE_MESSAGE_TEXT_ENTRY_DONE:
        // The typed name is the profile's; the decision runs again with the profile named.
        TheFEDatabase.Profiles[0].SetName(gFETypedText.TypedText);
        NameEntryNotify(this, message, Texts[1], MessageText);
        Decide(State);
        break;
    case FE_MESSAGE_TEXT_ENTRY_CANCEL:
        NameEntryNotify(this, message, Texts[1], MessageText);
        // A cancelled entry changes neither the name nor the state, so the question that was open
        // still stands.
        break;
    case MEMCARD_MSG_CLOSE_LIST:
        CloseList(PackageName);
        // The two help dialogs are sent back as well, so that one opened over the list does not
        // stay behind.
        FEngSendMessageToPackage(FE_PAD_BACK, "HelpDialog_SMALL.fng");
        FEngSendMessageToPackage(FE_PAD_BACK, "HelpDialog_MED.fng");
        break;
    default:
        break;
    }
}

void MemCardBootScreen::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // The shared handling runs first. Success and failure both move the boot on, so a failed card
    // operation does not hold it up.
    MemoryCardMainMenu::NotificationMessage(message, object, one, package);
    if (message == MEMCARD_MSG_SUCCESS || message == MEMCARD_MSG_FAILED)
        ChangeToNextBootFlowScreen(PackageName, 0);
}

MenuScreen *CreateMemoryCardMainMenu(const FEScreenCreateData *data)
{
    return new MemoryCardMainMenu(data);
}

MenuScreen *CreateMemCardBootScreen(const FEScreenCreateData *data)
{
    return new MemCardBootScreen(data);
}
