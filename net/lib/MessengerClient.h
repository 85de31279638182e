#pragma once
// The messenger as the friends, messenger and message screens use it: a
// MessengerRoster with a MessengerBuddy on each record (selection, pending
// events, received messages), roster limits per kind, one request
// outstanding at a time with a result callback, and a change notifier.
// Queries answer at once; requests answer later through the callback.
#include "net/lib/MessengerRoster.h"
#include "net/lib/NetSortedList.h"

#include <cstdint>

struct MessengerClient;

enum
{
    MESSENGER_DISCONNECTED = 5, // the connection word
    MESSENGER_CONNECTED = 3,
    MESSENGER_ONLINE = 2,       // the online word once logged in
    MESSENGER_ADD_TEMPORARY = 0x100000,
    MESSENGER_ADD_IGNORE = 0x200,
    MESSENGER_ADD_FRIEND = 0x4,
    MESSENGER_OFFLINE_QUEUE = 20,
    MESSENGER_SELECTED_TEXT = 4000, // the longest recipients text of MessengerSendToSelected
};

// Pending results besides 0 and the protocol's errors.
enum
{
    MESSENGER_WAITING = -1,
    MESSENGER_FULL = -5,
    MESSENGER_SERVER_FAILED = -999,
    MESSENGER_CANCELLED = -108,
};

typedef void (*MessengerNotifier)(MessengerClient *client, int what, int value, void *argument);
typedef void (*MessengerResultCallback)(MessengerClient *client, int replyCode, int result, void *argument);

struct MessengerMessage
{
    uint32_t Flags;  // bit 0: read
    char *Text;
};

struct MessengerBuddy
{
    RosterRecord *Record;
    uint8_t Selected;
    uint16_t Events;
    NetSortedList *Messages; // of MessengerMessage
    MessengerClient *Client;
};

struct MessengerOfflineEntry
{
    char Name[33];
    int32_t Value;
};

struct MessengerClient
{
    void *(*Allocate)(int size);
    void (*Free)(void *block);
    MessengerRoster *Roster;
    int32_t ConnectionWord;
    int32_t PendingResult;
    int32_t PresenceIndex;
    MessengerNotifier Notifier;
    void *NotifierArgument;
    MessengerResultCallback Callback;
    void *CallbackArgument;
    int32_t OnlineWord;
    int32_t ChangeFlag;
    int32_t MessageCount;
    NetListCompare Order;
    int32_t InvitationWords[2];
    int32_t Sess;
    int32_t FriendLimit, TemporaryLimit, IgnoreLimit;
    int32_t MessageLength;
    int32_t RequestTimeout;
    int32_t PresenceOff;
    int32_t MessageResults;
    const uint16_t *NameTable; // code-page ranges (Utf8ToCodePage), or null for UTF-8
    MessengerOfflineEntry Offline[MESSENGER_OFFLINE_QUEUE];
    int32_t OfflineCount;
};

struct MessengerClientSetup
{
    void *(*Allocate)(int size) = nullptr; // null: the network library's
    void (*Free)(void *block) = nullptr;
    LobbyChannel *Channel = nullptr;
    int32_t FriendLimit = 100, TemporaryLimit = 20, IgnoreLimit = 50;
    int32_t MessageLength = 255;
    int32_t RequestTimeout = 30;  // seconds
    int32_t NameRule = 0;
    const char *OwnResource = "";
    const char *LocalResource = "";
    int32_t ProductEnable = 1;
    const uint16_t *NameTable = nullptr;
    NetListCompare Order = nullptr;
    MessengerNotifier Notifier = nullptr;
    void *NotifierArgument = nullptr;
};

MessengerClient *MessengerClientCreate(const MessengerClientSetup &setup);
void MessengerClientDestroy(MessengerClient *client);
// Sends the login with the messenger ticket; online (word 2) once the server accepts it.
int MessengerLogin(MessengerClient *client, const char *user, const char *ticket);
// Reads what the server sent and ends requests whose time ran out.
void MessengerUpdate(MessengerClient *client);

