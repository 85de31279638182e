// The memory-card flow driven by a fake device through the 17 callbacks: the decision after a
// card check, a loaded buffer of this version and size taking the profile (any other gives the
// older-save message and leaves the profile alone), the buffer handed out only for the save's
// type and size, and the callbacks' arguments recorded on the joylog's memory-card channel and
// played back in place of the device's. The message screen tells an older save in the player's
// language.
#include "base/core/tests/TempFolder.h"
#include "fe/shell/MemcardSaveBuffer.h"
#include "fe/shell/MemoryCardScreens.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/text/LocalisedText.h"
#include "tools/DemoFrontEndData.h"
#include "tools/LanguageWriter.h"
#include "feng/screens/MemcardOperation.h"
#include "race/replay/Joylog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The device: it calls the callbacks the way a memory-card layer would.
struct FakeDevice
{
    // Refers to the program's own callback table, so the tests go through the same entries a real
    // device would.
    const MemcardCallbacks &Calls = kMemcardCallbacks;
    void Load(const std::vector<uint8_t> &bytes) { Calls.LoadDone(bytes.data(), (int)bytes.size()); }
};

std::string ProfileName()
{
    char name[64];
    TheFEDatabase.Profiles[0].CopyName(name, (int)sizeof(name));
    return name;
}

// Runs the callbacks with no front-end engine and no message screen. Results are read from the
// manager, the request's result message and the first profile.
struct MemoryCard : ::testing::Test
{
    MemcardManager Manager;
    FakeDevice Device;

    void SetUp() override
    {
        // The buffer is handed out only for this size, so it has to be set before a test asks for
        // one.
        Manager.ExpectedSize = MemcardSaveBufferSize();
        gMemcardManager = &Manager;
        gMemcardRequest.ResultMessage = MEMCARD_RESULT_IDLE;
    }
    void TearDown() override { gMemcardManager = nullptr; }
    // A save of the profile under a name, written as the device would keep it.
    static std::vector<uint8_t> SaveNamed(const char *name)
    {
        // This renames the live profile as a side effect. Tests that load the bytes back first
        // give the profile another name, otherwise the load would change nothing they could see.
        TheFEDatabase.Profiles[0].SetName(name);
        std::vector<uint8_t> bytes((size_t)MemcardSaveBufferSize());
        EXPECT_TRUE(MemcardWriteSaveBuffer(&TheFEDatabase, bytes.data(), (int)bytes.size()));
        return bytes;
    }
};

TEST_F(MemoryCard, TheDecisionAfterACardCheck)
{
    // Each row gives a starting state and the state the decision must settle on, which can be
    // several steps further: state 4 with 0x4000 stops at 5 without autosave and runs on to 7 with
    // it. Added holds the bits the decision must set in the operation. Only the changed card in
    // state 4 without autosave expects one, turning 0 into 0x100000, and the last row starts with
    // that bit and stays at 6.
    struct Case
    {
        int State;
        bool Named, Present, Changed, Autosave;
        uint32_t Operation;
        int Expected;
        uint32_t Added;
    } cases[] = {
        {2, true, true, false, false, 0, 4, 0},             // a named profile is not asked for a name
        {2, false, true, false, false, 0, 2, 0},
        {0, false, true, false, false, 0, 2, 0},            // decided from the profile
        {0, true, true, false, false, 0, 4, 0},
        {4, true, true, false, false, 0x4000, 5, 0},        // no overwrite question; autosave off stays at 5
        {4, true, true, false, true, 0x4000, 7, 0},         // 5, 6 with autosave, 7 without the question
        {4, true, true, true, false, 0, 6, 0x100000},       // a changed card without autosave
        {4, true, true, true, true, 0, 4, 0},
        {4, true, false, false, false, 0, 5, 0},            // no card
        {4, true, false, false, true, 0, 6, 0},             // no card, autosave
        {5, true, true, false, true, 0, 7, 0},              // 5 -> 6 -> 7 (autosave equals the card)
        {5, true, true, false, true, 0x200, 5, 0},
        {6, true, false, false, false, 0, 7, 0},
        {6, true, true, true, false, 0, 6, 0},
        {6, true, true, false, false, 0x100000, 6, 0},
    };
    for (const Case &c : cases)
    {
        // A local manager for each case keeps flags from one row out of the next, and the
        // fixture's own manager takes no part.
        MemcardManager m;
        m.CardPresent = c.Present;
        m.CardChanged = c.Changed;
        m.Autosave = c.Autosave;
        // The decision writes through the pointer, so it works on a copy and the row keeps the
        // starting value for the comparison below.
        uint32_t operation = c.Operation;
        EXPECT_EQ(MemcardDecideState(c.State, m, c.Named, &operation), c.Expected) << "state " << c.State;
        EXPECT_EQ(operation, c.Operation | c.Added) << "state " << c.State;
    }
}

