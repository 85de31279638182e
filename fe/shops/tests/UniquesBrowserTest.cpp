// The unique rewards of a career task on their demo package: a rim that does not fit the car is
// not offered, declining the leave question returns to browsing undimmed, leaving (with or without
// a reward) finishes the task and closes the shop into the test drive, a visual reward is fitted
// and recorded on the career car without a charge, and a performance reward is tried on the
// preview only until it is taken.
#include "fe/shops/tests/AccessoryShopTestData.h"

#include "cars/garage/GarageCar.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/TaskPartList.h"

namespace
{

// The tests stage the engaged task's reward in the global career save, open the unique-part screen
// over a shop visit and drive it by messages, then read back the two rides, the task's state and
// the dialog. The reward has to be in place before Open, because the rows are checked straight
// afterwards. Where a question is answered, the answer is sent as a message code rather than
// through the dialog's buttons. The second half of the last test skips the screen and calls
// GetUniqueRewardEntries directly.
const char kUniques[] = "UI_ChooseUniquePart.fng";

class UniquesBrowserTest : public AccessoryShopTest
{
  protected:
    void SetUp() override
    {
        AccessoryShopTest::SetUp();
        // Adds to the same counter as ShopScreensTest's LaunchRaceFromFE hook, so a count of 1
        // means one launch of either kind.
        gCustomizationLinks.LaunchTestTrack = [] { gShopScreens.Launches++; };
        SavedEngage = TheCareerSaveData.Engage;
    }
    void TearDown() override
    {
        // The engaged task is global, so it is put back before the base fixture takes its data
        // down; otherwise the part pointers stored by a test would outlive that test.
        TheCareerSaveData.Engage = SavedEngage;
        AccessoryShopTest::TearDown();
    }
    // The engaged task offers the rims by name (visual) or the performance categories.
    void OfferRims(std::initializer_list<std::pair<const char *, int>> rims)
    {
        TaskPartList &reward = TheCareerSaveData.Engage.Parts;
        // Assigning a fresh list drops the entries of an earlier offer, so Count++ below fills
        // from index 0.
        reward = TaskPartList{};
        reward.Slot = CARSLOT_FRONT_WHEEL;
        for (const auto &rim : rims)
            reward.Parts[reward.Count++] = Find(CARSLOT_FRONT_WHEEL, rim.first, rim.second);
        TheCareerSaveData.Engage.State = ENGAGE_IN_UNIQUES;
    }
    void OfferPerformance(std::initializer_list<int> categories)
    {
        TaskPartList &reward = TheCareerSaveData.Engage.Parts;
        reward = TaskPartList{};
        // A performance reward names no slot: its entries are category numbers in
        // PerformanceTypes, not part pointers in Parts.
        reward.Slot = -1;
        reward.Performance = 1;
        for (int category : categories)
            reward.PerformanceTypes[reward.Count++] = category;
        TheCareerSaveData.Engage.State = ENGAGE_IN_UNIQUES;
    }

    EngageContext SavedEngage{};
};

TEST_F(UniquesBrowserTest, ARimThatDoesNotFitTheCarIsNotOffered)
{
    Enter(CUSTOMIZE_ORIGIN_SHOP);
    OfferRims({{"ENKORA_RS", 16}, {"VELOCE_FORGED", 18}, {"ENKORA_MESH", 17}});
    // The rim must exist in the demo data; otherwise a wrong name could shorten the list to two
    // and the test would pass for the wrong reason.
    ASSERT_NE(TheCareerSaveData.Engage.Parts.Parts[1], nullptr);
    UniquesBrowser *screen = Open<UniquesBrowser>(kUniques);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->Scroller.Count(), 2);
    // ItemAt counts from 1, so item 2 is the second rim that is left: ENKORA_MESH, third in the
    // reward, moves up over the dropped VELOCE_FORGED.
    EXPECT_STREQ(static_cast<ShopOption *>(screen->Scroller.ItemAt(2))->Part->GetName(), "ENKORA_MESH");
    // The first is tried on.
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_FRONT_WHEEL), TheCareerSaveData.Engage.Parts.Parts[0]);
}

