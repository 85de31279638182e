// The lobby room on the demo package with a page of 20 games and their pings, over a lobby session
// made connected by hand: the room's tick (statistics and the connection's status object), and the
// list's rebuild that every change of the game list or of a ping brings (20 items over 15 rows,
// the lock icons, the chosen game looked up again).
#include "bench/fe_online/OnlineBenchWorld.h"

#include "fe/online/OnlineLobbyRoom.h"
#include "fe/online/OnlineMainMenu.h"
#include "fe/online/OnlineStatusDialog.h"
#include "feng/screens/FEngFunctions.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetSortedList.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/tests/lobby/LobbyTestSession.h"
#include "runstate/FrameClock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace
{

constexpr int kGames = 20;

struct LobbyRoomBench : OnlineBenchWorld
{
    UIOLLobbyRoom *Room = nullptr;

    LobbyRoomBench() : OnlineBenchWorld({OL_LOBBY_PACKAGE}) {}
    ~LobbyRoomBench()
    {
        FEngPopPackageWithJoy(nullptr);
        LobbyGameRoom::Get().Reset();
        EndTestSession();
        SetOnlineMenuState(0);
    }
    // The room up with its first search answered by 20 games, each with a measured ping; false
    // when it did not come.
    bool Open()
    {
        if (!StartTestSession())
            return false;
        gLobbyGameLinks.GetPlayerName = [] { return "Me"; };
        LobbyGameRoom &room = LobbyGameRoom::Get();
        if (room.Start() != 0)
            return false;
        SetOnlineMenuState(OL_STATE_ONLINE);
        if (!FEngPushPackage(OL_LOBBY_PACKAGE, nullptr, 1, nullptr))
            return false;
        TheFrameClock.TimeStep = 1.0f / 60.0f;
        FrontEndTick();
        FrontEndTick();
        Room = dynamic_cast<UIOLLobbyRoom *>(FEngFindMenuScreen(OL_LOBBY_PACKAGE));
        LobbyCore::Get().Update();
        const LobbyCommand *search = LobbyCore::Get().InFlight();
        if (Room == nullptr || search == nullptr || search->Code != LobbyTag("gsea"))
            return false;
        ReplyToOldest("gsea", 0, "COUNT=20");
        for (int i = 1; i <= kGames; i++)
        {
            char body[192];
            std::snprintf(body, sizeof(body),
                          "IDENT=%d\nNAME=0%02d.Game %d\nCOUNT=2\nMAXSIZE=4\nOPPO0=Host%d\nOPPO1=Guest%d\n"
                          "CUSTFLAGS=67108864\nPARAMS=TRACK=%d",
                          i, i, i, i, i, i % 8);
            LobbyClientHandleMessage(LobbyCore::Get().Client(), LobbyTag("+gam"), 0, body, (int)std::strlen(body));
        }
        NetListRefresh(room.GameList());
        const LobbyEvent list = {0, LOBBY_EVENT_LIST, kLobbyGameListSlot, 0, room.GameList()};
        LobbyGameRoom::OnListChanged(LobbyCore::Get().Client(), &list, &room);
        for (int i = 1; i <= kGames; i++)
        {
            GameLatencyEntry *ping = room.FindLatencyEntry(i);
            if (ping == nullptr)
                return false;
            ping->Latency = 20 + 9 * i;
        }
        Room->RefreshGameList(false);
        return Room->Games.EntryCount == kGames;
    }
};

void BM_LobbyRoomTickWithTwentyGames(benchmark::State &state)
{
    LobbyRoomBench bench;
    if (!bench.Open())
    {
        state.SkipWithError("the lobby room did not list its 20 games");
        return;
    }
    FEPackage *package = FEngFindPackage(OL_LOBBY_PACKAGE);
    for (auto _ : state)
        bench.Room->NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, package);
    if (bench.Room->Games.EntryCount != kGames)
        state.SkipWithError("the list changed under the tick");
}
BENCHMARK(BM_LobbyRoomTickWithTwentyGames);

void BM_LobbyRoomListRebuildWithTwentyGamesAndPings(benchmark::State &state)
{
    LobbyRoomBench bench;
    if (!bench.Open())
    {
        state.SkipWithError("the lobby room did not list its 20 games");
        return;
    }
    GameLatencyEntry *ping = LobbyGameRoom::Get().FindLatencyEntry(7);
    int32_t latency = 40;
    for (auto _ : state)
    {
        ping->Latency = latency;
        latency = latency < 300 ? latency + 1 : 40;
        bench.Room->RefreshGameList(false);
    }
    if (bench.Room->Games.EntryCount != kGames || bench.Room->SelectedItem() == nullptr)
        state.SkipWithError("the rebuild lost the games or the selection");
}
BENCHMARK(BM_LobbyRoomListRebuildWithTwentyGamesAndPings);

} // namespace
