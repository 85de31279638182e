// The jukebox on the demo's package and labels: the three playlist slots in play order with
// their tracks and play modes, the play mode's wrap both ways with its sounds, a grabbed slot
// moved down twice (rows renumbered, the order written to the profile), the jukebox mode's
// toggle, a slot naming a track the table does not have, and back to the options.
#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "audio/AudioOptions.h"
#include "audio/music/MusicPathController.h"
#include "base/StringHash.h"
#include "fe/shell/JukeboxScreen.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/tests/FEngTestObjects.h"
#include "runstate/FrameClock.h"
#include "tools/DemoFrontEndData.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{

// Drives the jukebox screen through the front end with pad messages and checks three places that
// must agree: the row objects on show, the screen's own list and the playlist bytes in profile 0.
// The fixture starts the engine with the screen's package and the one it returns to, then writes
// the default playlist. A test that wants other slots sets them before Open, since the rows are
// filled from the profile. Input goes through Send, which also runs a frame, so results can be
// read straight after it. The profile, the audio options and the manager pointer are globals, so
// SetUp puts them in a known state for each test.
struct Jukebox : ::testing::Test
{
    FEngTestFiles Files;
    std::unique_ptr<LanguageTableFixture> Language;
    AudioManager Audio = {};

    void SetUp() override
    {
        Language.reset(new LanguageTableFixture(DemoLanguage("ENGLISH")));
        ASSERT_TRUE(Language->Loaded());
        InitFrontEndEngine();
        ChunkWriter w;
        // The return package is loaded as well, so that back has a package to bring up.
        for (const char *package : {JUKEBOX_PACKAGE, JUKEBOX_RETURN_PACKAGE})
            AddDemoFrontEndPackage(w, package);
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{JUKEBOX_PACKAGE, CreateZJTraxScreen, 0x401}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));
        // Rewriting the defaults here keeps slots changed by one test from showing up in the next.
        SetDefaultJukeboxPlaylist(&TheFEDatabase.Profiles[0]);
        gSndAudioOptions.PlaybackMode = 0;
        TheAudioManager = &Audio;
    }
    void TearDown() override
    {
        // The manager pointer is cleared before the packages are popped, so whatever closing the
        // screen runs finds no manager.
        TheAudioManager = nullptr;
        FEngPopPackageWithJoy(nullptr);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        gSndAudioOptions.PlaybackMode = 0;
        Language.reset();
    }
    static void Frame()
    {
        TheFrameClock.TimeStep = 0.01f;
        FrontEndTick();
        gFEngine->DispatchMessages();
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one. The result is null when the screen is absent or of another type,
    // so callers check it before use.
    ZJTraxScreen *Open()
    {
        EXPECT_TRUE(FEngPushPackage(JUKEBOX_PACKAGE, nullptr, 1, nullptr));
        Frame();
        return dynamic_cast<ZJTraxScreen *>(FEngFindMenuScreen(JUKEBOX_PACKAGE));
    }
    // The message is queued to the package and the frame after it dispatches it, so its effect is
    // in place on return.
    static void Send(uint32_t message)
    {
        FEngSendMessageToPackage(message, JUKEBOX_PACKAGE);
        Frame();
    }
    static std::string RowText(const char *format, int row)
    {
        char name[32];
        std::snprintf(name, sizeof(name), format, row);
        return FEngTestObjects::Text(FEngFindObject(JUKEBOX_PACKAGE, FEHashUpper(name)));
    }
    // The label the jukebox mode's String shows.
    static uint32_t ModeLabel() { return FEngFindObject(JUKEBOX_PACKAGE, JUKEBOX_MODE_OBJECT)->LabelHash; }
    // Slots lie 8 apart in the playlist, so slot 2 is read from offset 16. The result is a copy:
    // changing it leaves the profile as it was, and SetSlot is the way to write.
    static JukeboxTrackSetting Slot(int s)
    {
        JukeboxTrackSetting setting;
        std::memcpy(&setting, TheFEDatabase.Profiles[0].JukeboxPlaylist + 8 * s, sizeof(setting));
        return setting;
    }
    // The mode is cut to one byte and the bytes after it are zeroed by the empty braces. Neither
    // track nor mode is range checked, which lets a test store track 77 with mode 9.
    static void SetSlot(int s, int track, int mode)
    {
        JukeboxTrackSetting setting = {track, (uint8_t)mode, {}};
        std::memcpy(TheFEDatabase.Profiles[0].JukeboxPlaylist + 8 * s, &setting, sizeof(setting));
    }
};

