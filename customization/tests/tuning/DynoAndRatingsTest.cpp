// Paint options, the dyno runs and chart, the performance and rating bars, the visual rating,
// the HUD colour preview, the magazine switches and menu, and the movie scene lists.
#include "customization/tests/ShopMenuTestData.h"

#include "anim/NISDirector.h"
#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "customization/tuning/DynoChart.h"
#include "customization/paint/HudColourPreview.h"
#include "customization/magazines/MagazineMenus.h"
#include "customization/paint/PaintOptions.h"
#include "customization/tuning/RatingBars.h"
#include "customization/shops/ShopServices.h"
#include "customization/tuning/TuningContext.h"
#include "feng/text/LocalisedText.h"
#include "feng/screens/FEngFunctions.h"
#include "medialib/FrontEndMovie.h"
#include "race/coordinator/UnitsOption.h"
#include "tools/LanguageWriter.h"

#include <cmath>
#include <cstring>
#include <string>

// Rating points by slot, read by the rating link set in SetUp. The array is static because that
// link is a plain function pointer and its lambda cannot capture the fixture.
static int sPoints[CAR_SLOT_COUNT];

// Runs on a paint shop with the demo ride. The dyno records, the rating override and the units are
// global, so they are put into a known state before a test and again after it.
class DynoAndRatingsTest : public ShopMenuTest
{
  protected:
    void SetUp() override
    {
        ShopMenuTest::SetUp();
        ASSERT_TRUE(Context->Begin(SHOP_KIND_PAINT));
        memset(sPoints, 0, sizeof(sPoints));
        gCustomizationLinks.GetPartRatingValue = [](int, int slot, const CarPart *) { return sPoints[slot]; };
        TheTuningContext.ClearDynoRecords();
        SetMetricUnits(false);
    }
    void TearDown() override
    {
        TheTuningContext.ClearDynoRecords();
        // A negative value switches the override off, so later ratings are worked out from parts
        // again.
        SetVisualRatingOverride(-1.0f);
        SetMetricUnits(false);
        ShopMenuTest::TearDown();
    }
    // Rating points only for one installed slot.
    float RatingWith(int slot, int points)
    {
        memset(sPoints, 0, sizeof(sPoints));
        sPoints[slot] = points;
        return GetVisualRating(&Context->ownedRide);
    }
};

namespace
{
// Counts the sets that hold points. SetCount alone would not do, because a chart keeps its four
// sets even when two of them are empty.
int FilledSets(const FEGraph &graph)
{
    int n = 0;
    for (int i = 0; i < graph.SetCount; i++)
        n += graph.Sets[i].Count > 0 ? 1 : 0;
    return n;
}

int sLines = 0;
// Stands in for the graph's line drawing and counts segments. The counter keeps its value between
// calls, so a test zeroes it before drawing.
void CountLine(float, float, float, float, uint32_t)
{
    sLines++;
}
} // namespace

