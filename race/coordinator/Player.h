#pragma once
// A human participant of a running race or of free roam: it binds a joystick
// port and a view to a car, owns the player's in-race HUD and camera, and
// keeps the per-player race facts (finish frame, camera events, crash
// detection, safe positions, the cookie trail). At most two players exist
// (split screen); the race coordinator makes them when a race begins and
// destroys them when it ends.
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "input/JoystickEvent.h"

#include <cstdint>

class Car;
struct Average;
struct CameraMover;
struct ModelInstance;
struct SnapshotStream;
struct eView;
struct WorldCollider;
struct TrackPathZone;

enum PlayerMode
{
    PLAYER_MODE_NONE = 0,
    PLAYER_MODE_PAUSEMENU = 1,
    PLAYER_MODE_CAR_RACING = 2,
    PLAYER_MODE_DRAG_RACING = 3,
    PLAYER_MODE_AUTO_PILOT = 4,
    PLAYER_MODE_TURRET_SELECTOR = 5,
    PLAYER_MODE_FROZEN_ZONE = 6,
    PLAYER_MODE_AI_DEMO = 7,
    PLAYER_MODE_PRERACE = 8,
    PLAYER_MODE_FINISH_RACE = 9,
    PLAYER_MODE_SPECTATOR_MENU = 10,  // the unnamed free-roam engage mode
};

enum PlayerCameraEvent
{
    CAMERA_EVENT_NONE = 0,
    CAMERA_EVENT_FREEZE = 1,
    CAMERA_EVENT_PREVIEW = 2,
    CAMERA_EVENT_SLOMO = 3,
    CAMERA_EVENT_SLOMO2 = 4,
    CAMERA_EVENT_WARP = 5,
    CAMERA_EVENT_JUMPVIEW = 6,
    CAMERA_EVENT_JUMPVIEW2 = 7,
    CAMERA_EVENT_COUNT = 8,
};

enum PlayerHudState
{
    PLAYER_HUD_STATE_ALL_ON = 0,
    PLAYER_HUD_STATE_TRACKMAP_ONLY = 1,
    PLAYER_HUD_STATE_OFF = 2,
    PLAYER_HUD_STATE_GAUGES_ONLY = 3,
};

enum
{
    PLAYER_MAX = 2,
    PLAYER_SAFE_POSITIONS = 4,
    PLAYER_TRACK_CAM_KEYS = 32,
    PLAYER_ROAD_STRETCH_MAX = 64,
    PLAYER_CAMERA_TRACK_RING = 3,
};

// The last four places the car passed, 8 m or more apart.
struct PlayerCookieTrail
{
    int32_t Next;   // positions ever stored
    int32_t Count;  // 0..4
    float Points[4][2];
};

// The settings record "cPlayerSettings".
struct PlayerSettings
{
    uint8_t ManualTransmission;
    uint8_t CarOption;
    int32_t ProfileInt;
    uint8_t Bytes[3];   // the third is the inverted-camera flag
    uint8_t CameraOption;
    int32_t Number;     // 1877
    char Name[22];      // "PLAYER" and up to 15 characters of the profile's name
    int32_t Ints[4];
};

// A smoother of the turret aim: three axes with gain and damping.
struct AimFollower
{
    float Position[3];
    float Velocity[3];
    float Gain;
    float Damping;
    uint8_t Padding[144 - 8 * 4];
};

struct Player
{
    Car *car;
    int32_t port;
    int32_t controllerType;
    int32_t index;
    Player *partner;
    int32_t mainView;
    int32_t mirrorView;
    PlayerSettings settings;
    int32_t finishFrame;
    int32_t postFinishDelay;

    // Camera events.
    int32_t cameraEvent;
    int32_t previousCameraEvent;
    uint8_t eventBytes[CAMERA_EVENT_COUNT];
    int32_t eventStartTime[CAMERA_EVENT_COUNT];  // world ticks
    int32_t lastEventEndTime;                    // world ticks
    int32_t lastInputTime;                       // real ticks
    uint8_t eventActive;
    int32_t eventValue;
    float eventFade;
    float eventBudget;       // the jump-view budget; 0 blocks the jump views
    float pendingEffectDelay;
    uint8_t previewsLocked;