TEST_F(UniquesBrowserTest, DecliningToLeaveReturnsToBrowsingUndimmed)
{
    Enter(CUSTOMIZE_ORIGIN_SHOP);
    OfferRims({{"ENKORA_RS", 16}});
    UniquesBrowser *screen = Open<UniquesBrowser>(kUniques);
    ASSERT_NE(screen, nullptr);
    Send(screen, FE_MESSAGE_PAD_BACK);
    ASSERT_EQ(DialogYes(), UNIQUE_MESSAGE_LEAVE);
    EXPECT_EQ(screen->dialogUp, 1);
    EXPECT_EQ(screen->Scroller.FadeFlag, 0) << "dimmed";
    Send(screen, FE_MESSAGE_BUTTON_PRESSED);
    EXPECT_EQ(screen->RememberedMessage, 0u) << "a press under the dialog is dropped";
    // Staying has to undo all that the question did: the dialog flag, the stopped input and the
    // fade. Any one left over would leave the list visible but unusable or dimmed.
    Send(screen, UNIQUE_MESSAGE_STAY);
    EXPECT_EQ(screen->dialogUp, 0);
    EXPECT_EQ(screen->InputStopped, 0);
    EXPECT_EQ(screen->Scroller.InputOn, 1);
    EXPECT_EQ(screen->Scroller.FadeFlag, 1) << "undimmed";
    EXPECT_EQ(TheCareerSaveData.Engage.State, ENGAGE_IN_UNIQUES) << "still browsing";
    EXPECT_EQ(screen->leaving, 0);
}

TEST_F(UniquesBrowserTest, LeavingFinishesTheTaskWithOrWithoutAReward)
{
    // Each pass enters its own visit and sets its own reward, cash and launch count, because the
    // pass before ends with the shop closed and the task finished.
    for (bool take : {false, true})
    {
        SCOPED_TRACE(take ? "reward taken" : "no reward");
        Enter(CUSTOMIZE_ORIGIN_SHOP);
        OfferRims({{"ENKORA_MESH", 17}});
        TheCareerSaveData.Cash = 900;
        gShopScreens.Launches = 0;
        UniquesBrowser *screen = Open<UniquesBrowser>(kUniques);
        ASSERT_NE(screen, nullptr);
        // Read before the answer, so the comparisons below do not depend on what finishing the
        // task leaves in the reward list.
        const CarPart *rim = TheCareerSaveData.Engage.Parts.Parts[0];
        if (take)
        {
            Send(screen, FE_MESSAGE_BUTTON_PRESSED);
            ASSERT_EQ(DialogYes(), UNIQUE_MESSAGE_TAKE);
            Send(screen, UNIQUE_MESSAGE_TAKE);
            EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_FRONT_WHEEL), rim);
            // The reward names the front wheel slot only, yet the same rim must end up on the rear
            // as well.
            EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_REAR_WHEEL), rim);
            const GarageCarRecord *car = TheCareerSaveData.GetCurrentCareerCar();
            ASSERT_NE(car, nullptr);
            EXPECT_TRUE(car->IsPartOwned(CARSLOT_FRONT_WHEEL, rim));
            EXPECT_EQ(TheCareerSaveData.Cash, 900) << "a reward costs nothing";
        }
        else
        {
            Send(screen, FE_MESSAGE_PAD_BACK);
            Send(screen, UNIQUE_MESSAGE_LEAVE);
            EXPECT_NE(Context->ownedRide.GetPart(CARSLOT_FRONT_WHEEL), rim);
        }
        EXPECT_EQ(TheCareerSaveData.Engage.State, ENGAGE_NONE);
        EXPECT_EQ(screen->leaving, 1);
        // The answer only has to raise leaving and end the task; the closing and the launch are
        // checked after the screen has been given a tick.
        Send(screen, FE_MESSAGE_TICK);
        EXPECT_EQ(Context->ridesLoaded, 0) << "the shop closed";
        EXPECT_EQ(gShopScreens.Launches, 1) << "the test drive starts";
        // Takes the screen off the stack and runs a frame, so the next pass opens a new screen
        // instead of meeting this one.
        FEngPopPackageWithJoy(nullptr);
        Frame();
    }
}

