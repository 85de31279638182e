// A shop visit: entering from each place, leaving with or without a save, the cart's vinyl
// edits and its payment in free roam, navigation over the package list, and fitting parts with
// their follow-ups and the reputation meter.
#include "cars/garage/GarageLinks.h"
#include "customization/tests/CustomizationTestData.h"

#include "audio/AudioNotification.h"
#include "base/FEHashFormat.h"
#include "base/SnapshotStream.h"
#include "cars/parts/CarPartDatabase.h"
#include "customization/shops/AssetMeter.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "customization/shops/ShopSession.h"
#include "customization/shops/ShopSlotMaps.h"
#include "feng/FEngine.h"
#include "feng/RaceOptions.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/MemcardOperation.h"
#include "tools/LanguageWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Walks through whole shop visits and checks what they leave in the two rides, the cart, the cash,
// the screen manager and the save state. The fixture routes the race launch and race car links
// into sSession and resets the shared state around each test. Entering comes first, because it
// raises ridesLoaded and sets the package that GoBack and GoForward start from. After that a part
// reaches ownedRide through Install or through the cart and CommitCart, while Preview changes
// previewRide and leaves ownedRide alone.
struct SessionRecord
{
    int Launches = 0;
    uint32_t RaceCar = 0;
    int RaceCarPlayer = -1;
};

// Has static storage so that the link lambdas, which capture nothing, can write to it. SetUp
// replaces the whole record, so no launch or key carries over from an earlier test.
static SessionRecord sSession;

class ShopSessionTest : public CustomizationTest
{
  protected:
    void SetUp() override
    {
        CustomizationTest::SetUp();
        sSession = SessionRecord();
        gCustomizationLinks.LaunchRaceFromFE = [] { sSession.Launches++; };
        gCustomizationLinks.SetRaceOptionsCar = [](int player, uint32_t key) {
            sSession.RaceCarPlayer = player;
            sSession.RaceCar = key;
        };
        gMemcardLastOperation = 0;
        CustomizationScreenManager::Delete();
        Context->startCategory = 0;
        Context->ridesLoaded = 0;
    }
    void TearDown() override
    {
        CustomizationScreenManager::Delete();
        TheFEDatabase.FreeSaveSnapshot();
        Context->ridesLoaded = 0;
        TheFEDatabase.GameMode = 0;
        CustomizationTest::TearDown();
    }
    // Enters with the demo career car (slot 0).
    void EnterCareerCar(int kind)
    {
        // A career car keeps its key on entry, while a car from the car list comes back under a
        // new one. A failed ASSERT here returns from this helper and not from the calling test,
        // although the test is still marked as failed.
        const uint32_t key = Garage().CareerCars[0].Key;
        ASSERT_EQ(Context->Enter(kind, "UI_Somewhere.fng", 0, key), key);
        ASSERT_EQ(Context->ridesLoaded, 1);
    }
    // Counts the cart entries for one slot by walking the list up to its end marker. An entry
    // whose part is null, which records a removal, counts like any other.
    int Count(int slot) const
    {
        int n = 0;
        for (bNode *node = Context->pendingList.GetHead(); node != Context->pendingList.EndOfList();
             node = node->GetNext())
            n += ((SelectablePart *)node)->Slot == slot ? 1 : 0;
        return n;
    }
    static const char *Current() { return CustomizationScreenManager::Get()->GetCurrent(); }
    static void FreeRoam()
    {
        TheFEDatabase.GameMode = GAME_MODE_CAREER;
        ASSERT_TRUE(TheFEDatabase.IsFreeRoamMode());
    }
};

TEST_F(ShopSessionTest, EachEntryOpensOnItsPackageAndTheTopScreenLeadsBackWhereItCameFrom)
{
    struct Case
    {
        int Kind, StartCategory;
        // For Back, an empty string and nullptr are different answers: the kind 0 visits to paint
        // and unique parts return an empty name, while the one with category 0 returns no name at
        // all.
        const char *Start, *Back;
    } const cases[] = {
        {1, 0, "UI_ChooseCustomizeCategory.fng", "UI_CareerCrib.fng"},
        {2, 0, "UI_ChooseCustomizeCategory.fng", "UI_QRCarSelect.fng"},
        {4, 0, "UI_ChooseCustomizeCategory.fng", "UI_OLCarSelect.fng"},
        {0, 2, "UI_ChoosePaintCategory.fng", ""},
        {0, 1, "UI_ChoosePerformanceCategory.fng", "UI_ChooseCustomizeCategory.fng"},
        {0, 6, "UI_ChooseUniquePart.fng", ""},
        {0, 0, "UI_GenericParts_Browser.fng", nullptr},
    };
    for (const Case &c : cases)
    {
        CustomizationScreenManager::Delete();
        // Has to be set before entering, because for kind 0 the category picks the start package:
        // 2 opens paint, 1 performance and 6 the unique parts.
        Context->startCategory = c.StartCategory;
        EnterCareerCar(c.Kind);
        EXPECT_STREQ(Current(), c.Start) << "kind " << c.Kind;
        const char *back = CustomizationScreenManager::Get()->GetBackPackage(Context);
        if (c.Back == nullptr)
            EXPECT_EQ(back, nullptr);
        else
            EXPECT_STREQ(back, c.Back) << "kind " << c.Kind;
        Context->ExitShop();
        EXPECT_EQ(Context->ridesLoaded, 0);
        EXPECT_FALSE(CustomizationScreenManager::Exists()) << "leaving deletes the manager";
    }
}

