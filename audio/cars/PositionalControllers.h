#pragma once
// Positional controllers: where a sound source lies for the listener of the
// nearest local player (distance to the car and to the camera, pan against the
// car's heading and the camera's facing), and a Doppler factor from the change
// of distance. Every 3D position class of the registry is this one controller
// under its own class record. The results are plain output values that the
// sound objects and the mixer's 3D controls read.

#include "audio/states/SndBase.h"
#include "base/Average.h"

#include <cstdint>

struct Player;
class Car;

enum
{
    // Output values of a positional controller.
    POS_OUT_CAR_DISTANCE = 0,
    POS_OUT_CAMERA_DISTANCE = 1,
    POS_OUT_CAR_PAN = 2,
    POS_OUT_CAMERA_PAN = 3,
    POS_DOPPLER_CAMERA = 0,
    POS_DOPPLER_CAR = 1,
    POS_CHANNELS = 6,
};

// The speed of sound in world units per second.
const float SND_SPEED_OF_SOUND = 343.0f;

struct SFXCTL_3DObjPos : SFXCTL
{
    SFXCTL_3DObjPos() : DopplerFactors(4) {}
    const SndClassRecord *GetClassRecord() const override { return Record; }
    // Timer, compute, then the Doppler step (skipped while audio is paused).
    void Update(float dt) override;
    void Init() override { Running = 1; }
    // The four results; 0 (and nothing done) without a source position.
    int Compute();
    // The channel's maximum becomes the larger of itself and value.
    void KeepMaximum(int channel, int value);
    // The source position: three floats (x, y, z) that stay valid while set.
    void SetSourcePosition(const float *position) { Source = position; }
    void SetKeepFlag(bool keep) { Keep = keep ? 1 : 0; }
    float CameraDistance() const { return CameraDistanceValue; }
    // The Doppler pitch factor of an object channel (0..5): 0 while audio is
    // paused, else the mean factor scaled per channel and clamped to 0.8..1.2;
    // 1 for a channel out of range.
    float DopplerPitch(int channel) const;

    const SndClassRecord *Record = nullptr;
    int32_t DopplerSource = POS_DOPPLER_CAR;
    const float *Source = nullptr;
    int32_t Keep = 0;
    float SourceCopy[2] = {};
    int32_t ChannelMaximum[POS_CHANNELS] = {5000, 5000, 5000, 5000, 5000, 5000};
    float CurrentDistance = -1.0f;
    float PreviousDistance = -1.0f;
    Average DopplerFactors;
    uint8_t ListenerIndex = 0;
    float CarDistanceValue = -1.0f;
    float CameraDistanceValue = -1.0f;
};

// The ground-plane pan (16-bit angle, 65536 a turn) from a reference point
// with a normalised facing to a source: 0 straight ahead (0xFFFF just to the
// other side), 0x4000 at right angles on the first side, 0xBFFF on the other,
// 0x8000 behind.
int SndPan(const float reference[2], const float facing[2], const float source[2]);

// The Doppler factor of a distance change over dt seconds (1 while either
// distance is unmeasured or dt is not positive).
float SndDopplerFactor(float previous, float current, float dt);

// The car of the local player nearest to a point (3D distance; a tie goes to
// the first player); null without local players' cars.
Car *NearestListenerCar(const float point[3]);
Player *NearestListenerPlayer(const float point[3]);
// The local players' cars in order: the cars of the player-car sound states.
Car *LocalListenerCar(int index);

// The unity pitch 4096 becomes 0 while audio is halted or has been paused for
// more than one second; any other pitch passes unchanged.
int SndGatePitch(int pitch);

// Makes the positional controller of a registered class record.
SndBase *CreatePositionalController(const SndClassRecord *record);
