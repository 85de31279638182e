// The LAN directory's list over a full table: 64 heard announcements of one
// game, each with two transport items, listed as the LAN screens refresh it
// (one item: the whole list built once). The directory is made without a
// socket; the records go through the same intake as the service's.
#include "net/lib/LanDirectory.h"
#include "net/lib/NetAddress.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int kHeard = 64;

void BM_LanDirectoryList(benchmark::State &state)
{
    LanDirectory d;
    NetLockInit(&d.Lock);
    std::vector<LanEntry> table(kHeard);
    d.Table = table.data();
    d.Entries = kHeard;
    for (int i = 0; i < kHeard; i++)
    {
        LanRecord r;
        std::memset(&r, 0, sizeof(r));
        std::memcpy(r.Magic, "gZJ", 3);
        r.Lifetime = 10;
        r.AnnouncementId[3] = (uint8_t)i;
        std::strcpy(r.GameId, "QRVH2");
        std::snprintf(r.Name, sizeof(r.Name), "HOST%02d", i);
        std::snprintf(r.Text, sizeof(r.Text), "9900|%d", i % 8);
        std::strcpy(r.Transport, "TCP:~1:9900\tUDP:~1:3658:3658");
        if (LanDirectoryTake(&d, &r, (int)sizeof(r), SocketAddressMake(0x0A000001u + (uint32_t)i, 9999), 0) !=
            LAN_DATAGRAM_ANNOUNCEMENT)
        {
            state.SkipWithError("an announcement was not taken");
            return;
        }
    }
    std::vector<char> out(16384);
    int lines = 0;
    for (auto _ : state)
    {
        lines = LanDirectoryList(&d, "QRVH2", "", out.data(), (int)out.size(), false);
        benchmark::DoNotOptimize(out.data());
    }
    if (lines != kHeard * 2) state.SkipWithError("the list lacks lines");
    state.SetItemsProcessed(state.iterations());
    NetLockDelete(&d.Lock);
}
BENCHMARK(BM_LanDirectoryList);

} // namespace
