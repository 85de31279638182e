// The crib on the demo's package over a fresh demo career: its items by stage, what Back asks and
// how declining gives the menu back, the way to the city (at once with an unchanged profile, after
// the save with a changed one, and after a notice when that save fails), the save item, and the
// remembered item that leaving for the main menu or the test drive resets.
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "fe/career/screens/CribScreen.h"
#include "fe/garage/GarageCarLoader.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/garage/tests/PlatformParticles.h"
#include "fe/career/screens/tests/CareerScreensFixture.h"
#include "feng/FEMessages.h"
#include "feng/input/FEPadMap.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/IconOption.h"
#include "feng/widgets/IconScrollerMenu.h"
#include "race/rules/RaceParameters.h"
#include "feng/FEDatabase.h"
#include "tools/DemoPlatformScenes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using careerscreens::CareerScreensTest;

class CribScreenTest : public CareerScreensTest
{
  protected:
    void SetUp() override
    {
        CareerScreensTest::SetUp();
        gCribFromMenu = 0;
        LoadPackages({CRIB_PACKAGE, CRIB_MAIN_MENU_PACKAGE});
    }
    void TearDown() override
    {
        gCribFromMenu = 0;
        CareerScreensTest::TearDown();
    }

    uiCareerCrib *OpenCrib() { return Open<uiCareerCrib>(CRIB_PACKAGE); }

    static std::vector<uint32_t> Labels(const uiCareerCrib &crib)
    {
        std::vector<uint32_t> labels;
        for (int i = 1; i <= crib.Scroller.Count(); i++)
            labels.push_back(crib.Scroller.ItemAt(i)->LabelHash);
        return labels;
    }

    // Presses the item with that label with the controller of port 1: the pad's accept, which the
    // package passes on (its icons are no buttons).
    static void Press(uiCareerCrib *crib, uint32_t label)
    {
        for (int i = 1; i <= crib->Scroller.Count(); i++)
            if (crib->Scroller.ItemAt(i)->LabelHash == label)
                crib->Scroller.SetCurrent(crib->Scroller.ItemAt(i));
        ASSERT_EQ(crib->Scroller.GetCurrent()->LabelHash, label);
        crib->HandleMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, FEngPortToMask(1), FEngFindPackage(CRIB_PACKAGE));
        gFEngine->DispatchMessages();
    }

    void PrepareShowroom();

    static int Launches() { return launchtest::gUnloads + launchtest::gRegionLoads; }
    static bool InFreeRoam()
    {
        return Launches() == 1 && TheRaceParameters.EventId == 4000 && TheRaceParameters.GameMode == RACE_MODE_FREE_ROAM;
    }
};

