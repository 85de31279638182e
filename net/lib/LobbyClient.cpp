/*
 * Runs the client side of a lobby session as a state machine that moves only when
 * LobbyClientUpdate is called. Connecting merely records the target; the next update opens the
 * LobbyChannel, and later ones check timeouts, hand over incoming messages, report changed lists
 * and measure round trips. Sent requests wait in a queue whose head is the oldest, and records
 * from the server live in list slots, each a sorted list paired with a hash index. Callbacks may
 * destroy the client at almost any point, so Busy counts the calls in progress and DestroyPending
 * puts the destruction off until the outermost one ends.
 */
#include "net/lib/LobbyClient.h"

#include "net/lib/HashIndex.h"
#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetSocket.h"
#include "net/lib/NetSortedList.h"
#include "net/lib/PingTable.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A gap between two updates longer than this counts as a stall of the program and is added to the
// deadline.
static const uint32_t kStallMs = 5000;
static const uint32_t kServerMeasureMs = 30000;

static bool Passed(uint32_t now, uint32_t time)
{
    // The signed difference keeps the test right when the tick counter wraps: now 5 and time
    // 0xFFFFFFFB give 10, so the time has passed. It holds while the two are less than 2^31 ms
    // apart.
    return (int32_t)(now - time) >= 0;
}

static void FreeRequests(LobbyClient *client)
{
    // The requests' callbacks are not called: whoever waits for a reply learns of the loss from
    // the connection event, if at all.
    while (client->Requests != nullptr)
    {
        LobbyRequest *next = client->Requests->Next;
        FreeMemoryThunk(client->Requests);
        client->Requests = next;
    }
}

// Frees the records but keeps the list and its index open. Both must be emptied together, because
// the index entries refer to items of the list. Record pointers handed out earlier are dead after
// this.
void LobbyListEmpty(LobbyClient *client, int slot)
{
    LobbyListSlot &s = client->Slots[slot];
    if (s.List == nullptr) return;
    while (NetListCount(s.List) > 0) FreeMemoryThunk(NetListRemoveAt(s.List, NetListCount(s.List) - 1));
    while (HashIndexTakeAny(s.Index) != nullptr) {}
    NetListMarkChanged(s.List, 1);
}

void LobbyClientNotify(LobbyClient *client, int kind, uint32_t code, uint32_t status, const void *body, int32_t requestId)
{
    if (kind < LOBBY_EVENT_MESSAGE || kind > LOBBY_EVENT_IDLE) return;
    // The event lives on the stack, so a listener that needs it later has to copy it.
    const LobbyEvent event = {requestId, kind, code, status, body};
    for (int i = 0; i < kLobbyListeners; i++)
    {
        LobbyListener &listener = client->Listeners[i];
        if (listener.Kind != kind || listener.Callback == nullptr) continue;
        const LobbyEventCallback callback = listener.Callback;
        void *argument = listener.Argument;
        // A one-shot gives up its slot before it is called, so its callback can register again,
        // even into the same slot. The loop has then passed that slot and does not call it twice
        // for one event.
        if (listener.OneShot)
        {
            listener.Kind = -1;
            listener.Callback = nullptr;
            listener.OneShot = 0;
        }
        // The loop goes on reading the client after the callback returns, so the client must
        // outlive it; LobbyClientReset and LobbyClientUpdate hold Busy for this reason.
        callback(client, &event, argument);
    }
}

