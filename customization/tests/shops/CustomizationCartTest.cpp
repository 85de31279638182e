// The cart of the customisation context: layers and full vinyls, decal slots and their pruning,
// the price, and collecting a layer's entries.
#include "customization/tests/CustomizationTestData.h"

#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerUnlocks.h"

// Exercises the cart as a plain list of slot and part entries in which a null part has a meaning
// of its own: the slot is to be emptied. Each test fills the cart in a chosen order, sets the
// owned ride where the result depends on what is installed, and makes one kind of edit. The
// entries left are then checked by slot and by count. The context is begun as a paint shop before
// each test.
class CartTest : public CustomizationTest
{
  protected:
    void SetUp() override
    {
        CustomizationTest::SetUp();
        ASSERT_TRUE(Context->Begin(SHOP_KIND_PAINT));
    }
    // Entries with a null part are counted as well, which the tests need in order to see the empty
    // entries a removal leaves.
    int Count(int slot) const
    {
        int n = 0;
        for (bNode *node = Context->pendingList.GetHead(); node != Context->pendingList.EndOfList(); node = node->GetNext())
            n += ((SelectablePart *)node)->Slot == slot ? 1 : 0;
        return n;
    }
    static const CarPart *Decal(int slot) { return Part("COUPE", slot, "DECAL_STAR"); }
};

TEST_F(CartTest, RemovingADecalSlotLeavesAnEmptyEntryOnlyForAnInstalledDecal)
{
    ASSERT_NE(Decal(120), nullptr);
    Context->CartAppend(120, Decal(120));
    // The part comes from slot 121 but is filed under 120. Removal goes by the slot of the entry,
    // so both entries of 120 leave and the one filed under 121 stays.
    Context->CartAppend(120, Part("COUPE", 121, "DECAL_FLAME"));
    Context->CartAppend(121, Decal(121));
    Context->CartRemoveDecalSlot(120);
    EXPECT_EQ(Count(120), 0);
    EXPECT_EQ(Count(121), 1);

    // With a decal installed on the ride, dropping the entry alone would let the installed decal
    // show again. The empty entry left in its place records that it is to be taken off.
    Context->ownedRide.SetPart(120, Decal(120));
    Context->CartAppend(120, Decal(120));
    Context->CartRemoveDecalSlot(120);
    ASSERT_EQ(Count(120), 1);
    EXPECT_EQ(Context->CartFindPart(120), nullptr);
    // A null part asks for the empty entry itself, so this is true exactly where CartFindPart
    // finds no part.
    EXPECT_TRUE(Context->CartHasDecal(120, nullptr));
    EXPECT_FALSE(Context->CartHasDecal(120, Decal(120)));

    Context->CartRemoveDecalSlot(96); // not a decal texture slot
    Context->CartRemoveDecalSlot(153);
    // The two entries are the empty one of slot 120 and the decal of slot 121.
    EXPECT_EQ(Context->CartCount(), 2);
    Context->CartAppend(CARSLOT_DECAL_HOOD, Part("COUPE", CARSLOT_DECAL_HOOD, "COUPE_DECAL_ZONE_0"));
    // Zone layouts go together with the textures. No empty entry is left for slot 120 although its
    // decal is still installed, unlike in CartRemoveDecalSlot.
    Context->CartRemoveAllDecals();
    EXPECT_EQ(Context->CartCount(), 0);
}

TEST_F(CartTest, PriceSkipsDecalZonesAndEmptyEntries)
{
    const CarPart *hood = Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED");
    const CarPart *zone = Part("COUPE", CARSLOT_DECAL_HOOD, "COUPE_DECAL_ZONE_0");
    ASSERT_NE(zone, nullptr);
    Context->CartAppend(CARSLOT_HOOD, hood);
    Context->CartAppend(CARSLOT_DECAL_HOOD, zone);
    // Slot 58 is left out of the price just like the hood zone.
    Context->CartAppend(58, zone);
    Context->CartAppend(CARSLOT_ROOF, nullptr);
    EXPECT_EQ(Context->CartTotal(), GetPartUnlockValue(CARSLOT_HOOD, hood));
    EXPECT_GT(Context->CartTotal(), 0);
    // Shows that the zone is skipped on purpose: its price is above 0, so adding it would have
    // changed the total.
    EXPECT_GT(GetPartUnlockValue(CARSLOT_DECAL_HOOD, zone), 0); // decal zones have a price, left out here
    // Only the zones are free of charge. A decal in a texture slot adds its own price to the
    // hood's.
    Context->CartAppend(120, Decal(120));
    EXPECT_EQ(Context->CartTotal(), GetPartUnlockValue(CARSLOT_HOOD, hood) + GetPartUnlockValue(120, Decal(120)));
}

