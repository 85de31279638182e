// Pad and mouse input on the demo's grid of nine buttons: edges, repeats, focus moves and the
// messages that reach buttons, the package and the sound hook.
#include "feng/input/FEInput.h"
#include "feng/input/FEPadMap.h"
#include "feng/input/FEPadMessages.h"

#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngineCore.h"
#include "tools/DemoFrontEndData.h"
#include "tools/FEngPackageWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Feeds made-up pad and mouse frames through FEngProcessInput into a real FEngine that holds the
// nine-button package, then checks Package->CurrentButton and the messages the host recorded.
// GridHost supplies the package bytes and appends what SoundMessage is offered to Sounds; Frame
// and Mouse each run one update, and Count searches the record. Input state such as held bits
// lasts from one update to the next outside the fixture, so it is reset both before and after a
// test. The neighbour and group tests also call the geometry functions directly on objects they
// build by hand.
struct Heard
{
    uint32_t Message;
    FEObject *Object;
    uint32_t Parameter;
};

// Serves the grid package and records what the sound hook is offered.
class GridHost : public FEngHost
{
public:
    // Kept as a member because GetPackageData hands out a pointer into this buffer, which must
    // stay valid while the engine reads it.
    std::vector<uint8_t> Tree = BuildFEngTree(DemoButtonGridPackage());
    std::vector<Heard> Sounds;

    // The name is ignored, so a load under whatever name gets the same grid.
    const void *GetPackageData(const char *) override { return Tree.data(); }
    bool LoadResources(FEPackage *, uint32_t, FEResourceRequest *) override { return true; }
    void UnloadResources(FEPackage *, uint32_t, FEResourceRequest *) override {}
    void InitPackage(FEPackage *) override {}
    bool PackageDeactivated(FEPackage *) override { return true; }
    void HostMessage(uint32_t, FEObject *, uint32_t, FEPackage *) override {}
    void SoundMessage(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *) override
    {
        Sounds.push_back({message, object, parameter});
    }
};

class NavigationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FEngResetInput();
        FEngSetNavigationWrap(0);
        Engine.Host = &Host;
        Package = Engine.LoadPackage("UI_ButtonGrid.fng", 0, 1);
        ASSERT_NE(Package, nullptr);
        ASSERT_EQ(Package->ButtonCount, 9u);
        // Assigned directly rather than through input, so that each test starts from button 1
        // whatever the load itself chose.
        Package->CurrentButton = Button(1);
    }
    void TearDown() override
    {
        Engine.UnloadPackage(Package);
        FEngResetInput();
        FEngSetNavigationWrap(0);
    }

    // Buttons are numbered from 1 as in the tests' text: Button(1) is Buttons[0] and Button(9) is
    // Buttons[8]. There is no range check; the count of nine asserted in SetUp is what makes 1 to
    // 9 valid.
    FEObject *Button(int n) { return Package->Buttons[n - 1]; }

    // One update of time units with pad 0 (and pad 1) holding bits.
    void Frame(uint32_t pad0, int32_t time = 40, uint32_t pad1 = 0)
    {
        // Zeroed first, so the pads not named here hold nothing and HasMouse stays false: a pad
        // frame carries no pointer.
        FEInputFrame frame = {};
        frame.PadBits[0] = pad0;
        frame.PadBits[1] = pad1;
        FEngProcessInput(&Engine, frame, time);
    }
    void Mouse(int x, int y, uint8_t buttons)
    {
        FEInputFrame frame = {};
        frame.HasMouse = true;
        frame.Mouse = {(int16_t)x, (int16_t)y, 0, buttons};
        FEngProcessInput(&Engine, frame, 40);
    }
    // Both the message and the object must match. Passing nullptr counts messages recorded without
    // an object, which is how the tests look for those that went to the package rather than to a
    // button.
    int Count(uint32_t message, FEObject *object) const
    {
        int n = 0;
        for (const Heard &h : Host.Sounds)
            n += h.Message == message && h.Object == object;
        return n;
    }

    // Declared before Engine and so destroyed after it, since Engine.Host points here.
    GridHost Host;
    FEngine Engine;
    FEPackage *Package = nullptr;
};

