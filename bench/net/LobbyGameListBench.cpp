// The game room's list in the client: one item refreshes a list of 500
// games, each game's latency looked up by its host's address and the list
// sorted by rising latency (the first sort key), unmeasured games last.
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetSortedList.h"
#include "net/lib/PingTable.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameRoom.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

void BM_SortFiveHundredGamesByLatency(benchmark::State &state)
{
    LobbyCore &core = LobbyCore::Get();
    LobbyGameRoom &room = LobbyGameRoom::Get();
    if (core.Init() != 0 || room.Start() != 0)
    {
        state.SkipWithError("no lobby client");
        return;
    }
    LobbyClient *client = core.Client();
    client->State = LobbyTag("idle");
    // The latencies are set by hand: the prober's channel is only looked at, never used.
    PingTable *pinger = core.Pinger();
    IcmpChannel *channel = pinger->Channel;
    static int sNoChannel;
    if (pinger->Channel == nullptr) pinger->Channel = (IcmpChannel *)&sNoChannel;
    uint32_t random = 12345;
    for (int i = 0; i < 500; i++)
    {
        char body[256], address[20];
        std::snprintf(body, sizeof(body), "IDENT=%d\nNAME=%d%02d.Game %d\nCOUNT=1\nOPPO0=Racer%d\nADDR0=10.1.%d.%d", i + 1, i,
                      i % 99, i, i, i / 250, i % 250 + 1);
        LobbyClientHandleMessage(client, LobbyTag("+gam"), 0, body, (int)std::strlen(body));
        std::snprintf(address, sizeof(address), "$0a01%02x%02x", i / 250, i % 250 + 1);
        PingTableQuery(pinger, address, nullptr, nullptr);
        random = random * 1103515245u + 12345u;
        // One game in ten is not measured yet.
        if (i % 10 != 0)
            for (int e = 0; e < pinger->Count; e++)
                if (std::strcmp(pinger->Entries[e].Address, address) == 0)
                    pinger->Entries[e].Result = (uint16_t)(1 + (random >> 16) % 175);
    }
    NetSortedList *list = room.GameList();
    for (auto _ : state)
    {
        NetListMarkChanged(list, 1);
        NetListRefresh(list);
        benchmark::DoNotOptimize(NetListGet(list, 0));
    }
    if (NetListVisibleCount(list) != 500) state.SkipWithError("the list does not hold the 500 games");
    state.SetItemsProcessed(state.iterations() * 500);
    pinger->Channel = channel;
    room.Reset();
    core.Disconnect();
}
BENCHMARK(BM_SortFiveHundredGamesByLatency)->Unit(benchmark::kMicrosecond);

} // namespace
