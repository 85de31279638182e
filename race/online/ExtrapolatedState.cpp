/*
 * Implements the life of a motion sample: taken from a shared slot pool, filled, moved forward in
 * time, blended and given back. Advance ages a sample and moves its pose, GetWeight turns that age
 * into a fading weight, and BlendInto uses the weight to pull a working state towards the sample.
 * InitFromCar and ApplyToCar are the two ends that read and write the car's body.
 */
#include "race/online/ExtrapolatedState.h"

#include "base/SlotPool.h"
#include "base/bAngle.h"
#include "race/world/Car.h"

#include <cmath>
#include <cstring>
#include <new>

static SlotPool *sSamplePool;
static const int kSampleSlots = 64;

ExtrapolatedState *ExtrapolatedState::Take()
{
    // The pool is made on first use; if that fails, the next call tries again.
    if (sSamplePool == nullptr)
        sSamplePool = bNewSlotPool((int)sizeof(ExtrapolatedState), kSampleSlots, "ExtrapolatedStateSlotPool", 0);
    void *slot = sSamplePool != nullptr ? sSamplePool->MallocSlot() : nullptr;
    if (slot == nullptr) return nullptr;
    ExtrapolatedState *s = new (slot) ExtrapolatedState;
    std::memset((void *)s, 0, sizeof(*s));
    // A quaternion of all zeros is no rotation, so w is set to 1 for the identity.
    s->Orientation.w = 1.0f;
    return s;
}

void ExtrapolatedState::Release(ExtrapolatedState *sample)
{
    if (sample != nullptr && sSamplePool != nullptr) sSamplePool->FreeSlot(sample);
}

void ExtrapolatedState::InitFromCar(Car *car)
{
    const CarState &b = car->Body;
    Position = b.position;
    Velocity = b.velocity;
    bMatrixToQuaternion(&Orientation, b.matrix);
    AngularVelocity[0] = b.angularVelocity.x;
    AngularVelocity[1] = b.angularVelocity.y;
    AngularVelocity[2] = b.angularVelocity.z;
    AngularVelocity[3] = 0.0f;
    Acceleration = bVector3(0.0f, 0.0f, 0.0f);
    Extra = bVector3(0.0f, 0.0f, 0.0f);
    Time = 0.0f;
    Settling = car->SettleState != 0 ? 1 : 0;
}

void ExtrapolatedState::CopyFrom(const ExtrapolatedState &sample)
{
    Time = sample.Time;
    Position = sample.Position;
    Velocity = sample.Velocity;
    Orientation = sample.Orientation;
    std::memcpy(AngularVelocity, sample.AngularVelocity, sizeof(AngularVelocity));
    Acceleration = sample.Acceleration;
    Extra = sample.Extra;
    Duration = sample.Duration;
    Age = sample.Age;
    Settling = sample.Settling;
}

float ExtrapolatedState::GetWeight() const
{
    // Also keeps the division below from a zero duration. With a duration of 0.5 and an age of 0.2
    // the weight is 0.6.
    if (!(Duration > 0.0f)) return 0.0f;
    const float w = 1.0f - Age / Duration;
    return w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
}

static bVector3 Lerp(const bVector3 &a, const bVector3 &b, float c) { return a + (b - a) * c; }

bool ExtrapolatedState::BlendInto(ExtrapolatedState *current, float, float weightSum) const
{
    if (Age >= Duration) return true;
    const float b = GetWeight() / weightSum;
    if (b <= 0.0f) return true;
    // c is how much of current is kept, eased by a smoothstep. A share of 0.25 gives c = 0.84375,
    // and a lone sample has a share of 1, so c is 0 and it replaces the pose outright.
    const float c = 1.0f - (3.0f * b * b - 2.0f * b * b * b);
    Orientation.Slerp(&current->Orientation, current->Orientation, c);
    current->Position = Lerp(Position, current->Position, c);
    current->Velocity = Lerp(Velocity, current->Velocity, c);
    for (int i = 0; i < 4; i++)
        current->AngularVelocity[i] = AngularVelocity[i] + (current->AngularVelocity[i] - AngularVelocity[i]) * c;
    current->Acceleration = Lerp(Acceleration, current->Acceleration, c);
    return false;
}

void ExtrapolatedState::ApplyToCar(Car *car) const
{
    CarState &b = car->Body;
    Orientation.GetMatrix(&b.matrix);
    b.position = Position;
    b.UpdateReferencePoint();
    b.SetVelocity(Velocity);
    b.angularVelocity = bVector3(AngularVelocity[0], AngularVelocity[1], AngularVelocity[2]);
    // Read only after the matrix has been rebuilt, since heading and forward speed both follow
    // from the new forward axis.
    const bVector3 forward = b.matrix.v0.Vec3();
    b.heading = (uint16_t)bATan(forward.x, forward.y);
    b.forwardSpeed = forward.x * Velocity.x + forward.y * Velocity.y + forward.z * Velocity.z;
}

bool ExtrapolatedState::Advance(float t)
{
    // Vertical acceleration is left out, so the z velocity stays as it was sampled.
    const bVector3 horizontal(Acceleration.x, Acceleration.y, 0.0f);
    Velocity = Velocity + horizontal * t;
    bVector3 move = Velocity * t;
    // Only the distance climbed is cut, not the stored velocity: rising at 2 for 0.1 seconds moves
    // 0.13 up instead of 0.2.
    if (Velocity.z > 0.0f) move.z *= 0.65f;
    Position = Position + move;
    // dq = (w, 0) q t / 4: the orientation turns with the angular velocity.
    const bQuaternion spin(AngularVelocity[0], AngularVelocity[1], AngularVelocity[2], 0.0f);
    bQuaternion dq;
    bQuaternion::Multiply(&dq, spin, Orientation);
    const float k = t * 0.25f;
    Orientation = bQuaternion(Orientation.x + dq.x * k, Orientation.y + dq.y * k, Orientation.z + dq.z * k,
                              Orientation.w + dq.w * k);
    const float n = std::sqrt(Orientation.x * Orientation.x + Orientation.y * Orientation.y +
                              Orientation.z * Orientation.z + Orientation.w * Orientation.w);
    // The step above changes the quaternion's length, so it is scaled back to a unit one.
    if (n > 0.0f) Orientation = bQuaternion(Orientation.x / n, Orientation.y / n, Orientation.z / n, Orientation.w / n);
    Age += t;
    return Age >= Duration;
}
