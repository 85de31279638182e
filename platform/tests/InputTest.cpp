/*
 * Checks the input layer by feeding it made-up input and reading back what a program would see.
 * The script tests add devices, queue or load timed lines, then step frames by hand, so what plays
 * depends on calls and not on the clock. Script devices, the evdev switch and the character sink
 * are shared by the whole process, and the tests put them back. The evdev tests pass capability
 * bits and raw values straight to the translation functions, or use a socket pair as a device. The
 * SDL and window tests cover key numbering, pad scaling and queued messages.
 */
#include "platform/Input.h"
#include "platform/InputBackend.h"
#include "platform/WindowInput.h"

#include <SDL2/SDL_scancode.h>

#include <cstdio>
#include <linux/input.h>
#include <sys/socket.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

// Number of longs needed for x bits, rounded up: with 64-bit longs, 64 bits take one long and 65
// take two.
#define NLONGS_(x) (((x) + sizeof(long) * 8 - 1) / (sizeof(long) * 8))

namespace {

// Script devices outlive a single test, so they are reset on both sides: before, for a known
// start, and after, to leave nothing for the next test.
class InputTest : public testing::Test
{
protected:
    void SetUp() override { InputScriptReset(); }
    void TearDown() override
    {
        InputScriptReset();
        // Most scripted tests switch evdev off so that real devices don't mix with theirs; the
        // switch outlives the test and has to be turned back on here.
        InputSetEvdevEnabled(true);
    }

    // A pad with eight buttons and just the X and Y axes. The rest stays zero, so asking for the Z
    // axis must fail, which the naming check below relies on.
    static InputDeviceInfo Pad()
    {
        InputDeviceInfo info;
        memset(&info, 0, sizeof(info));
        info.Type = INPUT_DEVTYPE_GAMEPAD;
        info.Vendor = 0x045E;
        info.ProductId = 0x0027;
        info.NumButtons = 8;
        info.NumAxes = 2;
        info.HasAxis[INPUT_AXIS_X] = info.HasAxis[INPUT_AXIS_Y] = 1;
        return info;
    }
};

TEST_F(InputTest, EvdevFindsNothingHereAndFailsGracefully)
{
    // The machine may or may not have readable event devices; enumeration
    // never fails and an unknown instance never opens.
    InputSetEvdevEnabled(true);
    InputDeviceInfo found[8];
    // The count depends on the machine, so it can be held only to the bounds of the array.
    int n = InputEnumDevices(INPUT_ENUM_ALL, found, 8);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 8);
    InputGuid bogus;
    memset(bogus.Bytes, 0xAB, sizeof(bogus.Bytes));
    EXPECT_EQ(InputCreateDevice(bogus), nullptr);
    // With no room the result is 0 even where devices exist: the return value counts entries
    // written, not devices available.
    EXPECT_EQ(InputEnumDevices(INPUT_ENUM_ALL, nullptr, 0), 0);
}

// Follows one device through its whole life: found, created, refused until acquired, read, lost,
// won back, removed and released.
TEST_F(InputTest, ScriptedControllerReportsStatesAndUnplugs)
{
    InputSetEvdevEnabled(false);
    int index = InputScriptAddDevice(Pad());
    ASSERT_GE(index, 0);
    const InputDeviceInfo *info = InputScriptGetInfo(index);
    EXPECT_FALSE(InputGuidIsZero(info->Instance));
    EXPECT_TRUE(InputGuidEqual(info->Product, InputMakeProductGuid(0x045E, 0x0027)));
    // The product id ends in the six letters PIDVID at bytes 10 to 15, behind the part that
    // carries the vendor and product numbers.
    EXPECT_EQ(memcmp(info->Product.Bytes + 10, "PIDVID", 6), 0);
    InputDeviceInfo found[4];
    // This has to stop the test on failure, since the device is created from found[0].
    ASSERT_EQ(InputEnumDevices(INPUT_ENUM_GAMECONTROLLERS, found, 4), 1);
    EXPECT_EQ(InputEnumDevices(INPUT_ENUM_KEYBOARDS, found, 4), 0);
    InputDevice *dev = InputCreateDevice(found[0].Instance);
    ASSERT_NE(dev, nullptr);
    InputJoyState s;
    // Creating a device is not enough to read it; state is refused until it has been acquired.
    EXPECT_EQ(InputGetJoyState(dev, &s), INPUT_ERR_NOTACQUIRED);
    EXPECT_EQ(InputAcquire(dev), INPUT_OK);
    // The later event is queued first on purpose: the frame number decides when an event plays,
    // not the order of the calls.
    InputScriptQueue(2, index, INPUT_SCRIPT_AXIS, INPUT_AXIS_Y, -10000);
    InputScriptQueue(1, index, INPUT_SCRIPT_BUTTON, 3, 1);
    InputScriptAdvanceFrame();
    ASSERT_EQ(InputGetJoyState(dev, &s), INPUT_OK);
    EXPECT_EQ(s.rgbButtons[3], 0x80);
    EXPECT_EQ(s.lY, 0) << "the axis move is queued for frame 2";
    // A centred hat reads as all ones, because 0 already means up.
    EXPECT_EQ(s.rgdwPOV[0], 0xFFFFFFFFu);
    InputScriptAdvanceFrame();
    // With the range 0 to 255, the queued -10000 lands on the low end: (-10000 + 10000) * 255 /
    // 20000 = 0. The lY of 0 read before this was the centre of the old range, so the two equal
    // values mean opposite things.
    InputSetAxisRange(dev, 0, 255);
    ASSERT_EQ(InputGetJoyState(dev, &s), INPUT_OK);
    EXPECT_EQ(s.lY, 0) << "rescaled to the device's range";
    char name[32];
    EXPECT_EQ(InputGetButtonName(dev, 2, name, sizeof(name)), INPUT_OK);
    EXPECT_STREQ(name, "Button 2");
    EXPECT_NE(InputGetAxisName(dev, INPUT_AXIS_Z, name, sizeof(name)), INPUT_OK);
    // A failed lookup empties the buffer, so the "Button 2" written just before can't be taken for
    // the axis name.
    EXPECT_STREQ(name, "");
    // Lost input until an acquisition succeeds.
    InputScriptLoseDevice(index, 2);
    // The 2 given to InputScriptLoseDevice is how many acquisitions fail: two are refused below
    // and the third succeeds.
    EXPECT_EQ(InputGetJoyState(dev, &s), INPUT_ERR_INPUTLOST);
    EXPECT_NE(InputAcquire(dev), INPUT_OK);
    EXPECT_NE(InputAcquire(dev), INPUT_OK);
    EXPECT_EQ(InputAcquire(dev), INPUT_OK);
    EXPECT_EQ(InputGetJoyState(dev, &s), INPUT_OK);
    InputScriptRemoveDevice(index);
    // Removing the script device leaves the handle usable: reads report lost input, and the handle
    // still has to be released.
    EXPECT_EQ(InputGetJoyState(dev, &s), INPUT_ERR_INPUTLOST);
    EXPECT_EQ(InputEnumDevices(INPUT_ENUM_ALL, found, 4), 0);
    InputReleaseDevice(dev);
}

