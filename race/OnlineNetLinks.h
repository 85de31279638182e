#pragma once
// What the online race asks of the network layer: sending peer messages,
// the connection state, the receive and send passes, the lobby. The network
// layer installs the entries at start-up; an entry left null answers as if
// no network were open (nothing sent, no connection, no lobby race).
#include <cstdint>

// The peer messages of the race. The network layer frames and delivers them
// by these ids to OnlineRaceManager::OnPeerMessage.
enum OnlinePeerMessage
{
    ONLINE_MSG_CAR_STATE = 1,
    ONLINE_MSG_DRIVER_DESCRIPTION = 2,
    ONLINE_MSG_TUNING_DIGEST = 3,
    ONLINE_MSG_CLOCK = 4,
    ONLINE_MSG_STYLE_REPORT = 5,
    R_BI_DRIVERFINISH = 6,
    R_SC_GETAWAYLEADER = 7,
    R_SC_GETAWAYLOST = 8,
    ONLINE_MSG_RACE_START = 9,
    ONLINE_MSG_PRE_RACE = 10,
    ONLINE_MSG_REMATCH = 11,
    ONLINE_MSG_LEAVE = 12,
    ONLINE_MSG_RACE_SETTINGS = 13,
};

struct OnlineNetLinks
{
    // A finished message of `bits` bits; reliable or not.
    bool (*SendMessage)(int messageId, const uint8_t *data, int bits, bool reliable);
    // The lobby client's send of the results message.
    bool (*SendLobbyResults)(const uint8_t *data, int bytes);
    int (*HostConnectionCount)();
    int (*ClientConnectionCount)();
    bool (*IsHost)();
    bool (*IsLobbyRace)();
    void (*ReceivePass)();
    void (*SendPass)();
    void (*DisconnectAll)();
    // Drops every peer that has not reached its ready state.
    void (*DropUnreadyPeers)();
    void (*LeaveMatch)();
    void (*OpenNetwork)();
    // A field of the lobby server's configuration record, or the fallback.
    const char *(*GetLobbySetting)(const char *field, const char *fallback);
};

extern OnlineNetLinks gOnlineNetLinks;
