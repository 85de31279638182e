// Race reports per second at the lobby server's handler, with the database
// in a file as the server keeps it: each iteration starts a two-player game
// and files both players' reports; the second one records the result (ranking
// points twice, statistics blocks, the game marked recorded). One item is one
// report.
#include "base/Base64.h"
#include "base/BitWriter.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldValues.h"
#include "race/online/OnlineResultsLayout.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyHandlers.h"
#include "server/LobbySession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char *const kNames[2] = {"Ann", "Bob"};

// The accounts, personas and encoded results are made once; an iteration adds only a new started
// game and the two reports on it.
void RankReports(benchmark::State &state)
{
    char pattern[] = "/tmp/vexorun-rank-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string folder = pattern;
    LobbyDatabase *db = LobbyDatabaseOpen((folder + "/lobby.db").c_str());
    LobbyServerSettings settings = {};
    settings.Database = db;
    LobbySession sessions[2];
    bool ready = db != nullptr;
    for (int i = 0; ready && i < 2; ++i)
    {
        LobbyAccountRecord account = {};
        std::snprintf(account.Name, sizeof(account.Name), "acc%s", kNames[i]);
        LobbyPersonaRecord persona;
        // The chain stops at the first failure. Each record is read back after it is added because
        // the database gives out the ids: the account's id is needed to add the persona, and both
        // ids go into the session.
        ready = LobbyDatabaseAddAccount(db, account) == LOBBY_DB_OK &&
                LobbyDatabaseFindAccount(db, account.Name, &account) == LOBBY_DB_OK &&
                LobbyDatabaseAddPersona(db, account.Id, kNames[i]) == LOBBY_DB_OK &&
                LobbyDatabaseFindPersona(db, kNames[i], &persona) == LOBBY_DB_OK;
        LobbySessionStart(&sessions[i], LOBBY_ROLE_SERVER, 0x0A000001, 0x7F000001);
        sessions[i].Account = account.Id;
        sessions[i].Persona = persona.Id;
        std::snprintf(sessions[i].PersonaName, sizeof(sessions[i].PersonaName), "%s", kNames[i]);
    }
    // Ann finishes first in 80 seconds and Bob second in 81. Nothing in the message depends on the
    // game, so one encoding serves all iterations and both players.
    OnlineResultsMessage m = {};
    m.Count = 2;
    m.Racers[0].Skin = 0;
    m.Racers[0].Place = 1;
    m.Racers[0].FinishSeconds = 80.0f;
    m.Racers[1].Skin = 1;
    m.Racers[1].Place = 2;
    m.Racers[1].FinishSeconds = 81.0f;
    uint8_t bytes[ONLINE_RESULTS_MAX_BYTES];
    BitWriter w(bytes, sizeof(bytes));
    WriteOnlineResults(&w, m);
    char results[1100];
    bBase64Encode(bytes, w.GetByteCount(), results, sizeof(results), 1);
    // An error set before the loop makes it run zero times, so no report is handled with a
    // half-made setup.
    if (!ready) state.SkipWithError("database not set up");
    int64_t game = 0;
    std::vector<uint8_t> out;
    for (auto _ : state)
    {
        // Adding the game and composing the report text are left out of the measured time.
        state.PauseTiming();
        LobbyStartedGame started = {};
        // The counter is written as 32 hexadecimal digits, so each game has its own key: game 1
        // ends in 01 and game 26 in 1a. The same text goes into the report's AUTH field, which
        // ties the report to this game.
        std::snprintf(started.Auth, sizeof(started.Auth), "%032llx", (unsigned long long)++game);
        // Runs through 1, 2, 3, 4, 5, 0 and round again.
        started.RaceType = (int)(game % 6);
        // Ranked games two hours apart, over before their reports: each one counts.
        started.When = (int64_t)time(nullptr) - 3600 - game * 7200;
        started.Ranked = 1;
        started.PlayerCount = 2;
        std::snprintf(started.Players[0], sizeof(started.Players[0]), "%s", kNames[0]);
        std::snprintf(started.Players[1], sizeof(started.Players[1]), "%s", kNames[1]);
        LobbyDatabaseAddStartedGame(db, started);
        // The text has to start empty, as the two calls below build it up field by field.
        char report[1400] = "";
        TagFieldSetString(report, sizeof(report), "AUTH", started.Auth);
        TagFieldSetString(report, sizeof(report), "RESU", results);
        state.ResumeTiming();
        // Both sessions send the same text, Ann's first, so Bob's is the second report on the
        // game.
        for (LobbySession &s : sessions)
        {
            out.clear();
            LobbyHandleMessage(settings, &s, LobbyTag("rank"), 0, report, &out);
        }
        benchmark::DoNotOptimize(out.data());
    }
    // This is the key of game 1. The check sits outside the timed loop and is passed over when the
    // setup failed, since no game was then started and the error is already set.
    if (ready && !LobbyDatabaseResultRecorded(db, "00000000000000000000000000000001"))
        state.SkipWithError("the first game's result was not recorded");
    state.SetItemsProcessed(state.iterations() * 2);
    // The database is closed before its folder is deleted, so the file is no longer open when it
    // goes.
    LobbyDatabaseClose(db);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
// Wall-clock time also counts waiting for the disk, which CPU time would leave out.
BENCHMARK(RankReports)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
