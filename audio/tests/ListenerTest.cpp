// The listeners: one player writes listener 1 only; two players' listeners
// blend by the distance of their cars.
#include "audio/Listener.h"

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

} // namespace
