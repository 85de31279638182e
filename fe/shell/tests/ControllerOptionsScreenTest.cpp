// The controller options on the demo's package over scripted input devices: each device kind's
// grid and its window of seven lines, the device selector with one device and with two, a key
// captured while the menu's input is masked (the key acts neither in its frame nor in the next),
// the grid's edges (title above the first line, done button below the last primary cell), the
// names the cells show, a reset of the selected device, and the key the instructions give for it.
#include "base/StringHash.h"
#include "fe/shell/ControllerOptionsScreen.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMap.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/tests/FEngTestObjects.h"
#include "feng/widgets/UIWidgetMenu.h"
#include "input/JoystickEvent.h"
#include "input/InputActionMaps.h"
#include "input/tests/InputTestRig.h"
#include "platform/InputBackend.h"
#include "feng/text/LocalisedText.h"
#include "runstate/FrameClock.h"
#include "tools/DemoFrontEndData.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

const uint32_t kKeyK = 0x25, kKeyDown = 0xD0;

struct ControllerOptions : ::testing::Test
{
    FEngTestFiles Files;
    std::unique_ptr<LanguageTableFixture> Language;
    bool (*PortActive)(int) = nullptr;
    int Keyboard = -1;

    void SetUp() override
    {
        InputScriptReset();
        InputSetEvdevEnabled(false);
        ResetInputLinks();
        Language.reset(new LanguageTableFixture(DemoLanguage("ENGLISH")));
        ASSERT_TRUE(Language->Loaded());
        InitFrontEndEngine();
        ChunkWriter w;
        for (const char *package : {PC_CONTROLLER_PACKAGE, PC_CONTROLLER_RETURN_PACKAGE})
            AddDemoFrontEndPackage(w, package);
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{PC_CONTROLLER_PACKAGE, CreateUIPCControllerOptionsScreen}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));
        PortActive = gFEngIsPortActive;
        gFEngIsPortActive = [](int) { return true; };
        FEngAddJoyHandlers();
        gPCControllerSelectedDevice = 0;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        FEngRemoveJoyHandlers();
        gFEngIsPortActive = PortActive;
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        ShutdownJoysticks();
        InputScriptReset();
        ResetInputLinks();
        Language.reset();
        gPCControllerSelectedDevice = 0;
    }
    // The keyboard and the listed controllers (device types), opened as the main loop opens them.
    void Devices(std::initializer_list<int> controllers)
    {
        Keyboard = InputScriptAddDevice(MakeKeyboardInfo());
        uint16_t product = 1;
        for (int type : controllers)
            InputScriptAddDevice(type == INPUT_DEVTYPE_DRIVING ? MakeWheelInfo(false)
                                                               : MakeDeviceInfo(type, 0x2222, product++, 8, 2));
        InitJoysticks();
        InputFrame();
    }
    static void InputFrame()
    {
        ScanDevices();
        InputState previous;
        int type = 0;
        GetInputState(0, &type, &previous);
    }
    // One frame: the input layer's read, then the front end's, with a front-end pad event pressed
    // (0: none) for the frame.
    static void Frame(int event = 0)
    {
        InputFrame();
        if (event != 0)
            FEngJoyHandler(0, event, 1, nullptr);
        TheFrameClock.TimeStep = 0.01f;
        FrontEndTick();
        gFEngine->DispatchMessages();
        if (event != 0)
            FEngJoyHandler(0, event, 0, nullptr);
    }
    // A frame with nothing pressed, so that the next press is a new one.
    static void Release() { Frame(); }
    UIPCControllerOptionsScreen *Open()
    {
        EXPECT_TRUE(FEngPushPackage(PC_CONTROLLER_PACKAGE, nullptr, 1, nullptr));
        Frame();
        return dynamic_cast<UIPCControllerOptionsScreen *>(FEngFindMenuScreen(PC_CONTROLLER_PACKAGE));
    }
    static void Send(uint32_t message)
    {
        FEngSendMessageToPackage(message, PC_CONTROLLER_PACKAGE);
    }
    static int VisibleLines(const UIPCControllerOptionsScreen *s)
    {
        int n = 0;
        for (int line = 1; line <= s->LineCount(); line++)
            n += FEngIsObjectVisible(s->Row(PCCO_COLUMN_PRIMARY, line)->Main) ? 1 : 0;
        return n;
    }
    static uint32_t PackageMask()
    {
        FEPackage *p = FEngFindPackage(PC_CONTROLLER_PACKAGE);
        return p != nullptr ? p->InputMasks[0] : 0xDEADu;
    }
};