TEST_F(MemoryCard, ButtonsAnswerByTheirObjects)
{
    const uint32_t first = 0xB8A7C6CCu;
    // Six consecutive object hashes map to answers: the first gives 2, the next three give 1, the
    // fifth gives 2 and the sixth gives 3.
    const int expected[6] = {2, 1, 1, 1, 2, 3};
    for (uint32_t i = 0; i < 6; i++)
        EXPECT_EQ(MemcardButtonAnswer(first + i), expected[i]) << i;
    // The hashes just below and just above the range must give 0, which catches a range check that
    // is off by one at either end.
    EXPECT_EQ(MemcardButtonAnswer(first - 1), 0);
    EXPECT_EQ(MemcardButtonAnswer(first + 6), 0);
}

TEST_F(MemoryCard, ALoadedBufferOfThisVersionAndSizeTakesTheProfile)
{
    const std::vector<uint8_t> saved = SaveNamed("CARD");
    // Renamed after the save is made, so "CARD" can only come back out of the buffer.
    TheFEDatabase.Profiles[0].SetName("OTHER");
    Device.Load(saved);
    EXPECT_EQ(gMemcardRequest.ResultMessage, MEMCARD_MSG_SUCCESS);
    EXPECT_EQ(ProfileName(), "CARD");
    // The buffer starts with the low byte of the version, which is why changing byte 0 below is
    // enough to make a save of another version.
    EXPECT_EQ(Manager.Header[0], MEMCARD_SAVE_VERSION & 0xFF);

    // Another version, a header size that lies, a short or long buffer, nothing at all: the
    // older-save message, and the profile stays.
    std::vector<uint8_t> older = saved, lying = saved, shorter = saved, longer = saved;
    older[0] = (uint8_t)(MEMCARD_SAVE_VERSION - 1);
    // Flips one bit of the size stored in the header while the buffer keeps its real length, so
    // only the stored size disagrees.
    lying[4] ^= 1;
    // Here the header is right and the byte count is wrong, one less in this copy and one more in
    // the next.
    shorter.pop_back();
    longer.push_back(0);
    const std::vector<uint8_t> *bad[] = {&older, &lying, &shorter, &longer};
    TheFEDatabase.Profiles[0].SetName("KEPT");
    for (const std::vector<uint8_t> *b : bad)
    {
        // Set back to idle so that each message belongs to the buffer just loaded and not to the
        // one before.
        gMemcardRequest.ResultMessage = MEMCARD_RESULT_IDLE;
        Device.Load(*b);
        EXPECT_EQ(gMemcardRequest.ResultMessage, MEMCARD_MSG_OLDER_SAVE) << b->size();
        EXPECT_EQ(ProfileName(), "KEPT");
    }
    Device.Calls.LoadDone(nullptr, 0);
    EXPECT_EQ(Manager.LastMessage, MEMCARD_MSG_OLDER_SAVE);
    EXPECT_EQ(ProfileName(), "KEPT");
}

TEST_F(MemoryCard, TheBufferGoesOutOnlyForTheSavesTypeAndSize)
{
    // Each refusal has a single thing wrong: first the type with the right size, then the right
    // type with a size one byte short.
    EXPECT_EQ(Device.Calls.GetBuffer(7, Manager.ExpectedSize), nullptr);
    EXPECT_EQ(Device.Calls.GetBuffer(MEMCARD_BUFFER_TYPE, Manager.ExpectedSize - 1), nullptr);
    uint8_t *buffer = Device.Calls.GetBuffer(MEMCARD_BUFFER_TYPE, Manager.ExpectedSize);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Device.Calls.GetBuffer(MEMCARD_BUFFER_TYPE, Manager.ExpectedSize), buffer) << "one buffer";
    Device.Calls.SaveDone("DemoSave");
    EXPECT_EQ(Manager.Buffer, nullptr) << "a finished save frees it";
    EXPECT_EQ(gMemcardRequest.ResultMessage, MEMCARD_MSG_SUCCESS);
}

