// The neon and accessory shops on their demo packages: the menus open and close the hood, trunk and
// doors of the garage car as their entries are highlighted, the purge entry runs the purge sound
// while it is highlighted, the trunk-audio mode opens its overlay at once, a world shop asks before
// leaving, the component mode lists the slots the owned layout provides, and the parts overlay
// opens on the fitted part, restores the owned car, tells its fitted part, and closes itself the
// frame after a purchase.
#include "fe/shops/tests/AccessoryShopTestData.h"

#include "cars/parts/CarSlots.h"
#include "customization/shops/PartLists.h"
#include "fe/garage/GaragePose.h"

#include <type_traits>
#include <vector>

namespace
{

// Package names are used both to open the screens and to look them up or pop them later, so a test
// has to use the same name throughout.
const char kNeonMenu[] = "UI_CustomNeonMain.fng";
const char kNeonOverlay[] = "UI_NeonPartsOverlay.fng";
const char kIceMenu[] = "UI_ICEMAIN.fng";
const char kIceOverlay[] = "UI_IcePartsOverlay.fng";

// One recorded call to the garage's animation hook. The hook's third argument, a float, is
// dropped. The equality operator is what lets the tests compare whole vectors and use std::find.
struct Animation
{
    // Part number as the menus pass it. In the expectations below, 0 is the hood, 1 the trunk, and
    // 2 and 3 the doors.
    int Part;
    bool Open;
    bool operator==(const Animation &o) const { return Part == o.Part && Open == o.Open; }
};
// Kept at namespace scope so that the captureless lambda in SetUp can append to it. It outlives a
// single test, hence the clear before each one.
std::vector<Animation> sAnimations;

// Fixture that records what the menus ask of the garage car. Tests usually place the highlight
// with Select, clear the record or note a counter, then send a pad message, so that only the
// menu's own reaction to that message is measured.
class NeonAndAccessoryScreensTest : public AccessoryShopTest
{
  protected:
    void SetUp() override
    {
        AccessoryShopTest::SetUp();
        sAnimations.clear();
        // Calls are appended in the order they arrive, so comparing the whole vector also checks
        // that one part closes before another opens.
        gCustomizationLinks.GarageAnimateCarPart = [](int part, bool open, float) {
            sAnimations.push_back({part, open});
        };
    }
    // Highlights the first entry of the given slot by setting the scroller directly instead of
    // sending pad messages, and returns it. Without a match it records a failure and returns null;
    // ADD_FAILURE is used because gtest's ASSERT macros cannot be used in a function that returns
    // a value.
    template <typename Menu> PackageCategoryItem *Select(Menu *menu, int slot)
    {
        // The scroller counts its items from 1, so the loop runs up to and including Count().
        for (int i = 1; i <= menu->Scroller.Count(); i++)
        {
            PackageCategoryItem *entry = static_cast<PackageCategoryItem *>(menu->Scroller.ItemAt(i));
            if (entry->Slot == slot)
            {
                EXPECT_TRUE(menu->Scroller.SetCurrent(entry));
                return entry;
            }
        }
        ADD_FAILURE() << "no entry of slot " << slot;
        return nullptr;
    }
    // Collects the slots in scroller order, so a comparison checks the order of the entries as
    // well as their presence. An empty menu gives an empty vector.
    std::vector<int> Slots(const IceSelectionScreen *menu) const
    {
        std::vector<int> slots;
        for (int i = 1; i <= menu->Scroller.Count(); i++)
            slots.push_back(static_cast<PackageCategoryItem *>(menu->Scroller.ItemAt(i))->Slot);
        return slots;
    }
};

TEST_F(NeonAndAccessoryScreensTest, MovingFromEngineNeonToTrunkNeonClosesTheHoodAndOpensTheTrunk)
{
    // The same move is made with the car model ready and not ready. While the model is not ready
    // the highlight still moves, but no animation may be requested.
    for (bool ready : {true, false})
    {
        SCOPED_TRACE(ready ? "model loaded" : "model loading");
        Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
        gShop.ModelReady = ready;
        CustomizeNeonMenu *menu = Open<CustomizeNeonMenu>(kNeonMenu);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->Scroller.Count(), 3);
        for (int i = 1; i <= 3; i++)
            EXPECT_EQ(menu->Scroller.ItemAt(i)->Locked, 1) << "offered locked";
        Select(menu, CARSLOT_NEON_ENGINE);
        // Drops whatever opening the menu and selecting the entry recorded, leaving only the
        // effect of the move to the right.
        sAnimations.clear();
        Send(menu, FE_MESSAGE_PAD_RIGHT);
        ASSERT_EQ(menu->Current()->Slot, CARSLOT_NEON_TRUNK);
        // The order matters: the hood's close has to come before the trunk's open.
        if (ready)
            EXPECT_EQ(sAnimations, (std::vector<Animation>{{0, false}, {1, true}}));
        else
            EXPECT_TRUE(sAnimations.empty());
        // Takes the menu down and runs a frame before the next round enters and opens the same
        // package again.
        FEngPopPackageWithJoy(nullptr);
        Frame();
    }
}