TEST_F(Jukebox, TheRowsShowThePlaylistSlotsInPlayOrder)
{
    SetSlot(0, 2, 3);
    SetSlot(1, 0, 0);
    SetSlot(2, 1, 1);
    ZJTraxScreen *screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->List.RowCount, JUKEBOX_ROWS);
    ASSERT_EQ(screen->List.EntryCount, JUKEBOX_SLOTS);
    const int tracks[3] = {2, 0, 1};
    // The texts for modes 3, 0 and 1 of the slots set above; mode 2, RACES, is covered by the wrap
    // test.
    const char *const modes[3] = {"ALWAYS", "OFF", "MENUS"};
    for (int n = 0; n < 3; n++)
    {
        const JukeboxRow *row = (const JukeboxRow *)screen->List.GetRow(n);
        ASSERT_NE(row->NumberText, nullptr);
        EXPECT_EQ(FEngTestObjects::Text(row->NumberText), "0" + std::to_string(n + 1));
        EXPECT_EQ(FEngTestObjects::Text(row->TitleText), kJukeboxTracks[tracks[n]].Title);
        EXPECT_EQ(FEngTestObjects::Text(row->ArtistText), kJukeboxTracks[tracks[n]].Artist);
        EXPECT_EQ(FEngTestObjects::Text(row->AlbumText), kJukeboxTracks[tracks[n]].Album);
        EXPECT_EQ(FEngTestObjects::Text(row->ModeText), modes[n]);
        EXPECT_TRUE(FEngIsObjectVisible(row->TitleText));
        ASSERT_NE(row->LeftArrow, nullptr);
        // The arrows' name hashes run on from the first row's, so row 2 has the base value plus 2.
        EXPECT_EQ(row->LeftArrow->NameHash, JUKEBOX_ROW_LEFT_ARROW + (uint32_t)n);
        EXPECT_EQ(row->RightArrow->NameHash, JUKEBOX_ROW_RIGHT_ARROW + (uint32_t)n);
        EXPECT_TRUE(FEngIsObjectVisible(row->LeftArrow));
    }
    const JukeboxRow *fourth = (const JukeboxRow *)screen->List.GetRow(3);
    int member = 0;
    for (const FEObject *o : {fourth->TitleText, fourth->LeftArrow, fourth->RightArrow, fourth->Main})
    {
        ASSERT_NE(o, nullptr) << member++;
        EXPECT_FALSE(FEngIsObjectVisible(o)) << "no fourth slot";
    }
    EXPECT_EQ(ModeLabel(), (uint32_t)JUKEBOX_LABEL_MODE_0);
    // The arrows: up hidden on the first slot, down hidden on the last.
    EXPECT_FALSE(FEngIsObjectVisible(screen->ArrowUp));
    EXPECT_TRUE(FEngIsObjectVisible(screen->ArrowDown));
    Send(FE_PAD_UP);
    // EntryIndex counts from 1 while GetRow counts from 0: the first slot is entry 1 in row 0.
    EXPECT_EQ(screen->List.EntryIndex(screen->List.CurrentEntry), 1) << "no step past the first";
    Send(FE_PAD_DOWN);
    Send(FE_PAD_DOWN);
    // One press more than there are steps: the selection goes 1, 2, 3 and stays at 3.
    Send(FE_PAD_DOWN);
    EXPECT_EQ(screen->List.EntryIndex(screen->List.CurrentEntry), 3);
    EXPECT_TRUE(FEngIsObjectVisible(screen->ArrowUp));
    EXPECT_FALSE(FEngIsObjectVisible(screen->ArrowDown));
}

