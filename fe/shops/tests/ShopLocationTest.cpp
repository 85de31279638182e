// The music's front-end region follows the world shop the player is in: the shop's kind names the
// location and its key is the sub-location; the crib's shop screens and a finished visit have no
// location, and the music plays the crib's region.
#include "fe/shops/tests/ShopScreensTestData.h"

#include "audio/AudioManager.h"
#include "audio/music/MusicPathController.h"
#include "base/StringHash.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/shops/ShopLocation.h"

#include <cstring>
#include <string>

namespace
{

const int kCribRegion = 29, kDefaultRegion = 28;

class ShopLocationTest : public ShopScreensTest
{
  protected:
    void SetUp() override
    {
        ShopScreensTest::SetUp();
        SavedShop = TheCareerSaveData.VisitedShop;
        SavedEngage = TheCareerSaveData.Engage.State;
        TheCareerSaveData.Engage.State = 0;
        Audio.Mode = AUDIO_MODE_FRONT_END;
        // The screen state as the program gives it: the database's game mode.
        gMusicFrontEndLinks.ScreenState = [] { return (int)TheFEDatabase.GameMode; };
        InstallShopMusicLocation();
        FreeRoam();
    }
    void TearDown() override
    {
        TheCareerSaveData.VisitedShop = SavedShop;
        TheCareerSaveData.Engage.State = SavedEngage;
        ResetMusicFrontEndLinks();
        ShopScreensTest::TearDown();
    }
    static CareerShopRecord Shop(const char *name, int kind)
    {
        CareerShopRecord r;
        std::memset(&r, 0, sizeof(r));
        std::strncpy(r.Name, name, sizeof(r.Name) - 1);
        r.Key = bStringHash(name);
        r.Kind = (uint8_t)kind;
        return r;
    }
    // The region the music wants in the front end now.
    static int Region()
    {
        MusicPathController music;
        EXPECT_FALSE(music.ChooseRegion());
        return music.WantedRegion;
    }

    const CareerShopRecord *SavedShop = nullptr;
    int32_t SavedEngage = 0;
};

TEST_F(ShopLocationTest, TheMusicPlaysTheRegionOfTheWorldShopVisited)
{
    const struct
    {
        const char *Name;
        int Kind;
        const char *Location;
        int Region;
    } cases[] = {
        {"DEMO_PAINT_SHOP", CAREER_SHOP_PAINT, "PAINTSHOP01", 27},
        {"DEMO_PARTS_SHOP", CAREER_SHOP_GENERIC_PARTS, "PARTSSHOP01", 25},
        {"DEMO_BODY_SHOP", CAREER_SHOP_PARTS, "PARTSSHOP01", 25},
        {"SH_BODYSHOP", CAREER_SHOP_PARTS, "PARTSSHOP01", 23},
        {"DEMO_PERFORMANCE_SHOP", CAREER_SHOP_PERFORMANCE, "PERFSHOP01", 26},
        {"CC_MEGALOW", CAREER_SHOP_PERFORMANCE, "PERFSHOP01", 24},
        {"DEMO_AUDIO_SHOP", CAREER_SHOP_AUDIO, "AUDIOSHOP01", 22},
        {"DEMO_CAR_LOT", CAREER_SHOP_CAR_DEALERSHIP, "CARLOT01", 23},
        {"THE_UNIQUES_SHOP", CAREER_SHOP_UNIQUE_PARTS, "THE_UNIQUES_SHOP", kDefaultRegion},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Name);
        const CareerShopRecord shop = Shop(c.Name, c.Kind);
        TheCareerSaveData.VisitedShop = &shop;
        Enter(CUSTOMIZE_ORIGIN_SHOP);
        ASSERT_NE(gMusicFrontEndLinks.LocationName(), nullptr);
        EXPECT_STREQ(gMusicFrontEndLinks.LocationName(), c.Location);
        EXPECT_EQ(gMusicFrontEndLinks.SubLocationHash(), FEHashUpper(c.Name));
        EXPECT_EQ(Region(), c.Region);
        TheShopSession.ExitShop();
        EXPECT_EQ(gMusicFrontEndLinks.LocationName(), nullptr) << "the visit is over";
        EXPECT_EQ(gMusicFrontEndLinks.SubLocationHash(), 0u);
        EXPECT_EQ(Region(), kCribRegion);
    }
    TheCareerSaveData.VisitedShop = nullptr;
}

// A shop named as itself whose name fills the record's whole field (no terminator in it, nor in
// the key after it) gives the whole name and no byte past it.
TEST_F(ShopLocationTest, ANameFillingItsWholeFieldEndsAtTheField)
{
    CareerShopRecord shop = Shop("THE_UNIQUES_SHOP", CAREER_SHOP_UNIQUE_PARTS);
    std::memset(shop.Name, 'Q', sizeof(shop.Name));
    shop.Key = 0x51515151u;
    shop.ZoneKey = 0x51515151u;
    TheCareerSaveData.VisitedShop = &shop;
    Enter(CUSTOMIZE_ORIGIN_SHOP);
    const char *location = gMusicFrontEndLinks.LocationName();
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(std::string(location), std::string(sizeof(shop.Name), 'Q'));
    EXPECT_EQ(Region(), kDefaultRegion);
    TheShopSession.ExitShop();
    TheCareerSaveData.VisitedShop = nullptr;
}

TEST_F(ShopLocationTest, TheCribsShopScreensAndAVisitWithoutAShopHaveNoLocation)
{
    const CareerShopRecord shop = Shop("DEMO_PAINT_SHOP", CAREER_SHOP_PAINT);
    TheCareerSaveData.VisitedShop = &shop;
    Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
    EXPECT_EQ(gMusicFrontEndLinks.LocationName(), nullptr) << "a shop visited before, the crib now";
    EXPECT_EQ(Region(), kCribRegion);
    TheShopSession.ExitShop();

    TheCareerSaveData.VisitedShop = nullptr;
    Enter(CUSTOMIZE_ORIGIN_SHOP);
    EXPECT_EQ(gMusicFrontEndLinks.LocationName(), nullptr);
    EXPECT_EQ(gMusicFrontEndLinks.SubLocationHash(), 0u);
    EXPECT_EQ(Region(), kCribRegion);
}

} // namespace
