/*
 * Keeps the magazine texture packs, a cover's textures and the front-end bundle loaded while they
 * are needed. A MagazineStreamer is set up with Init, opens a pack with Load, is polled with
 * CheckLoaded and is emptied by ReleaseTextures and Unlock, which are independent of each other.
 * The front-end bundle is shared through file statics, not held by a streamer.
 */
#include "customization/magazines/MagazineStreamer.h"

#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/StreamingPackLoads.h"
#include "render/packs/TextureInfo.h"
#include "world/sections/TrackStreamer.h"

static const char *const sPackNames[MAGAZINE_STREAM_PACKS] = {
    "FRONTEND\\MAGAZINES_STREAMING_HIGH.BIN",
    "FRONTEND\\MAGAZINES_STREAMING_LOW.BIN",
};
static const char *const MAGAZINE_FRONT_END_BUNDLE = "FRONTEND\\MAGAZINES_FRONTEND.BIN";

// Set as soon as loading starts; sFrontEndDone follows from the load callback. Both are needed for
// the bundle to count as loaded.
static ResourceFile *sFrontEndBundle = nullptr;
static uint8_t sFrontEndDone = 0;

static bool AreBundlesIdle(void *) { return IsResourceLoadingIdle(); }

const char *GetMagazinePackName(int index)
{
    return index >= 0 && index < MAGAZINE_STREAM_PACKS ? sPackNames[index] : nullptr;
}

// Overwrites the fields without freeing anything, so a streamer that holds a block or textures
// must give them back first.
void MagazineStreamer::Init()
{
    PackIndex = 0;
    LockMemory = 0;
    LockedMemory = nullptr;
    AllLoaded = 0;
    for (uint32_t &hash : TextureHashes)
        hash = 0;
}

bool MagazineStreamer::Load(int index, bool lockMemory)
{
    const char *pack = GetMagazinePackName(index);
    if (pack == nullptr)
        return false;
    PackIndex = index;
    LockMemory = lockMemory ? 1 : 0;
    // A block already held is kept, so repeated loads do not take a second one. Loading without
    // the lock does not free it either; Unlock does.
    if (lockMemory && LockedMemory == nullptr)
        LockedMemory = TheTrackStreamer.AllocateUserMemory(MAGAZINE_LOCK_BYTES, "MagStreamTexureLock", 0);
    if (eIsStreamingTexturePackOpen(pack))
        return true;
    if (!eLoadStreamingTexturePack(pack, nullptr, nullptr, 0))
        return false;
    // The pack's own load is waited for first, then the rest of resource loading; a stall in
    // either gives false.
    return eWaitForStreamingTexturePack(pack) && bWaitForReads(AreBundlesIdle, nullptr, READ_WAIT_BUNDLES, pack);
}

void MagazineStreamer::CheckLoaded()
{
    bool any = false, all = true;
    for (uint32_t hash : TextureHashes)
    {
        if (hash == 0)
            continue;
        any = true;
        // One missing texture is enough to clear the result: with hashes A, 0, B, 0 and only A
        // loaded, AllLoaded becomes 0.
        all &= eFindTextureInfo(hash) != nullptr;
    }
    if (any)
        AllLoaded = all ? 1 : 0;
}

void MagazineStreamer::ReleaseTextures()
{
    for (uint32_t &hash : TextureHashes)
    {
        if (hash != 0)
            eUnloadStreamingTexture(hash);
        // The loop variable is a reference, so this empties the slot itself and a second call
        // unloads nothing.
        hash = 0;
    }
    AllLoaded = 0;
}

void MagazineStreamer::Unlock()
{
    if (LockedMemory != nullptr)
        TheTrackStreamer.FreeUserMemory(LockedMemory);
    LockedMemory = nullptr;
    LockMemory = 0;
}

static void OnFrontEndLoaded(void *) { sFrontEndDone = 1; }

bool LoadMagazineFrontEnd()
{
    if (sFrontEndBundle != nullptr)
        return true;
    // Cleared before the load starts, so a callback that runs during the call is not wiped out
    // afterwards.
    sFrontEndDone = 0;
    sFrontEndBundle = LoadResourceFile(MAGAZINE_FRONT_END_BUNDLE, 0, 0, OnFrontEndLoaded, nullptr);
    if (sFrontEndBundle == nullptr)
        return false;
    return bWaitForReads(AreBundlesIdle, nullptr, READ_WAIT_BUNDLES, MAGAZINE_FRONT_END_BUNDLE);
}

// Takes the address of the screen's bundle pointer so that it can be nulled, which prevents a
// second unload. Either bundle may be absent.
void UnloadMagazineFrontEnd(ResourceFile **environmentBundle)
{
    if (sFrontEndBundle != nullptr)
    {
        UnloadResourceFile(sFrontEndBundle);
        sFrontEndBundle = nullptr;
        sFrontEndDone = 0;
    }
    if (environmentBundle != nullptr && *environmentBundle != nullptr)
    {
        UnloadResourceFile(*environmentBundle);
        *environmentBundle = nullptr;
    }
}

bool IsMagazineFrontEndLoaded() { return sFrontEndBundle != nullptr && sFrontEndDone != 0; }
