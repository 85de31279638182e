#include "server/LobbyRankReports.h"

#include "base/Base64.h"
#include "net/lib/LobbyFrame.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/LobbyRankIndex.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "race/online/OnlineResultsLayout.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyHandlers.h"
#include "server/LobbyRaceBounds.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

enum
{
    RESULTS_TEXT = 1024, // RESU: at most 1023 characters
    PLACES_TEXT = 64,
    STAT_VALUES = 38,
};

void LobbyServerTierThresholds(int raceType, uint32_t thresholds[RANK_TIERS])
{
    char row[96] = "";
    const char *key = RankTierKey(raceType);
    if (key != nullptr) TagFieldReadText(LobbyTierRecord(), key, row, sizeof(row));
    RankParseTierRow(row, thresholds);
}

// Year * 100 + month (UTC) of a time.
static int MonthOf(int64_t seconds)
{
    const time_t t = (time_t)seconds;
    tm parts;
    if (gmtime_r(&t, &parts) == nullptr) return 0;
    return (parts.tm_year + 1900) * 100 + parts.tm_mon + 1;
}

// The points range of a tier: its threshold up to the nearest higher one
// (below < 0: none); false when a higher tier's threshold is not above it,
// so that the tier can hold nobody.
static bool TierRange(const uint32_t thresholds[RANK_TIERS], int tier, int64_t *lowest, int64_t *below)
{
    *lowest = thresholds[tier];
    *below = -1;
    for (int j = tier + 1; j < RANK_TIERS; ++j)
        if (*below < 0 || (int64_t)thresholds[j] < *below) *below = thresholds[j];
    return *below < 0 || *below > *lowest;
}

static void ReadStats(const char *text, int32_t values[STAT_VALUES]);
static void WriteHexList(const int32_t *values, int count, char *out, int capacity);

// A ladder entry: name, points, place, and the data text of the race type's counters as the game
// reads it (points, wins, other places; the board of this month from the month's statistics).
static void SnapshotEntry(const LobbyServerSettings &settings, std::vector<uint8_t> *out, const LobbyRankEntry &entry,
                          int place, int raceType, bool month)
{
    char body[192] = "";
    TagFieldSetString(body, sizeof(body), "N", entry.Name);
    TagFieldSetInt(body, sizeof(body), "P", entry.Points > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)entry.Points);
    TagFieldSetInt(body, sizeof(body), "R", place);
    LobbyStatsRecord stats;
    if (raceType >= 0 && LobbyDatabaseGetStats(settings.Database, entry.Persona, &stats) == LOBBY_DB_OK)
    {
        int32_t values[STAT_VALUES];
        ReadStats(month ? stats.LastMonthStat : stats.Stat, values);
        const int g = 8 + 5 * raceType;
        char data[40];
        WriteHexList(&values[g], 3, data, sizeof(data));
        TagFieldSetString(body, sizeof(body), "S", data);
    }
    LobbyFrameAppend(out, LobbyTag("+snp"), 0, body);
}

