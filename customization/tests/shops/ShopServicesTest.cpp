// Small shop services: sounds, garage panels, the HUD colour cache, the shop's text aliases and
// the countdown.
#include "customization/shops/ShopServices.h"
#include "customization/tests/CustomizationTestData.h"

#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "feng/text/LocalisedText.h"
#include "tools/LanguageWriter.h"

// Calls the small shop functions directly and reads their effect back from recorded state: the
// last front-end sound and the running sound count, the animation counters in gShop, and the
// cached HUD colours. The fixture tests share Context, and the panel and HUD tests must call Begin
// on it before anything else. The sound test lends a local AudioManager to the global pointer, so
// it has to clear that pointer before returning. The text and accessor tests need no shop and
// build their own small records.
TEST_F(CustomizationTest, SoundsOfPartsAndMenus)
{
    AudioManager audio = {};
    TheAudioManager = &audio;
    struct Case
    {
        const char *What;
        void (*Play)();
        int Sound;
    };
    // Static, so that the lambdas below can use the parts without a capture and still convert to
    // plain function pointers.
    static const CarPart *exhaust, *neon, *hood;
    exhaust = Part("COUPE", CARSLOT_EXHAUST, "COUPE_EXHAUST_TWIN");
    neon = Part("COUPE", CARSLOT_NEON, "COUPE_NEON_BLUE");
    hood = Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED");
    ASSERT_NE(neon, nullptr);
    const Case cases[] = {
        {"exhaust", [] { PlayPartSound(exhaust); }, 49},
        {"neon", [] { PlayPartSound(neon); }, 50},
        {"hood", [] { PlayPartSound(hood); }, 50},
        {"kind 1", [] { PlayKindSound(1); }, 53},
        {"kind 2", [] { PlayKindSound(2); }, 52},
        {"kind 4", [] { PlayKindSound(4); }, 51},
        {"kind 8", [] { PlayKindSound(8); }, 54},
        {"kind 3", [] { PlayKindSound(3); }, 50},
        {"shop", [] { PlayShopSound(); }, 50},
    };
    for (const Case &c : cases)
    {
        c.Play();
        EXPECT_EQ(GetLastFrontEndSound(), c.Sound) << c.What;
    }
    const int before = GetFrontEndSoundCount();
    // A neon part adds two to the count, and the event comes last, which is why the table above
    // expects 50 for it and not 84.
    PlayPartSound(neon);
    EXPECT_EQ(GetFrontEndSoundCount(), before + 2); // sound 84, then the event
    PlayPartSound(nullptr);
    EXPECT_EQ(GetFrontEndSoundCount(), before + 2);
    TheAudioManager = nullptr;
    PlayShopSound();
    EXPECT_EQ(GetFrontEndSoundCount(), before + 2); // audio off
}

TEST_F(CustomizationTest, PanelsOpenOnlyWithTheCarModelLoaded)
{
    ASSERT_TRUE(Context->Begin(SHOP_KIND_AUDIO));
    OpenPanelForNeon(CARSLOT_NEON_TRUNK, true);
    EXPECT_EQ(gShop.LastAnimatedPart, 1);
    OpenPanelForNeon(CARSLOT_NEON_ENGINE, true);
    EXPECT_EQ(gShop.LastAnimatedPart, 0);
    // The plain neon slot opens no panel: the trunk and engine calls already account for both
    // animations.
    OpenPanelForNeon(CARSLOT_NEON, true);
    EXPECT_EQ(gShop.Animations, 2);
    AnimateBodyPart(2, false);
    EXPECT_EQ(gShop.Animations, 4);
    // One call for body part 2 animates two parts and ends on 3, taking the count from 2 to 4.
    EXPECT_EQ(gShop.LastAnimatedPart, 3);
    gShop.ModelReady = false;
    AnimateBodyPart(1, true);
    OpenPanelForNeon(CARSLOT_NEON_TRUNK, true);
    EXPECT_EQ(gShop.Animations, 4);
}

TEST_F(CustomizationTest, HudColoursComeFromTheCommittedRide)
{
    ASSERT_TRUE(Context->Begin(SHOP_KIND_AUDIO));
    const CarPart *paint = Part("COUPE", CARSLOT_BASE_PAINT, "GLOSS_L1_COLOR02");
    Context->ownedRide.SetPart(CARSLOT_HUD_NEEDLE_COLOUR, paint);
    CacheHudColours();
    EXPECT_EQ(gHudColours.Needle.Part, paint);
    // 200 is 0xC8, the red byte of the paint's colour 0xFFC81818.
    EXPECT_EQ(gHudColours.Needle.Red, 200u);
    EXPECT_EQ(gHudColours.Backing.Part, nullptr);
    EXPECT_EQ(GetPartColour(paint), 0xFFC81818u);
}

TEST(ShopTextTest, LabelsFallBackToTheirAliases)
{
    LanguageDesc language;
    language.Strings = {
        {0x648, "OWN TEXT"}, {0x6B3D4F56, "ALIAS TEXT"}, {0xC01A6F63, "MISSING"}};
    LanguageTableFixture table(language);
    EXPECT_STREQ(GetShopText(0x648), "OWN TEXT");
    EXPECT_STREQ(GetShopText(0x9536), "ALIAS TEXT");
    EXPECT_STREQ(GetShopText(0x2B77FEB), "MISSING"); // its alias 0x300B420B has no text
    // No text of its own and no alias gives null, unlike an alias without text, which gives the
    // "MISSING" entry.
    EXPECT_EQ(GetShopText(0x12345), nullptr);
}

TEST(ShopAccessorsTest, CountdownHeldObjectAndCustomisedFlag)
{
    CountdownRecord record = {2, 0};
    CountdownCallback(&record);
    EXPECT_EQ(record.Done, 0);
    CountdownCallback(&record);
    EXPECT_EQ(record.Done, 1);
    record.Done = 0;
    CountdownCallback(&record); // 0 to -1 is no passing from 1 to 0
    EXPECT_EQ(record.Done, 0);

    const int32_t value = 7;
    EXPECT_EQ(GetHeldObjectValue({0, &value}), &value);
    // The pointer comes back only when the first field is 0.
    EXPECT_EQ(GetHeldObjectValue({1, &value}), nullptr);

    SetCarCustomised();
    EXPECT_TRUE(WasCarCustomised());
    ClearCarCustomised();
    EXPECT_FALSE(WasCarCustomised());
}
