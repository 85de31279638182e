#pragma once
// The magazine covers' streamed textures: one of the two magazine texture packs opened (once),
// optionally with a block of the track streamer's memory locked while the covers are up, and
// the textures of a cover tested and released. Also the magazine front-end bundle.
#include <cstdint>

enum
{
    MAGAZINE_STREAM_TEXTURES = 4,
    MAGAZINE_STREAM_PACKS = 2,
    MAGAZINE_LOCK_BYTES = 4 * 0x10000, // the streamer's size class 4
};

struct MagazineStreamer
{
    int32_t PackIndex; // 0 high detail, 1 low detail
    uint8_t LockMemory;
    void *LockedMemory;
    uint8_t AllLoaded;
    uint32_t TextureHashes[MAGAZINE_STREAM_TEXTURES]; // 0: an empty slot

    // Index 0, nothing locked, no textures.
    void Init();
    // Records the pack and the lock; with the lock a block of the streamer's memory is taken.
    // Unless the pack is open already it is opened and waited for. False for an index other than
    // 0 or 1 (nothing changes) or when the pack's reads stalled.
    bool Load(int index, bool lockMemory);
    // AllLoaded: every non-zero texture hash is a loaded texture; unchanged when all are 0.
    void CheckLoaded();
    // The textures unloaded, the hashes and AllLoaded cleared.
    void ReleaseTextures();
    // The locked block given back.
    void Unlock();
};

// The name of a magazine texture pack (index 0 or 1; null otherwise).
const char *GetMagazinePackName(int index);

// The bundle "FRONTEND\MAGAZINES_FRONTEND.BIN": loaded and waited for unless loaded already;
// unloaded with an environment map bundle the screen holds (which is then cleared).
bool LoadMagazineFrontEnd();
struct ResourceFile;
void UnloadMagazineFrontEnd(ResourceFile **environmentBundle);
bool IsMagazineFrontEndLoaded();
