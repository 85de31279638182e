// Which of a car's effect points the camera sees: the wheels from their corner and from below,
// the brakes from outside their wheel, the ends from ahead and behind, the middle from below;
// the front wheels' planes turn with the steering.
#include "carrender/CarEffectPoints.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Wheels 0 front left, 1 front right, 2 rear right, 3 rear left (+x forward, +y left, +z up).
void SetCarPoints(CarEffectPoint *points)
{
    const bVector3 w[4] = {bVector3(1.3f, 0.8f, 0.3f), bVector3(1.3f, -0.8f, 0.3f), bVector3(-1.3f, -0.8f, 0.3f),
                           bVector3(-1.3f, 0.8f, 0.3f)};
    const bVector3 at[CAR_EFFECT_POINTS] = {w[0], w[1], w[2], w[3], w[0], w[1], w[2], w[3], w[0], w[2],
                                            bVector3(0.0f, 0.0f, 0.3f)};
    for (int k = 0; k < CAR_EFFECT_POINTS; k++) CarEffectPoints::SetPoint(points, k, at[k]);
}

std::string Seen(const CarEffectPoint *points)
{
    std::string s;
    for (int k = 0; k < CAR_EFFECT_POINTS; k++) s += points[k].Visible ? '1' : '0';
    return s;
}
} // namespace

TEST(CarEffectPoints, EachPointIsSeenFromTheFrontOfItsPlane)
{
    CarEffectPoint points[CAR_EFFECT_POINTS] = {};
    SetCarPoints(points);
    const struct
    {
        bVector3 Camera;
        const char *Seen; // points 0..10
        const char *What;
    } cases[] = {
        {bVector3(-8, 0, 2), "00110000010", "behind and above: the rear wheels and the rear"},
        {bVector3(8, 0, 2), "11000000100", "ahead: the front wheels and the front"},
        {bVector3(0, 8, 1), "10011001000", "on the left: the left wheels and brakes"},
        {bVector3(0, -8, 1), "01100110000", "on the right: the right wheels and brakes"},
        {bVector3(0, 0, -5), "11110000001", "below: every wheel and the middle"},
        {bVector3(0, 0, 9), "00000000000", "right above: the body hides everything"},
    };
    for (const auto &c : cases)
    {
        CarEffectPoints::Update(points, c.Camera, 0);
        EXPECT_EQ(Seen(points), c.Seen) << c.What;
    }
    EXPECT_EQ(points[10].VisibleFrames, 1u);
    EXPECT_EQ(points[10].HiddenFrames, 5u);
    EXPECT_EQ(points[9].VisibleFrames + points[9].HiddenFrames, 6u) << "every update counts";
}

TEST(CarEffectPoints, TheFrontWheelsTurnWithTheSteeringAndTheRearOnesDoNot)
{
    CarEffectPoint points[CAR_EFFECT_POINTS] = {};
    SetCarPoints(points);
    // Ahead and a little to the right: the left brakes' faces are turned away.
    const bVector3 camera(8.0f, -0.2f, 1.0f);
    CarEffectPoints::Update(points, camera, 0);
    EXPECT_EQ(points[4].Visible, 0);
    EXPECT_EQ(points[7].Visible, 0);
    // Steered to the right (an eighth of a turn the negative way): the front left wheel's face
    // turns toward the camera, the rear left one's does not.
    CarEffectPoints::Update(points, camera, (uint16_t)0xE000);
    EXPECT_EQ(points[4].Visible, 1);
    EXPECT_EQ(points[7].Visible, 0);
    CarEffectPoints::Update(points, camera, (uint16_t)0x2000);
    EXPECT_EQ(points[4].Visible, 0) << "steered the other way";
    EXPECT_EQ(points[5].Visible, 1) << "steered left, the front right wheel's face turns to the camera";
    EXPECT_EQ(points[6].Visible, 0) << "the rear right one stays side-on";
}
