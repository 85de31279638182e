// The wrong-way image's fades, the start countdown's numbers and growth, and the showcase clock.
#include "base/WorldTime.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/hud/tests/HudTestPackage.h"
#include "fe/hud/tests/HudTestRace.h"
#include "race/coordinator/UnitsOption.h"
#include "race/rules/RaceRuleLinks.h"
#include "fe/hud/warnings/HudWarnings.h"
#include "feng/screens/FEngFunctions.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceSession.h"

#include "feng/FEngRender.h"
#include "feng/FEngine.h"
#include "feng/tests/FEngScriptStarts.h"
#include "render/packs/TextureInfo.h"
#include "tools/FEngPackageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Fixture for the wrong-way, countdown and showcase tests. Package is a member, so it outlives the
// HUD that a test body makes. The race session and the service links are globals, and without
// TearDown they would carry over into the next test.
struct HudWarnings : ::testing::Test
{
    HudTestPackage Package;
    void TearDown() override
    {
        RaceSessionDestroy();
        gHudServiceLinks = HudServiceLinks{};
    }
};

TEST_F(HudWarnings, WrongWayImageFadesInAndOutOncePerTurn)
{
    Player player(0, 0);
    FEngScriptStarts starts;
    FEngHUD hud(HudTestPackage::kName, 0);
    // SetFeatures takes the feature bits as two 32-bit words, low word first. The wrong-way
    // element's bit 14 is in the first, while the countdown's bit 49 is bit 17 of the second (49 -
    // 32).
    hud.SetFeatures(&player, 1u << 14, 0);
    FEObject *image = hud.WrongWay->Image;
    ASSERT_NE(image, nullptr);
    // Three updates per state, so a script started again on each frame would be counted three
    // times instead of once.
    auto frames = [&](int wrongWay) {
        player.wrongWay = (uint8_t)wrongWay;
        for (int i = 0; i < 3; i++) hud.Update(&player, nullptr);
    };
    frames(0);
    EXPECT_EQ(starts.Count(image, "FadeOut"), 0) << "never faded in";
    frames(1);
    EXPECT_EQ(starts.Count(image, "FadeIn"), 1);
    frames(0);
    EXPECT_EQ(starts.Count(image, "FadeOut"), 1);
    frames(1);
    EXPECT_EQ(starts.Count(image, "FadeIn"), 2);
    EXPECT_FALSE(FEngIsObjectVisible(hud.WrongWay->CountDown)) << "the online countdown is for online races";
}

TEST_F(HudWarnings, CountdownCountsThreeTwoOneGoWhileGrowingAndFading)
{
    RaceSessionCreate();
    TheRace->CountdownStep = 1.0f;
    TheRace->CountdownStartTime = Timer(4000);
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(nullptr, 0, 1u << 17);
    FEObject *text = hud.Countdown->Text;
    ASSERT_NE(text, nullptr);
    float cx0, cy0, w0, h0, l, t;
    FEngGetObjectCenter(text, &cx0, &cy0);
    FEngGetObjectBounds(text, &l, &t, &w0, &h0);
    struct Case
    {
        float seconds;
        const char *shown;   // null: the go label
        uint32_t alpha;
    };
    // The alpha is 255 times the cosine of t quarter turns, cut to a whole number, where t is how
    // much of the current number has passed. At 1.5 s the "2" is half done: 0.7071 * 255 = 180.3,
    // so 180.
    for (const Case c : {Case{0.0f, "3", 255}, Case{0.5f, "3", 180}, Case{1.5f, "2", 180}, Case{2.5f, "1", 180},
                         Case{3.5f, nullptr, 180}})
    {
        SCOPED_TRACE(c.seconds);
        gWorldTime.Ticks4000 = 4000 + (int32_t)(c.seconds * 4000.0f);
        hud.Update(nullptr, nullptr);
        if (c.shown != nullptr)
            EXPECT_EQ(HudTestPackage::Text(text), c.shown);
        else
            EXPECT_EQ(text->LabelHash, HUD_LABEL_GO);
        EXPECT_EQ(FEngGetObjectARGB(text) >> 24, c.alpha);
        float cx, cy;
        FEngGetObjectCenter(text, &cx, &cy);
        EXPECT_FLOAT_EQ(cx, cx0);
        EXPECT_FLOAT_EQ(cy, cy0);
    }
    // One interval after the start the text goes.
    TheRace->GoTime = Timer(20000);
    // 4400 ticks are 1.1 seconds after GoTime, just past the one-second step.
    gWorldTime.Ticks4000 = 20000 + 4400;
    hud.Update(nullptr, nullptr);
    EXPECT_FALSE(FEngIsObjectVisible(text));
}

