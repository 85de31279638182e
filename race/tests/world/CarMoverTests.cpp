/*
 * Tests how a car gets, keeps and changes its mover, the object that moves it, alongside its
 * controller, which holds the driver inputs that the mover reads. SetMover and SetController
 * change the two separately, but the mover's Driver always has to follow the car's present
 * controller. ChooseMoverKind names the mover for a car entering play, RequestPhysicsMover raises
 * that of a struck car, and a world snapshot restores both kinds. The race parameters and the
 * registered controller rows are global, so the tests that change them put them back.
 */
#include "race/tests/RaceTestSupport.h"

#include "control/CarMover.h"
#include "physics/movers/TrafficMover.h"
#include "base/SnapshotStream.h"
#include "physics/collision/CarCollisionBody.h"
#include "race/rules/RaceParameters.h"


namespace racetest
{
namespace
{

class CarMoverTest : public RaceTest
{
};

TEST_F(CarMoverTest, PhysicsMoverNeedsALoadedSection)
{
    Car *racer = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *human = AddCar(2, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    // Starts from no mover, so the kind checked below is the outcome of the physics request and
    // not a leftover.
    human->SetMover(MOVER_KIND_NONE);
    Track.UnloadCollision();
    // Each car has to look up its section again after the collision data changes, here and after
    // the load below, before SetMover is asked for physics.
    racer->UpdateWorldSection();
    human->UpdateWorldSection();
    // A request for physics without a loaded section is not simply dropped: the racer falls back
    // to the belt mover, which needs no physics body.
    racer->SetMover(MOVER_KIND_PHYSICS);
    human->SetMover(MOVER_KIND_PHYSICS);
    EXPECT_EQ(racer->MoverKind, MOVER_KIND_BELT);
    EXPECT_EQ(human->MoverKind, MOVER_KIND_NONE) << "the real controller's car gets no movement";
    EXPECT_EQ(racer->CarBody->HasPhysics, 0);

    ASSERT_TRUE(Track.LoadCollision());
    racer->UpdateWorldSection();
    racer->SetMover(MOVER_KIND_PHYSICS);
    EXPECT_EQ(racer->MoverKind, MOVER_KIND_PHYSICS);
    EXPECT_EQ(racer->CarBody->HasPhysics, 1);
    // The slot table holds a second pointer to the mover, which has to change together with the
    // car's own.
    EXPECT_EQ(TheCarSlotTables.Movers[racer->Slot], racer->Mover);
}

TEST_F(CarMoverTest, SameKindKeepsTheMoverAndANewControllerKeepsIt)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    car->SetMover(MOVER_KIND_MELLOW);
    CarMover *mover = car->Mover;
    mover->Driver->Gas = 0.7f;
    car->SetMover(MOVER_KIND_MELLOW);
    // Asking for the kind already in use keeps the object, and with it whatever state the mover
    // has built up.
    EXPECT_EQ(car->Mover, mover);

    CarController *old = car->Controller;
    ASSERT_TRUE(car->SetController(CONTROLLER_KIND_RACE_CAR));
    EXPECT_NE(car->Controller, old);
    EXPECT_EQ(car->Mover, mover);
    // The mover keeps a pointer of its own to the driver. Unless SetController moved it along, it
    // would still point at the driver of the controller just replaced.
    EXPECT_EQ(mover->Driver, car->Controller->Driver) << "the mover reads the new driver";
    EXPECT_EQ(car->Driver, car->Controller->Driver);
    // An unknown kind is refused before anything is changed, so the car keeps the controller it
    // has.
    EXPECT_FALSE(car->SetController(9));
    EXPECT_EQ(car->ControllerKind, CONTROLLER_KIND_RACE_CAR);
}

// A controller that cannot be made leaves the car without one: the world's
// controller and driver steps pass it by, its mover reads no inputs, and the
// failure is printed.
TEST_F(CarMoverTest, AControllerThatCannotBeMadeLeavesTheCarWithoutOne)
{
    AlertCapture alerts;
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    car->SetMover(MOVER_KIND_PHYSICS);
    // Puts the car into the array that the world steps through, so that Step below really meets a
    // car without a controller.
    GetWorld()->RebuildCarArray();
    // A known kind whose row has no function to make it. Unlike the unknown kind 9 in the test
    // above, this one costs the car its old controller.
    const CarControllerRow none = {CONTROLLER_KIND_DRAG, nullptr};
    RegisterCarControllerRows(&none, 1);
    EXPECT_FALSE(car->SetController(CONTROLLER_KIND_DRAG));
    EXPECT_EQ(car->Controller, nullptr);
    EXPECT_EQ(car->Driver, nullptr);
    EXPECT_EQ(car->Mover->Driver, nullptr) << "the mover reads inputs at rest";
    EXPECT_EQ(TheCarSlotTables.Controllers[car->Slot], nullptr);
    EXPECT_NE(alerts.Text().find("no controller of kind 2"), std::string::npos) << alerts.Text();
    const int before = TestController::TotalUpdates;
    Step();
    EXPECT_EQ(TestController::TotalUpdates, before);
    // Restores the shared rows. The same request then succeeds, which shows that a car can recover
    // from having no controller.
    RegisterTestControllers();
    EXPECT_TRUE(car->SetController(CONTROLLER_KIND_DRAG));
    EXPECT_EQ(car->Mover->Driver, car->Driver);
}

TEST_F(CarMoverTest, MoverKindForACarEnteringPlay)
{
    struct Case
    {
        const char *name;
        int driverKind;
        bool remote;
        int controllerKind;
        uint8_t drag;
        int expected;
    };
    // The rows show which rule wins. A remote racer with the null controller gets the mellow mover
    // while a local one gets none, so being remote counts before the controller. A drag race lifts
    // a local racer from mellow to physics.
    const Case cases[] = {
        {"traffic", DRIVER_KIND_TRAFFIC, false, CONTROLLER_KIND_TRAFFIC, 0, MOVER_KIND_TRAFFIC},
        {"local human", DRIVER_KIND_HUMAN, false, CONTROLLER_KIND_REAL, 0, MOVER_KIND_PHYSICS},
        {"remote human", DRIVER_KIND_HUMAN, true, CONTROLLER_KIND_ONLINE, 0, MOVER_KIND_MELLOW},
        {"remote racer", DRIVER_KIND_RACER, true, CONTROLLER_KIND_NULL, 0, MOVER_KIND_MELLOW},
        {"racer", DRIVER_KIND_RACER, false, CONTROLLER_KIND_RACE_CAR, 0, MOVER_KIND_MELLOW},
        {"racer in a drag race", DRIVER_KIND_RACER, false, CONTROLLER_KIND_RACE_CAR, 1, MOVER_KIND_PHYSICS},
        {"online controller", DRIVER_KIND_RACER, false, CONTROLLER_KIND_ONLINE, 0, MOVER_KIND_MELLOW},
        {"null controller", DRIVER_KIND_RACER, false, CONTROLLER_KIND_NULL, 0, MOVER_KIND_NONE},
    };
    int id = 1;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        TheRaceParameters.DragRace = c.drag;
        DriverInfo *info = NewDriver(id++, c.driverKind);
        // Set before AddCar, so the car is made from a driver already marked as remote.
        info->SetRemote(c.remote);
        CarStartPosition start = {bVector3(0, 0, 0), 0};
        Car *car = GetWorld()->AddCar(&start, info, c.controllerKind, nullptr);
        EXPECT_EQ(car->ChooseMoverKind(), c.expected);
    }
    TheRaceParameters.DragRace = 0;
}

TEST_F(CarMoverTest, ATrafficCarOnTheTrafficMoverDrivesOnItsDriversGas)
{
    Car *traffic = AddCar(1, DRIVER_KIND_TRAFFIC, 0, 0, CONTROLLER_KIND_TRAFFIC);
    traffic->SetMover(MOVER_KIND_TRAFFIC);
    ASSERT_EQ(traffic->MoverKind, MOVER_KIND_TRAFFIC);
    // The kind number alone would not show which class was made, so the type itself is checked.
    TrafficMover *mover = dynamic_cast<TrafficMover *>(traffic->Mover);
    ASSERT_NE(mover, nullptr) << "kind 2 is the traffic mover";
    ASSERT_NE(traffic->Driver, nullptr);
    EXPECT_EQ(mover->Driver, traffic->Driver);
    traffic->Driver->Gas = 1.0f;
    traffic->Driver->Brake = 0.0f;
    const float x = traffic->Body.position.x;
    // One second in 100 steps, run on the mover directly and not through the world's step, so the
    // gas set above stays as it is.
    for (int i = 0; i < 100; i++) traffic->Mover->Update(0.01f);
    EXPECT_GT(traffic->Body.speed, 3.0f);
    // Only x is compared, because y and z are taken from the present position; settling on the
    // ground does not count as driving.
    EXPECT_GT(bLength(traffic->Body.position - bVector3(x, traffic->Body.position.y, traffic->Body.position.z)), 1.0f);
}

TEST_F(CarMoverTest, StruckCarGetsAPhysicsMover)
{
    Car *traffic = AddCar(1, DRIVER_KIND_TRAFFIC, 0, 0, CONTROLLER_KIND_TRAFFIC);
    traffic->SetMover(MOVER_KIND_TRAFFIC);
    traffic->RequestPhysicsMover(nullptr);
    EXPECT_EQ(traffic->MoverKind, MOVER_KIND_MELLOW) << "no player: light physics";
    // A second request changes nothing: a car that is already on light physics stays there.
    traffic->RequestPhysicsMover(nullptr);
    EXPECT_EQ(traffic->MoverKind, MOVER_KIND_MELLOW);
}

// The offset of the first car's controller kind in a world image with one
// car: the world's fields (64), the clock (28), the avoidables (2 + 2), then
// the car's race-side state (45), its car type, ride variant and section bytes.
static const int kControllerKindOffset = 64 + 28 + 4 + 45 + 3;

TEST_F(CarMoverTest, SnapshotRestoresKindsAndRefusesUnknownOnes)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_RACE_CAR);
    GetWorld()->RebuildCarArray();
    car->SetMover(MOVER_KIND_MELLOW);
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    GetWorld()->DoSnapshot(&s);
    s.Finish();
    ASSERT_FALSE(s.IsOverflowed());
    // The offset comes to 144, with the mover kind at 145 and the car type at 141. These checks
    // stop the test if the layout moves, since the edits below would then damage some other byte.
    ASSERT_EQ(s.Data[kControllerKindOffset], CONTROLLER_KIND_RACE_CAR);
    ASSERT_EQ(s.Data[kControllerKindOffset + 1], MOVER_KIND_MELLOW);

    // Both kinds are changed after the write, so finding the old ones again proves that the read
    // restored them.
    car->SetController(CONTROLLER_KIND_NULL);
    car->SetMover(MOVER_KIND_NONE);
    s.Start(SNAPSHOT_READ);
    GetWorld()->DoSnapshot(&s);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(car->ControllerKind, CONTROLLER_KIND_RACE_CAR);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_MELLOW);
    EXPECT_EQ(car->Mover->Driver, car->Driver);

    // Start rewinds the stream, so one image serves for each read, with a single byte damaged at a
    // time.
    s.Data[kControllerKindOffset] = 9;
    s.Start(SNAPSHOT_READ);
    GetWorld()->DoSnapshot(&s);
    EXPECT_TRUE(s.Failed);
    // After a refused kind the car does not keep what it had: it ends with the null controller and
    // no mover.
    EXPECT_EQ(car->ControllerKind, CONTROLLER_KIND_NULL);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_NONE);

    // The good controller kind goes back in first, so that the car type is the only thing left to
    // refuse.
    s.Data[kControllerKindOffset] = CONTROLLER_KIND_RACE_CAR;
    s.Data[kControllerKindOffset - 3] = 40; // a car type that no table holds
    s.Start(SNAPSHOT_READ);
    GetWorld()->DoSnapshot(&s);
    EXPECT_TRUE(s.Failed);
}

} // namespace
} // namespace racetest
