#include "fe/race/launch/RaceLaunch.h"

#include "ai/AITuning.h"
#include "anim/NISDirector.h"
#include "base/bRandom.h"
#include "base/core/PrintChannels.h"
#include "cars/ride/DriverInfo.h"
#include "cars/ride/RideInfo.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerRecords.h"
#include "fe/career/CareerWorldMap.h"
#include "fe/race/launch/RaceSetup.h"
#include "performance/TuningSettings.h"
#include "feng/FEDatabase.h"
#include "feng/text/LocalisedText.h"
#include "input/JoystickEventMapping.h"
#include "input/JoystickPort.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "runstate/GameFlowLinks.h"
#include "runstate/JoylogConfig.h"
#include "world/TrackInfo.h"

static const int kJoystickConfigsMax = 9;
static const int kHandicapFirstFloat = 595;

// --- race kinds' settings ----------------------------------------------------

static int RaceKind() { return TheFEDatabase.GetRaceType(); }

// A race kind's settings in the race options (kind 12 reads the extended record).
static RaceTypeSettings KindSettings(int kind) { return TheFEDatabase.GetRaceOptions().GetTypeSettings(kind); }

static bool IsOnlineGameMode()
{
    return TheFEDatabase.GameMode == GAME_MODE_ONLINE || TheFEDatabase.GameMode == GAME_MODE_ONLINE_LOBBY;
}

static int PointToPointOf(int event)
{
    const TrackInfo *track = TrackInfo::GetTrackInfo(event);
    return track != nullptr && track->PointToPoint != 0 ? 1 : 0;
}

static void SetEvent(int event)
{
    TheRaceParameters.EventId = event;
    TheRaceParameters.TrackNumber = event;
}

// What every launch leaves for the track loading: the race kind (free roam or
// a race), the racers (humans and opponents) and the launch flag.
static void FinishRecord()
{
    RaceParameters &race = TheRaceParameters;
    race.RaceKind = race.GameMode == RACE_MODE_FREE_ROAM ? 0 : 1;
    race.NumRacers = race.NumHumanDrivers + race.NumComputerDrivers;
    race.LaunchFlag = 1;
}

// The game flow's call for a race: leave the front end, or load the region
// when the game flow is elsewhere.
static void RequestRace()
{
    FinishRecord();
    if (gGameFlowLinks.GetState() == GAME_FLOW_STATE_IN_FRONTEND)
        gGameFlowLinks.BeginUnloadingFrontEnd();
    else
        gGameFlowLinks.BeginLoadingRegion();
}

// Player `i`'s controller configuration: the one at the player's index among
// the configurations of its port's controller type.
static void SelectControllerConfig(int i)
{
    const FEPlayerSettings &p = TheFEDatabase.PlayerSettings[i];
    int32_t configs[kJoystickConfigsMax];
    const int n = GetJoystickConfigs(configs, kJoystickConfigsMax, GetJoystickType(p.Port));
    if (p.ConfigIndex >= 0 && p.ConfigIndex < n) SetJoystickConfig(p.Port, configs[p.ConfigIndex]);
}

// The humans' handicap scales: the AI data's value for the AI skill and each
// human's performance class; 1.0 where a human is absent.
static void SetHandicapScales()
{
    RaceParameters &race = TheRaceParameters;
    for (int h = 0; h < 2; h++)
    {
        DriverInfo *driver = race.GetPlayerDriverInfo(h);
        if (driver == nullptr) continue;
        const int cls = driver->GetRide().GetPerformance().GetClass();
        float scale;
        if (race.AiSkill >= 0 && race.AiSkill <= 2 && cls <= 3 &&
            GetAITuningFloat(kHandicapFirstFloat + 4 * race.AiSkill + cls, &scale))
            race.PlayerScales[h] = scale;
    }
}

// The first driver starts where the career keeps the player's place, when it keeps one.
static void PlaceFirstDriverAtCareerStart()
{
    CareerStartPlacement place;
    DriverInfo *first = TheRaceParameters.GetDriverInfo(0);
    if (first != nullptr && TheRaceParameters.NumDrivers > 0 && TheCareerSaveData.GetStartPlacement(&place))
        first->SetStartPlacement(place.Position, place.Heading);
}