LobbyClient *LobbyClientCreate(const char *version, LobbyLogCallback log, void *logContext)
{
    LobbyClient *client = (LobbyClient *)NetAllocClient(sizeof(LobbyClient));
    if (client == nullptr) return nullptr;
    std::memset(client, 0, sizeof(*client));
    if (version == nullptr) version = "";
    // A version containing '=' is taken as a ready field record and copied whole; a plain one such
    // as "7" becomes the VERS field.
    if (std::strchr(version, '=') != nullptr)
        TagFieldCopy(client->Version, sizeof(client->Version), version);
    else
        TagFieldSetString(client->Version, sizeof(client->Version), "VERS", version);
    client->Log = log;
    client->LogContext = logContext;
    client->Channel = LobbyChannelCreate();
    client->Prober = client->Channel != nullptr ? PingTableGet(256) : nullptr;
    if (client->Channel == nullptr || client->Prober == nullptr)
    {
        LobbyChannelDestroy(client->Channel);
        FreeMemoryThunk(client);
        return nullptr;
    }
    client->ConnectTimeout = kLobbyConnectTimeoutMs;
    client->ReceiveTimeout = kLobbyReceiveTimeoutMs;
    client->ReplyTimeout = kLobbyReplyTimeoutMs;
    // The cleared memory is not enough here: a free slot is marked by -1, not by zero.
    for (LobbyListener &listener : client->Listeners) listener.Kind = -1;
    // Set before the reset, which would otherwise announce a disconnection; at this point it only
    // brings the counters to their starting values.
    client->State = LobbyTag("offl");
    LobbyClientReset(client, 0);
    client->ServerSeconds = NetClockSeconds();
    client->ServerClockTick = NetTickCount();
    client->PreviousTick = client->ServerClockTick;
    return client;
}

void LobbyClientDestroy(LobbyClient *client)
{
    if (client == nullptr) return;
    // A call is still running on this client, so only the wish is noted. The outermost
    // LobbyClientReset or LobbyClientUpdate carries it out when Busy returns to zero.
    if (client->Busy > 0)
    {
        client->DestroyPending = 1;
        return;
    }
    // Held busy through the reset: a listener that destroys the client on hearing of its
    // disconnection asks for this very destruction.
    client->Busy++;
    LobbyClientReset(client, LobbyTag("term"));
    client->Busy--;
    client->State = LobbyTag("term");
    for (int slot = 0; slot < kLobbyListSlots; slot++)
        if (client->Slots[slot].List != nullptr) LobbyClientCloseList(client, slot, client->Slots[slot].List);
    PingTableRelease(client->Prober);
    LobbyChannelDestroy(client->Channel);
    FreeMemoryThunk(client);
}

// Only records the target and sets the state to "init"; the link is started by the next update.
// Returns the handle of the one-shot connection listener, 0 when no callback is given, or a
// negative value without a client or a free listener slot, in which case the state stays as it
// was. Requests still queued from before are dropped.
int LobbyClientConnect(LobbyClient *client, const char *host, int port, LobbyEventCallback callback, void *argument,
                       uint32_t connectTimeout)
{
    if (client == nullptr) return -1;
    client->RedirectorPort = port;
    client->LobbyPort = port;
    client->LobbyAddress = 0;
    client->ConnectTimeout = connectTimeout;
    FreeRequests(client);
    client->SnapshotsOutstanding = 0;
    client->NextServerMeasure = 0;
    client->ServerRoundTrip = -1;
    int handle = 0;
    if (callback != nullptr)
    {
        handle = LobbyClientAddOneShot(client, LOBBY_EVENT_CONNECTION, callback, argument);
        if (handle < 0) return handle;
    }
    std::strncpy(client->HostName, host != nullptr ? host : "", sizeof(client->HostName) - 1);
    client->HostName[sizeof(client->HostName) - 1] = 0;
    client->State = LobbyTag("init");
    return handle;
}

// Takes the client offline, with reason as the status of the disconnection event. After it returns
// the client may already be freed, unless the caller holds Busy itself.
void LobbyClientReset(LobbyClient *client, uint32_t reason)
{
    if (client == nullptr) return;
    // Held busy while the listeners hear of the disconnection: one that destroys the client (the
    // game's lost-connection handler shuts the lobby down) does so once the reset is over.
    client->Busy++;
    if (client->State != LobbyTag("offl"))
    {
        // The state changes before the listeners are told, so a nested reset sends no second
        // event. They are told before the lists and Self are cleared and can still read them. A
        // listener that calls LobbyClientConnect leaves "init" behind, which the rest of the reset
        // does not touch.
        client->State = LobbyTag("offl");
        LobbyClientNotify(client, LOBBY_EVENT_CONNECTION, LobbyTag("disc"), reason, nullptr, 0);
    }
    LobbyChannelDisconnect(client->Channel);
    for (int slot = 0; slot < kLobbyListSlots; slot++) LobbyListEmpty(client, slot);
    FreeRequests(client);
    client->NextServerMeasure = 0;
    client->MeasureFailures = 0;
    client->RequestCounter = 0;
    client->ServerRoundTrip = -1;
    std::memset(&client->Self, 0, sizeof(client->Self));
    client->Busy--;
    if (client->DestroyPending && client->Busy == 0) LobbyClientDestroy(client);
}

