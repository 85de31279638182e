// The track camera, and the database's choice of a track for a car.
#include "anim/cameras/IceCameraMover.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "anim/cameras/CameraCategories.h"
#include "anim/cameras/CameraUpdate.h"
#include "anim/scenes/AnimSceneManager.h"
#include "base/PresentationRandom.h"
#include "base/bAngle.h"
#include "race/world/Car.h"
#include "render/engine/eMatrices.h"
#include "render/views/eView.h"
#include "world/paths/TrackPathManager.h"
#include "world/roads/RoadNetwork.h"

// Plays keyed camera tracks and decides which track and key apply to a car. SelectKey loads the
// current key's two ends into blends that run over the key's fraction from 0 to 1, and Update
// evaluates them, maps eye and look point from their spaces to the world, then adds lag, shake,
// constraints, focus and screen effects. The database side picks a track by route, scene or
// weighted category and supplies the slopes that join neighbouring keys. The track is held from
// construction to destruction, and the choice of key must come before evaluation since the blends
// hold just one key.
int32_t gCameraCuts;

// Turns averaged acceleration into a shift of the view. The z limits are uneven, so the shift can
// reach 1 one way but only 0.2 the other.
static const bVector3 kLagScale(0.05f, 0.05f, 0.02f);
static const bVector3 kLagMin(-1.0f, -1.0f, -0.2f);
static const bVector3 kLagMax(1.0f, 1.0f, 1.0f);

// A length of 1 makes the key fraction itself the curve parameter. These blends are evaluated at a
// given fraction and not advanced by time, so they stay idle.
static void InitSegment(CubicBlend *b)
{
    b->Duration = 1.0f;
    b->EndT = 1.0f;
    b->Continuous = 0;
    b->State = CUBICBLEND_IDLE;
}

template <typename B> static void InitSegments(B *b)
{
    for (CubicBlend &a : b->Axis) InitSegment(&a);
}

// A cubic segment from a start value and slope to an end value and slope.
static void SetSegment(CubicBlend *b, float start, float end, float startSlope, float endSlope)
{
    b->Position = start;
    b->Target = end;
    b->Velocity = startSlope;
    b->TargetVelocity = endSlope;
    // The curve is derived from the four values above, so it has to be rebuilt after any of them
    // is written, as the glide in SelectKey also does.
    b->ComputeCoefficients();
}

static float Lerp(float a, float b, float f) { return a + (b - a) * f; }

IceCameraMover::IceCameraMover(int viewIndex, Car *c, CameraTrack *t)
    : CameraMover(viewIndex, CAMERA_MOVER_ICE), car(c), keyStart(0), keyEnd(1), eyeSpace(0), lookSpace(0),
      currentKey(nullptr), track(t), obstructed(0), effectSlot(-1), effectStrength(0), effectGainMix(0), effectGain(0),
      lastVelocity(0, 0, 0)
{
    if (camera != nullptr)
    {
        camera->hiddenCar = nullptr;
        camera->hideAll = 0;
        camera->resetHistory = 1;
    }
    InitSegments(&eyeBlend);
    InitSegments(&lookBlend);
    for (CubicBlend *b : {&fovBlend, &nearClipBlend, &noiseMagnitudeBlend, &noiseFrequencyBlend, &focalDistanceBlend,
                          &apertureBlend, &letterboxBlend, &fxIntensityBlend, &fxBloomBlend})
        InitSegment(b);
    InitSegments(&fxTintBlend);
    InitSegments(&fxGainBlend);
    InitSegments(&lagBlend);
    // The lag is the exception among these blends: it chases a moving target over time through
    // SetTarget and Update.
    for (CubicBlend &a : lagBlend.Axis) a.Continuous = 1;
    motionAverage.Clear();
    effectTint[0] = effectTint[1] = effectTint[2] = 0.0f;
    bIdentity(&cutFrame);
    // Starting from the car's real velocity keeps the first lag sample from reading the whole
    // speed as one frame of acceleration.
    if (car != nullptr) lastVelocity = *car->GetVelocity();
    // The hold comes before SelectKey reads the track's keys, and the destructor gives it back, so
    // each mover pairs one hold with one release.
    HoldCameraTrack(track);
    SelectKey(true);
}

// Clears the letterbox and focus settings, which would otherwise stay on the camera for the next
// mover, and then releases the track.
IceCameraMover::~IceCameraMover()
{
    if (camera != nullptr)
    {
        camera->letterbox = 0.0f;
        camera->focusCentre = 0.0f;
        camera->focusRange = 0.0f;
        camera->resetHistory = 1;
    }
    effectSlot = -1;
    LetGoCameraTrack(track);
}

