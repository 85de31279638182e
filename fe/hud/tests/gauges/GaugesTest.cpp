// The gauges: needle and dial angles, gear letters, the split-screen lights, the shift light's
// window, nitrous and heat bars filled from their textures.
#include "fe/hud/gauges/HudGauges.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/tests/HudTestRace.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEngFunctions.h"
#include "performance/TuningRecord.h"
#include "cars/ride/DriverInfo.h"
#include "race/coordinator/TachometerTextures.h"
#include "render/packs/TextureInfo.h"
#include "base/StringHash.h"

#include <gtest/gtest.h>

namespace
{

// Checks the gauges at two levels. The HudGaugeMaths tests call the angle, gear, window and colour
// functions directly with worked numbers, taking tunings from Engine(), which leaves all but
// redline and maximum at zero. The HudGauges tests put rpm, gear, speed, nitrous or wheel contact
// on Car1, run FEngHUD::Update and read rotation, text, colour and visibility back from the
// package's objects. NumPlayers and DragRace are set before a HUD is made, because construction
// already chooses between Tach and DragTach, and SetFeatures then switches on the gauge under
// test.
EngineTuning Engine(float redline, float maximum)
{
    EngineTuning e{};
    e.RedlineRpm = redline;
    e.MaxRpm = maximum;
    return e;
}

TEST(HudGaugeMaths, NeedleAndTurboAnglesScaleClampAndWrap)
{
    const EngineTuning e = Engine(7000.0f, 8000.0f);
    EXPECT_FLOAT_EQ(HUDTachometerFullScale(e), 8500.0f) << "band 4";
    // The sweep is the part of the 235 degree dial that the maximum reaches: 8000 / 8500 * 235 =
    // 221.18. The needle therefore stands at the whole sweep at 8000 rpm, and at half of it at
    // 4000.
    const float sweep = e.MaxRpm / HUDTachometerFullScale(e) * 235.0f;
    EXPECT_NEAR(sweep, 221.2f, 0.05f);
    EXPECT_NEAR(HUDNeedleAngle(8000.0f, sweep, e), 221.2f, 0.05f);
    EXPECT_FLOAT_EQ(HUDNeedleAngle(4000.0f, 200.0f, e), 100.0f);
    EXPECT_FLOAT_EQ(HUDNeedleAngle(99999.0f, 200.0f, e), 200.0f) << "clamped at the maximum";
    EXPECT_FLOAT_EQ(HUDNeedleAngle(-50.0f, 200.0f, e), 0.0f) << "clamped at rest";
    // A sweep that is not positive gets 360 added before scaling: -100 sweeps 260 degrees.
    EXPECT_FLOAT_EQ(HUDNeedleAngle(8000.0f, -100.0f, e), 260.0f);
    EXPECT_FLOAT_EQ(HUDNeedleAngle(4000.0f, 200.0f, Engine(0.0f, 0.0f)), 0.0f) << "a maximum of 0 rests";
    // Turbo: boost -1..1 between start and end, negative angles wrapped by adding 360.
    EXPECT_FLOAT_EQ(HUDTurboAngle(0.0f, -14.0f, 222.0f), 104.0f);
    // No boost is half way between the ends, (158 + 96) / 2 = 127, and this holds with the end
    // below the start too. Full negative boost below gives the start itself, -14 + 360 = 346.
    EXPECT_FLOAT_EQ(HUDTurboAngle(0.0f, 158.0f, 96.0f), 127.0f);
    EXPECT_FLOAT_EQ(HUDTurboAngle(-1.0f, -14.0f, 222.0f), 346.0f);
    // Drag dial: one player reads values 2 and 3, split screen 0 and 1; an end below the start
    // goes round through 360.
    const float angles[4] = {10.0f, 50.0f, 300.0f, 60.0f};
    // The last argument is true for split screen: 10 plus half of 40 is 30. In the one-player call
    // the result stays at 360 and is not brought back to 0.
    EXPECT_FLOAT_EQ(HUDDragNeedleAngle(4000.0f, e, angles, true), 30.0f);
    EXPECT_FLOAT_EQ(HUDDragNeedleAngle(4000.0f, e, angles, false), 360.0f) << "300 plus half of 120";
}

TEST(HudGaugeMaths, GearLettersShiftWindowsAndColours)
{
    struct Case
    {
        int gear;
        char letter;
    };
    // From 2 to 8 the letter is the gear less one, since 0 is reverse and 1 neutral. Values
    // outside -1 to 8 give X.
    for (const Case c : {Case{-1, 'A'}, Case{0, 'R'}, Case{1, 'N'}, Case{2, '1'}, Case{8, '7'}, Case{9, 'X'},
                         Case{-2, 'X'}})
        EXPECT_EQ(HUDGearLetter(c.gear), c.letter) << c.gear;
    EXPECT_FLOAT_EQ(HUDShiftWindow(2, 3), 300.0f);
    EXPECT_FLOAT_EQ(HUDShiftWindow(3, 1), 1100.0f);
    EXPECT_FLOAT_EQ(HUDShiftWindow(4, 1), 0.0f);
    // The target range may run downwards: a quarter of the way from 1 to 0 is 0.75. An input past
    // the end, 12 of 10, stops at 0.
    EXPECT_FLOAT_EQ(HUDMapRange(0.0f, 10.0f, 1.0f, 0.0f, 2.5f), 0.75f);
    EXPECT_FLOAT_EQ(HUDMapRange(0.0f, 10.0f, 1.0f, 0.0f, 12.0f), 0.0f);
    const float from[4] = {0.0f, 100.0f, 200.0f, 255.0f}, to[4] = {255.0f, 0.0f, 128.0f, 192.0f};
    float out[4];
    // The factor itself is not limited, only the resulting channel is. At 2.0 the last channel
    // goes to 255 + 2 * (192 - 255) = 129, while the first would reach 510 and stops at 255.
    HUDLerpColour(out, to, from, 2.0f);
    EXPECT_FLOAT_EQ(out[0], 255.0f) << "clamped";
    EXPECT_FLOAT_EQ(out[3], 129.0f);
    HUDLerpColour(out, to, from, 0.5f);
    // Half way gives 127.5, 50, 164 and 223.5. Fractions are cut off, and the fourth channel goes
    // into the top byte as alpha: DF, 7F, 32, A4.
    EXPECT_EQ(HUDPackColour(out), 0xDF7F32A4u);
}

class HudGauges : public HudRaceTest
{
  protected:
    // Registered by address, so it has to live as long as the registration does. TearDown removes
    // the entry before the fixture is destroyed.
    TextureInfo Texture{};

