// What the collision tests share beyond the cars and their world
// (CollisionTestCars.h): a fixture that opens the world around each test,
// polygons added to the track as needed, and a step the way the world takes it.
#pragma once

#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "base/bRandom.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/collision/Collision.h"
#include "physics/collision/CollisionBody.h"
#include "physics/collision/CollisionBodyWitness.h"
#include "physics/collision/Contact.h"
#include "physics/collision/Smokeables.h"
#include "physics/collision/TrackPolygonCollisionBody.h"
#include "physics/collision/tests/CollisionTestCars.h"

#include <gtest/gtest.h>

namespace collisiontest
{

// The collision world (CollisionWorld) around each test, on the track a
// fixture describes before SetUp.
class CollisionTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(World.Open(Track, WithFlatTrack));
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    }
    void TearDown() override
    {
        CollisionBodyWitness::DeleteAll();
        Cars.clear();
        for (CollisionBody *b : Extra)
            delete b;
        Extra.clear();
        World.Close();
    }

    TestCar *NewCar(float x, float y, float z, bool physics)
    {
        Cars.emplace_back(new TestCar((int)Cars.size() + 1));
        TestCar *c = Cars.back().get();
        c->Place(x, y, z);
        if (physics) c->GivePhysics();
        c->MakeBody(CollisionBody::GetFreeNumber());
        return c;
    }

    // Adds polygons to the track (see CollisionWorld::AddPolygons; the cars
    // look for their section again) and returns their records.
    std::vector<PackedTrackPolygon *> AddPolygons(const std::vector<CollisionPolygonDesc> &polygons)
    {
        const int first = World.CountPolygons();
        EXPECT_TRUE(World.AddPolygons(polygons));
        for (auto &c : Cars)
        {
            c->Collider.Clear();
            c->Collider.UpdateSection(c->Body.position, 0.0f);
        }
        std::vector<PackedTrackPolygon *> added;
        for (size_t i = 0; i < polygons.size(); i++)
            added.push_back(World.GetPolygon(first + (int)i));
        return added;
    }
    PackedTrackPolygon *AddPolygon(const CollisionPolygonDesc &polygon) { return AddPolygons({polygon})[0]; }
    PackedTrackPolygon *AddWallFacingMinusX(float x, float y0, float y1, float z0, float z1)
    {
        return AddPolygon(MakeWallFacingMinusX(x, y0, y1, z0, z1));
    }
    PackedTrackPolygon *AddFloor(float x0, float y0, float x1, float y1, float z)
    {
        return AddPolygon(MakeFloor(x0, y0, x1, y1, z));
    }
    // A body for a polygon record of the track.
    static TrackPolygonCollisionBody *PolygonBody(PackedTrackPolygon *p)
    {
        return TrackPolygonCollisionBody::Create(CollisionBody::GetFreeNumber(), CollisionWorld::GetSection(), p);
    }

    // One frame: every dynamic body advances, then the collision step.
    void Step(float dt = 1.0f / 60.0f)
    {
        std::vector<CollisionBody *> bodies;
        bList *list = CollisionBody::GetBodyList();
        for (bNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
            if (CollisionBody::FromNode(n)->IsDynamic()) bodies.push_back(CollisionBody::FromNode(n));
        for (CollisionBody *b : bodies)
            b->Advance(dt);
        UpdateCollisions(dt);
        AdvanceClock(dt);
    }

    static int CountBodies(int kind)
    {
        int n = 0;
        bList *list = CollisionBody::GetBodyList();
        for (bNode *node = list->GetHead(); node != list->EndOfList(); node = node->GetNext())
            if (CollisionBody::FromNode(node)->Kind == kind) n++;
        return n;
    }
    static int CountPairs() { return CollisionBody::GetBodyList() ? CollisionBodyWitness::GetList()->CountElements() : 0; }

    CollisionWorld World;
    FlatTrackDesc Track;
    bool WithFlatTrack = true;
    std::vector<std::unique_ptr<TestCar>> Cars;
    std::vector<CollisionBody *> Extra;
};

} // namespace collisiontest
