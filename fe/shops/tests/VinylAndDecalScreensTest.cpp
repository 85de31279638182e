// The vinyl layer and decal screens on their demo packages: a whole-car vinyl labels every layer
// and refuses moves and recolouring; a vinyl without "REMAP" gets no recolour button; a wide body
// offers only the one-decal quarter layouts; fewer decals on a quarter that has some asks first;
// a decal already in the cart gives the already-installed notice.
#include "fe/shops/tests/ShopScreensTestData.h"

#include "cars/parts/CarSlots.h"
#include "fe/shops/ChooseDecalCategory.h"
#include "fe/shops/ChooseDecalScreen.h"
#include "fe/shops/ChooseVinylLayerScreen.h"
#include "feng/FEMessages.h"
#include "feng/widgets/IconOption.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEScreenLinks.h"

#include <string>
#include <vector>

namespace
{

// The tests put parts on the rides or in the cart of a career-home visit, open a vinyl or decal
// screen and drive it by messages or direct calls. Results are read from the rides, the cart, the
// current dialog and the help-button mask. Parts go in before Open, since the screens take their
// rows, labels or starting row from them. The mask is caught by a hook that SetUp places in
// gFEScreenLinks and TearDown removes; it holds only the latest update, so a clear bit means the
// button is not offered now.
inline uint32_t gLastHelpMask;

class VinylAndDecalScreensTest : public ShopScreensTest
{
  protected:
    void SetUp() override
    {
        ShopScreensTest::SetUp();
        gLastHelpMask = 0;
        gFEScreenLinks.ShowNavigationButtons = [](const char *, uint32_t mask) { gLastHelpMask = mask; };
        // Comes after the base SetUp, which sets ridesLoaded to 0; Enter then asserts that the
        // visit has raised it to 1.
        Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
    }
    void TearDown() override
    {
        // The links are put back before the base teardown pops the screens, so nothing they do
        // while closing reaches this fixture's hook.
        ResetFEScreenLinks();
        ShopScreensTest::TearDown();
    }
    static const CarPart *Coupe(int slot, const char *name) { return Part("COUPE", slot, name); }
    template <typename Screen> static void Send(Screen *screen, uint32_t message)
    {
        // Calls the screen's handler directly instead of queueing the message in the engine, so
        // the effect can be checked on the next line without a Frame.
        screen->NotificationMessage(message, nullptr, 1, nullptr);
    }
    static std::vector<uint32_t> Items(const IconScrollerMenu *menu)
    {
        std::vector<uint32_t> items;
        // The scroller's items count from 1 up to and including Count().
        for (int i = 1; i <= menu->Scroller.Count(); i++)
            items.push_back((uint32_t)menu->Scroller.ItemAt(i)->Value);
        return items;
    }
};

TEST_F(VinylAndDecalScreensTest, AWholeCarVinylLabelsEveryLayerAndRefusesMovesAndRecolouring)
{
    const CarPart *full = Coupe(64, "COUPE_VINYL_FULL_ART");
    ASSERT_NE(full, nullptr);
    Context->ownedRide.SetPart(64, full);
    // SetPart changes only the ride it is called on, so the preview is copied to match before the
    // screen opens.
    Context->previewRide = Context->ownedRide;
    auto *screen = Open<ChooseVinylLayerScreen>("UI_ChooseVinylLayer.fng");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->Scroller.Count(), 4);
    // Only slot 64 holds a part, yet all four rows must carry the whole-car label, not just the
    // first.
    for (int i = 1; i <= 4; i++)
        EXPECT_EQ(screen->Scroller.ItemAt(i)->LabelHash, VINYL_LAYER_LABEL_WHOLE_CAR) << "layer " << i;
    Send(screen, FE_PAD_RTRIGGER);
    EXPECT_EQ(Context->CartCount(), 0) << "the whole-car vinyl moved";
    EXPECT_EQ(Context->ownedRide.GetPart(64), full);
    Send(screen, VINYL_LAYER_MESSAGE_RECOLOUR);
    EXPECT_EQ(Context->paintMode, 0) << "recolouring a whole-car vinyl";
    EXPECT_EQ(gLastHelpMask & VINYL_LAYER_HELP_RECOLOUR, 0u);
}

