// Fuzz target: any bytes as the payload of the style-moment table (chunk
// 0x34A07). A payload the loader takes is used as a race's table: a racer's
// moments are made from it, every slot is triggered with values from the
// input and run for a few frames, saved and read back, and every record is
// tested as a peer's report. Nothing may read outside the payload.
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bSystemMemory.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "race/rules/RaceParameters.h"
#include "race/style/StyleMoment.h"
#include "race/style/StylePointAccumulator.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        SysEnablePrintDevice(PRINT_DEV_CONSOLE, false);
        TheRaceParameters.SetDefaults();
        ready = true;
    }
    // The chunk lies at the end of its block, so a read past the payload leaves it.
    const size_t total = 16 + size;
    uint8_t *block = (uint8_t *)malloc(total);
    if (block == nullptr) return 0;
    bChunk *chunk = (bChunk *)(block + 8);
    chunk->SetID(BCHUNK_STYLE_MOMENTS);
    chunk->SetSize((uint32_t)size);
    memcpy(chunk->GetData(), data, size);
    LoadStyleMomentChunk(chunk);
    if (GetStyleMomentTable() != nullptr)
    {
        gWorldTime.Reset();
        const uint8_t *raceKind = data;  // the race kind bit from the input, circuit for an empty one
        CreateStyleMomentPool(1 << (size > 0 ? raceKind[0] % 7 : 0), 1);
        {
            StylePointAccumulator a(0);
            for (int frame = 0; frame < 8; frame++)
            {
                for (int i = 0; i < STYLE_MOMENT_COUNT; i++)
                {
                    const float value = size > (size_t)i ? (float)data[i] * 0.1f : 1.0f;
                    a.TriggerSlot(i, value, frame);
                }
                a.Update(nullptr, 1.0f / 60.0f);
                gWorldTime.Ticks4000 += 67;
            }
            a.FinishAll();
            a.GetTotal(true);
            SnapshotStream s;
            s.Start(SNAPSHOT_WRITE);
            a.DoSnapshot(&s);
            s.Finish();
            s.Start(SNAPSHOT_READ);
            a.DoSnapshot(&s);
            s.Finish();
        }
        for (int i = 0; i <= STYLE_MOMENT_COUNT; i++)
        {
            MomentReport r = {};
            r.Index = (uint8_t)i;
            r.Points = size > 4 ? (int32_t)data[4] << 8 : 1;
            r.Value = 1.0f;
            IsStyleMomentPlausible(r);
        }
        DeleteStyleMomentPool();
    }
    UnloadStyleMomentChunk(chunk);
    free(block);
    return 0;
}
