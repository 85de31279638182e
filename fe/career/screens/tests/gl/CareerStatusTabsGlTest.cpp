// The career status's tab row drawn on the software rasteriser with the demo's packages, fonts and
// texts, at a stage whose name makes the middle tab long, in English and German: every tab's name
// shows between the two arrows, the long one narrowed to end short of the right arrow. Each tab's
// frame is written as a PNG (into VX_SHOT_DIR, else the temporary folder) for a look.
#include "fe/shell/tests/gl/ShellGlHelpers.h"
#include "fe/career/screens/tests/gl/CareerGlHelpers.h"

#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/CareerStatusScreens.h"
#include "fe/career/screens/SponsorStatusScreens.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/DemoCareerData.h"
#include "tools/DemoCareerSponsorData.h"
#include "tools/DemoFrontEndData.h"

#include <cstdio>
#include <vector>

namespace
{

using shellgl::BrightIn;

using careergl::ScreenRect;

class CareerStatusTabsGlTest : public shellgl::ShellGlFixture
{
  protected:
    void SetUp() override
    {
        ShellGlFixture::SetUp();
        ChunkWriter w;
        AddButtonsAndFonts(w);
        RegisterWhiteTexture();
        for (int i = 0; i < DEMO_CAREER_SPONSOR_PACKAGES; i++) AddDemoFrontEndPackage(w, kDemoCareerSponsorPackages[i]);
        for (const char *dialog : kDemoDialogPackages) AddFEngPackageChunk(w, DemoDialogPackage(dialog), false);
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow *rows = nullptr;
        const int count = GetCareerSponsorAndLotScreenRows(&rows);
        ASSERT_TRUE(FERegisterScreenRows(rows, count));
        ASSERT_TRUE(careergl::LoadDemoCareer(&CareerBytes));
    }
    void TearDown() override
    {
        for (int i = 0; i < 8 && FEngGetFirstActivePackage() != nullptr; i++) FEngPopPackageWithJoy(nullptr);
        FEScreenClearRegistrations();
        FEResetDialogs();
        SetCurrentLanguage(-1);
        Language.reset();
        TheCareerSaveData = CareerSaveData();
        if (!CareerBytes.empty()) CareerDatabase::Unload((bChunk *)CareerBytes.data());
        ShellGlFixture::TearDown();
    }
    std::vector<uint8_t> CareerBytes;
};

TEST_F(CareerStatusTabsGlTest, EveryTabsNameShowsBetweenTheArrows)
{
    const struct
    {
        const char *Language;
        int Id;
        const char *Shot;
    } cases[] = {{"ENGLISH", 0, "career-status-tab-en"}, {"GERMAN", 2, "career-status-tab-de"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        UseLanguage(c.Language, c.Id);
        TheCareerSaveData.CurrentStage = 3;
        ASSERT_TRUE(FEngPushPackage(CAREER_STATUS_PACKAGE, nullptr, 0xFF, nullptr));
        shellgl::Frames(30);
        auto *frame = dynamic_cast<CareerStatusScreen *>(FEngFindMenuScreen(CAREER_STATUS_PACKAGE));
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->CountTabs(), 3);
        int left[4], right[4];
        ASSERT_TRUE(ScreenRect(frame->LeftArrow, left));
        ASSERT_TRUE(ScreenRect(frame->RightArrow, right));
        int narrowed = 0;
        for (int tab = 0; tab < 3; tab++)
        {
            if (tab > 0)
            {
                ASSERT_TRUE(frame->SwitchPage(1));
                shellgl::Frames(30);
            }
            const ImageData image = Draw();
            char shot[48];
            std::snprintf(shot, sizeof(shot), "%s-%d", c.Shot, tab + 1);
            shellgl::Shot(image, shot);
            // The text's band, across the whole row: its text lies between the arrows, clear of both.
            int text[4];
            ASSERT_TRUE(ScreenRect(frame->TabText, text));
            const int top = text[1], bottom = text[3];
            EXPECT_GT(BrightIn(image, left[2], top, right[0], bottom), 30) << "tab " << tab << "'s name";
            EXPECT_EQ(BrightIn(image, 0, top, left[2], bottom), 0) << "nothing of it left of the left arrow's end";
            EXPECT_EQ(BrightIn(image, right[0] - 2, top, 640, bottom), 0) << "nothing of it reaches the right arrow";
            const float *size = frame->TabText->PropFloats(FE_PROP_SIZE, 3);
            ASSERT_NE(size, nullptr);
            narrowed += size[0] < frame->TabTextWidthScale ? 1 : 0;
        }
        EXPECT_GT(narrowed, 0) << "the stage's tab is the long one";
        FEngPopPackageWithJoy(nullptr);
        shellgl::Frames(2);
    }
}

} // namespace
