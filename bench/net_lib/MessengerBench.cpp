// The messenger client's side of friends' presence: a roster of 100 friends,
// each taking a presence change from the server (SHOW, STAT with EX, PROD,
// EXTR and LOCN) as the update would hand it over; one item is one change,
// found by name, read into the record and reported to the change notifier.
#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/MessengerClient.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kFriends = 100;

void CountChange(MessengerClient *, int, int, void *argument)
{
    ++*(int *)argument;
}

void BM_MessengerPresenceChangesOfAHundredFriends(benchmark::State &state)
{
    LobbyChannel *channel = LobbyChannelCreate();
    int changes = 0;
    MessengerClientSetup setup;
    setup.Channel = channel;
    setup.Notifier = CountChange;
    setup.NotifierArgument = &changes;
    MessengerClient *client = MessengerClientCreate(setup);
    std::vector<std::string> presences;
    for (int i = 0; i < kFriends; ++i)
    {
        char body[128];
        std::snprintf(body, sizeof(body), "USER=Racer%03d\nFLAG=4", i);
        RosterReceive(client->Roster, LobbyTag("+rst"), 0, body);
        for (int show = 0; show < 2; ++show)
        {
            std::snprintf(body, sizeof(body),
                          "USER=Racer%03d\nSHOW=%s\nSTAT=\"EX=%d\"\nPROD=racing the docks\nEXTR=lap %d\nLOCN=downtown", i,
                          show ? "CHAT" : "AWAY", i, i);
            presences.push_back(body);
        }
    }
    if (MessengerCountFlag(client, ROSTER_FRIEND) != kFriends) state.SkipWithError("the roster is not full");
    size_t next = 0;
    for (auto _ : state)
    {
        // A hundred changes: every friend once, the SHOW alternating from round to round.
        for (int i = 0; i < kFriends; ++i)
        {
            RosterReceive(client->Roster, LobbyTag("+prs"), 0, presences[next].c_str());
            next = next + 1 < presences.size() ? next + 1 : 0;
        }
        benchmark::DoNotOptimize(changes);
    }
    state.SetItemsProcessed(state.iterations() * kFriends);
    MessengerClientDestroy(client);
    LobbyChannelDestroy(channel);
}
BENCHMARK(BM_MessengerPresenceChangesOfAHundredFriends);

} // namespace
