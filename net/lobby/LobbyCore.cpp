/*
 * Queues lobby commands and puts them on the wire one at a time over a single client connection.
 * SendCommand only appends to a linked queue; Update pumps the client, runs the idle callbacks and
 * then moves the queue's head into the in-flight slot once that is empty. A reply goes to the
 * command's reply handler, which calls CompleteCommand to run the sender's callback and free the
 * command. Cancelling frees commands without calling that callback. Init must create the client
 * before Connect, and a successful Connect must finish before commands are accepted. Unasked
 * messages and notices are fanned out to the subscribers.
 */
#include "net/lobby/LobbyCore.h"
#include "net/lobby/NewsFetcher.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetLibrary.h"
#include "net/lib/NetMemory.h"
#include "net/lib/PingTable.h"
#include "net/lib/SecureConnection.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/Lobby.h"
#include "net/lobby/LobbyAccount.h"
#include "net/lobby/LobbyChat.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyPersona.h"
#include "net/lobby/LobbyProduct.h"
#include "net/lobby/LobbyRankings.h"
#include "platform/Files.h"
#include "race/online/OnlineNetLinks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The last id handed out. NewCommand steps it before use, so ids start at 1, and zero or negative
// results stay free to mean no command or an error.
int32_t LobbyCore::sCommandCounter = 0;

static const uint32_t kConnectTimeoutMs = 60000;
static const uint32_t kLobbyReceiveTimeout = 40000;

LobbyCore &LobbyCore::Get()
{
    // Built on the first call and destroyed at program exit, where the destructor closes a
    // connection that is still open.
    static LobbyCore core;
    return core;
}

LobbyCore::LobbyCore()
{
    std::memset(PersonaNames, 0, sizeof(PersonaNames));
    OwnAddress = 0;
    GroupFlag = 0;
    ReportAccepted = 0;
    std::memset(Subscribers, 0, sizeof(Subscribers));
    std::memset(IdleEntries, 0, sizeof(IdleEntries));
    Head = Tail = nullptr;
    ClientHandle = nullptr;
    Connected = 0;
    InFlightCommand = nullptr;
    LostHandler = nullptr;
    LostContext = nullptr;
    Prober = nullptr;
    CurrentGroup = 0;
    // -1 marks a listener that is not registered; Disconnect removes only handles of zero or more.
    ListenerHandles[0] = ListenerHandles[1] = ListenerHandles[2] = -1;
}

LobbyCore::~LobbyCore()
{
    // Disconnect empties the queue only while a client exists; the call after it covers a queue
    // left without one.
    Disconnect();
    CancelAllCommands();
}

// Releases the command and its body. The caller must first have taken it out of the queue or the
// in-flight slot, because no pointer to it is cleared here.
static void FreeCommand(LobbyCommand *command)
{
    if (command == nullptr) return;
    // A login or account body holds a password.
    if (command->Body != nullptr) NetWipeMemory(command->Body, (int)std::strlen(command->Body));
    FreeMemoryThunk(command->Body);
    FreeMemoryThunk(command);
}

