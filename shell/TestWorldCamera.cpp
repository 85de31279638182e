// The check runs' fixed world camera for player 0's view (see the header).
#include "shell/TestWorldCamera.h"

#include <cmath>
#include <cstdlib>

#include "anim/cameras/CameraMovers.h"
#include "base/core/PrintChannels.h"
#include "race/coordinator/Player.h"
#include "render/passes/RenderFrame.h"

// The debug world camera's mover type, as the race asks for camera modes.
static const int kDebugWorldCameraType = 2;

bool ParseTestWorldCamera(const char *value, TestWorldCamera *out)
{
    if (value == nullptr) return false;
    float n[7];
    const char *p = value;
    for (int i = 0; i < 7; i++)
    {
        while (*p == ',' || *p == ' ') p++;
        char *end = nullptr;
        n[i] = std::strtof(p, &end);
        if (end == p || !std::isfinite(n[i]) || std::fabs(n[i]) > 1e6f) return false;
        p = end;
    }
    while (*p == ',' || *p == ' ') p++;
    if (*p != 0 || n[0] < 0.0f || n[0] != std::floor(n[0])) return false;
    if (std::hypot(n[4] - n[1], n[5] - n[2]) < 0.01f) return false;
    out->Frame = (int)n[0];
    out->Eye = bVector3(n[1], n[2], n[3]);
    out->Look = bVector3(n[4], n[5], n[6]);
    return true;
}

// The switch as the run was started with it; false without one or with one refused.
static bool ReadTestWorldCamera(TestWorldCamera *out)
{
    const char *value = std::getenv("VX_WORLD_CAMERA");
    if (value == nullptr) return false;
    if (ParseTestWorldCamera(value, out)) return true;
    SysPrintAlert("VX_WORLD_CAMERA: \"%s\" is not a frame and six coordinates; the camera is left alone\n", value);
    return false;
}

void ApplyTestWorldCamera()
{
    static TestWorldCamera sCamera;
    static const bool sOn = ReadTestWorldCamera(&sCamera);
    if (!sOn || eGetRenderedFrameCount() < sCamera.Frame) return;
    Player *player = gPlayersByIndex[0];
    if (player == nullptr) return;
    // A mode change of the race (a scene, the restored chase camera) is undone on the next frame.
    if (player->GetCameraType() != kDebugWorldCameraType && player->SetCameraMode(kDebugWorldCameraType, false) == nullptr)
        return;
    gDebugCameraEye = sCamera.Eye;
    gDebugCameraLook = sCamera.Look;
}