TEST_F(NavigationTest, HeldDirectionFiresAtThePressAfter320ThenEvery120)
{
    // Sixteen updates of 40 units start at times 0 to 600. The press fires in frame 0, the first
    // repeat in frame 8 (320), then frames 11 (440) and 14 (560); the next would be due at 680,
    // past the end of the loop.
    std::vector<int> fired;
    for (int frame = 0; frame < 16; frame++)
    {
        // The record is not cleared between updates, so the old size marks where this update's
        // messages begin and ties each one to its frame.
        const size_t before = Host.Sounds.size();
        Frame(FE_PAD_BIT_DOWN, 40);
        for (size_t i = before; i < Host.Sounds.size(); i++)
            if (Host.Sounds[i].Message == FE_PAD_DOWN)
                fired.push_back(frame * 40);
    }
    EXPECT_EQ(fired, (std::vector<int>{0, 320, 440, 560}));
    // Four messages fire but only two can move the focus: 1 to 4, then 4 to 7.
    EXPECT_EQ(Package->CurrentButton, Button(7)) << "two rows down, then no further button below";

    // Lets go of Down, so that the diagonal below is a fresh press and not a change within a held
    // one.
    Frame(0);
    Host.Sounds.clear();
    Frame(FE_PAD_BIT_UP | FE_PAD_BIT_LEFT);
    ASSERT_EQ(Count(FE_PAD_UPLEFT, Button(7)), 1);
    EXPECT_EQ(Count(FE_PAD_UP, Button(7)) + Count(FE_PAD_LEFT, Button(7)), 0) << "the diagonal row comes first";
}

TEST_F(NavigationTest, FocusMovesToTheNearestEnabledButtonWithinSixtyDegrees)
{
    FEObject *const *b = Package->Buttons;
    // The fourth argument is the direction, here 0 for up and 2 for right. The fifth holds the
    // wrap bits: 1 lets a horizontal move wrap, 2 a vertical one, and 0 allows neither.
    EXPECT_EQ(FEButtonListFindNeighbour(b, 9, Button(1), 2, 0), Button(2));
    EXPECT_EQ(FEButtonListFindNeighbour(b, 9, Button(5), 2, 0), Button(3)) << "6 is disabled; 3 ties 9 and is first";
    EXPECT_EQ(FEButtonListFindNeighbour(b, 9, Button(2), 0, 0), nullptr);
    EXPECT_EQ(FEButtonListFindNeighbour(b, 9, Button(2), 0, 2), Button(8)) << "vertical wrap: up from the top";
    EXPECT_EQ(FEButtonListFindNeighbour(b, 9, Button(3), 2, 2), nullptr) << "only vertical wrap set";
    EXPECT_EQ(FEButtonListFindNeighbour(b, 9, Button(3), 2, 1), Button(1));

    // A lone button 63 degrees off the pressed direction is never chosen, one at 45 is.
    FEObject *from = FECreateObject(FE_OBJECT_IMAGE, 84);
    FEObject *steep = FECreateObject(FE_OBJECT_IMAGE, 84);
    FEObject *diagonal = FECreateObject(FE_OBJECT_IMAGE, 84);
    // Seen from the origin, steep is at (100, 200), about 63 degrees off the rightward direction
    // and 224 units away; diagonal is at (300, -300), 45 degrees off and 424 away. The nearer one
    // loses, so the angle limit is applied before distance counts.
    steep->PropFloats(FE_PROP_POSITION, 3)[0] = 100.0f;
    steep->PropFloats(FE_PROP_POSITION, 3)[1] = 200.0f;
    diagonal->PropFloats(FE_PROP_POSITION, 3)[0] = 300.0f;
    diagonal->PropFloats(FE_PROP_POSITION, 3)[1] = -300.0f;
    // Offered alone first, which shows that steep is rejected outright and not merely outranked by
    // a better candidate.
    FEObject *one[] = {steep};
    EXPECT_EQ(FEButtonListFindNeighbour(one, 1, from, 2, 0), nullptr);
    FEObject *two[] = {steep, diagonal};
    EXPECT_EQ(FEButtonListFindNeighbour(two, 2, from, 2, 0), diagonal);
    // These objects were never linked into a package, so unloading the fixture's package would not
    // free them.
    FEDestroyObject(from);
    FEDestroyObject(steep);
    FEDestroyObject(diagonal);
}

