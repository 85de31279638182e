// What a camera track means over time: its parameter for a car, the key at a
// parameter, key points in their spaces, joins without a cut, audio triggers,
// whether a key may take over from the camera shown now, and the lens numbers.
#include "anim/cameras/CameraDatabase.h"

#include <cmath>

#include "anim/cameras/CameraUpdate.h"
#include "anim/scenes/AnimSceneManager.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "race/coordinator/Player.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "render/engine/eMatrices.h"
#include "render/views/eView.h"
#include "world/roads/RoadNetwork.h"

int32_t gCameraTriggersFired;
int32_t gCameraLastTrigger;

void CameraAudioTrigger(int event)
{
    // The audio manager's camera trigger entry plays nothing; the count shows what reached it.
    gCameraTriggersFired++;
    gCameraLastTrigger = event;
}

// ---- keys ----

static bVector3 KeyPoint(const float p[3], int space)
{
    // The mirror flip comes before the ground offset because that offset samples the ground under
    // the point. Flipped afterwards, a mirrored key would take the ground height from the wrong
    // side of the scene.
    bVector3 v(p[0], p[1], p[2]);
    if (CameraMirror) v.y = -v.y;
    if (space == CAMERA_SPACE_SCENE) TheCameraDatabase.AddSceneGroundOffset(&v);
    return v;
}

// Only the low bit of the index counts, so 2 reads the same entry as 0. Entry 0 is where the key
// starts and entry 1 where it moves to, as CanUseKey relies on.
bVector3 CameraKey::GetEye(int which) const { return KeyPoint(Eye[which & 1], EyeSpace); }
bVector3 CameraKey::GetLook(int which) const { return KeyPoint(Look[which & 1], LookSpace); }

static bool Near(const float a[3], const float b[3])
{
    // The tolerance holds for each axis on its own, not for the distance between the points.
    for (int i = 0; i < 3; i++)
        if (std::fabs(a[i] - b[i]) > 0.00001f) return false;
    return true;
}

// Compares the stored numbers rather than the points GetEye and GetLook return, so the mirror and
// the ground have no say. The spaces must match too, since equal numbers in two spaces are
// different places. A null key matches nothing, not even another null.
bool CameraKey::SamePose(const CameraKey *a, int ia, const CameraKey *b, int ib)
{
    if (a == nullptr || b == nullptr) return false;
    ia &= 1;
    ib &= 1;
    return a->CameraType == b->CameraType && a->EyeSpace == b->EyeSpace && a->LookSpace == b->LookSpace &&
           Near(a->Eye[ia], b->Eye[ib]) && Near(a->Look[ia], b->Look[ib]);
}

bool CameraKey::SameState(const CameraKey *a, int ia, const CameraKey *b, int ib)
{
    // SamePose has to run first: it turns away null keys before their fields are read here.
    // Tangent length and lens must be exactly equal, while the points may differ by Near's
    // tolerance.
    return SamePose(a, ia, b, ib) && a->TangentLength[ia & 1] == b->TangentLength[ib & 1] &&
           a->Lens[ia & 1] == b->Lens[ib & 1];
}

// ---- key look-up ----


float CameraDatabase::GetKeyParameter(int i, const CameraTrack *track) const
{
    const int count = track != nullptr ? track->KeyCount : KeyCount;
    const CameraKey *keys = track != nullptr ? track->Keys : Keys;
    // Indices outside the keys close the 0 to 1 range instead of failing, which lets GetKeySpan
    // ask for i + 1 on the last key. With keys at 0, 0.25 and 0.6 the last span is 1 - 0.6 = 0.4.
    if (i < 0) return 0.0f;
    if (i >= count) return 1.0f;
    return keys[i].Parameter;
}

// Finds a key by its address, not its content, so a copy of a key gives -1. Callers must pass a
// pointer into the array of the same track, or into the database's own keys when the track is
// null.
static int IndexOf(const CameraKey *key, const CameraTrack *track, const CameraDatabase &db)
{
    const CameraKey *keys = track != nullptr ? track->Keys : db.Keys;
    const int count = track != nullptr ? track->KeyCount : db.KeyCount;
    if (key < keys || key >= keys + count) return -1;
    return (int)(key - keys);
}

