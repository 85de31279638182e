// The controller framework: controllers and drivers by kind, the order in
// which the world steps them, the tracked controllers' re-snap and their
// snapshot blocks.
#include "ai/tests/AITestSupport.h"

#include "ai/drivers/DragDriver.h"
#include "ai/drivers/DriftDriver.h"
#include "ai/drivers/NullDriver.h"
#include "ai/drivers/PsychoDriver.h"
#include "ai/controllers/RaceCarController.h"
#include "ai/controllers/RealController.h"
#include "ai/drivers/RealDriver.h"
#include "ai/controllers/TrackedController.h"
#include "ai/traffic/TrafficController.h"
#include "race/world/CarControllerTable.h"
#include "world/roads/RoadNetwork.h"

#include <string>
#include <vector>

namespace aitest
{
namespace
{

using racetest::AdvanceWorldClock;

TEST_F(AITest, ACarSwitchedFromRaceCarToNullGetsANullDriverThatItsMoverReads)
{
    Car *car = AddCar(2, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_RACE_CAR);
    car->SetMover(MOVER_KIND_PHYSICS);
    GetWorld()->RebuildCarArray();
    ASSERT_NE(dynamic_cast<PsychoDriver *>(car->Driver), nullptr);
    ASSERT_TRUE(car->SetController(CONTROLLER_KIND_NULL));
    // The car, its controller, its mover and the slot table each hold a pointer to the driver. The
    // checks below compare every one with the new driver, since a switch that missed one would
    // leave that holder on the old driver.
    NullDriver *driver = dynamic_cast<NullDriver *>(car->Driver);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(car->Controller->Driver, driver);
    EXPECT_EQ(car->Mover->Driver, driver) << "the mover reads the new driver";
    EXPECT_EQ(TheCarSlotTables.Drivers[car->Slot], driver);

    // The next step drives the car by what was set on the null driver.
    driver->SetGas(0.7f);
    // The gas is still 0.7 after a whole step, so neither the null controller nor the null driver
    // overwrites what was set from outside.
    Step();
    EXPECT_FLOAT_EQ(car->Driver->Gas, 0.7f);
    EXPECT_EQ(car->Mover->Driver, driver);
}

TEST_F(AITest, ARaceCarTakesTheDriftDriverOnlyInADriftEventThatIsNoDragRace)
{
    struct Case
    {
        uint8_t Drag, Drift;
        bool Drifter;
    };
    // The row {1, 1} settles the precedence: with both flags set the drag race wins and the car
    // keeps the ordinary driver.
    const Case cases[] = {{0, 0, false}, {0, 1, true}, {1, 1, false}, {1, 0, false}};
    for (const Case &c : cases)
    {
        // Both flags must be set before AddCar, because the driver is chosen while the car is
        // being made.
        TheRaceParameters.DragRace = c.Drag;
        TheRaceParameters.DriftTypeRace = c.Drift;
        // The id differs in each row (10, 11, 13, 12), as the cars of earlier rows are still in
        // the world.
        Car *car = AddCar(10 + c.Drag * 2 + c.Drift, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_RACE_CAR);
        EXPECT_EQ(dynamic_cast<DriftDriver *>(car->Driver) != nullptr, c.Drifter) << (int)c.Drag << (int)c.Drift;
        EXPECT_EQ(dynamic_cast<PsychoDriver *>(car->Driver) != nullptr, !c.Drifter) << (int)c.Drag << (int)c.Drift;
        EXPECT_TRUE(car->Controller->IsRacer());
    }
    // The drag controller makes its own driver.
    Car *drag = AddCar(20, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_DRAG);
    // The last row's flags still hold here, so this car and the three after it are made with
    // DragRace 1 and DriftTypeRace 0.
    EXPECT_NE(dynamic_cast<DragDriver *>(drag->Driver), nullptr);
    Car *traffic = AddCar(21, DRIVER_KIND_TRAFFIC, 0, 0, CONTROLLER_KIND_TRAFFIC);
    EXPECT_NE(dynamic_cast<PsychoDriver *>(traffic->Driver), nullptr);
    Car *remote = AddCar(22, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_ONLINE);
    EXPECT_NE(dynamic_cast<NullDriver *>(remote->Driver), nullptr);
    EXPECT_NE(dynamic_cast<RealDriver *>(AddCar(23, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL)->Driver), nullptr);
}

// Controllers and drivers that note their steps.
std::vector<std::string> sSteps;

// Update only logs and does not call NullDriver's, so a "D" entry marks the driver's turn and
// nothing else.
struct LoggedDriver : public NullDriver
{
    int Id;
    explicit LoggedDriver(int id) : Id(id) {}
    void Update(float) override { sSteps.push_back("D" + std::to_string(Id)); }
};

template <class Base> struct Logged : public Base
{
    template <class... A> explicit Logged(Car *car, A... a) : Base(car, a...)
    {
        // Base's constructor has already made a driver of its own, which would leak if it were
        // merely overwritten. The car needs its CarId by now, as the replacement copies it.
        delete this->Driver;
        this->Driver = new LoggedDriver(car->CarId);
    }
    void Update(float dt) override
    {
        // Logged before Base::Update runs, so the entries give the order in which the updates
        // begin, while the real controller still does its work.
        sSteps.push_back("C" + std::to_string(this->Owner->CarId));
        Base::Update(dt);
    }
};

CarController *MakeLoggedReal(Car *car)
{
    return new Logged<RealController>(car);
}
CarController *MakeLoggedRacer(Car *car)
{
    return new Logged<RaceCarController>(car);
}
CarController *MakeLoggedTraffic(Car *car)
{
    return new Logged<TrafficController>(car);
}

TEST_F(AITest, RacersThenTrafficThenTheHumanThenEveryDriver)
{
    const CarControllerRow logged[] = {
        {CONTROLLER_KIND_REAL, MakeLoggedReal},
        {CONTROLLER_KIND_RACE_CAR, MakeLoggedRacer},
        {CONTROLLER_KIND_TRAFFIC, MakeLoggedTraffic},
    };
    // Registered before any AddCar, since a car gets its controller from the table when it is
    // made. The count must match the rows of the array above.
    RegisterCarControllerRows(logged, 3);
    // Added out of order: the world's array puts the human first, then the racers.
    for (int i = 0; i < 5; i++)
        AddCar(20 + i, DRIVER_KIND_TRAFFIC, 10.0f * i, 20, CONTROLLER_KIND_TRAFFIC);
    AddCar(11, DRIVER_KIND_RACER, 0, 10, CONTROLLER_KIND_RACE_CAR);
    AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    AddCar(12, DRIVER_KIND_RACER, 10, 10, CONTROLLER_KIND_RACE_CAR);
    GetWorld()->RebuildCarArray();
    // Drops anything logged while the cars were being added, so the comparison covers exactly one
    // step.
    sSteps.clear();
    Step();
    // Eight cars give sixteen entries. The controllers go by group, with the human last, but the
    // drivers follow the car array, with the human first. No driver runs until the last controller
    // has, so each one acts on decisions from the same step.
    const std::vector<std::string> expected = {"C11", "C12", "C20", "C21", "C22", "C23", "C24", "C1",
                                               "D1",  "D11", "D12", "D20", "D21", "D22", "D23", "D24"};
    EXPECT_EQ(sSteps, expected);
    // The table outlives this test, so the logging makers must not stay in it. The check above is
    // an EXPECT, not an ASSERT, so this line is reached even when the order is wrong.
    RegisterCarControllers();
}

TEST_F(AITest, ATrackedCarKeepsItsRoadWithinFiveMetresAndSearchesEveryRoadBeyond)
{
    FlatTrackDesc track;
    track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 3));
    track.Roads.Roads.push_back(StraightRoad(2, bVector2(31, 0), bVector2(1, 0), 2));
    LoadTrack(track);
    const RoadSegment *lastOfA = SegmentAt(1, 2);
    const RoadSegment *firstOfB = SegmentAt(2, 0);
    ASSERT_NE(lastOfA, nullptr);
    ASSERT_NE(firstOfB, nullptr);

