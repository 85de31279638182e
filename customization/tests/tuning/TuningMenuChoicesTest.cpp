// The dyno menus' choices of the model: the screen each tuning category opens and the question
// asked before leaving tuning.
#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningMenus.h"
#include "customization/tuning/TuningWidgets.h"
#include "feng/FEDatabase.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <string>

// Category 1 is the one row pair that differs only in the flag: with a first gear it opens the
// drivetrain screen, without one it falls back to the sliders. Categories 7 and -1 lie past the
// two ends of the range and must give null.
TEST(TuningMenuChoicesTest, EachCategoryOpensItsScreenAndTheDrivetrainNeedsAFirstGear)
{
    const struct
    {
        int Category;
        bool FirstGear;
        const char *Package;
    } cases[] = {
        {0, true, "UI_PerformanceTuning_Sliders.fng"},     {1, true, "UI_PerformanceTuning_Drivetrain.fng"},
        {1, false, "UI_PerformanceTuning_Sliders.fng"},    {2, false, "UI_PerformanceTuning_Sliders.fng"},
        {3, true, "UI_PerformanceTuning_Sliders.fng"},     {4, true, "UI_PerformanceTuning_Graph.fng"},
        {5, false, "UI_PerformanceTuning_Graph.fng"},      {6, true, "UI_PerformanceTuning_NOS.fng"},
        {7, true, nullptr},                                {-1, true, nullptr},
    };
    for (const auto &c : cases)
    {
        const char *package = GetTuningCategoryPackage(c.Category, c.FirstGear);
        // A std::string can't be built from a null pointer, so null becomes "-" on both sides; an
        // expected null then matches only a returned null.
        EXPECT_EQ(std::string(package != nullptr ? package : "-"), std::string(c.Package != nullptr ? c.Package : "-"))
            << c.Category << " " << c.FirstGear;
    }
}

// The rows pair modes with entry points: in career mode the entry point picks crib or shop, in the
// career menus the shop text needs the career race type, and mode 0 gets the plain text even when
// entered from performance.
TEST(TuningMenuChoicesTest, TheLeaveQuestionFollowsTheModeAndTheEntryPoint)
{
    const struct
    {
        int GameMode, RaceType, Entry;
        uint32_t Text;
    } cases[] = {
        {TUNING_ONLINE_CAR_LOT_MODE, 0, 1, TUNING_LEAVE_ONLINE_TEXT},
        {GAME_MODE_CAREER, 0, TUNING_RETURN_CAREER, TUNING_LEAVE_CRIB_TEXT},
        {GAME_MODE_CAREER, 0, TUNING_RETURN_PERFORMANCE, TUNING_LEAVE_SHOP_TEXT},
        {GAME_MODE_CAREER_MENUS, FE_SUB_STATE_CAREER_RACE, TUNING_RETURN_CUSTOMIZE, TUNING_LEAVE_SHOP_TEXT},
        {GAME_MODE_CAREER_MENUS, 0, TUNING_RETURN_CAREER, TUNING_LEAVE_TEXT},
        {0, 0, TUNING_RETURN_PERFORMANCE, TUNING_LEAVE_TEXT},
    };
    // GetLeaveTuningText takes no arguments and reads shared state, so the three values are saved
    // here and put back after the loop. EXPECT_EQ doesn't leave the test on a mismatch, so the
    // restore is still reached.
    const int mode = TheFEDatabase.GameMode;
    const int race = TheFEDatabase.GetRaceType();
    const int entry = TheTuningContext.ReturnTarget;
    for (const auto &c : cases)
    {
        TheFEDatabase.GameMode = c.GameMode;
        TheFEDatabase.GetRaceOptions().SetRaceType(c.RaceType);
        TheTuningContext.ReturnTarget = c.Entry;
        EXPECT_EQ(GetLeaveTuningText(), c.Text) << c.GameMode << " " << c.Entry;
    }
    TheFEDatabase.GameMode = mode;
    TheFEDatabase.GetRaceOptions().SetRaceType(race);
    TheTuningContext.ReturnTarget = entry;
}

// The minimum goes down to a multiple of fifty and the maximum up to the next one strictly above
// it: 240 gives 250, but 250 gives 300. A minimum of -20 gives 0, not -50.
TEST(TuningMenuChoicesTest, CurveGraphsScaleToWholeFifties)
{
    const struct
    {
        float DisplayMin, DisplayMax, Min, Max;
    } cases[] = {
        {0.0f, 240.0f, 0.0f, 250.0f}, {0.0f, 250.0f, 0.0f, 300.0f}, {130.0f, 240.0f, 100.0f, 250.0f},
        {-20.0f, 0.0f, 0.0f, 50.0f},  {49.9f, 99.9f, 0.0f, 100.0f},
    };
    for (const auto &c : cases)
    {
        // No row expects -1, so an output the call fails to write shows up as a mismatch.
        float low = -1.0f, high = -1.0f;
        GetCurveGraphScale(c.DisplayMin, c.DisplayMax, &low, &high);
        EXPECT_EQ(low, c.Min) << c.DisplayMin;
        EXPECT_EQ(high, c.Max) << c.DisplayMax;
    }
}

// The rows sit on both sides of each change: 249 still uses 50, 250 moves to 100, 499 keeps 100
// and 500 moves to 200, which also serves 1200.
TEST(TuningMenuChoicesTest, NitrousTorqueMarksSpreadAsFewStepsAsReachTheScale)
{
    const struct
    {
        int Top, Step;
    } cases[] = {
        {0, 50}, {100, 50}, {249, 50}, {250, 100}, {499, 100}, {500, 200}, {1200, 200},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetNitrousTorqueMarkStep(c.Top), c.Step) << c.Top;
}

TEST(TuningMenuChoicesTest, TheGraphUnitCaptionPutsTheProfilesTorqueUnitIntoItsFormat)
{
    LanguageDesc language;
    language.Strings = {{0x38D548D2u, "TORQUE (%s)"}, {0x5B81D613u, "NM"}, {0xACB8DFF3u, "LB-FT"}};
    LanguageTableFixture table(language);
    char text[64];
    FormatGraphUnitCaption(text, sizeof(text), true);
    EXPECT_STREQ(text, "TORQUE (NM)");
    FormatGraphUnitCaption(text, sizeof(text), false);
    EXPECT_STREQ(text, "TORQUE (LB-FT)");
}
