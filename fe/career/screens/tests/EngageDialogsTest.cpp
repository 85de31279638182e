// The engage dialogs: which dialog the engaged selection opens, the closed shops' picture whose
// accept clears the selection and resumes free roam, an open shop entered (at once when no shop
// scene plays), the race dialog's single answer, its length units and its track map, the showcase
// message that only its third button accepts, the engage scene's follow-up movie and the race kind
// labels.
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerDatabase.h"
#include "tools/TrackDataWriter.h"
#include "tools/ZoneTrackRun.h"
#include "tools/CareerProgressData.h"
#include "tools/LanguageWriter.h"
#include "fe/career/NavigationTarget.h"
#include "fe/career/screens/EngageDialogs.h"
#include "fe/career/screens/InGameCareerScreens.h"
#include "fe/career/screens/SMSPhone.h"
#include "race/RaceLinks.h"
#include "fe/career/screens/tests/CareerScreensFixture.h"
#include "fe/shell/InGamePlayMovie.h"
#include "anim/NISDirector.h"
#include "anim/scenes/SceneChoice.h"
#include "anim/scenes/SceneData.h"
#include "anim/scenes/SceneLoader.h"
#include "base/MemoryPool.h"
#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "base/bPrintf.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "cars/ride/DriverInfo.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "fe/career/CareerEngageTexts.h"
#include "fe/career/MagazineMode.h"
#include "feng/FEStartPackage.h"
#include "feng/FrontEndState.h"
#include "tools/BundleWriter.h"
#include "feng/FEObject.h"
#include "feng/text/FETextLayout.h"
#include "feng/text/LocalisedText.h"
#include "feng/input/FEPadMessages.h"
#include "medialib/FrontEndMovie.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/world/Car.h"
#include "race/rules/RaceParameters.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackPathRecords.h"

#include <cstring>
#include <memory>
#include <string>

namespace
{

using careerscreens::CareerScreensTest;

// Fixture for all the engage dialog tests. It puts its own race coordinator in the global's place,
// so what a dialog tells the race stays in Rc's queue and can be read back. The records below are
// members because the global career selection holds plain pointers to them: a test points the
// selection at them, opens the dialog and checks the queue, the selection or the packages left
// active.
class EngageDialogsTest : public CareerScreensTest
{
  protected:
    RaceCoordinator Rc;
    RaceCoordinator *SavedRc = nullptr;
    // Zeroed records: a test fills in just the fields its dialog reads. Their addresses go into
    // PreviousSelection, so they must not be used there after the fixture is gone.
    CareerEventRecord Event{};
    CareerShopRecord Shop{};
    CareerShowcaseItem Item{};
    TrackPathZone Zone{};

    void SetUp() override
    {
        CareerScreensTest::SetUp();
        // One bundle carries the packages of the engage dialogs, the shop preview and the common
        // dialogs. It is registered before any test pushes a dialog. Other screens, such as the
        // phone's mailbox, need a bundle of their own.
        ChunkWriter w;
        for (const char *p : {ENGAGE_EVENT_PACKAGE, ENGAGE_SHOP_PACKAGE, ENGAGE_RACE_PACKAGE, SHOP_PREVIEW_PACKAGE})
            AddDemoFrontEndPackage(w, p);
        AddDemoDialogPackages(w);
        Files.Register(w);
        RegisterEngageDialogs();
        // The coordinator found here is put back in TearDown; in between, TheRaceCoordinator
        // points at a member of this fixture.
        SavedRc = TheRaceCoordinator;
        TheRaceCoordinator = &Rc;
        TheCareerSaveData.PreviousSelection = CareerSelection{};
        // Distinct non-zero keys, so a check on one record cannot pass by meeting a zeroed field
        // or another record's key. The event's key finds its save entry and the shop's key is
        // expected as the scene request's parameter.
        Event.Key = 0xE0E0E0E0u;
        Shop.Key = 0x5A5A5A5Au;
        Item.Key = 0x17171717u;
    }
    void TearDown() override
    {
        // Rc dies with the fixture, so the global has to stop pointing at it here. The selection
        // is cleared below for the same reason: it may still point at Event, Shop, Item or Zone.
        TheRaceCoordinator = SavedRc;
        ClearMagazineMode(); // a showcase item's message sets the mode of its covers
        TheCareerSaveData.PreviousSelection = CareerSelection{};
        CareerScreensTest::TearDown();
    }
    // Copies the queued messages as (kind, value) pairs, starting at the head and stopping at the
    // queue's own HeadNode, which marks the end and holds no message. Nothing is removed, so it
    // can be called repeatedly; a test with several rows must empty the queue itself between them.
    std::vector<std::pair<int, int>> Sent() const
    {
        std::vector<std::pair<int, int>> out;
        for (const RCQueuedMessage *m = Rc.Queue.GetHead(); m != &Rc.Queue.HeadNode; m = m->GetNext())
            out.push_back({m->Kind, m->Value});
        return out;
    }
    // Opens the dialog the current selection asks for and returns its screen after two frames. The
    // selection must be set first. If another dialog was opened, the search for the package gives
    // null, which the callers assert on. The cast is unchecked, so T has to be the screen class of
    // that package.
    template <typename T> T *Engage(const char *package)
    {
        PushEngageDialog();
        Frames(2);
        return static_cast<T *>(FEngFindMenuScreen(package));
    }
    static FEObject *Object(const char *package, uint32_t hash) { return FEngFindObject(package, hash); }
    // Hands the screen a button press directly, without going through the pad or the focus. A
    // hidden or unfocused button can therefore be pressed too, which the showcase test relies on.
    static void Press(MenuScreen *screen, const char *package, uint32_t button)
    {
        screen->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, Object(package, button), 1, nullptr);
    }
};