// The glyph quads drawn in the HUD's font texture during one frame.
std::vector<ePoly> gCountdownGlyphs;
// Global, like the glyph list, because the sink lambda captures nothing and has to reach both.
TextureInfo gHudFontTexture;

// What one frame drew of the countdown. The edges start inside out, so the first corner replaces
// all four. With no glyphs they stay that way, so check Glyphs before using them.
struct CountdownDrawn
{
    int Glyphs = 0;
    float Left = 1e9f, Top = 1e9f, Right = -1e9f, Bottom = -1e9f;
    uint8_t Alpha = 0;
    float Box[4] = {};   // the text's measured box: left, top, width, height
};

// One frame as the game runs it: the HUD's update, the front end's tick, then the front end's draw.
CountdownDrawn CountdownFrame(FEngHUD &hud, float secondsAfterStamp)
{
    gWorldTime.Ticks4000 = 4000 + (int32_t)(secondsAfterStamp * 4000.0f);
    hud.Update(nullptr, nullptr);
    FrontEndTick();
    gCountdownGlyphs.clear();
    FEngRenderFrontEnd();
    CountdownDrawn d;
    FEngGetObjectBounds(hud.Countdown->Text, &d.Box[0], &d.Box[1], &d.Box[2], &d.Box[3]);
    for (const ePoly &p : gCountdownGlyphs)
    {
        d.Glyphs++;
        d.Alpha = p.Colours[0][3];
        for (const auto &c : p.Corners)
        {
            d.Left = std::min(d.Left, c[0]);
            d.Right = std::max(d.Right, c[0]);
            d.Top = std::min(d.Top, c[1]);
            d.Bottom = std::max(d.Bottom, c[1]);
        }
    }
    return d;
}

