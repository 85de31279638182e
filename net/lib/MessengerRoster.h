#pragma once
// The messenger's protocol side: the roster of friends, ignored users,
// temporary contacts and pending friend requests, and the requests that
// change it, publish the player's presence, send chat messages, answer
// friend requests and game invitations and search users. Each request goes
// out as a four-character command with a tag-field body on a lobby channel
// and is remembered in one of eight request slots, so that its reply is
// matched (by slot, and by ID where the command carries one) and timed out.
// What the messenger server sends (replies, roster and presence updates,
// chat messages, invitation answers, search results) comes in through
// RosterReceive.
#include <cstdint>

struct HashIndex;
struct LobbyChannel;
struct MessengerBuddy;
struct MessengerRoster;
struct NetSortedList;
struct RosterRecord;

enum
{
    ROSTER_FRIEND = 0x4,
    ROSTER_INVITE_ACCEPTED = 0x8,
    ROSTER_IGNORED = 0x200,
    ROSTER_ADD_PENDING = 0x10000,      // an add with an ID awaits its reply
    ROSTER_REQUEST_IN = 0x40000,       // a friend request from this user awaits our answer
    ROSTER_REQUEST_OUT = 0x80000,      // our friend request awaits this user's answer
    ROSTER_TEMPORARY = 0x100000,
    ROSTER_PERSISTENT = 0x800000,
    ROSTER_NO_CONTACT = 0x2000000,
    ROSTER_INVITE_PENDING = 0x4000000,
    ROSTER_INVITE_EVENTS = 0x4428C08,  // taken and cleared together
    ROSTER_KEEPING = 0x1C0204,         // a record stays while any of these is set
};

// The flag bits the server's roster updates set and clear; the others are the client's own.
constexpr uint32_t kRosterServerFlags = ROSTER_FRIEND | ROSTER_IGNORED | ROSTER_REQUEST_IN | ROSTER_REQUEST_OUT |
                                        ROSTER_NO_CONTACT | 0x1000u | 0x2000u;

enum
{
    ROSTER_SLOT_ADD = 0,
    ROSTER_SLOT_REMOVE = 1,
    ROSTER_SLOT_MESSAGE = 2,
    ROSTER_SLOT_SEARCH = 3,
    ROSTER_SLOT_BROADCAST = 4,
    ROSTER_SLOT_FRIEND_ANSWER = 6,
    ROSTER_SLOT_INVITE_ANSWER = 7,
    ROSTER_SLOTS = 8,
    ROSTER_SEARCH_RESULTS = 20,
    ROSTER_SEARCH_RUNNING = 9999,
};

// A reply's result: 0 success, -1 failed (or timed out), or this code when a list was full.
constexpr int32_t kRosterResultFull = 0x66756C6C; // "full"

// What RosterReceive reports besides replies.
enum RosterNoteKind
{
    ROSTER_NOTE_CHANGED = 1,   // a record was made or changed by the server (record)
    ROSTER_NOTE_MESSAGE = 2,   // a chat message (text: the body) from Sender, whose record may be null
    ROSTER_NOTE_LOGIN = 3,     // the login's answer (value: 0 accepted, -1 refused)
    ROSTER_NOTE_CONNECTED = 4, // the channel's link came up
    ROSTER_NOTE_LOST = 5,      // the channel's link went down
};

typedef void (*RosterReplyCallback)(MessengerRoster *roster, void *context, uint32_t replyCode, int32_t result);
typedef void (*RosterNoteCallback)(MessengerRoster *roster, void *argument, int kind, RosterRecord *record,
                                   const char *text, int32_t value);
typedef void (*RosterRemovalCallback)(MessengerRoster *roster, RosterRecord *record, void *argument);

struct RosterRecord
{
    char Name[33];
    char Second[20];
    char Status[80];       // UTF-8
    char Location[41];
    char Extra[66];
    int32_t PresenceState;
    uint8_t PresenceIndex; // numbered like SHOW
    uint32_t Flags;
    int32_t RequestId;
    // The server's flags that the add awaiting its reply set here: they stand once the server
    // takes the add and are taken back when it refuses (or the reply does not come).
    uint32_t AddedFlags;
    MessengerBuddy *Buddy;
};