TEST_F(ShopSessionTest, BackFromTheCribLeavesTheShopWithoutASave)
{
    EnterCareerCar(CUSTOMIZE_ORIGIN_CAREER_HOME);
    // Gives the visit a real change, so that the missing save below comes from the place the
    // player returns to and not from an untouched profile.
    Context->Install(CARSLOT_HOOD, Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED"));
    CustomizationScreenManager::Get()->GoBack();
    EXPECT_EQ(Context->ridesLoaded, 0);
    EXPECT_EQ(gMemcardLastOperation, 0u) << "the crib never saves";
}

TEST_F(ShopSessionTest, LeavingForTheQuickRaceCarSelectSavesOnlyAChangedProfile)
{
    for (const bool change : {false, true})
    {
        gMemcardLastOperation = 0;
        EnterCareerCar(CUSTOMIZE_ORIGIN_QUICK_RACE);
        // The flag is cleared and a new snapshot taken after entering, so that entering itself
        // does not count as a change. From here the Install is the one difference between the two
        // rounds: without it the operation stays 0, with it GoBack starts operation 0x2042.
        Context->profileChanged = 0;
        TheFEDatabase.FreeSaveSnapshot();
        ASSERT_NE(TheFEDatabase.TakeSaveSnapshot(true), nullptr);
        if (change)
            Context->Install(CARSLOT_HOOD, Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED"));
        CustomizationScreenManager::Get()->GoBack();
        EXPECT_EQ(gMemcardLastOperation, change ? 0x2042u : 0u) << "changed " << change;
        EXPECT_EQ(Context->ridesLoaded, 0);
    }
}

TEST_F(ShopSessionTest, LeavingAfterAPreviewShowsTheOwnedCarAgain)
{
    EnterCareerCar(CUSTOMIZE_ORIGIN_CAREER_HOME);
    const CarPart *owned = Context->ownedRide.GetPart(CARSLOT_HOOD);
    Context->Preview(CARSLOT_HOOD, Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED"));
    EXPECT_NE(Context->previewRide.GetPart(CARSLOT_HOOD), owned);
    EXPECT_EQ(gShop.LastShown, &Context->previewRide);
    // Leaving has to undo the preview. The hood on previewRide goes back to the owned one, and the
    // ride shown last changes from previewRide to ownedRide, so no part that was merely tried on
    // stays on the car.
    Context->ExitShop();
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_HOOD), owned);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_HOOD), owned);
    EXPECT_EQ(gShop.LastShown, &Context->ownedRide);
}

TEST_F(ShopSessionTest, AChangedCarFromTheCarListBecomesATunedSelectedCar)
{
    const uint32_t stockKey = FEHashFormat("STOCK_%s", "MUSCLE");
    ASSERT_TRUE(Garage().IsKeyInCarList(stockKey));
    for (const bool change : {false, true})
    {
        sSession = SessionRecord();
        // The returned key has to be kept, since it names the tuned car made for this visit and
        // not the stock car passed in. Context->garageCar points to the record with that key.
        const uint32_t key = ShopSession::EnterShop(CUSTOMIZE_ORIGIN_QUICK_RACE, "UI_QRCarSelect.fng", 0, stockKey);
        ASSERT_EQ(Context->fromCarList, 1);
        ASSERT_NE(key, stockKey) << "the shop works on a tuned car of its own";
        ASSERT_NE(Context->garageCar, nullptr);
        EXPECT_EQ(Context->garageCar->Key, key);
        if (change)
            Context->Install(CARSLOT_SPOILER, Part("MUSCLE", CARSLOT_SPOILER, "MUSCLE_SPOILER_WING"));
        // Going back decides what becomes of the tuned car. After an Install its key goes to the
        // race options and its record stays; without a change the stock key goes there and the
        // record is removed.
        CustomizationScreenManager::Get()->GoBack();
        if (change)
        {
            EXPECT_EQ(sSession.RaceCar, key) << "the changed car is the race car";
            EXPECT_NE(Garage().FindCarRecord(key), nullptr) << "and stays a tuned car";
        }
        else
        {
            EXPECT_EQ(sSession.RaceCar, stockKey) << "an unchanged car goes back to the stock car";
            EXPECT_EQ(Garage().FindCarRecord(key), nullptr);
        }
    }
}

