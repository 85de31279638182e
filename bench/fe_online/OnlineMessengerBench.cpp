// The messenger overlay over a roster of 100 users on the demo package: the list rebuilt (the
// users sorted into the group, the rows and their status images written), the overlay's tick with
// a rebuild asked for each time (a roster change every frame), its tick with nothing changed, and
// the selection stepped down the list. The users are friends, blocked users and open requests,
// some present and some with an unread message, on a messenger client of the bench's own over a
// channel that never connects.
#include "bench/fe_online/OnlineBenchWorld.h"

#include "fe/online/OnlineMessenger.h"
#include "feng/FEMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/MessengerClient.h"
#include "net/lib/MessengerRoster.h"
#include "runstate/FrameClock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{

const char kLobby[] = "PC_OL_Lobby.fng";
MessengerClient *sClient = nullptr;
MessengerClient *BenchClient()
{
    return sClient;
}

struct MessengerBench : OnlineBenchWorld
{
    LobbyChannel *Channel = nullptr;
    UIOnlineZJ_Messenger *Overlay = nullptr;
    MessengerClient *(*Saved)() = gOnlineMessengerClient;

    MessengerBench() : OnlineBenchWorld({kLobby, OL_MESSENGER_OVERLAY_PACKAGE})
    {
        Channel = LobbyChannelCreate();
        MessengerClientSetup setup;
        setup.Channel = Channel;
        setup.OwnResource = "/vx/bench";
        sClient = MessengerClientCreate(setup);
        gOnlineMessengerClient = BenchClient;
    }
    ~MessengerBench()
    {
        FEngPopPackageWithJoy(nullptr);
        gOnlineMessengerClient = Saved;
        MessengerClientDestroy(sClient);
        sClient = nullptr;
        LobbyChannelDestroy(Channel);
    }

    // Logged in with `users` users of every kind; the overlay up over the lobby package.
    bool Open(int users)
    {
        if (sClient == nullptr)
            return false;
        RosterReceive(sClient->Roster, kLobbyPseudoTag, kLobbyConnected, nullptr);
        RosterReceive(sClient->Roster, LobbyTag("auth"), 0, "");
        const uint32_t kinds[4] = {ROSTER_FRIEND, ROSTER_IGNORED, ROSTER_REQUEST_IN, ROSTER_REQUEST_OUT};
        for (int n = 0; n < users; n++)
        {
            char name[16], record[96];
            std::snprintf(name, sizeof(name), "racer%03d", n);
            std::snprintf(record, sizeof(record), "USER=%s\nFLAG=%u", name, kinds[n % 4]);
            RosterReceive(sClient->Roster, LobbyTag("+rst"), 0, record);
            if (n % 3 == 0)
            {
                std::snprintf(record, sizeof(record), "USER=%s\nSHOW=CHAT\nSTAT=\"in the lobby\"", name);
                RosterReceive(sClient->Roster, LobbyTag("+prs"), 0, record);
            }
            if (n % 7 == 0)
            {
                std::snprintf(record, sizeof(record), "USER=%s\nBODY=race me", name);
                RosterReceive(sClient->Roster, LobbyTag("+msg"), 0, record);
            }
        }
        Channel->OutputSent = Channel->OutputUsed = 0;
        if (!FEngPushPackage(kLobby, nullptr, 1, nullptr))
            return false;
        TheFrameClock.TimeStep = 1.0f / 60.0f;
        FrontEndTick();
        if (!OpenOnlineMessenger(kLobby))
            return false;
        for (int i = 0; i < 3; i++)
            FrontEndTick();
        Overlay = dynamic_cast<UIOnlineZJ_Messenger *>(FEngFindMenuScreen(OL_MESSENGER_OVERLAY_PACKAGE));
        return Overlay != nullptr && Overlay->EntryCount == users;
    }
};

void BM_MessengerListRebuildOfAHundredUsers(benchmark::State &state)
{
    MessengerBench bench;
    if (!bench.Open(100))
    {
        state.SkipWithError("the overlay did not list the hundred users");
        return;
    }
    for (auto _ : state)
    {
        bench.Overlay->BuildList(false);
        benchmark::DoNotOptimize(bench.Overlay->EntryCount);
    }
    if (bench.Overlay->EntryCount != 100)
        state.SkipWithError("the list lost users");
}
BENCHMARK(BM_MessengerListRebuildOfAHundredUsers);

// A tick with a rebuild asked for (the flag is cleared the frame after a rebuild, so it is set
// again each time), and a tick with nothing to rebuild.
void TickOverlay(benchmark::State &state, bool refresh)
{
    MessengerBench bench;
    if (!bench.Open(100))
    {
        state.SkipWithError("the overlay did not list the hundred users");
        return;
    }
    FEPackage *package = FEngFindPackage(OL_MESSENGER_OVERLAY_PACKAGE);
    for (auto _ : state)
    {
        gMessengerRefresh = refresh ? 1 : 0;
        bench.Overlay->RebuiltLastFrame = 0;
        bench.Overlay->NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, package);
    }
    gMessengerRefresh = 0;
    if (bench.Overlay->EntryCount != 100)
        state.SkipWithError("the list lost users");
}

void BM_MessengerTickRebuildingAHundredUsers(benchmark::State &state)
{
    TickOverlay(state, true);
}
BENCHMARK(BM_MessengerTickRebuildingAHundredUsers);

void BM_MessengerTickWithAHundredUsersUnchanged(benchmark::State &state)
{
    TickOverlay(state, false);
}
BENCHMARK(BM_MessengerTickWithAHundredUsersUnchanged);

// The selection stepped down the hundred users and back up, a step an iteration.
void BM_MessengerSelectionStepsThroughAHundredUsers(benchmark::State &state)
{
    MessengerBench bench;
    if (!bench.Open(100))
    {
        state.SkipWithError("the overlay did not list the hundred users");
        return;
    }
    FEPackage *package = FEngFindPackage(OL_MESSENGER_OVERLAY_PACKAGE);
    int step = 0;
    for (auto _ : state)
    {
        const bool down = (step++ / 99) % 2 == 0;
        bench.Overlay->NotificationMessage(down ? FE_MESSAGE_PAD_DOWN : FE_MESSAGE_PAD_UP, nullptr, 1, package);
    }
    if (bench.Overlay->List.CurrentEntry == nullptr)
        state.SkipWithError("the selection was lost");
}
BENCHMARK(BM_MessengerSelectionStepsThroughAHundredUsers);

} // namespace