TEST_F(DynoAndRatingsTest, PaintOptionsFollowThePaintMode)
{
    PaintScreen screen = {&Strip, 0};
    Context->paintMode = 0;
    // Options on the strip are numbered from 1, and the return value is the number of options
    // built.
    ASSERT_EQ(BuildPaintOptions(&screen), 1);
    EXPECT_EQ(StripOption(1)->Value, CARSLOT_BASE_PAINT);
    EXPECT_EQ(StripOption(1)->LabelHash, (uint32_t)PAINT_BASE_LABEL);
    EXPECT_EQ(StripOption(1)->Selectable, 1);
    EXPECT_EQ(screen.PaintKind, bStringHash("GLOSS"));

    // Mode 1: a vinyl of three remap colours on layer 65 gives its colour slots 81..83.
    Strip.ResetItems();
    Context->paintMode = PAINT_MODE_VINYL_LAYERS;
    Context->paintLayer = 65;
    Context->colourVinyl = Part("COUPE", 65, "COUPE_VINYL_RACING_STRIPE");
    ASSERT_NE(Context->colourVinyl, nullptr);
    ASSERT_EQ(BuildPaintOptions(&screen), 3);
    // Layer 65 starts at colour slot 77 + 4 = 81. The vinyl has three remap colours, so the
    // layer's fourth slot, 84, is not offered.
    EXPECT_EQ(StripValues(), (std::vector<int>{81, 82, 83}));
    EXPECT_EQ(StripOption(2)->IconHash, FEHashFormat("PAINT_ICON_%d", 2));
    EXPECT_EQ(screen.PaintKind, bStringHash("VINYL"));
    Strip.ResetItems();
    // With no vinyl the build adds nothing and sets the paint kind back to gloss, so the earlier
    // vinyl kind does not linger on the screen.
    Context->colourVinyl = nullptr;
    EXPECT_EQ(BuildPaintOptions(&screen), 0) << "no vinyl to recolour";
    EXPECT_EQ(screen.PaintKind, bStringHash("GLOSS"));

    Context->paintMode = PAINT_MODE_PARTS_BROWSER;
    ASSERT_EQ(BuildPaintOptions(&screen), 1);
    EXPECT_EQ(StripOption(1)->Value, CARSLOT_DECAL_HOOD_TEX0);
    EXPECT_EQ(StripOption(1)->IconHash, (uint32_t)PAINT_DECAL_ICON);
    // The vinyl and layer live in the shared shop context, so they are put back before the test
    // ends.
    Context->colourVinyl = nullptr;
    Context->paintLayer = 64;
}

TEST_F(DynoAndRatingsTest, DynoRunsFillTheFirstRunOnceAndMoveCurrentToPrevious)
{
    TuningContext &context = TheTuningContext;
    // This is a reference into the owned ride, so later upgrades show through it and the same
    // pointer serves for each run.
    CarPerformance &car = Context->ownedRide.GetPerformance();
    RecordDynoRun(&car, false);
    EXPECT_EQ(context.DynoRunCount, 1);
    ASSERT_TRUE(context.First.HasRun());
    // The first run is stored as both First and Current. Comparing bytes covers the whole record,
    // so a field added to it is covered too.
    EXPECT_EQ(memcmp(&context.First, &context.Current, sizeof(DynoRunRecord)), 0);
    EXPECT_FALSE(context.Previous.HasRun());
    // The time is stored as an integer, 4000 times the value and rounded: 5.5 would become 22000.
    EXPECT_EQ(context.Current.Times[0], (int32_t)std::lround(car.GetTimeTo60() * 4000.0f));
    EXPECT_EQ(context.Current.TopRpm, car.GetTuning(true).Engine.MaxRpm);
    EXPECT_EQ(context.Current.Curve[4], car.GetTuning(true).Engine.Torque[4]);
    EXPECT_GT(context.Current.Peaks[1], 0.0f);

    // A copy, because the next run rewrites Current, and First needs something independent to be
    // compared with.
    const DynoRunRecord first = context.First;
    Context->ownedRide.GetUpgrades().InstallPackage(3, -1);
    // Installing the package changes the upgrades, and the performance is then recomputed from
    // them. The second run's peak has to differ from the first, or the shift from Current to
    // Previous would prove nothing.
    Context->ownedRide.UpdatePerformance(false, 1, 1, 1);
    RecordDynoRun(&car, false);
    EXPECT_EQ(context.DynoRunCount, 2);
    EXPECT_EQ(memcmp(&context.First, &first, sizeof(DynoRunRecord)), 0) << "the first run stays";
    EXPECT_EQ(memcmp(&context.Previous, &first, sizeof(DynoRunRecord)), 0);
    EXPECT_NE(context.Current.Peaks[0], first.Peaks[0]);

    // With true the call empties the current record instead of measuring the car, and the run
    // count stays at 2.
    RecordDynoRun(&car, true);
    EXPECT_EQ(context.DynoRunCount, 2) << "clearing is not a run";
    EXPECT_FALSE(context.Current.HasRun());
}