TEST_F(ControllerOptions, EachDeviceKindHasItsGridInAWindowOfSeven)
{
    const struct
    {
        int Controller; // 0: the keyboard alone
        int Lines;
        uint32_t Title;
        uint32_t FirstLabel;
    } cases[] = {
        {0, PCCO_KEYBOARD_LINES, PCCO_LABEL_KEYBOARD_TITLE, 0x153E7337u},
        {INPUT_DEVTYPE_GAMEPAD, PCCO_PAD_LINES, PCCO_LABEL_PAD_TITLE, 0x153E7337u},
        {INPUT_DEVTYPE_DRIVING, PCCO_WHEEL_LINES, PCCO_LABEL_WHEEL_TITLE, 0x409607E2u},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Controller);
        TearDown();
        SetUp();
        if (c.Controller == 0)
            Devices({});
        else
            Devices({c.Controller});
        UIPCControllerOptionsScreen *s = Open();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->LineCount(), PCCO_KEYBOARD_LINES) << "the keyboard's grid comes first";
        if (c.Controller != 0)
        {
            Send(FE_PAD_UP);   // to the device title
            Send(FE_PAD_RIGHT); // the controller
        }
        ASSERT_EQ(s->LineCount(), c.Lines);
        EXPECT_EQ(s->DeviceTitle->LabelHash, c.Title);
        EXPECT_EQ(s->Row(PCCO_COLUMN_LABEL, 1)->Main->LabelHash, c.FirstLabel);
        EXPECT_EQ(VisibleLines(s), PCCO_VISIBLE_LINES);
        EXPECT_FALSE(FEngIsObjectVisible(s->Row(PCCO_COLUMN_SECONDARY, 8)->Main));
        // The cells act on the selected device's record.
        const PCCOBindingRow *cell = static_cast<const PCCOBindingRow *>(s->Row(PCCO_COLUMN_SECONDARY, c.Lines));
        EXPECT_EQ(cell->Record, gPCControllerDevices[gPCControllerSelectedDevice].Record);
        EXPECT_EQ(cell->Slot, 1);
        EXPECT_EQ(cell->Action, 12) << "every grid ends with Pause";
    }
}

TEST_F(ControllerOptions, WithOneDeviceTheArrowsAreHiddenAndTheSelectorStays)
{
    Devices({});
    UIPCControllerOptionsScreen *s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->DeviceCount, 1);
    Send(FE_PAD_UP);
    ASSERT_EQ(s->Current, nullptr);
    const FEWidget *first = s->Row(PCCO_COLUMN_PRIMARY, 1);
    for (uint32_t m : {FE_PAD_LEFT, FE_PAD_RIGHT})
    {
        Send(m);
        EXPECT_EQ(gPCControllerSelectedDevice, 0);
        EXPECT_EQ(s->Row(PCCO_COLUMN_PRIMARY, 1), first) << "no rebuild";
        EXPECT_FALSE(FEngIsObjectVisible(s->LeftArrow));
        EXPECT_FALSE(FEngIsObjectVisible(s->RightArrow));
    }
}

