/*
 * Checks how a car presents itself to the collision solver: the shape it is given, its effective
 * mass and friction, the shape it shows a given opponent, what it may hit and what a snapshot
 * restores. The tests set state directly on the car, such as wheelsOnGround, DriverKind and
 * SettleState, then query its body, so the answers have to follow the car's current state. Bodies
 * come from NewCar through CollisionBodyOf, or from MakeBody where the Id, the loaded shapes or a
 * second body matter.
 */
#include "physics/collision/tests/CollisionTestSupport.h"

#include "cars/CarLinks.h"
#include "cars/ride/RideInfo.h"
#include "cars/tests/CarTestData.h"

using namespace collisiontest;

class CarCollisionBodyTest : public CollisionTest
{
};

TEST_F(CarCollisionBodyTest, WithoutAShapeACarIsTheFallbackBox)
{
    TestCar *car = NewCar(10, 20, 1, false);
    // The Id has to be set before MakeBody, because the body's name is built from it.
    car->Id = 7;
    CarCollisionBody *body = car->MakeBody(CollisionBody::GetFreeNumber());
    EXPECT_STREQ(body->Name, "Car7");
    EXPECT_EQ(body->Shape->Kind, COLLISION_SHAPE_BOX);
    EXPECT_EQ(body->OwnsShape, 1);
    EXPECT_EQ(body->BoxShape, nullptr);
    bVector3 lo, hi;
    body->GetLocalBounds(&lo, &hi);
    EXPECT_FLOAT_EQ(lo.x, -2.217f);
    EXPECT_FLOAT_EQ(hi.x, 2.165f);
    EXPECT_FLOAT_EQ(lo.y, -0.971f);
    EXPECT_FLOAT_EQ(lo.z, -0.2f);
    EXPECT_FLOAT_EQ(hi.z, 0.624f);
    EXPECT_FLOAT_EQ(body->Below, 0.25f);
    // The centre is the middle of the box: (-2.217 + 2.165) / 2 = -0.026.
    EXPECT_NEAR(body->ShapeCentre.x, -0.026f, 1e-6f);
    EXPECT_EQ(body->Awake, 1);
    // The rectangle is the position grown by the radius.
    EXPECT_FLOAT_EQ(body->MinX, 10.0f - body->Radius);
    EXPECT_FLOAT_EQ(body->MaxY, 20.0f + body->Radius);
}

TEST_F(CarCollisionBodyTest, OwnShapeFirstThenTheBaseShapeThenTheBox)
{
    CarDataWriter writer;
    AddTestCarData(writer);
    std::unique_ptr<LoadedCarData> data(new LoadedCarData(writer));
    RideInfo ride;
    ride.Init(0, 0, 0, 0);
    ride.SetStockParts(false);
    // The body part's "CV" attribute names the car's own shape.
    ride.SetPart(CARSLOT_BODY, FindTestPart(0, CARSLOT_BODY, "COUPE_BODY_CV"));
    const uint32_t baseKey = bStringHash("COUPE_CV"), ownKey = 0xC0FFEE;
    const CollisionPolyhedronDesc base = MakeBoxPolyhedron(baseKey, bVector3(-2, -1, 0), bVector3(2, 1, 1));
    const CollisionPolyhedronDesc own = MakePrismPolyhedron(ownKey, 10, 1.0f, 0.0f, 1.0f);
    TestCar *car = NewCar(0, 0, 1, true);
    car->Ride = &ride;
    struct Case
    {
        std::vector<CollisionPolyhedronDesc> Loaded;
        uint32_t Key;  // 0: the fallback box
    };
    // With both shapes loaded the car's own wins; with one loaded that one is used, whichever it
    // is; with none the body falls back to the box in its own storage.
    const Case cases[] = {{{base, own}, ownKey}, {{base}, baseKey}, {{own}, ownKey}, {{}, 0}};
    for (const Case &c : cases)
    {
        LoadedShapes shapes(c.Loaded);
        CarCollisionBody *body = car->MakeBody(0);
        if (c.Key == 0)
        {
            EXPECT_EQ(body->Shape, &body->FallbackStorage);
            EXPECT_EQ(body->OwnsShape, 1);
        }
        else
        {
            ASSERT_EQ(body->Shape->Kind, COLLISION_SHAPE_POLYHEDRON);
            EXPECT_EQ(body->Shape->Key, c.Key);
            EXPECT_EQ(body->OwnsShape, 0);
        }
        // A polyhedron body only borrows its shape (OwnsShape 0), so it has to go before "shapes"
        // leaves scope at the end of the pass. Clearing the pointer keeps the car from holding a
        // deleted body.
        delete car->CollisionBodyOf;
        car->CollisionBodyOf = nullptr;
    }
    data.reset();
    ResetCarPartDatabase();
}

