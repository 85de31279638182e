// The shop's category screens on the demo packages: which categories the top screen offers from
// each entry, accepting a category moves forward after the exit, backing out of the top screen
// leaves for the crib and closes the shop, and the paint category's way back from a world shop
// leaves for free roam.
#include "customization/tests/CustomizationTestData.h"

#include "customization/shops/CustomizationScreenManager.h"
#include "fe/shops/ChooseCustomizeCategory.h"
#include "fe/shops/ChoosePaintShopCategory.h"
#include "fe/shops/DebugCarCustomizeScreen.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/widgets/IconOption.h"
#include "tools/DemoFrontEndData.h"

#include <string>
#include <utility>
#include <vector>

namespace
{

// Runs the category screens inside a live front end engine: a test enters the shop from a plain
// package, hands messages straight to the screen's HandleMessage, and runs frames until the exit
// has played and the next package is up. Results are read from the active packages, Context, the
// screen manager and a counter fed by the launch hook. Most of that state is global, so SetUp and
// TearDown both reset it. Tests that enter several times in a loop must also exit the shop, pop
// what is left and run frames before the next entry.
const char kCustomize[] = "UI_ChooseCustomizeCategory.fng";
const char kPaintCategory[] = "UI_ChoosePaintCategory.fng";
const char kCrib[] = "UI_CareerCrib.fng";
const char kParts[] = "UI_GenericParts_Browser.fng";
const char kDebug[] = "UI_DebugCarCustomize.fng";

// Kept at file level because the launch hook is a lambda without captures and cannot reach the
// fixture. SetUp zeroes it for each test.
int sLaunches = 0;

class ShopCategoryScreensTest : public CustomizationTest
{
  protected:
    void SetUp() override
    {
        CustomizationTest::SetUp();
        InitFrontEndEngine();
        FEScreenClearValues();
        FEResetDialogs();
        // The manager is a singleton that can outlive a test, so it is deleted here and in
        // TearDown to keep one test's current screen out of the next.
        CustomizationScreenManager::Delete();
        sLaunches = 0;
        gCustomizationLinks.LaunchRaceFromFE = [] { sLaunches++; };
        ChunkWriter w;
        for (const char *name : {kCustomize, kPaintCategory, kDebug})
            AddDemoFrontEndPackage(w, name);
        Files.Register(w);
        // The crib and the parts browser are other screens': plain packages stand for them here.
        Files.Add(DemoIconMenuPackage(kCrib, 0));
        Files.Add(DemoIconMenuPackage(kParts, 0));
        const FEScreenRow rows[] = {{kCustomize, CreateChooseCustomizeCategory},
                                    {kPaintCategory, CreateChoosePaintShopCategory},
                                    {kDebug, CreateDebugCarCustomizeScreen}};
        // The count must match the rows above. The crib and the parts browser have no row, so
        // tests check only whether their packages are active and never look for a menu screen on
        // them.
        ASSERT_TRUE(FERegisterScreenRows(rows, 3));
        Context->startCategory = 0;
        Context->ridesLoaded = 0;
    }
    void TearDown() override
    {
        // The pop comes while the engine and the package files still exist; both are taken down
        // further on.
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        FEScreenClearRegistrations();
        FEScreenClearValues();
        FEResetDialogs();
        ShutdownFrontEndEngine();
        CustomizationScreenManager::Delete();
        Context->ridesLoaded = 0;
        TheFEDatabase.GameMode = 0;
        CustomizationTest::TearDown();
    }
    // Screen changes need frames to complete: tests run two or three after a push or an entry, and
    // 60 to let an exit script finish and the next package arrive.
    static void Frames(int n)
    {
        for (int frame = 0; frame < n; frame++)
            gFEngine->Update(12, false);
    }
    // Enters the shop from a package on screen with the demo career car.
    void EnterFrom(const char *package, int kind)
    {
        ASSERT_TRUE(FEngPushPackage(package, nullptr, 1, nullptr));
        Frames(2);
        // The package is passed as the place the shop was entered from, and backing out of the top
        // screen returns to it. It is therefore pushed and given frames first.
        Context->Enter(kind, package, 0, Garage().CareerCars[0].Key);
        Frames(3);
    }
    // Keeps the scroller's order, so comparing the result checks the order of the categories as
    // well as which ones are offered.
    static std::vector<uint32_t> Labels(const IconScrollerMenu *menu)
    {
        std::vector<uint32_t> labels;
        for (int i = 1; i <= menu->Scroller.Count(); i++)
            labels.push_back(menu->Scroller.ItemAt(i)->LabelHash);
        return labels;
    }

