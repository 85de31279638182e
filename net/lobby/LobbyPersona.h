#pragma once
// The player's persona on the lobby: its own statistics, a cache of other
// players' user records, and the auxiliary-info record the lobby shows to
// others (field C the car description, field R the career flags).
#include "net/lobby/LobbyCore.h"

struct RideInfo;

struct LobbyUserInfo
{
    char Name[16];
    int32_t Stat[38];     // 8 single values, then 6 groups of 5
    int32_t LmStat[38];
    int32_t LastGame;     // LGAME

    // PERS, STAT, LMSTAT and LGAME of a reply; -1 for a missing or empty body.
    int Parse(const char *body);
    // The record's name and statistics text; -1 when it has no name.
    int FromUserRecord(const LobbyUserRecord &record);
    static void ClearStats(int32_t *block);
};
static_assert(sizeof(LobbyUserInfo) == 16 + 38 * 4 * 2 + 4, "user info is 324 bytes");

enum
{
    kLobbyUserCacheEntries = 32,
    // Askers of pending records besides the ones whose "onln" requests are on their way.
    kLobbyUserWaiters = 8,
    kLobbyAuxCapacity = 512,
    // A report's type: the lobby server keeps at most 63 characters of it.
    LOBBY_REPORT_TYPE_MAX = 63,
    // A report's body: a 15-character name, a region and the longest type, every character escaped.
    LOBBY_REPORT_BODY = 320,
};

struct LobbyUserCacheEntry
{
    LobbyUserRecord Record;
    int32_t PendingId;    // the "onln" filling it; 0 once answered
};

// A later asker of a pending record: told with the reply to the request of that id.
struct LobbyUserWaiter
{
    int32_t RequestId;
    LobbyUserCallback Callback;
    void *UserValue;
};

// Reads a C field: 1 a car description of format 6 with a matching length
// (decoded and given to the car reader), 0 another format (ignored), -1
// rejected (too short, or its length does not match).
int ReadCarDescriptionField(const char *field, RideInfo *car);

class LobbyPersona
{
public:
    static LobbyPersona &Get();

    bool SetCarDescription(const RideInfo *car);
    int SendAuxInfo(LobbyUserCallback callback, void *userValue);
    // "onln": fills a cache entry with the player's record. The callback, when given, hears the
    // reply once the record is in the cache. Asking again while the request is pending sends
    // nothing more and returns its id; a new asker's callback hears the same reply, once (also
    // when the cache has let the record go meanwhile), unless kLobbyUserWaiters askers already
    // wait for pending records (then -1 and it is not called). A cancelled request tells none.
    int QueryOnline(const char *name, LobbyUserCallback callback = nullptr, void *userValue = nullptr);
    const LobbyUserRecord *GetUserRecord(const char *name) const;
    bool GetCarDescription(const char *name, RideInfo *car) const;
    bool GetReputation(const char *name, uint8_t flags[7], uint8_t *last) const;
    bool GetTypeStat(const char *name, int32_t *value, int group) const;
    bool GetOverallStat(const char *name, int32_t *value) const;
    int FetchUserInfo(LobbyUserInfo *target, LobbyUserCallback callback, void *userValue);
    int QueryUser(const char *name, LobbyUserCallback callback, void *userValue);
    void CancelQuery(int32_t id);
    // "rept": the player reported to the lobby's operators, with the
    // territory's region and the report's type (null or empty: none; cut
    // to LOBBY_REPORT_TYPE_MAX characters). -1, nothing sent, when not
    // connected, the name is empty or the fields do not fit the body.
    int ReportPlayer(const char *name, const char *type, LobbyUserCallback callback, void *userValue);
    // Empties the cache, the own info and the auxiliary-info record.
    void Clear();
    // Empties the cache of other players' records.
    void ClearUsers();
    // Frees the cached records of every player not named.
    void KeepUsers(const char *const *names, int count);
    const char *AuxText() const { return Aux; }

private:
    LobbyPersona() = default;
    ~LobbyPersona();
    static void OnOnlineReply(LobbyClient *client, const LobbyEvent *event, void *context);
    static void OnUserReply(LobbyClient *client, const LobbyEvent *event, void *context);
    static void OnAuxReply(LobbyClient *client, const LobbyEvent *event, void *context);
    int SendOnline(LobbyUserCacheEntry *entry, const char *name, LobbyUserCallback callback, void *userValue);
    int AddWaiter(int32_t requestId, LobbyUserCallback callback, void *userValue);
    const LobbyUserCacheEntry *FindComplete(const char *name) const;
    bool IsOwnName(const char *name) const;
    bool StatsFor(const char *name, LobbyUserInfo *info) const;

    LobbyUserCacheEntry *Cache[kLobbyUserCacheEntries] = {};   // most recent first
    int CacheCount = 0;
    LobbyUserWaiter Waiters[kLobbyUserWaiters] = {};
    LobbyUserInfo Own = {};
    uint8_t OwnValid = 0;
    char *Aux = nullptr;
};