TEST_F(CartTest, LayersAndFullVinyls)
{
    const CarPart *flames = Part("COUPE", 64, "COUPE_VINYL_FLAMES");
    const CarPart *full = Part("COUPE", 65, "COUPE_VINYL_FULL_ART");
    // The second argument of CartHasLayer says whether an entry without a part counts as having
    // the layer.
    Context->CartAppend(66, nullptr);
    EXPECT_FALSE(Context->CartHasLayer(66, false));
    EXPECT_TRUE(Context->CartHasLayer(66, true));
    Context->CartAppend(64, flames);
    EXPECT_FALSE(Context->CartHasFullVinyl());
    // Without a full vinyl the slot asked for decides, so the empty 66 entry in front of the
    // flames does not matter.
    EXPECT_EQ(Context->CartGetLayerPart(64), flames);
    // The flames stay in the cart, yet asking for layer 64 no longer finds them. The entries are
    // now 66, 64, 65 in that order, and the first one is empty.
    Context->CartAppend(65, full);
    EXPECT_TRUE(Context->CartHasFullVinyl());
    EXPECT_EQ(Context->CartGetLayerPart(64), nullptr); // the first layer entry (66, empty) speaks for all
    EXPECT_EQ(Context->CartGetLayerPart(63), nullptr);
}

TEST_F(CartTest, PruneDropsUnchangedDecalsButKeepsZonesWithTheirTextures)
{
    const CarPart *zone = Part("COUPE", CARSLOT_DECAL_HOOD, "COUPE_DECAL_ZONE_0");
    Context->ownedRide.SetPart(CARSLOT_DECAL_HOOD, zone);
    // Only slot 130 is given a decal on the ride. Slot 97 differs from the ride and slot 131
    // agrees with it by being empty on both sides.
    Context->ownedRide.SetPart(130, Decal(130));
    Context->CartAppend(CARSLOT_DECAL_HOOD, zone);     // unchanged, but hood texture 97 is in the cart
    Context->CartAppend(97, Decal(97));                // changed: kept
    Context->CartAppend(130, Decal(130));              // unchanged: dropped
    Context->CartAppend(131, nullptr);                 // unchanged empty: dropped
    Context->CartAppend(CARSLOT_HOOD, nullptr);        // not a decal: kept
    Context->CartPrune();
    EXPECT_EQ(Count(CARSLOT_DECAL_HOOD), 1);
    EXPECT_EQ(Count(97), 1);
    EXPECT_EQ(Count(130), 0);
    EXPECT_EQ(Count(131), 0);
    EXPECT_EQ(Count(CARSLOT_HOOD), 1);

    // Takes out the zone and texture 97 together, so the zone appended next stands alone and
    // equals the ride's.
    Context->CartRemoveAllDecals();
    Context->CartAppend(CARSLOT_DECAL_HOOD, zone); // without its texture the unchanged zone goes
    Context->CartPrune();
    EXPECT_EQ(Count(CARSLOT_DECAL_HOOD), 0);
}

TEST_F(CartTest, CollectLayerEntriesTakesTheCartsOrTheRidesLayer)
{
    const CarPart *tribal = Part("COUPE", 67, "COUPE_VINYL_TRIBAL");
    const CarPart *white = Part("COUPE", 89, "VINYL_L1_COLOR01");
    const CarPart *red = Part("COUPE", 92, "VINYL_L1_COLOR03");
    ASSERT_NE(white, nullptr);
    // The ride comes with colours in layer 67's four slots, and each would be collected as an
    // entry. Clearing them leaves just the two set below.
    for (int slot = 89; slot <= 92; slot++)
        Context->ownedRide.SetPart(slot, nullptr); // the stock colours go
    Context->ownedRide.SetPart(67, tribal);
    Context->ownedRide.SetPart(89, white);
    Context->ownedRide.SetPart(92, red);
    bList list;
    // The cart has nothing for layer 67, so the entries are built from the ride: the layer first,
    // then its colours in rising slot order. The empty slots 90 and 91 give no entry.
    Context->CollectLayerEntries(&list, 67);
    ASSERT_EQ(list.CountElements(), 3);
    const int slots[3] = {67, 89, 92};
    int i = 0;
    for (bNode *node = list.GetHead(); node != list.EndOfList(); node = node->GetNext(), i++)
        EXPECT_EQ(((SelectablePart *)node)->Slot, slots[i]);
    // The collected entries belong to the caller, who takes each one off the list before
    // destroying it. The list is used again below, so it has to be empty by then.
    while (!list.IsEmpty())
        SelectablePart::Destroy((SelectablePart *)list.RemoveHead());

    // With the layer in the cart, its entries and its colour slots' move over; the rest stays.
    Context->CartAppend(66, nullptr);
    Context->CartAppend(86, white);
    Context->CartAppend(90, red);
    Context->CartAppend(CARSLOT_HOOD, nullptr);
    // Slot 86 is one of layer 66's colours, but 90 belongs to layer 67. Of the four entries, 66
    // and 86 move to the list, while 90 and the hood stay in the cart.
    Context->CollectLayerEntries(&list, 66);
    EXPECT_EQ(list.CountElements(), 2);
    EXPECT_EQ(Context->CartCount(), 2);
    while (!list.IsEmpty())
        SelectablePart::Destroy((SelectablePart *)list.RemoveHead());

    // A layer that neither the cart nor the ride has gives one empty entry.
    Context->CollectLayerEntries(&list, 65);
    ASSERT_EQ(list.CountElements(), 1);
    EXPECT_EQ(((SelectablePart *)list.GetHead())->Part, nullptr);
    SelectablePart::Destroy((SelectablePart *)list.RemoveHead());
}
