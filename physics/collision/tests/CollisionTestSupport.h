// What the collision tests share beyond the cars and their world
// (CollisionTestCars.h): a fixture that opens the world around each test,
// walls and floors added as needed, and a step the way the world takes it.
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
#include "world/TopologySectionTable.h"
#include "world/WorldLinks.h"

#include <gtest/gtest.h>

namespace collisiontest
{

// The world of OpenCollisionWorld around each test.
class CollisionTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        OpenCollisionWorld();
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    }
    void TearDown() override
    {
        CollisionBodyWitness::DeleteAll();
        Cars.clear();
        for (CollisionBody *b : Extra)
            delete b;
        Extra.clear();
        CloseCollisionWorld();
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

    // A polygon of section 101 from its corners (in order around it).
    static PackedTrackPolygon *AddPolygon(std::vector<bVector3> corners, int surface = 20, int flags = 0,
                                          int group = 0, int section = 101)
    {
        return AddStandInTrackPolygon(section, corners.data(), (int)corners.size(), flags, surface, group);
    }
    // A wall across the x axis at x, facing -x, from y0 to y1 and z0 to z1.
    static PackedTrackPolygon *AddWallFacingMinusX(float x, float y0, float y1, float z0, float z1)
    {
        return AddPolygon({bVector3(x, y0, z0), bVector3(x, y0, z1), bVector3(x, y1, z1), bVector3(x, y1, z0)});
    }
    // A floor at height z over a square.
    static PackedTrackPolygon *AddFloor(float x0, float y0, float x1, float y1, float z)
    {
        return AddPolygon({bVector3(x0, y0, z), bVector3(x1, y0, z), bVector3(x1, y1, z), bVector3(x0, y1, z)}, 1);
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

    std::vector<std::unique_ptr<TestCar>> Cars;
    std::vector<CollisionBody *> Extra;
};

} // namespace collisiontest
