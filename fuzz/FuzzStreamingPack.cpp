// Fuzz target: any bytes as a streaming-pack file (served from a memory-file
// image, so that reads complete at once); the first byte picks a texture or a
// solid pack. The pack is opened, every member its table names is requested
// and released, and the pack is closed: whatever the file, the reads settle,
// nothing stays resident, attached or loaded, and no pack is left open.
#include "base/MemoryPool.h"
#include "base/bList.h"
#include "base/core/PrintChannels.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "render/packs/StreamingPackRecords.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static bool Settled(void *)
{
    return !eIsStreamingTexturePackBusy(nullptr) && !eIsStreamingSolidPackBusy(nullptr) && IsQueuedFileIdle() &&
           IsResourceLoadingIdle();
}

static void Settle()
{
    if (!bWaitForReads(Settled, nullptr, READ_WAIT_BUNDLES, "fuzz"))
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TestDataFolder sFolder;
    static bool ready = (bInitMainPool(), bInitPNodeSlotPool(256), SysSetPrintChannel(PRINT_CH_ALERT, false),
                         InitQueuedFiles(), InitResourceFiles(), sFolder.Create("fuzzstreaming"));
    if (!ready || size < 1 || size > (1u << 18))
        return 0;
    const bool textures = (data[0] & 1) == 0;
    // The image: a 16-byte header (entry count at 12), one entry, the file from byte 64.
    std::vector<uint8_t> image(64 + size - 1);
    const uint32_t count = 1, offset = 64, fileSize = (uint32_t)(size - 1), hash = bFileNameHash("PACK.BIN");
    std::memcpy(&image[12], &count, 4);
    std::memcpy(&image[16], &hash, 4);
    std::memcpy(&image[20], &offset, 4);
    std::memcpy(&image[28], &fileSize, 4);
    std::memcpy(image.data() + 64, data + 1, size - 1);
    if (!RegisterMemoryFile(image.data(), (int)image.size(), "FUZZ.IMAGE"))
        abort();
    const int packs = eCountStreamingPacks();
    const bool opened = textures ? eLoadStreamingTexturePack("PACK.BIN", nullptr, nullptr, 0)
                                 : eLoadStreamingSolidPack("PACK.BIN", nullptr, nullptr, 0);
    Settle();
    if (opened)
    {
        std::vector<uint32_t> hashes;
        eStreamingPackLoader *loader = textures ? eGetTextureStreamingLoader() : eGetSolidStreamingLoader();
        eStreamingPack *pack = eFindStreamingPack(loader, "PACK.BIN");
        for (int e = 0; pack != nullptr && e < pack->MemberCount; e++)
            hashes.push_back(pack->Members[e].Hash);
        if (textures)
            eLoadStreamingTextures(hashes.data(), (int)hashes.size(), nullptr, nullptr, 0);
        else
            eLoadStreamingSolids(hashes.data(), (int)hashes.size(), nullptr, nullptr, 0);
        Settle();
        if (textures)
            eUnloadStreamingTextures(hashes.data(), (int)hashes.size());
        else
            eUnloadStreamingSolids(hashes.data(), (int)hashes.size());
        if (textures)
            eUnloadStreamingTexturePack("PACK.BIN");
        else
            eUnloadStreamingSolidPack("PACK.BIN");
        Settle();
    }
    if (eCountStreamingPacks() != packs || eCountResidentStreamingMembers() != 0 || eCountAttachedTextures() != 0 ||
        eCountLoadedSolids() != 0)
        abort();
    UnregisterMemoryFile(image.data());
    return 0;
}
