// The small movers: the pad-driven orbit and free-flying debug cameras, the
// track-route editor's idle camera, the rear-view mirror, the camera the
// player object places, the showcase photo camera and the dyno orbit.
#include <cmath>

#include "anim/cameras/CameraMovers.h"
#include "anim/cameras/CameraUpdate.h"
#include "base/Graph.h"
#include "base/bAngle.h"
#include "input/JoystickEvent.h"
#include "input/JoystickPort.h"
#include "race/coordinator/Player.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "render/engine/eMatrices.h"
#include "runstate/FrameClock.h"
#include "world/surfaces/WorldCollider.h"

// Returns the world-to-car transform: the drawn rotation and the position form a rigid matrix,
// which is then inverted. OrbitMatrix takes it as its base, so the orbit turns and tilts with the
// car as it is drawn.
static bMatrix4 CarInverse(const Car *car)
{
    bMatrix4 m, inverse;
    bCopyMatrixRowsSetPosition(&m, GetCarDrawnRotation(car), *car->GetPosition());
    eInvertRigidTransform(&inverse, m);
    return inverse;
}

// The orbit's and the dyno's camera: the base turned by yaw and pitch, pushed
// out by the distance and turned to look back at the centre.
static void OrbitMatrix(bMatrix4 *m, const bMatrix4 &base, int yaw, int pitch, float distance)
{
    *m = base;
    // Angles are 16-bit, 0x10000 to the full turn, and the cast brings any sum back into that
    // range. The dyno relies on it: its highest pitch, 33104 + 0x8000 = 65872, arrives here as
    // 336.
    eRotateZ(m, *m, (uint16_t)yaw);
    eRotateY(m, *m, (uint16_t)pitch);
    // The push has to come after yaw and pitch, so that the distance is measured along the turned
    // arm, and before the two quarter turns, which only settle which way the camera faces.
    eTranslate(m, *m, bVector3(distance, 0, 0));
    eRotateX(m, *m, 0x4000);
    eRotateY(m, *m, 0xC000);
}

// Moves value toward target by at most maxStep and never past it. From 0 to 500 in steps of 24,
// twenty calls reach 480 and the next adds only the remaining 20. maxStep must not be negative.
static int StepToward(int value, int target, int maxStep)
{
    if (value < target) return value + std::min(target - value, maxStep);
    return value - std::min(value - target, maxStep);
}

// The pad handlers of a mover on its port.
template <int N>
static void AddHandlers(const int (&events)[N], int port, JoystickEventCallback handler, void *mover)
{
    for (int e : events) AddJoystickEventHandler(port, e, handler, mover);
}

// Removal names only the port and the event, not the mover. The callers' handlersRegistered flag
// therefore keeps a mover that registered nothing from asking for a removal.
template <int N>
static void RemoveHandlers(const int (&events)[N], int port)
{
    for (int e : events) RemoveJoystickEventHandler(port, e);
}

// ---------------------------------------------------------------------------
// Orbit

static const int kOrbitEvents[9] = {
    JOY_EVENT_DEBUG_CAMERA_ROTATE_RIGHT, JOY_EVENT_DEBUG_CAMERA_ROTATE_LEFT,  JOY_EVENT_DEBUG_CAMERA_ROTATE_UP,
    JOY_EVENT_DEBUG_CAMERA_ROTATE_DOWN,  JOY_EVENT_DEBUG_CAMERA_MOVE_CLOSER,  JOY_EVENT_DEBUG_CAMERA_MOVE_FARTHER,
    JOY_EVENT_DEBUG_CAMERA_NEXT_CAR,     JOY_EVENT_DEBUG_CAMERA_PREV_CAR,     JOY_EVENT_DEBUG_CAMERA_FOLLOW_CHOPPER};

// Plain function for the joystick callback. The argument is the this pointer that EnableInput
// registered, so the cast must name exactly the class that registered it.
static void OrbitHandler(int, int event, int value, void *argument)
{
    static_cast<OrbitCarCameraMover *>(argument)->OnEvent(event, value);
}

