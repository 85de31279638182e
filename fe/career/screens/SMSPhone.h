#pragma once
// The phone of the career's text messages while driving: it opens on the single unread message
// in the message viewer ("UI_EngageMessageDialog.fng") or on the mailbox ("UI_SMS_Mailbox.fng"),
// whose five categories sort the messages; closing it archives the read ones.
#include <cstdint>

#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEScrollingText.h"

struct FEObject;
struct SMSMailboxEntry;

enum
{
    PHONE_CLOSED = 0,
    PHONE_SINGLE_MESSAGE = 1,
    PHONE_MAILBOX = 2,
    SMS_MAILBOX_CATEGORIES = 5,
    SMS_MAILBOX_VISIBLE_ROWS = 10,
    SMS_BODY_CHARACTERS = 1535, // the body's 16-bit characters and terminator fill 3072 bytes
};

enum : uint32_t
{
    SMS_MSG_DELETE = 0xC519BFC0,
    SMS_MSG_DELETE_CONFIRMED = 0x01F23C75,
    SMS_MSG_DELETE_DECLINED = 0x34DC1BCF,
};

extern const char *const kSMSMailboxPackage;
extern const char *const kSMSMessagePackage;

// The phone's state between its screens.
struct PhoneState
{
    int32_t Mode;
    const char *FirstPackage;
    int32_t RememberedCategory; // 1..5
    SMSMailboxEntry *RememberedMessage;
};
extern PhoneState ThePhone;

// The in-game screen of the inbox opens and leaves; ClosePhone ends the phone from its screens.
void OpenPhone();
void ClosePhone();
void ExitPhone();
// The mailbox category of an entry: its record's when archived, else 1 (new).
int SMSMailboxCategory(const SMSMailboxEntry &entry);

class SMSMailboxViewer : public MenuScreen
{
  public:
    int32_t CreationFrame;
    SMSMailboxEntry *Rows[256];
    int32_t RowCount = 0;
    int32_t Current = 0;
    int32_t Top = 0;
    int32_t Category; // 1..5
    int32_t State = 0; // 0 idle, 1 close, 2 open the selected message, 3 close (empty), 4 done
    uint8_t InputEnabled = 1;
    FEObject *UpArrow;
    FEObject *DownArrow;

    explicit SMSMailboxViewer(const FEScreenCreateData *data);
    ~SMSMailboxViewer() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void BuildList();
    SMSMailboxEntry *CurrentEntry() const { return RowCount > 0 ? Rows[Current] : nullptr; }

  private:
    bool InCreationFrame() const;
    void ShowRows();
    void ShowCategory();
    void UpdateIconsAndArrows();
    void OpenSelected();
};

class SMSMessageViewer : public MenuScreen
{
  public:
    FEScrollingText Text;
    SMSMailboxEntry *Entry;
    int32_t State = 0; // 0 idle, 1 back to the mailbox, 2 close the phone, 3 done

    explicit SMSMessageViewer(const FEScreenCreateData *data);
    ~SMSMessageViewer() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
};

// Registers the phone's screens (start-up).
void RegisterPhoneScreens();