TEST_F(NavigationTest, AcceptReleasedAfterTheFocusMovedGoesToThePackage)
{
    Frame(FE_PAD_BIT_ACCEPT);
    EXPECT_EQ(Count(FE_BUTTON_PRESSED, Button(1)), 1);
    // Accept stays held while Right goes down, so this update has one new press, Right, and the
    // focus leaves a button that is still pressed.
    Frame(FE_PAD_BIT_ACCEPT | FE_PAD_BIT_RIGHT);
    EXPECT_EQ(Package->CurrentButton, Button(2));
    EXPECT_EQ(Count(FE_BUTTON_RELEASED, Button(1)), 1) << "the press is released to A when the focus leaves";
    EXPECT_EQ(Count(FE_BUTTON_UNHIGHLIGHT, Button(1)), 1);
    EXPECT_EQ(Count(FE_BUTTON_HIGHLIGHT, Button(2)), 1);
    // Accept is let go over button 2, which never received the press. Button 1 already had its
    // release when the focus moved, so no button is owed one now.
    Frame(0);
    EXPECT_EQ(Count(FE_PAD_ACCEPT_RELEASED, nullptr), 1);
    EXPECT_EQ(Count(FE_BUTTON_RELEASED, Button(2)), 0);
    EXPECT_EQ(Count(FE_BUTTON_RELEASED, nullptr), 0);

    // Pressed and released on the same button: BUTTON_RELEASED to it and to the package.
    Host.Sounds.clear();
    Frame(FE_PAD_BIT_ACCEPT);
    Frame(0);
    EXPECT_EQ(Count(FE_BUTTON_RELEASED, Button(2)), 1);
    EXPECT_EQ(Count(FE_BUTTON_RELEASED, nullptr), 1);
    EXPECT_EQ(Count(FE_PAD_ACCEPT_RELEASED, nullptr), 0);
}

TEST_F(NavigationTest, OnlyPadsInTheInputMaskAreHeard)
{
    // A mask has one bit per pad: 2 is bit 1, so pad 1 is heard and pad 0 is not.
    for (uint32_t &m : Package->InputMasks)
        m = 2; // pad 1 only
    Frame(FE_PAD_BIT_RIGHT | FE_PAD_BIT_BACK);
    Frame(0);
    EXPECT_TRUE(Host.Sounds.empty());
    Frame(0, 40, FE_PAD_BIT_RIGHT);
    EXPECT_EQ(Count(FE_PAD_RIGHT, Button(1)), 1);
    EXPECT_EQ(Package->CurrentButton, Button(2));
    for (uint32_t &m : Package->InputMasks)
        m = 0;
    // Pad 1 still held Right in its last update. This empty one releases it, so Left below is a
    // fresh press and only the mask can explain why the focus stays.
    Frame(0, 40, 0);
    Frame(0, 40, FE_PAD_BIT_LEFT);
    EXPECT_EQ(Package->CurrentButton, Button(2)) << "mask 0: no input at all";
}

TEST_F(NavigationTest, HoverFocusesTheFirstEnabledButtonUnderThePointer)
{
    Mouse(0, 0, 0); // the screen's corner: over no button
    EXPECT_EQ(Package->CurrentButton, Button(1));
    // The positions used here follow the grid's spacing of 120 across and 80 down: button 1 at
    // (200, 160), button 5 at (320, 240), button 6 at (440, 240).
    Mouse(320, 240, 0); // over button 5 (the centre)
    EXPECT_EQ(Package->CurrentButton, Button(5));
    EXPECT_EQ(Count(FE_BUTTON_HIGHLIGHT, Button(5)), 1);
    Mouse(440, 240, 0); // over the disabled button 6
    EXPECT_EQ(Package->CurrentButton, Button(5));
    Mouse(200, 160, 0); // button 1
    EXPECT_EQ(Package->CurrentButton, Button(1));
    // This flag lives outside the engine and the package, so it is switched off again before the
    // click part of the test.
    FEngSetTextInputActive(true);
    Package->Options[3] = 0;
    Mouse(320, 240, 0);
    EXPECT_EQ(Package->CurrentButton, Button(1)) << "a text input holds the focus";
    FEngSetTextInputActive(false);

    Host.Sounds.clear();
    Mouse(200, 160, 1); // click on button 1 (moving onto it first)
    EXPECT_EQ(Package->CurrentButton, Button(1));
    EXPECT_EQ(Count(FE_BUTTON_PRESSED, Button(1)), 1);
    EXPECT_EQ(Host.Sounds.back().Parameter, 1u);
    Mouse(200, 160, 0);
    EXPECT_EQ(Count(FE_BUTTON_RELEASED, Button(1)), 1);
}

