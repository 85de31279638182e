// The script records of a package of 200 objects: each object carries "Init", "Highlight",
// "UnHighlight" and "FadeIn", each with a colour track of five keys and a position track, read
// from the package file into pooled scripts and freed again with the package.
#include "feng/FEPackage.h"
#include "feng/FEScript.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "tools/FEngPackageWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// Times building a package with many scripts from memory and deleting it again. ScriptedTree
// writes the package bytes once, outside the timed loop; each pass then builds a package from
// them, walks its objects and their scripts to count them, and deletes it. The count and the
// number of pool blocks are reported as counters, so a change in what gets read shows up beside
// the time.
const int kObjects = 200;
const char *const kScripts[4] = {"Init", "Highlight", "UnHighlight", "FadeIn"};

std::vector<uint8_t> ScriptedTree()
{
    FEngPackageDesc p;
    p.Name = "UI_ScriptBench.fng";
    p.Resources = {{"FRONTEND\\FE_BUTTON.tga"}};
    for (int i = 0; i < kObjects; i++)
    {
        FEngObjectDesc o;
        o.Type = 1;
        // Identifiers start at 1, one above the loop index.
        o.GUID = (uint32_t)i + 1;
        o.ResourceIndex = 0;
        // Lays the objects out in 20 columns and 10 rows: object 47 is in column 7 of row 2, at x
        // 210 and y 80.
        o.Start = FEngObjectStart(1, (float)(i % 20) * 30.0f, (float)(i / 20) * 40.0f, 1.0f, 24, 24, 0xFFFFFFFF);
        for (const char *name : kScripts)
        {
            // The helper's description is the starting point; the name is replaced and the tracks
            // are added to it.
            FEngScriptDesc s = FEngInitScript(1200);
            s.Name = name;
            s.Tracks.push_back(FEngColourTrack(1200, {{0, {255, 255, 255, 255}},
                                                      {300, {128, 200, 255, 255}},
                                                      {600, {64, 128, 255, 255}},
                                                      {900, {128, 200, 255, 255}},
                                                      {1200, {255, 255, 255, 255}}}));
            const float from[3] = {0, 0, 1}, to[3] = {8, 4, 1};
            s.Tracks.push_back(FEngVec3Track(1200, from, to));
            s.Events.push_back({0x35F8620Bu, -1, 1200});
            o.Scripts.push_back(s);
        }
        p.Objects.push_back(o);
    }
    return BuildFEngTree(p);
}

void BM_ReadScriptRecords200Objects(benchmark::State &state)
{
    const std::vector<uint8_t> tree = ScriptedTree();
    FEngine engine;
    int scripts = 0;
    for (auto _ : state)
    {
        FEPackage *package = FEBuildPackage(tree.data(), (uint32_t)tree.size(), &engine, false);
        if (package == nullptr)
        {
            state.SkipWithError("the package does not build");
            break;
        }
        // Reset on each pass, so the counter reports one package: 200 objects with four scripts
        // each should give 800.
        scripts = 0;
        for (FEObject *o = package->FirstObject; o != nullptr; o = o->Next)
            for (FEScript *s = o->FirstScript; s != nullptr; s = s->Next)
                scripts++;
        benchmark::DoNotOptimize(scripts);
        FEDeletePackage(package);
    }
    state.counters["scripts"] = scripts;
    // Read after the last package has been deleted, so it counts the blocks the pool holds at that
    // point.
    state.counters["pool_blocks_after"] = FEScriptPoolBlockCount();
}
BENCHMARK(BM_ReadScriptRecords200Objects);

} // namespace