// --- set-up routines ---------------------------------------------------------

struct SetupKind
{
    int TuningSet;
    int GridType;
    bool CareerRace;  // may become a career race (game mode 3)
};

// Steps shared by the routines before their differences: counts, mode,
// traffic, skill, catch-up, damage and the track.
static void BeginSetup(const SetupKind &k)
{
    RaceParameters &race = TheRaceParameters;
    const int kind = RaceKind();
    const RaceTypeSettings s = KindSettings(kind);
    race.NumPlayers = s.GetNumPlayers();
    race.OpponentCount = s.GetNumPlayers() == 1 ? s.GetNumOpponents() : 0;
    race.GameMode = RACE_MODE_RACE;
    race.TrafficLevel = s.GetTrafficLevel();
    race.AiSkill = s.GetAISkill();
    race.CatchUp = s.GetCatchUp();
    race.DamageOn = 1;
    if (k.CareerRace && TheFEDatabase.GameMode == GAME_MODE_CAREER_MENUS && kind == RACE_KIND_CIRCUIT &&
        s.GetTrackSettings().GetLapKnockout() != 0)
        race.GameMode = RACE_MODE_KNOCKOUT;
    if (IsOnlineGameMode())
    {
        const UserRecord &u = TheFEDatabase.User;
        SetEvent(u.OnlineTrack);
        race.LapCount = u.OnlineLaps;
        race.Direction = u.OnlineDirection;
    }
    else
    {
        const RaceTrackSettings t = s.GetTrackSettings();
        SetEvent(t.GetTrackNumber());
        race.LapCount = t.GetLaps();
        race.Direction = t.GetReversed();
    }
    race.PointToPoint = PointToPointOf(race.EventId);
}

// The drivers after the differences: humans, scales, opponents, grid, traffic.
static void EndSetup(const SetupKind &k, bool traffic)
{
    RaceParameters &race = TheRaceParameters;
    AddHumanRacers(race.NumPlayers, k.TuningSet);
    SetHandicapScales();
    AddAIRacers(race.OpponentCount);
    AssignGridPositions(k.GridType);
    if (traffic) AddTrafficRacers();
}

void SetupCircuitRace()
{
    const SetupKind k = {TUNING_SET_CIRCUIT, GRID_HUMANS_SHUFFLED, true};
    BeginSetup(k);
    EndSetup(k, true);
}

void SetupShortTrackRace()
{
    const SetupKind k = {TUNING_SET_SHORT_TRACK, GRID_OPPONENTS_FIRST, true};
    BeginSetup(k);
    TheRaceParameters.RaceKindFlags[3] = 1;
    TheRaceParameters.Rbrkr = 0;
    EndSetup(k, true);
}

void SetupHrlRace()
{
    const SetupKind k = {TUNING_SET_HRL, GRID_OPPONENTS_FIRST, false};
    BeginSetup(k);
    TheRaceParameters.RaceKindFlags[2] = 1;
    EndSetup(k, false);
}

void SetupDragRace()
{
    const SetupKind k = {TUNING_SET_DRAG, GRID_HUMANS_SHUFFLED, false};
    BeginSetup(k);
    RaceParameters &race = TheRaceParameters;
    race.DragRace = 1;
    race.CatchUp = 0;
    race.LapCount = 1;
    race.IntAfterScales = race.AiSkill >= 0 && race.AiSkill <= 2 ? race.AiSkill : 3;
    EndSetup(k, true);
}

void SetupDriftRace()
{
    const SetupKind k = {TUNING_SET_DRIFT, GRID_OPPONENTS_FIRST, false};
    BeginSetup(k);
    RaceParameters &race = TheRaceParameters;
    race.DriftTypeRace = 1;
    race.DamageOn = 0;
    race.Rbrkr = 0;
    const TrackInfo *track = TrackInfo::GetTrackInfo(race.EventId);
    if (track != nullptr && track->OneLap == 1)
    {
        race.LapCount = 1;
        race.OpponentCount = 0;
    }
    else
    {
        const RaceTypeSettings s = KindSettings(RaceKind());
        const bool opponents = race.DriftOpponents != 0 && race.Online == 0 && s.GetNumPlayers() == 1;
        race.OpponentCount = opponents ? s.GetNumOpponents() : 0;
    }
    if (race.EventId < 4174 || race.EventId > 4179) race.TrafficLevel = 0;
    EndSetup(k, true);
}