struct RosterSlot
{
    uint32_t ReplyCode;
    int32_t Id;
    uint32_t Deadline;     // tick, 0 none
    void *Context;
    RosterReplyCallback Callback;
};

struct MessengerRoster
{
    void *(*Allocate)(int size);
    void (*Free)(void *block);
    LobbyChannel *Channel;
    int32_t RequestCounter;
    int32_t NameRule;          // non-zero: '.' allowed in user names
    char OwnResource[64];
    uint32_t PCode;            // four characters sent as P inside STAT, 0 none
    char Product[256];
    char Stat[256];
    char Extra[66];
    char Presence[128];
    int32_t AttributeFlag;
    int32_t ExValue;
    uint32_t NextPresenceTime; // tick, 0 none scheduled
    int32_t LastPresenceIndex;
    int32_t ProductEnable;
    char LocalResource[64];
    HashIndex *Index;
    NetSortedList *List;
    RosterRemovalCallback RemovalCallback;
    void *RemovalArgument;
    RosterSlot Slots[ROSTER_SLOTS];
    int32_t SearchState;
    char SearchResults[ROSTER_SEARCH_RESULTS][38];
    char Title[64];
    RosterNoteCallback Note;
    void *NoteArgument;
    uint32_t (*Clock)();       // millisecond ticks; null: NetTickCount
    char Sender[33];           // the user of the message being reported
};

// Makes an empty roster on the channel (null allocation functions take the
// network library's). Null when memory is refused.
MessengerRoster *RosterCreate(LobbyChannel *channel, void *(*allocate)(int), void (*free)(void *));
// Frees every record (the removal callback sees each) and the roster; the channel stays.
void RosterDestroy(MessengerRoster *roster);

int RosterRequestAdd(MessengerRoster *roster, const RosterRecord *record, RosterReplyCallback callback, void *context,
                     int timeoutSeconds);
int RosterRequestFriend(MessengerRoster *roster, const RosterRecord *record, RosterReplyCallback callback,
                        void *context, int timeoutSeconds);
int RosterRequestRemove(MessengerRoster *roster, const RosterRecord *record, RosterReplyCallback callback,
                        void *context, int timeoutSeconds);
int RosterRequestSearch(MessengerRoster *roster, const char *pattern, RosterReplyCallback callback, void *context,
                        int timeoutSeconds);
int RosterSend(MessengerRoster *roster, const char *message, RosterReplyCallback callback, void *context,
               int timeoutSeconds);
int RosterBroadcast(MessengerRoster *roster, const char *message, RosterReplyCallback callback, void *context,
                    int timeoutSeconds);
int RosterAnswerFriend(MessengerRoster *roster, const RosterRecord *record, int answer, RosterReplyCallback callback,
                       void *context, int timeoutSeconds);
int RosterAnswerInvite(MessengerRoster *roster, RosterRecord *record, int answer, RosterReplyCallback callback,
                       void *context, int timeoutSeconds, int32_t sess);
int RosterUpdatePresence(MessengerRoster *roster, const char *resource, int index, int delayMs);
void RosterSetProduct(MessengerRoster *roster, const char *text);
void RosterSetExtra(MessengerRoster *roster, int32_t value);
RosterRecord *RosterFind(MessengerRoster *roster, const char *name);
NetSortedList *RosterList(MessengerRoster *roster);
const char *RosterOwnResource(MessengerRoster *roster);
int NameCompare(const char *a, const char *b);
// Whether a user name may be sent: not empty, no '/' or '@', no '.' unless the name rule allows it.
bool RosterCheckName(const MessengerRoster *roster, const char *name);

// Logs in with the messenger ticket the lobby server gave: "auth" with USER,
// TICK and RSRC. The answer arrives as ROSTER_NOTE_LOGIN.
int RosterLogin(MessengerRoster *roster, const char *user, const char *ticket);
// One message from the messenger server. Hostile or unknown messages are
// ignored; replies nobody waits for too.
void RosterReceive(MessengerRoster *roster, uint32_t tag, uint32_t code, const char *body);
// Reads every message the channel holds, sends a presence that fell due and
// ends the requests whose deadlines passed (their callbacks get -1).
void RosterUpdate(MessengerRoster *roster);
// The SHOW text of a presence index, and the index of a SHOW text (0 for an unknown one).
const char *RosterShowText(int index);
int RosterShowIndex(const char *text);
