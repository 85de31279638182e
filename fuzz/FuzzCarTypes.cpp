// Fuzz target: any bytes as the payload of the car-type chunk (0x34600), which the game uses in
// place. The table loads through the car data's chunk loader; then every car type's names, its
// physics record check, its camera tables (each chase type in the normal and the split-screen
// set, with the speed scale), its traffic bytes, a skin number and the look-up by key are read
// before the chunk unloads. Nothing may read outside the input.
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        SysSetPrintChannel(PRINT_CH_ALERT, false);
        return true;
    }();
    (void)quiet;
    if (size > (1u << 20)) return 0;
    // The chunk starts on a 16-byte boundary, as in a loaded bundle, so the records start 8
    // bytes into the payload; a payload of any length follows it.
    uint8_t *buffer = (uint8_t *)std::aligned_alloc(16, (BCHUNK_HEADER_SIZE + size + 15) & ~(size_t)15);
    bChunk *chunk = (bChunk *)buffer;
    chunk->SetID(CHUNK_CAR_TYPE_INFOS);
    chunk->SetSize((uint32_t)size);
    std::memcpy(buffer + BCHUNK_HEADER_SIZE, data, size);
    LoadCarPartChunks(chunk);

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
    }
    if (sum == 12345.678f) std::abort();  // keeps the reads

    UnloadCarPartChunks(chunk);
    std::free(buffer);
    return 0;
}
