// The generic camera categories rate the car's situation.
#include "anim/tests/cameras/CameraTestSupport.h"

#include "anim/cameras/CameraCategories.h"
#include "base/StringHash.h"
#include "base/bAngle.h"

#include <cmath>

using cameratest::CameraRaceTest;

namespace
{
// Puts the race fixture's own car into chosen motions and checks how strongly the camera
// categories answer. The rating functions read the car's state when called, so a test sets the
// motion first and then asks. Slide holds the heading at zero and turns only the velocity, which
// makes its angle the slip angle. The last test needs no motion: it looks categories up by name
// hash in their table.
class CameraCategoriesTest : public CameraRaceTest
{
  protected:
    // Moving at a speed with the travel turned from the heading (+x) by an angle in degrees.
    void Slide(float speed, float degrees)
    {
        const float a = degrees * 3.14159265f / 180.0f;
        Own->Body.heading = 0;
        SetMotion(Own, bVector3(std::cos(a), std::sin(a), 0) * speed);
        Own->Body.forwardSpeed = speed;  // the slip is measured while going forwards
    }
};
} // namespace

TEST_F(CameraCategoriesTest, PowerSlideStartsBeyondFiveDegreesAndIsFullAtFortyFive)
{
    const struct
    {
        float Degrees, Expected;
    } kCases[] = {{0.0f, 0.0f}, {4.9f, 0.0f}, {-4.9f, 0.0f}, {25.0f, 0.6f}, {45.0f, 1.0f}, {80.0f, 1.0f}};
    // 25 degrees gives 0.6, above the 0.5 of a straight line from 0 at 5 degrees to 1 at 45.
    for (const auto &c : kCases)
    {
        Slide(20.0f, c.Degrees);
        EXPECT_NEAR(CategoryIntensitySlide(Own), c.Expected, 2e-3f) << c.Degrees;
    }
    Slide(3.0f, 45.0f);
    EXPECT_EQ(CategoryIntensitySlide(Own), 0.0f) << "too slow to slide";
    Slide(20.0f, 30.0f);
    const bool left = CategorySideSlide(Own);
    Slide(20.0f, -30.0f);
    EXPECT_NE(CategorySideSlide(Own), left) << "the side follows the slip's sign";
}

TEST_F(CameraCategoriesTest, BurnoutNeedsALowSpeed)
{
    for (float &spin : Own->WheelSpin) spin = 100.0f;
    SetMotion(Own, bVector3(25, 0, 0));
    EXPECT_EQ(CategoryIntensityBurnout(Own), 0.0f);
    SetMotion(Own, bVector3(10, 0, 0));
    EXPECT_EQ(CategoryIntensityBurnout(Own), 1.0f);
    SetMotion(Own, bVector3(0, 0, 0));
    // Standing still, engine speed lifts the result far above 1, so 1 is not the top of the range.
    Own->Body.rpm = 5000.0f;
    EXPECT_NEAR(CategoryIntensityBurnout(Own), 1.0f + 10.99999f, 1e-4f) << "standing on the throttle";
}

TEST_F(CameraCategoriesTest, SpeedFollowsTheCarTypesScale)
{
    // The formula below would give at least 0.3 at this speed, so the zero shows a cut-off between
    // 10 and 20.
    SetMotion(Own, bVector3(10, 0, 0));
    EXPECT_EQ(CategoryIntensitySpeed(Own), 0.0f);
    Type.Cameras.SpeedScale = 40.0f;
    SetMotion(Own, bVector3(20, 0, 0));
    EXPECT_NEAR(CategoryIntensitySpeed(Own), 20.0f / 40.0f * 0.7f + 0.3f, 1e-5f);
    Type.Cameras.SpeedScale = 0.0f;
    EXPECT_NEAR(CategoryIntensitySpeed(Own), 20.0f / 60.0f * 0.7f + 0.3f, 1e-5f) << "60 without a scale";
}

TEST_F(CameraCategoriesTest, TheTableNamesItsCategories)
{
    const GenericCameraCategory *t = GetCameraCategories();
    EXPECT_STREQ(GetCategoryName(bStringHash("PowerSlide")), "PowerSlide");
    EXPECT_EQ(t[5].GenericHash, bStringHash("GenericSlide"));
    EXPECT_EQ(FindCategory(bStringHash("Corner"))->Side, CategorySideCorner);
    // An unknown hash still gets printable text, while FindCategory answers null.
    EXPECT_STREQ(GetCategoryName(12345u), "Uknown");
    EXPECT_EQ(FindCategory(12345u), nullptr);
}
