// The showroom drawn on the software rasteriser: the garage on the "SHOWROOM" platform, a car list
// stepped right through two demo cars and back to the first, so that after three turns the first
// car stands on disc 0 with the carousel where it started, at the initial camera. The world pass
// of the frame matches its reference (fe/garage/tests/data, written with VX_WRITE_REFERENCES).
// Independently of the reference, the car's pixels cover disc 0's centre as the test projects it
// from the garage's initial camera record.
#include "fe/garage/tests/gl/ShowroomGlFixture.h"
#include "render/tests/gl/ReferenceImage.h"

#include "base/StringHash.h"
#include "base/files/ReadWait.h"
#include "cars/loader/CarLoader.h"
#include "feng/input/FEPadMessages.h"
#include "render/lighting/Lighting.h"

#include <gtest/gtest.h>

#ifndef VX_GARAGE_TEST_DATA
#error "the reference folder is given by the build"
#endif

namespace
{

using GarageShowroomGlTest = ShowroomGlFixture;

TEST_F(GarageShowroomGlTest, TheShowroomStandsADemoCarOnDiscZeroAtTheInitialCamera)
{
    ASSERT_GE(CarTypes.size(), 2u) << "two demo car types to step through";
    ASSERT_NE(LoadResourceFile("FRONTEND\\PLATFORMS\\SHOWROOM.BIN", RESOURCE_CATEGORY_FRONTEND, 0, nullptr, nullptr),
              nullptr);
    ASSERT_TRUE(bWaitForReads([](void *) { return IsResourceLoadingIdle(); }, nullptr, READ_WAIT_BUNDLES, "test"));
    EnsureGarageLoaded();
    GarageMainScreen *garage = FindGarageScreen(0);
    ASSERT_NE(garage, nullptr);
    // Outside the career the garage stands on the showroom's platform by itself.
    ASSERT_EQ(garage->Platform.LightMaterial, eFindLightMaterial(bStringHash("SHOWROOM")));
    Frames(2);

    // Each car another type than the one shown: one turn to the right each, discs 1, 2, then 0.
    const int steps[3] = {CarTypes[0], CarTypes[1], CarTypes[0]};
    for (int type : steps)
    {
        RideInfo ride;
        ride.Init(type, 0, 0, 0);
        ride.SetStockParts(false);
        SetGarageTurnDirection(0, FE_PAD_RIGHT);
        SetGarageCar(&ride, 1, 0);
        ASSERT_NE(garage->CarLoader->GetLoadingHandle(), 0);
        ASSERT_TRUE(TheCarLoader.WaitForCar(garage->CarLoader->GetLoadingHandle()));
        // The car comes in, the carousel turns and settles.
        Frames(90);
        ASSERT_NE(garage->CarouselState, GARAGE_CAROUSEL_TURNING);
        ASSERT_EQ(garage->CarLoader->GetShown().GetCarType(), type);
    }
    // The camera reaches its initial view.
    Frames(150);
    ASSERT_EQ(garage->CurrentDisc, 0);
    ASSERT_EQ(garage->Renderers[garage->ActiveRenderer].Disc, 0);
    ASSERT_EQ(gGarageCarouselAngle, 0.0f) << "three turns of 120 degrees";
    ASSERT_EQ(garage->CameraSet, 0);
    DrawableCar *car = garage->GetActiveCar();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->Ride.GetCarType(), CarTypes[0]);
    ASSERT_NE(car->RenderInfo, nullptr) << "the car's render data";
    ASSERT_NE(car->Visible, 0);
    ASSERT_EQ(garage->Renderers[garage->ActiveRenderer ^ 1].Car->Visible, 0) << "the car turned away is hidden";

    const ImageData withCar = DrawWorld();
    ExpectMatchesReferenceIn(VX_GARAGE_TEST_DATA, withCar, "garage-showroom");
    ExpectCarCoversItsDisc(garage, withCar);
}

} // namespace
