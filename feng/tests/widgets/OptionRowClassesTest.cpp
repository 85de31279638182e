// The option rows of the option pages: volume sliders at their ends, toggles over a damaged value,
// the resolution's steps over sizes the adapter lacks, the inverted force strength, the racing
// map's cycle by game mode, the units handed to the race, the labels drawn, and the PC customise
// page offering only what the device can do.
#include "audio/AudioManager.h"
#include "audio/AudioOptions.h"
#include "cars/garage/GameOptions.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/OptionRows.h"
#include "feng/widgets/UIWidgetMenu.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/coordinator/UnitsOption.h"
#include "render/engine/RenderOptions.h"
#include "tools/LanguageWriter.h"
#include "WidgetObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>

namespace
{

// The fixture's objects, the screen data and each Act call use this one package name, so the rows
// look up their objects in the package SetUp loads.
const char *const kPackage = "UI_OptionRowTest.fng";

// The rows read and write process-wide state: the options record, the front-end database, the
// render options and the audio manager. SetUp copies most of it, puts it at known values and loads
// one package with objects for every list built here. TearDown puts the copies back, so a test may
// change those settings freely. Whatever lies outside the copies must be restored by the test that
// changes it.
struct OptionRowClasses : ::testing::Test
{
    WidgetObjects Pkg{kPackage};
    FEScreenCreateData Data{kPackage, nullptr, 0, 0, nullptr};
    // TheAudioManager points at this member during a test, so TearDown has to clear that pointer
    // before the fixture is destroyed.
    AudioManager Audio{};
    GameOptions SavedOptions;
    int32_t SavedGameMode = 0;
    RenderOptions SavedRender;
    RenderOptionMaxima SavedMaxima;
    int32_t SavedAvailable[RENDER_RESOLUTION_COUNT];
    SndAudioOptions SavedSound;

