/*
 * Keeps a messenger's contact list on top of a roster that speaks to the server. Each roster
 * record can carry a buddy, which holds the messages, events and selection for that contact and is
 * freed when the record leaves the roster. Server news comes in through OnRosterNote, which
 * updates the connection and login words, stores messages and tells the owner through Notify.
 * Requests go out through BeginRequest, a roster call and EndRequest, and MessengerOnReply later
 * delivers the result to the one stored callback. PendingResult is the shared state that keeps a
 * second waiting request out, while temporary contacts bypass it. Most requests need a connection
 * and then a login before they are accepted.
 */
#include "net/lib/MessengerClient.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetText.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"

#include <cstdio>
#include <cstring>
#include <string>

// A record with one of these bits is more than a passing contact, so it is not evicted to make
// room and does not count as plain.
static const uint32_t kRequestFriendFlags = ROSTER_FRIEND | ROSTER_IGNORED | ROSTER_REQUEST_IN | ROSTER_REQUEST_OUT;

static void *DefaultAllocate(int size)
{
    return NetAlloc(size);
}

// ChangeFlag is raised even without a notifier, so an owner that polls can see the change as well.
// Nothing here lowers it again.
static void Notify(MessengerClient *client)
{
    client->ChangeFlag = 1;
    if (client->Notifier != nullptr) client->Notifier(client, 5, 0, client->NotifierArgument);
}

// Bit 0 of a message's Flags means it has been read. With onlyRead set, unread messages stay and
// close up: read, unread, read leaves the unread one at index 0 and lowers MessageCount by 2.
static void FreeMessages(MessengerBuddy *buddy, bool onlyRead)
{
    MessengerClient *client = buddy->Client;
    // Walking from the end keeps the indexes still to be visited valid while entries are removed.
    for (int i = NetListCount(buddy->Messages) - 1; i >= 0; --i)
    {
        MessengerMessage *m = (MessengerMessage *)NetListGet(buddy->Messages, i);
        if (onlyRead && (m->Flags & 1) == 0) continue;
        NetListRemoveAt(buddy->Messages, i);
        // The text is a separate block reached through the message, so it has to go before the
        // message itself.
        client->Free(m->Text);
        client->Free(m);
        --client->MessageCount;
    }
}

// A record leaving the roster takes its buddy and the buddy's messages along.
static void OnRecordRemoved(MessengerRoster *, RosterRecord *record, void *)
{
    // Installed as the roster's removal callback, so buddies need no freeing elsewhere. A pointer
    // to a buddy or one of its messages must not be kept across a call that can remove the record.
    MessengerBuddy *buddy = record->Buddy;
    if (buddy == nullptr) return;
    FreeMessages(buddy, false);
    NetListDestroy(buddy->Messages);
    // The link is cut before the buddy is freed, so the record never points at released memory.
    record->Buddy = nullptr;
    buddy->Client->Free(buddy);
}

// Gives a record its buddy when it has none.
static MessengerBuddy *Attach(MessengerClient *client, RosterRecord *record)
{
    // Null is accepted so that the result of RosterFind can be passed straight in. Calling this
    // again for the same record returns the buddy it already has, with messages and events
    // untouched.
    if (record == nullptr) return nullptr;
    if (record->Buddy != nullptr) return record->Buddy;
    MessengerBuddy *buddy = (MessengerBuddy *)client->Allocate((int)sizeof(MessengerBuddy));
    if (buddy == nullptr) return nullptr;
    std::memset(buddy, 0, sizeof(*buddy));
    buddy->Messages = NetListCreate(5, 5, 0);
    if (buddy->Messages == nullptr)
    {
        client->Free(buddy);
        return nullptr;
    }
    // Record and buddy are linked both ways only after both allocations have succeeded, so a
    // failure leaves the record as it was, without a buddy.
    buddy->Record = record;
    buddy->Client = client;
    record->Buddy = buddy;
    return buddy;
}

// Runs the temporary adds that were made before login. The count is reset and the entries copied
// first, because MessengerAddTemporary can itself write to client->Offline and would otherwise
// overwrite entries still to be replayed.
static void ReplayOfflineQueue(MessengerClient *client)
{
    const int count = client->OfflineCount;
    client->OfflineCount = 0;
    MessengerOfflineEntry entries[MESSENGER_OFFLINE_QUEUE];
    std::memcpy(entries, client->Offline, sizeof(entries));
    for (int i = 0; i < count; ++i) MessengerAddTemporary(client, entries[i].Name, (uint32_t)entries[i].Value);
}

// Stores a copy of the text as an unread message. If there is no memory for any part of it, the
// message is dropped silently and MessageCount does not change.
static void AddMessage(MessengerClient *client, RosterRecord *record, const char *text)
{
    MessengerBuddy *buddy = Attach(client, record);
    if (buddy == nullptr) return;
    const size_t length = std::strlen(text);
    MessengerMessage *m = (MessengerMessage *)client->Allocate((int)sizeof(MessengerMessage));
    char *copy = m != nullptr ? (char *)client->Allocate((int)length + 1) : nullptr;
    // The order of the tests matters: the message is offered to the list only once its text block
    // exists, so on failure neither block is in the list and both can be freed here.
    if (copy == nullptr || NetListAdd(buddy->Messages, m) == nullptr)
    {
        if (copy != nullptr) client->Free(copy);
        if (m != nullptr) client->Free(m);
        return;
    }
    std::memcpy(copy, text, length + 1);
    m->Flags = 0;
    m->Text = copy;
    ++client->MessageCount;
}

