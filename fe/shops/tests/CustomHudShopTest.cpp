// The custom HUD shop on its demo packages: a style without colours ("HUDINDEX" 0) goes straight to
// the fit dialog, a style with colours runs the backing, character and needle stages before the
// purchase dialog, back in the character stage returns to the backing stage with the stored
// backing colour on the preview, and the swatch index stays within the colours offered.
#include "fe/shops/tests/AccessoryShopTestData.h"

#include "cars/parts/CarSlots.h"
#include "customization/paint/HudColourPreview.h"
#include "fe/garage/GarageMainScreen.h"
#include "customization/shops/ShopServices.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"

#include <cstdio>
#include <vector>

namespace
{

// The accessory menu that lies under the HUD browser in these tests.
const char kIceMenu[] = "UI_ICEMAIN.fng";

class CustomHudShopTest : public AccessoryShopTest
{
  protected:
    // The HUD browser over the accessory menu with its customiser beside it; the style `index`
    // (0-based) current.
    void OpenShop(int index)
    {
        Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
        Menu = Open<IceSelectionScreen>(kIceMenu);
        ASSERT_NE(Menu, nullptr);
        // The entry belongs to the fixture. It is handed to the browser as its opening argument
        // and must stay alive while the browser is up, so it is deleted in TearDown and not at the
        // end of this helper.
        Entry = new ("PackageCategoryItem")
            PackageCategoryItem(CARSLOT_CUSTOM_HUD, 0, 0, -1, true, HUD_BROWSER_PACKAGE);
        Browser = Open<CustomHUD_Browser>(HUD_BROWSER_PACKAGE, Entry);
        ASSERT_NE(Browser, nullptr);
        Frame();
        // The test opens only the browser. The customiser is looked up by its package name after a
        // frame has run, and the cast gives null if another kind of screen is registered there.
        Customizer = dynamic_cast<HUD_Customizer *>(FEngFindMenuScreen(HUD_CUSTOMIZER_PACKAGE));
        ASSERT_NE(Customizer, nullptr);
        ASSERT_GE(Browser->PartCount, 2) << "the stock style and the sport style";
        for (int i = 0; i < index; i++)
            Send(Browser, FE_MESSAGE_PAD_DOWN);
    }
    void TearDown() override
    {
        // The package is popped before the entry is deleted, because the browser was opened with
        // that entry. If a test failed before the entry was made, deleting the null pointer does
        // nothing.
        FEngPopPackageWithJoy(nullptr);
        delete Entry;
        AccessoryShopTest::TearDown();
    }
    // Accepts the style (the first accept after opening only arms the browser).
    void AcceptStyle()
    {
        Send(Browser, FE_MESSAGE_PAD_ACCEPT);
        Send(Browser, FE_MESSAGE_PAD_ACCEPT);
        Frame();
    }
    // Packs an object's colour as 0xAARRGGBB with the alpha forced to 0xFF, so a fade on the
    // object does not affect a comparison. Each channel is cut to 8 bits first: red 0x12, green
    // 0x34 and blue 0x56 give 0xFF123456.
    uint32_t Colour(const char *object) const
    {
        FEColor c;
        FEngGetObjectColor(&c, FEngFindObjectByName(HUD_CUSTOMIZER_PACKAGE, object));
        return 0xFF000000u | ((uint32_t)(c.r & 0xFF) << 16) | ((uint32_t)(c.g & 0xFF) << 8) | (uint32_t)(c.b & 0xFF);
    }