TEST_F(NavigationTest, ButtonsInsideAGroupArePlacedThroughItsTransform)
{
    // A group at (300, 40) scaled by 2 holds a button at (50, 0): it lies at (400, 40) on screen,
    // right of a loose button at (0, 40) whose own Position it shares nothing with.
    FEObject *group = FECreateObject(FE_OBJECT_GROUP, 84);
    FEObject *inside = FECreateObject(FE_OBJECT_IMAGE, 84);
    FEObject *loose = FECreateObject(FE_OBJECT_IMAGE, 84);
    // Each row is a float index and its value. The index is stored as a float too and cast back to
    // int in the loop. The fourth rotation component is 1, which leaves the group unrotated, so
    // only scale and offset act on the child.
    const float groupProps[][2] = {{FE_PROP_POSITION, 300}, {FE_PROP_POSITION + 1, 40}, {FE_PROP_ROTATION + 3, 1},
                                   {FE_PROP_SIZE, 2},       {FE_PROP_SIZE + 1, 2},       {FE_PROP_SIZE + 2, 1}};
    for (const auto &p : groupProps)
        group->PropFloats((int)p[0], 1)[0] = p[1];
    inside->PropFloats(FE_PROP_POSITION, 3)[0] = 50.0f;
    inside->PropFloats(FE_PROP_SIZE, 3)[0] = inside->PropFloats(FE_PROP_SIZE, 3)[1] = 20.0f;
    loose->PropFloats(FE_PROP_POSITION, 3)[1] = 40.0f;
    // First and last child are the same object because there is only one, and ChildCount must
    // agree with the links. The loose button hangs on Next, making it the group's sibling, so the
    // group's transform does not apply to it.
    group->FirstChild = group->LastChild = inside;
    group->ChildCount = 1;
    group->Next = loose;
    FEPackage package = {};
    package.FirstObject = group;

    float x = 0, y = 0;
    FEngButtonPosition(&package, inside, &x, &y);
    EXPECT_FLOAT_EQ(x, 400.0f);
    EXPECT_FLOAT_EQ(y, 40.0f);
    EXPECT_TRUE(FEngIsPointerOver(&package, inside, 405.0f, 45.0f));
    // (50, 0) is the button's own Position before the transform; a hit there would mean the group
    // had been left out.
    EXPECT_FALSE(FEngIsPointerOver(&package, inside, 50.0f, 0.0f));
    FEObject *buttons[] = {loose, inside};
    EXPECT_EQ(FEButtonListFindNeighbour(buttons, 2, loose, 2, 0, &package), inside);
    // Direction 6 is left, the opposite of 2. The only other button lies to the right, so nothing
    // is found.
    EXPECT_EQ(FEButtonListFindNeighbour(buttons, 2, loose, 6, 0, &package), nullptr);

    // The links are cut before anything is destroyed, so that the group no longer leads to the
    // other two, which are destroyed by calls of their own.
    group->FirstChild = group->LastChild = nullptr;
    group->Next = nullptr;
    FEDestroyObject(group);
    FEDestroyObject(inside);
    FEDestroyObject(loose);
}

TEST_F(NavigationTest, SettingTheCurrentButtonSendsFocusMessages)
{
    // SetCurrentButton is given no engine, so the global one is pointed at the fixture's Engine
    // and put back at the end. The checks in between are EXPECT and not ASSERT, so a failure still
    // runs on to the line that restores it.
    FEngine *saved = gFEngine;
    gFEngine = &Engine;
    TheFEng.SetCurrentButton("UI_ButtonGrid.fng", Button(5)->NameHash);
    // The focus messages are looked for only after a dispatch, which delivers what is queued.
    Engine.DispatchMessages();
    EXPECT_EQ(Package->CurrentButton, Button(5));
    EXPECT_EQ(Count(FE_BUTTON_UNHIGHLIGHT, Button(1)), 1);
    EXPECT_EQ(Count(FE_BUTTON_HIGHLIGHT, Button(5)), 1);

    // Emptied so that the check below covers the call with the unknown hash alone.
    Host.Sounds.clear();
    TheFEng.SetCurrentButton("UI_ButtonGrid.fng", 0x12345u); // no such button
    Engine.DispatchMessages();
    EXPECT_EQ(Package->CurrentButton, Button(5));
    EXPECT_TRUE(Host.Sounds.empty());
    gFEngine = saved;
}

} // namespace