TEST_F(NeonAndAccessoryScreensTest, TheNeonOverlayRestoresTheOwnedCarAndTellsAFittedPart)
{
    Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
    CustomizeNeonMenu *menu = Open<CustomizeNeonMenu>(kNeonMenu);
    ASSERT_NE(menu, nullptr);
    PackageCategoryItem *entry = Select(menu, CARSLOT_NEON);
    NeonPartsBrowser *overlay = Open<NeonPartsBrowser>(kNeonOverlay, entry);
    ASSERT_NE(overlay, nullptr);
    ASSERT_GE(overlay->PartCount, 3) << "the demo neons";
    Send(overlay, FE_MESSAGE_PAD_DOWN);
    // Remembered by pointer: the preview ride and the menu's entry must both refer to this very
    // part, not merely to an equal one.
    const CarPart *tried = overlay->CurrentPart();
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_NEON), tried);
    EXPECT_EQ(entry->CurrentPart, tried);
    Send(overlay, FE_MESSAGE_PAD_LEFT);
    // Compared with the owned ride rather than a fixed part, so the check holds whatever neon the
    // car starts with.
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_NEON), Context->ownedRide.GetPart(CARSLOT_NEON));
    EXPECT_EQ(gShop.LastShown, &Context->ownedRide);
    EXPECT_TRUE(FEngIsPackageActive(kNeonOverlay)) << "the overlay stays";

    // A part already fitted: the notice, the menu dimmed under it, then undimmed again.
    Context->Install(CARSLOT_NEON, tried);
    Send(overlay, FE_MESSAGE_PAD_ACCEPT);
    // The OK message, not the buy message, shows that accepting a fitted part leads to a notice
    // and not to a purchase. The test then sends that message to the overlay itself.
    ASSERT_EQ(DialogYes(), OVERLAY_MESSAGE_OK);
    Frame();
    // FadeFlag reads 0 while the menu is dimmed and 1 while it is shown.
    EXPECT_EQ(menu->Scroller.FadeFlag, 0) << "the menu dims under the dialog";
    Send(overlay, OVERLAY_MESSAGE_OK);
    Frame();
    EXPECT_EQ(menu->Scroller.FadeFlag, 1) << "the menu is shown again";
    // Confirming the notice must not count as a fit, so the flag stays 0 and the overlay remains
    // open.
    EXPECT_EQ(overlay->installed, 0);
    EXPECT_TRUE(FEngIsPackageActive(kNeonOverlay));
}