TEST_F(ShopSessionTest, LeavingAWorldShopForFreeRoamLaunchesTheCityAndCloses)
{
    Context->startCategory = CUSTOMIZE_CATEGORY_PAINT;
    EnterCareerCar(CUSTOMIZE_ORIGIN_SHOP);
    Context->LeaveToFreeRoam();
    EXPECT_EQ(sSession.Launches, 1);
    RaceOptions options = TheFEDatabase.GetRaceOptions();
    // The race type and the track are checked separately because the track number is stored in the
    // settings of one race type: 4000 has to be under free roam, the type that was just selected.
    EXPECT_EQ(options.GetRaceType(), FE_RACE_KIND_FREE_ROAM);
    EXPECT_EQ(options.GetTypeSettings(FE_RACE_KIND_FREE_ROAM).GetTrackSettings().GetTrackNumber(), 4000);
    EXPECT_EQ(Context->ridesLoaded, 0);
    // LeaveToFreeRoam has already closed the shop and brought ridesLoaded to 0, so this call finds
    // nothing to leave and the launch count stays at 1.
    Context->ExitShop(); // a second leave does nothing
    EXPECT_EQ(sSession.Launches, 1);
}

TEST_F(ShopSessionTest, AWholeCarVinylTakesEveryLayerOutOfTheCartAnOrdinaryOneOnlyItsOwn)
{
    EnterCareerCar(CUSTOMIZE_ORIGIN_CAREER_HOME);
    const CarPart *stripes = Part("COUPE", 65, "COUPE_VINYL_STRIPES");
    const CarPart *flames = Part("COUPE", 64, "COUPE_VINYL_FLAMES");
    const CarPart *whole = Part("COUPE", 66, "COUPE_VINYL_FULL_ART");
    const CarPart *colour = Part("COUPE", 77, "VINYL_L1_COLOR01");
    ASSERT_NE(stripes, nullptr);
    ASSERT_NE(flames, nullptr);
    ASSERT_TRUE(IsFullVinyl(whole));
    ASSERT_NE(colour, nullptr);

    // The four vinyl layers are slots 64 to 67, and each has four colour slots starting at 77 + 4
    // * (layer - 64). Layer 64 therefore owns 77 to 80, and layer 65 starts at 81, which is why
    // colour 81 survives when layer 64 gets a new vinyl.
    Context->AddCartVinyl(64, flames);
    for (int slot = 77; slot <= 80; slot++)
        Context->AddCartVinylColour(slot, colour);
    Context->AddCartVinyl(65, stripes);
    Context->AddCartVinylColour(81, colour);
    Context->AddCartVinylColour(81, colour);
    EXPECT_EQ(Count(81), 1) << "one entry per slot";
    Context->AddCartVinyl(64, stripes);
    EXPECT_EQ(Count(64), 1);
    for (int slot = 77; slot <= 80; slot++)
        EXPECT_EQ(Count(slot), 0) << "an ordinary vinyl takes its layer's colours out";
    EXPECT_EQ(Count(65), 1);
    EXPECT_EQ(Count(81), 1) << "another layer's colour stays";

    Context->AddCartVinyl(66, whole);
    EXPECT_EQ(Count(64) + Count(65) + Count(67), 0) << "a whole-car vinyl takes all four layers";
    EXPECT_EQ(Count(66), 1);
    // The rule also works the other way round. The whole-car vinyl sits in slot 66 and the new one
    // goes to 67, yet the entry in 66 has to go, because a whole-car vinyl does not share the cart
    // with a single layer.
    Context->AddCartVinyl(67, flames);
    EXPECT_EQ(Count(66), 0) << "with a whole-car vinyl in the cart the four layers go as one";
    EXPECT_EQ(Count(67), 1);

    // Slot 63 is just below the first layer and 93 just past the last colour slot, 92, so neither
    // gets an entry.
    Context->AddCartVinyl(63, flames); // not a layer
    Context->AddCartVinyl(64, nullptr);
    Context->AddCartVinylColour(93, colour);
    EXPECT_EQ(Count(63) + Count(93), 0);
}

