#include "net/lib/GmUtil.h"

#include "base/core/BigEndian.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetRecordLinks.h"
#include "net/lib/NetSocket.h"
#include "net/lib/UdpTransport.h"

#include <cstdio>
#include <cstring>

GmUtilCreateKind gGmUtilKinds[GMUTIL_ENTRIES] = {UdpTransportCreate, SrpTransportCreate, TcpTransportCreate,
                                                 TapiTransportCreate};

// The kind bit of each entry, in entry order.
static const uint32_t kKindBits[GMUTIL_ENTRIES] = {GMUTIL_UDP, GMUTIL_SRP, GMUTIL_TCP, GMUTIL_TAPI};
static const int kGameWidth = 100;
static const int kClientOutDepth = 16;
static const int kHostOutDepth = 32;
static const int kGameReceiveSize = 2048;

void GmUtilResetKinds()
{
    gGmUtilKinds[0] = UdpTransportCreate;
    gGmUtilKinds[1] = SrpTransportCreate;
    gGmUtilKinds[2] = TcpTransportCreate;
    gGmUtilKinds[3] = TapiTransportCreate;
}

GmUtil *GmUtilCreate()
{
    GmUtil *g = (GmUtil *)NetAlloc((int)sizeof(GmUtil));
    if (g == nullptr) return nullptr;
    std::memset(g, 0, sizeof(*g));
    g->PacketWidth = 254;
    g->OutDepth = 32;
    g->InDepth = 32;
    return g;
}

void GmUtilControl(GmUtil *gmutil, uint32_t selector, int32_t value)
{
    if (gmutil == nullptr) return;
    switch (selector)
    {
    case NET_TAG('m', 'w', 'i', 'd'):
        if (value <= LINK_DATA_MAX) gmutil->PacketWidth = value + 14;
        break;
    case NET_TAG('m', 'o', 'u', 't'): gmutil->OutDepth = value; break;
    case NET_TAG('m', 'i', 'n', 'p'): gmutil->InDepth = value; break;
    case NET_TAG('a', 'd', 'v', 'f'): gmutil->AnnounceValue = (uint32_t)value; break;
    default: break;
    }
}

static void DropEntry(GmUtilEntry *e)
{
    if (e->Transport != nullptr) e->Transport->Ops.Destroy(e->Transport);
    *e = {};
}

int GmUtilStart(GmUtil *gmutil, uint32_t flags, const char *addressText)
{
    if (gmutil == nullptr || (flags & GMUTIL_MODES) == 0 || (flags & GMUTIL_KINDS) == 0) return -1;
    std::snprintf(gmutil->AddressText, sizeof(gmutil->AddressText), "%s", addressText != nullptr ? addressText : "");
    gmutil->Flags = flags & ~(uint32_t)GMUTIL_MODES;
    gmutil->ConnectMode = (flags & GMUTIL_CONNECT) != 0 ? 1 : 0;
    for (GmUtilEntry &e : gmutil->Entries) DropEntry(&e);
    // Both modes announce the text on the LAN instead: not offered here.
    if ((flags & GMUTIL_MODES) == GMUTIL_MODES) return 0;
    for (int i = 0; i < GMUTIL_ENTRIES; i++)
    {
        if ((flags & kKindBits[i]) == 0 || gGmUtilKinds[i] == nullptr) continue;
        GmUtilEntry &e = gmutil->Entries[i];
        e.Transport = gGmUtilKinds[i](gmutil->PacketWidth, gmutil->InDepth, gmutil->OutDepth);
        e.GraceDelay = 0;
        if (i == 2 && (gmutil->Entries[0].Transport != nullptr || gmutil->Entries[1].Transport != nullptr))
            e.GraceDelay = GMUTIL_TCP_GRACE_MS;
    }
    for (GmUtilEntry &e : gmutil->Entries)
    {
        if (e.Transport == nullptr) continue;
        if (gmutil->ConnectMode != 0)
            e.Transport->Ops.Connect(e.Transport, gmutil->AddressText);
        else
            e.Transport->Ops.Listen(e.Transport, gmutil->AddressText);
    }
    return 0;
}

static void ReleaseLanDirectories(GmUtil *gmutil)
{
    LanDirectoryClose(gmutil->LanLookup);
    LanDirectoryClose(gmutil->LanAnnounce);
    gmutil->LanLookup = nullptr;
    gmutil->LanAnnounce = nullptr;
}

static LanDirectory *LookupDirectory(GmUtil *gmutil)
{
    if (gmutil == nullptr) return nullptr;
    if (gmutil->LanLookup == nullptr) gmutil->LanLookup = LanDirectoryOpen(GMUTIL_LAN_ENTRIES);
    return gmutil->LanLookup;
}

