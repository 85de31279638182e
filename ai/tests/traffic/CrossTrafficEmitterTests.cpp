// Cross-traffic emitters: the record as the data writer lays it out, the
// countdowns drawn from the world's random numbers at world creation, and
// the snapshot block with its bound on bound cars.
#include "ai/tests/AITestSupport.h"

#include "ai/traffic/CrossTrafficEmitter.h"
#include "base/SnapshotStream.h"
#include "race/world/World.h"
#include "tools/AIDataWriter.h"

#include <cstring>

namespace aitest
{
namespace
{

// Loads two emitter records made by the data writer and checks how they read back, how their
// countdowns are drawn and how one emitter's state passes through a snapshot. The values built
// here are computed from level, direction and timer number, so a mixed-up index shows as a wrong
// number. The fixture puts these records on a one-road track before each test. The countdowns are
// a separate step: they do not exist until InitCrossTrafficEmitters draws them from the world's
// random numbers, so tests that read them call it first.
CrossTrafficEmitterDesc EmitterDesc(int road)
{
    CrossTrafficEmitterDesc d = {};
    d.RoadId = road;
    d.SideSegments[0] = 2;
    d.SideSegments[1] = -1;
    d.SideOffsets[0] = -3.0f;
    d.SideOffsets[1] = 3.0f;
    for (int level = 0; level < 4; level++)
        for (int dir = 0; dir < 2; dir++)
        {
            d.NearWindow[level][dir] = 1.0f + level + 0.5f * dir;
            d.FarWindow[level][dir] = 5.0f + level;
            d.MinDistance[level][dir] = 30.0f + level;
            d.MaxDistance[level][dir] = 90.0f + level;
            d.SpeedMph[level][dir] = 20.0f + 10.0f * dir;
            // A single true cell (side 1, level 2, direction 1) lets the test catch swapped
            // arguments. Side 0 keeps the false it got from the empty initializer.
            d.Enabled[1][level][dir] = level == 2 && dir == 1;
        }
    for (int t = 0; t < 8; t++)
    {
        d.Intervals[t] = 5.0f + t;
        // Timer 0 has no jitter, so its countdown can be compared exactly; the others can only be
        // held to a range.
        d.Jitters[t] = t == 0 ? 0.0f : 2.0f;
    }
    return d;
}

class CrossTrafficEmitterTest : public AITest
{
  protected:
    void SetUp() override
    {
        AITest::SetUp();
        FlatTrackDesc track;
        track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 5));
        // Key 9 names a road the track does not have, which gives a record whose side segments
        // cannot be found.
        track.Roads.KeyedRecords = {1, 9};
        track.Roads.KeyedRecordBytes = {WriteCrossTrafficEmitterRecord(EmitterDesc(1)),
                                        WriteCrossTrafficEmitterRecord(EmitterDesc(9))};
        LoadTrack(track);
    }

    void TearDown() override
    {
        // The countdown test expects none before its own draw, so those of a finished test are
        // dropped here.
        ReleaseCrossTrafficEmitterTimers();
        AITest::TearDown();
    }
};

TEST_F(CrossTrafficEmitterTest, TheRecordReadsAsTheWriterLaysItOut)
{
    ASSERT_EQ(GetCrossTrafficEmitterCount(), 2);
    EXPECT_EQ(GetCrossTrafficEmitter(2), nullptr);
    const CrossTrafficEmitter *e = GetCrossTrafficEmitter(0);
    EXPECT_EQ(e->RoadId, 1);
    EXPECT_EQ(e->GetSideSegment(0), SegmentAt(1, 2));
    EXPECT_EQ(e->GetSideSegment(1), nullptr);
    EXPECT_EQ(e->GetSideSegment(2), nullptr);
    EXPECT_FLOAT_EQ(e->SideOffsets[1], 3.0f);
    // Level 3, direction 1: the near window is 1 + 3 + 0.5 = 4.5, the far one 5 + 3 = 8, and the
    // speed 20 + 10 = 30.
    const int setting = CrossTrafficEmitter::SettingIndex(3, 1);
    EXPECT_FLOAT_EQ(e->NearWindow[setting], 4.5f);
    EXPECT_FLOAT_EQ(e->FarWindow[setting], 8.0f);
    EXPECT_FLOAT_EQ(e->MinDistance[setting], 33.0f);
    EXPECT_FLOAT_EQ(e->MaxDistance[setting], 93.0f);
    EXPECT_FLOAT_EQ(e->SpeedMph[setting], 30.0f);
    EXPECT_TRUE(e->IsEnabled(1, 2, 1));
    // Each of these three differs from the enabled cell in one argument; side 2 is past the two
    // sides.
    EXPECT_FALSE(e->IsEnabled(1, 2, 0));
    EXPECT_FALSE(e->IsEnabled(0, 2, 1));
    EXPECT_FALSE(e->IsEnabled(2, 2, 1));
    EXPECT_FLOAT_EQ(e->BaseIntervals[7], 12.0f);
    EXPECT_EQ(e->CarCount, 0);
    EXPECT_EQ(GetCrossTrafficEmitter(1)->GetSideSegment(0), nullptr) << "road 9 is not loaded";
}

