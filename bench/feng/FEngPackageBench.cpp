// The front-end engine on a package of 200 objects: building it from its file, and a frame of it
// (the engine's update by a frame's 12 units, then drawing into a recording sink).
#include "base/files/bChunk.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngRender.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "tools/FEngPackageWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

int sPolys;

void Count(const ePoly &, TextureInfo *, bool)
{
    sPolys++;
}

// 200 objects: images, strings and groups with children, each with an animated Init script.
std::vector<uint8_t> Tree(const char *name)
{
    FEngPackageDesc p;
    p.Name = name;
    p.Resources = {{"FRONTEND\\FE_BUTTON.tga"}};
    uint32_t guid = 1;
    for (int g = 0; g < 20; g++)
    {
        FEngObjectDesc group;
        group.Type = 5;
        group.GUID = guid++;
        group.Start = FEngObjectStart(5, (float)(g * 10), 0, 0, 1, 1, 0xFFFFFFFF);
        group.Scripts.push_back(FEngInitScript());
        const uint32_t parent = group.GUID;
        p.Objects.push_back(group);
        for (int i = 0; i < 9; i++)
        {
            FEngObjectDesc o;
            o.Type = i % 3 == 2 ? 2 : 1;
            o.GUID = guid++;
            o.Parent = parent;
            o.ResourceIndex = o.Type == 1 ? 0 : 0xFFFF;
            o.Start = FEngObjectStart(o.Type, (float)(i * 12), (float)(g * 8), 1.0f + (float)i, 10, 10, 0xFFFFFFFF);
            if (o.Type == 2)
                o.Extra.Wide(0x7453, "Text");
            FEngScriptDesc init = FEngInitScript(1200);
            init.Flags = 1;
            const float from[3] = {0, 0, 1}, to[3] = {40, 20, 1};
            FEngTrackDesc track = FEngVec3Track(1200, from, to);
            init.Tracks.push_back(track);
            o.Scripts.push_back(init);
            p.Objects.push_back(o);
        }
    }
    return BuildFEngTree(p);
}

void BM_BuildPackage(benchmark::State &state)
{
    const std::vector<uint8_t> tree = Tree("UI_Bench.fng");
    FEngine engine;
    for (auto _ : state)
    {
        // The pointer is not handed to DoNotOptimize: g++'s code for its "+m,r" operand, under the
        // address sanitizer, passed a null pointer on to the delete and every package leaked.
        FEPackage *package = FEBuildPackage(tree.data(), (uint32_t)tree.size(), &engine, false);
        if (package == nullptr)
        {
            state.SkipWithError("the package does not build");
            break;
        }
        FEDeletePackage(package);
    }
}
BENCHMARK(BM_BuildPackage);

void BM_TickAndRender(benchmark::State &state)
{
    InitFrontEndEngine();
    ChunkWriter w;
    const std::vector<uint8_t> tree = Tree("UI_Bench.fng");
    w.AddChunk(BCHUNK_FE_PACKAGE, tree.data(), tree.size());
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    bChunk *chunk = (bChunk *)bytes.data();
    LoadFEPackageChunk(chunk);
    FEngPushPackage("UI_Bench.fng", nullptr, 1, nullptr);
    FEngPolySink previous = gFEngPolySink;
    gFEngPolySink = Count;
    for (auto _ : state)
    {
        sPolys = 0;
        gFEngine->Update(12, false);
        FEngRenderPackages(gFEngine);
        benchmark::DoNotOptimize(sPolys);
    }
    state.counters["polys"] = sPolys;
    gFEngPolySink = previous;
    FEngPopPackageWithJoy(nullptr);
    UnloadFEPackageChunk(chunk);
    ShutdownFrontEndEngine();
}
BENCHMARK(BM_TickAndRender);

} // namespace

