// The listeners: one player writes listener 1 only; two players' listeners
// blend by the distance of their cars.
#include "audio/Listener.h"

#include "audio/states/SoundStates.h"
#include "audio/tests/AudioTestSetup.h"
#include "race/tests/RaceTestSupport.h"
#include "race/world/Car.h"

#include <gtest/gtest.h>

namespace
{

ListenerRecord At(float carX, float facingX, float cameraX)
{
    ListenerRecord l{};
    l.CarPosition[0] = carX;
    l.Facing[0] = facingX;
    l.Facing[1] = 1.0f - facingX;
    l.CameraXZ[0] = cameraX;
    return l;
}

TEST(ListenerTest, ListenersBlendByTheDistanceOfTheirCars)
{
    struct Case
    {
        float Distance;
        float Expected;  // the first listener's blended camera x (own 0, other 10)
    } cases[] = {{7.5f, 5.0f}, {15.0f, 0.0f}, {40.0f, 0.0f}, {0.0f, 10.0f}, {12.0f, 2.0f}};
    for (const Case &c : cases)
    {
        ListenerRecord a = At(0.0f, 0.0f, 0.0f), b = At(c.Distance, 1.0f, 10.0f);
        BlendListeners(&a, &b);
        EXPECT_FLOAT_EQ(a.BlendedCameraXZ[0], c.Expected) << c.Distance;
        EXPECT_FLOAT_EQ(b.BlendedCameraXZ[0], 10.0f - c.Expected) << c.Distance;
        EXPECT_FLOAT_EQ(a.BlendedFacing[0], c.Expected / 10.0f) << c.Distance;
    }
}

TEST(ListenerTest, WithoutACameraViewNoListenerIsWritten)
{
    ResetAudioCameraLinks();
    gListeners[1] = At(3.0f, 0.5f, 4.0f);
    ListenerUpdater updater;
    updater.Update();  // no audio manager, no player states
    EXPECT_FLOAT_EQ(gListeners[1].CameraXZ[0], 4.0f);
}

// Two players on one screen: two player-car states (both made with key 0,
// as every state is), each on its own car; every camera 5 units behind its
// car along x, of kind 0.
class ListenerRaceTest : public racetest::RaceTest
{
  protected:
    static void SetUpTestSuite() { audiotest::AudioTest::SetUpTestSuite(); }
    void SetUp() override
    {
        RaceTest::SetUp();
        ASSERT_NE(TheAudioManager, nullptr);
        Players()->DestroyAll();
        gAudioCameraLinks.GetCarCameraView = [](Car *car, ListenerCameraView *out) {
            const bVector3 *p = car->GetPosition();
            *out = {{p->x - 5.0f, p->y, p->z}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0};
            return true;
        };
    }
    void TearDown() override
    {
        ResetAudioCameraLinks();
        Players()->DestroyAll();
        gListeners[0] = gListeners[1] = ListenerRecord{};
        RaceTest::TearDown();
    }
    static SndStateManager *Players() { return TheAudioManager->StateManagers[SND_KIND_PLAYER_CAR]; }
    Car *AddPlayer(int id, float x)
    {
        Car *car = AddCar(id, DRIVER_KIND_HUMAN, x, 0.0f, CONTROLLER_KIND_REAL);
        CSTATE_Base *s = car != nullptr ? Players()->CreateState(0) : nullptr;
        if (s != nullptr) s->AttachCar(car);
        return s != nullptr ? car : nullptr;
    }
};

TEST_F(ListenerRaceTest, TheSecondPlayersStateFeedsTheSecondListener)
{
    Car *first = AddPlayer(1, 0.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TheAudioManager->PlayerCarState(1), nullptr);
    Car *second = AddPlayer(2, 100.0f);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(TheAudioManager->PlayerCarState(1), Players()->States->NextState);

    ListenerUpdater updater;
    updater.Update();
    EXPECT_EQ(gListeners[0].CameraCar, first);
    EXPECT_EQ(gListeners[1].CameraCar, second);
    EXPECT_FLOAT_EQ(gListeners[1].CarPosition[0], 100.0f);
    EXPECT_FLOAT_EQ(gListeners[1].CameraXZ[0], 95.0f);
    EXPECT_FLOAT_EQ(gListeners[1].BlendedCameraXZ[0], 95.0f) << "100 apart: no blend";

    // 7.5 apart (cameras at -5 and 2.5) both listeners meet half-way.
    second->Body.position.x = 7.5f;
    updater.Update();
    EXPECT_FLOAT_EQ(gListeners[0].BlendedCameraXZ[0], -1.25f);
    EXPECT_FLOAT_EQ(gListeners[1].BlendedCameraXZ[0], -1.25f);
}

} // namespace
