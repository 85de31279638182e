// Sliders: stepping against the bounds, the zero range, the comparison and range drawings, and
// what showing and hiding touch.
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/FESlider.h"
#include "WidgetObjects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// One set of parts serves the plain, range and comparison sliders. The backing starts at 100 and
// is 192 wide; with the margin of 46 that Bind sets, the track runs from 146 to 246, so a
// hundredth of the range is one unit.
struct Sliders : ::testing::Test
{
    WidgetObjects Pkg;
    FEObject *Backing = nullptr, *Handle = nullptr, *Value = nullptr, *Fill = nullptr;
    FEObject *EndCap = nullptr, *Sixth = nullptr, *Difference = nullptr;

    void SetUp() override
    {
        Pkg.Image("bar_backing", 100, 50, 192, 20);
        Pkg.Image("bar_handle", 0, 0, 10, 16);
        Pkg.String("bar_value");
        Pkg.Image("bar_fill", 0, 0, 1, 4);
        Pkg.Image("bar_end_cap");
        Pkg.Image("bar_sixth");
        Pkg.Image("bar_difference", 0, 0, 1, 4);
        ASSERT_NE(Pkg.Load(), nullptr);
        Backing = Pkg.Find("bar_backing");
        Handle = Pkg.Find("bar_handle");
        Value = Pkg.Find("bar_value");
        Fill = Pkg.Find("bar_fill");
        EndCap = Pkg.Find("bar_end_cap");
        Sixth = Pkg.Find("bar_sixth");
        Difference = Pkg.Find("bar_difference");
    }

    // Takes the base type, so the derived sliders are bound the same way. The description has no
    // place for the difference object, which the tests assign afterwards.
    void Bind(FESlider &slider, float minimum, float maximum, float value, float step)
    {
        FESliderDesc desc;
        desc.Package = Pkg.Name();
        desc.Backing = "bar_backing";
        desc.Handle = "bar_handle";
        desc.ValueText = "bar_value";
        desc.Fill = "bar_fill";
        desc.EndCap = "bar_end_cap";
        desc.Sixth = "bar_sixth";
        desc.Minimum = minimum;
        desc.Maximum = maximum;
        desc.Value = value;
        desc.Step = step;
        desc.Margin = 46.0f;
        slider.Bind(desc, false);
    }
};

TEST_F(Sliders, StepsStopAtTheBoundsAndReportNoChangeThere)
{
    FESlider slider;
    Bind(slider, 0.0f, 1.0f, 0.0f, 0.3f);
    EXPECT_EQ(slider.TrackLength, 100.0f) << "backing 192 less twice the margin";

    EXPECT_FALSE(slider.Step(FE_PAD_LEFT)) << "left from the minimum";
    EXPECT_EQ(slider.Value, 0.0f);
    EXPECT_EQ(slider.Previous, slider.Value);

    // Three steps go 0.3, 0.6, 0.9. The fourth would reach 1.2 and is cut to 1, which still counts
    // as a change; the fifth starts on the bound and does not.
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(slider.Step(FE_PAD_RIGHT));
    EXPECT_TRUE(slider.Step(FE_PAD_RIGHT)) << "0.9 to the maximum still moves";
    EXPECT_EQ(slider.Value, 1.0f) << "a step past the maximum stops on it";
    EXPECT_FALSE(slider.Step(FE_PAD_RIGHT));
    EXPECT_FALSE(slider.Step(FE_PAD_UP)) << "other messages change nothing";
    EXPECT_EQ(slider.Value, 1.0f);

    // Drawn at the maximum: the handle's centre at the track's end, the fill over the track.
    EXPECT_FLOAT_EQ(WidgetObjects::Left(Handle) + 5.0f, 100.0f + 46.0f + 100.0f);
    EXPECT_FLOAT_EQ(WidgetObjects::Width(Fill), 100.0f);
    EXPECT_FLOAT_EQ(WidgetObjects::Left(Fill), 146.0f);
    EXPECT_STREQ(WidgetObjects::Text(Value).c_str(), "1");

    slider.SetValue(7.0f);
    EXPECT_EQ(slider.Value, 1.0f);
    EXPECT_EQ(slider.Previous, 1.0f);
    slider.SetValue(-3.0f);
    EXPECT_EQ(slider.Value, 0.0f);
}

TEST_F(Sliders, AZeroRangeCountsAsOne)
{
    FESlider plain;
    // Dividing by 5 - 5 would give 0 / 0, which is not a number and would spread to the handle's
    // position. Taken as 1, the range gives a fraction of (5 - 5) / 1 = 0.
    Bind(plain, 5.0f, 5.0f, 5.0f, 1.0f);
    plain.Update();
    EXPECT_EQ(plain.GetFraction(), 0.0f);
    EXPECT_FALSE(std::isnan(WidgetObjects::Left(Handle)));

    FERangeSlider range;
    Bind(range, 2.0f, 2.0f, 2.0f, 1.0f);
    range.Difference = Difference;
    range.Lower = 2.0f;
    range.Upper = 3.0f;
    range.Update();
    // Start at the track's beginning; the difference spans (upper - value) / 1 of the track.
    EXPECT_FLOAT_EQ(WidgetObjects::Left(Fill), 146.0f);
    // (3 - 2) / 1 covers the full 100 units, even though the upper bound lies above the maximum of
    // 2.
    EXPECT_FLOAT_EQ(WidgetObjects::Width(Difference), 100.0f);
    // This handle stands 4 before the value's place, 146 - 4, where the plain slider's stands half
    // its width of 10 before it.
    EXPECT_FLOAT_EQ(WidgetObjects::Left(Handle), 142.0f);
}

