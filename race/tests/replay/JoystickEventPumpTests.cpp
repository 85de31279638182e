/*
 * Drives the joystick pump with a scripted keyboard and checks which events reach the handlers in
 * live play, in replay playback and from a scripted sequence, and what the pump records. A pushed
 * key goes through the device scan to its port and from there, by way of the pump, to the
 * handlers, which note their calls in file-level variables. A scan has to come before a pump, or
 * nothing is dispatched. The replay fixture adds a manager whose Input stream the pump writes
 * while recording and reads while playing; the tests set its flags directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Input.h"
#include "race/replay/JoystickEventPump.h"
#include "race/rules/RaceParameters.h"
#include "race/replay/ReplayManager.h"
#include "race/replay/bRepeat.h"
#include "input/JoystickEventBuffer.h"
#include "input/InputDevices.h"
#include "input/InputLinks.h"
#include "input/JoystickEvent.h"
#include "input/JoystickPort.h"
#include "runstate/FrameClock.h"
#include "runstate/IdleTimeoutRecord.h"

namespace
{
int sSelectCalls;
int sSelectValue;

void OnSelect(int, int, int value, void *)
{
    sSelectCalls++;
    sSelectValue = value;
}

// A scripted keyboard on port 0, its controller type adopted.
class JoystickEventPumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InputScriptReset();
        // Keeps real input devices out, so that the scripted keyboard is the one that lands on
        // port 0.
        InputSetEvdevEnabled(false);
        ResetInputLinks();
        InputDeviceInfo keyboard;
        std::memset(&keyboard, 0, sizeof(keyboard));
        keyboard.Type = INPUT_DEVTYPE_KEYBOARD;
        mKeyboard = InputScriptAddDevice(keyboard);
        InitJoysticks();
        SelectActionMapAll(ACTION_MAP_FRONT_END);
        // The port takes several scans to adopt the controller type; the first test asserts that
        // it has done so by now.
        for (int i = 0; i < 40; i++) Frame();
        sSelectCalls = 0;
        // Neither a press (1) nor a release (0), so a handler that was not called can be told from
        // one that was.
        sSelectValue = -1;
        TheIdleTimeoutRecord.Init(0);
    }
    void TearDown() override
    {
        ShutdownJoysticks();
        InputScriptReset();
        ResetInputLinks();
    }

    // The end of a rendered frame scans the devices; the next frame's pump reads them.
    static void Frame()
    {
        // The script moves on before the scan, and the scan runs before the pump, so a key pushed
        // ahead of Frame reaches its handler within that same call.
        InputScriptAdvanceFrame();
        ScanDevices();
        PumpJoystickEvents();
    }

    int mKeyboard = -1;
};

TEST_F(JoystickEventPumpTest, PumpCallsHandlersAndRaisesTheLastInputStamp)
{
    ASSERT_EQ(gJoystickPorts[0].ControllerType, 1);
    AddJoystickEventHandler(0, JOY_EVENT_FENG_SELECT, OnSelect, nullptr);
    TheFrameClock.RealTime4000 = 8000;
    Frame();  // a fresh node reports the released state at once
    EXPECT_EQ(sSelectCalls, 1);
    EXPECT_EQ(sSelectValue, 0);
    EXPECT_EQ(TheIdleTimeoutRecord.LastInputStamp, 8000);

    // No device scan since the last pump: nothing is polled or dispatched.
    InputScriptPushKey(mKeyboard, 0x1C, true);  // Return: menu select
    // The clock moves although nothing is scanned, so a stamp raised without input would show as
    // 12000.
    TheFrameClock.RealTime4000 = 12000;
    PumpJoystickEvents();
    EXPECT_EQ(sSelectCalls, 1);
    EXPECT_EQ(TheIdleTimeoutRecord.LastInputStamp, 8000);

    // The key pushed before the idle pump is found by this scan, and the stamp takes the current
    // clock, 12000.
    Frame();
    EXPECT_EQ(sSelectCalls, 2);
    EXPECT_EQ(sSelectValue, 1);
    EXPECT_EQ(GetJoystickEventValue(0, JOY_EVENT_FENG_SELECT), 1);
    EXPECT_EQ(TheIdleTimeoutRecord.LastInputStamp, 12000);

    // Held: no new event, and the stamp stays.
    TheFrameClock.RealTime4000 = 16000;
    Frame();
    EXPECT_EQ(sSelectCalls, 2);
    EXPECT_EQ(TheIdleTimeoutRecord.LastInputStamp, 12000);
    RemoveJoystickEventHandler(0, JOY_EVENT_FENG_SELECT);
}

// Index 0 counts releases and index 1 presses.
int sThrottle[2];
int sBrakeCalls;
std::vector<int> sScripted;
int sFrame;

void OnThrottle(int, int, int value, void *) { sThrottle[value != 0]++; }
void OnBrake(int, int, int, void *) { sBrakeCalls++; }
// Packs frame and value into one number: 40 is a release in frame 4, 71 a press in frame 7.
void OnScripted(int, int, int value, void *) { sScripted.push_back(sFrame * 10 + value); }

// A recording replay manager of a race; the pump reads and writes its input channel 0.
class ReplayPumpTest : public JoystickEventPumpTest
{
  protected:
    void SetUp() override
    {
        JoystickEventPumpTest::SetUp();
        TheReplayManager = &mReplay;
        // Has to be set before StartRecording, which creates no Input stream for a mode that does
        // not record.
        TheRaceParameters.GameMode = RACE_MODE_RACE;  // a race that records
        mReplay.StartRecording();
        ASSERT_NE(mReplay.Input, nullptr);
        sThrottle[0] = sThrottle[1] = sBrakeCalls = 0;
        sScripted.clear();
    }
    void TearDown() override
    {
        // mReplay is destroyed after TearDown, so the global pointer is cleared first.
        TheReplayManager = nullptr;
        JoystickEventPumpTest::TearDown();
    }
    ReplayManager mReplay;
};

TEST_F(ReplayPumpTest, InPlaybackTheRecordedPressArrivesAndThePadsCarControlsDoNot)
{
    SelectActionMapAll(ACTION_MAP_IN_RACE);
    AddJoystickEventHandler(0, JOY_EVENT_THROTTLE, OnThrottle, nullptr);
    AddJoystickEventHandler(0, JOY_EVENT_BRAKE, OnBrake, nullptr);
    // Fresh handlers get the released state in this frame; the counters are then cleared so that
    // it does not mix with the recorded press.
    Frame();
    sThrottle[0] = sThrottle[1] = sBrakeCalls = 0;
    // The recording: one frame holding a throttle press.
    bRepeat *input = mReplay.Input;
    // A recorded frame is an 8-bit count of events followed by one 19-bit code per event. The code
    // holds the 16-bit event word, with the value from bit 8 up, and the port in the 3 bits left.
    input->Write(1, 8, REPLAY_CHANNEL_JOYSTICK);
    input->Write(JoystickEventCode19((uint16_t)(JOY_EVENT_THROTTLE | 1 << 8), 0), 19, REPLAY_CHANNEL_JOYSTICK);

    mReplay.Playing = 1;
    // The input code learns of a running replay through this link; ResetInputLinks in TearDown
    // takes it out again.
    gInputLinks.IsInstantReplayPlaying = [] { return TheReplayManager != nullptr && TheReplayManager->Playing != 0; };
    InputScriptPushKey(mKeyboard, 0xD0, true);  // Down: brake
    Frame();
    EXPECT_EQ(sBrakeCalls, 0) << "the pad's car controls are not read while a replay plays";
    EXPECT_EQ(sThrottle[1], 1) << "the recorded press arrives";
    EXPECT_EQ(GetJoystickEventValue(0, JOY_EVENT_THROTTLE), 1);

    // Past the recording: nothing more is added, and the input is marked ended.
    Frame();
    EXPECT_EQ(sThrottle[1], 1);
    // The single recorded frame was used up by the first Frame, so this one finds no record left.
    EXPECT_EQ(mReplay.InputEnded, 1);
    RemoveJoystickEventHandler(0, JOY_EVENT_THROTTLE);
    RemoveJoystickEventHandler(0, JOY_EVENT_BRAKE);
}

TEST_F(ReplayPumpTest, AnEmptyFrameRecordsOneEightBitZero)
{
    // Set by hand, since the test does not call the manager's Update.
    mReplay.Recording = 1;
    const int first = mReplay.Input->WriteBit;
    Frame();
    // A record is 4 bits that read 0 here, an 8-bit repeat count at bit 4 and the 8-bit value at
    // bit 12. Writing the same value again raises the repeat count from 0 to 1 and leaves the
    // length at 20 bits.
    EXPECT_EQ(mReplay.Input->WriteBit - first, 4 + 8 + 8);
    EXPECT_EQ(mReplay.Input->ReadBits(first, 4), 0u);
    EXPECT_EQ(mReplay.Input->ReadBits(first + 12, 8), 0u);
    Frame();
    EXPECT_EQ(mReplay.Input->WriteBit - first, 20) << "a repeated empty frame costs no record";
    EXPECT_EQ(mReplay.Input->ReadBits(first + 4, 8), 1u);
}

TEST_F(ReplayPumpTest, AScriptedSequenceDeliversAnEntryEveryThirdFrame)
{
    AddJoystickEventHandler(0, JOY_EVENT_PAUSE, OnScripted, nullptr);
    Frame();
    sScripted.clear();
    mReplay.Script[0] = (uint16_t)(JOY_EVENT_PAUSE | 1 << 8);
    mReplay.Script[1] = (uint16_t)JOY_EVENT_PAUSE;
    mReplay.Script[2] = (uint16_t)(JOY_EVENT_PAUSE | 1 << 8);
    mReplay.ScriptCount = 3;
    // The loop variable is the global that OnScripted reads. Three entries, one in every third
    // frame, arrive in frames 1, 4 and 7 as press, release, press: 11, 40, 71.
    for (sFrame = 1; sFrame <= 9; sFrame++) Frame();
    EXPECT_EQ(sScripted, (std::vector<int>{11, 40, 71}));
    RemoveJoystickEventHandler(0, JOY_EVENT_PAUSE);
}

TEST_F(ReplayPumpTest, RecordedCodesNeedAHandlerAndAPortOfTheTwo)
{
    AddJoystickEventHandler(1, JOY_EVENT_PAUSE, OnScripted, nullptr);
    JoystickEventBuffer list;
    list.Count = 0;
    EXPECT_TRUE(AddJoystickEvent(JoystickEventCode19(JOY_EVENT_PAUSE | 1 << 8, 1), &list, true));
    EXPECT_FALSE(AddJoystickEvent(JoystickEventCode19(JOY_EVENT_PAUSE | 1 << 8, 2), &list, true)) << "port 2";
    EXPECT_FALSE(AddJoystickEvent(JoystickEventCode19(JOY_EVENT_PAUSE | 1 << 8, 7), &list, true)) << "port 7";
    EXPECT_FALSE(AddJoystickEvent(JoystickEventCode19(JOY_EVENT_HONK_HORN, 1), &list, true)) << "no handler";
    // The three refused codes took up no slot.
    EXPECT_EQ(list.Count, 1);
    EXPECT_EQ(list.Entries[0].Port, 1);
    // Cancelling blanks the code of the matching entry where it stands.
    CancelJoystickEvents(&list, 1, JOY_EVENT_PAUSE);
    EXPECT_EQ(list.Entries[0].Code, 0);
    RemoveJoystickEventHandler(1, JOY_EVENT_PAUSE);
}
}  // namespace