void SetupRaceKind11()
{
    const SetupKind k = {TUNING_SET_DRIFT, GRID_HUMANS_FIRST, false};
    BeginSetup(k);
    RaceParameters &race = TheRaceParameters;
    race.RaceKindFlags[4] = 1;
    SetEvent(4097);
    race.Direction = 0;
    race.LapCount = 0;
    race.PointToPoint = 0;
    race.CatchUp = 0;
    race.OpponentCount = 0;
    EndSetup(k, false);
}

// The fields of the free-roam set-ups (breakaway and test track).
static void FreeRoamFields(const RaceTypeSettings &s)
{
    RaceParameters &race = TheRaceParameters;
    race.TrafficLevel = s.GetTrafficLevel();
    race.AiSkill = s.GetAISkill();
    race.CatchUp = 0;
    race.PlayerScales[0] = race.PlayerScales[1] = 1.0f;
    race.DamageOn = 1;
    race.LapCount = 0;
    race.Direction = 0;
    race.PointToPoint = 0;
}

int RaceSlotPresetId(int32_t i)
{
    return 4091 + (i & 3);
}

void SetupBreakawayRace(bool nextRace)
{
    RaceParameters &race = TheRaceParameters;
    const bool online = IsOnlineGameMode();
    race.OpponentCount = 0;
    race.NumPlayers = online ? 1 : 2;
    race.GameMode = online ? RACE_MODE_RACE : RACE_MODE_FREE_ROAM;
    FreeRoamFields(KindSettings(RACE_KIND_BREAKAWAY));
    SetEvent(online ? TheFEDatabase.User.OnlineTrack : RaceSlotPresetId((int32_t)bRandom(0x7FFFFFF)));
    // The next race of a match keeps the finished race's drivers.
    const bool addDrivers = online || !nextRace;
    if (addDrivers) AddHumanRacers(race.NumPlayers, TUNING_SET_CIRCUIT);
    AssignGridPositions(GRID_HUMANS_FIRST);
    if (addDrivers) AddTrafficRacers();
}

void SetupTestTrackRace()
{
    RaceParameters &race = TheRaceParameters;
    const RaceTypeSettings s = KindSettings(RACE_KIND_FREE_ROAM);
    race.NumPlayers = 1;
    SetEvent(s.GetTrackSettings().GetTrackNumber());
    const bool testTrack = race.EventId == TEST_TRACK_EVENT;
    race.OpponentCount = testTrack ? 3 : 0;
    race.GameMode = testTrack ? RACE_MODE_FREE_ROAM : RACE_MODE_RACE;
    FreeRoamFields(s);
    AddHumanRacers(1, TUNING_SET_CIRCUIT);
    if (testTrack) AddTestTrackOpponents(3);
    PlaceFirstDriverAtCareerStart();
    AssignGridPositions(GRID_HUMANS_FIRST);
    AddTrafficRacers();
}

// --- launches ----------------------------------------------------------------

// Common opening of the front end's launches: no career engage in progress;
// a race launched from a shop's marker asks for the shop's start-line scene.
static void ClearEngage()
{
    TheCareerSaveData.Engage.State = ENGAGE_STATE_STARTING;
    uint32_t scene;
    if (GetEngagedShopScene(&scene)) TheNISDirector.RequestStartLineScene(scene);
}

