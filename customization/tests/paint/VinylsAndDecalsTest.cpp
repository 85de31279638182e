// Vinyl layers and decals in the shops: cart editing of layers and colours, the decal counts of
// zones and layouts on plain and wide bodies, the decal row and decal part lists.
#include "customization/tests/ShopMenuTestData.h"

#include "customization/paint/DecalPartList.h"
#include "customization/paint/DecalRow.h"
#include "customization/paint/DecalZones.h"
#include "customization/shops/ShopSlotMaps.h"
#include "feng/screens/FEngFunctions.h"

// Runs the paint shop's context against the demo coupe and checks how cart entries, the owned ride
// and the body type together decide what a slot holds. The cart tests append entries to the
// pending list by slot number, call one edit, and count what is left. The zone tests set layouts
// on the owned ride first and then in the cart, because the cart's entry is read ahead of the
// ride's. The last two tests drive the decal row and the part lists directly, without going
// through the cart.
class VinylsAndDecalsTest : public ShopMenuTest
{
  protected:
    // The base SetUp must run first, since Begin is called on the Context it leaves behind. A
    // failed assertion here makes GoogleTest skip the test body, so no test runs on a context that
    // did not begin.
    void SetUp() override
    {
        ShopMenuTest::SetUp();
        ASSERT_TRUE(Context->Begin(SHOP_KIND_PAINT));
    }
    // Compares the slot only, so entries with a null part are counted too. The cast holds as long
    // as the pending list contains nothing but SelectablePart nodes.
    int Count(int slot) const
    {
        int n = 0;
        for (bNode *node = Context->pendingList.GetHead(); node != Context->pendingList.EndOfList(); node = node->GetNext())
            n += ((SelectablePart *)node)->Slot == slot ? 1 : 0;
        return n;
    }
    static const CarPart *Coupe(int slot, const char *name) { return Part("COUPE", slot, name); }
    static const CarPart *Colour(int slot, const char *name) { return Part("COUPE", slot, name); }
    // Sets the kit straight on the owned ride, past the preview and the cart, so the zone
    // functions see a wide body at once.
    void MakeWidebody() { Context->ownedRide.SetPart(CARSLOT_WIDE_BODY, Coupe(CARSLOT_WIDE_BODY, "COUPE_KITW01")); }
};

TEST_F(VinylsAndDecalsTest, CartEditsReplaceSlotsAndRemoveLayersWithTheirColours)
{
    const CarPart *flames = Coupe(64, "COUPE_VINYL_FLAMES");
    const CarPart *red = Colour(77, "VINYL_L1_COLOR03");
    ASSERT_NE(red, nullptr);
    Context->CartAppend(64, nullptr);
    Context->CartAppend(64, flames);
    // Slot 64 holds two entries at this point, one empty and one with the flames. CartSetPart
    // leaves a single entry for the slot and returns it.
    SelectablePart *entry = Context->CartSetPart(64, flames);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Count(64), 1);
    EXPECT_EQ(Context->CartSetPart(65, nullptr), nullptr) << "no part: nothing changes";
    Context->CartAppend(77, red);
    // The slots used in these tests fit four colours per layer from 77 on: 77 to 80 for layer 64,
    // 81 to 84 for layer 65. Slots 77 and 80 are therefore the two ends of layer 64's range, and
    // 81 is the first slot past it.
    Context->CartAppend(80, red);
    Context->CartAppend(81, red); // the next layer's colour
    Context->CartRemoveLayer(64);
    EXPECT_EQ(Count(64) + Count(77) + Count(80), 0);
    EXPECT_EQ(Count(81), 1);
    // Slot 76 lies just below the first colour slot, so the call must leave the 81 entry alone.
    // The count of 0 then comes from the second call.
    Context->CartRemoveColourSlot(76); // not a colour slot
    Context->CartRemoveColourSlot(81);
    EXPECT_EQ(Context->CartCount(), 0);
}