TEST_F(NeonAndAccessoryScreensTest, TheNeonOverlayOpensOnTheFittedPartAndLooksAtTheSlot)
{
    // Static so that the captureless lambda on the next line can write to it without a capture.
    static int sCameraView;
    gCustomizationLinks.SetGarageCameraView = [](uint32_t view, uint32_t, int, int) { sCameraView = (int)view; };
    Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
    CustomizeNeonMenu *menu = Open<CustomizeNeonMenu>(kNeonMenu);
    ASSERT_NE(menu, nullptr);
    PackageCategoryItem *entry = Select(menu, CARSLOT_NEON);
    auto openOverlay = [&]() {
        // Reset before each opening. No slot used here is -1, so a value still at -1 afterwards
        // means that the overlay did not move the camera.
        sCameraView = -1;
        return Open<NeonPartsBrowser>(kNeonOverlay, entry);
    };
    auto closeOverlay = [&]() {
        FEngPopPackage(kNeonOverlay);
        Frame();
    };

    // Nothing fitted: the first part.
    Context->ownedRide.SetPart(CARSLOT_NEON, nullptr);
    NeonPartsBrowser *overlay = openOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_GE(overlay->PartCount, 3) << "the demo neons";
    const CarPart *first = static_cast<PartListItem *>(overlay->PartList.ItemAt(1))->Part;
    // The list counts from 1 as well, so the index of the last item equals PartCount.
    const CarPart *last = static_cast<PartListItem *>(overlay->PartList.ItemAt(overlay->PartCount))->Part;
    EXPECT_EQ(overlay->CurrentPart(), first);
    EXPECT_EQ(sCameraView, CARSLOT_NEON);
    closeOverlay();

    // A fitted part that the list shows: that one.
    Context->ownedRide.SetPart(CARSLOT_NEON, last);
    overlay = openOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->CurrentPart(), last);
    // Checks the list position as well as the part. With 3 parts, the last one fitted gives index
    // 3, not 2.
    EXPECT_EQ(overlay->PartList.GetCurrentIndex(), overlay->PartCount);
    EXPECT_EQ(sCameraView, CARSLOT_NEON);
    closeOverlay();

    // Nothing unlocked: an empty list, and the camera stays where it was.
    gCustomizationLinks.IsPartUnlocked = [](int, int, const CarPart *, int) { return false; };
    // The owned car still carries the last neon here, so this also covers a fitted part that is
    // not in the list.
    overlay = openOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->PartCount, 0);
    EXPECT_EQ(overlay->PartList.Count(), 0);
    // With an empty list there is no current part, so code that uses CurrentPart has to be ready
    // for null.
    EXPECT_EQ(overlay->CurrentPart(), nullptr);
    EXPECT_EQ(sCameraView, -1);
}

TEST_F(NeonAndAccessoryScreensTest, AfterAPurchaseTheOverlayClosesOnTheNextFrameAndTheMenuTakesInput)
{
    Enter(CUSTOMIZE_ORIGIN_SHOP);
    FreeRoam();
    CustomizeNeonMenu *menu = Open<CustomizeNeonMenu>(kNeonMenu);
    ASSERT_NE(menu, nullptr);
    PackageCategoryItem *entry = Select(menu, CARSLOT_NEON);
    // The overlay is opened directly here, not through the menu, so the test sets by hand the
    // state the menu has while its overlay is up: marked open, with its input off. Without this
    // the two checks at the end would prove nothing.
    menu->overlayOpen = 1;
    menu->Scroller.InputOn = 0;
    NeonPartsBrowser *overlay = Open<NeonPartsBrowser>(kNeonOverlay, entry);
    ASSERT_NE(overlay, nullptr);
    const CarPart *neon = Find(CARSLOT_NEON, (Car() + "_NEON_GREEN").c_str());
    ASSERT_NE(neon, nullptr);
    // Stops at the last item as well, so a list without the wanted neon ends in the assertion
    // below instead of an endless loop.
    while (overlay->CurrentPart() != neon && !overlay->PartList.IsAtLast())
        Send(overlay, FE_MESSAGE_PAD_DOWN);
    ASSERT_EQ(overlay->CurrentPart(), neon);
    const int price = GetPartUnlockValue(CARSLOT_NEON, neon);
    ASSERT_GT(price, 0);
    // Ten more than the price, so that the remainder shows the exact amount was taken: a price of
    // 500 gives 510 in cash and leaves 10.
    TheCareerSaveData.Cash = price + 10;
    Send(overlay, FE_MESSAGE_PAD_ACCEPT);
    ASSERT_EQ(DialogYes(), OVERLAY_MESSAGE_BUY);
    Send(overlay, OVERLAY_MESSAGE_BUY);
    EXPECT_EQ(TheCareerSaveData.Cash, 10);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_NEON), neon);
    EXPECT_TRUE(FEngIsPackageActive(kNeonOverlay)) << "not yet";
    // The purchase itself leaves the overlay active. These frames let it close and let the menu
    // take its input back before the checks.
    Frame();
    Frame();
    EXPECT_FALSE(FEngIsPackageActive(kNeonOverlay));
    EXPECT_EQ(menu->overlayOpen, 0);
    EXPECT_EQ(menu->Scroller.InputOn, 1);
}

