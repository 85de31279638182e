// The online car lot drawn on the software rasteriser with the demo's package, fonts and texts
// over two demo cars, in English and German: the lot's header and its select hint are drawn, the
// car select's own header is not (the lot replaced it), and the race-mode line names the online
// car's race mode. The frames are written as PNGs (into VX_SHOT_DIR, else the temporary folder)
// for a look.
#include "feng/tests/gl/FEngGlFixture.h"
#include "fe/shell/tests/gl/ShellGlHelpers.h"

#include "cars/garage/PlayerGarage.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "fe/online/OnlineCarLot.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/GarageSelection.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoFrontEndData.h"
#include "tools/LoadedDemoCars.h"

#include <vector>

using shellgl::BrightIn;
using shellgl::Frames;
using shellgl::Shot;

// Fixture for the lot and viewer pages. SetUp loads the demo cars, gathers buttons, fonts and both
// packages in one chunk writer, fills profile 0's garage and opens a shop session on its tuned
// car. The garage, shop session and game mode are globals, so TearDown puts each of them back for
// the next test.
class OnlineCarLotGlTest : public shellgl::ShellGlFixture
{
  protected:
    void SetUp() override
    {
        ShellGlFixture::SetUp();
        InstallChunkLoaderTable();
        ASSERT_TRUE(Cars.Load());
        ChunkWriter w;
        AddButtonsAndFonts(w);
        // A fatal assertion inside a helper returns only from that helper, so its failure has to
        // be checked here to stop the set-up.
        if (HasFatalFailure()) return;
        AddDemoFrontEndPackage(w, OL_CAR_LOT_PACKAGE);
        AddDemoFrontEndPackage(w, OL_VIEW_CAR_PACKAGE);
        Files.Register(w);
        FEScreenClearRegistrations();
        RegisterOnlineCarLotScreens();
        types.clear();
        // Takes the first two car types that have a name and are not traffic, in index order; the
        // loop ends as soon as both are found.
        for (int t = 0; t < CAR_TYPE_COUNT && types.size() < 2; t++)
            if (const CarTypeInfo *type = GetCarTypeInfoByIndex(t); type != nullptr && type->Name[0] != '\0' && !type->IsTraffic())
                types.push_back(t);
        // The garage below and the viewer test index types[0] and types[1], so fewer than two must
        // end the set-up here.
        ASSERT_EQ(types.size(), 2u);
        PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
        garage = PlayerGarage();
        for (int i = 0; i < 2; i++)
        {
            // The stock cars get keys 100 and 101, clear of the tuned car's key 500.
            garage.StockCars[i].Key = 100u + (uint32_t)i;
            garage.StockCars[i].State = 1;
            garage.StockCars[i].Status = 8;
            garage.StockCars[i].CarTypeIndex = types[(size_t)i];
        }
        garage.NumStockCars = 2;
        // The online car: a drift car (race mode 3) of the first type.
        garage.TunedCars[0].InitFromCarType(500, &garage.StockCars[0]);
        garage.TunedCars[0].Word1 = 3;
        garage.LinkCars();
        // 500 is the key given to the tuned car above, so both must change together.
        GarageSelection::SetSlot(500, 0);
        TheShopSession.BeginForCar(0, &garage.TunedCars[0], false);
        TheFEDatabase.GameMode = GAME_MODE_ONLINE_CAR_LOT;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        TheShopSession.ExitShop();
        CustomizationScreenManager::Delete();
        FEScreenClearRegistrations();
        TheFEDatabase.Profiles[0].Garage = PlayerGarage();
        TheFEDatabase.GameMode = 0;
        gOnlineViewedCar = nullptr;
        SetCurrentLanguage(-1);
        Language.reset();
        ShellGlFixture::TearDown();
        // An EXPECT rather than an ASSERT, so a failed unload still lets the part database be
        // reset.
        EXPECT_TRUE(Cars.Unload());
        ResetCarPartDatabase();
    }
    LoadedDemoCars Cars;
    std::vector<int> types;
};

TEST_F(OnlineCarLotGlTest, TheLotShowsItsHeaderItsHintAndTheOnlineCarsRaceMode)
{
    const struct
    {
        const char *Language;
        int Id;
        const char *Shot;
    } languages[] = {{"ENGLISH", 0, "online-carlot-en"}, {"GERMAN", 2, "online-carlot-de"}};
    for (const auto &l : languages)
    {
        SCOPED_TRACE(l.Language);
        UseLanguage(l.Language, l.Id);
        ASSERT_TRUE(FEngPushPackage(OL_CAR_LOT_PACKAGE, nullptr, 1, nullptr));
        Frames(30);
        const ImageData image = Draw();
        Shot(image, l.Shot);
        for (const char *name : {"PC_FilterType", "FilterType", "PC_LTrigger_Icon", "PC_RTrigger_Icon"})
        {
            const FEObject *object = FEngFindObjectByName(OL_CAR_LOT_PACKAGE, name);
            // Fatal, because the next check reads the object's flags through this pointer.
            ASSERT_NE(object, nullptr) << name;
            EXPECT_NE(object->Flags & FE_OBJ_HIDDEN, 0u) << name << " is hidden";
        }
        // Counts bright pixels in a rectangle given as left, top, right, bottom: here 240 by 30
        // pixels, of which more than 20 must be lit. The low threshold asks only that text is
        // there, so one check serves both languages.
        EXPECT_GT(BrightIn(image, 200, 25, 440, 55), 20) << "the lot's header";
        EXPECT_GT(BrightIn(image, 20, 420, 200, 440), 5) << "the select hint";
        EXPECT_GT(BrightIn(image, 230, 68, 410, 82), 5) << "the online car's race mode";
        // The page is popped before the next pass, which pushes it again under the other language.
        FEngPopPackageWithJoy(nullptr);
        Frames(2);
    }
}

TEST_F(OnlineCarLotGlTest, TheCarViewerShowsItsTitleAndTheViewedCarsRatings)
{
    RideInfo opponent;
    // The second car type, so the viewed car differs from the garage's tuned car, which is built
    // from the first.
    opponent.Init(types[1], 1, 0, 0);
    gOnlineViewedCar = &opponent;
    UseLanguage("ENGLISH", 0);
    ASSERT_TRUE(FEngPushPackage(OL_VIEW_CAR_PACKAGE, nullptr, 1, nullptr));
    Frames(30);
    const ImageData image = Draw();
    Shot(image, "online-viewcar-en");
    EXPECT_GT(BrightIn(image, 200, 25, 440, 55), 20) << "the viewer's title";
    EXPECT_GT(BrightIn(image, 100, 340, 220, 410), 20) << "the rating captions";
    // Exactly zero: a single bright pixel in this strip at the right edge of the frame fails the
    // test.
    EXPECT_EQ(BrightIn(image, 590, 150, 640, 330), 0) << "no list scroll bar";
}