float CameraDatabase::GetKeySpan(const CameraKey *key, const CameraTrack *track) const
{
    const int i = IndexOf(key, track, *this);
    if (i < 0) return 0.0f;
    return GetKeyParameter(i + 1, track) - GetKeyParameter(i, track);
}

const CameraKey *CameraDatabase::GetAdjacentKey(const CameraKey *key, bool next, const CameraTrack *track) const
{
    const int i = IndexOf(key, track, *this);
    if (i < 0) return nullptr;
    const int j = next ? i + 1 : i - 1;
    const int count = track != nullptr ? track->KeyCount : KeyCount;
    // There is no wrap-around: the first key has no previous one and the last no next one.
    if (j < 0 || j >= count) return nullptr;
    return track != nullptr ? &track->Keys[j] : &Keys[j];
}

// ---- parameters ----

static float SceneFraction(const CAnimScene *scene)
{
    // Written as a negated comparison so that a NaN length also ends here. The fraction is not
    // clamped, so a time past the length gives more than 1.
    if (scene == nullptr || !(scene->Length > 0.0f)) return 0.0f;
    return scene->Time / scene->Length;
}

// The player whose camera follows a car: its own, or the first player's when that one drives it.
static Player *PlayerOfCar(const Car *car)
{
    if (car == nullptr) return nullptr;
    if (car->PlayerOwner != nullptr) return car->PlayerOwner;
    Player *first = gPlayers[0];
    return first != nullptr && first->car == car ? first : nullptr;
}

static float CameraEventSeconds(const Player *p)
{
    const int32_t stamp = p->cameraChangeWorldTime;
    // These two stamp values give 0 seconds instead of a difference from the clock. Otherwise a
    // tick is 1/4000 second, so 8000 ticks since the stamp make 2.0 seconds.
    if (stamp == 0 || stamp == 0x7FFFFFFF) return 0.0f;
    return (float)(gWorldTime.Ticks4000 - stamp) * 0.00025f;
}

// The car's position along a road as a fraction of its length, from the road's
// far end when the group runs backwards.
static float RoadFraction(const Road *road, const Car *car, int direction)
{
    // With a road running from 200 to 1200, a car at 450 is at 250 / 1000 = 0.25, or 0.75 when the
    // direction is set. An empty span gives 0 and avoids the division.
    const float span = road->HighestDistance - road->LowestDistance;
    if (!(span > 0.0f)) return 0.0f;
    const float f = (car->RoadPosition.Distance - road->LowestDistance) / span;
    return direction != 0 ? 1.0f - f : f;
}

// Rates of the parameters above, per second: a scene runs over its length, a car's road
// fraction moves at its speed along the road.
static float SceneRate(const CAnimScene *scene)
{
    return scene != nullptr && scene->Length > 0.0f ? 1.0f / scene->Length : 0.0f;
}

static float RoadRate(const Road *road, const Car *car, int direction)
{
    const float span = road->HighestDistance - road->LowestDistance;
    if (!(span > 0.0f)) return 0.0f;
    // Speed has no sign, so the car's forward vector supplies one: a car rolling backwards gets a
    // negative rate. The direction flips it again to match the 1 - f in RoadFraction. At 50 units
    // a second over a span of 1000 the rate is 0.05, or -0.05 with the direction set.
    float v = bLength(*car->GetVelocity());
    if (bDot(*car->GetVelocity(), car->GetForwardVector()) < 0.0f) v = -v;
    return direction != 0 ? -v / span : v / span;
}

float CameraTrack::GetParameterRate(const Car *car) const
{
    if (Group == nullptr) return 0.0f;
    // The cases must stay in step with those of GetParameter, since each gives the pace of the
    // parameter computed there.
    switch (Group->Kind)
    {
    case CAMERA_GROUP_SCENE: return SceneRate(FindScene(FirstSceneId()));
    case CAMERA_GROUP_ROUTE:
    {
        const Road *road = TheRoadNetwork.GetRoad(Group->GetRoadId());
        return road != nullptr && car != nullptr ? RoadRate(road, car, Group->GetDirection()) : 0.0f;
    }
    case CAMERA_GROUP_CATEGORY: return Length > 0.0f ? 1.0f / Length : 0.0f;
    default: return 0.0f;
    }
}

