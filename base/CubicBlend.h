// A one-axis cubic (Hermite) move from a position and velocity to a target
// position and velocity over a duration, with optional speed and acceleration
// limits; CubicBlend2 and CubicBlend3 group two and three axes. Velocities
// are per unit of the blend parameter t (0..1).
#pragma once

#include <cstdint>

enum
{
    CUBICBLEND_IDLE = 0,
    CUBICBLEND_RUNNING = 1,
    CUBICBLEND_RESTART = 2,
};

struct CubicBlend
{
    float Position;
    float Velocity;
    float Target;
    float TargetVelocity;
    float A, B, C, D;      // coefficients of t^3, t^2, t, 1
    float T;
    float Duration;        // seconds
    float EndT;            // normally 1
    int16_t State;
    int16_t Continuous;    // a restart recomputes every update

    CubicBlend();

    void ComputeCoefficients();
    float GetPosition(float t) const { return ((A * t + B) * t + C) * t + D; }
    float GetAcceleration(float t) const { return 6.0f * A * t + 2.0f * B; }
    float GetTarget() const { return Target; }

    // Advances the blend by dt seconds; limits of 0 or less are off. A duration
    // of (nearly) 0 jumps to the target in one update.
    void Update(float dt, float max_speed, float max_acceleration);

    void Restart() { State = CUBICBLEND_RESTART; }
};
static_assert(sizeof(CubicBlend) == 48, "one-axis blend is 48 bytes");

// Update without the zero-duration guard; a duration of 0 jumps to the target.
void CubicBlendUpdate(CubicBlend *blend, float dt, float max_speed, float max_acceleration);

struct CubicBlend2
{
    CubicBlend Axis[2];

    void SetPosition(float x, float y);
    void SetVelocity(float x, float y);
    void SetTarget(float x, float y);
    void SetTargetVelocity(float x, float y);
    void SetDuration(float seconds);
    void GetPosition(float *x, float *y) const;
    void GetVelocity(float *x, float *y) const;
    void GetTarget(float *x, float *y) const;
    void Evaluate(float t, float *x, float *y) const;
    void Update(float dt);
};

struct CubicBlend3
{
    CubicBlend Axis[3];

    void SetPosition(const float *v);
    void SetVelocity(const float *v);
    void SetTarget(const float *v);
    void SetTargetVelocity(const float *v);
    void SetDuration(float seconds);
    void GetPosition(float *v) const;
    void GetVelocity(float *v) const;
    void GetTarget(float *v) const;
    void Evaluate(float t, float *v) const;
    void Update(float dt, float max_speed, float max_acceleration);
};
