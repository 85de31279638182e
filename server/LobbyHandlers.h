#pragma once
// The commands the redirector and the lobby server answer, without sockets:
// one received message in, its replies appended to an output stream in the
// order the commands came. The redirector answers "@dir" (which names the
// lobby server) and "@tic"; the lobby server answers addr, skey, news, sele,
// auth, acct, lost, pers, cper, dper, user, onln and auxi. Neither answers
// "~png": the server sends the keep-alives, the client's answers only show
// that it is there.
#include "server/LobbyDatabase.h"
#include "server/LobbyPostOffice.h"
#include "server/LobbySession.h"
#include "server/PasswordWorker.h"

struct LobbyGames;

#include <cstdint>
#include <vector>

struct LobbyServerSettings
{
    LobbyDatabase *Database;
    uint16_t LobbyPort;   // named by the redirector's "@dir"
    int PasswordCostLog2; // scrypt cost of new accounts
    // "https://host:port" of the web pages, or empty: the configuration
    // record then names no terms or news address.
    char WebAddress[64];
    // A line about what happened (account made, login, persona chosen), or
    // null; never given a password or a message body.
    void (*Log)(const char *line);
    // What reaches other connections (chat, race results); null: none does.
    const LobbyPostOffice *Post;
    // The invitations standing, shared by every connection; null: none are kept.
    struct LobbyInvitations *Invitations;
    // A steady clock in milliseconds; null: the system's.
    uint64_t (*NowMs)();
    // The clock in seconds since 1970; null: the system's.
    int64_t (*NowSeconds)();
    // The open games (LobbyGames.h), or null: the game commands are then unknown.
    LobbyGames *Games;
    // The messenger service, or null: a login's answer then carries no
    // messenger ticket (MTIC) and port (MPRT).
    struct MessengerService *Messenger;
    uint16_t MessengerPort;
    // The LAN lobby: "auth" with a name and no password logs in under that
    // name (its account made on first use, with no password kept); no other
    // account of the server has a password either.
    bool OpenLogin;
    // What a race report may claim (LobbyRaceBounds.h); null: the defaults.
    const struct LobbyRaceBounds *Bounds;
};

// The settings' clocks, or the system's.
uint64_t LobbyNowMs(const LobbyServerSettings &settings);
int64_t LobbyNowSeconds(const LobbyServerSettings &settings);

// A login ("auth") or a new account ("acct") whose answer waits for a
// password hash: the job to run and what the answer needs besides.
struct LobbyPasswordRequest
{
    uint32_t Tag;               // "auth" or "acct"
    PasswordJob Job;
    LobbyAccountRecord Account; // the account found ("auth") or the form read ("acct")
    bool Known;                 // "auth": the name has an account
};

// Reads a text field into dst: 1 when present and it fits (at most
// capacity - 1 characters), 0 when absent, -1 when longer or holding a zero byte.
int LobbyReadText(const char *body, const char *name, char *dst, int capacity);

// The first refusal of an account form ("inam", "imst", "ipas", "mail", "born",
// "gend", "spam"), or 0 with the form's fields in account and the password in
// password. The account's hash is left for the caller to make.
uint32_t LobbyCheckAccountForm(const char *body, LobbyAccountRecord *account, char *password, int passwordCapacity);

// Handles one message, appending its replies. A login or a new account that
// needs a hash fills request and returns true with no reply yet, when request
// is not null: the caller runs request->Job (PasswordJobRun, on any thread)
// and hands it to LobbyFinishPasswordRequest. With a null request the hash
// runs here and the reply is appended at once. The request's password is
// wiped by the finish.
bool LobbyHandleMessage(const LobbyServerSettings &settings, LobbySession *session, uint32_t tag, uint32_t code,
                        const char *body, std::vector<uint8_t> *out, LobbyPasswordRequest *request = nullptr);
// Appends the reply of a request whose job has run, and wipes the request.
void LobbyFinishPasswordRequest(const LobbyServerSettings &settings, LobbySession *session,
                                LobbyPasswordRequest *request, std::vector<uint8_t> *out);

// The keep-alive the server sends: "~png" with REF = the server's time.
void LobbyAppendKeepAlive(std::vector<uint8_t> *out, uint32_t seconds);
