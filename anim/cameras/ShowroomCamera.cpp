// The showroom camera of the garage and car-select screens: manual control
// within limits, or a glide from the current shot to a requested one with an
// ease-in-out over a time that follows from how far everything moves.
#include <cmath>

#include "anim/cameras/CameraMovers.h"
#include "anim/cameras/CameraUpdate.h"
#include "base/bAngle.h"
#include "render/engine/eMatrices.h"

// The shot in current is what gets drawn: each Update changes it by held input or by a move, then
// builds the camera matrix from it, also after arrival. StartMove is the common entry for glides;
// it copies current as the start, so a new request may interrupt a running move without a jump.
// Input is refused while moving and brings back manual control afterwards. Roll stays out of the
// blending and is carried separately.
SelectCarCameraMover::SelectCarCameraMover(int viewIndex)
    : CameraMover(viewIndex, CAMERA_MOVER_SELECT_CAR), moveState(SHOWROOM_MANUAL), temporaryMove(0), home(),
      current(), moveStart(), moveEnd(), turnInput(0.0f), zoomInput(0.0f), elapsed(0.0f), duration(0.0f),
      minimumDuration(2.5f), saveOnArrival(0), freeCamera(0)
{
}

// Takes effect at once, with no glide. The roll in the given shot is ignored in favour of the one
// home already had.
void SelectCarCameraMover::SetHome(const ShowroomShot &shot)
{
    const float roll = home.roll;
    home = shot;
    home.roll = roll;
    current = shot;
    current.roll = home.roll;
}

// Set in all three shots because a move never blends roll: current holds the drawn value, and
// StartMove carries over the one in moveEnd.
void SelectCarCameraMover::SetRoll(float degrees) { current.roll = moveStart.roll = moveEnd.roll = degrees; }

void SelectCarCameraMover::StartMove(const ShowroomShot &shot, float a, float b)
{
    moveState = SHOWROOM_MOVING;
    moveStart = current;
    const float roll = moveEnd.roll;
    moveEnd = shot;
    moveEnd.roll = roll;  // roll is no part of a move
    elapsed = 0.0f;
    // Comes last, since ComputeDuration reads moveStart, moveEnd and minimumDuration.
    duration = ComputeDuration(a, b);
}

void SelectCarCameraMover::GoToPreset(const ShowroomShot &shot, float a, float b, bool slow)
{
    // Must be set before StartMove, which uses it as the lower limit. It stays in force until
    // ReturnFromPreset restores 2.5.
    minimumDuration = slow ? 10.0f : 0.3f;
    temporaryMove = 1;
    StartMove(shot, a, b);
}

// Returns false and does nothing unless a preset is active. Without goBack the camera stays with
// the preset's shot or move, and only the normal minimum duration comes back.
bool SelectCarCameraMover::ReturnFromPreset(bool goBack)
{
    if (!temporaryMove) return false;
    minimumDuration = 2.5f;
    if (goBack) StartMove(home, 0.0f, 0.0f);
    temporaryMove = 0;
    return true;
}

void SelectCarCameraMover::ReturnHome() { StartMove(home, 0.0f, 0.0f); }

void SelectCarCameraMover::GoTo(const ShowroomShot &shot)
{
    // Update makes the shot the new home once the move arrives, so a later ReturnHome leads here.
    saveOnArrival = 1;
    StartMove(shot, 0.0f, 0.0f);
}

void SelectCarCameraMover::SetTurnInput(float x)
{
    if (moveState == SHOWROOM_MOVING) return;
    moveState = SHOWROOM_MANUAL;
    // The value is held and applied in each manual frame until another call replaces it.
    turnInput = x;
}

void SelectCarCameraMover::SetZoomInput(float x)
{
    if (moveState == SHOWROOM_MOVING) return;
    moveState = SHOWROOM_MANUAL;
    zoomInput = x;
}

void SelectCarCameraMover::ResumeManual()
{
    if (moveState != SHOWROOM_MOVING) moveState = SHOWROOM_MANUAL;
}