// What the LAN directory heard is outside data: the address and the list pass through the record
// links (the directory itself runs unrecorded), and a played-back run opens no directory (no
// socket) and reads them from the recording.
uint32_t GmUtilLanLookup(GmUtil *gmutil, const char *gameId, const char *name)
{
    uint32_t address = 0;
    if (!NetRecordPlayback())
    {
        NetUnrecorded unrecorded;
        LanDirectory *d = LookupDirectory(gmutil);
        address = d != nullptr ? LanDirectoryLookup(d, gameId, name, nullptr, 0) : 0;
    }
    return NetRecordValue(address);
}

int GmUtilLanList(GmUtil *gmutil, const char *gameId, char *destination, int capacity)
{
    if (destination == nullptr || capacity < LAN_MIN_LIST_CAPACITY) return -1;
    destination[0] = 0;
    int lines = 0, length = 0;
    if (!NetRecordPlayback())
    {
        NetUnrecorded unrecorded;
        LanDirectory *d = LookupDirectory(gmutil);
        lines = d != nullptr ? LanDirectoryList(d, gameId, "", destination, capacity, false) : 0;
        length = lines > 0 ? (int)strnlen(destination, (size_t)capacity - 1) : 0;
    }
    lines = (int)NetRecordValue((uint32_t)lines);
    // The text up to its end (a played-back length past the buffer is cut to it).
    length = NetRecordBytes(length, destination, capacity - 1);
    destination[length > 0 ? length : 0] = 0;
    return lines;
}

CommTransport *GmUtilPoll(GmUtil *gmutil)
{
    if (gmutil == nullptr) return nullptr;
    int chosen = -1;
    bool haveNow = false;
    uint32_t now = 0;
    for (int i = 0; i < GMUTIL_ENTRIES && chosen < 0; i++)
    {
        GmUtilEntry &e = gmutil->Entries[i];
        CommTransport *t = e.Transport;
        if (t == nullptr) continue;
        if (!haveNow)
        {
            now = t->Ops.Time(t);
            haveNow = true;
        }
        if (t->Ops.Status(t) != COMM_STATUS_ONLINE) continue;
        // 0 means not yet: a transport online at tick 0 is noted as tick 1.
        if (e.OnlineSince == 0) e.OnlineSince = now != 0 ? now : 1;
        if ((int32_t)(now - (e.OnlineSince + e.GraceDelay)) >= 0) chosen = i;
    }
    if (chosen < 0) return nullptr;
    CommTransport *t = gmutil->Entries[chosen].Transport;
    if (std::strcmp(t->KindName, "TAPI") != 0 && std::strcmp(t->KindName, "SERIAL") != 0)
    {
        const CommIpTransport *ip = static_cast<const CommIpTransport *>(t);
        gmutil->LocalAddress = ip->LocalAddress;
        gmutil->PeerAddress = ip->PeerAddress;
    }
    for (int i = 0; i < GMUTIL_ENTRIES; i++)
        if (i != chosen) DropEntry(&gmutil->Entries[i]);
    ReleaseLanDirectories(gmutil);
    return t;
}

// The transports' teardown (a connected one's goodbye on its own clock) is
// theirs, not the game's: it stays off a recording, which a played-back run,
// with no transports, could not follow.
void GmUtilReset(GmUtil *gmutil)
{
    if (gmutil == nullptr) return;
    NetUnrecorded unrecorded;
    for (GmUtilEntry &e : gmutil->Entries) DropEntry(&e);
    ReleaseLanDirectories(gmutil);
    gmutil->Flags = 0;
}

void GmUtilDestroy(GmUtil *gmutil)
{
    if (gmutil == nullptr) return;
    GmUtilReset(gmutil);
    FreeMemoryThunk(gmutil);
}

static bool HexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The address of an address text ("$" and eight hex digits); false when it is not one.
static bool AddressOfText(const char *addressText, uint32_t *address)
{
    if (addressText == nullptr || addressText[0] != '$' || std::strlen(addressText) != 9) return false;
    for (int i = 1; i < 9; i++)
        if (!HexDigit(addressText[i])) return false;
    uint8_t network[4] = {};
    AddressFromText(network, sizeof(network), addressText);
    *address = ReadBigEndianNumber(network, 4);
    return true;
}

// The connect text with the local port first (0: any free one) and the peer's port second.
static bool ConnectTextWithPorts(char *out, int size, const char *addressText, unsigned localPort, unsigned port,
                                 const char *connectionName)
{
    if (out == nullptr || size <= 0) return false;
    out[0] = 0;
    uint32_t address = 0;
    if (!AddressOfText(addressText, &address)) return false;
    if (connectionName == nullptr || connectionName[0] != '#' || !UdpConnectionNameValid(connectionName) ||
        port == 0 || port > 0xffff || localPort > 0xffff)
        return false;
    const int n =
        std::snprintf(out, (size_t)size, "%s:%u:%u%s", DottedAddressText(address), localPort, port, connectionName);
    if (n < 0 || n >= size)
    {
        out[0] = 0;
        return false;
    }
    return true;
}

