// The world the world-snapshot fuzz target reads its inputs into, shared with
// the writer of its seed: one human, three racers and a traffic car on the
// flat test track, under null controllers; the human and the second racer
// drive under the physics mover on the test cars' tuning, the automatic box
// choosing their gears.
#pragma once

#include "ai/NullController.h"
#include "ai/control/CarMover.h"
#include "base/bRandom.h"
#include "cars/DriverInfo.h"
#include "physics/tests/TestTuning.h"
#include "race/World.h"
#include "tools/FlatTestTrack.h"
#include "world/WorldEventPools.h"

#include <cstdlib>
#include <memory>
#include <vector>

typedef std::vector<std::unique_ptr<DriverInfo>> FuzzDrivers;

inline void PrepareFuzzWorlds()
{
    RegisterCarControllers();
    InitWorldEventPools();
    // Loaded for the whole run and never torn down.
    static FlatTestTrack *sTrack = new FlatTestTrack;
    if (!sTrack->IsLoaded() && !sTrack->Load())
        abort();
}

inline void PopulateFuzzWorld(World *world, FuzzDrivers *drivers)
{
    const int kinds[5] = {1, 2, 2, 2, 3};
    for (int i = 0; i < 5; i++)
    {
        drivers->emplace_back(new DriverInfo(i + 1, kinds[i], nullptr, "FUZZ", 0, 0));
        CarStartPosition start = {bVector3(5.0f * i, 1.0f * i, 0), (uint16_t)(i * 9000)};
        Car *car = world->AddCar(&start, drivers->back().get(), CONTROLLER_KIND_NULL, nullptr);
        if (car != nullptr && (i == 0 || i == 2))
        {
            car->Tuning = car->Body.tuning = GetTestTuning();
            car->SetMover(MOVER_KIND_NONE);
            car->SetMover(MOVER_KIND_PHYSICS);
            car->Driver->Steering = 0x0800;
            car->Driver->SetGas(0.6f);
            car->Driver->SetGearRequest(-1);
        }
    }
    world->RebuildCarArray();
}