TEST_F(InputTest, KeyboardActionMapAndEffects)
{
    InputSetEvdevEnabled(false);
    InputDeviceInfo kb;
    memset(&kb, 0, sizeof(kb));
    kb.Type = INPUT_DEVTYPE_KEYBOARD;
    int k = InputScriptAddDevice(kb);
    InputDevice *dev = InputCreateDevice(InputScriptGetInfo(k)->Instance);
    ASSERT_NE(dev, nullptr);
    InputAcquire(dev);
    // Pairs of a key code and the value reported for it. Two keys may carry the same value, so a
    // program can treat them as one action.
    InputKeyAction map[2] = {{0xC8, 1}, {0x11, 1}};
    ASSERT_EQ(InputSetActionMap(dev, map, 2), INPUT_OK);
    InputScriptPushKey(k, 0xC8, true);
    InputScriptPushKey(k, 0x39, true);
    InputScriptPushKey(k, 0xC8, false);
    InputObjectData data[16];
    // The count goes in as the room in the array and comes out as the number of events read. Three
    // events are waiting, so room for two leaves the third for the next call.
    int count = 2;
    ASSERT_EQ(InputGetBufferedData(dev, data, &count), INPUT_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(data[0].AppData, 1u);
    // A press is reported as 0x80 and a release as 0.
    EXPECT_EQ(data[0].Data, 0x80u);
    // A key outside the map is still delivered, with 0 in place of an action value.
    EXPECT_EQ(data[1].AppData, 0u) << "unmapped key";
    count = 16;
    ASSERT_EQ(InputGetBufferedData(dev, data, &count), INPUT_OK);
    ASSERT_EQ(count, 1);
    // The one event left is the release of 0xC8; a short read loses nothing.
    EXPECT_EQ(data[0].Data, 0u);
    // The event array is reused here as a text buffer, which overwrites the events, so this must
    // come after the checks on them.
    EXPECT_EQ(InputGetKeyName(dev, 0x2A, (char *)data, 32), INPUT_OK);
    EXPECT_STREQ((char *)data, "Shift");
    int32_t result = 0;
    InputEffectParams p;
    memset(&p, 0, sizeof(p));
    EXPECT_EQ(InputCreateEffect(dev, p, &result), nullptr) << "keyboards play no effects";
    EXPECT_NE(result, INPUT_OK);
    InputReleaseDevice(dev);
}

TEST_F(InputTest, ScriptFileQueuesTimedInput)
{
    InputSetEvdevEnabled(false);
    // mkstemp writes the final name over the X's, so the path must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/vxinputscriptXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // A timed line gives frame, device number, kind, code and value: "3 0 key 0x1c 1" presses key
    // 0x1c on device 0 at frame 3. Devices are numbered from 0 in the order of their device lines,
    // so the wheel is device 1 and no device 7 exists.
    const char *text = "# headless run\n"
                       "device keyboard\n"
                       "device wheel 046d c294\n"
                       "3 0 key 0x1c 1\n"
                       "4 1 axis 0 -5000\n"
                       "5 7 key 1 1\n"
                       "garbage line\n";
    ASSERT_EQ(write(fd, text, strlen(text)), (ssize_t)strlen(text));
    close(fd);
    // One capture spans both loads, so the messages about the bad lines and about the missing file
    // end up in the same text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(InputScriptLoadFile(path), 2) << "the event for a missing device is skipped";
    // An unreadable file gives -1, which keeps it apart from a script that queued nothing.
    EXPECT_EQ(InputScriptLoadFile("/nonexistent/file"), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    unlink(path);
    // Each line not taken, and the missing file, are named.
    EXPECT_NE(said.find(std::string(path) + "\" line 6 ignored: no device of that number"), std::string::npos) << said;
    EXPECT_NE(said.find(std::string(path) + "\" line 7 ignored: not a line of the script"), std::string::npos) << said;
    EXPECT_NE(said.find("\"/nonexistent/file\" cannot be opened"), std::string::npos) << said;
    EXPECT_EQ(InputScriptGetInfo(1)->Type, INPUT_DEVTYPE_DRIVING);
    EXPECT_EQ(InputScriptGetInfo(1)->Vendor, 0x046D);
}

// Loads a script of the given text from a file of its own; what it printed on
// the error output goes to said, the file's path to path.
int LoadScriptText(const std::string &text, std::string *path, std::string *said)
{
    char name[] = "/tmp/vxinputscriptXXXXXX";
    const int fd = mkstemp(name);
    // -2 means the test file could not be made. The loader's own results are -1 or a count, so a
    // setup failure can't pass for either; on this early return said and path are left unchanged.
    if (fd < 0) return -2;
    const bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    close(fd);
    // The capture has to be closed before the function returns, as gtest allows one stderr capture
    // at a time and callers load scripts in loops.
    testing::internal::CaptureStderr();
    const int queued = written ? InputScriptLoadFile(name) : -2;
    *said = testing::internal::GetCapturedStderr();
    unlink(name);
    *path = name;
    return queued;
}

// A damaged line is named with its file and number, and the lines around it still count.
TEST_F(InputTest, ScriptFileNamesEachDamagedLine)
{
    InputSetEvdevEnabled(false);
    // 300 characters, well over the 254 a line may have.
    const std::string longLine(300, '7');
    struct Case
    {
        const char *Line;
        // The start of the reason, as it must follow "ignored: " in the message.
        const char *Why;
        int Queued = 1; // the good line after it (held back by a refused wait line)
    };
    // Besides short, long and misspelled lines, these give the limits of a typed character: codes
    // 0 and 256 are refused, and so is a value of 0, since a character is typed and has no
    // release.
    const Case cases[] = {
        {"3 0 key 0x1c", "not a line of the script"},
        {"3 0 key 0x1c 1 9", "not a line of the script"},
        {"3 0 pedal 1 1", "no such kind of input"},
        {"device hovercraft", "no such kind of device"},
        {"device wheel 046d", "a device line is"},
        {"device wheel 046d c294 77", "a device line is"},
        {"wait", "a wait line names one wait", 0},
        {"3 0 char 0 1", "a typed character is"},
        {"3 0 char 256 1", "a typed character is"},
        {"3 0 char 0x51 0", "a typed character is"},
        {longLine.c_str(), "longer than 254 characters"},
    };
    // Each case puts the damaged line second, between a device line and a timed line for device 0.
    // The count shows that both neighbours were taken; after the bare "wait" it is 0, as that line
    // holds back what follows it.
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Line);
        InputScriptReset();
        std::string path, said;
        EXPECT_EQ(LoadScriptText(std::string("device keyboard\n") + c.Line + "\n2 0 key 0x1c 1\n", &path, &said), c.Queued);
        EXPECT_NE(said.find(path + "\" line 2 ignored: " + c.Why), std::string::npos) << said;
    }
    // The timed lines beyond what a script holds are named from the first one over.
    InputScriptReset();
    std::string text = "device keyboard\n";
    for (int i = 0; i < 2050; i++) text += "900 0 key 0x1c 1\n";
    std::string path, said;
    EXPECT_EQ(LoadScriptText(text, &path, &said), 2048);
    EXPECT_NE(said.find("line 2050 ignored: more timed lines than a script can hold"), std::string::npos) << said;
    EXPECT_NE(said.find("line 2051 ignored"), std::string::npos) << said;
}