void LaunchRaceFromFE()
{
    ClearEngage();
    RaceParameters &race = TheRaceParameters;
    race.SetDefaults();
    TheCareerSaveData.ClearMarkers();
    race.Online = 0;
    const int kind = RaceKind();
    switch (kind)
    {
    case RACE_KIND_CIRCUIT:
    case RACE_KIND_SPRINT:
    case RACE_KIND_LAPS: SetupCircuitRace(); break;
    case RACE_KIND_DRAG: SetupDragRace(); break;
    case RACE_KIND_DRIFT: SetupDriftRace(); break;
    case RACE_KIND_HRL: SetupHrlRace(); break;
    case RACE_KIND_SHORT_TRACK:
    case RACE_KIND_STREET_CROSS: SetupShortTrackRace(); break;
    case RACE_KIND_BREAKAWAY: SetupBreakawayRace(false); break;
    case RACE_KIND_FREE_ROAM: SetupTestTrackRace(); break;
    case RACE_KIND_DRIFT_RUN: SetupRaceKind11(); break;
    default:
        // Kinds 6 and 12 (and others) name no race the launch knows how to build.
        SysPrintAlert("LaunchRaceFromFE: race kind %d has no set-up; no race is launched\n", kind);
        return;
    }
    for (int i = 0; i < race.NumPlayers && i < 2; i++) SelectControllerConfig(i);
    FinishRecord();
    gGameFlowLinks.BeginUnloadingFrontEnd();
}

void LaunchOnlineRace()
{
    RaceParameters &race = TheRaceParameters;
    race.SetDefaults();
    race.Online = 1;
    TheCareerSaveData.ClearMarkers();
    RaceTypeSettings settings = KindSettings(RaceKind());
    settings.SetNumPlayers(1);
    settings.SetNumOpponents(0);
    UserRecord &room = TheFEDatabase.User;
    switch (room.OnlineRaceKind)
    {
    case RACE_KIND_CIRCUIT:
    case RACE_KIND_SPRINT: SetupCircuitRace(); break;
    case RACE_KIND_DRAG: SetupDragRace(); break;
    case RACE_KIND_DRIFT: SetupDriftRace(); break;
    case RACE_KIND_HRL: SetupHrlRace(); break;
    case RACE_KIND_SHORT_TRACK:
    case RACE_KIND_STREET_CROSS: SetupShortTrackRace(); break;
    case RACE_KIND_BREAKAWAY: SetupBreakawayRace(false); break;
    default: break;
    }
    race.Direction = room.OnlineDirection;
    SetEvent(room.OnlineTrack);
    race.Rbrkr = room.Rbrkr;
    if (race.PointToPoint != 0) room.OnlineLaps = 1;
    race.LapCount = room.OnlineLaps;
    race.TrafficLevel = 0;
    for (int i = 0; i < race.NumPlayers && i < 2; i++) SelectControllerConfig(i);
    FinishRecord();
}

// The test track's driver name: the profile's when set, else the language's
// default name, else its fallback's; empty without a language table.
static const char *TestTrackDriverName()
{
    const FEPlayerSettings &p = TheFEDatabase.PlayerSettings[0];
    if (p.NameSet != 0) return p.Name;
    const char *text = FindLanguageString(0xCF4F80C2u);
    if (text == nullptr) text = FindLanguageString(0xC01A6F63u);
    return text != nullptr ? text : "";
}

// Player 1's ride on the test track: the preset ride the career forces, on
// dummy skin 1, else the garage car with the selected key. A preset the data
// lacks leaves the garage car.
static void BuildCareerPlayerRide(RideInfo *ride)
{
    const uint32_t preset = TheCareerSaveData.GetForcedPresetRide();
    if (preset != 0)
    {
        ride->Init(-1, 1, 0, 0);
        ride->ApplyPresetRide(preset);
        ride->SetDummySkin(1);
        if (ride->GetCarType() >= 0) return;
        SysPrintAlert("LaunchTestTrack: no preset ride 0x%08X; the garage car is driven\n", preset);
    }
    BuildPlayerRide(0, TUNING_SET_CIRCUIT, ride);
}

