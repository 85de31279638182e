// The paint and decal screens turn the showroom's camera through the garage's own link: the garage
// finds its views by slot number, so each screen's view is the one of the slot it shows, the camera
// holds it and moves there.
#include "fe/shops/tests/ShopScreensTestData.h"

#include "anim/cameras/CameraMovers.h"
#include "cars/parts/CarSlots.h"
#include "customization/shops/ShopSlotMaps.h"
#include "fe/garage/GarageCarLoader.h"
#include "fe/garage/GarageMainScreen.h"
#include "feng/screens/FEngFunctions.h"
#include "render/passes/RenderFrame.h"

#include <string>

namespace
{

class ShopGarageCameraTest : public ShopScreensTest
{
  protected:
    void SetUp() override
    {
        ShopScreensTest::SetUp();
        SavedLinks = gCustomizationLinks;
        RegisterGarageScreens();
        gGarageCarLoaderOps.QueueAndStart = [](const RideInfo *) { return 1; };
        gGarageCarLoaderOps.IsLoaded = [](int) { return true; };
        gGarageCarLoaderOps.Release = [](int) {};
        GarageCarLoader::ResetDeferred();
        InstallGarageLinks();
        eSetupViews();
        EnsureGarageLoaded();
        Frame();
        Garage = FindGarageScreen(0);
    }
    void TearDown() override
    {
        PopGarage();
        ResetGarageCarLoaderOps();
        GarageCarLoader::ResetDeferred();
        gCustomizationLinks = SavedLinks;
        ShopScreensTest::TearDown();
    }

    CustomizationLinks SavedLinks;
    GarageMainScreen *Garage = nullptr;
};

TEST_F(ShopGarageCameraTest, ThePaintAndDecalScreensTurnTheCameraToTheirSlotsView)
{
    ASSERT_NE(Garage, nullptr);
    struct Case
    {
        const char *Package, *Category;
        uintptr_t UserData;
        int ExpectedView;
    };
    // The body paint opens in its swatches; the decal list of texture slot 121 lies on a quarter.
    const Case cases[] = {
        {"UI_Paint.fng", "UI_ChoosePaintCategory.fng", 0, CARSLOT_BASE_PAINT},
        {"UI_DecalsOverlayInvis.fng", "UI_DecalMain.fng", 121, GetDecalZoneForTextureSlot(121)},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Package);
        Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
        ReleaseGarageCamera(0, false);
        ASSERT_EQ(Garage->CurrentView, -1);
        const GarageCameraView *view = FindGarageCameraView((uint32_t)c.ExpectedView, Garage->CameraSet, false, nullptr);
        ASSERT_NE(view, nullptr) << "the garage has a view of slot " << c.ExpectedView;
        const ShowroomShot before = Garage->CameraMover->moveEnd;
        ASSERT_FALSE(before.fov == view->Fov && before.look.z == view->Look[2]) << "the camera stands elsewhere before";
        CustomizationScreenManager::Get()->SetCurrent(c.Category);
        MenuScreen *screen = Open<MenuScreen>(c.Package, (void *)c.UserData);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(Garage->CurrentView, c.ExpectedView);
        EXPECT_EQ(Garage->CameraHold, 1);
        EXPECT_EQ(Garage->CameraMover->moveEnd.fov, view->Fov) << "the camera moves to the slot's view";
        EXPECT_EQ(Garage->CameraMover->moveEnd.look.z, view->Look[2]);
        EXPECT_EQ(Garage->CameraMover->moveState, SHOWROOM_MOVING);
        FEngPopPackage(c.Package);
        Frame();
    }
}

} // namespace