// The lobby server's round-trip answer: a time becomes the measurement; the
// first two misses in a row ask again at once, the third gives up until the
// next period.
static void ServerMeasured(void *, int value, void *argument)
{
    LobbyClient *client = (LobbyClient *)argument;
    const uint32_t now = NetTickCount();
    if (value > 0)
    {
        client->ServerRoundTrip = value;
        client->NextServerMeasure = now + kServerMeasureMs;
        client->MeasureFailures = 0;
        return;
    }
    client->MeasureFailures++;
    // After a first or second miss the next update asks again. After the third, NextServerMeasure
    // keeps the time UpdateClient set when it sent the ping, one period after that ping.
    if (client->MeasureFailures < 3)
        client->NextServerMeasure = now;
    else
        client->MeasureFailures = 0;
    // Zero means that no measurement is scheduled, so a tick of exactly 0 is moved to 1.
    if (client->NextServerMeasure == 0) client->NextServerMeasure = 1;
}

// Looks at one user per update, so a list of 50 takes 50 updates to go round. The cursor starts
// over when it reaches the end or the list has shrunk below it.
static void MeasureUsers(LobbyClient *client)
{
    NetSortedList *users = client->Slots[LOBBY_SLOT_USERS].List;
    if (users == nullptr) return;
    const int count = NetListCount(users);
    if (count == 0) return;
    if (client->UserCursor >= count || client->UserCursor < 0) client->UserCursor = 0;
    LobbyUserRecord *user = (LobbyUserRecord *)NetListGet(users, client->UserCursor);
    client->UserCursor++;
    if (user == nullptr) return;
    const int value = PingTableQuery(client->Prober, user->AddressText, nullptr, nullptr);
    if (value <= 0) return;
    char text[sizeof(user->Ping)];
    std::snprintf(text, sizeof(text), "%u", (uint32_t)(value > 9999 ? 9999 : value));
    // An unchanged text ends here, so the list is marked for sorting only when a shown value
    // differs.
    if (std::strcmp(text, user->Ping) == 0) return;
    std::strcpy(user->Ping, text);
    NetListMarkResort(users, 1);
}

static void StartLink(LobbyClient *client, uint32_t now)
{
    // LobbyChannelConnect refuses while the channel still has a connection, so the old one goes
    // first, along with any output still queued.
    LobbyChannelDisconnect(client->Channel);
    // A leading '*' asks for a secure link on the next port: "*name" with port 7000 connects to
    // "name" on 7001.
    const bool secure = client->HostName[0] == '*';
    const char *name = secure ? client->HostName + 1 : client->HostName;
    LobbyChannelConnect(client->Channel, name, 0, client->RedirectorPort + (secure ? 1 : 0));
    // Must follow the connect call, which clears the secure flag.
    if (secure) LobbyChannelSetSecure(client->Channel, 1);
    client->State = LobbyTag("rdir");
    client->Deadline = now + client->ConnectTimeout;
}

static uint32_t UpdateClient(LobbyClient *client);

// The client is held busy throughout, so that a callback that destroys it does so once the
// update is over.
uint32_t LobbyClientUpdate(LobbyClient *client)
{
    if (client == nullptr) return 0;
    client->Busy++;
    const uint32_t state = UpdateClient(client);
    client->Busy--;
    if (client->DestroyPending && client->Busy == 0)
    {
        LobbyClientDestroy(client);
        // The client is freed by now, so the state is given as a constant. In a nested update Busy
        // is still above zero, and the destruction is left to the outer call.
        return LobbyTag("term");
    }
    return state;
}