    Car *car = AddCar(3, DRIVER_KIND_HUMAN, 25, 0, CONTROLLER_KIND_ONLINE);
    TrackedController *c = static_cast<TrackedController *>(car->Controller);
    struct Case
    {
        float X;
        const RoadSegment *Expected;
    };
    // Road A ends at x = 30; road B's first segment holds both places.
    const Case cases[] = {{34.0f, lastOfA}, {36.0f, firstOfB}};
    // Road A's end is 4 m behind the car at x = 34, within the limit, so its segment is kept
    // although road B lies under the car. At x = 36 the end is 6 m behind, and the search finds
    // road B.
    for (const Case &k : cases)
    {
        // Each case starts again from road A, so its result does not depend on the case before.
        c->SetRoadSegment(const_cast<RoadSegment *>(lastOfA));
        c->Decisions[0] = DECISION_IN_USE | DECISION_WRITTEN | DECISION_KEEP;
        MoveBody(car, bVector3(k.X, 0, car->Body.position.z), bVector3(8, 0, 0));
        c->ResnapRoadSegment(true);
        EXPECT_EQ(c->CurrentSegment, k.Expected) << k.X;
        EXPECT_EQ(c->Decisions[0], (uint32_t)DECISION_KEEP) << "bits 0 and 1 cleared";
        EXPECT_FLOAT_EQ(c->TrackTimer, 0.1f);
        EXPECT_FLOAT_EQ(c->LastSpeed, 8.0f);
    }

