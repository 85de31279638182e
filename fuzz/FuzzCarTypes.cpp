// Fuzz target: any bytes as the payload of the car-type chunk (0x34600), which the game uses in
// place. The table loads through the car data's chunk loader; then every car type's names, its
// physics record check, its camera tables (each chase type in the normal and the split-screen
// set, with the speed scale), its traffic bytes, a skin number and the look-up by key are read
// before the chunk unloads. Bytes past the longest table (46 records) are a chunk tree of further
// car chunks (part packs, the slot search table), loaded beside it: for every car type the shop
// screens' reads of the wheel and HUD parts follow (the rims' brand, fit code and size and their
// models split by name, the HUD styles' "HUDINDEX", the HUD colours and the name labels). Then,
// over the input's car types and part packs (with their shop attributes as they come) in place of
// the demo's, every shop screen is built over a visit of the demo garage's career car, from a
// world shop in free roam or from the crib as the last input byte says, and driven (see
// FuzzShopScreens.h). Nothing may read outside the input.
#include "fuzz/FuzzShopScreens.h"

#include "base/MemoryPool.h"
#include "base/bString.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"

#include <cstdlib>
#include <cstring>
#include <vector>

enum : uint32_t
{
    FUZZ_ATTRIB_HUD_INDEX = 0x311151F8u,
    FUZZ_ATTRIB_RED = 0x0000D99Au,
    FUZZ_ATTRIB_GREEN = 0x02DDC8F0u,
    FUZZ_ATTRIB_BLUE = 0x00136707u,
    FUZZ_ATTRIB_NAME_LABEL = 0x4732DA07u,
    FUZZ_MAX_PARTS = 512, // parts walked per slot
};

// The chunks of the tree after the car-type table, each copied to a 16-byte boundary as a bundle
// keeps them and loaded; the copies are returned for the unload.
static std::vector<uint8_t *> LoadTree(const uint8_t *tree, size_t size)
{
    std::vector<uint8_t *> chunks;
    for (size_t at = 0; at + BCHUNK_HEADER_SIZE <= size && chunks.size() < 64;)
    {
        uint32_t length = 0;
        std::memcpy(&length, tree + at + 4, 4);
        if (length > size - at - BCHUNK_HEADER_SIZE) break;
        // Part packs keep 32-bit references: their chunks live in the pools' memory, as a bundle's do.
        uint8_t *copy = (uint8_t *)bMalloc((int)(BCHUNK_HEADER_SIZE + length), ALLOC_ALIGN(16));
        if (copy == nullptr) break;
        std::memcpy(copy, tree + at, BCHUNK_HEADER_SIZE + length);
        LoadCarPartChunks((bChunk *)copy);
        chunks.push_back(copy);
        at += BCHUNK_HEADER_SIZE + length;
    }
    return chunks;
}

// What the wheel and HUD shops read of a car type's parts in a slot.
static float ReadShopParts(int carType, int slot)
{
    float sum = 0.0f;
    const char *model = "shizza";
    int parts = 0;
    for (const CarPart *part = TheCarPartDatabase.FindPart(carType, slot, 0, nullptr, -1);
         part != nullptr && parts < (int)FUZZ_MAX_PARTS; part = TheCarPartDatabase.FindNextPart(part, carType, slot, 0, -1))
    {
        parts++;
        const char *name = part->GetName();
        if (bStrICmp(name, model) != 0)
        {
            model = name;
            sum += 1.0f;
        }
        sum += (float)(int8_t)(uint8_t)part->GetWheelClass() + (float)part->GetRimSize() +
               (float)(part->GetBaseNameKey() & 0xFF) + (float)part->GetUpgradeLevel() + (float)part->GetKitNumber();
        sum += (float)(part->GetAttribute(FUZZ_ATTRIB_HUD_INDEX, 0) & 0xFF);
        sum += (float)(part->GetAttribute(FUZZ_ATTRIB_RED, 0) & 0xFF) + (float)(part->GetAttribute(FUZZ_ATTRIB_GREEN, 0) & 0xFF) +
               (float)(part->GetAttribute(FUZZ_ATTRIB_BLUE, 0) & 0xFF);
        sum += part->HasAttribute(FUZZ_ATTRIB_NAME_LABEL) ? 1.0f : 0.0f;
        sum += (float)std::strlen(name);
    }
    return sum;
}

