// The shops' category menus and option reactions, the part lists and empty categories, the
// package input switches, the priced part rows and the debug car customiser.
#include "customization/tests/ShopMenuTestData.h"

#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "base/bPrintf.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/shops/CategoryMenus.h"
#include "customization/shops/DebugCarCustomizer.h"
#include "customization/shops/PartLists.h"
#include "customization/shops/PartRows.h"
#include "customization/shops/RimBrands.h"
#include "customization/shops/ShopOptions.h"
#include "customization/shops/ShopSlotMaps.h"
#include "customization/shops/ShopUnlocks.h"
#include "customization/shops/StockRideCheck.h"
#include "performance/PerformanceLinks.h"

#include <algorithm>
#include <cstring>
#include <string>

// Builds the shops' menus, part lists, priced rows and debug lists over demo cars and checks what
// they offer, lock, mark and open on. The functions under test ask the game through
// gCustomizationLinks, and the tests steer the answers by replacing those links with lambdas that
// read or write static variables. The fixture resets its shared statics and links before a test,
// and a test overrides what it needs. After a build, the tests read the menu or strip back and
// send messages to the options to see the session, the forward starts or the shop's reaction
// change.
static int sLockedLevel;        // levels above it are locked in the unlock tests (3: none)
static const CarPart *sOnlyPart; // when set, the only unlocked part of slot sOnlySlot
static int sOnlySlot;
static int sShopReactions;
static int sLastReaction;

class ShopMenusTest : public ShopMenuTest
{
  protected:
    // The statics outlive a test, so they are reset here: levels up to 3 unlocked, no part singled
    // out and the reaction counters at 0. The links are set again as well, because several tests
    // replace them.
    void SetUp() override
    {
        ShopMenuTest::SetUp();
        ASSERT_TRUE(Context->Begin(SHOP_KIND_PARTS));
        sLockedLevel = 3;
        sOnlyPart = nullptr;
        sShopReactions = 0;
        sLastReaction = 0;
        gCustomizationLinks.IsUnlockedByCareerOrCode = [](int, int, int level) { return level <= sLockedLevel; };
        // The restriction applies to sOnlySlot alone; parts of other slots stay unlocked. With
        // sOnlyPart null, the first condition already unlocks everything.
        gCustomizationLinks.IsPartUnlocked = [](int, int slot, const CarPart *part, int) {
            return sOnlyPart == nullptr || slot != sOnlySlot || part == sOnlyPart;
        };
        // Stands in for the shop's own handling: it counts the calls and keeps the last reaction,
        // so a test can see whether a message got through.
        gCustomizationLinks.ReactShopOption = [](int reaction, IconOption *, const char *, uint32_t) {
            sShopReactions++;
            sLastReaction = reaction;
        };
    }
};

TEST_F(ShopMenusTest, PerformanceMenuListsTheCategoriesInItsOrder)
{
    BuildPerformanceCategoryMenu(Menu);
    // The values are the categories 0 to 8 in the order the menu shows them, so an option's
    // position says nothing about its value: the first one is category 3.
    EXPECT_EQ(Values(), (std::vector<int>{3, 7, 1, 5, 2, 8, 6, 0, 4}));
    EXPECT_EQ(Option(1)->IconHash, GetCategoryIcon(3));
    EXPECT_EQ(Option(1)->LabelHash, GetCategoryLabel(3));
    EXPECT_EQ(GetCurrentMenuOption(Menu), Option(1)) << "no remembered option: the first";

    // In career from a shop the shop's own option ends the menu; the remembered option opens.
    NewMenu();
    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    // The remembered number is a position counted from 1, not a category: 4 opens the fourth
    // option, whose value is 5. It is stored under the package's name and has to be set before the
    // menu is built.
    FEScreenSetValue(Package->Name, 4);
    BuildPerformanceCategoryMenu(Menu);
    ASSERT_EQ(Menu->Scroller.Count(), 10);
    EXPECT_EQ(Option(10)->IconHash, SHOP_OPTION_EXTRA_ICON);
    EXPECT_EQ(Option(10)->LabelHash, SHOP_OPTION_EXTRA_LABEL);
    EXPECT_EQ(GetCurrentMenuOption(Menu), Option(4));
    EXPECT_EQ(Menu->Scroller.GetCurrentIndex(), 4);
}