// The order of precedence is event, shop, then item or task. The first row selects an event and a
// shop and expects the race dialog; the second selects a shop and an item and expects the shop
// dialog. Item and task share the event dialog, and an empty selection gives no package.
TEST_F(EngageDialogsTest, TheEngagedSelectionPicksItsDialog)
{
    CareerTaskRecord task{};
    const struct
    {
        const CareerEventRecord *Event;
        const CareerShopRecord *Shop;
        const CareerShowcaseItem *Item;
        const CareerTaskRecord *Task;
        const char *Package;
    } cases[] = {{&Event, &Shop, nullptr, nullptr, ENGAGE_RACE_PACKAGE},
                 {nullptr, &Shop, &Item, nullptr, ENGAGE_SHOP_PACKAGE},
                 {nullptr, nullptr, &Item, nullptr, ENGAGE_EVENT_PACKAGE},
                 {nullptr, nullptr, nullptr, &task, ENGAGE_EVENT_PACKAGE},
                 {nullptr, nullptr, nullptr, nullptr, nullptr}};
    for (const auto &c : cases)
    {
        // Members are given in the order zone, event, shop, item, task. The zone is set only in
        // the row with an event, so the other choices are shown not to depend on it.
        TheCareerSaveData.PreviousSelection = CareerSelection{c.Event != nullptr ? &Zone : nullptr, c.Event, c.Shop, c.Item, c.Task};
        const char *package = EngageDialogPackage();
        EXPECT_STREQ(package != nullptr ? package : "", c.Package != nullptr ? c.Package : "");
    }
    // A failed task shows its result in the shop dialog whatever is selected.
    TheCareerSaveData.Engage.Task = &task;
    // The selection is emptied next, which by the last row of the table would give no dialog; the
    // shop package can then only come from the engaged task and its result.
    TheCareerSaveData.Engage.Result = 1;
    TheCareerSaveData.PreviousSelection = CareerSelection{};
    EXPECT_STREQ(EngageDialogPackage(), ENGAGE_SHOP_PACKAGE);
    // TearDown does not reset the Engage fields, and the task is a local of this test, so the
    // pointer must be dropped before returning.
    TheCareerSaveData.Engage.Task = nullptr;
    TheCareerSaveData.Engage.Result = 0;
}

TEST_F(EngageDialogsTest, ClosedShopsShowTheirPictureWhoseAcceptResumesFreeRoam)
{
    // Each closed shop kind has its own picture, expected as the hash of the texture's upper-case
    // name.
    const struct
    {
        int Kind;
        uint32_t Picture;
    } cases[] = {{CAREER_SHOP_PAINT, FEHashUpper("DEMO_PAINT_SHOP")},
                 {CAREER_SHOP_PARTS, FEHashUpper("DEMO_BODY_SHOP")},
                 {CAREER_SHOP_PERFORMANCE, FEHashUpper("DEMO_PERFORMANCE_SHOP")}};
    for (const auto &c : cases)
    {
        while (!Rc.Queue.IsEmpty()) Rc.Queue.RemoveHead();
        // The same record serves every row; only its kind changes. The queue is emptied first
        // because the checks below count the messages of this row alone.
        Shop.Kind = (uint8_t)c.Kind;
        TheCareerSaveData.PreviousSelection = CareerSelection{&Zone, nullptr, &Shop, nullptr, nullptr};
        EngageShopDialog *dialog = Engage<EngageShopDialog>(ENGAGE_SHOP_PACKAGE);
        ASSERT_NE(dialog, nullptr) << c.Kind;
        // Accepting a closed shop swaps packages: the engage dialog goes and the preview takes its
        // place. Both changes are checked after two frames.
        Press(dialog, ENGAGE_SHOP_PACKAGE, ENGAGE_ACCEPT_BUTTON);
        Frames(2);
        EXPECT_FALSE(FEngIsPackageActive(ENGAGE_SHOP_PACKAGE)) << c.Kind;
        DEMO_ShopPreview *preview = static_cast<DEMO_ShopPreview *>(FEngFindMenuScreen(SHOP_PREVIEW_PACKAGE));
        ASSERT_NE(preview, nullptr) << c.Kind;
        // The picture is checked twice, in the screen's own field and on the image object, so a
        // picture that is chosen but never put on the object would fail.
        EXPECT_EQ(preview->Picture, c.Picture);
        EXPECT_EQ(FEngGetTextureHash(Object(SHOP_PREVIEW_PACKAGE, SHOP_PREVIEW_PICTURE)), c.Picture);
        EXPECT_TRUE(Sent().empty()) << "the shop is not entered";
        // The preview takes its accept as a pad message without an object, not as a button press.
        // The selection is cleared inside this call, before any frame runs, while the package is
        // checked only after the frames that follow.
        preview->NotificationMessage(FE_PAD_ACCEPT, nullptr, 1, nullptr);
        EXPECT_EQ(TheCareerSaveData.PreviousSelection.Shop, nullptr);
        EXPECT_EQ(TheCareerSaveData.PreviousSelection.Zone, nullptr);
        Frames(2);
        EXPECT_FALSE(FEngIsPackageActive(SHOP_PREVIEW_PACKAGE));
        EXPECT_EQ(Sent().size(), 1u) << "one screen exit: free roam resumes";
    }
}