TEST_F(ShopSessionTest, AFreeRoamCommitPaysMarksOwnedPartsAndPlaysItsSound)
{
    FreeRoam();
    EnterCareerCar(CUSTOMIZE_ORIGIN_SHOP);
    FrontEndCurrentCar.Key = Garage().CareerCars[0].Key;
    // A reference and not a copy, so the owned bits and the money spent that the commit writes can
    // be read through it afterwards.
    GarageCarRecord &career = Garage().CareerCars[0];
    const CarPart *hood = Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED");
    const CarPart *paint = Part("COUPE", CARSLOT_BASE_PAINT, "GLOSS_L2_COLOR01");
    ASSERT_NE(hood, nullptr);
    ASSERT_NE(paint, nullptr);
    Context->CartAppend(CARSLOT_HOOD, hood);
    Context->CartAppend(CARSLOT_BASE_PAINT, paint);
    // The part paints of slots 68..71 and 73 are paid for but never owned.
    const int partPaintSlots[] = {68, 69, 70, 71, 73};
    const CarPart *partPaints[5] = {};
    for (int i = 0; i < 5; i++)
    {
        partPaints[i] = Part("COUPE", partPaintSlots[i], "CALIPER_L1_COLOR01");
        ASSERT_NE(partPaints[i], nullptr) << partPaintSlots[i];
        Context->CartAppend(partPaintSlots[i], partPaints[i]);
    }
    const int total = Context->CartTotal();
    ASSERT_GT(total, 0);
    const int spentBefore = career.Purchases.MoneySpent;

    LanguageDesc language;
    language.Strings = {{0xD1AC60BEu, "Not enough cash"}};
    // The refusal dialog takes its text from the language table, so the table must be loaded
    // before the commit and stay alive until the text has been checked.
    LanguageTableFixture table(language);
    ASSERT_TRUE(table.Loaded());
    FEResetDialogs();
    // One short of the total is the smallest shortfall, so this checks the exact limit. Cash equal
    // to the total is accepted, as the decal zone test shows.
    gShop.Cash = total - 1;
    EXPECT_FALSE(Context->CommitCart("UI_Somewhere.fng")) << "a cart dearer than the cash is refused";
    EXPECT_NE(gFECurrentDialog.Handle, 0);
    EXPECT_STREQ(gFECurrentDialog.Text, "Not enough cash");
    EXPECT_STREQ(gFECurrentDialog.ParentPackage, "UI_Somewhere.fng");
    // A refused commit changes nothing: the hood, the base paint and the five part paints make
    // seven entries still in the cart, the hood is not on the owned car and the cash is untouched.
    EXPECT_EQ(Context->CartCount(), 7);
    EXPECT_NE(Context->ownedRide.GetPart(CARSLOT_HOOD), hood);
    EXPECT_EQ(gShop.Cash, total - 1);

    gShop.Cash = total + 500;
    // Taken after the refused commit, so the single extra sound below belongs to the successful
    // one.
    const int sounds = GetFrontEndSoundCount();
    EXPECT_TRUE(Context->CommitCart("UI_Somewhere.fng"));
    EXPECT_EQ(gShop.Cash, 500);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_HOOD), hood);
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_HOOD), hood);
    EXPECT_EQ(Context->CartCount(), 0);
    EXPECT_TRUE(career.IsPartOwned(CARSLOT_HOOD, hood));
    EXPECT_FALSE(career.IsPartOwned(CARSLOT_BASE_PAINT, paint)) << "base paint keeps no owned bit";
    for (int i = 0; i < 5; i++)
    {
        EXPECT_EQ(Context->ownedRide.GetPart(partPaintSlots[i]), partPaints[i]) << partPaintSlots[i];
        EXPECT_FALSE(career.IsPartOwned(partPaintSlots[i], partPaints[i])) << partPaintSlots[i] << " got an owned bit";
    }
    EXPECT_EQ(career.Purchases.MoneySpent, spentBefore + total);
    // The sound is checked only when there is a notification object to play it. 361 splits by 27
    // into 13 and 10, since 13 * 27 + 10 = 361.
    if (GetAudioNotification() != nullptr)
    {
        EXPECT_EQ(GetFrontEndSoundCount(), sounds + 1);
        EXPECT_EQ(GetLastFrontEndSound(), GetFrontEndSoundId(361 / 27, 361 % 27));
    }
    ExpectStoredRideIsCommitted("commit");
}

// A decal's zone goes into the cart with it but is not priced: the commit charges the total the
// cart shows, to the last coin.
TEST_F(ShopSessionTest, AFreeRoamCommitChargesTheCartTotalShownWithDecalZonesIncluded)
{
    FreeRoam();
    EnterCareerCar(CUSTOMIZE_ORIGIN_SHOP);
    FrontEndCurrentCar.Key = Garage().CareerCars[0].Key;
    GarageCarRecord &career = Garage().CareerCars[0];
    const CarPart *decal = Part("COUPE", 121, "DECAL_STAR");
    const CarPart *zone = Part("COUPE", CARSLOT_DECAL_HOOD, "COUPE_DECAL_ZONE_0");
    ASSERT_NE(decal, nullptr);
    ASSERT_NE(zone, nullptr);
    const GarageLinks saved = gGarageLinks;
    // Gives every part the same price, so the total shows how many entries were priced: 250 means
    // the decal alone, while a priced zone would make it 500. The links are copied beforehand and
    // put back at the end.
    gGarageLinks.GetPartUnlockValue = [](int, const CarPart *) { return 250; };
    Context->CartAppend(CARSLOT_DECAL_HOOD, zone);
    Context->CartAppend(121, decal);
    ASSERT_EQ(Context->CartCount(), 2);
    const int total = Context->CartTotal();
    EXPECT_EQ(total, 250) << "the zone is not priced";
    const int spentBefore = career.Purchases.MoneySpent;
    gShop.Cash = total;
    EXPECT_TRUE(Context->CommitCart("UI_Somewhere.fng"));
    EXPECT_EQ(gShop.Cash, 0);
    EXPECT_EQ(career.Purchases.MoneySpent, spentBefore + total);
    gGarageLinks = saved;
}

