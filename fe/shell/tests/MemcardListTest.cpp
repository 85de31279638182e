// The save list on the demo's "MC_List.fng" over the memory-card message screen, with a manager
// holding save entries: the rows show each entry's name and second text and the rows past them
// are hidden, the title and the action label follow what the list was opened for, accept hands
// the current row's name (never its second text) to the message screen, which asks the manager
// to load or delete that save, or first asks about a profile in memory that holds data, and the
// list closes; an empty list takes no accept; back closes the list.
#include "fe/shell/MemcardList.h"
#include "base/core/tests/CoreTestFolder.h"
#include "cars/garage/ProfileDatabase.h"
#include "fe/shell/MemoryCardScreens.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/screens/ProfileSaveFile.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/tests/FEngTestObjects.h"
#include "feng/text/LocalisedText.h"
#include "tools/DemoFrontEndData.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{

// Drives the save list through a running front-end engine: packages are pushed, pad messages are
// sent to the list's package, and the outcome is read from object text, label hashes, hidden flags
// and the manager's fields. The base fixture puts the message screen up first, because the list
// passes its choice to the screen held in the manager; tests then fill the entries and open the
// list above it. The manager pointer, the pending request and the first profile are globals, so
// set-up gives them known values. The derived fixture adds a folder with a real save in it, so a
// choice can be followed to the profile it changes.
struct SaveList : ::testing::Test
{
    FEngTestFiles Files;
    std::unique_ptr<LanguageTableFixture> Language;
    MemcardManager Manager;

    void SetUp() override
    {
        Language.reset(new LanguageTableFixture(DemoLanguage("ENGLISH")));
        // A fatal failure in set-up makes gtest skip the test body but still run TearDown, so
        // TearDown may pop packages that were never pushed.
        ASSERT_TRUE(Language->Loaded());
        InitFrontEndEngine();
        ChunkWriter w;
        AddDemoFrontEndPackage(w, MEMCARD_MAIN_PACKAGE);
        AddDemoFrontEndPackage(w, MEMCARD_LIST_PACKAGE);
        AddDemoFrontEndLibrary(w);
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{MEMCARD_MAIN_PACKAGE, CreateMemoryCardMainMenu},
                                    {MEMCARD_LIST_PACKAGE, CreateFEPkgMemcardList}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 2));
        gMemcardManager = &Manager;
        // The values go in by position: operation 0 first, the message screen's package fourth,
        // the idle result seventh. Reordering the request's fields would shift them.
        gMemcardRequest = {0, nullptr, nullptr, MEMCARD_MAIN_PACKAGE, nullptr, nullptr, MEMCARD_RESULT_IDLE, 0, 0};
        TheFEDatabase.Profiles[0].Reset(0, "ACE");
        // With Loaded at 0 a load goes ahead without a question. It is set after Reset so that the
        // value does not hang on what Reset leaves there.
        TheFEDatabase.Profiles[0].Loaded = 0;
        ASSERT_TRUE(FEngPushPackage(MEMCARD_MAIN_PACKAGE, nullptr, 1, nullptr));
        // Nothing in the fixture sets MainScreen, so this shows that pushing the package did.
        // Later tests use the pointer without checking it.
        ASSERT_NE(Manager.MainScreen, nullptr);
    }
    void TearDown() override
    {
        FEngPopPackage(MEMCARD_LIST_PACKAGE);
        FEngPopPackage(MEMCARD_MAIN_PACKAGE);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        // The manager is a member of the fixture, so the global must let go of it before the
        // fixture is destroyed. The screens have been popped by then.
        gMemcardManager = nullptr;
        gMemcardRequest = {0, nullptr, nullptr, nullptr, nullptr, nullptr, MEMCARD_RESULT_IDLE, 0, 0};
    }
    void AddEntry(const char *name, const char *text)
    {
        // Writes into the manager's array directly, with no check against its capacity, so a test
        // must add no more entries than the array holds. snprintf cuts a name or text that is too
        // long for its field.
        MemcardSaveEntry &e = Manager.Entries[Manager.EntryCount++];
        snprintf(e.Name, sizeof(e.Name), "%s", name);
        snprintf(e.Text, sizeof(e.Text), "%s", text);
    }
    // Opens the list for an operation kind over the message screen.
    FEPkgMemcardList *Open(uint32_t kind)
    {
        // The kind must be in the request before the push, because the labels are expected to
        // match it as soon as the list is up. A failed push is only recorded here, so callers
        // assert on the returned pointer.
        gMemcardRequest.Operation = kind;
        EXPECT_TRUE(FEngPushPackage(MEMCARD_LIST_PACKAGE, nullptr, 1, nullptr));
        return static_cast<FEPkgMemcardList *>(FEngFindMenuScreen(MEMCARD_LIST_PACKAGE));
    }
    static std::string Shown(const char *name)
    {
        const FEObject *o = FEngFindObjectByName(MEMCARD_LIST_PACKAGE, name);
        return o != nullptr ? FEngTestObjects::Text(o) : "<missing>";
    }
    static std::string ShownHash(uint32_t hash)
    {
        const FEObject *o = FEngFindObject(MEMCARD_LIST_PACKAGE, hash);
        return o != nullptr ? FEngTestObjects::Text(o) : "<missing>";
    }
    static uint32_t LabelOf(uint32_t hash)
    {
        const FEObject *o = FEngFindObject(MEMCARD_LIST_PACKAGE, hash);
        return o != nullptr ? o->LabelHash : 0;
    }
    static std::string Label(uint32_t label)
    {
        // A missing label becomes a readable placeholder, since building a std::string from a null
        // pointer is undefined.
        const char *text = FindLanguageString(label);
        return text != nullptr ? text : "<no label>";
    }
    static bool Visible(const char *name)
    {
        const FEObject *o = FEngFindObjectByName(MEMCARD_LIST_PACKAGE, name);
        // A missing object counts as not visible, so a false answer alone does not prove that the
        // row exists.
        return o != nullptr && (o->Flags & FE_OBJ_HIDDEN) == 0;
    }
    static void Press(uint32_t message) { FEngSendMessageToPackage(message, MEMCARD_LIST_PACKAGE); }
};

