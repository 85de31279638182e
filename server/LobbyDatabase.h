#pragma once
// The lobby server's store: accounts with their password hashes, the
// personas of each account, the personas' statistics and their auxiliary
// records, in one SQLite 3 file. Names compare without regard to ASCII case.
#include "server/PasswordHash.h"

#include <cstdint>

struct LobbyDatabase;

enum LobbyDatabaseResult
{
    LOBBY_DB_OK = 0,
    LOBBY_DB_DUPLICATE,
    LOBBY_DB_NOT_FOUND,
    LOBBY_DB_FULL,
    LOBBY_DB_ERROR,
};

enum
{
    LOBBY_NAME_TEXT = 20,    // account names: at most 16 characters
    LOBBY_PERSONA_TEXT = 16, // persona names: at most 15 characters
    LOBBY_MAIL_TEXT = 52,
    LOBBY_PERSONAS_PER_ACCOUNT = 4,
    LOBBY_STATS_TEXT = 512,  // 38 numbers as a comma-separated list
    LOBBY_AUX_TEXT = 516,    // the auxiliary-info record, at most 511 characters
    LOBBY_AUTH_TEXT = 33,    // a game's AUTH: 128 bits as 32 hex digits
    LOBBY_GAME_PLAYERS = 6,
};

struct LobbyAccountRecord
{
    int64_t Id;
    char Name[LOBBY_NAME_TEXT];
    PasswordHash Password;
    char Mail[LOBBY_MAIL_TEXT];
    char Birth[12]; // "YYYYMMDD"
    char Gender[2]; // "M" or "F"
    char Spam[3];   // two of 'Y' or 'N'
};

struct LobbyPersonaRecord
{
    int64_t Id;
    int64_t Account;
    char Name[LOBBY_PERSONA_TEXT];
};

struct LobbyStatsRecord
{
    char Stat[LOBBY_STATS_TEXT];
    char LastMonthStat[LOBBY_STATS_TEXT];
    int32_t LastGame;
};

// Opens (creating when missing) the database file, or ":memory:" for one
// that lives as long as the handle; makes the tables that are missing. Null
// on failure, with the reason printed to stderr.
LobbyDatabase *LobbyDatabaseOpen(const char *path);
void LobbyDatabaseClose(LobbyDatabase *db);

LobbyDatabaseResult LobbyDatabaseAddAccount(LobbyDatabase *db, const LobbyAccountRecord &account);
LobbyDatabaseResult LobbyDatabaseFindAccount(LobbyDatabase *db, const char *name, LobbyAccountRecord *out);
LobbyDatabaseResult LobbyDatabaseFindAccountByMail(LobbyDatabase *db, const char *mail, LobbyAccountRecord *out);

// The account's personas in the order they were made; returns their count.
int LobbyDatabaseListPersonas(LobbyDatabase *db, int64_t account, LobbyPersonaRecord out[LOBBY_PERSONAS_PER_ACCOUNT]);
// A new persona with zeroed statistics; LOBBY_DB_FULL when the account has
// four, LOBBY_DB_DUPLICATE when any account has one of that name.
LobbyDatabaseResult LobbyDatabaseAddPersona(LobbyDatabase *db, int64_t account, const char *name);
// Removes the account's persona of that name with its statistics and record.
LobbyDatabaseResult LobbyDatabaseDeletePersona(LobbyDatabase *db, int64_t account, const char *name,
                                               int64_t *deletedId);
LobbyDatabaseResult LobbyDatabaseFindPersona(LobbyDatabase *db, const char *name, LobbyPersonaRecord *out);

// A started game as the race reports need it: every player leaves the lobby
// right after the start, so the game's AUTH, race type, start time and
// players (persona names in slot order) are kept here, not in memory.
struct LobbyStartedGame
{
    char Auth[LOBBY_AUTH_TEXT];
    int32_t RaceType;
    int64_t When; // the start's WHEN, UTC seconds
    int32_t PlayerCount;
    char Players[LOBBY_GAME_PLAYERS][LOBBY_PERSONA_TEXT];
};

// LOBBY_DB_DUPLICATE when a game of that AUTH was kept before (an AUTH is never
// reused); LOBBY_DB_ERROR for a player count outside 1..6.
LobbyDatabaseResult LobbyDatabaseAddStartedGame(LobbyDatabase *db, const LobbyStartedGame &game);
LobbyDatabaseResult LobbyDatabaseFindStartedGame(LobbyDatabase *db, const char *auth, LobbyStartedGame *out);

LobbyDatabaseResult LobbyDatabaseGetStats(LobbyDatabase *db, int64_t persona, LobbyStatsRecord *out);
LobbyDatabaseResult LobbyDatabaseSetAuxRecord(LobbyDatabase *db, int64_t persona, const char *text);
// The persona's auxiliary record, an empty text when it has none.
LobbyDatabaseResult LobbyDatabaseGetAuxRecord(LobbyDatabase *db, int64_t persona, char *out, int capacity);