int MessengerAdd(MessengerClient *client, const char *name, uint32_t flags, uint32_t events,
                 MessengerResultCallback callback, void *argument);
int MessengerAddTemporary(MessengerClient *client, const char *name, uint32_t events);
int MessengerIgnore(MessengerClient *client, const char *name, MessengerResultCallback callback, void *argument);
int MessengerRemove(MessengerClient *client, const char *name, uint32_t flags, MessengerResultCallback callback,
                    void *argument);
int MessengerUnignore(MessengerClient *client, const char *name, MessengerResultCallback callback, void *argument);
int MessengerDropTemporary(MessengerClient *client, const char *name);
int MessengerRequestFriend(MessengerClient *client, const char *name, MessengerResultCallback callback,
                           void *argument);
int MessengerAnswerFriend(MessengerClient *client, const char *name, int answer, MessengerResultCallback callback,
                          void *argument);
int MessengerAnswerInvite(MessengerClient *client, const char *name, int answer, MessengerResultCallback callback,
                          void *argument);
int MessengerSearch(MessengerClient *client, const char *pattern, MessengerResultCallback callback, void *argument);
int MessengerSendMessage(MessengerClient *client, const char *recipients, const char *text,
                         MessengerResultCallback callback, void *argument);
int MessengerSendToSelected(MessengerClient *client, const char *text, int clearSelection,
                            MessengerResultCallback callback, void *argument);
int MessengerSetPresence(MessengerClient *client, int index, int32_t ex, const char *product, int delayMs);
int MessengerCancelWait(MessengerClient *client);

// The reply handler every request is given.
void MessengerOnReply(MessengerRoster *roster, void *context, uint32_t replyCode, int32_t result);
int MessengerReplyCode(uint32_t replyCode);
bool MessengerHasRoom(MessengerClient *client, uint32_t flags);
bool MessengerEvictTemporary(MessengerClient *client);

MessengerBuddy *MessengerFindBuddy(MessengerClient *client, const char *name);
const char *MessengerSearchResult(MessengerClient *client, int index);
int MessengerCountFlag(MessengerClient *client, uint32_t mask);
void MessengerSortRoster(MessengerClient *client);
int MessengerSelect(MessengerClient *client, const char *name);
int MessengerUnselect(MessengerClient *client, const char *name);
void MessengerClearEvents(MessengerClient *client, const char *name, uint16_t events);

int BuddyIsFriend(const MessengerBuddy *buddy);
int BuddyIsIgnored(const MessengerBuddy *buddy);
int BuddyHasRequestIn(const MessengerBuddy *buddy);
int BuddyHasRequestOut(const MessengerBuddy *buddy);
int BuddyIsPlain(const MessengerBuddy *buddy);
int BuddyIsSelected(const MessengerBuddy *buddy);
int BuddyPresence(const MessengerBuddy *buddy);
int32_t BuddyPresenceState(const MessengerBuddy *buddy);
// Flag bit 12, 13 or 25 (any other bit answers 0) as 0 or 1.
int BuddyFlag(const MessengerBuddy *buddy, int bit);
const char *BuddyLocationText(const MessengerBuddy *buddy);
// The status text into out (100 characters): through the name table with '*' for what it lacks, else copied.
void BuddyStatusText(const MessengerBuddy *buddy, char out[100]);
void BuddyExtraText(const MessengerBuddy *buddy, char *out, int capacity);
uint32_t BuddyTakeEvents(MessengerBuddy *buddy);
// The index of the first unread message from start, or -1; with mark it becomes read.
int BuddyNextUnread(MessengerBuddy *buddy, int start, int mark);
const MessengerMessage *BuddyMessageAt(const MessengerBuddy *buddy, int index);
int BuddyUnreadCount(const MessengerBuddy *buddy);
int BuddyMessageCount(const MessengerBuddy *buddy);
void BuddyDeleteMessages(MessengerBuddy *buddy, int onlyRead);