TEST_F(ShopSessionTest, OutsideFreeRoamFittingTheCartIsFree)
{
    EnterCareerCar(CUSTOMIZE_ORIGIN_CAREER_HOME);
    const CarPart *hood = Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED");
    Context->CartAppend(CARSLOT_HOOD, hood);
    // With no cash at all the cart still fits, because this visit was entered without switching to
    // free roam. The same cart rules apply, but nothing is checked against or taken from the cash.
    gShop.Cash = 0;
    EXPECT_TRUE(Context->CommitCart("UI_Somewhere.fng"));
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_HOOD), hood);
    EXPECT_EQ(gShop.Cash, 0);
}

TEST_F(ShopSessionTest, ThePerformanceCategoryIsListedTwiceAndAnEmptyTargetStays)
{
    EnterCareerCar(CUSTOMIZE_ORIGIN_QUICK_RACE);
    CustomizationScreenManager *manager = CustomizationScreenManager::Get();
    // The odd mix of upper and lower case is deliberate: package names are matched without regard
    // to case.
    manager->SetCurrent("ui_chooseperformancecategory.FNG");
    EXPECT_EQ(manager->GetCurrentIndex(), 1) << "SetCurrent takes the first";
    manager->SetCurrent("UI_ChooseCustomizeCategory.fng");
    // GoForward reads the category from the context at the time of the call, so changing it after
    // entry redirects the next step. The performance package is in the list at 1 and at 6, and the
    // index tells which of the two was chosen.
    Context->startCategory = CUSTOMIZE_CATEGORY_PERFORMANCE;
    manager->GoForward();
    EXPECT_STREQ(manager->GetCurrent(), "UI_ChoosePerformanceCategory.fng");
    EXPECT_EQ(manager->GetCurrentIndex(), 6) << "going forward takes the last";

    manager->SetCurrent("UI_ChooseCustomizeCategory.fng");
    Context->startCategory = CUSTOMIZE_CATEGORY_UNIQUE;
    manager->GoForward();
    EXPECT_STREQ(manager->GetCurrent(), "UI_ChooseCustomizeCategory.fng") << "an empty name stays";
    manager->SetCurrent("UI_Paint.fng");
    // With paint mode 0 there is no package ahead. As with the empty name above, GoForward then
    // keeps the current package, so the player is not sent to a screen that does not exist.
    Context->paintMode = 0;
    manager->GoForward();
    EXPECT_STREQ(manager->GetCurrent(), "UI_Paint.fng") << "no package stays";
    Context->ExitShop();
}

TEST_F(ShopSessionTest, AFrontWheelAlsoFitsTheRearAndATrunkLayoutResetsItsComponents)
{
    EnterCareerCar(CUSTOMIZE_ORIGIN_CAREER_HOME);
    const CarPart *rim = Part("COUPE", CARSLOT_FRONT_WHEEL, "RIM_RACE_18");
    ASSERT_NE(rim, nullptr);
    // One call with the front slot fills the rear slot as well. Preview does so on previewRide
    // alone, and Install below repeats it on the owned car.
    Context->Preview(CARSLOT_FRONT_WHEEL, rim);
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_REAR_WHEEL), rim);
    EXPECT_NE(Context->ownedRide.GetPart(CARSLOT_REAR_WHEEL), rim);
    Context->Install(CARSLOT_FRONT_WHEEL, rim);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_REAR_WHEEL), rim);

    const CarPart *small = Part("COUPE", CARSLOT_TRUNK_AUDIO_COMP_0, "COUPE_AUDIO_COMP_SMALL");
    const CarPart *stockSmall = Part("COUPE", CARSLOT_TRUNK_AUDIO_COMP_0, "COUPE_AUDIO_COMP_STOCK_SMALL");
    ASSERT_NE(small, nullptr);
    ASSERT_NE(stockSmall, nullptr);
    // SetPart puts the components straight onto the owned car without the follow-ups of Install.
    // Two known non-stock parts are needed so that the reset to stock by the new trunk layout can
    // be seen.
    Context->ownedRide.SetPart(CARSLOT_TRUNK_AUDIO_COMP_0, small);
    Context->ownedRide.SetPart(CARSLOT_TRUNK_AUDIO_COMP_0 + 1, small);
    Context->Preview(CARSLOT_TRUNK_AUDIO, Part("COUPE", CARSLOT_TRUNK_AUDIO, "COUPE_TRUNK_AUDIO_L3"));
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_TRUNK_AUDIO_COMP_0), stockSmall);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_TRUNK_AUDIO_COMP_0), small);
    Context->Install(CARSLOT_TRUNK_AUDIO, Part("COUPE", CARSLOT_TRUNK_AUDIO, "COUPE_TRUNK_AUDIO_L3"));
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_TRUNK_AUDIO_COMP_0), stockSmall);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_TRUNK_AUDIO_COMP_0 + 1), stockSmall);
    // The other components were given no known part, so they are checked only for not having
    // picked up the small one.
    for (int slot = CARSLOT_TRUNK_AUDIO_COMP_0 + 2; slot <= CARSLOT_TRUNK_AUDIO_COMP_11; slot++)
        EXPECT_NE(Context->ownedRide.GetPart(slot), small) << slot;
    ExpectStoredRideIsCommitted("trunk audio");
}

