// Writes the seed of the race-blocks fuzz target: the race set-up with two
// drivers and the race over the fuzz world a few frames after its start, in
// <directory>/seed0.
#include "base/SnapshotStream.h"
#include "cars/ride/DriverInfo.h"
#include "fuzz/FuzzWorld.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 2) return 1;
    PrepareFuzzWorlds();
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    TheRaceParameters.SetDefaults();
    TheRaceParameters.GameMode = RACE_MODE_RACE;
    TheRaceParameters.AddDriver(DriverInfo(1, RACE_DRIVER_HUMAN, nullptr, "SEED", 0, 0));
    TheRaceParameters.AddDriver(DriverInfo(2, RACE_DRIVER_COMPUTER, nullptr, "RIVAL", 0, 0));
    FuzzDrivers drivers;
    static uint8_t image[16384];
    SnapshotStream s;
    s.SetBuffer(image, (int)sizeof(image));
    {
        World world;
        PopulateFuzzWorld(&world, &drivers);
        Race *race = new Race;
        race->Start(RACE_STAGE_RACING);
        for (int i = 0; i < 30; i++)
            world.Update(1.0f / 60.0f);
        if (race->RacerCount < 2) return 1;
        s.Start(SNAPSHOT_WRITE);
        TheRaceParameters.DoSnapshot(&s);
        race->DoSnapshot(&s);
        s.Finish();
        delete race;
    }
    if (s.IsOverflowed()) return 1;
    FILE *f = fopen((std::string(argv[1]) + "/seed0").c_str(), "wb");
    if (f == nullptr) return 1;
    const bool ok = fwrite(image, 1, (size_t)s.Size, f) == (size_t)s.Size;
    return fclose(f) == 0 && ok ? 0 : 1;
}
