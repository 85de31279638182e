/*
 * Runs scripted keyboards, pads and wheels through the real device scan and checks what comes out.
 * A test adds devices, calls Start, and then alternates between scripting input and calling
 * Merged, which scans once and returns the merged state, so the number of Merged calls is the
 * number of frames that pass. Around that path the tests cover default and captured bindings,
 * unplugging, the saved bindings block, key names and the device last used. Non-keyboard records
 * are looked up by channel, and several tests rely on the order in which devices were added.
 */
#include "input/InputActionMaps.h"
#include "input/tests/InputTestRig.h"

namespace {

class InputDevicesTest : public InputRig
{
protected:
    // Each call is one frame, so tests also call it just to let time pass and ignore the result.
    // The type and the previous state are required by GetInputState but dropped here.
    const InputState &Merged()
    {
        ScanDevices();
        InputState previous;
        int type;
        return *GetInputState(0, &type, &previous);
    }

    // Keyboards are skipped, so in these tests channel 0 is the first controller opened even when
    // a keyboard was added before it. Returns null once the controller's record is freed, which
    // the unplugging test relies on.
    InputDeviceRecord *RecordOnChannel(int channel)
    {
        for (InputDeviceRecord &r : gInputDeviceRecords)
            if (r.Channel == channel && !r.IsKeyboard())
                return &r;
        return nullptr;
    }