TEST_F(VinylsAndDecalsTest, PruneDropsUnchangedLayersWithTheirColours)
{
    const CarPart *stripes = Coupe(65, "COUPE_VINYL_STRIPES");
    const CarPart *red = Colour(81, "VINYL_L1_COLOR03");
    const CarPart *blue = Colour(82, "VINYL_L1_COLOR04");
    // Pruning compares the cart with the owned ride, so the ride needs the same stripes and red
    // before the entries can count as unchanged.
    Context->ownedRide.SetPart(65, stripes);
    Context->ownedRide.SetPart(81, red);
    // The layer as committed, with an unchanged colour: the whole layer leaves.
    Context->CartAppend(65, stripes);
    Context->CartAppend(81, red);
    Context->CartAppend(66, nullptr); // an empty entry of an empty layer leaves too
    Context->CartPruneLayers();
    EXPECT_EQ(Context->CartCount(), 0);
    // A changed colour keeps the layer.
    Context->CartAppend(65, stripes);
    Context->CartAppend(81, red);
    // One differing colour is enough: 65 and 81 still equal the ride, but 82 does not, so all
    // three entries stay together. Dropping the two equal ones would leave a colour in the cart
    // without its layer.
    Context->CartAppend(82, blue);
    Context->CartPruneLayers();
    EXPECT_EQ(Context->CartCount(), 3);
}

TEST_F(VinylsAndDecalsTest, ZonesReadTheCartThenTheCommittedLayoutAndTheWideBodyZones)
{
    Context->ownedRide.SetPart(CARSLOT_DECAL_HOOD, nullptr);
    EXPECT_EQ(GetZoneDecalCount(CARSLOT_DECAL_HOOD), 0) << "no layout in the zone";
    // Slots 51 and 63 give 0 decals instead of failing.
    EXPECT_EQ(GetZoneDecalCount(51), 0);
    EXPECT_EQ(GetZoneDecalCount(63), 0);
    // Layouts are numbered from 1, while the part name of the first one ends in 0. A number past
    // the last layout gives null, so callers have to check the result.
    const CarPart *hood1 = FindDecalLayout(CARSLOT_DECAL_HOOD, 1);
    const CarPart *hood2 = FindDecalLayout(CARSLOT_DECAL_HOOD, 2);
    EXPECT_EQ(hood1, Coupe(CARSLOT_DECAL_HOOD, "COUPE_DECAL_ZONE_0"));
    EXPECT_EQ(hood2, Coupe(CARSLOT_DECAL_HOOD, "COUPE_DECAL_HOOD_LAYOUT2"));
    EXPECT_EQ(FindDecalLayout(CARSLOT_DECAL_HOOD, 3), nullptr);
    Context->ownedRide.SetPart(CARSLOT_DECAL_HOOD, hood1);
    EXPECT_EQ(GetZoneDecalCount(CARSLOT_DECAL_HOOD), 3);
    Context->CartAppend(CARSLOT_DECAL_HOOD, nullptr); // an entry without a part does not count
    // The empty entry appended before this one is passed over, and the second layout's 5 decals
    // replace the 3 of the layout on the ride.
    Context->CartAppend(CARSLOT_DECAL_HOOD, hood2);
    EXPECT_EQ(GetZoneDecalCount(CARSLOT_DECAL_HOOD), 5);

    // On a wide body the left door is read in its wide-body zone.
    const CarPart *door = Coupe(CARSLOT_DECAL_LEFT_DOOR, "COUPE_DECAL_ZONE_3");
    Context->ownedRide.SetPart(CARSLOT_DECAL_LEFT_DOOR, door);
    EXPECT_EQ(GetZoneDecalCount(CARSLOT_DECAL_LEFT_DOOR), 4);
    MakeWidebody();
    // The test puts nothing in slot 59 itself. The ride already holds this layout there, and the
    // count of 5 below comes from it, not from the 4 decals of the door layout in slot 55.
    EXPECT_EQ(Context->ownedRide.GetPart(59), Coupe(59, "COUPE_WIDE1_DECAL_LEFT_DOOR_RECT_MEDIUM"));
    EXPECT_EQ(GetZoneDecalCount(CARSLOT_DECAL_LEFT_DOOR), 5) << "zone 55 is read as 59, with its own layout";
    // The entry is filed under 59, the slot that zone 55 is redirected to. Asking for either slot
    // then gives the same 6.
    Context->CartAppend(59, Coupe(59, "COUPE_WIDE_DECAL_LEFT_DOOR_LAYOUT"));
    EXPECT_EQ(GetZoneDecalCount(CARSLOT_DECAL_LEFT_DOOR), 6) << "the cart's layout first";
    EXPECT_EQ(GetZoneDecalCount(59), 6);
    EXPECT_EQ(FindDecalLayout(CARSLOT_DECAL_LEFT_DOOR, 1), Coupe(59, "COUPE_WIDE1_DECAL_LEFT_DOOR_RECT_MEDIUM"));
}

