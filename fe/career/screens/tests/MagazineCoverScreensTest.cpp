// The magazine and showcase cover screens: the reward asks for its capture on the third update
// after the question closed, leaving it without the cover releases nothing it did not make and
// still returns to free roam, a saved or failed cover finishes it; the select screen lists only
// the covers earned in its mode, selects its first item when opened afresh and the last one
// after a view; the view goes back to the list when the cover cannot be loaded.
#include "fe/career/screens/MagazineCoverScreens.h"

#include "base/StringHash.h"
#include "customization/magazines/MagazineMenus.h"
#include "fe/career/MagazineMode.h"
#include "fe/career/MagazineShoot.h"
#include "fe/career/screens/tests/CareerScreensFixture.h"
#include "feng/input/FEPadMessages.h"
#include "feng/widgets/IconOption.h"
#include "render/engine/ScreenCapture.h"
#include "tools/CareerProgressData.h"

#include <string>
#include <vector>

namespace
{

using careerscreens::CareerScreensTest;

// Builds a small career of six cover items in memory, registers demo packages for the screens and
// then drives them as the game would, by pad input, by messages and by running frames. The screens
// share global state: the magazine mode and subject key, the remembered list selection, the screen
// capture and the record of the last memory card operation. The fixture therefore resets the
// magazine, selection and capture state on both sides of a test. The tests follow a cover from the
// list to the view, and from the question over the capture to the save and the return to free
// roam.
const char kQuestion[] = "GenericDialog_SMALL.fng";
const char kHub[] = "UI_CribRewardOptionsMain.fng";

// The order of the item array in SetUp matters: the lists and the cover names use an item's
// zero-based place in it. COVER_MAG_C is 2, COVER_MAG_D is 3 and COVER_SHOW_B is 5, so a new item
// belongs at the end.
class MagazineCoverScreensTest : public CareerScreensTest
{
  protected:
    void SetUp() override
    {
        CareerScreensTest::SetUp();
        // Magazine items of kinds 1 and 3 and showcase items of kinds 2 and 4, by subject.
        CareerProgressData data;
        const struct
        {
            const char *Name;
            int Kind;
        } items[] = {{"COVER_MAG_A", 1}, {"COVER_MAG_B", 3}, {"COVER_MAG_C", 1},
                     {"COVER_MAG_D", 3}, {"COVER_SHOW_A", 2}, {"COVER_SHOW_B", 4}};
        for (const auto &i : items)
        {
            CareerShowcaseItem &item = data.AddItem(i.Name, 0, i.Kind);
            // Subject() has to build the same string, or a test's subject key would match no item.
            item.SubjectKey = bStringHash((std::string(i.Name) + "_SUBJECT").c_str());
        }
        LoadCareer(data.Write());
        ChunkWriter w;
        for (const char *p : {MAGAZINE_REWARD_PACKAGE, MAGAZINE_BACK_PACKAGE, MAGAZINE_SELECT_PACKAGE,
                              MAGAZINE_VIEW_PACKAGE, kHub})
            AddDemoFrontEndPackage(w, p);
        AddDemoDialogPackages(w);
        Files.Register(w);
        RegisterMagazineCoverScreens();
        // A buffer left from an earlier test would upset the checks that expect a null buffer
        // after a release.
        ScreenCapture::Release(SCREEN_CAPTURE_FULL);
        ScreenCapture::Clear();
        gCoverSelectRemembered = 0;
    }
    void TearDown() override
    {
        // Done here again because a test that stops at a failed ASSERT may leave a capture behind.
        ScreenCapture::Release(SCREEN_CAPTURE_FULL);
        ScreenCapture::Clear();
        ClearMagazineMode();
        TheMagazineState = MagazineState{};
        SetMagazineSubjectKey(0);
        gCoverSelectRemembered = 0;
        CareerScreensTest::TearDown();
    }
    // Creates the item's event entry when it has none and otherwise overwrites its state, so a
    // second call for the same name replaces the first.
    static void Earn(const char *name, int state)
    {
        CareerEventEntry *entry = TheCareerSaveData.FindOrAddEventEntry(bStringHash(name));
        // A failed ASSERT returns from Earn alone, which is why it returns void; the calling test
        // carries on.
        ASSERT_NE(entry, nullptr);
        entry->ProgressState = (uint8_t)state;
    }
    static uint32_t Subject(const char *name) { return bStringHash((std::string(name) + "_SUBJECT").c_str()); }
    // The select screen opened from the crib's rewards in a mode.
    UIMagazineSelect *OpenSelect(int mode)
    {
        // The mode and the return package are set before the package opens, because the tests read
        // the list as soon as Open returns and back leads to the package named here.
        TheMagazineState.Variant = mode;
        std::snprintf(TheMagazineState.ReturnPackage, sizeof(TheMagazineState.ReturnPackage), "%s", kHub);
        return Open<UIMagazineSelect>(MAGAZINE_SELECT_PACKAGE);
    }
    // Gives the item index held by each row, top to bottom. Rows count from 1 to Count()
    // inclusive, while the values they hold count from 0.
    static std::vector<int> Listed(const UIMagazineSelect *s)
    {
        std::vector<int> out;
        for (int i = 1; i <= s->Scroller.Count(); i++) out.push_back(s->Scroller.ItemAt(i)->Value);
        return out;
    }
    // Calls the screen's handler directly, so its effect can be checked on the next line without
    // running a frame.
    static void Tell(MenuScreen *s, uint32_t message) { s->NotificationMessage(message, nullptr, 1, nullptr); }
};

TEST_F(MagazineCoverScreensTest, OnlyCoversEarnedInTheModeAreListed)
{
    Earn("COVER_MAG_A", CAREER_PROGRESS_COMPLETED);
    // An entry that exists but is not completed does not earn the cover: ENGAGED here and SEEN
    // below keep items 1 and 4 out of the lists.
    Earn("COVER_MAG_B", CAREER_PROGRESS_ENGAGED);
    Earn("COVER_MAG_D", CAREER_PROGRESS_COMPLETED);
    Earn("COVER_SHOW_A", CAREER_PROGRESS_SEEN);
    Earn("COVER_SHOW_B", CAREER_PROGRESS_COMPLETED);
    // COVER_MAG_C has no entry at all.
    const struct
    {
        int Mode;
        std::vector<int> Items;
        // Mode 1 takes kinds 1 and 3, which leaves COVER_MAG_A at 0 and COVER_MAG_D at 3. Mode 2
        // takes kinds 2 and 4, of which only COVER_SHOW_B at 5 is completed.
        std::vector<const char *> Subjects;
    } cases[] = {{1, {0, 3}, {"COVER_MAG_A", "COVER_MAG_D"}}, {2, {5}, {"COVER_SHOW_B"}}};
    for (const auto &c : cases)
    {
        UIMagazineSelect *s = OpenSelect(c.Mode);
        ASSERT_NE(s, nullptr) << c.Mode;
        ASSERT_EQ(Listed(s), c.Items) << c.Mode;
        for (size_t i = 0; i < c.Subjects.size(); i++)
        {
            // The subjects count from 0 and the rows from 1.
            const IconOption *o = s->Scroller.ItemAt((int)i + 1);
            ASSERT_NE(o, nullptr) << c.Subjects[i];
            // The title label is the subject's name with _TITLE added, such as
            // COVER_MAG_A_SUBJECT_TITLE, hashed with FEHashUpper and not with the bStringHash used
            // for the subject key.
            EXPECT_EQ(o->LabelHash, FEHashUpper((std::string(c.Subjects[i]) + "_SUBJECT_TITLE").c_str()));
            EXPECT_EQ(o->IconHash, c.Mode == 1 ? (uint32_t)COVER_MAGAZINE_ICON : (uint32_t)COVER_SHOWCASE_ICON);
        }
        Tell(s, FE_PAD_BACK);
        Frames(2);
        EXPECT_TRUE(FEngIsPackageActive(kHub)) << "back returns to the package that opened the list";
        EXPECT_EQ(GetCoverMode(), 0);
        // If the hub stayed up, the next mode's check that back returns to it would pass without
        // back doing anything.
        FEngPopPackage(kHub);
        Frames(1);
    }
}

TEST_F(MagazineCoverScreensTest, AFreshListSelectsItsFirstItemAndAfterAViewTheLastOne)
{
    // Their kinds are 1, 3 and 1, so all three belong to mode 1 and fill rows 1 to 3.
    for (const char *name : {"COVER_MAG_A", "COVER_MAG_B", "COVER_MAG_C"}) Earn(name, CAREER_PROGRESS_COMPLETED);
    UIMagazineSelect *s = OpenSelect(1);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Scroller.Count(), 3);
    EXPECT_EQ(s->Scroller.GetCurrentIndex(), 1);
    Send(MAGAZINE_SELECT_PACKAGE, FE_PAD_RIGHT);
    Send(MAGAZINE_SELECT_PACKAGE, FE_PAD_RIGHT);
    ASSERT_EQ(s->Scroller.GetCurrentIndex(), 3);
    Send(MAGAZINE_SELECT_PACKAGE, FE_PAD_ACCEPT);
    // The view may take some frames to appear; the limit of 100 turns a view that never opens into
    // a failed ASSERT instead of an endless loop.
    for (int i = 0; i < 100 && !FEngIsPackageActive(MAGAZINE_VIEW_PACKAGE); i++) Frames(1);
    ASSERT_TRUE(FEngIsPackageActive(MAGAZINE_VIEW_PACKAGE));
    EXPECT_EQ(GetMagazineSubjectKey(), Subject("COVER_MAG_C"));