// Builds a command that is not yet linked anywhere; the caller queues it or makes it the in-flight
// one. The body is copied, so the caller's buffer may go away at once, and an empty body is stored
// as null. Null comes back when either allocation fails, with nothing left allocated.
LobbyCommand *LobbyCore::NewCommand(uint32_t code, const char *body, LobbyEventCallback replyHandler,
                                    void *handlerContext, LobbyUserCallback callback, void *userValue)
{
    LobbyCommand *command = (LobbyCommand *)NetAllocClient(sizeof(LobbyCommand));
    if (command == nullptr) return nullptr;
    std::memset(command, 0, sizeof(*command));
    if (body != nullptr && body[0] != 0)
    {
        const size_t length = std::strlen(body);
        command->Body = (char *)NetAllocClient((int)length + 1);
        if (command->Body == nullptr)
        {
            FreeMemoryThunk(command);
            return nullptr;
        }
        std::memcpy(command->Body, body, length + 1);
    }
    command->Code = code;
    command->ReplyHandler = replyHandler;
    command->HandlerContext = handlerContext;
    command->UserCallback = callback;
    command->UserValue = userValue;
    // The limit is tested before the increment, so the signed counter never overflows: 41 gives
    // 42, while 0x7FFFFFFF gives 1.
    sCommandCounter = sCommandCounter >= 0x7FFFFFFF || sCommandCounter < 0 ? 1 : sCommandCounter + 1;
    command->Id = sCommandCounter;
    if (GroupFlag)
    {
        // The first command made while GroupFlag is set lends its id to the group: ids 7, 8 and 9
        // all get group 7. The group ends only when a command is made with the flag clear;
        // clearing and setting the flag with no command between continues the old group.
        if (CurrentGroup == 0) CurrentGroup = command->Id;
        command->GroupId = CurrentGroup;
    }
    else
        CurrentGroup = 0;
    // Tells DropInFlight that the client has no request to cancel yet.
    command->RequestId = -1;
    return command;
}

// The command must be in the queue. An in-flight command has null links, so passing it here would
// set Head and Tail to null and lose the commands still waiting.
void LobbyCore::Unlink(LobbyCommand *command)
{
    if (command->Previous != nullptr) command->Previous->Next = command->Next;
    else Head = command->Next;
    if (command->Next != nullptr) command->Next->Previous = command->Previous;
    else Tail = command->Previous;
    command->Next = command->Previous = nullptr;
}

// Queues a command for a later Update and returns its positive id, -1 when not connected or -2
// when out of memory. With front set it overtakes the waiting commands, but not the one already on
// the wire.
int LobbyCore::SendCommand(uint32_t code, const char *body, LobbyEventCallback replyHandler, void *handlerContext,
                           LobbyUserCallback callback, void *userValue, bool front)
{
    if (!Connected) return -1;
    LobbyCommand *command = NewCommand(code, body, replyHandler, handlerContext, callback, userValue);
    if (command == nullptr) return -2;
    if (front)
    {
        command->Next = Head;
        if (Head != nullptr) Head->Previous = command;
        else Tail = command;
        Head = command;
    }
    else
    {
        command->Previous = Tail;
        if (Tail != nullptr) Tail->Next = command;
        else Head = command;
        Tail = command;
    }
    return command->Id;
}

// Ends the in-flight command, whether its reply reports success or failure. The event is null for
// a command sent without a reply handler, so a user callback must be ready for that.
void LobbyCore::CompleteCommand(const LobbyEvent *event)
{
    LobbyCommand *command = InFlightCommand;
    if (command == nullptr) return;
    // The slot is cleared before the callback runs, so a callback that cancels commands cannot
    // free this one, which is still needed for the FreeCommand below.
    InFlightCommand = nullptr;
    if (command->UserCallback != nullptr) command->UserCallback(event, command->UserValue);
    FreeCommand(command);
}

// A reply handler for commands whose reply needs no handling of its own. The command's handler
// context must be the core.
void LobbyCore::ForwardReply(LobbyClient *, const LobbyEvent *event, void *context)
{
    ((LobbyCore *)context)->CompleteCommand(event);
}

// Gives up the command on the wire: its request is cancelled at the client while one exists, and
// its user callback is not called.
void LobbyCore::DropInFlight()
{
    LobbyCommand *command = InFlightCommand;
    if (command == nullptr) return;
    InFlightCommand = nullptr;
    if (command->RequestId != -1 && ClientHandle != nullptr) LobbyClientCancel(ClientHandle, command->RequestId);
    FreeCommand(command);
}

// Removes one command, on the wire or queued, without telling its sender. An id that is not found
// changes nothing.
void LobbyCore::CancelCommand(int32_t id)
{
    if (InFlightCommand != nullptr && InFlightCommand->Id == id)
    {
        DropInFlight();
        return;
    }
    for (LobbyCommand *c = Head; c != nullptr; c = c->Next)
        if (c->Id == id)
        {
            Unlink(c);
            FreeCommand(c);
            return;
        }
}

