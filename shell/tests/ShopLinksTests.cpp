// What the shop links give the race side: the test drive's launch reads the tuning being edited in
// a tuning visit, and the race coordinator asks the tuning menus for the screen of the ready dyno.
#include "cars/garage/GarageCar.h"
#include "customization/CustomizationLinks.h"
#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningLinks.h"
#include "fe/career/CareerSaveData.h"
#include "fe/race/launch/RaceLaunch.h"
#include "performance/TuningSettings.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceParameters.h"
#include "runstate/GameFlowLinks.h"
#include "shell/ShopLinks.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ShopLinksTest, TheLaunchReadsTheVisitsWorkingSetAndTheRaceAsksForTheDynoScreen)
{
    InstallShopLinks();
    TuningContext &context = TheTuningContext;
    context.End();
    context.DynoRunActive = 1;
    context.Flags[0] = 0;
    TuningSettingValues values;
    values.Reset();
    values.Values[TUNING_SETTING_FINAL_DRIVE] = 7;
    EXPECT_FALSE(gRaceLaunchLinks.GetEditedTuning(&values)) << "no visit, nothing edited";
    EXPECT_EQ(values.Values[TUNING_SETTING_FINAL_DRIVE], 7) << "the caller's values stay";
    EXPECT_EQ(gRaceFrontEndLinks.GetDynoTuningScreen(), nullptr);

    GarageCarRecord car;
    context.Car = &car;
    context.Scratch.Reset();
    context.Scratch.Values[TUNING_SETTING_FRONT_SPRING] = 33;
    context.Scratch.Values[TUNING_SETTING_VALUE_COUNT - 1] = 171;
    ASSERT_TRUE(gRaceLaunchLinks.GetEditedTuning(&values));
    EXPECT_TRUE(values.IsEqual(context.Scratch)) << "the working set, its last byte too";
    context.ChosenSet = TUNING_NO_SET;
    EXPECT_STREQ(gRaceFrontEndLinks.GetDynoTuningScreen(), "UI_PerformanceTuning_Setting.fng");

    context.End();
    context.Scratch.Reset();
    context.DynoRunActive = 0;
    ResetRaceLaunchLinks();
    ResetRaceLinks();
    ResetTuningLinks();
}

// Tuning a garage car launches the dyno event: the car of the tuning visit stands on the dyno of
// event 4706 in the dyno game mode, alone, and the front end is left for it.
TEST(ShopLinksTest, TuningAGarageCarLaunchesTheDynoEvent)
{
    InstallShopLinks();
    static int sUnloads;
    sUnloads = 0;
    gGameFlowLinks.GetState = [] { return (int)GAME_FLOW_STATE_IN_FRONTEND; };
    gGameFlowLinks.BeginUnloadingFrontEnd = [] { sUnloads++; };
    TheRaceParameters.SetDefaults();
    gTuningLinks.LaunchDynoRace(1);
    EXPECT_EQ(TheRaceParameters.EventId, 4706);
    EXPECT_EQ(TheRaceParameters.GameMode, RACE_MODE_DYNO);
    EXPECT_EQ(TheRaceParameters.PerformanceTuning, 1);
    EXPECT_EQ(TheRaceParameters.NumDrivers, 1);
    EXPECT_EQ(TheRaceParameters.OpponentCount, 0);
    EXPECT_EQ(sUnloads, 1) << "the front end is left for the dyno";
    TheRaceParameters.SetDefaults();
    ResetGameFlowLinks();
    ResetRaceLaunchLinks();
    ResetRaceLinks();
    ResetTuningLinks();
}

// The shop screens answer for their own options and give the unique-part menu the engaged task's
// reward.
TEST(ShopLinksTest, TheShopScreensReactToTheirOwnOptionsAndListTheTasksReward)
{
    ResetCustomizationLinks();
    const auto defaultReaction = gCustomizationLinks.ReactShopOption;
    InstallShopLinks();
    EXPECT_NE(gCustomizationLinks.ReactShopOption, defaultReaction) << "the shop screens' reactions are installed";
    const TaskPartList saved = TheCareerSaveData.Engage.Parts;
    TaskPartList &reward = TheCareerSaveData.Engage.Parts;
    reward = TaskPartList{};
    reward.Performance = 1;
    reward.Slot = -1;
    for (int category : {6, 1})
        reward.PerformanceTypes[reward.Count++] = category;
    UniquePartEntries entries{};
    gCustomizationLinks.GetUniquePartEntries(nullptr, &entries);
    EXPECT_EQ(entries.CategoryMode, 1);
    ASSERT_EQ(entries.Count, 2);
    EXPECT_EQ(entries.Categories[0], 6);
    EXPECT_EQ(entries.Categories[1], 1);
    reward = saved;
    ResetCustomizationLinks();
}