// Starts with both rates at zero and zoomTarget equal to distance, so the first Update doesn't
// move the view. The pad has no effect until EnableInput is called.
OrbitCarCameraMover::OrbitCarCameraMover(int viewIndex, Car *target, int joystickPort)
    : CameraMover(viewIndex, CAMERA_MOVER_ORBIT_CAR), distance(5.0f), yaw(26000), pitch(62000), yawRate(0),
      pitchRate(0), targetYawRate(0), targetPitchRate(0), zoomTarget(5.0f), maxDistance(1000.0f), minDistance(1.0f),
      zoomFactor(1.0f), maxRateChange(24), car(target), follow(0), port(joystickPort), handlersRegistered(0)
{
}

// The port holds a raw pointer to this mover, so the handlers must go before the object does, or
// the next pad event would call into freed memory.
OrbitCarCameraMover::~OrbitCarCameraMover() { DisableInput(); }

// Calling it twice is harmless: the flag makes the second call return before the handlers are
// added again.
void OrbitCarCameraMover::EnableInput()
{
    if (handlersRegistered) return;
    AddHandlers(kOrbitEvents, port, OrbitHandler, this);
    handlersRegistered = 1;
}

void OrbitCarCameraMover::DisableInput()
{
    if (!handlersRegistered) return;
    RemoveHandlers(kOrbitEvents, port);
    handlersRegistered = 0;
}

// Returns the car before or after the given one in the world's list, wrapping at both ends, or
// null when there is no world or no car. A car that isn't in the list counts as index 0.
static Car *NeighbourCar(const Car *car, int direction)
{
    if (TheWorld == nullptr || TheWorld->CarCount == 0) return nullptr;
    int index = 0;
    for (int i = 0; i < TheWorld->CarCount; i++)
        if (TheWorld->Cars[i] == car) index = i;
    const int n = TheWorld->CarCount;
    // The remainder of a negative number is negative in C++, hence the added n and second
    // remainder: with four cars, index 0 and direction -1 give -1, then 3.
    return TheWorld->Cars[((index + direction) % n + n) % n];
}

// Buttons set only the target rates and the zoom factor; Update does the moving. A rotate button
// asks for 500 angle units per update, about 2.7 degrees, and its release asks for 0. Changing car
// and toggling follow act on the press alone, so the release doesn't repeat them.
void OrbitCarCameraMover::OnEvent(int event, int value)
{
    const bool pressed = value != 0;
    switch (event)
    {
    case JOY_EVENT_DEBUG_CAMERA_ROTATE_RIGHT: targetYawRate = pressed ? -500 : 0; break;
    case JOY_EVENT_DEBUG_CAMERA_ROTATE_LEFT: targetYawRate = pressed ? 500 : 0; break;
    case JOY_EVENT_DEBUG_CAMERA_ROTATE_UP: targetPitchRate = pressed ? -500 : 0; break;
    case JOY_EVENT_DEBUG_CAMERA_ROTATE_DOWN: targetPitchRate = pressed ? 500 : 0; break;
    case JOY_EVENT_DEBUG_CAMERA_MOVE_CLOSER: zoomFactor = pressed ? 0.99f : 1.0f; break;
    case JOY_EVENT_DEBUG_CAMERA_MOVE_FARTHER: zoomFactor = pressed ? 1.01f : 1.0f; break;
    case JOY_EVENT_DEBUG_CAMERA_NEXT_CAR:
        if (pressed) car = NeighbourCar(car, 1);
        break;
    case JOY_EVENT_DEBUG_CAMERA_PREV_CAR:
        if (pressed) car = NeighbourCar(car, -1);
        break;
    case JOY_EVENT_DEBUG_CAMERA_FOLLOW_CHOPPER:
        if (pressed) follow ^= 1;
        break;
    default: break;
    }
}

// Without a car, the point comes from the base mover.
bVector3 OrbitCarCameraMover::GetTargetPoint() const
{
    return car != nullptr ? *car->GetPosition() : CameraMover::GetTargetPoint();
}

