// How messages reach screens: the screen base's filter for packages without control, the
// broadcast's limit of 32 packages, the help bar's guard against a click falling through as an
// accept, and the message that takes every screen back to the main menu.
#include "base/StringHash.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngLoadedPackage.h"
#include "feng/tests/FEngTestData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// Records the messages each screen hears, keyed by package name, and compares that with what was
// sent. The first two tests call HandleMessage on a screen directly, so only the base's filters
// stand between call and record. The Engine tests run the front end itself: AddPackages registers
// files and screens, packages are pushed, Settle lets them load, and then a message is sent,
// broadcast or queued. The record is shared by all tests, so it is cleared before a step whose
// messages are counted.
std::map<std::string, std::vector<uint32_t>> sHeard;

// Records from NotificationMessage, which the base's HandleMessage calls for what it lets through;
// a message stopped by a filter therefore leaves no trace here.
class Listening : public MenuScreen
{
public:
    explicit Listening(const FEScreenCreateData *d) : MenuScreen(d) {}
    void NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *) override
    {
        sHeard[PackageName].push_back(message);
    }
};

MenuScreen *MakeListening(const FEScreenCreateData *d)
{
    return new Listening(d);
}

TEST(Delivery, APackageWithoutControlHearsDirectionsAndTicksButNoOtherInput)
{
    FEngLoadedPackage loaded{"UI_Test.fng"};
    FEPackage *package = loaded.Load();
    ASSERT_NE(package, nullptr);
    FEScreenCreateData data{"UI_Test.fng", nullptr, 0, 0, nullptr};
    sHeard.clear();
    Listening screen(&data);
    package->SetControlMasks(0);
    struct Case
    {
        uint32_t Message;
        bool Arrives;
    };
    const Case cases[] = {
        {FE_MESSAGE_PAD_UP, true},      {FE_MESSAGE_PAD_DOWN, true},         {FE_MESSAGE_PAD_LEFT, true},
        {FE_MESSAGE_PAD_RIGHT, true},   {FE_MESSAGE_TICK, true},             {FE_MESSAGE_PAD_ACCEPT, false},
        {FE_MESSAGE_PAD_BACK, false},   {FE_PAD_START, false},               {FE_PAD_LTRIGGER, false},
        {FE_PAD_RTRIGGER, false},       {FE_MESSAGE_PAD_BUTTON0, false},     {FE_MESSAGE_PAD_BUTTON0 + 9u, false},
        {FE_MESSAGE_BUTTON_PRESSED, false}, {FE_MESSAGE_BUTTON_RELEASED, false}, {FE_MESSAGE_MOUSE_NEWS, false},
    };
    for (const Case &c : cases)
    {
        sHeard.clear();
        // Handed straight to the screen, with no queue or dispatch in between, so the result
        // depends only on the filter and the package's control masks.
        screen.HandleMessage(c.Message, nullptr, 1, package);
        // Indexing the map creates an empty list for a name that heard nothing, so a dropped
        // message reads as size 0.
        EXPECT_EQ(sHeard["UI_Test.fng"].size(), c.Arrives ? 1u : 0u) << std::hex << c.Message;
    }
    // With control every one of them arrives.
    package->SetControlMasks(1);
    for (const Case &c : cases)
    {
        sHeard.clear();
        screen.HandleMessage(c.Message, nullptr, 1, package);
        EXPECT_EQ(sHeard["UI_Test.fng"].size(), 1u) << std::hex << c.Message;
    }
}

// At file scope so that the captureless link lambda can read the age set for each case.
float sBarAge;