// In the online lobby the grid's help bar carries the lobby's extra button; elsewhere the screen
// asks for no buttons of its own.
TEST_F(ControllerOptions, TheLobbyShowsTheHelpBarWithItsExtraButton)
{
    static std::vector<std::pair<std::string, uint32_t>> asked;
    Devices({});
    FEScreenClearRegistrations();
    const FEScreenRow rows[] = {{PC_CONTROLLER_PACKAGE, CreateUIPCControllerOptionsScreen, 0xC01}};
    ASSERT_TRUE(FERegisterScreenRows(rows, 1));
    const auto show = gFEScreenLinks.ShowNavigationButtons;
    gFEScreenLinks.ShowNavigationButtons = [](const char *package, uint32_t mask) { asked.push_back({package, mask}); };
    const int mode = TheFEDatabase.GameMode;
    for (int gameMode : {16, (int)GAME_MODE_ONLINE, (int)GAME_MODE_ONLINE_LOBBY})
    {
        SCOPED_TRACE(gameMode);
        asked.clear();
        TheFEDatabase.GameMode = gameMode;
        ASSERT_NE(Open(), nullptr);
        const bool lobby = gameMode == GAME_MODE_ONLINE;
        ASSERT_EQ(asked.size(), lobby ? 1u : 0u);
        if (lobby)
        {
            EXPECT_EQ(asked[0].first, PC_CONTROLLER_PACKAGE);
            EXPECT_EQ(asked[0].second, 0xC01u + 0x4000u);
        }
        FEngPopPackageWithJoy(nullptr);
        Frame();
    }
    TheFEDatabase.GameMode = mode;
    gFEScreenLinks.ShowNavigationButtons = show;
}

TEST_F(ControllerOptions, WithTwoDevicesTheSelectorWrapsBothWays)
{
    Devices({INPUT_DEVTYPE_GAMEPAD});
    UIPCControllerOptionsScreen *s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->DeviceCount, 2);
    EXPECT_EQ(s->PadCount, 1);
    EXPECT_TRUE(FEngIsObjectVisible(s->LeftArrow));
    Send(FE_PAD_UP);
    Send(FE_PAD_LEFT); // wraps from the keyboard to the pad
    EXPECT_EQ(gPCControllerSelectedDevice, 1);
    EXPECT_EQ(s->LineCount(), PCCO_PAD_LINES);
    EXPECT_TRUE(FEngIsObjectScriptRunning(s->LeftArrow, "Blink"));
    Send(FE_PAD_LEFT);
    EXPECT_EQ(gPCControllerSelectedDevice, 0);
    EXPECT_EQ(s->LineCount(), PCCO_KEYBOARD_LINES);
}

// A key pressed to be bound reaches the menu as a pad press too; its own frame and the next one
// are masked. The pair of presses is given in both orders.
TEST_F(ControllerOptions, ACapturedKeyNeitherMovesTheHighlightNorLeaves)
{
    const struct
    {
        int First, Second;
    } cases[] = {
        {JOY_EVENT_FENG_PAD_DOWN, JOY_EVENT_FENG_CANCEL},
        {JOY_EVENT_FENG_CANCEL, JOY_EVENT_FENG_PAD_DOWN},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.First);
        TearDown();
        SetUp();
        Devices({});
        UIPCControllerOptionsScreen *s = Open();
        ASSERT_NE(s, nullptr);
        Frame(JOY_EVENT_FENG_SELECT);
        ASSERT_EQ(s->Capturing, 1);
        EXPECT_EQ(gInputDeviceRecords[0].CaptureAction, 3) << "steer left, first binding";
        EXPECT_EQ(PackageMask(), 0u);
        FEWidget *cell = s->Row(PCCO_COLUMN_PRIMARY, 1);
        ASSERT_EQ(s->Current, cell);
        // The key goes down: the input layer binds it in this frame's read.
        InputScriptPushKey(Keyboard, kKeyK, true);
        Frame(c.First);
        EXPECT_EQ(s->Capturing, 0);
        EXPECT_EQ(gInputDeviceRecords[0].CaptureAction, 0);
        EXPECT_EQ(FEngTestObjects::Text(cell->Main), "K");
        Frame(c.Second);
        for (int frame = 0; frame < 3; frame++)
            Release();
        EXPECT_EQ(s->Current, cell);
        EXPECT_EQ(s->ExitCause, 0u);
        EXPECT_FALSE(FEngIsScriptRunning(PC_CONTROLLER_PACKAGE, FE_OBJECT_MENU_FORWARD, "FORWARD"));
        // Input is back: the next press moves.
        EXPECT_NE(PackageMask(), 0u);
        Frame(JOY_EVENT_FENG_PAD_DOWN);
        EXPECT_EQ(s->Current, s->Row(PCCO_COLUMN_PRIMARY, 2));
    }
}

