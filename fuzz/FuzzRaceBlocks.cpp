// Fuzz target: any bytes read as a "RaceParameters" block followed by a
// "Race" block, as a race snapshot carries them. The race is made over the
// fuzz world with its racers; whatever the blocks hold, the reads stay within
// the image, every racer the order names is a racer record, and the race then
// ranks, steps, writes itself again and is torn down without a fault.
#include "base/SnapshotStream.h"
#include "base/core/PrintChannels.h"
#include "cars/ride/DriverInfo.h"
#include "fuzz/FuzzWorld.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"

#include <cstdlib>
#include <cstring>

static const int kImageCapacity = 16384;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static uint8_t image[kImageCapacity];
    static bool ready = false;
    if (!ready)
    {
        SysEnablePrintDevice(PRINT_DEV_CONSOLE, false);
        PrepareFuzzWorlds();
        ready = true;
    }
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    TheRaceParameters.SetDefaults();
    TheRaceParameters.GameMode = RACE_MODE_RACE;
    FuzzDrivers drivers;
    {
        World world;
        PopulateFuzzWorld(&world, &drivers);
        Race *race = new Race;
        race->Start(RACE_STAGE_RACING);
        SnapshotStream s;
        s.SetBuffer(image, kImageCapacity);
        const size_t n = size < (size_t)kImageCapacity ? size : (size_t)kImageCapacity;
        memcpy(image, data, n);
        s.Size = (int32_t)n;
        s.Start(SNAPSHOT_READ);
        TheRaceParameters.DoSnapshot(&s);
        race->DoSnapshot(&s);
        s.Finish();

        if (TheRaceParameters.NumDrivers < 0 || TheRaceParameters.NumDrivers > RACE_MAX_DRIVERS) abort();
        if (race->RacerCount < 0 || race->RacerCount > RACE_MAX_RACERS) abort();
        for (int i = 0; i < race->RacerCount; i++)
            if (race->Order[i] < race->Racers || race->Order[i] >= race->Racers + RACE_MAX_RACERS) abort();
        race->SortRacers();
        world.Update(1.0f / 60.0f);
        s.Start(SNAPSHOT_WRITE);
        TheRaceParameters.DoSnapshot(&s);
        race->DoSnapshot(&s);
        s.Finish();
        delete race;
    }
    TheRaceParameters.SetDefaults();
    return 0;
}