    // A texture 128 x 200 texels on the image.
    void GiveTexture(FEObject *image)
    {
        Texture.NameHash = bStringHash("HUD_TEST_BAR");
        Texture.Width = 128;
        Texture.Height = 200;
        eRegisterRuntimeTexture(Texture.NameHash, &Texture);
        FEngSetTextureHash(image, Texture.NameHash);
    }
    void TearDown() override
    {
        // Runs after every test of this fixture, including those that never called GiveTexture.
        eUnregisterRuntimeTexture(bStringHash("HUD_TEST_BAR"));
        HudRaceTest::TearDown();
    }
    // The first n wheels of the player's car on the ground, the others off it.
    void SetWheelsDown(int n)
    {
        // The flags and the count are set together so that code reading either one sees the same
        // contact.
        for (int i = 0; i < 4; i++) Car1->Body.wheelOnGround[i] = i < n;
        Car1->Body.wheelsOnGround = n;
    }
};

TEST_F(HudGauges, TachometerNeedleGearAndSpeedFollowTheCar)
{
    // The tuning has to be in place before the HUD is made: Sweep is already checked before the
    // first update.
    Tuning.Engine.RedlineRpm = 7000.0f;
    Tuning.Engine.MaxRpm = 8000.0f;
    FEngHUD hud(HudTestPackage::kName, 0);
    ASSERT_NE(hud.Tach, nullptr);
    EXPECT_EQ(hud.DragTach, nullptr);
    EXPECT_NEAR(hud.Tach->Sweep, 221.2f, 0.05f);
    hud.SetFeatures(P1, 1u << 6, 0);
    Car1->Body.rpm = 4000.0f;
    Car1->Body.gear = 9;
    // Reversing shows the size of the speed without its sign. 25 m/s is 90 km/h, or 55.9 mph cut
    // to 55, padded with a space to three characters.
    Car1->Body.speed = -25.0f;
    hud.Update(P1, Car1);
    // Half the maximum rpm turns the needle through half the sweep, 221.18 / 2 = 110.59.
    EXPECT_NEAR(HudRotationDegrees(Object("3rdPersonNeedle")), 110.6f, 0.05f);
    EXPECT_EQ(Text(Object("3rdPersonGear")), "X");
    const bool metric = UseMetricUnits();
    EXPECT_EQ(Text(Object("3rdPersonSpeed")), metric ? " 90" : " 55");
    Car1->Body.gear = -1;
    hud.Update(P1, Car1);
    EXPECT_EQ(Text(Object("3rdPersonGear")), "A");
}

TEST_F(HudGauges, ADialMadeBeforeItsCarIsBoundTakesItsTexturesFromTheDriverRecord)
{
    // The race makes the HUD with the player, before the player's car is bound.
    Car *bound = P1->car;
    P1->car = nullptr;
    TheRaceParameters.Drivers = TheRaceDrivers;
    // The id must match the one given to AddDriver below, as it ties player 0 to that driver
    // record.
    TheRaceParameters.PlayerDriverIds[0] = 7;
    ASSERT_TRUE(TheRaceParameters.AddDriver(DriverInfo(7, RACE_DRIVER_HUMAN, Car1->Ride, "ONE", 0, 0)));
    DriverInfo *driver = TheRaceParameters.GetPlayerDriverInfo(0);
    ASSERT_NE(driver, nullptr);
    TachometerTextureSet set;
    GetTachometerTextures(driver->GetRide().GetPerformance().GetTuning(true).Engine, &set, 0);
    FEngHUD hud(HudTestPackage::kName, 0);
    P1->car = bound;
    // Rules out an empty set, which would also match objects that had never been given a texture.
    EXPECT_NE(set.linesTexture, 0u);
    EXPECT_EQ(FEngGetTextureHash(Object("3rdPersonTachRPMNumbers")), set.linesTexture);
    EXPECT_EQ(FEngGetTextureHash(Object("3rdPersonNeedle")), set.rpmDialTexture);
    EXPECT_EQ(FEngGetTextureHash(Object("Redline")), set.redlineTexture);
}

TEST_F(HudGauges, SplitScreenLightsLightByRpmWithTheTopTwoInTheirOwnColour)
{
    TheRaceParameters.NumPlayers = 2;
    Tuning.Engine.MaxRpm = 8000.0f;
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 1u << 6, 0);
    Car1->Body.rpm = 4000.0f;
    hud.Update(P1, Car1);
    int lit = 0;
    for (int i = 0; i < 7; i++)
        if (FEngGetObjectARGB(hud.Tach->Lights[i]) >> 24 == 0xFF)
            lit++;
    EXPECT_EQ(lit, 4) << "half the maximum lights 1 + 3 of 7";
    Car1->Body.rpm = 8000.0f;
    hud.Update(P1, Car1);
    // Light 6 is one of the top two and light 4 is the highest of the other five, so the pair
    // checks both sides of the colour change.
    EXPECT_EQ(FEngGetObjectARGB(hud.Tach->Lights[6]), 0xFFC80B0Bu);
    EXPECT_EQ(FEngGetObjectARGB(hud.Tach->Lights[4]), 0xFFCCF48Au);
}