// Leaves the camera untouched while the game is paused. Otherwise it takes the base from the car,
// steps zoom and angles once and hands over the finished matrix. The steps count updates, not
// time, so turning and zooming depend on the frame rate.
void OrbitCarCameraMover::Update()
{
    if (IsCameraGamePaused() || camera == nullptr) return;
    bMatrix4 base;
    if (car != nullptr)
        base = CarInverse(car);
    else
    {
        // With no car, which NeighbourCar can cause by returning null, the orbit runs round a
        // fixed frame instead.
        bIdentity(&base);
        base.v3 = bVector4(0, 0, -0.3f, 1);
    }
    if (zoomFactor != 1.0f) zoomTarget *= zoomFactor;
    // The limits are applied to zoomTarget itself, so holding a zoom button at 1 or 1000 stores up
    // no excess that would have to be undone on the way back.
    zoomTarget = std::fmin(std::fmax(zoomTarget, minDistance), maxDistance);
    distance = zoomTarget;
    // The rates ramp by 24 per update, so a held button takes 21 updates to reach 500 and the turn
    // also eases out after the release.
    yawRate = StepToward(yawRate, targetYawRate, maxRateChange);
    pitchRate = StepToward(pitchRate, targetPitchRate, maxRateChange);
    // The mask wraps in both directions: 200 - 500 = -300 becomes 65236. Pitch has no limits here,
    // so the orbit can pass over the top of the car.
    pitch = (pitch + pitchRate) & 0xFFFF;
    yaw = (yaw + yawRate) & 0xFFFF;
    bMatrix4 m;
    OrbitMatrix(&m, base, yaw, pitch, distance);
    camera->fov = 8000;
    camera->focalDistance = distance;
    // The focus centre follows the orbit distance, which keeps the orbited point in focus at any
    // zoom.
    camera->focusCentre = distance;
    camera->focusRange = 8.0f;
    camera->SetCameraMatrix(m, CameraFrameStep());
}

// ---------------------------------------------------------------------------
// Debug world

bVector3 gDebugCameraEye, gDebugCameraLook;
// Shared by every debug camera, as are the eye and look points above. The constructor clears them,
// so a button held when an earlier mover went away doesn't leave a new one fast or slow.
static bool sTurbo, sSuperTurbo, sSlow;

// Flat at zero from -18 to 18, so a stick that doesn't rest exactly in the middle causes no drift,
// and gentle before it gets steep: 70 gives 16, but 100 gives 64.
static const GraphPoint kStickCurve[8] = {{-128, -128}, {-100, -64}, {-70, -16}, {-18, 0},
                                          {18, 0},      {70, 16},    {100, 64},  {127, 128}};

// Takes the raw axis value, 0 to 255 with 128 as the middle. A raw 228 becomes 100 and reads 64
// from the curve.
static float Stick(int value) { return Graph(kStickCurve, 8).GetValue((float)(value - 128)); }

static const int kDebugWorldEvents[20] = {
    JOY_EVENT_DEBUG_CAMERA_TURN_LEFT,        JOY_EVENT_DEBUG_CAMERA_TURN_RIGHT,       JOY_EVENT_DEBUG_CAMERA_TURN_DOWN,
    JOY_EVENT_DEBUG_CAMERA_TURN_UP,          JOY_EVENT_DEBUG_CAMERA_MOVE_DOWN,        JOY_EVENT_DEBUG_CAMERA_MOVE_UP,
    JOY_EVENT_DEBUG_CAMERA_MOVE_FWD,         JOY_EVENT_DEBUG_CAMERA_MOVE_BACK,        JOY_EVENT_DEBUG_CAMERA_MOVE_LEFT,
    JOY_EVENT_DEBUG_CAMERA_MOVE_RIGHT,       JOY_EVENT_DEBUG_CAMERA_TURBO,            JOY_EVENT_DEBUG_CAMERA_SUPER_TURBO,
    JOY_EVENT_DEBUG_CAMERA_SLOW,             JOY_EVENT_DEBUG_CAMERA_FORWARD_BLINK,    JOY_EVENT_DEBUG_CAMERA_BACKWARD_BLINK,
    JOY_EVENT_DEBUG_CAMERA_DROP_CAR,         JOY_EVENT_DEBUG_CAMERA_ROTATE_LEFTRIGHT, JOY_EVENT_DEBUG_CAMERA_ROTATE_UPDOWN,
    JOY_EVENT_DEBUG_CAMERA_STRAFE_LEFTRIGHT, JOY_EVENT_DEBUG_CAMERA_INOUT};

