// The quick-race track select on the demo's package and labels, over a small track table and map
// bundles read from a data folder: only the demo tracks are listed, unlocked ones first; the
// stored track is the current entry unless it is not listed (or locked), when the first entry
// takes its place; the map is asked for only once the row has rested 0.3 s, so ten quick moves
// load one map; left on the first entry does nothing and its arrow is hidden; accept on a locked
// track does nothing, on an unlocked one it leaves forward once the exit has run, back leaves
// back; the texts show the current track's name, race type, length and comment.
#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "fe/shell/QRModeSelectScreen.h"
#include "fe/shell/QRTrackSelectLinks.h"
#include "fe/shell/ShellScreens.h"
#include "fe/shell/UIQRTrackSelect.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/tests/FEngTestObjects.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/IconOption.h"
#include "runstate/FrameClock.h"
#include "tools/BundleWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoTrack.h"
#include "tools/LanguageWriter.h"
#include "world/TrackInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

// The clock runs at 4000 ticks a second, so 0.05 s is 0.05 * 4000 = 200 ticks; the 0.3 s rest
// before a map load is 1200 ticks, or six of these frames.
const int32_t kFrameTicks = 200; // 0.05 s of real time a frame

// The lock set and the two counters sit at file level because the screen reaches them through a
// plain function and captureless lambdas, which cannot carry fixture state. They outlive a test,
// so SetUp clears them.
std::set<int> sLockedTracks;
int sForward = 0, sBack = 0;

bool TestUnlock(int flags, int track)
{
    // Any flags value other than 1 reports the track as locked, so a screen that asked with
    // different flags would fail the tests that expect unlocked tracks.
    return flags == 1 && sLockedTracks.count(track) == 0;
}

TrackInfo MakeTrack(int number, uint32_t flags, uint32_t metres)
{
    // Fields not set below stay zero, so a new track starts with its exclusion byte clear. The
    // number is narrowed to 16 bits, which the four-digit numbers used here fit.
    TrackInfo t = {};
    t.TrackNumber = (int16_t)number;
    t.Flags = flags;
    t.RouteLength = metres;
    return t;
}