// Leaving the screen while a capture waits ends the capture: the next key is not bound behind the
// menus' back.
TEST_F(ControllerOptions, LeavingDuringACaptureCancelsIt)
{
    Devices({});
    UIPCControllerOptionsScreen *s = Open();
    ASSERT_NE(s, nullptr);
    Frame(JOY_EVENT_FENG_SELECT);
    ASSERT_TRUE(IsBindingCaptureActive());
    FEngPopPackage(PC_CONTROLLER_PACKAGE);
    Frame();
    ASSERT_FALSE(FEngIsPackageActive(PC_CONTROLLER_PACKAGE));
    EXPECT_FALSE(IsBindingCaptureActive());
    EXPECT_EQ(gInputDeviceRecords[0].CaptureAction, 0);
    InputScriptPushKey(Keyboard, kKeyK, true);
    InputFrame();
    char name[64];
    EXPECT_STREQ(gInputDeviceRecords[0].GetActionControlName(3, 0, name, sizeof(name)), "Left");
}

TEST_F(ControllerOptions, TheGridsEdgesLeadToTheTitleAndTheDoneButton)
{
    Devices({});
    UIPCControllerOptionsScreen *s = Open();
    ASSERT_NE(s, nullptr);
    Send(FE_PAD_UP);
    EXPECT_EQ(s->Current, nullptr);
    EXPECT_TRUE(FEngIsObjectScriptRunning(s->DeviceTitle, "Highlight"));
    Send(FE_PAD_UP);
    EXPECT_EQ(s->Current, nullptr) << "nothing above the title";
    Send(FE_PAD_DOWN);
    EXPECT_EQ(s->Current, s->Row(PCCO_COLUMN_PRIMARY, 1));
    for (int line = 2; line <= PCCO_KEYBOARD_LINES; line++)
        Send(FE_PAD_DOWN);
    EXPECT_EQ(s->CurrentLine, PCCO_KEYBOARD_LINES);
    EXPECT_EQ(s->FirstVisible, PCCO_KEYBOARD_LINES - PCCO_VISIBLE_LINES + 1);
    EXPECT_TRUE(FEngIsObjectVisible(s->Row(PCCO_COLUMN_PRIMARY, PCCO_KEYBOARD_LINES)->Main));
    EXPECT_FALSE(FEngIsObjectVisible(s->Row(PCCO_COLUMN_PRIMARY, 1)->Main));
    Send(FE_PAD_DOWN);
    EXPECT_EQ(s->Current, nullptr);
    EXPECT_EQ(FEngGetCurrentButton(PC_CONTROLLER_PACKAGE), s->DoneButton);
    Send(FE_PAD_DOWN);
    EXPECT_EQ(s->Current, s->Row(PCCO_COLUMN_PRIMARY, 1)) << "down from the done button";
    EXPECT_EQ(s->FirstVisible, 1);
    // The secondary column stops at its last cell.
    Send(FE_PAD_RIGHT);
    EXPECT_EQ(s->Current, s->Row(PCCO_COLUMN_SECONDARY, 1));
    for (int line = 2; line <= PCCO_KEYBOARD_LINES + 1; line++)
        Send(FE_PAD_DOWN);
    EXPECT_EQ(s->Current, s->Row(PCCO_COLUMN_SECONDARY, PCCO_KEYBOARD_LINES));
    Send(FE_PAD_LEFT);
    EXPECT_EQ(s->Current, s->Row(PCCO_COLUMN_PRIMARY, PCCO_KEYBOARD_LINES));
}

