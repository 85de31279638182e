#include "render/views/Camera.h"

#include <cmath>

#include "base/bAngle.h"
#include "render/engine/eMatrices.h"
#include "runstate/FrameClock.h"

static const int kShakeReferenceFov = 0x2AAA;  // 60 degrees

Camera::Camera()
{
    bIdentity(&matrix);
    position = direction = target = bVector4(0, 0, 0, 0);
    noiseFrequency1 = noiseFrequency2 = bVector4(1, 1, 1, 1);
    noiseAmplitude1 = noiseAmplitude2 = bVector4(0, 0, 0, 0);
    focalDistance = 10.0f;
    focusCentre = 0.0f;
    focusRange = 0.0f;
    nearClip = 0.5f;
    farClip = 10000.0f;
    fov = 14075;
    letterbox = 0.0f;
    previous = placed = *this;
    positionVelocity = directionVelocity = targetVelocity = bVector4(0, 0, 0, 0);
    for (bVector4 &v : noiseVelocity) v = bVector4(0, 0, 0, 0);
    for (float &v : lensVelocity) v = 0.0f;
    fovVelocity = 0;
    resetHistory = 0;
    frameTime = 1.0f;
    resetTick = TheFrameClock.FixedTickCount;
    hiddenCar = nullptr;
    hideAll = 0;
    bMatrix4 initial;
    initial.v0 = bVector4(1, 0, 0, 0);
    initial.v1 = bVector4(0, -1, 0, 0);
    initial.v2 = bVector4(0, 0, -1, 100.0f);
    initial.v3 = bVector4(0, 0, 1200.0f, 1);
    SetCameraMatrix(initial, 1.0f);
    SetCameraMatrix(initial, 1.0f);
}

static bVector4 Rate(const bVector4 &now, const bVector4 &before, float k, bool withW)
{
    bVector4 r = (now - before) * k;
    if (!withW) r.w = 0.0f;
    return r;
}

void Camera::SetCameraMatrix(const bMatrix4 &m, float timeStep)
{
    // The rates compare with the last placement's state: the lens values a
    // mover writes just before this call already hold their new values.
    previous = placed;
    frameTime = timeStep;
    matrix = m;
    // The eye: minus the translation row turned back by the transposed rotation.
    const bVector3 t = m.v3.Vec3();
    position = bVector4(-(t.x * m(0, 0) + t.y * m(0, 1) + t.z * m(0, 2)),
                        -(t.x * m(1, 0) + t.y * m(1, 1) + t.z * m(1, 2)),
                        -(t.x * m(2, 0) + t.y * m(2, 1) + t.z * m(2, 2)), 0.0f);
    bVector3 d(m(0, 2), m(1, 2), m(2, 2));
    bNormalize(&d, d);
    direction = bVector4(d.x, d.y, d.z, 0.0f);
    target = position + direction * focalDistance;
    target.w = 0.0f;
    if (resetHistory)
    {
        resetHistory = 0;
        previous = static_cast<const CameraState &>(*this);
        frameTime = 1.0f;
    }
    placed = static_cast<const CameraState &>(*this);
    if (frameTime > 0.0f)
    {
        const float k = 1.0f / frameTime;
        positionVelocity = Rate(position, previous.position, k, false);
        directionVelocity = Rate(direction, previous.direction, k, false);
        targetVelocity = Rate(target, previous.target, k, false);
        noiseVelocity[0] = Rate(noiseFrequency1, previous.noiseFrequency1, k, true);
        noiseVelocity[1] = Rate(noiseAmplitude1, previous.noiseAmplitude1, k, true);
        noiseVelocity[2] = Rate(noiseFrequency2, previous.noiseFrequency2, k, true);
        noiseVelocity[3] = Rate(noiseAmplitude2, previous.noiseAmplitude2, k, true);
        const float lens[5] = {focalDistance, focusCentre, focusRange, nearClip, farClip};
        const float before[5] = {previous.focalDistance, previous.focusCentre, previous.focusRange,
                                 previous.nearClip, previous.farClip};
        for (int i = 0; i < 5; i++) lensVelocity[i] = (lens[i] - before[i]) * k;
        // The angle wraps: 65535 to 0 is one unit forwards.
        const int16_t step = (int16_t)(uint16_t)((fov - previous.fov) & 0xFFFF);
        fovVelocity = (int16_t)std::lround((float)step * k);
    }
}

static float LatticeValue(int32_t m)
{
    const uint32_t k = (uint32_t)m ^ ((uint32_t)m << 13);
    const uint32_t h = (k * (k * k * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    return 1.0f - (float)h / 1073741824.0f;
}

float ValueNoise(float x)
{
    const float n = std::floor(x);
    const float f = x - n;
    const int32_t m = (int32_t)n;
    return (1.0f - f) * LatticeValue(m) + f * LatticeValue((int32_t)((uint32_t)m + 1u));
}

float FractalNoise(float x)
{
    float sum = 0.0f, frequency = 1.0f, amplitude = 1.0f;
    for (int i = 0; i < 6; i++)
    {
        sum += ValueNoise(frequency * x) * amplitude;
        frequency *= 2.0f;
        amplitude *= 0.5f;
    }
    return sum;
}

int Camera::ScaleShakeAngle(int angle) const
{
    return (int16_t)bASin(bSin(angle) * bSin(fov / 2) / bSin(kShakeReferenceFov / 2));
}

static int DegreesToAngle(float degrees) { return (int)(degrees * 65536.0f) / 360; }

void Camera::ApplyShake(bMatrix4 *m, float time, float scale) const
{
    float value[4];
    for (int c = 0; c < 4; c++)
        value[c] = scale * (noiseAmplitude1[c] * FractalNoise(noiseFrequency1[c] * time) +
                            noiseAmplitude2[c] * FractalNoise(noiseFrequency2[c] * time));
    if (value[0] == 0.0f && value[1] == 0.0f && value[2] == 0.0f && value[3] == 0.0f) return;
    bMatrix4 shake;
    bIdentity(&shake);
    shake.v3 = bVector4(value[0], value[1], 0.0f, 1.0f);
    eRotateX(&shake, shake, (uint16_t)ScaleShakeAngle(DegreesToAngle(value[2])));
    eRotateY(&shake, shake, (uint16_t)ScaleShakeAngle(DegreesToAngle(value[3])));
    bMatrix4Multiply(m, *m, shake);
}