TEST_F(VinylsAndDecalsTest, LayoutChangeComparesTheChosenLayoutWithTheZone)
{
    // Layout 2 of the left quarter takes 4 decals.
    Context->ownedRide.SetPart(57, Coupe(57, "COUPE_DECAL_LEFT_QUARTER_LAYOUT2"));
    // The choice 0x20007 stands for a layout with 4 decals. Only the decal counts are compared
    // here: 4 on the ride gives no change, and the 2 of the next layout gives one.
    EXPECT_FALSE(IsDecalLayoutChangedFor(0x20007)) << "4 against 4";
    Context->ownedRide.SetPart(57, Coupe(57, "COUPE_DECAL_ZONE_5"));
    EXPECT_TRUE(IsDecalLayoutChangedFor(0x20007)) << "4 against 2";
    EXPECT_FALSE(IsDecalLayoutChangedFor(0x20006));
    EXPECT_FALSE(IsDecalLayoutChangedFor(0x20005)) << "no zone: nothing to change";

    // Both variables start uninitialised, so GetDecalLayoutChoice has to write them even for a
    // choice without a zone. For 0x2000C it gives CARSLOT_MISC and index 0.
    int zone, index;
    GetDecalLayoutChoice(0x2000B, &zone, &index);
    EXPECT_EQ(zone, CARSLOT_DECAL_HOOD);
    EXPECT_EQ(index, 2);
    GetDecalLayoutChoice(0x2000C, &zone, &index);
    EXPECT_EQ(zone, CARSLOT_MISC);
    EXPECT_EQ(index, 0);
}

TEST_F(VinylsAndDecalsTest, AnyDecalInZoneChecksTheSlotsOfTheLargerLayout)
{
    // The hood's layouts take 3 and 5 decals: texture slots 97..101.
    const CarPart *star = Part("COUPE", 101, "DECAL_STAR");
    ASSERT_NE(star, nullptr);
    EXPECT_FALSE(AnyDecalInZoneFor(0x2000A));
    // The hood's textures start at 97, so the larger layout of 5 ends at 97 + 5 - 1 = 101. Slot
    // 102 is the first one outside, and 101 is reached by the larger layout only.
    Context->CartAppend(102, Part("COUPE", 102, "DECAL_STAR"));
    EXPECT_FALSE(AnyDecalInZoneFor(0x2000A)) << "slot 102 is beyond both layouts";
    Context->CartAppend(101, star);
    EXPECT_TRUE(AnyDecalInZoneFor(0x2000A));
    EXPECT_FALSE(AnyDecalInZoneFor(0x20005));
    // Empties slots 101 and 102, so that the checks below depend on slot 137 alone.
    Context->ClearCart();
    // A committed decal counts unless the cart has an empty entry over it... which still counts it.
    Context->ownedRide.SetPart(137, Part("COUPE", 137, "DECAL_STAR"));
    EXPECT_TRUE(AnyDecalInZoneFor(0x20006));
    Context->CartAppend(137, nullptr);
    EXPECT_TRUE(AnyDecalInZoneFor(0x20006));
    EXPECT_FALSE(AnyDecalInZoneFor(0x20008));
}

