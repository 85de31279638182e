/*
 * Zeroes a connection's whole record, so it starts with no login, then sets its role and
 * addresses.
 */
#include "server/LobbySession.h"

#include <cstring>

void LobbySessionStart(LobbySession *session, int role, uint32_t peerAddress, uint32_t localAddress)
{
    std::memset(session, 0, sizeof(*session));
    session->Role = role;
    session->PeerAddress = peerAddress;
    session->LocalAddress = localAddress;
}
