// Reset zones acting on a car: a RESET zone asks the car's reset, a
// RESET_TO_POINT zone moves the car to the zone's point and heading, and a
// zone with a height acts only below it.
#include "race/tests/RaceTestSupport.h"

#include "race/world/ResetZones.h"
#include "world/paths/TrackPathRecords.h"

#include <cstring>

namespace racetest
{
namespace
{

class ResetZonesTest : public RaceTest
{
  protected:
    static TrackPathZone Zone(int type, float x, float y, float height, float heading)
    {
        TrackPathZone z;
        // Fields not set below stay zero, so a zone differs from another only in its type and
        // placement.
        std::memset(&z, 0, sizeof(z));
        z.Type = (uint32_t)type;
        z.Placement[0] = x;
        z.Placement[1] = y;
        z.Placement[2] = height;
        z.Placement[3] = heading;
        return z;
    }
};

TEST_F(ResetZonesTest, AResetZoneAsksTheResetAndAPointZoneMovesTheCar)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 30.0f, 5.0f, CONTROLLER_KIND_NULL);
    ASSERT_NE(car, nullptr);
    const TrackPathZone reset = Zone(ZONE_RESET, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(ApplyResetZone(car, &reset));
    // The zone only raises the request; it does not move the car itself.
    EXPECT_EQ(car->ResetRequest, 1);
    EXPECT_NEAR(car->Body.position.x, 30.0f, 0.01f) << "the reset itself comes with the car's update";

    // Cleared so that the next check shows the point zone moving the car directly, without raising
    // a request.
    car->ResetRequest = 0;
    const TrackPathZone point = Zone(ZONE_RESET_TO_POINT, 120.0f, -40.0f, 0.0f, 16384.0f);
    EXPECT_TRUE(ApplyResetZone(car, &point));
    EXPECT_EQ(car->ResetRequest, 0);
    EXPECT_NEAR(car->Body.position.x, 120.0f, 0.01f);
    EXPECT_NEAR(car->Body.position.y, -40.0f, 0.01f);
    // The zone stores its heading as a float in the car's own units, 65536 to a turn, so 16384 is
    // a quarter turn.
    EXPECT_EQ(car->Body.heading, 16384);
    EXPECT_LT(car->Body.forwardSpeed, 0.5f) << "put down at rest";

    // A zone of another type and a null zone are both refused, and neither leaves a request
    // behind.
    const TrackPathZone other = Zone(ZONE_WRONG_WAY, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(ApplyResetZone(car, &other));
    EXPECT_FALSE(ApplyResetZone(car, nullptr));
    EXPECT_EQ(car->ResetRequest, 0);
}

TEST_F(ResetZonesTest, AZoneWithAHeightActsOnlyBelowIt)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 30.0f, 5.0f, CONTROLLER_KIND_NULL);
    ASSERT_NE(car, nullptr);
    // The height is compared with this z, and strictly: a zone height of 2 does not act on a car
    // at 2. A negative height is a real limit, while 0 means there is none.
    car->Body.position.z = 2.0f;  // on a bridge
    const struct
    {
        float Height;
        bool Acts;
    } rows[] = {{5.0f, true}, {2.0f, false}, {-1.0f, false}, {0.0f, true}};  // 0: no height
    for (const auto &row : rows)
    {
        // A request from the row before would otherwise still be set and spoil the rows that must
        // not act.
        car->ResetRequest = 0;
        const TrackPathZone reset = Zone(ZONE_RESET, 0.0f, 0.0f, row.Height, 0.0f);
        EXPECT_EQ(ApplyResetZone(car, &reset), row.Acts) << row.Height;
        EXPECT_EQ(car->ResetRequest, row.Acts ? 1 : 0) << row.Height;
    }
}

}  // namespace
}  // namespace racetest
