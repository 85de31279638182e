// The game room on the demo package: a tick with six players listed, a chat line arriving every
// frame and the chosen player (and his ping circles) moving one row a frame; and the chat box's
// append once its 4096-byte buffer is full (each line drops the oldest first).
#include "bench/fe_online/OnlineBenchWorld.h"

#include "fe/online/GameRoom.h"
#include "feng/screens/FEngFunctions.h"
#include "runstate/FrameClock.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

const char kRoom[] = "PC_OL_GameRoom.fng";

struct RoomBench : OnlineBenchWorld
{
    UIOLGameRoom *Room = nullptr;

    RoomBench() : OnlineBenchWorld({kRoom})
    {
        // A client's room: no game is created, so the bench lists the players itself.
        TheFEDatabase.OnlineJoinFlag = 1;
        gGameRoomLatency = [](const char *name) { return 40 + 30 * (int)(name[0] - 'A'); };
    }
    ~RoomBench()
    {
        FEngPopPackageWithJoy(nullptr);
        TheFEDatabase.OnlineJoinFlag = 0;
    }
    bool Open()
    {
        if (!FEngPushPackage(kRoom, nullptr, 1, nullptr))
            return false;
        TheFrameClock.TimeStep = 1.0f / 60.0f;
        FrontEndTick();
        Room = dynamic_cast<UIOLGameRoom *>(FEngFindMenuScreen(kRoom));
        if (Room == nullptr)
            return false;
        Room->Players.DeleteAllEntries();
        Room->Players.AddEntry("", OL_ROOM_LABEL_READY, 0);
        for (const char *name : {"Ashgrove", "Birch", "Cinder", "Dunmore", "Ember", "Fallow"})
            Room->Players.AddEntry(name, 0, 0);
        Room->Players.SelectIndex(1);
        Room->Players.Refresh(true);
        return true;
    }
};

void BM_GameRoomTickSixPlayersChatAndPings(benchmark::State &state)
{
    RoomBench bench;
    if (!bench.Open())
    {
        state.SkipWithError("the game room did not come up");
        return;
    }
    FEPackage *package = FEngFindPackage(kRoom);
    int frame = 0;
    for (auto _ : state)
    {
        const std::string line = "Cinder> frame " + std::to_string(frame) + " and a few more words to wrap the line";
        bench.Room->Chat.AddText(line.c_str());
        if (bench.Room->Players.IsCurrentLast())
            bench.Room->Players.SelectIndex(1);
        bench.Room->UpdatePlayerInfo(1);
        bench.Room->NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, package);
        frame++;
    }
    state.counters["lines"] = benchmark::Counter((double)bench.Room->Chat.LineCount);
}
BENCHMARK(BM_GameRoomTickSixPlayersChatAndPings);

void BM_ChatBoxAppendPastTheBuffer(benchmark::State &state)
{
    RoomBench bench;
    if (!FEngPushPackage(kRoom, nullptr, 1, nullptr))
    {
        state.SkipWithError("the room package did not come up");
        return;
    }
    GameRoomChatBox chat(kRoom);
    // Filled first: every append below drops the oldest line.
    for (int i = 0; chat.Length() < OL_CHAT_BOX_SIZE - 100; i++)
        chat.AddText(("Ashgrove> warming up line " + std::to_string(i)).c_str());
    int n = 0;
    for (auto _ : state)
    {
        chat.AddText(n++ % 2 == 0 ? "Kestrel> one more lap before the start" : "Ashgrove> ready when you are");
        benchmark::DoNotOptimize(chat.Buffer);
    }
    if (chat.Length() >= OL_CHAT_BOX_SIZE)
        state.SkipWithError("the buffer overran");
    state.counters["bytes"] = benchmark::Counter((double)chat.Length());
}
BENCHMARK(BM_ChatBoxAppendPastTheBuffer);

} // namespace