// A package wait as long as the longest package names holds its lines; a wait
// line refused (a name over 95 characters) holds the lines after it back from
// the run until the next wait line, instead of leaving them to the wait before.
TEST_F(InputTest, LongPackageWaitsHoldTheirLinesAndARefusedWaitHoldsItsLinesBack)
{
    InputSetEvdevEnabled(false);
    // 3 + 88 + 4 = 95 characters, the longest name accepted; the "X" added to the second wait
    // makes it 96.
    const std::string longest = "fe:" + std::string(88, 'P') + ".fng";
    ASSERT_EQ(longest.size(), 95u);
    const std::string text = "device gamepad\n"
                             "wait " + longest + "\n"
                             "0 0 axis 0 3000\n"
                             "wait " + longest + "X\n"
                             "0 0 axis 1 -2000\n"
                             "1 0 axis 1 -3000\n"
                             "wait after\n"
                             "0 0 axis 1 -4000\n";
    std::string path, said;
    EXPECT_EQ(LoadScriptText(text, &path, &said), 2);
    EXPECT_NE(said.find("line 4 ignored: a wait name is longer than 95 characters"), std::string::npos) << said;
    EXPECT_NE(said.find("line 5 ignored: held by a wait line that was refused"), std::string::npos) << said;
    EXPECT_NE(said.find("line 6 ignored: held by a wait line that was refused"), std::string::npos) << said;
    InputDeviceInfo info;
    ASSERT_EQ(InputScriptEnum(INPUT_ENUM_ALL, &info, 1), 1);
    InputDevice *dev = InputCreateDevice(info.Instance);
    ASSERT_NE(dev, nullptr);
    ASSERT_EQ(InputAcquire(dev), INPUT_OK);
    InputJoyState s;
    // The state is cleared before each read, so a failed read can't pass on values left from the
    // one before.
    auto read = [&] {
        InputJoyStateClear(&s);
        EXPECT_EQ(InputGetJoyState(dev, &s), INPUT_OK);
    };
    InputScriptSignal(longest.c_str());
    // Five frames are more than the refused wait's lines ask for, at 0 and 1, so they would show
    // in lY by now if they had been given to the first wait.
    for (int f = 0; f < 5; f++) InputScriptAdvanceFrame();
    read();
    EXPECT_EQ(s.lX, 3000) << "the long name's line plays after its signal";
    EXPECT_EQ(s.lY, 0) << "the refused wait's lines never play";
    InputScriptSignal("after");
    InputScriptAdvanceFrame();
    read();
    EXPECT_EQ(s.lY, -4000);
    InputReleaseDevice(dev);
}

