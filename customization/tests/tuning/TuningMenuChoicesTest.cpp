// The dyno menus' choices of the model: the screen each tuning category opens and the question
// asked before leaving tuning.
#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningMenus.h"
#include "feng/FEDatabase.h"

#include <gtest/gtest.h>

#include <string>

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
        EXPECT_EQ(std::string(package != nullptr ? package : "-"), std::string(c.Package != nullptr ? c.Package : "-"))
            << c.Category << " " << c.FirstGear;
    }
}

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