// The car lot and the audio shop are entered: the shop's scene is asked for at the shop's marker
// and, as the demo's scene director has none to play, the shop's screens follow at once: the front
// end starts at the shop's package and free roam is left. The end of a shop's scene, once the
// career's links are in, leaves the shop the same way.
TEST_F(EngageDialogsTest, AnOpenShopWithoutAShopSceneGoesOnToItsScreensAtOnce)
{
    // The car lot's package is spelled out, while the audio shop's is asked of
    // GetShopEntryPackage, the function that maps a shop kind to its first screen. Each kind also
    // has its own platform file for the garage.
    const struct
    {
        int Kind;
        const char *Package;
        const char *Platform;
    } cases[] = {{CAREER_SHOP_CAR_DEALERSHIP, "UI_CareerCarLot.fng", "CARLOT01.BIN"},
                 {CAREER_SHOP_AUDIO, GetShopEntryPackage(CAREER_SHOP_AUDIO), "AUDIOSHOP01.BIN"}};
    for (const auto &c : cases)
    {
        while (!Rc.Queue.IsEmpty()) Rc.Queue.RemoveHead();
        // Start package, platform file and visited shop are emptied in each row, so the values
        // checked below must come from this entry and not from the row before.
        FEngSetStartPackage(nullptr);
        SetSelectedPlatformFileName(nullptr);
        // The state begins with ones, so the zeros expected for ShopScene and Visiting have to be
        // written during the entry.
        TheEngageShop = EngageShopState{1, 1};
        TheCareerSaveData.VisitedShop = nullptr;
        Shop.Kind = (uint8_t)c.Kind;
        TheCareerSaveData.PreviousSelection = CareerSelection{&Zone, nullptr, &Shop, nullptr, nullptr};
        EngageShopDialog *dialog = Engage<EngageShopDialog>(ENGAGE_SHOP_PACKAGE);
        ASSERT_NE(dialog, nullptr) << c.Kind;
        // No frame runs between this press and the checks: the visit, the scene request and the
        // move on to the shop's screens all happen inside the notification.
        Press(dialog, ENGAGE_SHOP_PACKAGE, ENGAGE_ACCEPT_BUTTON);
        EXPECT_EQ(TheCareerSaveData.VisitedShop, &Shop) << c.Kind;
        // The parameter keeps the shop's key after the request has been served, so it still shows
        // which marker was asked for although no request is pending.
        EXPECT_EQ(TheNISDirector.DynoRequestParameter, Shop.Key) << "the scene at the shop's marker";
        EXPECT_FALSE(TheNISDirector.IsDynoSceneRequested()) << "the request is served";
        EXPECT_EQ(TheEngageShop.ShopScene, 0) << "no scene plays";
        EXPECT_EQ(TheEngageShop.Visiting, 0);
        ASSERT_NE(FEngGetStartPackage(), nullptr) << c.Kind;
        EXPECT_STREQ(FEngGetStartPackage(), c.Package);
        ASSERT_NE(GetSelectedPlatformFileName(), nullptr) << c.Kind;
        EXPECT_STREQ(GetSelectedPlatformFileName(), c.Platform) << "the garage stands in the shop's scene";
        EXPECT_EQ(Sent(), (std::vector<std::pair<int, int>>{{RCMSG_QUIT, 0}})) << "free roam is left";
        // The dialog is popped by the test, so the next row opens a new one for its own shop kind.
        FEngPopPackageWithJoy(ENGAGE_SHOP_PACKAGE);
        Frames(2);
    }
    // Without an engaged shop nothing is entered.
    TheCareerSaveData.PreviousSelection = CareerSelection{};
    // With an empty selection the entry reports false, and VisitedShop is expected to be null
    // although the rows above set it to Shop.
    EXPECT_FALSE(EnterEngagedShop(false));
    EXPECT_EQ(TheCareerSaveData.VisitedShop, nullptr);

    // The director's links are a table of functions shared by the whole program. A copy is kept
    // and put back at the end; ResetRaceLinks undoes the race's links, which the same install call
    // sets.
    const NISDirectorLinks saved = gNISDirectorLinks;
    InstallInGameCareerLinks();
    while (!Rc.Queue.IsEmpty()) Rc.Queue.RemoveHead();
    Shop.Kind = CAREER_SHOP_CAR_DEALERSHIP;
    TheCareerSaveData.VisitedShop = &Shop;
    FEngSetStartPackage(nullptr);
    // The selection is empty by now, so the shop whose screens follow can only be the one in
    // VisitedShop. The result is the same as for a shop without a scene: its start package is set
    // and one quit message is sent.
    gNISDirectorLinks.FinishShopEngageScene();
    EXPECT_STREQ(FEngGetStartPackage() != nullptr ? FEngGetStartPackage() : "", "UI_CareerCarLot.fng");
    EXPECT_EQ(Sent(), (std::vector<std::pair<int, int>>{{RCMSG_QUIT, 0}}));
    gNISDirectorLinks = saved;
    ResetRaceLinks();
    // These globals are not reset by this fixture's TearDown, and VisitedShop would otherwise keep
    // pointing at a member of it.
    SetSelectedPlatformFileName(nullptr);
    FEngSetStartPackage(nullptr);
    TheCareerSaveData.VisitedShop = nullptr;
}

