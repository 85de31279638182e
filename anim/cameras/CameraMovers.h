#pragma once
// The camera movers of the game: the race camera of the player's car, the
// road-side and two-car cameras, the debug, mirror, showcase and dyno cameras
// and the showroom camera; and the mover a player's camera mode makes.
#include "base/CubicBlend.h"
#include "base/PointCurve.h"
#include "render/views/CameraMover.h"

class Car;
struct CarCameraEntry;
struct CameraMoverArgs;

// A blend that follows its target continuously (restarted every update).
void InitFollowBlend(CubicBlend *blend, float duration, float endT);
void InitFollowBlend(CubicBlend3 *blend, float duration, float endT);
// Position onto the target, velocity onto the target velocity, parameter 0.
void SnapBlend(CubicBlend *blend);
void SnapBlend(CubicBlend3 *blend);

// A running mean of the last four three-component samples.
struct CameraMotionAverage
{
    bVector3 samples[4];
    int32_t count;
    int32_t next;
    bVector3 mean;
    void Clear();
    void Add(const bVector3 &sample);
};

// The chase tuning of a camera type, as the camera reads it.
struct ChaseCameraTuning
{
    float eyeLag, lookLag, fovLag, upLag;
    bVector3 upGain, upMin, upMax;
    bVector3 eyeGain, eyeMin, eyeMax;
    bVector3 lookGain, lookMin, lookMax;
    bVector3 headingLags;
};
// The tuning of a type (0..5; others give type 0's) at the middle of its curve.
ChaseCameraTuning GetChaseCameraTuning(int type);
// The field of view of a camera type: 13020 for the outside types 0, 1 and 5, else 16384.
int GetChaseCameraFov(int type);
// The car type's camera entry of a type (split screen in view mode 3), else its
// type-0 entry, else a built-in placement behind the car.
const CarCameraEntry *GetCarCameraEntry(const Car *car, int type);
// The heading weight of the direction of travel at a speed: 0 to 8, 1 from 13.
float GetChaseHeadingWeight(float speed);

class CubicCameraMover : public CameraMover
{
  public:
    Car *car;
    Car *otherCar;
    int32_t requestedType;
    int32_t activeType;
    uint8_t swayEnabled;
    uint8_t lookBack;
    uint8_t snapRequested;
    uint8_t noDepthOfField;
    uint8_t justAttached;
    int32_t settleTime;  // world ticks
    CubicBlend fovBlend;
    CubicBlend3 eyeBlend, lookBlend, headingBlend, upBlend;
    CameraMotionAverage motionAverage;

    CubicCameraMover(int view, Car *car, int cameraType, bool swayOff, bool lookBack, bool noDepthOfField);
    void Update() override;
    void SetLookBack(bool flag) override;
    void SetSwayDisabled(bool flag) override { swayEnabled = flag ? 0 : 1; }
    void SetCameraType(int type) override;
    bool IsOutsideView() const override;
    int GetCameraType() const override { return activeType; }
    float GetCollisionRadius() const override;
    int GetYawOffset() const override { return lookBack ? 0x8000 : 0; }
    void Reset() override;
    void Attach() override;
    // The car followed (the owning player's, refreshed every frame).
    Car *GetTargetCar() const override { return car; }

    // The frame the eye and look blends live in (valid after ComputeTargets).
    bMatrix4 frame;
    bool IsHeld() const;
    // Whether looking back uses the fixed look-back placement (the player's
    // look-back style flag is clear).
    bool UsesLookBackTable() const;
    void ComputeTargets(const CarCameraEntry &entry, const ChaseCameraTuning &tuning, bool snap);
    int ChooseType();
    void ApplyRoadShake(bMatrix4 *m, float scale1, float scale2);
};

