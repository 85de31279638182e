#pragma once
// The listeners: once per paced audio frame the camera and car of player 1
// (and of player 2 on a shared screen) are copied into the listener records
// that the positional sounds read. Two players' listeners close together are
// blended toward each other so that one sound does not jump between them.
// The ground plane is the world's (x, y); z is up.

#include <cstdint>

class Car;

// What the listener reads of a player's camera.
struct ListenerCameraView
{
    float Position[3];
    float Facing[3];
    float Up[3];
    int32_t CameraKind;
};

// What the listener reads of the cameras: the view of the camera that follows
// a car (false when it has none), the camera code's override flags and scene
// counter.
struct AudioCameraLinks
{
    bool (*GetCarCameraView)(Car *car, ListenerCameraView *out);
    bool (*AnyCameraOverride)();
    int (*SceneCameraCount)();
};
extern AudioCameraLinks gAudioCameraLinks;
void ResetAudioCameraLinks();

struct ListenerRecord
{
    Car *CameraCar;
    float CameraPosition[3];
    float CameraFacing3[3];
    float CameraUp[3];
    float Facing[2];           // normalised ground-plane camera facing
    float BlendedFacing[2];
    float CarPosition[2];      // ground plane (x, y)
    float CameraToCar[2];
    float CarFacing[2];        // normalised heading pair
    float CameraXZ[2];         // ground-plane camera position copies
    float BlendedCameraXZ[2];
    int32_t Environment;
    int32_t PreviousEnvironment;
};

// Listener 1 and 2.
extern ListenerRecord gListeners[2];

// The ground-plane distance under which the listeners are blended.
const float LISTENER_BLEND_DISTANCE = 20.0f - 5.0f;

struct ListenerUpdater
{
    virtual ~ListenerUpdater() {}
    void Update();
};

// Blends two listeners whose cars are d apart (no blend from 15 on).
void BlendListeners(ListenerRecord *a, ListenerRecord *b);
