#pragma once
// The game connection utility: one packet connection to another machine
// without knowing in advance which transport will work. It makes a transport
// of every kind the caller allows, starts them all in listen or connect mode
// on one address text, and hands back the first that comes online (a kind
// with a grace delay only after it has been online that long), destroying
// the rest. The game-side operations below wrap the chosen transport in a
// GameLink and move single messages in and out of it.
#include "net/lib/CommTransport.h"
#include "net/lib/GameLink.h"
#include "net/lib/LanDirectory.h"

#include <cstdint>

enum
{
    GMUTIL_LISTEN = 0x001,
    GMUTIL_CONNECT = 0x002,
    GMUTIL_MODES = 0x003,
    GMUTIL_UDP = 0x100,
    GMUTIL_TCP = 0x200,
    GMUTIL_SRP = 0x400,
    GMUTIL_TAPI = 0x800,
    GMUTIL_KINDS = 0xF00,

    GMUTIL_ENTRIES = 4,          // UDP, SRP, TCP, TAPI
    GMUTIL_TEXT = 64,
    GMUTIL_TCP_GRACE_MS = 5000,  // TCP waits this long when a datagram kind is tried too
    GMUTIL_GAME_PORT = 3658,
    GMUTIL_LAN_ENTRIES = 16,     // the look-up directory's table
};

struct GmUtilEntry
{
    CommTransport *Transport;   // owned
    uint32_t OnlineSince;       // tick count, 0 = not yet
    uint32_t GraceDelay;        // milliseconds
};

struct GmUtil
{
    char AddressText[GMUTIL_TEXT];
    int32_t ConnectMode;
    uint32_t LocalAddress;      // of the chosen transport
    uint32_t PeerAddress;
    uint32_t Flags;             // the start flags without the mode bits
    int32_t PacketWidth;        // default 254; mwid sets value + 14
    int32_t OutDepth;           // default 32
    int32_t InDepth;            // default 32
    uint32_t AnnounceValue;     // stored by advf
    GmUtilEntry Entries[GMUTIL_ENTRIES];
    LanDirectory *LanLookup;    // opened on the first LAN list or look-up
    LanDirectory *LanAnnounce;
};

// The constructors of the four entries' kinds, in entry order (UDP, SRP,
// TCP, TAPI); tests put their own transports here.
typedef CommTransport *(*GmUtilCreateKind)(int packetSize, int inCount, int outCount);
extern GmUtilCreateKind gGmUtilKinds[GMUTIL_ENTRIES];
// Puts the real kinds back.
void GmUtilResetKinds();

// A zeroed utility with packet width 254 and depths 32; null when no memory is left.
GmUtil *GmUtilCreate();
// Selectors 'mwid' (value + 14 when value <= 512), 'mout', 'minp', 'advf';
// others change nothing.
void GmUtilControl(GmUtil *gmutil, uint32_t selector, int32_t value);
// 0, or -1 when the flags lack a mode bit or a kind bit (nothing is made).
// The kinds' own start results are not reported: the poll shows what came up.
int GmUtilStart(GmUtil *gmutil, uint32_t flags, const char *addressText);
// The chosen transport (the others destroyed), or null while none qualifies.
CommTransport *GmUtilPoll(GmUtil *gmutil);
// Destroys every transport, releases both LAN directories and clears the flags.
void GmUtilReset(GmUtil *gmutil);
void GmUtilDestroy(GmUtil *gmutil);

// The LAN directory's games of the id (every game for null) through the
// utility's look-up directory, opened on first use with 16 entries: the
// address of the first heard game of that name (0 when none), and its list
// lines ("name\ttext\titem\n", none of this machine's own) in destination;
// 0 when the directory cannot be opened, -1 for a capacity under 5.
uint32_t GmUtilLanLookup(GmUtil *gmutil, const char *gameId, const char *name);
int GmUtilLanList(GmUtil *gmutil, const char *gameId, char *destination, int capacity);

// The connect text of an address text ("$" and eight hex digits) and a port:
// the dotted address, the port twice, and the connection name ("#" and 16
// hex digits, UdpConnectionName.h). False (out emptied) when the address text
// is not such a text or the name is not a valid connection name.
bool NetConnectText(char *out, int size, const char *addressText, unsigned port, const char *connectionName);

// The game side. Every connection the game makes carries the game's
// connection name, so peers of other games, and strangers, never pair.

// The client's connection to the host (connect mode, mwid 100, mout 16),
// kept in *connection; false when none could be made. A connection in connect
// mode to this machine (the loopback net or its own address) calls from any
// free port: the game port there is the listener's.
bool NetConnectToHost(const char *addressText, unsigned port, const char *connectionName, GmUtil **connection);
// A host slot's connection: listen mode (mout 32) for the address the lobby
// listed, or connect mode (mout 16); null when none could be made.
GmUtil *NetOpenConnection(const char *addressText, unsigned port, bool listen, const char *connectionName);
// A new link (not owning its transport) once the connection is up; null
// while it is not, and once the transport already carries a link (poll until
// a link comes, then keep it). The outcome is recorded.
GameLink *NetPollConnection(GmUtil *connection);
// Takes one record; reliable tells a type-5 message. False when none waits.
bool NetLinkReceive(GameLink *link, LinkMessageRecord *record, bool *reliable);
// Sends one message of at most 512 bytes; the bytes of record consumed, 0
// when the link refused.
int NetLinkSend(GameLink *link, const void *bytes, int length, bool reliable);