// At the end of a run the first wait no signal released is named with its line and the lines it
// still holds; a script whose waits were all signalled ends without a word.
TEST_F(InputTest, TheEndOfARunNamesTheWaitStillPending)
{
    InputSetEvdevEnabled(false);
    // The first wait holds one line and the second two, so the count in each message shows which
    // waits were released.
    const std::string text = "device gamepad\n"
                             "wait menu\n"
                             "0 0 axis 0 1\n"
                             "wait go\n"
                             "0 0 axis 0 2\n"
                             "5 0 axis 0 3\n";
    struct Case
    {
        std::vector<const char *> Signals;
        const char *Said; // null: nothing
    };
    const Case cases[] = {
        {{}, "wait \"menu\" (line 2) was still pending when the run ended; 3 timed lines never played"},
        {{"menu"}, "wait \"go\" (line 4) was still pending when the run ended; 2 timed lines never played"},
        {{"go"}, "wait \"menu\" (line 2) was still pending when the run ended; 1 timed line never played"},
        {{"menu", "go"}, nullptr},
    };
    for (const Case &c : cases)
    {
        InputScriptReset();
        std::string path, said;
        ASSERT_EQ(LoadScriptText(text, &path, &said), 3);
        for (const char *name : c.Signals)
            InputScriptSignal(name);
        // One frame is too few for the line at frame 5, yet the case with both signals must stay
        // silent: the report is about waits still pending, not about released lines that had no
        // time to play.
        InputScriptAdvanceFrame();
        testing::internal::CaptureStderr();
        InputScriptReportPendingWait();
        said = testing::internal::GetCapturedStderr();
        if (c.Said == nullptr)
        {
            EXPECT_EQ(said, "");
        }
        else
        {
            EXPECT_NE(said.find("input script \"" + path + "\": " + c.Said), std::string::npos) << said;
        }
    }
}

// Lines after "wait go" are held until the program signals the name; their
// frames then count from the signal, and a second signal releases nothing more.
TEST_F(InputTest, ScriptWaitHoldsItsLinesUntilTheSignal)
{
    InputSetEvdevEnabled(false);
    char path[] = "/tmp/vxinputscriptXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The first axis line stands before the wait and counts from the start of the run; the other
    // two count from the signal.
    const char *text = "device gamepad\n"
                       "1 0 axis 1 -2000\n"
                       "wait go\n"
                       "0 0 axis 0 3000\n"
                       "2 0 axis 1 -10000\n";
    ASSERT_EQ(write(fd, text, strlen(text)), (ssize_t)strlen(text));
    close(fd);
    EXPECT_EQ(InputScriptLoadFile(path), 3);
    unlink(path);
    InputDeviceInfo info;
    ASSERT_EQ(InputScriptEnum(INPUT_ENUM_ALL, &info, 1), 1);
    InputDevice *dev = InputCreateDevice(info.Instance);
    ASSERT_NE(dev, nullptr);
    ASSERT_EQ(InputAcquire(dev), INPUT_OK);
    InputJoyState s;
    auto read = [&] {
        InputJoyStateClear(&s);
        EXPECT_EQ(InputGetJoyState(dev, &s), INPUT_OK);
    };
    // Far more frames pass than the held lines ask for. If they counted from the start of the run,
    // both would be overdue at the signal and play together.
    for (int f = 0; f < 50; f++) InputScriptAdvanceFrame();
    read();
    EXPECT_EQ(s.lY, -2000) << "the line before the wait plays at its frame";
    EXPECT_EQ(s.lX, 0) << "held by the wait";
    InputScriptSignal("other");
    InputScriptAdvanceFrame();
    read();
    EXPECT_EQ(s.lX, 0) << "another name releases nothing";
    // The count is of waits released under a name, not of signals sent, so it stays 0 for a name
    // without a wait.
    EXPECT_EQ(InputScriptSignalCount("go"), 0);
    EXPECT_EQ(InputScriptSignalCount("other"), 0) << "a name the script does not wait for";
    InputScriptSignal("go");
    EXPECT_EQ(InputScriptSignalCount("go"), 1);
    // The first frame after the signal plays the line at 0. The line at 2 needs a second frame, so
    // lY keeps its old value here.
    InputScriptAdvanceFrame();
    read();
    EXPECT_EQ(s.lX, 3000);
    EXPECT_EQ(s.lY, -2000) << "two frames after the signal";
    InputScriptAdvanceFrame();
    read();
    EXPECT_EQ(s.lY, -10000);
    InputScriptSignal("go");
    EXPECT_EQ(InputScriptSignalCount("go"), 1) << "its one wait";
    InputReleaseDevice(dev);
}

// A typed character reaches the sink at its frame, after a wait as any line does; many waits
// of the same name are released one signal each.
static std::vector<int> sTyped;
// The sink gets the character and no context, so what it hears has to be kept in a variable
// outside the test.
static void RecordTyped(int character) { sTyped.push_back(character); }

TEST_F(InputTest, ScriptTypedCharactersReachTheSinkAtTheirFrame)
{
    InputSetEvdevEnabled(false);
    InputScriptReset();
    // The list lives as long as the process, so a repeated run of the test would otherwise start
    // with old characters in it.
    sTyped.clear();
    InputScriptSetCharacterSink(RecordTyped);
    std::string text = "device keyboard\n2 0 char 0x71 1\n";
    // Each round adds a wait and one character, its code written in decimal: 65 for the first and
    // 84 for the twentieth. With the line before the waits, that makes 21 timed lines.
    for (int i = 0; i < 20; i++) text += "wait menu\n1 0 char " + std::to_string(0x41 + i) + " 1\n";
    std::string path, said;
    ASSERT_EQ(LoadScriptText(text, &path, &said), 21) << said;
    InputScriptAdvanceFrame();
    EXPECT_TRUE(sTyped.empty());
    InputScriptAdvanceFrame();
    EXPECT_EQ(sTyped, std::vector<int>{0x71});
    for (int i = 0; i < 20; i++)
    {
        // A signal releases one wait of its name, and the line at 1 plays on the next frame, so
        // each turn of the loop types one character.
        InputScriptSignal("menu");
        InputScriptAdvanceFrame();
    }
    ASSERT_EQ(sTyped.size(), 21u);
    EXPECT_EQ(sTyped.back(), 0x41 + 19) << "the twentieth wait of one name";
    EXPECT_EQ(InputScriptSignalCount("menu"), 20);
    // The sink is taken off again so that later scripts don't type into this test's list.
    InputScriptSetCharacterSink(nullptr);
}