void LobbyHandleSnapshot(const LobbyServerSettings &settings, LobbySession *session, const char *body,
                         std::vector<uint8_t> *out)
{
    const uint32_t tag = LobbyTag("snap");
    const int index = TagFieldReadInt(body, "INDEX", -1);
    const int channel = TagFieldReadInt(body, "CHAN", -1);
    const int kind = RankKindOfChannel(channel);
    if (kind < 0 || RankChannelOf(index, kind) != channel)
    {
        LobbyFrameAppend(out, tag, LobbyTag("chan"), nullptr);
        return;
    }
    const int raceType = RankRaceTypeOf(index);
    int64_t lowest = 0, below = -1;
    bool anyone = true;
    if (kind <= 1)
    {
        uint32_t thresholds[RANK_TIERS];
        LobbyServerTierThresholds(raceType, thresholds);
        anyone = TierRange(thresholds, (index - 1) % RANK_TIERS, &lowest, &below);
    }
    const int month = kind == 3 ? MonthOf(LobbyNowSeconds(settings)) : 0;
    int start = TagFieldReadInt(body, "START", 0);
    if (start < 0) start = 0;
    int range = TagFieldReadInt(body, "RANGE", 0);
    if (range < 0) range = 0;
    if (range > kLobbySnapshotMax) range = kLobbySnapshotMax;

    LobbyRankEntry entries[kLobbySnapshotMax];
    int places[kLobbySnapshotMax];
    int count = 0;
    if (anyone && kind == 1)
    {
        const int place =
            LobbyDatabaseFindRacePlace(settings.Database, raceType, month, lowest, below, session->Persona, &entries[0]);
        if (place > 0 && range > 0)
        {
            places[0] = place;
            count = 1;
        }
        start = place > 0 ? place - 1 : 0;
    }
    else if (anyone)
    {
        count = LobbyDatabaseListRacePoints(settings.Database, raceType, month, lowest, below, start, entries, range);
        for (int i = 0; i < count; ++i) places[i] = start + i + 1;
    }
    char reply[96] = "";
    TagFieldSetInt(reply, sizeof(reply), "CHAN", channel);
    TagFieldSetInt(reply, sizeof(reply), "START", start);
    TagFieldSetInt(reply, sizeof(reply), "RANGE", count);
    LobbyFrameAppend(out, tag, 0, reply);
    for (int i = 0; i < count; ++i) SnapshotEntry(settings, out, entries[i], places[i], raceType, kind == 3);
}

bool LobbyResultPlaces(const void *results, int bytes, int playerCount, char *key, int capacity)
{
    key[0] = 0;
    OnlineResultsMessage m;
    if (!ReadOnlineResults(results, bytes, &m) || m.Count < 1 || m.Count > playerCount) return false;
    int placeOf[ONLINE_RESULTS_RACERS];
    bool placeUsed[ONLINE_RESULTS_RACERS + 1] = {};
    for (int &p : placeOf) p = 0;
    for (int i = 0; i < m.Count; ++i)
    {
        const OnlineResultsRacer &r = m.Racers[i];
        if (r.Skin >= playerCount || placeOf[r.Skin] != 0 || r.Place < 1 || r.Place > m.Count || placeUsed[r.Place])
            return false;
        placeOf[r.Skin] = r.Place;
        placeUsed[r.Place] = true;
    }
    int used = 0;
    for (int skin = 0; skin < playerCount && skin < ONLINE_RESULTS_RACERS; ++skin)
    {
        if (placeOf[skin] == 0) continue;
        const int n = std::snprintf(key + used, (size_t)(capacity - used), "%s%d:%d", used > 0 ? "," : "", skin,
                                    placeOf[skin]);
        if (n < 0 || used + n >= capacity) return false;
        used += n;
    }
    return true;
}

static void ReadStats(const char *text, int32_t values[STAT_VALUES])
{
    std::memset(values, 0, sizeof(int32_t) * STAT_VALUES);
    const char *p = text;
    for (int i = 0; i < STAT_VALUES && p != nullptr && *p != 0; ++i)
    {
        values[i] = (int32_t)std::strtoll(p, nullptr, 10);
        p = std::strchr(p, ',');
        if (p != nullptr) ++p;
    }
}

static void WriteStats(const int32_t values[STAT_VALUES], char *text, int capacity)
{
    int used = 0;
    text[0] = 0;
    for (int i = 0; i < STAT_VALUES && used < capacity; ++i)
        used += std::snprintf(text + used, (size_t)(capacity - used), "%s%d", i > 0 ? "," : "", values[i]);
}

