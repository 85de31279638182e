#include "race/tests/RaceTestSupport.h"

#include "base/StringHash.h"
#include "race/rules/RaceParameters.h"
#include "race/RaceLinks.h"
#include "world/sections/TopologySectionTable.h"

namespace racetest
{
namespace
{

class CarSurroundingsTest : public RaceTest
{
  protected:
    // Places a car at (x, y) moving along +x at speed.
    void Move(Car *car, float x, float y, float speed)
    {
        car->Place(bVector3(x, y, 0), speed, 0);
        car->Body.SetVelocity(bVector3(speed, 0, 0));
    }
};

TEST_F(CarSurroundingsTest, SlipstreamBehindACar)
{
    Car *leader = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *follower = AddCar(2, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Move(leader, 100.0f, 0, 5.0f);
    struct Case
    {
        const char *name;
        float x, y;
        float factor;
    };
    const Case cases[] = {
        {"10 m behind: range 10, at its end", 90.0f, 0, 0.0f},
        {"2 m behind: a fifth of the range", 98.0f, 0, 0.9f},
        {"5 m behind: half the range", 95.0f, 0, 0.65f},
        {"beside", 100.0f, 3.0f, 0.0f},
        {"ahead", 105.0f, 0, 0.0f},
    };
    for (const Case &c : cases)
    {
        Move(follower, c.x, c.y, 5.0f);
        EXPECT_NEAR(follower->GetSlipstreamFrom(leader), c.factor, 1e-5f) << c.name;
    }
    Move(leader, 100.0f, 0, 0.9f);
    Move(follower, 98.0f, 0, 0.9f);
    EXPECT_EQ(follower->GetSlipstreamFrom(leader), 0.0f) << "below 1 m/s nothing";
}

TEST_F(CarSurroundingsTest, SlipstreamOfSeveralRacersIsCapped)
{
    Car *me = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *a = AddCar(2, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *b = AddCar(3, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *c = AddCar(4, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    Move(me, 0, 0, 20.0f);
    Move(a, 3.0f, 0, 20.0f);
    Move(b, 4.0f, 0, 20.0f);
    Move(c, 5.0f, 0, 20.0f);
    EXPECT_GT(me->GetSlipstreamFrom(a) + me->GetSlipstreamFrom(b), 0.9f);
    EXPECT_FLOAT_EQ(me->GetSlipstreamFactor(), 0.9f);
    Step();
    EXPECT_FLOAT_EQ(me->SlipstreamFactor, 0.9f) << "stored before the controllers run";
}

TEST_F(CarSurroundingsTest, BarrierGroupsForRacersOnly)
{
    // The track's groups, in an order of their own, and one that is not asked for.
    FlatTrackDesc d;
    d.PolygonGroups = {"ALWAYS", "BARRIERS_4007", "BARRIERS_4001", "BARRIERS_DEMO", "PLAYER_BARRIERS_4007"};
    LoadTrack(d);
    TheRaceParameters.TrackNumber = 4007;
    Car *racer = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    Car *traffic = AddCar(2, DRIVER_KIND_TRAFFIC, 0, 0, CONTROLLER_KIND_NULL);
    ASSERT_EQ(racer->Collider.ExtraGroupCount, 3);
    const char *expected[3] = {"PLAYER_BARRIERS_4007", "BARRIERS_DEMO", "BARRIERS_4007"};
    for (int i = 0; i < 3; i++)
    {
        ASSERT_NE(racer->Collider.ExtraGroups[i], nullptr) << i;
        EXPECT_EQ(racer->Collider.ExtraGroups[i]->Key, bStringHash(expected[i])) << i;
    }
    EXPECT_EQ(traffic->Collider.ExtraGroupCount, 0);
    TheRaceParameters.SetDefaults();
}

std::vector<int> sEffects;
void RecordEffect(Car *, int type, float, int, const bVector3 *)
{
    sEffects.push_back(type);
}

TEST_F(CarSurroundingsTest, NitrousAndWaterEffects)
{
    gRaceCarRenderLinks.EmitCarEffect = RecordEffect;
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_NULL);
    sEffects.clear();
    car->UpdateEffects(0.0f);
    EXPECT_TRUE(sEffects.empty());

    car->Body.nitrousStart = gWorldTime.Ticks4000;
    car->UpdateEffects(0.0f);
    EXPECT_EQ(sEffects, (std::vector<int>{13})) << "standing still: the idle nitrous effect";
    car->Driver->Gas = 1.0f;
    car->Body.SetVelocity(bVector3(10, 0, 0));
    sEffects.clear();
    car->UpdateEffects(0.0f);
    EXPECT_EQ(sEffects, (std::vector<int>{1, 10})) << "the road's speed effect (22 mph), then nitrous";

    // Fast through a puddle near a player: the splash window opens.
    car->Body.nitrousStart = 0;
    car->Body.SetWheelSurface(0, 13);
    car->Body.SetVelocity(bVector3(12, 0, 0));
    gWorldTime.Ticks60 = 500;
    car->UpdateEffects(10.0f);
    EXPECT_EQ(car->SplashWindowStart, 560);
    car->SplashWindowStart = car->SplashWindowEnd = 0;
    car->UpdateEffects(70.0f);
    EXPECT_EQ(car->SplashWindowStart, 0) << "beyond 60 m no splash";
    ResetRaceLinks();
}

} // namespace
} // namespace racetest
