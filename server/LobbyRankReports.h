#pragma once
// The lobby server's rankings. "snap" answers with the entries of one list
// channel (a tier of a race type, the player's own place in it, or a race
// type's leaders, all-time or this month's), each as "+snp" after the reply.
// "rank" is a player's report of a started game's result: accepted once per
// game and reporting persona, from a player of that game only, with the
// results message (RESU, base64) read by the race's own reader, and refused
// ("time") when its winner finished sooner than the game's laps of the
// track's shortest lap (LobbyRaceBounds.h), or when it comes sooner than that
// after the start. Every report is kept; a result is
// recorded once, in the same transaction as the report that completes it,
// when reports of more than half of the game's players, and at least two,
// give the same places. It counts toward the rankings only for a game of a
// ranked race type, started ranked (unless the bounds count every game), whose
// players had no counted result from a game started within the pairing
// window: ranking points per race type (10 for each opponent beaten), the
// statistics counters and this month's table, all together; each racer's
// times and top speed come from the racer's own report (or from all reports
// where they agree) and only within the bounds. The players still connected
// hear "$rup" and "$rfn" of a counted result. Reports that disagree record
// nothing.
#include "server/LobbySession.h"

#include <cstdint>
#include <vector>

struct LobbyServerSettings;

// Ranking points for each opponent finishing behind.
constexpr int kLobbyPointsPerBeatenOpponent = 10;
// Entries one "snap" gives at most.
constexpr int kLobbySnapshotMax = 100;

// The configuration record's tier rows (the news reply carries them).
const char *LobbyTierRecord();
// The race type's thresholds from that record.
void LobbyServerTierThresholds(int raceType, uint32_t thresholds[10]);

// A stored statistics text (decimal values, comma-separated) as players read it: each value in
// hexadecimal, the way the game unpacks a list of numbers ("l*"). The reader takes at most eight
// digits of a number and a comma only after a shorter one, so a value of eight digits runs into
// the next without a comma.
void LobbyStatsWireText(const char *stored, char *out, int capacity);

void LobbyHandleSnapshot(const LobbyServerSettings &settings, LobbySession *session, const char *body,
                         std::vector<uint8_t> *out);
void LobbyHandleRankReport(const LobbyServerSettings &settings, LobbySession *session, const char *body,
                           std::vector<uint8_t> *out);
// Records the results that agreeing reports completed and no result records (a database left
// so by an older server); the server runs it as it starts.
void LobbyFinishOpenResults(const LobbyServerSettings &settings);

// The places a results message gives as a key: "skin:place" for each racer in
// skin order, comma-separated; false when the message is broken or its racers
// do not fit the game (a skin outside the players, a skin or place twice).
bool LobbyResultPlaces(const void *results, int bytes, int playerCount, char *key, int capacity);
