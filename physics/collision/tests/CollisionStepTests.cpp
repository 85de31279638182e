/*
 * Drives test cars through the collision system and checks what comes of it: which pairs of bodies
 * are found, how contacts are queued, what impulses they give, and when pairs and collisions go.
 * Each test places cars, and walls where needed, then calls Step or works one part directly, such
 * as a sweep, a contact or a snapshot. Pairs, collisions and bodies sit in global lists, so the
 * tests that loop over cases delete the pairs and then the cars before the next round.
 */
#include "physics/collision/tests/CollisionTestSupport.h"

#include <cmath>

using namespace collisiontest;

namespace
{

// Counts calls of the sound link. It sits at file scope because the lambda that raises it captures
// nothing, and the snapshot test sets it to 0 before use.
int sSoundsAdded;

// False as soon as one component is infinite or NaN, which an ordinary comparison of positions
// could miss.
bool IsFinite(const bVector3 &v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

class CollisionStepTest : public CollisionTest
{
  protected:
    // A contact of a car with the track's ground at height 0, queued when the
    // two are close.
    Contact *FloorContact(TestCar *car, bTList<Contact> *pending)
    {
        // Polygon 0 is the ground quad: the track writes it ahead of any polygons a test adds.
        CollisionBody *floor = PolygonBody(&CollisionWorld::GetSection()->Polygons[0]);
        car->CollisionBodyOf->SaveStepStart(1.0f / 60.0f);
        // The pair is not deleted here. The queued contact refers to it, so the caller drops the
        // contacts first and then calls DeleteAll.
        CollisionBodyWitness *w = new CollisionBodyWitness(car->CollisionBodyOf, floor);
        w->Evaluate(pending);
        // Null means the pair was evaluated but too far apart to queue a contact. The contact
        // stays in the caller's list.
        return pending->IsEmpty() ? nullptr : pending->GetHead();
    }
};

TEST_F(CollisionStepTest, ARestingCarGetsNoImpulseAFallingOneAtLeastThreeTenths)
{
    struct Case
    {
        float Vz;
        float Change;  // of the vertical speed, at least; 0: none at all
    };
    // At rest or rising at 0.1 the speed must stay as it is. Falling at 0.1 the car must end at
    // 0.2 or more upwards, while falling at 5 it may still be falling at up to 4.7.
    const Case cases[] = {{0.0f, 0.0f}, {0.1f, 0.0f}, {-0.1f, 0.3f}, {-5.0f, 0.3f}};
    for (const Case &c : cases)
    {
        TestCar *car = NewCar(0, 0, 0.19f, true);
        car->SetVelocity(bVector3(0, 0, c.Vz));
        bTList<Contact> pending;
        Contact *contact = FloorContact(car, &pending);
        ASSERT_NE(contact, nullptr);
        contact->ApplyImpulses();
        // Worked out from the momentum, so the check does not depend on the body's stored velocity
        // having been refreshed after the impulse.
        const float after = car->Mover->Rigid->momentum.z * car->Mover->Rigid->inverseMass;
        if (c.Change == 0.0f)
            EXPECT_FLOAT_EQ(after, c.Vz) << c.Vz;
        else
            EXPECT_GE(after - c.Vz, c.Change - 1e-4f) << c.Vz;
        // Contacts go before the pairs they were made with, and pairs before the cars, whose
        // destructors delete the bodies.
        Contact::DropAll(&pending);
        CollisionBodyWitness::DeleteAll();
        Cars.clear();
    }
}

TEST_F(CollisionStepTest, EarlierImpactsQueueFirst)
{
    TestCar *a = NewCar(0, 0, 1, true);
    TestCar *b = NewCar(10, 0, 1, true);
    CollisionBodyWitness *w = new CollisionBodyWitness(a->CollisionBodyOf, b->CollisionBodyOf);
    bTList<Contact> pending;
    // A larger back-off means an earlier impact. The value 0.03 comes twice to show what happens
    // to equals.
    const float backOffs[4] = {0.01f, 0.03f, 0.02f, 0.03f};
    Contact *made[4];
    for (int i = 0; i < 4; i++)
    {
        made[i] = new Contact(a->CollisionBodyOf, b->CollisionBodyOf, w);
        made[i]->BackOff = backOffs[i];
        made[i]->InsertSorted(&pending);
    }
    // Sorted from the largest back-off down: 0.03, 0.03, 0.02, 0.01. Of the two equals, the one
    // inserted first stays in front.
    const Contact *order[4] = {made[1], made[3], made[2], made[0]};
    Contact *c = pending.GetHead();
    for (int i = 0; i < 4; i++, c = c->GetNext())
        EXPECT_EQ(c, order[i]) << i;
    // All four contacts involve this body, so dropping by body must empty the list.
    Contact::DropAllWith(&pending, b->CollisionBodyOf);
    EXPECT_TRUE(pending.IsEmpty());
}

// The sweep walks out from the body to its neighbours in the body list; the
// first and the last body reach the list's head on one side.
TEST_F(CollisionStepTest, ASweepFromEitherEndOfTheBodyListFindsItsNeighbour)
{
    // Each round makes a fresh pair of cars and sweeps from one end only, so a sweep that works in
    // just one direction fails one of the rounds.
    for (bool fromFirst : {true, false})
    {
        NewCar(0, 0, 100, true);
        NewCar(1, 3, 100, true);
        bList *list = CollisionBody::GetBodyList();
        ASSERT_EQ(list->CountElements(), 2);
        CollisionBody *first = CollisionBody::FromNode(list->GetHead());
        CollisionBody *last = CollisionBody::FromNode(list->GetTail());
        // The cars differ by 1 in x, which gives the list a definite order by MaxX and makes first
        // and last meaningful.
        ASSERT_LT(first->MaxX, last->MaxX);
        CollisionBodyWitness::FindPairs(fromFirst ? first : last);
        ASSERT_EQ(CountPairs(), 1) << fromFirst;
        CollisionBodyWitness *w = CollisionBodyWitness::FromNode(CollisionBodyWitness::GetList()->GetHead());
        EXPECT_TRUE(w->Holds(first) && w->Holds(last)) << fromFirst;
        CollisionBodyWitness::DeleteAll();
        Cars.clear();
    }
    // A body alone in the list has the head on both sides and no pair.
    NewCar(0, 0, 100, true);
    CollisionBodyWitness::FindPairs(CollisionBody::FromNode(CollisionBody::GetBodyList()->GetHead()));
    EXPECT_EQ(CountPairs(), 0);
}

TEST_F(CollisionStepTest, PartedPairsGoUnlessACollisionHoldsThem)
{
    TestCar *a = NewCar(0, 0, 100, true);
    TestCar *b = NewCar(0, 3, 100, true);
    Step();
    ASSERT_EQ(CountPairs(), 1);
    CollisionBodyWitness *w = CollisionBodyWitness::FromNode(CollisionBodyWitness::GetList()->GetHead());
    // Two cars in the air 3 m apart do not touch.
    EXPECT_EQ(w->TheCollision, nullptr);
    // A second sweep finds the pair's bit and makes no second pair.
    CollisionBodyWitness::FindPairs(b->CollisionBodyOf);
    CollisionBodyWitness::FindPairs(a->CollisionBodyOf);
    EXPECT_EQ(CountPairs(), 1);

    // Halfway between the cars, which stand at y 0 and y 3.
    const bVector3 point(0, 1.5f, 100);
    w->CreateCollision(&point);
    w->TheCollision->AddImpulse(point, bVector3(0, -1, 0), 0.0f);
    EXPECT_EQ(a->CollisionBodyOf->CollisionCount, 1);
    EXPECT_EQ(a->CollisionBodyOf->CarContacts, 1);
    // Moves the car far out of reach, so from here only the collision can keep the pair alive.
    // Both speeds are cleared so that the cars do not drift.
    b->Mover->Rigid->position = bVector3(0, 30, 100);
    b->SetVelocity(bVector3(0, 0, 0));
    a->SetVelocity(bVector3(0, 0, 0));
    int steps = 0;
    // The limit of 60 ends the loop when the pair never goes; the upper bound below then fails
    // instead of the test hanging.
    while (CountPairs() == 1 && steps < 60)
    {
        Step();
        steps++;
    }
    // The collision holds the pair 0.3 s after its last impulse, then goes,
    // and the parted pair with it at the next step.
    EXPECT_GE(steps, 18);
    // 0.3 s is 18 steps of 1/60 s. The two extra steps leave room for the collision to go first
    // and the pair after it.
    EXPECT_LE(steps, 20);
    EXPECT_EQ(Collision::GetList()->CountElements(), 0);
    EXPECT_EQ(a->CollisionBodyOf->CarContacts, 0);
    EXPECT_EQ(a->CollisionBodyOf->CollisionCount, 0);
}

TEST_F(CollisionStepTest, AStruckCarWithoutPhysicsTakesAMoverFirst)
{
    TestCar *moving = NewCar(0, 0, 100, true);
    TestCar *parked = NewCar(4.5f, 0, 100, false);
    // Put to sleep by hand, so that being awake at the end can only come from the impact.
    parked->CollisionBodyOf->Awake = 0;
    moving->SetVelocity(bVector3(10, 0, 0));
    for (int i = 0; i < 10 && parked->MoverRequests == 0; i++)
        Step();
    ASSERT_GE(parked->MoverRequests, 1);
    ASSERT_TRUE(parked->Mover != nullptr);
    // The mover arrives in the middle of the step, through the request link, and the body must
    // point at the new rigid body by the time the impulse is given.
    EXPECT_EQ(parked->CollisionBodyOf->Rigid, parked->Mover->Rigid);
    EXPECT_EQ(parked->CollisionBodyOf->Awake, 1);
    EXPECT_GT(parked->Mover->Rigid->momentum.x, 0.0f);
    EXPECT_LT(moving->Mover->Rigid->momentum.x, 10.0f * 1.4f);
}

TEST_F(CollisionStepTest, NothingMovableGetsNoImpulseAndNoNumbersGoBad)
{
    // The box's front is 2.165 ahead of the car's centre, so a wall at 2 is already 0.165 inside
    // it.
    AddWallFacingMinusX(2.0f, -5, 5, 90, 110);
    TestCar *parked = NewCar(0, 0, 100, false);
    // The request is still counted but no mover is made, so neither the car nor the wall can take
    // an impulse.
    parked->ControllerGivesMover = false;
    parked->Body.velocity = bVector3(5, 0, 0);
    Step();
    EXPECT_GE(parked->MoverRequests, 1);
    // The touch is recorded as a collision even though nothing could be pushed.
    EXPECT_EQ(Collision::GetList()->CountElements(), 1);
    EXPECT_TRUE(IsFinite(parked->Body.position));
    EXPECT_FLOAT_EQ(parked->Body.velocity.x, 5.0f);
}

TEST_F(CollisionStepTest, AGhostPassesCarsButNotWalls)
{
    TestCar *ghost = NewCar(0, 0, 100, true);
    TestCar *other = NewCar(3.0f, 0, 100, true);
    ghost->Fading = true;
    Step();
    Step();
    EXPECT_EQ(Collision::GetList()->CountElements(), 0);
    // Equal times alone would also hold if neither had ever been set. The next check rules that
    // out, as the ghost time must be later than the ordinary contact time.
    EXPECT_EQ(ghost->CollisionBodyOf->LastGhostContactTime, other->CollisionBodyOf->LastGhostContactTime);
    EXPECT_GT(ghost->CollisionBodyOf->LastGhostContactTime, ghost->CollisionBodyOf->LastContactTime);
    // A wall across the ghost.
    AddWallFacingMinusX(-1.0f, -5, 5, 90, 110);
    Step();
    ASSERT_EQ(Collision::GetList()->CountElements(), 1);
    EXPECT_TRUE(Collision::GetList()->GetHead()->IsWithWall());
    EXPECT_EQ(ghost->CollisionBodyOf->WallContacts, 1);
}

TEST_F(CollisionStepTest, ACarStopsAtAWall)
{
    AddWallFacingMinusX(10.0f, -5, 5, 90, 110);
    TestCar *car = NewCar(0, 0, 100, true);
    bool hit = false;
    // At 20 m/s the front moves a third of a metre in 1/60 s. It has 7.835 to go to the wall,
    // about 24 steps, so 60 leave ample time to hit and rebound.
    for (int i = 0; i < 60; i++)
    {
        // Height and vertical momentum are put back each step to keep the car level with the wall,
        // which spans 90 to 110.
        car->Mover->Rigid->momentum.z = 0.0f;
        car->Mover->Rigid->position.z = 100.0f;
        // The speed is renewed as long as the car still moves forward, pressing it into the wall.
        // Once it is thrown back it is left alone, so the last check sees the rebound.
        if (car->Mover->Rigid->momentum.x > 0.0f || i == 0) car->SetVelocity(bVector3(20, 0, 0));
        Step();
        // The box's front (2.165 ahead) never goes through the wall.
        ASSERT_LT(car->Mover->Rigid->position.x + 2.165f, 10.01f) << i;
        // Remembered across steps, since the count drops again when the collision ends.
        hit = hit || car->CollisionBodyOf->WallContacts > 0;
    }
    EXPECT_TRUE(hit);
    EXPECT_LT(car->Mover->Rigid->momentum.x, 0.0f);
}

TEST_F(CollisionStepTest, PassesAndResolutionsAreBounded)
{
    // The first and last car are only 1.1 by 0.55 apart, so the whole heap overlaps and cannot be
    // sorted out in a few passes.
    for (int i = 0; i < 12; i++)
        NewCar(0.1f * (float)i, 0.05f * (float)i, 100, true);
    Step();
    // The heap uses up every pass, so this is the limit itself and not a number the step happened
    // to need.
    EXPECT_EQ(GetLastCollisionPasses(), 20);
    bList *pairs = CollisionBodyWitness::GetList();
    int resolvedTwice = 0;
    for (bNode *n = pairs->GetHead(); n != pairs->EndOfList(); n = n->GetNext())
    {
        EXPECT_LE(CollisionBodyWitness::FromNode(n)->ResolveCount, 2);
        if (CollisionBodyWitness::FromNode(n)->ResolveCount == 2) resolvedTwice++;
    }
    // No contact may outlive the step that queued it.
    EXPECT_EQ(CollisionBody::GetPool(COLLISION_POOL_CONTACT)->CountAllocated(), 0);
    for (auto &c : Cars)
        EXPECT_TRUE(IsFinite(c->Mover->Rigid->position));
    // Shows that the limit of 2 was really reached; without this the bound above could hold for
    // pairs that were hardly resolved.
    EXPECT_GT(resolvedTwice, 0);
}

TEST_F(CollisionStepTest, APairAndItsCollisionComeBackFromASnapshot)
{
    gCollisionLinks.AddCollisionSound = [](Collision *) { sSoundsAdded++; };
    sSoundsAdded = 0;
    TestCar *a = NewCar(0, 0, 100, true);
    TestCar *b = NewCar(0, 3, 100, true);
    Step();
    CollisionBodyWitness *w = CollisionBodyWitness::FromNode(CollisionBodyWitness::GetList()->GetHead());
    const bVector3 point(0, 1.5f, 100);
    w->CreateCollision(&point);
    EXPECT_EQ(sSoundsAdded, 1);
    w->TheCollision->AddImpulse(point, bVector3(0, -2, 0), 1.5f);
    w->TheCollision->Crashed = 1;
    // Copied out now, because DeleteAll frees the pair and its collision before the comparison.
    const int32_t created = w->TheCollision->CreatedTime, last = w->TheCollision->LastImpulseTime;
    uint8_t buffer[2048];
    SnapshotStream s;
    s.SetBuffer(buffer, sizeof(buffer));
    s.Start(SNAPSHOT_WRITE);
    CollisionBodyWitness::DoSnapshotAll(&s);
    s.Finish();
    CollisionBodyWitness::DeleteAll();
    EXPECT_EQ(a->CollisionBodyOf->CollisionCount, 0);
    // Reads back from the start of the same buffer, with the bodies still in place for the pair to
    // find.
    s.Start(SNAPSHOT_READ);
    CollisionBodyWitness::DoSnapshotAll(&s);
    s.Finish();
    EXPECT_FALSE(s.Failed);
    ASSERT_EQ(CountPairs(), 1);
    // The old pointer died with DeleteAll, so the restored pair is fetched anew.
    w = CollisionBodyWitness::FromNode(CollisionBodyWitness::GetList()->GetHead());
    EXPECT_EQ(w->BodyA, a->CollisionBodyOf);
    EXPECT_EQ(w->BodyB, b->CollisionBodyOf);
    ASSERT_NE(w->TheCollision, nullptr);
    EXPECT_EQ(w->TheCollision->CreatedTime, created);
    EXPECT_EQ(w->TheCollision->LastImpulseTime, last);
    EXPECT_FLOAT_EQ(w->TheCollision->ImpulseSum.y, -2.0f);
    EXPECT_FLOAT_EQ(w->TheCollision->ImpulseSumLength, 2.0f);
    EXPECT_EQ(w->TheCollision->Crashed, 1);
    // Still 1: restoring a collision does not start its sound again, unlike CreateCollision.
    EXPECT_EQ(sSoundsAdded, 1);
    EXPECT_EQ(a->CollisionBodyOf->CollisionCount, 1);
    // A pair that names a body no longer there is refused.
    CollisionBodyWitness::DeleteAll();
    // Destroys the car made last and its body with it. The pairs were deleted just before, so none
    // is left pointing at that body.
    Cars.pop_back();
    s.Start(SNAPSHOT_READ);
    CollisionBodyWitness::DoSnapshotAll(&s);
    s.Finish();
    EXPECT_TRUE(s.Failed);
    // The refused pair must not stay behind half restored.
    EXPECT_EQ(CountPairs(), 0);
}