// Cancels the named command and the queued commands of its group. With 7, 8 and 9 queued as group
// 7, cancelling 8 also removes 7 and 9. A different command of the group that is already on the
// wire is left to finish.
void LobbyCore::CancelCommandGroup(int32_t id)
{
    int32_t group = 0;
    if (InFlightCommand != nullptr && InFlightCommand->Id == id) group = InFlightCommand->GroupId;
    for (LobbyCommand *c = Head; c != nullptr && group == 0; c = c->Next)
        if (c->Id == id) group = c->GroupId;
    // This frees the command, which is why its group was read beforehand.
    CancelCommand(id);
    // Group 0 means ungrouped; going on would remove every ungrouped command in the queue.
    if (group == 0) return;
    for (LobbyCommand *c = Head; c != nullptr;)
    {
        LobbyCommand *next = c->Next;
        if (c->GroupId == group)
        {
            Unlink(c);
            FreeCommand(c);
        }
        c = next;
    }
}

// Cancels by user callback: the first match only, or all of them. The in-flight command is tried
// before the queue. A null callback instead drops whatever is in flight and leaves the queue
// alone.
void LobbyCore::CancelCommandsFor(LobbyUserCallback callback, bool all)
{
    if (callback == nullptr)
    {
        DropInFlight();
        return;
    }
    if (InFlightCommand != nullptr && InFlightCommand->UserCallback == callback)
    {
        DropInFlight();
        if (!all) return;
    }
    for (LobbyCommand *c = Head; c != nullptr;)
    {
        // Read before the command may be freed.
        LobbyCommand *next = c->Next;
        if (c->UserCallback == callback)
        {
            Unlink(c);
            FreeCommand(c);
            if (!all) return;
        }
        c = next;
    }
}

void LobbyCore::CancelAllCommands()
{
    DropInFlight();
    while (Head != nullptr)
    {
        LobbyCommand *c = Head;
        Unlink(c);
        FreeCommand(c);
    }
}

// Adds a callback and context pair for one event kind. Returns 0 also when the pair is already
// there, so repeating the call does not double the delivery; -1 means a bad kind, a null callback
// or 16 slots in use.
int LobbyCore::Subscribe(int kind, LobbyEventCallback callback, void *context)
{
    if (kind < 0 || kind >= kLobbySubscriberKinds || callback == nullptr) return -1;
    LobbySubscriber *list = Subscribers[kind];
    // The whole list is searched for the pair first, since a slot freed by Unsubscribe can lie
    // ahead of an existing entry.
    for (int i = 0; i < kLobbySubscribersPerKind; i++)
        if (list[i].Callback == callback && list[i].Context == context) return 0;
    for (int i = 0; i < kLobbySubscribersPerKind; i++)
        if (list[i].Callback == nullptr)
        {
            list[i].Callback = callback;
            list[i].Context = context;
            return 0;
        }
    return -1;
}

void LobbyCore::Unsubscribe(int kind, LobbyEventCallback callback, void *context)
{
    if (kind < 0 || kind >= kLobbySubscriberKinds) return;
    // The slot is emptied in place and the others do not move, so a callback may unsubscribe while
    // Fan is walking the list without another one being skipped.
    for (LobbySubscriber &s : Subscribers[kind])
        if (s.Callback == callback && s.Context == context) s = LobbySubscriber{nullptr, nullptr};
}

bool LobbyCore::IsPending(uint32_t code) const
{
    if (InFlightCommand != nullptr && InFlightCommand->Code == code) return true;
    for (const LobbyCommand *c = Head; c != nullptr; c = c->Next)
        if (c->Code == code) return true;
    return false;
}

// Error results of SendCommand can be passed in and find nothing. The core owns the command
// returned, and the pointer is dead once that command completes or is cancelled.
const LobbyCommand *LobbyCore::FindCommand(int32_t id) const
{
    if (id <= 0) return nullptr;
    if (InFlightCommand != nullptr && InFlightCommand->Id == id) return InFlightCommand;
    for (const LobbyCommand *c = Head; c != nullptr; c = c->Next)
        if (c->Id == id) return c;
    return nullptr;
}

