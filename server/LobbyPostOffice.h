#pragma once
// How a command of one connection reaches other connections: the server
// appends the message to the output of the lobby connection that plays as a
// persona, or of every lobby connection with a persona chosen.
#include <cstdint>

struct LobbySession;

struct LobbyPostOffice
{
    // False when no connection plays as that persona (names compared ignoring case).
    bool (*ToPersona)(void *context, const char *persona, uint32_t tag, uint32_t code, const char *body);
    // The number of connections reached.
    int (*ToEveryone)(void *context, uint32_t tag, uint32_t code, const char *body);
    void *Context;
    // A connection has chosen its persona: every other lobby connection playing as that persona
    // is given up (its game left, the connection closed), so that a persona plays on one lobby
    // connection, the newest. Null: nothing is given up.
    void (*PersonaTaken)(void *context, const LobbySession *newer);
};