TEST_F(DynoAndRatingsTest, ChartShowsTheFirstRunOnlyAfterARun)
{
    FEngLoadedPackage chart("UI_PerformanceDyno_Chart.fng");
    const uint32_t titleHashes[2] = {0xE2A8254Cu, 591787678u};
    FEObject *titles[2];
    // The titles are found by hash, so the number is written straight into the description before
    // loading. The loaded objects can be fetched only after Load.
    for (int i = 0; i < 2; i++)
        chart.Desc.Objects[chart.Add("TITLE", FE_OBJECT_STRING, 0.0f, 0.0f, 10.0f, 10.0f)].NameHash = titleHashes[i];
    ASSERT_NE(chart.Load(), nullptr);
    for (int i = 0; i < 2; i++)
        titles[i] = chart.At(i);
    LanguageDesc language;
    // The second title's label is left out of this table on purpose. Its lookup then falls back to
    // the string under 0xC01A6F63, the question mark.
    language.Strings = {{103308928u, "Torque (%s)"}, {0xCBBC6512u, "lb-ft"}, {0xC01A6F63u, "?"}};
    LanguageTableFixture table(language);
    DynoChartScreen screen;
    CarPerformance &car = Context->ownedRide.GetPerformance();
    ShowDynoChart(&screen, &car);
    ASSERT_NE(screen.Graph, nullptr);
    EXPECT_EQ(screen.Graph->SetCount, 4);
    // Before any recorded run the car's own torque and power fill two sets, and the other two wait
    // for a first run.
    EXPECT_EQ(FilledSets(*screen.Graph), 2);
    EXPECT_EQ(screen.Graph->Sets[0].Colour, (uint32_t)DYNO_TORQUE_COLOUR);
    EXPECT_EQ(screen.Graph->Sets[0].Count, DYNO_CHART_POINTS);
    // The unit replaces the %s in the label. SetUp switched metric units off, hence pound-feet.
    EXPECT_STREQ(FEngTestObjects::Text(titles[0]).c_str(), "Torque (lb-ft)");
    EXPECT_STREQ(FEngTestObjects::Text(titles[1]).c_str(), "?") << "a missing label shows the missing-text label";

    RecordDynoRun(&car, false);
    ShowDynoChart(&screen, &car);
    EXPECT_EQ(FilledSets(*screen.Graph), 4);
    EXPECT_EQ(screen.Graph->Sets[2].Colour, (uint32_t)DYNO_FIRST_RUN_TORQUE_COLOUR);
    sLines = 0;
    gFEGraphLineSink = CountLine;
    DrawDynoChart(&screen);
    gFEGraphLineSink = nullptr;
    // A line through n points has n - 1 segments, so four sets of 32 points draw 4 * 31 = 124
    // lines.
    EXPECT_EQ(sLines, 4 * (DYNO_CHART_POINTS - 1)) << "every segment of the four sets";
}

TEST_F(DynoAndRatingsTest, ImperialChartConvertsTorqueAndPower)
{
    // A flat curve of 0.5 kN·m from 1000 to 7200 rpm: point 25 lies at 6000 rpm.
    const float curve[DYNO_CURVE_POINTS] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    FEGraph graph(0, 0, 100, 100, 2, DYNO_CHART_POINTS);
    // The 32 points span 6200 rpm in 31 steps of 200, so point 25 is at 1000 + 25 * 200 = 6000.
    // Each point takes two floats, x then y, which puts it at indices 50 and 51.
    FillDynoChartSets(&graph, 0, DynoCurveSource{curve, 1000.0f, 7200.0f}, false, false);
    ASSERT_EQ(graph.Sets[0].Count, 32);
    EXPECT_FLOAT_EQ(graph.Sets[0].Points[50], 6000.0f);
    // 500 N·m is 368.78 lb-ft. The second set holds the power from that torque and speed, about
    // 421 hp.
    EXPECT_NEAR(graph.Sets[0].Points[51], 368.78f, 0.01f);
    EXPECT_NEAR(graph.Sets[1].Points[51], 421.27f, 0.01f);
    EXPECT_EQ(graph.Sets[1].MaxY, DYNO_IMPERIAL_MAX);
    FillDynoChartSets(&graph, 0, DynoCurveSource{curve, 1000.0f, 7200.0f}, true, false);
    EXPECT_NEAR(graph.Sets[0].Points[51], 500.0f, 0.001f);
    // The expected value matches 500 * 6000 / 9550 = 314.14 kW. The exact 2 * pi / 60 factor gives
    // 314.16, which is outside this tolerance, so changing the constant would fail here.
    EXPECT_NEAR(graph.Sets[1].Points[51], 314.14f, 0.01f);
    EXPECT_EQ(graph.Sets[0].MaxY, DYNO_METRIC_TORQUE_MAX);
    // A curve without a span draws nothing.
    FEGraph empty(0, 0, 100, 100, 2, 0);
    FillDynoChartSets(&empty, 0, DynoCurveSource{curve, 7200.0f, 7200.0f}, true, false);
    EXPECT_EQ(FilledSets(empty), 0);
}

