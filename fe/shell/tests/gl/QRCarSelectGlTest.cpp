// The quick-race car select drawn on the software rasteriser with the demo's package and fonts over
// two demo cars: the first car's maker logo and badge show their own textures; stepping to a car
// without logo textures shows the placeholder in both places. The frames are written as PNGs (into
// VX_SHOT_DIR, else the temporary folder) for a look.
#include "feng/tests/gl/FEngGlFixture.h"
#include "fe/shell/tests/gl/ShellGlHelpers.h"

#include "cars/garage/PlayerGarage.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/shell/UIQRCarSelect.h"
#include "feng/FEDatabase.h"
#include "feng/GarageSelection.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/ScreenFactory.h"
#include "runstate/FrameClock.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoFonts.h"
#include "tools/DemoFrontEndData.h"
#include "tools/ImageFile.h"
#include "tools/LoadedDemoCars.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Whether two colours (0xRRGGBB) differ by at most 2 in each channel (the texture is modulated by
// the object's white).
bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int d = (int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF);
        if (d < -2 || d > 2) return false;
    }
    return true;
}

std::string Field(const char *field, int size)
{
    std::string s;
    for (int i = 0; i < size && field[i] != '\0'; i++) s += field[i];
    return s;
}

} // namespace

using shellgl::Frames;
using shellgl::MeanIn;
using shellgl::Shot;

class QRCarSelectGlTest : public shellgl::ShellGlFixture
{
protected:
    void SetUp() override
    {
        ShellGlFixture::SetUp();
        InstallChunkLoaderTable();
        ASSERT_TRUE(Cars.Load());
        ChunkWriter w;
        AddButtonsAndFonts(w);
        if (HasFatalFailure()) return;
        AddDemoFrontEndPackage(w, QR_CAR_SELECT_SCREEN_PACKAGE);
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{QR_CAR_SELECT_SCREEN_PACKAGE, CreateUIQRCarSelect}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));
        for (int t = 0; t < CAR_TYPE_COUNT && Types.size() < 2; t++)
            if (const CarTypeInfo *type = GetCarTypeInfoByIndex(t); type != nullptr && type->Name[0] != '\0' && !type->IsTraffic())
                Types.push_back(t);
        ASSERT_EQ(Types.size(), 2u);
        PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
        garage = PlayerGarage();
        for (int i = 0; i < 2; i++)
        {
            garage.StockCars[i].Key = 500u + (uint32_t)i;
            garage.StockCars[i].State = 1;
            garage.StockCars[i].Status = 8;
            garage.StockCars[i].CarTypeIndex = Types[(size_t)i];
        }
        garage.NumStockCars = 2;
        garage.LinkCars();
        GarageSelection::SetSlot(0, 0);
        TheFEDatabase.GameMode = 2;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        FEScreenClearRegistrations();
        TheFEDatabase.Profiles[0].Garage = PlayerGarage();
        ShellGlFixture::TearDown();
        EXPECT_TRUE(Cars.Unload());
        ResetCarPartDatabase();
    }
    // A 4 x 4 texture of one colour.
    void Solid(const std::string &name, uint32_t argb)
    {
        std::vector<uint32_t> texels(16, argb);
        Names.push_back(name);
        RegisterTexture(Names.back().c_str(), 4, 4, texels.data());
    }
    LoadedDemoCars Cars;
    std::vector<int> Types;
    std::vector<std::string> Names;
};

TEST_F(QRCarSelectGlTest, LogosShowTheirTexturesAndThePlaceholderWhereThereIsNone)
{
    const CarTypeInfo *first = GetCarTypeInfoByIndex(Types[0]);
    Names.reserve(8);
    Solid("CARSELECT_MANUFACTURER_" + Field(first->ManufacturerName, (int)sizeof(first->ManufacturerName)), 0xFFE02020u);
    Solid("SECONDARY_LOGO_" + Field(first->Name, (int)sizeof(first->Name)), 0xFF2040E0u);
    Solid("GENERICPLACEHOLDER", 0xFF808080u);
    ASSERT_TRUE(FEngPushPackage(QR_CAR_SELECT_SCREEN_PACKAGE, nullptr, 1, nullptr));
    Frames(3);
    UIQRCarSelect *screen = FindQRCarSelect();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->List.Count, 2);
    ImageData image = Draw();
    Shot(image, "shell-qr-carselect-first");
    // The logo stands left of centre and the badge right, both 140 units above the middle.
    EXPECT_PRED2(Near, MeanIn(image, 85, 102, 95, 108), 0xE02020u) << "the maker's logo";
    EXPECT_PRED2(Near, MeanIn(image, 565, 102, 575, 108), 0x2040E0u) << "the car's badge";
    FEngSendMessageToPackage(FE_MESSAGE_INIT_COMPLETE, QR_CAR_SELECT_SCREEN_PACKAGE);
    Frames(1);
    FEngSendMessageToPackage(FE_PAD_RIGHT, QR_CAR_SELECT_SCREEN_PACKAGE);
    Frames(1);
    ASSERT_EQ(screen->List.Position, 2);
    image = Draw();
    Shot(image, "shell-qr-carselect-second");
    const bool sameMaker = Field(first->ManufacturerName, 16) ==
                           Field(GetCarTypeInfoByIndex(Types[1])->ManufacturerName, 16);
    if (!sameMaker)
    {
        EXPECT_PRED2(Near, MeanIn(image, 85, 102, 95, 108), 0x808080u) << "no logo texture: the placeholder";
    }
    EXPECT_PRED2(Near, MeanIn(image, 565, 102, 575, 108), 0x808080u) << "no badge texture: the placeholder";
}