// What the roster hears from the server.
static void OnRosterNote(MessengerRoster *roster, void *argument, int kind, RosterRecord *record, const char *text,
                         int32_t value)
{
    // The client was registered as NoteArgument in MessengerClientCreate. A connected note changes
    // only the connection word, since requests must still wait for the login note.
    MessengerClient *client = (MessengerClient *)argument;
    switch (kind)
    {
    case ROSTER_NOTE_CHANGED:
        Attach(client, record);
        Notify(client);
        break;
    case ROSTER_NOTE_MESSAGE:
        if (record == nullptr)
        {
            // A stranger's message makes a temporary contact to hold it.
            char sender[33];
            // The name is cut to 32 characters, and the same cut name is used for both the add and
            // the lookup, so the two agree.
            std::snprintf(sender, sizeof(sender), "%s", roster->Sender);
            MessengerAddTemporary(client, sender, 0);
            record = RosterFind(roster, sender);
        }
        // The record is still missing when the temporary add was refused, for example by the name
        // rule or because no room could be made. The message is then lost without a notification.
        if (record == nullptr) return;
        AddMessage(client, record, text != nullptr ? text : "");
        Notify(client);
        break;
    case ROSTER_NOTE_LOGIN:
        // A value of 0 means the login succeeded. The online word has to be set before the replay,
        // because MessengerAdd would otherwise put each replayed entry back into the offline
        // queue.
        client->OnlineWord = value == 0 ? MESSENGER_ONLINE : 0;
        if (value == 0) ReplayOfflineQueue(client);
        Notify(client);
        break;
    case ROSTER_NOTE_CONNECTED:
        client->ConnectionWord = MESSENGER_CONNECTED;
        break;
    case ROSTER_NOTE_LOST:
        // Both words change before the wait is cancelled, so a callback that tries a new request
        // at once is refused with -110. Without the cancel, PendingResult would stay at waiting
        // and block later requests with -1.
        client->ConnectionWord = MESSENGER_DISCONNECTED;
        client->OnlineWord = 0;
        if (client->PendingResult == MESSENGER_WAITING) MessengerCancelWait(client);
        Notify(client);
        break;
    default:
        break;
    }
}

MessengerClient *MessengerClientCreate(const MessengerClientSetup &setup)
{
    // The two functions are defaulted separately, but blocks from one are released by the other. A
    // setup must therefore give a matching pair or neither.
    void *(*allocate)(int) = setup.Allocate != nullptr ? setup.Allocate : DefaultAllocate;
    void (*release)(void *) = setup.Free != nullptr ? setup.Free : FreeMemoryThunk;
    MessengerClient *client = (MessengerClient *)allocate((int)sizeof(MessengerClient));
    if (client == nullptr) return nullptr;
    // Zeroing gives the starting state: not logged in, nothing pending, an empty offline queue and
    // message results off.
    std::memset(client, 0, sizeof(*client));
    client->Allocate = allocate;
    client->Free = release;
    client->Roster = RosterCreate(setup.Channel, allocate, release);
    if (client->Roster == nullptr)
    {
        release(client);
        return nullptr;
    }
    MessengerRoster *roster = client->Roster;
    roster->NameRule = setup.NameRule;
    std::snprintf(roster->OwnResource, sizeof(roster->OwnResource), "%s", setup.OwnResource ? setup.OwnResource : "");
    std::snprintf(roster->LocalResource, sizeof(roster->LocalResource), "%s",
                  setup.LocalResource ? setup.LocalResource : "");
    roster->ProductEnable = setup.ProductEnable;
    // The roster calls back with the client as argument, so the client has to stay at this address
    // for as long as the roster exists.
    roster->RemovalCallback = OnRecordRemoved;
    roster->RemovalArgument = client;
    roster->Note = OnRosterNote;
    roster->NoteArgument = client;
    client->ConnectionWord = MESSENGER_DISCONNECTED;
    client->FriendLimit = setup.FriendLimit;
    client->TemporaryLimit = setup.TemporaryLimit;
    client->IgnoreLimit = setup.IgnoreLimit;
    client->MessageLength = setup.MessageLength;
    client->RequestTimeout = setup.RequestTimeout;
    // Table, order function and notifier argument are kept as pointers, not copied, so what they
    // point at must outlive the client. The resource texts above are copied and cut to their
    // fields.
    client->NameTable = setup.NameTable;
    client->Order = setup.Order;
    client->Notifier = setup.Notifier;
    client->NotifierArgument = setup.NotifierArgument;
    return client;
}

void MessengerClientDestroy(MessengerClient *client)
{
    if (client == nullptr) return;
    // The roster goes first, because a record removed on the way runs OnRecordRemoved, which still
    // uses the client's Free and MessageCount.
    RosterDestroy(client->Roster);
    client->Free(client);
}