TEST_F(ShopMenusTest, CustomizeMenuOffersTheCategoriesOfTheModeAndOrigin)
{
    // Static, so that the lambda can read it without a capture and each case can change it after
    // the link is set.
    static bool sLotOpen;
    gCustomizationLinks.IsOnlineCarLotAvailable = [] { return sLotOpen; };
    const int lot = CUSTOMIZE_CATEGORY_ONLINE_LOT, parts = CUSTOMIZE_CATEGORY_PARTS,
              perf = CUSTOMIZE_CATEGORY_PERFORMANCE, paint = CUSTOMIZE_CATEGORY_PAINT, audio = CUSTOMIZE_CATEGORY_AUDIO;
    struct Case
    {
        int Mode;
        bool LotOpen;
        int Origin;
        std::vector<int> Categories;
        bool ShopOption; // the shop's own option ends the menu
    };
    // The car lot entry needs both the online car lot mode and an available lot; either one alone
    // leaves it out. Coming from the career home drops the paint category. The quick race and
    // online origins add the shop's own option at the end.
    const Case cases[] = {
        {0, true, CUSTOMIZE_ORIGIN_SHOP, {parts, perf, paint, audio}, false},
        {(int)SHOP_GAME_MODE_ONLINE_CAR_LOT, true, CUSTOMIZE_ORIGIN_SHOP, {lot, parts, perf, paint, audio}, false},
        {(int)SHOP_GAME_MODE_ONLINE_CAR_LOT, false, CUSTOMIZE_ORIGIN_SHOP, {parts, perf, paint, audio}, false},
        {GAME_MODE_CAREER, true, CUSTOMIZE_ORIGIN_CAREER_HOME, {parts, perf, audio}, false},
        {0, false, CUSTOMIZE_ORIGIN_QUICK_RACE, {parts, perf, paint, audio}, true},
        {0, false, CUSTOMIZE_ORIGIN_QUICK_RACE_2, {parts, perf, paint, audio}, true},
        {(int)SHOP_GAME_MODE_ONLINE_CAR_LOT, true, CUSTOMIZE_ORIGIN_ONLINE, {lot, parts, perf, paint, audio}, true},
    };
    for (const Case &c : cases)
    {
        // A fresh menu for each case, so that options of the case before are not counted.
        NewMenu();
        TheFEDatabase.GameMode = c.Mode;
        sLotOpen = c.LotOpen;
        Context->entryKind = c.Origin;
        BuildCustomizeCategoryMenu(Menu);
        const int n = (int)c.Categories.size();
        ASSERT_EQ(Menu->Scroller.Count(), n + (c.ShopOption ? 1 : 0)) << "mode " << c.Mode << " origin " << c.Origin;
        std::vector<int> values = Values();
        // Values also returns the value of the shop's own option when there is one. Cutting the
        // list to n leaves the categories to compare, and the icons checked below tell where that
        // option stands.
        values.resize(n);
        EXPECT_EQ(values, c.Categories) << "mode " << c.Mode << " origin " << c.Origin;
        EXPECT_NE(Option(n)->IconHash, SHOP_OPTION_EXTRA_ICON);
        if (c.ShopOption)
            EXPECT_EQ(Option(n + 1)->IconHash, SHOP_OPTION_EXTRA_ICON) << "origin " << c.Origin;
        EXPECT_EQ(GetCurrentMenuOption(Menu), Option(1)) << "no remembered option: the first";
    }
    // The parts category's icon and label; the remembered option opens.
    FEScreenSetValue(Package->Name, 2);
    NewMenu();
    BuildCustomizeCategoryMenu(Menu);
    EXPECT_EQ(Option(1)->IconHash, 0x8244F164u) << "the car lot is open in the last case's mode";
    EXPECT_EQ(Option(2)->IconHash, 0xB802F10Eu);
    EXPECT_EQ(Option(2)->LabelHash, 0xA92B4AE8u);
    EXPECT_EQ(GetCurrentMenuOption(Menu), Option(2));
}