// Builds a front end around one screen and swaps in global state for it: the track table, the
// clock, the race options and the screen's links. TearDown has to put these back, since they are
// shared with whatever test runs next in the process.
class UIQRTrackSelectTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The labels are loaded before a screen opens, because the screen's texts are looked up in
        // this table.
        Language.reset(new LanguageTableFixture(DemoLanguage("ENGLISH")));
        ASSERT_TRUE(Language->Loaded());
        ASSERT_TRUE(Data.Create("qrtrack"));
        InitQueuedFiles();
        InitResourceFiles();
        // Maps exist for the three tracks that the screen can list from this table; the other rows
        // are there to be filtered out.
        for (int number : {4000, 4021, 4177})
            WriteMap(number);
        InitFrontEndEngine();
        ChunkWriter w;
        AddDemoFrontEndPackage(w, QR_TRACK_SELECT_PACKAGE);
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{QR_TRACK_SELECT_PACKAGE, CreateUIQRTrackSelect}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));

        // Every track a circuit: the table's order, with tracks the demo does not list among them.
        Tracks = {MakeTrack(1201, 0x1, 1000), MakeTrack(4000, 0x1, 3000), MakeTrack(4021, 0x1, 1000),
                  MakeTrack(4100, 0x1, 2000), MakeTrack(4177, 0x3, 2500), MakeTrack(4500, 0x1, 2000)};
        // The table pointer refers to the vector's own storage, so this has to come after the
        // vector is filled.
        UseTracks();
        SavedTime = TheFrameClock.RealTime4000;
        SavedStep = TheFrameClock.TimeStep;
        // Starts from a fixed time, so the tick differences measured in the tests do not depend on
        // what ran before.
        TheFrameClock.RealTime4000 = 40000;
        TheFEDatabase.GameMode = GAME_MODE_CAREER_MENUS;
        TheFEDatabase.GetRaceOptions().Init();
        TheFEDatabase.GetRaceOptions().SetRaceType(0);
        TheFEDatabase.Profiles[0].Game.SpeedoUnits = 1;
        sLockedTracks.clear();
        sForward = sBack = 0;
        // Stands in for the career's unlock rule and for the real screen changes: leaving merely
        // bumps a counter, so the package stays open after an exit and the test pops it itself.
        gQRTrackSelectLinks.IsTrackUnlockedByEvents = TestUnlock;
        gQRTrackSelectLinks.GoForward = [] { sForward++; };
        gQRTrackSelectLinks.GoBack = [] { sBack++; };
    }
    void TearDown() override
    {
        // The package is popped and given one frame while the engine, the files and the links
        // still exist; the steps after this take those away.
        FEngPopPackageWithJoy(nullptr);
        Frame();
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        ResetQRTrackSelectLinks();
        ClearResourceFiles();
        // The vector dies with the fixture, so a table pointer left set would dangle into freed
        // memory.
        TrackInfoTable = nullptr;
        TrackInfoCount = 0;
        TheFEDatabase.GameMode = 0;
        TheFrameClock.RealTime4000 = SavedTime;
        TheFrameClock.TimeStep = SavedStep;
        Language.reset();
    }
    void UseTracks()
    {
        // Has to be called again after each assignment to Tracks: assigning can move the storage
        // and change the size, leaving the old pointer and count stale.
        TrackInfoTable = Tracks.data();
        TrackInfoCount = (int)Tracks.size();
    }
    // A small bundle standing for a track's map.
    void WriteMap(int number)
    {
        // The bundle holds nothing but padding, so the tests rely on the load completing and not
        // on any picture inside it.
        ChunkWriter w;
        w.AddPadding(16);
        ByteWriter out;
        WriteBundle(w.Bytes().Data(), w.Bytes().Size(), BUNDLE_PLAIN, &out);
        const std::string name = MapFile(number);
        ASSERT_TRUE(Data.Write(name.c_str(), out.Bytes().data(), out.Bytes().size()));
    }
    // The same path serves for writing the file and for looking up the request, for example
    // TRACKS\TRACKMAP4177.bin. It must match the name the screen asks for, or the checks that a
    // map was not requested would pass without proving anything.
    static std::string MapFile(int number) { return "TRACKS\\TRACKMAP" + std::to_string(number) + ".bin"; }
    // A record in the resource list is taken as proof that the file was asked for; it does not say
    // that the load has finished.
    static bool MapRequested(int number) { return FindResourceFile(MapFile(number).c_str()) != nullptr; }

    // One front-end frame of 0.05 s, then the resource service on a quick disk.
    static void Frame()
    {
        // The clock moves before the tick, so the screen sees the new time in the same frame.
        // Messages are dispatched after the tick, and the wait then drains the reads, so a load
        // started in this frame is complete before the next one begins.
        TheFrameClock.TimeStep = 0.05f;
        TheFrameClock.RealTime4000 += kFrameTicks;
        FrontEndTick();
        gFEngine->DispatchMessages();
        ASSERT_TRUE(bWaitForReads([](void *) { return IsResourceLoadingIdle(); }, nullptr, READ_WAIT_BUNDLES, "test"));
    }
    // Pushes the package and runs one frame before looking the screen up, so 200 ticks have
    // already passed when a test gets it. The result is null if no screen of this type is found.
    // EXPECT is used because the fatal ASSERT form cannot be used in a function that returns a
    // value.
    UIQRTrackSelect *Open()
    {
        EXPECT_TRUE(FEngPushPackage(QR_TRACK_SELECT_PACKAGE, nullptr, 1, nullptr));
        Frame();
        return dynamic_cast<UIQRTrackSelect *>(FEngFindMenuScreen(QR_TRACK_SELECT_PACKAGE));
    }
    // Tests follow this with Frame, whose dispatch step delivers what is pending, before they look
    // at the result.
    static void Send(uint32_t message) { FEngSendMessageToPackage(message, QR_TRACK_SELECT_PACKAGE); }
    static std::vector<int> Listed(UIQRTrackSelect *screen)
    {
        std::vector<int> numbers;
        // The list ends at a sentinel, not at null. In an empty list the head is the sentinel
        // itself, so the result is an empty vector.
        for (QRTrackEntry *e = screen->Entries.GetHead(); e != screen->Entries.EndOfList(); e = e->GetNext())
            numbers.push_back(e->Track->TrackNumber);
        return numbers;
    }
    // Reads the race options and not the screen, so it shows whether a move was written through to
    // the stored record.
    static int StoredTrack() { return TheFEDatabase.GetRaceOptions().GetTrackSettings().GetTrackNumber(); }
    static FEObject *Find(uint32_t hash) { return FEngFindObject(QR_TRACK_SELECT_PACKAGE, hash); }
    static std::string Text(uint32_t hash) { return FEngTestObjects::Text(Find(hash)); }
    // The FORWARD script marks an exit in progress in either direction: the back case expects it
    // as well.
    static bool Forwarding()
    {
        return FEngIsScriptRunning(QR_TRACK_SELECT_PACKAGE, FE_OBJECT_MENU_FORWARD, "FORWARD");
    }

    std::unique_ptr<LanguageTableFixture> Language;
    TestDataFolder Data;
    FEngTestFiles Files;
    // Owns the storage that TrackInfoTable points at.
    std::vector<TrackInfo> Tracks;
    int32_t SavedTime = 0;
    float SavedStep = 0.0f;
};