    void SetUp() override
    {
        Pkg.String("TITLE_MASTER", -250, -150, 175, 30);
        Pkg.String("DATA_MASTER", 50, -150, 150, 30);
        // Objects are found by prefix and number, so a row finds its parts only if each prefix
        // here gets every number in the loop below.
        static const char *const kTexts[] = {"OPTION_NAME_", "OPTION_DATA_", "SLIDER_VALUE_"};
        static const char *const kImages[] = {"LEFT_ARROW_",  "RIGHT_ARROW_", "OPTION_BACKING_", "SLIDER_BASE_",
                                              "SLIDER_HANDLE_", "SLIDER_KNOB_", "SLIDER_END_",     "SLIDER_BEG_"};
        // Twenty-four numbered sets cover the longest list in these tests, the 22 rows of the PC
        // customise page. A longer page would need a higher bound here.
        for (int n = 1; n <= 24; n++)
        {
            // The longest name built, OPTION_BACKING_24, takes 17 characters and the terminator,
            // well inside the 32.
            char name[32];
            for (const char *prefix : kTexts)
            {
                std::snprintf(name, sizeof(name), "%s%d", prefix, n);
                Pkg.String(name, 50, 0, 150, 30);
            }
            for (const char *prefix : kImages)
            {
                std::snprintf(name, sizeof(name), "%s%d", prefix, n);
                Pkg.Image(name, 0, 0, 200, 20);
            }
        }
        // Every string and image must be declared before Load. A failed load ends SetUp here, and
        // googletest then skips the test's body.
        ASSERT_NE(Pkg.Load(), nullptr);
        // The copies are taken before the first change below, since TearDown would otherwise
        // restore the test's own values.
        SavedOptions = GetOptionsRecord();
        SavedGameMode = TheFEDatabase.GameMode;
        SavedRender = TheRenderOptions;
        SavedMaxima = TheRenderOptionMaxima;
        std::memcpy(SavedAvailable, ResolutionAvailable, sizeof(SavedAvailable));
        SavedSound = gSndAudioOptions;
        // Language 0 gives imperial units, so SpeedoUnits starts at 0 in each test.
        GetOptionsRecord().SetDefaults(0);
        // In this game mode the racing map cycles through all of its values 0, 1 and 2. A quick
        // race would leave out 2.
        TheFEDatabase.GameMode = GAME_MODE_CAREER_MENUS;
        // Player 1 is index 0. Rows that edit the options player's record go to Players[0] unless
        // a test changes this.
        gOptionsPlayer = 0;
        RenderOptionsChanged = 0;
        TheAudioManager = &Audio;
    }
    void TearDown() override
    {
        TheAudioManager = nullptr;
        GetOptionsRecord() = SavedOptions;
        TheFEDatabase.GameMode = SavedGameMode;
        TheRenderOptions = SavedRender;
        TheRenderOptionMaxima = SavedMaxima;
        std::memcpy(ResolutionAvailable, SavedAvailable, sizeof(SavedAvailable));
        gSndAudioOptions = SavedSound;
        RenderOptionsChanged = 0;
        // The race's units have no saved copy. They go to imperial, whatever they were before the
        // test.
        SetMetricUnits(false);
    }
    // A missing object gives 0, so a comparison with a real label fails with a message instead of
    // reading through a null pointer.
    static uint32_t LabelOf(const FEObject *o) { return o != nullptr ? o->LabelHash : 0; }
};

// A volume at 0.0 takes no step left and plays nothing, yet hands the record to the audio manager
// again; a step right moves it by 0.05, plays, blinks and reaches the audio manager's levels.
TEST_F(OptionRowClasses, AVolumeAtZeroIgnoresLeftSilentlyAndStillReappliesTheAudioRecord)
{
    GetOptionsRecord().Audio.MasterVol = 0.0f;
    // The manager's level starts at 0.5 while the record holds 0.0, and Options starts null. The
    // checks after the left press can then tell a record applied again from values that were right
    // all along.
    gSndAudioOptions.Levels[AUDIO_OPTION_MASTER] = 0.5f;
    Audio.Options = nullptr;
    UIWidgetMenu list(&Data);
    AOMasterVol *row = new AOMasterVol();
    list.AddSliderWidget(row, true);
    EXPECT_EQ(LabelOf(row->Main), 0x26782C3Eu);
    ASSERT_FLOAT_EQ(row->Slider.Value, 0.0f);
    EXPECT_FLOAT_EQ(row->Slider.Maximum, 1.0f);

    row->Act(kPackage, FE_PAD_LEFT);
    EXPECT_FLOAT_EQ(GetOptionsRecord().Audio.MasterVol, 0.0f);
    // FilterSoundEvent is asked after Act, with the same message. It answers 0 when the step moved
    // nothing, and gives back the sound it was handed when the value moved.
    EXPECT_EQ(row->FilterSoundEvent(FE_PAD_LEFT, FE_SOUND_LEFT), 0) << "no sound at the minimum";
    EXPECT_FALSE(FEngIsScriptRunning(row->LeftArrow, "Blink"));
    EXPECT_EQ(Audio.Options, &gSndAudioOptions) << "the record is applied again";
    EXPECT_FLOAT_EQ(gSndAudioOptions.Levels[AUDIO_OPTION_MASTER], 0.0f);

    row->Act(kPackage, FE_PAD_RIGHT);
    EXPECT_FLOAT_EQ(GetOptionsRecord().Audio.MasterVol, 0.05f);
    EXPECT_FLOAT_EQ(gSndAudioOptions.Levels[AUDIO_OPTION_MASTER], 0.05f);
    EXPECT_EQ(row->FilterSoundEvent(FE_PAD_RIGHT, FE_SOUND_RIGHT), FE_SOUND_RIGHT);
    EXPECT_TRUE(FEngIsScriptRunning(row->RightArrow, "Blink"));
}

// Each volume row moves its own level of the record and the audio manager's copy, nothing else;
// the audio mode goes with the record.
TEST_F(OptionRowClasses, EachVolumeRowStepsItsOwnLevel)
{
    // Make builds a fresh row for each pass, because every case gets its own list. Level is both
    // the row's index in the manager's Levels and its place among the record's first seven floats.
    struct Case
    {
        const char *Name;
        std::function<FESliderWidget *()> Make;
        int Level;
    } cases[] = {
        {"AOMasterVol", [] { return new AOMasterVol(); }, AUDIO_OPTION_MASTER},
        {"AOSpeechVol", [] { return new AOSpeechVol(); }, AUDIO_OPTION_SPEECH},
        {"AOFEMusicVol", [] { return new AOFEMusicVol(); }, AUDIO_OPTION_FE_MUSIC},
        {"AOIGMusicVol", [] { return new AOIGMusicVol(); }, AUDIO_OPTION_RACE_MUSIC},
        {"AOSFXMasterVol", [] { return new AOSFXMasterVol(); }, AUDIO_OPTION_EFFECTS},
        {"AOEngineVol", [] { return new AOEngineVol(); }, AUDIO_OPTION_ENGINE},
        {"AOTireVol", [] { return new AOTireVol(); }, AUDIO_OPTION_TYRES},
        {"PAOTireVol", [] { return new PAOTireVol(); }, AUDIO_OPTION_TYRES},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        GetOptionsRecord().SetDefaults(0);
        // The default mode is 1. Setting 0 makes the SpeakerMode check at the end show that the
        // record's mode was carried over, not a default.
        GetOptionsRecord().Audio.AudioMode = 0;
        float before[7];
        // The copy relies on the audio record beginning with its seven levels as adjacent floats,
        // in the order of the AUDIO_OPTION_ indices. Reordering those fields would break the
        // comparison below.
        std::memcpy(before, &GetOptionsRecord().Audio, sizeof(before));
        UIWidgetMenu list(&Data);
        FESliderWidget *row = c.Make();
        list.AddSliderWidget(row, true);
        // The step goes left because the default levels are 1.0 or 0.7, and a level already at the
        // maximum of 1.0 could not show a step right.
        row->Act(kPackage, FE_PAD_LEFT);
        float after[7];
        std::memcpy(after, &GetOptionsRecord().Audio, sizeof(after));
        for (int i = 0; i < 7; i++)
        {
            // Only the row's own level may drop by 0.05, for example from 1.0 to 0.95, or from 0.7
            // to 0.65 for the level at index 2. The other six must keep their values, in the
            // record and in the manager's copy.
            EXPECT_FLOAT_EQ(after[i], i == c.Level ? before[i] - 0.05f : before[i]) << "level " << i;
            EXPECT_FLOAT_EQ(gSndAudioOptions.Levels[i], after[i]) << "level " << i;
        }
        EXPECT_EQ(gSndAudioOptions.SpeakerMode, 0);
    }
}

// A damaged profile's 2: the units, transmission and handling rows keep it; other profile toggles
// write its negation; the render toggles flip bit 0 while the device offers the option and leave it
// otherwise.
TEST_F(OptionRowClasses, TogglesOverAValueOtherThanZeroOrOne)
{
    GameOptions &o = GetOptionsRecord();
    // Each helper returns a getter and a setter, so the table can treat a byte of the profile and
    // a render option alike. The byte's address is captured by value and stays good because the
    // options record outlives the test.
    auto byteOf = [](uint8_t *at) {
        return std::make_pair(std::function<int()>([at] { return (int)*at; }),
                              std::function<void(int)>([at](int v) { *at = (uint8_t)v; }));
    };
    // The option's number is captured, not an address, and Field is looked up again at every read
    // and write.
    auto renderOf = [](int option) {
        return std::make_pair(std::function<int()>([option] { return (int)TheRenderOptions.Field(option); }),
                              std::function<void(int)>([option](int v) { TheRenderOptions.Field(option) = v; }));
    };
    struct Case
    {
        const char *Name;
        std::function<FESelectorWidget *()> Make;
        std::pair<std::function<int()>, std::function<void(int)>> Setting;
        // It matters only to the rows whose setting comes from renderOf; the profile rows just
        // carry 0.
        int Limit; // the render option's capability limit
        uint32_t Message;
        int Expected;
    } cases[] = {
        {"GOSpeedoUnits left", [] { return new GOSpeedoUnits(); }, byteOf(&o.SpeedoUnits), 0, FE_PAD_LEFT, 2},
        {"GOSpeedoUnits right", [] { return new GOSpeedoUnits(); }, byteOf(&o.SpeedoUnits), 0, FE_PAD_RIGHT, 2},
        {"POTransmission", [] { return new POTransmission(); }, byteOf(&o.Players[0].Transmission), 0, FE_PAD_RIGHT, 2},
        {"POHandling", [] { return new POHandling(); }, byteOf(&o.Players[0].HandlingAid), 0, FE_PAD_LEFT, 2},
        {"GORearview", [] { return new GORearview(); }, byteOf(&o.RearViewMirror), 0, FE_PAD_RIGHT, 0},
        {"POGauges", [] { return new POGauges(); }, byteOf(&o.Players[0].Gauges), 0, FE_PAD_LEFT, 0},
        {"DCOFogEffects", [] { return new DCOFogEffects(); }, renderOf(RO_FOG), 1, FE_PAD_RIGHT, 3},
        {"DCOFogEffects accept", [] { return new DCOFogEffects(); }, renderOf(RO_FOG), 1, FE_BUTTON_PRESSED, 3},
        {"DCOFogEffects not offered", [] { return new DCOFogEffects(); }, renderOf(RO_FOG), 0, FE_PAD_RIGHT, 2},
        {"DCORain", [] { return new DCORain(); }, renderOf(RO_RAIN), 1, FE_PAD_LEFT, 3},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        for (int32_t &limit : TheRenderOptionMaxima.Values)
            limit = c.Limit;
        // The 2 is written before the row exists, so the row is also built and first drawn over
        // the damaged value.
        c.Setting.second(2);
        UIWidgetMenu list(&Data);
        FESelectorWidget *row = c.Make();
        list.AddOptionWidget(row, true);
        // Act reports the message as handled even in the cases where the setting stays as it was.
        EXPECT_TRUE(row->Act(kPackage, c.Message));
        EXPECT_EQ(c.Setting.first(), c.Expected);
    }
}

// The units row hands metric (1) or imperial to the race at once.
TEST_F(OptionRowClasses, TheUnitsRowSetsTheRacesUnits)
{
    // The record and the race both start imperial, so the metric units seen after the press can
    // only come from the row.
    GetOptionsRecord().SpeedoUnits = 0;
    SetMetricUnits(false);
    UIWidgetMenu list(&Data);
    GOSpeedoUnits *row = new GOSpeedoUnits();
    list.AddOptionWidget(row, true);
    // Nothing has been pressed yet: adding the row to the list already draws the label of its
    // value.
    EXPECT_EQ(LabelOf(row->Value), 0x8569AB44u) << "imperial";
    row->Act(kPackage, FE_PAD_RIGHT);
    EXPECT_EQ(GetOptionsRecord().SpeedoUnits, 1);
    EXPECT_TRUE(UseMetricUnits());
    EXPECT_EQ(LabelOf(row->Value), 0x8569A25Fu) << "metric";
    row->Act(kPackage, FE_PAD_LEFT);
    EXPECT_FALSE(UseMetricUnits());
}

// Resolution steps: no wrap; a size the adapter lacks moves down to the nearest it has; with none
// at or below, the index stays and no device reset is asked (as when the index ends where it was).
TEST_F(OptionRowClasses, ResolutionStepsOverTheSizesTheAdapterHas)
{
    // Start is the index before the press and Expected the one after it. Available needs at least
    // RENDER_RESOLUTION_COUNT characters, because the loop below reads that many. Reset says
    // whether the press must ask for a device reset, which it does only when the index really
    // changed.
    struct Case
    {
        int Start;
        const char *Available; // one character per index
        uint32_t Message;
        int Expected;
        bool Reset;
    } cases[] = {
        {4, "111110", FE_PAD_RIGHT, 4, false}, // 1600x1200 missing: 5, then back to 4
        {2, "111111", FE_PAD_RIGHT, 3, true},
        {2, "111011", FE_PAD_RIGHT, 2, false},
        {1, "101111", FE_PAD_RIGHT, 2, true},
        {5, "111111", FE_PAD_RIGHT, 5, false},  // no wrap
        {0, "111111", FE_PAD_LEFT, 0, false},
        {3, "110111", FE_PAD_LEFT, 1, true},    // 2 missing: down to 1
        {1, "011111", FE_PAD_LEFT, 1, false},   // nothing at or below 0: the index stays
        {2, "000011", FE_PAD_LEFT, 2, false},
        {2, "000011", FE_PAD_RIGHT, 2, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Start << " " << c.Available << (c.Message == FE_PAD_LEFT ? " left" : " right"));
        for (int i = 0; i < RENDER_RESOLUTION_COUNT; i++)
            ResolutionAvailable[i] = c.Available[i] == '1';
        TheRenderOptions.RacingResolution = c.Start;
        // An earlier case may have left the request set, so it is cleared before each press.
        RenderOptionsChanged = 0;
        UIWidgetMenu list(&Data);
        PCOResolution *row = new PCOResolution();
        list.AddOptionWidget(row, true);
        row->Act(kPackage, c.Message);
        EXPECT_EQ(TheRenderOptions.RacingResolution, c.Expected);
        EXPECT_EQ(RenderOptionsChanged != 0, c.Reset);
        EXPECT_FALSE(FEngIsScriptRunning(row->RightArrow, "Blink")) << "the resolution never blinks";
    }
    // The size is drawn as printed text, so the check compares the string and not a label hash.
    // Index 4 is 1280x1024, the size just below the 1600x1200 at index 5.
    TheRenderOptions.RacingResolution = 4;
    UIWidgetMenu list(&Data);
    PCOResolution *row = new PCOResolution();
    list.AddOptionWidget(row, true);
    EXPECT_EQ(WidgetObjects::Text(row->Value), "1280x1024");
    EXPECT_EQ(LabelOf(row->Main), 0xA9A76BBAu);
}

// The force strength is kept 2.0..20.0 and shown inverted on 0..1 in steps of 0.1.
TEST_F(OptionRowClasses, StrengthOfForceShowsTheStoredStrengthInverted)
{
    // The slider shows (20 - strength) / 18. A stored 11.0 gives 9 / 18 = 0.5; one step right
    // makes 0.6, stored as 20 - 0.6 * 18 = 9.2. A press to the right therefore lowers the stored
    // number.
    struct Case
    {
        float Stored;
        float Slider;
        uint32_t Message;
        float StoredAfter;
    } cases[] = {
        {25.0f, 0.0f, FE_PAD_RIGHT, 18.2f},   // clamped to the weakest
        {20.0f, 0.0f, FE_PAD_LEFT, 20.0f},
        {11.0f, 0.5f, FE_PAD_RIGHT, 9.2f},
        {2.0f, 1.0f, FE_PAD_RIGHT, 2.0f},     // the strongest stays
        {1.0f, 1.0f, FE_PAD_LEFT, 3.8f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, FE_PAD_RIGHT, 18.2f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Stored);
        GetPlayerOptionsRecord(0).ForceStrength = c.Stored;
        UIWidgetMenu list(&Data);
        WCOStrengthOfForce *row = new WCOStrengthOfForce();
        list.AddSliderWidget(row, true);
        // Tenths and the division by 18 are not exact in a float, so the checks allow a small
        // tolerance.
        EXPECT_NEAR(row->Slider.Value, c.Slider, 1e-6f);
        row->Act(kPackage, c.Message);
        EXPECT_NEAR(GetPlayerOptionsRecord(0).ForceStrength, c.StoredAfter, 1e-5f);
    }
}

// The wheel rows edit the record of the player the options were opened for.
TEST_F(OptionRowClasses, WheelRowsEditTheOptionsPlayersRecord)
{
    gOptionsPlayer = 1;
    UIWidgetMenu list(&Data);
    WCOWheelRange *range = new WCOWheelRange();
    list.AddSliderWidget(range, true);
    // The options player changes back before the press, yet record 1 is the one edited. The row
    // keeps the player it was set up with and does not look again on each press.
    gOptionsPlayer = 0;
    range->Act(kPackage, FE_PAD_LEFT);
    // The default range of 1.0 less one step of 0.1.
    EXPECT_NEAR(GetPlayerOptionsRecord(1).WheelRange, 0.9f, 1e-6f);
    EXPECT_FLOAT_EQ(GetPlayerOptionsRecord(0).WheelRange, 1.0f);
}

// The racing map offers no rotating map in a two-player quick race.
TEST_F(OptionRowClasses, RacingMiniMapCyclesByGameMode)
{
    // Sequence[0] is the starting value, written by the loop and not checked. The other three are
    // the values expected after each of three presses.
    struct Case
    {
        int GameMode;
        uint32_t Message;
        int Sequence[4];
    } cases[] = {
        {GAME_MODE_QUICK_RACE, FE_PAD_RIGHT, {0, 1, 0, 1}},
        {GAME_MODE_CAREER_MENUS, FE_PAD_RIGHT, {0, 1, 2, 0}},
        {GAME_MODE_QUICK_RACE, FE_PAD_LEFT, {0, 1, 0, 1}},
        {GAME_MODE_CAREER, FE_PAD_LEFT, {0, 2, 1, 0}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "game mode " << c.GameMode);
        TheFEDatabase.GameMode = c.GameMode;
        GetOptionsRecord().RacingMiniMap = 0;
        UIWidgetMenu list(&Data);
        GORacingMiniMap *row = new GORacingMiniMap();
        list.AddOptionWidget(row, true);
        for (int i = 1; i < 4; i++)
        {
            row->Act(kPackage, c.Message);
            EXPECT_EQ(GetOptionsRecord().RacingMiniMap, c.Sequence[i]) << "step " << i;
        }
    }
}

// Each row draws its label and the label of its setting's value.
TEST_F(OptionRowClasses, RowsDrawTheLabelOfTheirSettingsValue)
{
    GameOptions &o = GetOptionsRecord();
    // Set runs before the row is made and added, so the label compared is the one the row first
    // draws for that setting.
    struct Case
    {
        const char *Name;
        std::function<void()> Set;
        std::function<FESelectorWidget *()> Make;
        uint32_t Label, Value;
    } cases[] = {
        {"GOJumpCams on", [&] { o.JumpCams = 127.0f; }, [] { return new GOJumpCams(); }, 0xF26A5CBFu, FE_LABEL_ON},
        {"GOJumpCams off", [&] { o.JumpCams = 0.0f; }, [] { return new GOJumpCams(); }, 0xF26A5CBFu, FE_LABEL_OFF},
        {"POHandling 0", [&] { o.Players[0].HandlingAid = 0; }, [] { return new POHandling(); }, 0xDF06ED22u, FE_LABEL_ON},
        {"POSplitTime 4", [&] { o.Players[0].SplitTimeMode = 4; }, [] { return new POSplitTime(); }, 0x084BC378u, FE_LABEL_OFF},
        {"POSplitTime 2", [&] { o.Players[0].SplitTimeMode = 2; }, [] { return new POSplitTime(); }, 0x084BC378u, 0x17FAFC32u},
        {"GOCareerDifficulty", [] { TheFEDatabase.CareerDifficulty = 2; }, [] { return new GOCareerDifficulty(); }, 0x320964F9u, 0xDBBCF37Cu},
        {"AOAudioMode", [&] { o.Audio.AudioMode = 0; }, [] { return new AOAudioMode(); }, 0x2881AB87u, 0xC50FA35Fu},
        {"GOExploringMiniMap", [&] { o.ExploringMiniMap = 1; }, [] { return new GOExploringMiniMap(); }, 0xC6269082u, 0xF75595F2u},
        {"POTransmission", [&] { o.Players[0].Transmission = 1; }, [] { return new POTransmission(); }, 0xD31407E7u, 0x1B3A2485u},
        {"DCOReflectionDetail", [] { TheRenderOptions.CarEnvironmentMapUpdateData = 1; }, [] { return new DCOReflectionDetail(); }, 0x8FE9288Eu, 0x612AF8A6u},
        {"OOShowPlayers", [] { TheFEDatabase.ShowPlayers = 0; }, [] { return new OOShowPlayers(); }, 0x0B660729u, FE_LABEL_OFF},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        c.Set();
        UIWidgetMenu list(&Data);
        FESelectorWidget *row = c.Make();
        list.AddOptionWidget(row, true);
        EXPECT_EQ(LabelOf(row->Main), c.Label);
        EXPECT_EQ(LabelOf(row->Value), c.Value);
    }
    // The fixture does not save the career difficulty, so it is put to 0 here and the 2 from the
    // table does not reach later tests.
    TheFEDatabase.CareerDifficulty = 0;
}

// Jump cameras: 127.0 and back to 0.0; the drive camera cycles 0..3 in the launch's setting and
// the saved record.
TEST_F(OptionRowClasses, JumpCamsAndDriveCamera)
{
    UIWidgetMenu list(&Data);
    GOJumpCams *jump = new GOJumpCams();
    list.AddOptionWidget(jump, true);
    // With two values, left and right do the same: left turns 0.0 into 127.0, and right then turns
    // it off again.
    jump->Act(kPackage, FE_PAD_LEFT);
    EXPECT_FLOAT_EQ(GetOptionsRecord().JumpCams, 127.0f);
    jump->Act(kPackage, FE_PAD_RIGHT);
    EXPECT_FLOAT_EQ(GetOptionsRecord().JumpCams, 0.0f);

    // The launch's camera setting is outside the fixture's copies, so this test saves it and puts
    // it back itself.
    const int32_t saved = TheFEDatabase.PlayerSettings[0].CameraMode;
    // Starting on the last value lets one press right show the wrap from 3 to 0, and one press
    // left the wrap back to 3.
    TheFEDatabase.PlayerSettings[0].CameraMode = 3;
    PODriveCam *camera = new PODriveCam();
    list.AddOptionWidget(camera, true);
    camera->Act(kPackage, FE_PAD_RIGHT);
    EXPECT_EQ(TheFEDatabase.PlayerSettings[0].CameraMode, 0) << "wraps after 3";
    // The saved record has to follow the launch's setting. It held 3 from the defaults, so 0 shows
    // that the press wrote both.
    EXPECT_EQ(GetPlayerOptionsRecord(0).DriveCamera, 0);
    camera->Act(kPackage, FE_PAD_LEFT);
    EXPECT_EQ(TheFEDatabase.PlayerSettings[0].CameraMode, 3);
    TheFEDatabase.PlayerSettings[0].CameraMode = saved;
}

// The pause rows edit the record of the player who paused: player 2 only when the pause came from
// player 2's port and that port is not player 1's (the race players' ports); a race without a
// second player edits player 1's.
TEST_F(OptionRowClasses, PauseRowsEditThePausingPlayersRecord)
{
    // Player is an index, so 1 means player 2. With ports 0 and 1, a pause from port 1 picks
    // player 2, and one from port 3, which belongs to nobody, falls back to player 1. Equal ports
    // also give player 1. In the fifth case the pause port of -1 must not be matched with the
    // absent second player.
    struct Case
    {
        int Port1, Port2, PausePort; // -1: no such player
        int Player;
    } cases[] = {{0, 1, 1, 1}, {0, 1, 0, 0}, {1, 1, 1, 0}, {0, 1, 3, 0}, {0, -1, -1, 0}, {-1, 1, 1, 1}};
    // The coordinator is local to the test, so the global pointer is cleared at the end, before
    // the object goes away.
    RaceCoordinator coordinator;
    TheRaceCoordinator = &coordinator;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Port1 << c.Port2 << c.PausePort);
        // The players last for one pass only. A port of -1 creates none, which leaves the
        // coordinator to cope with a missing first or second player.
        std::unique_ptr<Player> first(c.Port1 != -1 ? new Player(c.Port1, 0) : nullptr);
        std::unique_ptr<Player> second(c.Port2 != -1 ? new Player(c.Port2, 1) : nullptr);
        coordinator.PauseValue = c.PausePort;
        EXPECT_EQ(GetPausingPlayer(), c.Player);
        GetOptionsRecord().SetDefaults(0);
        UIWidgetMenu list(&Data);
        // The two rows edit the same setting but choose the record differently: the pause row
        // takes the pausing player's, the option row that of gOptionsPlayer, which is 0 here.
        PPOGauges *gauges = new PPOGauges();
        POGauges *options = new POGauges();
        list.AddOptionWidget(gauges, true);
        list.AddOptionWidget(options, true);
        gauges->Act(kPackage, FE_PAD_LEFT);
        EXPECT_EQ(GetPlayerOptionsRecord(c.Player).Gauges, 0);
        // The other player's gauges must keep the default of 1.
        EXPECT_EQ(GetPlayerOptionsRecord(1 - c.Player).Gauges, 1);
        options->Act(kPackage, FE_PAD_LEFT);
        // When player 1 paused, both rows edit record 0, which goes from 1 to 0 and back to 1.
        // When player 2 paused, record 0 is touched only by the second row and ends at 0.
        EXPECT_EQ(GetPlayerOptionsRecord(0).Gauges, c.Player == 0 ? 1 : 0) << "the options player is player 1";
    }
    // The players of the last pass are already destroyed, so both entries are cleared and no later
    // test can follow them.
    gPlayersByIndex[0] = gPlayersByIndex[1] = nullptr;
    TheRaceCoordinator = nullptr;
}