    IceSelectionScreen *Menu = nullptr;
    PackageCategoryItem *Entry = nullptr;
    CustomHUD_Browser *Browser = nullptr;
    HUD_Customizer *Customizer = nullptr;
};

TEST_F(CustomHudShopTest, AStyleWithoutColoursGoesStraightToTheFitDialog)
{
    OpenShop(1);
    ASSERT_NE(Browser->CurrentPart()->GetAttribute(HUD_ATTRIB_INDEX, 0), 0u);
    // The style with colours is fitted first, so the later check that the colourless style is on
    // the car shows a real change and not the car's starting state.
    Context->Install(CARSLOT_CUSTOM_HUD, Browser->CurrentPart());
    Send(Browser, FE_MESSAGE_PAD_UP);
    ASSERT_EQ(Browser->CurrentPart()->GetAttribute(HUD_ATTRIB_INDEX, 0), 0u);
    AcceptStyle();
    EXPECT_EQ(DialogYes(), OVERLAY_MESSAGE_FIT);
    EXPECT_EQ(gHudShopState, HUD_STATE_STYLE) << "no colour stages";
    // The dialog is answered by sending its button's message to the browser, which is where the
    // fitting happens. Reading the dialog with DialogYes does not press anything.
    Send(Browser, OVERLAY_MESSAGE_FIT);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_CUSTOM_HUD), Browser->CurrentPart());
    EXPECT_EQ(Browser->closing, 1);
}

TEST_F(CustomHudShopTest, StagesRunBackingCharacterNeedleThenThePurchase)
{
    OpenShop(1);
    AcceptStyle();
    // The state is recorded once after the style is accepted and once after each of three accepts,
    // giving four entries. Comparing the whole list catches a stage that is skipped, repeated or
    // out of order.
    std::vector<int> states = {gHudShopState};
    for (int i = 0; i < 3; i++)
    {
        Send(Customizer, FE_MESSAGE_PAD_ACCEPT);
        states.push_back(gHudShopState);
    }
    EXPECT_EQ(states, (std::vector<int>{HUD_STATE_BACKING, HUD_STATE_CHARACTER, HUD_STATE_NEEDLE, HUD_STATE_CHOSEN}));
    // The customiser has only set the shared state to HUD_STATE_CHOSEN at this point. A frame has
    // to run before the browser's question is looked for.
    Frame();
    EXPECT_EQ(DialogYes(), OVERLAY_MESSAGE_FIT) << "outside free roam the style is fitted free";
    Send(Browser, OVERLAY_MESSAGE_FIT);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_CUSTOM_HUD), Browser->CurrentPart());
    // The purchase fits the colour chosen in the backing stage along with the style, each in its
    // own slot.
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_HUD_BACKING_COLOUR), gHudColours.Backing.Part);
}

TEST_F(CustomHudShopTest, BackInTheCharacterStageReturnsToTheBackingStageWithTheStoredBackingColour)
{
    OpenShop(1);
    AcceptStyle();
    ASSERT_EQ(gHudShopState, HUD_STATE_BACKING);
    Send(Customizer, FE_MESSAGE_PAD_RIGHT);
    // Built in the same layout as Colour returns, with alpha 0xFF, so the stored channels can be
    // compared directly with what an object on the preview shows.
    const uint32_t backing = 0xFF000000u | (gHudColours.Backing.Red << 16) | (gHudColours.Backing.Green << 8) |
                             gHudColours.Backing.Blue;
    EXPECT_EQ(Colour("3rdperson_Turbofill"), backing);
    const uint32_t character = Colour("3rdperson_Turbolines");
    Send(Customizer, FE_MESSAGE_PAD_ACCEPT);
    ASSERT_EQ(gHudShopState, HUD_STATE_CHARACTER);
    // The character colour is moved away from its start, so that going back happens with a colour
    // tried but not accepted. The backing objects must still show the stored backing colour
    // afterwards.
    Send(Customizer, FE_MESSAGE_PAD_RIGHT);
    Send(Customizer, FE_MESSAGE_PAD_RIGHT);
    ASSERT_NE(Colour("3rdperson_Turbolines"), character) << "a new character colour tried";
    Send(Customizer, FE_MESSAGE_PAD_BACK);
    EXPECT_EQ(gHudShopState, HUD_STATE_BACKING);
    EXPECT_EQ(Colour("3rdperson_Turbofill"), backing);
    EXPECT_EQ(Colour("tach_fill"), backing);
    // Swatch indices start at 1 and one press right was made in the backing stage, so 2 is the
    // place to return to. The two presses in the character stage must not carry over.
    EXPECT_EQ(Customizer->SwatchIndex, 2) << "the backing swatch chosen before";
}