// Capability bits of one made-up node.
struct NodeBits
{
    // Arrays of longs with one bit per code, the form in which the kernel reports what an event
    // node can do.
    unsigned long Ev[NLONGS_(EV_CNT)] = {0};
    unsigned long Key[NLONGS_(KEY_CNT)] = {0};
    unsigned long Abs[NLONGS_(ABS_CNT)] = {0};
    unsigned long Rel[NLONGS_(REL_CNT)] = {0};
    unsigned long Prop[NLONGS_(INPUT_PROP_CNT)] = {0};

    static void Set(unsigned long *bits, unsigned bit)
    {
        // With 64-bit longs, BTN_LEFT (272) goes to word 272 / 64 = 4, bit 272 % 64 = 16.
        bits[bit / (sizeof(long) * 8)] |= 1ul << (bit % (sizeof(long) * 8));
    }
    // Sets the event type along with the codes, as a real node would report both. Returning the
    // object lets calls be chained on a temporary.
    NodeBits &Keys(std::initializer_list<unsigned> codes)
    {
        Set(Ev, EV_KEY);
        for (unsigned c : codes)
            Set(Key, c);
        return *this;
    }
    NodeBits &Axes(std::initializer_list<unsigned> codes)
    {
        Set(Ev, EV_ABS);
        for (unsigned c : codes)
            Set(Abs, c);
        return *this;
    }
    // The order of the arguments matters: all five are pointers of the same type, so the compiler
    // would not notice two of them swapped.
    int Classify() const { return InputEvdevClassify(Ev, Key, Abs, Rel, Prop); }
};

TEST(InputEvdev, NodesAreClassifiedAndTouchpadsAndSensorsLeftOut)
{
    EXPECT_EQ(NodeBits().Axes({ABS_X, ABS_Y}).Keys({BTN_SOUTH, BTN_EAST}).Classify(), INPUT_DEVTYPE_GAMEPAD);
    EXPECT_EQ(NodeBits().Axes({ABS_X, ABS_Y, ABS_THROTTLE}).Keys({BTN_TRIGGER}).Classify(), INPUT_DEVTYPE_JOYSTICK);
    // Gas and brake axes outweigh the joystick button, whereas the throttle in the case above
    // leaves a joystick a joystick.
    EXPECT_EQ(NodeBits().Axes({ABS_X, ABS_GAS, ABS_BRAKE}).Keys({BTN_TRIGGER}).Classify(), INPUT_DEVTYPE_DRIVING);
    // A wheel axis is enough without any button, unlike X and Y, which are refused further down
    // when no button comes with them.
    EXPECT_EQ(NodeBits().Axes({ABS_WHEEL}).Classify(), INPUT_DEVTYPE_DRIVING);
    EXPECT_EQ(NodeBits().Axes({ABS_X, ABS_Y}).Keys({BTN_TRIGGER_HAPPY1}).Classify(), INPUT_DEVTYPE_JOYSTICK);
    EXPECT_EQ(NodeBits().Keys({KEY_A, KEY_Z, KEY_ENTER}).Classify(), INPUT_DEVTYPE_KEYBOARD);
    // A mouse needs relative axes, for which there is no chained helper, so those bits are set by
    // hand on a named object.
    NodeBits mouse;
    mouse.Keys({BTN_LEFT, BTN_RIGHT});
    NodeBits::Set(mouse.Ev, EV_REL);
    NodeBits::Set(mouse.Rel, REL_X);
    EXPECT_EQ(mouse.Classify(), INPUT_DEVTYPE_MOUSE);
    // Absolute pointers and sensors move no game controls.
    EXPECT_EQ(NodeBits().Axes({ABS_X, ABS_Y}).Keys({BTN_LEFT, BTN_TOUCH, BTN_TOOL_FINGER}).Classify(), 0);
    NodeBits accel;
    accel.Axes({ABS_X, ABS_Y, ABS_Z});
    NodeBits::Set(accel.Prop, INPUT_PROP_ACCELEROMETER);
    EXPECT_EQ(accel.Classify(), 0);
    EXPECT_EQ(NodeBits().Axes({ABS_X, ABS_Y}).Classify(), 0) << "axes without a controller button";
    // A node that has keys is not yet a keyboard: a lone power button is left out.
    EXPECT_EQ(NodeBits().Keys({KEY_POWER}).Classify(), 0);
}