int MessengerLogin(MessengerClient *client, const char *user, const char *ticket)
{
    if (client == nullptr) return -4;
    return RosterLogin(client->Roster, user, ticket);
}

void MessengerUpdate(MessengerClient *client)
{
    if (client != nullptr) RosterUpdate(client->Roster);
}

// Turns the four-letter tag of a reply into the small number a callback receives. Tags without a
// number of their own give 10, which MessengerCancelWait also passes, so a callback must look at
// the result to recognise a cancelled wait.
int MessengerReplyCode(uint32_t replyCode)
{
    if (replyCode == LobbyTag("addu")) return 2;
    if (replyCode == LobbyTag("delu")) return 3;
    if (replyCode == LobbyTag("user")) return 6;
    if (replyCode == LobbyTag("send") || replyCode == LobbyTag("brdc")) return 7;
    if (replyCode == LobbyTag("epst")) return 8;
    if (replyCode == LobbyTag("invt") || replyCode == LobbyTag("ginv")) return 9;
    if (replyCode == 1) return 1;
    return 10;
}

// Ends the outstanding request: translates the roster's result, stores it and runs the callback. A
// result of -1 becomes MESSENGER_SERVER_FAILED except for messages, which pass it on unchanged.
void MessengerOnReply(MessengerRoster *, void *context, uint32_t replyCode, int32_t result)
{
    MessengerClient *client = (MessengerClient *)context;
    if (client == nullptr) return;
    const bool message = replyCode == LobbyTag("send") || replyCode == LobbyTag("brdc");
    if (result == kRosterResultFull) result = MESSENGER_FULL;
    else if (result == -1 && !message) result = MESSENGER_SERVER_FAILED;
    // With message results off, a send was never recorded as waiting, so its reply must not
    // overwrite the state of another request that may be waiting.
    if (!message || client->MessageResults != 0) client->PendingResult = result;
    MessengerResultCallback callback = client->Callback;
    void *argument = client->CallbackArgument;
    // The callback is taken out and cleared before it runs, so it can start a new request and
    // store a new callback without that being wiped afterwards.
    client->Callback = nullptr;
    client->CallbackArgument = nullptr;
    if (callback != nullptr) callback(client, MessengerReplyCode(replyCode), result, argument);
}

// Request bookkeeping: one request outstanding at a time. A temporary
// request completes at once and never waits, so it neither is refused nor
// takes the place of the outstanding request's callback.
static int BeginRequest(MessengerClient *client, bool temporary, MessengerResultCallback callback, void *argument)
{
    // For example, a temporary add during a search returns 0 here and leaves the search's callback
    // in place, while a second search gets -1 and is never sent.
    if (temporary) return 0;
    if (client->PendingResult == MESSENGER_WAITING) return -1;
    client->Callback = callback;
    client->CallbackArgument = argument;
    return 0;
}

// Pairs with BeginRequest and takes the roster call's result. 0 means sent, so the client now
// waits; any other value is kept as the outcome and the callback is dropped uncalled, since the
// caller gets the error directly. A reply has to arrive after this has run, or its result would be
// replaced by the waiting mark.
static int EndRequest(MessengerClient *client, bool temporary, int result)
{
    if (temporary) return result;
    client->PendingResult = result == 0 ? MESSENGER_WAITING : result;
    if (result != 0)
    {
        client->Callback = nullptr;
        client->CallbackArgument = nullptr;
    }
    return result;
}

// A temporary add or removal is done once sent: its reply runs at once,
// unless another request is still waiting (its result is the one to keep).
static void CompleteAtOnce(MessengerClient *client, uint32_t replyCode)
{
    if (client->PendingResult != MESSENGER_WAITING) MessengerOnReply(client->Roster, client, replyCode, 0);
}

// A record flagged both temporary and friend is not temporary only, so eviction passes it over.
static bool IsTemporaryOnly(const RosterRecord *record)
{
    return (record->Flags & ROSTER_TEMPORARY) != 0 && (record->Flags & kRequestFriendFlags) == 0;
}

// Drops the first temporary-only contact in list order, together with any messages stored for it.
// Returns false when there is none to drop.
bool MessengerEvictTemporary(MessengerClient *client)
{
    NetSortedList *list = RosterList(client->Roster);
    for (int i = 0; i < NetListCount(list); ++i)
    {
        RosterRecord *record = (RosterRecord *)NetListGet(list, i);
        if (!IsTemporaryOnly(record)) continue;
        // The request works on a copy with just the two temporary flags. It carries no callback,
        // so the eviction does not touch the request bookkeeping.
        RosterRecord drop = *record;
        drop.Flags = ROSTER_TEMPORARY | ROSTER_PERSISTENT;
        RosterRequestRemove(client->Roster, &drop, nullptr, nullptr, 0);
        return true;
    }
    return false;
}

