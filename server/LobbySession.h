#pragma once
// What the server knows of one connection: which listener took it (the
// redirector, the lobby server or the web pages), the addresses on both ends, and, on the
// lobby server, the account logged in and the persona chosen.
#include "server/LobbyDatabase.h"

#include <cstdint>

enum LobbyRole
{
    LOBBY_ROLE_REDIRECTOR = 0,
    LOBBY_ROLE_SERVER = 1,
    LOBBY_ROLE_WEB = 2,   // the HTTPS pages
    LOBBY_ROLE_MESSENGER = 3, // the messenger service (MessengerService.h)
    LOBBY_ROLES = 4,
};

// Failed logins a connection is allowed before the server closes it.
constexpr int kLobbyMaxFailedLogins = 5;

struct LobbySession
{
    int Role;
    uint32_t PeerAddress;  // host order
    uint32_t LocalAddress; // host order: the address the client reached
    uint32_t ClientLocalAddress; // host order: the client's own address as its "addr" gave it; 0 before
    int64_t Account;       // 0 until a login passes
    char AccountName[LOBBY_NAME_TEXT];
    int64_t Persona;       // 0 until a persona is chosen
    char PersonaName[LOBBY_PERSONA_TEXT];
    int FailedLogins;
    bool Close;            // the connection ends once the replies are out
};

void LobbySessionStart(LobbySession *session, int role, uint32_t peerAddress, uint32_t localAddress);
