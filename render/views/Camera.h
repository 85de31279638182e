#pragma once
// A camera as the views read it: its view matrix (world to camera, the camera
// looking along its z axis with y down the screen), position and forward
// vector, clip planes, field of view, the depth-of-field focus, the letterbox
// fraction and the velocity that motion blur reads. Camera movers write it;
// the renderer only reads it, except for the headlight and cube-face cameras
// it places itself.
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

struct Camera
{
    bMatrix4 Matrix;          // world to camera
    bVector3 Position;
    bVector3 Forward;
    bVector3 Velocity;        // m/s, from the last two placements
    float NearPlane;
    float FarPlane;
    uint16_t FieldOfView;     // 16-bit angle of the horizontal view
    float FocusDistance;
    float FocusRange;
    float LetterboxFraction;  // of the screen height, top and bottom each
    float Time;               // world time of the last placement, seconds

    Camera();
    // Places the camera: its view matrix at a world time in seconds. The
    // position and forward vector follow from the matrix; the velocity is the
    // move since the last placement over the time between them (kept when no
    // time has passed).
    void SetCameraMatrix(const bMatrix4 &matrix, float time);
};
