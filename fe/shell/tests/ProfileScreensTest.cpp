// The profile screens on the demo data's packages: the manager's four items in order with the
// Save item locked until the profile has a name, each item's file operation on the save file
// (Delete writes nothing), back to the main menu and, from the delete screen, back to the
// manager; and the reputation meter's screen that the factory builds.
#include "base/core/tests/CoreTestFolder.h"
#include "base/StringHash.h"
#include "fe/shell/ProfileScreens.h"
#include "fe/shell/VisualRatingBar.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ProfileSaveFile.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/tests/FEngTestObjects.h"
#include "runstate/FrameClock.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

const char *const kSave = "data/vexorun/QRV Halvenmoor 2 Demo/DemoSave";

// Each test starts with a fresh folder, a running front end, three registered packages and a
// profile 0 without a name. The tests then drive the screens by messages and frames, and judge
// them by the screen's fields, the profile and the save file on disk.
struct ProfileScreens : ::testing::Test
{
    CoreTestFolder Folder;
    FEngTestFiles Files;

    void SetUp() override
    {
        ASSERT_TRUE(Folder.Create());
        InitFrontEndEngine();
        ChunkWriter w;
        // UI_Main.fng is registered as a package but gets no screen row below: the back test asks
        // only whether it is active.
        for (const char *package : {PROFILE_MANAGER_PACKAGE, DELETE_PROFILE_PACKAGE, "UI_Main.fng"})
            AddDemoFrontEndPackage(w, package);
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{PROFILE_MANAGER_PACKAGE, CreateUIProfileManager, 0x405},
                                    {DELETE_PROFILE_PACKAGE, CreateUIDeleteProfile, 0x405}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 2));
        TheFEDatabase.Profiles[0].Garage.Reset(0);
        TheFEDatabase.Profiles[0].Reset(0, "");
        // Set after Reset, so that the profile counts as unnamed whatever Reset leaves in this
        // option; the locked Save item depends on it.
        TheFEDatabase.Profiles[0].Options[PROFILE_OPTION_NAMED] = 0;
    }
    void TearDown() override
    {
        // The open packages go first, while the engine they live in still exists; the package
        // files and the screen rows are cleared once nothing runs that could ask for them.
        FEngPopPackageWithJoy(nullptr);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        Folder.Destroy();
    }
    static void Frame()
    {
        // A fixed step keeps the frames independent of real time. The dispatch follows the tick,
        // so that messages queued by then are handled before Frame returns.
        TheFrameClock.TimeStep = 0.01f;
        FrontEndTick();
        gFEngine->DispatchMessages();
    }
    template <typename Screen> Screen *Open(const char *package)
    {
        // A failed push is recorded with EXPECT, as ASSERT cannot be used in a function that
        // returns a value. The result is null when the screen is absent or of another class, so
        // callers check it.
        EXPECT_TRUE(FEngPushPackage(package, nullptr, 1, nullptr));
        Frame();
        return dynamic_cast<Screen *>(FEngFindMenuScreen(package));
    }
    std::string SavePath() const { return Folder.Root + "/" + kSave; }
    static std::string Text(const char *package, const char *object)
    {
        return FEngTestObjects::Text(FEngFindObject(package, FEHashUpper(object)));
    }
    // Steps the strip to item n (1-based) and accepts it.
    static void Accept(const char *package, int item)
    {
        // The loops in this helper rely on each pad message moving the index at once: from item 4
        // to item 2 they send two lefts, and for the item already current they send none.
        IconScrollerMenu *menu = dynamic_cast<IconScrollerMenu *>(FEngFindMenuScreen(package));
        ASSERT_NE(menu, nullptr);
        while (menu->Scroller.GetCurrentIndex() > item) FEngSendMessageToPackage(FE_MESSAGE_PAD_LEFT, package);
        while (menu->Scroller.GetCurrentIndex() < item) FEngSendMessageToPackage(FE_MESSAGE_PAD_RIGHT, package);
        ASSERT_EQ(menu->Scroller.GetCurrentIndex(), item);
        FEngSendMessageToPackage(FE_PAD_ACCEPT, package);
        Frame();
    }
};

TEST_F(ProfileScreens, TheManagerOffersItsFourItemsAndSaveStaysLockedUntilTheProfileIsNamed)
{
    UIProfileManager *screen = Open<UIProfileManager>(PROFILE_MANAGER_PACKAGE);
    ASSERT_NE(screen, nullptr);
    // The hashes pin the order of the items: create new, load, save, delete. The arrays count from
    // 0 and ItemAt from 1, hence the i + 1 below.
    const uint32_t labels[4] = {0x55423473u, 0x0018ECFFu, 0x001C8ACEu, 0x56B00632u};
    const uint32_t icons[4] = {0x56026748u, 0x2287E063u, 0x228B7E32u, 0xB9929709u};
    ASSERT_EQ(screen->Scroller.Count(), 4);
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(screen->Scroller.ItemAt(i + 1)->LabelHash, labels[i]) << i;
        EXPECT_EQ(screen->Scroller.ItemAt(i + 1)->IconHash, icons[i]) << i;
    }
    // SaveItem has to be the strip's own third item, since the lock is read through this pointer
    // while the accept goes to the strip.
    ASSERT_EQ(screen->SaveItem, screen->Scroller.ItemAt(3));
    const FEObject *title = FEngFindObject(PROFILE_MANAGER_PACKAGE, PROFILE_OBJECT_TITLE);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->LabelHash, (uint32_t)PROFILE_TEXT_MANAGER_TITLE);

    EXPECT_EQ(screen->SaveItem->Locked, 1) << "no name yet";
    Accept(PROFILE_MANAGER_PACKAGE, 3);
    EXPECT_FALSE(std::filesystem::exists(SavePath())) << "a locked Save saves nothing";
    // Named, the screen's refresh unlocks it and shows the name.
    TheFEDatabase.Profiles[0].SetName("ACE");
    // SetName changes only the database; the lock and the shown name follow when the screen
    // handles this message, so it must come after the name is set.
    FEngSendMessageToPackage(FE_MESSAGE_ICON_STOP_DIM, PROFILE_MANAGER_PACKAGE);
    EXPECT_EQ(screen->SaveItem->Locked, 0);
    EXPECT_EQ(Text(PROFILE_MANAGER_PACKAGE, "Player_Name"), "ACE");
    Accept(PROFILE_MANAGER_PACKAGE, 3);
    // This stops the test if the file is missing, because file_size throws on a path that does not
    // exist.
    ASSERT_TRUE(std::filesystem::exists(SavePath()));
    EXPECT_EQ(std::filesystem::file_size(SavePath()), (uintmax_t)GetProfileSaveFileSize());
}