TEST_F(CarCollisionBodyTest, InverseMassIsCappedAndImpulsesScaled)
{
    TestCar *car = NewCar(0, 0, 1, true);
    CarCollisionBody *body = car->CollisionBodyOf;
    EXPECT_FLOAT_EQ(body->GetInverseMass(), 0.5405405f);
    const bVector3 before = car->Mover->Rigid->momentum;
    body->ApplyImpulse(bVector3(1, 0, 0), bVector3(0, 0, 0));
    // The test car's mass is 1.4, so its true inverse mass of 0.714 is above the cap. The impulse
    // is scaled by cap times mass, 0.757, which makes the velocity change 0.757 / 1.4 = 0.5405,
    // just what the capped inverse mass promises.
    EXPECT_NEAR(car->Mover->Rigid->momentum.x - before.x, 0.5405405f * 1.4f, 1e-5f);
    // Without a rigid body a car cannot be pushed.
    TestCar *parked = NewCar(10, 0, 1, false);
    EXPECT_EQ(parked->CollisionBodyOf->GetInverseMass(), 0.0f);
    // A settling car turns fully, any other at 0.4 of its inertia.
    const bMatrix4 calm = body->GetInverseInertia();
    car->SettleState = 1;
    const bMatrix4 settling = body->GetInverseInertia();
    EXPECT_NEAR(calm(2, 2), settling(2, 2) * 0.4f, 1e-6f);
}

TEST_F(CarCollisionBodyTest, FrictionAndRestitutionByWhatIsHit)
{
    TestCar *car = NewCar(0, 0, 1, true);
    CarCollisionBody *body = car->CollisionBodyOf;
    // A slope of 2 in 1: |normal z| 0.447, neither floor nor wall.
    const std::vector<PackedTrackPolygon *> p =
        AddPolygons({MakeFloor(-5, -5, 5, 5, 0), MakeWallFacingMinusX(3, -5, 5, 0, 2),
                     MakeTestPolygon({bVector3(0, -5, 0), bVector3(5, -5, 10), bVector3(5, 5, 10)}, SURFACE_ROAD)});
    CollisionBody *floor = PolygonBody(p[0]), *wall = PolygonBody(p[1]), *ramp = PolygonBody(p[2]);
    // Null is a valid opponent that yields 0.3 and 0.1, so a missing floor body would let the
    // first case pass unnoticed.
    ASSERT_TRUE(floor != nullptr && wall != nullptr && ramp != nullptr);
    struct Case
    {
        CollisionBody *Other;
        int WheelsDown;
        float Friction, Restitution;
    };
    // 0.3 and 0.1 are the defaults, also for no opponent and for a car. A floor raises friction to
    // 0.504 only when no wheel is down, and a wall lowers both values. The ramp keeps the defaults
    // even with no wheel down, because it counts as neither.
    const Case cases[] = {{floor, 4, 0.3f, 0.1f}, {floor, 0, 0.504f, 0.1f}, {wall, 4, 0.09f, 0.05f},
                          {ramp, 0, 0.3f, 0.1f},  {nullptr, 4, 0.3f, 0.1f}, {body, 2, 0.3f, 0.1f}};
    for (const Case &c : cases)
    {
        car->Body.wheelsOnGround = c.WheelsDown;
        EXPECT_NEAR(body->GetFriction(c.Other), c.Friction, 1e-6f);
        EXPECT_FLOAT_EQ(body->GetRestitution(c.Other), c.Restitution);
    }
    // Against a polygon the car's own friction counts; the polygon's 0.001 does not.
    car->Body.wheelsOnGround = 4;
    EXPECT_FLOAT_EQ(GetCombinedFriction(wall, body), 0.09f);
}