TEST_F(DynoAndRatingsTest, LanguageTextsAreNeverUsedAsFormats)
{
    char out[32];
    // Only the first %s is replaced, and the rest is copied as it stands. Passed to printf, the %d
    // and %n would take arguments that were never given.
    FormatLanguageText(out, sizeof(out), "%d %n %s %s", "kW");
    EXPECT_STREQ(out, "%d %n kW %s");
    // The size includes the terminator: six bytes hold the five letters of Power, and the rest is
    // cut off.
    FormatLanguageText(out, 6, "Power %s", "kW");
    EXPECT_STREQ(out, "Power");
}

TEST_F(DynoAndRatingsTest, VisualRatingStepsThroughItsTable)
{
    ASSERT_NE(Context->ownedRide.GetPart(CARSLOT_BASE_PAINT), nullptr);
    struct Case
    {
        int Points;
        float Rating;
    };
    // The results follow points / 500, so 1250 gives 2.5 and 4999 gives 9.998. From 5000 on the
    // rating stays at 10.
    for (const Case &c : {Case{0, 0.0f}, Case{250, 0.5f}, Case{1250, 2.5f}, Case{4999, 9.998f}, Case{5000, 10.0f},
                          Case{7000, 10.0f}})
        EXPECT_NEAR(RatingWith(CARSLOT_BASE_PAINT, c.Points), c.Rating, 0.0005f) << c.Points;
    // The override replaces the result whatever the parts are worth.
    SetVisualRatingOverride(4.25f);
    EXPECT_EQ(GetVisualRating(&Context->ownedRide), 4.25f);
    SetVisualRatingOverride(-1.0f);
    EXPECT_EQ(GetVisualRatingPoints(10), 5000);
}

TEST_F(DynoAndRatingsTest, VisualRatingLeavesOutColoursRearWheelAndAWideBodysBumpers)
{
    // The rating skips the colour slots from 78 on: the first colour slot, 77, still counts.
    Context->ownedRide.SetPart(77, Part("COUPE", 77, "VINYL_L1_COLOR03"));
    Context->ownedRide.SetPart(78, Part("COUPE", 78, "VINYL_L1_COLOR03"));
    EXPECT_EQ(RatingWith(77, 1000), 2.0f);
    EXPECT_EQ(RatingWith(78, 1000), 0.0f);
    EXPECT_EQ(RatingWith(CARSLOT_REAR_WHEEL, 1000), 0.0f);
    EXPECT_EQ(RatingWith(CARSLOT_FRONT_WHEEL, 1000), 2.0f);
    // The same three slots are rated before and after the wide body is fitted. 500 points count as
    // 1.0 at first and as nothing afterwards.
    for (int slot : {CARSLOT_FRONT_BUMPER, CARSLOT_REAR_BUMPER, CARSLOT_SKIRT})
        EXPECT_EQ(RatingWith(slot, 500), 1.0f) << slot;
    Context->ownedRide.SetPart(CARSLOT_WIDE_BODY, Part("COUPE", CARSLOT_WIDE_BODY, "COUPE_KITW01"));
    for (int slot : {CARSLOT_FRONT_BUMPER, CARSLOT_REAR_BUMPER, CARSLOT_SKIRT})
        EXPECT_EQ(RatingWith(slot, 500), 0.0f) << "a wide body hides slot " << slot;
}

