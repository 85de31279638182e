// A front-end update of eight active packages of thirty buttons each (every button with a
// running highlight script), with a screen on every package that hears the engine's messages.
#include "bench/feng/FEngBenchPackages.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/MenuScreen.h"
#include "feng/screens/ScreenFactory.h"
#include "tools/FEngPackageWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Times an engine update followed by a tick broadcast, with eight packages of animated buttons
// loaded. Buttons describes one package, and FEngBenchPackages loads and pushes all eight with a
// CountingScreen on each. That screen's message handler only adds to a counter, so the time is
// spent on the engine and on delivery, not on a screen's response.
class CountingScreen : public MenuScreen
{
public:
    explicit CountingScreen(const FEScreenCreateData *d) : MenuScreen(d) {}
    void NotificationMessage(uint32_t, FEObject *, uint32_t, FEPackage *) override { Heard++; }
    int Heard = 0;
};

MenuScreen *MakeScreen(const FEScreenCreateData *d)
{
    return new CountingScreen(d);
}

FEngPackageDesc Buttons(const char *name)
{
    FEngPackageDesc p;
    p.Name = name;
    p.Resources = {{"FRONTEND\\FE_BUTTON.tga"}};
    p.Buttons = 30;
    for (uint32_t i = 0; i < 30; i++)
    {
        FEngObjectDesc o;
        o.Type = 1;
        o.GUID = i + 1;
        o.Name = "BUTTON_" + std::to_string(i);
        o.Flags = 0x10000000;
        o.ResourceIndex = 0;
        // Six columns by five rows, centred on the origin: x runs from -225 to 225 and y from -80
        // to 80. Button 8 is in column 2 of row 1, at -45, -40.
        o.Start = FEngObjectStart(1, (float)(i % 6) * 90.0f - 225.0f, (float)(i / 6) * 40.0f - 80.0f, 1.0f, 80, 30,
                                  0xFFC0C0C0);
        FEngScriptDesc init = FEngInitScript(1200);
        init.Flags = 1;
        const float from[3] = {0, 0, 1}, to[3] = {4, 2, 1};
        init.Tracks.push_back(FEngVec3Track(1200, from, to));
        o.Scripts.push_back(init);
        p.Objects.push_back(o);
    }
    return p;
}

void BM_UpdateEightButtonPackages(benchmark::State &state)
{
    std::vector<FEngPackageDesc> packages;
    // The temporary name lives until the whole statement ends, so its pointer stays valid
    // throughout the call to Buttons.
    for (int i = 0; i < 8; i++)
        packages.push_back(Buttons(("UI_Bench" + std::to_string(i) + ".fng").c_str()));
    FEngBenchPackages loaded(packages, MakeScreen);
    for (auto _ : state)
    {
        // Twelve units are one frame's time.
        gFEngine->Update(12, false);
        FEPackageList::BroadcastToScreens(FE_MESSAGE_TICK, 0);
    }
    state.counters["packages"] = gFEngine->ActiveCount();
}
BENCHMARK(BM_UpdateEightButtonPackages);

} // namespace
