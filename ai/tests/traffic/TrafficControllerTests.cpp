// The traffic car's controller: its turn in the non-racers' round-robin, the
// stop a hard contact causes, the stop before a road end, the mover an
// avoiding car takes and the speed limit it keeps to.
#include "ai/actions/TrafficActions.h"
#include "ai/goals/AIGoal.h"
#include "ai/tests/actions/ActionTestSupport.h"
#include "ai/traffic/TrafficController.h"
#include "base/WorldTime.h"
#include "control/CarMover.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/Collision.h"
#include "physics/collision/CollisionBodyWitness.h"
#include "race/world/Car.h"
#include "world/roads/RoadNetwork.h"

#include <gtest/gtest.h>

namespace aitest
{
namespace
{

class TrafficControllerTest : public ActionTest
{
  protected:
    Car *Traffic(int id, float x, float speed)
    {
        // Lane 2 lies 1.5 m right of the centre: y = -1.5 travelling +x.
        Car *car = AddCar(id, DRIVER_KIND_TRAFFIC, x, -1.5f, CONTROLLER_KIND_TRAFFIC);
        GetWorld()->RebuildCarArray();
        MoveBody(car, bVector3(x, -1.5f, 0.0f), bVector3(speed, 0.0f, 0.0f));
        return car;
    }

