#pragma once
// What the race, its world, cars and players ask of the subsystems above the
// race: the front end's package stack, database and profile, the in-race HUD
// and the race-end screens, the scene director, the camera movers and the world
// animations, audio and the cars' sounds, the career, its places and the
// tutorial, the program's game flow and frame limiter, the AI and traffic, and
// the car renderer. Each owner installs its entries at start-up; until then
// every entry answers the neutral value (no package active, no scene, no HUD,
// no traffic, no render data, no sound, option defaults).
#include "base/bVector.h"

#include <cstdint>

class Car;
class CarController;
class CameraMover;
struct CarState;
struct Player;
struct SnapshotStream;
struct TrafficTeleporter;
struct TrackPathZone;
struct TriggerSphere;

struct RaceFrontEndLinks
{
    // The package stack (pushes and pops go with the joystick handlers).
    void (*PushPackage)(const char *name);
    void (*PopPackage)(const char *name);
    void (*SwitchPackage)(const char *from, const char *to);
    bool (*IsPackageActive)(const char *name);
    void (*SetPackageText)(const char *package, const char *object, int textKey);
    // The loading screen "PC_Loading.fng".
    void (*PopLoadingScreen)();
    bool (*IsLoadingScreenActive)();
    // The database.
    bool (*IsFreeRoamFlow)();          // flow mode 1, or 2 with race kind 9
    bool (*IsOnlineFlow)();            // flow mode 8 or 512
    int (*GetOnlineKind)();
    int (*GetFrontEndRaceKind)();
    bool (*IsShowcaseMode)();
    // The front end holds the player's car still (the showcase's parts mode): the player's pause
    // and menu requests are refused meanwhile.
    bool (*RefusesPlayerMenus)();
    bool (*IsDialogUp)();              // an in-game dialog is up
    int (*GetMenuDepth)();
    void (*NotifyRaceStart)();
    void (*TakeRaceResults)();
    void (*UpdateAfterPause)(int result);
    void (*NotifyFreeRoamBegin)();     // the dialog manager at Begin in free roam
    // The profile's player records, by player index.
    uint8_t (*GetManualTransmission)(int index);
    uint8_t (*GetCarOption)(int index);
    int (*GetOptionsInt)(int index);
    const char *(*GetPlayerName)(int index);
    // The chase camera type of the player's drive camera (0..5).
    int (*GetChaseView)(int index);
    // Steps the drive camera by +1 or -1 wrapping over 0..last.
    void (*StepChaseView)(int index, int direction, int last);
    // The 40-byte HUD option record of a player; false when there is none.
    bool (*GetHudOptions)(int index, uint8_t out[40]);
    uint8_t (*GetTrackMapOption)(bool freeRoam);
    int (*GetLookBackCameraOption)();
    bool (*IsCameraEventOptionOn)();
    bool (*IsCrashCameraOptionOn)(int index);
    // The rumble (force-feedback) option of an input port.
    bool (*IsRumbleOptionOn)(int port);
    // The tuning screen to put up once the car stands ready on the dyno (the choice of a setting set
    // before one is chosen, else the dyno menu); null when no tuning visit waits for one.
    const char *(*GetDynoTuningScreen)();
};

struct RaceHudLinks
{
    // The player's HUD object.
    void *(*CreatePlayerHud)(const char *package, int index);
    void (*DestroyPlayerHud)(void *hud);
    void (*SetHudFeatures)(void *hud, Player *player, uint64_t mask);
    void (*UpdatePlayerHud)(void *hud, Player *player, Car *car);
    void (*ClearPlayerFinish)(void *hud);
    // The post-race screen manager; it reads the copy of player 1's car state.
    void *(*CreatePostRaceManager)(const CarState *resultsCopy);
    void (*ShowPostRace)(void *manager);
    void (*HidePostRace)(void *manager);
    void (*DestroyPostRace)(void *manager);
    // The HUD services of a race.
    void (*PrepareServices)();
    void (*ReleaseServices)();
    void (*Refresh)();
    void (*PauseEnded)();
    void (*DialogEnded)();
    // The message that a racer left the race (quit: it closed its connection).
    void (*ShowRacerLeft)(const char *name, bool quit);
};

enum RaceSceneRequest
{
    RACE_SCENE_REQUEST_DYNO = 0,
    RACE_SCENE_REQUEST_FINISH = 1,
    RACE_SCENE_REQUEST_START_LINE = 2,
    RACE_SCENE_REQUEST_KINDS = 3,
};

