// The start-career menu on the demo's package over the demo career: its items by profile name and
// prologue, where resuming continues (the crib once both D-day events are done, free roam with the
// next D-day event current before that, the prologue movie first of all and, when it ends, free
// roam with the first D-day event current), the load that names the profile, and the resume item
// that goes grey when the profile loses its name.
#include "cars/garage/GarageLinks.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/screens/CribScreen.h"
#include "fe/career/screens/StartCareerScreen.h"
#include "fe/career/screens/tests/CareerScreensFixture.h"
#include "fe/shell/InGamePlayMovie.h"
#include "fe/shell/MovieScreenLinks.h"
#include "feng/FEMessages.h"
#include "feng/input/FEPadMap.h"
#include "feng/widgets/IconOption.h"
#include "medialib/FrontEndMovie.h"
#include "race/rules/RaceParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using careerscreens::CareerScreensTest;

class StartCareerTest : public CareerScreensTest
{
  protected:
    void SetUp() override
    {
        CareerScreensTest::SetUp();
        gCareerPrologueSeen = 0;
        gCribFromMenu = 0;
        TheFEDatabase.Profiles[0].SetName(nullptr);
        TheFEDatabase.Profiles[0].Options[PROFILE_OPTION_NAMED] = 0;
        LoadPackages({START_CAREER_PACKAGE, CRIB_PACKAGE, "UI_Main.fng", IG_PLAY_MOVIE_PACKAGE});
    }
    void TearDown() override
    {
        gCareerPrologueSeen = 0;
        gCribFromMenu = 0;
        TheFEDatabase.Profiles[0].Options[PROFILE_OPTION_NAMED] = 0;
        ResetMovieScreenLinks();
        CareerScreensTest::TearDown();
    }

    UIStartCareer *OpenMenu() { return Open<UIStartCareer>(START_CAREER_PACKAGE); }

    static std::vector<uint32_t> Labels(const UIStartCareer &menu)
    {
        std::vector<uint32_t> labels;
        for (int i = 1; i <= menu.Scroller.Count(); i++)
            labels.push_back(menu.Scroller.ItemAt(i)->LabelHash);
        return labels;
    }

    // Accepts the first item with the controller of port 1, as the package passes the pad's accept
    // on (its icons are no buttons); the exit animation runs out.
    static void AcceptFirst(UIStartCareer *menu)
    {
        menu->Scroller.SetCurrent(menu->Scroller.ItemAt(1));
        menu->HandleMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, FEngPortToMask(1),
                            FEngFindPackage(START_CAREER_PACKAGE));
        Frames(60);
    }

    static uint32_t StoryKey()
    {
        return TheCareerSaveData.StoryEvent != nullptr ? TheCareerSaveData.StoryEvent->Key : 0;
    }
    static bool InFreeRoam()
    {
        return launchtest::gUnloads + launchtest::gRegionLoads == 1 && TheRaceParameters.EventId == 4000;
    }
};