float CameraTrack::GetParameter(const Car *car) const
{
    if (Group == nullptr) return 0.0f;
    switch (Group->Kind)
    {
    case CAMERA_GROUP_SCENE: return SceneFraction(FindScene(FirstSceneId()));
    case CAMERA_GROUP_ROUTE:
    {
        const Road *road = TheRoadNetwork.GetRoad(Group->GetRoadId());
        return road != nullptr && car != nullptr ? RoadFraction(road, car, Group->GetDirection()) : 0.0f;
    }
    case CAMERA_GROUP_CATEGORY:
    {
        const Player *p = PlayerOfCar(car);
        if (p == nullptr || !(Length > 0.0f)) return 0.0f;
        // With a length of 5, two seconds after the stamp give 0.4. Past five seconds the value
        // exceeds 1 and is left so, which GetCurrentKey takes as no key. A stamp ahead of the
        // clock would give a negative value, which becomes 0.
        const float t = CameraEventSeconds(p) / Length;
        return t > 0.0f ? t : 0.0f;
    }
    default: return 0.0f;
    }
}

const CameraKey *CameraTrack::GetCurrentKey(const Car *car, float *start, float *end, float *t) const
{
    const float at = GetParameter(car);
    // The parameter is handed out even when null is returned; start and end are written only when
    // a key is found.
    if (t != nullptr) *t = at;
    if (!(at >= 0.0f && at <= 1.0f)) return nullptr;
    const int i = FindKeyIndex(at);
    if (i < 0) return nullptr;
    if (start != nullptr) *start = Keys[i].Parameter;
    // The last key has no follower to end it, so it holds until 1.
    if (end != nullptr) *end = i + 1 < KeyCount ? Keys[i + 1].Parameter : 1.0f;
    return &Keys[i];
}

float CameraDatabase::GetCurrentParameter(const Car *car) const
{
    // The order sets the precedence: the editor's scrub, then a running scene, then the car's
    // road. GetCurrentParameterRate must test in the same order, or the rate would belong to
    // another parameter.
    if (EditorState > 0) return Scrub;
    if (const CAnimScene *scene = FindScene(FirstSceneId())) return SceneFraction(scene);
    if (car != nullptr)
        if (const Road *road = car->GetRoad()) return RoadFraction(road, car, 0);
    return 0.0f;
}

// The editor's scrub has no pace of its own unless it plays the editor's scene.
float CameraDatabase::GetCurrentParameterRate(const Car *car) const
{
    if (EditorState > 0) return EditorState == 5 ? SceneRate(FindScene(PlayingSceneId)) : 0.0f;
    if (const CAnimScene *scene = FindScene(FirstSceneId())) return SceneRate(scene);
    if (car != nullptr)
        if (const Road *road = car->GetRoad()) return RoadRate(road, car, 0);
    return 0.0f;
}

// ---- scene ground ----

static const CAnimScene *GroundScene(const CameraDatabase &db)
{
    return FindScene(db.EditorState > 0 ? db.PlayingSceneId : FirstSceneId());
}

static void SceneTransform(const CAnimScene *scene, bMatrix4 *out)
{
    *out = scene->Placement; // rotation, then translation
}

static float GroundHeight(const bVector3 &p, int *found)
{
    // A collider made for this one query leaves the cameras' shared collider as it was.
    WorldCollider collider;
    int surface = 0;
    bVector3 normal;
    return collider.GetWorldHeight(p, &surface, &normal, found);
}