    FEngTestFiles Files;
};

TEST_F(ShopCategoryScreensTest, TheTopScreenOffersPaintOutsideTheCribAndTuningFromTheCarSelects)
{
    // Kind 1 gets three labels. Kinds 2 and 4 get the same three in the same order plus two more,
    // one in third place and one at the end.
    const struct
    {
        int Kind;
        std::vector<uint32_t> Labels;
    } cases[] = {
        {1, {0xB802F10Eu, 0xC56D3032u, 0x3F40E75Fu}},
        {2, {0xB802F10Eu, 0xC56D3032u, 0xDC99AAFEu, 0x3F40E75Fu, 0x7A9B397Au}},
        {4, {0xB802F10Eu, 0xC56D3032u, 0xDC99AAFEu, 0x3F40E75Fu, 0x7A9B397Au}},
    };
    for (const auto &c : cases)
    {
        EnterFrom(kCrib, c.Kind);
        ASSERT_TRUE(FEngIsPackageActive(kCustomize)) << c.Kind;
        const auto *menu = static_cast<const ChooseCustomizeCategory *>(FEngFindMenuScreen(kCustomize));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Labels(menu), c.Labels) << "kind " << c.Kind;
        // Closes the shop and clears its screen, so that the next EnterFrom builds a new menu for
        // its own kind instead of finding the old one.
        Context->ExitShop();
        FEngPopPackageWithJoy(nullptr);
        Frames(2);
    }
    // Online, with a car of the dealership chosen, the dealership leads.
    TheFEDatabase.GameMode = 256;
    gCustomizationLinks.IsOnlineCarLotAvailable = [] { return true; };
    EnterFrom(kCrib, CUSTOMIZE_ORIGIN_ONLINE);
    const auto *menu = static_cast<const IconScrollerMenu *>(FEngFindMenuScreen(kCustomize));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Scroller.Count(), 6);
    EXPECT_EQ(menu->Scroller.ItemAt(1)->LabelHash, 0x8244F164u);
    EXPECT_EQ(menu->Scroller.ItemAt(1)->Value, CUSTOMIZE_CATEGORY_ONLINE_LOT);
}