    // Speed statistics and crash detection.
    Average *speedAverage;
    int32_t speedSampleCountdown;
    float speedPeak;
    int32_t crashTime;
    int32_t crashCameraStart;
    float lastSpeedMph;
    int32_t lastSpeedTime;

    // Where the car last stood on a loaded section.
    int32_t safePositionIndex;
    bVector3 safePositions[PLAYER_SAFE_POSITIONS];
    uint16_t safeHeadings[PLAYER_SAFE_POSITIONS];

    ModelInstance *directionAidMarker;
    ModelInstance *gpsAidMarker;
    bVector3 gpsTarget;
    uint8_t gpsTargetValid;

    // Cameras.
    CameraMover *cameraMover;
    CameraMover *previousMover;
    CameraMover *olderMover;
    CameraMover *mirrorMover;
    int32_t cameraChangeWorldTime;
    int32_t cameraChangeRealTime;
    int32_t sceneCamera;
    uint8_t spectating;
    Car *lastFocusCar;
    uint8_t lookBack;
    Car *proximityCar;
    int32_t proximityTime;
    void *cameraTrack;
    void *recentTracks[PLAYER_CAMERA_TRACK_RING];
    uint8_t forceNewTrack;
    int32_t replayView;
    int32_t lastReplayView;
    int32_t chaseReplayView;  // the view the chase camera shows in replay
    bVector3 roadStretch[PLAYER_ROAD_STRETCH_MAX];
    float roadStretchEdges[PLAYER_ROAD_STRETCH_MAX];
    int32_t roadStretchCount;
    int32_t stretchFirst;
    int32_t stretchLast;
    float trackCamSide;
    float *trackCamKeys;      // 32 keys of four floats
    bVector3 trackCamEye[2];
    bVector3 trackCamTarget;
    uint8_t trackCamValid;
    WorldCollider *cameraCollider;  // the track-side cameras' ground and sight tests
    uint16_t lookHeading;
    uint16_t lookPitch;
    uint16_t lookFov;
    float lookHeadingRate;
    float lookPitchRate;
    Car *aimedCar;
    AimFollower eyeFollower;
    AimFollower targetFollower;
    bMatrix4 lookMatrix;      // the turret camera's view, read by its mover through the owner
    float aimX, aimY;
    uint8_t aimEnabled;

    int32_t mode;
    int32_t requestedMode;
    uint8_t wrongWay;
    Car *previewTarget;
    Car *engagedOpponent;
    float leadTime;           // the get-away lead-time value
    uint8_t styleMode;        // the style mode byte the racer results carry
    PlayerCookieTrail *cookieTrail;
    void *hud;
    uint64_t lastHudMask;
    uint8_t hudState;
    uint8_t hudStyle;
    uint8_t preRaceFlag;
    uint8_t letterbox;
    uint8_t finishWaiting;
    uint8_t mirrorSuppress;
    int32_t noticeStamp;      // 60 Hz ticks; 0 none
    uint32_t flagWord;
    float highestJumpPoint;
    float jumpViewEndTime;    // world seconds
    int32_t zone;
    int32_t previousZone;
    const TrackPathZone *careerZone;             // the event zone in effect
    const TrackPathZone *neighbourhoodZone;
    const TrackPathZone *previousNeighbourhood;
    char neighbourhoodName[64];
    // The speed-jitter assist of the player's settings: an AI driving the
    // player's car varies its speed a little.
    uint8_t speedJitterOption;
    // The catch-up rating of the player's settings: 1.0 is the plain
    // strength; the computer racers that take this player as their catch-up
    // reference push harder above it and less below it.
    float catchUpRating;

    Player(int port, int index);
    ~Player();
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    // The player's car (Part of the per-frame update).
    void AttachCar(Car *car);
    void DetachCar();

    // Mode and the joystick handlers.
    void UpdateMode();
    int ComputeMode() const;
    void SetMode(int mode);
    static void OnJoystickEvent(int port, int event, int value, void *player);
    void HandleJoystickEvent(int event, int value);