TEST(Delivery, AnAcceptJustAfterAHelpBarClickIsTheClickItselfAndIsDropped)
{
    FEngLoadedPackage loaded{"UI_Test.fng"};
    FEPackage *package = loaded.Load();
    ASSERT_NE(package, nullptr);
    package->SetControlMasks(1);
    FEScreenCreateData data{"UI_Test.fng", nullptr, 0, 0, nullptr};
    Listening screen(&data);
    gFEScreenLinks.NavigationBarAge = [] { return sBarAge; };
    struct Case
    {
        float Age;
        uint32_t Message;
        uint32_t Flags;
        bool Arrives;
    };
    // Ages 0.32 and 0.34 fall on either side of the limit. Flags 3 and 1 differ in the bit worth
    // 2, which marks the mouse: the same accept at 0.32 is dropped with it and arrives without it.
    // Directions pass even inside the limit.
    const Case cases[] = {
        {0.32f, FE_MESSAGE_PAD_ACCEPT, 3, false},     {0.34f, FE_MESSAGE_PAD_ACCEPT, 3, true},
        {0.32f, FE_MESSAGE_BUTTON_PRESSED, 3, false}, {0.32f, FE_MESSAGE_PAD_BACK, 3, false},
        {0.32f, FE_MESSAGE_PAD_BUTTON1, 3, false},    {0.32f, FE_MESSAGE_PAD_ACCEPT, 1, true}, // the pad, not the mouse
        {0.32f, FE_MESSAGE_PAD_UP, 3, true},
    };
    for (const Case &c : cases)
    {
        sBarAge = c.Age;
        sHeard.clear();
        screen.HandleMessage(c.Message, nullptr, c.Flags, package);
        EXPECT_EQ(sHeard["UI_Test.fng"].size(), c.Arrives ? 1u : 0u)
            << std::hex << c.Message << " flags " << c.Flags << " at " << c.Age;
    }
    // This test has no fixture to clean up after it. The only ASSERT comes before the link is
    // replaced, so an early exit leaves nothing to restore.
    ResetFEScreenLinks();
}

// Runs each test on a freshly started front end engine. Screen registrations and links are global,
// so they are cleared around every test as well.
struct Engine : ::testing::Test
{
    FEngTestFiles Files;
    std::vector<std::string> Names;

    void SetUp() override
    {
        sHeard.clear();
        FEScreenClearRegistrations();
        InitFrontEndEngine();
    }
    void TearDown() override
    {
        // Popping comes first, while the engine is still running; the package files are cleared
        // only after the engine has shut down.
        FEngPopPackageWithJoy(nullptr);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        ResetFEScreenLinks();
    }
    // Package files with listening screens (the rows keep pointers to the names).
    void AddPackages(const std::vector<std::string> &names)
    {
        // The names are copied into the member before the rows are built, so the pointers refer to
        // strings that live as long as the test and not to the caller's temporary. Assigning Names
        // again would leave earlier rows pointing at freed strings, hence one call per test.
        Names = names;
        std::vector<FEScreenRow> rows;
        for (const std::string &n : Names)
        {
            rows.push_back({n.c_str(), MakeListening});
            Files.Add(FEngTestPackage(n.c_str()));
        }
        ASSERT_TRUE(FERegisterScreenRows(rows.data(), (int)rows.size()));
    }
    // Several rounds, because handling one message can queue another or start a load that needs a
    // later tick.
    static void Settle()
    {
        for (int i = 0; i < 3; i++)
        {
            FrontEndTick();
            gFEngine->DispatchMessages();
        }
    }
};

TEST_F(Engine, ABroadcastReachesTheFirst32LoadedPackagesOnly)
{
    std::vector<std::string> names;
    for (int i = 0; i < 33; i++)
        names.push_back("UI_Many" + std::to_string(i) + ".fng");
    AddPackages(names);
    // The stack holds 32 packages; the 33rd file is loaded beside it (its entry given a package
    // and a screen as a load outside the stack would).
    for (int i = 0; i < 32; i++)
        ASSERT_TRUE(FEngPushPackage(Names[i].c_str(), nullptr, 1, nullptr)) << Names[i];
    Settle();
    FEPackageData *extra = FEPackageList::FindByName(Names[32].c_str());
    FEPackageData *first = FEPackageList::FindByName(Names[0].c_str());
    ASSERT_TRUE(extra && first && first->Package);
    FEScreenCreateData data{Names[32].c_str(), nullptr, 0, 0, nullptr};
    // Borrowed from the first entry: two list entries now share one package, which has to be
    // undone before the engine is torn down.
    extra->Package = first->Package;
    extra->Screen = new Listening(&data);

    // The list's order decides which 32: the last loaded entry of the list is the one left out.
    std::vector<std::string> inOrder;
    // Collects the entries that have both a package and a screen, in list order, rather than
    // assuming that the list follows the order of the pushes.
    for (FEPackageData *d = FEPackageList::First(); d != nullptr; d = d->Next)
        if (d->Package != nullptr && d->Screen != nullptr)
            inOrder.push_back(d->Screen->PackageName);
    ASSERT_EQ(inOrder.size(), 33u);
    // One round with an ordinary message and one with the tick, to show that the limit is the same
    // for both.
    for (int round = 0; round < 2; round++)
    {
        sHeard.clear();
        FEngBroadcastMessage(round == 0 ? 0x1234ABCDu : (uint32_t)FE_MESSAGE_TICK, 0);
        // Indexes 0 to 31 hear the message exactly once; index 32, the 33rd, hears nothing.
        for (size_t i = 0; i < inOrder.size(); i++)
            EXPECT_EQ(sHeard[inOrder[i]].size(), i < 32 ? 1u : 0u) << inOrder[i] << " at " << i;
    }
    // The test made this screen, so it deletes it, and it clears both pointers so that TearDown
    // does not meet a deleted screen or a second holder of the first entry's package.
    delete extra->Screen;
    extra->Screen = nullptr;
    extra->Package = nullptr;
}