TEST_F(UIQRTrackSelectTest, OnlyTheDemoTracksTheRaceTypeAllowsAreListedUnlockedFirst)
{
    // Three tracks, 1201, 4100 and 4500, fit the circuit flag but appear in no expected list,
    // which proves the demo filter. Track 4177 has flags 0x3, so it alone has the bit that race
    // type 2 needs. With 4000 locked the order becomes 4021, 4177, 4000: the unlocked ones keep
    // the table's order.
    const struct
    {
        const char *What;
        int GameMode, RaceType;
        int Excluded;      // a track whose exclusion byte is set (0: none)
        int Locked;        // a track the career keeps locked (0: none)
        std::vector<int> Expected;
    } cases[] = {
        {"circuit", GAME_MODE_CAREER_MENUS, 0, 0, 0, {4000, 4021, 4177}},
        {"an excluded track", GAME_MODE_CAREER_MENUS, 0, 4021, 0, {4000, 4177}},
        {"a locked track goes last", GAME_MODE_CAREER_MENUS, 0, 0, 4000, {4021, 4177, 4000}},
        {"drag: flag bit 1", GAME_MODE_CAREER_MENUS, 2, 0, 0, {4177}},
        {"a type no track is offered for", GAME_MODE_CAREER_MENUS, 7, 0, 0, {}},
        {"online: no free-roam track", GAME_MODE_ONLINE_LOBBY, 0, 0, 0, {4021, 4177}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.What);
        // Writes the byte on each track, so the exclusion from the previous case is cleared too.
        // With 0 nothing matches, as no track has that number.
        for (TrackInfo &t : Tracks)
            t.Excluded = t.TrackNumber == c.Excluded ? 1 : 0;
        // A case without a lock puts 0 in the set, which is harmless for the same reason.
        sLockedTracks = {c.Locked};
        TheFEDatabase.GameMode = c.GameMode;
        // The type goes into both the online record and the race options, so a case means the same
        // in either game mode.
        TheFEDatabase.User.OnlineRaceKind = c.RaceType;
        TheFEDatabase.GetRaceOptions().SetRaceType(c.RaceType);
        UIQRTrackSelect *screen = Open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(Listed(screen), c.Expected);
        EXPECT_EQ(screen->Icons.Count(), (int)c.Expected.size()) << "one icon an entry";
        if (c.Locked != 0)
            EXPECT_EQ(screen->Last()->Locked, 1);
        // The list is checked on a freshly opened screen each time, so the old one must be gone
        // before the next case changes the settings.
        FEngPopPackage(QR_TRACK_SELECT_PACKAGE);
        Frame();
    }
}