// This is more than a test: asking for temporary room can evict a contact. With a temporary limit
// of 10, a count of 9 returns true at once, while a count of 10 returns true only if one contact
// could be dropped.
bool MessengerHasRoom(MessengerClient *client, uint32_t flags)
{
    if (flags & MESSENGER_ADD_TEMPORARY)
        return MessengerCountFlag(client, ROSTER_TEMPORARY) < client->TemporaryLimit || MessengerEvictTemporary(client);
    if (flags & MESSENGER_ADD_IGNORE) return MessengerCountFlag(client, ROSTER_IGNORED) < client->IgnoreLimit;
    if (flags & MESSENGER_ADD_FRIEND) return MessengerCountFlag(client, ROSTER_FRIEND) < client->FriendLimit;
    return true;
}

// Hands the new record to the protocol: an existing record with exactly
// these flags only gets its buddy; a temporary add for a friend or ignored
// user keeps no temporary flag.
static int Submit(MessengerClient *client, RosterRecord *record)
{
    RosterRecord *existing = RosterFind(client->Roster, record->Name);
    if (existing != nullptr && existing->Flags == record->Flags)
    {
        // Nothing is sent in this case, because the roster already holds the record as wanted.
        Attach(client, existing);
        return 0;
    }
    if ((record->Flags & ROSTER_TEMPORARY) && existing != nullptr &&
        (existing->Flags & (ROSTER_FRIEND | ROSTER_IGNORED)) != 0)
    {
        // Friendship or ignoring outranks a temporary mark, so the marks are cleared from the
        // stored record and the add succeeds without a request.
        existing->Flags &= ~(uint32_t)(ROSTER_TEMPORARY | ROSTER_PERSISTENT);
        record->Flags &= ~(uint32_t)(ROSTER_TEMPORARY | ROSTER_PERSISTENT);
        Attach(client, existing);
        return 0;
    }
    const int result =
        RosterRequestAdd(client->Roster, record, MessengerOnReply, client, client->RequestTimeout);
    // The record is looked up again because the buddy belongs on the roster's own entry, not on
    // the caller's local copy.
    if (result == 0) Attach(client, RosterFind(client->Roster, record->Name));
    return result;
}

// Returns 0 when the add was sent or was not needed, -4 without a client or login, -110 without a
// connection, -3 for a bad name, -5 when the list is full and -1 while another request waits.
// Flags are written to the record and compared with its flags directly, so the MESSENGER_ADD
// values must share their bits with the ROSTER flags.
int MessengerAdd(MessengerClient *client, const char *name, uint32_t flags, uint32_t events,
                 MessengerResultCallback callback, void *argument)
{
    if (client == nullptr) return -4;
    if (client->ConnectionWord == MESSENGER_DISCONNECTED) return -110;
    const bool temporary = (flags & MESSENGER_ADD_TEMPORARY) != 0;
    if (client->OnlineWord != MESSENGER_ONLINE)
    {
        // Before login, only temporary adds go on. They are queued for the replay while there is
        // space and also continue below; if the name has a buddy by the time of the replay, that
        // pass just merges the events.
        if (!temporary) return -4;
        if (client->OfflineCount < MESSENGER_OFFLINE_QUEUE && name != nullptr)
        {
            MessengerOfflineEntry &e = client->Offline[client->OfflineCount++];
            std::snprintf(e.Name, sizeof(e.Name), "%s", name);
            e.Value = (int32_t)events;
        }
    }
    if (name == nullptr || !RosterCheckName(client->Roster, name)) return -3;
    MessengerBuddy *buddy = MessengerFindBuddy(client, name);
    RosterRecord *existing = RosterFind(client->Roster, name);
    if (buddy != nullptr)
    {
        if (temporary)
        {
            // A contact that already has a buddy needs no request, only the new event bits. The
            // owner is told when none of the given bits was set before.
            const bool wasSet = (buddy->Events & events) != 0;
            buddy->Events |= (uint16_t)events;
            if (!wasSet) Notify(client);
            return 0;
        }
        // The contact already has one of the wanted flags. Nothing is sent, so the callback is
        // neither stored nor called, and the caller has to take the 0 as the answer.
        if (existing->Flags & flags) return 0;
    }
    else if (!MessengerHasRoom(client, flags))
        return -5;
    if (BeginRequest(client, temporary, callback, argument) != 0) return -1;
    RosterRecord record;
    existing = RosterFind(client->Roster, name); // eviction may have dropped it
    // Starting from the existing record carries its other fields into the request; only name and
    // flags are replaced. A new contact starts from zeros.
    if (existing != nullptr) record = *existing;
    else std::memset(&record, 0, sizeof(record));
    std::snprintf(record.Name, sizeof(record.Name), "%s", name);
    record.Flags = temporary ? (ROSTER_TEMPORARY | ROSTER_PERSISTENT) : flags;
    const int result = EndRequest(client, temporary, Submit(client, &record));
    if (result != 0) return result;
    if (temporary)
    {
        // Submit has attached the buddy by now if memory allowed, so the events can be stored on
        // it. If that failed, the add still counts as done but the events are lost.
        MessengerBuddy *added = MessengerFindBuddy(client, name);
        if (added != nullptr) added->Events |= (uint16_t)events;
        CompleteAtOnce(client, LobbyTag("addu"));
        Notify(client);
    }
    return 0;
}