TEST_F(SaveList, RowsShowEachEntrysNameAndTextAndTheLabelsFollowTheKind)
{
    AddEntry("ACE", "STAGE 2  54%");
    AddEntry("NOVA", "STAGE 1  12%");
    AddEntry("RIKU", "NEW");
    struct Case
    {
        uint32_t Kind;
        uint32_t Title, Action;
    } cases[] = {
        {MEMCARD_KIND_LOAD, MEMCARD_LIST_TITLE_CHOOSE, MEMCARD_LIST_ACTION_LOAD},
        {MEMCARD_KIND_DELETE, MEMCARD_LIST_TITLE_OTHER, MEMCARD_LIST_ACTION_DELETE},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Kind);
        ASSERT_NE(Open(c.Kind), nullptr);
        EXPECT_EQ(Shown("option_name_1"), "ACE");
        EXPECT_EQ(Shown("option_data_1"), "STAGE 2  54%");
        EXPECT_EQ(Shown("option_name_3"), "RIKU");
        EXPECT_EQ(Shown("option_data_3"), "NEW");
        EXPECT_TRUE(Visible("option_name_3"));
        // Three entries fill rows 1 to 3, so row 4 is the first that must be hidden. Row 8 is
        // checked by its backing, which shows that more than the text goes away.
        EXPECT_FALSE(Visible("option_name_4")) << "no entry for the fourth row";
        EXPECT_FALSE(Visible("option_backing_8"));
        EXPECT_EQ(LabelOf(MEMCARD_LIST_TITLE_OBJECT), c.Title);
        EXPECT_EQ(LabelOf(MEMCARD_LIST_ACTION_OBJECT), c.Action);
        EXPECT_EQ(ShownHash(MEMCARD_LIST_PROFILE_OBJECT), "ACE");
        // The list is popped so that the next case opens a new one, with labels set for its own
        // kind.
        FEngPopPackage(MEMCARD_LIST_PACKAGE);
    }
    // The demo's language has the titles.
    EXPECT_EQ(Label(MEMCARD_LIST_TITLE_CHOOSE), "CHOOSE A SAVE");
    EXPECT_EQ(Label(MEMCARD_LIST_TITLE_OTHER), "SAVES");
}