// Values in hexadecimal, comma-separated, except after a value of eight digits (the reader takes
// at most eight and a comma only after a shorter one).
static void WriteHexList(const int32_t *values, int count, char *out, int capacity)
{
    int used = 0;
    out[0] = 0;
    bool separate = false;
    for (int i = 0; i < count && used < capacity; ++i)
    {
        char number[16];
        const int digits = std::snprintf(number, sizeof(number), "%x", (uint32_t)values[i]);
        used += std::snprintf(out + used, (size_t)(capacity - used), "%s%s", separate ? "," : "", number);
        separate = digits < 8;
    }
    if (used >= capacity) out[capacity - 1] = 0;
}

void LobbyStatsWireText(const char *stored, char *out, int capacity)
{
    if (out == nullptr || capacity <= 0) return;
    int32_t values[STAT_VALUES];
    ReadStats(stored != nullptr ? stored : "", values);
    WriteHexList(values, STAT_VALUES, out, capacity);
}

static int32_t Capped(int64_t value)
{
    return value > 0x7FFFFFFF ? 0x7FFFFFFF : value < 0 ? 0 : (int32_t)value;
}

// One racer's result added to a statistics block: the race type's group
// holds its points, wins and other places; S[0] all points, S[1] races
// finished, S[3] the top speed, S[6] the best race time and S[7] the best
// lap (milliseconds, 0 none).
static void AddToStats(int32_t s[STAT_VALUES], int raceType, const OnlineResultsRacer &r, int gained)
{
    const int g = 8 + 5 * raceType;
    s[0] = Capped((int64_t)s[0] + gained);
    s[g] = Capped((int64_t)s[g] + gained);
    if (r.Place == 1) s[g + 1] = Capped((int64_t)s[g + 1] + 1);
    else s[g + 2] = Capped((int64_t)s[g + 2] + 1);
    if (r.LobbyState == 0) s[1] = Capped((int64_t)s[1] + 1);
    const int64_t top = r.TopSpeed > 0.0f && r.TopSpeed < 1000.0f ? (int64_t)(r.TopSpeed * 1000.0f) : 0;
    if (top > s[3]) s[3] = (int32_t)top;
    const float times[2] = {r.FinishSeconds, r.BestLapSeconds};
    const int slots[2] = {6, 7};
    for (int i = 0; i < 2; ++i)
    {
        if (!(times[i] > 0.0f && times[i] < 86400.0f)) continue;
        const int32_t ms = (int32_t)(times[i] * 1000.0f);
        if (s[slots[i]] == 0 || ms < s[slots[i]]) s[slots[i]] = ms;
    }
}

struct RecordedRacer
{
    char Name[LOBBY_PERSONA_TEXT];
    int Place;
    int Gained;
    int64_t Total;
    bool Left;
};

// What recording a game's result did.
struct RecordedResult
{
    RecordedRacer Racers[ONLINE_RESULTS_RACERS];
    int Count;
    const char *NotCounted; // why the result did not count toward the rankings; null when it did
};

static const LobbyRaceBounds &BoundsOf(const LobbyServerSettings &settings)
{
    static const LobbyRaceBounds kDefaults = [] {
        LobbyRaceBounds b;
        LobbyRaceBoundsDefaults(&b);
        return b;
    }();
    return settings.Bounds != nullptr ? *settings.Bounds : kDefaults;
}

// The shortest the game's race can take: its laps (at least one) of the track's shortest lap.
static uint32_t ShortestRaceMs(const LobbyRaceBounds &bounds, const LobbyStartedGame &game)
{
    return (uint32_t)(game.Laps > 0 ? game.Laps : 1) * LobbyRaceBoundsLapMs(bounds, game.Track);
}

static bool DecodeResults(const std::string &text, OnlineResultsMessage *m)
{
    uint8_t bytes[ONLINE_RESULTS_MAX_BYTES];
    const int count = bBase64Decode(text.c_str(), (int)text.size(), bytes, sizeof(bytes));
    return count > 0 && count <= (int)sizeof(bytes) && ReadOnlineResults(bytes, count, m);
}

