// Fuzz target: any bytes read as the image of a world snapshot. The fuzz
// world (FuzzWorld.h) reads the input in read mode; the stream bounds every
// read by the image's size, and whatever the world takes in, it must then
// step, hash and write itself again, and be torn down, without a fault; the
// avoidables the read made go with it.
#include "base/SnapshotStream.h"
#include "base/core/PrintChannels.h"
#include "fuzz/FuzzWorld.h"
#include "race/Avoidable.h"

#include <cstdlib>
#include <cstring>

static const int kImageCapacity = 94208;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static uint8_t image[kImageCapacity];
    static bool ready = false;
    if (!ready)
    {
        // A snapshot may name controllers and states the world reports and
        // passes over; a fuzz run prints nothing per input.
        SysEnablePrintDevice(PRINT_DEV_CONSOLE, false);
        PrepareFuzzWorlds();
        ready = true;
    }
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    FuzzDrivers drivers;
    {
        World world;
        PopulateFuzzWorld(&world, &drivers);
        SnapshotStream s;
        s.SetBuffer(image, kImageCapacity);
        const size_t n = size < (size_t)kImageCapacity ? size : (size_t)kImageCapacity;
        memcpy(image, data, n);
        s.Size = (int32_t)n;
        s.Start(SNAPSHOT_READ);
        world.DoSnapshot(&s);
        s.Finish();

        world.Update(1.0f / 60.0f);
        world.ComputeHash();
        world.ComputeDebugHash();
        s.Start(SNAPSHOT_WRITE);
        world.DoSnapshot(&s);
        s.Finish();
    }
    if (!Avoidable::GetList()->IsEmpty()) abort();
    return 0;
}
