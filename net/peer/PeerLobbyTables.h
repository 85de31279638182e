#pragma once
// The host's and client's tables as the lobby fills them when a race is set
// up (the players still expected, the connection slots towards each player)
// and the entries the session takes as clients connect.
#include "net/peer/PeerMessages.h"
#include "net/peer/PeerSession.h"

#include <cstdint>

enum
{
    PEER_PLAYER_TABLE = 8,
    PEER_ADDRESS_TEXT = 20,
};

// What "play" writes for the race, one entry per player in game order: the
// address text the race reaches the player at ("$" and eight hex digits) and
// the name. `PeerStart` connects a client to the first address.
extern char gPeerAddressTable[PEER_PLAYER_TABLE][PEER_ADDRESS_TEXT];
extern char gPeerNameTable[PEER_PLAYER_TABLE][PEER_ADDRESS_TEXT];
// 1 when this machine hosts the game (the player created it), 0 when it joined one.
extern uint8_t gLobbyGameHost;

// Every connection slot free again (state 0, key -1, no connection or link,
// no deadline); a connection a slot still held is destroyed.
void PeerResetHostSlots();
// Takes the first free client entry for the connection key and counts one
// more client; null when all are in use.
HostClientEntry *PeerAddClientEntry(int key);
// The client entry in use with the racer number, or null.
HostClientEntry *PeerFindClientEntry(int racerNumber);
// The client's link to the host is up: connected, heard now, state 2.
void PeerOnClientConnected();