// Registers a function that Update calls on each pass until it returns a negative value or is
// removed. A pair already present counts as success; -1 means a null callback or a full table.
int LobbyCore::AddIdleCallback(LobbyIdleCallback callback, void *context)
{
    if (callback == nullptr) return -1;
    for (const LobbyIdleEntry &e : IdleEntries)
        if (e.Callback == callback && e.Context == context) return 0;
    for (LobbyIdleEntry &e : IdleEntries)
        if (e.Callback == nullptr)
        {
            e.Callback = callback;
            e.Context = context;
            return 0;
        }
    return -1;
}

void LobbyCore::RemoveIdleCallback(LobbyIdleCallback callback, void *context)
{
    for (LobbyIdleEntry &e : IdleEntries)
        if (e.Callback == callback && e.Context == context)
        {
            e.Callback = nullptr;
            e.Context = nullptr;
            return;
        }
}

bool LobbyCore::HasIdleCallback(LobbyIdleCallback callback, void *context) const
{
    for (const LobbyIdleEntry &e : IdleEntries)
        if (e.Callback == callback && e.Context == context) return true;
    return false;
}

void LobbyCore::SetLostHandler(LobbyEventCallback handler, void *context)
{
    LostHandler = handler;
    LostContext = context;
}

void LobbyCore::SetRaceResult(const char *text)
{
    LobbyStatReport &r = gLobbyStatReport;
    if (text == nullptr || r.Auth[0] == 0) return;
    // One byte is kept for the terminator, so a longer text is cut to fit.
    const size_t length = strnlen(text, sizeof(r.Result) - 1);
    std::memcpy(r.Result, text, length);
    r.Result[length] = 0;
}

const char *LobbyCore::GetConfigRecord() const
{
    return ClientHandle != nullptr ? (const char *)LobbyClientGetRecord(ClientHandle, LobbyTag("conf")) : nullptr;
}

// Unlike the configuration record, this one is withheld until the connection is established.
const void *LobbyCore::GetServerRecord() const
{
    return ClientHandle != nullptr && Connected ? LobbyClientGetRecord(ClientHandle, LobbyTag("serv")) : nullptr;
}

void LobbyCore::Fan(int kind, const LobbyEvent *event)
{
    for (int i = 0; i < kLobbySubscribersPerKind; i++)
    {
        // A copy, so the entry being called stays whole if the callback changes the table. A
        // subscriber added to a later slot during the pass receives this same event.
        const LobbySubscriber s = Subscribers[kind][i];
        if (s.Callback != nullptr) s.Callback(ClientHandle, event, s.Context);
    }
}

void LobbyCore::OnMessageEvent(LobbyClient *, const LobbyEvent *event, void *context)
{
    ((LobbyCore *)context)->Fan(LOBBY_EVENT_MESSAGE, event);
}

void LobbyCore::OnGameEvent(LobbyClient *, const LobbyEvent *event, void *context)
{
    ((LobbyCore *)context)->Fan(LOBBY_EVENT_NOTICE, event);
}

// Finishes the command that Connect placed in flight; an event arriving without one is ignored. On
// failure the user callback still runs and can read the status.
void LobbyCore::OnConnectEvent(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyCore *core = (LobbyCore *)context;
    if (core->InFlightCommand == nullptr || core->InFlightCommand->Code != LobbyTag("conn")) return;
    if (event->Status == 0)
    {
        // Must come before SendCommand, which refuses while this is 0.
        core->Connected = 1;
        char body[64] = "";
        TagFieldFormat(body, sizeof(body), "MYGAME=1 STATS=5000 ASYNC=1 MESGS=1");
        // Queued before the user callback runs, so it goes ahead of commands that callback
        // appends. It has no reply handler, so Update completes it as soon as it is sent.
        core->SendCommand(LobbyTag("sele"), body, nullptr, nullptr, nullptr, nullptr, false);
    }
    core->CompleteCommand(event);
}