// Visited from the online car lot the top screen keeps the lobby connection's status object
// going: a connection that cannot even start asks RETRY or CANCEL (back to the main menu) once; in
// other game modes, or with the connection online, nothing shows.
TEST_F(ShopCategoryScreensTest, FromTheOnlineCarLotAFailedConnectionOffersRetryOrTheMainMenu)
{
    // The second case changes only the state and the third only the mode, so each shows that one
    // of the two conditions is not enough to raise the dialog.
    const struct
    {
        int32_t Mode;
        int32_t State;
        bool Asks;
    } cases[] = {
        {256, 0, true},
        {256, 17, false},
        {2, 0, false},
    };
    // Frames with the front end's tick, which drives the status object.
    const auto ticks = [](int n) {
        for (int i = 0; i < n; i++)
        {
            Frames(1);
            FEngBroadcastMessage(FE_MESSAGE_TICK, 0);
        }
    };
    for (const auto &c : cases)
    {
        // Gives each case its own number in a failure report: 256 and 17 give 25617, 2 and 0 give
        // 200.
        SCOPED_TRACE(c.Mode * 100 + c.State);
        TheFEDatabase.GameMode = c.Mode;
        // Current and previous state get the same value, so the case starts settled and not in the
        // middle of a change. This has to precede the entry, which sets the status object going.
        TheFEDatabase.User.MenuState = TheFEDatabase.User.PreviousMenuState = c.State;
        TheFEDatabase.User.MenuFlag = 0;
        FEResetDialogs();
        EnterFrom(kCrib, CUSTOMIZE_ORIGIN_ONLINE);
        auto *menu = static_cast<ChooseCustomizeCategory *>(FEngFindMenuScreen(kCustomize));
        ASSERT_NE(menu, nullptr);
        // In mode 256 the status object runs even when the connection is online; only the question
        // is missing then.
        EXPECT_EQ(menu->OnlineStatus.Active, c.Mode == 256 ? 1 : 0);
        ticks(3);
        EXPECT_EQ(gFECurrentDialog.Handle != 0, c.Asks);
        if (c.Asks)
        {
            EXPECT_EQ(gFECurrentDialog.Label[0], 0x039DF715u) << "RETRY";
            EXPECT_EQ(gFECurrentDialog.Message[0], 0x73C044ECu);
            EXPECT_EQ(gFECurrentDialog.Message[1], CUSTOMIZE_ONLINE_ABANDON);
            // Checking again for any open dialog would also pass if the question had been raised
            // anew, so the handle itself is compared after three more ticks.
            const FEDialogHandle asked = gFECurrentDialog.Handle;
            ticks(3);
            EXPECT_EQ(gFECurrentDialog.Handle, asked) << "asked once";
        }
        Context->ExitShop();
        FEngPopPackageWithJoy(nullptr);
        Frames(2);
    }
    // The fixture's TearDown resets the game mode but not these two states, so they are put back
    // here.
    TheFEDatabase.User.MenuState = TheFEDatabase.User.PreviousMenuState = 0;
}

TEST_F(ShopCategoryScreensTest, AcceptingPartsMovesOnToThePartsBrowserAfterTheExit)
{
    EnterFrom(kCrib, CUSTOMIZE_ORIGIN_CAREER_HOME);
    auto *menu = static_cast<ChooseCustomizeCategory *>(FEngFindMenuScreen(kCustomize));
    ASSERT_NE(menu, nullptr);
    // A category other than the expected one is stored first, so the check after accept proves
    // that accepting wrote it. The menu is already built, and its selected item does not move.
    Context->startCategory = CUSTOMIZE_CATEGORY_AUDIO;
    menu->HandleMessage(FE_PAD_ACCEPT, nullptr, 0, gFEngine->FindActive(kCustomize));
    EXPECT_EQ(Context->startCategory, CUSTOMIZE_CATEGORY_PARTS) << "the item stores its category at once";
    EXPECT_TRUE(FEngIsPackageActive(kCustomize)) << "the exit runs first";
    Frames(60);
    EXPECT_TRUE(FEngIsPackageActive(kParts));
    EXPECT_STREQ(CustomizationScreenManager::Get()->GetCurrent(), kParts);
    EXPECT_EQ(Context->ridesLoaded, 1) << "the shop stays open";
}

TEST_F(ShopCategoryScreensTest, BackOnTheTopScreenFromTheCribReturnsThereAndClosesTheShop)
{
    EnterFrom(kCrib, CUSTOMIZE_ORIGIN_CAREER_HOME);
    auto *menu = static_cast<ChooseCustomizeCategory *>(FEngFindMenuScreen(kCustomize));
    ASSERT_NE(menu, nullptr);
    // Puts a part on the preview that the owned car lacks. Without it the two rides would match
    // from the start and the last check would prove nothing.
    Context->Preview(CARSLOT_HOOD, Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED"));
    menu->HandleMessage(FE_PAD_BACK, nullptr, 0, gFEngine->FindActive(kCustomize));
    Frames(60);
    EXPECT_TRUE(FEngIsPackageActive(kCrib));
    EXPECT_FALSE(FEngIsPackageActive(kCustomize));
    EXPECT_EQ(Context->ridesLoaded, 0);
    EXPECT_FALSE(CustomizationScreenManager::Exists());
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_HOOD), Context->ownedRide.GetPart(CARSLOT_HOOD))
        << "the preview is dropped";
}

