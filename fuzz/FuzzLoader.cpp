// Fuzz target: any bytes as a relocatable resource object, loaded in place by
// the dynamic loader and, inside a chunk, by the skeleton and animation-bank
// chunk loaders. The bytes lie at the very end of a piece of pool memory, so a
// read or write past the image runs into the uncommitted page behind it. Every
// load is queried symbol by symbol and unloaded; the loader's own tables must
// be gone afterwards.
#include "anim/banks/AnimBanks.h"
#include "base/StringHash.h"
#include "base/bRef32.h"
#include "base/bSystemMemory.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "gfxlib/ZJGLPrint.h"
#include "gfxlib/loader/DynamicLoader.h"
#include "gfxlib/loader/DynamicRecord.h"
#include "gfxlib/loader/SymbolPool.h"
#include "gfxlib/loader/SymbolTypeRegistry.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

static const size_t kRegionSize = 1 << 20;
static uint8_t *gRegion;
static uint32_t gChecksum;

static void Quiet(int, const char *)
{
}

// A constructor reads the bytes the loader says its record has, and no more.
static void ReadRecord(uint32_t address, DynamicLoader *loader, const char *name)
{
    const uint32_t bytes = loader->BytesAt(address);
    const uint8_t *record = (const uint8_t *)bRef32Decode(address);
    for (uint32_t i = 0; i < bytes && i < 64; i++)
        gChecksum += record[i];
    gChecksum += (uint32_t)std::strlen(name);
}

static void DropRecord(uint32_t address)
{
    gChecksum ^= address;
}

static uint32_t AllocRuntime(const char *name, DynamicLoader *, uint32_t *extra, uint8_t *keep, const char *)
{
    *extra = (uint32_t)std::strlen(name);
    *keep = 1;
    return 0x1000;
}

static void FreeRuntime(uint32_t, uint32_t)
{
}

static void Setup()
{
    size_t size = kRegionSize;
    gRegion = (uint8_t *)bSystemAlloc(&size);
    if (gRegion == nullptr || size != kRegionSize)
        std::abort();
    ZJGL::SetPrintHook(Quiet);
    SysInitPrint();
    SysSetPrintChannel(PRINT_CH_ALERT, false);
    ZJGL::RegisterSymbolType("Skeleton", ReadRecord, DropRecord);
    ZJGL::RegisterSymbolType("RenderMethod", ReadRecord, DropRecord);
    ZJGL::RegisterRuntimeAllocator("Buffer", AllocRuntime, FreeRuntime);
    ZJGL::gSymbolPool.Add("Pooled", 0x2000);
}

static void Query(const DynamicLoader &loader)
{
    for (int32_t i = 0; i < loader.GetSymbolCount(); i++)
    {
        const DynamicSymbolInfo info = loader.GetSymbol(i);
        gChecksum += (uint32_t)std::strlen(info.Name) + (uint32_t)std::strlen(info.Type) + loader.BytesAt(info.Address);
    }
    int32_t iterator = 0;
    uint32_t address;
    while (loader.FindNextSymbolAddress("Skeleton", &iterator, &address))
        gChecksum += address;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (gRegion == nullptr)
        Setup();
    if (size == 0 || size + 8 > kRegionSize / 2)
        return 0; // the two copies below must not overlap
    uint8_t *end = gRegion + kRegionSize;

    // The bytes as an image. An earlier image stays loaded while a second copy
    // loads, so the second resolves its imports against the first.
    std::memcpy(end - size, data, size);
    DynamicLoader first(end - size, (uint32_t)size, nullptr);
    Query(first);
    std::memcpy(gRegion, data, size);
    DynamicLoader second(gRegion, (uint32_t)size, nullptr);
    Query(second);
    second.Unload();
    first.Unload();
    if (ZJGL::gLoadedObjects != nullptr)
        std::abort();

    // The bytes as the payload of a skeleton and then an animation-bank chunk.
    for (uint32_t id : {BCHUNK_SKELETON, BCHUNK_ANIMATION_BANK})
    {
        bChunk *chunk = (bChunk *)(end - size - 8);
        chunk->SetID(id);
        chunk->SetSize((uint32_t)size);
        std::memcpy(chunk->GetData(), data, size);
        if (id == BCHUNK_SKELETON ? LoadSkeletonChunk(chunk) != 1 : LoadAnimationBankChunk(chunk) != 1)
            std::abort();
        CAnimSkeleton *skeleton = FindSkeletonByHash(bStringHash("ROOT"));
        if (skeleton != nullptr && skeleton->Skeleton != nullptr)
            gChecksum += *(const uint8_t *)skeleton->Skeleton;
        bTList<CQRVAnimBank> *banks = GetAnimBankList();
        for (CQRVAnimBank *b = banks->GetHead(); b != banks->EndOfList(); b = b->GetNext())
            gChecksum += b->Bank != nullptr;
        if (id == BCHUNK_SKELETON ? UnloadSkeletonChunk(chunk) != 1 : UnloadAnimationBankChunk(chunk) != 1)
            std::abort();
    }
    if (ZJGL::gLoadedObjects != nullptr || CountLoadedAnimationBanks() != 0)
        std::abort();
    return 0;
}
