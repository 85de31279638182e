// Fuzz target: the first byte picks a texture-pack chunk (a pack 0xB3300000,
// a lone pixel container 0xB3320000 or animated textures 0xB0300100), the
// rest is its payload, in pool memory of exactly its size. A tree the chunk
// checks refuse is not offered. Lookups of any hash answer a record of the
// hash or nothing, the animated textures step, and unloading takes every
// pack and attached record away again.
#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "render/packs/TexturePack.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool quiet = (bInitMainPool(), SysSetPrintChannel(PRINT_CH_ALERT, false), true);
    (void)quiet;
    if (size < 1 || size > (1u << 20))
        return 0;
    static const uint32_t kIds[3] = {BCHUNK_TEXTURE_PACK, BCHUNK_TEXTURE_PIXELS, BCHUNK_ANIMATED_TEXTURES};
    const uint32_t id = kIds[data[0] % 3];
    data++;
    size--;
    uint8_t *block = (uint8_t *)bMalloc((int)size + 8, ALLOC_ALIGN(128));
    bChunk *chunk = (bChunk *)block;
    chunk->SetID(id);
    chunk->SetSize((uint32_t)size);
    std::memcpy(chunk->GetData(), data, size);
    if (bCheckChunkTree(chunk, (int)size + 8) == BCHUNK_TREE_OK)
    {
        const int packs = eCountTexturePacks();
        if (LoadTexturePackChunk(chunk) != 1)
            abort();
        for (size_t at = 0; at + 4 <= size && at < 64; at += 4)
        {
            uint32_t hash;
            std::memcpy(&hash, data + at, 4);
            for (int anyState = 0; anyState < 2; anyState++)
            {
                TextureInfo *t = eFindTextureInfo(hash, 0, anyState);
                if (t != nullptr && t->NameHash != hash)
                    abort();
            }
        }
        eUpdateAnimatedTextures();
        if (UnloadTexturePackChunk(chunk) != 1)
            abort();
        if (eCountTexturePacks() != packs || eCountAttachedTextures() != 0)
            abort();
    }
    bFree(block);
    return 0;
}
