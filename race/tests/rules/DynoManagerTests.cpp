// The dyno: the rollers placed under the wheels and the heights of their
// surfaces, and the run's states from the shift up to the stop.
#include "race/tests/RaceRulesTestSupport.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/ChunkLoader.h"
#include "race/rules/DynoManager.h"
#include "race/rules/RacingCar.h"
#include "render/packs/ModelPool.h"
#include "render/packs/PackChunks.h"
#include "render/packs/StreamingPack.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoDynoData.h"
#include "tools/SolidPackWriter.h"

#include <cmath>

namespace racetest
{
namespace
{

// A chunk tree loaded through the loaders from pool memory (the loaders keep
// 32-bit references into it).
struct LoadedTree
{
    // Owned by this object. Null means that nothing is loaded, which lets the destructor call
    // Unload again after an explicit one.
    uint8_t *Buffer = nullptr;
    int Size = 0;
    bool Load(const std::vector<uint8_t> &tree)
    {
        // A second Load replaces the first tree, so one object can serve several models in turn.
        Unload();
        Buffer = (uint8_t *)bMalloc((int)tree.size(), 0);
        std::memcpy(Buffer, tree.data(), tree.size());
        Size = (int)tree.size();
        // When loading fails the buffer stays owned here and is released by the next Unload.
        return LoadChunks((bChunk *)Buffer, Size, "dyno model");
    }
    void Unload()
    {
        if (Buffer == nullptr) return;
        // The loaders' references point into the buffer, so they have to be dropped before the
        // memory is freed.
        UnloadChunks((bChunk *)Buffer, Size, "dyno model");
        bFree(Buffer);
        Buffer = nullptr;
    }
    ~LoadedTree() { Unload(); }
};

// The rollers' model: a solid of radius 0.5.
class DynoTest : public RaceTest
{
  protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        // The loader table must be in place before Roller.Load, which hands the chunks to it.
        InstallChunkLoaderTable();
        const SolidDesc roller = {"XO_DYNOROLLERA_1A_01", bVector3(-0.5f, -0.5f, -0.5f), bVector3(0.5f, 0.5f, 0.5f),
                                  bVector3(0.0f, 0.0f, 0.0f), 0.5f};
        ChunkWriter w;
        WriteSolidPackChunk(w, "ROLLER", &roller, 1);
        ASSERT_TRUE(Roller.Load(w.Bytes().Bytes()));
    }
    void TearDown() override
    {
        // Unloaded by hand because the member's destructor would run only after the base class has
        // torn down.
        Roller.Unload();
        RaceTest::TearDown();
    }
    LoadedTree Roller;
};

TEST_F(DynoTest, RollerSurfacesRiseAboveTheAxisAndEndARadiusAway)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
    DynoManager dyno(car);
    const DynoRoller &r = dyno.Rollers[0];
    EXPECT_FLOAT_EQ(dyno.GetRollerRadius(0), 0.5f);
    // The rollers sit 0.175 below the ground under the wheels.
    EXPECT_NEAR(r.Position.z, -0.175f, 1e-4f);
    // The first row of the roller's base is the direction in which the surface curves away from
    // its top.
    const bVector3 forward = r.Base.v0.Vec3();
    const struct
    {
        // Distance from the axis along that direction. At 0.3 the circle of radius 0.5 stands
        // sqrt(0.25 - 0.09) = 0.4 above the axis, and less 0.215 that gives 0.185. At 0.5 the same
        // sum would be -0.215, yet the height expected is 0: it does not go negative, and beyond
        // the radius it stays 0.
        float Ahead;
        float Height;
    } cases[] = {{0.0f, 0.5f - 0.215f}, {0.5f, 0.0f}, {0.3f, std::sqrt(0.25f - 0.09f) - 0.215f}, {2.0f, 0.0f}};
    for (const auto &c : cases)
    {
        const bVector3 p = r.Position + forward * c.Ahead;
        EXPECT_NEAR(dyno.GetRollerHeight(p), c.Height, 1e-4f) << c.Ahead;
    }
}

TEST_F(DynoTest, ARunShiftsUpSweepsAndBrakesToAStop)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
    DynoManager dyno(car);
    dyno.StartRun();
    EXPECT_EQ(dyno.State, DYNO_STATE_SHIFTING);
    EXPECT_EQ(dyno.TargetGear, 2);
    EXPECT_EQ(car->MoverKind, 1);

    // Already in gear index 4: straight to the sweep.
    car->Body.gear = 4;
    // A single update is enough to leave the shifting state, since the gear is already the one the
    // sweep runs in.
    dyno.Update(1.0f / 60.0f);
    EXPECT_EQ(dyno.State, DYNO_STATE_SWEEP);
    // A high average makes no progress while the car is out of gear index 4.
    car->Body.gear = 3;
    car->Body.rpm = 20000.0f;
    // Fills the average with high revs, so that only the wrong gear can hold the progress at zero.
    for (int i = 0; i < 20; i++)
        dyno.RpmAverage.Record(car->Body.rpm);
    EXPECT_FLOAT_EQ(dyno.GetSweepProgress(), 0.0f);

    // Stopped without haste it brakes first, then resets once still.
    car->Body.gear = 4;
    dyno.StopRun(false);
    EXPECT_EQ(dyno.State, DYNO_STATE_BRAKING);
    car->Body.speed = 5.0f;
    // At speed 5 the update stays in the braking state and holds the driver's brake fully on.
    dyno.Update(1.0f / 60.0f);
    EXPECT_EQ(dyno.State, DYNO_STATE_BRAKING);
    EXPECT_FLOAT_EQ(car->Driver->Brake, 1.0f);
    car->Body.speed = 0.0f;
    // Standing still takes two updates to reset: the first ends in the finished state, the second
    // in idle.
    dyno.Update(1.0f / 60.0f);
    EXPECT_EQ(dyno.State, DYNO_STATE_FINISHED);
    dyno.Update(1.0f / 60.0f);
    EXPECT_EQ(dyno.State, DYNO_STATE_IDLE);
}

