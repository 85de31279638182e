// The traffic models: which models stay loaded, how many load at once, how the race's traffic
// drivers are handed models, and the snapshot block.
#include "ai/tests/AITestSupport.h"

#include "ai/traffic/TrafficModels.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "cars/loader/CarLoader.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/ride/DriverInfo.h"
#include "tools/CarDataWriter.h"
#include "world/tests/WorldTestData.h"

#include <vector>

namespace aitest
{
namespace
{

struct TrafficTypeDesc
{
    // Stored in the car type's traffic type 0 slot as a byte, so keep it within 0 to 255.
    int Density;
    bool Keep;
};

// Works on the global model manager and car loader, so state outlives a test unless it is torn
// down. LoadTypes builds car data in memory and makes the models from it. The tests then set a
// model's counters by hand or call the manager, and read the same fields back.
class TrafficModelsTest : public AITest
{
  protected:
    LoadedTrees Trees;
    StreamingTrafficCarManager &M = TheStreamingTrafficCarManager;

    void TearDown() override
    {
        // Undoes LoadTypes in the opposite order: models first, then the loader, then the car data
        // they were built from.
        M.ReleaseAll();
        M.Clear();
        TheCarLoader.Shutdown();
        Trees.UnloadAll();
        ResetCarPartDatabase();
        AITest::TearDown();
    }

    // One racing car type, then traffic car types with their traffic type 0 density and
    // keep-loaded flag.
    void LoadTypes(const std::vector<TrafficTypeDesc> &types)
    {
        CarDataWriter w;
        // The racer takes car type 0, so the traffic type at index i becomes car type i + 1, and
        // model 0 has car type 1.
        CarTypeDesc racer;
        racer.Name = "RACER";
        w.AddCarType(racer);
        for (size_t i = 0; i < types.size(); i++)
        {
            CarTypeDesc d;
            d.Name = "TRAFFIC" + std::to_string(i);
            d.Kind = CAR_TYPE_KIND_TRAFFIC;
            d.TrafficDensity[0] = (uint8_t)types[i].Density;
            d.TrafficKeepLoaded[0] = types[i].Keep ? 1 : 0;
            d.SkinNumbers = {1, 2};
            w.AddCarType(d);
        }
        ASSERT_TRUE(Trees.Load(w.Build()));
        TheCarLoader.Init();
        ASSERT_TRUE(TheCarLoader.InitMemory(256 * 1024));
        // Starts from an empty manager, so the count checked below covers this call's types alone.
        M.Clear();
        M.Build();
        ASSERT_EQ(M.ModelCount, (int)types.size());
    }

    StreamingTrafficCar *Model(int i) { return &M.Storage[i]; }

    // Gives all n drivers the default ride, the first model's car type, so a driver with another
    // type afterwards can only have got it from AssignModels.
    void AddTrafficDrivers(int n)
    {
        for (int i = 0; i < n; i++)
        {
            RideInfo ride = M.GetDefaultRide();
            DriverInfo d(0, RACE_DRIVER_TRAFFIC, &ride, "TRAFFIC", 0, 0);
            d.SetId(50 + i);
            ASSERT_TRUE(TheRaceParameters.AddDriver(d));
        }
    }

