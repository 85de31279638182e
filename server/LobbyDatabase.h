#pragma once
// The lobby server's store: accounts with their password hashes, the
// personas of each account, the personas' statistics and their auxiliary
// records, in one SQLite 3 file. Names compare without regard to ASCII case.
#include "server/PasswordHash.h"

#include <cstdint>
#include <string>
#include <vector>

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
// Opens a database file LobbyDatabaseOpen made before: a missing file, or
// one that holds no accounts table (emptied, or not the server's), is
// refused with the reason on stderr and null.
LobbyDatabase *LobbyDatabaseOpenExisting(const char *path);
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
    int32_t Ranked; // 1: started ranked (SYSFLAGS 0x40000)
    int32_t Track;  // the TRACK and LAPS of the game's PARAMS (0 when it gave none)
    int32_t Laps;
};

// LOBBY_DB_DUPLICATE when a game of that AUTH was kept before (an AUTH is never
// reused); LOBBY_DB_ERROR for a player count outside 1..6.
LobbyDatabaseResult LobbyDatabaseAddStartedGame(LobbyDatabase *db, const LobbyStartedGame &game);
LobbyDatabaseResult LobbyDatabaseFindStartedGame(LobbyDatabase *db, const char *auth, LobbyStartedGame *out);

LobbyDatabaseResult LobbyDatabaseGetStats(LobbyDatabase *db, int64_t persona, LobbyStatsRecord *out);
LobbyDatabaseResult LobbyDatabaseSetAuxRecord(LobbyDatabase *db, int64_t persona, const char *text);
// The persona's auxiliary record, an empty text when it has none.
LobbyDatabaseResult LobbyDatabaseGetAuxRecord(LobbyDatabase *db, int64_t persona, char *out, int capacity);

// Statistics blocks written back (the persona's row must exist).
LobbyDatabaseResult LobbyDatabaseSetStats(LobbyDatabase *db, int64_t persona, const LobbyStatsRecord &stats);

// Runs "BEGIN", "COMMIT" or "ROLLBACK": a result is recorded whole or not at all.
bool LobbyDatabaseTransaction(LobbyDatabase *db, const char *verb);

// A player's report of another player ("rept"): kept for the operators.
LobbyDatabaseResult LobbyDatabaseAddPlayerReport(LobbyDatabase *db, int64_t reporter, const char *reported,
                                                 const char *language, const char *type, int64_t when);
int LobbyDatabaseCountPlayerReports(LobbyDatabase *db, const char *reported);

// Race reports ("rank"): one per game and reporting persona, kept whether or
// not they agree, with the places they give as a key ("skin:place" pairs).
LobbyDatabaseResult LobbyDatabaseAddRankReport(LobbyDatabase *db, const char *auth, int64_t reporter,
                                               const char *places, const char *results, int64_t when);
// Reports of the game that give these places; -1 on failure.
int LobbyDatabaseCountAgreeingReports(LobbyDatabase *db, const char *auth, const char *places);
int LobbyDatabaseCountRankReports(LobbyDatabase *db, const char *auth);
// Every report of the game, in the order they came.
struct LobbyRankReportRow
{
    int64_t Reporter;
    std::string Places;
    std::string Results;
};
int LobbyDatabaseListRankReports(LobbyDatabase *db, const char *auth, std::vector<LobbyRankReportRow> *out);
// The games with two reports or more and no recorded result; their count or -1.
int LobbyDatabaseListOpenResults(LobbyDatabase *db, std::vector<std::string> *out);
// Marks the game's result recorded, with its players as one text (pairing) and whether it
// counted toward the rankings: LOBBY_DB_DUPLICATE when it was before.
LobbyDatabaseResult LobbyDatabaseMarkResultRecorded(LobbyDatabase *db, const char *auth, const char *places,
                                                    int64_t when, const char *pairing, bool counted);
bool LobbyDatabaseResultRecorded(LobbyDatabase *db, const char *auth);
// The counted results of the same pairing from games started less than window seconds from
// when; -1 on failure.
int LobbyDatabaseCountedPairingNear(LobbyDatabase *db, const char *pairing, int64_t when, int64_t window);

// Ranking points per persona and race type, all-time (month 0) and per month
// (year * 100 + month). Adds points (0 makes the row) and gives the new total.
LobbyDatabaseResult LobbyDatabaseAddRacePoints(LobbyDatabase *db, int64_t persona, int raceType, int month,
                                               int64_t points, int64_t *total);

struct LobbyRankEntry
{
    int64_t Persona;
    char Name[LOBBY_PERSONA_TEXT];
    int64_t Points;
};

// The race type's entries of a month (0: all-time) whose points lie in
// [lowest, below) (below < 0: no upper end), most points first, then by name;
// skips offset entries and gives at most capacity. Returns the count given.
int LobbyDatabaseListRacePoints(LobbyDatabase *db, int raceType, int month, int64_t lowest, int64_t below, int offset,
                                LobbyRankEntry *out, int capacity);
// The persona's entry and its place (from 1) among the same entries; 0 when
// it has none there, -1 on failure.
int LobbyDatabaseFindRacePlace(LobbyDatabase *db, int raceType, int month, int64_t lowest, int64_t below,
                               int64_t persona, LobbyRankEntry *out);

// The messenger's lists between personas, by name: friends (kept both ways),
// blocks and friend requests (owner blocked or asked other).
enum LobbyRelationKind
{
    LOBBY_RELATION_FRIEND = 1,
    LOBBY_RELATION_BLOCKED = 2,
    LOBBY_RELATION_REQUESTED = 3,
};
LobbyDatabaseResult LobbyDatabaseAddRelation(LobbyDatabase *db, int kind, const char *owner, const char *other);
// LOBBY_DB_NOT_FOUND when there was none.
LobbyDatabaseResult LobbyDatabaseDeleteRelation(LobbyDatabase *db, int kind, const char *owner, const char *other);
bool LobbyDatabaseHasRelation(LobbyDatabase *db, int kind, const char *owner, const char *other);
// The others of the owner's rows, or the owners of the rows naming other, by name; their count or -1.
int LobbyDatabaseListRelations(LobbyDatabase *db, int kind, const char *owner, std::vector<std::string> *out);
int LobbyDatabaseListRelationsTo(LobbyDatabase *db, int kind, const char *other, std::vector<std::string> *out);

// A messenger message held until its receiver logs in.
struct LobbyHeldMessage
{
    std::string Sender;
    std::string Body;
    int64_t Sent;
};
LobbyDatabaseResult LobbyDatabaseHoldMessage(LobbyDatabase *db, const char *receiver, const char *sender,
                                             const char *body, int64_t when);
int LobbyDatabaseCountHeldMessages(LobbyDatabase *db, const char *receiver);
// The receiver's held messages in the order they came, removed as they are
// read (one transaction); their count, or -1 with nothing removed.
int LobbyDatabaseTakeHeldMessages(LobbyDatabase *db, const char *receiver, std::vector<LobbyHeldMessage> *out);
// At most most persona names holding the pattern (without case), by name.
int LobbyDatabaseSearchPersonas(LobbyDatabase *db, const char *pattern, int most, std::vector<std::string> *out);
