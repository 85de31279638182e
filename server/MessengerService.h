#pragma once
// The messenger service, without sockets: a messenger connection's commands
// in, their replies appended to its output and what other users must hear
// handed to the post office (which reaches the messenger connections by
// user name). Friend lists, blocks, friend requests and the messages held
// for users offline live in the database; presence lives in memory and is
// pushed to the friends online. A connection logs in with a ticket the lobby
// server gave in its login answer: one use, 60 seconds, for one account's
// personas; no password reaches the service.
#include "server/LobbyDatabase.h"
#include "server/LobbyPostOffice.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum
{
    MESSENGER_FRIEND_LIMIT = 100,  // friends and requests sent, per user
    MESSENGER_IGNORE_LIMIT = 50,
    MESSENGER_HELD_LIMIT = 100,    // messages held for one user
    MESSENGER_SEARCH_LIMIT = 20,
    MESSENGER_TICKET_TEXT = 33,    // 128 random bits as 32 hex digits
};

constexpr uint64_t kMessengerTicketMs = 60000;

struct MessengerSession
{
    bool LoggedIn;
    int64_t Account;
    char User[LOBBY_PERSONA_TEXT];
    char Resource[64];
    int FailedLogins;
    bool Close;       // the connection ends once the replies are out
};

struct MessengerTicket
{
    int64_t Account;
    uint64_t Expires; // NowMs
};

struct MessengerService
{
    LobbyDatabase *Database = nullptr;
    // Reaches the messenger connections logged in as a user.
    const LobbyPostOffice *Post = nullptr;
    uint64_t (*NowMs)() = nullptr;       // null: the system's steady clock
    int64_t (*NowSeconds)() = nullptr;   // null: the system's calendar clock
    void (*Log)(const char *line) = nullptr;
    std::map<std::string, MessengerTicket> Tickets;
    std::map<std::string, std::string> Presence; // user (lower case) -> the "+prs" body others see
};

// A fresh ticket for the account into out; false when no random bytes came.
bool MessengerIssueTicket(MessengerService *service, int64_t account, char out[MESSENGER_TICKET_TEXT]);
void MessengerHandleMessage(MessengerService *service, MessengerSession *session, uint32_t tag, uint32_t code,
                            const char *body, std::vector<uint8_t> *out);
// The connection closed: its user's friends see it disconnected.
void MessengerSessionEnd(MessengerService *service, MessengerSession *session);
