#pragma once
// The lobby server's games: the open games in memory (made, searched,
// joined, left, deleted, set and started by their players' commands), and
// the messages every change sends to others. A started game leaves memory
// for the database (its AUTH, race type, start time and players), since its
// players leave the lobby right after the start.
//
// The commands: "gcre" (make; the maker hosts), "gjoi" (join; a passworded
// game wants its PASS), "glea" (leave; the host leaving ends the game),
// "gdel" (the host ends it), "gset" (a player's ready bit 0x8000000 in
// USERFLAGS; the host's start request 0x1000 in SYSFLAGS and KICK, a list of
// players joined by ','), "gsta" (the host starts: KICK first; then the
// players without the ready bit are dropped as KICK drops them, or the start
// is refused with "size" when too few are ready; then "+ses" to every player
// left with the game, AUTH, SEED and WHEN) and "gsea" (the matching
// games: the reply's COUNT, then as many "+gam" items). Every change sends the
// players "+mgm" with the game (without NAME when it ended), "+who" with G
// (the player's game, 0 for none) to a player who entered or left, and "+gam"
// to those whose last search it matches (IDENT alone when it no longer does).
#include "server/LobbyDatabase.h"
#include "server/LobbyPostOffice.h"
#include "server/LobbySession.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum
{
    LOBBY_GAME_NAME_TEXT = 36,
    LOBBY_GAME_PARAMS_TEXT = 132,
    LOBBY_GAME_PASSWORD_TEXT = 16,
    // Open games at once; a "gcre" beyond them is refused with "full".
    LOBBY_OPEN_GAMES = 4096,
    // "+gam" items one search answers at most.
    LOBBY_SEARCH_ITEMS = 1000,
};

constexpr uint32_t kLobbyGameReady = 0x8000000u;     // a player's USERFLAGS
constexpr uint32_t kLobbyGameStarting = 0x1000u;     // SYSFLAGS: the host asked to start
constexpr uint32_t kLobbyGamePassworded = 0x10000u;  // SYSFLAGS
constexpr uint32_t kLobbyGameRanked = 0x40000u;      // SYSFLAGS
constexpr uint32_t kLobbyGameClasses = 0xF0u;        // CUSTFLAGS car classes

struct LobbyGamePlayer
{
    int64_t Persona;
    char Name[LOBBY_PERSONA_TEXT];
    uint32_t Address;       // the public address the server sees, host order
    uint32_t LocalAddress;  // the address the client gave in "addr"
    uint32_t Flags;         // USERFLAGS
};

struct LobbyOpenGame
{
    int32_t Id;
    char Name[LOBBY_GAME_NAME_TEXT];
    char Params[LOBBY_GAME_PARAMS_TEXT];
    char Password[LOBBY_GAME_PASSWORD_TEXT];
    uint32_t CustFlags;
    uint32_t SysFlags;
    int32_t MinSize;
    int32_t MaxSize;
    uint32_t Made;          // seconds since 1970
    std::vector<LobbyGamePlayer> Players;   // the host first
};

// What a persona last searched for.
struct LobbyGameSearch
{
    char Name[LOBBY_PERSONA_TEXT];
    uint32_t CustFlags, CustMask, SysFlags, SysMask;
};

struct LobbyGames
{
    std::map<int32_t, LobbyOpenGame> Games;       // by id: searches list them in this order
    std::map<int64_t, LobbyGameSearch> Searches;  // by persona
    int32_t NextId = 1;                           // G 0 means no game
    // How the messages for other players leave (the server's post office); null: they go nowhere.
    const LobbyPostOffice *Post = nullptr;
    // The random bytes of AUTH and SEED; the system's random source by default.
    bool (*Random)(void *bytes, size_t count) = nullptr;
    void (*Log)(const char *line) = nullptr;
};

// Whether the tag is a game command.
bool LobbyIsGameCommand(uint32_t tag);
struct LobbyServerSettings;

// Answers a game command of a session with a chosen persona into out, over
// the settings' games, database, clocks and standing invitations (an invited
// persona joins a passworded game without its password while the invitation
// stands).
void LobbyGamesHandle(const LobbyServerSettings &settings, LobbySession *session, uint32_t tag, const char *body,
                      std::vector<uint8_t> *out);
// The id of the open game the persona is in; 0 for none (or no games).
int32_t LobbyGameOfPersona(const LobbyGames *games, int64_t persona);
// A closed connection leaves the game its persona was in.
void LobbyGamesDisconnect(LobbyGames *games, const LobbySession &session);
// Whether a game matches a search's flags and masks (the car classes match
// when the game and the search share one).
bool LobbyGameMatches(const LobbyOpenGame &game, const LobbyGameSearch &search);
// The game as a tag-field record (never its password); with a start, also
// its AUTH, SEED and WHEN.
std::string LobbyGameRecordText(const LobbyOpenGame &game);
