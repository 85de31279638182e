/*
 * Checks the starting state of a CarDriver, its snapshot round trip and the travel direction kept
 * by a CarController. Two small subclasses stub out virtual methods so that the base classes can
 * be created and tested directly. The snapshot tests write one object, finish the stream, start it
 * again for reading and load a second object, so what arrives can only have come through the
 * stream.
 */
#include "control/CarController.h"
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "world/roads/RoadNetwork.h"
#include "base/SnapshotStream.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct Driver : public CarDriver
{
    void Update(float) override {}
    void ReleaseGear() override {}
    void SetSpeedCommand(float, float, float, bool) override {}
    int GetCarId() override { return 0; }
};

TEST(CarDriver, NewDriverIsAtRest)
{
    Driver d;
    EXPECT_EQ(d.GearRequest, 1);
    EXPECT_EQ(d.GearTarget, 1);
    EXPECT_EQ(d.Gas, 0.0f);
    EXPECT_EQ(d.HydraulicPressurize[3], 0.0f);
    EXPECT_EQ(d.Target.Count, 0);
    EXPECT_EQ(d.GetJoystickPort(), -1);
    EXPECT_FLOAT_EQ(d.SetGas(1.5f), 1.5f) << "stored unclamped";
    EXPECT_FLOAT_EQ(d.Gas, 1.5f);
}

TEST(CarDriver, SnapshotCarriesInputsCountersAndTarget)
{
    Driver a;
    a.Steering = 0xF000;
    a.SetGas(0.5f);
    a.SetBrake(0.25f);
    a.SetHandbrake(1.0f);
    a.GearRequest = -3;
    // 300 does not fit in a byte: 300 - 256 = 44 is what the reader gets back. The -3 above does
    // fit and keeps its sign.
    a.GearTarget = 300;
    a.Target.Count = 2;
    a.Target.Points[1] = bVector3(7, 8, 9);
    a.Target.RoadNumbers[1] = 44;
    a.Target.Length = 12.5f;
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    a.DoSnapshot(&s);
    s.Finish();

    Driver b;
    s.Start(SNAPSHOT_READ);
    b.DoSnapshot(&s);
    // The read must use up exactly the bytes that were written; a field saved but not loaded, or
    // the reverse, would leave the position off the end.
    EXPECT_EQ(s.Position, s.Size);
    EXPECT_EQ(b.Steering, 0xF000);
    EXPECT_FLOAT_EQ(b.Gas, 0.5f);
    EXPECT_FLOAT_EQ(b.Brake, 0.25f);
    EXPECT_FLOAT_EQ(b.Handbrake, 1.0f);
    EXPECT_EQ(b.GearRequest, -3);
    EXPECT_EQ(b.GearTarget, 44) << "300 travels in one byte";
    EXPECT_EQ(b.Target.Count, 2);
    EXPECT_EQ(b.Target.Points[1].y, 8.0f);
    EXPECT_EQ(b.Target.RoadNumbers[1], 44);
    EXPECT_FLOAT_EQ(b.Target.Length, 12.5f);
}

TEST(DriveTarget, DamagedCountEmptiesTheTarget)
{
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    DriveTarget t;
    t.Clear();
    // One more than the 20 points a target can hold, which the reader has to refuse.
    t.Count = 21;
    t.DoSnapshot(&s);
    s.Finish();
    DriveTarget r;
    r.Clear();
    // Starts from a count other than 0, so the 0 expected below must come from the failed read.
    r.Count = 3;
    s.Start(SNAPSHOT_READ);
    r.DoSnapshot(&s);
    EXPECT_TRUE(s.Failed);
    EXPECT_EQ(r.Count, 0);
}

struct Controller : public CarController
{
    Controller() : CarController(nullptr) {}
    void Update(float) override {}
    int GetLane() override { return -1; }
    void SetLane(int) override {}
    void *GetFuturePoints() override { return nullptr; }
    bool IsRacer() override { return false; }
    float GetDistanceOutsideRoad() override { return 0; }
    void ResnapRoadSegment(bool) override {}
    void Restart() override {}
    bool MustTakeConnection(RoadLink *) override { return false; }
    bool WantsConnection(RoadLink *) override { return false; }
    void OnConnectionChosen(RoadLink *) override {}
    bool RemembersDecisions(RoadLink *) override { return false; }
    float GetLookAheadTime() override { return 0; }
};

TEST(CarController, ReversingConnectionsFlipTheTravelDirection)
{
    Controller c;
    EXPECT_EQ(c.TravelDirection, 1);
    RoadLink link = {};
    c.OnConnectionPassed(&link);
    EXPECT_EQ(c.TravelDirection, 1);
    // Bit 23 of the link's flags is what turns the direction from 1 to 0; the link passed before
    // it, with no flags, left it at 1.
    link.Flags = 1u << 23;
    c.OnConnectionPassed(&link);
    EXPECT_EQ(c.TravelDirection, 0);
    c.ChooseMover(nullptr, true); // without the race's links nothing happens
    EXPECT_EQ(GetMoverKindName(MOVER_KIND_BELT), std::string("BELT_MOVEMENT"));
}

} // namespace
