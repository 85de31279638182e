#pragma once
// The lobby client: the network library's session with the online lobby. It
// reaches the redirector, is pointed to a lobby server, connects to it (TLS
// for both when the redirector name starts with '*'), and from then on sends
// the game's commands (four-character codes with tag-field bodies) and turns
// what the server sends into events, stored records and 36 sorted lists. The
// game owns one client and pumps it once a frame with LobbyClientUpdate;
// listeners and reply callbacks run inside that call.
#include "net/lib/LobbyRecords.h"

#include <cstdint>

struct LobbyChannel;
struct PingTable;
struct HashIndex;
struct NetSortedList;
struct LobbyClient;

enum
{
    LOBBY_EVENT_MESSAGE = 0,
    LOBBY_EVENT_CHAT = 1,
    LOBBY_EVENT_LIST = 2,
    LOBBY_EVENT_CONNECTION = 3,
    LOBBY_EVENT_NOTICE = 4,
    LOBBY_EVENT_IDLE = 5,
};

struct LobbyEvent
{
    int32_t RequestId;   // the request a reply answers, else 0
    int32_t Kind;        // LOBBY_EVENT_*
    uint32_t Code;       // the message tag, an event code ("conn", "disc", ...) or the list slot
    uint32_t Status;     // the message code, a "disc" reason, chat flags; 0 for lists
    const void *Body;    // text, a NetSortedList for list events, or null
};

typedef void (*LobbyEventCallback)(LobbyClient *client, const LobbyEvent *event, void *argument);

struct LobbyListener
{
    int32_t Kind;        // -1 free
    int32_t OneShot;     // frees itself after its first call
    LobbyEventCallback Callback;
    void *Argument;
};

struct LobbyRequest
{
    int32_t Id;
    uint32_t Code;
    uint32_t SentTick;
    LobbyEventCallback Callback;
    void *Argument;
    LobbyRequest *Next;
};

struct LobbyListSlot
{
    HashIndex *Index;
    NetSortedList *List;
    LobbyEventCallback Callback;
    void *Argument;
};

struct LobbyRoomState
{
    int32_t Id;
    uint32_t Flags;
    char Name[36];
    int32_t Numbers[11];
};

struct LobbyServerStats
{
    int32_t Enabled;     // STATS
    int32_t Received;
    int32_t UIL, UIR, UIG, GIP, GCR, GCM;
};

enum
{
    kLobbyListSlots = 36,
    kLobbyListeners = 32,
    kLobbyListenerBase = 0x1000,
    LOBBY_SLOT_ROOMS = 0,
    LOBBY_SLOT_USERS = 1,
    LOBBY_SLOT_RANKS = 2,
    LOBBY_SLOT_GAMES = 4,
    LOBBY_SLOT_ROOM_GAMES = 5,
    LOBBY_SLOT_SNAPSHOT_FIRST = 6,
    LOBBY_SLOT_SNAPSHOT_LAST = 29,
    LOBBY_SLOT_SETTINGS = 30,
    LOBBY_SLOT_MEMBERS_FIRST = 31,
    LOBBY_SLOT_MEMBERS_LAST = 34,
};

constexpr uint32_t kLobbyConnectTimeoutMs = 120000;
constexpr uint32_t kLobbyReceiveTimeoutMs = 60000;
constexpr uint32_t kLobbyReplyTimeoutMs = 30000;

typedef void (*LobbyLogCallback)(void *context, const char *text);

struct LobbyClient
{
    LobbyChannel *Channel;
    PingTable *Prober;
    uint32_t State;                 // "offl", "init", "rdir", "conn", "skey", "idle", "auth", "acct", "term"
    uint32_t Deadline;
    uint32_t PreviousTick;
    int32_t ServerRoundTrip;        // ms, -1 not measured
    uint32_t NextServerMeasure;     // 0 none
    int32_t MeasureFailures;
    int32_t UserCursor;
    uint32_t ConnectTimeout, ReceiveTimeout, ReplyTimeout;
    uint8_t SessionKey[16];         // first byte 0: none
    char Version[256];
    char AuthReply[512];
    char PersonaReply[512];
    char Config[2052];
    char AccountName[20];
    LobbyUserRecord Self;
    LobbyRoomState Room;
    LobbyListSlot Slots[kLobbyListSlots];
    int32_t LobbyPort;
    uint32_t LobbyAddress;
    int32_t RedirectorPort;
    int32_t Session;                // SESS
    uint32_t OwnAddress;
    uint32_t OwnLocalAddress;
    int32_t More, ServerSlots;
    int32_t SnapshotChannel, SnapshotsOutstanding;
    LobbyListener Listeners[kLobbyListeners];
    LobbyRequest *Requests;
    int32_t RequestCounter;
    LobbyLogCallback Log;
    void *LogContext;
    uint32_t ServerSeconds, ServerClockTick, ServerClockRest;
    LobbySettingsRecord UserSettings[4];
    LobbyServerStats ServerStats;
    char HostName[64];              // a leading '*' asks for TLS
    // A callback may destroy the client while the client is handling a message: the
    // destruction then waits until the handling is over.
    int32_t Busy;
    uint8_t DestroyPending;
};

LobbyClient *LobbyClientCreate(const char *version, LobbyLogCallback log, void *logContext);
void LobbyClientDestroy(LobbyClient *client);
// Returns the one-shot handle of the callback, 0 without one, or -1.
int LobbyClientConnect(LobbyClient *client, const char *host, int port, LobbyEventCallback callback, void *argument,
                       uint32_t connectTimeout);
void LobbyClientReset(LobbyClient *client, uint32_t reason);
uint32_t LobbyClientUpdate(LobbyClient *client);
// The request id, -1 when the state takes no commands, -2 without memory.
int LobbyClientSend(LobbyClient *client, uint32_t code, const char *body, LobbyEventCallback callback, void *argument);
int LobbyClientAddListener(LobbyClient *client, int kind, LobbyEventCallback callback, void *argument);
int LobbyClientRemoveListener(LobbyClient *client, int handle);
int LobbyClientAddOneShot(LobbyClient *client, int kind, LobbyEventCallback callback, void *argument);
int LobbyClientCancel(LobbyClient *client, int value);
uint32_t LobbyClientSetReceiveTimeout(LobbyClient *client, uint32_t milliseconds);
NetSortedList *LobbyClientOpenList(LobbyClient *client, int slot, LobbyEventCallback callback, void *argument);
void LobbyClientCloseList(LobbyClient *client, int slot, NetSortedList *list);
void *LobbyClientFindInList(LobbyClient *client, int slot, int32_t key);
const void *LobbyClientGetRecord(LobbyClient *client, uint32_t code);

// Used by the message handling.
void LobbyClientNotify(LobbyClient *client, int kind, uint32_t code, uint32_t status, const void *body, int32_t requestId);
void LobbyClientChangeRoom(LobbyClient *client, int32_t count, int32_t id, const char *name, uint32_t flags);
void LobbyClientSetRoomCount(LobbyClient *client, int32_t id, int32_t count);
// Puts a record into a slot's list by its integer or text key, replacing and
// freeing one with the same key; a null record removes the key. The record
// must come from NetAllocClient; the list takes it.
void LobbyListPutInt(LobbyClient *client, int slot, int32_t key, void *record);
void LobbyListPutText(LobbyClient *client, int slot, const char *key, void *record);
void LobbyListEmpty(LobbyClient *client, int slot);
// Handles one message as the update does; false stops this update's handling.
bool LobbyClientHandleMessage(LobbyClient *client, uint32_t tag, uint32_t code, const char *body, int length);