TEST_F(ShopSessionTest, ACarbonHoodClearsTheHoodVinylsAndItsDecals)
{
    EnterCareerCar(CUSTOMIZE_ORIGIN_CAREER_HOME);
    const CarPart *hoodVinyl = Part("COUPE", 64, "COUPE_VINYL_HOOD_STRIPE");
    const CarPart *flames = Part("COUPE", 65, "COUPE_VINYL_FLAMES");
    const CarPart *carbon = Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_CARBONFIBRE");
    ASSERT_NE(hoodVinyl, nullptr);
    // Kit number 20 marks the hood group of vinyls, the same number that CollectParts takes as its
    // filter further down. The flames in slot 65 are in another group, so the carbon hood leaves
    // them on the car.
    ASSERT_EQ(hoodVinyl->GetKitNumber(), 20);
    ASSERT_NE(carbon, nullptr);
    Context->ownedRide.SetPart(64, hoodVinyl);
    Context->ownedRide.SetPart(65, flames);
    Context->Install(CARSLOT_HOOD, carbon);
    EXPECT_EQ(Context->ownedRide.GetPart(64), nullptr) << "the hood-group vinyl goes";
    EXPECT_EQ(Context->ownedRide.GetPart(65), flames);

    // A plain non-stock hood keeps the vinyls.
    Context->ownedRide.SetPart(64, hoodVinyl);
    Context->Install(CARSLOT_HOOD, Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED"));
    EXPECT_EQ(Context->ownedRide.GetPart(64), hoodVinyl);
}

// The ride refuses the hood decal texture slots through SetPart; a ride read back from a
// snapshot takes them, so the owned car gets its hood decals that way.
static void FillHoodDecals(RideInfo *ride, const CarPart *decal)
{
    SnapshotStream *stream = new SnapshotStream;
    stream->Start(SNAPSHOT_WRITE);
    ride->DoSnapshot(stream);
    stream->Finish();
    const int16_t index = (int16_t)TheCarPartDatabase.GetPartIndex(decal);
    // The snapshot ends with one two-byte part index per slot, in slot order. The last slot is at
    // Size - 2, so a given slot is at Size - 2 * (CAR_SLOT_COUNT - slot). Anything written after
    // that table, or a wider index, would shift these offsets and patch the wrong bytes.
    for (int slot = CARSLOT_DECAL_HOOD_TEX0; slot <= CARSLOT_DECAL_HOOD_TEX7; slot++)
        memcpy(stream->Data + stream->Size - 2 * (CAR_SLOT_COUNT - slot), &index, sizeof(index));
    // Starting the same stream again for reading makes the ride load the patched bytes, which is
    // how the decals get past SetPart.
    stream->Start(SNAPSHOT_READ);
    ride->DoSnapshot(stream);
    delete stream;
}

TEST_F(ShopSessionTest, ANewHoodOrACartRemovalEmptiesTheHoodDecalSlots)
{
    EnterCareerCar(CUSTOMIZE_ORIGIN_CAREER_HOME);
    const CarPart *decal = Part("COUPE", 121, "DECAL_STAR");
    ASSERT_NE(decal, nullptr);
    const CarPart *vented = Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED");
    for (const bool byHood : {false, true})
    {
        // Filled again in each round, because the round before has just emptied the slots.
        FillHoodDecals(&Context->ownedRide, decal);
        for (int slot = CARSLOT_DECAL_HOOD_TEX0; slot <= CARSLOT_DECAL_HOOD_TEX7; slot++)
            ASSERT_EQ(Context->ownedRide.GetPart(slot), decal) << slot;
        if (byHood)
            Context->Install(CARSLOT_HOOD, vented);
        else
        {
            // Appending a null part is not a no-op: it adds an entry that records a removal, and
            // the commit then writes null into the slot.
            for (int slot = CARSLOT_DECAL_HOOD_TEX0; slot <= CARSLOT_DECAL_HOOD_TEX7; slot++)
                ASSERT_NE(Context->CartAppend(slot, nullptr), nullptr);
            EXPECT_TRUE(Context->CommitCart("UI_Somewhere.fng"));
        }
        for (int slot = CARSLOT_DECAL_HOOD_TEX0; slot <= CARSLOT_DECAL_HOOD_TEX7; slot++)
        {
            EXPECT_EQ(Context->ownedRide.GetPart(slot), nullptr) << "hood " << byHood << " slot " << slot;
            EXPECT_EQ(Context->previewRide.GetPart(slot), nullptr) << "hood " << byHood << " slot " << slot;
        }
        ExpectStoredRideIsCommitted(byHood ? "new hood" : "cart removal");
    }
}

TEST_F(ShopSessionTest, AWholeCarVinylPreviewShowsOnlyIt)
{
    EnterCareerCar(CUSTOMIZE_ORIGIN_CAREER_HOME);
    const CarPart *flames = Part("COUPE", 64, "COUPE_VINYL_FLAMES");
    const CarPart *stripes = Part("COUPE", 65, "COUPE_VINYL_STRIPES");
    const CarPart *whole = Part("COUPE", 66, "COUPE_VINYL_FULL_ART");
    Context->ownedRide.SetPart(64, flames);
    Context->previewRide = Context->ownedRide;
    Context->AddCartVinyl(65, stripes);
    // The preview is built up in layers: the owned car gives the flames in 64, the cart gives the
    // stripes in 65, and the previewed vinyl goes on top in 67. A whole-car vinyl instead empties
    // the other three layers, whether their vinyl came from the car or from the cart.
    Context->PreviewVinylLayer(67, flames);
    EXPECT_EQ(Context->previewRide.GetPart(65), stripes) << "an ordinary vinyl shows over the cart";
    EXPECT_EQ(Context->previewRide.GetPart(64), flames);

    Context->PreviewVinylLayer(66, whole);
    for (int layer = 64; layer <= 67; layer++)
        EXPECT_EQ(Context->previewRide.GetPart(layer), layer == 66 ? whole : nullptr) << layer;
    EXPECT_EQ(gShop.LastShown, &Context->previewRide);
}

TEST_F(ShopSessionTest, TheReputationMeterShowsOnItsSevenPackagesOnly)
{
    EnterCareerCar(CUSTOMIZE_ORIGIN_CAREER_HOME);
    static int refreshes = 0;
    // The initialiser of a static runs only once, so the counter is set to zero here for repeated
    // runs of the test.
    refreshes = 0;
    gCustomizationLinks.RefreshAssetMeter = [](float, float, bool) { refreshes++; };
    const char *const with[] = {"UI_GenericParts_Browser.fng", "ui_choosepaintcategory.fng", "UI_Paint.fng",
                                "UI_DecalMain.fng", "UI_ChooseSpinner.fng", "UI_Rims_Browser.fng",
                                "UI_DecalsOverlay.fng"};
    for (const char *package : with)
    {
        const int before = refreshes;
        OnShopScreenChanged(package);
        // Checks for an increase and not an exact number, so a package may refresh the meter more
        // than once as it opens.
        EXPECT_GT(refreshes, before) << package;
        ASSERT_NE(GetAssetMeterBar(), nullptr);
        EXPECT_EQ(GetAssetMeterBar()->CompareVisible, 1) << package;
    }
    const char *const without[] = {"UI_ChooseCustomizeCategory.fng", "UI_ICEMAIN.fng", "UI_ChooseVinylLayer.fng"};
    for (const char *package : without)
    {
        const int before = refreshes;
        OnShopScreenChanged(package);
        EXPECT_EQ(refreshes, before) << package;
    }
}

TEST_F(ShopSessionTest, TheShopOffersBodyPartsByCarbonStateAndVinylsByGroup)
{
    EnterCareerCar(CUSTOMIZE_ORIGIN_CAREER_HOME);
    // Returns the parts offered for a slot as a vector and checks that the reported count matches
    // the list. Clearing the list drops its nodes, while the part pointers have already been
    // copied out for the comparisons.
    const auto collect = [this](int slot, int filter) {
        bPList list;
        const int count = Context->CollectParts(slot, &list, filter);
        std::vector<const CarPart *> parts;
        for (bPNode *node = list.GetHead(); node != list.EndOfList(); node = node->GetNext())
            parts.push_back((const CarPart *)node->GetObject());
        EXPECT_EQ(count, (int)parts.size());
        list.Clear();
        return parts;
    };
    const CarPart *carbon = Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_CARBONFIBRE");
    const CarPart *vented = Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED");
    EXPECT_EQ(collect(CARSLOT_HOOD, SHOP_FILTER_CARBON), std::vector<const CarPart *>{carbon});
    const std::vector<const CarPart *> plain = collect(CARSLOT_HOOD, 0);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), carbon), 0);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), vented), 1);

    const CarPart *hoodVinyl = Part("COUPE", 64, "COUPE_VINYL_HOOD_STRIPE");
    // For a vinyl slot the filter is the group number, here 20 for the hood group and 23 for the
    // flames; for the hood it selects between carbon and plain parts.
    EXPECT_EQ(collect(64, 20), std::vector<const CarPart *>{hoodVinyl});
    const std::vector<const CarPart *> flames = collect(65, 23);
    ASSERT_EQ(flames.size(), 1u);
    EXPECT_EQ(flames[0], Part("COUPE", 65, "COUPE_VINYL_FLAMES"));

    // Locked parts are not offered; slots without a rule offer nothing.
    gCustomizationLinks.IsPartUnlocked = [](int, int, const CarPart *part, int) {
        return part->GetUpgradeLevel() < 2;
    };
    EXPECT_TRUE(collect(CARSLOT_HOOD, SHOP_FILTER_CARBON).empty());
    EXPECT_TRUE(collect(CARSLOT_REAR_WHEEL, 0).empty());
    EXPECT_TRUE(collect(CARSLOT_BODY, 0).empty());
    EXPECT_FALSE(collect(CARSLOT_BASE_PAINT, 0).empty()) << "paints are all offered";
}