    Send(MAGAZINE_VIEW_PACKAGE, FE_PAD_BACK);
    Frames(2);
    // Looked up again, since the earlier pointer may not outlive the change to the view and back.
    s = static_cast<UIMagazineSelect *>(FEngFindMenuScreen(MAGAZINE_SELECT_PACKAGE));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Scroller.GetCurrentIndex(), 3) << "the last selection comes back";

    // Leaving by back and opening from the hub is what makes the next list a fresh one: row 1 is
    // selected although row 3 was the last.
    Send(MAGAZINE_SELECT_PACKAGE, FE_PAD_BACK);
    Frames(2);
    FEngPopPackage(kHub);
    Frames(1);
    s = OpenSelect(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Scroller.GetCurrentIndex(), 1) << "opened afresh from the rewards";
}

TEST_F(MagazineCoverScreensTest, TheCaptureIsAskedOnTheThirdUpdateAfterTheQuestionClosed)
{
    SetMagazineMode1();
    SetMagazineSubjectKey(Subject("COVER_MAG_C")); // the cover of the third item
    UIMagazineReward *r = Open<UIMagazineReward>(MAGAZINE_REWARD_PACKAGE);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(FEngIsPackageActive(MAGAZINE_BACK_PACKAGE)) << "the cover's background is pushed";
    Send(MAGAZINE_REWARD_PACKAGE, FE_PAD_ACCEPT);
    Frames(1);
    ASSERT_TRUE(FEngIsPackageActive(kQuestion));
    // Telling the screen directly leaves the question package up, so the four frames that follow
    // can show that the count has not started.
    Tell(r, COVER_TAKE);
    Frames(4);
    EXPECT_FALSE(ScreenCapture::IsRequested()) << "no update counts while the question is up";
    FEngPopPackage(kQuestion);
    for (int update = 1; update <= 3; update++)
    {
        // The first two updates leave the capture unrequested and the third requests it.
        Frames(1);
        EXPECT_EQ(ScreenCapture::IsRequested(), update == 3) << update;
    }
    EXPECT_EQ(ScreenCapture::Get()->Width, 320);
    EXPECT_EQ(ScreenCapture::Get()->Height, 432);
    EXPECT_TRUE(r->Captured && r->SavePending);

    // The frame render grabs it; the save runs, and its result finishes the reward.
    ScreenCapture::ServiceRequest();
    // Read before the next frames because the buffer is released once the save has answered: one
    // frame starts the save, the second finishes the reward.
    const void *picture = ScreenCapture::GetBuffer();
    const uint32_t pictureSize = (uint32_t)ScreenCapture::GetBufferSize(r->CaptureMode);
    Frames(1);
    EXPECT_EQ(gMemcardLastOperation, (uint32_t)COVER_SAVE_OPERATION);
    // Room for at most eight characters and the terminating zero.
    char name[9];
    ASSERT_TRUE(BuildCurrentCoverName(name));
    EXPECT_EQ(std::string(gMemcardLastData.Name), std::string(name)) << "the save carries the cover's name";
    EXPECT_EQ(std::string(name).back(), '2') << "the index of the item with the subject";
    EXPECT_EQ(gMemcardLastData.Kind, 2);
    EXPECT_EQ(gMemcardLastData.Bytes, picture) << "and the captured picture";
    EXPECT_EQ(gMemcardLastData.Size, pictureSize);
    EXPECT_NE(pictureSize, 0u);
    Frames(1);
    EXPECT_TRUE(r->Finished);
    EXPECT_EQ(ScreenCapture::Get()->Full.Buffer, nullptr) << "the capture is released";
    // The launch may show up in either counter, so only their sum is checked.
    EXPECT_EQ(launchtest::gUnloads + launchtest::gRegionLoads, 1) << "the test track takes the player back";
    EXPECT_EQ(GetCoverMode(), 0);
}

