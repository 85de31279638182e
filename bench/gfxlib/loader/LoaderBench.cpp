// The loader's two named figures: loading and resolving an image of 1,000
// symbols and 5,000 relocations (half of its symbols imported from an image
// loaded before it), and SymbolPool::Find hits and misses at 10,000 entries.
#include "base/MemoryPool.h"
#include "gfxlib/loader/DynamicLoader.h"
#include "gfxlib/loader/SymbolPool.h"
#include "tools/ElfImageWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

const int kSymbols = 1000;
const int kRelocations = 5000;

// The exporting image: the 500 names the measured image imports.
std::vector<uint8_t> ExportImage()
{
    ElfImageWriter w;
    const int data = w.AddDataSection(".data");
    w.Bytes(data).WriteFill(0, kSymbols / 2 * 4);
    for (int i = 0; i < kSymbols / 2; i++)
        w.AddSymbol(("exported_" + std::to_string(i)).c_str(), data, (uint32_t)i * 4);
    return w.Build();
}

// 500 symbols of its own, 500 imports, 5,000 pointer words relocated against them in turn.
std::vector<uint8_t> MeasuredImage()
{
    ElfImageWriter w;
    const int data = w.AddDataSection(".data");
    w.Bytes(data).WriteFill(0, kRelocations * 4);
    std::vector<int> symbols;
    for (int i = 0; i < kSymbols / 2; i++)
        symbols.push_back(w.AddTypedSymbol("Record", ("own_" + std::to_string(i)).c_str(), data, (uint32_t)i * 8));
    for (int i = 0; i < kSymbols / 2; i++)
        symbols.push_back(w.AddUndefinedSymbol(("exported_" + std::to_string(i)).c_str()));
    for (int r = 0; r < kRelocations; r++)
        w.AddPointer(data, (uint32_t)r * 4, symbols[(size_t)(r * 7) % symbols.size()]);
    return w.Build();
}

void BM_LoadAndResolveImage(benchmark::State &state)
{
    const std::vector<uint8_t> exported = ExportImage();
    const std::vector<uint8_t> measured = MeasuredImage();
    uint8_t *exportCopy = (uint8_t *)bMalloc((int)exported.size(), ALLOC_ALIGN(16));
    std::memcpy(exportCopy, exported.data(), exported.size());
    DynamicLoader exporter(exportCopy, (uint32_t)exported.size(), nullptr);
    uint8_t *image = (uint8_t *)bMalloc((int)measured.size(), ALLOC_ALIGN(16));
    for (auto _ : state)
    {
        // Loading rewrites the image: each pass loads a fresh copy.
        std::memcpy(image, measured.data(), measured.size());
        DynamicLoader loader(image, (uint32_t)measured.size(), nullptr);
        if (loader.Status != 0)
            state.SkipWithError("the image did not load clean");
        benchmark::DoNotOptimize(loader.Record);
        loader.Unload();
    }
    state.counters["relocations/s"] =
        benchmark::Counter((double)kRelocations * (double)state.iterations(), benchmark::Counter::kIsRate);
    exporter.Unload();
    bFree(image);
    bFree(exportCopy);
}
BENCHMARK(BM_LoadAndResolveImage)->Unit(benchmark::kMicrosecond);

// A pool of 10,000 names (capacity 16,384 after growing).
ZJGL::SymbolPool *FilledPool()
{
    static ZJGL::SymbolPool pool;
    if (pool.Table == nullptr)
    {
        pool.Init();
        for (int i = 0; i < 10000; i++)
            pool.Add(("symbol_" + std::to_string(i)).c_str(), (uint32_t)i);
    }
    return &pool;
}

void BM_SymbolPoolFindHit(benchmark::State &state)
{
    ZJGL::SymbolPool *pool = FilledPool();
    std::vector<std::string> names;
    for (int i = 0; i < 10000; i += 37)
        names.push_back("symbol_" + std::to_string(i));
    size_t next = 0;
    for (auto _ : state)
    {
        uint8_t found;
        benchmark::DoNotOptimize(pool->Find(names[next].c_str(), &found));
        next = next + 1 == names.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_SymbolPoolFindHit);

// A miss looks at every slot of the table (capacity + 2 probes).
void BM_SymbolPoolFindMiss(benchmark::State &state)
{
    ZJGL::SymbolPool *pool = FilledPool();
    for (auto _ : state)
    {
        uint8_t found;
        benchmark::DoNotOptimize(pool->Find("not_a_symbol", &found));
    }
}
BENCHMARK(BM_SymbolPoolFindMiss);

} // namespace