// Create New saves, Load reads the file back into the profile, Delete touches nothing on disk.
TEST_F(ProfileScreens, EachItemRunsItsOwnFileOperation)
{
    // FIRST goes to disk with Create New, while SECOND is later set in memory only. The name
    // therefore tells whether the profile was left alone (SECOND) or read back from the file
    // (FIRST).
    TheFEDatabase.Profiles[0].SetName("FIRST");
    ASSERT_NE(Open<UIProfileManager>(PROFILE_MANAGER_PACKAGE), nullptr);
    Accept(PROFILE_MANAGER_PACKAGE, 1);
    ASSERT_TRUE(std::filesystem::exists(SavePath())) << "Create New saves";
    const auto written = std::filesystem::last_write_time(SavePath());

    TheFEDatabase.Profiles[0].SetName("SECOND");
    Accept(PROFILE_MANAGER_PACKAGE, 4);
    EXPECT_EQ(std::filesystem::last_write_time(SavePath()), written) << "Delete writes nothing";
    EXPECT_STREQ(TheFEDatabase.Profiles[0].Name, "SECOND");

    Accept(PROFILE_MANAGER_PACKAGE, 2);
    EXPECT_STREQ(TheFEDatabase.Profiles[0].Name, "FIRST") << "Load read the save back";

    // With the file gone, Delete must not create one either. This also catches a write too soon
    // after the first to change the time stamp.
    std::filesystem::remove(SavePath());
    Accept(PROFILE_MANAGER_PACKAGE, 4);
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
}

TEST_F(ProfileScreens, BackLeavesTheManagerForTheMainMenuAndTheDeleteScreenForTheManager)
{
    UIDeleteProfile *remove = Open<UIDeleteProfile>(DELETE_PROFILE_PACKAGE);
    ASSERT_NE(remove, nullptr);
    ASSERT_EQ(remove->Scroller.Count(), 2);
    // These are the hashes of the manager's first and fourth items.
    EXPECT_EQ(remove->Scroller.ItemAt(1)->LabelHash, 0x55423473u);
    EXPECT_EQ(remove->Scroller.ItemAt(2)->LabelHash, 0x56B00632u);
    EXPECT_EQ(FEngFindObject(DELETE_PROFILE_PACKAGE, PROFILE_OBJECT_TITLE)->LabelHash,
              (uint32_t)PROFILE_TEXT_DELETE_TITLE);
    TheFEDatabase.Profiles[0].SetName("GONE");
    FEngSendMessageToPackage(FE_MESSAGE_ICON_STOP_DIM, DELETE_PROFILE_PACKAGE);
    EXPECT_EQ(Text(DELETE_PROFILE_PACKAGE, "Player_Name"), "GONE");

    FEngSendMessageToPackage(FE_PAD_BACK, DELETE_PROFILE_PACKAGE);
    // The change of package is not expected within the message itself; three frames are allowed
    // for it.
    for (int i = 0; i < 3; i++) Frame();
    EXPECT_FALSE(FEngIsPackageActive(DELETE_PROFILE_PACKAGE));
    // The manager must be up before the next back message is sent to it, so a failure ends the
    // test here.
    ASSERT_TRUE(FEngIsPackageActive(PROFILE_MANAGER_PACKAGE));
    FEngSendMessageToPackage(FE_PAD_BACK, PROFILE_MANAGER_PACKAGE);
    for (int i = 0; i < 3; i++) Frame();
    EXPECT_FALSE(FEngIsPackageActive(PROFILE_MANAGER_PACKAGE));
    EXPECT_TRUE(FEngIsPackageActive("UI_Main.fng"));
}

// This test uses no fixture: the factory needs just its registered row, neither an engine nor
// package files.
TEST(ShellScreenFactory, TheReputationMetersPackageGetsItsOwnScreen)
{
    FEScreenClearRegistrations();
    const FEScreenRow row{VISUAL_RATING_BAR_PACKAGE, CreateVisualRatingBar};
    ASSERT_TRUE(FERegisterScreenRows(&row, 1));
    // The factory looks the screen up by the hash of the upper-case name, and the screen still
    // reports the name as written here.
    MenuScreen *screen = FEScreenCreate(FEHashUpper("UI_Menu_Asset_Reputation.fng"), nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(dynamic_cast<VisualRatingBar *>(screen), nullptr);
    EXPECT_STREQ(screen->PackageName, "UI_Menu_Asset_Reputation.fng");
    // The created screen belongs to the caller, so the test deletes it itself.
    delete screen;
    FEScreenClearRegistrations();
}

} // namespace