TEST_F(DynoAndRatingsTest, RatingBarShowsHalvesAndComparesUpward)
{
    FEngLoadedPackage package("UI_Menu_Asset_Reputation.fng");
    FEObject *objects[26];
    const char *names[6] = {"vr_base", "vr_slider", "vr_handle", "vr_Beg", "vr_End", "value"};
    // Objects 0 to 5 are the slider's parts and the value text. Objects 6 to 25 are half stars 1
    // to 20, so half star n is objects[5 + n] below.
    for (int i = 0; i < 26; i++)
    {
        char name[32];
        snprintf(name, sizeof(name), "REP_Half_Star_%d", i - 5);
        package.Add(i < 6 ? names[i] : name, i == 5 ? FE_OBJECT_STRING : FE_OBJECT_IMAGE, 0.0f, 0.0f,
                    i == 0 ? 72.0f : 0.0f, 0.0f);
    }
    ASSERT_NE(package.Load(), nullptr);
    for (int i = 0; i < 26; i++)
        objects[i] = package.At(i);
    {
        RatingBar bar;
        bar.Init(package.Name(), objects[5], true);
        bar.InitStars(package.Name());
        EXPECT_EQ(bar.Slider.TrackLength, 72.0f);
        memset(sPoints, 0, sizeof(sPoints));
        // 1250 points rate 2.5, which is five half stars.
        sPoints[CARSLOT_BASE_PAINT] = 1250;
        ShowRideRating(&bar, &Context->ownedRide);
        EXPECT_STREQ(FEngTestObjects::Text(objects[5]).c_str(), "2.50");
        for (int half = 1; half <= 20; half++)
            EXPECT_EQ(FEngIsObjectVisible(objects[5 + half]), half <= 5) << "half " << half;
        EXPECT_EQ(FEngGetObjectARGB(objects[6]), (uint32_t)RATING_NEUTRAL_COLOUR);

        // With comparing on, the stars reach up to the higher compared value: 4.2 * 2 = 8.4, so
        // eight halves. The halves past the current rating take the better colour.
        bar.Compare = 1;
        bar.Compared = 4.2f;
        bar.Draw(GetRatingCompareColour(bar.Current, bar.Compared));
        for (int half = 1; half <= 20; half++)
            EXPECT_EQ(FEngIsObjectVisible(objects[5 + half]), half <= 8) << "half " << half;
        EXPECT_EQ(FEngGetObjectARGB(objects[5 + 8]), (uint32_t)RATING_BETTER_COLOUR);
        EXPECT_EQ(FEngGetObjectARGB(objects[3]), (uint32_t)RATING_BETTER_COLOUR) << "the slider takes the last colour";

        bar.Compared = 11.0f; // above 10: not drawn
        // The first half star is hidden by hand. Had Draw accepted the rating of 11, it would have
        // shown that star again.
        objects[6]->Flags |= FE_OBJ_HIDDEN;
        bar.Draw(RATING_BETTER_COLOUR);
        EXPECT_FALSE(FEngIsObjectVisible(objects[6]));
        EXPECT_EQ(GetRatingCompareColour(3.0f, 2.0f), (uint32_t)RATING_WORSE_COLOUR);
        EXPECT_EQ(GetRatingCompareColour(3.0f, 3.0f), (uint32_t)RATING_NEUTRAL_COLOUR);
        // Changes the width on purpose, so the check after the block can tell a restored width
        // from one that was never touched.
        FEngSetObjectWidth(objects[0], 10.0f);
    }
    EXPECT_EQ(FEngTestObjects::Width(objects[0]), 72.0f) << "the destructor gives the base its width back";
}