TEST_F(SaveList, AcceptHandsTheRowsNameToTheMessageScreenAndTheListCloses)
{
    AddEntry("ACE", "STAGE 2");
    AddEntry("NOVA", "STAGE 1");
    struct Case
    {
        uint32_t Kind;
        uint8_t Loaded;
        int Operation;
        bool Asked;
    } cases[] = {
        {MEMCARD_KIND_LOAD, 0, MEMCARD_MANAGER_LOAD_PROFILE, false},
        {MEMCARD_KIND_DELETE, 0, MEMCARD_MANAGER_DELETE_PROFILE, false},
        {MEMCARD_KIND_DELETE, 1, MEMCARD_MANAGER_DELETE_PROFILE, false}, // a delete asks nothing
        {MEMCARD_KIND_LOAD, 1, MEMCARD_MANAGER_NONE, true},              // data in memory: asked first
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Kind << " loaded " << (int)c.Loaded);
        // Clears what the case before left behind. The last case expects no operation and an empty
        // name, while the delete before it leaves its operation and "NOVA" here.
        Manager.Operation = MEMCARD_MANAGER_NONE;
        Manager.OperationName[0] = 0;
        TheFEDatabase.Profiles[0].Loaded = c.Loaded;
        // Blanks the message text, so a question seen after accept was put there by this case.
        Manager.MainScreen->ShowMessage("", 0, nullptr);
        ASSERT_NE(Open(c.Kind), nullptr);
        // One step down moves from "ACE" to "NOVA", so a list that handed over its first row
        // regardless would fail.
        Press(FE_PAD_DOWN);
        Press(FE_PAD_ACCEPT);
        EXPECT_FALSE(FEngIsPackageActive(MEMCARD_LIST_PACKAGE)) << "the list closes";
        EXPECT_STREQ(Manager.MainScreen->ChosenName, "NOVA") << "the first cell, not the second text";
        EXPECT_EQ(Manager.Operation, c.Operation);
        EXPECT_STREQ(Manager.OperationName, c.Operation != MEMCARD_MANAGER_NONE ? "NOVA" : "");
        const FEObject *message = FEngFindObjectByName(MEMCARD_MAIN_PACKAGE, "message_text");
        ASSERT_NE(message, nullptr);
        // Works in both directions: the text must equal the question when Asked is true and must
        // differ from it in the other three cases.
        EXPECT_EQ(FEngTestObjects::Text(message) == Label(0x81B1D73Du), c.Asked);
    }
}

TEST_F(SaveList, AnEmptyListTakesNoAcceptAndBackClosesIt)
{
    FEPkgMemcardList *list = Open(MEMCARD_KIND_LOAD);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(Visible("option_name_1"));
    Press(FE_PAD_DOWN);
    Press(FE_PAD_ACCEPT);
    EXPECT_TRUE(FEngIsPackageActive(MEMCARD_LIST_PACKAGE)) << "nothing to choose: the list stays";
    EXPECT_EQ(Manager.Operation, MEMCARD_MANAGER_NONE);
    // Calls the handler directly with no row, which must be refused rather than read.
    EXPECT_FALSE(list->AcceptRow(nullptr));

    Press(FE_PAD_BACK);
    // Accept closes the list within the key press, but back goes through the owner, so the queued
    // messages must be delivered before the check.
    gFEngine->DispatchMessages();
    EXPECT_FALSE(FEngIsPackageActive(MEMCARD_LIST_PACKAGE)) << "back closes the list through its owner";
    EXPECT_TRUE(FEngIsPackageActive(MEMCARD_MAIN_PACKAGE));
}

TEST_F(SaveList, MoreEntriesThanRowsScrollTheWindow)
{
    const char *names[10] = {"A1", "B2", "C3", "D4", "E5", "F6", "G7", "H8", "I9", "J10"};
    for (const char *n : names)
        AddEntry(n, "");
    ASSERT_NE(Open(MEMCARD_KIND_LOAD), nullptr);
    EXPECT_EQ(Shown("option_name_8"), "H8");
    // Nine steps from index 0 reach index 9, "J10". With eight rows and that entry in the last
    // one, the window starts at index 2, so row 1 shows "C3".
    for (int i = 0; i < 9; i++)
        Press(FE_PAD_DOWN);
    EXPECT_EQ(Shown("option_name_8"), "J10") << "the window follows the current entry";
    EXPECT_EQ(Shown("option_name_1"), "C3");
    Press(FE_PAD_ACCEPT);
    EXPECT_STREQ(Manager.MainScreen->ChosenName, "J10");
}

// The chosen operation is carried out by the memory-card operation: a load takes the save file
// into the profile, a delete runs the profile manager's delete (no file of its own here); each
// answers the message screen, and the flow that opened the list keeps its request. Over a
// profile with data the load waits for YES; NO loads nothing.
struct SaveListOnDisk : SaveList
{
    CoreTestFolder Folder;