TEST_F(HudGauges, TheDragShiftWindowIsRaisedTo500RpmTheOrdinaryOneNot)
{
    // The car's upshift point per gear: the test tuning's.
    const int gear = 5;   // fourth gear: class 0's window is 160 rpm
    Car1->Body.gear = gear;
    SetWheelsDown(4);
    const float shift = Car1->GetEngineValue(gear);
    // Keeps every rpm used below positive, the lowest being shift - 600.
    ASSERT_GT(shift, 1000.0f);
    {
        // Scoped so that this HUD is gone before DragRace changes and the drag HUD is made from
        // the same package.
        FEngHUD hud(HudTestPackage::kName, 0);
        hud.SetFeatures(P1, 1u << 6, 0);
        FEObject *light = hud.Tach->ShiftLight;
        ASSERT_NE(light, nullptr);
        // 300 rpm short lies between the two windows, outside 160 but inside 500, so the same rpm
        // hides this light and shows the drag one. 100 short is inside both, 600 outside both.
        Car1->Body.rpm = shift - 300.0f;
        hud.Update(P1, Car1);
        EXPECT_FALSE(FEngIsObjectVisible(light)) << "300 rpm short is outside the ordinary window";
        Car1->Body.rpm = shift - 100.0f;
        hud.Update(P1, Car1);
        EXPECT_TRUE(FEngIsObjectVisible(light));
    }
    TheRaceParameters.DragRace = 1;
    FEngHUD drag(HudTestPackage::kName, 0);
    ASSERT_NE(drag.DragTach, nullptr);
    EXPECT_EQ(drag.Tach, nullptr);
    drag.SetFeatures(P1, 1u << 6, 0);
    FEObject *light = drag.DragTach->ShiftLight;
    Car1->Body.rpm = shift - 300.0f;
    drag.Update(P1, Car1);
    EXPECT_TRUE(FEngIsObjectVisible(light)) << "inside the 500 rpm drag window";
    Car1->Body.rpm = shift - 600.0f;
    drag.Update(P1, Car1);
    EXPECT_FALSE(FEngIsObjectVisible(light));
}