// The test track's record and drivers (the launch and its relaunch share them).
static void SetupTestTrackRecord()
{
    RaceParameters &race = TheRaceParameters;
    race.LapCount = 1;
    race.NumPlayers = 1;
    race.DamageOn = 1;
    race.AiSkill = TheFEDatabase.PlayerSettings[0].Difficulty;
    SetEvent(TEST_TRACK_EVENT);
    race.Direction = 0;
    race.TrafficLevel = 3;
    race.GameMode = RACE_MODE_FREE_ROAM;
    race.PointToPoint = 0;
    race.OpponentCount = 3;
    for (FEPlayerSettings &p : TheFEDatabase.PlayerSettings)
        if (p.CameraMode == 4) p.CameraMode = 3;
    race.PlayerScales[0] = race.PlayerScales[1] = 1.0f;
    race.ClearDrivers();
    race.PlayerPorts[0] = TheFEDatabase.PlayerSettings[0].Port;
    race.PlayerPorts[1] = TheFEDatabase.PlayerSettings[1].Port;
    SelectControllerConfig(0);
    RideInfo ride;
    BuildCareerPlayerRide(&ride);
    DriverInfo driver(0, RACE_DRIVER_HUMAN, &ride, TestTrackDriverName(), DRIVER_LEVEL_HUMAN, 0);
    race.AddDriver(driver);
    PlaceFirstDriverAtCareerStart();
    AddTestTrackOpponents(3);
    AssignGridPositions(GRID_HUMANS_FIRST);
    AddTrafficRacers();
}

void LaunchTestTrack()
{
    ClearEngage();
    SetupTestTrackRecord();
    RequestRace();
}

void RelaunchTestTrack()
{
    RaceParameters &race = TheRaceParameters;
    race.DragRace = race.DriftTypeRace = 0;
    race.RaceKindFlags[2] = race.RaceKindFlags[3] = race.RaceKindFlags[4] = 0;
    race.PlayerDriverIds[0] = race.PlayerDriverIds[1] = -1;
    SetupTestTrackRecord();
    FinishRecord();
}

// The shop's test-drive presets.
struct TestDrivePreset
{
    int Event;
    int GameMode;
    int Laps;
    bool Drag, Drift, ShortTrack, Damage;
};

static const TestDrivePreset kCircuitPreset = {4705, RACE_MODE_RACE, 10, false, false, false, true};
static const TestDrivePreset kDragPreset = {4709, RACE_MODE_RACE, 1, true, false, false, true};
static const TestDrivePreset kDriftPreset = {4708, RACE_MODE_RACE, 10, false, true, false, false};
static const TestDrivePreset kShortTrackPreset = {4708, RACE_MODE_RACE, 10, false, false, true, true};
static const TestDrivePreset kDynoPreset = {4706, RACE_MODE_DYNO, 0, false, false, false, true};

static const TestDrivePreset &ChooseTestDrivePreset(bool dyno, int kind)
{
    if (dyno) return kDynoPreset;
    switch (kind)
    {
    case 0:
    case 4: return kCircuitPreset;
    case 1: return kDragPreset;
    case 2: return kDriftPreset;
    case 3: return kShortTrackPreset;
    default: return kDynoPreset;
    }
}

static bool NoEditedTuning(TuningSettingValues *)
{
    return false;
}

static const RaceLaunchLinks sDefaultRaceLaunchLinks = {NoEditedTuning};
RaceLaunchLinks gRaceLaunchLinks = sDefaultRaceLaunchLinks;

void ResetRaceLaunchLinks()
{
    gRaceLaunchLinks = sDefaultRaceLaunchLinks;
}