TEST_F(DynoAndRatingsTest, HudPreviewColoursItsObjectsAndCachesAppliedColours)
{
    FEngLoadedPackage hud("UI_CustomHUD.fng");
    hud.Image("3rdperson_Turbolines");
    hud.Image("3rdPersonTachRPMNumbers");
    ASSERT_NE(hud.Load(), nullptr);
    FEObject *objects[2] = {hud.At(0), hud.At(1)};
    HudScreen screen = {hud.Name(), nullptr, {nullptr, nullptr}};
    const CarPart *part = Part("COUPE", CARSLOT_HUD_CHARACTER_COLOUR, "COUPE_HUD_COLOUR_GREEN");
    ASSERT_NE(part, nullptr);
    // Starts from an empty cache, as it is global and could still hold a colour from an earlier
    // test.
    gHudColours = HudColourCache();
    // The choice's last field tells a preview from an applied colour: with 0 the objects are
    // coloured but the cache stays empty. In hexadecimal, 40, 210 and 60 are 28, D2 and 3C, behind
    // a full alpha of FF.
    PreviewHudColour(&screen, HudColourChoice{HUD_COLOUR_CHARACTER, 40, 210, 60, part, 0});
    EXPECT_EQ(FEngGetObjectARGB(objects[0]), 0xFF28D23Cu);
    EXPECT_EQ(FEngGetObjectARGB(objects[1]), 0xFF28D23Cu);
    EXPECT_EQ(gHudColours.Character.Part, nullptr) << "a preview is not kept";
    PreviewHudColour(&screen, HudColourChoice{HUD_COLOUR_CHARACTER, 40, 210, 60, part, 1});
    EXPECT_EQ(gHudColours.Character.Part, part);
    EXPECT_EQ(gHudColours.Character.Green, 210u);
    EXPECT_EQ(GetPartColour(part), 0xFF28D23Cu) << "the demo's green HUD colour";
    PreviewHudColour(&screen, HudColourChoice{5, 1, 2, 3, part, 1}); // no such colour: nothing
    EXPECT_EQ(FEngGetObjectARGB(objects[0]), 0xFF28D23Cu);
}

TEST_F(DynoAndRatingsTest, HudHelpShowsItsObjectsAndRunsTheBarsScript)
{
    // The screen's package, and another that carries a bar of the same name.
    FEngLoadedPackage hud("UI_CustomHUD.fng"), elsewhere("UI_Other.fng");
    for (FEngLoadedPackage *p : {&hud, &elsewhere})
    {
        // The bar is looked up by this hash, so it overwrites the one made from the name.
        p->Desc.Objects[p->Image("BAR")].NameHash = 0xDB285767u;
        p->Image("HELP");
        p->Image("OTHER");
        p->Image("OTHER");
        ASSERT_NE(p->Load(), nullptr);
    }
    FEObject *bar = hud.At(0);
    HudScreen screen = {hud.Name(), hud.At(1), {hud.At(2), hud.At(3)}};
    ShowHudHelpText(&screen);
    // Two loaded packages have a bar with this hash. The screen's own package is searched first,
    // so its bar runs the script.
    EXPECT_EQ(hud.Starts(bar, "Show"), 1);
    for (const FEObject *o : {screen.HelpObject, screen.HelpOthers[0], screen.HelpOthers[1]})
        EXPECT_TRUE(FEngIsObjectVisible(o));
    HideHudHelpText(&screen);
    EXPECT_EQ(hud.Starts(bar, "Hide"), 1);
    for (const FEObject *o : {screen.HelpObject, screen.HelpOthers[0], screen.HelpOthers[1]})
        EXPECT_FALSE(FEngIsObjectVisible(o));

    // Without the screen's package loaded the bar is found wherever it is.
    hud.Unload();
    // Unloading took the old objects away, so the screen is pointed at the other package's objects
    // before it is used again.
    screen = {"UI_CustomHUD.fng", elsewhere.At(1), {elsewhere.At(2), elsewhere.At(3)}};
    ShowHudHelpText(&screen);
    // A total of one start also shows that the first call, made while both packages were loaded,
    // did not touch this bar.
    EXPECT_EQ(elsewhere.Starts(elsewhere.At(0), "Show"), 1);
}

TEST_F(DynoAndRatingsTest, ChartScreenIsQuietWhileBusyAndForTheStepSounds)
{
    DynoChartScreen screen;
    // The filter returns the sound to play, or -1 for silence. Sounds 4 and 5 are muted here, and
    // the busy flag silences sound 3 as well.
    EXPECT_EQ(FilterDynoChartSound(&screen, 3), 3);
    EXPECT_EQ(FilterDynoChartSound(&screen, 4), -1);
    EXPECT_EQ(FilterDynoChartSound(&screen, 5), -1);
    screen.Busy = 1;
    EXPECT_EQ(FilterDynoChartSound(&screen, 3), -1);
}

