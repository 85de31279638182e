/*
 * Tests the registry of avoidables, which have ids from 1 to 127 and are visited by a car's scan.
 * Creating one takes the lowest free id; deleting it frees the id and clears the SafePointers set
 * to it. The registry is global, so tests remove the avoidables they made, or later ones would get
 * other ids than they expect. A snapshot read replaces the whole registry, and single references
 * are stored apart from it. The scan takes its reach from hooks in gRaceAILinks.
 */
#include "race/tests/RaceTestSupport.h"

#include "base/SnapshotStream.h"
#include "race/world/Avoidable.h"
#include "race/RaceLinks.h"

#include <vector>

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
    // Leaves a gap between 1 and 3, which the next Create fills instead of going on to 4.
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
    // Ids start at 1, so 127 avoidables use them all. A full registry gives null, which callers of
    // Create have to expect.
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
    // The avoidable keeps the addresses, not the values: assigning to v below changes its answers.
    // Both vectors therefore have to outlive the queries.
    a->SetVectors(nullptr, &v, &acc, nullptr);
    EXPECT_FALSE(a->IsHumanCar());
    EXPECT_EQ(a->GetOwnerController(), nullptr);
    EXPECT_TRUE(a->IsOwnerGrounded());
    EXPECT_FLOAT_EQ(a->GetRadius(), 10.0f) << "twice the speed";
    // The acceleration projected on the direction of travel: (1, 0, 0) . (3, 4, 0) / 5 = 0.6.
    EXPECT_FLOAT_EQ(a->GetAccelerationAlongVelocity(), 0.6f);
    v = bVector3(0.05f, 0, 0);
    // Twice the speed would be only 0.1, so the minimum takes over.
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

    // Takes the id that a gave up before the write. The image holds only id 2, so the read has to
    // remove this one.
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
    // Fetched by id, not taken from b, so the test does not rely on the read having kept the same
    // object.
    Avoidable *two = Avoidable::GetById(2);
    SnapshotAvoidableRef(&s, &two);
    SnapshotAvoidableRef(&s, &back);
    s.Finish();
    s.Start(SNAPSHOT_READ);
    // Both start with the opposite of what the stream holds, so a read that left them alone would
    // be noticed.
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
    // An image is a 16-bit count, low byte first, then a 16-bit id for each avoidable: {2, 0, 5,
    // 0, 5, 0} is two avoidables that both have id 5.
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
        // One may be left over: in the repeated pair the first id 5 is good, and only the second
        // is refused.
        EXPECT_LE(Avoidable::GetList()->CountElements(), 1);
        Avoidable::DestroyAll();
    }
}

// What a scan visited, in order.
struct Visited
{
    std::vector<const Avoidable *> Avoidables;
    size_t Limit = 100;
};

bool Visit(Avoidable *a, float, void *context)
{
    Visited *v = static_cast<Visited *>(context);
    v->Avoidables.push_back(a);
    // The avoidable is recorded before the limit is tested, so a Limit of 2 ends the walk after
    // exactly two visits.
    return v->Avoidables.size() < v->Limit;
}

TEST_F(AvoidableTest, ScanWalksItsOwnAndTheCarsInPlayWithinReach)
{
    // With a reach of 20, near (about 10 away) and loose (4 away) are inside and far (100) is not.
    // The fading and parked cars are inside too, at 5 and 6, so it is their state that keeps them
    // out.
    gRaceAILinks.GetAvoidanceRadius = [](CarController *) { return 20.0f; };
    Car *scanner = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *near = AddCar(2, DRIVER_KIND_RACER, 10.0f, 1.0f, CONTROLLER_KIND_NULL);
    Car *far = AddCar(3, DRIVER_KIND_RACER, 100.0f, 0, CONTROLLER_KIND_NULL);
    Car *fading = AddCar(4, DRIVER_KIND_RACER, 5.0f, 0, CONTROLLER_KIND_NULL);
    Car *parked = AddCar(5, DRIVER_KIND_RACER, 6.0f, 0, CONTROLLER_KIND_NULL);
    Avoidable *loose = Avoidable::Create();
    const bVector3 loosePosition(-4.0f, 0.0f, 0.0f);
    loose->SetVectors(&loosePosition, nullptr, nullptr, nullptr);
    fading->StartSpawnFade(2.0f);
    parked->InWorld = 0;
    Visited v;
    AvoidableScan(scanner, Visit, &v);
    const std::vector<const Avoidable *> expected = {scanner->AvoidableRecord, near->AvoidableRecord, loose};
    EXPECT_EQ(v.Avoidables, expected) << "not the far, fading or parked ones";

    // The AI's reach test takes the far car, told the speed at which they close.
    static float sClosing;
    // This test refuses near and loose, yet they are still visited: being within the radius is
    // enough by itself. The lambda captures nothing, so the speed goes into a static.
    gRaceAILinks.CanReachAvoidable = [](const void *, const Car *, float distance, float closing) {
        sClosing = closing;
        return distance > 50.0f;
    };
    far->Body.SetVelocity(bVector3(-30.0f, 0.0f, 0.0f));
    v = Visited();
    AvoidableScan(scanner, Visit, &v);
    ASSERT_EQ(v.Avoidables.size(), 4u);
    EXPECT_EQ(v.Avoidables[2], far->AvoidableRecord);
    // Negative means approaching. Only the last call's value is kept, so this also shows that the
    // hook was not asked again for loose, which comes after far.
    EXPECT_NEAR(sClosing, -30.0f, 1e-3f);

    // The visitor ends the walk.
    v = Visited();
    v.Limit = 2;
    AvoidableScan(scanner, Visit, &v);
    EXPECT_EQ(v.Avoidables.size(), 2u);
    delete loose;
    // The hooks are global and would otherwise act on the tests that follow.
    ResetRaceLinks();
}

} // namespace
} // namespace racetest