static void DebugWorldHandler(int, int event, int value, void *argument)
{
    static_cast<DebugWorldCameraMover *>(argument)->OnEvent(event, value);
}

// Writes the start view into the shared eye and look points, replacing what an earlier debug
// camera left there.
DebugWorldCameraMover::DebugWorldCameraMover(int viewIndex, const bVector3 &eye, const bVector3 &look, int joystickPort)
    : CameraMover(viewIndex, CAMERA_MOVER_DEBUG_WORLD), riseSpeed(0), forwardSpeed(0), alongSpeed(0), strafeSpeed(0),
      yawRate(0), pitchRate(0), port(joystickPort), handlersRegistered(0)
{
    gDebugCameraEye = eye;
    gDebugCameraLook = look;
    sTurbo = sSuperTurbo = sSlow = false;
}

DebugWorldCameraMover::~DebugWorldCameraMover() { DisableInput(); }

void DebugWorldCameraMover::EnableInput()
{
    if (handlersRegistered) return;
    AddHandlers(kDebugWorldEvents, port, DebugWorldHandler, this);
    handlersRegistered = 1;
}

void DebugWorldCameraMover::DisableInput()
{
    if (!handlersRegistered) return;
    RemoveHandlers(kDebugWorldEvents, port);
    handlersRegistered = 0;
}

// Records speeds for Update. Buttons give fixed speeds and a release gives 0, while the axis
// events pass through Stick. Both write the same fields, so the latest event decides.
void DebugWorldCameraMover::OnEvent(int event, int value)
{
    const bool pressed = value != 0;
    switch (event)
    {
    case JOY_EVENT_DEBUG_CAMERA_TURN_LEFT: yawRate = pressed ? 11000 : 0; break;
    case JOY_EVENT_DEBUG_CAMERA_TURN_RIGHT: yawRate = pressed ? -11000 : 0; break;
    case JOY_EVENT_DEBUG_CAMERA_TURN_DOWN: pitchRate = pressed ? -11000 : 0; break;
    case JOY_EVENT_DEBUG_CAMERA_TURN_UP: pitchRate = pressed ? 11000 : 0; break;
    case JOY_EVENT_DEBUG_CAMERA_MOVE_DOWN: riseSpeed = pressed ? -25.0f : 0.0f; break;
    case JOY_EVENT_DEBUG_CAMERA_MOVE_UP: riseSpeed = pressed ? 25.0f : 0.0f; break;
    // The forward button moves level with the ground through forwardSpeed, the stick along the
    // view line through alongSpeed. Clearing alongSpeed keeps the two from adding up.
    case JOY_EVENT_DEBUG_CAMERA_MOVE_FWD:
        forwardSpeed = pressed ? 100.0f : 0.0f;
        alongSpeed = 0.0f;
        break;
    case JOY_EVENT_DEBUG_CAMERA_MOVE_BACK:
        forwardSpeed = pressed ? -100.0f : 0.0f;
        alongSpeed = 0.0f;
        break;
    case JOY_EVENT_DEBUG_CAMERA_MOVE_LEFT: strafeSpeed = pressed ? 100.0f : 0.0f; break;
    case JOY_EVENT_DEBUG_CAMERA_MOVE_RIGHT: strafeSpeed = pressed ? -100.0f : 0.0f; break;
    case JOY_EVENT_DEBUG_CAMERA_TURBO: sTurbo = pressed; break;
    case JOY_EVENT_DEBUG_CAMERA_SUPER_TURBO: sSuperTurbo = pressed; break;
    case JOY_EVENT_DEBUG_CAMERA_SLOW: sSlow = pressed; break;
    case JOY_EVENT_DEBUG_CAMERA_DROP_CAR:
        if (pressed && TheWorld != nullptr && TheWorld->GetCar(0) != nullptr)
        {
            bVector3 d;
            bNormalize(&d, gDebugCameraLook - gDebugCameraEye);
            // Puts the first car ten units in front of the eye on the view line, with the heading
            // of the view.
            TheWorld->GetCar(0)->Teleport(gDebugCameraEye + d * 10.0f, 0.0f, bATan(d.x, d.y), false);
        }
        break;
    case JOY_EVENT_DEBUG_CAMERA_ROTATE_LEFTRIGHT: yawRate = (int)(Stick(value) * -110.0f); break;
    case JOY_EVENT_DEBUG_CAMERA_ROTATE_UPDOWN: pitchRate = (int)(Stick(value) * 110.0f); break;
    case JOY_EVENT_DEBUG_CAMERA_STRAFE_LEFTRIGHT: strafeSpeed = Stick(value) * -0.2f; break;
    case JOY_EVENT_DEBUG_CAMERA_INOUT: alongSpeed = Stick(value) * -0.2f; break;
    default: break;
    }
}

