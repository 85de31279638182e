// Option rows: placement of the selector's arrows and of the label, the scripts of enabling,
// disabling and highlighting, clicks on the arrows of a slider row at its limit, and the graph's
// drawing and reveal.
#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/FEGraph.h"
#include "feng/widgets/FEWidget.h"
#include "WidgetObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// A selector with nothing behind it: Act only notes the message and Refresh draws nothing. The
// tests see just what the base class does with the row's objects.
class Choice : public FESelectorWidget
{
  public:
    // The name starts at x -200; the value's field starts at x 50 and is 100 wide. The placement
    // test works out its numbers from these.
    Choice() : FESelectorWidget(-200, 0, 175, 24, 100, 24, 50, 0, true) {}
    bool Act(const char *, uint32_t message) override
    {
        Acts.push_back(message);
        return true;
    }
    void Refresh() override {}
    std::vector<uint32_t> Acts;
};

// A slider row without a setting. Act hands the message straight to the slider and returns its
// answer, so clicks are tested against real steps and limits.
class Volume : public FESliderWidget
{
  public:
    Volume() : FESliderWidget(-200, 0, 175, 24, 100, 24, 50, 0, true) {}
    bool Act(const char *, uint32_t message) override { return Slider.Step(message); }
    void SliderChanged() override {}
    void Refresh() override {}
};

TEST(OptionRows, SelectorArrowsSitBesideTheValueByTheRightArrowsWidth)
{
    WidgetObjects pkg;
    pkg.String("name", 0, 0, 80, 20);
    pkg.String("value", 0, 0, 40, 20);
    pkg.Image("left", 0, 0, 30, 20); // wider than the right one
    pkg.Image("right", 0, 0, 12, 20);
    pkg.Image("backing");
    ASSERT_NE(pkg.Load(), nullptr);
    Choice row;
    row.Main = pkg.Find("name");
    row.Value = pkg.Find("value");
    row.LeftArrow = pkg.Find("left");
    row.RightArrow = pkg.Find("right");
    // With the right arrow's width of 12 the left arrow lands at 38. Its own width of 30 would
    // have put it at 20, so the unequal images show which width is used.
    row.PlaceObjects();
    // The value's centre at 50 + 100 / 2 = 100; its half width 50.
    EXPECT_FLOAT_EQ(WidgetObjects::Left(row.LeftArrow), 100.0f - (50.0f + 12.0f));
    // The right arrow starts where the value's field ends, at 50 + 100.
    EXPECT_FLOAT_EQ(WidgetObjects::Left(row.RightArrow), 150.0f);
    // The text is 40 wide and centred on 100, so it starts at 100 - 20.
    EXPECT_FLOAT_EQ(WidgetObjects::Left(row.Value), 80.0f);
    EXPECT_FLOAT_EQ(WidgetObjects::Left(row.Main), -200.0f);
    EXPECT_EQ(row.Label, nullptr) << "a row without a label places the rest";

    row.Label = pkg.Find("backing");
    // Placing the row a second time is allowed and now includes the label.
    row.PlaceObjects();
    EXPECT_FLOAT_EQ(WidgetObjects::Left(row.Label), -200.0f + 276.0f);
    EXPECT_FLOAT_EQ(WidgetObjects::Top(row.Label), 10.0f);

    // Moving the row moves its value by as much.
    row.SetPosY(30.0f);
    EXPECT_FLOAT_EQ(row.ValueY, 30.0f);
}

TEST(OptionRows, DisablingScriptsEveryObjectAndEnablingUnhighlights)
{
    WidgetObjects pkg;
    pkg.String("name");
    pkg.String("value");
    pkg.Image("left");
    pkg.Image("right");
    pkg.Image("backing");
    // This string is for the second row further down. It has to be declared here, because objects
    // must exist before Load.
    pkg.String("bare_name");
    ASSERT_NE(pkg.Load(), nullptr);
    Choice row;
    // Each initialiser also assigns the row's own pointer, so the array and the row name the same
    // five objects.
    FEObject *objects[5] = {row.Main = pkg.Find("name"), row.Value = pkg.Find("value"),
                            row.LeftArrow = pkg.Find("left"), row.RightArrow = pkg.Find("right"),
                            row.Label = pkg.Find("backing")};
    row.Disable();
    EXPECT_EQ(row.Enabled, 0);
    for (FEObject *o : objects)
        EXPECT_TRUE(FEngIsScriptRunning(o, "Disable"));
    row.Enable();
    EXPECT_EQ(row.Enabled, 1);
    for (FEObject *o : objects)
    {
        EXPECT_TRUE(FEngIsScriptRunning(o, "UnHighlight"));
        // Enabling must end in the plain look without passing through the highlight. The count is
        // meaningful only before the Highlight call below.
        EXPECT_EQ(pkg.Starts(o, "Highlight"), 0);
    }
    row.Highlight(pkg.Name());
    for (FEObject *o : objects)
        EXPECT_TRUE(FEngIsScriptRunning(o, "Highlight"));
    EXPECT_EQ(pkg.Package()->CurrentButton, nullptr) << "the name is no button of this package";

    // A row without a label scripts only its other objects.
    Choice bare;
    // Only the name is set on this row, so Disable also has to cope without a value and arrows.
    bare.Main = pkg.Find("bare_name");
    bare.Disable();
    EXPECT_TRUE(FEngIsScriptRunning(bare.Main, "Disable"));
}

