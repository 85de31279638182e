// Fuzz target: the car data chunk 0x80034A30. The input is the container's payload (its
// sub-chunks: stored part sets, rating bounds, reference curves). It is loaded, every car
// type's part sets are read and matched, every class's reference curve is looked up, and the
// chunk is unloaded. Nothing may read outside the input.
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "performance/CarDataChunk.h"
#include "performance/CarPerformance.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        SysSetPrintChannel(PRINT_CH_ALERT, false);
        return true;
    }();
    (void)quiet;
    if (size > (1u << 20))
        return 0;
    uint8_t *buffer = (uint8_t *)std::malloc(BCHUNK_HEADER_SIZE + size);
    bChunk *chunk = (bChunk *)buffer;
    chunk->SetID(BCHUNK_CAR_PERFORMANCE_DATA);
    chunk->SetSize((uint32_t)size);
    std::memcpy(buffer + BCHUNK_HEADER_SIZE, data, size);
    LoadCarPerformanceDataChunk(chunk);

    float sum = 0.0f;
    for (int carType = -1; carType <= 46; carType++)
    {
        float lowest, highest;
        if (CarPerformance::GetScoreRange(carType, &lowest, &highest))
            sum += lowest + highest;
        const uint8_t *first;
        const int count = GetStoredPartSets(carType, &first);
        for (int i = 0; i < count; i++)
            sum += GetPartSetScore(first + i * PERFORMANCE_PART_SET_SIZE);
    }
    CarPerformance car;
    car.SetCarType(0);
    for (float target : {-1.0f, 0.0f, 250.0f, 1e30f})
    {
        car.MatchScore(target, false, -1.0f);
        car.MatchScore(target, true, 0.5f);
    }
    LookupTable table;
    for (int carClass = -1; carClass <= 4; carClass++)
    {
        if (CarPerformance::SetReferenceCurve(table, carClass))
        {
            for (float x : {-1.0f, 0.0f, 10.0f, 50.0f, 1e9f})
                sum += table.GetValue(x);
        }
    }
    if (sum == 12345.678f)
        std::abort(); // keeps the reads

    UnloadCarPerformanceDataChunk(chunk);
    std::free(buffer);
    return 0;
}