// Over the demo's own tracks, each race type the mode select offers lists a track the player can
// take: no mode leads to an empty track select.
TEST_F(UIQRTrackSelectTest, EachModeOfTheModeSelectListsADemoTrack)
{
    // The small table is replaced by the demo's real one, and UseTracks must follow to point the
    // globals at the new storage.
    Tracks = GetDemoTrackInfos();
    UseTracks();
    for (int raceType : {QR_RACE_TYPE_CIRCUIT, QR_RACE_TYPE_DRIFT})
    {
        SCOPED_TRACE(raceType);
        TheFEDatabase.GetRaceOptions().SetRaceType(raceType);
        UIQRTrackSelect *screen = Open();
        ASSERT_NE(screen, nullptr);
        EXPECT_FALSE(Listed(screen).empty());
        ASSERT_NE(screen->Current, nullptr);
        // The lock set is empty here, so a locked current entry would mean that the screen had not
        // taken the answer of the unlock link.
        EXPECT_EQ(screen->Current->Locked, 0);
        FEngPopPackage(QR_TRACK_SELECT_PACKAGE);
        Frame();
    }
}

TEST_F(UIQRTrackSelectTest, TheStoredTrackIsCurrentUnlessItIsNotListedOrLocked)
{
    // Track 4100 has a record but is not listed, while 1234 has no record at all; both fall back
    // to 4000, the first entry. A locked 4177 is still listed, yet it also gives way to 4000.
    const struct
    {
        const char *What;
        int Stored;
        int Locked;
        int Current;
    } cases[] = {
        {"a listed track", 4177, 0, 4177},
        {"a track the demo does not list", 4100, 0, 4000},
        {"a track without a record", 1234, 0, 4000},
        {"no track", 0, 0, 4000},
        {"a locked track", 4177, 4177, 4000},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.What);
        sLockedTracks = {c.Locked};
        RaceTrackSettings settings = TheFEDatabase.GetRaceOptions().GetTrackSettings();
        settings.SetTrackNumber(c.Stored);
        settings.SetReversed(1);
        UIQRTrackSelect *screen = Open();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->Current, nullptr);
        // The current entry, the stored number, the selected icon and the name label must all
        // agree, since a fallback that updated just some of them would show one track and race
        // another.
        EXPECT_EQ(screen->Current->Track->TrackNumber, c.Current);
        EXPECT_EQ(StoredTrack(), c.Current) << "the record names the current track";
        EXPECT_EQ(screen->Icons.GetCurrent()->Value, c.Current) << "its icon is selected";
        EXPECT_EQ(Find(QR_TRACK_NAME)->LabelHash, FEHashFormat("TRACK_NAME_%d", c.Current));
        FEngPopPackage(QR_TRACK_SELECT_PACKAGE);
        Frame();
    }
}

TEST_F(UIQRTrackSelectTest, TenQuickMovesLoadOneMapOnceTheRowRests)
{
    UIQRTrackSelect *screen = Open();
    ASSERT_NE(screen, nullptr);
    // Right, right, left, left ... a move every frame (0.05 s): no map is asked for meanwhile.
    const int moves[10] = {1, 1, -1, -1, 1, 1, -1, -1, 1, 1};
    for (int step : moves)
    {
        Send(step > 0 ? FE_MESSAGE_PAD_RIGHT : FE_MESSAGE_PAD_LEFT);
        Frame();
        EXPECT_EQ(screen->Map.Wanted, 0);
    }
    EXPECT_EQ(screen->Current->Track->TrackNumber, 4177);
    // The map is asked for in the first frame at least 0.3 s after the last move.
    const int32_t lastMove = screen->LastMove;
    // The limit of ten frames is 0.5 s, beyond the 0.3 s needed, so a map that is never asked for
    // fails the checks below instead of hanging the test.
    for (int i = 0; i < 10 && screen->Map.Wanted == 0; i++)
        Frame();
    const int32_t waited = TheFrameClock.RealTime4000 - lastMove;
    // The bounds admit just the first frame at or past 1200 ticks; a request one frame late would
    // give 1400 and fail.
    EXPECT_GE(waited, 1200);
    EXPECT_LT(waited, 1200 + kFrameTicks);
    EXPECT_EQ(screen->Map.Wanted, 4177);
    // Wanted is set when the map is requested and Shown once it is in, so further frames may be
    // needed between the two.
    for (int i = 0; i < 10 && screen->Map.Shown != 4177; i++)
        Frame();
    EXPECT_EQ(screen->Map.Shown, 4177);
    EXPECT_TRUE(FEngIsObjectVisible(Find(QR_TRACK_MAP_IMAGE)));
    EXPECT_TRUE(MapRequested(4177));
    EXPECT_FALSE(MapRequested(4000));
    EXPECT_FALSE(MapRequested(4021)) << "the tracks passed over load no map";
}