TEST_F(CribScreenTest, TheWorldMapIsOfferedFromStageTwoAndTheOtherItemsKeepTheirOrder)
{
    const std::vector<uint32_t> withoutMap = {CRIB_LABEL_ENTER_CITY, CRIB_LABEL_CAR_SELECT, CRIB_LABEL_CHANGE_PARTS,
                                              CRIB_LABEL_TEST_TRACK,  CRIB_LABEL_REWARDS,    CRIB_LABEL_SAVE,
                                              CRIB_LABEL_BACK_TO_MAIN};
    std::vector<uint32_t> withMap = withoutMap;
    withMap.insert(withMap.begin() + 1, CRIB_LABEL_WORLD_MAP);
    const struct
    {
        int Stage;
        const std::vector<uint32_t> *Labels;
    } cases[] = {{0, &withoutMap}, {1, &withoutMap}, {2, &withMap}, {7, &withMap}};
    for (const auto &c : cases)
    {
        TheCareerSaveData.CurrentStage = c.Stage;
        uiCareerCrib *crib = OpenCrib();
        ASSERT_NE(crib, nullptr);
        EXPECT_EQ(Labels(*crib), *c.Labels) << "stage " << c.Stage;
        EXPECT_EQ(crib->Scroller.GetCurrent()->IconHash, CRIB_ICON_ENTER_CITY) << "stage " << c.Stage;
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

TEST_F(CribScreenTest, BackAsksWhatTheWayTheCribWasReachedOffersAndDecliningGivesTheMenuBack)
{
    const struct
    {
        uint8_t FromMenu;
        uint32_t Confirm;
    } cases[] = {{1, CRIB_MSG_BACK_TO_MAIN}, {0, CRIB_MSG_ENTER_CITY}};
    for (const auto &c : cases)
    {
        gCribFromMenu = c.FromMenu;
        uiCareerCrib *crib = OpenCrib();
        ASSERT_NE(crib, nullptr);
        Send(CRIB_PACKAGE, FE_MESSAGE_PAD_BACK);
        EXPECT_EQ(gFECurrentDialog.Message[0], c.Confirm) << "from menu " << (int)c.FromMenu;
        EXPECT_EQ(gFECurrentDialog.BackMessage, CRIB_MSG_DECLINED);
        EXPECT_EQ(FEngFindPackage(CRIB_PACKAGE)->InputMasks[0], 0u) << "no input while the dialog is up";
        EXPECT_EQ(crib->InputStopped, 1);

        Send(CRIB_PACKAGE, CRIB_MSG_DECLINED);
        EXPECT_EQ(crib->InputStopped, 0) << "declining gives the menu its input back";
        EXPECT_NE(FEngFindPackage(CRIB_PACKAGE)->InputMasks[0], 0u);
        EXPECT_EQ(crib->Scroller.FadeFlag, 1) << "and undims it";
        EXPECT_EQ(Launches(), 0);
        FEResetDialogs();
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

TEST_F(CribScreenTest, AnUnchangedProfileEntersTheCityAtOnceWithoutASave)
{
    gCribFromMenu = 1;
    uiCareerCrib *crib = OpenCrib();
    ASSERT_NE(crib, nullptr);
    Press(crib, CRIB_LABEL_ENTER_CITY);
    EXPECT_EQ(gFECurrentDialog.Message[0], CRIB_MSG_ENTER_CITY);
    TheCareerSaveData.PositionValid = 0;
    Send(CRIB_PACKAGE, CRIB_MSG_ENTER_CITY, FEngPortToMask(2));
    Frames(1);
    EXPECT_EQ(gMemcardLastOperation, 0u) << "nothing saved";
    EXPECT_TRUE(InFreeRoam());
    EXPECT_EQ(TheFEDatabase.PlayerSettings[0].Port, 2) << "the confirming controller drives";
    EXPECT_EQ(TheCareerSaveData.PositionValid, 1) << "free roam resumes at the saved place";
    EXPECT_EQ(gCribFromMenu, 0);
    EXPECT_EQ(TheFEDatabase.Snapshot, nullptr) << "the snapshot is dropped";
}

TEST_F(CribScreenTest, AChangedProfileIsSavedFirstAndTheCityFollowsWhateverTheSavesOutcome)
{
    for (const bool fails : {false, true})
    {
        launchtest::gUnloads = launchtest::gRegionLoads = 0;
        gMemcardLastOperation = 0;
        gProfileSaveStopBeforeRename = fails ? 1 : 0;
        uiCareerCrib *crib = OpenCrib();
        ASSERT_NE(crib, nullptr);
        ASSERT_NE(TheFEDatabase.Snapshot, nullptr) << "the idle crib holds a snapshot";
        TheFEDatabase.Profiles[0].Word9 += 7;
        Send(CRIB_PACKAGE, CRIB_MSG_ENTER_CITY, FEngPortToMask(1));
        EXPECT_EQ(gMemcardLastOperation, (uint32_t)CRIB_MEMCARD_CITY_SAVE);
        Frames(2);
        if (fails)
        {
            EXPECT_EQ(Launches(), 0) << "the failure is told first";
            EXPECT_EQ(gFECurrentDialog.ButtonCount, 1);
            EXPECT_STREQ(gFECurrentDialog.ParentPackage, CRIB_PACKAGE);
            Send(CRIB_PACKAGE, gFECurrentDialog.Message[2]);
        }
        EXPECT_TRUE(InFreeRoam()) << (fails ? "after a failed save" : "after the save");
        FEResetDialogs();
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        TheFEDatabase.FreeSaveSnapshot();
    }
}

TEST_F(CribScreenTest, TheSaveItemSavesWithItsResultMessagesAndAFailureIsToldBeforeTheCribGoesOn)
{
    for (const bool fails : {false, true})
    {
        gProfileSaveStopBeforeRename = fails ? 1 : 0;
        FEResetDialogs();
        uiCareerCrib *crib = OpenCrib();
        ASSERT_NE(crib, nullptr);
        Press(crib, CRIB_LABEL_SAVE);
        Frames(60); // the exit animation, then the save
        EXPECT_EQ(gMemcardLastOperation, (uint32_t)CRIB_MEMCARD_SAVE);
        EXPECT_NE(TheFEDatabase.Snapshot, nullptr) << "the crib snapshots the profile again";
        if (fails)
        {
            EXPECT_EQ(gFECurrentDialog.ButtonCount, 1) << "a failed save is not passed over in silence";
            Send(CRIB_PACKAGE, gFECurrentDialog.Message[2]);
        }
        else
            EXPECT_EQ(gFECurrentDialog.Handle, 0) << "a save that worked says nothing";
        EXPECT_EQ(Launches(), 0);
        EXPECT_NE(FEngFindMenuScreen(CRIB_PACKAGE), nullptr) << "the crib goes on";
        // The save returns to the crib: the veil its exit animation drew is clear again.
        const FEObject *veil = FEngFindObject(CRIB_PACKAGE, FE_ICON_DIM_OBJECT);
        ASSERT_NE(veil, nullptr);
        FEColor colour;
        FEngGetObjectColor(&colour, veil);
        EXPECT_EQ(colour.a, 0) << (fails ? "after a failed save" : "after the save");
        FEResetDialogs();
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

TEST_F(CribScreenTest, LeavingForTheMainMenuOrTheTestDriveResetsTheRememberedItem)
{
    TheCareerSaveData.CurrentStage = 3;
    uiCareerCrib *crib = OpenCrib();
    ASSERT_NE(crib, nullptr);
    Send(CRIB_PACKAGE, FE_MESSAGE_PAD_RIGHT);
    Send(CRIB_PACKAGE, FE_MESSAGE_PAD_RIGHT);
    ASSERT_EQ(FEScreenGetValue(CRIB_PACKAGE), 3);
    FEngPopPackageWithJoy(nullptr);
    Frames(1);
    crib = OpenCrib();
    ASSERT_NE(crib, nullptr);
    EXPECT_EQ(crib->Scroller.GetCurrent()->LabelHash, CRIB_LABEL_CAR_SELECT) << "the crib opens where it was left";

    Send(CRIB_PACKAGE, CRIB_MSG_TEST_DRIVE);
    EXPECT_EQ(FEScreenGetValue(CRIB_PACKAGE), 0);
    EXPECT_EQ(TheFEDatabase.Snapshot, nullptr);

    FEScreenSetValue(CRIB_PACKAGE, 3);
    gCribFromMenu = 1;
    Send(CRIB_PACKAGE, CRIB_MSG_BACK_TO_MAIN);
    Frames(1);
    EXPECT_EQ(FEScreenGetValue(CRIB_PACKAGE), 0);
    EXPECT_EQ(gCribFromMenu, 0);
    EXPECT_TRUE(FEngIsPackageActive(CRIB_MAIN_MENU_PACKAGE));
    EXPECT_FALSE(FEngIsPackageActive(CRIB_PACKAGE));
}

// The garage up over the showroom's platform: the crib loads its own platform in the showroom's
// place (the models bound again but the lock), and leaving for the main menu gives
// the showroom back and releases the particles of the crib's platform.
// The two platforms' files, the garage's package and screens, and the showroom's platform loaded
// (as the front end loads it on its way from a race).
void CribScreenTest::PrepareShowroom()
{
    for (const char *scene : {"SHOWROOM", "CRIB01"})
    {
        ChunkWriter w;
        WriteDemoPlatformScene(w, scene);
        const std::vector<uint8_t> bytes = w.Bytes().Bytes();
        ASSERT_TRUE(Folder.Write(std::string("FRONTEND\\PLATFORMS\\") + scene + ".BIN", bytes.data(), bytes.size()));
    }
    gGarageCarLoaderOps.QueueAndStart = [](const RideInfo *) { return 1; };
    gGarageCarLoaderOps.IsLoaded = [](int) { return false; };
    gGarageCarLoaderOps.Release = [](int) {};
    ChunkWriter garagePackage;
    AddDemoFrontEndPackage(garagePackage, GARAGE_PACKAGE);
    Files.Register(garagePackage);
    RegisterGarageScreens();
    ASSERT_NE(LoadResourceFile(CRIB_SHOWROOM_FILE, RESOURCE_CATEGORY_FRONTEND, 0, nullptr, nullptr), nullptr);
    ASSERT_TRUE(bWaitForReads([](void *) { return IsResourceLoadingIdle(); }, nullptr, READ_WAIT_BUNDLES, "test"));
}

TEST_F(CribScreenTest, TheCribStandsTheGarageOnItsOwnPlatformAndTheMainMenuGetsTheShowroomBack)
{
    PrepareShowroom();
    if (HasFatalFailure()) return;
    EnsureGarageLoaded();
    ASSERT_NE(FindGarageScreen(0), nullptr);

    GarageMainScreen *garage = FindGarageScreen(0);
    eModel *const lock = garage->Platform.Models[GARAGE_PLATFORM_LOCK];
    ASSERT_NE(lock, nullptr);

    TheCareerSaveData.CurrentStage = 2;
    ASSERT_NE(OpenCrib(), nullptr);
    EXPECT_NE(FindResourceFile(CRIB_PLATFORM_FILE), nullptr) << "the crib's platform";
    EXPECT_EQ(FindResourceFile(CRIB_SHOWROOM_FILE), nullptr) << "in the showroom's place";
    EXPECT_NE(garage->Platform.Models[0], nullptr) << "the platform's models bound again";
    EXPECT_EQ(garage->Platform.Models[GARAGE_PLATFORM_LOCK], lock) << "the lock stays bound";

    // The crib's particle effects running; the way back releases them with the crib's bundle.
    PlatformParticles particles;
    ASSERT_TRUE(particles.Start());
    Frames(30);
    EXPECT_TRUE(PlatformParticles::AnyGroup()) << "the garage steps the particles";
    Send(CRIB_PACKAGE, CRIB_MSG_BACK_TO_MAIN);
    EXPECT_FALSE(PlatformParticles::AnyGroup()) << "released with the platform";
    particles.Stop();
    EXPECT_EQ(FindResourceFile(CRIB_PLATFORM_FILE), nullptr);
    EXPECT_NE(FindResourceFile(CRIB_SHOWROOM_FILE), nullptr) << "the main menu stands on the showroom again";

    PopGarage();
    UnloadResourceFilesOfCategory(RESOURCE_CATEGORY_FRONTEND);
    ResetGarageCarLoaderOps();
}

// Back from the city the crib comes up before the garage (which it pushes itself) over the
// showroom's platform: the crib's platform is loaded in its place all the same, so that the
// garage finds the crib's scene light (without it the car is lit by the zero default: black).
TEST_F(CribScreenTest, BackFromTheCityTheCribPushesTheGarageOntoItsOwnPlatform)
{
    PrepareShowroom();
    if (HasFatalFailure()) return;
    ASSERT_EQ(FindGarageScreen(0), nullptr);
    const auto mode = TheFEDatabase.GameMode;
    TheFEDatabase.GameMode = GAME_MODE_CAREER; // the career's free roam: the garage takes the crib's scene
    const bool opened = OpenCrib() != nullptr;
    TheFEDatabase.GameMode = mode;

    ASSERT_TRUE(opened);
    EXPECT_NE(FindGarageScreen(0), nullptr) << "the crib pushes the garage";
    EXPECT_NE(FindResourceFile(CRIB_PLATFORM_FILE), nullptr) << "the crib's platform";
    EXPECT_EQ(FindResourceFile(CRIB_SHOWROOM_FILE), nullptr) << "in the showroom's place";
    PopGarage();
    UnloadResourceFilesOfCategory(RESOURCE_CATEGORY_FRONTEND);
    ResetGarageCarLoaderOps();
}

} // namespace