float CameraDatabase::GetGroundOffset(const bVector3 &point)
{
    const CAnimScene *scene = GroundScene(*this);
    if (scene == nullptr) return 0.0f;
    bMatrix4 m;
    SceneTransform(scene, &m);
    int found = 0;
    // Outside the editor the reference height is renewed from the ground at the scene's origin. In
    // the editor, or when no ground is found there, the previous reference stays in use.
    if (EditorState <= 0)
    {
        const bVector3 origin(m.v3.x, m.v3.y, m.v3.z);
        const float h = GroundHeight(origin, &found);
        if (found) SceneGroundReference = h;
    }
    bVector3 world;
    // The point comes in the scene's own space and the ground is looked up in the world. If the
    // ground there is at 12.5 and the reference at 10, the offset is 2.5; with no ground found it
    // is 0.
    bMulMatrixVector3(&world, m, point);
    found = 0;
    const float h = GroundHeight(world, &found);
    return found ? h - SceneGroundReference : 0.0f;
}

void CameraDatabase::AddSceneGroundOffset(bVector3 *point) { point->z += GetGroundOffset(*point); }

// ---- usability ----

static bVector3 Unit(const bVector3 &v)
{
    // A vector of no length stays zero, so its dot products are 0. In CanUseKey a key whose eye
    // does not move therefore fails the tests that ask for agreeing movement.
    bVector3 u(0, 0, 0);
    if (bLength(v) > 0.0f) bNormalize(&u, v);
    return u;
}

// Compares the camera shown now with the start of the key, both in the car's frame. A blocked or
// crowded eye point rejects the key first; then the angle between the two views decides which
// further tests apply.
bool CameraDatabase::CanUseKey(const CameraKey *key, Car *car) const
{
    if (key == nullptr || car == nullptr) return false;
    const Player *player = PlayerOfCar(car);
    if (player == nullptr) player = gPlayers[0];
    if (player == nullptr) return false;
    const eView *view = eGetView(player->index + 1);
    const Camera *camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera == nullptr) return false;
    bMatrix4 carMatrix;
    GetCameraCarFrame(car, &carMatrix);
    bMatrix4 m;
    // The car's frame leads to the world, so its inverse brings the camera to where the key's
    // points are. The velocity goes through the direction form, which leaves out the translation.
    eInvertRigidTransform(&m, carMatrix);
    bVector3 camPos, camTarget, camMove;
    bMulMatrixVector3(&camPos, m, camera->position.Vec3());
    bMulMatrixVector3(&camTarget, m, camera->target.Vec3());
    bMulMatrixDirection(&camMove, m, camera->positionVelocity.Vec3());
    const bVector3 cam = Unit(camTarget - camPos);
    camMove = Unit(camMove);
    const bVector3 eye = key->GetEye(0);
    const bVector3 keyDir = Unit(key->GetLook(0) - eye);
    const bVector3 keyMove = Unit(key->GetEye(1) - eye);

    bVector3 eyeWorld;
    bMulMatrixVector3(&eyeWorld, carMatrix, eye);
    bVector3 hit, normal;
    // The cameras' own collider: a camera's look never changes what the car's collider has gathered.
    if (GetCameraCollider()->CheckSegment(*car->GetPosition(), eyeWorld, &hit, &normal, false)) return false;
    if (TheWorld != nullptr && TheWorld->IsNearAnyCar(eyeWorld, 0.5f, car)) return false;

    // Opposite signs mean that the two views look across the car towards different sides.
    if (keyDir.y * cam.y < 0.0f) return false;
    // d is the cosine of the angle between the views. At 120 degrees or more the key is refused,
    // from there down to 90 it is accepted outright, and between 90 and about 30 the eye movements
    // must also agree.
    const float d = bDot(keyDir, cam);
    if (d <= -0.5f) return false;
    if (d < 0.866f) return d <= 0.0f || bDot(keyMove, camMove) > 0.0f;
    // Within about 30 degrees the picture must also change in scale. Each number falls with
    // distance and with a wider lens, so it stands for how large the car appears. 0.10 against
    // 0.04 differs by 0.6 of the larger and passes; 0.10 against 0.06 gives 0.4 and is refused.
    const float a = 1.0f / (bLength(camPos) * bTan((camera->fov & 0xFFFF) / 2));
    const float b = 1.0f / (bLength(eye) * bTan((int)(LensToFov(key->Lens[0]) / 2)));
    const float larger = a > b ? a : b;
    if (!(std::fabs(a - b) / larger > 0.5f)) return false;
    return bDot(keyMove, camMove) > 0.0f;
}