TEST_F(NeonAndAccessoryScreensTest, TrunkAudioModeOpensTheTrunkAndItsOverlayAtOnce)
{
    Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
    // Set before the screen is opened, because the checks straight after Open expect the mode to
    // have taken effect already.
    Context->accessoryMode = ACCESSORY_MODE_TRUNK_AUDIO;
    IceSelectionScreen *menu = Open<IceSelectionScreen>(kIceMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->partOpen, 1);
    EXPECT_EQ(menu->overlayOpen, 1);
    EXPECT_EQ(menu->Scroller.InputOn, 0);
    // Searches for the trunk's opening instead of comparing the whole record, so other animations
    // requested while the screen opens do not matter.
    EXPECT_NE(std::find(sAnimations.begin(), sAnimations.end(), Animation{1, true}), sAnimations.end());
    Frame();
    // The cast gives null both when no such screen exists and when it is of another type, so the
    // assertion below catches either case.
    IcePartsBrowser *overlay = dynamic_cast<IcePartsBrowser *>(FEngFindMenuScreen(kIceOverlay));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->Slot(), CARSLOT_TRUNK_AUDIO);
    EXPECT_GE(overlay->PartCount, 3) << "the layouts of levels 1 to 3";
}

TEST_F(NeonAndAccessoryScreensTest, HighlightingMovesTheHoodDoorsAndPurgePreviews)
{
    Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
    IceSelectionScreen *menu = Open<IceSelectionScreen>(kIceMenu);
    ASSERT_NE(menu, nullptr);
    // The exact order is checked because the moves to the right and left in this and the later
    // tests rely on which entries are neighbours.
    EXPECT_EQ(Slots(menu), (std::vector<int>{ACCESSORY_SLOT_NEON_MENU, 153, 159, 162, 161, 34, 29, 9, 160}));
    Select(menu, CARSLOT_HOOD);
    sAnimations.clear();
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    ASSERT_EQ(menu->Current()->Slot, ACCESSORY_SLOT_DOOR_STYLE);
    // One closing and two openings: the door entry moves both doors, after the hood has been shut.
    EXPECT_EQ(sAnimations, (std::vector<Animation>{{0, false}, {2, true}, {3, true}}));

    Select(menu, CARSLOT_HEADLIGHT_BULB);
    // The counters are running totals, so the test keeps their values from before the move and
    // compares differences.
    const int starts = GetShopPurgeStarts(), stops = GetShopPurgeStops();
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    ASSERT_EQ(menu->Current()->Slot, CARSLOT_NOS_PURGE);
    EXPECT_EQ(GetShopPurgeStarts(), starts + 1) << "the purge sound starts";
    EXPECT_EQ(GetShopPurgeStops(), stops);
    // Two ticks on the highlighted entry: a purge restarted on each tick would show here as extra
    // starts.
    Send(menu, FE_MESSAGE_TICK);
    Send(menu, FE_MESSAGE_TICK);
    EXPECT_EQ(GetShopPurgeStarts(), starts + 1) << "started once, running on";
    EXPECT_EQ(GetShopPurgeStops(), stops);
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(menu->Current()->Slot, CARSLOT_HYDRAULICS);
    EXPECT_EQ(GetShopPurgeStops(), stops + 1) << "moving away stops it";
    EXPECT_EQ(gGarageHydraulicsPreview, 1);
    // A further move, between two entries without a purge, must not count a second stop.
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(GetShopPurgeStarts(), starts + 1);
    EXPECT_EQ(GetShopPurgeStops(), stops + 1) << "stopped once";
}