    // A straight road that ends in a road end at its last segment.
    void LoadDeadEndRoad(int segments)
    {
        RoadDesc road = StraightRoad(1, bVector2(-100.0f, 0.0f), bVector2(1.0f, 0.0f), segments, 10.0f);
        road.Lanes[0][0] = road.Lanes[1][0] = 1;
        for (RoadSegmentDesc &s : road.Segments)
        {
            s.LaneOffsets = {0.0f, 0.0f, 1.5f, 4.5f, 0.0f, 0.0f, 1.5f, 4.5f, 0.0f, 0.0f};
            s.LaneSpeeds = {30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
        }
        road.Segments.back().Links[0] = 0;
        FlatTrackDesc desc;
        desc.Roads.Roads = {road};
        desc.Roads.Links = {RoadLinkDesc{1, segments - 1, 1, segments - 1, LINK_REVERSED, LINK_REVERSED, 0}};
        LoadTrack(desc);
    }
};

TEST_F(TrafficControllerTest, WithTenNonRacersNumberThreeThinksOnlyInFramesSevenModTwenty)
{
    LoadRoad();
    Racer(100, -50.0f, 0.0f, 0.0f);
    Racer(101, -40.0f, 0.0f, 0.0f);
    for (int i = 0; i < 10; i++) Traffic(50 + i, 10.0f * (float)i, 0.0f);
    World *w = GetWorld();
    ASSERT_EQ(w->CarCount - w->RacerCount, 10);
    for (int frame = 0; frame < 100; frame++)
    {
        gWorldTime.FrameCounter = frame;
        int thinking = 0;
        for (int i = 0; i < 10; i++)
        {
            const TrafficController *c = GetTrafficController(w->Cars[w->RacerCount + i]);
            ASSERT_NE(c, nullptr);
            thinking += c->IsTrafficThinkDue() ? 1 : 0;
        }
        const bool third = GetTrafficController(w->Cars[w->RacerCount + 3])->IsTrafficThinkDue();
        EXPECT_EQ(third, frame % 20 == 7) << frame;
        EXPECT_EQ(thinking, frame % 2 == 1 ? 1 : 0) << frame;
    }
}

// A hard bump stops the car. Against a human's car, the stop lasts while the contact does: with
// nothing touching it any more the car drives on at its next think. Against a computer racer the
// stop is for good, as is a commanded stop (a road end): both wait for a restart.
TEST_F(TrafficControllerTest, AContactStrongerThanThirtyStopsTheCarForGoodUnlessAHumanHoldsIt)
{
    LoadRoad();
    const struct
    {
        bool StandingHuman;
        uint8_t Stop;
    } rows[] = {{true, AI_STOP_HELD_BY_CONTACT}, {false, AI_STOP_COMMANDED}};
    int id = 50;
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.StandingHuman ? "a human's car" : "a computer racer");
        Car *car = Traffic(id++, 0.0f, 10.0f);
        Car *other = row.StandingHuman ? AddCar(id++, DRIVER_KIND_HUMAN, -5.0f, -1.5f, CONTROLLER_KIND_NULL)
                                       : Racer(id++, -5.0f, -1.5f, 12.0f);
        GetWorld()->RebuildCarArray();
        if (row.StandingHuman) MoveBody(other, bVector3(-5.0f, -1.5f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        TrafficController *c = GetTrafficController(car);
        ASSERT_NE(c, nullptr);
        CollisionBodyWitness *pair = new CollisionBodyWitness(car->CarBody, other->CarBody);
        ASSERT_NE(pair, nullptr);
        const bVector3 point = car->Body.position - bVector3(2.0f, 0.0f, 0.0f);
        pair->CreateCollision(&point);
        Collision *contact = car->CarBody->GetCollision(0);
        ASSERT_NE(contact, nullptr);

        contact->ImpulseSumLength = 29.0f;
        c->Update(0.01f);
        EXPECT_EQ(c->Stopped, AI_STOP_NONE) << "a light bump";
        contact->ImpulseSumLength = 31.0f;
        c->Update(0.01f);
        EXPECT_EQ(c->Stopped, row.Stop);
        contact->ImpulseSumLength = 0.0f;
        for (int f = 0; f < 200; f++)
        {
            gWorldTime.FrameCounter++;
            c->Update(0.01f);
        }
        EXPECT_EQ(c->Stopped, row.Stop) << "stopped while the contact lasts";
        delete pair;
        for (int f = 0; f < 200; f++)
        {
            gWorldTime.FrameCounter++;
            c->Update(0.01f);
        }
        if (row.StandingHuman)
        {
            EXPECT_EQ(c->Stopped, AI_STOP_NONE) << "drives on with the contact gone";
            EXPECT_GT(c->Driver->GetTargetSpeed(), 1.0f);
        }
        else
            EXPECT_EQ(c->Stopped, AI_STOP_COMMANDED) << "stays stopped with the contact gone";
        c->StopCar();
        for (int f = 0; f < 200; f++)
        {
            gWorldTime.FrameCounter++;
            c->Update(0.01f);
        }
        EXPECT_EQ(c->Stopped, AI_STOP_COMMANDED) << "a commanded stop is not a contact's to lift";
        c->Restart();
        EXPECT_EQ(c->Stopped, AI_STOP_NONE);
        ASSERT_NE(c->CurrentAction, nullptr);
        EXPECT_EQ(c->CurrentAction->Type, AI_ACTION_DRIVE_TRAFFIC_LANE);
        MoveBody(car, bVector3(500.0f, 500.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        MoveBody(other, bVector3(-500.0f, 500.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
    }
}

// A car held against another (in contact, under 1 m/s, its driver wanting
// more) stops; one moving off from rest with nothing touching it drives on.
TEST_F(TrafficControllerTest, OnlyACarHeldInContactCountsAsStuck)
{
    LoadRoad();
    Car *car = Traffic(50, 0.0f, 0.0f);
    Car *other = Racer(100, 5.0f, -1.5f, 0.0f);
    TrafficController *c = GetTrafficController(car);
    c->Driver->SetSpeedCommand(20.0f, 0.0f, 0.0f, true);
    ASSERT_GT(c->Driver->GetTargetSpeed(), 1.0f);
    c->Update(0.01f);
    EXPECT_EQ(c->Stopped, 0) << "moving off from rest";
    CollisionBodyWitness *pair = new CollisionBodyWitness(car->CarBody, other->CarBody);
    ASSERT_NE(pair, nullptr);
    const bVector3 point = car->Body.position + bVector3(2.0f, 0.0f, 0.0f);
    pair->CreateCollision(&point);
    c->Driver->SetSpeedCommand(20.0f, 0.0f, 0.0f, true);
    c->Update(0.01f);
    EXPECT_NE(c->Stopped, AI_STOP_NONE) << "held against the car ahead";
    delete pair;
}

TEST_F(TrafficControllerTest, ARoadEndIsAStopAtOnceWhenReachedWithinASecond)
{
    LoadDeadEndRoad(12);
    // The road's last segment starts at x = 10; the car drives its lane.
    const struct
    {
        float Speed;
        float Gap;
        bool Stop;
    } rows[] = {
        {10.0f, 5.0f, true},   // 0.5 s
        {2.0f, 5.0f, false},   // 2.5 s
        {2.0f, 1.5f, true},    // 0.75 s
        {0.0f, 0.05f, true},   // standing: counted at 0.1 m/s
        {0.0f, 5.0f, false},
    };
    int id = 50;
    for (const auto &row : rows)
    {
        Car *car = Traffic(id++, 10.0f - row.Gap, row.Speed);
        TrafficController *c = GetTrafficController(car);
        c->SetLane(2);
        c->TravelDirection = 1;
        ASSERT_TRUE(c->UpdateDrivingInformation());
        EXPECT_EQ(c->DeadEndAhead(), row.Stop) << row.Speed << " m/s " << row.Gap << " m";
    }
}

TEST_F(TrafficControllerTest, AnAvoidingCarLeavesTheTrafficMoverForSimplifiedPhysics)
{
    LoadRoad();
    Car *car = Traffic(50, 0.0f, 10.0f);
    Car *other = Racer(100, 20.0f, -1.5f, 5.0f);
    TrafficController *c = GetTrafficController(car);
    car->SetMover(MOVER_KIND_TRAFFIC);
    ASSERT_EQ(car->MoverKind, MOVER_KIND_TRAFFIC);
    c->TakeAction(new AIActionDriveTrafficLane(0, AI_PLAN_NO_TIME_LIMIT));
    EXPECT_EQ(car->MoverKind, MOVER_KIND_TRAFFIC) << "driving the lane";
    c->TakeAction(new AIActionAvoidAvoidable(300, AI_PLAN_NO_TIME_LIMIT, other->AvoidableRecord, 2.0f, 2.0f));
    EXPECT_EQ(car->MoverKind, MOVER_KIND_MELLOW);
    EXPECT_EQ(c->CurrentAction->Type, AI_ACTION_AVOID_AVOIDABLE);
}

TEST_F(TrafficControllerTest, TheSpeedLimitNeverExceedsFiftyFiveMph)
{
    LoadRoad();
    TrafficController *c = GetTrafficController(Traffic(50, 0.0f, 0.0f));
    for (float stored : {10.0f, 24.5865f, 30.0f, 1000.0f})
    {
        c->SpeedLimit = stored;
        EXPECT_FLOAT_EQ(c->GetSpeedLimit(), stored < 24.5865f ? stored : 24.5865f) << stored;
    }
    EXPECT_EQ(c->GetSkill(), -1) << "no skill until placed";
}

// The goal decides whether a car keeps to the alternate roads: an ambient traffic car does, and
// stops where it finds itself off its road; a plain traffic car (or one without a goal) drives
// on. Without an emitter both look for their road over the whole road table.
TEST_F(TrafficControllerTest, AnAmbientTrafficCarKeepsToTheAlternateRoadsAndStopsOffThem)
{
    LoadRoad();
    Car *car = Traffic(50, 0.0f, 10.0f);
    TrafficController *c = GetTrafficController(car);
    const struct
    {
        int Goal;  // AI_GOAL_NONE: no goal
        bool Alternate;
    } cases[] = {{AI_GOAL_BE_AMBIENT_TRAFFIC_CAR, true}, {AI_GOAL_BE_TRAFFIC_CAR, false}, {AI_GOAL_NONE, false}};
    for (const auto &k : cases)
    {
        SCOPED_TRACE(testing::Message() << "goal " << k.Goal);
        c->Restart();
        if (k.Goal == AI_GOAL_NONE)
            c->ClearGoal();
        else
            c->SetGoal(k.Goal);
        ASSERT_EQ(c->Stopped, 0);
        EXPECT_EQ(c->UsesAlternateRoads(), k.Alternate);
        c->OnOffRoad();
        EXPECT_EQ(c->Stopped, k.Alternate ? 1 : 0);
        EXPECT_EQ(c->GetCandidateRoadCount(), ROAD_TABLE_SIZE);
        for (int i : {0, 1, ROAD_TABLE_SIZE - 1}) EXPECT_EQ(c->GetCandidateRoad(i), i);
    }
}

} // namespace
} // namespace aitest
