#pragma once
// The lobby server's rankings. "snap" answers with the entries of one list
// channel (a tier of a race type, the player's own place in it, or a race
// type's leaders, all-time or this month's), each as "+snp" after the reply.
// "rank" is a player's report of a started game's result: accepted once per
// game and reporting persona, from a player of that game only, with the
// results message (RESU, base64) read by the race's own reader. Every report
// is kept; a result is recorded once, when reports of more than half of the
// game's players, and at least two, give the same places: ranking points per race type (10 for
// each opponent beaten), the statistics counters and this month's table;
// the players still connected hear "$rup" and "$rfn". Reports that disagree
// record nothing.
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

// The places a results message gives as a key: "skin:place" for each racer in
// skin order, comma-separated; false when the message is broken or its racers
// do not fit the game (a skin outside the players, a skin or place twice).
bool LobbyResultPlaces(const void *results, int bytes, int playerCount, char *key, int capacity);