TEST(InputEvdev, KeysHatsAxesAndEffectsTranslate)
{
    // Plain keys have the same number on both sides: KEY_A is 30, or 0x1E. Extended keys get their
    // scan code with 0x80 added, as keypad Enter, 0x1C + 0x80 = 0x9C. A key without a game code
    // gives 0.
    struct KeyCase
    {
        unsigned Linux;
        uint32_t Game;
    } keys[] = {{KEY_ESC, 0x01}, {KEY_A, 0x1E}, {KEY_UP, 0xC8}, {KEY_RIGHTALT, 0xB8},
                {KEY_KPENTER, 0x9C}, {KEY_F12, 0x58}, {KEY_MUTE, 0}, {0, 0}};
    for (const KeyCase &k : keys)
        EXPECT_EQ(InputEvdevGameKey(k.Linux), k.Game) << k.Linux;
    // Positions are hundredths of a degree clockwise from up. Y grows downwards, so (0, -1) is up
    // and (1, -1), up and right, is 4500.
    struct HatCase
    {
        int X, Y;
        uint32_t Position;
    } hats[] = {{0, 0, 0xFFFFFFFFu}, {0, -1, 0}, {1, 0, 9000}, {0, 1, 18000}, {-1, 0, 27000}, {1, -1, 4500}};
    for (const HatCase &h : hats)
        EXPECT_EQ(InputEvdevHatPosition(h.X, h.Y), h.Position) << h.X << "," << h.Y;
    // The arguments are the lowest raw value, the highest and the one to scale, which comes out
    // between -10000 and 10000.
    EXPECT_EQ(InputEvdevScaleAxis(0, 255, 0), -10000);
    EXPECT_EQ(InputEvdevScaleAxis(0, 255, 255), 10000);
    EXPECT_EQ(InputEvdevScaleAxis(-32768, 32767, 40000), 10000) << "clamped";
    // Equal limits would mean a division by zero, so the axis reads as centred.
    EXPECT_EQ(InputEvdevScaleAxis(5, 5, 5), 0) << "no range";

    InputEffectParams p;
    memset(&p, 0, sizeof(p));
    p.Kind = INPUT_EFFECT_SPRING;
    p.Duration = INPUT_EFFECT_INFINITE;
    p.NumAxes = 1;
    p.Direction[0] = 1;
    p.PositiveCoefficient = p.NegativeCoefficient = 5000;
    p.PositiveSaturation = p.NegativeSaturation = 10000;
    struct ff_effect k;
    InputEvdevFillEffect(&k, p, 3);
    EXPECT_EQ(k.type, FF_SPRING);
    EXPECT_EQ(k.id, 3);
    EXPECT_EQ(k.replay.length, 0) << "infinite";
    // Coefficients are signed in the kernel: 5000 * 32767 / 10000 = 16383, rounded down.
    // Saturations are unsigned, so 10000 becomes 65535.
    EXPECT_EQ(k.u.condition[0].right_coeff, 16383);
    // The second condition is filled as well, although the effect names one axis.
    EXPECT_EQ(k.u.condition[1].left_saturation, 65535);
    p.Kind = INPUT_EFFECT_SQUARE;
    p.Magnitude = -20000;
    // The game's times are in microseconds and the kernel's in milliseconds, so 75000 becomes 75
    // and 150000 becomes 150.
    p.Period = 75000;
    p.Duration = 150000;
    // An id of -1 asks the kernel to give a new effect its own id; the 3 used earlier names an
    // existing one.
    InputEvdevFillEffect(&k, p, -1);
    EXPECT_EQ(k.type, FF_PERIODIC);
    EXPECT_EQ(k.u.periodic.waveform, FF_SQUARE);
    EXPECT_EQ(k.u.periodic.period, 75);
    // -20000 is first limited to -10000; the sign is kept through the scaling.
    EXPECT_EQ(k.u.periodic.magnitude, -32767) << "clamped to full force";
    EXPECT_EQ(k.replay.length, 150);
}

// Writes events to the far end of a stream device.
static void Send(int fd, std::initializer_list<input_event> events)
{
    // The events go out in a single write, so on a packet socket they arrive as one record.
    std::vector<input_event> v(events);
    ASSERT_EQ(write(fd, v.data(), v.size() * sizeof(input_event)), (ssize_t)(v.size() * sizeof(input_event)));
}

static input_event Ev(uint16_t type, uint16_t code, int32_t value)
{
    input_event e;
    // Clears the time stamp too, which these tests leave at zero.
    memset(&e, 0, sizeof(e));
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}

// The device gets one end of a socket pair and the test plays the hardware on the other: it writes
// events, reads back what the device sends and unplugs it by closing its end.
TEST(InputEvdev, StreamDeviceReadsStateDropsAndUnplug)
{
    int pair[2];
    // SOCK_SEQPACKET keeps each write as a record of its own, so events sent separately can also
    // be read separately.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
    InputDeviceInfo info;
    memset(&info, 0, sizeof(info));
    info.Type = INPUT_DEVTYPE_DRIVING;
    info.NumAxes = 2;
    info.HasAxis[INPUT_AXIS_X] = info.HasAxis[INPUT_AXIS_SLIDER0] = 1;
    info.NumButtons = 4;
    info.NumHats = 1;
    info.ForceFeedback = 1;
    // The last two arguments are the raw range of the axes, 0 to 1000, on which the scaled values
    // below are based.
    InputDevice *dev = InputEvdevOpenStream(pair[0], info, 0, 1000);
    ASSERT_NE(dev, nullptr);
    InputJoyState s;
    EXPECT_EQ(InputGetJoyState(dev, &s), INPUT_ERR_NOTACQUIRED);
    ASSERT_EQ(InputAcquire(dev), INPUT_OK);
    // With nothing sent yet the read still succeeds at once; it does not wait for an event.
    ASSERT_EQ(InputGetJoyState(dev, &s), INPUT_OK);
    EXPECT_EQ(s.lX, 0) << "the axes start where the node says they are";

    Send(pair[1], {Ev(EV_ABS, ABS_X, 1000), Ev(EV_ABS, ABS_THROTTLE, 250), Ev(EV_KEY, BTN_JOYSTICK + 2, 1),
                   Ev(EV_ABS, ABS_HAT0X, 1), Ev(EV_ABS, ABS_HAT0Y, 1), Ev(EV_SYN, SYN_REPORT, 0)});
    ASSERT_EQ(InputGetJoyState(dev, &s), INPUT_OK);
    EXPECT_EQ(s.lX, 10000);
    // 250 of 1000 is a quarter of the way: 250 * 20000 / 1000 - 10000 = -5000. The throttle
    // arrives in the first slider.
    EXPECT_EQ(s.rglSlider[0], -5000);
    EXPECT_EQ(s.rgbButtons[2], 0x80);
    EXPECT_EQ(s.rgbButtons[1], 0);
    EXPECT_EQ(s.rgdwPOV[0], 13500u) << "right and down";

    // Events the kernel reports as dropped are ignored up to the next report.
    Send(pair[1], {Ev(EV_SYN, SYN_DROPPED, 0), Ev(EV_ABS, ABS_X, 0), Ev(EV_SYN, SYN_REPORT, 0),
                   Ev(EV_KEY, BTN_JOYSTICK + 2, 0), Ev(EV_SYN, SYN_REPORT, 0)});
    ASSERT_EQ(InputGetJoyState(dev, &s), INPUT_OK);
    // The X of 0 came between the drop and the next report and is discarded; taken, it would read
    // -10000. The button release after that report counts.
    EXPECT_EQ(s.lX, 10000);
    EXPECT_EQ(s.rgbButtons[2], 0);

    // Gain and centring go to the device as force-feedback events.
    EXPECT_EQ(InputSetGain(dev, 5000), INPUT_OK);
    EXPECT_EQ(InputSetAutoCenter(dev, false), INPUT_OK);
    input_event out[2];
    // The pair works both ways, so what the device writes is read here, one event to a record and
    // in the order of the calls.
    ASSERT_EQ(read(pair[1], &out[0], sizeof(out[0])), (ssize_t)sizeof(out[0]));
    ASSERT_EQ(read(pair[1], &out[1], sizeof(out[1])), (ssize_t)sizeof(out[1]));
    EXPECT_EQ(out[0].type, EV_FF);
    EXPECT_EQ(out[0].code, FF_GAIN);
    // 5000 of 10000 is half of 0xFFFF, rounded down to 0x7FFF.
    EXPECT_EQ(out[0].value, 0x7FFF);
    EXPECT_EQ(out[1].code, FF_AUTOCENTER);
    EXPECT_EQ(out[1].value, 0);
    // Starts as success, so the check below shows that the failed call wrote its error.
    int32_t result = INPUT_OK;
    InputEffectParams p;
    memset(&p, 0, sizeof(p));
    EXPECT_EQ(InputCreateEffect(dev, p, &result), nullptr) << "a stream cannot upload effects";
    EXPECT_EQ(result, INPUT_ERR_FAIL);

    close(pair[1]);
    EXPECT_EQ(InputGetJoyState(dev, &s), INPUT_ERR_INPUTLOST) << "unplugged";
    // Acquiring again does not help once the far end is closed, unlike a script device that is
    // lost for a number of tries.
    EXPECT_EQ(InputAcquire(dev), INPUT_ERR_INPUTLOST);
    InputReleaseDevice(dev);
}

