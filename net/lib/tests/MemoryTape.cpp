#include "MemoryTape.h"

#include "net/lib/NetRecordLinks.h"

std::vector<uint32_t> gTape;
size_t gRead;
bool gPlaying;

static bool TapePlayback()
{
    return gPlaying;
}

static uint32_t TapeValue(uint32_t live)
{
    if (gPlaying) return gRead < gTape.size() ? gTape[gRead++] : 0;
    gTape.push_back(live);
    return live;
}

static int TapeBytes(int result, void *data, int capacity)
{
    const int used = (int)TapeValue((uint32_t)result);
    for (int i = 0; i < used && i < capacity; i++)
    {
        if (gPlaying)
            ((uint8_t *)data)[i] = (uint8_t)TapeValue(0);
        else
            TapeValue(((uint8_t *)data)[i]);
    }
    return used;
}

void TapeStart(bool playing)
{
    if (!playing) gTape.clear();
    gRead = 0;
    gPlaying = playing;
    gNetRecordLinks = {TapePlayback, TapeValue, TapeBytes};
}
