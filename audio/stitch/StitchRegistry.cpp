// The stitched-sound registry: the descriptions of the audio data chunk by
// category, read within the payload. It needs nothing of the game audio but
// the chunk's records (the fuzz target links it alone).
#include "audio/stitch/StitchedSound.h"

const StitchEntry *StitchRegistry::Get(int category, int number) const
{
    if (category < 0 || category > 1 || number < 0 || number >= Counts[category]) return nullptr;
    return &Lists[category][number];
}

void StitchRegistry::Clear()
{
    Counts[0] = Counts[1] = 0;
}

static uint32_t ReadLe32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Walks the pairs of description and layer sub-chunks. Every description and
// its layers are read within the payload: a pair cut short ends the walk, and
// a layer count beyond 15 or beyond the records its payload holds is cut.
int StitchRegistry::Load(uint8_t *payload, uint32_t size)
{
    int taken = 0;
    uint32_t at = 0;
    while (size - at >= 8 && ReadLe32(payload + at) == BCHUNK_STITCH_DESCRIPTION)
    {
        const uint32_t s = ReadLe32(payload + at + 4);
        if (s > size - at - 8 || s < sizeof(StitchDescription)) break;
        const uint32_t layersAt = at + 8 + s;
        if (size - layersAt < 8) break;
        const uint32_t t = ReadLe32(payload + layersAt + 4);
        if (t > size - layersAt - 8) break;
        StitchDescription *d = (StitchDescription *)(payload + at + 8);
        const StitchLayerRecord *layers = (const StitchLayerRecord *)(payload + layersAt + 8);
        int count = d->LayerCount;
        if (count > STITCH_MAX_LAYERS) count = STITCH_MAX_LAYERS;
        if (count > (int)(t / sizeof(StitchLayerRecord))) count = (int)(t / sizeof(StitchLayerRecord));
        const int category = d->Category;
        if ((category == 0 || category == 1) && Counts[category] < STITCH_LIST_CAPACITY)
        {
            d->Layers = (StitchLayerRecord *)layers;
            Lists[category][Counts[category]++] = {d, layers, count};
            taken++;
        }
        at = layersAt + 8 + t;
    }
    return taken;
}
