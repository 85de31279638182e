// The music service with one player of 24 parts, each playing a node that
// branches back to itself, through a stream layer that answers at once. Each
// iteration moves the clock 10 ms and runs the normal service; items are
// services.
#include "medialib/music/Music.h"
#include "medialib/music/MpxLinks.h"

#include "tools/MusicDataWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// The benchmark swaps the stream functions in gMpxLinks for stubs, builds and loads a music data
// image, opens and branches one part per node, and only then times the service calls. The stubs
// capture nothing, so the clock and id counters they share with the loop sit at namespace scope.
// Time moves only when the loop adds to sNow, which makes playback independent of the machine's
// speed.
uint32_t sNow = 100000;
int32_t sNextId = 0;
int32_t sSlots = 0;

void BM_ServiceTwentyFourParts(benchmark::State &state)
{
    ResetMpxLinks();
    gMpxLinks.Open = [](MpxServiceFunction, MpxServiceFunction) { return 0; };
    gMpxLinks.OpenStream = [](const char *, int32_t, int32_t, int32_t, void *, int32_t) { return sSlots++; };
    gMpxLinks.CloseStream = [](int32_t) { return 0; };
    gMpxLinks.QueueSegment = [](int32_t, int32_t, const char *, uint32_t, int32_t, int32_t, int32_t, int32_t) { return sNextId++; };
    gMpxLinks.GetCount = [](int32_t) { return 1; };
    // Position follows from the clock alone: at sNow 100010 elapsed is 10 and remaining 1990. The
    // 2000 matches the segment length set below.
    gMpxLinks.Poll = [](int32_t, int32_t *elapsed, int32_t *remaining) {
        *elapsed = (int32_t)(sNow % 2000);
        *remaining = 2000 - *elapsed;
        return 0;
    };
    gMpxLinks.TimeMs = [] { return sNow; };
    MusicDataDesc desc;
    for (uint8_t part = 0; part < PATH_PARTS; part++)
    {
        MusicNodeDesc node;
        node.Kind = (int16_t)(part + 1);
        node.Part = part;
        node.Bars = 1;
        node.BeatsPerBar = 4;
        // Nodes are pushed in part order, so a node's index equals its part and this target is the
        // node itself.
        node.Branches = {{0, 127, (int16_t)part}};
        desc.Nodes.push_back(node);
        desc.Segments.push_back(MusicSegmentDesc{part * 1000u, 2000});
        desc.Tempo.push_back({0, 4});
    }
    const std::vector<uint8_t> data = WriteMusicData(desc).Bytes();
    PATH_init();
    PATH_load(data.data(), data.size());
    std::vector<std::vector<uint64_t>> memory(PATH_PARTS);
    const int32_t size = PATH_partmemsize(4, 0);
    for (int part = 0; part < PATH_PARTS; part++)
    {
        // Rounds up to whole 8-byte words, so size 20 gets 3 words. The buffers must outlive
        // PATH_shutdown.
        memory[part].resize((size_t)size / 8 + 1);
        // Each part has its own id bit; bits 0 to 23 stay clear of 0x11000000.
        PATH_openpart(0x11000000u | 1u << part, "bench.mpf", 100, 0, 4, 0, memory[part].data(), size);
        PATH_branchto(0x11000000u | 1u << part, part);
    }
    for (auto _ : state)
    {
        sNow += 10;
        PATH_service(PATH_SERVICE_NORMAL);
    }
    if (PATH_partstate(0x11000001u) == PATH_STATE_IDLE) state.SkipWithError("the parts did not play");
    state.SetItemsProcessed(state.iterations());
    state.counters["segments"] = (double)sNextId;
    // Shut down before the links are reset, so the stubs are still in place during it.
    PATH_shutdown();
    ResetMpxLinks();
}
BENCHMARK(BM_ServiceTwentyFourParts);

} // namespace