TEST(ControllerBindingNames, LongNamesAreCutAndEmptyOnesShowDashes)
{
    const struct
    {
        const char *Name;
        const char *Shown;
    } cases[] = {
        {"Space", "Space"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUV"},
        {"Right Control Key On Pad", "Right Control Key On P"},
        {"", "---"},
        {nullptr, "---"},
        {"Gr\xfc" "n", "Gr\xfc" "n"},
    };
    for (const auto &c : cases)
    {
        uint16_t text[PCCO_NAME_LENGTH + 1];
        BindingNameToFEText(c.Name, text);
        std::string shown;
        for (const uint16_t *t = text; *t != 0; t++)
            shown += (char)*t;
        EXPECT_EQ(shown, c.Shown) << (c.Name ? c.Name : "(null)");
    }
}

TEST_F(ControllerOptions, CellsShowTheirBindingOrDashes)
{
    Devices({});
    UIPCControllerOptionsScreen *s = Open();
    ASSERT_NE(s, nullptr);
    // Line 7 is the e-brake: Space and End on the keyboard.
    EXPECT_EQ(FEngTestObjects::Text(s->Row(PCCO_COLUMN_PRIMARY, 7)->Main), "Space");
    EXPECT_EQ(FEngTestObjects::Text(s->Row(PCCO_COLUMN_SECONDARY, 7)->Main), "End");
    FEObject *text = s->Row(PCCO_COLUMN_PRIMARY, 1)->Main;
    ShowBoundKeyName(text, 13, 0, 0);
    EXPECT_EQ(FEngTestObjects::Text(text), "---") << "an action bound to nothing";
    ShowBoundKeyName(text, ACTION_HANDBRAKE, 0, INPUT_DEVICE_RECORD_COUNT);
    EXPECT_EQ(FEngTestObjects::Text(text), "---") << "no such record";
}

// Re-entered with the pad selected, the screen shows the keyboard's grid; a reset then resets
// the pad, while a capture on the keyboard's grid waits for the keyboard.
TEST_F(ControllerOptions, ReenteredWithAPadTheResetIsThePadsAndTheCaptureTheKeyboards)
{
    Devices({INPUT_DEVTYPE_GAMEPAD});
    InputDeviceRecord *pad = nullptr;
    for (InputDeviceRecord &r : gInputDeviceRecords)
        if (r.Channel != -1 && !r.IsKeyboard())
            pad = &r;
    ASSERT_NE(pad, nullptr);
    int defaults[INPUT_BINDINGS_PER_SET];
    std::memcpy(defaults, pad->Bindings[0], sizeof(defaults));
    pad->Bindings[0][0] = ACTION_PAUSE;
    gPCControllerSelectedDevice = 1;
    UIPCControllerOptionsScreen *s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->LineCount(), PCCO_KEYBOARD_LINES);
    EXPECT_EQ(s->DeviceTitle->LabelHash, (uint32_t)PCCO_LABEL_KEYBOARD_TITLE);
    Send(PCCO_MESSAGE_RESET_CONFIRMED);
    EXPECT_EQ(std::memcmp(defaults, pad->Bindings[0], sizeof(defaults)), 0);

    Frame(JOY_EVENT_FENG_SELECT);
    ASSERT_EQ(s->Capturing, 1);
    for (int frame = 0; frame < 3; frame++)
        Frame();
    EXPECT_EQ(s->Capturing, 1) << "the keyboard has not been pressed";
    EXPECT_EQ(PackageMask(), 0u);
    InputScriptPushKey(Keyboard, kKeyDown, true);
    Frame();
    EXPECT_EQ(s->Capturing, 0);
}

} // namespace

