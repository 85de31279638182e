#pragma once
// The game link: one connected CommTransport turned into a packet pipe for
// the game. Each outgoing packet is framed with a type byte and, at most four
// times a second, a timing block from which both ends estimate the round
// trip; a silent line gets keep-alives, echo packets are answered, a
// disconnect packet disconnects the transport, received packets wait in one
// buffer until the game takes them, and a status block carries the traffic
// figures the game polls. Reliability is the transport's: the link only says
// which packets may be lost.
//
// The game's reads of a link (received records, send results and the status
// block) pass through the network recording links; the transport's own
// traffic stays out of a recording, and a link played back has no transport.
#include "net/lib/CommTransport.h"
#include "net/lib/NetLock.h"

#include <cstdint>

// Packet types. The timing bit marks an appended timing block and is never
// part of a stored type.
enum
{
    LINK_TYPE_NOTHING = 0,      // timing only, never stored
    LINK_TYPE_ECHO = 1,
    LINK_TYPE_DISCONNECT = 3,
    LINK_TYPE_RELIABLE = 5,     // a game message sent reliably
    LINK_TYPE_UNRELIABLE = 6,   // a game message that may be lost
    LINK_TYPE_TIMING = 0x40,

    LINK_DATA_MAX = 512,
    LINK_TIMING_BYTES = 12,
    LINK_RECORD_HEAD = 8,
    LINK_DATAGRAM_MAX = 527,    // data, timing block and type byte
    LINK_READ_ROOM = 539,       // free buffer bytes a read needs
    LINK_BUFFER_MIN = 4096,
    LINK_HISTORY = 32,
    LINK_TIMING_INTERVAL_MS = 250,
    LINK_KEEPALIVE_MS = 500,
    LINK_SAMPLE_MAX_MS = 2500,
    LINK_RESET_AFTER_MS = 1024,
};

// The unit the game hands to the link and gets back, little-endian as in
// memory; data follows the head. A record handed to GameLinkSend needs room
// for the timing block and the type byte after its data: its size is
// (length + 27) rounded down to a multiple of 4.
struct LinkPacketRecord
{
    uint32_t Size;     // set by the link, a multiple of 4
    uint16_t Length;   // data bytes, at most 512
    uint8_t Type;
    uint8_t Unused;
};

// A record with room for the largest message and what the link appends.
struct LinkMessageRecord
{
    LinkPacketRecord Head;
    uint8_t Data[528];
};

struct GameLinkHistoryRecord
{
    uint16_t Minimum;
    uint16_t Maximum;
    uint16_t Average;
    uint16_t Count;
};

// What GameLinkStatus returns. Times are milliseconds of the transport's clock.
struct GameLinkStatusBlock
{
    uint32_t Now;
    uint32_t ReceiveGeneration;     // counts every datagram read and every service
    uint32_t RoundTrip;             // smoothed round trip plus deviation
    uint32_t PeerRoundTrip;         // the peer's reported estimate
    uint32_t CreationTime;
    uint32_t BytesSent;
    uint32_t BytesReceived;
    uint32_t LastSendTime;
    uint32_t LastReceiveTime;
    uint32_t SendActiveSince;
    uint32_t ReceiveActiveSince;
    uint32_t SendIdleSince;
    uint32_t ReceiveIdleSince;
    uint32_t BytesPerSecond;
    uint32_t PacketsPerSecond;
    uint32_t TransportPerSecond;    // transport bytes plus 41 per packet, per second
    uint32_t StatisticsTime;
    uint8_t Connecting;             // transport status 2
    uint8_t Usable;                 // transport status 2 or 3
    uint8_t Unused[2];
    uint32_t LastTimingTime;
    uint32_t HistoryIndex;
    GameLinkHistoryRecord History[LINK_HISTORY];
};

struct GameLink
{
    CommTransport *Transport;       // null on a played-back link
    bool OwnsTransport;
    uint32_t LastSend;
    uint32_t LastBlockSent;
    uint32_t LastBlockReceived;     // local time the last timing block arrived
    uint32_t PeerClock;             // the peer's clock that block carried
    uint16_t PeerEstimate;
    int32_t RoundTrip;              // smoothed, milliseconds
    int32_t Deviation;
    int32_t RoundTripSum;
    uint32_t HistoryStart;          // start time of the current history record
    uint8_t *Buffer;                // whole LinkPacketRecords back to back
    int32_t Fill;
    int32_t Capacity;
    GameLinkStatusBlock Status;
    GameLinkStatusBlock Reported;   // the copy GameLinkStatus hands out
    uint32_t SecondBytes;           // sent in the current second
    uint32_t SecondPackets;
    uint32_t TransportBytesMark;    // the transport's counters at the last update
    uint32_t TransportPacketsMark;
    NetLock Lock;
    int32_t PendingService;
    int32_t InReceive;
};

// A link over a connected transport, stored in the transport's owner field
// with its notify callback installed; receive size is raised to 4096. Null
// when memory runs out or the transport already has an owner (one link a
// transport). A null transport makes a link that only plays back.
GameLink *GameLinkCreate(CommTransport *transport, bool ownsTransport, int receiveSize);
// Removes the callback, destroys an owned transport and frees the link.
void GameLinkDestroy(GameLink *link);
// Sends the records laid back to back (each at the size the link gives it)
// and returns the bytes of records consumed; a total length of 1 sends
// exactly one record. A disconnect record disconnects the transport.
int GameLinkSend(GameLink *link, void *records, int totalLength);
// Copies whole buffered records into destination; a length of 1 takes
// exactly one. The bytes copied, 0 when nothing waits.
int GameLinkReceive(GameLink *link, void *destination, int length);
// The status block with its now and the transport's status read fresh.
const GameLinkStatusBlock *GameLinkStatus(GameLink *link);
// The transport's news (installed as its notify callback): services the link
// when its lock is free, else leaves the service to the next send.
void GameLinkNotify(CommTransport *transport, int flags);
// Reads what the transport delivered, updates the statistics and activity
// times, and keeps a silent line alive. Runs under the link lock.
void GameLinkService(GameLink *link);
// Sends one record (data of the given length, the type in the head);
// the transport's figure, or -1 for data above 512 bytes.
int GameLinkSendPacket(GameLink *link, LinkPacketRecord *record);