TEST_F(UIQRTrackSelectTest, TheFirstTracksMapIsAskedForOnceTheScreenHasStoodStill)
{
    UIQRTrackSelect *screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(FEngIsObjectVisible(Find(QR_TRACK_MAP_IMAGE))) << "hidden until a map is in";
    // Ten frames are 0.5 s, enough for the 0.3 s rest and for the load after it.
    for (int i = 0; i < 10; i++)
        Frame();
    EXPECT_EQ(screen->Map.Shown, 4000);
    EXPECT_TRUE(FEngIsObjectVisible(Find(QR_TRACK_MAP_IMAGE)));
}

TEST_F(UIQRTrackSelectTest, LeftOnTheFirstEntryDoesNothingAndItsArrowIsHidden)
{
    UIQRTrackSelect *screen = Open();
    ASSERT_NE(screen, nullptr);
    Frame();
    FEObject *left = Find(QR_TRACK_ARROW_LEFT), *right = Find(QR_TRACK_ARROW_RIGHT);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    const QRTrackEntry *first = screen->First();
    ASSERT_EQ(screen->Current, first);
    // The last argument is the sound proposed for the message. The screen returns it unchanged
    // when the move is possible and 0 when it is not.
    EXPECT_EQ(screen->GetSoundEvent(FE_MESSAGE_PAD_LEFT, nullptr, 1, nullptr, FE_SOUND_LEFT), 0) << "no sound";
    EXPECT_EQ(screen->GetSoundEvent(FE_MESSAGE_PAD_RIGHT, nullptr, 1, nullptr, FE_SOUND_RIGHT), FE_SOUND_RIGHT);
    // A blocked press must not restart the map's wait. The clock advances in the next frame, so a
    // wrongly recorded move would show up as a different time.
    const int32_t moved = screen->LastMove;
    Send(FE_MESSAGE_PAD_LEFT);
    Frame();
    EXPECT_EQ(screen->Current, first);
    EXPECT_EQ(StoredTrack(), 4000);
    EXPECT_EQ(screen->LastMove, moved) << "no move is recorded";
    EXPECT_FALSE(FEngIsObjectVisible(left));
    EXPECT_TRUE(FEngIsObjectVisible(right));
    // In the middle both arrows show; at the last entry the right one goes, and right does nothing.
    Send(FE_MESSAGE_PAD_RIGHT);
    Frame();
    EXPECT_EQ(StoredTrack(), 4021);
    EXPECT_TRUE(FEngIsObjectVisible(left));
    EXPECT_TRUE(FEngIsObjectVisible(right));
    // Both presses arrive before one frame: the first goes from 4021 to 4177 and the second must
    // be ignored. A row that wrapped round would end on 4000 instead.
    Send(FE_MESSAGE_PAD_RIGHT);
    Send(FE_MESSAGE_PAD_RIGHT);
    Frame();
    EXPECT_EQ(StoredTrack(), 4177);
    EXPECT_EQ(screen->Current, screen->Last());
    EXPECT_TRUE(FEngIsObjectVisible(left));
    EXPECT_FALSE(FEngIsObjectVisible(right));
    EXPECT_EQ(screen->GetSoundEvent(FE_MESSAGE_PAD_RIGHT, nullptr, 1, nullptr, FE_SOUND_RIGHT), 0);
    Send(FE_MESSAGE_PAD_LEFT);
    Frame();
    EXPECT_EQ(StoredTrack(), 4021) << "left steps back from the last entry";
}

TEST_F(UIQRTrackSelectTest, AcceptOnALockedTrackDoesNothing)
{
    // With all the listed tracks locked there is no unlocked entry to fall back to, so the first
    // entry is current although it is locked.
    sLockedTracks = {4000, 4021, 4177};
    UIQRTrackSelect *screen = Open();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->Current->Locked, 1);
    // A refused accept is still heard: the proposed select sound is exchanged for the wrong one,
    // whereas a blocked move is silent.
    EXPECT_EQ(screen->GetSoundEvent(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, nullptr, FE_SOUND_SELECT), FE_SOUND_WRONG);
    for (uint32_t accept : {FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_BUTTON_PRESSED})
    {
        Send(accept);
        Frame();
        EXPECT_FALSE(Forwarding());
    }
    // Twelve frames, 0.6 s, is the time in which the accept test expects an exit to finish, so an
    // exit started by mistake would have been counted by now.
    for (int i = 0; i < 12; i++)
        Frame();
    EXPECT_EQ(sForward, 0);
    EXPECT_EQ(sBack, 0);
    EXPECT_EQ(screen->ExitMessage, 0u);
}