// Keeps a pitch off the vertical: below 16375 going up, above 49161 going down.
static int ClampDebugPitch(int p)
{
    // After the mask, angles from 0x8000 up stand for looking down. So 16400 is held at 16374, and
    // -16400, which becomes 49136, is held at 49162. Exactly vertical, the view would have no
    // horizontal part left, and Update, which reads the heading back from eye and look each time,
    // would lose it.
    p &= 0xFFFF;
    if (p >= 16375 && p < 0x8000) return 16374;
    if (p >= 0x8000 && p <= 49161) return 49162;
    return p;
}

// Works straight on the shared eye and look points: turn and rise first, then the level, view-line
// and sideways moves. Every move shifts both points by the same amount, so only the turn changes
// the direction of view.
void DebugWorldCameraMover::Update()
{
    if (IsCameraGamePaused() || camera == nullptr) return;
    const float dt = CameraFrameStep();
    // k scales movement only; turning uses plain dt and keeps its speed in turbo. Super turbo wins
    // over turbo, and slow multiplies whichever applies: turbo with slow gives 3.06 * 0.05 =
    // 0.153.
    float k = dt;
    if (sSuperTurbo)
        k *= 7.16f;
    else if (sTurbo)
        k *= 3.06f;
    if (sSlow) k *= 0.05f;
    bVector3 &eye = gDebugCameraEye, &look = gDebugCameraLook;
    const bVector3 d = look - eye;
    int o = bATan(d.x, d.y);
    if (yawRate != 0 || pitchRate != 0 || riseSpeed != 0.0f)
    {
        // Pitch and heading come from the view as it was before the rise, and look is then rebuilt
        // 20 units from the raised eye. Rising therefore carries the view along without tilting
        // it.
        const int p = ClampDebugPitch(bATan(std::sqrt(d.x * d.x + d.y * d.y), d.z) + (int)((float)pitchRate * dt));
        eye.z += riseSpeed * k;
        o += (int)((float)yawRate * dt);
        look = eye + bVector3(bCos(p) * bCos(o), bCos(p) * bSin(o), bSin(p)) * 20.0f;
    }
    const bVector3 forward(bCos(o), bSin(o), 0.0f);
    eye += forward * (forwardSpeed * k);
    look += forward * (forwardSpeed * k);
    // Taken again from the points, because the turn above may have changed the view line. Unlike
    // forward it includes the pitch, so the stick can fly up or down.
    bVector3 along;
    bNormalize(&along, look - eye);
    eye += along * (alongSpeed * k);
    look += along * (alongSpeed * k);
    // A quarter turn added to the heading points left, which is why the left button has the
    // positive speed.
    const bVector3 side(bCos(o + 0x4000), bSin(o + 0x4000), 0.0f);
    eye += side * (strafeSpeed * k);
    look += side * (strafeSpeed * k);
    bMatrix4 m;
    eCreateLookAtMatrix(&m, eye, look, RollUpVector(eye, look, 0));
    camera->fov = 13020;
    camera->SetCameraMatrix(m, dt);
}

