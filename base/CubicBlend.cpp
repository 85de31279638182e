/*
 * Moves values along cubic curves. Setting a position, velocity or target marks an axis for
 * restart; its next update fits the coefficients to the fields as they stand then, advances T and
 * evaluates the curve. Once T reaches EndT the axis goes idle. The two- and three-axis groups run
 * their axes independently, each with its own T and state.
 */
#include "base/CubicBlend.h"

#include <cmath>

CubicBlend::CubicBlend()
    : Position(0), Velocity(0), Target(0), TargetVelocity(0), A(0), B(0), C(0), D(0), T(0),
      Duration(1.0f), EndT(1.0f), State(CUBICBLEND_IDLE), Continuous(0)
{
}

void CubicBlend::ComputeCoefficients()
{
    // Solves for position and slope at both ends: D and C fix t = 0, while A + B + C + D = Target
    // and 3A + 2B + C = TargetVelocity fix t = 1. Going from 0 to 10 with zero velocities gives A
    // = -20 and B = 30, which passes 5 at t = 0.5.
    float span = Target - Position;
    D = Position;
    C = Velocity;
    A = TargetVelocity + Velocity - 2.0f * span;
    B = 3.0f * span - TargetVelocity - 2.0f * Velocity;
}

static float ClampAbs(float v, float limit)
{
    return v > limit ? limit : (v < -limit ? -limit : v);
}

// The restart step: fresh coefficients, with the end velocity and the start
// and end accelerations held inside the limits.
static void RestartBlend(CubicBlend *b, float max_speed, float max_acceleration)
{
    b->T = 0.0f;
    // A continuous axis stays in the restart state, so each update refits the curve from the
    // position just reached, until a step reaches EndT.
    if (!b->Continuous)
        b->State = CUBICBLEND_RUNNING;
    float duration = b->Duration;
    b->ComputeCoefficients();
    if (max_speed > 0.0f && duration > 0.0f)
    {
        // The slope at t = 1 is per unit of t, so dividing by the duration gives units per second.
        // With duration 2 and TargetVelocity 10 the end speed is 5; a limit of 3 lowers
        // TargetVelocity to 6. Only the end speed is tested, not the speed along the way.
        float end_speed = (3.0f * b->A + 2.0f * b->B + b->C) / duration;
        if (fabsf(end_speed) > max_speed)
        {
            b->TargetVelocity = copysignf(duration * max_speed, end_speed);
            b->ComputeCoefficients();
        }
    }
    if (max_acceleration > 0.0f && duration > 0.0f)
    {
        float d2 = duration * duration;
        // The second derivative 6At + 2B is taken at t = 0 and t = 1, and divided by the duration
        // squared to give seconds.
        float start_acc = 2.0f * b->B / d2;
        float end_acc = (6.0f * b->A + 2.0f * b->B) / d2;
        if (fabsf(start_acc) > max_acceleration || fabsf(end_acc) > max_acceleration)
        {
            start_acc = ClampAbs(start_acc, max_acceleration);
            end_acc = ClampAbs(end_acc, max_acceleration);
            // Inverts the two formulas above. C and D stay, so the start is unchanged, but the
            // curve need not meet Target at t = 1 any more.
            b->B = d2 * start_acc * 0.5f;
            b->A = d2 * (end_acc - start_acc) / 6.0f;
        }
    }
}

static void Advance(CubicBlend *b, float dt)
{
    if (b->T >= b->EndT)
    {
        b->State = CUBICBLEND_IDLE;
        // With EndT below 1 the axis stops at the last evaluated point instead of taking the
        // target values.
        if (b->EndT >= 1.0f)
        {
            b->Position = b->Target;
            b->Velocity = b->TargetVelocity;
        }
        return;
    }
    (void)dt;
    float t = b->T;
    b->Position = b->GetPosition(t);
    b->Velocity = b->C + t * (3.0f * b->A * t + 2.0f * b->B);
}

void CubicBlend::Update(float dt, float max_speed, float max_acceleration)
{
    if (State == CUBICBLEND_IDLE)
        return;
    if (State == CUBICBLEND_RESTART)
        RestartBlend(this, max_speed, max_acceleration);
    // T is a fraction of the duration: 0.1 s of a 0.5 s blend adds 0.2.
    if (Duration > 0.00001f)
        T += dt / Duration;
    else
        T = 1.0f;
    Advance(this, dt);
}