void LaunchTuningTestDrive(bool dyno, int testDriveKind)
{
    RaceParameters &race = TheRaceParameters;
    race.PerformanceTuning = 1;
    race.DragRace = race.DriftTypeRace = 0;
    race.RaceKindFlags[2] = race.RaceKindFlags[3] = race.RaceKindFlags[4] = 0;
    const TestDrivePreset &p = ChooseTestDrivePreset(dyno, testDriveKind);
    race.OpponentCount = 0;
    race.TrafficLevel = 0;
    race.CatchUp = 0;
    race.AiSkill = 0;
    race.Direction = 0;
    race.NumPlayers = 1;
    SetEvent(p.Event);
    race.GameMode = p.GameMode;
    race.LapCount = p.Laps;
    race.DamageOn = p.Damage ? 1 : 0;
    race.DragRace = p.Drag ? 1 : 0;
    race.PointToPoint = p.Drag ? 1 : 0;
    race.DriftTypeRace = p.Drift ? 1 : 0;
    race.RaceKindFlags[3] = p.ShortTrack ? 1 : 0;
    FEPlayerSettings &player = TheFEDatabase.PlayerSettings[0];
    if (p.Drift)
        player.CameraMode = 4;
    else if (player.CameraMode == 4)
        player.CameraMode = 3;
    race.PlayerScales[0] = 1.0f;
    race.ClearDrivers();
    race.PlayerPorts[0] = player.Port;
    race.PlayerPorts[1] = TheFEDatabase.PlayerSettings[1].Port;
    race.PlayerDriverIds[0] = race.PlayerDriverIds[1] = -1;
    SelectControllerConfig(0);
    RideInfo ride;
    // The test-drive kind is the ride's tuning set; the dyno (and a kind no
    // tuning set has) takes the circuit set.
    const bool tuningSetKind = !dyno && testDriveKind >= TUNING_SET_CIRCUIT && testDriveKind <= TUNING_SET_HRL;
    BuildPlayerRide(0, tuningSetKind ? testDriveKind : TUNING_SET_CIRCUIT, &ride);
    TuningSettingValues edited;
    if (gRaceLaunchLinks.GetEditedTuning(&edited))
        ride.GetPerformance().GetTuningSettings().GetSliders() = edited;
    ride.UpdatePerformance(false, true, true, true);
    DriverInfo driver(0, RACE_DRIVER_HUMAN, &ride, "Test Driver", DRIVER_LEVEL_HUMAN, 0);
    race.AddDriver(driver);
    AssignGridPositions(GRID_HUMANS_FIRST);
    SelectControllerConfig(0);
    RequestRace();
}

// --- boot to race ------------------------------------------------------------

static bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// The values a reset boot race takes.
static void ApplyReset(SkipFESettings *s)
{
    s->Reversed = s->Drift = s->DriftStyle = s->ShortTrack = s->PointToPoint = 0;
    s->TrafficLevel = 0;
    s->Damage = 0;
    for (int j = 0; j < SKIPFE_PERFORMANCE_CATEGORIES; j++) s->PerformanceLevels[j] = j == 2 ? 0 : 3;
    s->Humans = 1;
    s->AiCount = 1;
    s->Laps = 1;
    s->GameMode = RACE_MODE_RACE;
    s->Drag = 0;
    s->AiSkill = 2;
    for (auto &bytes : s->OptionBytes) bytes[0] = bytes[1] = 1;
    s->StartSpeed = 0.0f;
    s->ForcedAICarType = 19;
    s->EventId = 1002;
}

// The boot race's event when the settings name none: the drift or drag
// track, else the test track in free roam and the circuit test track otherwise.
static int DefaultBootEvent(const SkipFESettings &s)
{
    if (s.Drift != 0) return 4301;
    if (s.Drag != 0) return 4201;
    return s.GameMode == RACE_MODE_FREE_ROAM ? TEST_TRACK_EVENT : 4021;
}

// An event whose track the loaded data does not hold cannot be raced: the
// first track of the track table stands in, so a boot to race always reaches
// a track when the data has one.
static int LoadableEvent(int event)
{
    if (TrackInfo::GetTrackInfo(event) != nullptr) return event;
    const TrackInfo *first = TrackInfo::GetTrackInfoByIndex(0);
    if (first == nullptr) return event;
    SysPrintAlert("SkipFE: no track %d in the data; the race runs on track %d\n", event, (int)first->TrackNumber);
    return first->TrackNumber;
}

static int BootCameraMode(int32_t camera)
{
    switch (camera)
    {
    case 1: return 2;
    case 2: return 0;
    case 4: return 1;
    case 5: return 4;
    default: return 3;
    }
}