// A shop with a scene to play: the choice tables name one for the shop event (4000) and its file
// is in the data folder. Entering reads the scene's files at once, marks the shop scene and leaves
// free roam for it with screen exit 2, without going on to the shop's screens.
TEST_F(EngageDialogsTest, AnOpenShopWithASceneReadsItAndLeavesFreeRoamForIt)
{
    // The scene's files are really read in this test, so the read queue, the resource files and
    // the chunk loaders are set up before anything is loaded. The first two are cleared again at
    // the end in reverse order.
    InitQueuedFiles();
    InitResourceFiles();
    InstallChunkLoaderTable();
    const char *const scene = "ShopEnterA";
    // The choice tables are built as raw bytes: all counts stay zero except the fifth 32-bit word,
    // at offset 16, which gives the shop table one entry.
    std::vector<uint8_t> choice(SCENE_CHOICE_TABLES_SIZE, 0);
    const uint32_t oneShop = 1;
    std::memcpy(&choice[4 * 4], &oneShop, 4); // the shop table's count
    const SceneChoiceShop shopScene = {bStringHash(scene), 0, 0x40, 1, 0};
    // Offset 860 is where the shop table's first entry lies in the block. It names the scene by
    // hash, the same hash that the file table and the scene's descriptor use below.
    std::memcpy(&choice[860], &shopScene, sizeof(shopScene));
    // The file table links the scene's hash to a file. The path text lies directly behind the
    // table structure, and the zero-filled buffer supplies its terminator, since strlen copies
    // only the 14 characters.
    SceneFileTable files = {};
    files.Count = 1;
    files.Entries[0] = SceneFileEntry{bStringHash(scene), 1, 0, 0, 0};
    std::vector<uint8_t> fileTable(sizeof(files) + SCENE_FILE_PATH_LENGTH, 0);
    std::memcpy(fileTable.data(), &files, sizeof(files));
    const char *const path = "NIS\\Shop_A.BUN";
    std::memcpy(fileTable.data() + sizeof(files), path, std::strlen(path));
    // Both tables go as inner chunks into one outer chunk, which is loaded as a whole.
    ChunkWriter tables;
    tables.BeginChunk(BCHUNK_SCENE_TABLES);
    tables.AddChunk(BCHUNK_SCENE_FILE_TABLE, fileTable.data(), fileTable.size());
    tables.AddChunk(BCHUNK_SCENE_CHOICE_TABLES, choice.data(), choice.size());
    tables.EndChunk();
    const std::vector<uint8_t> &tree = tables.Bytes().Bytes();
    // The chunk is loaded from its own 16-byte aligned block of pool memory. The block has to stay
    // allocated until the tables are unloaded, so it is freed only after UnloadSceneTableChunk at
    // the end.
    uint8_t *loaded = (uint8_t *)bMalloc((int)tree.size(), ALLOC_ALIGN(16));
    std::memcpy(loaded, tree.data(), tree.size());
    ASSERT_EQ(LoadSceneTableChunk((bChunk *)loaded), 1);
    // The description inside the scene's own file. Its name hash must match the one in the tables,
    // as the scene is looked up by hash and not by its text.
    SceneDescriptor descriptor = {};
    descriptor.NameHash = bStringHash(scene);
    descriptor.Type = 3; // a shop's scene
    descriptor.LengthFrames = 60;
    std::vector<uint8_t> head(sizeof(descriptor) + 8, 0);
    std::memcpy(head.data(), &descriptor, sizeof(descriptor));
    ChunkWriter description;
    description.BeginChunk(BCHUNK_SCENE_DESCRIPTIONS);
    description.AddChunk(BCHUNK_SCENE_DESCRIPTOR, head.data(), head.size());
    description.EndChunk();
    // This is the file that the table names with a backslash. It must be in the folder before the
    // dialog is accepted, because accepting reads it at once.
    ASSERT_TRUE(Folder.Write("NIS/Shop_A.BUN", description.Bytes().Bytes()));
    const int savedEvent = TheRaceParameters.EventId;
    // The race's event id selects the scene from the choice tables. It is a global, so the old
    // value is put back at the end.
    TheRaceParameters.EventId = 4000;

    Shop.Kind = CAREER_SHOP_CAR_DEALERSHIP;
    FEngSetStartPackage(nullptr);
    TheCareerSaveData.PreviousSelection = CareerSelection{&Zone, nullptr, &Shop, nullptr, nullptr};
    EngageShopDialog *dialog = Engage<EngageShopDialog>(ENGAGE_SHOP_PACKAGE);
    ASSERT_NE(dialog, nullptr);
    // As in the test without a scene, everything happens inside the press. There, ShopScene ended
    // at 0 and a quit was sent; here it is 1, the director's slot 2 holds the scene and free roam
    // is left by a screen exit.
    Press(dialog, ENGAGE_SHOP_PACKAGE, ENGAGE_ACCEPT_BUTTON);
    EXPECT_EQ(TheEngageShop.ShopScene, 1);
    EXPECT_EQ(TheNISDirector.Slots[2].SceneHash, bStringHash(scene));
    EXPECT_FALSE(TheNISDirector.IsDynoSceneRequested()) << "the request is served";
    EXPECT_FALSE(IsSceneLoading()) << "the scene's files are read before the dialog goes on";
    // No frame or wait runs after the press, so a finished load shows that the entry itself waited
    // for the reads.
    EXPECT_TRUE(IsSceneLoadFinished(bStringHash(scene)));
    EXPECT_EQ(Sent(), (std::vector<std::pair<int, int>>{{RC_MESSAGE_SCREEN_EXIT, 2}}));
    EXPECT_STREQ(FEngGetStartPackage(), "UI_Main.fng") << "the shop's screens wait for the scene's end";

    // Clean-up runs from the user to the source: the scene is stopped and its slot emptied, then
    // its files are released, then the tables unloaded and their memory freed, and last the file
    // systems are cleared.
    TheRaceParameters.EventId = savedEvent;
    TheNISDirector.StopEventScene();
    TheNISDirector.Slots[2] = NISSceneSlot{};
    TheEngageShop = EngageShopState{};
    EXPECT_TRUE(ReleaseSceneFiles());
    UnloadSceneTableChunk((bChunk *)loaded);
    bFree(loaded);
    ClearResourceFiles();
    ClearQueuedFiles();
}