TEST_F(MagazineCoverScreensTest, LeavingTheRewardWithoutTheCoverStillReturnsToFreeRoam)
{
    // Both answers must end the reward in the same way, although only the second follows a cover.
    for (uint32_t answer : {(uint32_t)COVER_LEAVE, (uint32_t)COVER_SAVE_FAILED})
    {
        SetMagazineMode2();
        UIMagazineReward *r = Open<UIMagazineReward>(MAGAZINE_REWARD_PACKAGE);
        ASSERT_NE(r, nullptr);
        // Reset after the screen has opened, so that the sums below count just the launch caused
        // by the answer.
        launchtest::gUnloads = launchtest::gRegionLoads = 0;
        if (answer == COVER_SAVE_FAILED) r->FinishReady = 1; // a cover was captured and its save failed
        Tell(r, answer);
        EXPECT_TRUE(r->Finished) << std::hex << answer;
        EXPECT_FALSE(r->Captured);
        EXPECT_EQ(ScreenCapture::Get()->Full.Buffer, nullptr) << "nothing was made, nothing released";
        EXPECT_EQ(launchtest::gUnloads + launchtest::gRegionLoads, 1) << std::hex << answer;
        EXPECT_EQ(GetMagazineMode(), 0);
        // The reward is already finished, so a second answer must not launch again.
        Tell(r, COVER_LEAVE);
        EXPECT_EQ(launchtest::gUnloads + launchtest::gRegionLoads, 1) << "one launch only";
        FEngPopPackage(MAGAZINE_REWARD_PACKAGE);
        Frames(1);
        EXPECT_FALSE(FEngIsPackageActive(MAGAZINE_BACK_PACKAGE)) << "the background goes with the reward";
    }
}

