#pragma once
// The garage's camera views: a table of preset views (camera and car pose) by the part slot being
// looked at, in two sets (set 1 for the car types that need a wider, higher view), and the orbit
// control that turns the car and raises or lowers the camera by pad input.
#include <cstdint>

class SelectCarCameraMover;
struct CarPart;

enum
{
    GARAGE_CAMERA_ROWS = 49,
    GARAGE_CAMERA_AUTO_CYCLE_FIRST = 42,   // "Animate Camera1" .. "Animate Camera7"
    GARAGE_CAMERA_AUDIO_ID = 34,
    GARAGE_CAMERA_VINYL_ID = 64,
};

// A preset view: whether the idle cycle may show it, its label (22 characters), the slot or
// showcase id, the car's spin and front-wheel steer (degrees), field of view, look-at, eye, two
// further camera values and a value kept with the orbit.
struct GarageCameraView
{
    uint8_t AutoCycle;
    const char *Label;
    uint32_t ViewId;
    float Spin, Steer, Fov;
    float Look[3];
    float Eye[3];
    float Values[2];
    float Extra;
};

// The row of a set (0 or 1), index 0..48; null outside.
const GarageCameraView *GetGarageCameraRow(int set, int index);
// The initial camera of a set.
const GarageCameraView *GetGarageInitialCamera(int set);
// The view of a slot or showcase id in a set: the special engine row for ids 13, 68 and 155 in
// set 1 with the special-engine flag, the audio view for the trunk audio slots 35..46, the vinyl
// row of the part's kind for the vinyl layers 64..67; null when the set has none.
const GarageCameraView *FindGarageCameraView(uint32_t viewId, int set, bool specialEngine, const CarPart *part);

// The spin of a view change: the shorter way round from the current angle to the target (both
// taken into [0, 360)); positive adds. An exact half turn subtracts.
float GarageSpinDelta(float current, float target);

// The orbit input of both pad ports.
struct GarageOrbitControl
{
    SelectCarCameraMover *Mover = nullptr;
    int32_t Enabled = 0;
    int32_t PadPort = -2;          // both ports
    float YawSpeed = 0.0f, PitchSpeed = 0.0f;   // -1..1
    float PresetSpin = 0.0f, PresetSteer = 0.0f;
    float AppliedYaw = 0.0f, AppliedPitch = 0.0f;
    float Extra = 0.0f;
    int32_t LastPort = -1;
    uint8_t MouseWheelLastFrame = 0;   // the wheel turned in the last frame (it counts as input twice)

    // Registers the handlers of the orbit events on both ports; Shutdown removes them.
    void Init();
    void Shutdown();
    // One pad event (value 0..255); nothing while disabled or under a magazine page.
    void HandleEvent(int port, int eventType, int value);
    // Hands the speeds to the mover; zeroes them when the orbiting pad is gone. Whether any
    // speed is non-zero.
    bool Apply();
};

// The process-wide values of the garage camera: the idle cycle's switch, the last input's time
// (on the garages' clock), the render frame of the last arrival and the last cycled row.
struct GarageCameraIdle
{
    uint8_t AutoCycle = 0;
    double Clock = 0.0;            // the garages' frame time summed, seconds
    double LastInputTime = 0.0;
    int32_t ArrivalFrame = 0;
    int32_t LastRow = GARAGE_CAMERA_ROWS - 1;
    // The renderer's count of drawn frames (tests count their own).
    int (*GetRenderFrame)();
};
extern GarageCameraIdle gGarageCameraIdle;