// The countdown's element is on from the HUD's start, before the race has a countdown stamp: the
// first frames hide its text, and each number then draws, fading and growing about one centre.
TEST_F(HudWarnings, CountdownHiddenBeforeTheStampIsDrawnOnceItCounts)
{
    ChunkWriter w;
    // The countdown's font, the package's large one, as a plain grid of cells.
    AddFEngFontChunk(w, FEngAsciiFont("Demo_Large_ENGLISH", "HUD_TEST_FONT", 16));
    Package.Files.Register(w);
    gHudFontTexture = TextureInfo{};
    gHudFontTexture.NameHash = bStringHash("HUD_TEST_FONT");
    gHudFontTexture.Width = 256;
    gHudFontTexture.Height = 128;
    ASSERT_TRUE(eRegisterRuntimeTexture(gHudFontTexture.NameHash, &gHudFontTexture));
    // The font texture and the glyph recorder, given back however the test ends.
    struct Recording
    {
        // This initialiser runs before the constructor's body, so it saves the old sink before the
        // new one replaces it. The HUD is declared later and so destroyed first, while the texture
        // is still registered.
        FEngPolySink Previous = gFEngPolySink;
        Recording()
        {
            gFEngPolySink = [](const ePoly &poly, TextureInfo *texture, bool) {
                if (texture == &gHudFontTexture) gCountdownGlyphs.push_back(poly);
            };
        }
        ~Recording()
        {
            gFEngPolySink = Previous;
            eUnregisterRuntimeTexture(gHudFontTexture.NameHash);
        }
    } recording;

    RaceSessionCreate();
    TheRace->CountdownStep = 1.0f;
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(nullptr, 0, 1u << 17);
    for (int frame = 0; frame < 3; frame++)
        EXPECT_EQ(CountdownFrame(hud, 0.0f).Glyphs, 0) << "no stamp yet: nothing shows";

    TheRace->CountdownStartTime = Timer(4000);
    const CountdownDrawn three = CountdownFrame(hud, 0.0f);
    ASSERT_EQ(three.Glyphs, 1) << "the \"3\"";
    EXPECT_EQ(three.Alpha, 255);
    // Here the "2" has t = 0.5 and a scale of 2 * 0.5 + 1 = 2. The "3" above was taken at t = 0
    // and scale 1, so its size is the base for the ratios below.
    const CountdownDrawn two = CountdownFrame(hud, 1.5f);
    ASSERT_EQ(two.Glyphs, 1) << "the \"2\"";
    EXPECT_EQ(two.Alpha, 180) << "cos(45 degrees) of full";
    EXPECT_NEAR(two.Right - two.Left, 2.0f * (three.Right - three.Left), 0.01f) << "twice the size halfway";
    EXPECT_NEAR(two.Bottom - two.Top, 2.0f * (three.Bottom - three.Top), 0.01f);
    // The glyph starts at the measured text box, whose centre stays where it was.
    EXPECT_NEAR(two.Left - 320.0f, three.Box[0] + three.Box[2] * 0.5f - two.Box[2] * 0.5f, 0.01f);
    // Drawn corners are offset from measured ones by 320 across and 240 down, which is taken off
    // before comparing. The new top is the old centre less half the new height: a box with top -10
    // and height 20 has its centre at 0, so at height 40 its top is -20.
    EXPECT_NEAR(two.Top - 240.0f, three.Box[1] + three.Box[3] * 0.5f - two.Box[3] * 0.5f, 0.01f);
    EXPECT_NEAR(two.Box[2], 2.0f * three.Box[2], 0.01f);
}

// A global, so that the captureless link can read it and the test can change the time between
// updates.
float gShowcaseLeft;

// Follows one clock down to zero. 65.25 s is 261000 ticks and prints as 1:05.25; at 9.5 s the red
// script takes over; at 0 the update returns before printing, so the earlier text remains.
TEST_F(HudWarnings, ShowcaseClockPrintsTheTimeLeftAndTurnsRedUnderTenSeconds)
{
    gHudServiceLinks.ShowcaseSecondsLeft = [] { return gShowcaseLeft; };
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(nullptr, 0, 1u << 2);
    FEObject *time = hud.Showcase->Time;
    ASSERT_NE(time, nullptr);
    gShowcaseLeft = 65.25f;
    hud.Update(nullptr, nullptr);
    EXPECT_EQ(HudTestPackage::Text(time), " 1:05.25");
    EXPECT_TRUE(FEngIsScriptRunning(time, "Animate"));
    gShowcaseLeft = 9.5f;
    hud.Update(nullptr, nullptr);
    EXPECT_EQ(HudTestPackage::Text(time), " 9.50");
    EXPECT_TRUE(FEngIsScriptRunning(time, "Animate_RED"));
    gShowcaseLeft = 0.0f;
    hud.Update(nullptr, nullptr);
    EXPECT_EQ(HudTestPackage::Text(time), " 9.50") << "no time left: the text stays";
}

// The getaway meter, over a race of the player and one other car.
class HudGetAway : public HudRaceTest
{
  protected:
    void SetUp() override
    {
        HudRaceTest::SetUp();
        TheRaceParameters.GameMode = RACE_MODE_GET_AWAY;
        MakeRacers(1);
        PlacePlayer(1);
    }
    // The quick-race link and the units setting outlast a test, so both are put back here.
    void TearDown() override
    {
        gRaceRuleLinks.IsQuickRaceGetAway = nullptr;
        SetMetricUnits(false);
        HudRaceTest::TearDown();
    }
    // The distance between the two cars: positive with the player behind.
    void Behind(float metres)
    {
        // The car behind carries the gap and the other gets 0: Behind(15) gives the player's car
        // 15, Behind(-20) gives the other car 20. Position is not touched here.
        Racer()->Gap = metres > 0.0f ? metres : 0.0f;
        RacingCar *other = TheRace->Order[0] == Racer() ? TheRace->Order[1] : TheRace->Order[0];
        other->Gap = metres < 0.0f ? -metres : 0.0f;
    }
};