// The road-side route camera's inputs.
struct RouteCameraDescription
{
    int32_t fovFromSubjectSize;
    float fovProgressStart, fovProgressEnd;
    float eyeIndexSpeed;
    int32_t eyeByProgress;
    float eyeProgressStart, eyeProgressEnd;
    float nearClip, farClip;
    bVector4 fovPoints[32];
    int32_t eyePointCount;  // at most 32
    bVector4 eyePoints[32];
    bVector4 rollPoints[32];
    float wobbleStart[2];
    float wobbleSpring, wobbleDamping;
    bVector3 lookOffset;
    float lookHeightStart, lookSideStart, lookHeightEnd, lookSideEnd;
    int32_t interpolateLookFactors;
    float leadDistance;
    int32_t freezeWhenPassed;
};

struct RouteCameraPath
{
    float pathIndexSpeed;
    int32_t pathPointCount;  // at most 32
    bVector4 points[32];
};

// The clamped progress of a distance between a start and an end: 0 before the
// start, 1 from the end; with start equal to end, 1 from the start on.
float RouteCameraProgress(float distance, float start, float end);

class TrackCarCameraMover : public CameraMover
{
  public:
    Car *car;
    RouteCameraDescription description;
    RouteCameraPath path;
    PointCurve fovCurve, eyeCurve, rollCurve, pathCurve;
    bVector3 look;
    bVector3 wobble, wobbleVelocity;
    float eyeIndex, pathIndex;
    bVector3 segmentStart, segmentEnd;
    int32_t frozen;
    float lastDistance;
    CubicBlend focusPull;
    int32_t depthOfField;
    // The car's route distance source: the projection of the car onto the
    // line from the first to the last eye point, plus this offset.
    float routeOffset;

    TrackCarCameraMover(int view, Car *car, const RouteCameraDescription &description, const RouteCameraPath &path,
                        bool depthOfField);
    void Update() override;
    Car *GetTargetCar() const override { return car; }
    bVector3 GetTargetPoint() const override;
    float GetRouteDistance() const;
};

class CopViewCameraMover : public CameraMover
{
  public:
    Car *car;
    Car *otherCar;
    CubicBlend fovBlend;
    CubicBlend3 eyeBlend, lookBlend;
    bMatrix4 pairFrame;

    CopViewCameraMover(int view, Car *car, Car *otherCar);
    void Update() override;
    Car *GetTargetCar() const override { return car; }
    void ComputeTargets();
};
// The two-car camera's curves: the eye offset at a side value (0..1) and the
// pull-back and field of view at a closeness value (0..1).
bVector3 CopViewEyeOffset(float side);
float CopViewPullBack(float closeness);
float CopViewFov(float closeness);

class OrbitCarCameraMover : public CameraMover
{
  public:
    float distance;
    int32_t yaw, pitch;
    int32_t yawRate, pitchRate, targetYawRate, targetPitchRate;
    float zoomTarget, maxDistance, minDistance, zoomFactor;
    int32_t maxRateChange;
    Car *car;
    uint8_t follow;
    int32_t port;
    uint8_t handlersRegistered;

    OrbitCarCameraMover(int view, Car *car, int port);
    ~OrbitCarCameraMover() override;
    void Update() override;
    void EnableInput() override;
    void DisableInput() override;
    Car *GetTargetCar() const override { return car; }
    bVector3 GetTargetPoint() const override;
    void OnEvent(int event, int value);
};

class DebugWorldCameraMover : public CameraMover
{
  public:
    float riseSpeed, forwardSpeed, alongSpeed, strafeSpeed;
    int32_t yawRate, pitchRate;
    int32_t port;
    uint8_t handlersRegistered;

    DebugWorldCameraMover(int view, const bVector3 &eye, const bVector3 &look, int port);
    ~DebugWorldCameraMover() override;
    void Update() override;
    void EnableInput() override;
    void DisableInput() override;
    void OnEvent(int event, int value);
};
// The eye and look point shared by every debug world camera.
extern bVector3 gDebugCameraEye, gDebugCameraLook;

