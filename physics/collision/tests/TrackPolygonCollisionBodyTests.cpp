#include "physics/collision/tests/CollisionTestSupport.h"

#include <string>

using namespace collisiontest;

// Without the ground quad: the polygons are the ones a test adds.
class TrackPolygonBodyTest : public CollisionTest
{
  protected:
    TrackPolygonBodyTest() { Track.Ground = false; }
    static std::vector<std::string> PolygonBodies()
    {
        std::vector<std::string> names;
        bList *list = CollisionBody::GetBodyList();
        for (bNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
        {
            const CollisionBody *b = CollisionBody::FromNode(n);
            if (b->Kind == COLLISION_BODY_TRACK_POLYGON) names.push_back(std::to_string(b->Number) + " " + b->Name);
        }
        return names;
    }
};

TEST_F(TrackPolygonBodyTest, BodiesComeForNearPolygonsOnly)
{
    TestCar *car = NewCar(0, 0, 0.25f, true);
    AddPolygons({MakeWallFacingMinusX(2.4f, -5, 5, -1, 2),   // within the car's reach
                 MakeWallFacingMinusX(40.0f, -5, 5, -1, 2),  // far away
                 MakeFloor(-5, -5, 5, 5, 0.1f),              // just under its bottom
                 MakeFloor(-5, -5, 5, 5, 5.0f)});            // high above it
    EXPECT_EQ(TrackPolygonCollisionBody::GatherAround(car->CollisionBodyOf), 2);
    EXPECT_EQ(PolygonBodies(), (std::vector<std::string>{"1 TrackPolygon0 A11", "2 TrackPolygon2 A11"}));
    // Polygons that have a body are not gathered again.
    car->Collider.Clear();
    car->Collider.UpdateSection(car->Body.position, 0.0f);
    EXPECT_EQ(TrackPolygonCollisionBody::GatherAround(car->CollisionBodyOf), 0);
    // Without a pair they go at the end of the step.
    TrackPolygonCollisionBody::DeleteUnpaired();
    EXPECT_TRUE(PolygonBodies().empty());
    EXPECT_EQ(CollisionBody::GetFreeNumber(), 1);
}

TEST_F(TrackPolygonBodyTest, ReachFollowsTheTiltOfTheBody)
{
    TestCar *car = NewCar(0, 0, 1.0f, true);
    DynamicCollisionBody *body = car->CollisionBodyOf;
    TrackPolygon floor;
    memset((void *)&floor, 0, sizeof(floor));
    floor.VertexCount = 4;
    const bVector3 corners[4] = {bVector3(-5, -5, 0), bVector3(5, -5, 0), bVector3(5, 5, 0), bVector3(-5, 5, 0)};
    for (int i = 0; i < 4; i++)
        floor.Vertices[i] = corners[i];
    floor.Normal = bVector3(0, 0, 1);
    struct Case
    {
        float Height;  // of the floor below the body
        bool Level;
        bool Near;
    };
    // Level (e = 1) the reach is below (0.25); on its side (e = 0) the radius.
    const Case cases[] = {{0.2f, true, true}, {0.3f, true, false}, {0.3f, false, true}, {3.0f, false, false}};
    for (const Case &c : cases)
    {
        floor.D = 1.0f - c.Height;
        if (c.Level)
            bIdentity(&car->Mover->Rigid->orientation);
        else
        {
            car->Mover->Rigid->orientation.v1 = bVector4(0, 0, 1, 0);
            car->Mover->Rigid->orientation.v2 = bVector4(0, -1, 0, 0);
        }
        EXPECT_EQ(TrackPolygonCollisionBody::IsNear(body, floor), c.Near) << c.Height << " " << c.Level;
    }
    EXPECT_GT(body->GetRadius(), 2.2f);
}

// The track in two halves, each collision section holding the polygons added.
class SplitTrackPolygonBodyTest : public TrackPolygonBodyTest
{
  protected:
    SplitTrackPolygonBodyTest() { Track.Split = true; }
};

TEST_F(SplitTrackPolygonBodyTest, APolygonTwoSectionsShareGetsOneBody)
{
    AddFloor(-3, -3, 3, 3, 0.1f);
    TestCar *car = NewCar(-0.5f, 0, 0.25f, true);
    Step();
    ASSERT_EQ(CountBodies(COLLISION_BODY_TRACK_POLYGON), 1);
    EXPECT_EQ(PolygonBodies(), (std::vector<std::string>{"1 TrackPolygon0 A11"}));
    // Over the other section the same outline is found to have a body already.
    car->Mover->Rigid->position = bVector3(0.5f, 0, car->Mover->Rigid->position.z);
    car->Publish();
    car->CollisionBodyOf->RefreshBounds();
    TrackPolygonCollisionBody::GatherAround(car->CollisionBodyOf);
    ASSERT_EQ(car->Collider.Tree, TopologySectionTable::Get(FLAT_TRACK_EAST_SECTION));
    EXPECT_EQ(CountBodies(COLLISION_BODY_TRACK_POLYGON), 1);
    int considered, checked, duplicates;
    TrackPolygonCollisionBody::GetGatherCounts(&considered, &checked, &duplicates);
    EXPECT_GE(duplicates, 1);
}

TEST_F(TrackPolygonBodyTest, ThePoolHoldsOneHundredAndSixty)
{
    std::vector<CollisionPolygonDesc> floors;
    for (int i = 0; i < 161; i++)
        floors.push_back(MakeFloor((float)i, 0, (float)i + 1, 1, 0));
    AddPolygons(floors);
    TopologyTree *section = CollisionWorld::GetSection();
    for (int i = 0; i < 160; i++)
        ASSERT_NE(TrackPolygonCollisionBody::Create(i, section, &section->Polygons[i]), nullptr) << i;
    EXPECT_EQ(TrackPolygonCollisionBody::Create(160, section, &section->Polygons[160]), nullptr);
    // Its polygon keeps no use of the refused body.
    EXPECT_EQ(section->GetPolygon(&section->Polygons[160])->UseCount, 1);
    TestCar *car = NewCar(160.5f, 0.5f, 0.2f, true);
    EXPECT_EQ(TrackPolygonCollisionBody::GatherAround(car->CollisionBodyOf), 0);
    // Freed, the polygons within the car's radius of its position return.
    TrackPolygonCollisionBody::DeleteUnpaired();
    EXPECT_EQ(TrackPolygonCollisionBody::GatherAround(car->CollisionBodyOf), 3);
}

TEST_F(TrackPolygonBodyTest, SnapshotBringsBackTheSameNumbersAndNames)
{
    std::vector<CollisionPolygonDesc> polygons;
    for (int i = 0; i < 4; i++)
        polygons.push_back(MakeWallFacingMinusX(100.0f + i, -5, 5, -1, 2));
    polygons.push_back(MakeFloor(-5, -5, 5, 5, 0.1f));
    polygons.push_back(MakeWallFacingMinusX(2.4f, -5, 5, -1, 2));
    AddPolygons(polygons);
    TestCar *car = NewCar(0, 0, 0.25f, true);
    Step();
    const std::vector<std::string> before = PolygonBodies();
    ASSERT_EQ(before.size(), 2u);
    uint8_t buffer[1024];
    SnapshotStream s;
    s.SetBuffer(buffer, sizeof(buffer));
    s.Start(SNAPSHOT_WRITE);
    TrackPolygonCollisionBody::DoSnapshotAll(&s);
    s.Finish();
    CollisionBodyWitness::DeleteAll();
    EXPECT_TRUE(PolygonBodies().empty());
    // A car body made meanwhile would take the freed numbers; the snapshot's
    // bodies come back with theirs.
    s.Start(SNAPSHOT_READ);
    TrackPolygonCollisionBody::DoSnapshotAll(&s);
    s.Finish();
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(PolygonBodies(), before);
    (void)car;

    // A number in use, or a section that is not loaded, is refused.
    s.Start(SNAPSHOT_READ);
    TrackPolygonCollisionBody::DoSnapshotAll(&s);
    s.Finish();
    EXPECT_TRUE(s.Failed);
    EXPECT_EQ(PolygonBodies(), before);
}