void LobbyCore::OnDisconnectEvent(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyCore *core = (LobbyCore *)context;
    if (event->Code != LobbyTag("disc")) return;
    // The senders of the dropped commands are not called back; the lost handler is the one notice.
    // It runs after the state is cleared, and the client itself remains, so Connect accepts a new
    // attempt.
    core->CancelAllCommands();
    core->Connected = 0;
    if (core->LostHandler != nullptr) core->LostHandler(nullptr, event, core->LostContext);
}

static void IgnoreLog(void *, const char *) {}

// The lobby's authority file: the settings store's "LobbyCA", else the default.
static void ApplyAuthorityFile()
{
    char path[512];
    if (!gLobbyGameLinks.ReadSetting("LobbyCA", path, sizeof(path)) || path[0] == 0)
        std::strcpy(path, kLobbyDefaultAuthority);
    // Data paths are written with '\\' and any case; the file system wants its own.
    char resolved[512];
    // A path that cannot be resolved is handed over as it was written.
    SecureSetAuthorityFile(PlatformResolvePath(path, resolved, sizeof(resolved)) ? resolved : path);
}

// Creates the client and its listeners once; a further call returns 0 without doing anything until
// Disconnect has run.
int LobbyCore::Init()
{
    if (ClientHandle != nullptr) return 0;
    Prober = PingTableGet(500);
    if (Prober == nullptr) return -1;
    char version[1024];
    BuildLobbyVersionRecord(version, sizeof(version));
    ClientHandle = LobbyClientCreate(version, IgnoreLog, nullptr);
    if (ClientHandle == nullptr)
    {
        // Releases the ping table obtained above, which would otherwise stay held.
        Disconnect();
        return -1;
    }
    LobbyClientSetReceiveTimeout(ClientHandle, kLobbyReceiveTimeout);
    ListenerHandles[0] = LobbyClientAddListener(ClientHandle, LOBBY_EVENT_CONNECTION, OnDisconnectEvent, this);
    ListenerHandles[1] = LobbyClientAddListener(ClientHandle, LOBBY_EVENT_MESSAGE, OnMessageEvent, this);
    ListenerHandles[2] = LobbyClientAddListener(ClientHandle, LOBBY_EVENT_NOTICE, OnGameEvent, this);
    ApplyAuthorityFile();
    return 0;
}

// Starts a connection and returns the id of its command, or a negative value. It needs a client,
// an empty queue and nothing in flight. The outcome arrives later through OnConnectEvent and the
// user callback.
int LobbyCore::Connect(bool loopback, LobbyUserCallback callback, void *userValue)
{
    if (ClientHandle == nullptr || InFlightCommand != nullptr || Head != nullptr) return -1;
    LobbyClientReset(ClientHandle, 0);
    char host[64] = "127.0.0.1";
    int port = 9900;
    if (loopback)
    {
        // The LAN lobby: the chosen server's address and port, or the defaults.
        char lan[64] = "";
        int lanPort = 0;
        if (gLobbyGameLinks.LanLobby != nullptr && gLobbyGameLinks.LanLobby(lan, sizeof(lan), &lanPort) &&
            lan[0] != 0 && lanPort > 0 && lanPort < 65536)
        {
            // Address and port are taken together or not at all, so a chosen address is never
            // paired with the default port.
            std::snprintf(host, sizeof(host), "%s", lan);
            port = lanPort;
        }
    }
    else
    {
        if (!gLobbyGameLinks.ReadSetting("LobbyHost", host, sizeof(host)) || host[0] == 0)
            std::strcpy(host, kLobbyDefaultHost);
        char text[16];
        port = kLobbyDefaultPort;
        if (gLobbyGameLinks.ReadSetting("LobbyPort", text, sizeof(text)))
        {
            // Text that is not a number gives 0 and keeps the default port, as does a value
            // outside 1 to 65534: "70000" leaves 20990 in place.
            const int value = std::atoi(text);
            if (value > 0 && value < 65535) port = value;
        }
        // The setting is read again here, so a change made since Init applies to this connection.
        ApplyAuthorityFile();
    }
    const int result = LobbyClientConnect(ClientHandle, host, port, OnConnectEvent, this, kConnectTimeoutMs);
    if (result < 0) return result;
    // The flag is cleared while the connect command is made, so that it joins no group and
    // cancelling a group cannot take it along. The caller's flag is put back afterwards.
    const uint8_t group = GroupFlag;
    GroupFlag = 0;
    LobbyCommand *command = NewCommand(LobbyTag("conn"), nullptr, OnConnectEvent, this, callback, userValue);
    GroupFlag = group;
    if (command == nullptr) return -2;
    command->RequestId = result;
    // Placed in flight directly, bypassing the queue: SendCommand refuses before the connection is
    // up, and the request has already been started.
    InFlightCommand = command;
    return command->Id;
}