// ---- audio triggers ----

void CameraDatabase::FireAudioTriggers(const CameraTrack *track, float t, const Car *car) const
{
    // Without a track, the database's own keys are used, and only in editor state 5.
    int kind;
    if (track != nullptr)
        kind = track->Group != nullptr ? (int)track->Group->Kind : CAMERA_GROUP_NONE;
    else if (EditorState == 5)
        kind = GroupKind;
    else
        return;
    float d = 0.0f;
    switch (kind)
    {
    case CAMERA_GROUP_SCENE:
    {
        const CAnimScene *scene = FindScene(FirstSceneId());
        if (scene == nullptr || !(scene->Length > 0.0f)) return;
        d = 1.0f / scene->Length;
        break;
    }
    case CAMERA_GROUP_CATEGORY:
    {
        const float length = track != nullptr ? track->Length : TrackLength;
        if (!(length > 0.0f)) return;
        d = 1.0f / length;
        break;
    }
    case CAMERA_GROUP_ROUTE:
    {
        if (track == nullptr)
        {
            d = gCameraPreviewRate;
            break;
        }
        const Road *road = TheRoadNetwork.GetRoad(track->Group->GetRoadId());
        if (road == nullptr && car != nullptr) road = car->GetRoad();
        if (road == nullptr || car == nullptr) return;
        const float length = road->HighestDistance - road->LowestDistance;
        if (!(length > 0.0f)) return;
        d = bLength(*car->GetVelocity()) / length;
        break;
    }
    default: return;
    }
    if (!(d != 0.0f)) return;
    const CameraKey *keys = track != nullptr ? track->Keys : Keys;
    const int count = track != nullptr ? track->KeyCount : KeyCount;
    // The rate may be negative, so the ends are ordered here: t = 0.5 with d = -0.1 covers 0.4 to
    // 0.5. Both ends belong to the window.
    const float lo = d > 0.0f ? t : t + d, hi = d > 0.0f ? t + d : t;
    for (int i = 0; i < count; i++)
        if (keys[i].AudioTrigger != 0 && keys[i].Parameter >= lo && keys[i].Parameter <= hi)
            CameraAudioTrigger(keys[i].AudioTrigger);
}

// ---- lens numbers ----

unsigned int LensToFov(float mm) { return (unsigned int)(2 * bATan(mm, 15.96f)) & 0xFFFF; }

float FovToLens(int fov) { return 15.96f / bTan((fov & 0xFFFF) / 2); }

float LensFovDelta(float mm, float x)
{
    // A forward difference over a hundredth of x, scaled back by 100. Both angles are whole
    // numbers, so the result moves in steps of 100. A longer lens narrows the view, so a positive
    // x gives zero or less.
    const int16_t a = (int16_t)LensToFov(mm + x * 0.01f), b = (int16_t)LensToFov(mm);
    return (float)(a - b) * 100.0f;
}

float ApertureToFNumber(float x)
{
    // Each entry is the one before times the sixth root of two, so six steps double the number:
    // index 6 is 2, index 12 is 4 and index 36 is 64.
    static const float kStops[37] = {
        1.0f,       1.122462f,  1.2599211f, 1.4142135f, 1.587401f,  1.7817974f, 2.0f,       2.2449241f,
        2.5198421f, 2.8284271f, 3.1748021f, 3.5635948f, 4.0f,       4.4898481f, 5.0396842f, 5.6568542f,
        6.3496041f, 7.1271896f, 8.0f,       8.9796963f, 10.079368f, 11.313708f, 12.699208f, 14.254379f,
        16.0f,      17.959393f, 20.158737f, 22.627417f, 25.398417f, 28.508759f, 32.0f,      35.918785f,
        40.317474f, 45.254833f, 50.796833f, 57.017517f, 64.0f};
    // Rounds to the nearest entry and holds the index within the table: 6.4 picks entry 6, which
    // is 2.0, and 6.5 picks entry 7. The limit of 36 must follow the table's size.
    int i = (int)(x + 0.5f);
    if (!(x + 0.5f > 0.0f)) i = 0;
    if (i > 36) i = 36;
    return kStops[i];
}
