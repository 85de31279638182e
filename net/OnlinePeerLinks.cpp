#include "net/OnlinePeerLinks.h"

#include "base/Base64.h"
#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "base/core/SysTrace.h"
#include "feng/FEDatabase.h"
#include "net/lib/NetLibrary.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyRankings.h"
#include "net/peer/PeerLobbyTables.h"
#include "net/peer/PeerMessages.h"
#include "net/peer/PeerRaceCalls.h"
#include "net/peer/PeerSession.h"
#include "race/online/OnlineNetLinks.h"

#include <cstdio>
#include <cstring>

OnlinePeerSetup TheOnlinePeerSetup;

// The race's records by its message id: the session sends each by role (a
// client to the host, the host to every client); a get-away record is the
// racer [8] and the value [32]. The car states leave on the session's own
// schedule, the descriptions with the welcome: the race never sends those.
static bool SendMessage(int messageId, const uint8_t *data, int bits, bool)
{
    if (!PeerIsActive() || data == nullptr || bits <= 0 || bits > NET_MESSAGE_BYTES * 8) return false;
    BitWriter record(const_cast<uint8_t *>(data), (bits + 7) / 8);
    record.BitPosition = bits;
    switch (messageId)
    {
    case ONLINE_MSG_STYLE_REPORT:
        PeerSendScore(record);
        return true;
    case ONLINE_MSG_TUNING_DIGEST:
        PeerSendDataCrc(record);
        return true;
    case R_BI_DRIVERFINISH:
        PeerSendDriverFinish(record);
        return true;
    case R_SC_GETAWAYLEADER:
    case R_SC_GETAWAYLOST:
    {
        BitReader r(data, (bits + 7) / 8);
        uint32_t racer, value;
        if (!r.ReadBits(&racer, 8) || !r.ReadBits(&value, 32) || ThePeerHost.State < 1) return false;
        if (messageId == R_SC_GETAWAYLEADER)
            PeerSendGetawayLeader((int)racer, (int32_t)value);
        else
            PeerSendGetawayLost((int)racer, (int32_t)value);
        return true;
    }
    default:
        return false;
    }
}

// The results message, as base64 text, for the lobby's statistics report.
static bool SendLobbyResults(const uint8_t *data, int bytes)
{
    char text[kStatReportResult];
    if (data == nullptr || bytes <= 0 || (bytes + 2) / 3 * 4 >= (int)sizeof(text)) return false;
    bBase64Encode(data, bytes, text, sizeof(text), 1);
    SysTracePrint(SYS_TRACE_NET, "NET: race result %s\n", text);
    LobbyCore::Get().SetRaceResult(text);
    return true;
}

static int HostConnectionCount()
{
    return ThePeerHost.State > 0 ? ThePeerHost.ClientCount : 0;
}

static int ClientConnectionCount()
{
    return ThePeerClient.State > 0 && ThePeerClient.Connected != 0 ? 1 : 0;
}

static void LeaveMatch()
{
    if (ThePeerHost.State > 0)
        PeerHostQuit();
    else
        PeerLeaveRace();
}

static const char *GetLobbySetting(const char *field, const char *fallback)
{
    static char value[512];
    const char *config = LobbyCore::Get().GetConfigRecord();
    if (config == nullptr || TagFieldFind(config, field) == nullptr) return fallback;
    TagFieldReadText(config, field, value, sizeof(value));
    return value;
}

// The session's passes; a change of its host or client state is traced.
static void TraceStates()
{
    static int host = 0, client = 0;
    if (ThePeerHost.State != host) SysTracePrint(SYS_TRACE_NET, "NET: peer host state %d\n", (int)ThePeerHost.State);
    if (ThePeerClient.State != client)
        SysTracePrint(SYS_TRACE_NET, "NET: peer client state %d\n", (int)ThePeerClient.State);
    host = ThePeerHost.State;
    client = ThePeerClient.State;
}

static void ReceivePass()
{
    PeerUpdate();
    TraceStates();
}

static void SendPass()
{
    PeerSendTick();
    TraceStates();
}

bool OnlinePeerOpen()
{
    const OnlinePeerSetup &s = TheOnlinePeerSetup;
    if (PeerIsActive()) return false;
    if (!NetIsOpen()) NetOpen("");
    PeerInstallGameConnections(nullptr);
    PeerSetGameAuth(s.Auth, (int)strnlen(s.Auth, sizeof(s.Auth)));
    PeerInstallRaceCalls();
    PeerSetGamePort(s.GamePort);
    SysTracePrint(SYS_TRACE_NET, "NET: peer session opens as %s on port %u\n", s.Host ? "host" : "client",
                  s.GamePort != 0 ? s.GamePort : (unsigned)PEER_GAME_PORT);
    if (!s.LobbyRace)
    {
        // The boot-to-race match has no "play": its set-up fills the lobby's tables.
        gLobbyGameHost = s.Host ? 1 : 0;
        std::memset(gPeerAddressTable, 0, sizeof(gPeerAddressTable));
        std::snprintf(gPeerAddressTable[0], sizeof(gPeerAddressTable[0]), "%.15s", s.HostAddress);
    }
    PeerStart();
    TraceStates();
    if (gLobbyGameHost == 0) return ThePeerClient.Connection != nullptr;
    if (s.LobbyRace)
    {
        // "play" set the players expected; it opened their slots when the
        // connections were in place, else they open here from its table.
        for (const HostSlot &slot : ThePeerHost.Slots)
            if (slot.State != 0) return true;
        for (int i = 1; i < PEER_PLAYER_TABLE; i++)
            if (gPeerAddressTable[i][0] != 0) PeerOpenHostSlot(gPeerAddressTable[i]);
        return true;
    }
    PeerSetExpectedClients(s.ExpectedClients);
    int opened = 0;
    for (const char *address : s.PlayerAddresses)
        if (address[0] != 0 && opened < s.ExpectedClients) opened += PeerOpenHostSlot(address) ? 1 : 0;
    // No addresses given (the boot-to-race host): slot 0 listens for any.
    if (opened == 0 && s.ExpectedClients > 0) ThePeerHost.Slots[0].State = 1;
    return true;
}

void InstallOnlinePeerLinks()
{
    // The game connections are in place before any race: "play" opens the
    // host's slots, under the game's name, before the race opens the session.
    PeerInstallGameConnections(nullptr);
    OnlineNetLinks &l = gOnlineNetLinks;
    l.SendMessage = SendMessage;
    l.SendLobbyResults = SendLobbyResults;
    l.HostConnectionCount = HostConnectionCount;
    l.ClientConnectionCount = ClientConnectionCount;
    l.IsHost = []() { return ThePeerHost.State > 0; };
    l.IsLobbyRace = []() { return TheOnlinePeerSetup.LobbyRace; };
    l.ReceivePass = ReceivePass;
    l.SendPass = SendPass;
    l.DisconnectAll = PeerShutdown;
    l.DropUnreadyPeers = PeerDropUnready;
    l.LeaveMatch = LeaveMatch;
    l.OpenNetwork = []() { OnlinePeerOpen(); };
    l.NotifyLoaded = PeerNotifyLoaded;
    l.NotifyReady = PeerNotifyReady;
    l.NotifyRestart = PeerNotifyRestart;
    l.GetLobbySetting = GetLobbySetting;
    // The game's settings, the host's own or taken on joining its game.
    l.RoomCollisions = []() { return TheFEDatabase.User.CollisionsOn != 0; };
}