// A key from 0.2 to 0.6 at t = 0.3 gives 0.25. A key of zero length gives 0 instead of a division
// by zero. The result is not clamped, so a t outside the key gives a fraction outside 0 to 1.
float IceCameraMover::KeyFraction(float t) const
{
    const float span = keyEnd - keyStart;
    return span != 0.0f ? (t - keyStart) / span : 0.0f;
}

static bVector3 Evaluate3(const CubicBlend3 &b, float f, bool cubic)
{
    float v[3];
    for (int i = 0; i < 3; i++)
    {
        const CubicBlend &a = b.Axis[i];
        // The straight path uses just the end values and ignores the slopes.
        v[i] = cubic ? a.GetPosition(f) : Lerp(a.Position, a.Target, f);
    }
    return bVector3(v[0], v[1], v[2]);
}

bVector3 IceCameraMover::GetEye(float f) const
{
    return Evaluate3(eyeBlend, f, currentKey != nullptr && currentKey->EyeInterpolation != 0);
}

bVector3 IceCameraMover::GetLook(float f) const
{
    return Evaluate3(lookBlend, f, currentKey != nullptr && currentKey->LookInterpolation != 0);
}

int IceCameraMover::GetFov(float f) const
{
    // The field of view shares the eye's interpolation flag, so a zoom keeps the same kind of
    // motion as the move it belongs to.
    const bool cubic = currentKey != nullptr && currentKey->EyeInterpolation != 0;
    return (int)(cubic ? fovBlend.GetPosition(f) : Lerp(fovBlend.Position, fovBlend.Target, f));
}

void IceCameraMover::GetTint(float f, float out[3]) const
{
    for (int i = 0; i < 3; i++) out[i] = Lerp(fxTintBlend.Axis[i].Position, fxTintBlend.Axis[i].Target, f);
}

void IceCameraMover::GetGain(float f, float out[2]) const
{
    for (int i = 0; i < 2; i++) out[i] = Lerp(fxGainBlend.Axis[i].Position, fxGainBlend.Axis[i].Target, f);
}

static void CarFrame(const Car *car, bMatrix4 *m) { GetCameraCarFrame(car, m); }

// Reports false and leaves the matrix untouched when no scene is found, so callers must have a
// fallback ready.
static bool SceneFrame(bMatrix4 *m)
{
    const CAnimScene *scene = FindScene(FirstSceneId());
    if (scene == nullptr) return false;
    *m = scene->Placement; // rotation, then translation
    return true;
}