TEST_F(Jukebox, LeftAndRightWrapThePlayModeWithTheirSounds)
{
    SetSlot(0, 0, 0);
    ZJTraxScreen *screen = Open();
    ASSERT_NE(screen, nullptr);
    const JukeboxRow *row = (const JukeboxRow *)screen->List.GetRow(0);
    // Taken after Open, so only the rebuilds caused by the presses are counted.
    const int rebuilds = GetJukeboxRebuildCount();
    const struct
    {
        uint32_t Message;
        int Mode;
        int Sound;
        const char *Text;
    } steps[] = {
        {FE_PAD_LEFT, 3, 110, "ALWAYS"}, {FE_PAD_LEFT, 2, 110, "RACES"}, {FE_PAD_RIGHT, 3, 137, "ALWAYS"},
        {FE_PAD_RIGHT, 0, 137, "OFF"},   {FE_PAD_RIGHT, 1, 137, "MENUS"},
    };
    int n = 0;
    for (const auto &s : steps)
    {
        Send(s.Message);
        n++;
        EXPECT_EQ(Slot(0).Mode, s.Mode) << n;
        EXPECT_EQ(Slot(0).TrackIndex, 0) << n;
        EXPECT_EQ(((JukeboxDatum *)screen->List.CurrentEntry)->Mode, s.Mode) << n;
        EXPECT_EQ(GetLastFrontEndSound(), s.Sound) << n;
        EXPECT_EQ(FEngTestObjects::Text(row->ModeText), s.Text) << n;
        EXPECT_EQ(GetJukeboxRebuildCount(), rebuilds + n) << "every change rebuilds the playlist";
    }
}

TEST_F(Jukebox, AGrabbedSlotMovedDownTwiceIsRenumberedAndWrittenInItsNewPlace)
{
    ZJTraxScreen *screen = Open();
    ASSERT_NE(screen, nullptr);
    Send(JUKEBOX_MESSAGE_GRAB);
    ASSERT_EQ(screen->GrabMode, 1);
    Send(FE_PAD_DOWN);
    Send(FE_PAD_DOWN);
    EXPECT_EQ(screen->GrabMode, 1) << "still grabbed";
    // The default order 0, 1, 2 becomes 1, 0, 2 after the first move and 1, 2, 0 after the second.
    const int tracks[3] = {1, 2, 0};
    for (int n = 0; n < 3; n++)
    {
        const JukeboxRow *row = (const JukeboxRow *)screen->List.GetRow(n);
        EXPECT_EQ(FEngTestObjects::Text(row->NumberText), "0" + std::to_string(n + 1)) << n;
        EXPECT_EQ(FEngTestObjects::Text(row->TitleText), kJukeboxTracks[tracks[n]].Title) << n;
        EXPECT_EQ(Slot(n).TrackIndex, tracks[n]) << "the profile's order, slot " << n;
    }
    EXPECT_EQ(Slot(2).Mode, 1) << "the first track's own mode travels with it";
    EXPECT_EQ(screen->List.EntryIndex(screen->List.CurrentEntry), 3) << "the selection stays on the grabbed slot";
    // The grabbed slot is already last, so this press must change nothing.
    Send(FE_PAD_DOWN);
    EXPECT_EQ(Slot(2).TrackIndex, 0) << "no move past the last";
    // The same message that grabs also releases.
    Send(JUKEBOX_MESSAGE_GRAB);
    EXPECT_EQ(screen->GrabMode, 0);
    Send(FE_PAD_UP);
    EXPECT_EQ(Slot(2).TrackIndex, 0) << "released: up only moves the selection";
    EXPECT_EQ(screen->List.EntryIndex(screen->List.CurrentEntry), 2);
}