// A send answers null when it delivered and when no package file has the name; a file that is
// known but not loaded is the answer, and its screen-less entry hears nothing.
TEST_F(Engine, ASendAnswersTheEntryOnlyForAKnownPackageThatIsNotLoaded)
{
    AddPackages({"UI_Up.fng", "UI_Down.fng"});
    // Only UI_Up.fng is pushed. UI_Down.fng has a file and a registered screen but no package,
    // which is the case that gets an entry back.
    ASSERT_TRUE(FEngPushPackage("UI_Up.fng", nullptr, 1, nullptr));
    Settle();
    sHeard.clear();
    EXPECT_EQ(FEngSendMessageToPackage(0x0BADF00Du, "UI_Up.fng"), nullptr);
    EXPECT_EQ(sHeard["UI_Up.fng"], (std::vector<uint32_t>{0x0BADF00Du}));
    FEPackageData *down = FEngSendMessageToPackage(0x0BADF00Du, "UI_Down.fng");
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->NameHash, FEHashUpper("UI_Down.fng"));
    EXPECT_EQ(down->Package, nullptr);
    // Null here means that the name is unknown, while null for UI_Up.fng means delivered; the
    // return value alone does not tell the two apart.
    EXPECT_EQ(FEngSendMessageToPackage(0x0BADF00Du, "UI_Nowhere.fng"), nullptr);
    EXPECT_TRUE(sHeard["UI_Down.fng"].empty());
    EXPECT_EQ(sHeard["UI_Up.fng"].size(), 1u);

    // Through a given list: the same answers, and the list keeps its order.
    std::vector<FEPackageData *> before;
    for (FEPackageData *d = FEPackageList::First(); d != nullptr; d = d->Next) before.push_back(d);
    ASSERT_GE(before.size(), 2u);
    FEPackageData *last = before.back();
    // Which of the two entries comes last is read from the list, so the checks below hold for
    // either order.
    const char *lastName = last == down ? "UI_Down.fng" : "UI_Up.fng";
    EXPECT_EQ(FEngSendMessageToPackageInList(FEPackageList::First(), "UI_Down.fng", 0x0D15C0u), down);
    EXPECT_EQ(FEngSendMessageToPackageInList(FEPackageList::First(), "UI_Up.fng", 0x0D15C0u), nullptr);
    EXPECT_EQ(sHeard["UI_Up.fng"].back(), 0x0D15C0u);
    // A list that starts at its last entry does not know the ones before it.
    const char *earlier = last == down ? "UI_Up.fng" : "UI_Down.fng";
    // The count so far is kept because UI_Up.fng has already heard messages; what matters is that
    // the number does not grow.
    const size_t heard = sHeard[earlier].size();
    EXPECT_EQ(FEngSendMessageToPackageInList(last, earlier, 0x0D15C1u), nullptr);
    EXPECT_EQ(sHeard[earlier].size(), heard);
    // The list now consists of its last entry alone. If that is UI_Down.fng the entry comes back,
    // as it is not loaded; if it is UI_Up.fng the message is delivered and the answer is null.
    EXPECT_EQ(FEngSendMessageToPackageInList(last, lastName, 0x0D15C1u), last == down ? down : nullptr);
    std::vector<FEPackageData *> after;
    for (FEPackageData *d = FEPackageList::First(); d != nullptr; d = d->Next) after.push_back(d);
    // Compares the entry pointers one by one, so a changed order would show as well as an added or
    // lost entry.
    EXPECT_EQ(after, before);
}