// The race dialog shows the whole map of the event's track through the track map display: hidden
// until the map's bundle has been read, then shown with the map's texture; the bundle goes with
// the dialog.
TEST_F(EngageDialogsTest, TheRaceDialogShowsTheTracksMapOnceItsBundleIsRead)
{
    InitQueuedFiles();
    InitResourceFiles();
    ASSERT_FALSE(Tracks.empty());
    const int number = Tracks[0].TrackNumber;
    // Zero must not be a track's number here, because the display uses Shown == 0 for "no map yet"
    // and the loop below waits on that.
    ASSERT_NE(number, 0);
    Event.Races[0].TrackNumber = (int16_t)number;
    // The name as the resource files know it, with a backslash; the folder is written with a
    // forward slash. Track 12, for example, gives TRACKS\TRACKMAP12.bin.
    const std::string file = "TRACKS\\TRACKMAP" + std::to_string(number) + ".bin";
    ChunkWriter map;
    // The bundle holds nothing but 32 bytes of padding. The texture check below therefore compares
    // only the name hash set on the image, not a loaded texture.
    map.AddPadding(32);
    ByteWriter bundle;
    WriteBundle(map.Bytes().Data(), map.Bytes().Size(), BUNDLE_PLAIN, &bundle);
    ASSERT_TRUE(Folder.Write("TRACKS/TRACKMAP" + std::to_string(number) + ".bin", bundle.Bytes()));

    TheCareerSaveData.PreviousSelection = CareerSelection{&Zone, &Event, nullptr, nullptr, nullptr};
    RaceEngageDialog *dialog = Engage<RaceEngageDialog>(ENGAGE_RACE_PACKAGE);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->Map, nullptr);
    const FEObject *image = Object(ENGAGE_RACE_PACKAGE, ENGAGE_MAP_IMAGE);
    ASSERT_NE(image, nullptr);
    // Opening the dialog already records which map is wanted, while Shown stays 0 and the image
    // hidden because the read has not been taken in.
    EXPECT_EQ(dialog->Map->Wanted, number);
    EXPECT_EQ(dialog->Map->Shown, 0) << "nothing read yet";
    EXPECT_FALSE(FEngIsObjectVisible(image));
    // Each round lets the pending reads finish and then runs a frame, in which the display can
    // notice them. The limit of 20 rounds makes a map that never arrives fail the check below
    // instead of hanging the test.
    for (int i = 0; i < 20 && dialog->Map->Shown == 0; i++)
    {
        ASSERT_TRUE(bWaitForReads([](void *) { return IsResourceLoadingIdle(); }, nullptr, READ_WAIT_BUNDLES, "test"));
        Frames(1);
    }
    EXPECT_EQ(dialog->Map->Shown, number);
    Frames(1);
    EXPECT_TRUE(FEngIsObjectVisible(image));
    EXPECT_EQ(FEngGetTextureHash(image), FEHashFormat("TRACKMAP%d", number));
    EXPECT_NE(FindResourceFile(file.c_str()), nullptr);
    FEngPopPackageWithJoy(ENGAGE_RACE_PACKAGE);
    Frames(2);
    EXPECT_EQ(FEngFindMenuScreen(ENGAGE_RACE_PACKAGE), nullptr);
    // The test releases nothing itself before this check, so the bundle must have been dropped by
    // closing the dialog.
    EXPECT_EQ(FindResourceFile(file.c_str()), nullptr) << "the map's bundle goes with the dialog";
    ClearResourceFiles();
}

// After a decline, neither accept, a second decline nor the pad's back button may send anything
// more. A second message would answer the race twice for one dialog.
TEST_F(EngageDialogsTest, TheRaceDialogTakesOneAnswerAndADeclineMarksTheEventSeen)
{
    const uint32_t answers[][2] = {{ENGAGE_CANCEL_BUTTON, ENGAGE_ACCEPT_BUTTON},
                                   {ENGAGE_CANCEL_BUTTON, ENGAGE_CANCEL_BUTTON}};
    for (const auto &a : answers)
    {
        while (!Rc.Queue.IsEmpty()) Rc.Queue.RemoveHead();
        TheCareerSaveData.PreviousSelection = CareerSelection{&Zone, &Event, nullptr, nullptr, nullptr};
        RaceEngageDialog *dialog = Engage<RaceEngageDialog>(ENGAGE_RACE_PACKAGE);
        ASSERT_NE(dialog, nullptr);
        Press(dialog, ENGAGE_RACE_PACKAGE, a[0]);
        // The count after the first answer is the reference for the later ones: one message, and
        // still one after two further attempts.
        const size_t after = Sent().size();
        EXPECT_EQ(after, 1u);
        Press(dialog, ENGAGE_RACE_PACKAGE, a[1]);
        dialog->NotificationMessage(FE_PAD_BACK, nullptr, 1, nullptr);
        EXPECT_EQ(Sent().size(), after) << "a second answer does nothing";
        // The save entry is found by the event's key, so the decline is recorded in the career
        // save and not just in the dialog.
        const CareerEventEntry *entry = TheCareerSaveData.FindEventEntry(Event.Key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->ProgressState, CAREER_PROGRESS_SEEN);
        FEngPopPackageWithJoy(ENGAGE_RACE_PACKAGE);
        Frames(2);
    }
}