TEST_F(StartCareerTest, TheItemsFollowTheProfilesNameAndWhetherItsPrologueWasSeen)
{
    const struct
    {
        bool Named, Seen;
        std::vector<uint32_t> Labels;
        uint32_t FirstIcon;
        bool Resume;
    } cases[] = {
        {true, true, {START_CAREER_LABEL_RESUME, START_CAREER_LABEL_NEW, START_CAREER_LABEL_LOAD}, START_CAREER_ICON_RESUME, true},
        {true, false, {START_CAREER_LABEL_NEW, START_CAREER_LABEL_LOAD}, START_CAREER_ICON_NEW, true},
        {false, true, {START_CAREER_LABEL_NEW, START_CAREER_LABEL_LOAD}, START_CAREER_ICON_NEW, false},
        {false, false, {START_CAREER_LABEL_NEW, START_CAREER_LABEL_LOAD}, START_CAREER_ICON_NEW, false},
    };
    for (const auto &c : cases)
    {
        TheFEDatabase.Profiles[0].Options[PROFILE_OPTION_NAMED] = c.Named ? 1 : 0;
        gCareerPrologueSeen = c.Seen ? 1 : 0;
        UIStartCareer *menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Labels(*menu), c.Labels) << c.Named << c.Seen;
        EXPECT_EQ(menu->Scroller.ItemAt(1)->IconHash, c.FirstIcon) << c.Named << c.Seen;
        EXPECT_EQ(menu->ResumeItem != nullptr, c.Resume) << c.Named << c.Seen;
        if (c.Resume)
            EXPECT_EQ(menu->ResumeItem, menu->Scroller.ItemAt(1));
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

TEST_F(StartCareerTest, BothDDayEventsDoneOpenTheCribReachedFromTheMenu)
{
    TheFEDatabase.Profiles[0].SetName("ACE");
    gCareerPrologueSeen = 1;
    Complete(DDAY_EVENT_A_KEY);
    Complete(DDAY_EVENT_B_KEY);
    AcceptFirst(OpenMenu());
    EXPECT_TRUE(FEngIsPackageActive(CRIB_PACKAGE));
    EXPECT_FALSE(FEngIsPackageActive(START_CAREER_PACKAGE));
    EXPECT_EQ(gCribFromMenu, 1);
    EXPECT_EQ(TheFEDatabase.GameMode, GAME_MODE_CAREER);
    EXPECT_EQ(launchtest::gUnloads + launchtest::gRegionLoads, 0);
}

TEST_F(StartCareerTest, WithTheFirstDDayEventDoneFreeRoamResumesWithTheSecondCurrent)
{
    TheFEDatabase.Profiles[0].SetName("ACE");
    gCareerPrologueSeen = 1;
    Complete(DDAY_EVENT_A_KEY);
    TheCareerSaveData.PositionValid = 0;
    AcceptFirst(OpenMenu());
    EXPECT_TRUE(InFreeRoam());
    EXPECT_EQ(StoryKey(), (uint32_t)DDAY_EVENT_B_KEY);
    EXPECT_EQ(TheCareerSaveData.FindEventEntry(DDAY_EVENT_B_KEY)->ProgressState, CAREER_PROGRESS_ENGAGED);
    EXPECT_EQ(TheCareerSaveData.PositionValid, 1);
    EXPECT_EQ(gCribFromMenu, 0);
}

TEST_F(StartCareerTest, TheFirstStartPlaysThePrologueAndItsEndStartsFreeRoamWithTheFirstDDayEvent)
{
    InstallStartCareerMovieLinks();
    TheFEDatabase.Profiles[0].SetName("ACE");
    AcceptFirst(OpenMenu());
    EXPECT_EQ(TheMovieSceneList.Mode, MOVIE_MODE_INTRO);
    EXPECT_EQ(TheMovieSceneList.Count, 1);
    EXPECT_STREQ(TheMovieSceneList.Names[0], START_CAREER_PROLOGUE_MOVIE);
    EXPECT_TRUE(FEngIsPackageActive(IG_PLAY_MOVIE_PACKAGE));
    EXPECT_FALSE(FEngIsPackageActive(START_CAREER_PACKAGE));
    EXPECT_EQ(launchtest::gUnloads + launchtest::gRegionLoads, 0) << "the movie first";

    RunMovieEndAction(MOVIE_MODE_INTRO);
    EXPECT_TRUE(InFreeRoam());
    EXPECT_EQ(StoryKey(), (uint32_t)DDAY_EVENT_A_KEY);
    EXPECT_EQ(gCareerPrologueSeen, 1);
}

// The prologue seen is kept with the career: a saved career that has seen it loads with it seen
// (resume, new and load offered; resume goes to free roam, no movie), a new career has not seen it.
TEST_F(StartCareerTest, TheProloguesBeingSeenIsSavedAndLoadedWithTheCareer)
{
    InstallStartCareerMovieLinks();
    InstallCareerGarageLinks(); // the profile carries the career's block
    TheFEDatabase.Profiles[0].SetName("ACE");
    AcceptFirst(OpenMenu());
    RunMovieEndAction(MOVIE_MODE_INTRO);
    ASSERT_EQ(gCareerPrologueSeen, 1);
    ASSERT_EQ(SaveProfile(), PROFILE_SAVE_OK);

    TheCareerSaveData.Reset(true);
    EXPECT_EQ(gCareerPrologueSeen, 0) << "a new career starts with the prologue";
    ASSERT_TRUE(LoadProfile());
    EXPECT_EQ(gCareerPrologueSeen, 1);

    FEngPopPackageWithJoy(nullptr);
    Frames(1);
    launchtest::gUnloads = launchtest::gRegionLoads = 0;
    TheMovieSceneList.Clear();
    UIStartCareer *menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Labels(*menu),
              (std::vector<uint32_t>{START_CAREER_LABEL_RESUME, START_CAREER_LABEL_NEW, START_CAREER_LABEL_LOAD}));
    AcceptFirst(menu);
    EXPECT_TRUE(InFreeRoam());
    EXPECT_EQ(TheMovieSceneList.Count, 0) << "no prologue again";
    EXPECT_EQ(StoryKey(), (uint32_t)DDAY_EVENT_A_KEY);
    ResetGarageLinks();
}