static const OnlineResultsRacer *RacerOfSkin(const OnlineResultsMessage &m, int skin)
{
    for (int i = 0; i < m.Count; ++i)
        if (m.Racers[i].Skin == skin) return &m.Racers[i];
    return nullptr;
}

static bool SameFigures(const OnlineResultsRacer &a, const OnlineResultsRacer &b)
{
    return a.FinishSeconds == b.FinishSeconds && a.BestLapSeconds == b.BestLapSeconds && a.TopSpeed == b.TopSpeed;
}

// The race time, best lap and top speed recorded for a racer: from the racer's own report when
// there is one (another player's report says nothing about them that counts), else the figures
// every report gives alike, else none. A figure beyond the bounds is not recorded either.
static void ChooseFigures(const LobbyRaceBounds &bounds, const LobbyStartedGame &game, int64_t ownReporter,
                          const std::vector<LobbyRankReportRow> &reports, OnlineResultsRacer *racer)
{
    OnlineResultsRacer own = {}, common = {};
    bool haveOwn = false, haveCommon = false, alike = true;
    for (const LobbyRankReportRow &row : reports)
    {
        OnlineResultsMessage m;
        const OnlineResultsRacer *r = DecodeResults(row.Results, &m) ? RacerOfSkin(m, racer->Skin) : nullptr;
        if (r == nullptr)
        {
            alike = false;
            continue;
        }
        if (ownReporter != 0 && row.Reporter == ownReporter)
        {
            own = *r;
            haveOwn = true;
        }
        if (!haveCommon) common = *r;
        else if (!SameFigures(common, *r)) alike = false;
        haveCommon = true;
    }
    const OnlineResultsRacer *from = haveOwn ? &own : haveCommon && alike ? &common : nullptr;
    racer->FinishSeconds = racer->BestLapSeconds = racer->TopSpeed = 0.0f;
    if (from == nullptr) return;
    // Compared so that a figure that is not a number is never recorded.
    if (from->TopSpeed <= bounds.TopSpeed) racer->TopSpeed = from->TopSpeed;
    if ((double)from->BestLapSeconds * 1000.0 >= (double)LobbyRaceBoundsLapMs(bounds, game.Track))
        racer->BestLapSeconds = from->BestLapSeconds;
    if ((double)from->FinishSeconds * 1000.0 >= (double)ShortestRaceMs(bounds, game))
        racer->FinishSeconds = from->FinishSeconds;
}

