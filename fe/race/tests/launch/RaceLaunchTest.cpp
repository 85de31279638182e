// The launches: the front end's race kinds (free roam on the test track,
// drift traffic, two humans, breakaway, kinds without a set-up), the shop's
// test drives and dyno run, and the boot-to-race launch from the boot record
// (its reset values, its event choice and its refusals).
#include "fe/race/tests/launch/LaunchTestSupport.h"

#include "base/core/PrintChannels.h"
#include "performance/TuningSettings.h"
#include "runstate/JoylogConfig.h"

#include <cstring>
#include <set>
#include <string>

namespace
{

using launchtest::LaunchTest;

const int kCaptureDevice = 5;
// Text printed since the last CaptureAlerts. It stays readable after ReleaseAlerts, which only
// gives up the device.
std::string gAlerts;

// The text is cleared first, so a check cannot match a message from an earlier capture. The
// callback appends, so several messages within one capture are kept together.
void CaptureAlerts()
{
    gAlerts.clear();
    SysRegisterPrintDevice(kCaptureDevice, "launch_test", [](int, const char *text) { gAlerts += text; });
    SysEnablePrintDevice(kCaptureDevice, true);
}

void ReleaseAlerts() { SysRegisterPrintDevice(kCaptureDevice, nullptr, nullptr); }

// One human on the kind's track with the kind's opponents and traffic.
void SetKind(int kind, int track, int humans, int opponents, int traffic)
{
    // The race type is selected as well as filled in, because LaunchRaceFromFE takes no arguments
    // and finds its kind and settings in the database.
    TheFEDatabase.GetRaceOptions().SetRaceType(kind);
    RaceTypeSettings s = TheFEDatabase.GetRaceOptions().GetTypeSettings(kind);
    s.SetNumPlayers(humans);
    s.SetNumOpponents(opponents);
    s.SetTrafficLevel(traffic);
    s.GetTrackSettings().SetTrackNumber(track);
    s.GetTrackSettings().SetLaps(3);
}

// SetKind asks for five opponents and three laps, values that neither case expects, so the results
// show that the launch chooses its own: three opponents on the test track, none on event 4705, and
// no laps on either.
TEST_F(LaunchTest, FreeRoamIsOnTheTestTrackWithThreeOpponentsElseARaceAlone)
{
    const struct
    {
        int Track, GameMode, Opponents;
    } cases[] = {{TEST_TRACK_EVENT, RACE_MODE_FREE_ROAM, 3}, {4705, RACE_MODE_RACE, 0}};
    for (const auto &c : cases)
    {
        SetKind(RACE_KIND_FREE_ROAM, c.Track, 1, 5, 0);
        LaunchRaceFromFE();
        EXPECT_EQ(TheRaceParameters.EventId, c.Track);
        EXPECT_EQ(TheRaceParameters.GameMode, c.GameMode);
        EXPECT_EQ(Count(RACE_DRIVER_COMPUTER), c.Opponents);
        EXPECT_EQ(TheRaceParameters.LapCount, 0);
        EXPECT_EQ(TheRaceParameters.RaceKind, c.GameMode == RACE_MODE_FREE_ROAM ? 0 : 1);
    }
    // The counter is not reset between the cases, so two launches make two unloads.
    EXPECT_EQ(launchtest::gUnloads, 2);
}

// Traffic level 2 is asked for on four events, and only 4174 and 4179 keep it; their neighbours
// 4173 and 4180 lie just outside and drop to level 0.
TEST_F(LaunchTest, DriftRacesHaveTrafficOnlyOnTheirTrafficEvents)
{
    const struct
    {
        int Event;
        bool Traffic;
    } cases[] = {{4173, false}, {4174, true}, {4179, true}, {4180, false}};
    for (const auto &c : cases)
    {
        SetKind(RACE_KIND_DRIFT, c.Event, 1, 2, 2);
        LaunchRaceFromFE();
        EXPECT_EQ(TheRaceParameters.IsDriftRace(), true);
        EXPECT_EQ(TheRaceParameters.TrafficLevel, c.Traffic ? 2 : 0) << c.Event;
        // The track table gives 20 at level 2 in direction 0, and the launch stops at 16 traffic
        // drivers.
        EXPECT_EQ(Count(RACE_DRIVER_TRAFFIC), c.Traffic ? 16 : 0) << c.Event;
        EXPECT_EQ(Count(RACE_DRIVER_COMPUTER), 2) << c.Event;
        EXPECT_EQ(TheFEDatabase.PlayerSettings[0].CameraMode, 4) << "the drift camera";
    }
}

// The same three opponents are asked for both times; they are kept for one human and dropped for
// two.
TEST_F(LaunchTest, TwoHumansInAQuickRaceGetNoOpponents)
{
    TheFEDatabase.GameMode = GAME_MODE_QUICK_RACE;
    for (int humans : {1, 2})
    {
        SetKind(RACE_KIND_CIRCUIT, 4800, humans, 3, 0);
        LaunchRaceFromFE();
        EXPECT_EQ(Count(RACE_DRIVER_HUMAN), humans);
        EXPECT_EQ(Count(RACE_DRIVER_COMPUTER), humans == 1 ? 3 : 0);
        EXPECT_EQ(TheRaceParameters.LapCount, 3);
    }
}

// The settings ask for event 4800, one human and three opponents. The launch replaces these with
// one of the events 4091 to 4094, two humans and no opponents.
TEST_F(LaunchTest, AnOfflineBreakawayStartsOnAPresetEventWithTwoHumansInFreeRoam)
{
    std::set<int> events;
    // Seeding before the launch makes the drawn event depend on the seed alone, so the set of
    // events met over the 24 seeds is the same on each run.
    for (unsigned seed = 1; seed <= 24; seed++)
    {
        bSetRandomSeed(seed);
        SetKind(RACE_KIND_BREAKAWAY, 4800, 1, 3, 1);
        LaunchRaceFromFE();
        events.insert(TheRaceParameters.EventId);
        EXPECT_GE(TheRaceParameters.EventId, 4091);
        EXPECT_LE(TheRaceParameters.EventId, 4094);
        EXPECT_EQ(Count(RACE_DRIVER_HUMAN), 2);
        EXPECT_EQ(Count(RACE_DRIVER_COMPUTER), 0);
        EXPECT_EQ(TheRaceParameters.GameMode, RACE_MODE_FREE_ROAM);
    }
    EXPECT_EQ(events.size(), 4u) << "each preset is drawn";
    // An index of -1, which names no preset, gives 4094, the last of the four events.
    EXPECT_EQ(RaceSlotPresetId(-1), 4094);
}

// The room's settings make the online race whatever the race kind's record
// says: its track, laps (1 on a point-to-point track), direction and RBRKR;
// one human, no opponents and no traffic drivers.
TEST_F(LaunchTest, AnOnlineRaceTakesTheRoomsTrackWithoutOpponentsOrTraffic)
{
    const struct
    {
        int OnlineKind, PointToPoint, Laps;
    } cases[] = {{RACE_KIND_CIRCUIT, 0, 4}, {RACE_KIND_DRIFT, 0, 4}, {RACE_KIND_SHORT_TRACK, 1, 1}};
    for (const auto &c : cases)
    {
        // The kind's record is filled with values that contradict the room's: event 4800, two
        // humans, four opponents and traffic level 2. A launch that read the record would fail the
        // checks below.
        SetKind(RACE_KIND_CIRCUIT, 4800, 2, 4, 2);
        // The edit reaches the launch because the installed track table points into Tracks.
        Tracks[0].PointToPoint = (int8_t)c.PointToPoint;  // event 1002
        UserRecord &room = TheFEDatabase.User;
        room.OnlineRaceKind = c.OnlineKind;
        room.OnlineTrack = 1002;
        room.OnlineLaps = 4;
        room.OnlineDirection = 1;
        room.Rbrkr = 1;
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
        LaunchOnlineRace();
        SCOPED_TRACE(c.OnlineKind);
        EXPECT_EQ(TheRaceParameters.Online, 1);
        EXPECT_EQ(TheRaceParameters.EventId, 1002);
        EXPECT_EQ(TheRaceParameters.Direction, 1);
        // The room asks for four laps; the two circuit cases keep them and the point-to-point case
        // comes down to 1.
        EXPECT_EQ(TheRaceParameters.LapCount, c.Laps);
        EXPECT_EQ(TheRaceParameters.Rbrkr, 1);
        EXPECT_EQ(TheRaceParameters.TrafficLevel, 0);
        EXPECT_EQ(Count(RACE_DRIVER_HUMAN), 1);
        EXPECT_EQ(Count(RACE_DRIVER_COMPUTER), 0);
        EXPECT_EQ(Count(RACE_DRIVER_TRAFFIC), 0);
    }
    EXPECT_EQ(launchtest::gUnloads + launchtest::gRegionLoads, 0) << "the online race manager loads the race";
}

TEST_F(LaunchTest, TheTestTrackIsFreeRoamWithThreeOpponentsAndItsRelaunchCallsNoGameFlow)
{
    // The camera starts at 4 so that the 3 expected below must come from the launch. The
    // difficulty set next comes back as the race's AI skill.
    TheFEDatabase.PlayerSettings[0].CameraMode = 4;
    TheFEDatabase.PlayerSettings[0].Difficulty = 2;
    std::strcpy(TheFEDatabase.PlayerSettings[0].Name, "ROOKIE");
    TheFEDatabase.PlayerSettings[0].NameSet = 1;
    launchtest::gFlowState = GAME_FLOW_STATE_IN_FRONTEND;
    LaunchTestTrack();
    RaceParameters &race = TheRaceParameters;
    EXPECT_EQ(race.EventId, TEST_TRACK_EVENT);
    EXPECT_EQ(race.GameMode, RACE_MODE_FREE_ROAM);
    EXPECT_EQ(race.AiSkill, 2);
    EXPECT_EQ(race.TrafficLevel, 3);
    EXPECT_EQ(Count(RACE_DRIVER_COMPUTER), 3);
    // Level 3 in direction 0 gives 3 * 3 = 9, below the limit of 16, so the count is taken whole.
    EXPECT_EQ(Count(RACE_DRIVER_TRAFFIC), 9) << "the track's count at level 3";
    EXPECT_STREQ(race.GetPlayerDriverInfo(0)->GetName(), "ROOKIE");
    EXPECT_EQ(TheFEDatabase.PlayerSettings[0].CameraMode, 3);
    EXPECT_EQ(launchtest::gUnloads, 1);

    // A flag the test track does not use is set by hand, so its return to 0 shows that the
    // relaunch rebuilds the race record and does not just keep it.
    race.DragRace = 1;
    RelaunchTestTrack();
    EXPECT_EQ(race.DragRace, 0);
    EXPECT_EQ(Count(RACE_DRIVER_HUMAN), 1) << "the drivers are set up anew";
    EXPECT_EQ(Count(RACE_DRIVER_COMPUTER), 3);
    // The one call counted here is the unload of the first launch; the relaunch adds nothing to
    // either counter.
    EXPECT_EQ(launchtest::gUnloads + launchtest::gRegionLoads, 1) << "no game-flow call";
}

// A refusal has to show in three ways: an alert that names the kind, a race record without
// drivers, and no front-end unload.
TEST_F(LaunchTest, RaceKindsWithoutASetUpAreRefusedAndLaunchNothing)
{
    CaptureAlerts();
    // One capture spans both kinds, so their alerts pile up in gAlerts; the kind number in the
    // searched text tells them apart.
    for (int kind : {RACE_KIND_NONE, RACE_KIND_SPECIAL})
    {
        SetKind(kind, 4800, 1, 3, 1);
        LaunchRaceFromFE();
        EXPECT_NE(gAlerts.find("race kind " + std::to_string(kind) + " has no set-up"), std::string::npos) << gAlerts;
        EXPECT_EQ(TheRaceParameters.NumDrivers, 0);
    }
    ReleaseAlerts();
    EXPECT_EQ(launchtest::gUnloads, 0);
}

// The dyno flag overrides the kind: kind 1 is the drag run on event 4709 in a test drive but the
// dyno run on 4706 with the flag set. Kind 7 leads to the dyno run without the flag.
TEST_F(LaunchTest, ShopTestDrivesUseTheirPresets)
{
    const struct
    {
        bool Dyno;
        int Kind, Event, GameMode, Laps, PointToPoint, Camera;
        bool Drag, Drift;
    } cases[] = {
        {false, 0, 4705, RACE_MODE_RACE, 10, 0, 3, false, false},
        {false, 4, 4705, RACE_MODE_RACE, 10, 0, 3, false, false},
        {false, 1, 4709, RACE_MODE_RACE, 1, 1, 3, true, false},
        {false, 2, 4708, RACE_MODE_RACE, 10, 0, 4, false, true},
        {false, 7, 4706, RACE_MODE_DYNO, 0, 0, 3, false, false},
        {true, 1, 4706, RACE_MODE_DYNO, 0, 0, 3, false, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "dyno " << c.Dyno << " kind " << c.Kind);
        // The record goes back to its defaults and the camera to 4 before a row runs, so flags or
        // a camera left by the row before cannot satisfy a check.
        TheRaceParameters.SetDefaults();
        TheFEDatabase.PlayerSettings[0].CameraMode = 4;
        // The dyno row launches from the front end and must unload it; the other rows launch from
        // another state and must load the region directly.
        launchtest::gFlowState = c.Dyno ? GAME_FLOW_STATE_IN_FRONTEND : 6;
        // The counters run on through the rows, so a row is judged by the difference from these
        // starting values.
        const int unloads = launchtest::gUnloads, loads = launchtest::gRegionLoads;
        LaunchTuningTestDrive(c.Dyno, c.Kind);
        EXPECT_EQ(TheRaceParameters.EventId, c.Event);
        EXPECT_EQ(TheRaceParameters.GameMode, c.GameMode);
        EXPECT_EQ(TheRaceParameters.LapCount, c.Laps);
        EXPECT_EQ(TheRaceParameters.PointToPoint, c.PointToPoint);
        EXPECT_EQ(TheRaceParameters.IsDragRace(), c.Drag);
        EXPECT_EQ(TheRaceParameters.IsDriftRace(), c.Drift);
        EXPECT_EQ(TheRaceParameters.PerformanceTuning, 1);
        EXPECT_EQ(TheFEDatabase.PlayerSettings[0].CameraMode, c.Camera);
        // The checks below read driver 0, so the test stops here when the launch set up no driver.
        ASSERT_EQ(TheRaceParameters.NumDrivers, 1);
        EXPECT_STREQ(TheRaceParameters.GetDriverInfo(0)->GetName(), "Test Driver");
        EXPECT_EQ(TheRaceParameters.GetDriverInfo(0)->GetGridSlot(), 1);
        EXPECT_EQ(launchtest::gUnloads - unloads, c.Dyno ? 1 : 0) << "the front end is left when in it";
        EXPECT_EQ(launchtest::gRegionLoads - loads, c.Dyno ? 0 : 1);
    }
}

namespace
{
// EditedTuning receives nothing but the record to fill, so what it hands out and whether a visit
// is on are kept at file level, where the test can change them between launches.
TuningSettingValues sEdited;
bool sVisit = false;
// Returning false means that no tuning is being edited; the caller's values are then left
// untouched.
bool EditedTuning(TuningSettingValues *values)
{
    if (sVisit)
        *values = sEdited;
    return sVisit;
}
} // namespace

// The test drive's ride carries the tuning the shop is editing; outside a tuning visit it keeps the
// values of its tuning set.
TEST_F(LaunchTest, TheTestDrivesRideCarriesTheTuningBeingEdited)
{
    sEdited.Reset();
    sEdited.Values[TUNING_SETTING_FINAL_DRIVE] = 140;
    sEdited.Values[TUNING_SETTING_FRONT_SPRING] = 37;
    // The last value is set too, so that a copy ending one entry early is noticed.
    sEdited.Values[TUNING_SETTING_VALUE_COUNT - 1] = 163;
    gRaceLaunchLinks.GetEditedTuning = EditedTuning;
    // Reads the sliders through the race record on each call, since a launch sets the drivers up
    // anew and a reference kept from an earlier one could be stale.
    const auto rideSliders = [] {
        return TheRaceParameters.GetDriverInfo(0)->GetRide().GetPerformance().GetTuningSettings().GetSliders();
    };
    for (const bool dyno : {true, false})
    {
        SCOPED_TRACE(dyno ? "dyno" : "test drive");
        sVisit = true;
        TheRaceParameters.SetDefaults();
        LaunchTuningTestDrive(dyno, 0);
        ASSERT_EQ(TheRaceParameters.NumDrivers, 1);
        EXPECT_TRUE(rideSliders().IsEqual(sEdited)) << "the edited values, the last byte too";

        // The same launch is repeated with the visit off, so the only difference from the run
        // above is what the link answers.
        sVisit = false;
        TheRaceParameters.SetDefaults();
        LaunchTuningTestDrive(dyno, 0);
        ASSERT_EQ(TheRaceParameters.NumDrivers, 1);
        EXPECT_FALSE(rideSliders().IsEqual(sEdited)) << "no visit: the tuning set's own values";
    }
    // Puts the default link back, so the last launch runs without EditedTuning.
    ResetRaceLaunchLinks();
    TheRaceParameters.SetDefaults();
    LaunchTuningTestDrive(true, 0);
    EXPECT_FALSE(rideSliders().IsEqual(sEdited)) << "the default link edits nothing";
}

// Starts from the default record and changes only the boot flag, the event and the game mode. The
// game mode travels in BootRaceKind, and an event of -1 names none.
JoylogConfig BootRecord(int32_t event, int32_t gameMode)
{
    JoylogConfig boot = kDefaultJoylogConfig;
    boot.BootToRace = 1;
    boot.BootRaceEventId = event;
    boot.BootRaceKind = gameMode;
    return boot;
}

// The record asks for event 4800, free roam and four opponents, and the reset flag overrides the
// three: the race is on event 1002, in race mode, against one opponent.
TEST_F(LaunchTest, TheBootResetFlagGivesTheTestRaceWithItsForcedOpponentCar)
{
    JoylogConfig boot = BootRecord(4800, RACE_MODE_FREE_ROAM);
    boot.BootRaceReset = 1;
    boot.BootRaceSetting4 = 4;
    // A boot launch has two steps: ReadSkipFESettings checks the record and turns it into
    // settings, and SkipFE starts the race from them.
    SkipFE(ReadSkipFESettings(boot));
    RaceParameters &race = TheRaceParameters;
    EXPECT_EQ(race.EventId, 1002);
    EXPECT_EQ(gForcedOpponentCarType, 19);
    EXPECT_EQ(race.GameMode, RACE_MODE_RACE);
    EXPECT_EQ(race.AiSkill, 2);
    EXPECT_EQ(race.LapCount, 1);
    EXPECT_EQ(race.TrafficLevel, 0);
    EXPECT_EQ(race.DamageOn, 0);
    EXPECT_EQ(Count(RACE_DRIVER_HUMAN), 1);
    ASSERT_EQ(Count(RACE_DRIVER_COMPUTER), 1);
    // The demo's car table has no type 19: the opponent takes a loaded car.
    EXPECT_LT(race.FindDriver(DRIVER_SLOT_OPPONENT_FIRST)->GetRide().GetCarType(), 19);
    // The flow state is still the fixture's -1, not the front end, so the region is loaded
    // directly.
    EXPECT_EQ(launchtest::gRegionLoads, 1);
}

// Without an event the boot race takes the test track in free roam and the
// circuit test track otherwise (a game mode other than 0 or 1 too).
TEST_F(LaunchTest, TheBootEventFollowsTheGameModeWhenNoneIsNamed)
{
    const struct
    {
        int GameMode, Event, Opponents;
    } cases[] = {
        {RACE_MODE_FREE_ROAM, TEST_TRACK_EVENT, 2}, {RACE_MODE_RACE, 4021, 2}, {RACE_MODE_LAP_TARGET, 4021, 2}};
    for (const auto &c : cases)
    {
        JoylogConfig boot = BootRecord(-1, c.GameMode);
        boot.BootRaceSetting4 = c.Opponents;
        boot.BootRaceTrafficLevel = 2;
        SkipFE(ReadSkipFESettings(boot));
        EXPECT_EQ(TheRaceParameters.EventId, c.Event) << c.GameMode;
        EXPECT_EQ(TheRaceParameters.GameMode, c.GameMode);
        EXPECT_EQ(Count(RACE_DRIVER_COMPUTER), c.Opponents);
        // Level 2 gives 20 in the track table, cut to 16 traffic drivers.
        EXPECT_EQ(Count(RACE_DRIVER_TRAFFIC), 16);
        ASSERT_NE(TheRaceParameters.GetPlayerDriverInfo(0), nullptr);
        EXPECT_STREQ(TheRaceParameters.GetPlayerDriverInfo(0)->GetName(), "SkipFE");
        // Traffic is not counted among the racers: one human and two opponents make 3, although
        // the record holds 19 drivers.
        EXPECT_EQ(TheRaceParameters.NumRacers, 1 + c.Opponents);
    }
}

// Each row spoils one field of an otherwise accepted record, so the alert and the fallback can be
// traced to that field. A refused value does not stop the read: the other fields are still taken
// over.
TEST_F(LaunchTest, BootValuesOutOfRangeAreRefusedAndKeepTheirDefaults)
{
    const struct
    {
        // A pointer to member lets one loop body write a different field of the record for each
        // row.
        int32_t JoylogConfig::*Field;
        int32_t Value;
        const char *Said;
    } cases[] = {
        {&JoylogConfig::BootRacerCount, 3, "racer count 3 is refused"},
        {&JoylogConfig::BootRaceSetting4, 6, "opponent count 6 is refused"},
        {&JoylogConfig::BootRaceSetting5, -2, "lap count -2 is refused"},
        {&JoylogConfig::BootRaceSetting6, 9, "grid slot 9 is refused"},
        {&JoylogConfig::BootRaceKind, 77, "race game mode 77 is refused"},
        {&JoylogConfig::BootRaceTrafficLevel, 4, "traffic level 4 is refused"},
    };
    const SkipFESettings defaults;
    for (const auto &c : cases)
    {
        JoylogConfig boot = BootRecord(4800, RACE_MODE_RACE);
        // Level 0 is set before the row's value is written, so the expected traffic level is 0
        // both when the record's level is accepted and when a level of 4 is refused.
        boot.BootRaceTrafficLevel = 0;
        boot.*c.Field = c.Value;
        CaptureAlerts();
        const SkipFESettings s = ReadSkipFESettings(boot);
        ReleaseAlerts();
        EXPECT_NE(gAlerts.find(c.Said), std::string::npos) << gAlerts;
        EXPECT_EQ(s.Humans, defaults.Humans);
        // A refused opponent count falls back to 0 and a refused lap count to 1; in the other rows
        // both come through as the record gives them.
        EXPECT_EQ(s.AiCount, c.Field == &JoylogConfig::BootRaceSetting4 ? 0 : boot.BootRaceSetting4);
        EXPECT_EQ(s.Laps, c.Field == &JoylogConfig::BootRaceSetting5 ? 1 : boot.BootRaceSetting5);
        EXPECT_EQ(s.StartPositionOverride[0], 0);
        // Race mode is expected in the row with game mode 77 as well, since a refused mode falls
        // back to it.
        EXPECT_EQ(s.GameMode, RACE_MODE_RACE);
        EXPECT_EQ(s.TrafficLevel, 0);
    }
}

// The fixture sets the front end's game mode to 0, so the quick race found here was set by the
// boot launch itself.
TEST_F(LaunchTest, TwoBootHumansMakeAQuickRace)
{
    JoylogConfig boot = BootRecord(4800, RACE_MODE_RACE);
    boot.BootRacerCount = 2;
    boot.BootRaceSetting4 = 2;
    SkipFE(ReadSkipFESettings(boot));
    EXPECT_EQ(Count(RACE_DRIVER_HUMAN), 2);
    EXPECT_EQ(TheFEDatabase.GameMode, GAME_MODE_QUICK_RACE);
    // The second human takes the port of player setting 1, which ResetDatabase made 1, and starts
    // on position 2, right behind the first.
    EXPECT_EQ(TheRaceParameters.PlayerPorts[1], 1);
    EXPECT_EQ(TheRaceParameters.HumanStartPositions[1], 2);
}

}  // namespace