TEST_F(MemoryCard, TheSmallerCallbacksKeepTheirRecords)
{
    Device.Calls.CardChanged();
    EXPECT_EQ(Manager.CardChanged, 1);
    Device.Calls.FormatDone(0, 0, 1);
    EXPECT_EQ(Manager.Autosave, 1);
    EXPECT_EQ(Manager.LastMessage, MEMCARD_MSG_FORMATTED);
    // The second argument decides the outcome: 0 reported a finished format, 5 reports a failure.
    // The third carries the autosave choice, and its 0 must not replace the stored 1.
    Device.Calls.FormatDone(0, 5, 0);
    EXPECT_EQ(Manager.LastMessage, MEMCARD_MSG_FAILED);
    EXPECT_EQ(Manager.Autosave, 1) << "a failed format keeps the choice";
    // Of these codes only 3 counts as success. The -1 covers a negative code, which must be
    // reported as a failure like 9.
    const MemcardStatusRecord status[] = {{3, 0}, {9, 0}, {-1, 0}};
    const uint32_t sent[] = {MEMCARD_MSG_SUCCESS, MEMCARD_MSG_FAILED, MEMCARD_MSG_FAILED};
    for (int i = 0; i < 3; i++)
    {
        Device.Calls.Status(&status[i]);
        EXPECT_EQ(Manager.LastMessage, sent[i]) << i;
    }
    MemcardSaveEntry entry = {"ALPHA", "12 KB", {1, 2}};
    Device.Calls.SaveEntry(&entry);
    MemcardSaveEntry newer = {"ALPHA", "14 KB", {3, 4}};
    Device.Calls.SaveEntry(&newer);
    EXPECT_EQ(Manager.EntryCount, 1) << "a known name is not added twice";
    EXPECT_STREQ(Manager.Entries[0].Text, "14 KB") << "a known name takes the entry's texts";
    EXPECT_EQ(Manager.Entries[0].Words[1], 4u);
    // "ALPHA" already holds one place, so of these MEMCARD_MAX_ENTRIES + 3 new names the last four
    // find the list full. They must be dropped, not written past the array.
    for (int i = 0; i < MEMCARD_MAX_ENTRIES + 3; i++)
    {
        snprintf(entry.Name, sizeof(entry.Name), "SAVE%d", i);
        Device.Calls.SaveEntry(&entry);
    }
    EXPECT_EQ(Manager.EntryCount, MEMCARD_MAX_ENTRIES) << "the list stops when full";
    // Both errors carry the same arguments, yet their messages differ: the first finds a format
    // pending, and the second must find that call used up.
    Manager.PendingCall = MEMCARD_CALL_FORMAT;
    Device.Calls.Error(1, 2);
    EXPECT_EQ(Manager.LastMessage, MEMCARD_MSG_DEVICE_ERROR);
    Device.Calls.Error(1, 2);
    EXPECT_EQ(Manager.LastMessage, MEMCARD_MSG_FAILED);
    TheFEDatabase.Profiles[0].SetName("SAME");
    Device.Calls.ProfileNamed("SAME");
    EXPECT_EQ(ProfileName(), "SAME");
    Device.Calls.ProfileNamed("NEWONE");
    EXPECT_EQ(ProfileName(), "NEWONE") << "another name starts that profile afresh";
}