// Finds the key for the present moment and reloads the blends when it differs from the last one,
// or when forced. It also decides whether the change is a cut, and for a smooth entry it replaces
// one end of the key with the camera's present state.
void IceCameraMover::SelectKey(bool force)
{
    CameraDatabase &db = TheCameraDatabase;
    const CameraKey *r;
    // The database may choose another track than the mover's own and reports it here. The slopes
    // below need that track to find the right neighbour keys.
    const CameraTrack *playing = track;
    if (track != nullptr && db.EditorState < 1)
        r = track->GetCurrentKey(car, &keyStart, &keyEnd, nullptr);
    else
        r = db.GetCurrentKeyForCar(car, &playing, &keyStart, &keyEnd, nullptr);
    // A track whose chunk unloaded while it played has lost its keys, the current one with them.
    if (track != nullptr && track->Keys == nullptr) currentKey = nullptr;
    const CameraKey *p = currentKey;
    bool cut = false;
    if (r == p)
    {
        // The blends already hold this key. Loading it again would throw away a glide that was
        // seeded when the key began.
        if (!force) return;
    }
    else if (r != nullptr && p != nullptr)
        cut = !CameraKey::SameState(p, 1, r, 0);
    else if (r != nullptr)
        cut = r->SmoothEntry == 0;
    else
        cut = p->SmoothEntry == 0;
    if (cut) gCameraCuts++;
    const bool changed = r != p;
    currentKey = r;
    if (r == nullptr) return;
    eyeSpace = r->EyeSpace;
    lookSpace = r->LookSpace;
    bVector3 eyeSlope[2], lookSlope[2];
    float lensSlope[2];
    for (int w = 0; w < 2; w++) db.ComputeKeyTangents(&eyeSlope[w], &lookSlope[w], &lensSlope[w], r, w, playing);
    const bVector3 eye0 = r->GetEye(0), eye1 = r->GetEye(1), look0 = r->GetLook(0), look1 = r->GetLook(1);
    const float e0[3] = {eye0.x, eye0.y, eye0.z}, e1[3] = {eye1.x, eye1.y, eye1.z};
    const float l0[3] = {look0.x, look0.y, look0.z}, l1[3] = {look1.x, look1.y, look1.z};
    const float es0[3] = {eyeSlope[0].x, eyeSlope[0].y, eyeSlope[0].z};
    const float es1[3] = {eyeSlope[1].x, eyeSlope[1].y, eyeSlope[1].z};
    const float ls0[3] = {lookSlope[0].x, lookSlope[0].y, lookSlope[0].z};
    const float ls1[3] = {lookSlope[1].x, lookSlope[1].y, lookSlope[1].z};
    for (int i = 0; i < 3; i++)
    {
        SetSegment(&eyeBlend.Axis[i], e0[i], e1[i], es0[i], es1[i]);
        SetSegment(&lookBlend.Axis[i], l0[i], l1[i], ls0[i], ls1[i]);
    }
    // The lens is converted to an angle at each end, and since that relation is not a straight
    // line, the slope is converted separately at each end's own lens value.
    SetSegment(&fovBlend, (float)LensToFov(r->Lens[0]), (float)LensToFov(r->Lens[1]),
               LensFovDelta(r->Lens[0], lensSlope[0]), LensFovDelta(r->Lens[1], lensSlope[1]));
    // Freezes the car's frame at the moment of the cut. Keys that ignore orientation keep this
    // rotation until the next cut, however the car turns.
    if (cut && car != nullptr) CarFrame(car, &cutFrame);
    if (changed && r->SmoothEntry && camera != nullptr && car != nullptr)
    {
        // Glide from what the view shows now: the camera's eye and target with
        // their velocities, moved into the key's spaces.
        const float step = CameraWorldStep();
        bMatrix4 frame, inverse;
        bool relative = false;
        if (eyeSpace == CAMERA_SPACE_CAR)
            CarFrame(car, &frame), relative = true;
        else if (eyeSpace == CAMERA_SPACE_HYBRID)
            frame = cutFrame;
        else if (eyeSpace != CAMERA_SPACE_SCENE || !SceneFrame(&frame))
            bIdentity(&frame);
        eInvertRigidTransform(&inverse, frame);
        // In the car's space the frame itself moves, so its velocity is removed; a camera keeping
        // pace with the car then enters with no slope.
        const bVector3 carVelocity = relative ? *car->GetVelocity() : bVector3(0, 0, 0);
        bVector3 eye, eyeV, look, lookV;
        bMulMatrixVector3(&eye, inverse, camera->position.Vec3() + camera->positionVelocity.Vec3() * step);
        bMulMatrixDirection(&eyeV, inverse, camera->positionVelocity.Vec3() - carVelocity);
        bMulMatrixVector3(&look, inverse, camera->target.Vec3() + camera->targetVelocity.Vec3() * step);
        bMulMatrixDirection(&lookV, inverse, camera->targetVelocity.Vec3() - carVelocity);
        const float t = track != nullptr ? track->GetParameter(car) : db.GetCurrentParameter(car);
        // The end of the key nearer to the parameter is the one replaced, so a track that runs
        // backward is entered smoothly from its far end.
        const bool atStart = std::fabs(t - keyStart) < std::fabs(t - keyEnd);
        // The blends run over the key's fraction: a velocity per second becomes a slope per unit
        // of fraction by the key's length in seconds (none while the parameter stands still).
        const float rate = track != nullptr ? track->GetParameterRate(car) : db.GetCurrentParameterRate(car);
        // A key 0.2 long at a rate of 0.1 per second lasts 2 seconds, so a velocity of 5 becomes a
        // slope of 10. A parameter running backward gives a negative length, which turns the slope
        // round as well.
        const float seconds = rate != 0.0f ? (keyEnd - keyStart) / rate : 0.0f;
        eyeV = eyeV * seconds;
        lookV = lookV * seconds;
        // This frame already stands at fraction f0 of the key: the seeded end is moved along the
        // slope so that the frame shows the camera's next place, not one frame beyond it.
        const float f0 = KeyFraction(t);
        // With f0 = 0.1 at the start, along is -0.1, so the start value is set back by a tenth of
        // the slope. Near the far end, f0 = 0.9 gives 0.1 and the end value is moved on.
        const float along = atStart ? -f0 : 1.0f - f0;
        eye = eye + eyeV * along;
        look = look + lookV * along;
        const float ev[3] = {eye.x, eye.y, eye.z}, evv[3] = {eyeV.x, eyeV.y, eyeV.z};
        const float lv[3] = {look.x, look.y, look.z}, lvv[3] = {lookV.x, lookV.y, lookV.z};
        for (int i = 0; i < 3; i++)
        {
            CubicBlend &a = eyeBlend.Axis[i], &b = lookBlend.Axis[i];
            if (atStart)
                a.Position = ev[i], a.Velocity = evv[i], b.Position = lv[i], b.Velocity = lvv[i];
            else
                a.Target = ev[i], a.TargetVelocity = evv[i], b.Target = lv[i], b.TargetVelocity = lvv[i];
            a.ComputeCoefficients();
            b.ComputeCoefficients();
        }
        const float fovSlope = (float)camera->fovVelocity * seconds;
        const float fov = (float)camera->fov + fovSlope * along;
        if (atStart)
            fovBlend.Position = fov, fovBlend.Velocity = fovSlope;
        else
            fovBlend.Target = fov, fovBlend.TargetVelocity = fovSlope;
        fovBlend.ComputeCoefficients();
    }
    // Zero slopes make these values level off at both ends of the key. Going from 0 to 1, the
    // curve stands at about 0.16 after a quarter of the key and at 0.5 halfway.
    SetSegment(&nearClipBlend, r->NearClip[0], r->NearClip[1], 0, 0);
    SetSegment(&noiseMagnitudeBlend, r->NoiseMagnitude[0], r->NoiseMagnitude[1], 0, 0);
    SetSegment(&noiseFrequencyBlend, r->NoiseFrequency[0], r->NoiseFrequency[1], 0, 0);
    SetSegment(&focalDistanceBlend, r->FocalDistance[0], r->FocalDistance[1], 0, 0);
    SetSegment(&apertureBlend, r->Aperture[0], r->Aperture[1], 0, 0);
    SetSegment(&letterboxBlend, r->Letterbox[0], r->Letterbox[1], 0, 0);
    SetSegment(&fxIntensityBlend, r->FxIntensity[0], r->FxIntensity[1], 0, 0);
    // Tint and gain are read by GetTint and GetGain as straight lines, so their zero slopes have
    // no effect.
    for (int i = 0; i < 3; i++) SetSegment(&fxTintBlend.Axis[i], r->FxTint[0][i], r->FxTint[1][i], 0, 0);
    for (int i = 0; i < 2; i++) SetSegment(&fxGainBlend.Axis[i], r->FxGain[0][i], r->FxGain[1][i], 0, 0);
    SetSegment(&fxBloomBlend, r->FxBloom[0], r->FxBloom[1], 0, 0);
    // Tied to a change of key, so a forced reload of the same key does not sound the trigger
    // again.
    if (changed && r->AudioTrigger != 0 && (db.EditorState == 0 || db.EditorState == 5))
        CameraAudioTrigger(r->AudioTrigger);
}