TEST_F(Jukebox, TheTriggersToggleTheJukeboxMode)
{
    ZJTraxScreen *screen = Open();
    ASSERT_NE(screen, nullptr);
    Send(FE_PAD_LTRIGGER);
    EXPECT_EQ(gSndAudioOptions.PlaybackMode, 1);
    EXPECT_EQ(GetLastFrontEndSound(), 459);
    EXPECT_EQ(ModeLabel(), (uint32_t)JUKEBOX_LABEL_MODE_1);
    Send(FE_PAD_RTRIGGER);
    EXPECT_EQ(gSndAudioOptions.PlaybackMode, 0) << "two toggles restore mode 0";
    EXPECT_EQ(GetLastFrontEndSound(), 486);
    EXPECT_EQ(ModeLabel(), (uint32_t)JUKEBOX_LABEL_MODE_0);
    // Set behind the screen's back, so the toggle has to work from the option's current value.
    // Only 0 leads to 1; both 1 and 2 lead to 0.
    gSndAudioOptions.PlaybackMode = 2;
    Send(FE_PAD_LTRIGGER);
    EXPECT_EQ(gSndAudioOptions.PlaybackMode, 0) << "from mode 2 the toggle gives 0";
}

TEST_F(Jukebox, ASlotNamingAnUnknownTrackShowsNoTitleAndStillChanges)
{
    SetSlot(1, 77, 9);
    ZJTraxScreen *screen = Open();
    ASSERT_NE(screen, nullptr);
    const JukeboxRow *row = (const JukeboxRow *)screen->List.GetRow(1);
    EXPECT_EQ(FEngTestObjects::Text(row->TitleText), "");
    EXPECT_EQ(FEngTestObjects::Text(row->ModeText), "OFF") << "a mode out of range shows as off";
    Send(FE_PAD_DOWN);
    Send(FE_PAD_RIGHT);
    EXPECT_EQ(Slot(1).TrackIndex, 77);
    // The stored 9 counts as off, so one step right gives 1; wrapping 9 + 1 over four modes would
    // have given 2.
    EXPECT_EQ(Slot(1).Mode, 1);
    EXPECT_EQ(Slot(2).Mode, 2) << "the third slot is left alone when the track is found";
}

TEST_F(Jukebox, BackRebuildsThePlaylistStopsTheMusicAndReturnsToTheOptions)
{
    // The music plays with the first slot's track among the front end's: a stop that keeps the
    // next pick open (any argument but -2) leaves the remaining tracks as they are.
    MusicPathController music;
    music.SetState(MUSIC_STATE_START);
    ASSERT_EQ(music.State, MUSIC_STATE_PLAYING);
    // Tracks 1 and 0 play in the menus and track 2 is off, so the rebuilt front end mask has two
    // bits set, binary 11, which is 3.
    SetSlot(0, 1, 1);
    SetSlot(1, 0, 1);
    SetSlot(2, 2, 0);
    const PlayerProfile *savedProfile = gJukeboxProfile;
    // The rebuild has to read the same profile that SetSlot writes.
    gJukeboxProfile = &TheFEDatabase.Profiles[0];
    Audio.Music = &music;
    ASSERT_NE(Open(), nullptr);
    const int rebuilds = GetJukeboxRebuildCount();
    Send(FE_PAD_BACK);
    // A second frame after the one in Send, to let the change of package finish before the checks.
    Frame();
    EXPECT_EQ(GetJukeboxRebuildCount(), rebuilds + 1);
    EXPECT_EQ(music.State, MUSIC_STATE_STOP);
    EXPECT_EQ(music.JukeboxMode, 1);
    EXPECT_EQ(music.FrontEndMask, 3u) << "the playlist was rebuilt from the slots";
    EXPECT_EQ(music.FrontEndRemaining, 3u) << "stopped with -1, not with -2";
    EXPECT_FALSE(FEngIsPackageActive(JUKEBOX_PACKAGE));
    EXPECT_TRUE(FEngIsPackageActive(JUKEBOX_RETURN_PACKAGE));
    // The controller is local to this test and is gone before TearDown runs, so the manager must
    // not keep pointing at it.
    Audio.Music = nullptr;
    gJukeboxProfile = savedProfile;
}

} // namespace