int MessengerAddTemporary(MessengerClient *client, const char *name, uint32_t events)
{
    return MessengerAdd(client, name, MESSENGER_ADD_TEMPORARY, events, nullptr, nullptr);
}

int MessengerIgnore(MessengerClient *client, const char *name, MessengerResultCallback callback, void *argument)
{
    if (client == nullptr) return -4;
    const RosterRecord *record = RosterFind(client->Roster, name);
    if (record != nullptr && (record->Flags & ROSTER_NO_CONTACT)) return -2;
    return MessengerAdd(client, name, MESSENGER_ADD_IGNORE, 0, callback, argument);
}

// Takes the given flags off a contact. An unknown name or a contact without these flags gives 0
// with nothing sent and no callback. The MESSENGER_ADD values are used as record flags here too.
int MessengerRemove(MessengerClient *client, const char *name, uint32_t flags, MessengerResultCallback callback,
                    void *argument)
{
    if (client == nullptr) return -4;
    if (client->ConnectionWord == MESSENGER_DISCONNECTED) return -110;
    if (client->OnlineWord != MESSENGER_ONLINE) return -4;
    const RosterRecord *existing = RosterFind(client->Roster, name);
    if (existing == nullptr || (existing->Flags & flags) == 0) return 0;
    const bool temporary = (flags & MESSENGER_ADD_TEMPORARY) != 0;
    if (BeginRequest(client, temporary, callback, argument) != 0) return -1;
    // The request names the flags to remove, not those to keep. Dropping the temporary mark of a
    // friend sends the temporary and persistent bits without the friend bit. Using a copy leaves
    // the stored flags for the roster to change.
    RosterRecord record = *existing;
    record.Flags = temporary ? flags | ROSTER_PERSISTENT : flags;
    const int result = EndRequest(
        client, temporary, RosterRequestRemove(client->Roster, &record, MessengerOnReply, client, client->RequestTimeout));
    if (result != 0) return result;
    if (temporary) CompleteAtOnce(client, LobbyTag("delu"));
    Notify(client);
    return 0;
}

int MessengerUnignore(MessengerClient *client, const char *name, MessengerResultCallback callback, void *argument)
{
    return MessengerRemove(client, name, MESSENGER_ADD_IGNORE, callback, argument);
}

// The removal takes the temporary path, so it works while another request is waiting and needs no
// callback.
int MessengerDropTemporary(MessengerClient *client, const char *name)
{
    if (client == nullptr) return -4;
    if (client->ConnectionWord == MESSENGER_DISCONNECTED) return -110;
    return MessengerRemove(client, name, MESSENGER_ADD_TEMPORARY, nullptr, nullptr);
}

// The checks every waiting request shares: a client, a connection, a login.
static int Ready(const MessengerClient *client)
{
    if (client == nullptr) return -4;
    if (client->ConnectionWord == MESSENGER_DISCONNECTED) return -110;
    if (client->OnlineWord != MESSENGER_ONLINE) return -4;
    return 0;
}

// Asks a user for friendship. A contact marked ROSTER_NO_CONTACT gives -2, and these checks come
// before BeginRequest so that a refusal leaves no callback behind.
int MessengerRequestFriend(MessengerClient *client, const char *name, MessengerResultCallback callback,
                           void *argument)
{
    if (const int refused = Ready(client)) return refused;
    const RosterRecord *existing = RosterFind(client->Roster, name);
    if (existing != nullptr && (existing->Flags & ROSTER_NO_CONTACT)) return -2;
    if (name == nullptr || !RosterCheckName(client->Roster, name)) return -3;
    if (BeginRequest(client, false, callback, argument) != 0) return -1;
    RosterRecord record;
    if (existing != nullptr) record = *existing;
    else std::memset(&record, 0, sizeof(record));
    std::snprintf(record.Name, sizeof(record.Name), "%s", name);
    record.Flags = ROSTER_FRIEND;
    const int result = EndRequest(
        client, false, RosterRequestFriend(client->Roster, &record, MessengerOnReply, client, client->RequestTimeout));
    if (result != 0) return result;
    // The request may have created the record, so it is looked up again and given its buddy.
    Attach(client, RosterFind(client->Roster, name));
    Notify(client);
    return 0;
}

int MessengerAnswerFriend(MessengerClient *client, const char *name, int answer, MessengerResultCallback callback,
                          void *argument)
{
    if (const int refused = Ready(client)) return refused;
    RosterRecord *record = RosterFind(client->Roster, name);
    // Only a known contact with a buddy can be answered. Unlike an add, the roster's own record is
    // passed on rather than a copy.
    if (record == nullptr || record->Buddy == nullptr) return -8;
    if (BeginRequest(client, false, callback, argument) != 0) return -1;
    const int result = EndRequest(client, false,
                                  RosterAnswerFriend(client->Roster, record, answer, MessengerOnReply, client,
                                                     client->RequestTimeout));
    if (result != 0) return result;
    Notify(client);
    return 0;
}