TEST_F(ShopCategoryScreensTest, AWorldPaintShopOpensOnThePaintCategoryAndBackLeavesForFreeRoam)
{
    // Must be set before the entry, which picks the first screen from it: with paint chosen the
    // shop opens on the paint category and skips the top screen.
    Context->startCategory = CUSTOMIZE_CATEGORY_PAINT;
    EnterFrom(kCrib, CUSTOMIZE_ORIGIN_SHOP);
    ASSERT_TRUE(FEngIsPackageActive(kPaintCategory));
    auto *menu = static_cast<ChoosePaintShopCategory *>(FEngFindMenuScreen(kPaintCategory));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Scroller.Count(), 2);
    // Gives the cart one entry, so that the count of 0 at the end shows it was emptied and not
    // merely unused.
    Context->CartAppend(CARSLOT_HOOD, Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED"));
    menu->HandleMessage(FE_PAD_BACK, nullptr, 0, gFEngine->FindActive(kPaintCategory));
    Frames(60);
    EXPECT_EQ(sLaunches, 1) << "free roam is launched";
    EXPECT_EQ(Context->ridesLoaded, 0);
    EXPECT_EQ(Context->CartCount(), 0) << "backing out empties the cart";
}

TEST_F(ShopCategoryScreensTest, InFreeRoamBackingOutOfThePaintShopAsksFirst)
{
    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    ASSERT_TRUE(TheFEDatabase.IsFreeRoamMode());
    Context->startCategory = CUSTOMIZE_CATEGORY_PAINT;
    EnterFrom(kCrib, CUSTOMIZE_ORIGIN_SHOP);
    auto *menu = static_cast<ChoosePaintShopCategory *>(FEngFindMenuScreen(kPaintCategory));
    ASSERT_NE(menu, nullptr);
    // The pointer is kept across several messages, which works only while the package stays
    // active. The checks after leaving no longer use it.
    FEPackage *package = gFEngine->FindActive(kPaintCategory);
    menu->HandleMessage(FE_PAD_BACK, nullptr, 0, package);
    Frames(60);
    EXPECT_EQ(sLaunches, 0) << "nothing leaves before the answer";
    // The answer goes to the screen as a message, without working the dialog's buttons. Staying
    // must also leave the screen able to ask again, which the second back relies on.
    menu->HandleMessage(PAINT_CATEGORY_MSG_STAY, nullptr, 0, package);
    Frames(60);
    EXPECT_EQ(sLaunches, 0) << "staying stays";
    EXPECT_TRUE(FEngIsPackageActive(kPaintCategory));

    menu->HandleMessage(FE_PAD_BACK, nullptr, 0, package);
    menu->HandleMessage(PAINT_CATEGORY_MSG_LEAVE, nullptr, 0, package);
    Frames(60);
    EXPECT_EQ(sLaunches, 1) << "leaving launches free roam";
    EXPECT_EQ(Context->ridesLoaded, 0);
}