TEST_F(UIQRTrackSelectTest, AcceptLeavesForwardAndBackLeavesBackOnceTheExitHasRun)
{
    const struct
    {
        uint32_t Message;
        int Forward, Back;
    } cases[] = {{FE_MESSAGE_PAD_ACCEPT, 1, 0}, {FE_MESSAGE_BUTTON_PRESSED, 1, 0}, {FE_MESSAGE_PAD_BACK, 0, 1}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Message);
        sForward = sBack = 0;
        UIQRTrackSelect *screen = Open();
        ASSERT_NE(screen, nullptr);
        Send(c.Message);
        Frame();
        // One frame after the message the exit animation runs but neither link has been called;
        // leaving at once would cut the animation off.
        EXPECT_TRUE(Forwarding());
        EXPECT_EQ(sForward + sBack, 0) << "not before the exit has run";
        for (int i = 0; i < 12; i++)
            Frame();
        // An exact count also catches an exit that reports itself more than once during the twelve
        // frames.
        EXPECT_EQ(sForward, c.Forward);
        EXPECT_EQ(sBack, c.Back);
        FEngPopPackage(QR_TRACK_SELECT_PACKAGE);
        Frame();
    }
}

TEST_F(UIQRTrackSelectTest, TheTextsDescribeTheCurrentTrack)
{
    // The first two cases show track 4000: 3000 m is 3.00 km, and 3000 / 1609.344 = 1.864 gives
    // 1.86 miles. Race type 2 lists just 4177, whose 2500 m give 2.50 km.
    const struct
    {
        int Units;        // 1 metric, 0 imperial
        int RaceType;
        const char *Length;
        uint32_t TypeLabel, BestLabel;
    } cases[] = {
        {1, 0, "3.00 KM", 0x93FDEE74u, QR_TRACK_BEST_TIME},
        {0, 0, "1.86 MI", 0x93FDEE74u, QR_TRACK_BEST_TIME},
        {1, 2, "2.50 KM", 0x35102EDFu, QR_TRACK_BEST_LAP},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Length);
        TheFEDatabase.Profiles[0].Game.SpeedoUnits = (uint8_t)c.Units;
        TheFEDatabase.GetRaceOptions().SetRaceType(c.RaceType);
        UIQRTrackSelect *screen = Open();
        ASSERT_NE(screen, nullptr);
        // The current track differs between the cases, so the comment label is built from its
        // number, for example QR_TRACK_4000_COMMENT.
        const int number = screen->Current->Track->TrackNumber;
        EXPECT_EQ(Text(QR_TRACK_LENGTH), c.Length);
        EXPECT_EQ(Find(QR_TRACK_RACE_TYPE)->LabelHash, c.TypeLabel);
        EXPECT_EQ(Find(QR_TRACK_BEST_LABEL)->LabelHash, c.BestLabel);
        EXPECT_FALSE(Text(QR_TRACK_BEST_VALUE).empty());
        EXPECT_EQ(Text(QR_TRACK_COMMENT),
                  std::string(GetLanguageString(FEHashUpperFormat("QR_TRACK_%d_COMMENT", number))));
        FEngPopPackage(QR_TRACK_SELECT_PACKAGE);
        Frame();
    }
}

// Runs without the fixture, because SetUp registers its own row for the package and would hide a
// missing entry in the shell's table.
TEST(QRTrackSelectRegistration, TheShellsTableGivesThePackageItsScreen)
{
    RegisterShellScreens();
    // The name is hashed in upper case, so its mixed case here still finds the record.
    const FEScreenRecord *record = FEScreenFindRecord(FEHashUpper("ui_qrtrackselect.FNG"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Create, CreateUIQRTrackSelect);
    // Registrations are global, so they are cleared to keep the shell's rows out of later tests.
    FEScreenClearRegistrations();
}

} // namespace
