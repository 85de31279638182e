#include "race/tests/RaceTestSupport.h"

#include "race/world/RaceWorldLinks.h"
#include "world/WorldLinks.h"
#include "world/sections/TrackStreamer.h"

namespace racetest
{
namespace
{

// A streaming position that follows a car takes the car's place from the world's car array each
// time its section is worked out: the track around a driving car is streamed in, not the track
// around where the position was last set.
class StreamingSourceTest : public RaceTest
{
  protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        Saved = gWorldStreamerLinks;
        InstallRaceWorldLinks();
    }
    void TearDown() override
    {
        gWorldStreamerLinks = Saved;
        RaceTest::TearDown();
    }
    WorldStreamerLinks Saved;
};

TEST_F(StreamingSourceTest, APositionFollowingACarTakesTheCarsPlaceAndVelocityAsItMoves)
{
    AddCar(10, DRIVER_KIND_HUMAN, 374.0f, 239.0f, CONTROLLER_KIND_REAL);
    AddCar(20, DRIVER_KIND_HUMAN, 366.0f, 233.0f, CONTROLLER_KIND_REAL);
    GetWorld()->RebuildCarArray();
    Car *followed = GetWorld()->Cars[1];
    ASSERT_NE(followed, nullptr);

    TrackStreamer streamer;
    // Where the front end's camera left it, then the car.
    streamer.SetStreamingPosition(0, bVector2(0.0f, -4.0f));
    streamer.SetStreamingSource(0, 1);
    const struct
    {
        bVector3 Position, Velocity;
    } steps[] = {{bVector3(366.0f, 233.0f, 0.5f), bVector3(0.0f, 0.0f, 0.0f)},
                 {bVector3(420.0f, 236.5f, 0.5f), bVector3(30.0f, -2.0f, 0.0f)},
                 {bVector3(-75.0f, 512.0f, 3.0f), bVector3(-4.0f, 12.5f, 1.0f)}};
    for (const auto &step : steps)
    {
        followed->Body.position = step.Position;
        followed->Body.velocity = step.Velocity;
        streamer.ComputeSection(0);
        const StreamingPosition &p = streamer.Positions[0];
        EXPECT_EQ(p.X, step.Position.x);
        EXPECT_EQ(p.Y, step.Position.y);
        EXPECT_EQ(p.VelocityX, step.Velocity.x);
        EXPECT_EQ(p.VelocityY, step.Velocity.y);
    }
}

TEST_F(StreamingSourceTest, ASourceThatNamesNoCarKeepsTheLastPlace)
{
    AddCar(10, DRIVER_KIND_HUMAN, 374.0f, 239.0f, CONTROLLER_KIND_REAL);
    GetWorld()->RebuildCarArray();
    TrackStreamer streamer;
    for (int car : {1, 5, 40})
    {
        streamer.SetStreamingPosition(0, bVector2(12.0f, -4.0f));
        streamer.SetStreamingSource(0, car);
        streamer.ComputeSection(0);
        EXPECT_EQ(streamer.Positions[0].X, 12.0f) << car;
        EXPECT_EQ(streamer.Positions[0].Y, -4.0f) << car;
    }
}

} // namespace
} // namespace racetest