// ---------------------------------------------------------------------------
// Mirror and auto-pilot

RearViewMirrorCameraMover::RearViewMirrorCameraMover(int viewIndex, Car *own)
    : CameraMover(viewIndex, CAMERA_MOVER_REAR_VIEW_MIRROR), car(own)
{
    if (camera != nullptr)
    {
        camera->hiddenCar = car;
        camera->hideAll = 0;
    }
}

// Has no pause check, so the mirror is set while the game is paused too. It uses the body's
// matrix, not the drawn rotation that CarInverse takes.
void RearViewMirrorCameraMover::Update()
{
    if (car == nullptr || camera == nullptr) return;
    bMatrix4 m;
    bCopyMatrixRowsSetPosition(&m, car->Body.matrix, *car->GetPosition());
    eInvertRigidTransform(&m, m);
    eRotateX(&m, m, 0x4000);
    // This turn is half a circle away from the 0xC000 in OrbitMatrix.
    eRotateY(&m, m, 0x4000);
    // Half a metre toward the car's roof. The camera's y axis points down the picture (the
    // projection turns it), so the move is against it: along it the mirror would sit on the
    // road, which it would see edge on.
    m(3, 1) += 0.5f;
    camera->fov = 20000;
    camera->nearClip = 0.75f;
    camera->farClip = 192.0f;
    // The shake goes onto the finished mirror view, after the offset and just before the camera
    // receives it.
    ApplyViewShake(&m, viewIndex);
    camera->SetCameraMatrix(m, CameraFrameStep());
}

AutoPilotCameraMover::AutoPilotCameraMover(int viewIndex) : CameraMover(viewIndex, CAMERA_MOVER_AUTO_PILOT)
{
    if (camera != nullptr) camera->hiddenCar = nullptr;
}

// Turns the player's view frame into a camera matrix by looking from the eye to a point one row-0
// vector ahead. Without a player the camera keeps its last matrix.
void AutoPilotCameraMover::Update()
{
    if (IsCameraGamePaused() || camera == nullptr || player == nullptr) return;
    // The player's view frame: rows view direction, side, top and the eye.
    const bMatrix4 &f = player->lookMatrix;
    const bVector3 eye = f.v3.Vec3();
    bMatrix4 m;
    eCreateLookAtMatrix(&m, eye, eye + f.v0.Vec3(), f.v2.Vec3());
    camera->fov = player->lookFov;
    camera->SetCameraMatrix(m, CameraFrameStep());
}

// ---------------------------------------------------------------------------
// Showcase

ShowcaseCameraMover::ShowcaseCameraMover(int viewIndex, Player *owner)
    : CameraMover(viewIndex, CAMERA_MOVER_SHOWCASE), yaw(40.7f), elevation(-1.42f), distance(4.84f),
      lookOffset(0.71f, 0.15f, 1.26f), fieldOfView(45.0f), focusCentre(0.0f), focusRange(0.0f)
{
    player = owner;
    // ComputeMatrix leaves the matrix alone when there is no target car, so it needs a valid value
    // first.
    bIdentity(&matrix);
    savedHiddenCar = nullptr;
    if (camera != nullptr)
    {
        camera->resetHistory = 1;
        camera->hiddenCar = nullptr;
    }
    ComputeMatrix();
}

// Only stores the values; they show at the next Update. Yaw, elevation and field of view are in
// degrees.
void ShowcaseCameraMover::SetParameters(float y, float e, float d, float x, float oy, float z, float fov, float centre,
                                        float range)
{
    yaw = y;
    elevation = e;
    distance = d;
    lookOffset = bVector3(x, oy, z);
    fieldOfView = fov;
    focusCentre = centre;
    focusRange = range;
}