// The game's players as one text, without case and in name order: the same players give the same text.
static std::string PairingOf(const LobbyStartedGame &game)
{
    std::vector<std::string> names;
    for (int p = 0; p < game.PlayerCount; ++p)
    {
        std::string name = game.Players[p];
        for (char &c : name) c = (char)std::tolower((unsigned char)c);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::string pairing;
    for (const std::string &name : names) pairing += name + "\n";
    return pairing;
}

// Adds one racer's result, its figures already chosen; false on a database failure.
static bool RecordRacer(LobbyDatabase *db, const LobbyStartedGame &game, const OnlineResultsMessage &m,
                        const OnlineResultsRacer &r, const LobbyPersonaRecord &persona, RecordedRacer *done)
{
    int beaten = 0;
    for (int i = 0; i < m.Count; ++i) beaten += m.Racers[i].Place > r.Place ? 1 : 0;
    done->Place = r.Place;
    done->Gained = beaten * kLobbyPointsPerBeatenOpponent;
    done->Left = r.LobbyState != 0;
    const int month = MonthOf(game.When);
    if (LobbyDatabaseAddRacePoints(db, persona.Id, game.RaceType, 0, done->Gained, &done->Total) != LOBBY_DB_OK ||
        LobbyDatabaseAddRacePoints(db, persona.Id, game.RaceType, month, done->Gained, nullptr) != LOBBY_DB_OK)
        return false;
    LobbyStatsRecord stats;
    if (LobbyDatabaseGetStats(db, persona.Id, &stats) != LOBBY_DB_OK) return false;
    int32_t all[STAT_VALUES], thisMonth[STAT_VALUES];
    ReadStats(stats.Stat, all);
    ReadStats(stats.LastMonthStat, thisMonth);
    // The monthly block starts again with a game of another month.
    if (stats.LastGame == 0 || MonthOf(stats.LastGame) != month) std::memset(thisMonth, 0, sizeof(thisMonth));
    AddToStats(all, game.RaceType, r, done->Gained);
    AddToStats(thisMonth, game.RaceType, r, done->Gained);
    WriteStats(all, stats.Stat, sizeof(stats.Stat));
    WriteStats(thisMonth, stats.LastMonthStat, sizeof(stats.LastMonthStat));
    stats.LastGame = (int32_t)game.When;
    return LobbyDatabaseSetStats(db, persona.Id, stats) == LOBBY_DB_OK;
}

// Records the agreed result within the caller's transaction: always marked recorded, and
// counted toward the rankings (points, wins and statistics together) only for a game of a
// ranked race type, started ranked (unless every game counts), whose players had no counted
// result in the pairing window. False on a database failure.
static bool RecordResult(const LobbyServerSettings &settings, const LobbyStartedGame &game,
                         const OnlineResultsMessage &m, const char *places,
                         const std::vector<LobbyRankReportRow> &reports, RecordedResult *out)
{
    LobbyDatabase *db = settings.Database;
    const LobbyRaceBounds &bounds = BoundsOf(settings);
    std::memset(out, 0, sizeof(*out));
    const std::string pairing = PairingOf(game);
    if (game.RaceType < 0 || game.RaceType >= RANK_RACE_TYPES) out->NotCounted = "a race type without rankings";
    else if (bounds.RankedOnly && game.Ranked == 0) out->NotCounted = "not started ranked";
    else
    {
        const int near = LobbyDatabaseCountedPairingNear(db, pairing.c_str(), game.When, bounds.PairingWindowSeconds);
        if (near < 0) return false;
        if (near > 0) out->NotCounted = "the same players counted within the pairing window";
    }
    if (LobbyDatabaseMarkResultRecorded(db, game.Auth, places, LobbyNowSeconds(settings), pairing.c_str(),
                                        out->NotCounted == nullptr) != LOBBY_DB_OK)
        return false;
    if (out->NotCounted != nullptr) return true;
    for (int skin = 0; skin < game.PlayerCount; ++skin)
    {
        const OnlineResultsRacer *agreed = RacerOfSkin(m, skin);
        if (agreed == nullptr) continue;
        RecordedRacer &done = out->Racers[out->Count++];
        std::memset(&done, 0, sizeof(done));
        std::snprintf(done.Name, sizeof(done.Name), "%s", game.Players[skin]);
        LobbyPersonaRecord persona;
        const LobbyDatabaseResult found = LobbyDatabaseFindPersona(db, game.Players[skin], &persona);
        if (found == LOBBY_DB_NOT_FOUND) continue; // deleted since the start: nothing to add to
        if (found != LOBBY_DB_OK) return false;
        OnlineResultsRacer racer = *agreed;
        ChooseFigures(bounds, game, persona.Id, reports, &racer);
        if (!RecordRacer(db, game, m, racer, persona, &done)) return false;
    }
    return true;
}

// Records the game's result when reports of more than half its players, and at least two,
// give the same places and none is recorded yet (within the caller's transaction). recorded
// tells whether it did, disagreeing whether enough reports came and they disagree. False on a
// database failure.
static bool SettleResult(const LobbyServerSettings &settings, const LobbyStartedGame &game, RecordedResult *out,
                         bool *recorded, bool *disagreeing)
{
    LobbyDatabase *db = settings.Database;
    *recorded = *disagreeing = false;
    std::vector<LobbyRankReportRow> reports;
    if (LobbyDatabaseListRankReports(db, game.Auth, &reports) < 0) return false;
    if (LobbyDatabaseResultRecorded(db, game.Auth)) return true;
    for (const LobbyRankReportRow &report : reports)
    {
        int agreeing = 0;
        for (const LobbyRankReportRow &other : reports) agreeing += other.Places == report.Places ? 1 : 0;
        // Never one report alone, not even for a game of one player.
        OnlineResultsMessage m;
        if (agreeing < 2 || agreeing * 2 <= game.PlayerCount || !DecodeResults(report.Results, &m)) continue;
        *recorded = true;
        return RecordResult(settings, game, m, report.Places.c_str(), reports, out);
    }
    *disagreeing = (int)reports.size() * 2 > game.PlayerCount;
    return true;
}

// The tier (0..9) of points within a race type.
static int TierWithin(int raceType, int64_t points)
{
    uint32_t thresholds[RANK_TIERS];
    LobbyServerTierThresholds(raceType, thresholds);
    for (int k = RANK_TIERS - 1; k >= 0; --k)
        if (points >= (int64_t)thresholds[k]) return k;
    return 0;
}

// Tells the game's players still connected the new points ("$rup") and each
// racer's place, points won, whether the racer left, new total and tier ("$rfn").
static void AnnounceResult(const LobbyServerSettings &settings, const LobbyStartedGame &game,
                           const RecordedRacer *racers, int count)
{
    if (settings.Post == nullptr) return;
    char update[1024] = "";
    char final[1024] = "";
    for (int i = 0; i < count; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "OPPO%d", i);
        TagFieldSetString(update, sizeof(update), name, racers[i].Name);
        TagFieldSetString(final, sizeof(final), name, racers[i].Name);
        std::snprintf(name, sizeof(name), "STAT%d", i);
        TagFieldSetInt(update, sizeof(update), name, Capped(racers[i].Total));
        char data[96];
        std::snprintf(data, sizeof(data), "%d,%d,%d,%d,%d", racers[i].Place, racers[i].Gained, racers[i].Left ? 1 : 0,
                      Capped(racers[i].Total), TierWithin(game.RaceType, racers[i].Total));
        std::snprintf(name, sizeof(name), "DATA%d", i);
        TagFieldSetString(final, sizeof(final), name, data);
    }
    TagFieldSetInt(update, sizeof(update), "TIME", (int32_t)game.When);
    for (int p = 0; p < game.PlayerCount; ++p)
    {
        settings.Post->ToPersona(settings.Post->Context, game.Players[p], LobbyTag("$rup"), 0, update);
        settings.Post->ToPersona(settings.Post->Context, game.Players[p], LobbyTag("$rfn"), 0, final);
    }
}