// The tests look at messages in the queue, so the window's own handler has nothing to do.
static int64_t IgnoreMessages(PlatformWindow, uint32_t, uint64_t, int64_t)
{
    return 0;
}

// The window keyboard numbers its keys as the evdev keyboard does: every key the game names is
// reached from SDL's scancode of the same key, and keys the game does not know give 0.
TEST(InputSdl, WindowKeysTranslateAsTheEvdevKeysDo)
{
    struct KeyPair
    {
        int Sdl;
        unsigned Linux;
    } keys[] = {
        {SDL_SCANCODE_UP, KEY_UP},           {SDL_SCANCODE_W, KEY_W},
        {SDL_SCANCODE_DOWN, KEY_DOWN},       {SDL_SCANCODE_S, KEY_S},
        {SDL_SCANCODE_LEFT, KEY_LEFT},       {SDL_SCANCODE_A, KEY_A},
        {SDL_SCANCODE_RIGHT, KEY_RIGHT},     {SDL_SCANCODE_D, KEY_D},
        {SDL_SCANCODE_LSHIFT, KEY_LEFTSHIFT}, {SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON},
        {SDL_SCANCODE_LCTRL, KEY_LEFTCTRL},  {SDL_SCANCODE_PERIOD, KEY_DOT},
        {SDL_SCANCODE_SPACE, KEY_SPACE},     {SDL_SCANCODE_END, KEY_END},
        {SDL_SCANCODE_LALT, KEY_LEFTALT},    {SDL_SCANCODE_RALT, KEY_RIGHTALT},
        {SDL_SCANCODE_Q, KEY_Q},             {SDL_SCANCODE_EQUALS, KEY_EQUAL},
        {SDL_SCANCODE_C, KEY_C},             {SDL_SCANCODE_INSERT, KEY_INSERT},
        {SDL_SCANCODE_B, KEY_B},             {SDL_SCANCODE_DELETE, KEY_DELETE},
        {SDL_SCANCODE_ESCAPE, KEY_ESC},      {SDL_SCANCODE_P, KEY_P},
        {SDL_SCANCODE_R, KEY_R},             {SDL_SCANCODE_HOME, KEY_HOME},
        {SDL_SCANCODE_RETURN, KEY_ENTER},    {SDL_SCANCODE_KP_ENTER, KEY_KPENTER},
        {SDL_SCANCODE_F1, KEY_F1},           {SDL_SCANCODE_F12, KEY_F12},
        {SDL_SCANCODE_KP_8, KEY_KP8},        {SDL_SCANCODE_RCTRL, KEY_RIGHTCTRL},
        {SDL_SCANCODE_LEFTBRACKET, KEY_LEFTBRACE}, {SDL_SCANCODE_GRAVE, KEY_GRAVE},
        {SDL_SCANCODE_AC_BACK, KEY_BACK},    {SDL_SCANCODE_AC_SEARCH, KEY_SEARCH},
    };
    for (const KeyPair &k : keys)
    {
        // Checked first because two unknown keys would both give 0 and pass the comparison below.
        EXPECT_NE(InputSdlGameKey(k.Sdl), 0u) << k.Sdl;
        EXPECT_EQ(InputSdlGameKey(k.Sdl), InputEvdevGameKey(k.Linux)) << k.Sdl;
    }
    // Every key with a display name has a scancode, and each scancode one key.
    std::vector<int> from(256, -1);
    // The list from holds, for each game key, the scancode that gave it, or -1 while none has. An
    // entry already filled means two scancodes share a key.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++)
    {
        const uint32_t key = InputSdlGameKey(sc);
        if (key == 0) continue;
        // Stops the test before a larger key could index past the 256 entries.
        ASSERT_LT(key, 256u);
        EXPECT_EQ(from[key], -1) << "keys " << from[key] << " and " << sc << " give " << key;
        from[key] = sc;
    }
    // Goes the other way, from named keys to scancodes, and starts at 1 because 0 stands for no
    // key.
    for (uint32_t key = 1; key < 256; key++)
        if (InputKeyNameOf(key) != nullptr) EXPECT_GE(from[key], 0) << InputKeyNameOf(key);
    EXPECT_EQ(InputSdlGameKey(SDL_SCANCODE_MUTE), 0u);
    EXPECT_EQ(InputSdlGameKey(SDL_SCANCODE_UNKNOWN), 0u);
}