// The drag tachometer's shift light shows in its window only while every wheel is on the ground:
// with the body flag set (a wheel off the ground) it hides and the needle takes its own colour.
TEST_F(HudGauges, TheDragShiftLightHidesWhileAWheelIsOffTheGround)
{
    const int gear = 5;
    Car1->Body.gear = gear;
    // Inside the window throughout, so only the wheels can change what the light does.
    Car1->Body.rpm = Car1->GetEngineValue(gear) - 100.0f;
    TheRaceParameters.DragRace = 1;
    FEngHUD drag(HudTestPackage::kName, 0);
    ASSERT_NE(drag.DragTach, nullptr);
    drag.SetFeatures(P1, 1u << 6, 0);
    FEObject *light = drag.DragTach->ShiftLight;
    FEObject *needle = drag.DragTach->Needle;
    SetWheelsDown(4);
    EXPECT_FALSE(Car1->IsBodyFlagSet());
    drag.Update(P1, Car1);
    EXPECT_TRUE(FEngIsObjectVisible(light)) << "in the window, all wheels down";
    EXPECT_NE(FEngGetObjectARGB(needle), drag.DragTach->NeedleColour) << "the needle blends towards the shift";
    // One lifted wheel is enough. Rpm and gear stay as they were.
    SetWheelsDown(3);
    EXPECT_TRUE(Car1->IsBodyFlagSet());
    drag.Update(P1, Car1);
    EXPECT_FALSE(FEngIsObjectVisible(light));
    EXPECT_EQ(FEngGetObjectARGB(needle), drag.DragTach->NeedleColour);
}