TEST(OptionRows, ArrowClicksActBlinkAndSoundUnlessTheSliderIsAtItsLimit)
{
    AudioManager audio{};
    TheAudioManager = &audio;
    WidgetObjects pkg;
    // The arrows cover x 0 to 10 and 50 to 60, so a click at 5 hits the left one, 55 the right one
    // and 500 neither.
    pkg.Image("left", 0, 0, 10, 10);
    pkg.Image("right", 50, 0, 10, 10);
    ASSERT_NE(pkg.Load(), nullptr);
    Volume row;
    row.LeftArrow = pkg.Find("left");
    row.RightArrow = pkg.Find("right");
    // From 0 to 10 in steps of 5, two clicks to the right reach the maximum and a third has
    // nowhere to go.
    row.Slider.Minimum = 0.0f;
    row.Slider.Maximum = 10.0f;
    row.Slider.StepSize = 5.0f;
    row.Slider.Value = row.Slider.Previous = 0.0f;

    // The sound counter runs on across tests, so the checks compare it with its value at this
    // point.
    const int before = GetFrontEndSoundCount();
    row.MouseClick(pkg.Name(), 5.0f, 5.0f);
    EXPECT_EQ(row.GetValue(), 0.0f) << "left at the minimum changes nothing";
    EXPECT_EQ(GetFrontEndSoundCount(), before) << "and plays nothing";
    // A click makes the arrow blink even when the slider cannot move; only the sound depends on
    // the step.
    EXPECT_EQ(pkg.Starts(row.LeftArrow, "Blink"), 1);

    row.MouseClick(pkg.Name(), 55.0f, 5.0f);
    EXPECT_EQ(row.GetValue(), 5.0f);
    EXPECT_EQ(GetFrontEndSoundCount(), before + 1) << "a step right sounds";
    EXPECT_EQ(GetLastFrontEndSound(), FEngGetSoundId(FE_SOUND_RIGHT, FE_SOUND_SLIDER));
    // The first of these clicks moves 5 to 10 and sounds. The second finds the slider at its
    // maximum and is silent, so the count rises by one for the pair.
    row.MouseClick(pkg.Name(), 55.0f, 5.0f);
    row.MouseClick(pkg.Name(), 55.0f, 5.0f);
    EXPECT_EQ(row.GetValue(), 10.0f);
    EXPECT_EQ(GetFrontEndSoundCount(), before + 2) << "silent once the maximum was reached";
    EXPECT_FALSE(row.MouseClick(pkg.Name(), 500.0f, 500.0f)) << "outside the arrows";
    // The audio manager is a local of this test, so the global pointer must not outlive it.
    TheAudioManager = nullptr;
}

// One line as the graph hands it to the sink, with its ends in clip coordinates from -1 to 1.
struct Segment
{
    float X0, Y0, X1, Y1;
    uint32_t Colour;
};
// The sink is a plain function with no state of its own, so the lines it receives are gathered in
// this global, which the fixture empties before each test.
std::vector<Segment> sSegments;
void Record(float x0, float y0, float x1, float y1, uint32_t colour)
{
    sSegments.push_back({x0, y0, x1, y1, colour});
}

// Sends the graph's lines to Record for the length of a test, so drawing can be checked as
// numbers.
struct Graphs : ::testing::Test
{
    void SetUp() override
    {
        sSegments.clear();
        gFEGraphLineSink = Record;
    }
    void TearDown() override { gFEGraphLineSink = nullptr; }
};

