// What the race tests share: controllers of every kind that count their
// steps, the flat test track of the track data writer, drivers and a world
// built the way a race builds one, and the main loop's advance of the world
// clock.
#pragma once

#include "control/CarController.h"
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "base/core/PrintChannels.h"
#include "cars/ride/DriverInfo.h"
#include "physics/tests/TestTuning.h"
#include "race/world/Car.h"
#include "race/world/CarControllerTable.h"
#include "race/rules/RaceParameters.h"
#include "race/world/World.h"
#include "tools/FlatTestTrack.h"
#include "world/events/WorldEventPools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace racetest
{

struct TestDriver : public CarDriver
{
    int Updates = 0;
    void Update(float) override { Updates++; }
    void ReleaseGear() override {}
    void SetSpeedCommand(float, float, float, bool) override {}
    int GetCarId() override { return 0; }
};

// A controller of any kind: it counts its steps and, for kind 3, wanders its
// car by the world's random generator so that the world's state moves.
struct TestController : public CarController
{
    int Kind;
    int Updates = 0;
    static int TotalUpdates;

    TestController(Car *owner, int kind) : CarController(owner), Kind(kind) { Driver = new TestDriver; }
    ~TestController() override { delete Driver; }
    void Update(float) override
    {
        Updates++;
        TotalUpdates++;
        if (Kind != CONTROLLER_KIND_RACE_CAR || TheWorld == nullptr) return;
        const bVector3 p = Owner->Body.position;
        const float dx = TheWorld->RandomFloat(2.0f) - 1.0f;
        const float dy = TheWorld->RandomFloat(2.0f) - 1.0f;
        Owner->Place(bVector3(p.x + dx, p.y + dy, p.z), TheWorld->RandomFloat(10.0f),
                     (int)TheWorld->RandomInt(65536));
    }
    int GetLane() override { return 0; }
    void SetLane(int) override {}
    void *GetFuturePoints() override { return nullptr; }
    bool IsRacer() override { return Kind == CONTROLLER_KIND_RACE_CAR; }
    float GetDistanceOutsideRoad() override { return 0.0f; }
    void ResnapRoadSegment(bool) override {}
    void Restart() override {}
    bool MustTakeConnection(RoadLink *) override { return false; }
    bool WantsConnection(RoadLink *) override { return false; }
    void OnConnectionChosen(RoadLink *) override {}
    bool RemembersDecisions(RoadLink *) override { return false; }
    float GetLookAheadTime() override { return 0.0f; }
};
inline int TestController::TotalUpdates = 0;

template <int K> CarController *MakeTestController(Car *car)
{
    return new TestController(car, K);
}

inline void RegisterTestControllers()
{
    static const CarControllerRow rows[] = {
        {0, MakeTestController<0>}, {1, MakeTestController<1>}, {2, MakeTestController<2>},
        {3, MakeTestController<3>}, {4, MakeTestController<4>}, {5, MakeTestController<5>},
    };
    RegisterCarControllerRows(rows, 6);
}

// Collects what is printed on the alert channel while it lives.
struct AlertCapture
{
    static const int kDevice = 6;
    AlertCapture()
    {
        Text().clear();
        SysRegisterPrintDevice(kDevice, "print_dev_race_capture", Capture);
        SysEnablePrintDevice(kDevice, true);
    }
    ~AlertCapture()
    {
        SysEnablePrintDevice(kDevice, false);
        SysRegisterPrintDevice(kDevice, nullptr, nullptr);
    }
    static std::string &Text()
    {
        static std::string text;
        return text;
    }
    static void Capture(int, const char *text) { Text() += text; }
};

// The main loop's advance of the world clock by a frame's step.
inline void AdvanceWorldClock(float dt)
{
    const float e = dt + gWorldTime.Carry;
    const int32_t f = (int32_t)(e * 60.0f);
    gWorldTime.Ticks60 += f;
    gWorldTime.Carry = e - (float)f / 60.0f;
    gWorldTime.Ticks4000 += (int32_t)(dt * 4000.0f + 0.5f);
    gWorldTime.FrameCounter++;
    gWorldTime.Seconds = (float)gWorldTime.Ticks4000 * 0.00025f;
}

// A world with its drivers, torn down in the order a race tears it down.
class RaceTest : public ::testing::Test
{
  protected:
    std::vector<std::unique_ptr<DriverInfo>> Drivers;
    std::unique_ptr<World> TheTestWorld;
    FlatTestTrack Track;

    void SetUp() override
    {
        RegisterTestControllers();
        InitWorldEventPools();
        // Section A1, 2 km square around the origin, ground at height 0.
        ASSERT_TRUE(Track.Load());
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        TheTestWorld.reset(new World);
    }

    void TearDown() override
    {
        TheTestWorld.reset();
        Drivers.clear();
        Track.Unload();
        TheRaceParameters.SetDefaults();
    }

    // The world and its drivers made anew from a random seed.
    void RemakeWorld(uint32_t seed)
    {
        TheTestWorld.reset();
        Drivers.clear();
        bSetRandomSeed(seed);
        TheTestWorld.reset(new World);
    }

    // The flat track again with more on it (before any car is added).
    void LoadTrack(const FlatTrackDesc &desc) { ASSERT_TRUE(Track.Load(desc)); }

    World *GetWorld() { return TheTestWorld.get(); }

    DriverInfo *NewDriver(int id, int kind)
    {
        Drivers.emplace_back(new DriverInfo(id, kind, nullptr, "TEST", 0, 0));
        return Drivers.back().get();
    }

    // A car added as the race adds it, at (x, y) facing +x. Its ride has no
    // car type, so the car is given the test tuning record, set on its wheels
    // again and given its mover anew.
    Car *AddCar(int id, int kind, float x, float y, int controllerKind)
    {
        CarStartPosition start = {bVector3(x, y, 0.0f), 0};
        Car *car = GetWorld()->AddCar(&start, NewDriver(id, kind), controllerKind, nullptr);
        if (car != nullptr) UseTestTuning(car);
        return car;
    }

    static void UseTestTuning(Car *car)
    {
        car->Tuning = car->Body.tuning = GetTestTuning();
        car->Body.RefillNitrous();
        car->Body.UpdateWheelMatrices();
        car->UpdateBodyOffset();
        // The mover is built again on the new tuning.
        const int kind = car->MoverKind;
        car->SetMover(MOVER_KIND_NONE);
        car->SetMover(kind);
    }

    // One snapshot chain of the world in the mode, over the caller's buffer.
    void SnapshotWorld(SnapshotStream *s, uint8_t *buffer, int capacity, SnapshotMode mode)
    {
        s->SetBuffer(buffer, capacity);
        s->Start(mode);
        GetWorld()->DoSnapshot(s);
        if (mode != SNAPSHOT_READ) s->Finish();
    }

    void Step(float dt = 1.0f / 60.0f)
    {
        GetWorld()->Update(dt);
        AdvanceWorldClock(dt);
    }

    // Steps of 1/60 and 1/30 s in turn, the world's hashes kept after each.
    void RunHashed(int frames, std::vector<uint64_t> *hashes)
    {
        for (int f = 0; f < frames; f++)
        {
            Step((1.0f + (float)(f % 2)) / 60.0f);
            hashes->push_back(GetWorld()->ComputeDebugHash() ^ GetWorld()->ComputeHash());
        }
    }

    // A world made by fresh(seed) runs split frames and is written (writing
    // sets what a snapshot does not carry), then runs on; another one, made
    // with another seed and stepped elsewhere, reads the image, checksums the
    // same and runs on with the same hashes.
    void ExpectSnapshotGoesOnTheSame(const std::function<void(uint32_t)> &fresh, int split, int frames)
    {
        static uint8_t image[131072], writtenHashes[131072], readHashes[131072];
        fresh(B_RANDOM_DEFAULT_SEED);
        std::vector<uint64_t> before, original, restored;
        RunHashed(split, &before);
        SnapshotStream s, written, read;
        s.Init("REPLAY_RACE_SNAPSHOT");
        SnapshotWorld(&s, image, (int)sizeof(image), SNAPSHOT_WRITE);
        ASSERT_FALSE(s.IsOverflowed());
        ASSERT_FALSE(s.Failed);
        SnapshotWorld(&written, writtenHashes, (int)sizeof(writtenHashes), SNAPSHOT_HASH);
        RunHashed(frames - split, &original);

        fresh(4321);
        Step(0.3f);
        SnapshotWorld(&s, image, (int)sizeof(image), SNAPSHOT_READ);
        ASSERT_FALSE(s.Failed);
        EXPECT_EQ(s.Position, s.Size);
        SnapshotWorld(&read, readHashes, (int)sizeof(readHashes), SNAPSHOT_HASH);
        ASSERT_FALSE(read.IsOverflowed());
        ASSERT_EQ(read.Size, written.Size);
        EXPECT_EQ(memcmp(read.Data, written.Data, (size_t)read.Size), 0) << "equal checksum streams";
        RunHashed(frames - split, &restored);
        EXPECT_EQ(restored, original);
        EXPECT_NE(original.front(), original.back()) << "the cars really move";
    }
};

} // namespace racetest
