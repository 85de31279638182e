#pragma once
// The commands the redirector and the lobby server answer, without sockets:
// one received message in, its replies appended to an output stream in the
// order the commands came. The redirector answers "@dir" (which names the
// lobby server) and "@tic"; the lobby server answers addr, skey, news, sele,
// auth, acct, lost, pers, cper, dper, user, onln and auxi. Neither answers
// "~png": the server sends the keep-alives, the client's answers only show
// that it is there.
#include "server/LobbyDatabase.h"
#include "server/LobbySession.h"

#include <cstdint>
#include <vector>

struct LobbyServerSettings
{
    LobbyDatabase *Database;
    uint16_t LobbyPort;   // named by the redirector's "@dir"
    int PasswordCostLog2; // scrypt cost of new accounts
    // A line about what happened (account made, login, persona chosen), or
    // null; never given a password or a message body.
    void (*Log)(const char *line);
};

void LobbyHandleMessage(const LobbyServerSettings &settings, LobbySession *session, uint32_t tag, uint32_t code,
                        const char *body, std::vector<uint8_t> *out);

// The keep-alive the server sends: "~png" with REF = the server's time.
void LobbyAppendKeepAlive(std::vector<uint8_t> *out, uint32_t seconds);