TEST_F(EngageDialogsTest, DecliningTheEngageDialogStopsItsCue)
{
    CareerTaskRecord task{};
    // Three ways to decline, by the cancel button in either dialog and by the pad's back in the
    // race dialog, must clear the cue. The last row is the counterpart: accepting the race leaves
    // it posted.
    const struct
    {
        const char *Package;
        bool Race;
        uint32_t Message; // a button pressed, or a pad message
        // Zero stands for no button; the message is then sent with a null object, as pad messages
        // are.
        uint32_t Button;
        uint8_t CueAfter;
    } cases[] = {{ENGAGE_EVENT_PACKAGE, false, FE_MESSAGE_BUTTON_PRESSED, ENGAGE_CANCEL_BUTTON, 0},
                 {ENGAGE_RACE_PACKAGE, true, FE_MESSAGE_BUTTON_PRESSED, ENGAGE_CANCEL_BUTTON, 0},
                 {ENGAGE_RACE_PACKAGE, true, FE_PAD_BACK, 0, 0},
                 {ENGAGE_RACE_PACKAGE, true, FE_MESSAGE_BUTTON_PRESSED, ENGAGE_ACCEPT_BUTTON, 1}};
    for (const auto &c : cases)
    {
        TheCareerSaveData.PreviousSelection =
            c.Race ? CareerSelection{&Zone, &Event, nullptr, nullptr, nullptr} : CareerSelection{&Zone, nullptr, nullptr, nullptr, &task};
        MenuScreen *dialog = Engage<MenuScreen>(c.Package);
        ASSERT_NE(dialog, nullptr) << c.Package;
        // Set by hand after the dialog has opened, so a change seen below comes from the answer
        // and not from the opening.
        TheCareerNotifier.CuePosted = 1; // the dialog's cue plays
        dialog->NotificationMessage(c.Message, c.Button != 0 ? Object(c.Package, c.Button) : nullptr, 1, nullptr);
        EXPECT_EQ(TheCareerNotifier.CuePosted, c.CueAfter) << c.Package << std::hex << " " << c.Message << " " << c.Button;
        // An answer may already have closed its package, so it is popped only while active; the
        // next row then starts without a dialog.
        if (FEngIsPackageActive(c.Package)) FEngPopPackageWithJoy(c.Package);
        Frames(2);
    }
    TheCareerNotifier.CuePosted = 0;
}

// Leaving a shop reports the player's car to the race only when a shop scene was marked. The two
// rows differ in that flag alone.
TEST_F(EngageDialogsTest, TheEndOfAShopsSceneTellsTheRaceThePlayersCarByItsRecord)
{
    DriverInfo driver(0, RACE_DRIVER_HUMAN, nullptr, "P", 0, 0);
    const bVector3 at(0.0f, 0.0f, 0.0f);
    std::unique_ptr<Car> car(new Car(&driver, &at, 0, 0.0f));
    // The id differs from the player's index 0, so the message's value shows that it was taken
    // from the car's record.
    car->CarId = 7;
    Player player(0, 0);
    player.car = car.get();
    // The exit code finds the car through the global player list. Player and car are locals, so
    // the list has to be emptied before the test ends.
    gPlayers[0] = &player;
    gPlayerCount = 1;
    const struct
    {
        uint8_t Scene;
        bool Told;
    } cases[] = {{1, true}, {0, false}};
    for (const auto &c : cases)
    {
        while (!Rc.Queue.IsEmpty()) Rc.Queue.RemoveHead();
        TheEngageShop = EngageShopState{};
        TheEngageShop.Visiting = 1;
        TheEngageShop.ShopScene = c.Scene;
        TheCareerSaveData.VisitedShop = nullptr; // no shop movie follows
        ExitEngagedShop();
        int told = 0;
        // Only car change messages are counted; the exit may send others without failing the test.
        for (const auto &m : Sent())
            if (m.first == RCMSG_CAR_CHANGE)
            {
                told++;
                EXPECT_EQ(m.second, 7) << "the car's record id";
            }
        EXPECT_EQ(told, c.Told ? 1 : 0) << (int)c.Scene;
    }
    TheEngageShop = EngageShopState{};
    player.car = nullptr;
    gPlayers[0] = nullptr;
    gPlayerCount = 0;
}