    void SetUp() override
    {
        ASSERT_TRUE(Folder.Create());
        SaveList::SetUp();
        // The save is written from a separate database, so the live profile stays "ACE". A later
        // "NOVA" in memory can then only have come from the file.
        std::unique_ptr<ProfileDatabase> saved(new ProfileDatabase);
        saved->Profiles[0].SetName("NOVA");
        saved->Profiles[0].Loaded = 1;
        ASSERT_EQ(SaveProfileTo(saved.get()), PROFILE_SAVE_OK);
        // The list's entries are added by hand and not read from the folder. "NOVA" comes second
        // so that one step down selects it.
        AddEntry("ACE", "STAGE 2");
        AddEntry("NOVA", "STAGE 1");
    }
    void TearDown() override
    {
        SaveList::TearDown();
        Folder.Destroy();
    }
    std::string ProfileName() const { return TheFEDatabase.Profiles[0].Name; }
    void Choose(uint32_t kind)
    {
        // Zeroed so that a non-zero value afterwards proves that an operation ran during this
        // choice.
        gMemcardLastOperation = 0;
        ASSERT_NE(Open(kind), nullptr);
        // Open writes the bare kind into the request, so the flag can only be added after it, and
        // it must be there before accept starts the operation.
        gMemcardRequest.Operation = kind | MEMCARD_FINISH_STAY;
        Press(FE_PAD_DOWN);
        Press(FE_PAD_ACCEPT);
    }
};

TEST_F(SaveListOnDisk, ALoadTakesTheSaveAndADeleteRunsTheManagersDelete)
{
    const std::string save = Folder.Root + "/data/vexorun/QRV Halvenmoor 2 Demo/DemoSave";
    struct Case
    {
        uint32_t Kind;
        const char *Profile;
    } cases[] = {
        {MEMCARD_KIND_LOAD, "NOVA"},
        {MEMCARD_KIND_DELETE, "ACE"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Kind);
        // The load case leaves "NOVA" in memory. Without this reset the delete case would find
        // that name where it expects "ACE" untouched.
        TheFEDatabase.Profiles[0].Reset(0, "ACE");
        TheFEDatabase.Profiles[0].Loaded = 0;
        Choose(c.Kind);
        EXPECT_EQ(gMemcardLastOperation & MEMCARD_KIND_MASK, c.Kind) << "the operation ran";
        EXPECT_EQ(ProfileName(), c.Profile);
        EXPECT_EQ(gMemcardRequest.Operation, c.Kind | MEMCARD_FINISH_STAY) << "the flow's request stays";
        EXPECT_TRUE(std::filesystem::exists(save));
        EXPECT_TRUE(FEngIsPackageActive(MEMCARD_MAIN_PACKAGE));
    }
}

TEST_F(SaveListOnDisk, OverAProfileWithDataOnlyYesLoads)
{
    struct Case
    {
        uint32_t Button; // the pressed button object
        const char *Profile;
        uint32_t Operation;
    } cases[] = {
        {0xB8A7C6CCu, "NOVA", MEMCARD_KIND_LOAD}, // YES
        {0xB8A7C6CDu, "ACE", 0},                  // NO
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Button);
        TheFEDatabase.Profiles[0].Reset(0, "ACE");
        TheFEDatabase.Profiles[0].Loaded = 1;
        // An earlier case may have closed the message screen, and the list needs it underneath.
        if (!FEngIsPackageActive(MEMCARD_MAIN_PACKAGE))
            ASSERT_TRUE(FEngPushPackage(MEMCARD_MAIN_PACKAGE, nullptr, 1, nullptr));
        Choose(MEMCARD_KIND_LOAD);
        EXPECT_EQ(gMemcardLastOperation, 0u) << "asked first";
        EXPECT_EQ(ProfileName(), "ACE");
        const FEObject *button = FEngFindObject(MEMCARD_MAIN_PACKAGE, c.Button);
        ASSERT_NE(button, nullptr);
        // The press is handed straight to the screen with the button's object, so the test does
        // not depend on which button has the focus.
        Manager.MainScreen->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, const_cast<FEObject *>(button), 0,
                                                nullptr);
        // NO expects 0, the value Choose stored, which shows that no operation ran at all.
        EXPECT_EQ(gMemcardLastOperation & MEMCARD_KIND_MASK, c.Operation);
        EXPECT_EQ(ProfileName(), c.Profile);
        // Delivers what the answer queued, so the next case sees the final state when it checks
        // whether the message screen is still up.
        gFEngine->DispatchMessages();
    }
}

} // namespace