// The demo's chunks that the input replaces: the car-type table, the part packs and the slot
// search table.
static bool BroughtByInput(uint32_t id)
{
    return id == CHUNK_CAR_TYPE_INFOS || id == CHUNK_CAR_PART_PACK || id == CHUNK_CAR_SLOT_SEARCH;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzShopScreens *shops = [] {
        FuzzShopScreens *s = new FuzzShopScreens;
        if (!s->Start())
            std::abort();
        s->UnloadDemoCarChunks(BroughtByInput);
        return s;
    }();
    if (size > (1u << 20)) return 0;
    // The chunk starts on a 16-byte boundary, as in a loaded bundle, so the records start 8
    // bytes into the payload; a payload of any length follows it.
    uint8_t *buffer = (uint8_t *)std::aligned_alloc(16, (BCHUNK_HEADER_SIZE + size + 15) & ~(size_t)15);
    bChunk *chunk = (bChunk *)buffer;
    chunk->SetID(CHUNK_CAR_TYPE_INFOS);
    const size_t tableBytes = 8 + (size_t)CAR_TYPE_COUNT * sizeof(CarTypeInfo);
    const size_t table = size < tableBytes ? size : tableBytes;
    chunk->SetSize((uint32_t)table);
    std::memcpy(buffer + BCHUNK_HEADER_SIZE, data, size);
    LoadCarPartChunks(chunk);
    const std::vector<uint8_t *> tree = LoadTree(data + table, size - table);

    float sum = 0.0f;
    char text[160];
    for (int index = -1; index <= CAR_TYPE_COUNT; index++)
    {
        const CarTypeInfo *type = GetCarTypeInfoByIndex(index);
        if (type == nullptr) continue;
        type->GetName(text, sizeof(text));
        sum += (float)std::strlen(text);
        type->GetBaseModelName(text, sizeof(text));
        type->GetFileName(text, sizeof(text));
        sum += (float)std::strlen(text);
        sum += IsCarTypePhysicsUsable(index) ? 1.0f : 0.0f;
        for (int split = 0; split < 2; split++)
            for (int chase = -2; chase <= 7; chase++)
                if (const CarCameraEntry *e = type->Cameras.Find(chase, split != 0))
                    sum += (float)e->Type + (float)e->Pitch + e->Forward + e->Height + e->Side;
        sum += type->Cameras.SpeedScale;
        for (int traffic = -1; traffic <= CAR_TYPE_TRAFFIC_TYPES; traffic++)
            sum += (float)type->GetTrafficDensity(traffic) + (type->IsTrafficKeptLoaded(traffic) ? 1.0f : 0.0f);
        uint32_t seed = 7;
        sum += (float)type->GetRandomSkinNumber(&seed);
        sum += GetCarTypeInfo(type->Key) != nullptr ? 1.0f : 0.0f;
        for (int slot : {29, 163, 164, 165, 166})
            sum += ReadShopParts(index, slot);
    }
    if (sum == 12345.678f) std::abort();  // keeps the reads

    const bool worldShop = size > 0 && (data[size - 1] & 1) != 0;
    shops->DriveEveryScreen(worldShop ? CUSTOMIZE_ORIGIN_SHOP : CUSTOMIZE_ORIGIN_CAREER_HOME,
                            FuzzShopScreens::Garage().CareerCars[0].Key);

    for (size_t i = tree.size(); i-- > 0;)
    {
        UnloadCarPartChunks((bChunk *)tree[i]);
        bFree(tree[i]);
    }
    UnloadCarPartChunks(chunk);
    std::free(buffer);
    return 0;
}