// Builds the view in a frame that lies on the ground under the car, so the shot keeps its
// composition on a slope. With no target car the previous matrix stays.
void ShowcaseCameraMover::ComputeMatrix()
{
    Car *car = GetTargetCar();
    if (car == nullptr) return;
    const bVector3 p = *car->GetPosition();
    WorldCollider *collider = GetCameraCollider();
    // The collider is set to the car's surroundings before the height query below asks it for the
    // ground.
    collider->UpdateSection(p, 0.0f);
    collider->SetRegion(p, 3.0f, nullptr);
    bVector3 n(0, 0, 1);
    int found = 0;
    collider->GetWorldHeight(p, nullptr, &n, &found);
    // With no ground found, or a normal that isn't pointing up, the ground counts as level.
    if (!found || n.z <= 0.0f) n = bVector3(0, 0, 1);
    bNormalize(&n, n);
    bVector3 side, forward;
    // The two cross products lay the car's heading onto the ground plane. On level ground with the
    // car along x, side is y and forward is x again. Side needs normalising because the heading
    // may not be at right angles to n; forward then has unit length by itself.
    bCross(&side, n, car->Body.matrix.v0.Vec3());
    bNormalize(&side, side);
    bCross(&forward, side, n);
    bMatrix4 q;
    bIdentity(&q);
    q.v0 = bVector4(forward.x, forward.y, forward.z, 0);
    q.v1 = bVector4(side.x, side.y, side.z, 0);
    q.v2 = bVector4(n.x, n.y, n.z, 0);
    bVector3 offset;
    bMulMatrixDirection(&offset, q, lookOffset);
    const bVector3 look = offset + p;
    // Writes the limit back to the member. The constructor's -1.42 thus becomes 3 the first time a
    // car is found.
    if (elevation < 3.0f) elevation = 3.0f;
    const int y = bDegToAng(yaw), e = bDegToAng(elevation);
    bVector3 arm;
    // The distance is the radius over the ground, and the height comes on top of it. At 30 degrees
    // the camera is half the distance up, so it stands about 1.12 times the distance from the look
    // point.
    bMulMatrixDirection(&arm, q, bVector3(distance * bCos(y), distance * bSin(y), distance * bSin(e)));
    // Up is the world's z, not the ground normal, so the picture stays level on a slope.
    eCreateLookAtMatrix(&matrix, look + arm, look, bVector3(0, 0, 1));
    ConstrainToWorld(this, &matrix, car, nullptr);
}

// Has no pause check, so new parameters also show while the game is paused. The matrix is computed
// anew each time, which follows a car that has moved.
void ShowcaseCameraMover::Update()
{
    if (camera == nullptr) return;
    ComputeMatrix();
    camera->fov = bDegToAng(fieldOfView);
    camera->focusRange = focusRange;
    camera->focusCentre = focusCentre;
    camera->SetCameraMatrix(matrix, CameraFrameStep());
}

void ShowcaseCameraMover::Reset()
{
    if (camera == nullptr) return;
    camera->resetHistory = 1;
    camera->resetTick = TheFrameClock.FixedTickCount;
}

// ---------------------------------------------------------------------------
// Dyno

static const int kDynoEvents[4] = {JOY_EVENT_CARSEL_ORBIT_LEFTRIGHT, JOY_EVENT_CARSEL_ORBIT_UPDOWN,
                                   JOY_EVENT_DEBUG_CAMERA_MOVE_CLOSER, JOY_EVENT_DEBUG_CAMERA_MOVE_FARTHER};

static void DynoHandler(int, int event, int value, void *argument)
{
    static_cast<DynoCarCameraMover *>(argument)->OnEvent(event, value);
}

