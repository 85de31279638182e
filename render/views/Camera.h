#pragma once
// A camera as the views read it. Camera movers write the lens and clip values
// field by field and hand over a new view matrix through SetCameraMatrix,
// which derives the eye position, viewing direction and target point from it
// and keeps the previous placement so that every value has a rate of change
// per second. The view matrix takes world points (row vectors) to the
// camera's frame, the camera looking along its z axis with y down the screen.
// The shake settings (two noise layers of four channels: x and y offsets,
// pitch and yaw) are applied by ApplyShake.
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

class Car;

// The lens and placement state that SetCameraMatrix keeps a previous copy of.
struct CameraState
{
    bMatrix4 matrix;
    bVector4 position;
    bVector4 direction;
    bVector4 target;
    bVector4 noiseFrequency1;
    bVector4 noiseAmplitude1;
    bVector4 noiseFrequency2;
    bVector4 noiseAmplitude2;
    float focalDistance;
    float focusCentre;     // 0 with focusRange 0: no depth of field
    float focusRange;
    float nearClip;
    float farClip;
    int32_t fov;           // 16-bit angle
    float letterbox;
};

struct Camera : CameraState
{
    CameraState previous;      // the state at the previous placement
    CameraState placed;        // the state this placement leaves (the next one's previous)
    bVector4 positionVelocity;
    bVector4 directionVelocity;
    bVector4 targetVelocity;
    bVector4 noiseVelocity[4];
    float lensVelocity[5];     // focalDistance, focusCentre, focusRange, nearClip, farClip
    int16_t fovVelocity;
    uint8_t resetHistory;      // drop the history at the next placement
    float frameTime;
    int32_t resetTick;         // fixed-rate tick of the last history reset
    Car *hiddenCar;            // the car the camera sits in
    int32_t hideAll;

    Camera();
    // Places the camera; a time step above 0 also gives every value its rate.
    void SetCameraMatrix(const bMatrix4 &matrix, float timeStep);
    // Adds the shake of the noise settings at a time in seconds to a camera
    // matrix in place (in the camera's own frame).
    void ApplyShake(bMatrix4 *matrix, float time, float scale) const;
    // A shake angle (16-bit) corrected for the field of view, so that it
    // covers the same share of the screen as at 60 degrees.
    int ScaleShakeAngle(int angle) const;
};

// Integer-lattice value noise in about -1..1, linear between the lattice points.
float ValueNoise(float x);
// Six octaves of value noise, each at twice the frequency and half the amplitude.
float FractalNoise(float x);
