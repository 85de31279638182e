#pragma once
// The game side of online games: the lobby client's game list (channel 4)
// kept sorted and annotated with each game's latency, the record of the game
// the player is in, the game commands (create, join, leave, search, ready,
// kick, start, launch), the "play" event turned into the peer session's tables
// and the statistics report, and the server's race results ("$rup", "$rfn")
// handed to the race-end screens. One object, built on first use.
#include "net/lib/LobbyRecords.h"
#include "net/lib/PingTable.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyRankings.h"
#include "net/peer/PeerLobbyTables.h"

#include <cstdint>

struct NetSortedList;

enum
{
    kLobbyGameListSlot = 4,
    kLobbyGameEventKind = 4,
    kLobbyGameBodySize = 1024,
    kLobbyGamePlayers = 8,
    kLobbyGamePort = 3658,
    // A latency above this is measured again at the next refresh (milliseconds).
    kLobbyLatencyRecheck = 175,
    kLobbyInitialSortKey = (int32_t)0x80000000,
};

// CUSTFLAGS bits of a game.
constexpr uint32_t kGameCollisions = 0x1;
constexpr uint32_t kGameRbrkr = 0x2;
constexpr uint32_t kGameAnyClass = 0xF0;          // car classes 0..3 are 0x10 << class
constexpr uint32_t kGameExtraOption = 0x100;
// SYSFLAGS bits of a game; the player's USERFLAGS (OPFLAG) ready bit.
constexpr uint32_t kGameStartRequested = 0x1000;
constexpr uint32_t kGamePassworded = 0x10000;
constexpr uint32_t kGameRanked = 0x40000;
constexpr uint32_t kGameShutdownFlag = 0x80000;
constexpr uint32_t kGamePlayerReady = 0x8000000;

// Notify codes: the game was closed or left; the race starts ("play"); the
// current game changed; the game list changed or a search completed; the
// player is no longer in the game.
enum
{
    kGameNotifyClosed = 0,
    kGameNotifyPlay = 1,
    kGameNotifyChanged = 2,
    kGameNotifyList = 3,
    kGameNotifyLeft = 5,
};

// One game seen in the game list: where its host is and how far away.
struct GameLatencyEntry
{
    GameLatencyEntry *Next;
    GameLatencyEntry *Previous;
    int32_t GameId;
    uint8_t Valid;
    uint8_t Passworded;         // SYSFLAGS bit 0x10000
    char AddressText[20];       // "$" and 8 hex digits
    int32_t Latency;            // milliseconds; -1 not yet measured, -2 failed
};

// What the game room and challenge screens fill to create a game.
struct LobbyCreateSettings
{
    uint8_t MaxSize;
    uint8_t MinSize;
    int32_t RaceType;           // game mode
    uint8_t AnyClass;
    int32_t Orp;
    int32_t Ort;
    uint8_t Ranked;
    uint8_t Rbrkr;
    uint8_t Collisions;
    uint8_t PasswordWanted;
    char Password[16];
    int16_t Track;
    int16_t Laps;
    int32_t Direction;
    uint8_t ExtraOption;        // 1 = set
};

// The lobby room's search filters.
struct LobbySearchFilter
{
    int32_t Start;
    int32_t Count;
    uint8_t AnyClass;
    int32_t RaceType;           // game mode
    uint8_t Ranked;
    uint8_t Collisions;
    uint8_t Rbrkr;
    uint8_t Cancel;             // 1 = cancel the running search
};

// The server's race results handed to the results callback: kind 0 after
// "$rup" (STAT and TIME), 1 after "$rfn" (the five DATA values a player).
struct LobbyRaceResults
{
    char Names[kLobbyGamePlayers][20];
    uint8_t Kind;
    int32_t Stat[kLobbyGamePlayers];
    int32_t Time;
    int32_t Data0[kLobbyGamePlayers];
    int32_t Data1[kLobbyGamePlayers];
    uint8_t Flag[kLobbyGamePlayers];      // third DATA value equal to 1
    int32_t Data3[kLobbyGamePlayers];     // written only where the flag is clear
    uint8_t Data4[kLobbyGamePlayers];     // low byte of the fifth DATA value
};
extern LobbyRaceResults gLobbyRaceResults;

// The peer session's tables that "play" writes (gPeerAddressTable,
// gPeerNameTable) and the host flag gLobbyGameHost live with the session.
static_assert((int)kLobbyGamePlayers == (int)PEER_PLAYER_TABLE, "one table entry per game player");