TEST_F(VinylsAndDecalsTest, DecalRowWrapsBothWaysAndAnEmptyListStaysAtZero)
{
    DecalListEntry entries[6];
    // The label hashes run from 0x100 to 0x105, which lets a check tell the entries apart. The
    // shared name STAR gives all six the same icon.
    for (int i = 0; i < 6; i++)
        entries[i] = {0x100u + i, "STAR"};
    DecalList list = {0xABCu, 6, entries};
    FEngTestObjects made;
    FEObject *name = made.Make("NAME", FE_OBJECT_STRING, 0.0f, 0.0f, 10.0f, 10.0f);
    FEObject *text = made.Make("TEXT", FE_OBJECT_STRING, 0.0f, 0.0f, 10.0f, 10.0f);
    FEObject *icon = made.Make("ICON", FE_OBJECT_IMAGE, 0.0f, 0.0f, 10.0f, 10.0f);
    FEObject *left = made.Make("LEFT", FE_OBJECT_IMAGE, 0.0f, 0.0f, 10.0f, 10.0f);
    FEObject *right = made.Make("RIGHT", FE_OBJECT_IMAGE, 0.0f, 0.0f, 10.0f, 10.0f);
    DecalRow row(&list);
    // The row's objects are attached by hand, and Act later writes labels, icon and blinks through
    // these pointers.
    row.LeftArrow = left;
    row.RightArrow = right;
    row.Main = name;
    row.Value = text;
    row.Icon = icon;
    EXPECT_EQ(row.LabelOffsetX, -232.0f);
    EXPECT_EQ(row.LabelOffsetY, -64.0f);
    row.Index = 5;
    // Left moves the index up and right moves it down. From 5, left goes past the last of the six
    // entries to 0, and right then goes from 0 back to 5.
    row.Act(nullptr, FE_MESSAGE_PAD_LEFT);
    EXPECT_EQ(row.Index, 0);
    EXPECT_EQ(text->LabelHash, 0x100u);
    EXPECT_EQ(name->LabelHash, 0xABCu);
    EXPECT_EQ(FEngGetTextureHash(icon), (uint32_t)DECAL_ICON_MISSING) << "no DECAL_ICON_STAR texture is loaded";
    row.Act(nullptr, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(row.Index, 5);
    // The two steps may have marked the icon dirty. Clearing the flag here means the check at the
    // end sees only what the button press does.
    icon->Flags &= ~FE_OBJ_DIRTY;
    row.Act(nullptr, FE_MESSAGE_BUTTON_PRESSED);
    EXPECT_EQ(row.Index, 5);
    EXPECT_EQ(made.Starts(left, "Blink"), 1) << "each step blinks its own arrow";
    EXPECT_EQ(made.Starts(right, "Blink"), 1);
    EXPECT_FALSE(icon->Flags & FE_OBJ_DIRTY) << "the same texture leaves the icon unchanged";

    // With a count of 0 there is no entry to wrap to and the entry pointer is null, so a step must
    // neither take a remainder by the count nor read an entry.
    DecalList empty = {0, 0, nullptr};
    DecalRow none(&empty);
    none.Act(nullptr, FE_MESSAGE_PAD_LEFT);
    none.Act(nullptr, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(none.Index, 0);
}

TEST_F(VinylsAndDecalsTest, DecalPartListsSplitByName)
{
    DecalPartList same, other;
    // The flag picks one half of the split: true asks for the parts whose NAME is their kind,
    // false for the rest. The three demo decals of slot 120 all land in the second half.
    EXPECT_EQ(BuildDecalPartList(120, &same, true), 0) << "the demo decals' NAME is not their kind";
    EXPECT_EQ(BuildDecalPartList(120, &other, false), 3);
    EXPECT_EQ(other.GetPart(0), Part("COUPE", 120, "DECAL_STAR"));
    // Slots 96 and 153 are just outside the decal texture slots. The call returns 0 but leaves the
    // list as it was, with the 3 parts of slot 120, so a caller must go by the returned count and
    // not by the list.
    EXPECT_EQ(BuildDecalPartList(96, &other, false), 0);
    EXPECT_EQ(BuildDecalPartList(153, &other, false), 0);
    EXPECT_EQ(other.Count(), 3);
}