// Takes the persona names and the player's own address from a successful login reply, then
// completes the command in either case, so the user callback already sees the filled slots.
void LobbyCore::OnAuthReply(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyCore *core = (LobbyCore *)context;
    const char *body = (const char *)event->Body;
    if (event->Status == 0 && body != nullptr)
    {
        const char *personas = TagFieldFind(body, "PERSONAS");
        for (int i = 0; i < kLobbyPersonaSlots; i++)
        {
            char name[16] = "";
            // The first missing or empty item ends the list: "RED,BLUE" fills slots 0 and 1 and
            // empties slot 2.
            if (personas == nullptr || TagFieldGetItem(personas, name, sizeof(name), "", i, ',') <= 0 || name[0] == 0)
            {
                core->PersonaNames[i][0] = 0;
                break;
            }
            std::memcpy(core->PersonaNames[i], name, sizeof(name));
        }
        char address[32] = "";
        TagFieldGetString(TagFieldFind(body, "ADDR"), address, sizeof(address), "");
        core->OwnAddress = DottedAddressValue(address);
        NewsFetcher::Get(core).OpenConfigured();
    }
    core->CompleteCommand(event);
}

// Queues the login. An empty password is passed on, but a null one is refused, as is a missing
// account name. Country and language are sent only when the program supplies them.
int LobbyCore::Login(const char *account, const char *password, LobbyUserCallback callback, void *userValue, bool terms)
{
    if (!Connected || account == nullptr || account[0] == 0 || password == nullptr) return -1;
    char body[512] = "";
    TagFieldSetString(body, sizeof(body), "NAME", account);
    TagFieldSetString(body, sizeof(body), "PASS", password);
    if (terms) TagFieldSetInt(body, sizeof(body), "TOS", 1);
    const char *country = gLobbyGameLinks.CountryCode();
    if (country != nullptr) TagFieldSetString(body, sizeof(body), "FROM", country);
    const char *language = gLobbyGameLinks.LanguageCode();
    if (language != nullptr) TagFieldSetString(body, sizeof(body), "LANG", language);
    // The queued command holds its own copy of the body, so wiping this one does not damage it.
    // FreeCommand wipes the copy later.
    const int id = SendCommand(LobbyTag("auth"), body, OnAuthReply, this, callback, userValue, false);
    // The record held the password; it does not stay on the stack.
    NetWipeMemory(body, sizeof(body));
    return id;
}

// The lobby's heartbeat, to be called regularly. Replies are handled first, so a command completed
// in this pass lets the next one go out in the same pass, as can a command queued by an idle
// callback.
void LobbyCore::Update()
{
    if (ClientHandle == nullptr) return;
    NetIdle();
    LobbyClientUpdate(ClientHandle);
    if (Prober != nullptr) PingTableUpdate(Prober);
    for (LobbyIdleEntry &e : IdleEntries)
    {
        if (e.Callback == nullptr) continue;
        if (e.Callback(e.Context) < 0)
        {
            e.Callback = nullptr;
            e.Context = nullptr;
        }
    }
    // The client is tested again because a callback run above may have called Disconnect.
    if (InFlightCommand == nullptr && Head != nullptr && ClientHandle != nullptr)
    {
        LobbyCommand *command = Head;
        Unlink(command);
        InFlightCommand = command;
        command->RequestId =
            LobbyClientSend(ClientHandle, command->Code, command->Body, command->ReplyHandler, command->HandlerContext);
        // No reply will complete this command, so it ends here with a null event and the next pass
        // can send another.
        if (command->ReplyHandler == nullptr) CompleteCommand(nullptr);
    }
}