// One step of the session, in a fixed order: start a wanted link, check the timeouts, advance the
// server clock, take messages, report lists, measure the server, send the idle event. Starting
// comes first because StartLink sets the deadline that is tested right after it.
static uint32_t UpdateClient(LobbyClient *client)
{
    const uint32_t now = NetTickCount();
    if (client->State == LobbyTag("init")) StartLink(client, now);
    const uint32_t offline = LobbyTag("offl");
    if (client->State != offline && client->State != LobbyTag("term"))
    {
        const uint32_t gap = now - client->PreviousTick;
        // After a stall the deadline moves along by the same time: with a gap of 8000 ms it falls
        // 8000 ms later, since no message was taken meanwhile.
        if (gap > kStallMs) client->Deadline += gap;
        if (Passed(now, client->Deadline))
            LobbyClientReset(client, LobbyTag("time"));
        else if (client->Requests != nullptr && now - client->Requests->SentTick > client->ReplyTimeout)
            LobbyClientReset(client, LobbyTag("time"));
    }
    // The remainder is carried to the next update: 2350 ms add 2 seconds and leave 350. Without
    // it, updates 16 ms apart would each add nothing and the clock would stand still. This also
    // runs offline, so the clock and PreviousTick stay current between sessions.
    const uint32_t elapsed = now - client->ServerClockTick + client->ServerClockRest;
    client->ServerSeconds += elapsed / 1000;
    client->ServerClockRest = elapsed % 1000;
    client->ServerClockTick = now;
    client->PreviousTick = now;
    if (client->State == offline || client->State == LobbyTag("term")) return client->State;

    PingTableUpdate(client->Prober);
    MeasureUsers(client);

    for (;;)
    {
        // Peek leaves the message in the channel, so LobbyClientHandleMessage has to remove it
        // before it returns true; otherwise the same message would come round again. When none is
        // waiting, peek also updates the channel, which is what keeps the link moving here.
        uint32_t tag = 0, code = 0;
        const char *body = nullptr;
        const int length = LobbyChannelPeek(client->Channel, &tag, &code, &body);
        if (length < 0) break;
        const bool more = LobbyClientHandleMessage(client, tag, code, body, length);
        // A callback asked for destruction: no further callbacks are made, and LobbyClientUpdate
        // does the freeing.
        if (client->DestroyPending) return LobbyTag("term");
        if (!more) break;
        if (client->State == offline || client->State == LobbyTag("term")) break;
    }

    // Lists are reported after the messages, so a burst of records taken in one update leads to
    // one callback per list rather than one per record.
    for (int slot = 0; slot < kLobbyListSlots; slot++)
    {
        LobbyListSlot &s = client->Slots[slot];
        if (s.List == nullptr || s.Callback == nullptr) continue;
        if (NetListRefresh(s.List) == 0) continue;
        const LobbyEvent event = {0, LOBBY_EVENT_LIST, (uint32_t)slot, 0, s.List};
        s.Callback(client, &event, s.Argument);
    }

    if (client->NextServerMeasure != 0 && Passed(NetTickCount(), client->NextServerMeasure) && client->LobbyAddress != 0)
    {
        PingSendDirect(client->Prober, client->LobbyAddress, ServerMeasured, client);
        // Set ahead at once, so that updates made while the answer is under way do not send a ping
        // each.
        client->NextServerMeasure = NetTickCount() + kServerMeasureMs;
        if (client->NextServerMeasure == 0) client->NextServerMeasure = 1;
    }
    LobbyClientNotify(client, LOBBY_EVENT_IDLE, 0, 0, nullptr, 0);
    return client->State;
}