void CubicBlendUpdate(CubicBlend *blend, float dt, float max_speed, float max_acceleration)
{
    if (blend->State == CUBICBLEND_IDLE)
        return;
    if (blend->State == CUBICBLEND_RESTART)
        RestartBlend(blend, max_speed, max_acceleration);
    // Without the guard a zero duration would give t = infinity (or NaN for a
    // zero step); it is taken as the end of the blend instead.
    float step = blend->Duration != 0.0f ? dt / blend->Duration : 1.0f;
    // A NaN in T would make the test against EndT false on every update, so the blend would never
    // end.
    if (std::isnan(step))
        step = 1.0f;
    blend->T += step;
    Advance(blend, dt);
}

// The setters restart an axis when the new value differs from its counterpart.
static void SetPositionOf(CubicBlend *b, float v)
{
    b->Position = v;
    // When the values match, State is left alone, and a running blend continues on its old
    // coefficients.
    if (v != b->Target)
        b->State = CUBICBLEND_RESTART;
}

static void SetVelocityOf(CubicBlend *b, float v)
{
    b->Velocity = v;
    if (v != b->TargetVelocity)
        b->State = CUBICBLEND_RESTART;
}

static void SetTargetOf(CubicBlend *b, float v)
{
    b->Target = v;
    // The comparison is with the current position, so setting the same target again during a move
    // restarts it from there with the full duration.
    if (v != b->Position)
        b->State = CUBICBLEND_RESTART;
}

void CubicBlend2::SetPosition(float x, float y)
{
    SetPositionOf(&Axis[0], x);
    SetPositionOf(&Axis[1], y);
}
void CubicBlend2::SetVelocity(float x, float y)
{
    SetVelocityOf(&Axis[0], x);
    SetVelocityOf(&Axis[1], y);
}
void CubicBlend2::SetTarget(float x, float y)
{
    SetTargetOf(&Axis[0], x);
    SetTargetOf(&Axis[1], y);
}
void CubicBlend2::SetTargetVelocity(float x, float y)
{
    // Does not trigger a restart: a running curve keeps its shape, but Velocity takes this value
    // when the blend completes.
    Axis[0].TargetVelocity = x;
    Axis[1].TargetVelocity = y;
}
void CubicBlend2::SetDuration(float seconds)
{
    // This also changes the pace of a running blend, since each update divides by the current
    // duration.
    Axis[0].Duration = seconds;
    Axis[1].Duration = seconds;
}
void CubicBlend2::GetPosition(float *x, float *y) const
{
    *x = Axis[0].Position;
    *y = Axis[1].Position;
}
void CubicBlend2::GetVelocity(float *x, float *y) const
{
    *x = Axis[0].Velocity;
    *y = Axis[1].Velocity;
}
void CubicBlend2::GetTarget(float *x, float *y) const
{
    *x = Axis[0].Target;
    *y = Axis[1].Target;
}
// Samples the coefficients of the last fit without moving the axes; values set since then do not
// show until the next update.
void CubicBlend2::Evaluate(float t, float *x, float *y) const
{
    *x = Axis[0].GetPosition(t);
    *y = Axis[1].GetPosition(t);
}
void CubicBlend2::Update(float dt)
{
    Axis[0].Update(dt, 0.0f, 0.0f);
    Axis[1].Update(dt, 0.0f, 0.0f);
}

void CubicBlend3::SetPosition(const float *v)
{
    for (int i = 0; i < 3; i++)
        SetPositionOf(&Axis[i], v[i]);
}
void CubicBlend3::SetVelocity(const float *v)
{
    for (int i = 0; i < 3; i++)
        SetVelocityOf(&Axis[i], v[i]);
}
void CubicBlend3::SetTarget(const float *v)
{
    for (int i = 0; i < 3; i++)
        SetTargetOf(&Axis[i], v[i]);
}
void CubicBlend3::SetTargetVelocity(const float *v)
{
    for (int i = 0; i < 3; i++)
        Axis[i].TargetVelocity = v[i];
}
void CubicBlend3::SetDuration(float seconds)
{
    for (int i = 0; i < 3; i++)
        Axis[i].Duration = seconds;
}
void CubicBlend3::GetPosition(float *v) const
{
    for (int i = 0; i < 3; i++)
        v[i] = Axis[i].Position;
}
void CubicBlend3::GetVelocity(float *v) const
{
    for (int i = 0; i < 3; i++)
        v[i] = Axis[i].Velocity;
}
void CubicBlend3::GetTarget(float *v) const
{
    for (int i = 0; i < 3; i++)
        v[i] = Axis[i].Target;
}
void CubicBlend3::Evaluate(float t, float *v) const
{
    for (int i = 0; i < 3; i++)
        v[i] = Axis[i].GetPosition(t);
}
void CubicBlend3::Update(float dt, float max_speed, float max_acceleration)
{
    // The limits hold per axis, so the combined speed or acceleration of the three can be higher.
    for (int i = 0; i < 3; i++)
        Axis[i].Update(dt, max_speed, max_acceleration);
}