// Each space decides what the point moves with. Car space follows the car's place and rotation,
// hybrid adds the car's place but does not turn with it, scene space uses the scene's placement,
// and any other value is taken as world coordinates.
static bVector3 MapOut(const bVector3 &p, int space, const bMatrix4 &carFrame, const bVector3 &carPos,
                       const bMatrix4 &scene)
{
    bVector3 out = p;
    switch (space)
    {
    case CAMERA_SPACE_CAR: bMulMatrixVector3(&out, carFrame, p); break;
    case CAMERA_SPACE_HYBRID: out = p + carPos; break;
    case CAMERA_SPACE_SCENE: bMulMatrixVector3(&out, scene, p); break;
    default: break;
    }
    return out;
}

// Chooses the key, evaluates its blends at the current fraction and builds the view in world
// space. Without a camera, car or key, or without the scene that a key's space needs, it returns
// early and the camera keeps its last view.
void IceCameraMover::Update()
{
    CameraDatabase &db = TheCameraDatabase;
    if (camera == nullptr || car == nullptr) return;
    // Only tracks from a category group may be mirrored, so a mirror left by an earlier choice is
    // cleared for the other groups.
    if (track != nullptr && track->Group != nullptr && track->Group->Kind != CAMERA_GROUP_CATEGORY) CameraMirror = 0;
    obstructed = 0;
    const bool force = db.UndoPending != 0 || db.EditorState > 7;
    // The request is used up before the key is chosen, so one undo forces one reload.
    db.UndoPending = 0;
    SelectKey(force);
    if (currentKey == nullptr) return;
    bMatrix4 scene;
    bIdentity(&scene);
    if ((eyeSpace == CAMERA_SPACE_SCENE || lookSpace == CAMERA_SPACE_SCENE) && !SceneFrame(&scene)) return;
    const float t = track != nullptr ? track->GetParameter(car) : db.GetCurrentParameter(car);
    const float f = KeyFraction(t);
    db.FireAudioTriggers(track, t, car);

    camera->nearClip = nearClipBlend.GetPosition(f);
    camera->fov = GetFov(f) & 0xFFFF;
    bVector3 eye = GetEye(f), look = GetLook(f);

    bMatrix4 carFrame;
    CarFrame(car, &carFrame);
    if (currentKey->IgnoreOrientation)
    {
        // Takes the rotation from the last cut but the present position, so the view travels with
        // the car without turning with it.
        carFrame = cutFrame;
        carFrame.v3 = bVector4(car->Body.position.x, car->Body.position.y, car->Body.position.z, 1.0f);
    }
    // Eye and look point are mapped each from its own space. An eye in world space with a look
    // point in car space gives a fixed camera that pans after the car.
    eye = MapOut(eye, eyeSpace, carFrame, car->Body.position, scene);
    look = MapOut(look, lookSpace, carFrame, car->Body.position, scene);

    const float step = CameraWorldStep();
    if (currentKey->CarSpaceLag)
    {
        const bVector3 v = *car->GetVelocity();
        // Acceleration is the change of velocity over the step. A paused step of zero would divide
        // by zero, so it counts as no acceleration.
        const bVector3 accel = step > 0.0f ? (v - lastVelocity) * (1.0f / step) : bVector3(0, 0, 0);
        motionAverage.Add(accel);
        const float target[3] = {motionAverage.mean.x, motionAverage.mean.y, motionAverage.mean.z};
        lagBlend.SetTarget(target);
        lagBlend.Update(step, 0.0f, 0.0f);
        float pos[3];
        lagBlend.GetPosition(pos);
        const float scale[3] = {kLagScale.x, kLagScale.y, kLagScale.z};
        const float lo[3] = {kLagMin.x, kLagMin.y, kLagMin.z}, hi[3] = {kLagMax.x, kLagMax.y, kLagMax.z};
        for (int i = 0; i < 3; i++)
        {
            pos[i] *= scale[i];
            // An average of 30 along x scales to 1.5 and is cut to 1, while -20 along z scales to
            // -0.4 and is cut to -0.2.
            pos[i] = pos[i] < lo[i] ? lo[i] : (pos[i] > hi[i] ? hi[i] : pos[i]);
        }
        const bVector3 s(pos[0], pos[1], pos[2]);
        // The same shift is taken from both points, so the view slides without changing its
        // direction.
        eye = eye - s;
        look = look - s;
    }
    // Stored whether or not the key uses lag. A key with lag that follows one without then sees a
    // single frame's change, not all the change since lag was last on.
    lastVelocity = *car->GetVelocity();

    bMatrix4 m;
    eCreateLookAtMatrix(&m, eye, look, bVector3(0, 0, 1));

    float magnitude = noiseMagnitudeBlend.GetPosition(f) * 100.0f;
    if (db.EditorState > 0 && db.EditorState != 5 && db.Analog[2] == 0.0f) magnitude = 0.0f;
    const float n = noiseFrequencyBlend.GetPosition(f);
    camera->noiseAmplitude1 = bVector4(0, 0, magnitude, magnitude);
    // The shake drives the last two channels alone. Their frequencies differ, so the two do not
    // swing in step and the motion does not look like a line drawn back and forth.
    camera->noiseFrequency1 = bVector4(0, 0, n * 1000.0f * 0.618f, n * 1000.0f * 0.382f);
    camera->noiseAmplitude2 = bVector4(0, 0, 0, 0);
    camera->noiseFrequency2 = bVector4(0, 0, 0, 0);
    camera->ApplyShake(&m, CameraShakeTime(), 1.0f);

    // The group's kind decides which constraints apply. Category tracks are held against both
    // world and cars, route tracks against cars with the world left to the key, and the rest leave
    // both to the key. Editor states from 11 up switch off the key's own choices.
    const int groupKind = track != nullptr && track->Group != nullptr ? (int)track->Group->Kind : -1;
    const bool editing = db.EditorState >= 11;
    if (groupKind == CAMERA_GROUP_CATEGORY)
    {
        obstructed = ConstrainToWorld(this, &m, car, nullptr) ? 1 : 0;
        ConstrainToCars(this, &m, car, false);
    }
    else if (groupKind == CAMERA_GROUP_ROUTE)
    {
        if (currentKey->ConstrainToWorld && !editing) ConstrainToWorld(this, &m, nullptr, &look);
        ConstrainToCars(this, &m, car, false);
    }
    else if (!editing)
    {
        if (currentKey->ConstrainToWorld) ConstrainToWorld(this, &m, nullptr, &look);
        if (currentKey->ConstrainToCars) ConstrainToCars(this, &m, car, false);
    }

    // Measured between the keyed points after lag but before shake and constraints, so neither
    // makes the focal distance tremble.
    camera->focalDistance = bDistBetween(eye, look);
    camera->SetCameraMatrix(m, step);
    camera->letterbox = letterboxBlend.GetPosition(f) * 0.125f * 0.01f;

    ComputeDepthOfField(apertureBlend.GetPosition(f), focalDistanceBlend.GetPosition(f), camera->fov,
                        &camera->focusCentre, &camera->focusRange);

    const float intensity = fxIntensityBlend.GetPosition(f);
    // Cleared each frame and set again only for a positive intensity, so an effect ends with the
    // key that asked for it.
    effectSlot = -1;
    if (intensity > 0.0f)
    {
        GetTint(f, effectTint);
        effectStrength = intensity * 0.01f;
        float gain[2];
        GetGain(f, gain);
        effectGainMix = gain[0] > 0.0f ? 0.5f : 0.0f;
        effectGain = gain[0] > 0.0f ? gain[0] * 0.01f : 0.0f;
        // A positive first gain selects slot 3 and turns on the gain mix; otherwise slot 0 applies
        // the tint alone.
        effectSlot = gain[0] > 0.0f ? 3 : 0;
    }
}

