#pragma once
// What the online race asks of the network layer: sending peer messages,
// the connection state, the receive and send passes, the lobby. The network
// layer installs the entries at start-up; an entry left null answers as if
// no network were open (nothing sent, no connection, no lobby race).
#include <cstdint>

// The peer messages of the race. The network layer frames and delivers them
// by these ids to OnlineRaceManager::OnPeerMessage. The ids of the messages of
// the network's in-race catalogue are the catalogue's own; the clock and the
// match steps (settings, start, pre-race, rematch, leave) are not catalogue
// messages: the network's peer session carries them (its welcome record, its
// host and client state changes with the start time, its restart and quit
// messages), and until it does the loopback transport carries them under ids
// past the catalogue's.
enum OnlinePeerMessage
{
    ONLINE_MSG_DRIVER_DESCRIPTION = 1,  // R_BI_CARDESCRIPTION
    ONLINE_MSG_CAR_STATE = 2,           // U_BI_CARSPAM
    ONLINE_MSG_STYLE_REPORT = 5,        // U_BI_SCORE
    R_BI_DRIVERFINISH = 7,
    ONLINE_MSG_TUNING_DIGEST = 14,      // R_BI_DATACRC
    R_SC_GETAWAYLEADER = 15,
    R_SC_GETAWAYLOST = 16,
    ONLINE_MSG_CLOCK = 18,
    ONLINE_MSG_RACE_START = 19,
    ONLINE_MSG_PRE_RACE = 20,
    ONLINE_MSG_REMATCH = 21,
    ONLINE_MSG_LEAVE = 22,
    ONLINE_MSG_RACE_SETTINGS = 23,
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