// A shift message hides when its zoom has ended. Its flag then clears, so the next shift shows a
// message again, except while the player's view is frozen or an AI demo runs: the flag stays and
// no message shows until the view is the player's own again.
TEST_F(HudGauges, AShiftMessageStaysSpentWhileThePlayersViewIsFrozenOrADemo)
{
    MakeRacers(0);
    TheRace->SetState(RACE_STAGE_RACING);
    TheRaceParameters.DragRace = 1;
    SetWheelsDown(4);
    FEngHUD drag(HudTestPackage::kName, 0);
    ASSERT_NE(drag.DragTach, nullptr);
    drag.SetFeatures(P1, 1u << 6, 0);
    FEObject *message = drag.DragTach->ShiftMessage;
    ASSERT_NE(message, nullptr);
    const int holds[] = {PLAYER_MODE_FROZEN_ZONE, PLAYER_MODE_AI_DEMO};
    for (const int hold : holds)
    {
        SCOPED_TRACE(hold);
        P1->mode = PLAYER_MODE_NONE;
        int gear = 2;
        Car1->Body.gear = gear;
        // Gives the tachometer gear 2 as its previous gear, so that the change to 3 in the next
        // frame counts as an up-shift.
        drag.Update(P1, Car1);
        Car1->Body.gear = ++gear;   // an up-shift of no quality: the missed-shift message
        drag.Update(P1, Car1);
        ASSERT_TRUE(FEngIsObjectVisible(message));
        EXPECT_EQ(message->LabelHash, (uint32_t)HUD_LABEL_SHIFT_MISSED);
        // The message hides only after its zoom is over, so the assertion below makes sure that
        // 700 was long enough before the hold is tested.
        gFEngine->Update(700, false);   // the zoom ends
        ASSERT_FALSE(FEngIsScriptRunning(message, "ZoomIn"));
        // Set before the frame that hides the message, because that is the frame in which the flag
        // would otherwise clear.
        P1->mode = hold;
        drag.Update(P1, Car1);
        EXPECT_FALSE(FEngIsObjectVisible(message)) << "hidden once the zoom is over";
        Car1->Body.gear = ++gear;
        drag.Update(P1, Car1);
        EXPECT_FALSE(FEngIsObjectVisible(message)) << "the spent message does not show again";
        P1->mode = PLAYER_MODE_NONE;
        // The gear is unchanged here. This frame frees the flag but does not make up for the shift
        // made during the hold; only the next change of gear shows a message.
        drag.Update(P1, Car1);
        EXPECT_FALSE(FEngIsObjectVisible(message));
        Car1->Body.gear = ++gear;
        drag.Update(P1, Car1);
        EXPECT_TRUE(FEngIsObjectVisible(message)) << "the player's own view: the next shift shows";
        // Lets the last message end in the player's own view, so the next hold starts with the
        // flag clear.
        gFEngine->Update(700, false);
        drag.Update(P1, Car1);
    }
}

TEST_F(HudGauges, TurboDialRestsAt104DegreesOr127InDragRaces)
{
    for (const bool dragRace : {false, true})
    {
        SCOPED_TRACE(dragRace);
        TheRaceParameters.DragRace = dragRace;
        FEngHUD hud(HudTestPackage::kName, 0);
        hud.SetFeatures(P1, 1u << 6, 0);
        hud.Update(P1, Car1);
        // With no boost each dial rests midway between its ends: (-14 + 222) / 2 = 104, and (158 +
        // 96) / 2 = 127 for the drag dial.
        EXPECT_NEAR(HudRotationDegrees(Object("3rdperson_TurboDial")), dragRace ? 127.0f : 104.0f, 0.01f);
    }
}

TEST_F(HudGauges, NitrousFullIsTheFirstBranchAndOverFullTurnsTheMask)
{
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 0, 1u << 18);
    NitrousGauge *n = hud.Nitrous;
    ASSERT_NE(n, nullptr);
    Car1->Body.RefillNitrous();
    ASSERT_FLOAT_EQ(Car1->Body.GetNitrousFraction(), 1.0f);
    hud.Update(P1, Car1);
    // The rotation is read back as a positive angle, so -28 appears as 332.
    EXPECT_NEAR(HudRotationDegrees(n->Mask), 360.0f - 28.0f, 0.01f) << "a full tank: -28 degrees";
    EXPECT_EQ(FEngGetObjectARGB(n->Breaker), 0x96005A7Du) << "drawn by the tank's own colour";
    EXPECT_FALSE(FEngIsObjectVisible(n->Line));
    Car1->Body.AddNitrous(0.5f);
    ASSERT_FLOAT_EQ(Car1->Body.GetNitrousFraction(), 1.5f);
    // Half a tank over full takes the mask on from 28 to 104 degrees, changes the breaker's colour
    // and brings up the line.
    hud.Update(P1, Car1);
    EXPECT_NEAR(HudRotationDegrees(n->Mask), 360.0f - 104.0f, 0.01f);
    EXPECT_EQ(FEngGetObjectARGB(n->Breaker), 0x9600B4FAu);
    EXPECT_TRUE(FEngIsObjectVisible(n->Line));
    // The global holds the angle without its sign, whereas the mask itself is turned by -104.
    EXPECT_FLOAT_EQ(gHudNitrousMaskAngle, 104.0f);
}

