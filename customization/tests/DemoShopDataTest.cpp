// The demo's car data carries what the shops read: decal layouts with their decal counts in every
// zone (wide-body zones too), decal textures, vinyls with colours to choose, paints of every
// paint kind a slot asks for, and a custom HUD with its colours.
#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "customization/shops/ShopSlotMaps.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoData.h"
#include "tools/LoadedDemoCars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Loads the demo cars afresh for each test and unloads them afterwards. The tests walk car types
// by index and query the part database through the two helpers, checking the data against the
// limits that the slot maps build in.
class DemoShopDataTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InstallChunkLoaderTable();
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // part database that did not load.
        ASSERT_TRUE(Cars.Load());
        CarCount = (int)GetDemoCarTypeNames().size();
    }
    void TearDown() override
    {
        EXPECT_TRUE(Cars.Unload());
        ResetCarPartDatabase();
    }
    // The parts of a car type for a slot, in database order.
    static std::vector<const CarPart *> Parts(int car, int slot)
    {
        std::vector<const CarPart *> parts;
        // The first match starts the walk and each later call continues from the part before it,
        // until null ends the list. A slot without parts gives an empty vector.
        for (const CarPart *p = TheCarPartDatabase.FindPart(car, slot, 0, nullptr, -1); p != nullptr;
             p = TheCarPartDatabase.FindNextPart(p, car, slot, 0, -1))
            parts.push_back(p);
        return parts;
    }
    static uint32_t Attribute(const CarPart *part, const char *name)
    {
        return part->GetAttribute(bStringHash(name), 0);
    }

    LoadedDemoCars Cars;
    int CarCount = 0;
};

TEST_F(DemoShopDataTest, EveryDecalZoneHasLayoutsThatCountTheirDecals)
{
    // Without this check an empty car list would skip the loop and the test would pass having
    // looked at nothing.
    ASSERT_GT(CarCount, 0);
    for (int car = 0; car < CarCount; car++)
    {
        for (int zone = CARSLOT_DECAL_HOOD; zone <= CARSLOT_WIDEBODY_DECAL_RIGHT_QUARTER; zone++)
        {
            int layouts = 0;
            for (const CarPart *p : Parts(car, zone))
            {
                const uint32_t decals = Attribute(p, "NUM_DECALS");
                EXPECT_GE(decals, 1u) << "car " << car << " zone " << zone;
                // The limit is the divisor used by GetDecalZoneForTextureSlot: a ninth decal would
                // fall into the next zone's texture slots.
                EXPECT_LE(decals, 8u) << "a zone has eight texture slots";
                // Only parts whose type is the zone's own count as layouts, though every part
                // found for the zone must keep to the decal limits.
                layouts += p->GetPartType() == GetPartTypeForSlot(zone) ? 1 : 0;
            }
            EXPECT_GE(layouts, 1) << "car " << car << " zone " << zone;
        }
        // The decal screen chooses between two layouts of the hood and of each quarter.
        for (int zone : {52, 57, 58})
            EXPECT_GE(Parts(car, zone).size(), 2u) << "car " << car << " zone " << zone;
        // The first and last texture slots are sampled; the ones between them are not checked
        // here.
        EXPECT_FALSE(Parts(car, CARSLOT_DECAL_HOOD_TEX0).empty()) << "decal textures";
        EXPECT_FALSE(Parts(car, CARSLOT_DECAL_TEX_LAST).empty()) << "decal textures";
    }
}

TEST_F(DemoShopDataTest, VinylsPaintsAndTheHudAreThereForTheShops)
{
    for (int car = 0; car < CarCount; car++)
    {
        int recolourable = 0;
        for (const CarPart *p : Parts(car, CARSLOT_VINYL_LAYER0))
        {
            const uint32_t n = Attribute(p, "NUMREMAPCOLOURS");
            // GetVinylColourSlot accepts colours 1 to 4, so a fifth colour would have no slot.
            EXPECT_LE(n, 4u) << "a layer has four colour slots";
            recolourable += n > 0 ? 1 : 0;
        }
        EXPECT_GE(recolourable, 1) << "car " << car;

        for (int slot = 0; slot < CAR_SLOT_COUNT; slot++)
        {
            // Asking the shops' own table about every slot means a paint slot added there is
            // tested without a change here. Slots 77 to 92, for example, each need a part whose
            // base name key is the hash of VINYL.
            const uint32_t kind = GetPaintKindForSlot(slot);
            if (kind == 0)
                continue;
            bool found = false;
            for (const CarPart *p : Parts(car, slot))
                found = found || p->GetBaseNameKey() == kind;
            EXPECT_TRUE(found) << "car " << car << ": no paint for slot " << slot;
        }

        int huds = 0;
        // A HUD part with index 0 is not counted, so at least one part must carry a nonzero index.
        for (const CarPart *p : Parts(car, CARSLOT_CUSTOM_HUD))
            huds += Attribute(p, "HUDINDEX") != 0 ? 1 : 0;
        EXPECT_GE(huds, 1) << "car " << car;
        for (int slot : {CARSLOT_HUD_BACKING_COLOUR, CARSLOT_HUD_NEEDLE_COLOUR, CARSLOT_HUD_CHARACTER_COLOUR})
        {
            const std::vector<const CarPart *> colours = Parts(car, slot);
            // This has to be fatal, because front() on an empty vector is undefined.
            ASSERT_FALSE(colours.empty()) << "car " << car << " slot " << slot;
            const CarPart *c = colours.front();
            // The sum is 0 only when all three attributes are 0, so the first colour listed fails
            // if it is pure black or has no colour values; 0, 0, 1 passes.
            EXPECT_NE(Attribute(c, "RED") + Attribute(c, "GREEN") + Attribute(c, "BLUE"), 0u);
        }
    }
}