// Finds the near and far limits of sharpness from the hyperfocal distance H, working in
// thousandths of the distance unit. A lens of 50 at f-number 2 focused at 10 gives H of about
// 41717 and limits of about 8.07 and 13.14, so the centre is 10.6 and the range 5.07.
void ComputeDepthOfField(float aperture, float focalDistance, int fov, float *centre, float *range)
{
    *centre = *range = 0.0f;
    // Written as a negated comparison so that an aperture that is not a number also leaves both
    // outputs at zero.
    if (!(aperture < (float)CAMERA_APERTURE_OFF)) return;
    const float s = (focalDistance > 0.01f ? focalDistance : 0.01f) * 1000.0f;
    const float fl = FovToLens(fov);
    const float N = ApertureToFNumber(aperture);
    const float H = fl * fl / (N * 0.03f) + fl;
    const float nearLimit = (H - fl) * s / (H + s - 2.0f * fl) * 0.001f;
    // Once the focus reaches the hyperfocal distance everything beyond is sharp and the formula
    // would divide by zero or turn negative, so a very large distance stands in for infinity.
    const float farLimit = H - s > 0.00001f ? (H - fl) * s / (H - s) * 0.001f : 100000.0f;
    *centre = (farLimit + nearLimit) * 0.5f;
    *range = farLimit - nearLimit;
}

