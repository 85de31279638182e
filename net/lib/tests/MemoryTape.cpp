#include "MemoryTape.h"

#include "net/lib/NetRecordLinks.h"

MemoryTape gMemoryTape;

static bool TapePlayback()
{
    return gMemoryTape.Playing;
}

static uint32_t TapeValue(uint32_t live)
{
    MemoryTape &t = gMemoryTape;
    if (t.Playing) return t.Read < t.Values.size() ? t.Values[t.Read++] : 0;
    t.Values.push_back(live);
    return live;
}

static int TapeBytes(int result, void *data, int capacity)
{
    const int used = (int)TapeValue((uint32_t)result);
    for (int i = 0; i < used && i < capacity; i++)
    {
        if (gMemoryTape.Playing)
            ((uint8_t *)data)[i] = (uint8_t)TapeValue(0);
        else
            TapeValue(((uint8_t *)data)[i]);
    }
    return used;
}

void MemoryTapeRecord()
{
    gMemoryTape.Values.clear();
    gMemoryTape.Read = 0;
    gMemoryTape.Playing = false;
    gNetRecordLinks = {TapePlayback, TapeValue, TapeBytes};
}

void MemoryTapePlay()
{
    gMemoryTape.Read = 0;
    gMemoryTape.Playing = true;
}