TEST_F(Sliders, RangeSlidersStepInsideTheirBounds)
{
    FERangeSlider range;
    // Minimum and maximum are set well outside the bounds 3 and 5, so a step that stopped on the
    // wrong pair would show: right from 5 would go on to 6.
    Bind(range, 0.0f, 10.0f, 4.0f, 1.0f);
    range.Difference = Difference;
    range.Lower = 3.0f;
    range.Upper = 5.0f;
    EXPECT_TRUE(range.Step(FE_PAD_RIGHT));
    EXPECT_FALSE(range.Step(FE_PAD_RIGHT)) << "the upper bound, not the maximum";
    EXPECT_EQ(range.Value, 5.0f);
    EXPECT_TRUE(range.Step(FE_PAD_LEFT));
    EXPECT_TRUE(range.Step(FE_PAD_LEFT));
    EXPECT_FALSE(range.Step(FE_PAD_LEFT));
    EXPECT_EQ(range.Value, 3.0f);
    EXPECT_TRUE(FEngIsScriptRunning(Difference, "ToLesser"));
}

TEST_F(Sliders, ComparisonsShowTheDifferenceOnlyAwayFromTheReference)
{
    FECompareSlider compare;
    Bind(compare, 0.0f, 10.0f, 5.0f, 1.0f);
    compare.Difference = Difference;
    // The comparison keeps 8 units of the track free at its start, so the fill begins at 154 and
    // has 92 units for the full range.
    const float length = compare.TrackLength - 8.0f;
    const float fillLeft = 100.0f + 46.0f + 8.0f;

    // The fill ends at the smaller of value and reference, the difference spans the gap between
    // them and the handle follows the value. For 6 against 5 the fill is 46 wide, the difference
    // 9.2, and the handle's left is 154 + 55.2 - 9 = 200.2.
    struct Case
    {
        float Value, Reference;
        bool Shown;
        const char *Script;
        float FillWidth, DiffWidth, HandleLeft;
    } cases[] = {
        {5.0f, 5.0f, false, nullptr, 0.5f * length, 0.0f, fillLeft + 0.5f * length - 9.0f},
        {6.0f, 5.0f, true, "ToLesser", 0.5f * length, 0.1f * length, fillLeft + 0.6f * length - 9.0f},
        {4.0f, 5.0f, true, "ToGreater", 0.4f * length, 0.1f * length, fillLeft + 0.4f * length - 9.0f},
    };
    for (const Case &c : cases)
    {
        // The difference starts each case visible, so the case of equal values passes only if
        // Update hides it.
        Difference->Flags &= ~FE_OBJ_HIDDEN;
        compare.Value = c.Value;
        compare.Reference = c.Reference;
        compare.Update();
        EXPECT_EQ(WidgetObjects::Visible(Difference), c.Shown) << c.Value;
        if (c.Script != nullptr)
            EXPECT_TRUE(FEngIsScriptRunning(Difference, c.Script)) << c.Value;
        EXPECT_NEAR(WidgetObjects::Width(Fill), c.FillWidth, 1e-3f) << c.Value;
        EXPECT_NEAR(WidgetObjects::Width(Difference), c.DiffWidth, 1e-3f) << c.Value;
        EXPECT_NEAR(WidgetObjects::Left(Handle), c.HandleLeft, 1e-3f) << c.Value;
    }

    // A bar with maximum 0 has nothing to measure: no fill, no difference, nothing undefined.
    compare.Maximum = 0.0f;
    compare.Value = 3.0f;
    compare.Reference = 1.0f;
    compare.Update();
    // Value and reference differ here and the last case left the object visible, so it is the zero
    // maximum that has to hide it.
    EXPECT_FALSE(WidgetObjects::Visible(Difference));
    EXPECT_EQ(WidgetObjects::Width(Fill), 0.0f);
    EXPECT_EQ(WidgetObjects::Width(Difference), 0.0f);
    EXPECT_FALSE(std::isnan(WidgetObjects::Left(Handle)));
}

TEST_F(Sliders, HidingAPlainSliderHidesEveryPartButShowingLeavesTheCaps)
{
    FESlider slider;
    Bind(slider, 0.0f, 1.0f, 0.5f, 0.1f);
    slider.Show(false);
    for (FEObject *o : {Backing, Handle, Value, Fill, EndCap, Sixth})
        EXPECT_FALSE(WidgetObjects::Visible(o));
    slider.Show(true);
    for (FEObject *o : {Backing, Handle, Value, Fill})
        EXPECT_TRUE(WidgetObjects::Visible(o));
    // The caps are still hidden from the call before: showing a plain slider does not touch them.
    // The comparison slider below is bound to the same objects, so it has to bring them back
    // itself.
    EXPECT_FALSE(WidgetObjects::Visible(EndCap));
    EXPECT_FALSE(WidgetObjects::Visible(Sixth));

    FECompareSlider compare;
    Bind(compare, 0.0f, 1.0f, 0.5f, 0.1f);
    compare.Difference = Difference;
    compare.Show(true);
    EXPECT_TRUE(WidgetObjects::Visible(EndCap)) << "the comparison shows all six";
    EXPECT_TRUE(WidgetObjects::Visible(Difference));
}

} // namespace