bool NetConnectText(char *out, int size, const char *addressText, unsigned port, const char *connectionName)
{
    return ConnectTextWithPorts(out, size, addressText, port, port, connectionName);
}

// Whether an address text names this machine: the loopback net, or the address it uses outward.
static bool OwnMachine(const char *addressText)
{
    uint32_t address = 0;
    if (!AddressOfText(addressText, &address)) return false;
    return (address >> 24) == 127u || (address != 0 && address == LocalAddress());
}

// The library's blocks made while a connection opens come from the opening pool.
struct OpeningAllocation
{
    OpeningAllocation() { NetSetAllocHook(NetAllocOpening); }
    ~OpeningAllocation() { NetSetAllocHook(NetAllocDefault); }
};

// A configured utility started on the connect text; while a recording plays
// back no transport is started (the poll's outcome comes from the recording).
// A caller whose peer is this machine leaves the game port to the listener
// there and calls from any free port: first on the port it would keep the
// listener off it, and call only itself.
static GmUtil *OpenGameConnection(const char *addressText, unsigned port, const char *connectionName,
                                  uint32_t flags, int outDepth)
{
    char text[GMUTIL_TEXT];
    if (!NetConnectText(text, sizeof(text), addressText, port, connectionName)) return nullptr;
    GmUtil *g = GmUtilCreate();
    if (g == nullptr) return nullptr;
    GmUtilControl(g, NET_TAG('m', 'w', 'i', 'd'), kGameWidth);
    GmUtilControl(g, NET_TAG('m', 'o', 'u', 't'), outDepth);
    if (NetRecordPlayback())
    {
        std::snprintf(g->AddressText, sizeof(g->AddressText), "%s", text);
        g->Flags = flags & ~(uint32_t)GMUTIL_MODES;
        g->ConnectMode = (flags & GMUTIL_CONNECT) != 0 ? 1 : 0;
        return g;
    }
    NetUnrecorded unrecorded;
    if ((flags & GMUTIL_CONNECT) != 0 && OwnMachine(addressText))
        ConnectTextWithPorts(text, sizeof(text), addressText, 0, port, connectionName);
    GmUtilStart(g, flags, text);
    return g;
}

bool NetConnectToHost(const char *addressText, unsigned port, const char *connectionName, GmUtil **connection)
{
    if (connection == nullptr) return false;
    OpeningAllocation opening;
    *connection = OpenGameConnection(addressText, port, connectionName, GMUTIL_UDP | GMUTIL_CONNECT, kClientOutDepth);
    return *connection != nullptr;
}

GmUtil *NetOpenConnection(const char *addressText, unsigned port, bool listen, const char *connectionName)
{
    OpeningAllocation opening;
    return OpenGameConnection(addressText, port, connectionName,
                              listen ? GMUTIL_UDP | GMUTIL_LISTEN : GMUTIL_UDP | GMUTIL_CONNECT,
                              listen ? kHostOutDepth : kClientOutDepth);
}

GameLink *NetPollConnection(GmUtil *connection)
{
    if (connection == nullptr) return nullptr;
    OpeningAllocation opening;
    const bool playback = NetRecordPlayback();
    GameLink *link = nullptr;
    if (!playback)
    {
        NetUnrecorded unrecorded;
        CommTransport *t = GmUtilPoll(connection);
        if (t != nullptr) link = GameLinkCreate(t, false, kGameReceiveSize);
    }
    // Whether a link came is what the recording holds; a played-back one has no transport.
    if (NetRecordValue(link != nullptr ? 1u : 0u) == 0) return nullptr;
    return link != nullptr ? link : GameLinkCreate(nullptr, false, kGameReceiveSize);
}

bool NetLinkReceive(GameLink *link, LinkMessageRecord *record, bool *reliable)
{
    if (link == nullptr || record == nullptr) return false;
    const int got = GameLinkReceive(link, record, 1);
    // A record must hold its data (a damaged recording could say otherwise).
    if (got < LINK_RECORD_HEAD || LINK_RECORD_HEAD + (int)record->Head.Length > got) return false;
    if (reliable != nullptr) *reliable = record->Head.Type == LINK_TYPE_RELIABLE;
    return true;
}

int NetLinkSend(GameLink *link, const void *bytes, int length, bool reliable)
{
    if (link == nullptr || length < 0 || length > LINK_DATA_MAX || (bytes == nullptr && length > 0)) return 0;
    LinkMessageRecord record = {};
    record.Head.Type = reliable ? LINK_TYPE_RELIABLE : LINK_TYPE_UNRELIABLE;
    record.Head.Length = (uint16_t)length;
    if (length > 0) std::memcpy(record.Data, bytes, (size_t)length);
    return GameLinkSend(link, &record, 1);
}
