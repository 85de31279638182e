// The parts browser on its demo package: the opening dialog holds the row until it is answered,
// the three presets are looked at but refuse accept with the refusal sound, and stepping to the
// second kit and back shows the kit, then the owned car unchanged.
#include "fe/shops/tests/ShopScreensTestData.h"

#include "cars/garage/StoredRide.h"
#include "fe/shops/PartSelectionScreen.h"
#include "feng/FEMessages.h"
#include "feng/screens/FESounds.h"

#include <cstring>

namespace
{

const char kBrowser[] = "UI_GenericParts_Browser.fng";

class PartSelectionScreenTest : public ShopScreensTest
{
  protected:
    // Enter runs before the screen is opened, so the screen is created inside a career-home visit.
    // The free-roam test does its own Enter and does not use this helper.
    PartSelectionScreen *OpenBrowser()
    {
        Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
        return Open<PartSelectionScreen>(kBrowser);
    }
    static void Send(PartSelectionScreen *screen, uint32_t message)
    {
        screen->NotificationMessage(message, nullptr, 1, nullptr);
    }
    // Both rides go through StoredRide and only their PartKeys are compared, so a difference in
    // some other field of RideInfo does not count as a changed car.
    static bool SameParts(const RideInfo &a, const RideInfo &b)
    {
        StoredRide sa, sb;
        sa.Store(a);
        sb.Store(b);
        return std::memcmp(sa.PartKeys, sb.PartKeys, sizeof(sa.PartKeys)) == 0;
    }
    // With no current entry this gives 0, so a comparison with an entry's hash fails as an
    // ordinary expectation and no null pointer is read.
    static uint32_t CurrentKey(const PartSelectionScreen *screen)
    {
        return screen->GetCurrentEntry() != nullptr ? (uint32_t)screen->GetCurrentEntry()->Key : 0;
    }
};

TEST_F(PartSelectionScreenTest, NoInputUntilTheOpeningDialogIsAnswered)
{
    PartSelectionScreen *screen = OpenBrowser();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->CategoryCount, 3);
    EXPECT_EQ(CurrentKey(screen), FEHashUpper("PREVIOUS"));
    // This only reads which message the yes button would send. The answer reaches the screen when
    // the test sends that message itself further down.
    EXPECT_EQ(DialogYes(), PARTS_MESSAGE_OPENING_DONE) << "the opening dialog is up";
    Send(screen, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(CurrentKey(screen), FEHashUpper("PREVIOUS")) << "the row moved before the dialog was answered";
    Send(screen, PARTS_MESSAGE_OPENING_DONE);
    EXPECT_EQ(screen->DialogStage, 1);
    Send(screen, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(CurrentKey(screen), FEHashUpper("DEMO_KIT_1"));
}

TEST_F(PartSelectionScreenTest, ThePresetsRefuseAcceptWithTheRefusalSound)
{
    PartSelectionScreen *screen = OpenBrowser();
    ASSERT_NE(screen, nullptr);
    Send(screen, PARTS_MESSAGE_OPENING_DONE);
    // The dialog state is cleared so that a non-zero handle inside the loop can only come from a
    // dialog opened by an accept.
    FEResetDialogs();
    for (int entry = 0; entry < 3; entry++)
    {
        ASSERT_TRUE(screen->GetCurrentEntry()->NoChoice) << entry;
        const int sounds = GetFrontEndSoundCount();
        Send(screen, FE_MESSAGE_PAD_ACCEPT);
        Send(screen, FE_MESSAGE_BUTTON_PRESSED);
        // Two messages were sent, the pad's accept and the button press, and the count rises by
        // one for each. A press that stayed silent would leave it at sounds + 1.
        EXPECT_EQ(GetFrontEndSoundCount(), sounds + 2) << entry;
        EXPECT_EQ(GetLastFrontEndSound(), FEngGetSoundId(FE_SOUND_WRONG, 0)) << entry;
        EXPECT_EQ(gFECurrentDialog.Handle, 0) << "entry " << entry << " opened a dialog";
        Send(screen, FE_MESSAGE_PAD_RIGHT);
    }
}

TEST_F(PartSelectionScreenTest, TheSecondKitThenPreviousShowsTheKitThenTheOwnedCarUnchanged)
{
    PartSelectionScreen *screen = OpenBrowser();
    ASSERT_NE(screen, nullptr);
    Send(screen, PARTS_MESSAGE_OPENING_DONE);
    // This has to be a copy, because the last check compares the context's own ride with it to
    // find a change made in place.
    RideInfo owned = Context->ownedRide;
    Send(screen, FE_MESSAGE_PAD_RIGHT);
    Send(screen, FE_MESSAGE_PAD_RIGHT);
    ASSERT_EQ(CurrentKey(screen), FEHashUpper("DEMO_KIT_2"));
    EXPECT_FALSE(SameParts(Context->previewRide, owned)) << "the kit is not on the preview";
    // The addresses are compared, which tells the preview ride from the owned ride even when both
    // carry the same parts.
    EXPECT_EQ(gShop.LastShown, &Context->previewRide);
    Send(screen, FE_MESSAGE_PAD_LEFT);
    Send(screen, FE_MESSAGE_PAD_LEFT);
    ASSERT_EQ(CurrentKey(screen), FEHashUpper("PREVIOUS"));
    EXPECT_EQ(gShop.LastShown, &Context->ownedRide);
    EXPECT_TRUE(SameParts(Context->previewRide, owned));
    EXPECT_TRUE(SameParts(Context->ownedRide, owned)) << "the owned car changed";
}

TEST_F(PartSelectionScreenTest, InFreeRoamTheCareerCarIsShownOnlyWhenTheGarageIsNotUp)
{
    FreeRoam();
    Enter(CUSTOMIZE_ORIGIN_SHOP);
    int shown = gShop.Shown;
    ASSERT_NE(Open<PartSelectionScreen>(kBrowser), nullptr);
    EXPECT_EQ(gShop.Shown, shown + 1) << "the career car is not shown without the garage";
    FEngPopPackage(kBrowser);
    Frame();
    ASSERT_TRUE(FEngPushPackage("GarageMain.fng", nullptr, 1, nullptr));
    Frame();
    ASSERT_TRUE(FEngIsPackageActive("GarageMain.fng"));
    // The count is read again after the garage came up, so a car shown during that push is not
    // blamed on the browser.
    shown = gShop.Shown;
    ASSERT_NE(Open<PartSelectionScreen>(kBrowser), nullptr);
    EXPECT_EQ(gShop.Shown, shown) << "the garage that is up was given the car again";
}

} // namespace
