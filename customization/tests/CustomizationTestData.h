/*
 * Gives shop tests a demo garage, a reset shop session and links that write to a global record
 * instead of reaching the real garage display and cash. Setup runs the base fixture first, clears
 * the record, installs the links and then resets the session; teardown empties the session and
 * restores the links before the base fixture goes.
 */
#pragma once
// The demo garage in the front end's database with career slot 0 as the current car, and the
// customisation links recording what the shops show and pay.
#include "customization/shops/CustomizationContext.h"
#include "customization/CustomizationLinks.h"
#include "cars/tests/GarageTestData.h"
#include "feng/FEDatabase.h"

struct ShopRecord
{
    int Shown = 0;
    // Use it to compare addresses only: ShowRaceCarInGarage, for one, deletes its ride after
    // showing it.
    const RideInfo *LastShown = nullptr;
    int Cash = 0;
    int Animations = 0;
    int LastAnimatedPart = -1;
    bool ModelReady = true;
};

// Being inline, this is one record shared by all test sources that include the header. The link
// lambdas capture nothing and reach it as a global.
inline ShopRecord gShop;

class CustomizationTest : public DemoGarageTest
{
  protected:
    void SetUp() override
    {
        DemoGarageTest::SetUp();
        gShop = ShopRecord();
        gCustomizationLinks.SetGarageCar = [](const RideInfo *ride, int, int) {
            gShop.Shown++;
            gShop.LastShown = ride;
        };
        gCustomizationLinks.GetCash = [] { return gShop.Cash; };
        gCustomizationLinks.SetCash = [](int cash) { gShop.Cash = cash; };
        gCustomizationLinks.IsPlayerCarModelReady = [](int) { return gShop.ModelReady; };
        gCustomizationLinks.GarageAnimateCarPart = [](int part, bool, float) {
            gShop.Animations++;
            gShop.LastAnimatedPart = part;
        };
        TheFEDatabase.GameMode = 0;
        TheFEDatabase.GetRaceOptions().SetRaceType(0);
        Garage().Reset(0);
        // The session is a global that outlives each test, so the cart and the mode fields are put
        // back here by hand.
        Context = &TheShopSession;
        Context->ClearCart();
        Context->entryKind = 0;
        Context->paintMode = 0;
        Context->accessoryMode = 0;
        Context->vinylFromBrowser = 0;
        Context->rimMode = 0;
        Context->brakePaint = 0;
        Context->fromCarList = 0;
    }
    void TearDown() override
    {
        Context->ClearCart();
        Context->ownedRide.Init(-1, 0, 0, 0);
        Context->previewRide.Init(-1, 0, 0, 0);
        Context->garageCar = nullptr;
        ResetCustomizationLinks();
        DemoGarageTest::TearDown();
    }
    static PlayerGarage &Garage() { return TheFEDatabase.Profiles[0].Garage; }
    // The committed ride stored afresh equals what the current car keeps.
    void ExpectStoredRideIsCommitted(const char *after) const
    {
        // Storing the committed ride again gives the expected record, so the test needs no list of
        // part keys of its own.
        StoredRide fresh;
        fresh.Store(Context->ownedRide);
        const StoredRide *kept = Context->garageCar->GetStoredRide();
        // A failed assertion returns from this helper alone, before the null pointer is read; the
        // calling test goes on.
        ASSERT_NE(kept, nullptr) << after;
        EXPECT_EQ(kept->CarTypeKey, fresh.CarTypeKey) << after;
        EXPECT_EQ(memcmp(kept->PartKeys, fresh.PartKeys, sizeof(fresh.PartKeys)), 0) << after;
        EXPECT_EQ(memcmp(&kept->Upgrades, &fresh.Upgrades, sizeof(fresh.Upgrades)), 0) << after;
    }

    ShopSession *Context = nullptr;
};