// Queues a request and sends its message. Returns the request id, which LobbyClientCancel accepts,
// -1 without a client or in a state that takes no requests, or -2 when memory is short.
int LobbyClientSend(LobbyClient *client, uint32_t code, const char *body, LobbyEventCallback callback, void *argument)
{
    if (client == nullptr) return -1;
    const uint32_t state = client->State;
    if (state != LobbyTag("acct") && state != LobbyTag("auth") && state != LobbyTag("idle") && state != LobbyTag("skey"))
        return -1;
    LobbyRequest *request = (LobbyRequest *)NetAllocClient(sizeof(LobbyRequest));
    if (request == nullptr) return -2;
    // Ids stay non-negative, so they never collide with the error results or with the -1 that
    // cancels everything; after 0x7FFFFFFF the count goes on at 0.
    client->RequestCounter = client->RequestCounter >= 0x7FFFFFFF ? 0 : client->RequestCounter + 1;
    request->Id = client->RequestCounter;
    request->Code = code;
    request->SentTick = NetTickCount();
    request->Callback = callback;
    request->Argument = argument;
    request->Next = nullptr;
    // Appending at the tail keeps the oldest request at the head, the only one whose age
    // UpdateClient has to check.
    LobbyRequest **tail = &client->Requests;
    while (*tail != nullptr) tail = &(*tail)->Next;
    *tail = request;

    if (body == nullptr) body = "";
    char record[2048];
    const char *text = body;
    if (code == LobbyTag("acct") || code == LobbyTag("auth") || code == LobbyTag("pass"))
    {
        // The link is TLS, so the password goes as typed, behind the version record.
        TagFieldCopy(record, sizeof(record), client->Version);
        TagFieldMerge(record, sizeof(record), body);
        text = record;
    }
    else if (code == LobbyTag("snap"))
    {
        const int channel = TagFieldGetInt(TagFieldFind(body, "CHAN"), 0);
        // Old results are cleared before the new snapshot is asked for, so the two do not mix in
        // the slot. A channel outside the snapshot slots empties nothing.
        if (channel >= LOBBY_SLOT_SNAPSHOT_FIRST && channel <= LOBBY_SLOT_SNAPSHOT_LAST) LobbyListEmpty(client, channel);
        client->SnapshotChannel = 0;
        client->SnapshotsOutstanding++;
    }
    else if (code == LobbyTag("move") && client->Slots[LOBBY_SLOT_ROOMS].List != nullptr)
    {
        char name[36];
        // A room that is in the room list is sent with its number as well: for a listed room with
        // Id 12, IDENT is set to 12 beside the NAME. With an empty or unlisted name the body goes
        // out unchanged.
        if (TagFieldGetString(TagFieldFind(body, "NAME"), name, sizeof(name), "") > 0)
        {
            NetSortedList *rooms = client->Slots[LOBBY_SLOT_ROOMS].List;
            for (int i = 0; i < NetListCount(rooms); i++)
            {
                const LobbyRoomRecord *room = (const LobbyRoomRecord *)NetListGet(rooms, i);
                if (room == nullptr || CompareNames(room->Name, name) != 0) continue;
                TagFieldCopy(record, sizeof(record), body);
                TagFieldSetInt(record, sizeof(record), "IDENT", room->Id);
                text = record;
                break;
            }
        }
    }
    LobbyChannelSend(client->Channel, code, 0, text, -1);
    // The record may hold a password: it leaves only through the link.
    if (text == record) NetWipeMemory(record, sizeof(record));
    return request->Id;
}

// Takes the first free slot and returns the base plus its number, or -1 when all are taken. Slots
// are reused, so a handle should be forgotten once its listener is gone.
int LobbyClientAddListener(LobbyClient *client, int kind, LobbyEventCallback callback, void *argument)
{
    if (client == nullptr) return -1;
    for (int i = 0; i < kLobbyListeners; i++)
    {
        LobbyListener &listener = client->Listeners[i];
        if (listener.Kind != -1) continue;
        listener.Kind = kind;
        listener.OneShot = 0;
        listener.Callback = callback;
        listener.Argument = argument;
        return kLobbyListenerBase + i;
    }
    return -1;
}

int LobbyClientRemoveListener(LobbyClient *client, int handle)
{
    const int i = handle - kLobbyListenerBase;
    if (client == nullptr || i < 0 || i >= kLobbyListeners || client->Listeners[i].Kind == -1) return 0;
    client->Listeners[i].Kind = -1;
    client->Listeners[i].Callback = nullptr;
    client->Listeners[i].OneShot = 0;
    return 1;
}