TEST_F(DynoTest, TheSweepEndsWhenTheAverageReachesTheTopRevs)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
    DynoManager dyno(car);
    dyno.StartRun();
    car->Body.gear = 4;
    dyno.Update(1.0f / 60.0f);
    ASSERT_EQ(dyno.State, DYNO_STATE_SWEEP);
    // The sweep follows the average rather than the momentary revs, so it takes some frames to
    // catch up with this value.
    car->Body.rpm = car->Tuning->Engine.MaxRpm;
    int frames = 0;
    // The limit of 100 frames keeps a sweep that fails to end from hanging the test.
    while (dyno.State == DYNO_STATE_SWEEP && frames < 100)
    {
        // Set again before each update, since the sweep makes no progress in another gear.
        car->Body.gear = 4;
        dyno.Update(1.0f / 60.0f);
        frames++;
    }
    EXPECT_EQ(dyno.State, DYNO_STATE_BRAKING);
    EXPECT_EQ(car->Driver->GetGearRequest(), -1);
    // Twenty updates of 1/60 s are a third of a second.
    EXPECT_LE(frames, 20);
}

TEST_F(RaceTest, TheDemoRollerModelGivesTheRollersTheirBounds)
{
    InstallChunkLoaderTable();
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
    // Made before any model is loaded, so the radii below show that the rollers look for the model
    // later on.
    DynoManager dyno(car);
    EXPECT_FLOAT_EQ(dyno.GetRollerRadius(0), 0.0f) << "no model loaded";
    std::vector<uint8_t> tree;
    AppendDemoDynoModelChunks(&tree);
    LoadedTree pack;
    ASSERT_TRUE(pack.Load(tree));
    const float r = GetDemoDynoRollerRadius();
    EXPECT_NEAR(r, 0.3905f, 1e-4f);
    for (int i = 0; i < 4; i++)
        EXPECT_FLOAT_EQ(dyno.GetRollerRadius(i), r) << "rollers made before the model came find it";
    const DynoRoller &roller = dyno.Rollers[2];
    // Right above the axis the height is the radius less 0.215, about 0.1755 here; one radius
    // ahead it has dropped to 0.
    EXPECT_NEAR(dyno.GetRollerHeight(roller.Position), r - 0.215f, 1e-5f);
    EXPECT_FLOAT_EQ(dyno.GetRollerHeight(roller.Position + roller.Base.v0.Vec3() * r), 0.0f);
    // The dyno outlives the model here, so its rollers must not go on using bounds from freed
    // memory.
    pack.Unload();
    EXPECT_FLOAT_EQ(dyno.GetRollerRadius(0), 0.0f) << "the model went with its pack";

    // A solid whose record is too short to hold its sphere gives no bounds.
    ChunkWriter w;
    w.BeginChunk(BCHUNK_SOLID_PACK);
    w.BeginChunk(SOLID_CHUNK);
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_SOLID_RECORD);
    w.Bytes().WriteFill(0, SOLID_RECORD_NAME_HASH);
    w.Bytes().WriteU32(bStringHash("XO_DYNOROLLERA_1A_01"));
    // The fill before the hash, the 4 bytes of the hash and this fill add up to
    // SOLID_RECORD_SPHERE_END - 1, so the record ends one byte short of its sphere. The name hash
    // is complete and matches the roller's.
    w.Bytes().WriteFill(0x40, SOLID_RECORD_SPHERE_END - SOLID_RECORD_NAME_HASH - 5);
    w.EndChunk();
    w.EndChunk();
    w.EndChunk();
    ASSERT_TRUE(pack.Load(w.Bytes().Bytes()));
    EXPECT_FLOAT_EQ(dyno.GetRollerRadius(0), 0.0f);
    pack.Unload();
}

// Uses the rules fixture because StartRun also acts on a Race and its RacingCar, which the tests
// above do without.
class DynoRaceTest : public RaceRulesTest
{
};

TEST_F(DynoRaceTest, ARunClearsTheRacersStatisticsAndRestartsTheRaceClock)
{
    Car *car = AddRacer(DRIVER_KIND_HUMAN, 0.0f);
    Race *race = MakeRace();
    RacingCar *racer = race->FindRacer(car);
    ASSERT_NE(racer, nullptr);
    // Values that are not zero, so that the clearing by StartRun can be seen.
    racer->Stats.TopSpeed = 50.0f;
    racer->Stats.ShiftCount = 7;
    race->RaceTime = 500;
    for (int i = 0; i < 30; i++)
        Tick();
    DynoManager dyno(car);
    dyno.StartRun();
    EXPECT_FLOAT_EQ(racer->Stats.TopSpeed, 0.0f);
    EXPECT_EQ(racer->Stats.ShiftCount, 0);
    EXPECT_NE(racer->Stats.LateralAverage, nullptr) << "the racer keeps a lateral average";
    EXPECT_EQ(race->RaceTime, 0);
    // The race starts at the world's present tick, so time measured from StartTime begins with the
    // run.
    EXPECT_EQ(race->StartTime.Ticks, gWorldTime.Ticks4000);
}

} // namespace
} // namespace racetest