TEST_F(MemoryCard, TheCallsAreRecordedOnTheMemoryCardChannelAndPlayedBack)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Make("memcard"));
    const std::filesystem::path previous = std::filesystem::current_path();
    // The joylog opens its files by bare name in the current directory, so the test moves into its
    // own folder and goes back at the end.
    std::filesystem::current_path(folder.Root);
    JoylogEnabled = 1;
    // The same call starts recording or playback. It records here, while the folder holds no
    // replay file, and plays once that file has been written below.
    JoylogOpen();
    ASSERT_TRUE(JoylogIsRecording());
    const std::vector<uint8_t> saved = SaveNamed("RECORD");
    Device.Load(saved);
    Device.Calls.CardChanged();
    // Closed before the file is read, so that the log is complete.
    JoylogClose();
    const std::vector<uint8_t> log = folder.Read("CaptureJoylog.jlg");
    ASSERT_GT(log.size(), saved.size()) << "the buffer travels with the call";
    // The low four bits of the log's first byte carry the channel.
    EXPECT_EQ(log[0] & 0x0F, JOYLOG_CHANNEL_MEMORY_CARD);

    // Played back, the device's own arguments give way to the recorded ones.
    ASSERT_TRUE(folder.Write("ReplayJoylog.jlg", log));
    JoylogOpen();
    ASSERT_TRUE(JoylogIsPlaying());
    // The live name and flag are set to values that differ from the recorded ones, so the checks
    // below can only pass on recorded data.
    TheFEDatabase.Profiles[0].SetName("LIVE");
    Manager.CardChanged = 0;
    // Outside playback these arguments give the older-save message. Success here shows that the
    // recorded buffer was used instead.
    Device.Calls.LoadDone(nullptr, 0);
    EXPECT_EQ(gMemcardRequest.ResultMessage, MEMCARD_MSG_SUCCESS);
    EXPECT_EQ(ProfileName(), "RECORD");
    // The calls are repeated in the order they were recorded, the load first and then the card
    // change.
    Device.Calls.CardChanged();
    EXPECT_EQ(Manager.CardChanged, 1);
    JoylogClose();
    JoylogEnabled = 0;
    std::filesystem::current_path(previous);
}

// The older-save message on the message screen opens a one-button dialog whose text is the
// MC_OLDER_SAVE label of the language loaded, read from the demo language's own table.
std::vector<uint32_t> sTargetHeard;
// The callback pushes this mark into the same vector as the messages, so one list shows when it
// ran relative to them.
const uint32_t kCallbackMark = 0xCA11BACCu;

// The package that started an operation: it records what it hears.
class TargetScreen : public MenuScreen
{
  public:
    explicit TargetScreen(const FEScreenCreateData *d) : MenuScreen(d) {}
    void NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *) override
    {
        // Ticks and the init message come from the engine running the screen, not from the
        // request, and would upset the exact comparison of what was heard.
        if (message != FE_MESSAGE_TICK && message != FE_MESSAGE_INIT_COMPLETE) sTargetHeard.push_back(message);
    }
};

MenuScreen *MakeTarget(const FEScreenCreateData *d)
{
    return new TargetScreen(d);
}

// Sets up the engine with the message screen and a target screen but loads no language, because
// the dialog test loads one per pass. The dialogs and the list of heard messages are global, so
// they are cleared before each test.
struct MemoryCardMessageScreen : ::testing::Test
{
    FEngTestFiles Files;
    MemcardManager Manager;

    void SetUp() override
    {
        InitFrontEndEngine();
        FEResetDialogs();
        ChunkWriter w;
        AddDemoFrontEndPackage(w, MEMCARD_MAIN_PACKAGE);
        Files.Register(w);
        FEScreenClearRegistrations();
        Files.Add(FEngTestPackage("UI_Target.fng"));
        const FEScreenRow rows[] = {{MEMCARD_MAIN_PACKAGE, CreateMemoryCardMainMenu}, {"UI_Target.fng", MakeTarget}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 2));
        gMemcardManager = &Manager;
        sTargetHeard.clear();
    }
    void TearDown() override
    {
        FEngPopPackage(MEMCARD_MAIN_PACKAGE);
        FEngPopPackage("UI_Target.fng");
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        FEResetDialogs();
        gMemcardManager = nullptr;
    }
};