TEST_F(HudGauges, HeatBarFillsFromItsBottomBetweenItsInsets)
{
    for (const int players : {1, 2})
    {
        SCOPED_TRACE(players);
        TheRaceParameters.NumPlayers = players;
        FEngHUD hud(HudTestPackage::kName, 0);
        FEObject *bar = hud.EngineTemp->Bar;
        GiveTexture(bar);
        hud.SetFeatures(P1, 1u << 29, 0);
        float l0, t0, w0, h0;
        // Measured before the first update, which resizes the bar. The bottom edge t0 + h0 is the
        // reference for both fills.
        FEngGetObjectBounds(bar, &l0, &t0, &w0, &h0);
        hud.Update(P1, Car1);   // heat 0: empty, the top texture coordinate at (e - top inset) / e
        const float top = players == 1 ? 105.0f : 25.0f;
        // One player: (200 - 105) / 200 = 0.475, which leaves a height of 105. Two players: 0.875
        // and 25. An empty bar thus keeps the height of its top inset.
        const float f = (200.0f - top) / 200.0f;
        EXPECT_FLOAT_EQ(*bar->PropFloats(FE_PROP_UPPER_LEFT + 1, 1), f);
        float l, t, w, h;
        FEngGetObjectBounds(bar, &l, &t, &w, &h);
        EXPECT_FLOAT_EQ(h, 200.0f * (1.0f - f));
        EXPECT_NEAR(t + h, t0 + h0, 0.01f) << "the bottom edge stays";
        // Full: the texture coordinate at the bottom inset, the bottom edge still in place.
        HUDBarFillVertical(bar, 1.0f, 1.0f, top, 5.0f);
        EXPECT_FLOAT_EQ(*bar->PropFloats(FE_PROP_UPPER_LEFT + 1, 1), 5.0f / 200.0f);
        FEngGetObjectBounds(bar, &l, &t, &w, &h);
        // With the coordinate at 5 / 200 = 0.025 the height is 200 * 0.975 = 195, the whole
        // texture less the bottom inset.
        EXPECT_FLOAT_EQ(h, 195.0f);
        EXPECT_NEAR(t + h, t0 + h0, 0.01f);
    }
}

TEST_F(HudGauges, ABarWithoutATextureOrOfZeroHeightIsLeftAsItIs)
{
    FEObject *bar = Object("HEAT_Bar");
    float l0, t0, w0, h0;
    FEngGetObjectBounds(bar, &l0, &t0, &w0, &h0);
    // The bar has no texture of the test's yet, so there is no size to work the fill out from.
    HUDBarFillVertical(bar, 0.5f, 1.0f, 10.0f, 10.0f);
    GiveTexture(bar);
    // Changed after registration, so the test counts on the lookup reaching this same object. A
    // size of 0 would otherwise be a divisor in the texture coordinate.
    Texture.Height = 0;
    Texture.Width = 0;
    HUDBarFillVertical(bar, 0.5f, 1.0f, 10.0f, 10.0f);
    HUDBarFillHorizontal(bar, 0.5f, 1.0f, 10.0f, 10.0f);
    float l, t, w, h;
    FEngGetObjectBounds(bar, &l, &t, &w, &h);
    EXPECT_FLOAT_EQ(h, h0);
    EXPECT_FLOAT_EQ(w, w0);
    EXPECT_FLOAT_EQ(t, t0);
}

} // namespace