// Returns the core to its state before Init; Init's failure path uses it too. Subscribers, idle
// callbacks and the lost handler are forgotten and must be registered again after a new Init.
int LobbyCore::Disconnect()
{
    if (Prober != nullptr) PingTableRelease(Prober);
    Prober = nullptr;
    std::memset(Subscribers, 0, sizeof(Subscribers));
    std::memset(IdleEntries, 0, sizeof(IdleEntries));
    if (ClientHandle != nullptr)
    {
        // Done while the client still exists, so that the request on the wire can be cancelled
        // there.
        CancelAllCommands();
        for (int &handle : ListenerHandles)
        {
            // The listeners go before the reset, so a disconnect event it might raise does not
            // reach OnDisconnectEvent.
            if (handle >= 0) LobbyClientRemoveListener(ClientHandle, handle);
            handle = -1;
        }
        LobbyClientReset(ClientHandle, 0);
        LobbyClientDestroy(ClientHandle);
        ClientHandle = nullptr;
    }
    Connected = 0;
    InFlightCommand = nullptr;
    std::memset(PersonaNames, 0, sizeof(PersonaNames));
    LostHandler = nullptr;
    LostContext = nullptr;
    OwnAddress = 0;
    GroupFlag = 0;
    ReportAccepted = 0;
    return 0;
}

// Null means not connected or a bad slot; an unused slot gives an empty string. The pointer leads
// into the core's own array, which a later login reply or Disconnect overwrites.
const char *LobbyCore::GetPersonaName(int slot) const
{
    if (!Connected || slot < 0 || slot >= kLobbyPersonaSlots) return nullptr;
    return PersonaNames[slot];
}

void LobbyCore::OnPersonaReply(LobbyClient *, const LobbyEvent *event, void *context)
{
    ((LobbyCore *)context)->CompleteCommand(event);
}

int LobbyCore::SelectPersonaByIndex(int slot, LobbyUserCallback callback, void *userValue)
{
    if (!Connected || slot < 0 || slot >= kLobbyPersonaSlots || PersonaNames[slot][0] == 0) return -1;
    // The profile takes the name at once, before the server has answered the selection.
    gLobbyGameLinks.SetPlayerName(PersonaNames[slot]);
    char body[256] = "";
    TagFieldSetString(body, sizeof(body), "PERS", PersonaNames[slot]);
    TagFieldSetString(body, sizeof(body), "MID", NetMachineId());
    return SendCommand(LobbyTag("pers"), body, OnPersonaReply, this, callback, userValue, false);
}

int LobbyCore::SelectPersona(const char *name, LobbyUserCallback callback, void *userValue)
{
    if (!Connected || name == nullptr || name[0] == 0) return -1;
    // The comparison is exact, including case. Empty slots cannot match, since an empty name was
    // refused above.
    for (int slot = 0; slot < kLobbyPersonaSlots; slot++)
        if (std::strcmp(PersonaNames[slot], name) == 0) return SelectPersonaByIndex(slot, callback, userValue);
    return -1;
}

// Brings up the core first, then the objects that build on it. If Init fails, none of them is
// started and the online links stay as they were.
int LobbyStart()
{
    if (LobbyCore::Get().Init() < 0) return -1;
    LobbyPersona::Get();
    LobbyAccount::Get();
    NewsFetcher::Get(&LobbyCore::Get());
    LobbyGameRoom::Get().Start();
    LobbyChat::Get().Start();
    gOnlineNetLinks.GetLobbySetting = LobbyConfigSetting;
    gOnlineNetLinks.LobbyUpdate = [] { LobbyCore::Get().Update(); };
    return 0;
}
