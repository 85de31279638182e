// The crib over its platform, drawn on the software rasteriser: the garage stands on the showroom's
// platform as the main menu leaves it, the crib comes up, swaps the platform for its own ("CRIB01")
// and stands the career car (the profile's selected demo car) on the front disc. The world pass of
// the frame, once the car has loaded and the camera has reached its initial view, matches its
// reference (fe/career/screens/tests/data, written with VX_WRITE_REFERENCES). Independently of the
// reference, the car's pixels cover the front disc's centre as the test projects it itself from the
// garage's initial camera record (eye, look-at and field of view) with the player view's lens: the
// same frame drawn without the car (the platform alone) differs at every sample around it.
#include "fe/garage/tests/gl/ShowroomGlFixture.h"
#include "render/tests/gl/ReferenceImage.h"

#include "base/StringHash.h"
#include "base/files/ReadWait.h"
#include "cars/garage/PlayerGarage.h"
#include "cars/loader/CarLoader.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/CribScreen.h"
#include "feng/FEDatabase.h"
#include "feng/screens/FEngFunctions.h"

#include <gtest/gtest.h>

#ifndef VX_CAREER_SCREENS_TEST_DATA
#error "the reference folder is given by the build"
#endif

namespace
{

class CribShowroomGlTest : public ShowroomGlFixture
{
  protected:
    void SetUp() override
    {
        ShowroomGlFixture::SetUp();
        if (HasFatalFailure()) return;
        ChunkWriter packages;
        AddDemoFrontEndPackage(packages, CRIB_PACKAGE);
        Files.Register(packages);
        const FEScreenRow rows[] = {{CRIB_PACKAGE, CreateCareerCrib}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));

        // The career car: the profile's one stock car of the first demo racer, selected.
        CarType = CarTypes[0];
        PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
        garage = PlayerGarage();
        garage.StockCars[0].Key = 700u;
        garage.StockCars[0].State = 1;
        garage.StockCars[0].Status = 8;
        garage.StockCars[0].CarTypeIndex = CarType;
        garage.NumStockCars = 1;
        garage.LinkCars();
        TheFEDatabase.GetRaceOptions().SetSelectedCar(0, 700u);
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.CurrentStage = 2;
    }

    void TearDown() override
    {
        TheFEDatabase.Profiles[0].Garage = PlayerGarage();
        TheCareerSaveData = CareerSaveData();
        ShowroomGlFixture::TearDown();
    }

    int CarType = -1;
};

TEST_F(CribShowroomGlTest, TheCribStandsTheCareerCarLitOnItsOwnPlatform)
{
    // The main menu's garage on the showroom's platform.
    ASSERT_NE(LoadResourceFile(CRIB_SHOWROOM_FILE, RESOURCE_CATEGORY_FRONTEND, 0, nullptr, nullptr), nullptr);
    ASSERT_TRUE(bWaitForReads([](void *) { return IsResourceLoadingIdle(); }, nullptr, READ_WAIT_BUNDLES, "test"));
    EnsureGarageLoaded();
    GarageMainScreen *garage = FindGarageScreen(0);
    ASSERT_NE(garage, nullptr);
    garage->SetScene(bStringHash("SHOWROOM"));
    garage->BindPlatformModels();

    ASSERT_TRUE(FEngPushPackage(CRIB_PACKAGE, nullptr, 1, nullptr));
    Frames(2);
    ASSERT_NE(FEngFindMenuScreen(CRIB_PACKAGE), nullptr);
    EXPECT_NE(FindResourceFile(CRIB_PLATFORM_FILE), nullptr) << "the crib's own platform";
    ASSERT_NE(garage->CarLoader->GetLoadingHandle(), 0) << "the career car was asked for";
    ASSERT_TRUE(TheCarLoader.WaitForCar(garage->CarLoader->GetLoadingHandle()));
    // The car comes in, the carousel settles and the camera reaches its initial view.
    Frames(240);
    ASSERT_NE(garage->CarouselState, GARAGE_CAROUSEL_TURNING);
    ASSERT_TRUE(garage->CarLoader->HasShown());
    ASSERT_EQ(garage->CarLoader->GetShown().GetCarType(), CarType);
    DrawableCar *car = garage->GetActiveCar();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->Ride.GetCarType(), CarType);

    ASSERT_NE(car->RenderInfo, nullptr) << "the car's render data";
    ASSERT_NE(car->Visible, 0);
    const ImageData withCar = DrawWorld();
    ExpectMatchesReferenceIn(VX_CAREER_SCREENS_TEST_DATA, withCar, "crib-showroom");
    ExpectCarCoversItsDisc(garage, withCar);
}

} // namespace