// The car's inverse is taken once, here, so the orbit stays where the car stood at construction
// even if the car moves later. Pitch is stored half a turn off: its limits 28832 and 33104 mean
// about -21.6 and 1.8 degrees once Update adds 0x8000. Stored this way, the range doesn't cross
// zero and plain min and max can hold it.
DynoCarCameraMover::DynoCarCameraMover(int viewIndex, Car *target)
    : CameraMover(viewIndex, CAMERA_MOVER_DYNO_CAR), distance(7.2f), maxDistance(7.2f), minDistance(5.0f),
      zoomFactor(1.0f), pitch(28832), pitchRate(0.0f), minPitch(28832), maxPitch(33104), yaw(57968), yawRate(0.0f),
      car(target), handlersRegistered(0), dynoCameraFlag(1)
{
    if (car != nullptr)
        carInverse = CarInverse(car);
    else
        bIdentity(&carInverse);
}

// Besides removing the handlers, it sets the camera's focus values to zero, so the next mover
// doesn't inherit them.
DynoCarCameraMover::~DynoCarCameraMover()
{
    DisableInput();
    if (camera != nullptr) camera->focusCentre = camera->focusRange = 0.0f;
}

// Listens on all ports, so any pad can turn the dyno camera.
void DynoCarCameraMover::EnableInput()
{
    if (handlersRegistered) return;
    for (int e : kDynoEvents) AddJoystickEventHandlerAllPorts(e, DynoHandler, this);
    handlersRegistered = 1;
}

void DynoCarCameraMover::DisableInput()
{
    if (!handlersRegistered) return;
    for (int e : kDynoEvents) RemoveJoystickEventHandlerAllPorts(e);
    handlersRegistered = 0;
}

// With dynoCameraFlag at zero an event only stops the motion.
void DynoCarCameraMover::OnEvent(int event, int value)
{
    if (!dynoCameraFlag)
    {
        yawRate = pitchRate = 0.0f;
        zoomFactor = 1.0f;
        return;
    }
    switch (event)
    {
    // The middle, 128, gives 0; a raw 0 gives a yaw rate of 1 and 255 gives about -0.99. There is
    // no dead zone, unlike in Stick.
    case JOY_EVENT_CARSEL_ORBIT_LEFTRIGHT: yawRate = -(float)(value - 128) / 128.0f; break;
    case JOY_EVENT_CARSEL_ORBIT_UPDOWN: pitchRate = (float)(value - 128) / 128.0f; break;
    case JOY_EVENT_DEBUG_CAMERA_MOVE_CLOSER: zoomFactor = value != 0 ? 0.98f : 1.0f; break;
    case JOY_EVENT_DEBUG_CAMERA_MOVE_FARTHER: zoomFactor = value != 0 ? 1.02f : 1.0f; break;
    default: break;
    }
}

void DynoCarCameraMover::Update()
{
    if (IsCameraGamePaused() || camera == nullptr) return;
    // Repeated here because the flag can be cleared while a stick is held, with no further event
    // to stop the turn.
    if (!dynoCameraFlag)
    {
        yawRate = pitchRate = 0.0f;
        zoomFactor = 1.0f;
    }
    // Zoom works per update: holding the closer button goes from 7.2 to the limit of 5 in 19
    // updates.
    if (zoomFactor != 1.0f) distance = std::fmin(std::fmax(distance * zoomFactor, minDistance), maxDistance);
    // Turning follows real ticks, so its speed doesn't depend on the frame rate. Full deflection
    // gives 128 angle units a tick, about 0.7 degrees.
    const float step = (float)TheFrameClock.RealTicksLastFrame * 128.0f;
    yaw = (yaw + (int)(step * yawRate)) & 0xFFFF;
    // Yaw wraps for a full circle, but pitch stops at its limits.
    pitch = std::min(std::max(pitch + (int)(step * pitchRate), minPitch), maxPitch);
    bMatrix4 m;
    OrbitMatrix(&m, carInverse, yaw, pitch + 0x8000, distance);
    camera->fov = 8000;
    camera->SetCameraMatrix(m, CameraFrameStep());
}