static void Log(const LobbyServerSettings &settings, const char *text, const char *auth, const char *why = "")
{
    if (settings.Log == nullptr) return;
    char line[200];
    std::snprintf(line, sizeof(line), text, auth, why);
    settings.Log(line);
}

// After the transaction that recorded a result: the log line, and the players hear a counted one.
static void TellRecorded(const LobbyServerSettings &settings, const LobbyStartedGame &game,
                         const RecordedResult &result)
{
    if (result.NotCounted != nullptr)
    {
        Log(settings, "game %s: result kept, not counted (%s)", game.Auth, result.NotCounted);
        return;
    }
    Log(settings, "result of game %s recorded", game.Auth);
    AnnounceResult(settings, game, result.Racers, result.Count);
}

void LobbyFinishOpenResults(const LobbyServerSettings &settings)
{
    LobbyDatabase *db = settings.Database;
    std::vector<std::string> open;
    if (db == nullptr || LobbyDatabaseListOpenResults(db, &open) < 0) return;
    for (const std::string &auth : open)
    {
        LobbyStartedGame game;
        if (LobbyDatabaseFindStartedGame(db, auth.c_str(), &game) != LOBBY_DB_OK ||
            !LobbyDatabaseTransaction(db, "BEGIN IMMEDIATE"))
            continue;
        RecordedResult result;
        bool recorded = false, disagreeing = false;
        if (!SettleResult(settings, game, &result, &recorded, &disagreeing) || !LobbyDatabaseTransaction(db, "COMMIT"))
        {
            LobbyDatabaseTransaction(db, "ROLLBACK");
            continue;
        }
        if (recorded) TellRecorded(settings, game, result);
    }
}

