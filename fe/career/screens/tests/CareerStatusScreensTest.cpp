// The career status: at stages 6 and 7 the frame has one tab and cannot switch; below it three
// pages switch with left and right and stop silently at the ends; a fresh career's region page
// shows the two stage-0 texts and no slider; the showcase page shows only its "none" text for a
// stage without items and at most its four cells for a stage with more; the statistics list
// scrolls one row a step and stops silently at both ends; closing pops the frame and sends
// screen exit 1. The statistics rows print the score stages while the stages are complete.
#include "SponsorScreensFixture.h"

#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngTestObjects.h"

namespace
{

class CareerStatusTest : public CareerSponsorScreensTest
{
  protected:
    CareerStatusScreen *OpenFrame()
    {
        CareerStatusScreen *frame = Open<CareerStatusScreen>(CAREER_STATUS_PACKAGE);
        Frames(1);
        return frame;
    }
};

TEST_F(CareerStatusTest, StagesSixAndSevenHaveOneTabAndTheOthersSwitchThreePagesStoppingAtTheEnds)
{
    for (int stage : {6, 7, 0, 3})
    {
        Load(stage);
        CareerStatusScreen *frame = OpenFrame();
        ASSERT_NE(frame, nullptr) << stage;
        ASSERT_TRUE(FEngIsPackageActive(CAREER_STATUS_CAREER_PAGE)) << "the first page is up";
        const int tabs = stage >= 6 ? 1 : 3;
        EXPECT_EQ(frame->CountTabs(), tabs) << stage;
        int sounds = GetFrontEndSoundCount();
        EXPECT_FALSE(frame->SwitchPage(-1)) << "the first tab";
        EXPECT_EQ(GetFrontEndSoundCount(), sounds) << "silently";
        for (int page = 1; page < tabs; page++)
        {
            EXPECT_TRUE(frame->SwitchPage(1)) << stage;
            Frames(1);
            EXPECT_TRUE(FEngIsPackageActive(kCareerStatusPages[page])) << stage << " page " << page;
            EXPECT_FALSE(FEngIsPackageActive(kCareerStatusPages[page - 1]));
        }
        sounds = GetFrontEndSoundCount();
        EXPECT_FALSE(frame->SwitchPage(1)) << "the last tab";
        EXPECT_EQ(GetFrontEndSoundCount(), sounds);
        EXPECT_FALSE(Visible(CAREER_STATUS_PACKAGE, CAREER_STATUS_RIGHT_ARROW)) << "no right arrow on the last tab";
        FEngPopPackage(CAREER_STATUS_PACKAGE);
        Frames(1);
        EXPECT_FALSE(FEngIsPackageActive(kCareerStatusPages[tabs - 1])) << "the page goes with the frame";
        CareerDatabase::Unload((bChunk *)Bytes.data());
        Bytes.clear();
    }
}

// Each tab's name stays between the arrows: measured at 16 units a character, a name that fits
// keeps the package's width and one that would run into the right arrow is narrowed to end the
// margin short of it, its start where it was.
TEST_F(CareerStatusTest, EachTabsNameFitsBetweenTheArrows)
{
    const FEngStringMeasure saved = gFEngStringMeasure;
    gFEngStringMeasure = [](const FEObject *string, float *width, float *height) {
        *width = 16.0f * (float)FEngTestObjects::Text(string).size();
        *height = 16.0f;
        return true;
    };
    Load(3);
    CareerStatusScreen *frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->TabText, nullptr);
    float l, t, arrowLeft, b, leftArrowRight;
    ASSERT_TRUE(FEngGetObjectRect(frame->RightArrow, &arrowLeft, &t, &l, &b));
    ASSERT_TRUE(FEngGetObjectRect(frame->LeftArrow, &l, &t, &leftArrowRight, &b));
    const float base = frame->TabTextWidthScale;
    int narrowed = 0;
    for (int tab = 0; tab < frame->CountTabs(); tab++)
    {
        if (tab > 0)
            ASSERT_TRUE(frame->SwitchPage(1));
        const std::string name = FEngTestObjects::Text(frame->TabText);
        SCOPED_TRACE(name);
        float x, y, w, h;
        ASSERT_TRUE(FEngGetStringRect(frame->TabText, &x, &y, &w, &h));
        const float natural = 16.0f * (float)name.size() * base;
        EXPECT_GE(x, leftArrowRight + CAREER_STATUS_TAB_ARROW_MARGIN);
        if (x + natural <= arrowLeft - CAREER_STATUS_TAB_ARROW_MARGIN)
            EXPECT_FLOAT_EQ(w, natural) << "fits as it is";
        else
        {
            narrowed++;
            EXPECT_NEAR(x + w, arrowLeft - CAREER_STATUS_TAB_ARROW_MARGIN, 0.01f) << "ends the margin short of the arrow";
        }
    }
    EXPECT_GT(narrowed, 0) << "the stage's name is the long one";
    EXPECT_TRUE(frame->SwitchPage(-1));
    float x, y, w, h;
    ASSERT_TRUE(FEngGetStringRect(frame->TabText, &x, &y, &w, &h));
    EXPECT_LE(x + w, arrowLeft - CAREER_STATUS_TAB_ARROW_MARGIN + 0.01f) << "fitted again on the way back";
    gFEngStringMeasure = saved;
}