TEST_F(MagazineCoverScreensTest, ACoverThatCannotBeLoadedReturnsToTheList)
{
    Earn("COVER_MAG_A", CAREER_PROGRESS_COMPLETED);
    // The view is pushed without the list, so the test sets the subject and the mode that a
    // selection would have set.
    SetMagazineSubjectKey(Subject("COVER_MAG_A"));
    TheMagazineState.Variant = 1;
    // No picture is stored on this machine: the load asks for the cover by its name into the
    // capture, hears that it failed and the view goes back to the list.
    ASSERT_TRUE(FEngPushPackage(MAGAZINE_VIEW_PACKAGE, nullptr, 1, nullptr));
    // Enough frames for the load to be asked, to fail and for the view to give way to the list.
    Frames(4);
    EXPECT_EQ(gMemcardLastOperation, (uint32_t)COVER_LOAD_OPERATION);
    char name[9];
    ASSERT_TRUE(BuildCurrentCoverName(name));
    EXPECT_EQ(std::string(gMemcardLastData.Name), std::string(name));
    EXPECT_EQ(std::string(name).back(), '0') << "the index of the item with the subject";
    // The record keeps the pointer after the buffer is released, so it may be compared but not
    // read through.
    EXPECT_NE(gMemcardLastData.Bytes, nullptr) << "into the capture's buffer";
    EXPECT_NE(gMemcardLastData.Size, 0u);
    EXPECT_FALSE(FEngIsPackageActive(MAGAZINE_VIEW_PACKAGE));
    // The test never opened the list, so the view itself must bring it up.
    EXPECT_TRUE(FEngIsPackageActive(MAGAZINE_SELECT_PACKAGE));
    EXPECT_EQ(ScreenCapture::Get()->Full.Buffer, nullptr) << "the capture is released";
}

} // namespace
