#include "tools/DemoCameraData.h"

#include "tools/CarDataWriter.h"

// Per car: how long and high it sits (the placements scale with it) and its top speed.
struct DemoCameraShape
{
    float Length;     // the chase distance grows with the car
    float Height;
    float SpeedScale; // m/s
};

static const DemoCameraShape kShapes[3] = {
    {1.0f, 1.0f, 70.0f},   // COUPE
    {0.9f, 1.05f, 60.0f},  // HATCH
    {1.1f, 0.95f, 75.0f},  // MUSCLE
};

void AddDemoCameraTable(CarTypeDesc *d, int index)
{
    const DemoCameraShape &s = kShapes[index >= 0 && index < 3 ? index : 0];
    // Type, pitch (16-bit angle), forward, height, side.
    d->Cameras = {
        {0, 0x0400, -6.5f * s.Length, 2.1f * s.Height, 0.0f},  // near chase
        {1, 0x0300, -9.0f * s.Length, 2.8f * s.Height, 0.0f},  // far chase
        {2, 0x0000, 2.1f * s.Length, 0.55f * s.Height, 0.0f},  // bumper
        {3, 0x0040, -0.25f * s.Length, 1.15f * s.Height, -0.35f}, // driver's seat
        {4, 0x0100, 0.9f * s.Length, 1.25f * s.Height, 0.0f},  // hood
        {5, 0x0600, -4.5f * s.Length, 3.4f * s.Height, 0.0f},  // high chase
    };
    d->SplitCameras = {
        {0, 0x0480, -5.5f * s.Length, 1.9f * s.Height, 0.0f},
        {1, 0x0380, -7.5f * s.Length, 2.5f * s.Height, 0.0f},
        {2, 0x0000, 2.1f * s.Length, 0.55f * s.Height, 0.0f},
        {4, 0x0100, 0.9f * s.Length, 1.25f * s.Height, 0.0f},
    };
    d->CameraSpeedScale = s.SpeedScale;
}