int MessengerAnswerInvite(MessengerClient *client, const char *name, int answer, MessengerResultCallback callback,
                          void *argument)
{
    if (const int refused = Ready(client)) return refused;
    RosterRecord *record = name != nullptr ? RosterFind(client->Roster, name) : nullptr;
    // Answer 2 may come without a name and then goes to the roster with a null record. A name that
    // is given but not found is refused with -8, even for answer 2.
    if (record == nullptr && !(answer == 2 && name == nullptr)) return -8;
    if (answer == 2) client->InvitationWords[0] = client->InvitationWords[1] = 0;
    if (BeginRequest(client, false, callback, argument) != 0) return -1;
    const int result = EndRequest(client, false,
                                  RosterAnswerInvite(client->Roster, record, answer, MessengerOnReply, client,
                                                     client->RequestTimeout, client->Sess));
    Notify(client);
    return result;
}

// Only starts the search. Once the reply has reached the callback, the names are read with
// MessengerSearchResult.
int MessengerSearch(MessengerClient *client, const char *pattern, MessengerResultCallback callback, void *argument)
{
    if (const int refused = Ready(client)) return refused;
    if (BeginRequest(client, false, callback, argument) != 0) return -1;
    return EndRequest(client, false,
                      RosterRequestSearch(client->Roster, pattern, MessengerOnReply, client, client->RequestTimeout));
}

// The own resource as recipients carry it: without a leading '/', up to its first '/'.
static std::string ResourceSuffix(MessengerClient *client)
{
    // For example, "/abc/def" and "abc/def" both give "abc", and an empty resource gives an empty
    // text.
    const char *own = RosterOwnResource(client->Roster);
    if (own[0] == '/') ++own;
    const char *end = std::strchr(own, '/');
    return std::string(own, end != nullptr ? (size_t)(end - own) : std::strlen(own));
}

// Sends one text to a single recipient or, when the list contains a comma, to several by
// broadcast. The text is cut to MessageLength and to at most 255 characters; a MessageLength of 0
// or less sends an empty body.
int MessengerSendMessage(MessengerClient *client, const char *recipients, const char *text,
                         MessengerResultCallback callback, void *argument)
{
    if (const int refused = Ready(client)) return refused;
    if (recipients == nullptr || recipients[0] == 0 || text == nullptr) return -3;
    const bool several = std::strchr(recipients, ',') != nullptr;
    if (!several)
    {
        char name[33];
        const char *slash = std::strchr(recipients, '/');
        // The lookup needs the bare name: for "Ann/abc" the precision is 3 and gives "Ann".
        // Without a slash, up to 32 characters are taken. The ROSTER_NO_CONTACT check covers only
        // a single recipient.
        std::snprintf(name, sizeof(name), "%.*s", (int)(slash != nullptr ? slash - recipients : 32), recipients);
        const RosterRecord *record = RosterFind(client->Roster, name);
        if (record != nullptr && (record->Flags & ROSTER_NO_CONTACT)) return -2;
    }
    std::string user = recipients;
    if (user.find('/') == std::string::npos) user += "/" + ResourceSuffix(client);
    const int length = client->MessageLength > 0 ? client->MessageLength : 0;
    char body[256];
    std::snprintf(body, sizeof(body), "%.*s", length < 255 ? length : 255, text);
    char message[4456] = "";
    TagFieldSetString(message, (int)sizeof(message), "TYPE", "C");
    // A recipient text that cannot be added refuses the send here, before BeginRequest has stored
    // anything that would need undoing.
    if (TagFieldSetString(message, (int)sizeof(message), "USER", user.c_str()) < 0) return -3;
    TagFieldSetString(message, (int)sizeof(message), "BODY", body);
    TagFieldSetInt(message, (int)sizeof(message), "SECS", 259200);
    if (BeginRequest(client, false, callback, argument) != 0) return -1;
    // The first send with a callback turns message results on, and this function does not turn
    // them off, so a later send without a callback waits for its reply too.
    if (callback != nullptr) client->MessageResults = 1;
    const int result = several
                           ? RosterBroadcast(client->Roster, message, MessengerOnReply, client, client->RequestTimeout)
                           : RosterSend(client->Roster, message, MessengerOnReply, client, client->RequestTimeout);
    // Until message results are on, a message's reply leaves the pending
    // result alone; waiting for it then would hold every later request.
    if (client->MessageResults == 0) return result;
    return EndRequest(client, false, result);
}

// Builds a recipient list from the selected buddies and sends it as one message. Returns -8 when
// nobody is selected and -3 when the list grows beyond MESSENGER_SELECTED_TEXT.
int MessengerSendToSelected(MessengerClient *client, const char *text, int clearSelection,
                            MessengerResultCallback callback, void *argument)
{
    if (const int refused = Ready(client)) return refused == -110 ? -4 : refused;
    const std::string suffix = ResourceSuffix(client);
    std::string joined;
    NetSortedList *list = RosterList(client->Roster);
    for (int i = 0; i < NetListCount(list); ++i)
    {
        RosterRecord *record = (RosterRecord *)NetListGet(list, i);
        if (record->Buddy == nullptr || record->Buddy->Selected != 1) continue;
        if (!joined.empty()) joined += ",";
        joined += record->Name;
        // Each bare name gets the own resource, so with the suffix "abc" the contacts Ann and Bob
        // become "Ann/abc,Bob/abc". As the list then contains a slash, MessengerSendMessage adds
        // no further suffix.
        if (std::strchr(record->Name, '/') == nullptr) joined += "/" + suffix;
        if (joined.size() > MESSENGER_SELECTED_TEXT) return -3;
        if (clearSelection) record->Buddy->Selected = 0;
    }
    if (joined.empty()) return -8;
    return MessengerSendMessage(client, joined.c_str(), text, callback, argument);
}