void LobbyHandleRankReport(const LobbyServerSettings &settings, LobbySession *session, const char *body,
                           std::vector<uint8_t> *out)
{
    const uint32_t tag = LobbyTag("rank");
    LobbyDatabase *db = settings.Database;
    char auth[LOBBY_AUTH_TEXT];
    LobbyStartedGame game;
    if (LobbyReadText(body, "AUTH", auth, sizeof(auth)) != 1 || auth[0] == 0 ||
        LobbyDatabaseFindStartedGame(db, auth, &game) != LOBBY_DB_OK)
    {
        LobbyFrameAppend(out, tag, LobbyTag("ugam"), nullptr);
        return;
    }
    bool player = false;
    for (int p = 0; p < game.PlayerCount; ++p) player = player || strcasecmp(game.Players[p], session->PersonaName) == 0;
    if (!player)
    {
        LobbyFrameAppend(out, tag, LobbyTag("nply"), nullptr);
        return;
    }
    char results[RESULTS_TEXT];
    uint8_t bytes[ONLINE_RESULTS_MAX_BYTES];
    char places[PLACES_TEXT];
    int count = 0;
    if (LobbyReadText(body, "RESU", results, sizeof(results)) == 1)
        count = bBase64Decode(results, (int)std::strlen(results), bytes, sizeof(bytes));
    if (count <= 0 || count > (int)sizeof(bytes) ||
        !LobbyResultPlaces(bytes, count, game.PlayerCount, places, sizeof(places)))
    {
        LobbyFrameAppend(out, tag, LobbyTag("resu"), nullptr);
        return;
    }
    // A winner who finished sooner than the track allows did not race it, and neither did one
    // whose report comes before the race could have ended by the server's own clock.
    OnlineResultsMessage m;
    ReadOnlineResults(bytes, count, &m);
    const OnlineResultsRacer *winner = nullptr;
    for (int i = 0; i < m.Count; ++i)
        if (m.Racers[i].Place == 1) winner = &m.Racers[i];
    const uint32_t shortest = ShortestRaceMs(BoundsOf(settings), game);
    if (winner == nullptr || !((double)winner->FinishSeconds * 1000.0 >= (double)shortest) ||
        (LobbyNowSeconds(settings) - game.When) * 1000 < (int64_t)shortest)
    {
        LobbyFrameAppend(out, tag, LobbyTag("time"), nullptr);
        return;
    }
    // The report and the result it completes are kept together or not at all: a server that
    // stops between them has kept neither, and the report sent again records the result.
    if (!LobbyDatabaseTransaction(db, "BEGIN IMMEDIATE"))
    {
        LobbyFrameAppend(out, tag, LobbyTag("dber"), nullptr);
        return;
    }
    const LobbyDatabaseResult added =
        LobbyDatabaseAddRankReport(db, auth, session->Persona, places, results, LobbyNowSeconds(settings));
    RecordedResult result;
    bool recorded = false, disagreeing = false;
    if (added != LOBBY_DB_OK || !SettleResult(settings, game, &result, &recorded, &disagreeing) ||
        !LobbyDatabaseTransaction(db, "COMMIT"))
    {
        LobbyDatabaseTransaction(db, "ROLLBACK");
        LobbyFrameAppend(out, tag, added == LOBBY_DB_DUPLICATE ? LobbyTag("dupl") : LobbyTag("dber"), nullptr);
        return;
    }
    LobbyFrameAppend(out, tag, 0, nullptr);
    if (recorded) TellRecorded(settings, game, result);
    else if (disagreeing) Log(settings, "reports of game %s disagree; kept, nothing recorded", auth);
}