// ---- the database's side ----

void CameraDatabase::ComputeKeyTangents(bVector3 *eye, bVector3 *look, float *lens, const CameraKey *key, int which,
                                        const CameraTrack *track) const
{
    *eye = bVector3(0, 0, 0);
    *look = bVector3(0, 0, 0);
    *lens = 0.0f;
    if (key == nullptr || key->CameraType == 0) return;
    const int w = which & 1;
    const float L = key->TangentLength[w];
    auto delta3 = [](const float a[3], const float b[3]) { return bVector3(b[0] - a[0], b[1] - a[1], b[2] - a[2]); };
    const bVector3 dEye = delta3(key->Eye[0], key->Eye[1]), dLook = delta3(key->Look[0], key->Look[1]);
    const float dLens = key->Lens[1] - key->Lens[0];
    const CameraKey *n = GetAdjacentKey(key, w == 1, track);
    // Slopes are shared only across a joint where both keys match. At a cut or at the end of a
    // track the key uses its own difference between ends, so it is not bent toward an unrelated
    // neighbour.
    if (n != nullptr && n->CameraType != 0 && CameraKey::SameState(key, w, n, 1 - w))
    {
        const float sk = GetKeySpan(key, track), sn = GetKeySpan(n, track);
        const float B = sn + sk != 0.0f ? sk / (sn + sk) : 0.0f;
        // Weights both keys by their spans so that the speed agrees across the joint. For spans of
        // 1 and 3, B is 0.25 and D is 0.083; with steps of 1 and 3 and a tangent length of 1, the
        // slope is 3 * 0.083 + 0.75 = 1, the same even speed.
        const float D = sn > 0.000001f ? sk * B / sn : B;
        const bVector3 nEye = delta3(n->Eye[0], n->Eye[1]), nLook = delta3(n->Look[0], n->Look[1]);
        const float nLens = n->Lens[1] - n->Lens[0];
        *eye = nEye * (D * L) + dEye * ((1 - B) * L);
        *look = nLook * (D * L) + dLook * ((1 - B) * L);
        *lens = nLens * (D * L) + dLens * ((1 - B) * L);
        return;
    }
    *eye = dEye * L;
    *look = dLook * L;
    *lens = dLens * L;
}