// The target is found through a chain: the story event's objective key gives the shop, the shop's
// zone key gives the trigger zone in the track, and the zone's placement gives the position. The
// test builds each link and reads the position at the end.
TEST_F(EngageDialogsTest, TheEndOfTheDayEventsSceneTargetsTheShopOfItsSecondStep)
{
    CareerProgressData data;
    // The returned reference is filled in completely before the next record is added, and the same
    // holds for the event below.
    CareerShopRecord &shop = data.AddShop("STORY_SHOP", 0);
    shop.Kind = CAREER_SHOP_PERFORMANCE;
    shop.ZoneKey = bStringHash("STORY_ZONE");
    CareerEventRecord &b = data.AddEvent("DDAY_EVENT_B", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    b.ObjectiveKind = 4;
    b.ObjectiveKey = bStringHash("STORY_SHOP");
    // This event names the same shop but has another record name and no objective kind set. It
    // must not be targeted, so having a shop as its objective key is not enough.
    data.AddEvent("OTHER_STORY", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT).ObjectiveKey = bStringHash("STORY_SHOP");
    LoadCareer(data.Write());
    PathZoneDesc zone;
    zone.Type = ZONE_SHOP_TRIGGER;
    zone.Key = bStringHash("STORY_ZONE");
    // A square from 40 to 50 and 0 to 10, with its placement in the middle at (45, 5). The 45 is
    // what the navigation target's first coordinate must show.
    zone.Polygon = {bVector2(40, 0), bVector2(50, 0), bVector2(50, 10), bVector2(40, 10)};
    zone.Placement[0] = 45.0f;
    zone.Placement[1] = 5.0f;
    uint8_t *track = LoadZoneTrack({zone});
    ASSERT_NE(track, nullptr);
    const NISDirectorLinks saved = gNISDirectorLinks;
    InstallInGameCareerLinks();
    // Without the day event's second step as the story event nothing is targeted; with it, its
    // objective shop's zone is.
    const struct
    {
        const char *Story;
        bool Targeted;
    } cases[] = {{nullptr, false}, {"OTHER_STORY", false}, {"DDAY_EVENT_B", true}};
    for (const auto &c : cases)
    {
        // The target is cleared in every row, so an active one can only come from this row's call.
        TheNavigationTarget = NavigationTarget{};
        TheCareerSaveData.StoryEvent = c.Story != nullptr ? FindCareerRecord(bStringHash(c.Story)) : nullptr;
        gNISDirectorLinks.CompleteDayEventStep();
        EXPECT_EQ(TheNavigationTarget.Active, c.Targeted ? 1 : 0) << (c.Story != nullptr ? c.Story : "none");
        if (c.Targeted) EXPECT_FLOAT_EQ(TheNavigationTarget.Position[0], 45.0f) << "the shop's marker zone";
    }
    // The story event points into the career records loaded for this test, and the target was
    // taken from the test's track, so both are reset before the track is unloaded.
    TheNavigationTarget = NavigationTarget{};
    TheCareerSaveData.StoryEvent = nullptr;
    gNISDirectorLinks = saved;
    ResetRaceLinks();
    UnloadZoneTrack(track);
}

// The race dialog's sender line names the event by its title in the player's language, never by
// the career record's own name: each demo event with a race has a title text in each language.
TEST_F(EngageDialogsTest, EachRaceEventIsTitledInTheLanguage)
{
    for (const char *name : {"ENGLISH", "GERMAN"})
    {
        // The table lives for one pass of the loop, so each language is loaded alone and the
        // titles cannot come from the other one.
        LanguageTableFixture table(DemoLanguage(name));
        ASSERT_TRUE(table.Loaded()) << name;
        int checked = 0;
        for (int i = 0; i < GetCareerEventCount(); i++)
        {
            const CareerEventRecord *event = GetCareerEvent(i);
            // Events without a race are left out of the check, since the race dialog has nothing
            // to title for them.
            if (event == nullptr || event->RaceCount == 0) continue;
            const char *record = GetCareerString(event->NameOffset);
            char title[64];
            GetEventTitle(event, title, (int)sizeof(title));
            EXPECT_NE(title[0], 0) << name << " " << record;
            // A title that merely falls back to the record's name would be non-empty, so it is
            // also compared with that name.
            EXPECT_STRNE(title, record) << name;
            checked++;
        }
        // Without this count the test would pass on a career in which every event was skipped.
        EXPECT_GT(checked, 0) << "the demo career has races";
    }
}

TEST_F(EngageDialogsTest, TheRaceLengthIsInKilometresWhenMetricElseMiles)
{
    ASSERT_FALSE(Tracks.empty());
    // A length of 3200 gives round figures in both units: 3200 * 0.001 = 3.2 and 3200 * 0.000625 =
    // 2, a mile being taken as 1600.
    Tracks[0].RouteLength = 3200;
    const TrackInfo *track = &Tracks[0];
    Event.Races[0].TrackNumber = track->TrackNumber;
    const struct
    {
        uint8_t Metric;
        float Factor;
    } cases[] = {{1, 0.001f}, {0, 0.000625f}};
    for (const auto &c : cases)
    {
        // The unit is set before the dialog is opened, and each row opens a new dialog, so the
        // text is built with this row's setting.
        TheFEDatabase.Profiles[0].Game.SpeedoUnits = c.Metric;
        TheCareerSaveData.PreviousSelection = CareerSelection{&Zone, &Event, nullptr, nullptr, nullptr};
        RaceEngageDialog *dialog = Engage<RaceEngageDialog>(ENGAGE_RACE_PACKAGE);
        ASSERT_NE(dialog, nullptr);
        char expected[64];
        bSPrintf(expected, "%$f", (float)track->RouteLength * c.Factor);
        const FEObject *distance = Object(ENGAGE_RACE_PACKAGE, ENGAGE_DISTANCE);
        ASSERT_NE(distance, nullptr);
        wchar16 buffer[FE_TEXT_BUFFER];
        char shown[64];
        ConvertFEToChars(shown, (int)sizeof(shown), FEngStringText(distance, buffer));
        // rfind from position 0 asks only whether the shown text begins with the number, so a unit
        // name may follow it.
        EXPECT_EQ(std::string(shown).rfind(expected, 0), 0u) << shown << " vs " << expected;
        FEngPopPackageWithJoy(ENGAGE_RACE_PACKAGE);
        Frames(2);
    }
    TheFEDatabase.Profiles[0].Game.SpeedoUnits = 0;
}

// The message offers one way on. Accept and cancel are hidden, and even when their messages reach
// the screen they must change nothing: no message to the race, no move of the focus, no closing.
TEST_F(EngageDialogsTest, AShowcaseMessageAcceptsOnlyThroughItsThirdButton)
{
    Item.Kind = 2;
    TheCareerSaveData.PreviousSelection = CareerSelection{&Zone, nullptr, nullptr, &Item, nullptr};
    EventEngageDialog *dialog = Engage<EventEngageDialog>(ENGAGE_EVENT_PACKAGE);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(FEngIsObjectVisible(Object(ENGAGE_EVENT_PACKAGE, ENGAGE_ACCEPT_BUTTON)));
    EXPECT_FALSE(FEngIsObjectVisible(Object(ENGAGE_EVENT_PACKAGE, ENGAGE_CANCEL_BUTTON)));
    EXPECT_TRUE(FEngIsObjectVisible(Object(ENGAGE_EVENT_PACKAGE, ENGAGE_THIRD_BUTTON)));
    // The focused button is remembered before left and right are sent, so a move onto one of the
    // hidden buttons would show below.
    const FEObject *focus = FEngGetCurrentButton(ENGAGE_EVENT_PACKAGE);
    for (uint32_t m : {(uint32_t)FE_PAD_LEFT, (uint32_t)FE_PAD_RIGHT, (uint32_t)FE_PAD_BACK})
        dialog->NotificationMessage(m, nullptr, 1, nullptr);
    // Pressed although it is hidden: the screen itself has to refuse it, not just the focus.
    Press(dialog, ENGAGE_EVENT_PACKAGE, ENGAGE_ACCEPT_BUTTON);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(FEngGetCurrentButton(ENGAGE_EVENT_PACKAGE), focus);
    EXPECT_TRUE(FEngIsPackageActive(ENGAGE_EVENT_PACKAGE));
    // The third button goes on to the shoot.
    Press(dialog, ENGAGE_EVENT_PACKAGE, ENGAGE_THIRD_BUTTON);
    Frames(2);
    EXPECT_FALSE(FEngIsPackageActive(ENGAGE_EVENT_PACKAGE));
}

// The scene's name is compared without regard to case but kept in the list as it was given:
// SCENE20 yields SCENE20 and then DriftTut. Scene21 shows that other scenes get no second movie.
TEST_F(EngageDialogsTest, Scene20InAnyCaseIsFollowedByTheDriftTutorial)
{
    const struct
    {
        const char *Scene;
        std::vector<std::string> Movies;
    } cases[] = {{"Scene20", {"Scene20", "DriftTut"}}, {"SCENE20", {"SCENE20", "DriftTut"}},
                 {"scene20", {"scene20", "DriftTut"}}, {"Scene21", {"Scene21"}}};
    for (const auto &c : cases)
    {
        TheCareerSaveData.PreviousSelection = CareerSelection{&Zone, &Event, nullptr, nullptr, nullptr};
        ASSERT_NE(Engage<RaceEngageDialog>(ENGAGE_RACE_PACKAGE), nullptr);
        PlayEngageSceneMovie(ENGAGE_RACE_PACKAGE, c.Scene);
        std::vector<std::string> movies;
        for (int i = 0; i < TheMovieSceneList.Count; i++) movies.push_back(TheMovieSceneList.Names[i]);
        EXPECT_EQ(movies, c.Movies) << c.Scene;
        // The mode is the same for a single movie as for a pair, so the Scene21 row checks that
        // its end also leads to the race.
        EXPECT_EQ(TheMovieSceneList.Mode, MOVIE_MODE_TUTORIAL) << "the movie's end begins the race";
        // The movie screen is popped before the dialog it was started from, leaving no package of
        // this row for the next.
        FEngPopPackageWithJoy(IG_PLAY_MOVIE_PACKAGE);
        FEngPopPackageWithJoy(ENGAGE_RACE_PACKAGE);
        Frames(2);
    }
}

// The race's in-game screens 13 (the inbox) and 17 (the engage) open and close the phone and the
// engage dialog once the career's links are installed.
TEST_F(EngageDialogsTest, TheRaceOpensAndClosesThePhoneAndTheEngageDialog)
{
    // SetUp's bundle lacks the mailbox package, so it is registered here together with the phone's
    // screens before the links open it.
    ChunkWriter w;
    AddDemoFrontEndPackage(w, kSMSMailboxPackage);
    Files.Register(w);
    RegisterPhoneScreens();
    InstallInGameCareerLinks();
    gRaceCareerLinks.OpenMessageBox(0);
    Frames(2);
    EXPECT_TRUE(FEngIsPackageActive(kSMSMailboxPackage)) << "no unread message: the mailbox";
    gRaceCareerLinks.CloseMessageBox();
    Frames(2);
    EXPECT_FALSE(FEngIsPackageActive(kSMSMailboxPackage));
    // OpenStatus opens the engage dialog from the current selection, so the selection must be set
    // first; with an event in it the race dialog is expected.
    TheCareerSaveData.PreviousSelection = CareerSelection{&Zone, &Event, nullptr, nullptr, nullptr};
    gRaceCareerLinks.OpenStatus(0);
    Frames(2);
    EXPECT_NE(FEngFindMenuScreen(ENGAGE_RACE_PACKAGE), nullptr);
    gRaceCareerLinks.CloseStatus();
    Frames(2);
    EXPECT_FALSE(FEngIsPackageActive(ENGAGE_RACE_PACKAGE));
    ResetRaceLinks();
}

// Kind 3 has the same labels for a regular and a sponsor event, and kind 2 of class 0 shares them.
// Kind 5 depends on the class, with different labels for CAREER_EVENT_ZEZ and a sponsor event, and
// the SUV row has a pair of its own.
TEST_F(EngageDialogsTest, RaceKindLabelsFollowClassSUVAndKind)
{
    const struct
    {
        int Class, SUV, Kind;
        uint32_t Name, Title;
    } cases[] = {{CAREER_EVENT_REGULAR, 0, 1, 0xBA613729, 0x9EC5F82F}, {CAREER_EVENT_REGULAR, 0, 3, 0x268D063C, 0x9B39C122},
                 {CAREER_EVENT_SPONSOR, 1, 4, 0x40C91BA7, 0xE45A7387}, {CAREER_EVENT_ZEZ, 0, 5, 0xB46377BC, 0x80B8267C},
                 {CAREER_EVENT_SPONSOR, 0, 5, 0x59ECB2C2, 0xB5205101}, {CAREER_EVENT_SPONSOR, 0, 3, 0x268D063C, 0x9B39C122},
                 {0, 0, 2, 0x268D063C, 0x9B39C122}};
    for (const auto &c : cases)
    {
        // Both start at zero, which no row expects, so a label left unwritten fails the check.
        uint32_t name = 0, title = 0;
        GetEngageRaceLabels(c.Class, c.SUV, c.Kind, &name, &title);
        EXPECT_EQ(name, c.Name) << c.Class << " " << c.SUV << " " << c.Kind;
        EXPECT_EQ(title, c.Title) << c.Class << " " << c.SUV << " " << c.Kind;
    }
}

} // namespace