// What a camera mover is made with (the player's camera table).
struct CameraMoverArgs
{
    int Type;
    int View;
    Car *TargetCar;
    Car *OtherCar;
    int ChaseView;        // the chase camera's type (0..5)
    int Inverted;
    int LookBack;
    const float *Eye;     // 3 floats (types 2, 15, 16)
    const float *Target;  // 3 floats (types 15, 16)
    const float *Keys;    // 32 keys of 4 floats (types 15, 16)
    float Side;           // the track-side camera's side value
    void *Track;          // the camera track (type 18)
    Player *Owner;
};

struct RaceSceneLinks
{
    // The scene director.
    void (*StartPreRaceScene)();
    bool (*IsScenePlaying)();          // the scene manager
    bool (*HasSceneEnded)();
    void (*StopScene)();
    bool (*HasEventSceneRequest)(int kind);
    void (*PrepareEventScene)(int kind);
    bool (*IsEventSceneLoaded)(int kind);
    void (*ClearEventSceneRequest)(int kind);
    bool (*HasRequestedEventScene)();  // at Begin: a requested event scene plays first
    bool (*StepEventScene)();          // true when the event scene reports the race over
    void (*StopEventScene)();
    bool (*IsEventScenePlaying)();
    bool (*IsIntroScene)();
    bool (*IsSlot1SceneOver)();        // true when there is none
    void (*StopSlot1Scene)();
    void (*StartPostRaceSceneLoad)();
    bool (*IsPostRaceSceneReady)();
    void (*StartPostRaceScene)();
    void (*PreRaceCameraStep)();
    void (*Step)();
    void (*ResetCameraDirector)();
    // The scene manager's online hooks: the pre-race wait begins, the race starts.
    void (*OnlinePreRace)();
    void (*OnlineRaceStart)();
    // The camera director's pull-back distance (metres behind the car).
    void (*SetCameraPullBack)(float distance);
    // The camera movers.
    CameraMover *(*CreateMover)(const CameraMoverArgs *args);
    void (*DestroyMover)(CameraMover *mover);
    int (*GetMoverType)(const CameraMover *mover);
    void (*PauseMover)(CameraMover *mover);
    void (*ResumeMover)(CameraMover *mover);   // a paused mover back on its view
    void (*RefreshMover)(CameraMover *mover);
    void (*SetMoverChaseView)(CameraMover *mover, int view);
    void (*SetMoverLookBack)(CameraMover *mover, bool on);
    bool (*IsMoverDone)(const CameraMover *mover);
    // The camera tracks near a position: a track and its status (0..2); null for none.
    void *(*FindCameraTrack)(const float *position, bool forceNew, int randomDraw, int *status);
    bool (*IsCameraEditorActive)();
    void (*SetCameraEditor)(bool on);
    // The world's animations and the camera effects.
    void (*ResetCameraEffectInputs)();
    // A restored race state: the camera tracks used last are forgotten.
    void (*ClearRecentCameraTracks)();
    void (*UpdateWorldAnimations)(float dt);
    // Writes, reads or hashes the world animation controller's block; false
    // when no controller exists (nothing is visited).
    bool (*SnapshotWorldAnimations)(SnapshotStream *stream);
};

struct RaceAudioLinks
{
    void (*Pause)(int reason);
    void (*Resume)(int reason);
    void (*PrepareRace)();
    void (*CarsInPlace)();
    void (*FirstState)(int state);
    void (*RaceEndSettings)();
    void (*CameraEventEnded)(Car *car);
    // A car's sound object: made with the car (null for none), removed with it,
    // and told the car's sound events.
    void *(*CreateCarSound)(Car *car);
    void (*RemoveCarSound)(void *sound);
    void (*SendCarSoundEvent)(void *sound, int event, int level);
    // The audio zone a player's car drives through: the trigger's id, key,
    // centre and radius; null when the trigger names no zone.
    void (*SetCarSoundZone)(void *sound, const TriggerSphere *zone);
};

enum TriggerPlaceSource
{
    TRIGGER_PLACE_EVENT_MARKERS = 0,  // the career's world-map event markers (key: event kind)
    TRIGGER_PLACE_GAME_TIPS = 1,
    TRIGGER_PLACE_BANKS = 2,          // every position of every bank group
};

struct TriggerPlace
{
    bVector3 Position;
    int32_t Key;
};

struct RaceCareerLinks
{
    bool (*IsActive)();
    void (*SetMenuFlag)(bool on);
    void (*EnterRaceInProgress)();     // free roam's race-in-progress state
    void (*OpenMessageBox)(int value);
    void (*CloseMessageBox)();
    void (*OpenStatus)(int value);
    void (*CloseStatus)();
    // The engage information of the marker zone the player's car stands in: the career selects
    // the zone's marker and keeps it for the engage dialog; false when it has nothing to engage.
    bool (*TakeEngageInfo)(const TrackPathZone *zone);
    void (*RaceQuit)();                // the pause menu left the race
    void (*RaceEnded)();               // the post-race menu leaves the finished race for the world
    void (*ResetAfterIdle)();          // career save data reset, career slots made again
    // The tutorial.
    bool (*IsTutorial)();
    const char *(*GetTutorialPackage)();
    bool (*TutorialAsksTuning)();
    bool (*TutorialAsksDyno)();
    bool (*TutorialAsksCamera)();
    void (*AdvanceTutorial)();
    // The career's places of one source; returns how many were written (at most max).
    int (*GetTriggerPlaces)(int source, TriggerPlace *out, int max);
};