TEST_F(MemoryCardMessageScreen, AnOlderSaveIsToldWithTheLanguagesOwnText)
{
    std::vector<std::string> shown;
    for (const char *name : {"ENGLISH", "GERMAN"})
    {
        const LanguageDesc language = DemoLanguage(name);
        std::string expected;
        // The expected text is taken from the language's description and not from the loaded
        // table, so the check also covers building the table and looking the label up.
        for (const LanguageStringDesc &text : language.Strings)
            if (text.Label == MemcardOlderSaveLabel()) expected = text.Text;
        ASSERT_FALSE(expected.empty()) << name << " has the label";
        // The table lives for one pass of the loop. The screen is popped before it goes, and the
        // next language is loaded on its own.
        LanguageTableFixture table(language);
        ASSERT_TRUE(table.Loaded()) << table.Error();
        // The dialog opened for the previous language must be gone, or the check for handle 0
        // below would fail on the second pass.
        FEResetDialogs();
        ASSERT_TRUE(FEngPushPackage(MEMCARD_MAIN_PACKAGE, nullptr, 1, nullptr));
        EXPECT_EQ(gFECurrentDialog.Handle, 0);

        FEngSendMessageToPackage(MEMCARD_MSG_OLDER_SAVE, MEMCARD_MAIN_PACKAGE);
        EXPECT_NE(gFECurrentDialog.Handle, 0) << name;
        EXPECT_EQ(std::string(gFECurrentDialog.Text), expected) << name;
        EXPECT_EQ(gFECurrentDialog.ButtonCount, 1) << name;
        EXPECT_STREQ(gFECurrentDialog.ParentPackage, MEMCARD_MAIN_PACKAGE) << name;
        // Copied into a string because the next language's dialog reuses the same global.
        shown.push_back(gFECurrentDialog.Text);
        FEngPopPackage(MEMCARD_MAIN_PACKAGE);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]) << "each language its own text";
}

// A request that completes tells its target how it ended before the finish and the callback:
// the code with flag 0x100, the success or failure message with 0x400.
TEST_F(MemoryCardMessageScreen, TheTargetHearsHowTheRequestEndedBeforeTheFinishAndTheCallback)
{
    const uint32_t kSuccess = 0x1111, kFailure = 0x2222;
    const struct
    {
        // The flags combine: 0x501 is 0x400, 0x100 and finish 1, so the target hears the code,
        // then the success message, then the done message. 0x401 drops the code, 0x101 drops the
        // outcome message, and 0x001 leaves only the done message. The callback comes last in each
        // row.
        uint32_t Flags;
        uint32_t Code;
        std::vector<uint32_t> Heard;
    } cases[] = {
        {0x501, MEMCARD_MSG_SUCCESS, {MEMCARD_MSG_SUCCESS, kSuccess, MEMCARD_MSG_TARGET_DONE, kCallbackMark}},
        {0x401, MEMCARD_MSG_FAILED, {kFailure, MEMCARD_MSG_TARGET_DONE, kCallbackMark}},
        {0x101, MEMCARD_MSG_FAILED, {MEMCARD_MSG_FAILED, MEMCARD_MSG_TARGET_DONE, kCallbackMark}},
        {0x001, MEMCARD_MSG_SUCCESS, {MEMCARD_MSG_TARGET_DONE, kCallbackMark}},
    };
    ASSERT_TRUE(FEngPushPackage("UI_Target.fng", nullptr, 1, nullptr));
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Flags);
        // Finish 1 pops this screen at the end of each case, so it is pushed again for the next.
        ASSERT_TRUE(FEngPushPackage(MEMCARD_MAIN_PACKAGE, nullptr, 1, nullptr));
        FEPackage *main = gFEngine->FindActive(MEMCARD_MAIN_PACKAGE);
        ASSERT_NE(main, nullptr);
        // Cleared after the push, so anything the target heard while the screen was opening does
        // not count.
        sTargetHeard.clear();
        gMemcardRequest = {c.Flags, "UI_Target.fng", "UI_Target.fng", MEMCARD_MAIN_PACKAGE,
                           [](void *) { sTargetHeard.push_back(kCallbackMark); }, nullptr, MEMCARD_RESULT_IDLE,
                           kSuccess, kFailure};
        MemcardCompleteRequest(main->Data->Screen, c.Code);
        // Dispatching delivers the messages still queued, so the order and the closed screen are
        // judged after everything has arrived.
        gFEngine->DispatchMessages();
        // Comparing the whole vector checks the order and also that nothing extra was sent.
        EXPECT_EQ(sTargetHeard, c.Heard);
        // Completing wipes the operation, so each case has to fill in the whole request again.
        EXPECT_EQ(gMemcardRequest.Operation, 0u) << "the request is cleared";
        EXPECT_FALSE(FEngIsPackageActive(MEMCARD_MAIN_PACKAGE)) << "finish 1 pops the memory-card screen";
    }
}

} // namespace
