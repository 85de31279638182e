/*
 * Follows joystick events from a bound handler to its call. A handler becomes a node tied to a
 * mapping row, the port's Update runs the row's decoder over the current and previous input state,
 * and the resulting word waits in the event buffer until Dispatch calls the handler. Some tests
 * run this path with Frame over scripted devices, while others call a decoder directly with a
 * hand-made node. A port takes a controller type only after 32 equal polls in a row, which Settle
 * provides.
 */
#include "input/JoystickDecoders.h"
#include "input/tests/InputTestRig.h"

namespace {

class JoystickPortTest : public InputRig
{
};

// A node bound to a row, fresh as after binding.
static JoystickEventNode MakeNode(int type)
{
    JoystickEventNode node;
    JoystickEventNode::Init(&node, type, nullptr, nullptr);
    // Fresh marks the first decode after binding. Press and threshold decoders then just record
    // the state, while the button and analog decoders report it at once.
    node.Fresh = 1;
    return node;
}

static InputState Idle()
{
    InputState s;
    s.Reset();
    return s;
}

static InputState Holding(std::initializer_list<int> actions)
{
    InputState s = Idle();
    for (int a : actions)
        s.SetHeld(a, true);
    return s;
}

// An event word carries the type in bits 0 to 7 and the value in bits 8 to 15, so 0x0101 is type 1
// with value 1. A release has value 0 but keeps its type, so it differs from the word 0, which
// means no event.
static uint32_t Value(uint32_t word)
{
    return (word >> 8) & 0xFF;
}

TEST_F(JoystickPortTest, WithoutDevicesOnlyTypeChangeEventsBind)
{
    Start();
    // Mapping rows belong to a controller type, and with no controller there is no row for
    // steering to bind to.
    EXPECT_EQ(AddJoystickEventHandler(0, JOY_EVENT_STEER, RecordEvent, nullptr), nullptr);
    const JoystickEventMapping *row = AddJoystickEventHandler(0, JOY_EVENT_LIVE_TYPE_CHANGED, RecordEvent, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->EventType, JOY_EVENT_LIVE_TYPE_CHANGED);
    Frame();
    EXPECT_FALSE(IsJoystickConnected(0));
    // 255 is the type reported for a port without a controller.
    EXPECT_EQ(GetJoystickType(0), 255);
    EXPECT_EQ(LastSeenValue(0, JOY_EVENT_LIVE_TYPE_CHANGED), 255);
    EXPECT_EQ(CountSeen(0, JOY_EVENT_STEER), 0);
    Frame();
    EXPECT_EQ(CountSeen(0, JOY_EVENT_LIVE_TYPE_CHANGED), 1) << "type events only on change";
}

TEST_F(JoystickPortTest, ControllerTypeAdoptedAtThe32ndEqualPoll)
{
    InputScriptAddDevice(MakeKeyboardInfo());
    Start();
    EXPECT_EQ(GetOpenDeviceCount(), 1);
    // Added while the port has no controller type yet. The handler is tied to a row when the type
    // is adopted.
    AddJoystickEventHandler(0, JOY_EVENT_THROTTLE, RecordEvent, nullptr);
    for (int poll = 1; poll <= 31; poll++)
    {
        Frame();
        EXPECT_FALSE(IsJoystickConnected(0)) << "poll " << poll;
    }
    Frame();
    EXPECT_TRUE(IsJoystickConnected(0));
    EXPECT_EQ(GetJoystickType(0), 1);
    EXPECT_EQ(gJoystickPorts[0].ControllerType, 1);
    // The rebinding reported the throttle's released state at once.
    EXPECT_EQ(LastSeenValue(0, JOY_EVENT_THROTTLE), 0);

    // A different value in between restarts the count.
    JoystickPort &p = gJoystickPorts[1];
    // Port 1 is driven by hand. Passing one state as both current and previous leaves the type as
    // the only thing that changes.
    InputState s = Idle();
    JoystickEventBuffer buffer;
    buffer.Count = 0;
    // Had the count survived the -1 in between, 20 + 31 = 51 polls would be enough to adopt type
    // 3. The check after the loop shows that they are not.
    for (int i = 0; i < 20; i++)
        p.Update(3, &s, &s, &buffer);
    p.Update(-1, &s, &s, &buffer);
    for (int i = 0; i < 31; i++)
        p.Update(3, &s, &s, &buffer);
    EXPECT_EQ(p.ControllerType, -1);
    p.Update(3, &s, &s, &buffer);
    EXPECT_EQ(p.ControllerType, 3);
    EXPECT_EQ(p.Axes[1].Points[1].X, 128.0f) << "axis 1 takes the row's first pair";
    // The flat centre runs from 128 minus the dead zone to 128 plus it: 123 to 133 for 5, and 96
    // at the low end for 32.
    EXPECT_EQ(p.Axes[2].Points[1].X, 123.0f) << "dead zone 5 of the row's second pair";
    EXPECT_EQ(p.Axes[2].Points[2].X, 133.0f);
    EXPECT_EQ(p.Axes[0].Points[1].X, 96.0f) << "axis 0 keeps dead zone 32";
}

TEST_F(JoystickPortTest, HandlersOnBothPortsReceiveTheirEventsOncePerFrame)
{
    InputScriptAddDevice(MakeKeyboardInfo());
    Start();
    Settle();
    // Port 1 decodes what a played-back log would give it.
    JoystickPort &p1 = gJoystickPorts[1];
    InputState idle = Idle(), held = Holding({ACTION_MENU_SELECT});
    // One poll more than adoption needs, so port 1 has type 1 before its handler is added.
    for (int i = 0; i < 33; i++)
        p1.Update(1, &idle, &idle, &gJoystickEventBuffer);
    // Throws away whatever was queued while the type settled.
    gJoystickEventBuffer.Count = 0;
    AddJoystickEventHandler(0, JOY_EVENT_FENG_SELECT, RecordEvent, nullptr);
    AddJoystickEventHandler(1, JOY_EVENT_FENG_SELECT, RecordEvent, nullptr);

    // First frame: the fresh nodes report the released state.
    Frame();
    p1.Update(1, &idle, &idle, &gJoystickEventBuffer);
    // Frame has already pumped port 0, so this dispatch is for port 1. It must not deliver port
    // 0's events again, or the counts of 1 below would be 2.
    gJoystickEventBuffer.Dispatch();
    EXPECT_EQ(LastSeenValue(0, JOY_EVENT_FENG_SELECT), 0);
    EXPECT_EQ(LastSeenValue(1, JOY_EVENT_FENG_SELECT), 0);

    InputScriptPushKey(0, 0x1C, true); // Return: menu select in the front-end map
    for (int frame = 0; frame < 2; frame++)
    {
        SeenEvents().clear();
        Frame();
        // The previous state is idle in both frames, so the silence of the second one comes from
        // what was remembered between calls, not from comparing the two states.
        p1.Update(1, &held, &idle, &gJoystickEventBuffer);
        gJoystickEventBuffer.Dispatch();
        int expected = frame == 0 ? 1 : 0; // a held button reports only changes
        EXPECT_EQ(CountSeen(0, JOY_EVENT_FENG_SELECT), expected) << "frame " << frame;
        EXPECT_EQ(CountSeen(1, JOY_EVENT_FENG_SELECT), expected) << "frame " << frame;
    }
    // The port keeps the last value, so a held button still reads 1 in a frame without an event.
    EXPECT_EQ(GetJoystickEventValue(0, JOY_EVENT_FENG_SELECT), 1);
    EXPECT_EQ(GetJoystickEventValue(1, JOY_EVENT_FENG_SELECT), 1);
}

TEST_F(JoystickPortTest, PressDecoderBoundWhileHeldStaysSilentUntilPressedAgain)
{
    // Looks up by event, controller type and configuration. Type 1 is the one the keyboard
    // reports.
    const JoystickEventMapping *row = FindJoystickEventMapping(JOY_EVENT_PAUSE, 1, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Decoder, DecodeJoystickPress);
    JoystickPort &port = gJoystickPorts[0];
    JoystickEventNode node = MakeNode(JOY_EVENT_PAUSE);
    InputState held = Holding({ACTION_PAUSE}), idle = Idle();
    // The states are passed as current, then previous. A pause key already down when the handler
    // is bound must not pause at once, so a release has to come first.
    EXPECT_EQ(DecodeJoystickPress(&node, &held, &held, row, &port), 0u) << "fresh: records only";
    EXPECT_EQ(DecodeJoystickPress(&node, &held, &held, row, &port), 0u);
    EXPECT_EQ(DecodeJoystickPress(&node, &idle, &held, row, &port), 0u) << "release: no event";
    // Idle before and held now is the one step in this sequence that gives a word.
    uint32_t w = DecodeJoystickPress(&node, &held, &idle, row, &port);
    EXPECT_EQ(w & 0xFF, (uint32_t)JOY_EVENT_PAUSE);
    EXPECT_EQ(Value(w), 1u);

    // The button decoder reports the held state at once.
    const JoystickEventMapping *button = FindJoystickEventMapping(JOY_EVENT_THROTTLE, 1, 0);
    JoystickEventNode throttle = MakeNode(JOY_EVENT_THROTTLE);
    InputState gas = Holding({ACTION_THROTTLE});
    w = DecodeJoystickButton(&throttle, &gas, &gas, button, &port);
    EXPECT_EQ(Value(w), 255u) << "keyboard throttle row reports its value 255";
    EXPECT_EQ(DecodeJoystickButton(&throttle, &gas, &gas, button, &port), 0u);
    w = DecodeJoystickButton(&throttle, &idle, &gas, button, &port);
    // Masking with 0xFFFF checks type and value together: the word equals the bare type only if
    // the value bits are 0.
    EXPECT_EQ(w & 0xFFFF, (uint32_t)JOY_EVENT_THROTTLE) << "release reports 0";
}

TEST_F(JoystickPortTest, PairDecoderGivesLeftRightOrCentre)
{
    const JoystickEventMapping *row = FindJoystickEventMapping(JOY_EVENT_STEER, 1, 0);
    ASSERT_NE(row, nullptr);
    JoystickPort &port = gJoystickPorts[0];
    JoystickEventNode node = MakeNode(JOY_EVENT_STEER);
    struct Case
    {
        std::initializer_list<int> Held;
        uint32_t Value;
    } cases[] = {{{}, 128}, {{ACTION_LEFT}, 0}, {{ACTION_RIGHT}, 255}, {{ACTION_LEFT, ACTION_RIGHT}, 128}};
    for (const Case &c : cases)
    {
        InputState s = Holding(c.Held);
        // Made fresh again so that each case reports its value whatever the case before it left in
        // the node.
        node.Fresh = 1;
        uint32_t w = DecodeJoystickButtonPair(&node, &s, &s, row, &port);
        EXPECT_EQ(w & 0xFF, (uint32_t)JOY_EVENT_STEER);
        EXPECT_EQ(Value(w), c.Value);
        EXPECT_EQ(DecodeJoystickButtonPair(&node, &s, &s, row, &port), 0u) << "no change, no event";
    }
}

TEST_F(JoystickPortTest, ChordFiresWhenFirstBitGoesOnWhileSecondIsHeld)
{
    // Row 26 is just a copy to start from. The bits and invert values that matter here are set
    // below.
    JoystickEventMapping chord = JoystickEventMappings[26];
    chord.Bit1 = ACTION_THROTTLE;
    chord.Invert1 = 1;
    chord.Bit2 = ACTION_BRAKE;
    chord.Invert2 = 1;
    InputState none = Idle(), brake = Holding({ACTION_BRAKE}), both = Holding({ACTION_THROTTLE, ACTION_BRAKE});
    // The order of pressing counts: the brake was down before the throttle, so the chord fires.
    // Pressing both within one frame does not fire it, as the third check shows.
    EXPECT_EQ(TestJoystickButtons(&chord, &both, &brake), 1u);
    EXPECT_EQ(TestJoystickButtons(&chord, &both, &both), 0u) << "first bit already on";
    EXPECT_EQ(TestJoystickButtons(&chord, &both, &none), 0u) << "second bit not held before";
    chord.Invert2 = 0;
    chord.Bit2 = ACTION_BRAKE;
    EXPECT_EQ(TestJoystickButtons(&chord, &brake, &none), 0u) << "plain AND of the inverted tests";
}

TEST_F(JoystickPortTest, AnalogIgnoresSmallMovesButAlwaysReportsEnds)
{
    const JoystickEventMapping *row = FindJoystickEventMapping(JOY_EVENT_THROTTLE_ANALOG, 1, 0);
    ASSERT_NE(row, nullptr);
    JoystickPort &port = gJoystickPorts[0];
    // Sets the axis up by hand, because no controller type has been adopted here to do it.
    SetupJoystickAxis(&port.Axes[row->Axis], 99, row->Axis); // no row: hysteresis 12, dead zone 32
    JoystickEventNode node = MakeNode(JOY_EVENT_THROTTLE_ANALOG);
    auto at = [](int throttleByte) {
        InputState s = Idle();
        s.Throttle = (uint8_t)throttleByte;
        return s;
    };
    // The row XORs the byte with its invert value 1; above the flat centre
    // (96..160) the curve runs from 128 at 160 to 255 at 255.
    auto curve = [](int raw) { return (uint32_t)(128.0f + (raw - 160) * 127.0f / 95.0f); };
    // 200 XOR 1 is 201, and the curve gives 128 + 41 x 127 / 95 = 182.8, cut to 182.
    InputState s = at(200);
    uint32_t w = DecodeJoystickAnalog(&node, &s, &s, row, &port);
    EXPECT_EQ(Value(w), curve(201)) << "fresh nodes report at once";
    // 205 XOR 1 is 204, only 3 away from the 201 last reported and so within the 12.
    s = at(205);
    EXPECT_EQ(DecodeJoystickAnalog(&node, &s, &s, row, &port), 0u) << "within the hysteresis";
    // 215 XOR 1 is 214. The distance is taken from the last reported 201, not from the ignored
    // 204, so it is 13 and reports.
    s = at(215);
    EXPECT_EQ(Value(DecodeJoystickAnalog(&node, &s, &s, row, &port)), curve(214));
    s = at(254);
    EXPECT_EQ(Value(DecodeJoystickAnalog(&node, &s, &s, row, &port)), 255u) << "the end always reports";
    // 250 XOR 1 is 251, 4 below the reported end of 255, so leaving the end takes more than a
    // small move.
    s = at(250);
    EXPECT_EQ(DecodeJoystickAnalog(&node, &s, &s, row, &port), 0u);
    s = at(230);
    EXPECT_EQ(Value(DecodeJoystickAnalog(&node, &s, &s, row, &port)), curve(231));
    s = at(140);
    EXPECT_EQ(Value(DecodeJoystickAnalog(&node, &s, &s, row, &port)), 128u) << "the flat centre reports 128";
    // 151 is 10 away from the last raw value 141 and still inside 96 to 160, so the output would
    // be 128 again.
    s = at(150);
    EXPECT_EQ(DecodeJoystickAnalog(&node, &s, &s, row, &port), 0u) << "still the centre";
}

TEST_F(JoystickPortTest, AnalogAsPadCrossesThresholds)
{
    const JoystickEventMapping *row = FindJoystickEventMapping(JOY_EVENT_DRAG_RACE_CHANGE_LANE_LEFT_ANALOG, 1, 0);
    ASSERT_NE(row, nullptr);
    // Kind 1 fires on the low side of the axis. The row for the right lane has kind 2 and fires on
    // the high side.
    EXPECT_EQ(row->KindOrValue, 1);
    JoystickPort &port = gJoystickPorts[0];
    JoystickEventNode node = MakeNode(row->EventType);
    auto steer = [](int v) {
        InputState s = Idle();
        s.Steering = (uint8_t)v;
        return s;
    };
    InputState s = steer(128);
    EXPECT_EQ(DecodeJoystickAnalogAsPad(&node, &s, &s, row, &port), 0u) << "fresh: records";
    // The threshold itself does not count as crossed: 64 stays silent and a value below it is
    // needed.
    s = steer(64);
    EXPECT_EQ(DecodeJoystickAnalogAsPad(&node, &s, &s, row, &port), 0u) << "touching the threshold: nothing";
    s = steer(10);
    uint32_t w = DecodeJoystickAnalogAsPad(&node, &s, &s, row, &port);
    EXPECT_EQ(w & 0xFF, (uint32_t)row->EventType);
    EXPECT_EQ(Value(w), 1u);
    // 200 lies past the high threshold too, but for a low-side row it just means that the stick
    // has left the low side.
    s = steer(200);
    w = DecodeJoystickAnalogAsPad(&node, &s, &s, row, &port);
    EXPECT_EQ(w & 0xFFFF, (uint32_t)row->EventType) << "coming back gives value 0";
}

// Kept outside the test so that the tick lambda can read it without a capture.
static uint32_t sFixedTicks;

TEST_F(JoystickPortTest, AnalogAsPadRepeatsOnTheFixedTicksAndNarrowsForAWheel)
{
    // Replaces the default link. The rig's TearDown resets the links, so the fake ticks end with
    // this test.
    gInputLinks.GetFixedTicks = [] { return sFixedTicks; };
    const JoystickEventMapping *row = FindJoystickEventMapping(JOY_EVENT_DRAG_RACE_CHANGE_LANE_RIGHT_ANALOG, 1, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->KindOrValue, 2);
    JoystickPort &port = gJoystickPorts[0];
    auto steer = [](int v) {
        InputState s = Idle();
        s.Steering = (uint8_t)v;
        return s;
    };
    // Ticks and steering per call, and the event value expected (-1: none).
    struct Step
    {
        uint32_t Ticks;
        int Steering;
        int Value;
    } steps[] = {
        {0, 128, -1},  // fresh: records
        {0, 191, -1},  // touching the threshold
        {0, 200, 1},   // crossing outward: press, first repeat 25 ticks on
        {10, 210, -1}, {25, 210, -1},
        {26, 210, 1},  // then every 6 ticks
        {31, 210, -1}, {33, 210, 1},
        {40, 128, 0},  // coming back
        {80, 128, -1},
    };
    // Repeats need the tick to go past the due time: after the press at 0 the first is due at 25,
    // so tick 25 is silent and 26 fires. The next stays silent at 31 and fires at 33. At tick 80
    // the stick is back in the centre, so no repeat comes however long the wait.
    sFixedTicks = 0;
    JoystickEventNode node = MakeNode(row->EventType);
    for (const Step &st : steps)
    {
        sFixedTicks = st.Ticks;
        InputState s = steer(st.Steering);
        uint32_t w = DecodeJoystickAnalogAsPad(&node, &s, &s, row, &port);
        if (st.Value < 0)
            EXPECT_EQ(w & 0xFFFF, 0u) << "tick " << st.Ticks << " steering " << st.Steering;
        else
        {
            EXPECT_EQ(w & 0xFF, (uint32_t)row->EventType) << "tick " << st.Ticks;
            EXPECT_EQ((int)Value(w), st.Value) << "tick " << st.Ticks;
        }
    }

    // Without a wheel 160 is inside the dead band; with a wheel on the port's
    // channel the thresholds narrow to 100 and 155.
    InputState centre = steer(128), part = steer(160);
    // A node of its own for each half: this one has recorded 160, and reusing it would hide the
    // crossing with the wheel.
    JoystickEventNode plain = MakeNode(row->EventType);
    DecodeJoystickAnalogAsPad(&plain, &centre, &centre, row, &port);
    EXPECT_EQ(DecodeJoystickAnalogAsPad(&plain, &part, &part, row, &port) & 0xFFFF, 0u);
    InputScriptAddDevice(MakeKeyboardInfo());
    InputScriptAddDevice(MakeWheelInfo(false));
    Start();
    Frame();
    // Fatal, because the last check means nothing without the narrower thresholds.
    ASSERT_TRUE(IsWheelOpen(0));
    JoystickEventNode wheel = MakeNode(row->EventType);
    DecodeJoystickAnalogAsPad(&wheel, &centre, &centre, row, &port);
    // The same move from 128 to 160 now passes 155 and counts as a press.
    EXPECT_EQ(Value(DecodeJoystickAnalogAsPad(&wheel, &part, &part, row, &port)), 1u);
}

TEST_F(JoystickPortTest, LiveTypeHandlersAndReplayDecodeOnlyLiveRows)
{
    InputScriptAddDevice(MakeKeyboardInfo());
    Start();
    InstallJoystickLiveTypeHandlers();
    EXPECT_TRUE(HasJoystickEventHandler(0, JOY_EVENT_LIVE_TYPE_CHANGED));
    EXPECT_TRUE(HasJoystickEventHandler(1, JOY_EVENT_LIVE_TYPE_CHANGED));
    Frame();
    // One poll is too few for the type to be adopted, so the live answer is still no.
    EXPECT_FALSE(IsJoystickConnectedLive(0));
    Settle();
    EXPECT_TRUE(IsJoystickConnectedLive(0));
    EXPECT_FALSE(IsJoystickConnectedLive(1)) << "port 1 gets nothing from the devices";
    RemoveJoystickLiveTypeHandlers();
    EXPECT_FALSE(HasJoystickEventHandler(0, JOY_EVENT_LIVE_TYPE_CHANGED));
    // With the handlers gone, the answer comes from another source but must stay the same for a
    // controller that is still there.
    EXPECT_TRUE(IsJoystickConnectedLive(0)) << "outside live mode the reported type answers";

    // An instant replay decodes only the live rows until the race is over.
    gInputLinks.IsInstantReplayPlaying = [] { return true; };
    gInputLinks.GetRaceState = [] { return 4; };
    AddJoystickEventHandler(0, JOY_EVENT_THROTTLE, RecordEvent, nullptr);    // not live
    AddJoystickEventHandler(0, JOY_EVENT_FENG_SELECT, RecordEvent, nullptr); // live
    // Both nodes are fresh, so a decoded row reports its released state without any key press. The
    // skipped throttle stays fresh and reports in the later frame.
    SeenEvents().clear();
    Frame();
    EXPECT_EQ(CountSeen(0, JOY_EVENT_THROTTLE), 0);
    EXPECT_EQ(CountSeen(0, JOY_EVENT_FENG_SELECT), 1);
    gInputLinks.GetRaceState = [] { return 7; };
    Frame();
    EXPECT_EQ(CountSeen(0, JOY_EVENT_THROTTLE), 1) << "after the race every row decodes";
}

TEST_F(JoystickPortTest, SameTypeTwiceRunsBothAndRemoveTakesTheFirst)
{
    InputScriptAddDevice(MakeKeyboardInfo());
    Start();
    Settle();
    // Static, so that the lambdas can count without captures. They outlive the test, hence the
    // reset on the next line in case it runs again.
    static int first, second;
    first = second = 0;
    AddJoystickEventHandler(0, JOY_EVENT_FENG_CANCEL, [](int, int, int, void *) { first++; }, nullptr);
    AddJoystickEventHandler(0, JOY_EVENT_FENG_CANCEL, [](int, int, int, void *) { second++; }, nullptr);
    Frame();
    // Each count of 1 is the fresh node reporting its released state, as no key has been pressed
    // yet.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // Removal goes by port and type and takes one node, the one added first. After the key press
    // only the second count rises.
    RemoveJoystickEventHandler(0, JOY_EVENT_FENG_CANCEL);
    EXPECT_TRUE(HasJoystickEventHandler(0, JOY_EVENT_FENG_CANCEL));
    InputScriptPushKey(0, 0x01, true); // Escape: menu back
    Frame();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    RemoveJoystickEventHandler(0, JOY_EVENT_FENG_CANCEL);
    EXPECT_FALSE(HasJoystickEventHandler(0, JOY_EVENT_FENG_CANCEL));
}

TEST_F(JoystickPortTest, RemovingAHandlerDropsItsPendingEvents)
{
    Start();
    AddJoystickEventHandler(0, JOY_EVENT_LIVE_TYPE_CHANGED, RecordEvent, nullptr);
    // Runs the steps of a frame by hand and stops before Dispatch, so that the handler can be
    // removed while its event is still queued.
    ScanDevices();
    InputState previous;
    int type;
    const InputState *s = GetInputState(0, &type, &previous);
    gJoystickEventBuffer.Count = 0;
    gJoystickPorts[0].Update(type, s, &previous, &gJoystickEventBuffer);
    // Without a queued event the final check would pass for the wrong reason, so the test stops
    // here.
    ASSERT_GT(gJoystickEventBuffer.Count, 0);
    // Removing the node alone would not be enough, because the queued event could still call the
    // handler.
    RemoveJoystickEventHandler(0, JOY_EVENT_LIVE_TYPE_CHANGED);
    gJoystickEventBuffer.Dispatch();
    EXPECT_EQ(CountSeen(0, JOY_EVENT_LIVE_TYPE_CHANGED), 0);
}

TEST_F(JoystickPortTest, EventBufferRefusesUnknownPortsAndTypesAndDropsBeyond256)
{
    JoystickEventBuffer buffer;
    // The buffer is a local here, so its count is set by hand before the first Add.
    buffer.Count = 0;
    struct Case
    {
        int Port;
        int Type;
        // Ports 0 and 1 and types 1 to 248 mark the accepted range. 0 is refused as the null
        // event, and 249 is the first number past the end.
        bool Taken;
    } cases[] = {{0, 1, true}, {1, 248, true}, {2, 5, false}, {-1, 5, false},
                 {0, 249, false}, {0, 255, false}, {0, 0, false}, {0, -3, false}};
    for (const Case &c : cases)
        EXPECT_EQ(buffer.Add(0x0101, c.Port, c.Type, RecordEvent, nullptr), c.Taken) << c.Port << " " << c.Type;
    EXPECT_EQ(buffer.Count, 2);
    buffer.Dispatch();
    // The word says type 1 but the value lands under 248, so Dispatch stores it by the type given
    // to Add, not by the low byte of the word.
    EXPECT_EQ(GetJoystickEventValue(1, 248), 1);
    // These carry no handler and are not dispatched, since the loop only fills the buffer.
    for (int i = 0; i < 300; i++)
        buffer.Add(0x0101, 0, 1, nullptr, nullptr);
    EXPECT_EQ(buffer.Count, JOYSTICK_EVENT_BUFFER_SIZE) << "further events of the frame are dropped";
    buffer.Count = 0;
    // Dispatch wrote to the global port although the buffer is local, so the value is put back for
    // later tests.
    gJoystickPorts[1].Values[248] = 0;
}

TEST_F(JoystickPortTest, NodePoolRefusesBeyond160)
{
    Start();
    int bound = 0;
    // Alternates the ports to show that they share one pool: 200 requests, 100 for each port,
    // still stop at 158 bound.
    for (int i = 0; i < 200; i++)
        if (AddJoystickEventHandler(i % 2, JOY_EVENT_TYPE_CHANGED, RecordEvent, nullptr))
            bound++;
    EXPECT_EQ(bound, 160 - 2) << "two nodes were taken at start-up";
}

TEST_F(JoystickPortTest, ConfigurationsAndMessages)
{
    int32_t ids[10];
    // The second argument is the room in the array, which limits the result: type 4 has four
    // configurations, but with room for 2 only 2 are returned.
    EXPECT_EQ(GetJoystickConfigs(ids, 10, 4), 4);
    EXPECT_EQ(ids[3], 13);
    EXPECT_EQ(GetJoystickConfigs(ids, 2, 4), 2);
    EXPECT_EQ(GetJoystickConfigs(ids, 10, 7), 0);
    EXPECT_EQ(SelectJoystickConfig(2, 12), 12);
    // An unknown configuration falls back to 10 for type 2, and a type of -1 gives 0.
    EXPECT_EQ(SelectJoystickConfig(2, 99), 10);
    EXPECT_EQ(SelectJoystickConfig(-1, 12), 0);
    EXPECT_NE(FindJoystickEventMapping(JOY_EVENT_FENG_PAD_UP_ALTERNATE, 1, 11), nullptr);
    Start();
    EXPECT_EQ(GetJoystickEventMessage("JOY_EVENT_FENG_SELECT", 0), 0u) << "nothing connected, no fallback";
    // Stands in for a connected controller, so that an event can be looked up on an empty port.
    SetJoystickFallbackType(0, 1);
    EXPECT_EQ(GetJoystickEventMessage("joy_event_feng_select", 0), 0x001AEF69u);
    // A named event can lack a message too, so 0 does not prove that the name is unknown.
    EXPECT_EQ(GetJoystickEventMessage("JOY_EVENT_FENG_PAD_UP", 0), 0u);
    EXPECT_EQ(GetJoystickEventMessage("JOY_EVENT_BOGUS", 0), 0u);
    // Back to 255, no controller, so that the fallback does not carry over into other tests.
    SetJoystickFallbackType(0, 255);
}

} // namespace