    // The tracking step re-snaps every 0.1 s and measures the acceleration over it.
    c->SetRoadSegment(const_cast<RoadSegment *>(lastOfA));
    MoveBody(car, bVector3(34, 0, car->Body.position.z), bVector3(10, 0, 0));
    // The loop left the timer at 0.1 s and this step takes it to 0.05 s, so no re-snap is due and
    // LastSpeed stays 8.
    c->Update(0.05f);
    EXPECT_EQ(c->CurrentSegment, lastOfA);
    MoveBody(car, bVector3(36, 0, car->Body.position.z), bVector3(11, 0, 0));
    c->Update(0.0625f);
    EXPECT_EQ(c->CurrentSegment, firstOfB);
    // The steps add up to 0.05 + 0.0625 = 0.1125 s, which is the time divided by, not the nominal
    // 0.1 s. The speed change is 11 - 8 = 3, counted from the last re-snap; the 10 m/s in between
    // was never recorded.
    EXPECT_NEAR(c->Acceleration, 3.0f / 0.1125f, 1e-3f);

    // Off every road: no segment, and the distance outside the road is then 0.
    MoveBody(car, bVector3(500, 500, car->Body.position.z), bVector3(0, 0, 0));
    c->ResnapRoadSegment(false);
    EXPECT_EQ(c->CurrentSegment, nullptr);
    EXPECT_EQ(c->GetDistanceOutsideRoad(), 0.0f);
    c->SetRoadSegment(const_cast<RoadSegment *>(firstOfB));
    // The road runs along +x, so its right side is -y. No re-snap follows, so the distance is
    // taken from the segment set by hand: 7 - 5 = 2.
    MoveBody(car, bVector3(35, -7, car->Body.position.z), bVector3(0, 0, 0));
    EXPECT_NEAR(c->GetDistanceOutsideRoad(), 2.0f, 1e-4f) << "7 m right of a road 5 m wide each side";
}

// A driver that notes the blocks open around its own snapshot.
struct BlockProbe : public NullDriver
{
    std::vector<std::string> Open;
    void DoSnapshot(SnapshotStream *stream) override
    {
        Open.clear();
        // Depth is the index of the innermost open block, hence the <=. The names come out
        // outermost first.
        for (int i = 0; i <= stream->Depth; i++)
            Open.push_back(stream->Blocks[i].Name);
        NullDriver::DoSnapshot(stream);
    }
};

TEST_F(AITest, TheTrackedBlockHoldsTheControllerBlock)
{
    Car *car = AddCar(3, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_ONLINE);
    TrackedController *c = static_cast<TrackedController *>(car->Controller);
    BlockProbe *probe = new BlockProbe;
    delete c->Driver;
    c->Driver = probe;
    // The four values all differ, so fields read back in the wrong order would show.
    c->TrackTimer = 0.04f;
    c->Acceleration = -2.5f;
    c->LastSpeed = 17.0f;
    c->TravelDirection = 0;
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    c->DoSnapshot(&s);
    s.Finish();
    EXPECT_EQ(probe->Open, (std::vector<std::string>{"TrackedController", "CarController"}));

    // A second controller does the reading, so the values set on the first can reach it only
    // through the stream.
    OnlineController back(car);
    s.Start(SNAPSHOT_READ);
    back.DoSnapshot(&s);
    // Reading must use up exactly what was written; a field missing on either side would leave the
    // two unequal.
    EXPECT_EQ(s.Position, s.Size);
    EXPECT_FLOAT_EQ(back.TrackTimer, 0.04f);
    EXPECT_FLOAT_EQ(back.Acceleration, -2.5f);
    EXPECT_FLOAT_EQ(back.LastSpeed, 17.0f);
    EXPECT_EQ(back.TravelDirection, 0);
}

TEST_F(AITest, AnOnlineCarTakesTheSimplifiedMoverOnItsSectionAndNoneOffIt)
{
    Car *car = AddCar(3, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_ONLINE);
    car->Controller->OnWorldGeometryChanged(true);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_MELLOW);
    // The car has not moved between the two calls, so the argument alone decides. Passing true
    // first shows that a mover already in place is given up.
    car->Controller->OnWorldGeometryChanged(false);
    EXPECT_EQ(car->MoverKind, MOVER_KIND_NONE);
    EXPECT_FALSE(car->Controller->IsRacer());
    EXPECT_EQ(car->Controller->GetLane(), -1);
}

} // namespace
} // namespace aitest