// An SDL pad's sticks read -10000..10000; its pedal axis is the right stick along with the right
// trigger pushing it forward (negative, the throttle) and the left trigger back; its rumble is
// the effect's magnitude under the effect's and the device's gains, none for a spring or damper.
TEST(InputSdl, PadAxesPedalsAndRumbleLevels)
{
    EXPECT_EQ(InputSdlScaleStick(0), 0);
    EXPECT_EQ(InputSdlScaleStick(32767), 10000);
    // Both ends reach full deflection although the negative side is one step longer.
    EXPECT_EQ(InputSdlScaleStick(-32768), -10000);
    EXPECT_EQ(InputSdlScaleStick(-16384), -5000);
    // The axis acts as stick + left - right, limited to the stick's range and then scaled: 16384 +
    // 0 - 16384 = 0 in the last case, while -32768 - 32767 is cut to full throttle.
    struct PedalCase
    {
        int32_t Stick, Left, Right, Axis;
    } pedals[] = {
        {0, 0, 0, 0},              // at rest
        {0, 0, 32767, -10000},     // right trigger down: full throttle
        {0, 32767, 0, 10000},      // left trigger down: full brake
        {-32768, 0, 0, -10000},    // right stick up: throttle
        {-32768, 0, 32767, -10000}, // both forward: clamped
        {0, 32767, 32767, 0},      // both triggers: nothing
        {16384, 0, 16384, 0},
    };
    for (const PedalCase &c : pedals)
        EXPECT_EQ(InputSdlPedals(c.Stick, c.Left, c.Right), c.Axis) << c.Stick << " " << c.Left << " " << c.Right;

    InputEffectParams p;
    memset(&p, 0, sizeof(p));
    p.Gain = 10000;
    p.Magnitude = 10000;
    p.Kind = INPUT_EFFECT_SINE;
    EXPECT_EQ(InputSdlRumbleLevel(p, 10000), 65535);
    // Magnitude and effect gain are full, so the device gain of one half decides: 65535 / 2,
    // rounded down.
    EXPECT_EQ(InputSdlRumbleLevel(p, 5000), 32767);
    // Rumble has no direction, so the sign is dropped and -5000 shakes as hard as 5000.
    p.Magnitude = -5000;
    p.Kind = INPUT_EFFECT_CONSTANT;
    EXPECT_EQ(InputSdlRumbleLevel(p, 10000), 32767);
    p.Gain = 0;
    EXPECT_EQ(InputSdlRumbleLevel(p, 10000), 0);
    // Gain and magnitude go back to full, so the zeros below come from the kind of effect alone.
    p.Gain = 10000;
    p.Magnitude = 10000;
    for (int kind : {INPUT_EFFECT_SPRING, INPUT_EFFECT_DAMPER})
    {
        p.Kind = kind;
        EXPECT_EQ(InputSdlRumbleLevel(p, 10000), 0) << kind;
    }
}

// Without SDL's video on a screen the SDL backend lists nothing and opens nothing, and claims no
// evdev device: a headless run reads its devices from evdev (and scripts) as before.
TEST(InputSdl, HeadlessTheBackendServesNothing)
{
    InputDeviceInfo found[8];
    EXPECT_EQ(InputSdlEnum(INPUT_ENUM_ALL, found, 8), 0);
    EXPECT_FALSE(InputSdlServesKeyboard());
    EXPECT_FALSE(InputSdlClaimsController("/dev/input/event3", 0x045E, 0x028E));
    InputGuid keyboard = {{'S', 'D', 'L', 'K', 'W', 'I', 'N', 'D'}};
    EXPECT_EQ(InputSdlOpen(keyboard), nullptr);
}

TEST(WindowInput, MouseButtonsCarryTheCursorAsTwoWords)
{
    PlatformMessage m;
    // Empties the queue first, so the message read below is the one from the button press.
    while (PlatformPeekMessage(&m, true)) {}
    PlatformWindow window = PlatformCreateWindow("GameFrame", "input", 640, 480, IgnoreMessages);
    ASSERT_NE(window, nullptr);
    PlatformSetCursorPos(-5, 300);
    ASSERT_TRUE(PlatformMouseButtonEvent(window, 1, true));
    ASSERT_TRUE(PlatformPeekMessage(&m, true));
    EXPECT_EQ(m.Message, (uint32_t)PLATFORM_MSG_RBUTTONDOWN);
    // -5 as a 16-bit word is 0xFFFB, and y sits in the word above it. Without the cut to 16 bits,
    // the sign bits of x would overwrite the 300.
    EXPECT_EQ(m.Param2, (int64_t)(0xFFFBu | (300u << 16))) << "a negative x stays in its own word";
    // The cursor position belongs to no window, so it is put back for later tests.
    PlatformSetCursorPos(0, 0);
    PlatformDestroyWindow(window);
    while (PlatformPeekMessage(&m, true)) {}
}

TEST(WindowInput, ANewWindowInAReusedSlotStartsActiveAndRestored)
{
    PlatformMessage m;
    PlatformWindow first = PlatformCreateWindow("GameFrame", "first", 640, 480, IgnoreMessages);
    ASSERT_NE(first, nullptr);
    // Gives the first window the opposite of what a new one should have, and destroys it in that
    // state, so anything left in the slot would show in the second.
    ASSERT_TRUE(PlatformActivateEvent(first, false));
    ASSERT_TRUE(PlatformMinimizeEvent(first, true));
    PlatformSetCapture(first);
    PlatformDestroyWindow(first);
    while (PlatformPeekMessage(&m, true)) {}

    PlatformWindow second = PlatformCreateWindow("GameFrame", "second", 640, 480, IgnoreMessages);
    // Stops the test on failure, as a window in another slot would prove nothing about leftovers.
    ASSERT_EQ(second, first) << "the freed slot is taken again";
    EXPECT_TRUE(PlatformIsWindowActive(second));
    EXPECT_FALSE(PlatformIsWindowMinimized(second));
    PlatformDestroyWindow(second);
    while (PlatformPeekMessage(&m, true)) {}
}

} // namespace