    // Moves the world clock alone, at 4000 ticks a second: 5 s adds 20000 ticks. The manager sees
    // the change at its next Update.
    static void Advance(float seconds) { gWorldTime.Ticks4000 += (int32_t)(seconds * 4000.0f); }
};

TEST_F(TrafficModelsTest, BuildsOneModelPerTrafficTypeWithTheFirstAsDefault)
{
    LoadTypes({{2, false}, {3, false}, {0, false}});
    EXPECT_EQ(Model(0)->GetCarType(), 1) << "the racing car type has no model";
    EXPECT_EQ(Model(2)->GetCarType(), 3);
    EXPECT_EQ(M.GetDefaultRide().GetCarType(), 1);
    EXPECT_EQ(M.LoadedCount, 0);
    // A model is looked up by car type and variation together: type 2 is model 1, and the same
    // type with a variation 5 higher finds nothing.
    EXPECT_EQ(M.FindModel(2, Model(1)->Variation), Model(1));
    EXPECT_EQ(M.FindModel(2, Model(1)->Variation + 5), nullptr);
    M.Build();
    EXPECT_EQ(M.ModelCount, 3) << "built once";
}

// Which loaded models the 5-second step drops: used more than max(density, 4) times, loaded
// over 6 s, not kept loaded, without users.
TEST_F(TrafficModelsTest, UpdateDropsOnlyOftenUsedUnkeptModelsWithoutUsers)
{
    struct Case
    {
        int Density;
        bool Keep;
        int Uses;
        int Users;
        float Age;
        bool Dropped;
    } cases[] = {
        {1, false, 4, 0, 10.0f, false}, // four uses never suffice, even at density 1
        {2, false, 5, 0, 10.0f, true},
        {6, false, 6, 0, 10.0f, false}, // not above its density
        {6, false, 7, 0, 10.0f, true},
        {1, true, 9, 0, 10.0f, false},  // kept loaded
        {1, false, 9, 1, 10.0f, false}, // in use
        {1, false, 9, 0, 5.0f, false},  // too fresh
    };
    for (const Case &c : cases)
    {
        // The second type has density 0 and is not started by Update, so LoadedCount can change
        // only through the model under test.
        LoadTypes({{c.Density, c.Keep}, {0, false}});
        StreamingTrafficCar *m = Model(0);
        // Stamp and count are set together by hand, which makes the model count as loaded without
        // going through the car loader.
        m->LoadStamp = gWorldTime.Ticks4000;
        M.LoadedCount = 1;
        m->Uses = c.Uses;
        m->Users = c.Users;
        // The stamp was taken just before, so Age is exactly the time since loading. 5 s is 20000
        // ticks, short of the 24000 of the 6 s limit; 10 s is 40000, well past it.
        Advance(c.Age);
        M.Update();
        // A dropped model may be started again at once by the same step, with no uses.
        const bool dropped = !m->IsLoaded() || m->Uses != c.Uses;
        EXPECT_EQ(dropped, c.Dropped) << "density " << c.Density << " uses " << c.Uses;
        // Checked for kept models only: after a drop the count may be 0, or 1 if the same step
        // started the model again.
        if (!c.Dropped) EXPECT_EQ(M.LoadedCount, 1);
        if (!c.Dropped && c.Users > 0) EXPECT_TRUE(m->Release) << "flagged, kept for its user";
        // TearDown runs once, after the last case, so each case has to clean up before the next
        // LoadTypes.
        M.ReleaseAll();
        M.Clear();
        TheCarLoader.Shutdown();
        Trees.UnloadAll();
    }
}

// All ten types are kept loaded, so none is dropped and the count can only climb. At one start a
// step, seven models need at least seven of the twelve steps; the rest show that the limit holds.
TEST_F(TrafficModelsTest, StartsOneModelPerUpdateAndNeverMoreThanSeven)
{
    LoadTypes(std::vector<TrafficTypeDesc>(10, {3, true}));
    int previous = 0;
    for (int step = 0; step < 12; step++)
    {
        M.Update();
        EXPECT_LE(M.LoadedCount - previous, 1);
        previous = M.LoadedCount;
        Advance(5.0f);
    }
    EXPECT_EQ(M.LoadedCount, TRAFFIC_MAX_LOADED_MODELS);
    int loaded = 0;
    // Counts the models' own state, so a LoadedCount out of step with them would show.
    for (int i = 0; i < M.ModelCount; i++) loaded += Model(i)->IsLoaded() ? 1 : 0;
    EXPECT_EQ(loaded, TRAFFIC_MAX_LOADED_MODELS);
}

TEST_F(TrafficModelsTest, ANodeOfDensityZeroIsNeverStarted)
{
    LoadTypes({{0, false}, {0, false}});
    for (int step = 0; step < 10; step++) M.Update();
    EXPECT_EQ(M.LoadedCount, 0);
}

TEST_F(TrafficModelsTest, TheEighthOfEightDriversOverTenModelsReusesOne)
{
    // Seven drivers take seven different models and reach the limit. The eighth must share,
    // although three models are still unassigned.
    LoadTypes(std::vector<TrafficTypeDesc>(10, {1, false}));
    AddTrafficDrivers(8);
    M.AssignModels(0);
    int distinct = 0, total = 0;
    for (int i = 0; i < M.ModelCount; i++)
    {
        distinct += Model(i)->Assigned > 0 ? 1 : 0;
        total += Model(i)->Assigned;
    }
    EXPECT_EQ(distinct, TRAFFIC_MAX_LOADED_MODELS);
    EXPECT_EQ(total, 8);
    const DriverInfo *eighth = TheRaceParameters.GetDriverInfo(TheRaceParameters.NumDrivers - 1);
    int reused = -1;
    // Scans in table order, so it finds the lowest-numbered model with a driver.
    for (int i = 0; i < M.ModelCount && reused < 0; i++)
        if (Model(i)->Assigned > 0) reused = i;
    EXPECT_EQ(Model(reused)->Assigned, 2) << "the first handed-out model takes the eighth";
    EXPECT_EQ(eighth->GetCarType(), Model(reused)->GetCarType());

    // The shared model loads once: eight drivers, seven loads.
    M.LoadAssignedModels();
    EXPECT_EQ(M.LoadedCount, 7);
}

// With every model at its density no draw is made from nothing: the driver reuses a model.
TEST_F(TrafficModelsTest, DriversBeyondEveryDensityReuseAModel)
{
    // Two drivers fill the two models of density 1. The other two both go to model 0, which ends
    // with 1 + 2 = 3 and leaves model 1 with 1.
    LoadTypes({{1, false}, {1, false}, {0, false}});
    AddTrafficDrivers(4);
    M.AssignModels(0);
    EXPECT_EQ(Model(0)->Assigned + Model(1)->Assigned, 4);
    EXPECT_EQ(Model(2)->Assigned, 0) << "density 0 is never handed out";
    EXPECT_EQ(Model(0)->Assigned, 3) << "the first assigned model takes the rest";
    for (int i = 0; i < TheRaceParameters.NumDrivers; i++)
    {
        const int type = TheRaceParameters.GetDriverInfo(i)->GetCarType();
        EXPECT_TRUE(type == Model(0)->GetCarType() || type == Model(1)->GetCarType());
    }
}

TEST_F(TrafficModelsTest, SnapshotCarriesTheModelsAndTheReaderEndsItsWait)
{
    LoadTypes({{2, false}, {3, false}});
    // Each field gets its own value where it can, so a field read back into another's place would
    // show.
    Model(1)->LoadStamp = gWorldTime.Ticks4000;
    Model(1)->Uses = 3;
    Model(1)->Users = 2;
    Model(1)->Release = 1;  // marked to go once unused
    Model(0)->Assigned = 4;
    M.LoadedCount = 1;
    std::vector<uint8_t> bytes(64 * 1024);
    SnapshotStream s;
    s.SetBuffer(bytes.data(), (int)bytes.size());
    s.Start(SNAPSHOT_WRITE);
    M.DoSnapshot(&s);
    s.Finish();
    ASSERT_FALSE(s.Failed);
    const int size = s.Size;

    // Wipes the live state, so the values checked after the read can only come from the buffer.
    M.Reset();
    ASSERT_FALSE(Model(1)->IsLoaded());
    s.Start(SNAPSHOT_READ);
    M.DoSnapshot(&s); // queues the loaded model again; its car never loads (no file)
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(s.Position, size);
    EXPECT_TRUE(Model(1)->IsLoaded());
    EXPECT_EQ(Model(1)->Uses, 3);
    EXPECT_EQ(Model(1)->Users, 2);
    EXPECT_EQ(Model(1)->Release, 1) << "loaded again, still marked to go";
    EXPECT_EQ(Model(0)->Assigned, 4);
    EXPECT_EQ(M.LoadedCount, 1);

    // A truncated block is refused.
    s.Size = size / 2;
    // The bytes are unchanged and only Size is halved, so the refusal comes from the missing half.
    s.Start(SNAPSHOT_READ);
    M.DoSnapshot(&s);
    EXPECT_TRUE(s.Failed);
}

} // namespace
} // namespace aitest
