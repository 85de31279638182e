// Fuzz target: a movie subtitle table read from arbitrary bytes. The table is taken as a file read
// whole would be, the movie starts and the subtitles are updated second by second on the virtual
// clock for longer than any start time below the end marker could need; every line shown must be
// an entry of the table, shown in order, at most one per update.
#include "base/MemoryPool.h"
#include "base/bRandom.h"
#include "platform/Clock.h"
#include "shell/MovieSubtitles.h"

#include <cstdlib>
#include <cstring>

static int sObject;
static uint32_t sShown;
static int sShownCount;

static void *FindText(const char *, uint32_t) { return &sObject; }
static void NoScript(const char *, const char *, const char *) {}
static void Show(void *object, uint32_t id)
{
    if (object != &sObject)
        std::abort();
    sShown = id;
    sShownCount++;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        bInitMainPool();
        PlatformUseVirtualClock(1);
        bInitTicker();
        gMovieSubtitleLinks = {FindText, NoScript, Show};
        ready = true;
    }
    if (size > 4096)
        return 0;
    void *table = size > 0 ? bMalloc((int)size, 0) : nullptr;
    if (size > 0 && table == nullptr)
        return 0;
    if (table != nullptr)
        memcpy(table, data, size);
    MovieSubtitles subtitles;
    subtitles.TakeTable(table, (int)size);
    subtitles.TextObject = &sObject;
    const int entries = (int)(size / sizeof(MovieSubtitleEntry));
    sShownCount = 0;
    MovieSubtitles::Start();
    const uint64_t second = PlatformCounterFrequency();
    for (int step = 0; step < entries + 64; step++)
    {
        const int before = sShownCount;
        subtitles.Update();
        if (sShownCount > before + 1 || sShownCount > entries)
            std::abort();
        if (sShownCount > before)
        {
            uint32_t expected;
            memcpy(&expected, data + (size_t)(sShownCount - 1) * sizeof(MovieSubtitleEntry) + 4, sizeof(expected));
            if (sShown != expected)
                std::abort();
        }
        PlatformAdvanceVirtualClock(second * 70);
    }
    subtitles.Unload();
    return 0;
}
