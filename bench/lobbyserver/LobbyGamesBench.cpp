// The lobby server's game search without sockets: one "gsea" item answers a
// search over 500 open games (every game matches), the reply's COUNT and the
// 500 "+gam" records written.
#include "net/lib/LobbyMessageHeader.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyGames.h"
#include "server/LobbyHandlers.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each host gets a session, account and persona of its own, so the 500 "gcre" calls come from 500
// different players. The sessions end with their loop pass, while the games stay in the LobbyGames
// object that the settings point to.
void BM_SearchOverFiveHundredGames(benchmark::State &state)
{
    LobbyDatabase *db = LobbyDatabaseOpen(":memory:");
    LobbyGames games;
    LobbyServerSettings settings{};
    settings.Database = db;
    settings.Games = &games;
    std::vector<uint8_t> out;
    for (int i = 0; i < 500; ++i)
    {
        LobbySession host;
        LobbySessionStart(&host, LOBBY_ROLE_SERVER, 0x51000000u + (uint32_t)i, 0x7F000001);
        host.Account = 1000 + i;
        host.Persona = 1000 + i;
        std::snprintf(host.PersonaName, sizeof(host.PersonaName), "Racer%d", i);
        // The number fills NAME, the title and the track: i = 123 gives "12324.Game 123" on track
        // 3, since 123 % 99 is 24 and 123 % 20 is 3.
        char body[256];
        std::snprintf(body, sizeof(body),
                      "NAME=%d%02d.Game %d\nMAXSIZE=6\nMINSIZE=2\nCUSTFLAGS=268435696\nPARAMS=\"TRACK=%d DIR=0 LAPS=3\"", i,
                      i % 99, i, i % 20);
        out.clear();
        LobbyHandleMessage(settings, &host, LobbyTag("gcre"), 0, body, &out);
    }
    LobbySession searcher;
    LobbySessionStart(&searcher, LOBBY_ROLE_SERVER, 0x52000001u, 0x7F000001);
    searcher.Account = 1;
    searcher.Persona = 1;
    std::snprintf(searcher.PersonaName, sizeof(searcher.PersonaName), "Seeker");
    // CUSTFLAGS repeats the value the hosts sent, so the games agree with the search on whichever
    // bits CUSTMASK selects.
    const char *search = "START=0\nCOUNT=500\nCUSTFLAGS=268435696\nCUSTMASK=268435955\nSYSFLAGS=0\nSYSMASK=786432";
    size_t bytes = 0;
    for (auto _ : state)
    {
        out.clear();
        LobbyHandleMessage(settings, &searcher, LobbyTag("gsea"), 0, search, &out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // The replies to "gcre" are not looked at, so this count catches a game that was not made,
    // which would shorten the search.
    if (games.Games.size() != 500) state.SkipWithError("the games were not all made");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed((int64_t)bytes);
    LobbyDatabaseClose(db);
}
BENCHMARK(BM_SearchOverFiveHundredGames)->Unit(benchmark::kMicrosecond);

} // namespace
