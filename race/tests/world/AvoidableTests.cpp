#include "race/tests/RaceTestSupport.h"

#include "base/SnapshotStream.h"
#include "race/world/Avoidable.h"
#include "race/RaceLinks.h"

namespace racetest
{
namespace
{

class AvoidableTest : public RaceTest
{
};

TEST_F(AvoidableTest, IdsAreReusedLowestFirst)
{
    Avoidable *a = Avoidable::Create();
    Avoidable *b = Avoidable::Create();
    Avoidable *c = Avoidable::Create();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a->Id, 1);
    EXPECT_EQ(c->Id, 3);
    delete b;
    Avoidable *d = Avoidable::Create();
    EXPECT_EQ(d->Id, 2);
    EXPECT_EQ(Avoidable::GetById(2), d);
    delete a;
    delete c;
    delete d;
}

TEST_F(AvoidableTest, AHundredAndTwentyEighthIsRefused)
{
    std::vector<Avoidable *> all;
    for (int i = 0; i < AVOIDABLE_MAX_ID; i++)
        all.push_back(Avoidable::Create());
    EXPECT_EQ(all.back()->Id, 127);
    EXPECT_EQ(Avoidable::Create(), nullptr);
    for (Avoidable *a : all)
        delete a;
}

TEST_F(AvoidableTest, WeakReferencesClearWithTheirTarget)
{
    Avoidable *a = Avoidable::Create();
    SafePointer<Avoidable> one, two;
    one.Set(a);
    two.Set(a);
    EXPECT_EQ(one.Get(), a);
    delete a;
    EXPECT_EQ(one.Get(), nullptr);
    EXPECT_EQ(two.Get(), nullptr);
}

TEST_F(AvoidableTest, QueriesWithoutAnOwner)
{
    Avoidable *a = Avoidable::Create();
    bVector3 v(3, 4, 0), acc(1, 0, 0);
    a->SetVectors(nullptr, &v, &acc, nullptr);
    EXPECT_FALSE(a->IsHumanCar());
    EXPECT_EQ(a->GetOwnerController(), nullptr);
    EXPECT_TRUE(a->IsOwnerGrounded());
    EXPECT_FLOAT_EQ(a->GetRadius(), 10.0f) << "twice the speed";
    EXPECT_FLOAT_EQ(a->GetAccelerationAlongVelocity(), 0.6f);
    v = bVector3(0.05f, 0, 0);
    EXPECT_FLOAT_EQ(a->GetRadius(), AVOIDABLE_MIN_RADIUS);
    EXPECT_FLOAT_EQ(a->GetAccelerationAlongVelocity(), 1.0f) << "nearly still: the acceleration's length";
    delete a;
}

TEST_F(AvoidableTest, SnapshotReplacesTheRegistry)
{
    Avoidable *a = Avoidable::Create();
    Avoidable *b = Avoidable::Create();
    delete a;
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    SnapshotAllAvoidables(&s);
    s.Finish();

    Avoidable *extra = Avoidable::Create(); // id 1
    SafePointer<Avoidable> ref;
    ref.Set(extra);
    s.Start(SNAPSHOT_READ);
    SnapshotAllAvoidables(&s);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(ref.Get(), nullptr) << "the extra avoidable was removed";
    EXPECT_EQ(Avoidable::GetById(1), nullptr);
    ASSERT_NE(Avoidable::GetById(2), nullptr);
    EXPECT_EQ(Avoidable::GetList()->CountElements(), 1);
    (void)b;

    Avoidable *back = nullptr;
    s.Start(SNAPSHOT_WRITE);
    Avoidable *two = Avoidable::GetById(2);
    SnapshotAvoidableRef(&s, &two);
    SnapshotAvoidableRef(&s, &back);
    s.Finish();
    s.Start(SNAPSHOT_READ);
    Avoidable *r1 = nullptr, *r2 = two;
    SnapshotAvoidableRef(&s, &r1);
    SnapshotAvoidableRef(&s, &r2);
    EXPECT_EQ(r1, two);
    EXPECT_EQ(r2, nullptr);
    Avoidable::DestroyAll();
}

TEST_F(AvoidableTest, DamagedRegistriesAreRefused)
{
    struct Case
    {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"count above 127", {128, 0}},
        {"id 0", {1, 0, 0, 0}},
        {"id 128", {1, 0, 128, 0}},
        {"repeated id", {2, 0, 5, 0, 5, 0}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        SnapshotStream s;
        memcpy(s.Data, c.bytes.data(), c.bytes.size());
        s.Size = (int)c.bytes.size();
        s.Start(SNAPSHOT_READ);
        SnapshotAllAvoidables(&s);
        EXPECT_TRUE(s.Failed);
        EXPECT_LE(Avoidable::GetList()->CountElements(), 1);
        Avoidable::DestroyAll();
    }
}

// A straight road along +x: the road parameter is x, the lateral value y and
// lane k lies 3 m further right per lane.
class StraightRoad : public AvoidableRoadGraph
{
  public:
    bool HasRoads() const override { return true; }
    bool Locate(const bVector3 &p, RoadGraphPlace *place) const override
    {
        place->Segment = (int)(p.x / 10.0f);
        place->RoadParameter = p.x;
        place->Lateral = p.y;
        for (int i = 0; i < 4; i++)
            place->Lanes[i] = p.y - 3.0f * i;
        place->Angle = 0;
        return true;
    }
};

TEST_F(AvoidableTest, ScanTakesSixteenOnlyWithItsOwnCar)
{
    StraightRoad road;
    gRaceAILinks.GetAvoidanceRadius = [](CarController *) { return 20.0f; };
    for (bool own : {true, false})
    {
        SCOPED_TRACE(own ? "with its own avoidable" : "without");
        TheTestWorld.reset();
        TheTestWorld.reset(new World);
        Car *scanner = AddCar(100, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
        if (!own) delete scanner->AvoidableRecord;
        for (int i = 0; i < 20; i++)
            AddCar(i + 1, DRIVER_KIND_RACER, -5.0f + 0.5f * i, 0.5f, CONTROLLER_KIND_NULL);
        ObstacleList list = {};
        list.ScanningCar = scanner;
        AvoidableScan(&list, &road, 0);
        EXPECT_EQ(list.Count, own ? 16 : 15);
        if (own)
        {
            ASSERT_LT(list.OwnIndex, 16);
            EXPECT_EQ(list.Entries[list.OwnIndex].AvoidableId, scanner->AvoidableRecord->Id);
        }
        else
            EXPECT_EQ(list.OwnIndex, 255);
        // Behind first (the farthest first), then ahead (the nearest first).
        for (int i = 1; i < list.Count; i++)
        {
            const float a = list.Entries[i - 1].RoadParameter, b = list.Entries[i].RoadParameter;
            if (a < 0.0f && b < 0.0f)
            {
                EXPECT_LT(a, b);
            }
            if (a >= 0.0f && b >= 0.0f)
            {
                EXPECT_LE(a, b);
            }
            EXPECT_FALSE(a >= 0.0f && b < 0.0f);
        }
    }
    ResetRaceLinks();
}

TEST_F(AvoidableTest, ScanSkipsFadingAndParkedCarsAndSortsLevelAsAhead)
{
    StraightRoad road;
    Car *scanner = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *level = AddCar(2, DRIVER_KIND_RACER, 0, 1.0f, CONTROLLER_KIND_NULL);
    Car *behind = AddCar(3, DRIVER_KIND_RACER, -1.0f, 0, CONTROLLER_KIND_NULL);
    Car *fading = AddCar(4, DRIVER_KIND_RACER, 1.0f, 0, CONTROLLER_KIND_NULL);
    Car *parked = AddCar(5, DRIVER_KIND_RACER, 1.5f, 0, CONTROLLER_KIND_NULL);
    fading->StartSpawnFade(2.0f);
    parked->InWorld = 0;
    ObstacleList list = {};
    list.ScanningCar = scanner;
    AvoidableScan(&list, &road, 0);
    ASSERT_EQ(list.Count, 3);
    EXPECT_EQ(list.Entries[0].AvoidableId, behind->AvoidableRecord->Id);
    EXPECT_EQ(list.OwnIndex, 1) << "the car itself has key 0";
    EXPECT_EQ(list.Entries[2].AvoidableId, level->AvoidableRecord->Id) << "level counts as ahead";
    EXPECT_EQ(list.IndexOf(behind), 0);
    EXPECT_EQ(list.EntryBefore(scanner), &list.Entries[0]);
    EXPECT_EQ(list.EntryOf(fading), nullptr);
    EXPECT_FLOAT_EQ(list.GetAlongGap(list.Entries[0]), -1.0f);
    EXPECT_FLOAT_EQ(list.GetLateralGap(list.Entries[2], 0), 1.0f);
    EXPECT_FLOAT_EQ(list.Entries[0].HalfAlong, (2.165f + 2.217f) * 0.5f);
}

} // namespace
} // namespace racetest