TEST_F(VinylAndDecalScreensTest, OnlyARemappableVinylOffersRecolouringAndAMoveSwapsLayers)
{
    const CarPart *flames = Coupe(64, "COUPE_VINYL_FLAMES");   // no REMAP
    const CarPart *stripes = Coupe(65, "COUPE_VINYL_STRIPES"); // REMAP
    ASSERT_NE(flames, nullptr);
    ASSERT_NE(stripes, nullptr);
    // Checks the demo data itself: without one vinyl of each kind, the help-mask checks below
    // would prove nothing.
    ASSERT_FALSE(flames->HasAttribute(bStringHash("REMAP")));
    ASSERT_TRUE(stripes->HasAttribute(bStringHash("REMAP")));
    Context->ownedRide.SetPart(64, flames);
    Context->ownedRide.SetPart(65, stripes);
    Context->previewRide = Context->ownedRide;
    auto *screen = Open<ChooseVinylLayerScreen>("UI_ChooseVinylLayer.fng");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->GetCurrentLayer(), 64);
    // Refreshes the help buttons for the row under the cursor, so the mask read next belongs to
    // layer 64.
    screen->UpdateHeaderTexts();
    EXPECT_EQ(gLastHelpMask & VINYL_LAYER_HELP_RECOLOUR, 0u) << "a recolour button for a vinyl without REMAP";
    Send(screen, VINYL_LAYER_MESSAGE_RECOLOUR);
    EXPECT_EQ(Context->paintMode, 0);
    // Moving to layer 65 must refresh the mask by itself; this time the test does not call
    // UpdateHeaderTexts.
    Send(screen, FE_MESSAGE_PAD_RIGHT);
    ASSERT_EQ(screen->GetCurrentLayer(), 65);
    EXPECT_NE(gLastHelpMask & VINYL_LAYER_HELP_RECOLOUR, 0u);
    // Layer 65's vinyl moves down: the cart gives layer 64 the stripes and layer 65 the flames.
    Send(screen, FE_PAD_LTRIGGER);
    EXPECT_EQ(Context->CartGetLayerPart(64), stripes);
    EXPECT_EQ(Context->CartGetLayerPart(65), flames);
    EXPECT_EQ(screen->GetCurrentLayer(), 64) << "the cursor follows the vinyl";
}

TEST_F(VinylAndDecalScreensTest, AWideBodyOffersOnlyTheOneDecalQuarterLayouts)
{
    // Only the count matters here. The temporary buffer of eight lasts until the end of the full
    // expression, so it is valid throughout the call.
    EXPECT_EQ(ChooseDecalCategory::GetNodeItems(DECAL_NODE_LEFT_QUARTER, std::vector<uint32_t>(8).data()), 2);
    // The same node gave 2 layouts above; with the wide body on the owned ride it must give 1.
    Context->ownedRide.SetPart(CARSLOT_WIDE_BODY, Coupe(CARSLOT_WIDE_BODY, "COUPE_KITW01"));
    // GetNodeItems returns how many places it filled, so with a result of 1 only items[0] is read.
    uint32_t items[8];
    ASSERT_EQ(ChooseDecalCategory::GetNodeItems(DECAL_NODE_LEFT_QUARTER, items), 1);
    EXPECT_EQ(items[0], DECAL_NODE_LEFT_QUARTER_ONE);
    ASSERT_EQ(ChooseDecalCategory::GetNodeItems(DECAL_NODE_RIGHT_QUARTER, items), 1);
    EXPECT_EQ(items[0], DECAL_NODE_RIGHT_QUARTER_ONE);
    auto *screen = Open<ChooseDecalCategory>("UI_DecalMain.fng");
    ASSERT_NE(screen, nullptr);
    // The whole list is compared in order, so an extra, missing or moved entry fails as well.
    EXPECT_EQ(Items(screen), (std::vector<uint32_t>{105, 113, DECAL_NODE_LEFT_DOOR, DECAL_NODE_RIGHT_DOOR,
                                                    DECAL_NODE_LEFT_QUARTER, DECAL_NODE_RIGHT_QUARTER}))
        << "the hood is not offered at the top";
}

TEST_F(VinylAndDecalScreensTest, FewerDecalsOnAQuarterThatHasSomeAsksFirst)
{
    // Slot 57 carries the quarter's layout and slot 140 a decal that the one-decal layout has no
    // place for; that decal is what makes the screen ask.
    const CarPart *four = Coupe(57, "COUPE_DECAL_LEFT_QUARTER_LAYOUT2");
    const CarPart *star = Coupe(140, "DECAL_STAR");
    ASSERT_NE(four, nullptr);
    ASSERT_NE(star, nullptr);
    Context->ownedRide.SetPart(57, four);
    Context->ownedRide.SetPart(140, star);
    auto *screen = Open<ChooseDecalCategory>("UI_DecalMain.fng");
    ASSERT_NE(screen, nullptr);
    Send(screen, FE_MESSAGE_INIT_COMPLETE);
    // Set by hand to stand in the quarter's submenu without walking the cursor there.
    screen->Node = DECAL_NODE_LEFT_QUARTER;
    // Clears any earlier dialog, so DialogYes can only report the question that ChooseItem raises.
    FEResetDialogs();
    screen->ChooseItem(DECAL_NODE_LEFT_QUARTER_ONE);
    EXPECT_EQ(DialogYes(), DECAL_MESSAGE_LAYOUT_CONFIRMED) << "no question before the decal goes";
    EXPECT_EQ(Context->CartCount(), 0) << "the layout changed before the answer";
    Send(screen, DECAL_MESSAGE_LAYOUT_CONFIRMED);
    EXPECT_EQ(Context->CartFindPart(57), Coupe(57, "COUPE_DECAL_ZONE_5"));
    // One pending entry with a null part is a removal. Count tells it apart from a slot the cart
    // does not mention, for which it would give 0.
    EXPECT_EQ(Count(140), 1) << "the decal beyond the layout's places is not taken off";
    EXPECT_EQ(Context->CartFindPart(140), nullptr);
    EXPECT_EQ(screen->Node, DECAL_NODE_LEFT_QUARTER_ONE);
}