    static InputJoyState Centred()
    {
        InputJoyState s;
        InputJoyStateClear(&s);
        return s;
    }
};

TEST_F(InputDevicesTest, DevicesMergeBitsAndAnalogs)
{
    int kb = InputScriptAddDevice(MakeKeyboardInfo());
    // The wheel is added before the pad and so gets channel 0, the pad channel 1.
    int wheel = InputScriptAddDevice(MakeWheelInfo(false));
    int pad = InputScriptAddDevice(MakeDeviceInfo(INPUT_DEVTYPE_GAMEPAD, 0x1234, 0x0001, 12, 4));
    Start();
    Merged();
    EXPECT_EQ(GetOpenDeviceCount(), 3);
    SelectActionMapAll(ACTION_MAP_IN_RACE);
    InputDeviceRecord *w = RecordOnChannel(0);
    InputDeviceRecord *p = RecordOnChannel(1);
    ASSERT_TRUE(w && p);
    EXPECT_EQ(w->Kind, INPUT_DEVTYPE_DRIVING);
    EXPECT_EQ(p->Kind, INPUT_DEVTYPE_GAMEPAD);
    // Both pedals on axes of their own on both controllers.
    for (InputDeviceRecord *r : {w, p})
    {
        // The axis setup is written straight into the records, so the result does not depend on
        // the default pedal layout of either device.
        r->CombinedKnown = r->CombinedInUse = 0;
        r->ThrottleOnAxis = r->BrakeOnAxis = 1;
        r->ThrottleAxis = 4;
        r->BrakeAxis = 8;
        r->ThrottleSign = r->BrakeSign = 1;
    }
    InputJoyState ws = Centred(), ps = Centred();
    // Full travel is 10000 and maps to 127 steps from the middle: 5000 gives 63.5, truncated to
    // 63.
    ws.lY = 5000; // throttle 127 + 63: mid travel
    ps.lY = 10000; // fully pressed: 127 + 127
    ps.lX = -10000; // pad stick fully left, wheel at centre
    ps.rgbButtons[1] = 0x80; // generic pad: button 1 is throttle
    InputScriptSetJoyState(wheel, ws);
    InputScriptSetJoyState(pad, ps);
    InputScriptPushKey(kb, 0xC8, true); // Up: throttle
    Merged();
    const InputState &m = Merged();
    EXPECT_TRUE(m.IsHeld(ACTION_THROTTLE));
    EXPECT_EQ(m.Throttle, 127 + 127) << "the larger throttle";
    // The pad's full left is 128 - 127 = 1, which is 127 away from the middle, while the wheel is
    // 0 away.
    EXPECT_EQ(m.Steering, 1) << "the steering farthest from 128";
    EXPECT_FALSE(IsWheelSteering());

    // The bit stays clear while either device holds the action.
    InputScriptPushKey(kb, 0xC8, false);
    // The key is up, but the pad's button 1 still holds the throttle.
    EXPECT_TRUE(Merged().IsHeld(ACTION_THROTTLE));
    ps.rgbButtons[1] = 0;
    ps.lX = 0;
    ws.lX = 8000;
    InputScriptSetJoyState(pad, ps);
    InputScriptSetJoyState(wheel, ws);
    Merged();
    const InputState &m2 = Merged();
    // Both throttle axes are still pressed at this point, so in this test the held bit follows
    // keys and buttons, not pedal travel.
    EXPECT_FALSE(m2.IsHeld(ACTION_THROTTLE));
    // 8000 of 10000 is 101.6 steps, truncated to 101. The pad is centred again, so the wheel is
    // now the farther one.
    EXPECT_EQ(m2.Steering, 128 + 101);
    EXPECT_TRUE(IsWheelSteering()) << "the steering came from the wheel";
}

TEST_F(InputDevicesTest, TwoKeyActionFollowsTheLastKeyEvent)
{
    int kb = InputScriptAddDevice(MakeKeyboardInfo());
    Start();
    SelectActionMapAll(ACTION_MAP_IN_RACE);
    Merged();
    InputScriptPushKey(kb, 0xC8, true);  // Up
    InputScriptPushKey(kb, 0x11, true);  // W
    EXPECT_TRUE(Merged().IsHeld(ACTION_THROTTLE));
    InputScriptPushKey(kb, 0x11, false);
    // Up is still down here; the last event on either key decides the state, not the number of
    // keys held.
    EXPECT_FALSE(Merged().IsHeld(ACTION_THROTTLE)) << "releasing one key releases the action";
    InputScriptPushKey(kb, 0xCB, true);  // Left
    EXPECT_TRUE(Merged().IsHeld(ACTION_LEFT));
    // The front-end map gives the same key another action.
    SelectActionMapAll(ACTION_MAP_FRONT_END);
    Merged();
    // The script never released Up, but the press is sent again so that a key event arrives while
    // the front-end map is selected.
    InputScriptPushKey(kb, 0xC8, true);
    const InputState &m = Merged();
    EXPECT_TRUE(m.IsHeld(ACTION_MENU_UP));
    EXPECT_FALSE(m.IsHeld(ACTION_THROTTLE));
}

TEST_F(InputDevicesTest, TimedScriptInputArrivesOnItsFrame)
{
    int kb = InputScriptAddDevice(MakeKeyboardInfo());
    Start();
    SelectActionMapAll(ACTION_MAP_IN_RACE);
    Merged();
    // Read after a scan, so the next three scans are now + 1, now + 2 and now + 3. The first two
    // must still show nothing, which proves the key is neither early nor applied when queued.
    uint32_t now = InputScriptFrame();
    ASSERT_TRUE(InputScriptQueue(now + 3, kb, INPUT_SCRIPT_KEY, 0xC8, 1)); // Up: throttle
    EXPECT_FALSE(Merged().IsHeld(ACTION_THROTTLE));
    EXPECT_FALSE(Merged().IsHeld(ACTION_THROTTLE));
    EXPECT_TRUE(Merged().IsHeld(ACTION_THROTTLE)) << "each device scan is one script frame";
}

TEST_F(InputDevicesTest, PadDefaultsDependOnButtonCount)
{
    int small = InputScriptAddDevice(MakeDeviceInfo(INPUT_DEVTYPE_GAMEPAD, 0x1111, 0x0001, 5, 2));
    int large = InputScriptAddDevice(MakeDeviceInfo(INPUT_DEVTYPE_GAMEPAD, 0x2222, 0x0002, 8, 2));
    Start();
    Merged();
    InputJoyState up = Centred();
    // Hat angles are in hundredths of a degree clockwise from up, so 0 is up and 18000 is down; a
    // centred hat needs a different value from 0.
    up.rgdwPOV[0] = 0; // hat up
    InputScriptSetJoyState(small, up);
    InputScriptSetJoyState(large, up);
    const InputState &m = Merged();
    EXPECT_TRUE(m.IsHeld(ACTION_THROTTLE)) << "5 buttons: hat up is throttle";
    EXPECT_TRUE(m.IsHeld(ACTION_MENU_UP));
    InputJoyState down = Centred();
    down.rgdwPOV[0] = 18000;
    // The five-button pad is centred so that its own hat bindings cannot supply the brake or the
    // menu action in the merged state.
    InputScriptSetJoyState(small, Centred());
    InputScriptSetJoyState(large, down);
    const InputState &m2 = Merged();
    EXPECT_FALSE(m2.IsHeld(ACTION_BRAKE)) << "8 buttons: hat down is unbound in set 0";
    EXPECT_TRUE(m2.IsHeld(ACTION_MENU_DOWN));
    // Channel 1 is the eight-button pad, the second one added.
    InputDeviceRecord *r = RecordOnChannel(1);
    ASSERT_NE(r, nullptr);
    // Ten entries are compared although the pad reports eight buttons: the defaults are filled
    // past the button count.
    const int expected[10] = {2, 1, 9, 10, 6, 5, 8, 7, 22, 19};
    for (int b = 0; b < 10; b++)
        EXPECT_EQ(r->Bindings[0][b], expected[b]) << b;
    EXPECT_EQ(r->CombinedAxis, 4) << "pads with few axes use Y as combined pedals";
}

TEST_F(InputDevicesTest, KnownProductsAndKindOverrides)
{
    // This device takes no channel, so the two after it end up on channels 0 and 1 and the open
    // count is 2.
    InputScriptAddDevice(MakeDeviceInfo(INPUT_DEVTYPE_JOYSTICK, 0x050D, 0x0802, 8, 2)); // never opened
    InputScriptAddDevice(MakeDeviceInfo(INPUT_DEVTYPE_JOYSTICK, 0x06A3, 0xFF0C, 12, 4)); // a game pad
    InputScriptAddDevice(MakeDeviceInfo(INPUT_DEVTYPE_JOYSTICK, 0x044F, 0xB203, 8, 3)); // a wheel
    Start();
    Merged();
    EXPECT_EQ(GetOpenDeviceCount(), 2);
    InputDeviceRecord *pad = RecordOnChannel(0);
    InputDeviceRecord *wheel = RecordOnChannel(1);
    ASSERT_TRUE(pad && wheel);
    // The device reported itself as a joystick; its product entry turned it into a game pad. The
    // wheel below is changed in the same way.
    EXPECT_EQ(pad->Kind, INPUT_DEVTYPE_GAMEPAD);
    EXPECT_EQ(pad->GetDeviceKindClass(), 3);
    EXPECT_EQ(wheel->Kind, INPUT_DEVTYPE_DRIVING);
    EXPECT_EQ(wheel->GetDeviceKindClass(), 2);
    EXPECT_TRUE(IsWheelOpen(1));
    const int padCodes[4] = {2, 10, 1, 9};
    for (int b = 0; b < 4; b++)
        EXPECT_EQ(pad->Bindings[0][b], padCodes[b]);
    // Hat directions share the binding array with the buttons; index 16 is hat down.
    EXPECT_EQ(pad->Bindings[0][16], 18) << "known table hat down";
    EXPECT_EQ(pad->Bindings[1][0], 35);
}

TEST_F(InputDevicesTest, UnpluggedControllerIsReleasedNextFrame)
{
    InputScriptAddDevice(MakeKeyboardInfo());
    int pad = InputScriptAddDevice(MakeDeviceInfo(INPUT_DEVTYPE_GAMEPAD, 0x1234, 0x0001, 12, 4));
    Start();
    Merged();
    EXPECT_EQ(GetOpenDeviceCount(), 2);
    InputScriptRemoveDevice(pad);
    // The first scan after the removal only notices the loss and prints the message; the record is
    // given up on the following scan, hence the second call. The message says wheel even though
    // this device is a game pad.
    Merged();
    EXPECT_TRUE(DebugPrintContains("Wheel got unplugged on channel 0!"));
    Merged();
    // The keyboard is the one device left.
    EXPECT_EQ(GetOpenDeviceCount(), 1);
    EXPECT_EQ(RecordOnChannel(0), nullptr);
}

// Capture looks for a control that changes after StartBindingCapture. One axis pushed one way for
// throttle and the other way for brake must be recognised as a single combined pedal axis, not as
// two separate ones.
TEST_F(InputDevicesTest, CapturingThrottleThenBrakeOnOneAxisGivesCombinedPedals)
{
    int pad = InputScriptAddDevice(MakeDeviceInfo(INPUT_DEVTYPE_JOYSTICK, 0x1234, 0x0001, 12, 6));
    Start();
    Merged();
    InputDeviceRecord *r = RecordOnChannel(0);
    ASSERT_NE(r, nullptr);
    InputJoyState s = Centred();
    r->StartBindingCapture(ACTION_THROTTLE, 0);
    EXPECT_TRUE(IsBindingCaptureActive());
    s.lRy = -4000;
    InputScriptSetJoyState(pad, s);
    Merged();
    // A capture action of 0 means that no capture is running on the record.
    EXPECT_EQ(r->CaptureAction, 0);
    EXPECT_TRUE(r->ThrottleOnAxis);
    // The axis number is the offset of the field in the joystick state: 4 for lY, 16 for lRy.
    EXPECT_EQ(r->ThrottleAxis, 16);
    EXPECT_EQ(r->ThrottleSign, -1);
    EXPECT_FALSE(r->CombinedInUse);
    r->StartBindingCapture(ACTION_BRAKE, 0);
    // The same axis now swings from -4000 to 4000. Throttle was recorded with sign -1, and with
    // the brake on the positive side the combined sign becomes 1.
    s.lRy = 4000;
    InputScriptSetJoyState(pad, s);
    Merged();
    EXPECT_TRUE(r->CombinedKnown && r->CombinedInUse);
    EXPECT_EQ(r->CombinedAxis, 16);
    EXPECT_EQ(r->CombinedSign, 1);
    char name[64];
    EXPECT_STREQ(r->GetActionControlName(ACTION_BRAKE, 0, name, sizeof(name)), "Y Rotation");

    // A newly pressed button binds; the capture then ends.
    r->StartBindingCapture(ACTION_HANDBRAKE, 0);
    // The axis is still held at 4000 during this capture, yet the button is what gets bound: a
    // control that was already deflected does not count as a new press.
    s.rgbButtons[7] = 0x80;
    InputScriptSetJoyState(pad, s);
    Merged();
    EXPECT_EQ(r->Bindings[0][7], ACTION_HANDBRAKE);
    EXPECT_FALSE(IsBindingCaptureActive());
    int handbrakes = 0;
    for (int i = 0; i < INPUT_BINDINGS_PER_SET; i++)
        handbrakes += r->Bindings[0][i] == ACTION_HANDBRAKE;
    EXPECT_EQ(handbrakes, 1) << "the old binding was cleared";
    // Button names count from 1, so index 7 reads as Button 8.
    EXPECT_STREQ(r->GetActionControlName(ACTION_HANDBRAKE, 0, name, sizeof(name)), "Button 8");
}

// Each action has two key bindings, numbered 0 and 1. The steps build on each other: every capture
// starts from the bindings the one before left behind, so their order matters.
TEST_F(InputDevicesTest, KeyCaptureBindsOrEscapeCancels)
{
    int kb = InputScriptAddDevice(MakeKeyboardInfo());
    Start();
    Merged();
    // The keyboard is the only device added, so it holds record 0.
    InputDeviceRecord &k = gInputDeviceRecords[0];
    char name[64];
    EXPECT_STREQ(k.GetActionControlName(ACTION_HANDBRAKE, 0, name, sizeof(name)), "Space");
    EXPECT_STREQ(k.GetActionControlName(ACTION_HANDBRAKE, 1, name, sizeof(name)), "End");
    // Slot 1 is captured, so End gives way to K while Space in slot 0 must stay.
    k.StartBindingCapture(ACTION_HANDBRAKE, 1);
    InputScriptPushKey(kb, 0x25, true); // K
    Merged();
    EXPECT_EQ(k.CaptureAction, 0);
    EXPECT_STREQ(k.GetActionControlName(ACTION_HANDBRAKE, 1, name, sizeof(name)), "K");
    EXPECT_STREQ(k.GetActionControlName(ACTION_HANDBRAKE, 0, name, sizeof(name)), "Space");
    // Taking a key from another action unbinds it there.
    k.StartBindingCapture(ACTION_NITROUS, 0);
    InputScriptPushKey(kb, 0x39, true); // Space
    Merged();
    EXPECT_STREQ(k.GetActionControlName(ACTION_NITROUS, 0, name, sizeof(name)), "Space");
    // The lost key leaves slot 0 empty rather than moving K up; K stays in slot 1 until the next
    // capture.
    EXPECT_STREQ(k.GetActionControlName(ACTION_HANDBRAKE, 0, name, sizeof(name)), "");
    EXPECT_STREQ(k.GetActionControlName(ACTION_HANDBRAKE, 1, name, sizeof(name)), "K");
    // A second binding made while the first is empty moves up to the first.
    k.StartBindingCapture(ACTION_HANDBRAKE, 1);
    InputScriptPushKey(kb, 0x31, true); // N
    Merged();
    // The capture asked for slot 1, which held K. N replaces K and lands in the empty slot 0,
    // leaving slot 1 empty.
    EXPECT_STREQ(k.GetActionControlName(ACTION_HANDBRAKE, 0, name, sizeof(name)), "N");
    EXPECT_STREQ(k.GetActionControlName(ACTION_HANDBRAKE, 1, name, sizeof(name)), "");
    uint32_t count = 0;
    const InputAction *race = GetWorkingActions(ACTION_MAP_IN_RACE, &count);
    // Stops the test before entry 12 is read from a list that is too short.
    ASSERT_GT(count, 13u);
    EXPECT_EQ(race[12].Semantic, (uint32_t)INPUT_SEMANTIC_KEY_BASE + 0x39) << "the entry keeps its own default";
    k.StartBindingCapture(ACTION_HUD, 0);
    InputScriptPushKey(kb, 0x01, true); // Escape
    Merged();
    EXPECT_EQ(k.CaptureAction, 0);
    // Escape ended the capture and was not taken as the new key, so the default Q remains.
    EXPECT_STREQ(k.GetActionControlName(ACTION_HUD, 0, name, sizeof(name)), "Q");
    ResetKeyboardBindings();
    EXPECT_STREQ(k.GetActionControlName(ACTION_HANDBRAKE, 0, name, sizeof(name)), "Space");
    EXPECT_STREQ(k.GetActionControlName(ACTION_NITROUS, 0, name, sizeof(name)), "Left Alt");
}

TEST_F(InputDevicesTest, ResetGivesEachDeviceItsOwnDefaults)
{
    int pad = InputScriptAddDevice(MakeDeviceInfo(INPUT_DEVTYPE_GAMEPAD, 0x2222, 0x0002, 8, 2));
    int kb = InputScriptAddDevice(MakeKeyboardInfo());
    Start();
    Merged();
    InputDeviceRecord *r = RecordOnChannel(0);
    ASSERT_NE(r, nullptr);
    InputDeviceRecord *k = nullptr;
    // The pad was added first this time, so the keyboard's record is searched for instead of being
    // assumed to be record 0. Free records have channel -1 and are passed over.
    for (InputDeviceRecord &d : gInputDeviceRecords)
        if (d.Channel != -1 && d.IsKeyboard())
            k = &d;
    ASSERT_NE(k, nullptr);
    int defaults[INPUT_ACTION_MAP_COUNT][INPUT_BINDINGS_PER_SET];
    // The pad's defaults are copied before anything is rebound and serve as the reference after
    // the reset.
    std::memcpy(defaults, r->Bindings, sizeof(defaults));
    const int32_t steering = r->SteeringAxis, combined = r->CombinedAxis;

    // Rebind a pad button and the steering axis, and a key.
    InputJoyState s = Centred();
    r->StartBindingCapture(ACTION_HANDBRAKE, 0);
    s.rgbButtons[3] = 0x80;
    InputScriptSetJoyState(pad, s);
    Merged();
    r->StartBindingCapture(ACTION_RIGHT, 0);
    // Button 3 is still down in this state, but the axis is the control that changed, so it
    // becomes the steering axis.
    s.lRx = 5000;
    InputScriptSetJoyState(pad, s);
    Merged();
    // These asserts prove that the captures took effect; otherwise the comparison after the reset
    // would pass even if the reset did nothing.
    ASSERT_EQ(r->Bindings[0][3], ACTION_HANDBRAKE);
    ASSERT_NE(r->SteeringAxis, steering);
    k->StartBindingCapture(ACTION_NITROUS, 0);
    InputScriptPushKey(kb, 0x25, true); // K
    Merged();
    char name[64];
    ASSERT_STREQ(k->GetActionControlName(ACTION_NITROUS, 0, name, sizeof(name)), "K");

    // The pad's reset leaves the keyboard alone, and the keyboard's the pad.
    PrepareDefaultActionMaps();
    // Each reset is followed by a check on the other device: K must survive the pad's reset and
    // goes back to Left Alt only with the keyboard's own.
    ResetDeviceBindings(*r);
    EXPECT_EQ(std::memcmp(defaults, r->Bindings, sizeof(defaults)), 0);
    EXPECT_EQ(r->SteeringAxis, steering);
    EXPECT_EQ(r->CombinedAxis, combined);
    EXPECT_TRUE(r->CombinedInUse);
    EXPECT_STREQ(k->GetActionControlName(ACTION_NITROUS, 0, name, sizeof(name)), "K");
    ResetDeviceBindings(*k);
    EXPECT_STREQ(k->GetActionControlName(ACTION_NITROUS, 0, name, sizeof(name)), "Left Alt");

    // An absent record is left as it is.
    InputDeviceRecord absent;
    absent.Bindings[0][0] = 9;
    ResetDeviceBindings(absent);
    // A default-constructed record belongs to no device, so the marker 9 must survive the reset.
    EXPECT_EQ(absent.Bindings[0][0], 9);
}

TEST_F(InputDevicesTest, ACancelledCaptureBindsNothing)
{
    int kb = InputScriptAddDevice(MakeKeyboardInfo());
    Start();
    Merged();
    InputDeviceRecord &k = gInputDeviceRecords[0];
    k.StartBindingCapture(ACTION_HANDBRAKE, 0);
    ASSERT_TRUE(IsBindingCaptureActive());
    CancelBindingCapture(k);
    EXPECT_FALSE(IsBindingCaptureActive());
    EXPECT_EQ(k.CaptureAction, 0);
    // With a capture still running this key would replace Space, as in the capture test above;
    // after the cancel the binding stays.
    InputScriptPushKey(kb, 0x25, true); // K, after the cancel: an ordinary key
    Merged();
    char name[64];
    EXPECT_STREQ(k.GetActionControlName(ACTION_HANDBRAKE, 0, name, sizeof(name)), "Space");
}

TEST_F(InputDevicesTest, KeyNamesFollowTheLanguage)
{
    InputScriptAddDevice(MakeKeyboardInfo());
    Start();
    char name[64];
    gInputLinks.GetLanguage = [] { return 0; };
    EXPECT_STREQ(GetKeyName(ACTION_SHIFT_UP, 0, name, sizeof(name)), "Left Shift");
    gInputLinks.GetLanguage = [] { return 5; };
    // Language 5 translates the names of special keys, while a letter key such as A keeps its
    // letter.
    EXPECT_STREQ(GetKeyName(ACTION_HANDBRAKE, 0, name, sizeof(name)), "Spatie");
    EXPECT_STREQ(GetKeyName(ACTION_LEFT, 0, name, sizeof(name)), "Links");
    EXPECT_STREQ(GetKeyName(ACTION_LEFT, 1, name, sizeof(name)), "A");
    EXPECT_STREQ(GetKeyName(13, 0, name, sizeof(name)), "") << "unbound action";
}

// Saves the bindings, spoils the record, loads them back and expects the old values. It also fixes
// the byte layout of an entry: a 16-byte device id, four-byte axes from 16, four-byte signs from
// 32, one-byte flags, then four-byte binding codes from 53.
TEST_F(InputDevicesTest, BindingsBlockRoundTrips)
{
    InputScriptAddDevice(MakeKeyboardInfo());
    InputScriptAddDevice(MakeDeviceInfo(INPUT_DEVTYPE_GAMEPAD, 0x1234, 0x0001, 12, 4));
    Start();
    Merged();
    InputDeviceRecord *r = RecordOnChannel(0);
    ASSERT_NE(r, nullptr);
    // Values that differ from those set before the load, so that each checked field has to come
    // out of the block.
    r->Bindings[0][3] = 48;
    r->SteeringAxis = 20;
    r->SteeringSign = -1;
    r->BrakeOnAxis = 1;
    uint8_t block[INPUT_BINDINGS_BLOCK_SIZE];
    SaveDeviceBindings(block);
    // Entries 0 (keyboard) and 1 (pad) filled, the rest zero.
    for (int k = 2; k < 6; k++)
        for (int i = 0; i < INPUT_BINDINGS_ENTRY_SIZE; i++)
            ASSERT_EQ(block[k * INPUT_BINDINGS_ENTRY_SIZE + i], 0) << k;
    const uint8_t *e = block + INPUT_BINDINGS_ENTRY_SIZE;
    EXPECT_EQ(memcmp(e, r->Instance.Bytes, 16), 0);
    EXPECT_EQ(e[16], 20) << "steering axis, little-endian";
    // The low byte of -1 in two's complement.
    EXPECT_EQ(e[32], 0xFF) << "steering sign -1";
    EXPECT_EQ(e[50], 1) << "brake flag";
    // Binding 3 starts at 53 + 12 = 65; the binding codes are not aligned to four bytes, which is
    // why the tests write them with memcpy.
    EXPECT_EQ(e[53 + 3 * 4], 48);

    r->Bindings[0][3] = 0;
    r->SteeringAxis = 0;
    r->SteeringSign = 1;
    r->BrakeOnAxis = 0;
    // The result is the number of entries applied: the keyboard and the pad.
    EXPECT_EQ(LoadDeviceBindings(block, sizeof(block)), 2);
    EXPECT_EQ(r->Bindings[0][3], 48);
    EXPECT_EQ(r->SteeringAxis, 20);
    EXPECT_EQ(r->SteeringSign, -1);
    EXPECT_EQ(r->BrakeOnAxis, 1);

    // Entries of devices that are not connected change nothing.
    uint8_t other[INPUT_BINDINGS_BLOCK_SIZE];
    memcpy(other, block, sizeof(other));
    // Changing one byte of the id makes the pad's entry belong to an unknown device. The 9 written
    // next would show up as binding 0 if the entry were applied anyway; the keyboard's entry still
    // counts, giving 1.
    other[INPUT_BINDINGS_ENTRY_SIZE] ^= 0x5A;
    other[INPUT_BINDINGS_ENTRY_SIZE + 53] = 9;
    EXPECT_EQ(LoadDeviceBindings(other, sizeof(other)), 1);
    EXPECT_EQ(r->Bindings[0][0], 2);
}

// Removing the first pad leaves a gap: records 0 and 2 are in use while the open count is 2. A
// save loop that stopped at the open count would miss record 2.
TEST_F(InputDevicesTest, RecordsPastTheOpenCountAreSavedToo)
{
    InputScriptAddDevice(MakeKeyboardInfo());
    int first = InputScriptAddDevice(MakeDeviceInfo(INPUT_DEVTYPE_GAMEPAD, 0x1234, 0x0001, 12, 4));
    int late = InputScriptAddDevice(MakeDeviceInfo(INPUT_DEVTYPE_GAMEPAD, 0x5555, 0x0002, 12, 4));
    Start();
    Merged();
    InputDeviceRecord *second = RecordOnChannel(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, &gInputDeviceRecords[2]);
    (void)late;
    InputScriptRemoveDevice(first);
    // Two scans, as the first only notices the removal and the second frees the record.
    Merged();
    Merged();
    EXPECT_EQ(GetOpenDeviceCount(), 2);
    EXPECT_EQ(gInputDeviceRecords[1].Channel, -1);
    uint8_t after[INPUT_BINDINGS_BLOCK_SIZE];
    SaveDeviceBindings(after);
    // The entry position follows the record index, so the second pad stays in entry 2 and does not
    // move into the gap.
    EXPECT_EQ(memcmp(after + 2 * INPUT_BINDINGS_ENTRY_SIZE, second->Instance.Bytes, 16), 0);
    for (int i = 0; i < INPUT_BINDINGS_ENTRY_SIZE; i++)
        ASSERT_EQ(after[INPUT_BINDINGS_ENTRY_SIZE + i], 0) << "the freed record is zero";
    // Cleared so that the 6 expected below can only come from the block.
    second->Bindings[0][4] = 0;
    EXPECT_EQ(LoadDeviceBindings(after, sizeof(after)), 2);
    EXPECT_EQ(second->Bindings[0][4], 6);
}

TEST_F(InputDevicesTest, HostileBindingsBlockIsRefusedOrClamped)
{
    InputScriptAddDevice(MakeKeyboardInfo());
    int pad = InputScriptAddDevice(MakeDeviceInfo(INPUT_DEVTYPE_GAMEPAD, 0x1234, 0x0001, 12, 4));
    Start();
    Merged();
    InputDeviceRecord *r = RecordOnChannel(0);
    ASSERT_NE(r, nullptr);
    uint8_t block[INPUT_BINDINGS_BLOCK_SIZE];
    SaveDeviceBindings(block);
    // A block of the wrong size or a null one is refused as a whole with -1, unlike a bad entry,
    // which is left out while the others still load.
    EXPECT_EQ(LoadDeviceBindings(block, INPUT_BINDINGS_BLOCK_SIZE - 1), -1) << "wrong size";
    EXPECT_EQ(LoadDeviceBindings(nullptr, INPUT_BINDINGS_BLOCK_SIZE), -1);

    uint8_t *e = block + INPUT_BINDINGS_ENTRY_SIZE;
    // Each case spoils one four-byte field of the pad's entry: axes that are too large, not a
    // multiple of four, negative or just past the last valid offset of 28, and then signs that are
    // neither 1 nor -1.
    struct Case
    {
        int Offset;
        uint32_t Value;
    } badAxes[] = {{16, 0x7FFFFFF0u}, {20, 2}, {24, 0xFFFFFFFCu}, {28, 32}, {32, 0}, {44, 5}};
    for (const Case &c : badAxes)
    {
        uint8_t copy[INPUT_BINDINGS_BLOCK_SIZE];
        memcpy(copy, block, sizeof(copy));
        uint8_t *ce = copy + INPUT_BINDINGS_ENTRY_SIZE;
        memcpy(ce + c.Offset, &c.Value, 4);
        // A marker in binding 0: if the loader wrote bindings before checking the axes and signs,
        // 17 would reach the record.
        ce[53] = 17;
        EXPECT_EQ(LoadDeviceBindings(copy, sizeof(copy)), 1) << "only the keyboard entry applies";
        EXPECT_NE(r->Bindings[0][0], 17) << "the bad entry is not used at all";
    }
    // Action codes outside 0..63 are cleared, the rest of the entry applies.
    uint32_t huge = 0x40000000u, negative = 0xFFFFFFFFu, sixtyFour = 64;
    // Offsets 53, 57 and 61 are bindings 0, 1 and 2. The value 64 is the first one out of range,
    // and 63, written to binding 5, is the last one allowed.
    memcpy(e + 53, &huge, 4);
    memcpy(e + 57, &negative, 4);
    memcpy(e + 61, &sixtyFour, 4);
    e[53 + 4 * 5] = 63;
    EXPECT_EQ(LoadDeviceBindings(block, sizeof(block)), 2);
    EXPECT_EQ(r->Bindings[0][0], 0);
    EXPECT_EQ(r->Bindings[0][1], 0);
    EXPECT_EQ(r->Bindings[0][2], 0);
    EXPECT_EQ(r->Bindings[0][5], 63);
    // Reading with the loaded bindings stays within the state.
    InputJoyState s;
    InputJoyStateClear(&s);
    // Pressing all sixteen buttons sends their loaded codes through the scan; button 5 must then
    // hold action 63, the highest one.
    for (int b = 0; b < 16; b++)
        s.rgbButtons[b] = 0x80;
    InputScriptSetJoyState(pad, s);
    const InputState &m = Merged();
    EXPECT_TRUE(m.IsHeld(63));
}

} // namespace

