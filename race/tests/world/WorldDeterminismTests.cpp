#include "race/tests/RaceTestSupport.h"

#include "base/SnapshotStream.h"

#include <vector>

namespace racetest
{
namespace
{

struct Hashes
{
    std::vector<uint16_t> World;
    std::vector<uint64_t> Debug;
    bool operator==(const Hashes &o) const { return World == o.World && Debug == o.Debug; }
};

// A world of one human, racers that wander by the world's random generator
// and traffic; frames of varying length.
class WorldDeterminismTest : public RaceTest
{
  protected:
    static const int kFrames = 60;

    void Populate()
    {
        AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_NULL);
        for (int i = 0; i < 4; i++)
            AddCar(10 + i, DRIVER_KIND_RACER, 5.0f * i, 3.0f, CONTROLLER_KIND_RACE_CAR);
        AddCar(20, DRIVER_KIND_TRAFFIC, -30, 8, CONTROLLER_KIND_TRAFFIC);
        GetWorld()->RebuildCarArray();
    }

    static float FrameStep(int frame) { return (1.0f + (float)(frame % 3)) / 60.0f; }

    void Run(int from, int to, Hashes *out)
    {
        for (int f = from; f < to; f++)
        {
            Step(FrameStep(f));
            out->World.push_back(GetWorld()->ComputeHash());
            out->Debug.push_back(GetWorld()->ComputeDebugHash());
        }
    }

    void Fresh()
    {
        TheTestWorld.reset();
        Drivers.clear();
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        TheTestWorld.reset(new World);
        Populate();
    }
};

TEST_F(WorldDeterminismTest, TwoRunsGiveEqualHashes)
{
    Hashes first, second;
    Fresh();
    Run(0, kFrames, &first);
    Fresh();
    Run(0, kFrames, &second);
    EXPECT_TRUE(first == second);
    // The wanderers really move the world: its hashes change from frame to frame.
    EXPECT_NE(first.Debug.front(), first.Debug.back());
    EXPECT_NE(first.World[5], first.World[6]);
}

TEST_F(WorldDeterminismTest, SnapshotReadIntoAFreshWorldGoesOnTheSame)
{
    const int split = 25;
    Fresh();
    Hashes before;
    Run(0, split, &before);
    static uint8_t image[94208];
    SnapshotStream s;
    s.Init("REPLAY_RACE_SNAPSHOT");
    SnapshotWorld(&s, image, (int)sizeof(image), SNAPSHOT_WRITE);
    ASSERT_FALSE(s.IsOverflowed());
    ASSERT_FALSE(s.Failed);
    const uint64_t atSplit = GetWorld()->ComputeDebugHash();
    Hashes original;
    Run(split, kFrames, &original);

    // A new world with the same cars, its own seed and clock, then the image.
    TheTestWorld.reset();
    Drivers.clear();
    bSetRandomSeed(12345);
    TheTestWorld.reset(new World);
    Populate();
    Step(0.5f);
    s.Start(SNAPSHOT_READ);
    GetWorld()->DoSnapshot(&s);
    ASSERT_FALSE(s.Failed);
    EXPECT_EQ(s.Position, s.Size) << "the reader visits exactly what the writer wrote";
    EXPECT_EQ(GetWorld()->ComputeDebugHash(), atSplit);
    Hashes restored;
    Run(split, kFrames, &restored);
    EXPECT_TRUE(restored == original);
}

TEST_F(WorldDeterminismTest, MeasuringSnapshotsKeepRunsEqual)
{
    // A measuring stream run every ten frames applies the writer's effects
    // to the world; two runs that take it at the same frames stay equal.
    Hashes runs[2];
    for (Hashes &h : runs)
    {
        Fresh();
        for (int f = 0; f < kFrames; f += 10)
        {
            Run(f, f + 10, &h);
            SnapshotStream m;
            m.Init("DUMMY_SNAPSHOT");
            m.Start(SNAPSHOT_WRITE);
            GetWorld()->DoSnapshot(&m);
            m.Finish();
            EXPECT_EQ(m.Position, 0);
            EXPECT_EQ(m.Depth, -1);
        }
    }
    EXPECT_TRUE(runs[0] == runs[1]);
}

} // namespace
} // namespace racetest
