// Characters typed while a run is recorded: they wait for the frame's joystick pump, which logs
// them after the frame's pad events and hands them on in order; the playback hands on the logged
// ones at the same frame and drops whatever the keyboard types meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/core/tests/TempFolder.h"
#include "input/InputDevices.h"
#include "input/InputLinks.h"
#include "input/JoystickPort.h"
#include "platform/Input.h"
#include "race/replay/Joylog.h"
#include "race/replay/JoystickEventPump.h"
#include "race/replay/TypedCharacters.h"

namespace
{
// Deliver appends here each character handed on through gTypedCharacterLinks, so the text shows
// both what arrived and in which order.
std::string sDelivered;

void Deliver(int character)
{
    sDelivered += (char)character;
}

// The log files go by fixed names in the current folder, so each test runs inside a temporary
// folder of its own and opens the log itself.
class TypedCharactersTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Make("typed"));
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Root);
        InputScriptReset();
        InputSetEvdevEnabled(false);
        ResetInputLinks();
        InitJoysticks();
        gTypedCharacterLinks.Deliver = Deliver;
        sDelivered.clear();
        // The queue outlives a test. Taking its full size empties it whatever an earlier test
        // left, and nothing reaches sDelivered on this path.
        uint8_t drop[TYPED_CHARACTER_QUEUE];
        TakeTypedCharacters(drop, TYPED_CHARACTER_QUEUE);
        JoylogEnabled = 1;
    }
    void TearDown() override
    {
        JoylogClose();
        JoylogEnabled = 0;
        ShutdownJoysticks();
        InputScriptReset();
        ResetInputLinks();
        gTypedCharacterLinks.Deliver = [](int) {};
        // Leaves the temporary folder before mFolder is destroyed, which happens only after
        // TearDown.
        std::filesystem::current_path(mPrevious);
    }

    TempFolder mFolder;
    std::filesystem::path mPrevious;
};

TEST_F(TypedCharactersTest, RecordedCharactersPlayBackAtTheirFrameWithoutTheKeyboard)
{
    JoylogOpen();
    ASSERT_TRUE(JoylogIsRecording());
    // An empty first frame, so that the playback can show the characters waiting for the second
    // frame instead of coming at once.
    PumpJoystickEvents();
    ASSERT_TRUE(QueueTypedCharacter('Q'));
    ASSERT_TRUE(QueueTypedCharacter('z'));
    EXPECT_EQ(sDelivered, "") << "held until the pump";
    EXPECT_EQ(PumpJoystickEvents(), 0) << "no pad event: the characters are not the pads'";
    EXPECT_EQ(sDelivered, "Qz");
    PumpJoystickEvents();
    EXPECT_EQ(sDelivered, "Qz") << "handed on once";
    JoylogClose();

    // The frames' records: no event, two characters on the typed port, no event.
    const std::vector<uint8_t> log = mFolder.Read("CaptureJoylog.jlg");
    // The first JoylogOpen found no file of this name and recorded; with the recording copied to
    // it, the next one plays.
    ASSERT_TRUE(mFolder.Write("ReplayJoylog.jlg", log));
    sDelivered.clear();
    JoylogOpen();
    ASSERT_TRUE(JoylogIsPlaying());
    // The queue still accepts the key during playback; it is the pump that drops it.
    ASSERT_TRUE(QueueTypedCharacter('x')) << "a key pressed during the playback";
    PumpJoystickEvents();
    EXPECT_EQ(sDelivered, "") << "the first frame typed nothing";
    PumpJoystickEvents();
    EXPECT_EQ(sDelivered, "Qz");
    PumpJoystickEvents();
    EXPECT_EQ(sDelivered, "Qz") << "the keyboard's x is not the run's";
}

TEST_F(TypedCharactersTest, TheQueueTakesPrintableBytesUpToItsSize)
{
    // The two values sit just outside the accepted range; cut to a byte, 256 would become 0.
    EXPECT_FALSE(QueueTypedCharacter(0));
    EXPECT_FALSE(QueueTypedCharacter(256));
    // The letters cycle through the alphabet, so the first five are a to e and the order can be
    // checked below.
    for (int i = 0; i < TYPED_CHARACTER_QUEUE; i++)
        EXPECT_TRUE(QueueTypedCharacter('a' + i % 26));
    EXPECT_FALSE(QueueTypedCharacter('!')) << "full";
    uint8_t out[4];
    EXPECT_EQ(TakeTypedCharacters(out, 4), 4);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[3], 'd');
    EXPECT_TRUE(QueueTypedCharacter('!')) << "room again";
    uint8_t rest[TYPED_CHARACTER_QUEUE];
    // Four of the N characters were taken and one was added, which leaves N - 3, with the '!' last
    // at index N - 4.
    ASSERT_EQ(TakeTypedCharacters(rest, TYPED_CHARACTER_QUEUE), TYPED_CHARACTER_QUEUE - 3);
    EXPECT_EQ(rest[0], 'e') << "oldest first";
    EXPECT_EQ(rest[TYPED_CHARACTER_QUEUE - 4], '!');
    EXPECT_EQ(TakeTypedCharacters(rest, TYPED_CHARACTER_QUEUE), 0) << "all taken";
}
} // namespace
