#pragma once
// The career's text-message mailbox: up to 256 messages of the career database, each with its
// read, notified, deleted and archived bytes and, for task messages, the texts it shows. The
// triggers that deliver messages and the intro that sends the first ones are in
// SMSMailboxTriggers.cpp and CareerIntro.cpp.
#include <cstdint>

struct CareerSMSRecord;
struct CareerTaskRecord;
struct TrackPathZone;

enum
{
    SMS_MAILBOX_ENTRIES = 256,
    SMS_ARGUMENT_TEXT = 128,

    // Trigger types of a message record.
    SMS_TRIGGER_EVENT_WON = 1,
    SMS_TRIGGER_SHOP = 2,
    SMS_TRIGGER_PLAY_TIME = 3,
    SMS_TRIGGER_REQUEST = 4,
    SMS_TRIGGER_BONUS_SET = 5,
    SMS_TRIGGER_BONUS_CLEAR = 6,
    SMS_TRIGGER_MARKER_ZONE = 7,
    SMS_TRIGGER_ANY_SHOP = 8,
    SMS_TRIGGER_SPONSOR_WINS = 9,
    SMS_TRIGGER_ZEZ_WINS = 10,
    SMS_TRIGGER_REGULAR_WINS = 12,
    SMS_TRIGGER_KEY = 14,
    SMS_TRIGGER_ZONE = 15,
};

struct SMSMailboxEntry
{
    const CareerSMSRecord *Message;
    uint8_t Read;
    uint8_t Notified;
    uint8_t Deleted;
    uint8_t Archived;
    int32_t BodyKey;     // 0: the message's own texts
    int32_t ArgumentKey;
    int32_t SubjectKey;

    // Neither read nor deleted.
    bool IsUnread() const { return Read == 0 && Deleted == 0; }
    // The text key of the sender's label.
    uint32_t GetSenderLabel() const;
    // The subject and body in the current language (see the .cpp), at most size - 1 characters.
    void GetSubject(char *buffer, int size) const;
    void GetBody(char *buffer, int size) const;
};

struct SMSMailbox
{
    SMSMailboxEntry Entries[SMS_MAILBOX_ENTRIES];
    int32_t Count;
    int32_t UnreadCount;
    int32_t Spare;
    uint8_t NewMessage;
    const TrackPathZone *IgnoredZone;

    // The index of the message's entry, -1 when it is not in the mailbox.
    int Find(const CareerSMSRecord *message) const;
    // A new unread entry at the end; null for a null message, one already in the mailbox (deleted
    // or not) or a full mailbox.
    SMSMailboxEntry *Add(const CareerSMSRecord *message);
    SMSMailboxEntry *AddWithTexts(const CareerSMSRecord *message, int32_t body, int32_t subject, int32_t argument);
    // The message whose name hashes to the value, added.
    SMSMailboxEntry *AddByName(uint32_t hash);
    // The first entry neither read nor deleted; null when none.
    SMSMailboxEntry *FirstUnread();
    // The stored unread count, or (not cached) the entries neither read nor deleted.
    int CountUnread(bool cached) const;
    // An unread entry becomes read. While the intro runs the intro's message-read flag is set and
    // the hash of the message's name returned; 0 otherwise.
    uint32_t MarkRead(SMSMailboxEntry *entry);
    // Deleted and read; the unread count drops once, for an entry that was neither before.
    void Delete(SMSMailboxEntry *entry);
    void ArchiveRead();
    // Every entry whose message announces itself at once is marked notified.
    void MarkNotified();
    // The entry, null outside 0..Count-1.
    SMSMailboxEntry *GetEntry(int index);
    // The race coordinator is told to show the inbox notice (message 13 with the car id) and the
    // new-message flag is cleared; Notify plays the new-message sound too.
    void Notify();
    void NotifyQuiet(int carId);

    // Triggers: each adds every matching message not yet in the mailbox.
    void OnEventWon(uint32_t eventKey);
    void OnShopEntered(uint32_t shopKey);
    void OnPlayTime(float seconds);
    void OnKey(uint32_t key);
    void OnMarkerZone(uint32_t zoneKey);
    void OnRequest();
    void OnStageBonus(bool flag);
    // Zone messages (type 15): pending while the zone's first one is not in the mailbox.
    bool IsZoneMessagePending(const TrackPathZone *zone) const;
    SMSMailboxEntry *AddZoneMessage(const TrackPathZone *zone);
    // A task's message with its generated texts (magazine, performance or visual task).
    SMSMailboxEntry *AddTaskMessage(const CareerTaskRecord *task);
};

// The run-time counters of the task texts (not saved): back to 0 at program start and in tests.
void ResetSMSTextCounters();
