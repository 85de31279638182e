#pragma once
// What the cameras tell the track world once their movers have run: that the
// picture cut (the view jumped instead of moving), and where the first
// player's camera stands, the point the world's near-camera objects wake
// around.
//
// The world keeps both as presentation state: the count of cuts with the
// world tick of the last one, and the near-camera point with the world tick it
// was handed on. No world object sleeps until a camera comes near, and nothing
// of the world step reads these, so a run without camera updates steps the
// same world.
#include <cstdint>

#include "base/bVector.h"

struct CameraNotices
{
    int32_t CutCount;          // cuts told since the last reset
    int32_t LastCutTick;       // world 4000 Hz tick of the last cut, -1 before any
    int32_t HasNearCamera;     // 0 until a first position is handed on
    bVector3 NearCamera;       // the first player's camera position
    int32_t NearCameraTick;    // world 4000 Hz tick it was handed on
};

// Tells the world that the camera cut.
void NotifyCameraCut();
// Hands the world the first player's camera position for its near-camera objects.
void WakeWorldObjectsNearCamera(const bVector3 &position);

const CameraNotices &GetCameraNotices();
// Back to no cut and no position (world creation and tests).
void ResetCameraNotices();
