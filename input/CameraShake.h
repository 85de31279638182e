#pragma once
// Camera shake: one decaying, flickering offset per player that the cameras
// turn into small rotations of the view. Collisions of a player's car start
// it.

#include "base/Graph.h"
#include "base/bMatrix.h"
#include "base/bVector.h"

enum
{
    CAMERA_SHAKE_COUNT = 2,
};

// Built at program start as at rest: no envelope, time scale 1, flicker rate 17.
struct CameraShake
{
    bVector3 Direction = bVector3(0, 0, 0);  // the shake vector negated
    const Graph *Envelope = nullptr;         // null = idle
    float Time = 0.0f;
    float Duration = 1.0f;                   // the time scale: frame time is divided by it
    float Frequency = 17.0f;                 // the flicker rate
};

extern CameraShake gCameraShakes[CAMERA_SHAKE_COUNT];
extern bool gCameraShakeTestRequest;

void ResetCameraShakes();
void StartCameraShake(int shake, const bVector3 &offset, float duration, float frequency);
bVector3 GetCameraShakeOffset(int shake);
// The shake's envelope value now, 0 when idle.
float GetCameraShakeValue(int shake);
void UpdateCameraShakes(float dt);
void ShakeOnImpact(int player, const bVector3 &impulse);
// Turns a camera matrix by the shake of its kind (1 or 3: shake 0, 2: shake 1).
void ApplyCameraShake(int kind, bMatrix4 *camera);