TEST_F(CareerStatusTest, AFreshCareersRegionPageShowsTheTwoStageZeroTextsAndNoSlider)
{
    Load(0);
    CareerStatusScreen *frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->SwitchPage(1));
    Frames(1);
    ASSERT_NE(FEngFindMenuScreen(CAREER_STATUS_REGION_PAGE), nullptr);
    EXPECT_EQ(Object(CAREER_STATUS_REGION_PAGE, 0x4D2F5C61u)->LabelHash, 0x2EEEAA14u);
    EXPECT_EQ(Object(CAREER_STATUS_REGION_PAGE, 0x4D2F5C62u)->LabelHash, 0xFD123B59u);
    for (const char *part : {"Slider_handle", "Slider_end", "Slider_base", "Slider_beg", "Slider_slider"})
        EXPECT_FALSE(FEngIsObjectVisible(FEngFindObjectByName(CAREER_STATUS_REGION_PAGE, part))) << part;
    EXPECT_FALSE(Visible(CAREER_STATUS_REGION_PAGE, 0x317AD6F2u));
    EXPECT_FALSE(Visible(CAREER_STATUS_REGION_PAGE, 0x317AD6F3u));
}

// Items of the current stage's showcase: none shows the "none" text alone; six show four cells.
TEST_F(CareerStatusTest, TheShowcasePageShowsItsNoneTextAloneOrAtMostItsFourCells)
{
    const struct
    {
        int Items;
        int Cells;
    } cases[] = {{0, 0}, {2, 2}, {6, 4}};
    for (const auto &c : cases)
    {
        Data.Items.clear();
        for (int i = 0; i < c.Items; i++)
        {
            char name[24];
            std::snprintf(name, sizeof(name), "SHOWCASE_%d", i);
            CareerShowcaseItem &item = Data.AddItem(name, 2, 2);
            item.Rating = 1.5f + (float)i;
        }
        Load(2);
        gCareerStatusSnapshot = CareerStatistics();
        TheCareerSaveData.GetStatistics(&gCareerStatusSnapshot);
        CareerDVDScreen *page = Open<CareerDVDScreen>(CAREER_STATUS_DVD_PAGE);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->CellsShown, c.Cells) << c.Items;
        EXPECT_EQ(Visible(CAREER_STATUS_DVD_PAGE, CAREER_STATUS_NO_SHOWCASE), c.Cells == 0) << c.Items;
        for (uint32_t j = 0; j < 4; j++)
            EXPECT_EQ(Visible(CAREER_STATUS_DVD_PAGE, CAREER_STATUS_SHOWCASE_CELL + j), (int)j < c.Cells)
                << c.Items << " items, cell " << j;
        FEngPopPackage(CAREER_STATUS_DVD_PAGE);
        Frames(1);
        CareerDatabase::Unload((bChunk *)Bytes.data());
        Bytes.clear();
    }
}