struct RaceGameFlowLinks
{
    void (*SwitchTrack)(int reason);   // "BeginGameFlowSwitchTrack" with the exit reason
    void (*UnloadTrack)();             // "BeginGameFlowUnloadTrack"
    bool (*IsRacing)();
    bool (*IsPaused)();
    bool (*IsSkippingFrontEnd)();      // the test mode that boots straight into a race
    bool (*IsSkipAllowed)();
    void (*PumpLoading)();
    void (*ServiceTrackStreamer)();
    bool (*AreSectionsReady)();
    void (*ResetJoystickTypeHandlers)();
    void (*UnloadPreRaceAnimation)();
    // The frame limiter's minimum frame time (1/rate) and its default.
    void (*SetMinimumFrameRate)(float rate);
    void (*RestoreMinimumFrameTime)();
};

struct RaceAILinks
{
    // The traffic teleporter of the world (null when there is no traffic).
    TrafficTeleporter *(*CreateTrafficTeleporter)();
    void (*DestroyTrafficTeleporter)(TrafficTeleporter *teleporter);
    void (*UpdateTrafficTeleporter)(TrafficTeleporter *teleporter, float dt);
    void (*SnapshotTrafficTeleporter)(TrafficTeleporter *teleporter, SnapshotStream *stream);
    // A traffic car's reset: put back on its lane at its controller's
    // segment, then reported (remove: no ground lay under it before).
    void (*PlaceTrafficCarOnLane)(Car *car);
    // A traffic car asked for a reset; remove: it is off every loaded section.
    void (*ReportTrafficReset)(TrafficTeleporter *teleporter, Car *car, bool remove);
    void (*RunRouteService)();
    // Drops any pending route search (the race is ending).
    void (*CancelRouteService)();
    void (*SnapshotTrafficManager)(SnapshotStream *stream);
    void (*RemoveTrafficCar)(Car *car);
    // Race start: a traffic driver's new car takes its model and a spot on the road (or waits
    // parked for one).
    void (*PlaceRaceTrafficCar)(Car *car);
    // The controller's avoidance radius; 0 or below when it has none.
    float (*GetAvoidanceRadius)(CarController *controller);
    // The AI's test whether a car can reach an avoidable at a distance.
    bool (*CanReachAvoidable)(const void *avoidable, const Car *car, float distance, float relativeSpeed);
    // The point at the driver's look-ahead distance along its GPS route, when
    // the route finds the car's place on it.
    bool (*GetGpsRoutePoint)(Car *car, bVector3 *point);
    // A computer racer's start: its road position found anew, its start on a
    // route of the track (false when there is none), or a lane of its own
    // (the drag lanes, left first, in drag races).
    void (*ResolveStartRoadPosition)(Car *car);
    bool (*StartOnRoute)(Car *car, int route);
    void (*FindStartLane)(Car *car, bool dragLanes);
};

struct RaceCarRenderLinks
{
    void (*InitCarRenderServices)();
    void (*ReleaseCarRenderServices)();
    // A car's render data (null for none) and its release.
    void *(*BindCarRender)(Car *car);
    void (*ReleaseCarRender)(Car *car, void *renderData);
    // The skins of a car's render data refreshed from its ride (the models stay).
    void (*RefreshCarSkins)(Car *car, void *renderData);
    void (*EmitCarEffect)(Car *car, int type, float intensity, int parameter, const bVector3 *position);
    void (*InitPrecipitation)();
    // The precipitation system's value at a point (x, y); 0 when none is active.
    float (*GetPrecipitationAt)(float x, float y);
};

extern RaceFrontEndLinks gRaceFrontEndLinks;
extern RaceHudLinks gRaceHudLinks;
extern RaceSceneLinks gRaceSceneLinks;
extern RaceAudioLinks gRaceAudioLinks;
extern RaceCareerLinks gRaceCareerLinks;
extern RaceGameFlowLinks gRaceGameFlowLinks;
extern RaceAILinks gRaceAILinks;
extern RaceCarRenderLinks gRaceCarRenderLinks;

// Puts every entry of every group back to its neutral answer.
void ResetRaceLinks();
