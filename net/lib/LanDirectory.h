#pragma once
// The LAN game directory: games on the local network found without a server.
// A machine that offers something broadcasts small announcement records on
// UDP port 9999; a machine that looks for games broadcasts a query and keeps
// a table of the announcements it hears. One directory object per program,
// shared by reference count; its socket is served every 100 ms from the
// network library's idle thread while the game lists and looks up from its
// own thread, everything under the directory's lock (the service never waits
// for it).
//
// Records are checked before they are believed: a datagram must be exactly
// 384 bytes with the magic and every text terminated inside its field.
// The directory's own announcements carry a random announcement id, and a
// heard record counts as this machine's own only when it came from this
// machine's address and port with the id of one of them: two programs on
// one machine share the address and port and still list each other.
#include "net/lib/NetLock.h"
#include "net/lib/NetSocket.h"

#include <cstdint>

enum
{
    LAN_RECORD_BYTES = 384,
    LAN_PORT = 9999,
    LAN_GAME_ID_BYTES = 32,
    LAN_NAME_BYTES = 32,
    LAN_TEXT_BYTES = 192,
    LAN_TRANSPORT_BYTES = 120,
    LAN_MIN_ENTRIES = 4,
    LAN_SERVICE_PERIOD_MS = 100,
    LAN_MIN_LIST_CAPACITY = 5,
};

// The datagram: texts NUL-terminated within their fields.
struct LanRecord
{
    char Magic[3];                  // 'g', 'Z', 'J'
    uint8_t Lifetime;               // seconds, 2 .. 250
    uint8_t AnnouncementId[4];      // big-endian
    char GameId[LAN_GAME_ID_BYTES]; // "?" marks a query
    char Name[LAN_NAME_BYTES];      // empty in a query
    char Text[LAN_TEXT_BYTES];      // opaque here (the LAN screens read it)
    char Transport[LAN_TRANSPORT_BYTES]; // tab-separated "KND:pattern" items, ~1 the sender; empty in a withdrawal
};
static_assert(sizeof(LanRecord) == LAN_RECORD_BYTES, "the LAN record is 384 bytes on the wire");

// A heard announcement (and, with Next, an own one: its expiry is the time of
// its next send, 0 = to be withdrawn). Free when its name is empty.
struct LanEntry
{
    LanRecord Record;
    uint32_t Expiry;            // tick count, milliseconds
    char SenderText[16];        // dotted
    uint32_t Sender;            // host order
    uint32_t Local;             // the local address used toward the sender
    uint32_t FromThisMachine;
};

struct LanAnnouncement
{
    LanEntry Entry;
    bool Withdraw;
    LanAnnouncement *Next;
};

struct LanDirectory
{
    NetLock Lock;
    int32_t References;
    LanAnnouncement *Own;
    LanEntry *Table;
    int32_t Entries;
    int32_t QueryWanted;
    NetSocket *Socket;
    PlatformSocketAddress Broadcast; // 255.255.255.255:9999
    uint32_t Changes;                // raised by every table change
};

// What a datagram was taken as.
enum LanDatagramKind
{
    LAN_DATAGRAM_DROPPED = 0,   // wrong size, no magic, unterminated text, no game id, no room
    LAN_DATAGRAM_QUERY = 1,
    LAN_DATAGRAM_ANNOUNCEMENT = 2,
};

// The millisecond clock the directory reads (the library's tick by default;
// tests put their own here).
extern uint32_t (*gLanDirectoryClock)();

// The shared directory (a reference added), or a new one with a table of
// max(entries, 4), its socket bound to port 9999 and served every 100 ms,
// and a query sent at once. Null when memory or the socket cannot be had.
LanDirectory *LanDirectoryOpen(int entries);
// Drops a reference; the last withdraws every own announcement, closes the
// socket and frees the directory.
void LanDirectoryClose(LanDirectory *directory);
// The shared directory, or null when none is open.
LanDirectory *LanDirectoryShared();

// Lines "name\ttext\titem\n" for every transport item of every entry of the
// game id (of every game for null; not this machine's own unless includeOwn)
// whose kind the filter
// names (an empty filter takes every kind); a line that does not fit with 5
// characters to spare ends the list with "...\n". The number of lines, or -1
// when the capacity is under 5.
int LanDirectoryList(LanDirectory *directory, const char *gameId, const char *kindFilter, char *destination,
                     int capacity, bool includeOwn);
// The sender of the first heard entry (not this machine's own) whose game id
// and name match (each only when given and not empty); its local address
// into *local when given. The default when none matches.
uint32_t LanDirectoryLookup(LanDirectory *directory, const char *gameId, const char *name, uint32_t *local,
                            uint32_t defaultAddress);
void LanDirectoryQuery(LanDirectory *directory);
// 0, or -1 .. -4 for a missing or too long game id (over 31), name (over 31),
// text (over 191) or transport list (over 119). Lifetime 0 is 30, 1 is 2,
// over 250 is 250. Sent at once, again 250 ms later, then every lifetime.
int LanDirectoryAnnounce(LanDirectory *directory, const char *gameId, const char *name, const char *text,
                         const char *transport, int lifetime);
// 0, or -1 when no own announcement has the game id and name; the withdrawal
// goes out at the next service.
int LanDirectoryWithdraw(LanDirectory *directory, const char *gameId, const char *name);
// The socket's 100 ms service: sends a wanted query, takes every waiting
// datagram, frees expired and withdrawn entries, sends own announcements that
// are due. Does nothing when the lock is busy.
void LanDirectoryService(LanDirectory *directory);
// Takes one datagram from the sender (called by the service; the caller holds
// the lock).
LanDatagramKind LanDirectoryTake(LanDirectory *directory, const void *bytes, int length,
                                 const PlatformSocketAddress &from, uint32_t now);
// ASCII comparison with A .. Z folded to lower case; <0, 0, >0.
int LanNameCompare(const char *a, const char *b);
// Entries in use.
int LanDirectoryCount(LanDirectory *directory);