TEST_F(CustomHudShopTest, TheSwatchIndexStaysWithinTheColoursOffered)
{
    OpenShop(1);
    AcceptStyle();
    const int offered = Customizer->Stages[0].Count;
    ASSERT_GT(offered, 3);
    EXPECT_LE(offered, HUD_SWATCHES);
    // Three presses more than there are colours must stop at the last one. With 10 colours, 13
    // presses from swatch 1 would end on 4 if the row wrapped, but stopping at the end leaves 10.
    for (int i = 0; i < offered + 3; i++)
        Send(Customizer, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(Customizer->SwatchIndex, offered);
    EXPECT_EQ(Customizer->Stages[0].Selected, offered);
    for (int i = 0; i < offered + 3; i++)
        Send(Customizer, FE_MESSAGE_PAD_LEFT);
    EXPECT_EQ(Customizer->SwatchIndex, 1);
    // SwatchIndex and the stage's Selected count from 1, while Current counts from 0, so the first
    // colour is 1 in the former and 0 here.
    EXPECT_EQ(Customizer->Stages[0].Current, 0);
    // Outside the colour stages the swatches do not move.
    gHudShopState = HUD_STATE_STYLE;
    Send(Customizer, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(Customizer->SwatchIndex, 1);
}

} // namespace

namespace
{

TEST_F(CustomHudShopTest, ThePreviewWaitsForTheTexturesThenShowsTheHighlightedStyle)
{
    OpenShop(1);
    const int style = (int)Browser->CurrentPart()->GetAttribute(HUD_ATTRIB_INDEX, 0);
    ASSERT_NE(style, 0);
    Send(Customizer, FE_MESSAGE_TICK);
    EXPECT_EQ(Customizer->ShownStyle, -1) << "the texture bundle is not in yet";
    // The flag is set by hand in place of the texture bundle arriving. The same tick message that
    // changed nothing before now updates the preview.
    Customizer->loaded = 1;
    Send(Customizer, FE_MESSAGE_TICK);
    ASSERT_EQ(Customizer->ShownStyle, style);
    char name[64];
    // The texture name carries the style as two digits, so style 3 would end in _03. Textures are
    // compared by the hash of this name.
    std::snprintf(name, sizeof(name), "3RDPERSON_TURBOFILL_CUSTOM_%02d", style);
    EXPECT_EQ(FEngGetTextureHash(FEngFindObjectByName(HUD_CUSTOMIZER_PACKAGE, "3rdperson_Turbofill")), bStringHash(name));
    // The dial must match the car on display, which is the garage's ride if there is one and
    // otherwise the owned ride. The tuning is read from a copy that lives to the end of the test,
    // since the record is held by reference.
    const RideInfo *shown = GetGarageDisplayRide(0) != nullptr ? GetGarageDisplayRide(0) : &Context->ownedRide;
    RideInfo ride = *shown;
    const TuningRecord &tuning = ride.GetPerformance().GetTuning(true);
    // The face depends on the engine's top speed and its redline. It supplies both a name format,
    // filled with the style, and the name of the redline marker.
    const HudDialFace face = ChooseHudDialFace(tuning.Engine.MaxRpm, tuning.Engine.RedlineRpm);
    std::snprintf(name, sizeof(name), face.FaceFormat, style);
    EXPECT_EQ(FEngGetTextureHash(FEngFindObjectByName(HUD_CUSTOMIZER_PACKAGE, "3rdPersonTachRPMNumbers")),
              bStringHash(name));
    EXPECT_EQ(FEngGetTextureHash(FEngFindObjectByName(HUD_CUSTOMIZER_PACKAGE, "Redline")), bStringHash(face.Marker));
    // Another style highlighted: the preview follows on the next frame.
    Send(Browser, FE_MESSAGE_PAD_UP);
    Send(Customizer, FE_MESSAGE_TICK);
    // Style 0 is a real style and differs from the -1 seen before loading, so this shows that the
    // preview was redrawn for the stock style and not cleared.
    EXPECT_EQ(Customizer->ShownStyle, 0);
}

} // namespace