TEST_F(ShopSessionTest, ClearingACategoryTakesOnlyItsEntriesAndRebuildsThePreview)
{
    EnterCareerCar(CUSTOMIZE_ORIGIN_CAREER_HOME);
    const CarPart *hood = Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED");
    const CarPart *paint = Part("COUPE", CARSLOT_BASE_PAINT, "GLOSS_L2_COLOR01");
    const CarPart *flames = Part("COUPE", 64, "COUPE_VINYL_FLAMES");
    const CarPart *colour = Part("COUPE", 77, "VINYL_L1_COLOR01");
    const CarPart *decal = Part("COUPE", 121, "DECAL_STAR");
    ASSERT_NE(decal, nullptr);
    Context->CartAppend(CARSLOT_HOOD, hood);
    Context->CartAppend(CARSLOT_BASE_PAINT, paint);
    Context->CartAppend(70, Part("COUPE", 70, "CALIPER_L1_COLOR01"));
    Context->AddCartVinyl(64, flames);
    Context->AddCartVinylColour(77, colour);
    Context->CartAppend(121, decal);

    // Six entries are in the cart. Category 2 takes the base paint and the part paint in slot 70,
    // leaving four; category 1 takes the decal, leaving three; category 0 takes the vinyl and its
    // colour, leaving the hood.
    Context->ClearCategory(2);
    EXPECT_EQ(Count(CARSLOT_BASE_PAINT) + Count(70), 0);
    EXPECT_EQ(Context->CartCount(), 4);
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_HOOD), hood) << "the preview is the owned car plus the cart";
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_BASE_PAINT), Context->ownedRide.GetPart(CARSLOT_BASE_PAINT));
    Context->ClearCategory(1);
    EXPECT_EQ(Count(121), 0);
    Context->ClearCategory(0);
    EXPECT_EQ(Count(64) + Count(77), 0);
    EXPECT_EQ(Context->CartCount(), 1) << "the hood stays";
}