    // Race facts.
    void CrossFinishLine();
    void ClearFinish();
    bool CheckFinishWait();
    void UpdateCookieTrail();
    uint16_t GetCookieTrailHeading() const;
    void UpdateCrashDetection();
    bool CanShowCrashCamera() const;
    bool IsManualTransmission() const;
    int GetChaseView() const;
    bool HasNitrous() const;
    const char *GetNameForDisplay() const;
    float GetCameraTime() const;
    bool IsCameraOptionClear() const { return settings.CameraOption == 0; }
    // The kind of view the player's camera gives: 0 the player's own race view, else the camera
    // event that has taken it elsewhere (a freeze, preview, slow motion, warp or jump view).
    int GetViewKind() const { return cameraEvent; }
    // Whether the player watches a scripted scene.
    bool IsWatchingScene() const { return sceneCamera != 0; }
    Car *GetFocusCar() const;
    bool IsAimCentred() const;
    void CycleHudState(int step);

    // Camera events.
    bool StartCameraEvent(int event, bool instant, int value);
    // The world's time effect: a time scale for a duration, then the event's end.
    void StartTimeEffect(float scale, float duration);
    void EndCameraEvent(bool byCallback);
    int SwitchBackCamera();
    void LeaveRace();
    void UpdateRaceCamera();

    // Cameras.
    CameraMover *SetCameraMode(int type, bool keepOld);
    void RestoreCamera(bool refresh);
    void CycleReplayView();
    void SetRearViewMirror(bool on);
    bool ChooseRoadStretch();
    void ClearRoadStretch() { stretchFirst = stretchLast = -1; }
    void UpdateReplayDirector();
    void UpdateLookBackCamera();
    void BeginTurretAim();
    void UpdateTurretAim(float dt);
    int StepChaseView(int direction);
    bool PlaceTrackCamera();
    void CycleDebugCamera();
    int GetCameraType() const;

    // The per-frame update.
    void Update(float dt);
    bool CheckWrongWay(bool wasWrongWay);
    bool IsFarFromDragLane() const;
    void UpdateDragMode();
    void UpdateSafePositions();
    void ResetCar();
    void SwitchToDragController();
    void SwitchToRealController();
    void SwitchToAutopilot();
    void SwitchFromAutopilot();
    void UpdateCrashCamera(float dt);
    void UpdateZones();
    void ApplyPendingTeleport();
    // The current value of the speed-ratio average.
    float GetSpeedRatio() const;
    // Debug: appends the car's place to the track's hot-position file when asked.
    void WriteHotPosition();
    void EnterZone(const TrackPathZone *zone);
    void LeaveZone(const TrackPathZone *zone);

    // The HUD.
    uint64_t GetHudFeatures() const;
    uint64_t ComputeHudFeatures() const;
    void UpdateHudFeatures();
    uint64_t GetScoresFeature() const;
    uint64_t GetMapFeatures() const;
    uint64_t GetCameraGaugeFeature() const;
    uint64_t GetRaceKindFeatures() const;
    uint64_t GetTuningHudFeatures() const;

    // The aid arrows.
    bool DrawAidArrow(eView *view, ModelInstance *model, const bVector3 &target);
    void DrawGetAwayAids(eView *view);
    void DrawGpsAid(eView *view);

    void DoSnapshot(SnapshotStream *stream);
};

// The players in creation order, their count and the players by index.
extern Player *gPlayers[PLAYER_MAX];
extern int gPlayerCount;
extern Player *gPlayersByIndex[PLAYER_MAX];
extern bool gPlayersChanged;
// Set when the race was started from a recorded race.
extern bool gPlaybackRace;
// The debug camera switch: player 0's debug camera control cycles the debug cameras.
extern bool gDebugCameraSwitch;
// A teleport asked for by the world map or the debug tools, applied to the
// player's car at its next update.
struct PlayerTeleportRequest
{
    uint8_t Pending;
    bVector3 Position;
    uint16_t Heading;
};
extern PlayerTeleportRequest gPlayerTeleportRequest;
// The debug request to write the car's place, and the place last written,
// kept for a later teleport.
extern bool gWriteHotPositionRequest;
extern PlayerTeleportRequest gHotPosition;

// Sets each player's mode from the race coordinator's state, once a frame.
void UpdatePlayerModes();
// Per-player post-step update (cameras, HUD), once a frame after the world step.
void UpdatePlayers();
// The last player to finish; null when none has.
Player *GetLastFinisher();
// True when every player has finished (online: the online race's test).
bool AllPlayersFinished();
// Any player's running camera event blocks a new one.
bool AnyPlayerEventBlocks();
// The HUD package of a player by the race kind and the player count.
const char *ChoosePlayerHudPackage(int index, int humanPlayers);