int LobbyClientAddOneShot(LobbyClient *client, int kind, LobbyEventCallback callback, void *argument)
{
    const int handle = LobbyClientAddListener(client, kind, callback, argument);
    if (handle >= 0) client->Listeners[handle - kLobbyListenerBase].OneShot = 1;
    return handle;
}

// Takes either a one-shot listener's handle, a request id, or -1 for every queued request. Returns
// 1 when something was cancelled. An ordinary listener is left alone and needs
// LobbyClientRemoveListener.
int LobbyClientCancel(LobbyClient *client, int value)
{
    if (client == nullptr) return 0;
    // The sign test matters for -1, which has every bit set and would otherwise pass as a handle.
    if ((value & kLobbyListenerBase) != 0 && value > 0)
    {
        const int i = value - kLobbyListenerBase;
        if (i < 0 || i >= kLobbyListeners || !client->Listeners[i].OneShot) return 0;
        return LobbyClientRemoveListener(client, value);
    }
    int matched = 0;
    for (LobbyRequest *r = client->Requests; r != nullptr; r = r->Next)
    {
        if (value != -1 && r->Id != value) continue;
        // The request itself stays queued, so its age still counts toward the reply timeout.
        r->Callback = nullptr;
        matched = 1;
    }
    return matched;
}

uint32_t LobbyClientSetReceiveTimeout(LobbyClient *client, uint32_t milliseconds)
{
    if (client == nullptr) return 0;
    const uint32_t previous = client->ReceiveTimeout;
    // Only the stored value changes; a deadline already running is not moved.
    client->ReceiveTimeout = milliseconds;
    return previous;
}

// Opening a slot that is already open only replaces its callback and returns the same list. List
// and index are made together or not at all.
NetSortedList *LobbyClientOpenList(LobbyClient *client, int slot, LobbyEventCallback callback, void *argument)
{
    if (client == nullptr || slot < 0 || slot >= kLobbyListSlots) return nullptr;
    LobbyListSlot &s = client->Slots[slot];
    if (s.List == nullptr)
    {
        s.Index = HashIndexCreate(1000, 2000);
        s.List = NetListCreate(100, 100, 0);
        if (s.Index == nullptr || s.List == nullptr)
        {
            HashIndexDestroy(s.Index);
            NetListDestroy(s.List);
            s.Index = nullptr;
            s.List = nullptr;
            return nullptr;
        }
        // The list carries its index with it, so LobbyClientCloseList can find the index from the
        // list alone.
        NetListSetUser(s.List, s.Index);
    }
    s.Callback = callback;
    s.Argument = argument;
    return s.List;
}

void LobbyClientCloseList(LobbyClient *client, int slot, NetSortedList *list)
{
    if (client == nullptr || slot < 0 || slot >= kLobbyListSlots || list == nullptr) return;
    LobbyListSlot &s = client->Slots[slot];
    HashIndex *index = (HashIndex *)NetListGetUser(list);
    while (NetListCount(list) > 0) FreeMemoryThunk(NetListRemoveAt(list, NetListCount(list) - 1));
    HashIndexDestroy(index);
    NetListDestroy(list);
    s.Callback = nullptr;
    s.Argument = nullptr;
    // The slot lets go only of the list it really holds; its callback is cleared in either case.
    if (s.List == list)
    {
        s.List = nullptr;
        s.Index = nullptr;
    }
}

// For slots filled by LobbyListPutInt. The record still belongs to the list and is valid until it
// is replaced, removed or the list is emptied.
void *LobbyClientFindInList(LobbyClient *client, int slot, int32_t key)
{
    if (client == nullptr || slot < 0 || slot >= kLobbyListSlots || client->Slots[slot].Index == nullptr) return nullptr;
    NetListItem item = (NetListItem)HashIndexFindInt(client->Slots[slot].Index, key);
    return NetListItemData(client->Slots[slot].List, item);
}