// The PC customise page lists only the options the device offers, then always vertical sync.
TEST_F(OptionRowClasses, ARenderLimitOfZeroGivesNoRow)
{
    // Rows counts the vertical sync row too. With no option offered it is the only one; with a
    // limit of 1 throughout, 21 option rows come before it and make 22.
    struct Case
    {
        int Limit;
        int Offered; // the one option offered beside them (0: none)
        int Rows;
    } cases[] = {{0, 0, 1}, {0, RO_FOG, 2}, {0, RO_FSAA, 2}, {1, 0, 22}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "limit " << c.Limit << " offered " << c.Offered);
        for (int32_t &limit : TheRenderOptionMaxima.Values)
            limit = c.Limit;
        // The one offered option gets a limit of 2, not 1, so the slider check below can tell the
        // device's limit from a fixed maximum of 1.
        if (c.Offered != 0)
            TheRenderOptionMaxima.Of(c.Offered) = 2;
        UIWidgetMenu list(&Data);
        EXPECT_EQ(AddPCCustomizeRows(&list), c.Rows);
        EXPECT_EQ(list.RowCount(), c.Rows);
        // The cast gives null for a row of another class, so this checks the kind of the last row,
        // not just that there is one.
        EXPECT_NE(dynamic_cast<PCOVSync *>(list.Tail), nullptr) << "vertical sync last";
        if (c.Offered == RO_FOG)
        {
            EXPECT_NE(dynamic_cast<DCOFogEffects *>(list.Head), nullptr);
        }
        if (c.Offered == RO_FSAA)
        {
            // With a single option offered, its row must be the head of the list, ahead of
            // vertical sync.
            DCOFSAA *row = dynamic_cast<DCOFSAA *>(list.Head);
            ASSERT_NE(row, nullptr);
            EXPECT_FLOAT_EQ(row->Slider.Maximum, 2.0f) << "up to the device's limit";
        }
    }
}

