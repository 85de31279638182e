#pragma once
// The garage car's pose on its turntable disc and the hydraulics preview: each wheel lifted by a
// small sum of sine waves chosen by the installed hydraulics part, the body following its four
// wheels, and the hydraulic sounds as wheels rise and land.
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

struct WheelTuning;

// The height of a disc's surface above the showroom floor.
const float GaragePlatformHeight = 0.15f;

// A sine term of a wheel's activation: amplitude x sin(phase x frequency + offset radians) + offset.
struct HydraulicsTerm
{
    int32_t Enabled;
    float Amplitude;
    float Frequency;
    float PhaseOffset;
    float Offset;
};

// The motion of one hydraulics level (1..3).
struct HydraulicsMotion
{
    float PhaseRate;
    float RiseFactor;
    float LiftScale;
    float MaximumLift;
    float BaseLift;
    float TiltFactor;
    float ClampLow, ClampHigh;
    int32_t Analogue;   // 0: activations become 0 or 1 before clamping
    HydraulicsTerm Terms[4][3];
};

// The row of a level 1..3; null for others.
const HydraulicsMotion *GetHydraulicsMotion(int level);

// What a frame of the hydraulics reads: the level the installed part asks for (0 with the preview
// off or no car), whether a car is shown, the suspension upgrade amount and the car type's front
// and rear drops (the bases' shares), and whether the front end's sounds may play.
struct HydraulicsInput
{
    float FrameTime;
    int32_t Level;
    bool HasCar;
    float SuspensionAmount;
    float FrontDrop, RearDrop;
    bool SoundsOn;
};

struct GarageHydraulics
{
    int32_t Level = 0;
    float MaximumLift = 10.0f;
    float Tilt = 0.0f;
    float Phase = 0.0f;
    float Lift[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t OverLift[4] = {0, 0, 0, 0};
    int32_t Cue[4] = {0, 0, 0, 0};   // 0 resting, 1 fully up, 2 rising, 3 falling

    // One frame: the wheels move toward their targets; sounds go through the player (front-end
    // sound ids).
    void Update(const HydraulicsInput &in, void (*playSound)(int id));
};

// The process-wide preview switch the shops set while the hydraulics slot is highlighted.
extern int32_t gGarageHydraulicsPreview;

// A posed car: the body's rows and place, and the four wheel matrices in car space.
struct GarageCarPose
{
    bMatrix4 Body;
    bVector3 Position;
    bMatrix4 Wheels[4];
};

// Poses a car on a disc: the disc's place (x, y) turned by the carousel angle, the car turned on
// it by the spin, its wheels (0 and 1 front, 0 and 2 on one side) lifted, the front pair steered.
void PoseGarageCar(const WheelTuning *wheels, float discX, float discY, float carouselAngle, float spinAngle,
                   float steerAngle, const float *lift, float maximumLift, GarageCarPose *out);