// Takes ownership of record and adds, replaces or removes: no item and a record adds, both
// replace, an item without a record removes, and neither does nothing.
static void PutItem(LobbyClient *client, int slot, NetListItem item, void *record, bool byText, int32_t key, const char *text)
{
    LobbyListSlot &s = client->Slots[slot];
    if (item != nullptr)
    {
        void *old = NetListItemData(s.List, item);
        if (record != nullptr)
        {
            // The list item survives with new data, so the index entry stays right and needs no
            // update. The old record is freed only once the list no longer refers to it.
            NetListReplace(s.List, item, record);
            FreeMemoryThunk(old);
            return;
        }
        if (byText)
            HashIndexRemoveText(s.Index, text);
        else
            HashIndexRemoveInt(s.Index, key);
        FreeMemoryThunk(NetListRemove(s.List, item));
        NetListMarkChanged(s.List, 1);
        return;
    }
    if (record == nullptr) return;
    NetListItem added = NetListAdd(s.List, record);
    if (added == nullptr)
    {
        // The list did not take the record, and the caller has already given it up.
        FreeMemoryThunk(record);
        return;
    }
    if (byText)
        HashIndexAddText(s.Index, text, added);
    else
        HashIndexAddInt(s.Index, key, added);
}

void LobbyListPutInt(LobbyClient *client, int slot, int32_t key, void *record)
{
    if (client->Slots[slot].List == nullptr)
    {
        // Nobody opened this list, but the record was handed over all the same and has to be freed
        // here.
        FreeMemoryThunk(record);
        return;
    }
    PutItem(client, slot, (NetListItem)HashIndexFindInt(client->Slots[slot].Index, key), record, false, key, nullptr);
}

void LobbyListPutText(LobbyClient *client, int slot, const char *key, void *record)
{
    if (client->Slots[slot].List == nullptr)
    {
        FreeMemoryThunk(record);
        return;
    }
    PutItem(client, slot, (NetListItem)HashIndexFindText(client->Slots[slot].Index, key), record, true, 0, key);
}

// For "room", "self" and "serv" the result points into the client itself, so it is valid only as
// long as the client and its contents change as the session goes on.
const void *LobbyClientGetRecord(LobbyClient *client, uint32_t code)
{
    if (client == nullptr) return nullptr;
    switch (code)
    {
    case LobbyTag("acct"):
    case LobbyTag("user"): return client->AccountName;
    case LobbyTag("autd"): return client->AuthReply;
    case LobbyTag("conf"): return client->Config;
    case LobbyTag("perd"): return client->PersonaReply;
    case LobbyTag("pers"): return client->Self.Name;
    case LobbyTag("room"): return &client->Room;
    case LobbyTag("self"): return &client->Self;
    case LobbyTag("serv"): return &client->ServerStats;
    default: return nullptr;
    }
}

void LobbyClientSetRoomCount(LobbyClient *client, int32_t id, int32_t count)
{
    LobbyRoomRecord *room = (LobbyRoomRecord *)LobbyClientFindInList(client, LOBBY_SLOT_ROOMS, id);
    if (room == nullptr || room->Users == count) return;
    room->Users = count;
    // The text keeps the last three digits at most: 1234 users show as "234", while Users holds
    // the full count.
    std::snprintf(room->UsersText, sizeof(room->UsersText), "%u", (uint32_t)count % 1000u);
    NetListMarkChanged(client->Slots[LOBBY_SLOT_ROOMS].List, 1);
}

void LobbyClientChangeRoom(LobbyClient *client, int32_t count, int32_t id, const char *name, uint32_t flags)
{
    client->Room.Id = id;
    LobbyClientSetRoomCount(client, id, count);
    std::strncpy(client->Room.Name, name != nullptr ? name : "", sizeof(client->Room.Name) - 1);
    client->Room.Name[sizeof(client->Room.Name) - 1] = 0;
    client->Room.Flags = flags;
    // Listeners hear of the move with Room already describing the new room, but with the old
    // room's users and games still in their lists. Those are emptied afterwards, which touches the
    // client again, so a caller whose listeners may destroy it must hold Busy.
    LobbyClientNotify(client, LOBBY_EVENT_NOTICE, LobbyTag("move"), 0, client->Room.Name, 0);
    LobbyListEmpty(client, LOBBY_SLOT_USERS);
    LobbyListEmpty(client, LOBBY_SLOT_ROOM_GAMES);
}