TEST_F(HudGetAway, TheLeadMessageShowsOncePerChangeOfSign)
{
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 0, 1u << 6);
    GetAwayMeter *meter = hud.GetAway;
    ASSERT_NE(meter, nullptr);
    TheRace->Stage = RACE_STAGE_RACING;
    FEObject *message = meter->Message;
    auto frames = [&](float metres, int n) {
        Behind(metres);
        for (int i = 0; i < n; i++) hud.Update(P1, Car1);
    };
    // Stage climbs from 0 to 4 in four updates and the start message comes in the fourth, so six
    // are enough. LastDistance starts at 0, so the first -20 is no change of sign.
    frames(-20.0f, 6);   // past the start message's stages
    // A label put back to 0 shows whether a message came since.
    message->LabelHash = 0;
    frames(-30.0f, 3);
    EXPECT_EQ(message->LabelHash, 0u) << "still ahead: no message";
    EXPECT_FLOAT_EQ(meter->LastDistance, -30.0f);
    // Going from -30 to 15 crosses zero, and this one update sends the message. The later step
    // from 15 to 20 does not cross it.
    frames(15.0f, 1);
    EXPECT_EQ(message->LabelHash, HUD_LABEL_GETAWAY_BEHIND);
    EXPECT_TRUE(FEngIsScriptRunning(message, "ZoomIn"));
    message->LabelHash = 0;
    frames(20.0f, 3);
    EXPECT_EQ(message->LabelHash, 0u) << "once per change";
    EXPECT_EQ(FEngGetObjectARGB(meter->Bar), 0xFF950000u);
    frames(-5.0f, 1);
    EXPECT_EQ(message->LabelHash, HUD_LABEL_GETAWAY_AHEAD);
    EXPECT_EQ(FEngGetObjectARGB(meter->Bar), 0xFF30CF30u);
}

TEST_F(HudGetAway, TheTargetIs300MetresOr304Point9AndAQuickRaceStartsAtPlusOrMinus7Point6175)
{
    for (const bool metric : {true, false})
    {
        SCOPED_TRACE(metric);
        SetMetricUnits(metric);
        FEngHUD hud(HudTestPackage::kName, 0);
        hud.SetFeatures(P1, 0, 1u << 6);
        Behind(50.0f);
        EXPECT_FLOAT_EQ(hud.GetAway->Distance(P1), 50.0f);
        Behind(-400.0f);
        // Distance starts at minus the target and takes a car ahead of that value, so a car 400
        // behind leaves it at -300 or -304.9.
        EXPECT_FLOAT_EQ(hud.GetAway->Distance(P1), metric ? -300.0f : -304.9f) << "never below the target";
        hud.Update(P1, Car1);
        EXPECT_EQ(hud.GetAway->Text->LabelHash, metric ? HUD_LABEL_METRES : HUD_LABEL_FEET);
        // In feet, 304.9 * 3.28 = 1000.07, cut to 1000 and printed with a separator.
        EXPECT_EQ(Text(hud.GetAway->Number), metric ? "300" : "1,000");
    }
    gRaceRuleLinks.IsQuickRaceGetAway = [] { return true; };
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 0, 1u << 6);
    // These 100 metres are overridden: before the racing stage, a quick race takes its distance
    // from Position alone.
    Behind(100.0f);
    hud.Update(P1, Car1);
    EXPECT_FLOAT_EQ(hud.GetAway->LastDistance, -7.6175f) << "the leading car's owner, before the start";
    PlacePlayer(2);
    hud.Update(P1, Car1);
    EXPECT_FLOAT_EQ(hud.GetAway->LastDistance, 7.6175f);
}

} // namespace