class TrackRouteEditorCameraMover : public CameraMover
{
  public:
    explicit TrackRouteEditorCameraMover(int view) : CameraMover(view, CAMERA_MOVER_TRACK_ROUTE_EDITOR) {}
    void Update() override {}  // the route editor's query answers nothing here
};

class RearViewMirrorCameraMover : public CameraMover
{
  public:
    Car *car;
    RearViewMirrorCameraMover(int view, Car *car);
    void Update() override;
    Car *GetTargetCar() const override { return car; }
};

class AutoPilotCameraMover : public CameraMover
{
  public:
    explicit AutoPilotCameraMover(int view);
    void Update() override;
};

class ShowcaseCameraMover : public CameraMover
{
  public:
    float yaw, elevation, distance;
    bVector3 lookOffset;
    float fieldOfView, focusCentre, focusRange;
    bMatrix4 matrix;

    ShowcaseCameraMover(int view, Player *player);
    void SetParameters(float yaw, float elevation, float distance, float x, float y, float z, float fov, float centre,
                       float range);
    void Update() override;
    void Reset() override;
    void ComputeMatrix();
};

class DynoCarCameraMover : public CameraMover
{
  public:
    float distance, maxDistance, minDistance, zoomFactor;
    int32_t pitch;
    float pitchRate;
    int32_t minPitch, maxPitch;
    int32_t yaw;
    float yawRate;
    Car *car;
    bMatrix4 carInverse;
    uint8_t handlersRegistered;
    uint8_t dynoCameraFlag;  // the dyno's camera flag: the pad may move the camera

    DynoCarCameraMover(int view, Car *car);
    ~DynoCarCameraMover() override;
    void Update() override;
    void EnableInput() override;
    void DisableInput() override;
    Car *GetTargetCar() const override { return car; }
    void OnEvent(int event, int value);
};

// A showroom shot: field of view (degrees), look point, eye, focus, roll (degrees).
struct ShowroomShot
{
    float fov;
    bVector3 look, eye;
    float focusCentre, focusRange;
    float roll;
};

enum
{
    SHOWROOM_MOVING = 0,
    SHOWROOM_MANUAL = 1,
    SHOWROOM_ARRIVED = 2,
};

class SelectCarCameraMover : public CameraMover
{
  public:
    int32_t moveState;
    int32_t temporaryMove;
    ShowroomShot home, current, moveStart, moveEnd;
    float turnInput, zoomInput;
    float elapsed, duration;
    float minimumDuration;
    uint8_t saveOnArrival;
    uint8_t freeCamera;  // the garage's free-camera flag: no limits on the manual eye

    explicit SelectCarCameraMover(int view);
    void SetHome(const ShowroomShot &shot);
    void SetRoll(float degrees);
    void StartMove(const ShowroomShot &shot, float a, float b);
    void GoToPreset(const ShowroomShot &shot, float a, float b, bool slow);
    bool ReturnFromPreset(bool goBack);
    void ReturnHome();
    void GoTo(const ShowroomShot &shot);
    void SetTurnInput(float x);
    void SetZoomInput(float x);
    void ResumeManual();
    void FinishMove() { duration = 0.0f; }
    bool IsMoveFinished() const { return elapsed >= duration; }
    float ComputeDuration(float a, float b) const;
    void Update() override;
};
// The showroom ease at a fraction of the move (0..1).
float ShowroomEase(float k);
// The view matrix of a showroom shot.
void BuildShowroomMatrix(bMatrix4 *out, const ShowroomShot &shot);

// The mover of a player's camera mode (null for none), as the race asks for it.
CameraMover *CreateCameraMover(const CameraMoverArgs &args);
// Movers made since start.
extern int gCameraMoversMade;

// The movers' entries of the race's scene links (make, delete, pause, resume,
// refresh, camera type, look-back) and of the mover base's links.
void InstallAnimCameraLinks();
// The listeners' view of the player cameras (from InstallAnimCameraLinks).
void InstallAnimAudioCameraLinks();
// The movers' entries of the frame render's links (mirror query, deletion).
void InstallAnimPassLinks();
