// Fuzz target: the checks a bundle passes before its chunks are walked. The
// input is a bundle's bytes: its compressed block header is judged, a sound
// block is decoded into a buffer of exactly the promised size, and the result
// (or the plain input) is checked as a chunk tree; a tree the check accepts is
// then walked to its last header, none of which may fault. The audio data
// chunk (0x8003B500) of an accepted tree is loaded into a stitched-sound
// registry: every description and layer it lists must lie in the payload.
#include "audio/stitch/StitchedSound.h"
#include "base/bSystemMemory.h"
#include "base/files/ResourceFileCheck.h"
#include "base/files/bChunk.h"

#include <cstdlib>
#include <cstring>
#include <vector>

static const uint32_t FUZZ_MAX_BUNDLE = 1u << 20;

// Loads an audio data chunk's payload (copied to the end of a block of the
// pools' arena, as a bundle's memory is) and checks what the registry took.
static void LoadStitches(const bChunk *c)
{
    static StitchRegistry registry;
    const uint32_t size = c->GetSize();
    size_t bytes = size + 16;
    uint8_t *block = (uint8_t *)bSystemAlloc(&bytes);
    if (block == nullptr)
        return;
    uint8_t *payload = block + bytes - size;
    std::memcpy(payload, c->GetData(), size);
    registry.Clear();
    registry.Load(payload, size);
    for (int category = 0; category < 2; category++)
    {
        for (int n = 0; n <= registry.Counts[category]; n++)
        {
            const StitchEntry *e = registry.Get(category, n);
            if ((e == nullptr) != (n == registry.Counts[category]))
                std::abort();
            if (e == nullptr)
                continue;
            const uint8_t *d = (const uint8_t *)e->Description, *l = (const uint8_t *)e->Layers;
            if (d < payload || d + sizeof(StitchDescription) > payload + size || e->LayerCount > STITCH_MAX_LAYERS ||
                l < payload || l + e->LayerCount * sizeof(StitchLayerRecord) > payload + size ||
                e->Description->Layers.Get() != e->Layers)
                std::abort();
        }
    }
    bSystemFree(block, bytes);
}

// Visits every chunk header of a checked tree, children first.
static int Walk(const bChunk *first, const bChunk *end, int depth)
{
    int count = 0;
    for (const bChunk *c = first; c < end; c = c->GetNext())
    {
        count++;
        if (c->GetID() == BCHUNK_AUDIO_DATA)
            LoadStitches(c);
        if (c->IsContainer())
        {
            if (depth + 1 >= BCHUNK_MAX_DEPTH)
                std::abort();
            count += Walk(c->GetFirstChunk(), c->GetLastChunk(), depth + 1);
        }
    }
    return count;
}

static void CheckAndWalk(const uint8_t *data, int size)
{
    if (CheckResourceTree(data, size) != RESOURCE_BLOCK_PLAIN)
        return;
    if (data && size > 0)
        Walk((const bChunk *)data, (const bChunk *)(data + size), 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > FUZZ_MAX_BUNDLE)
        return 0;
    std::vector<uint8_t> bundle(data, data + size);
    uint32_t uncompressed = 0;
    int verdict = CheckResourceBlock(bundle.data(), (int)size, &uncompressed);
    if (verdict == RESOURCE_BLOCK_PLAIN)
    {
        CheckAndWalk(bundle.data(), (int)size);
        return 0;
    }
    if (verdict != RESOURCE_BLOCK_COMPRESSED)
        return 0;
    if (uncompressed > RESOURCEFILE_MAX_UNCOMPRESSED || uncompressed == 0)
        std::abort();
    if (uncompressed > FUZZ_MAX_BUNDLE * 4)
        return 0;
    std::vector<uint8_t> decoded(uncompressed);
    verdict = DecodeResourceBlock(bundle.data(), (int)size, decoded.data(), (int)uncompressed);
    if (verdict == RESOURCE_BLOCK_COMPRESSED)
        CheckAndWalk(decoded.data(), (int)uncompressed);
    else if (verdict != RESOURCE_BLOCK_BAD_DATA)
        std::abort();
    return 0;
}
