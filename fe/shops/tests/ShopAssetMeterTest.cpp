// The reputation meter drawn on its demo package: the owned car's rating without a comparison,
// the preview's while the comparison shows, in the neutral, better or worse colour; nothing is
// drawn while the package is away, and a part tried on in the shop redraws it.
#include "fe/shops/tests/ShopScreensTestData.h"

#include "base/StringHash.h"
#include "customization/shops/AssetMeter.h"
#include "customization/tuning/RatingBars.h"
#include "fe/shops/ShopAssetMeter.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "tools/DemoShopMenusData.h"

#include <string>

namespace
{

const char kMeter[] = "UI_Menu_Asset_Reputation.fng";

class ShopAssetMeterTest : public ShopScreensTest
{
  protected:
    void SetUp() override
    {
        ShopScreensTest::SetUp();
        Files.Add(DemoShopMenuPackage(kMeter));
        InstallShopAssetMeter();
    }
    void TearDown() override
    {
        SetVisualRatingOverride(-1.0f);
        ShopScreensTest::TearDown();
    }
    static std::string Text(const char *name)
    {
        std::string s;
        const FEObject *o = FEngFindObjectByName(kMeter, name);
        if (o != nullptr && o->WideText != nullptr)
            for (const uint16_t *c = o->WideText; *c != 0; c++)
                s += (char)*c;
        return s;
    }
    static uint32_t Colour(const char *name)
    {
        FEColor c;
        FEngGetObjectColor(&c, FEngFindObjectByName(kMeter, name));
        return ((uint32_t)(c.a & 0xFF) << 24) | ((uint32_t)(c.r & 0xFF) << 16) | ((uint32_t)(c.g & 0xFF) << 8) |
               (uint32_t)(c.b & 0xFF);
    }
};

TEST_F(ShopAssetMeterTest, TheMeterShowsThePreviewWhileComparingInTheColourOfTheComparison)
{
    ASSERT_TRUE(FEngPushPackage(kMeter, nullptr, 0, nullptr));
    Frame();
    const struct
    {
        float Value, Compared;
        bool Visible;
        const char *Text;
        uint32_t Colour;
    } cases[] = {
        {3.25f, 4.5f, true, "4.50", RATING_BETTER_COLOUR},
        {3.25f, 2.0f, true, "2.00", RATING_WORSE_COLOUR},
        {3.25f, 3.25f, true, "3.25", RATING_NEUTRAL_COLOUR},
        {3.25f, 9.0f, false, "3.25", RATING_NEUTRAL_COLOUR},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Text);
        gCustomizationLinks.RefreshAssetMeter(c.Value, c.Compared, c.Visible);
        EXPECT_EQ(Text("vr_value"), c.Text);
        EXPECT_EQ(Colour("vr_slider"), c.Colour);
        EXPECT_EQ(Colour("vr_handle"), c.Colour);
    }
}

// A lookup of an object that its package lacks falls back to every active package: while the
// meter is away, another package with the meter's objects is left alone.
TEST_F(ShopAssetMeterTest, NothingIsDrawnWhileThePackageIsAway)
{
    const char kElsewhere[] = "UI_MeterElsewhere.fng";
    FEngPackageDesc elsewhere = DemoShopMenuPackage(kMeter);
    elsewhere.Name = kElsewhere;
    Files.Add(elsewhere);
    ASSERT_TRUE(FEngPushPackage(kElsewhere, nullptr, 0, nullptr));
    Frame();
    ASSERT_FALSE(FEngIsPackageActive(kMeter));
    const FEObject *value = FEngFindObjectByName(kElsewhere, "vr_value");
    ASSERT_NE(value, nullptr);
    ASSERT_EQ(FEngFindObject(kMeter, FEHashUpper("vr_value")), value) << "the lookup reaches the other package";
    gCustomizationLinks.RefreshAssetMeter(5.0f, 6.0f, true);
    EXPECT_TRUE(value->WideText == nullptr || value->WideText[0] == 0) << "nothing drawn into another package";

    ASSERT_TRUE(FEngPushPackage(kMeter, nullptr, 0, nullptr));
    Frame();
    EXPECT_EQ(Text("vr_value"), "") << "the value drawn before the package came is not kept";
}

TEST_F(ShopAssetMeterTest, APartTriedOnInTheShopRedrawsTheMeter)
{
    Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
    OnShopScreenChanged("UI_GenericParts_Browser.fng");
    Frame();
    ASSERT_TRUE(FEngIsPackageActive(kMeter));
    SetVisualRatingOverride(6.5f);
    ASSERT_NE(Text("vr_value"), "6.50") << "the meter still shows the rating drawn before";
    Context->Preview(CARSLOT_SPOILER, Context->ownedRide.GetPart(CARSLOT_SPOILER));
    EXPECT_EQ(Text("vr_value"), "6.50") << "the preview's rating while comparing";
    EXPECT_EQ(Colour("vr_slider"), RATING_NEUTRAL_COLOUR) << "no better or worse than the owned car";
}

} // namespace