// A null product or an ex of -1 leaves that part of the presence as it was. The index is
// remembered even while PresenceOff suppresses the update.
int MessengerSetPresence(MessengerClient *client, int index, int32_t ex, const char *product, int delayMs)
{
    if (client == nullptr || client->OnlineWord != MESSENGER_ONLINE) return -4;
    if (product != nullptr) RosterSetProduct(client->Roster, product);
    if (ex != -1) RosterSetExtra(client->Roster, ex);
    client->PresenceIndex = index;
    if (client->PresenceOff == 0) RosterUpdatePresence(client->Roster, nullptr, index, delayMs);
    return 0;
}

// Ends the wait only on this side: the callback gets MESSENGER_CANCELLED and the slot is free
// again, but nothing is sent to the server. The callback is cleared before the call, so it can
// start a new request.
int MessengerCancelWait(MessengerClient *client)
{
    if (client == nullptr) return -4;
    client->PendingResult = MESSENGER_CANCELLED;
    MessengerResultCallback callback = client->Callback;
    void *argument = client->CallbackArgument;
    client->Callback = nullptr;
    client->CallbackArgument = nullptr;
    if (callback != nullptr) callback(client, 10, MESSENGER_CANCELLED, argument);
    return 0;
}

MessengerBuddy *MessengerFindBuddy(MessengerClient *client, const char *name)
{
    if (client == nullptr) return nullptr;
    RosterRecord *record = RosterFind(client->Roster, name);
    return record != nullptr ? record->Buddy : nullptr;
}

// An empty slot gives null just like an index out of range, so a caller can read upwards from 0
// until null. The pointer leads into the roster's own results and is not the caller's to free.
const char *MessengerSearchResult(MessengerClient *client, int index)
{
    if (client == nullptr || index < 0 || index >= ROSTER_SEARCH_RESULTS) return nullptr;
    const char *name = client->Roster->SearchResults[index];
    return name[0] != 0 ? name : nullptr;
}

// A record counts once if it has at least one bit of the mask, so a mask of two flags counts a
// contact that has both only once.
int MessengerCountFlag(MessengerClient *client, uint32_t mask)
{
    if (client == nullptr) return 0;
    NetSortedList *list = RosterList(client->Roster);
    int count = 0;
    for (int i = 0; i < NetListCount(list); ++i)
        if (((const RosterRecord *)NetListGet(list, i))->Flags & mask) ++count;
    return count;
}

// Does nothing without an order function from the setup. The comparison must be in place before
// the list is marked and refreshed, since the refresh is what applies it.
void MessengerSortRoster(MessengerClient *client)
{
    if (client == nullptr || client->Order == nullptr) return;
    NetSortedList *list = RosterList(client->Roster);
    NetListSetCompare(list, client, nullptr, client->Order);
    NetListMarkResort(list, 1);
    NetListRefresh(list);
}

// Marks the buddy for MessengerSendToSelected. The mark stays until it is unselected or a send
// with clearSelection takes it; -8 means no buddy has that name.
int MessengerSelect(MessengerClient *client, const char *name)
{
    MessengerBuddy *buddy = MessengerFindBuddy(client, name);
    if (buddy == nullptr) return -8;
    buddy->Selected = 1;
    return 0;
}

int MessengerUnselect(MessengerClient *client, const char *name)
{
    MessengerBuddy *buddy = MessengerFindBuddy(client, name);
    if (buddy == nullptr) return -8;
    buddy->Selected = 0;
    return 0;
}

void MessengerClearEvents(MessengerClient *client, const char *name, uint16_t events)
{
    MessengerBuddy *buddy = MessengerFindBuddy(client, name);
    if (buddy == nullptr) return;
    const bool wasSet = (buddy->Events & events) != 0;
    // The complement is computed as an int, so the cast brings it back to 16 bits: events 1 gives
    // the mask 0xFFFE. The owner is told only if one of the bits was really set.
    buddy->Events &= (uint16_t)~events;
    if (wasSet) Notify(client);
}

// Gives 0 for a missing buddy or record, which lets the flag queries below accept null.
static uint32_t FlagsOf(const MessengerBuddy *buddy)
{
    return buddy != nullptr && buddy->Record != nullptr ? buddy->Record->Flags : 0;
}

int BuddyIsFriend(const MessengerBuddy *buddy)
{
    return (FlagsOf(buddy) & ROSTER_FRIEND) ? 1 : 0;
}

int BuddyIsIgnored(const MessengerBuddy *buddy)
{
    return (FlagsOf(buddy) & ROSTER_IGNORED) ? 1 : 0;
}