TEST_F(ShopCategoryScreensTest, TheDebugCustomiserTriesPartsOnAndFitsTheChosenOne)
{
    EnterFrom(kCrib, CUSTOMIZE_ORIGIN_QUICK_RACE);
    // The screen opens on the slot remembered here, so it is set before the push. The shop is
    // entered first because the screen previews and fits parts through Context.
    gDebugCarLastSlot = CARSLOT_HOOD;
    ASSERT_TRUE(FEngPushPackage(kDebug, nullptr, 1, nullptr));
    Frames(2);
    auto *screen = static_cast<DebugCarCustomizeScreen *>(FEngFindMenuScreen(kDebug));
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->Lists.CurrentPart, nullptr) << "the hoods of the car are listed";
    FEPackage *package = gFEngine->FindActive(kDebug);
    FEObject *partRow = FEngFindObject(kDebug, DEBUG_ROW_PART);
    ASSERT_NE(partRow, nullptr);
    const CarPart *owned = Context->ownedRide.GetPart(CARSLOT_HOOD);
    // Right acts on the row it is sent with, so the part row is passed along; accept below needs
    // no row.
    screen->HandleMessage(FE_PAD_RIGHT, partRow, 0, package);
    // Read after the message, since stepping right moves CurrentPart. Reading it earlier would
    // give the part that was listed before the step.
    const CarPart *tried = (const CarPart *)screen->Lists.CurrentPart->GetObject();
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_HOOD), tried) << "the next part is tried on";
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_HOOD), owned);
    screen->HandleMessage(FE_PAD_ACCEPT, nullptr, 0, package);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_HOOD), tried) << "accept fits it";
    ExpectStoredRideIsCommitted("debug fit");
}

} // namespace

namespace
{

// Records each call of the navigation button hook as package name and mask. It is at file level
// because the hook's lambda captures nothing.
std::vector<std::pair<std::string, uint32_t>> sShown;

// The top screen brings the help bar up under the shop with its own buttons; in online play its
// help text is the online one.
TEST_F(ShopCategoryScreensTest, TheTopScreenPushesTheHelpBarAndTakesTheOnlineHelpTextOnline)
{
    const char kBar[] = "UI_PC_Help_Bar.fng";
    ChunkWriter w;
    AddDemoFrontEndPackage(w, kBar);
    Files.Register(w);
    // Drops the three rows made in SetUp, leaving the top screen as the only one registered for
    // this test.
    FEScreenClearRegistrations();
    const FEScreenRow rows[] = {{kCustomize, CreateChooseCustomizeCategory}};
    ASSERT_TRUE(FERegisterScreenRows(rows, 1));
    sShown.clear();
    gFEScreenLinks.ShowNavigationButtons = [](const char *package, uint32_t mask) {
        // A null package is stored as an empty string, because building a std::string from a null
        // pointer is undefined.
        sShown.emplace_back(package != nullptr ? package : "", mask);
    };
    const struct
    {
        int32_t Mode;
        bool Online;
    } cases[] = {{GAME_MODE_QUICK_RACE, false}, {GAME_MODE_ONLINE, true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Mode);
        TheFEDatabase.GameMode = c.Mode;
        // Cleared for each case, so that the last recorded call belongs to this entry and not to
        // the one before.
        sShown.clear();
        EnterFrom(kCrib, CUSTOMIZE_ORIGIN_QUICK_RACE);
        const auto *menu = static_cast<const ChooseCustomizeCategory *>(FEngFindMenuScreen(kCustomize));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(FEngIsPackageActive(kBar));
        // Calling back() on an empty vector is undefined, so the test stops here if the hook was
        // never called.
        ASSERT_FALSE(sShown.empty());
        EXPECT_EQ(sShown.back(), std::make_pair(std::string(kCustomize), menu->Data.HelpBarMask));
        if (c.Online)
            EXPECT_EQ(menu->HelpLabel, 0x9FE6DADAu);
        else
            EXPECT_NE(menu->HelpLabel, 0x9FE6DADAu);
        Context->ExitShop();
        // Two pops, because the help bar is on the stack as well as the top screen.
        FEngPopPackageWithJoy(nullptr);
        FEngPopPackageWithJoy(nullptr);
        Frames(2);
    }
    // Takes the recording lambda out of the global links, so that later tests do not call it.
    ResetFEScreenLinks();
}

} // namespace