TEST_F(NeonAndAccessoryScreensTest, TheHeadlightBulbEntryLightsTheShowroomWhileItShows)
{
    Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
    IceSelectionScreen *menu = Open<IceSelectionScreen>(kIceMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ShowroomLightsOn, 0);
    Select(menu, CARSLOT_WINDOW_TINT);
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    ASSERT_EQ(menu->Current()->Slot, CARSLOT_HEADLIGHT_BULB);
    EXPECT_EQ(ShowroomLightsOn, 1) << "entering the bulb entry";
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    ASSERT_EQ(menu->Current()->Slot, CARSLOT_NOS_PURGE);
    EXPECT_EQ(ShowroomLightsOn, 0) << "leaving it";
    Send(menu, FE_MESSAGE_PAD_LEFT);
    ASSERT_EQ(menu->Current()->Slot, CARSLOT_HEADLIGHT_BULB);
    EXPECT_EQ(ShowroomLightsOn, 1);

    // Its overlay keeps the lights on; closing the overlay turns them off.
    menu->OpenOverlay();
    EXPECT_EQ(ShowroomLightsOn, 1);
    // The bulb entry is still highlighted after this, so the lights depend on more than the
    // highlight alone.
    menu->CloseOverlay();
    EXPECT_EQ(ShowroomLightsOn, 0);
    // Another entry's overlay turns them off.
    Select(menu, CARSLOT_WINDOW_TINT);
    // Switched on by hand, since the tint entry does not light the showroom. Otherwise the 0
    // expected after opening the overlay would hold even if opening it did nothing.
    ShowroomLightsOn = 1;
    menu->OpenOverlay();
    EXPECT_EQ(ShowroomLightsOn, 0);
    menu->CloseOverlay();
    Send(menu, OVERLAY_MESSAGE_CLOSED);

    // Leaving the screen with the bulb entry highlighted turns them off.
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    ASSERT_EQ(menu->Current()->Slot, CARSLOT_HEADLIGHT_BULB);
    ASSERT_EQ(ShowroomLightsOn, 1);
    FEngPopPackage(kIceMenu);
    Frame();
    EXPECT_FALSE(FEngIsPackageActive(kIceMenu));
    EXPECT_EQ(ShowroomLightsOn, 0) << "leaving the screen";
}

