// The online main menu's tick on the demo package: the icon strip's easing and the connection's
// status object polled, standing online (the poll finds the target reached) and while the connect
// reply is awaited (each poll takes the sequence's step, which runs the network library's idle
// work).
#include "bench/fe_online/OnlineBenchWorld.h"

#include "fe/online/LobbyDisconnectHandler.h"
#include "fe/online/OnlineLoginScreenManager.h"
#include "fe/online/OnlineMainMenu.h"
#include "fe/online/OnlineStatusDialog.h"
#include "feng/screens/FEngFunctions.h"
#include "runstate/FrameClock.h"

#include <benchmark/benchmark.h>

namespace
{

struct OnlineMenuBench : OnlineBenchWorld
{
    UIOnlineMainMenu *Menu = nullptr;

    OnlineMenuBench() : OnlineBenchWorld({OL_MAIN_PACKAGE}) { gOnlineDisconnectPending = 0; }
    ~OnlineMenuBench()
    {
        FEngPopPackageWithJoy(nullptr);
        TheFEDatabase.User.MenuState = TheFEDatabase.User.PreviousMenuState = 0;
    }
    // The menu up in a menu state; false when it did not come.
    bool Open(int state)
    {
        TheFEDatabase.User.MenuState = TheFEDatabase.User.PreviousMenuState = state;
        TheFEDatabase.User.MenuFlag = 0;
        if (!FEngPushPackage(OL_MAIN_PACKAGE, nullptr, 1, nullptr))
            return false;
        TheFrameClock.TimeStep = 1.0f / 60.0f;
        FrontEndTick();
        Menu = dynamic_cast<UIOnlineMainMenu *>(FEngFindMenuScreen(OL_MAIN_PACKAGE));
        return Menu != nullptr;
    }
};

void TickMenu(benchmark::State &state, int menuState, int expected)
{
    OnlineMenuBench bench;
    if (!bench.Open(menuState))
    {
        state.SkipWithError("the online main menu did not come up");
        return;
    }
    FEPackage *package = FEngFindPackage(OL_MAIN_PACKAGE);
    int polled = 0;
    for (auto _ : state)
    {
        bench.Menu->NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, package);
        polled += bench.Menu->Status.Active;
    }
    if (OnlineMenuState() != expected)
        state.SkipWithError("the menu state moved");
    state.counters["polled"] = benchmark::Counter((double)polled, benchmark::Counter::kAvgIterations);
}

void BM_OnlineMenuTickOnline(benchmark::State &state)
{
    TickMenu(state, OL_STATE_ONLINE, OL_STATE_ONLINE);
}
BENCHMARK(BM_OnlineMenuTickOnline);

void BM_OnlineMenuTickAwaitingTheConnection(benchmark::State &state)
{
    TickMenu(state, OL_STATE_CONNECTING, OL_STATE_CONNECTING);
}
BENCHMARK(BM_OnlineMenuTickAwaitingTheConnection);

} // namespace