static float CarRouteSpeed(const Car *car) { return bLength(*car->GetVelocity()); }

// Estimates how many seconds the car needs at its present speed to reach the next visible cut in
// its direction of travel. On a road 1000 long, going from 0.5 to a cut at 0.6 at speed 50 takes 2
// seconds. Absent input gives 0, which ChooseTrack treats as too soon.
float CameraDatabase::TimeToNextCut(const CameraTrack *track, const Road *road, float t, const Car *car) const
{
    if (track == nullptr || road == nullptr || car == nullptr) return 0.0f;
    float v = CarRouteSpeed(car);
    if (bDot(*car->GetVelocity(), car->GetForwardVector()) < 0.0f) v = -v;
    int i = track->FindKeyIndex(t);
    if (i < 0) return 0.0f;
    float c;
    if (v >= 0.0f)
    {
        while (i + 1 < track->KeyCount)
        {
            const CameraKey *a = &track->Keys[i], *b = &track->Keys[i + 1];
            // Neighbouring keys whose touching ends are exactly equal play as one shot, so the
            // walk goes on past them to the first joint that differs.
            if (!(a->TangentLength[1] == b->TangentLength[0] && a->Lens[1] == b->Lens[0] &&
                  CameraKey::SamePose(a, 1, b, 0)))
                break;
            i++;
        }
        c = i + 1 < track->KeyCount ? track->Keys[i + 1].Parameter : 1.0f;
    }
    else
    {
        while (i > 0)
        {
            const CameraKey *a = &track->Keys[i], *b = &track->Keys[i - 1];
            if (!(a->TangentLength[0] == b->TangentLength[1] && a->Lens[0] == b->Lens[1] &&
                  CameraKey::SamePose(a, 0, b, 1)))
                break;
            i--;
        }
        c = i > 0 ? track->Keys[i].Parameter : 0.0f;
    }
    // A car that hardly moves will not reach a cut soon. The large value says so and also keeps
    // the division below away from zero.
    if (!(std::fabs(v) > 0.0001f)) return 1000.0f;
    const float length = road->HighestDistance - road->LowestDistance;
    const float r = length * (c - t) / v;
    return r > 0.0f ? r : 0.0f;
}

// A float in [0, x) from the presentation sequence.
static float PresentationFloat(float x) { return (float)bPresentationRandom(65536) / 65536.0f * x; }

