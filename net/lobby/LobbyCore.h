#pragma once
// The game's one connection to the online lobby: it owns the lobby client,
// introduces the game with its version record, connects, logs in and carries
// every lobby command the game side sends, one on the wire at a time. A
// command's reply comes back through its reply handler and ends in the
// sender's user callback. Everything runs on the main thread, inside Update.
#include "net/lib/LobbyClient.h"

#include <cstdint>

struct PingTable;

typedef int (*LobbyUserCallback)(const LobbyEvent *event, void *userValue);
typedef int (*LobbyIdleCallback)(void *context);

struct LobbyCommand
{
    LobbyCommand *Next;
    LobbyCommand *Previous;
    uint32_t Code;
    char *Body;                      // heap copy, or null
    LobbyEventCallback ReplyHandler; // null: no reply awaited
    void *HandlerContext;
    LobbyUserCallback UserCallback;
    void *UserValue;
    int32_t Id;
    int32_t GroupId;
    int32_t RequestId;               // -1 before sending
};

struct LobbySubscriber
{
    LobbyEventCallback Callback;
    void *Context;
};

struct LobbyIdleEntry
{
    LobbyIdleCallback Callback;
    void *Context;
};

enum
{
    kLobbySubscriberKinds = 6,
    kLobbySubscribersPerKind = 16,
    kLobbyIdleEntries = 16,
    kLobbyPersonaSlots = 4,
};

// The lobby's connection settings: the settings store's "LobbyHost",
// "LobbyPort" and "LobbyCA" when present, else these.
constexpr const char *kLobbyDefaultHost = "*localhost";
constexpr int kLobbyDefaultPort = 20990;
constexpr const char *kLobbyDefaultAuthority = "NET/LobbyCA.pem";

class LobbyCore
{
public:
    static LobbyCore &Get();
    virtual ~LobbyCore();

    int Init();
    int Connect(bool loopback, LobbyUserCallback callback, void *userValue);
    int Login(const char *account, const char *password, LobbyUserCallback callback, void *userValue, bool terms);
    int SendCommand(uint32_t code, const char *body, LobbyEventCallback replyHandler, void *handlerContext,
                    LobbyUserCallback callback, void *userValue, bool front);
    void Update();
    void CompleteCommand(const LobbyEvent *event);
    static void ForwardReply(LobbyClient *client, const LobbyEvent *event, void *context);
    void CancelCommand(int32_t id);
    void CancelCommandGroup(int32_t id);
    void CancelCommandsFor(LobbyUserCallback callback, bool all);
    void CancelAllCommands();
    int Subscribe(int kind, LobbyEventCallback callback, void *context);
    void Unsubscribe(int kind, LobbyEventCallback callback, void *context);
    int AddIdleCallback(LobbyIdleCallback callback, void *context);
    void RemoveIdleCallback(LobbyIdleCallback callback, void *context);
    bool HasIdleCallback(LobbyIdleCallback callback, void *context) const;
    void SetLostHandler(LobbyEventCallback handler, void *context);
    const char *GetConfigRecord() const;
    const void *GetServerRecord() const;
    int Disconnect();

    // Personas (the slots the login reply fills).
    const char *GetPersonaName(int slot) const;
    int SelectPersonaByIndex(int slot, LobbyUserCallback callback, void *userValue);
    int SelectPersona(const char *name, LobbyUserCallback callback, void *userValue);

    // The race's encoded result of a finished online race: up to 1023
    // characters into the pending statistics report's RESU (gLobbyStatReport)
    // while the report holds an AUTH value.
    void SetRaceResult(const char *text);

    bool IsConnected() const { return Connected != 0; }
    LobbyClient *Client() const { return ClientHandle; }
    const LobbyCommand *InFlight() const { return InFlightCommand; }
    const LobbyCommand *QueueHead() const { return Head; }
    // Whether a command of the code is on the wire or queued.
    bool IsPending(uint32_t code) const;
    // The command of the id on the wire or queued; null once it was answered or cancelled.
    const LobbyCommand *FindCommand(int32_t id) const;
    // The prober of the game and room lists' latencies, or null before Init.
    PingTable *Pinger() const { return Prober; }

    char PersonaNames[kLobbyPersonaSlots][16];
    uint32_t OwnAddress;
    uint8_t GroupFlag;
    uint8_t ReportAccepted;

    // Shared with the lobby objects' reply handlers.
    static void OnAuthReply(LobbyClient *client, const LobbyEvent *event, void *context);
    static void OnPersonaReply(LobbyClient *client, const LobbyEvent *event, void *context);
    // The statistics report of the last race ("rank"): 0 when it holds no
    // result, -1 when not connected. Its reply, accepted or not, empties it.
    int SendPendingRankReport(LobbyUserCallback callback, void *userValue);
    static void OnRankReply(LobbyClient *client, const LobbyEvent *event, void *context);
    // The process-wide command id counter (exposed so its wrap can be tested).
    static int32_t sCommandCounter;

private:
    LobbyCore();
    static void OnConnectEvent(LobbyClient *client, const LobbyEvent *event, void *context);
    static void OnDisconnectEvent(LobbyClient *client, const LobbyEvent *event, void *context);
    static void OnMessageEvent(LobbyClient *client, const LobbyEvent *event, void *context);
    static void OnGameEvent(LobbyClient *client, const LobbyEvent *event, void *context);
    LobbyCommand *NewCommand(uint32_t code, const char *body, LobbyEventCallback replyHandler, void *handlerContext,
                             LobbyUserCallback callback, void *userValue);
    void Unlink(LobbyCommand *command);
    void DropInFlight();
    void Fan(int kind, const LobbyEvent *event);

    LobbySubscriber Subscribers[kLobbySubscriberKinds][kLobbySubscribersPerKind];
    LobbyIdleEntry IdleEntries[kLobbyIdleEntries];
    LobbyCommand *Head;
    LobbyCommand *Tail;
    LobbyClient *ClientHandle;
    uint8_t Connected;
    LobbyCommand *InFlightCommand;
    LobbyEventCallback LostHandler;
    void *LostContext;
    PingTable *Prober;
    int32_t CurrentGroup;
    int ListenerHandles[3];
};

int LobbyStart();