TEST_F(CrossTrafficEmitterTest, TheCountdownsStartAtTheirIntervalWithinTheJitter)
{
    EXPECT_EQ(GetCrossTrafficEmitterCountdowns(0), nullptr) << "before the world's start";
    InitCrossTrafficEmitters(GetWorld());
    for (int i = 0; i < 2; i++)
    {
        const float *c = GetCrossTrafficEmitterCountdowns(i);
        ASSERT_NE(c, nullptr);
        EXPECT_FLOAT_EQ(c[0], 5.0f) << "no jitter";
        // Timer 3, for example, has interval 8 and jitter 2, so it starts in [6, 10).
        for (int t = 1; t < EMITTER_TIMERS; t++)
        {
            EXPECT_GE(c[t], 5.0f + t - 2.0f);
            EXPECT_LT(c[t], 5.0f + t + 2.0f);
        }
    }
    EXPECT_EQ(GetCrossTrafficEmitterCountdowns(2), nullptr);

    // A world made from the same seed draws the same countdowns; drawing
    // again draws others.
    float first[EMITTER_TIMERS];
    RemakeWorld(1234);
    InitCrossTrafficEmitters(GetWorld());
    std::memcpy(first, GetCrossTrafficEmitterCountdowns(1), sizeof(first));
    // The world is not remade here, so the draw goes on from where the random sequence stands.
    InitCrossTrafficEmitters(GetWorld());
    EXPECT_NE(std::memcmp(first, GetCrossTrafficEmitterCountdowns(1), sizeof(first)), 0);
    RemakeWorld(1234);
    InitCrossTrafficEmitters(GetWorld());
    EXPECT_EQ(std::memcmp(first, GetCrossTrafficEmitterCountdowns(1), sizeof(first)), 0);
}

TEST_F(CrossTrafficEmitterTest, ItsSnapshotCarriesTheCarCountAndTheCountdowns)
{
    InitCrossTrafficEmitters(GetWorld());
    CrossTrafficEmitter *e = GetCrossTrafficEmitter(0);
    e->CarCount = 4;
    float written[EMITTER_TIMERS];
    std::memcpy(written, GetCrossTrafficEmitterCountdowns(0), sizeof(written));
    SnapshotStream s;
    s.Init("TEST");
    s.Start(SNAPSHOT_WRITE);
    SnapshotCrossTrafficEmitter(0, &s);
    s.Finish();
    // One byte for the car count, then four bytes for each timer's float.
    EXPECT_EQ(s.Size, 1 + 4 * EMITTER_TIMERS);

    // Both values are spoiled before reading, so a read that restores nothing is noticed.
    e->CarCount = 0;
    GetCrossTrafficEmitterCountdowns(0)[3] = -1.0f;
    s.Start(SNAPSHOT_READ);
    SnapshotCrossTrafficEmitter(0, &s);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(e->CarCount, 4);
    EXPECT_EQ(std::memcmp(written, GetCrossTrafficEmitterCountdowns(0), sizeof(written)), 0);

    // No emitter has more than six cars bound to it.
    s.Data[0] = 7;
    // The first byte is the car count. Seven is refused, and the emitter keeps the 4 it had.
    s.Start(SNAPSHOT_READ);
    SnapshotCrossTrafficEmitter(0, &s);
    EXPECT_TRUE(s.Failed);
    EXPECT_EQ(e->CarCount, 4);
    // An emitter past the table reads into nothing.
    s.Start(SNAPSHOT_READ);
    SnapshotCrossTrafficEmitter(5, &s);
}

} // namespace
} // namespace aitest