TEST_F(CareerStatusTest, TheStatisticsListScrollsARowAStepAndStopsSilentlyAtBothEnds)
{
    Load(3);
    for (int stage = 0; stage < 3; stage++)
        TheCareerSaveData.Stages[stage].Complete = 1;
    CareerStatusScreen *frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CareerStatisticScreen *page = dynamic_cast<CareerStatisticScreen *>(FEngFindMenuScreen(CAREER_STATUS_CAREER_PAGE));
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->RowCount, CAREER_STATUS_VISIBLE_ROWS);
    int sounds = GetFrontEndSoundCount();
    EXPECT_FALSE(page->Scroll(-1));
    EXPECT_EQ(page->ScrollOffset, 0);
    EXPECT_EQ(GetFrontEndSoundCount(), sounds) << "nothing above the top";
    EXPECT_FALSE(Visible(CAREER_STATUS_CAREER_PAGE, CAREER_STATUS_UP_ARROW));
    const int last = page->RowCount - CAREER_STATUS_VISIBLE_ROWS;
    for (int i = 0; i < last; i++)
        EXPECT_TRUE(page->Scroll(1));
    EXPECT_EQ(page->ScrollOffset, last);
    EXPECT_FALSE(Visible(CAREER_STATUS_CAREER_PAGE, CAREER_STATUS_DOWN_ARROW)) << "the end";
    sounds = GetFrontEndSoundCount();
    EXPECT_FALSE(page->Scroll(1));
    EXPECT_EQ(page->ScrollOffset, last);
    EXPECT_EQ(GetFrontEndSoundCount(), sounds) << "nothing below the bottom";
    // The last row's label is in the last template.
    FEObject *label = Object(CAREER_STATUS_CAREER_PAGE, 0x566BF789u + CAREER_STATUS_VISIBLE_ROWS - 1);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(FEngIsObjectVisible(label));
}

TEST_F(CareerStatusTest, ClosingPopsTheFrameAndSendsScreenExitOne)
{
    Load(2);
    RaceCoordinator coordinator;
    TheRaceCoordinator = &coordinator;
    CareerStatusScreen *frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    Send(frame, FE_MESSAGE_PAD_BACK);
    EXPECT_EQ(CareerStatusScreen::CloseRequested, 1);
    Frames(2);
    EXPECT_FALSE(FEngIsPackageActive(CAREER_STATUS_PACKAGE));
    EXPECT_FALSE(FEngIsPackageActive(CAREER_STATUS_CAREER_PAGE));
    EXPECT_EQ(coordinator.LastScreenExit, 1);
    EXPECT_EQ(CareerStatusScreen::CloseRequested, 0);
    TheRaceCoordinator = nullptr;
}

// The score rows: stage 1, then each next stage while the one printed is complete, up to stage 5.
TEST_F(CareerStatusTest, TheScoreRowsFollowTheCompletedStages)
{
    const struct
    {
        int Completed; // stages 1 .. Completed are complete
        int Rows;      // score rows in each of the two sections
    } cases[] = {{0, 1}, {1, 2}, {3, 4}, {7, 5}};
    for (const auto &c : cases)
    {
        Load(1);
        for (int s = 1; s <= c.Completed && s < 8; s++)
            TheCareerSaveData.Stages[s].Complete = 1;
        CareerStatistics statistics = {};
        TheCareerSaveData.GetStatistics(&statistics);
        CareerStatisticRow rows[CAREER_STATISTIC_MAX_ROWS];
        const int n = BuildCareerStatisticRows(statistics, rows, CAREER_STATISTIC_MAX_ROWS);
        int stageRows = 0;
        for (int i = 0; i < n; i++)
            stageRows += std::strncmp(rows[i].Label, "    STAGE ", 10) == 0 ? 1 : 0;
        EXPECT_EQ(stageRows, 2 * c.Rows) << c.Completed << " stages complete";
        EXPECT_EQ(rows[n - 1].Flags, CAREER_STATISTIC_ROW_RATIO) << "the unlock ratio closes the list";
        EXPECT_EQ(BuildCareerStatisticRows(statistics, rows, 5), 5) << "the capacity bounds the rows";
        CareerDatabase::Unload((bChunk *)Bytes.data());
        Bytes.clear();
    }
}

} // namespace
