// Fuzz target: a music data block from arbitrary bytes through PATH_load. A
// block is refused whole or loaded; a loaded block gets its parts opened on a
// stream layer that takes everything, every event played, every node branched
// to, and the service run over a few seconds of time.
#include "base/core/PrintChannels.h"
#include "medialib/music/MpxLinks.h"
#include "medialib/music/Music.h"

#include <cstdlib>
#include <vector>

namespace
{

uint32_t sNow;
int32_t sSlots, sIds;

void Install()
{
    ResetMpxLinks();
    gMpxLinks.Open = [](MpxServiceFunction, MpxServiceFunction) { return 0; };
    gMpxLinks.OpenStream = [](const char *, int32_t, int32_t, int32_t, void *, int32_t) { return sSlots < 24 ? sSlots++ : -13; };
    gMpxLinks.CloseStream = [](int32_t) { return 0; };
    gMpxLinks.QueueSegment = [](int32_t, int32_t, const char *, uint32_t, int32_t, int32_t, int32_t, int32_t) { return sIds++; };
    gMpxLinks.GetCount = [](int32_t) { return 1; };
    gMpxLinks.Poll = [](int32_t, int32_t *elapsed, int32_t *remaining) {
        *elapsed = (int32_t)(sNow % 1000);
        *remaining = 1000 - *elapsed;
        return 0;
    };
    gMpxLinks.GetVolume = [](int32_t) { return 64; };
    gMpxLinks.TimeMs = [] { return sNow; };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (SysSetPrintChannel(PRINT_CH_ALERT, false), true);
    (void)ready;
    if (size > 65536) return 0;
    Install();
    sNow = 100000;
    sSlots = 0;
    std::vector<uint8_t> block(data, data + size);
    PATH_init();
    const int32_t id = PATH_load(block.data(), block.size());
    if (id >= 0)
    {
        const int parts = block[13];
        const int events = block[15];
        const int nodes = block[18] | block[19] << 8;
        const uint32_t player = 1u << (24 + id) | 1u << 28;
        std::vector<std::vector<uint64_t>> memory((size_t)parts);
        const int32_t bytes = PATH_partmemsize(4, 0);
        for (int p = 0; p < parts; p++)
        {
            memory[(size_t)p].resize((size_t)bytes / 8 + 1);
            PATH_openpart(player | 1u << p, "fuzz/part.mpf", p % 2 ? 20 : 100, 0, 4, 0, memory[(size_t)p].data(), bytes);
        }
        for (int e = 0; e < events && e < 32; e++) PATH_playevent(player | 0xFFFFFF, id << 8 | e);
        for (int step = 0; step < 300; step++)
        {
            if (step < nodes && step < 64) PATH_branchto(player | 1u << (step % (parts > 0 ? parts : 1)), step);
            sNow += 17;
            PATH_service(step % 3 == 0 ? PATH_SERVICE_FAST : PATH_SERVICE_NORMAL);
        }
        PathStatus status;
        PATH_status(player | 0xFFFFFF, &status);
        PATH_shutdown();  // while the parts' memory is there
    }
    PATH_shutdown();
    return 0;
}