TEST_F(UniquesBrowserTest, APerformanceRewardIsTriedOnThePreviewUntilTaken)
{
    Enter(CUSTOMIZE_ORIGIN_SHOP);
    OfferPerformance({2, 5});
    UniquesBrowser *screen = Open<UniquesBrowser>(kUniques);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->performanceMode, 1);
    ASSERT_EQ(screen->Scroller.Count(), 2);
    // Opening highlights the first row, which is category 2, so its flag is set on the preview
    // ride alone.
    EXPECT_EQ(Context->previewRide.GetUpgrades().FixedFlags[2], 1);
    EXPECT_EQ(Context->ownedRide.GetUpgrades().FixedFlags[2], 0) << "only tried on";
    EXPECT_EQ(gShop.LastShown, &Context->previewRide) << "the garage shows the car with the part";
    // One step right goes from category 2 to 5: flag 5 must come on and flag 2 go off, or browsing
    // would pile up upgrades on the preview.
    Send(screen, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(Context->previewRide.GetUpgrades().FixedFlags[5], 1);
    EXPECT_EQ(Context->previewRide.GetUpgrades().FixedFlags[2], 0) << "the last highlight is not kept";
    Send(screen, FE_MESSAGE_BUTTON_PRESSED);
    ASSERT_EQ(DialogYes(), UNIQUE_MESSAGE_TAKE);
    Send(screen, UNIQUE_MESSAGE_TAKE);
    EXPECT_EQ(Context->ownedRide.GetUpgrades().FixedFlags[5], 1);
    ExpectStoredRideIsCommitted("performance reward");
}

} // namespace

namespace
{

TEST_F(UniquesBrowserTest, TheDemoRimTaskOffersItsRimsThatFitTheCar)
{
    Enter(CUSTOMIZE_ORIGIN_SHOP);
    EngageContext &engage = TheCareerSaveData.Engage;
    engage.Task = FindTaskByZoneName(bStringHash("DEMO_TASK_1_ZONE"));
    ASSERT_NE(engage.Task, nullptr);
    engage.State = ENGAGE_IN_UNIQUES;
    // Task is set first because the list is built from the engage record passed in.
    BuildTaskPartList(engage, &engage.Parts);
    ASSERT_EQ(engage.Parts.Slot, CARSLOT_FRONT_WHEEL);
    ASSERT_GT(engage.Parts.Count, 0);
    UniquesBrowser *screen = Open<UniquesBrowser>(kUniques);
    ASSERT_NE(screen, nullptr);
    ASSERT_GT(screen->Scroller.Count(), 0);
    int fitting = 0;
    const CarTypeInfo *type = GetCarTypeInfoByIndex(Context->ownedRide.GetCarType());
    // Counts the fitting rims independently of the screen. The wheel class is cut to a byte and
    // read as signed before the comparison, so 255 would count as -1.
    for (int i = 0; i < engage.Parts.Count; i++)
        fitting += (int8_t)(uint8_t)engage.Parts.Parts[i]->GetWheelClass() == type->WheelClass ? 1 : 0;
    EXPECT_EQ(screen->Scroller.Count(), fitting);
    EXPECT_LT(fitting, engage.Parts.Count) << "the demo's muscle-car rims are offered to the task but not listed";
}

} // namespace

namespace
{

// The shop gives the unique-part menu the task's reward as it stands, bounded to what the list can
// hold; with no reward the row is empty and back still offers to leave.
TEST_F(UniquesBrowserTest, AnEmptyOrOverlongRewardListIsShownWithinItsBounds)
{
    Enter(CUSTOMIZE_ORIGIN_SHOP);
    // An empty list still marks the reward as a performance one, with Count 0.
    OfferPerformance({});
    UniquesBrowser *screen = Open<UniquesBrowser>(kUniques);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Scroller.Count(), 0);
    EXPECT_EQ(screen->Current(), nullptr);
    Send(screen, FE_MESSAGE_BUTTON_PRESSED);
    EXPECT_EQ(TheCareerSaveData.Engage.State, ENGAGE_IN_UNIQUES) << "nothing to take";
    Send(screen, FE_MESSAGE_PAD_BACK);
    EXPECT_EQ(DialogYes(), UNIQUE_MESSAGE_LEAVE);

    for (int count : {-5, TASK_PART_LIST_SIZE + 40})
    {
        SCOPED_TRACE(count);
        OfferPerformance({1});
        // Overwrites the honest count of 1 with one below zero or past the array, while the first
        // category stays 1.
        TheCareerSaveData.Engage.Parts.Count = count;
        UniquePartEntries entries;
        // A leftover count going in, which the call must replace with a bounded one.
        entries.Count = 99;
        GetUniqueRewardEntries(nullptr, &entries);
        EXPECT_EQ(entries.CategoryMode, 1);
        EXPECT_GE(entries.Count, 0);
        EXPECT_LE(entries.Count, TASK_PART_LIST_SIZE);
        EXPECT_LE(entries.Count, (int)UNIQUE_PART_ENTRIES_MAX);
        // Only the overlong count has a first entry to check; for -5 a count that is not negative
        // is enough.
        if (count > 0)
            EXPECT_EQ(entries.Categories[0], 1);
    }
}

} // namespace