// The garage's hydraulics switch, which its car pose reads to bounce the shown car, follows the
// hydraulics entry: on while it is highlighted or its overlay is open, off after every way out.
TEST_F(NeonAndAccessoryScreensTest, TheHydraulicsEntrySwitchesTheGaragesHydraulicsPreview)
{
    Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
    IceSelectionScreen *menu = Open<IceSelectionScreen>(kIceMenu);
    ASSERT_NE(menu, nullptr);
    // The switch is a global that outlives the screen, so it is put into a known state before the
    // steps run.
    gGarageHydraulicsPreview = 0;
    using Test = std::remove_pointer_t<decltype(this)>;
    // One action and the state expected after it. The action is a plain function pointer, so its
    // lambda cannot capture and receives the test and menu as arguments. The test is passed as its
    // own class, because Select is protected and cannot be reached through a pointer to the
    // fixture's base type.
    struct Step
    {
        const char *What;
        void (*Do)(Test *test, IceSelectionScreen *menu);
        // Slot that must be highlighted after the action, so that the switch is judged on the
        // intended entry.
        int Slot;
        int Preview;
    };
    // The steps run in order on one menu and each starts from the state the previous one left, so
    // they cannot be reordered or removed singly. For example, moving back only reaches the
    // hydraulics entry because the step before moved one entry past it.
    const Step steps[] = {
        {"highlighting the entry",
         [](Test *t, IceSelectionScreen *m) {
             // The purge entry sits directly before the hydraulics entry, so one move to the right
             // arrives there through the menu's own input handling.
             t->Select(m, CARSLOT_NOS_PURGE);
             Send(m, FE_MESSAGE_PAD_RIGHT);
         },
         CARSLOT_HYDRAULICS, 1},
        {"moving on", [](Test *, IceSelectionScreen *m) { Send(m, FE_MESSAGE_PAD_RIGHT); },
         CARSLOT_TRUNK_AUDIO, 0},
        {"moving back", [](Test *, IceSelectionScreen *m) { Send(m, FE_MESSAGE_PAD_LEFT); },
         CARSLOT_HYDRAULICS, 1},
        {"its overlay opened", [](Test *, IceSelectionScreen *m) { m->OpenOverlay(); },
         CARSLOT_HYDRAULICS, 1},
        {"its overlay closed", [](Test *, IceSelectionScreen *m) { m->CloseOverlay(); },
         CARSLOT_HYDRAULICS, 0},
        {"its overlay opened again", [](Test *, IceSelectionScreen *m) { m->OpenOverlay(); },
         CARSLOT_HYDRAULICS, 1},
        {"its overlay closed after a fit",
         [](Test *, IceSelectionScreen *m) { Send(m, OVERLAY_MESSAGE_CLOSED_FITTED); },
         CARSLOT_HYDRAULICS, 0},
        {"another entry's overlay opened",
         [](Test *t, IceSelectionScreen *m) {
             t->Select(m, CARSLOT_WINDOW_TINT);
             // Forced on so that the expected 0 can only come from opening this other entry's
             // overlay.
             gGarageHydraulicsPreview = 1;
             m->OpenOverlay();
         },
         CARSLOT_WINDOW_TINT, 0},
    };
    for (const Step &step : steps)
    {
        step.Do(this, menu);
        // A wrong entry ends the test, as every later step would start from the wrong place. A
        // wrong switch value is only reported and the steps go on.
        ASSERT_EQ(menu->Current()->Slot, step.Slot) << step.What;
        EXPECT_EQ(gGarageHydraulicsPreview, step.Preview) << step.What;
    }
    // The last step left an overlay open. It is closed and the menu told so before the pad is used
    // again.
    menu->CloseOverlay();
    Send(menu, OVERLAY_MESSAGE_CLOSED);

    // Leaving the screen with the entry highlighted stops the bounce.
    Select(menu, CARSLOT_NOS_PURGE);
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    ASSERT_EQ(gGarageHydraulicsPreview, 1);
    FEngPopPackage(kIceMenu);
    Frame();
    EXPECT_FALSE(FEngIsPackageActive(kIceMenu));
    EXPECT_EQ(gGarageHydraulicsPreview, 0) << "leaving the screen";
}

