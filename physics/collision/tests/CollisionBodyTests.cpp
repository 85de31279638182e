/*
 * Tests the bookkeeping that collision bodies share: the sorted body list with its widest extent,
 * the number table, and the witnesses and bits that record pairs. Suspension, poses within a step
 * and the state byte follow. Most tests use bodies that have only a number and a rectangle, so the
 * order of creating, moving and deleting them is the whole input. A car stands in where a rigid
 * body is needed.
 */
#include "physics/collision/tests/CollisionTestSupport.h"

using namespace collisiontest;

namespace
{

// A static body with a number and a rectangle, nothing else.
class PlainBody : public StaticCollisionBody
{
  public:
    // With "place" false the bounds stay unset, which leaves the body in the list without a
    // rectangle.
    PlainBody(int number, float x0, float x1, bool place = true)
        : StaticCollisionBody(number, COLLISION_BODY_VIRGIN_SMOKEABLE)
    {
        if (place) SetBounds(bVector2(x0, 0.0f), bVector2(x1, 1.0f));
    }
    ~PlainBody() override { Detach(); }
    int GetSurface() override { return 0; }
};

std::vector<int> ListNumbers()
{
    std::vector<int> numbers;
    // The walk ends at the list's end marker, not at null.
    bList *list = CollisionBody::GetBodyList();
    for (bNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
        numbers.push_back(CollisionBody::FromNode(n)->Number);
    return numbers;
}

} // namespace

class CollisionBodyTest : public CollisionTest
{
  protected:
    PlainBody *Plain(int number, float x0, float x1)
    {
        PlainBody *b = new PlainBody(number, x0, x1);
        Extra.push_back(b);
        return b;
    }
    void Delete(CollisionBody *b)
    {
        // The body leaves Extra before it is deleted, so no dangling pointer stays behind there.
        for (size_t i = 0; i < Extra.size(); i++)
            if (Extra[i] == b) Extra.erase(Extra.begin() + i);
        delete b;
    }
};

TEST_F(CollisionBodyTest, ListSortsByRightEdgeThenNumber)
{
    Plain(5, 0, 10);
    Plain(2, 3, 10);
    Plain(9, -5, 4);
    Plain(0, 1, 12);
    // Right edges are 4 for body 9, 10 for bodies 2 and 5, and 12 for body 0; the tie at 10 goes
    // to the lower number.
    EXPECT_EQ(ListNumbers(), (std::vector<int>{9, 2, 5, 0}));
    // A new body sorts by its unset bounds until its first SetBounds.
    PlainBody *fresh = new PlainBody(7, 0, 0, false);
    Extra.push_back(fresh);
    EXPECT_EQ(ListNumbers().size(), 5u);
    fresh->SetBounds(bVector2(8, 0), bVector2(10, 1));
    EXPECT_EQ(ListNumbers(), (std::vector<int>{9, 2, 5, 7, 0}));
    // Body 0 spans 1 to 12, which is wider than body 5 with 10.
    EXPECT_FLOAT_EQ(CollisionBody::GetWidestExtent(), 11.0f);
}

TEST_F(CollisionBodyTest, WidestExtentShrinksToTheLargestLeft)
{
    PlainBody *wide = Plain(0, 0, 20);
    Plain(1, 0, 6);
    EXPECT_FLOAT_EQ(CollisionBody::GetWidestExtent(), 20.0f);
    wide->SetBounds(bVector2(0, 0), bVector2(8, 1));
    EXPECT_FLOAT_EQ(CollisionBody::GetWidestExtent(), 8.0f);
    // Once the widest body shrinks below another, the extent has to be found again among all of
    // them: here 6 from body 1.
    wide->SetBounds(bVector2(0, 0), bVector2(2, 1));
    EXPECT_FLOAT_EQ(CollisionBody::GetWidestExtent(), 6.0f);
}

TEST_F(CollisionBodyTest, NumbersAreReusedLowestFirst)
{
    std::vector<PlainBody *> bodies;
    for (int i = 0; i < 9; i++)
        bodies.push_back(Plain(CollisionBody::GetFreeNumber(), (float)i, (float)i + 1));
    EXPECT_EQ(bodies[8]->Number, 8);
    Delete(bodies[7]);
    Delete(bodies[3]);
    // Asking for a number does not reserve it: 3 comes back again on the next line, and is taken
    // only when a body is made with it.
    EXPECT_EQ(CollisionBody::GetFreeNumber(), 3);
    EXPECT_EQ(Plain(CollisionBody::GetFreeNumber(), 0, 1)->Number, 3);
    EXPECT_EQ(Plain(CollisionBody::GetFreeNumber(), 0, 1)->Number, 7);
    EXPECT_EQ(CollisionBody::GetFreeNumber(), 9);
    EXPECT_EQ(CollisionBody::GetBodyByNumber(7)->Number, 7);
    EXPECT_EQ(CollisionBody::GetBodyByNumber(-1), nullptr);
    EXPECT_FALSE(CollisionBody::IsNumberFree(3));
    // 214 is refused although this test gives it to no body, so "not free" does not imply that a
    // body exists.
    EXPECT_FALSE(CollisionBody::IsNumberFree(214));
}

TEST_F(CollisionBodyTest, DestroyingABodyDeletesExactlyItsPairs)
{
    PlainBody *a = Plain(0, 0, 2);
    PlainBody *b = Plain(1, 1, 3);
    PlainBody *c = Plain(2, 1, 4);
    // The constructor enters the witness in the list and in both bodies, so the pointer need not
    // be kept. Deleting either body deletes it.
    new CollisionBodyWitness(a, b);
    new CollisionBodyWitness(b, c);
    CollisionBodyWitness *ac = new CollisionBodyWitness(a, c);
    ac->CreateCollision(nullptr);
    EXPECT_TRUE(CollisionBody::IsPairBitSet(0, 1));
    // The bit belongs to the unordered pair: it was set for (1, 2) and is read as (2, 1).
    EXPECT_TRUE(CollisionBody::IsPairBitSet(2, 1));
    EXPECT_EQ(b->PairCount, 2);
    Delete(b);
    EXPECT_EQ(CollisionBodyWitness::GetList()->CountElements(), 1);
    EXPECT_EQ(CollisionBodyWitness::Find(a, c), ac);
    EXPECT_NE(ac->TheCollision, nullptr);
    EXPECT_EQ(a->GetCollision(0), ac->TheCollision);
    EXPECT_EQ(a->GetCollision(1), nullptr);
    EXPECT_FALSE(CollisionBody::IsPairBitSet(0, 1));
    EXPECT_FALSE(CollisionBody::IsPairBitSet(1, 2));
    EXPECT_TRUE(CollisionBody::IsPairBitSet(2, 0));
    EXPECT_EQ(a->PairCount, 1);
    EXPECT_EQ(Collision::GetList()->CountElements(), 1);
}

TEST_F(CollisionBodyTest, SuspendNestsAndForcedResumeClears)
{
    PlainBody *a = Plain(0, 0, 1);
    EXPECT_EQ(a->Resume(false), 0);
    a->Suspend();
    a->Suspend();
    EXPECT_FALSE(a->CanCollideWith(nullptr));
    EXPECT_EQ(a->Resume(false), 1);
    a->Suspend();
    // The count is 2 again here; a forced resume drops it to 0 at once, where a plain one would
    // leave 1.
    EXPECT_EQ(a->Resume(true), 0);
    EXPECT_TRUE(a->CanCollideWith(nullptr));
}

TEST_F(CollisionBodyTest, PoseAtABackOffInterpolatesTheStep)
{
    TestCar *car = NewCar(0, 0, 1, true);
    CarCollisionBody *body = car->CollisionBodyOf;
    body->SaveStepStart(0.1f);
    car->SetVelocity(bVector3(10, 0, 0));
    car->Mover->Rigid->position = bVector3(1, 0, 1);
    bVector3 p;
    bMatrix4 m;
    body->GetPoseAt(0.05f, &p, &m);
    // The back-off counts from the end of the step: half of 0.1 s lies midway between x 0 and 1,
    // and between speeds 0 and 10.
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(body->GetVelocityAt(0.05f).x, 5.0f);
    body->GetPoseAt(0.1f, &p, &m);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    // A step shorter than 0.000001 s gives the current pose for any back-off.
    body->SaveStepStart(0.0000005f);
    car->Mover->Rigid->position = bVector3(3, 0, 1);
    body->GetPoseAt(1.0f, &p, &m);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    // Winding back sets the rigid body's pose and momentum.
    body->SaveStepStart(0.1f);
    car->Mover->Rigid->position = bVector3(4, 0, 1);
    body->RewindTo(0.1f);
    EXPECT_FLOAT_EQ(car->Mover->Rigid->position.x, 3.0f);
}

TEST_F(CollisionBodyTest, SnapshotCarriesSuspendAndAwake)
{
    PlainBody *a = Plain(0, 0, 1);
    a->Suspend();
    a->Suspend();
    a->Awake = 3;
    uint8_t buffer[64];
    SnapshotStream s;
    s.SetBuffer(buffer, sizeof(buffer));
    s.Start(SNAPSHOT_WRITE);
    a->DoSnapshot(&s);
    s.Finish();
    // Awake 3 sits in the high four bits and the suspend count 2 in the low four.
    EXPECT_EQ(buffer[0], 0x32);
    a->Resume(true);
    a->Awake = 0;
    s.Start(SNAPSHOT_READ);
    a->DoSnapshot(&s);
    s.Finish();
    EXPECT_EQ(a->SuspendCount, 2);
    EXPECT_EQ(a->Awake, 3);
}