// A pad unplugged while its grid is shown and a capture waits on it: the input layer clears the
// pad's port, the screen hears of it with the next dispatch, cancels the capture, lists the
// devices again and falls back to the keyboard's grid with the selector's arrows hidden.
TEST_F(ControllerOptions, UnpluggingTheShownPadRebuildsTheGridForTheKeyboard)
{
    Devices({INPUT_DEVTYPE_GAMEPAD});
    const int pad = Keyboard + 1;
    UIPCControllerOptionsScreen *s = Open();
    ASSERT_NE(s, nullptr);
    Send(FE_PAD_UP);
    Send(FE_PAD_RIGHT);
    ASSERT_EQ(gPCControllerSelectedDevice, 1);
    ASSERT_EQ(s->LineCount(), PCCO_PAD_LINES);
    Send(FE_PAD_DOWN);
    Send(FE_PAD_ACCEPT);
    ASSERT_EQ(s->Capturing, 1);
    const int record = s->CaptureRecord;
    ASSERT_GE(record, 1);
    EXPECT_EQ(PackageMask(), 0u);

    InputScriptRemoveDevice(pad);
    for (int frame = 0; frame < 3 && gInputDeviceRecords[record].Channel != -1; frame++)
        InputFrame();
    ASSERT_EQ(gInputDeviceRecords[record].Channel, -1) << "the input layer closed the pad";
    FEngClearPort(1);
    EXPECT_EQ(s->DeviceCount, 2) << "the news comes with the next dispatch";
    Frame();
    EXPECT_EQ(s->DeviceCount, 1);
    EXPECT_EQ(s->PadCount, 0);
    EXPECT_EQ(s->Capturing, 0);
    EXPECT_EQ(gInputDeviceRecords[record].CaptureAction, 0);
    EXPECT_EQ(PackageMask(), 255u);
    EXPECT_EQ(gPCControllerSelectedDevice, 0);
    EXPECT_EQ(s->LineCount(), PCCO_KEYBOARD_LINES);
    EXPECT_EQ(s->Current, nullptr);
    EXPECT_TRUE(FEngIsObjectScriptRunning(s->DeviceTitle, "Highlight"));
    EXPECT_FALSE(FEngIsObjectVisible(s->LeftArrow));
    EXPECT_FALSE(FEngIsObjectVisible(s->RightArrow));
    Frame(JOY_EVENT_FENG_PAD_DOWN);
    EXPECT_EQ(s->Current, s->Row(PCCO_COLUMN_PRIMARY, 1)) << "the keyboard's grid takes input";
}

// When the device that went is not the shown one, the screen keeps the shown device selected
// (now one entry earlier in the list) and its grid.
TEST_F(ControllerOptions, AClearedPortKeepsAShownDeviceThatIsStillThere)
{
    Devices({INPUT_DEVTYPE_GAMEPAD, INPUT_DEVTYPE_GAMEPAD});
    UIPCControllerOptionsScreen *s = Open();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->DeviceCount, 3);
    Send(FE_PAD_UP);
    Send(FE_PAD_LEFT); // the second pad
    ASSERT_EQ(gPCControllerSelectedDevice, 2);
    const int shown = gPCControllerDevices[2].Record;
    InputScriptRemoveDevice(Keyboard + 1);
    for (int frame = 0; frame < 3 && gInputDeviceRecords[gPCControllerDevices[1].Record].Channel != -1; frame++)
        InputFrame();
    FEngClearPort(0);
    Frame();
    EXPECT_EQ(s->DeviceCount, 2);
    EXPECT_EQ(gPCControllerSelectedDevice, 1) << "the selection follows its device";
    EXPECT_EQ(gPCControllerDevices[1].Record, shown);
    EXPECT_EQ(s->LineCount(), PCCO_PAD_LINES);
}

// The instructions name, for the defaults, a key of the front end's keyboard map that gives the
// pad button the screen takes for them (the map's "Menu Preset").
TEST_F(ControllerOptions, TheInstructionsNameTheKeyThatAsksForTheDefaults)
{
    Devices({});
    const char *text = FindLanguageString(PCCO_LABEL_INSTRUCTIONS);
    ASSERT_NE(text, nullptr);
    const std::string instructions = text;
    const size_t defaults = instructions.find(": DEFAULTS");
    ASSERT_NE(defaults, std::string::npos) << instructions;
    const size_t start = instructions.rfind(' ', defaults) + 1;
    const std::string named = instructions.substr(start, defaults - start);
    const int kMenuPreset = 46;
    BuildActionFormats();
    uint32_t count = 0;
    const InputAction *actions = GetWorkingActions(ACTION_MAP_FRONT_END, &count);
    ASSERT_NE(actions, nullptr);
    std::vector<std::string> keys;
    for (uint32_t i = 0; i < count; i++)
        if (actions[i].AppData == (uint32_t)kMenuPreset)
        {
            const char *name = InputKeyNameOf(actions[i].Semantic - INPUT_SEMANTIC_KEY_BASE);
            keys.push_back(name != nullptr ? name : "?");
        }
    ASSERT_FALSE(keys.empty());
    EXPECT_NE(std::find(keys.begin(), keys.end(), named), keys.end()) << named << " does not ask for the defaults";
}