TEST_F(NeonAndAccessoryScreensTest, LeavingTheMenuOrTheOverlayWhilePurgingStopsThePurge)
{
    Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
    IceSelectionScreen *menu = Open<IceSelectionScreen>(kIceMenu);
    ASSERT_NE(menu, nullptr);
    Select(menu, CARSLOT_HEADLIGHT_BULB);
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    ASSERT_EQ(menu->Current()->Slot, CARSLOT_NOS_PURGE);
    int stops = GetShopPurgeStops();
    FEngPopPackage(kIceMenu);
    Frame();
    // The purge was running when the menu was popped, so exactly one more stop is expected.
    EXPECT_EQ(GetShopPurgeStops(), stops + 1) << "the menu leaves with its purge stopped";

    menu = Open<IceSelectionScreen>(kIceMenu);
    ASSERT_NE(menu, nullptr);
    PackageCategoryItem *entry = Select(menu, CARSLOT_NOS_PURGE);
    IcePartsBrowser *overlay = Open<IcePartsBrowser>(kIceOverlay, entry);
    ASSERT_NE(overlay, nullptr);
    // Both counters are read after the overlay is open, so anything the selection or the opening
    // did to the purge is left out of the differences below.
    const int starts = GetShopPurgeStarts();
    stops = GetShopPurgeStops();
    Send(overlay, ICE_MESSAGE_PREVIEW_ACTION);
    EXPECT_EQ(GetShopPurgeStarts(), starts + 1) << "the overlay's preview starts the purge";
    // Sent to the menu although the overlay started the purge: a stop from either screen has to
    // end the same purge.
    Send(menu, ICE_MESSAGE_STOP_PURGE);
    EXPECT_EQ(GetShopPurgeStops(), stops + 1) << "the menu's help stops the overlay's purge";
    Send(overlay, ICE_MESSAGE_PREVIEW_ACTION);
    EXPECT_EQ(GetShopPurgeStarts(), starts + 2);
    FEngPopPackage(kIceOverlay);
    Frame();
    // Two stops since the counters were read: one from the menu's message and one from the overlay
    // leaving while the second preview was running.
    EXPECT_EQ(GetShopPurgeStops(), stops + 2) << "the overlay leaves with its purge stopped";
}

TEST_F(NeonAndAccessoryScreensTest, BackFromAWorldShopAsksBeforeLeavingForFreeRoam)
{
    Enter(CUSTOMIZE_ORIGIN_SHOP);
    FreeRoam();
    IceSelectionScreen *menu = Open<IceSelectionScreen>(kIceMenu);
    ASSERT_NE(menu, nullptr);
    Send(menu, FE_MESSAGE_PAD_BACK);
    ASSERT_EQ(DialogYes(), ICE_MESSAGE_LEAVE);
    // Asking must not release anything: the rides stay loaded until the player agrees to leave.
    EXPECT_EQ(Context->ridesLoaded, 1) << "nothing left yet";
    Send(menu, 0x1FAB5998u);
    EXPECT_EQ(menu->Scroller.InputOn, 1) << "staying undims";
    Send(menu, FE_MESSAGE_PAD_BACK);
    Send(menu, ICE_MESSAGE_LEAVE, 1);
    // The launch and the release of the rides are checked after a tick has followed the agreement.
    Send(menu, FE_MESSAGE_TICK);
    EXPECT_EQ(gShopScreens.Launches, 1) << "off to free roam";
    EXPECT_EQ(Context->ridesLoaded, 0);
}

TEST_F(NeonAndAccessoryScreensTest, ComponentModeListsTheSlotsTheOwnedLayoutProvides)
{
    // Each level keeps the slots of the one below and adds to them: two slots for the first, four
    // for the second, five for the third.
    const struct
    {
        const char *Layout;
        std::vector<int> Slots;
    } cases[] = {
        {"_TRUNK_AUDIO_L1", {35, 36}},
        {"_TRUNK_AUDIO_L2", {35, 36, 37, 38}},
        {"_TRUNK_AUDIO_L3", {35, 36, 37, 38, 39}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Layout);
        Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
        const CarPart *layout = Find(CARSLOT_TRUNK_AUDIO, (Car() + c.Layout).c_str());
        ASSERT_NE(layout, nullptr);
        // The layout is fitted on the owned car before the menu opens, since the list is expected
        // to be built from it by the time Open returns.
        Context->Install(CARSLOT_TRUNK_AUDIO, layout);
        Context->accessoryMode = ACCESSORY_MODE_SLOTS;
        IceSelectionScreen *menu = Open<IceSelectionScreen>(kIceMenu);
        ASSERT_NE(menu, nullptr);
        // An exact comparison, so a slot belonging to a higher level fails the case just as a
        // missing one does.
        EXPECT_EQ(Slots(menu), c.Slots);
        FEngPopPackageWithJoy(nullptr);
        Frame();
    }
}

} // namespace