// Tries four options with messages other than a button press and expects the session unchanged,
// then presses three of them. Accept and back from the pad count among the messages that must do
// nothing here.
TEST_F(ShopMenusTest, OptionsReactOnlyToButtonPressed)
{
    // This option is handed to the menu and so is allocated, while the other three live on the
    // stack and are called directly without joining a menu.
    CustomiseCategoryOption *audio = new ("CustomiseCategoryOption") CustomiseCategoryOption(CUSTOMIZE_CATEGORY_AUDIO, 0, 0);
    ASSERT_NE(AddToMenu(Menu, audio), nullptr);
    PaintKindOption paintKind(77, PAINT_MODE_VINYL_LAYERS, 0, 0);
    PerformanceCategoryOption performance(5, 0, 0);
    ShopOption shop(SHOP_REACTION_UNIQUE_PART, 0, 0, 0);
    IconOption *options[] = {audio, &paintKind, &performance, &shop};
    // The starting values differ from what a press would write, such as 5 against 0 for
    // accessoryMode, so a stray reaction to one of the messages shows.
    Context->accessoryMode = 5;
    Context->startCategory = CUSTOMIZE_CATEGORY_PARTS;
    Context->paintCategory = 0;
    Context->perfCategory = 0;
    for (uint32_t message : {(uint32_t)FE_MESSAGE_PAD_ACCEPT, (uint32_t)FE_MESSAGE_PAD_BACK, (uint32_t)FE_MESSAGE_DIALOG, 0u})
    {
        for (IconOption *option : options)
            option->Act(Package->Name, message, nullptr, 0, 0);
    }
    EXPECT_EQ(Context->accessoryMode, 5);
    EXPECT_EQ(Context->startCategory, CUSTOMIZE_CATEGORY_PARTS);
    EXPECT_EQ(Context->paintCategory, 0);
    EXPECT_EQ(Context->perfCategory, 0);
    EXPECT_EQ(ForwardStarts(), 0);
    // One shop option times four messages gives 4. The filter on the button press belongs to the
    // other option types.
    EXPECT_EQ(sShopReactions, 4) << "the shop's options hand every message to the shop";

    // The press picks the category, puts accessoryMode back from 5 to 0 and starts the way
    // forward.
    audio->Act(Package->Name, FE_MESSAGE_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(Context->accessoryMode, 0);
    EXPECT_EQ(Context->startCategory, CUSTOMIZE_CATEGORY_AUDIO);
    EXPECT_EQ(ForwardStarts(), 1);
    paintKind.Act(Package->Name, FE_MESSAGE_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(Context->paintCategory, 77);
    EXPECT_EQ(Context->paintMode, PAINT_MODE_VINYL_LAYERS);
    performance.Act(Package->Name, FE_MESSAGE_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(Context->perfCategory, 5);
    // The count rises from 1 to 2 over the last two presses, so just one of them starts the way
    // forward.
    EXPECT_EQ(ForwardStarts(), 2);
}

TEST_F(ShopMenusTest, PerformanceCategoriesLockWithoutAnUnlockedLevel)
{
    // With 0 no level passes the link's test, so the category has nothing to offer and its option
    // is locked.
    sLockedLevel = 0;
    EXPECT_EQ(AddPerformanceCategoryOption(Menu, 3, 0, 0)->Locked, 1);
    sLockedLevel = 3;
    EXPECT_EQ(AddPerformanceCategoryOption(Menu, 3, 0, 0)->Locked, 0);
    // A career event of class "CC_MEGALOW" only tries levels 1 and 2.
    gCustomizationLinks.IsUnlockedByCareerOrCode = [](int, int, int level) { return level == 3; };
    // Only level 3 is unlocked now, and outside the career that is enough. The lock in the last
    // check therefore comes from the career event, which keeps level 3 from being tried.
    EXPECT_EQ(AddPerformanceCategoryOption(Menu, 3, 0, 0)->Locked, 0);
    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    gCustomizationLinks.GetCurrentCareerEvent = [](CareerEventFacts *facts) {
        *facts = CareerEventFacts();
        // The option locks once career mode and this class come together; the link still unlocks
        // level 3.
        facts->MegaLowClass = 1;
        return true;
    };
    EXPECT_EQ(AddPerformanceCategoryOption(Menu, 3, 0, 0)->Locked, 1);
}

// What counts as empty depends on the slot: with a single unlocked part, the trunk audio is empty
// if that part is the stock one, while one spoiler is enough. The neon and purge slots are decided
// by unlock levels instead.
TEST_F(ShopMenusTest, EmptyCategoriesCountOnlyWhatCanBeChosen)
{
    const CarPart *stockAudio = Part("COUPE", CARSLOT_TRUNK_AUDIO, "COUPE_TRUNK_AUDIO_L1");
    const CarPart *spoiler = Part("COUPE", CARSLOT_SPOILER, "COUPE_SPOILER_LIP");
    ASSERT_NE(stockAudio, nullptr);
    ASSERT_NE(spoiler, nullptr);
    EXPECT_FALSE(IsPartCategoryEmpty(CARSLOT_TRUNK_AUDIO)) << "two trunk audio parts to choose from";
    // The slot and the part are set as a pair, so that the link narrows just this slot to one
    // part.
    sOnlySlot = CARSLOT_TRUNK_AUDIO;
    sOnlyPart = stockAudio;
    EXPECT_TRUE(IsPartCategoryEmpty(CARSLOT_TRUNK_AUDIO)) << "only the stock trunk audio";
    sOnlySlot = CARSLOT_SPOILER;
    sOnlyPart = spoiler;
    EXPECT_FALSE(IsPartCategoryEmpty(CARSLOT_SPOILER)) << "one spoiler is something to choose";
    gCustomizationLinks.IsPartUnlocked = [](int, int, const CarPart *, int) { return false; };
    EXPECT_TRUE(IsPartCategoryEmpty(CARSLOT_SPOILER));
    // All parts are unlocked again, so the neon and purge results below come from the level link
    // alone, and the part lookups at the end have something to find.
    gCustomizationLinks.IsPartUnlocked = [](int, int, const CarPart *, int) { return true; };
    // The engine neon needs unlock (3, 3); the NOS purge unlock 2 at level 1 or 2.
    sLockedLevel = 2;
    // With levels up to 2 unlocked, the neon's level 3 is out of reach and its category is empty,
    // while the purge still gets by with level 1 or 2. Setting the level to 0 empties the purge as
    // well.
    EXPECT_TRUE(IsPartCategoryEmpty(CARSLOT_NEON_ENGINE));
    EXPECT_TRUE(IsPartCategoryEmpty(CARSLOT_NOS_PURGE) == false);
    sLockedLevel = 0;
    EXPECT_TRUE(IsPartCategoryEmpty(CARSLOT_NOS_PURGE));
    // The level picks among parts of the same slot: 2 gives the wing and 0 the lip.
    EXPECT_EQ(FindPartOfLevelForCurrentCar(CARSLOT_SPOILER, 2), Part("COUPE", CARSLOT_SPOILER, "COUPE_SPOILER_WING"));
    EXPECT_EQ(FindPartOfLevelForCurrentCar(CARSLOT_SPOILER, 0), spoiler);
    EXPECT_EQ(FindFirstUnlockedStockPart(CARSLOT_HOOD), Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD"));
    // A slot for which no part is found gives null, so a caller has to test the result before
    // using it.
    EXPECT_EQ(FindPartOfLevelForCurrentCar(170, 0), nullptr);
}

TEST_F(ShopMenusTest, PartScrollerOpensOnTheInstalledPart)
{
    static uint32_t sCameraView;
    sCameraView = 0;
    gCustomizationLinks.SetGarageCameraView = [](uint32_t view, uint32_t, int, int) { sCameraView = view; };
    // The same screen and strip serve all the builds below, so each build has to replace the items
    // of the one before.
    PartScrollerScreen screen = {&Strip, CARSLOT_SPOILER};
    Context->ownedRide.SetPart(CARSLOT_SPOILER, Part("COUPE", CARSLOT_SPOILER, "COUPE_SPOILER_WING"));
    // The three spoilers are listed and the strip opens on the wing, which was put on the owned
    // ride just before. The build also turns the camera to the slot.
    ASSERT_EQ(BuildPartScrollerAtInstalled(&screen), 3);
    EXPECT_EQ(((ShopOption *)Strip.GetCurrentOption())->Part, Context->ownedRide.GetPart(CARSLOT_SPOILER));
    EXPECT_EQ(sCameraView, (uint32_t)CARSLOT_SPOILER);
    Context->ownedRide.SetPart(CARSLOT_SPOILER, nullptr);
    ASSERT_EQ(BuildPartScrollerAtInstalled(&screen), 3) << "the list is built afresh";
    EXPECT_EQ(Strip.Current, Strip.GetItem(3)) << "an empty slot opens on the last item";
    // The plain build does not look at the ride and opens on the first item, unlike the build
    // above, which opened on the third for the same empty slot.
    ASSERT_EQ(BuildPartScroller(&screen), 3);
    EXPECT_EQ(Strip.Current, Strip.GetItem(1));

    // Cleared first, since the builds above have already set it; otherwise a camera call for the
    // empty list could not be told from theirs.
    sCameraView = 0;
    gCustomizationLinks.IsPartUnlocked = [](int, int, const CarPart *, int) { return false; };
    EXPECT_EQ(BuildPartScrollerAtInstalled(&screen), 0);
    EXPECT_EQ(Strip.Count(), 0);
    EXPECT_EQ(sCameraView, 0u) << "no item: the camera stays";
}

TEST_F(ShopMenusTest, PackageInputSwitchesOnlyTouchLoadedPackages)
{
    DisablePackageInput(Package->Name);
    for (uint32_t mask : Package->InputMasks)
        EXPECT_EQ(mask, 0u);
    // The name differs from the loaded package's in letter case and must still find it. Enabling
    // sets the masks to 255 and disabling sets them to 0.
    EnablePackageInput("ui_genericparts_browser.FNG");
    for (uint32_t mask : Package->InputMasks)
        EXPECT_EQ(mask, 255u);
    // After this call the masks must still be 255, so a name that is not loaded must not fall back
    // to the package that is.
    DisablePackageInput("UI_DecalMain.fng"); // not loaded: nothing happens
    EXPECT_EQ(Package->InputMasks[0], 255u);
}

TEST_F(ShopMenusTest, AudioNeonAndListOptionsCarryTheirMarks)
{
    // The trunk audio carries its own fixed icon and label, TRUNK_AUDIO_ICON and
    // TRUNK_AUDIO_LABEL, and ends up both locked and marked.
    IconOption *trunk = AddPartOption(Menu, Part("COUPE", CARSLOT_TRUNK_AUDIO, "COUPE_TRUNK_AUDIO_L1"),
                                      CARSLOT_TRUNK_AUDIO, 1, 2, "UI_ICEMAIN.fng");
    ASSERT_NE(trunk, nullptr);
    EXPECT_EQ(trunk->IconHash, TRUNK_AUDIO_ICON);
    EXPECT_EQ(trunk->LabelHash, TRUNK_AUDIO_LABEL);
    EXPECT_EQ(trunk->Locked, 1);
    EXPECT_EQ(trunk->Marked, 1);
    // The Add functions hand back the option through its base type. These casts hold only as long
    // as AddNeonOption makes a PartOption and AddListOption a ListOption.
    PartOption *neon = (PartOption *)AddNeonOption(Menu, CARSLOT_NEON, 3, 4, 9);
    EXPECT_STREQ(neon->Package, "UI_NeonPartsOverlay.fng");
    EXPECT_EQ(neon->PartValue, 9);
    EXPECT_EQ(neon->Locked, 1);
    ListOption *list = (ListOption *)AddListOption(Menu, 2, 0, 0);
    EXPECT_TRUE(list->List.IsEmpty());
    EXPECT_EQ(AddAudioOption(Menu, 35, 5, 6, 7)->DescriptionHash, 7u);
    EXPECT_EQ(Values(), (std::vector<int>{CARSLOT_TRUNK_AUDIO, CARSLOT_NEON, 2, 35}));
    // Without a menu nothing is added and the result is null, so callers cannot count on getting
    // an option back.
    EXPECT_EQ(AddAudioOption(nullptr, 35, 5, 6, 7), nullptr);
}

// Takes one row through its four states in order: outside the career, for sale at a price, owned,
// and installed. The state is worked out at Refresh, so a change to the garage or the ride shows
// only after the next call.
TEST_F(ShopMenusTest, PricedRowsShowInstalledOwnedPricedOrForSale)
{
    // A part the committed ride does not have yet.
    const PerformancePart *found = nullptr;
    // Looks for the first package whose first part is not on the ride. An installed part would
    // show the installed label at once, and the earlier states could not be reached.
    for (int n = 0; n < gPerformanceLinks.GetPackageCount() && found == nullptr; n++)
    {
        const PerformancePackage *package = gPerformanceLinks.GetPackage(n);
        if (package->PartCount > 0 && !Context->ownedRide.GetUpgrades().IsPartInstalled(package->Parts[0].Id))
            found = &package->Parts[0];
    }
    ASSERT_NE(found, nullptr);
    const PerformancePart &part = *found;
    FEngTestObjects made;
    FEObject *label = made.Make("LABEL", FE_OBJECT_STRING, 0.0f, 0.0f, 10.0f, 10.0f);
    FEObject *price = made.Make("PRICE", FE_OBJECT_STRING, 0.0f, 0.0f, 10.0f, 10.0f);
    PricedPartRow row(&part, false);
    // The row draws into objects it is given: the name goes to Main and the price or state to
    // Value. The test sets both by hand.
    row.Main = label;
    row.Value = price;

    row.Refresh(); // outside career
    EXPECT_EQ(label->LabelHash, part.NameLabel);
    EXPECT_EQ(price->LabelHash, PART_ROW_NOT_CAREER_LABEL);
    EXPECT_TRUE(FEngIsScriptRunning(price, "Init"));
    EXPECT_EQ(row.Purchased, 0);

    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    row.Refresh();
    char expected[32];
    // The expected text is made with the same formatter and the part's real price, so the test
    // does not depend on the demo price.
    bSNPrintf(expected, sizeof(expected), "%$d", part.Price);
    EXPECT_STREQ(FEngTestObjects::Text(price).c_str(), expected);
    // A second row for the same part, built as highlighted and sharing the price object. It is
    // refreshed while the part is still for sale, so its Purchased stays 0, which the last check
    // relies on.
    PricedPartRow highlighted(&part, true);
    highlighted.Value = price;
    highlighted.Refresh();
    EXPECT_TRUE(FEngIsScriptRunning(price, "UnHighlight"));

    // Recording the purchase is enough for the owned label; the part need not be on the car.
    // Purchased becomes 1, and MarkPurchasedRows goes by that.
    Garage().FindCareerSlot(FrontEndCurrentCar.Key)->Purchases.MarkPerformancePart(part.Id, 0);
    row.Refresh();
    EXPECT_EQ(price->LabelHash, PART_ROW_OWNED_LABEL);
    EXPECT_TRUE(FEngIsScriptRunning(price, "Purchased"));
    EXPECT_EQ(row.Purchased, 1);

    // The part is now both in the purchase record and on the ride, and the installed label wins
    // over the owned one.
    Context->ownedRide.GetUpgrades().InstallPart(part, true, false);
    row.Refresh();
    EXPECT_EQ(price->LabelHash, PART_ROW_INSTALLED_LABEL);

    PricedPartRow *rows[2] = {&row, &highlighted};
    // Cleared so that the start of "Purchased" on the label is not confused with a script already
    // running there.
    label->CurrentScript = nullptr;
    // Starts keeps a running count, so the test compares the difference: two rows are handed in
    // and one start is added.
    const int before = made.Starts(label, "Purchased");
    MarkPurchasedRows(rows, 2);
    EXPECT_EQ(made.Starts(label, "Purchased") - before, 1) << "only the purchased row";
}

TEST_F(ShopMenusTest, DebugCustomiserListsAndPrintsThePart)
{
    FEngLoadedPackage debug("UI_DebugCarCustomize.fng");
    FEObject *objects[9];
    // The nine text objects are added in the order of DebugCarObjectNames before the package is
    // loaded. They are fetched afterwards by the same index, so objects[8] is the one with the
    // title.
    for (int i = 0; i < 9; i++)
        debug.String(DebugCarObjectNames[i]);
    ASSERT_NE(debug.Load(), nullptr);
    for (int i = 0; i < 9; i++)
        objects[i] = debug.At(i);
    // The slot used last is remembered outside the screen. It has to be set before the lists are
    // filled, because the slot list opens on it.
    gDebugCarLastSlot = CARSLOT_FRONT_BRAKE;
    DebugCarScreen screen;
    FillDebugCarLists(&screen);
    EXPECT_EQ(screen.Lists[0].Options.CountElements(), 1 + CAR_TYPE_COUNT) << "every record of the table";
    ASSERT_NE(screen.Lists[0].Current, nullptr);
    EXPECT_STREQ(screen.Lists[0].Current->Name, "COUPE");
    EXPECT_EQ(screen.Lists[1].Options.CountElements(), CAR_SLOT_COUNT);
    EXPECT_EQ(screen.Lists[1].Current->Value, CARSLOT_FRONT_BRAKE);
    EXPECT_STREQ(screen.Lists[2].Current->Name, "CARPARTNAME_ANY");

    // Uses the current entries of the lists filled above: the coupe, the front brake slot and any
    // part name. Calling it before FillDebugCarLists would leave it without a choice to work from.
    FillDebugPartList(&screen);
    EXPECT_EQ(screen.Parts.CountElements(), 4) << "the four front brakes";
    ShowDebugPartInfo(&screen);
    EXPECT_STREQ(FEngTestObjects::Text(objects[8]).c_str(), "Part Info (1/4)");
    EXPECT_STREQ(FEngTestObjects::Text(objects[0]).c_str(), "CarName");
    EXPECT_STREQ(FEngTestObjects::Text(objects[1]).c_str(), "LookupSlotID");
    EXPECT_STREQ(FEngTestObjects::Text(objects[6]).c_str(), "COUPE_BRAKE_STOCK");

    // The third of seven parts.
    screen.Parts.Clear();
    const int carType = CarType("COUPE");
    int n = 0;
    // The loop variable p does not advance: the same roof part goes in seven times. The position
    // in the title therefore has to be counted by list node, since a search by part would stop at
    // the first one and show 1.
    for (const CarPart *p = TheCarPartDatabase.FindPart(carType, CARSLOT_ROOF, 0, nullptr, -1); n < 7; n++)
        screen.Parts.AddTail((void *)p);
    // CurrentPart is a node of the list, not a part; head, next, next is the third of seven.
    screen.CurrentPart = screen.Parts.GetHead()->GetNext()->GetNext();
    ShowDebugPartInfo(&screen);
    EXPECT_STREQ(FEngTestObjects::Text(objects[8]).c_str(), "Part Info (3/7)");

    // With no current part the title says NONE although the list still holds seven, and the value
    // fields turn into dashes.
    screen.CurrentPart = nullptr;
    ShowDebugPartInfo(&screen);
    EXPECT_STREQ(FEngTestObjects::Text(objects[8]).c_str(), "Part Info (NONE)");
    EXPECT_STREQ(FEngTestObjects::Text(objects[4]).c_str(), "----");

    // A name longer than an entry holds is cut and terminated.
    const std::string longName(100, 'N');
    const DebugCarOption *entry = screen.Lists[3].Add(longName.c_str(), 1);
    // One character of the entry is kept for the terminator, so of the 100 characters
    // DEBUG_CAR_OPTION_NAME - 1 remain.
    EXPECT_EQ(strlen(entry->Name), (size_t)DEBUG_CAR_OPTION_NAME - 1);
}

TEST_F(ShopMenusTest, ACarSetBackToStockIsReleased)
{
    static uint32_t sRaceCar;
    sRaceCar = 0;
    gCustomizationLinks.SetRaceOptionsCar = [](int, uint32_t key) { sRaceCar = key; };
    // The key of the plain car is the hash of STOCK_COUPE. The tuned car is made from it, and the
    // race options must get it back once the tuned car is released.
    const uint32_t stockKey = FEHashFormat("STOCK_%s", "COUPE");
    TunedCarRecord *tuned = Garage().CreateTunedCar(stockKey);
    ASSERT_NE(tuned, nullptr);
    // Kept in a local because releasing the record sets its Key to 0.
    const uint32_t tunedKey = tuned->Key;

    // Unless the car-changed flag is set the check answers at once.
    Context->BeginForCar(0, tuned, false);
    EXPECT_TRUE(ReleaseIfStock(Context));
    EXPECT_EQ(tuned->Key, tunedKey);

    // A changed hood keeps the car, which becomes the race car.
    Context->BeginForCar(0, tuned, true);
    Context->ownedRide.SetPart(CARSLOT_HOOD, Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED"));
    // The session's ride is stored before each check, so that the car's record holds the same hood
    // as the ride.
    Context->StoreCommitted();
    EXPECT_FALSE(ReleaseIfStock(Context));
    EXPECT_EQ(tuned->Key, tunedKey);
    EXPECT_EQ(sRaceCar, tunedKey);

    // Set back to its stock hood (and its neutral tuning), the car is the stock car again.
    Context->ownedRide.SetPart(CARSLOT_HOOD, Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD"));
    Context->StoreCommitted();
    // The answer is false here as well as for the kept car, so the return value does not say
    // whether the car was released. That shows in the record: key and car type 0, status 2 and the
    // ride no longer valid. The race car changes from the tuned key to the stock key.
    EXPECT_FALSE(ReleaseIfStock(Context));
    EXPECT_EQ(tuned->Key, 0u);
    EXPECT_EQ(tuned->Status, 2);
    EXPECT_EQ(tuned->Ride.Valid, 0);
    EXPECT_EQ(tuned->Ride.CarTypeKey, 0u);
    EXPECT_EQ(sRaceCar, stockKey);
}

TEST_F(ShopMenusTest, UnlocksFollowTheGameModeAndPackagesNeedEveryPart)
{
    static int sMask;
    sMask = 0;
    // The two links answer differently, career true and online false, so the result also tells
    // which was asked, and sMask keeps the mask it was given.
    gCustomizationLinks.IsCareerUnlocked = [](int mask, int) {
        sMask = mask;
        return true;
    };
    gCustomizationLinks.IsOnlineUnlocked = [](int mask, int, int) {
        sMask = mask;
        return false;
    };
    struct Case
    {
        int Mode;
        int SubState;
        int Origin;
        int Mask;
        bool Unlocked;
    };
    // The mask follows the mode and, in the career, the origin: origin 1 gives 2 and origin 0
    // gives 6. The career menus with sub-state 9 and origin 1 give 2 as well. Mode 0 uses mask 1
    // through the career link, and online uses 64.
    for (const Case &c : {Case{0, 0, 0, 1, true}, Case{GAME_MODE_CAREER, 0, 1, 2, true},
                          Case{GAME_MODE_CAREER, 0, 0, 6, true}, Case{GAME_MODE_CAREER_MENUS, 9, 1, 2, true},
                          Case{GAME_MODE_ONLINE, 1, 0, 64, false}})
    {
        TheFEDatabase.GameMode = c.Mode;
        TheFEDatabase.GetRaceOptions().SetRaceType(c.SubState);
        Context->entryKind = c.Origin;
        EXPECT_EQ(IsUnlockedForMode(7), c.Unlocked) << c.Mode;
        EXPECT_EQ(sMask, c.Mask) << c.Mode;
    }
    // The loop ends in online mode, whose link answers false, so a true result can only come from
    // the unlock-all switch overriding it.
    gCustomizationLinks.IsUnlockAll = [] { return true; };
    EXPECT_TRUE(IsUnlockedForMode(7));

    const PerformancePackage *package = gPerformanceLinks.GetPackage(0);
    ASSERT_GE(package->PartCount, 1u);
    EXPECT_FALSE(IsPackageOwned(*package));
    GarageCarRecord *car = Garage().FindCareerSlot(FrontEndCurrentCar.Key);
    // Ownership is read from the purchase record of the current car's career slot; the parts are
    // never installed here. One part missing from the record would be enough to make the package
    // not owned.
    for (uint32_t i = 0; i < package->PartCount; i++)
        car->Purchases.MarkPerformancePart(package->Parts[i].Id, 0);
    EXPECT_TRUE(IsPackageOwned(*package));
}

// The rim byte a listed rim's fit code must equal is the car type's wheel class, not its largest
// rim size: the demo coupe (wheel class 1, rims 16 to 18) and muscle car (class 2, 17 to 19).
TEST_F(ShopMenusTest, TheChosenRimFitCodeIsTheCarTypesWheelClass)
{
    const struct
    {
        const char *Car;
        int WheelClass;
    } cases[] = {{"COUPE", 1}, {"MUSCLE", 2}};
    for (const auto &c : cases)
    {
        // The record is read in the next line, so a missing car type has to end the test here.
        ASSERT_NE(GetCarTypeInfoByIndex(CarType(c.Car)), nullptr) << c.Car;
        EXPECT_NE(GetCarTypeInfoByIndex(CarType(c.Car))->MaxRimSize, c.WheelClass) << "the cases tell the bytes apart";
        EXPECT_EQ(GetChosenRimBrand(CarType(c.Car)), c.WheelClass) << c.Car;
    }
    // A car type of -1 has no record to read a wheel class from; the answer is -1, which matches
    // neither class in the cases above.
    EXPECT_EQ(GetChosenRimBrand(-1), -1);
}

// The parts browser's rims: the demo rims of group 5 whose fit code is the coupe's wheel class;
// the stock rim (group 0) and the muscle rims (class 2) stay out.
TEST_F(ShopMenusTest, ThePartScrollersRimsAreTheBrowserGroupsRimsThatFitTheCar)
{
    // The lists of expected and unwanted rims hold for the coupe alone, so the test stops if the
    // session has another car.
    ASSERT_EQ(Context->ownedRide.GetCarType(), CarType("COUPE"));
    PartScrollerScreen screen = {&Strip, CARSLOT_FRONT_WHEEL};
    const int count = BuildPartScroller(&screen);
    // A lower bound, so further rims of the group may join the demo data. The loops below check
    // that whatever is listed belongs there, then that the three known rims are present and the
    // three others are not.
    ASSERT_GE(count, 3) << "the sport, race and chrome rims at least";
    std::vector<const CarPart *> listed;
    // Strip items are numbered from 1 to Count inclusive, not from 0.
    for (int i = 1; i <= Strip.Count(); i++)
        listed.push_back(static_cast<ShopOption *>(Strip.GetItem(i)->Option)->Part);
    for (const CarPart *part : listed)
    {
        EXPECT_EQ(part->GetKitNumber(), 5);
        EXPECT_TRUE(RimFitsCarType(part, CarType("COUPE")));
    }
    for (const char *rim : {"RIM_SPORT_17", "RIM_RACE_18", "RIM_CHROME_17"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), Part("COUPE", CARSLOT_FRONT_WHEEL, rim)), listed.end()) << rim;
    for (const char *rim : {"RIM_STOCK_16", "RIM_MUSCLE_18", "RIM_MUSCLE_19"})
        EXPECT_EQ(std::find(listed.begin(), listed.end(), Part("COUPE", CARSLOT_FRONT_WHEEL, rim)), listed.end()) << rim;
}

TEST_F(ShopMenusTest, TheRaceCarIsShownInTheSecondDisplay)
{
    static int sDisplay;
    static int sGarageLoads;
    static int sCarType;
    sDisplay = 0;
    sGarageLoads = 0;
    // Keeps the display number and the car type and not the ride pointer, since the ride may not
    // outlive the call.
    gCustomizationLinks.SetGarageCar = [](const RideInfo *ride, int display, int) {
        sDisplay = display;
        sCarType = ride->GetCarType();
    };
    gCustomizationLinks.EnsureGarageLoaded = [] { sGarageLoads++; };
    // No race car is set yet, and the garage is still loaded and given a ride, one with car type
    // -1. The second call below finds the coupe through the race options key.
    ShowRaceCarInGarage();
    EXPECT_EQ(sDisplay, 2);
    EXPECT_EQ(sCarType, -1) << "no race car: an empty ride";
    EXPECT_EQ(sGarageLoads, 1);
    // Static, so that the lambda can return it without a capture.
    static uint32_t sKey;
    sKey = FrontEndCurrentCar.Key;
    gCustomizationLinks.GetRaceOptionsCar = [](int) { return sKey; };
    ShowRaceCarInGarage();
    EXPECT_EQ(sCarType, CarType("COUPE"));
}

// The unique-part menu over the shop's list: categories or the parts of a slot, a rim only when it
// fits the car, laid out with nothing current; its options hand their messages to the shop.
TEST_F(ShopMenusTest, UniquePartMenuOffersTheShopsEntriesWithNothingCurrent)
{
    static UniquePartEntries sEntries;
    static const IconScrollerMenu *sAskedFor;
    // The list is copied when the menu asks for it, so a case has to fill sEntries before
    // BuildUniquePartMenu. The menu pointer is kept to show who asked.
    gCustomizationLinks.GetUniquePartEntries = [](const IconScrollerMenu *menu, UniquePartEntries *out) {
        sAskedFor = menu;
        *out = sEntries;
    };
    const CarPart *raceRim = Part("COUPE", CARSLOT_FRONT_WHEEL, "RIM_RACE_18");
    const CarPart *muscleRim = Part("COUPE", CARSLOT_FRONT_WHEEL, "RIM_MUSCLE_18");
    const CarPart *chromeRim = Part("COUPE", CARSLOT_FRONT_WHEEL, "RIM_CHROME_17");
    const CarPart *spoiler = Part("COUPE", CARSLOT_SPOILER, "COUPE_SPOILER_LIP");
    ASSERT_NE(raceRim, nullptr);
    ASSERT_NE(muscleRim, nullptr);
    ASSERT_NE(chromeRim, nullptr);
    ASSERT_NE(spoiler, nullptr);
    // If both rims had the same wheel class, the rims case could not show that the one that does
    // not fit is left out.
    ASSERT_NE(muscleRim->GetWheelClass(), raceRim->GetWheelClass()) << "the muscle rim is of another wheel class";
    struct Case
    {
        const char *Name;
        bool CategoryMode;
        int Slot;
        std::vector<int> Categories;
        std::vector<const CarPart *> Parts;
        std::vector<int> Values;           // the options' values in order
        std::vector<const CarPart *> Kept; // the parts they carry (part mode)
    };
    // Entries that cannot be offered are dropped and the rest keep their order. Categories 9 and
    // -1 fall outside 0 to 8, leaving 2; of three rims the muscle rim goes; a null part is skipped
    // and the spoiler stays. An empty list gives an empty menu.
    const Case cases[] = {
        {"categories", true, -1, {4, 0, 8}, {}, {4, 0, 8}, {}},
        {"a category out of range", true, -1, {9, 2, -1}, {}, {2}, {}},
        {"rims", false, CARSLOT_FRONT_WHEEL, {}, {raceRim, muscleRim, chromeRim},
         {CARSLOT_FRONT_WHEEL, CARSLOT_FRONT_WHEEL}, {raceRim, chromeRim}},
        {"a spoiler and no part", false, CARSLOT_SPOILER, {}, {nullptr, spoiler}, {CARSLOT_SPOILER}, {spoiler}},
        {"nothing", false, CARSLOT_SPOILER, {}, {}, {}, {}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        NewMenu();
        // Starts from an empty list, since the loops below append at Count. Categories and Parts
        // share that one counter, so a case fills one of them and leaves the other empty.
        sEntries = UniquePartEntries{};
        sEntries.CategoryMode = c.CategoryMode ? 1 : 0;
        sEntries.Slot = c.Slot;
        for (int v : c.Categories)
            sEntries.Categories[sEntries.Count++] = v;
        for (const CarPart *p : c.Parts)
            sEntries.Parts[sEntries.Count++] = p;
        sAskedFor = nullptr;
        BuildUniquePartMenu(Menu);
        EXPECT_EQ(sAskedFor, Menu) << "the shop is asked for this menu's list";
        EXPECT_EQ(Values(), c.Values);
        EXPECT_EQ(GetCurrentMenuOption(Menu), nullptr) << "laid out with no current option";
        // Positions count from 1, so 0 means that no option is current. The other menus tested
        // here open on the first or the remembered option instead.
        EXPECT_EQ(Menu->Scroller.GetCurrentIndex(), 0);
        for (int i = 1; i <= Menu->Scroller.Count(); i++)
        {
            const ShopOption *option = static_cast<const ShopOption *>(Option(i));
            EXPECT_EQ(option->Reaction, SHOP_REACTION_UNIQUE_PART);
            if (c.CategoryMode)
            {
                EXPECT_EQ(option->IconHash, GetCategoryIcon(option->Value));
                EXPECT_EQ(option->LabelHash, GetCategoryLabel(option->Value));
                continue;
            }
            // In part mode the options carry the parts that were kept, so the list is compared at
            // i - 1 with Kept and not with the shop's entries. The icon and label come from the
            // slot, so the two rims share them.
            EXPECT_EQ(option->Part, c.Kept[i - 1]);
            EXPECT_EQ(option->IconHash, GetPartCameraView(c.Slot));
            EXPECT_EQ(option->LabelHash, GetPartAnimView(c.Slot));
        }
    }
    // A list longer than the package's icons stops at the last icon; a hostile count is bounded.
    NewMenu();
    sEntries = UniquePartEntries{};
    sEntries.CategoryMode = 1;
    // Only the count is set. It is cut down to the number of icons, and -3 further down gives no
    // options at all instead of running through the list.
    sEntries.Count = 1000;
    BuildUniquePartMenu(Menu);
    EXPECT_EQ(Menu->Scroller.Count(), (int)kMenuIcons);
    NewMenu();
    sEntries.Count = -3;
    BuildUniquePartMenu(Menu);
    EXPECT_EQ(Menu->Scroller.Count(), 0);

    // A press goes to the shop's reaction.
    NewMenu();
    sEntries = UniquePartEntries{};
    sEntries.CategoryMode = 1;
    sEntries.Categories[sEntries.Count++] = 3;
    BuildUniquePartMenu(Menu);
    ASSERT_EQ(Menu->Scroller.Count(), 1);
    // SetUp set the counter to 0 and building the menus does not raise it, so the 1 expected below
    // is this press.
    Option(1)->Act(Package->Name, FE_MESSAGE_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(sShopReactions, 1);
    EXPECT_EQ(sLastReaction, SHOP_REACTION_UNIQUE_PART);
}
