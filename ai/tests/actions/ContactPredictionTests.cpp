// When two cars following their paths would first touch: head-on cars on
// their drive targets, the time limit, and cars whose motion gives their path.
#include "ai/actions/ContactPrediction.h"
#include "ai/actions/DrivingInformation.h"
#include "ai/actions/ObstacleQueries.h"
#include "ai/tests/AITestSupport.h"
#include "control/CarDriver.h"
#include "race/world/Avoidable.h"

#include <gtest/gtest.h>

namespace aitest
{
namespace
{

class ContactPredictionTest : public AITest
{
  protected:
    // A car at x facing +x (heading 0) or -x (0x8000) at the speed, whose
    // driver follows a straight target 200 m along its heading.
    Car *Driving(int id, float x, int heading, float speed)
    {
        Car *car = AddCar(id, DRIVER_KIND_RACER, x, 0, CONTROLLER_KIND_RACE_CAR);
        car->Place(bVector3(x, 0, 0), speed, heading);
        const float sign = heading == 0 ? 1.0f : -1.0f;
        MoveBody(car, bVector3(x, 0, 0), bVector3(sign * speed, 0, 0));
        DriveTarget &t = car->Driver->Target;
        t.Clear();
        for (int k = 1; k <= 20; k++)
            t.AddPoint(bVector3(x + sign * 10.0f * (float)k, 0, 0), DRIVE_TARGET_NO_ROAD, DRIVE_TARGET_NO_ROAD,
                       DRIVE_TARGET_NO_LINE, false, nullptr);
        return car;
    }

    static float HalfLength(const Car *car)
    {
        bVector3 min, max;
        car->GetLocalBounds(&min, &max);
        return (max.x - min.x) * 0.5f;
    }
};

TEST_F(ContactPredictionTest, HeadOnCarsMeetHalfwayLessTheirHalfLengths)
{
    Car *a = Driving(1, 0.0f, 0, 10.0f);
    Car *b = Driving(2, 100.0f, 0x8000, 10.0f);
    DrivingInformation info(a);
    float time = 0.0f;
    EXPECT_TRUE(PredictContactTime(a->Driver->Target, b->AvoidableRecord, 10.0f, info, &time));
    EXPECT_NEAR(time, 5.0f - (HalfLength(a) + HalfLength(b)) / 20.0f, 0.01f);

    // Not within a 3 s limit.
    EXPECT_FALSE(PredictContactTime(a->Driver->Target, b->AvoidableRecord, 3.0f, info, &time));
    EXPECT_EQ(time, NO_OBSTACLE);
}

TEST_F(ContactPredictionTest, CarsOnParallelPathsAndAnEmptyOwnPathNeverMeet)
{
    Car *a = Driving(1, 0.0f, 0, 10.0f);
    Car *b = Driving(2, 100.0f, 0x8000, 10.0f);
    DrivingInformation info(a);
    // The other car's path 10 m to the side.
    DriveTarget &t = b->Driver->Target;
    for (int k = 0; k < t.Count; k++)
        t.Points[k].y = 10.0f;
    b->Body.position.y = 10.0f;
    float time = 0.0f;
    EXPECT_FALSE(PredictContactTime(a->Driver->Target, b->AvoidableRecord, 20.0f, info, &time));
    EXPECT_EQ(time, NO_OBSTACLE);

    DriveTarget empty;
    empty.Clear();
    EXPECT_FALSE(PredictContactTime(empty, b->AvoidableRecord, 20.0f, info, &time));
}

TEST_F(ContactPredictionTest, AnAvoidableWithoutACarTakesThePathOfItsMotion)
{
    Car *a = Driving(1, 0.0f, 0, 10.0f);
    DrivingInformation info(a);
    // A loose object standing 30 m ahead of the car.
    Avoidable *loose = Avoidable::Create();
    const bVector3 position(30.0f, 0.0f, 0.0f), zero(0, 0, 0), forward(1, 0, 0);
    loose->SetVectors(&position, &zero, &zero, &forward);
    float time = 0.0f;
    EXPECT_TRUE(PredictContactTime(a->Driver->Target, loose, 10.0f, info, &time));
    EXPECT_NEAR(time, (30.0f - HalfLength(a)) / 10.0f, 0.05f);
    delete loose;
}

} // namespace
} // namespace aitest
