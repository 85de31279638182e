#pragma once
// The in-race messages between the host and its clients: building and
// sending them (to the host, to one client, to all, to all but one), the
// receive handlers that dispatch each message, and the hand-over points to
// the race state. The session (connections, states, clock) owns the client
// and host records below and fills the send links and session hooks.
#include "base/Quantizer.h"
#include "net/peer/NetFragments.h"
#include "net/peer/NetMessages.h"

#include <cstdint>

struct BitReader;
struct BitWriter;

enum
{
    PEER_HOST_CLIENTS = 5,
    // Fragment lists a host keeps per connection key.
    PEER_FRAGMENT_KEYS = 6,
};

// The host's record of one connected client.
struct HostClientEntry
{
    int32_t RacerNumber;     // -1 free
    int32_t Key;             // -1 free
    uint16_t Latency;        // milliseconds
    int32_t ClientState;
    float LastClockStamp;    // -1 when reset
    int32_t LastHeard;       // real-time ticks

    void Reset(int32_t now);
    bool InUse() const { return Key >= 0; }
};

// One of the host's connection slots: 0 free, 1 listen wanted, 2 pending,
// 3 connected, 4 close wanted. Connection and link belong to the slot.
struct HostSlot
{
    int32_t State;
    int32_t Key;                  // -1 when free
    void *Connection;
    void *Link;
    int32_t Deadline;             // real-time ticks; 0 none
};

// The client's side of the race.
struct PeerClient
{
    int32_t State;                // 0 .. 7
    uint8_t Connected;
    int32_t Key;                  // from the welcome; -1 until then
    int32_t RacerNumber;
    int32_t HostRacerNumber;
    int32_t LastHostState;
    float LastEchoedStamp;        // -1 when reset
    int32_t LastHeard;            // real-time ticks
    uint32_t LastAnimationSequence;
    FragmentList Descriptions;    // message 1 fragments from the host
    FragmentList Finishes;        // message 7 fragments from the host
    // The session's: the connection and link to the host, the connect
    // deadline (0 and 0x7fffffff unset), the clock-correction run and the
    // sign of the last drift, the last keep-alive sent.
    void *Connection;
    void *Link;
    int32_t ConnectDeadline;
    int32_t CorrectionRun;
    int32_t CorrectionSign;
    int32_t LastKeepAliveSent;

    void Reset();
};

// The host's side of the race.
struct PeerHost
{
    int32_t State;                // 0 .. 6
    int32_t RacerNumber;          // -1 when not hosting
    uint32_t AnimationSequence;   // last message 6 number sent
    int32_t ClientCount;
    HostClientEntry Clients[PEER_HOST_CLIENTS];
    FragmentList Descriptions[PEER_FRAGMENT_KEYS];
    FragmentList Finishes[PEER_FRAGMENT_KEYS];
    // The session's: remote players still expected, the listen port, the
    // next connection key, the slots connected, the last keep-alive sent,
    // the time state 5 began, the slots.
    int32_t ExpectedClients;
    uint16_t ListenPort;
    int32_t NextKey;
    int32_t ConnectedCount;
    int32_t LastKeepAliveSent;
    int32_t MeasureStart;
    HostSlot Slots[PEER_HOST_CLIENTS];

    void Reset(int32_t now);
    HostClientEntry *FindClient(int key);
};

extern PeerClient ThePeerClient;
extern PeerHost ThePeerHost;

// The racer-number quantizer of the car-state messages (0 .. 5, 3 bits).
extern Quantizer m_driverNumberQuantizer;

// Where the bytes of a message go. The session installs its links; an entry
// left null sends nothing.
struct PeerSendLinks
{
    // The client's link to the host; true when it took the bytes.
    bool (*ToHost)(const uint8_t *data, int bytes, bool reliable);
    // The link of the connection slot holding the key; false when no slot holds it.
    bool (*ToKey)(int key, const uint8_t *data, int bytes, bool reliable);
};

extern PeerSendLinks gPeerSendLinks;

// What the session does with the session messages; null entries do nothing.
struct PeerSessionHooks
{
    // Client: the host's new state (the start time is set for state 6).
    void (*HostState)(int state, float startTime);
    // Client: the host quit.
    void (*HostQuit)();
    // Host: the client with the key quit.
    void (*ClientQuit)(int key);
    // Client: an accepted car state of the host with the stamp it echoed (seconds).
    void (*ClockSync)(float echoedStamp, float hostWorldTime);
};

extern PeerSessionHooks gPeerSessionHooks;

// Starts the message layer: statistics named, the quantizer set up, both sides reset.
void NetPeerMessagesInit(int32_t now);

// Sending. The message's first 8 bits are its id; each send adds the bytes
// to its direction's meter and counts the message when the link took it.
bool NetSendPeerMessage(int id, const BitWriter &message, bool reliable);
bool NetSendToClient(int key, int id, const BitWriter &message, bool reliable);
void NetSendToAllClients(int id, const BitWriter &message, bool reliable);
void NetSendToOtherClients(int skippedKey, int id, const BitWriter &message, bool reliable);
bool NetSendBareToHost(int id);
void NetSendBareToAllClients(int id);

// The receive handlers, one packet of a link each.
void NetClientReceive(const uint8_t *bytes, int length, bool reliable);
void NetHostReceive(int key, const uint8_t *bytes, int length, bool reliable);

// Client send tick: the car state of the own racer when the scheduler says so.
void NetClientSendCarState();

// Records the race asks for, sent by role: a client to the host, the host to all.
void PeerSendScore(const BitWriter &record);
void PeerSendDataCrc(const BitWriter &record);
void PeerSendDriverFinish(const BitWriter &record);
void PeerSendSyncAnimation(const BitWriter &record);
void PeerSendGetawayLeader(int racer, int32_t value);
void PeerSendGetawayLost(int racer, int32_t value);
// Session messages the session sends.
void PeerSendClientState(int state);
void PeerSendHostState(int state, float startTime);
void PeerSendClientLeft(int skippedKey, int racer, bool closed);
void PeerSendRestartLoad(int skippedKey, int racer);
void PeerSendServerQuit();
// Host: the welcome to a client just connected; then the car descriptions.
bool PeerSendWelcome(int key, int clientRacer);
bool PeerSendCarDescription(int key, int racer);