TEST_F(CarCollisionBodyTest, ComputerCarsWithAllWheelsDownCollideAsBoxes)
{
    TestCar *human = NewCar(0, 0, 1, true);
    TestCar *ai = NewCar(5, 0, 1, true);
    TestCar *other = NewCar(10, 0, 1, true);
    ai->DriverKind = other->DriverKind = 2;
    // A found shape and the box around it, as a loaded car shape gives them.
    CollisionShape full;
    full.InitPoint(bVector3(0, 0, 0), 0);
    CarCollisionBody *body = ai->CollisionBodyOf;
    body->Shape = &full;
    body->BoxShape = &body->BoxStorage;
    body->BoxStorage.InitBox(bVector3(-1, -1, -1), bVector3(1, 1, 1));
    CollisionBody *wall = PolygonBody(AddWallFacingMinusX(8, -5, 5, 0, 2));
    ai->Body.wheelsOnGround = other->Body.wheelsOnGround = 4;
    // The box needs a computer car with all four wheels down, against a polygon or another
    // computer car in the same state. The checks below break one condition at a time: a human
    // opponent, an opponent on three wheels, then three wheels on the car itself.
    EXPECT_EQ(body->GetShape(wall), body->BoxShape);
    EXPECT_EQ(body->GetShape(other->CollisionBodyOf), body->BoxShape);
    EXPECT_EQ(body->GetShape(human->CollisionBodyOf), &full);
    other->Body.wheelsOnGround = 3;
    EXPECT_EQ(body->GetShape(other->CollisionBodyOf), &full);
    ai->Body.wheelsOnGround = 3;
    EXPECT_EQ(body->GetShape(wall), &full);
    // "full" lives on this test's stack, so the body must stop pointing at it before the fixture
    // cleans up.
    body->Shape = &body->FallbackStorage;
    body->BoxShape = nullptr;
}

TEST_F(CarCollisionBodyTest, WhatACarMayHit)
{
    TestCar *a = NewCar(0, 0, 1, true);
    TestCar *b = NewCar(5, 0, 1, true);
    CollisionBody *wall = PolygonBody(AddWallFacingMinusX(8, -5, 5, 0, 2));
    CarCollisionBody *body = a->CollisionBodyOf;
    EXPECT_TRUE(body->CanCollideWith(b->CollisionBodyOf));
    // The flag shuts out cars only; polygons and a null opponent are still accepted.
    body->CollidesWithCars = 0;
    EXPECT_FALSE(body->CanCollideWith(b->CollisionBodyOf));
    EXPECT_TRUE(body->CanCollideWith(wall));
    EXPECT_TRUE(body->CanCollideWith(nullptr));
    // Off every track section a car takes part in nothing.
    a->Place(1200, 0, 1);
    EXPECT_FALSE(body->CanCollideWith(nullptr));
    EXPECT_TRUE(CarCollisionBody::IsSolidBody(b->CollisionBodyOf));
    EXPECT_FALSE(CarCollisionBody::IsSolidBody(wall));
    // A car at rest under full physics cannot be moved by the solver.
    EXPECT_TRUE(b->CollisionBodyOf->IsMovable());
    b->Mover->RestState = 2;
    EXPECT_FALSE(b->CollisionBodyOf->IsMovable());
    b->Fading = true;
    EXPECT_TRUE(b->CollisionBodyOf->IsGhost());
}

TEST_F(CarCollisionBodyTest, SnapshotKeepsTheContactTimesAndTheLinks)
{
    TestCar *car = NewCar(0, 0, 1, true);
    CarCollisionBody *body = car->CollisionBodyOf;
    body->LastContactTime = 111;
    body->LastGhostContactTime = 222;
    body->LastSolidContactTime = 333;
    uint8_t buffer[256];
    SnapshotStream s;
    s.SetBuffer(buffer, sizeof(buffer));
    s.Start(SNAPSHOT_WRITE);
    body->DoSnapshot(&s);
    s.Finish();
    CarCollisionBody *again = car->MakeBody(body->Number);
    // Clearing the link shows that reading the snapshot restores it from the car's mover, rather
    // than MakeBody having set it.
    again->Rigid = nullptr;
    s.Start(SNAPSHOT_READ);
    again->DoSnapshot(&s);
    s.Finish();
    EXPECT_EQ(again->LastContactTime, 111);
    EXPECT_EQ(again->LastGhostContactTime, 222);
    EXPECT_EQ(again->LastSolidContactTime, 333);
    EXPECT_EQ(again->HasPhysics, 1);
    EXPECT_EQ(again->Rigid, car->Mover->Rigid);
    // With a zero step length no step start counts as saved, so a back-off gives the current pose
    // until SaveStepStart runs again.
    EXPECT_EQ(again->StepLength, 0.0f);
}
