#pragma once
// What the online race asks of the network layer: sending peer messages,
// the connection state, the receive and send passes, the lobby. The network
// layer installs the entries at start-up; an entry left null answers as if
// no network were open (nothing sent, no connection, no lobby race).
#include <cstdint>

// The peer messages of the race. The network layer frames and delivers them
// by these ids, the ids of the network's in-race catalogue. The clock and the
// match steps (settings, start, pre-race, rematch, leave) are no messages of
// the race: the network's peer session carries them (its welcome record, its
// host and client state changes with the start time, its restart and quit
// messages, the clock in the host's car states) and calls the race back.
enum OnlinePeerMessage
{
    ONLINE_MSG_DRIVER_DESCRIPTION = 1,  // R_BI_CARDESCRIPTION
    ONLINE_MSG_CAR_STATE = 2,           // U_BI_CARSPAM
    ONLINE_MSG_STYLE_REPORT = 5,        // U_BI_SCORE
    R_BI_DRIVERFINISH = 7,
    ONLINE_MSG_TUNING_DIGEST = 14,      // R_BI_DATACRC
    R_SC_GETAWAYLEADER = 15,
    R_SC_GETAWAYLOST = 16,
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
    // The race's phases the session passes on: loaded, ready for the start,
    // restarting for a rematch.
    void (*NotifyLoaded)();
    void (*NotifyReady)();
    void (*NotifyRestart)();
    // The room's collision option: the cars of its races collide with each
    // other. Left null, they do, as every new car does.
    bool (*RoomCollisions)();
    // A field of the lobby server's configuration record, or the fallback.
    const char *(*GetLobbySetting)(const char *field, const char *fallback);
    // One frame of the lobby's work (its connection, replies and queued commands).
    void (*LobbyUpdate)();
};

extern OnlineNetLinks gOnlineNetLinks;