TEST_F(ShopSessionTest, RemovingALayerRecordsTheOwnedVinylsRemovalAndAWholeCarVinylGoesAsOne)
{
    EnterCareerCar(CUSTOMIZE_ORIGIN_CAREER_HOME);
    const CarPart *flames = Part("COUPE", 65, "COUPE_VINYL_FLAMES");
    const CarPart *whole = Part("COUPE", 66, "COUPE_VINYL_FULL_ART");
    for (int layer = 64; layer <= 67; layer++)
        Context->ownedRide.SetPart(layer, nullptr);
    Context->ownedRide.SetPart(65, flames);
    Context->previewRide = Context->ownedRide;
    Context->RemoveVinylLayer(65);
    EXPECT_EQ(Context->previewRide.GetPart(65), nullptr);
    // The entry has to be counted first, because CartFindPart returning null could also mean that
    // the cart has no entry for the slot. One entry with a null part is what records the removal.
    ASSERT_EQ(Count(65), 1);
    EXPECT_EQ(Context->CartFindPart(65), nullptr) << "committing empties the owned layer";
    Context->RemoveVinylLayer(64);
    EXPECT_EQ(Count(64), 0) << "an empty owned layer records nothing";

    Context->ClearCart();
    Context->ownedRide.SetPart(65, nullptr);
    Context->ownedRide.SetPart(66, whole);
    Context->previewRide = Context->ownedRide;
    Context->AddCartVinyl(67, flames);
    // Asks for layer 64 although the owned vinyl is in 66. As a whole-car vinyl covers the car as
    // one, the request clears all four layers of the preview, drops the flames from the cart and
    // records the removal on 66, where the commit below has to empty the slot.
    Context->RemoveVinylLayer(64);
    for (int layer = 64; layer <= 67; layer++)
        EXPECT_EQ(Context->previewRide.GetPart(layer), nullptr) << layer;
    EXPECT_EQ(Count(67), 0);
    ASSERT_EQ(Count(66), 1) << "the removal is recorded on the whole-car vinyl's layer";
    EXPECT_EQ(Context->CartFindPart(66), nullptr);
    EXPECT_TRUE(Context->CommitCart("UI_Somewhere.fng"));
    EXPECT_EQ(Context->ownedRide.GetPart(66), nullptr);
}