float SelectCarCameraMover::ComputeDuration(float a, float b) const
{
    const float dt = CameraFrameStep();
    float largest = 0.0f;
    auto scalar = [&](float s, float e) {
        // A frame step of zero would divide by zero, so such a channel is left out and the minimum
        // still applies.
        if (s != e && dt > 0.0f) largest = std::fmax(largest, std::fabs(s - e) / (dt * 50.0f));
    };
    auto point = [&](const bVector3 &s, const bVector3 &e) {
        const float d = bDistBetween(s, e);
        if (d >= 0.001f && dt > 0.0f) largest = std::fmax(largest, d / (2.2f * dt));
    };
    scalar(moveStart.fov, moveEnd.fov);
    scalar(moveStart.focusCentre, moveEnd.focusCentre);
    scalar(moveStart.focusRange, moveEnd.focusRange);
    point(moveStart.look, moveEnd.look);
    point(moveStart.eye, moveEnd.eye);
    if (a != b) largest = std::fmax(largest, std::fabs(a - b));
    return std::fmax(largest * 0.0055f, minimumDuration);
}

float ShowroomEase(float k)
{
    const float kRadians = 3.14159265f / 180.0f;
    return (std::sin((180.0f * k - 90.0f) * kRadians) + 1.0f) * 0.5f;
}

void BuildShowroomMatrix(bMatrix4 *out, const ShowroomShot &shot)
{
    bVector3 d, side, up;
    bNormalize(&d, shot.look - shot.eye);
    // A level view along +x gives side (0,-1,0) and up (0,0,-1), so this up points down in the
    // world. A vertical view leaves the cross product without length, so the eye must not be
    // straight above or below the look point.
    bCross(&side, bVector3(0, 0, -1), d);
    bNormalize(&side, side);
    bCross(&up, d, side);
    bNormalize(&up, up);
    // Turning about the view direction leaves d itself unchanged. Only positive angles are
    // applied.
    if (shot.roll > 0.00001f)
    {
        bMatrix4 r;
        eMatrixRotateAxis(&r, d, (uint16_t)bDegToAng(shot.roll));
        bMulMatrixDirection(&side, r, side);
        bMulMatrixDirection(&up, r, up);
    }
    // Columns are the camera's axes (x side, y up the rows' down, z ahead); the eye goes to the origin.
    bIdentity(out);
    const bVector3 axes[3] = {side, up, d};
    for (int c = 0; c < 3; c++)
    {
        (*out)(0, c) = axes[c].x;
        (*out)(1, c) = axes[c].y;
        (*out)(2, c) = axes[c].z;
        (*out)(3, c) = -bDot(shot.eye, axes[c]);
    }
}

static float Lerp(float a, float b, float e) { return a + e * (b - a); }

void SelectCarCameraMover::Update()
{
    if (camera == nullptr) return;
    const float dt = CameraFrameStep();
    if (moveState == SHOWROOM_MANUAL)
    {
        // Full input moves the eye by 30 units a second in y and 6 in z, that is 0.6 and 0.12 for
        // a step of 0.02. The look point stays put, so the view swings round it.
        current.eye.y -= dt * 60.0f * turnInput * 0.5f;
        current.eye.z += dt * 60.0f * zoomInput * 0.1f;
        if (!freeCamera)
        {
            // Applied in every manual frame, even without input, so a shot outside the limits is
            // pulled in as soon as manual control resumes.
            current.eye.z = std::fmin(std::fmax(current.eye.z, 1.2f), 5.2f);
            current.eye.y = std::fmin(std::fmax(current.eye.y, -6.5f), -0.1f);
        }
    }
    else if (moveState == SHOWROOM_MOVING)
    {
        elapsed += dt;
        // The end of the move and a duration of zero both give 1, without a division.
        const float k = duration > elapsed && elapsed > 0.0f ? elapsed / duration : 1.0f;
        const float e = ShowroomEase(k);
        current.fov = Lerp(moveStart.fov, moveEnd.fov, e);
        current.look = moveStart.look + (moveEnd.look - moveStart.look) * e;
        current.eye = moveStart.eye + (moveEnd.eye - moveStart.eye) * e;
        current.focusCentre = Lerp(moveStart.focusCentre, moveEnd.focusCentre, e);
        current.focusRange = Lerp(moveStart.focusRange, moveEnd.focusRange, e);
        if (k >= 1.0f)
        {
            moveState = SHOWROOM_ARRIVED;
            if (saveOnArrival)
            {
                // Cleared here so that later moves, such as those to presets, leave home alone.
                saveOnArrival = 0;
                const float roll = home.roll;
                home = current;
                home.roll = roll;
            }
        }
    }
    bMatrix4 m;
    BuildShowroomMatrix(&m, current);
    camera->fov = bDegToAng(current.fov);
    camera->focusRange = current.focusRange;
    camera->focusCentre = current.focusCentre;
    camera->SetCameraMatrix(m, dt);
}