// A boot human's ride: the garage car with the selected key (a stock car of
// the first car type without one) with the boot's performance levels.
static void BuildBootRide(int player, const SkipFESettings &s, RideInfo *ride)
{
    BuildPlayerRide(player, TUNING_SET_CIRCUIT, ride);
    bool installed = false;
    for (int j = 0; j < SKIPFE_PERFORMANCE_CATEGORIES; j++)
    {
        const int v = InRange(s.GlobalPerformanceLevel, 0, 3) ? s.GlobalPerformanceLevel : s.PerformanceLevels[j];
        for (int k = 1; k <= v && k <= 3; k++)
            installed |= ride->GetPerformance().GetUpgrades().InstallPackage(k, j) != 0;
    }
    if (installed) ride->UpdatePerformance(false, true, true, true);
}

void SkipFE(const SkipFESettings &settings)
{
    SkipFESettings s = settings;
    if (s.Reset != 0) ApplyReset(&s);
    RaceParameters &race = TheRaceParameters;
    race.SetDefaults();
    if (s.Online != 0) race.Online = 1;
    const int event = s.EventId != -1 ? s.EventId : DefaultBootEvent(s);
    SetEvent(LoadableEvent(event));
    race.DriftTypeRace = (uint8_t)(s.Drift != 0);
    race.RaceKindFlags[4] = (uint8_t)(s.DriftStyle != 0);
    race.Direction = s.Reversed;
    race.PointToPoint = s.PointToPoint;
    race.LapCount = s.Laps;
    race.OpponentCount = s.AiCount;
    race.DragRace = (uint8_t)(s.Drag != 0);
    race.DamageOn = (uint8_t)(s.Damage != 0);
    race.RaceKindFlags[3] = (uint8_t)(s.ShortTrack != 0);
    race.TrafficLevel = s.TrafficLevel;
    race.RollingStart = s.StartSpeed;
    race.GameMode = s.GameMode;
    race.NumPlayers = s.Humans;
    race.AiSkill = s.AiSkill;
    race.IntAfterScales = s.Drag != 0 && InRange(s.AiSkill, 0, 2) ? s.AiSkill : 3;
    for (int i = 0; i < 2; i++)
    {
        FEPlayerSettings &p = TheFEDatabase.PlayerSettings[i];
        p.OptionBytes[0] = s.OptionBytes[i][0];
        p.OptionBytes[1] = s.OptionBytes[i][1];
        p.CameraMode = BootCameraMode(s.Camera);
        race.PlayerPorts[i] = p.Port;
        gHumanStartPositionOverride[i] = s.StartPositionOverride[i];
    }
    race.PlayerScales[0] = race.PlayerScales[1] = 1.0f;
    race.ClearDrivers();
    gForcedOpponentCarType = s.ForcedAICarType;
    for (int i = 0; i < 5; i++) gDebugOpponentCarTypes[i] = s.DebugCarTypes[i];
    for (int i = 0; i < s.Humans; i++)
    {
        RideInfo ride;
        BuildBootRide(i, s, &ride);
        DriverInfo driver(i, RACE_DRIVER_HUMAN, &ride, "SkipFE", DRIVER_LEVEL_HUMAN, 0);
        race.AddDriver(driver);
    }
    SetHandicapScales();
    if (race.Online != 0)
    {
        // The front-end-skipping test mode: the manager opens the network and enters the match itself.
        TheOnlineRaceManager.SkipFrontEnd = 1;
        TheOnlineRaceManager.Activate();
    }
    else
    {
        if (race.GameMode != RACE_MODE_FREE_ROAM)
            AddAIRacers(s.AiCount);
        else
            AddTestTrackOpponents(s.AiCount);
        AssignGridPositions(GRID_HUMANS_FIRST);
        AddTrafficRacers();
        RequestRace();
    }
    if (s.Humans == 2) TheFEDatabase.GameMode = GAME_MODE_QUICK_RACE;
}

void SkipFE()
{
    SkipFE(ReadSkipFESettings(TheJoylogConfig));
}

void StartRaceFromReplaySnapshot()
{
    TheJoylogConfig.BootToRace = 1;
    gGameFlowLinks.BeginLoadingRegion();
}