TEST_F(Graphs, FullProgressDrawsEverySegmentAndNoRevealLine)
{
    FEGraph graph(0.0f, 0.0f, 640.0f, 480.0f, 1, 3);
    ASSERT_TRUE(graph.IsValid());
    // After the colour come the data ranges, x from 0 to 2 and y from 0 to 1, which are stretched
    // over the whole rectangle.
    graph.SetStyle(0, 0xFF00FF00u, 0.0f, 2.0f, 0.0f, 1.0f);
    graph.SetPoint(0, 0, 0.0f, 0.0f);
    graph.SetPoint(0, 1, 1.0f, 1.0f);
    graph.SetPoint(0, 2, 2.0f, 0.0f);
    graph.Refresh();
    // Three points make two segments. A reveal line would have been a third.
    ASSERT_EQ(sSegments.size(), 2u);
    // The rectangle is the whole 640 x 480 screen: data (0, 0) is clip (-1, -1), (1, 1) is (0, 1).
    EXPECT_FLOAT_EQ(sSegments[0].X0, -1.0f);
    EXPECT_FLOAT_EQ(sSegments[0].Y0, -1.0f);
    EXPECT_FLOAT_EQ(sSegments[0].X1, 0.0f);
    EXPECT_FLOAT_EQ(sSegments[0].Y1, 1.0f);
    for (const Segment &s : sSegments)
        EXPECT_EQ(s.Colour, 0xFF00FF00u);
}

TEST_F(Graphs, PartialProgressCutsTheCrossingSegmentAndDrawsTheRevealLine)
{
    FEGraph graph(0.0f, 0.0f, 640.0f, 480.0f, 1, 3);
    graph.SetStyle(0, 0xFF00FF00u, 0.0f, 2.0f, 0.0f, 1.0f);
    // Point 0 is not set, because new points start at (0, 0), which is just what this curve needs.
    graph.SetPoint(0, 1, 1.0f, 1.0f);
    graph.SetPoint(0, 2, 2.0f, 0.0f);
    graph.Progress = 0.75f; // reveal at x 1.5: halfway down the second segment
    graph.Refresh();
    // The first segment is drawn whole and the second only up to the reveal, followed by the
    // reveal line itself.
    ASSERT_EQ(sSegments.size(), 3u);
    // The reveal is at 0.75 * 2 = 1.5 in data, which is 1.5 / 2 * 2 - 1 = 0.5 in clip coordinates.
    EXPECT_FLOAT_EQ(sSegments[1].X1, 0.5f);
    EXPECT_FLOAT_EQ(sSegments[1].Y1, 0.0f) << "y interpolated halfway from 1 to -1";
    EXPECT_EQ(sSegments[2].Colour, 0xFFFFFF00u);
    // Both ends share one x, so the reveal line is vertical and stands where the curve was cut.
    EXPECT_FLOAT_EQ(sSegments[2].X0, 0.5f);
    EXPECT_FLOAT_EQ(sSegments[2].X1, 0.5f);
}

TEST_F(Graphs, AFlatDataRangeMapsToTheEdgeAndPointCountsReallocate)
{
    FEGraph graph(0.0f, 0.0f, 640.0f, 480.0f, 2, 2);
    // Scaling y here would work out (3 - 3) / (3 - 3), which is 0 / 0 and gives NaN. The graph has
    // to catch the empty range before it divides.
    graph.SetStyle(0, 1u, 0.0f, 4.0f, 3.0f, 3.0f); // no y range
    graph.SetPoint(0, 0, 0.0f, 3.0f);
    graph.SetPoint(0, 1, 4.0f, 3.0f);
    graph.Refresh();
    // The loop below would pass on an empty list, so there must be at least one line.
    ASSERT_FALSE(sSegments.empty());
    for (const Segment &s : sSegments)
    {
        EXPECT_FALSE(std::isnan(s.Y0) || std::isnan(s.Y1));
        EXPECT_FLOAT_EQ(s.Y0, -1.0f) << "the rectangle's bottom edge";
    }

    ASSERT_TRUE(graph.SetPointCount(1, 5));
    EXPECT_EQ(graph.Sets[1].Count, 5);
    // Points are stored as x and y in turn, so the five points use indices 0 to 9, and 9 is the y
    // of the last new point.
    EXPECT_EQ(graph.Sets[1].Points[9], 0.0f) << "new points start at 0";
    // The graph has two sets, so set 7 is refused, as is a negative count for a set that exists.
    EXPECT_FALSE(graph.SetPointCount(7, 1));
    EXPECT_FALSE(graph.SetPointCount(0, -1));
}

} // namespace
