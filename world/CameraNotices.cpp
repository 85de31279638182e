/*
 * Keeps one static record of the latest camera cut and near-camera position, each stamped with the
 * current world tick; readers get it by const reference.
 */
#include "world/CameraNotices.h"

#include "base/WorldTime.h"

static CameraNotices sNotices = {0, -1, 0, bVector3(0, 0, 0), 0};

void NotifyCameraCut()
{
    sNotices.CutCount++;
    sNotices.LastCutTick = (int32_t)gWorldTime.Ticks4000;
}

void WakeWorldObjectsNearCamera(const bVector3 &position)
{
    sNotices.HasNearCamera = 1;
    sNotices.NearCamera = position;
    sNotices.NearCameraTick = (int32_t)gWorldTime.Ticks4000;
}

const CameraNotices &GetCameraNotices() { return sNotices; }

void ResetCameraNotices() { sNotices = {0, -1, 0, bVector3(0, 0, 0), 0}; }
