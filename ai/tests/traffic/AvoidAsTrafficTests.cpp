// A traffic car behind a human's car: it takes a free lane beside it; with
// none free it drives round a standing one, and boxed in it creeps up to 15 m
// behind at 6 m/s and stops closer.
#include "ai/actions/TrafficActions.h"
#include "ai/tests/actions/ActionTestSupport.h"
#include "ai/traffic/TrafficController.h"
#include "race/world/Car.h"

#include <gtest/gtest.h>

#include <cmath>

namespace aitest
{
namespace
{

class AvoidAsTrafficTest : public ActionTest
{
  protected:
    Car *Own = nullptr;
    Car *Human = nullptr;

    // The road's lanes 2 and 3 lie 1.5 and 4.5 m right of its centre (-y
    // travelling +x).
    void SetUpScene(float humanAhead, bool blockLaneThree)
    {
        LoadRoad();
        Own = AddCar(50, DRIVER_KIND_TRAFFIC, 0.0f, -1.5f, CONTROLLER_KIND_TRAFFIC);
        Human = AddCar(1, DRIVER_KIND_HUMAN, humanAhead, -1.5f, CONTROLLER_KIND_NULL);
        if (blockLaneThree) Racer(100, humanAhead - 1.0f, -4.5f, 0.0f);
        GetWorld()->RebuildCarArray();
        MoveBody(Own, bVector3(0.0f, -1.5f, 0.0f), bVector3(10.0f, 0.0f, 0.0f));
        MoveBody(Human, bVector3(humanAhead, -1.5f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
    }

    // The action against the human's car with the contact time the lane
    // search finds for it, updated once.
    AIActionAvoidAvoidableAsTraffic *Avoid(DrivingInformation *info)
    {
        const NearbyCar *human = info->GetEntryOf(Human);
        EXPECT_NE(human, nullptr);
        const float gap = human != nullptr ? info->GetGap(*human) : 0.0f;
        auto *a = new AIActionAvoidAvoidableAsTraffic(400, AI_PLAN_NO_TIME_LIMIT, Human->AvoidableRecord, gap / 10.0f);
        a->Update(info);
        return a;
    }
};

// With no lane free beside the standing human's car, the car drives round it slowly on its lane,
// beside it (clear of it by a metre), when that way is clear; boxed in on both sides it creeps up
// to 15 m behind at 6 m/s and stops closer.
TEST_F(AvoidAsTrafficTest, BoxedInBehindAStandingHumanItDrivesRoundOrCreepsUpAndStops)
{
    const struct
    {
        float Ahead;
        bool OtherSideBlocked;
        float Speed;
    } rows[] = {{28.0f, true, 6.0f}, {12.0f, true, 0.0f}, {12.0f, false, 6.0f}, {28.0f, false, 6.0f}};
    SetUpScene(rows[0].Ahead, true);
    Car *beside = GetWorld()->FindCar(100);
    ASSERT_NE(beside, nullptr);
    // A car standing across the road's centre from the racer (one without a route of its own,
    // which the path test meets where it stands).
    Car *across = AddCar(101, DRIVER_KIND_TRAFFIC, rows[0].Ahead - 1.0f, 1.5f, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    for (const auto &row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.Ahead << " m ahead, " << (row.OtherSideBlocked ? "boxed in" : "one side free"));
        MoveBody(Human, bVector3(row.Ahead, -1.5f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        MoveBody(beside, bVector3(row.Ahead - 1.0f, -4.5f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        MoveBody(across, bVector3(row.OtherSideBlocked ? row.Ahead - 1.0f : -200.0f, 1.5f, 0.0f),
                 bVector3(0.0f, 0.0f, 0.0f));
        DrivingInformation *info = Look(Own, 2);
        std::unique_ptr<AIActionAvoidAvoidableAsTraffic> a(Avoid(info));
        EXPECT_EQ(info->Choice.Line, 2) << "no lane free beside";
        EXPECT_FLOAT_EQ(a->TargetSpeed, row.Speed);
        EXPECT_EQ(a->Threat.Get(), Human->AvoidableRecord);
        const NearbyCar *human = info->GetEntryOf(Human);
        ASSERT_NE(human, nullptr);
        const float clear = std::fabs(info->Choice.Offset - human->GetLateral(2));
        if (row.OtherSideBlocked)
            EXPECT_EQ(info->Choice.Offset, 0.0f) << "on the lane";
        else
            EXPECT_GE(clear, 2.0f * human->HalfWidth + 1.0f - 0.01f) << "beside the human's car, a metre clear";
    }
}

TEST_F(AvoidAsTrafficTest, WithTheNextLaneFreeItTakesThatLane)
{
    SetUpScene(20.0f, false);
    DrivingInformation *info = Look(Own, 2);
    std::unique_ptr<AIActionAvoidAvoidableAsTraffic> a(Avoid(info));
    EXPECT_EQ(info->Choice.Line, 3);
    EXPECT_GT(a->Target.Count, 0) << "its target laid on the new lane";
}

} // namespace
} // namespace aitest