// Tries the tracks of the car's road first, when a race route is active, and picks evenly among
// the usable ones. If there are none it falls through to the generic categories, where the chance
// follows each category's intensity.
CameraTrack *CameraDatabase::ChooseTrack(Car *car, float *parameter)
{
    if (car == nullptr) return nullptr;
    if (TheTrackPathManager.RaceRouteActive)
    {
        const Road *road = car->GetRoad();
        const int direction = road != nullptr && (road->Flags & ROAD_AGAINST_TRACK) != 0 ? 1 : 0;
        CameraTrackGroup *g = road != nullptr ? FindRouteGroup(road->Id, direction) : nullptr;
        if (g != nullptr)
        {
            CameraTrack *candidates[64];
            int count = 0;
            float at = 0.0f;
            for (CameraTrack *t = g->Tracks.GetHead(); t != g->Tracks.EndOfList() && count < 64; t = t->GetNext())
            {
                float s, e;
                const CameraKey *k = t->GetCurrentKey(car, &s, &e, &at);
                if (k == nullptr || k->CameraType == 0) continue;
                // Leaves out tracks that would cut again within 1.5 seconds, since such a short
                // shot would only flicker.
                if (TimeToNextCut(t, road, at, car) < 1.5f || !CanUseKey(k, car)) continue;
                candidates[count++] = t;
            }
            if (count > 0)
            {
                if (parameter != nullptr) *parameter = at;
                return candidates[bPresentationRandom((unsigned)count)];
            }
        }
    }
    struct Accepted
    {
        CameraTrack *Track;
        float Share;
        bool Side;
    };
    Accepted accepted[64];
    int count = 0;
    float total = 0.0f;
    const GenericCameraCategory *cats = GetCameraCategories();
    for (int c = 0; c < GENERIC_CAMERA_CATEGORY_COUNT; c++)
    {
        const float w = cats[c].Intensity(car);
        if (!(w > 0.1f)) continue;
        // The weight counts toward the total even if the category ends up with no usable track.
        // The draw can then land beyond the accepted shares, and the result is no track.
        total += w;
        CameraTrackGroup *g = FindGroup(CAMERA_GROUP_CATEGORY, cats[c].Hash);
        if (g == nullptr) continue;
        const int first = count;
        for (CameraTrack *t = g->Tracks.GetHead(); t != g->Tracks.EndOfList() && count < 64; t = t->GetNext())
        {
            if (t->KeyCount < 1 || t->Keys[0].CameraType == 0) continue;
            const bool side = cats[c].Side(car);
            // Set before the key is tested, so the test runs with the side the track would be
            // played on. The global is reset after the loop and set again for the winner alone.
            CameraMirror = side ? 1 : 0;
            // An intensity of 10 or more overrides both tests, so a strong category can repeat a
            // recent track.
            if (w < 10.0f && (!CanUseKey(&t->Keys[0], car) || IsRecent(t))) continue;
            accepted[count++] = {t, 0.0f, side};
        }
        // Splits the weight over the category's tracks, so having more tracks does not make a
        // category likelier. An intensity of 3 with two tracks gives each 1.5.
        for (int i = first; i < count; i++) accepted[i].Share = w / (float)(count - first);
    }
    CameraMirror = 0;
    float r = PresentationFloat(total);
    for (int i = 0; i < count; i++)
    {
        // Walks through the shares until the draw falls inside one. With shares 1.5, 1.5 and 1 and
        // a draw of 2, the first leaves 0.5, which lies within the second.
        if (accepted[i].Share > r)
        {
            CameraMirror = accepted[i].Side ? 1 : 0;
            if (parameter != nullptr) *parameter = 0.0f;
            return accepted[i].Track;
        }
        r -= accepted[i].Share;
    }
    return nullptr;
}

// Outside the editor a playing scene takes precedence over ChooseTrack and supplies both the track
// and its time. In the editor the scrub position drives the database's own keys, and the track
// stays null.
const CameraKey *CameraDatabase::GetCurrentKeyForCar(const Car *car, const CameraTrack **trackOut, float *start,
                                                     float *end, CameraTrackGroup **groupOut)
{
    const CameraTrack *track = nullptr;
    float t = 0.0f;
    if (EditorState < 1)
    {
        const CAnimScene *scene = FindScene(FirstSceneId());
        if (scene != nullptr)
        {
            CameraTrackGroup *g = FindSceneGroup(scene->GetNameHash());
            // The parameter is the part of the scene already played, from 0 to 1. A scene without
            // length stays at its start.
            t = scene->Length > 0.0f ? scene->Time / scene->Length : 0.0f;
            if (g != nullptr)
            {
                char name[32];
                std::snprintf(name, sizeof(name), "Track %d", (int)scene->Param);
                track = g->FindTrack(name);
            }
            if (groupOut != nullptr) *groupOut = g;
        }
        else
        {
            track = ChooseTrack(const_cast<Car *>(car), &t);
            if (track == nullptr) return nullptr;
            if (groupOut != nullptr) *groupOut = track->Group;
        }
    }
    else
    {
        if (GroupKind == CAMERA_GROUP_SCENE && FindScene(PlayingSceneId) == nullptr) return nullptr;
        t = Scrub;
        if (groupOut != nullptr) *groupOut = GetCurrentGroup();
    }
    if (trackOut != nullptr) *trackOut = track;
    // Put as a negated range test so that a parameter that is not a number is refused along with
    // those outside 0 to 1. The track has already been reported to the caller by then.
    if (!(t >= 0.0f && t <= 1.0f)) return nullptr;
    const int i = FindKeyIndex(t, track);
    if (i < 0) return nullptr;
    if (start != nullptr) *start = GetKeyParameter(i, track);
    if (end != nullptr) *end = GetKeyParameter(i + 1, track);
    return track != nullptr ? &track->Keys[i] : &Keys[i];
}