typedef void (*LobbyGameNotify)(int code, const LobbyGameRecord *game, void *context);
typedef void (*LobbyResultsCallback)(const LobbyRaceResults *results, void *context);

// Game mode of a race type index: 0..3 themselves, 4 is 10, 5 is 4, 6 is 8, else 13.
int RaceTypeFromIndex(int index);
// The CUSTFLAGS race-type bit of a game mode (5 and 10 share one); 0 for none.
uint32_t RaceTypeBitOfMode(int gameMode);
// The part of the game's NAME after the first ".", at most 32 characters, in a
// process-wide buffer; null when NAME has no ".".
const char *GameDisplayName(const LobbyGameRecord *game);

class LobbyGameRoom
{
public:
    static LobbyGameRoom &Get();

    int Start();
    void Reset();
    void SetNotifyCallback(LobbyGameNotify callback, void *context);
    // Clears the notify callback when context set it: a screen that goes after its successor
    // set its own leaves the successor's in place.
    void ClearNotifyCallbackOf(const void *context);
    void SetResultCallback(LobbyResultsCallback callback, void *context);

    int SearchGames(const LobbySearchFilter &filter, int carClass, LobbyUserCallback callback, void *userValue);
    void SetSort(int32_t key, bool ascending);
    int CreateGame(const char *name, const LobbyCreateSettings &settings, int carClass, LobbyUserCallback callback,
                   void *userValue);
    int JoinGame(const char *name, const char *password, LobbyUserCallback callback, void *userValue);
    int LeaveGame(LobbyUserCallback callback, void *userValue);
    int SetReady(bool ready);
    int Kick(const char *player, LobbyUserCallback callback, void *userValue);
    int RequestStart(LobbyUserCallback callback, void *userValue);
    int CancelStart(LobbyUserCallback callback, void *userValue);
    int Launch(LobbyUserCallback callback, void *userValue, bool dropUnready);

    int AllReady() const;
    const LobbyGameRecord *FindGame(int32_t id) const;
    const LobbyGameRecord *GetCurrentGame() const;
    bool IsStarting(int32_t id) const;
    bool IsPlayerReady(const char *player, int32_t id) const;
    bool IsSelfReady() const;
    bool IsSameNetwork(int player, const LobbyGameRecord *game) const;
    int GetPlayerLatency(const char *player, PingCallback callback, void *context);
    GameLatencyEntry *FindLatencyEntry(int32_t id) const;
    int GetRaceTypeIndex(const LobbyGameRecord *game) const;

    // The list's comparison: the key's low 28 bits choose latency (0), name
    // (1), players (3) or track (4); bit 31 the rising direction.
    static int Compare(void *context, void *key, void *x, void *y);
    static int OnGameListed(void *context, void *argument, void *record);
    // The prober's answer for an address (its record starts with the address text).
    static void OnLatency(void *addressRecord, int latency, void *context);
    static void OnListChanged(LobbyClient *client, const LobbyEvent *event, void *context);
    static void OnGameEvent(LobbyClient *client, const LobbyEvent *event, void *context);
    static void OnGameReply(LobbyClient *client, const LobbyEvent *event, void *context);
    static void OnLeaveReply(LobbyClient *client, const LobbyEvent *event, void *context);
    static void OnSearchReply(LobbyClient *client, const LobbyEvent *event, void *context);

    NetSortedList *GameList() const { return List; }
    int32_t SortKey() const { return Key; }
    int32_t ExpectedGames() const { return ExpectedCount; }

private:
    LobbyGameRoom();
    ~LobbyGameRoom();
    void ClearLatencies();
    void ClearCurrentGame();
    void Notify(int code, const LobbyGameRecord *game);
    bool InGame() const { return Current.Ident != -1; }
    bool IsHost() const;
    const char *PlayerAddress(const LobbyGameRecord &game, int player) const;
    int SendGameSet(const char *body, LobbyEventCallback handler, LobbyUserCallback callback, void *userValue);
    void OnPlay(const char *body);
    // The race's network set-up (TheOnlinePeerSetup) from the game "play" started.
    void FillPeerSetup() const;
    void OnResults(const char *body, bool final);

    GameLatencyEntry *Latencies;    // ring head, or null
    NetSortedList *List;
    LobbyGameNotify NotifyCallback;
    void *NotifyContext;
    LobbyResultsCallback ResultsCallback;
    void *ResultsContext;
    LobbyGameRecord Current;
    int32_t Key;
    int32_t ExpectedCount;
};
