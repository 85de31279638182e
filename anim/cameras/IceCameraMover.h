#pragma once
// The track camera: plays a camera track (scene, route or category), or the
// camera editor's key list while the editor is open. Each frame it finds the
// current key for its car, blends the key's channels at the key's fraction,
// places eye and look from their spaces and writes the view's camera.
#include "anim/cameras/CameraDatabase.h"
#include "anim/cameras/CameraMovers.h"
#include "base/CubicBlend.h"

class IceCameraMover : public CameraMover
{
  public:
    Car *car;
    CubicBlend3 eyeBlend, lookBlend;
    CubicBlend fovBlend, nearClipBlend, noiseMagnitudeBlend, noiseFrequencyBlend, focalDistanceBlend, apertureBlend,
        letterboxBlend, fxIntensityBlend;
    CubicBlend3 fxTintBlend;
    CubicBlend2 fxGainBlend;
    CubicBlend fxBloomBlend;
    CameraMotionAverage motionAverage;
    CubicBlend3 lagBlend;
    float keyStart, keyEnd;
    int32_t eyeSpace, lookSpace;
    const CameraKey *currentKey;
    CameraTrack *track;
    int32_t obstructed;
    bMatrix4 cutFrame;
    // The colour effect the mover gives its view: slot 0 or 3, -1 none.
    int32_t effectSlot;
    float effectTint[3], effectStrength, effectGainMix, effectGain;
    bVector3 lastVelocity;

    IceCameraMover(int view, Car *car, CameraTrack *track);
    ~IceCameraMover() override;
    void Update() override;
    Car *GetTargetCar() const override { return car; }
    void SelectKey(bool force);

    // Channels at a key fraction (in the key's spaces).
    bVector3 GetEye(float f) const;
    bVector3 GetLook(float f) const;
    int GetFov(float f) const;
    void GetTint(float f, float out[3]) const;
    void GetGain(float f, float out[2]) const;
    // The fraction of a parameter in the current key; 0 for a key of no span.
    float KeyFraction(float t) const;
};

// The focus a lens shows: centre and range of sharpness (m) for an aperture
// index (37 and above: none, both 0), a focal distance (m, at least 10 mm) and
// a field of view.
void ComputeDepthOfField(float aperture, float focalDistance, int fov, float *centre, float *range);
// Camera cuts the track cameras reported.
extern int32_t gCameraCuts;