TEST_F(VinylAndDecalScreensTest, ADecalAlreadyInTheCartGivesTheAlreadyInstalledNotice)
{
    const CarPart *star = Coupe(121, "DECAL_STAR");
    ASSERT_NE(star, nullptr);
    // Goes into the cart before Open, because the screen picks its starting row from it.
    Context->CartSetPart(121, star);
    // The slot number travels as the package's user data, cast to a pointer, and comes back as
    // screen->Slot.
    auto *screen = Open<ChooseDecalScreen>("UI_DecalsOverlayInvis.fng", (void *)(uintptr_t)121);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->Slot, 121);
    Send(screen, FE_MESSAGE_INIT_COMPLETE);
    ASSERT_EQ(screen->GetCurrentDecal(), star) << "the list does not start on the cart's decal";
    FEResetDialogs();
    Send(screen, FE_MESSAGE_PAD_ACCEPT);
    // Outside free roam the cash is not asked: the one-button notice is the already-installed one.
    EXPECT_EQ(DialogYes(), 0x34DC1BECu);
    EXPECT_EQ(gFECurrentDialog.ButtonCount, 1);
    // Count walks the pending list itself, so a duplicate entry for the slot would show as 2.
    EXPECT_EQ(Count(121), 1) << "a second cart entry";
}

TEST_F(VinylAndDecalScreensTest, RemovingAnOrdinaryLayersVinylGivesBackOnlyThatItemsImage)
{
    Context->ownedRide.SetPart(64, Coupe(64, "COUPE_VINYL_FLAMES"));
    Context->ownedRide.SetPart(65, Coupe(65, "COUPE_VINYL_STRIPES"));
    Context->previewRide = Context->ownedRide;
    auto *screen = Open<ChooseVinylLayerScreen>("UI_ChooseVinylLayer.fng");
    ASSERT_NE(screen, nullptr);
    // Kept from before the removal, so the last check compares the second row with its own earlier
    // image.
    const uint32_t second = screen->Scroller.ItemAt(2)->IconHash;
    FEResetDialogs();
    screen->ChooseLayer(64);
    EXPECT_EQ(DialogYes(), VINYL_LAYER_MESSAGE_REPLACE) << "an occupied layer does not ask";
    // Answers with removal rather than the replacement that the first button stands for.
    Send(screen, VINYL_LAYER_MESSAGE_REMOVE);
    EXPECT_EQ(Context->previewRide.GetPart(64), nullptr);
    EXPECT_EQ(Context->previewRide.GetPart(65), Coupe(65, "COUPE_VINYL_STRIPES"));
    // Row 1 is layer 64: emptied, it falls back to the default image, while layer 65 in row 2
    // keeps its own.
    EXPECT_EQ(screen->Scroller.ItemAt(1)->IconHash, VINYL_LAYER_LABEL_DEFAULT);
    EXPECT_EQ(screen->Scroller.ItemAt(2)->IconHash, second) << "another item's image changed";
}

TEST_F(VinylAndDecalScreensTest, AMoveInTheDecalListShowsTheDecalAndAcceptPutsItIntoTheCart)
{
    auto *screen = Open<ChooseDecalScreen>("UI_DecalsOverlayInvis.fng", (void *)(uintptr_t)121);
    ASSERT_NE(screen, nullptr);
    // At least two entries are needed: the "no decal" row and a real decal to move down to.
    ASSERT_GE(screen->EntryCount(), 2);
    EXPECT_EQ(screen->GetCurrentDecal(), nullptr) << "an empty place starts on \"no decal\"";
    Send(screen, FE_MESSAGE_PAD_DOWN);
    const CarPart *decal = screen->GetCurrentDecal();
    ASSERT_NE(decal, nullptr);
    // Highlighting changes the preview ride at once; the cart stays empty until the question after
    // accept is answered.
    EXPECT_EQ(Context->previewRide.GetPart(121), decal);
    EXPECT_EQ(Context->CartCount(), 0) << "a look is no purchase";
    FEResetDialogs();
    Send(screen, FE_MESSAGE_PAD_ACCEPT);
    ASSERT_EQ(DialogYes(), DECAL_MESSAGE_ADD);
    Send(screen, DECAL_MESSAGE_ADD);
    EXPECT_EQ(Context->CartFindPart(121), decal);
    EXPECT_EQ(Count(121), 1);
    // Once the decal is in the cart the screen starts to close by itself, with no back message
    // sent.
    EXPECT_EQ(screen->Closing, 1);
}

} // namespace