TEST_F(StartCareerTest, ALoadThatNamesTheProfileStartsItsCareerAndOneThatDoesNotLeavesTheMenu)
{
    // No save yet: the load fails and the menu stays as it was.
    UIStartCareer *menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    Send(START_CAREER_PACKAGE, START_CAREER_MSG_LOADED);
    Frames(2);
    EXPECT_TRUE(FEngIsPackageActive(START_CAREER_PACKAGE));
    EXPECT_EQ(launchtest::gUnloads + launchtest::gRegionLoads, 0);

    // A named profile with both D-day events done is saved; a load of it goes to the crib.
    TheFEDatabase.Profiles[0].SetName("ACE");
    Complete(DDAY_EVENT_A_KEY);
    Complete(DDAY_EVENT_B_KEY);
    ASSERT_EQ(SaveProfile(), PROFILE_SAVE_OK);
    TheFEDatabase.Profiles[0].Options[PROFILE_OPTION_NAMED] = 0;
    menu->Scroller.SetCurrent(menu->Scroller.Last());
    ASSERT_EQ(menu->Scroller.GetCurrent()->LabelHash, START_CAREER_LABEL_LOAD);
    menu->HandleMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, FEngPortToMask(1), FEngFindPackage(START_CAREER_PACKAGE));
    Frames(60);
    EXPECT_EQ(gMemcardLastOperation, (uint32_t)START_CAREER_MEMCARD_LOAD);
    EXPECT_TRUE(TheFEDatabase.Profiles[0].IsNamed());
    EXPECT_TRUE(FEngIsPackageActive(CRIB_PACKAGE)) << "the loaded career resumes at once";
}

TEST_F(StartCareerTest, TheResumeItemGoesGreyWhenTheProfileHasLostItsNameAtTheUndim)
{
    TheFEDatabase.Profiles[0].SetName("ACE");
    UIStartCareer *menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ResumeItem, nullptr);
    Send(START_CAREER_PACKAGE, FE_MESSAGE_ICON_STOP_DIM);
    EXPECT_EQ(menu->ResumeItem->Disabled, 0);
    TheFEDatabase.Profiles[0].Options[PROFILE_OPTION_NAMED] = 0;
    Send(START_CAREER_PACKAGE, FE_MESSAGE_ICON_STOP_DIM);
    EXPECT_EQ(menu->ResumeItem->Disabled, 1);
    EXPECT_EQ(menu->Scroller.Count(), 2) << "the item stays in the menu";
}

} // namespace