// The vertical sync row flips on every device and asks for a device reset.
TEST_F(OptionRowClasses, VerticalSyncFlipsAndAsksForAReset)
{
    TheRenderOptions.VSyncOn = 0;
    UIWidgetMenu list(&Data);
    PCOVSync *row = new PCOVSync();
    list.AddOptionWidget(row, true);
    row->Act(kPackage, FE_BUTTON_PRESSED);
    EXPECT_EQ(TheRenderOptions.VSyncOn, 1);
    // SetUp cleared the request, so the 1 comes from this press.
    EXPECT_EQ(RenderOptionsChanged, 1);
    row->Act(kPackage, FE_PAD_LEFT);
    EXPECT_EQ(TheRenderOptions.VSyncOn, 0);
}

// Every label a row draws, its own and those of each value it can show, has a text in both demo
// languages.
TEST_F(OptionRowClasses, EveryRowLabelHasEnglishAndGermanText)
{
    // A limit of 1 for each option makes the page build all 22 rows, so none of their labels is
    // missed.
    for (int32_t &limit : TheRenderOptionMaxima.Values)
        limit = 1;
    // Labels shared by many rows, such as on and off, are held once, so the size checked later
    // counts different labels.
    std::set<uint32_t> labels;
    // The row's own label goes in as it is, so a row without its main object adds 0 and would be
    // reported as lacking text. A value's label is taken only if the row has a value object with a
    // real label on it.
    auto collect = [&](FEWidget *row) {
        labels.insert(LabelOf(row->Main));
        if (FESelectorWidget *selector = dynamic_cast<FESelectorWidget *>(row))
            if (selector->Value != nullptr && selector->Value->LabelHash != 0 &&
                selector->Value->LabelHash != 0xFFFFFFFFu) // printed text, no label
                labels.insert(selector->Value->LabelHash);
    };
    {
        UIWidgetMenu list(&Data);
        AddPCCustomizeRows(&list);
        // Two passes show each render toggle at 0 and at 1. Rows of other kinds are merely
        // collected twice, which the set absorbs.
        for (int value = 0; value < 2; value++)
            for (FEWidget *row = list.Head; row != nullptr; row = row->Next)
            {
                if (FERenderToggleRow *toggle = dynamic_cast<FERenderToggleRow *>(row))
                    TheRenderOptions.Field(toggle->Option) = value;
                // The label changes only when the row is drawn, so Refresh has to come between
                // writing the setting and collecting.
                row->Refresh();
                collect(row);
            }
    }
    std::vector<FEOptionSelectorRow *> selectors = {
        new GORearview(),     new GOSpeedoUnits(),  new GOExploringMiniMap(), new GORacingMiniMap(),
        new GOCareerDifficulty(), new GOJumpCams(), new AOAudioMode(),        new OOShowPlayers(),
        new OOBadConnectionWarning(), new POGauges(), new POPosition(),       new POLapInfo(),
        new POScore(),        new POLeaderBoard(),  new POTrannyPrompt(),     new POTransmission(),
        new POHandling(),     new POSplitTime(),    new PODriveCam(),         new PPODriveCam(),
    };
    UIWidgetMenu list(&Data);
    for (FEOptionSelectorRow *row : selectors)
    {
        // A row gets its objects when it is added to the list, so this must come before Refresh
        // and collect.
        list.AddOptionWidget(row, true);
        // LastValue is itself a value the row can show, so the loop includes it.
        for (int value = 0; value <= row->LastValue; value++)
        {
            row->Set(value);
            row->Refresh();
            collect(row);
        }
    }
    UIWidgetMenu sliders(&Data);
    FESliderWidget *sliderRows[] = {new AOMasterVol(), new AOSpeechVol(), new AOFEMusicVol(), new AOIGMusicVol(),
                                    new AOSFXMasterVol(), new AOEngineVol(), new AOTireVol(), new WCOWheelRange(),
                                    new WCOStrengthOfForce(), new WCOOverallForceStrength(), new PCOLevelOfDetail(nullptr)};
    for (FESliderWidget *row : sliderRows)
    {
        sliders.AddSliderWidget(row, true);
        // A slider draws its number as a position and not as a label, so its name is all there is
        // to collect.
        collect(row);
    }
    UIWidgetMenu buttons(&Data);
    FEWidget *buttonRows[] = {new PCOCustomizeSettings(), new PCODefaultSettings(), new COWheelOptions(),
                              new PCOResolution()};
    for (FEWidget *row : buttonRows)
    {
        buttons.AddLabelWidget(row);
        collect(row);
    }
    // These two labels are added by name, so they are checked whatever the rows above happened to
    // draw.
    labels.insert(FE_RENDER_DEFAULTS_TEXT);
    labels.insert(FE_VSYNC_OFF_LABEL);
    // An empty or short set would let the checks below pass without testing much, so a minimum
    // size is required first.
    EXPECT_GT(labels.size(), 80u) << "the rows' labels were collected";
    for (const char *language : {"ENGLISH", "GERMAN"})
    {
        // Each language is gathered into its own set, so a text found in one cannot hide its
        // absence from the other. The failure message gives the label in hexadecimal.
        std::set<uint32_t> named;
        for (const LanguageStringDesc &s : DemoLanguage(language).Strings)
            named.insert(s.Label);
        for (uint32_t label : labels)
            EXPECT_TRUE(named.count(label) != 0) << language << " lacks 0x" << std::hex << label;
    }
}