TEST_F(Engine, BackToTheMainMenuLeavesTheMainMenuOverTheGarage)
{
    // UI_Main.fng is registered but never pushed here, so it can be active at the end only because
    // the message brought it up.
    AddPackages({"GarageMain.fng", "UI_Main.fng", "UI_Shop.fng", "UI_ShopOverlay.fng"});
    ASSERT_TRUE(FEngPushPackage("GarageMain.fng", nullptr, 0, nullptr));
    ASSERT_TRUE(FEngPushPackage("UI_Shop.fng", nullptr, 1, nullptr));
    ASSERT_TRUE(FEngPushPackage("UI_ShopOverlay.fng", nullptr, 1, nullptr));
    Settle();
    FEngSendMessageToPackage(FE_MESSAGE_BACK_TO_MAIN_MENU, "UI_ShopOverlay.fng");
    // The packages change over the following ticks and dispatches, so the stack is examined only
    // after this.
    Settle();
    EXPECT_FALSE(FEngIsPackageActive("UI_Shop.fng"));
    EXPECT_FALSE(FEngIsPackageActive("UI_ShopOverlay.fng"));
    ASSERT_TRUE(FEngIsPackageActive("GarageMain.fng")) << "the garage is kept";
    ASSERT_TRUE(FEngIsPackageActive("UI_Main.fng"));
    // A higher stack index means nearer the top, so being active is not enough: the menu must also
    // lie above the garage.
    EXPECT_GT(FEngGetStackIndex("UI_Main.fng"), FEngGetStackIndex("GarageMain.fng")) << "the menu over the garage";
    EXPECT_TRUE(sHeard["UI_ShopOverlay.fng"].empty() ||
                sHeard["UI_ShopOverlay.fng"].back() != FE_MESSAGE_BACK_TO_MAIN_MENU)
        << "the screen itself does not handle it offline";
}

bool sOnline;

TEST_F(Engine, OnlineTheBackToMainMenuMessageOnlyReachesTheScreen)
{
    AddPackages({"GarageMain.fng", "UI_Main.fng", "UI_Lobby.fng"});
    ASSERT_TRUE(FEngPushPackage("GarageMain.fng", nullptr, 0, nullptr));
    ASSERT_TRUE(FEngPushPackage("UI_Lobby.fng", nullptr, 1, nullptr));
    Settle();
    // Replaces the online check for this test only; TearDown resets the links.
    gFEScreenLinks.IsOnline = [] { return true; };
    sHeard.clear();
    FEngSendMessageToPackage(FE_MESSAGE_BACK_TO_MAIN_MENU, "UI_Lobby.fng");
    Settle();
    EXPECT_TRUE(FEngIsPackageActive("UI_Lobby.fng"));
    EXPECT_FALSE(FEngIsPackageActive("UI_Main.fng"));
    ASSERT_FALSE(sHeard["UI_Lobby.fng"].empty());
    // Only the first message is compared, since the ticks run by Settle may add more after it.
    EXPECT_EQ(sHeard["UI_Lobby.fng"][0], (uint32_t)FE_MESSAGE_BACK_TO_MAIN_MENU);
}

TEST_F(Engine, AQueuedPackageMessageArrivesWithTheNextDispatch)
{
    AddPackages({"UI_Main.fng"});
    ASSERT_TRUE(FEngPushPackage("UI_Main.fng", nullptr, 1, nullptr));
    Settle();
    // Drops what the screen heard while it was loading, so that the comparison after the dispatch
    // can require the queued message and nothing else.
    sHeard.clear();
    FEngQueuePackageMessage(0x0BADF00Du, "UI_Main.fng", 7);
    EXPECT_TRUE(sHeard["UI_Main.fng"].empty()) << "not at once";
    gFEngine->DispatchMessages();
    EXPECT_EQ(sHeard["UI_Main.fng"], (std::vector<uint32_t>{0x0BADF00Du}));
    FEngQueuePackageMessage(0x0BADF00Du, "UI_NotThere.fng", 7); // nothing, and no fault
    gFEngine->DispatchMessages();
}

} // namespace