namespace
{

// The device the player last used is the one that last started showing input: a key press, a
// pad's button, its stick pushed well over; a control held on does not count again, and a small
// stick drift counts for nothing.
TEST_F(InputDevicesTest, TheLastUsedDeviceIsTheOneThatLastStartedShowingInput)
{
    // The classes seen here are 0 for no input yet, 1 for the keyboard and 3 for a game pad.
    int kb = InputScriptAddDevice(MakeKeyboardInfo());
    int pad = InputScriptAddDevice(MakeDeviceInfo(INPUT_DEVTYPE_GAMEPAD, 0x1234, 0x0001, 12, 4));
    Start();
    SelectActionMapAll(ACTION_MAP_IN_RACE);
    Merged();
    EXPECT_EQ(GetLastInputDeviceClass(), 0) << "nothing pressed yet";
    InputJoyState ps = Centred();
    // 15 percent of full travel, too little to count; the later push to -10000 is full travel.
    ps.lX = 1500; // a drift
    InputScriptSetJoyState(pad, ps);
    Merged();
    EXPECT_EQ(GetLastInputDeviceClass(), 0) << "a drift is no input";

    InputScriptPushKey(kb, 0xC8, true); // Up, held on
    Merged();
    EXPECT_EQ(GetLastInputDeviceClass(), 1) << "the keyboard";
    ps.rgbButtons[1] = 0x80;
    InputScriptSetJoyState(pad, ps);
    Merged();
    EXPECT_EQ(GetLastInputDeviceClass(), 3) << "the pad's button, the key still held";
    // Nothing new is scripted for this frame. Key and button are both still down, and the pad must
    // remain the last device used.
    Merged();
    EXPECT_EQ(GetLastInputDeviceClass(), 3) << "held keys do not count again";
    // The release gets a frame of its own, so that the following press is seen as a new start and
    // not as a key held on.
    InputScriptPushKey(kb, 0xC8, false);
    Merged();
    InputScriptPushKey(kb, 0xC8, true);
    Merged();
    EXPECT_EQ(GetLastInputDeviceClass(), 1) << "a new press of the key";
    // The button is let go one frame before the stick moves, so the change to class 3 below can
    // only come from the stick. The key is still held throughout and must not win the device back.
    ps.rgbButtons[1] = 0;
    InputScriptSetJoyState(pad, ps);
    Merged();
    ps.lX = -10000; // the stick pushed over
    InputScriptSetJoyState(pad, ps);
    Merged();
    EXPECT_EQ(GetLastInputDeviceClass(), 3) << "the pad's stick";
}

} // namespace