TEST_F(DynoAndRatingsTest, MagazinesRememberTheirPackageAndListUnlockedOnes)
{
    const std::string longName(200, 'P');
    PutOnStack(longName.c_str());
    OpenMagazineReward(longName.c_str(), 1);
    // The return package's name is copied into a fixed buffer, so 200 characters are cut to its
    // size less one for the terminator.
    EXPECT_EQ(strlen(TheMagazineState.ReturnPackage), (size_t)MAGAZINE_PACKAGE_NAME - 1);
    EXPECT_EQ(FEngGetStackIndex(longName.c_str()), -1);
    const int rewardAt = FEngGetStackIndex("UI_MagazineReward.fng");
    EXPECT_GE(rewardAt, 0) << "the reward magazine takes the calling package's place";
    const int entries = FEngGetPackageCount();
    OpenMagazineReward(nullptr, 2);
    EXPECT_EQ(TheMagazineState.Variant, 2);
    EXPECT_EQ(FEngGetPackageCount(), entries) << "without a package only the variant is set";
    EXPECT_EQ(FEngGetStackIndex("UI_MagazineReward.fng"), rewardAt);
    // Opening the select menu stores the calling package's name and takes its place on the stack.
    // ReturnFromMagazine relies on that stored name.
    OpenMagazineSelect(Package->Name, 1);
    EXPECT_GE(FEngGetStackIndex("UI_MagazineSelect.fng"), 0);
    EXPECT_EQ(FEngGetStackIndex(Package->Name), -1);
    ReturnFromMagazine("UI_MagazineSelect.fng");
    EXPECT_EQ(TheMagazineState.Variant, 0);
    EXPECT_EQ(FEngGetStackIndex("UI_MagazineSelect.fng"), -1);
    EXPECT_GE(FEngGetStackIndex(Package->Name), 0) << "back to the package that opened it";

    // Reward magazines (kinds 1 and 3) whose ids are unlocked.
    static MagazinePageRecord records[4];
    memset(records, 0, sizeof(records));
    // Records 0 and 1 are listed. Record 2 has the wrong kind, and record 3, with id 103, reports
    // unlock state 2 instead of 1.
    const int kinds[4] = {1, 3, 2, 1};
    for (int i = 0; i < 4; i++)
    {
        records[i].Id = 100 + i;
        records[i].Kind = (uint8_t)kinds[i];
        // The name fills its 16 bytes, so the label has to be built from at most 16 characters
        // before _TITLE is added. Reading on to a terminator would run into the next field.
        memcpy(records[i].Name, "MAG_SIXTEEN_CHAR", 16); // a full name field without a terminator
    }
    gCustomizationLinks.GetMagazineTable = [](int *count, const MagazinePageRecord **defaultRecord) {
        *count = 4;
        *defaultRecord = nullptr;
        return (const MagazinePageRecord *)records;
    };
    gCustomizationLinks.GetMagazineUnlockState = [](int id) { return id == 103 ? 2 : 1; };
    TheMagazineState.Variant = 1;
    EXPECT_EQ(BuildMagazineOptions(Menu), 2);
    EXPECT_EQ(Values(), (std::vector<int>{0, 1}));
    EXPECT_EQ(Option(1)->LabelHash, bStringHash("MAG_SIXTEEN_CHAR_TITLE"));
    // The second option stands for record 1, so choosing it stores that record's id, 101, before
    // switching to the view.
    Option(2)->Act(Package->Name, FE_MESSAGE_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(TheMagazineState.ViewId, 101);
    EXPECT_TRUE(Switched(Package->Name, "UI_MagazineView.fng"));
}

TEST_F(DynoAndRatingsTest, MovieListsAreFilledBoundedAndSwitchToTheMoviePackage)
{
    PlayTutorialMovie(Package->Name, "Scene20");
    EXPECT_EQ(TheMovieSceneList.Mode, MOVIE_MODE_TUTORIAL);
    // One requested scene gives a list of two names, the second chosen to go with Scene20.
    ASSERT_EQ(TheMovieSceneList.Count, 2);
    EXPECT_STREQ(TheMovieSceneList.Names[1], "DriftTut");
    EXPECT_TRUE(Switched(Package->Name, "IG_PlayMovie.fng"));
    TheNISDirector.Slots[1].SceneHash = 0x1234; // an ending chosen, not yet loading
    PlayNamedScene(Package->Name, "Scene07");
    EXPECT_EQ(TheMovieSceneList.Mode, MOVIE_MODE_NAMED_SCENE);
    EXPECT_STREQ(TheMovieSceneList.Names[1], "UpperClass");
    EXPECT_EQ(TheNISDirector.Slots[1].SceneHash, 0u) << "the ending's slot is stopped before the movie";
    PlayIntroScene(Package->Name);
    // Each play call starts a new list. The count is 1 here, where two names from the previous
    // call would otherwise remain.
    EXPECT_EQ(TheMovieSceneList.Count, 1);
    EXPECT_STREQ(TheMovieSceneList.Names[0], "scene01");
    const std::string longName(300, 'S');
    PlayNamedScene(Package->Name, longName.c_str());
    EXPECT_EQ(strlen(TheMovieSceneList.Names[0]), (size_t)MOVIE_SCENE_NAME_SIZE - 1);
    // Six more names exceed the room left. Add drops those that do not fit, and the count stops at
    // the array's size.
    for (int i = 0; i < 6; i++)
        TheMovieSceneList.Add("more");
    EXPECT_EQ(TheMovieSceneList.Count, MOVIE_SCENE_NAMES);
}

TEST_F(DynoAndRatingsTest, PerformanceBarsShowTheTunedRideAndKeepThePreviousValue)
{
    // The names come in threes of backing, handle and current, one group for each bar, so
    // objects[4] is the handle of bar 1.
    const char *names[9] = {"accel_backing",   "accel_handle",  "accel_cur",       "top_speed_backing", "top_speed_handle",
                            "top_speed_cur",   "handling_backing", "handling_handle", "handling_cur"};
    FEngLoadedPackage package("UI_PerformanceBars.fng");
    FEObject *objects[9];
    for (const char *name : names)
        package.Image(name, 0.0f, 0.0f, 46.0f, 0.0f);
    ASSERT_NE(package.Load(), nullptr);
    for (int i = 0; i < 9; i++)
        objects[i] = package.At(i);
    PerformanceBars bars;
    InitPerformanceBars(&bars, package.Name());
    EXPECT_EQ(bars.Bars[1].Handle, objects[4]);
    EXPECT_EQ(bars.Bars[2].TrackLength, 46.0f);
    // The bars read the tuning context's working ride, which is a copy. Upgrading it below leaves
    // the owned ride as it was.
    TheTuningContext.WorkingRide = Context->ownedRide;
    UpdatePerformanceBars(&bars);
    const float acceleration = bars.Bars[0].Value;
    EXPECT_GE(acceleration, 0.03f);
    EXPECT_LE(acceleration, 1.0f);
    EXPECT_EQ(acceleration, TheTuningContext.WorkingRide.GetPerformance().GetAccelerationRating());
    TheTuningContext.WorkingRide.GetUpgrades().InstallPackage(3, -1);
    TheTuningContext.WorkingRide.UpdatePerformance(false, 1, 1, 1);
    UpdatePerformanceBars(&bars);
    // An update moves the old value into Previous before storing the new one, so the bar can show
    // the change.
    EXPECT_EQ(bars.Bars[0].Previous, acceleration);
    EXPECT_GT(bars.Bars[0].Value, acceleration) << "the full upgrades accelerate better";
    float x, y;
    FEngGetObjectCenter(objects[1], &x, &y);
    // The handle's centre sits at the value times the track length: a value of 0.5 on a track of
    // 46 would put it at 23.
    EXPECT_NEAR(x, bars.Bars[0].Value * 46.0f, 0.001f);
    // The working ride is global, so it is initialised again to keep the upgraded car out of later
    // tests.
    TheTuningContext.WorkingRide.Init(-1, 0, 0, 0);
}