// A fresh options record.
TEST(GameOptionsDefaults, ANewRecordHoldsTheDefaultsAndTheUnitsFollowTheLanguage)
{
    GameOptions o;
    // The record is filled with a junk byte first, so a field that SetDefaults leaves out shows up
    // as garbage instead of passing as a lucky 0.
    std::memset(&o, 0xA5, sizeof(o));
    o.SetDefaults(0);
    EXPECT_EQ(o.OptionsPage, 0);
    EXPECT_EQ(o.RearViewMirror, 1);
    EXPECT_EQ(o.SpeedoUnits, 0);
    EXPECT_EQ(o.RacingMiniMap, 2);
    EXPECT_EQ(o.ExploringMiniMap, 2);
    EXPECT_FLOAT_EQ(o.JumpCams, 0.0f);
    // The ten levels are compared byte for byte, which needs them to be adjacent floats at the
    // start of the audio record. The third level is the only one not at 1.0.
    const float levels[10] = {1.0f, 1.0f, 0.7f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_EQ(std::memcmp(&o.Audio, levels, sizeof(levels)), 0);
    EXPECT_EQ(o.Audio.AudioMode, 1);
    for (PlayerOptions &p : o.Players)
    {
        for (int i = 0; i < PLAYER_OPTION_FLAGS; i++)
            EXPECT_EQ(p.Flag(i), 1) << i;
        EXPECT_EQ(p.DriveCamera, 3);
        EXPECT_EQ(p.SplitTimeMode, 0);
        EXPECT_EQ(p.Transmission, 0);
        EXPECT_EQ(p.HandlingAid, 0);
        EXPECT_FLOAT_EQ(p.WheelRange, 1.0f);
        // On the inverted slider this is (20 - 12.4) / 18, about 0.42, a little on the weak side
        // of the middle.
        EXPECT_FLOAT_EQ(p.ForceStrength, 12.4f);
        EXPECT_FLOAT_EQ(p.OverallForceStrength, 1.0f);
    }
    // The argument is the language. The same record is set again, so the units must be overwritten
    // and not kept from the first call.
    o.SetDefaults(2);
    EXPECT_EQ(o.SpeedoUnits, 1) << "metric outside language 0";
}

} // namespace