int BuddyHasRequestIn(const MessengerBuddy *buddy)
{
    return (FlagsOf(buddy) & ROSTER_REQUEST_IN) ? 1 : 0;
}

int BuddyHasRequestOut(const MessengerBuddy *buddy)
{
    return (FlagsOf(buddy) & ROSTER_REQUEST_OUT) ? 1 : 0;
}

// A null buddy has no flags and therefore counts as plain, although the other flag queries answer
// 0 for it.
int BuddyIsPlain(const MessengerBuddy *buddy)
{
    return (FlagsOf(buddy) & kRequestFriendFlags) == 0 ? 1 : 0;
}

int BuddyIsSelected(const MessengerBuddy *buddy)
{
    return buddy != nullptr && buddy->Selected == 1 ? 1 : 0;
}

int BuddyPresence(const MessengerBuddy *buddy)
{
    return buddy != nullptr && buddy->Record != nullptr ? buddy->Record->PresenceIndex : 0;
}

int32_t BuddyPresenceState(const MessengerBuddy *buddy)
{
    return buddy != nullptr && buddy->Record != nullptr ? buddy->Record->PresenceState : 0;
}

// Only bits 12, 13 and 25 can be asked for; other numbers give 0, which also keeps the shift in
// range. Flags of 0x1000 give 1 for bit 12.
int BuddyFlag(const MessengerBuddy *buddy, int bit)
{
    if (bit != 12 && bit != 13 && bit != 25) return 0;
    return (FlagsOf(buddy) >> bit) & 1;
}

// The returned text is not a copy, so it must not be used after the contact has been removed.
const char *BuddyLocationText(const MessengerBuddy *buddy)
{
    return buddy != nullptr && buddy->Record != nullptr ? buddy->Record->Location : "";
}

// The buffer must hold 100 characters and is emptied first, so a missing buddy gives an empty
// text. Without a name table, the status bytes are copied as they are and cut after 99, possibly
// inside a multi-byte character.
void BuddyStatusText(const MessengerBuddy *buddy, char out[100])
{
    out[0] = 0;
    if (buddy == nullptr || buddy->Record == nullptr) return;
    const char *status = buddy->Record->Status;
    if (buddy->Client != nullptr && buddy->Client->NameTable != nullptr)
        Utf8ToCodePage(out, 100, status, '*', buddy->Client->NameTable);
    else
        std::snprintf(out, 100, "%s", status);
}

void BuddyExtraText(const MessengerBuddy *buddy, char *out, int capacity)
{
    if (out == nullptr || capacity <= 0) return;
    std::snprintf(out, (size_t)capacity, "%s", buddy != nullptr && buddy->Record != nullptr ? buddy->Record->Extra : "");
}

// Returns the invitation bits and clears them only when ROSTER_INVITE_PENDING is among them.
// Without that bit they stay, and the next call returns them again.
uint32_t BuddyTakeEvents(MessengerBuddy *buddy)
{
    if (buddy == nullptr || buddy->Record == nullptr) return 0;
    const uint32_t events = buddy->Record->Flags & ROSTER_INVITE_EVENTS;
    if (events & ROSTER_INVITE_PENDING) buddy->Record->Flags &= ~(uint32_t)ROSTER_INVITE_EVENTS;
    return events;
}

// Returns the index of the first unread message from start on, or -1, and marks it read if asked.
// With read, unread, unread, a start of 0 gives 1, a start of 2 gives 2 and a start of 3 gives -1.
// A negative start counts as 0.
int BuddyNextUnread(MessengerBuddy *buddy, int start, int mark)
{
    if (buddy == nullptr) return -1;
    for (int i = start < 0 ? 0 : start; i < NetListCount(buddy->Messages); ++i)
    {
        MessengerMessage *m = (MessengerMessage *)NetListGet(buddy->Messages, i);
        if (m->Flags & 1) continue;
        if (mark) m->Flags |= 1;
        return i;
    }
    return -1;
}

// The message still belongs to the buddy. The pointer is good until that message is deleted or the
// contact leaves the roster.
const MessengerMessage *BuddyMessageAt(const MessengerBuddy *buddy, int index)
{
    if (buddy == nullptr || index < 0 || index >= NetListCount(buddy->Messages)) return nullptr;
    return (const MessengerMessage *)NetListGet(buddy->Messages, index);
}

int BuddyUnreadCount(const MessengerBuddy *buddy)
{
    if (buddy == nullptr) return 0;
    int count = 0;
    for (int i = 0; i < NetListCount(buddy->Messages); ++i)
        if ((((const MessengerMessage *)NetListGet(buddy->Messages, i))->Flags & 1) == 0) ++count;
    return count;
}

int BuddyMessageCount(const MessengerBuddy *buddy)
{
    return buddy != nullptr ? NetListCount(buddy->Messages) : 0;
}

// Indexes obtained earlier no longer fit after this call, because the remaining messages move up.
// The owner is not notified.
void BuddyDeleteMessages(MessengerBuddy *buddy, int onlyRead)
{
    if (buddy != nullptr) FreeMessages(buddy, onlyRead != 0);
}
