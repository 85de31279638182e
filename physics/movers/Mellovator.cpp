#include "physics/movers/Mellovator.h"

#include "base/Graph.h"
#include "base/SnapshotStream.h"
#include "base/bAngle.h"
#include "base/bMath.h"
#include "base/bMatrix.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/CarState.h"
#include "physics/vehicle/Engine.h"
#include "physics/PhysicsLinks.h"
#include "physics/RigidBody.h"
#include "performance/CarPerformance.h"
#include "performance/CarPhysicsData.h"
#include "performance/TuningRecord.h"
#include "world/TrackInfo.h"
#include "world/surfaces/WorldCollider.h"

#include <cmath>
#include <cstring>

// Tyre limits K by race and track.
static const float kTyreLimit = 4.0f;
static const float kShortTrackTyreLimit = 2.0f;
static const float kFlaggedTrackTyreLimit = 3.2f;
static const uint32_t kLightTyreTrackFlag = 0x2000;
// The tyre: force per unit of load and slip speed, the slip (times grip)
// past which the slip grip applies, the skid speed, the largest stored force.
static const float kTyreStiffness = 1.25f;
static const float kGrippingSlip = 0.05f;
static const float kSkidSlip = 6.0f;
static const float kStoredForceLimit = 50.0f;
// Springs and dampers act at 90 %.
static const float kSuspensionScale = 0.9f;
// A body whose up axis leans further than this finds no ground under its
// wheels and holds nothing on a slope (it lies on its side or roof).
static const float kMinUpZ = 0.1f;
// The shortest sub-step a compression speed is measured over.
static const float kMinSubStep = 0.0001f;
// Slope hold: the brake and the speed below which a braked car is held.
static const float kHoldBrake = 0.4f;
static const float kHoldSpeed = 0.1f;
// Wheel locks and the spin the brake can stop.
static const float kLockBrake = 0.95f;
static const float kReleaseBrake = 0.2f;
static const float kLockSpin = 30.0f;
// The spin of a wheel: its inertia, the brake's pull and the spin it pulls at most.
static const float kWheelInertia = 0.008f;
static const float kBrakeDrag = 0.5f;
static const float kBrakeSpinLimit = 20.0f;
// The engine gives nothing at idle below this throttle.
static const float kIdleThrottle = 0.05f;
// Rolling drag of a wheel by the body's speed.
static const GraphPoint kRollingDragPoints[3] = {{0.0f, 0.05f}, {2.0f, 0.322f}, {20.0f, 0.5f}};
static const Graph kRollingDrag(kRollingDragPoints, 3);
// Axles by rear drive share: front-wheel drive below, rear-wheel drive above.
static const float kFrontDriveShare = 0.2f;
static const float kRearDriveShare = 0.8f;
static const float kRpmPerRadian = 9.549304f;
static const int kGearReverse = 0;
static const int kGearNeutral = 1;
static const int kGearFirst = 2;

float GetMellovatorTyreLimit(const PhysicsRaceSetup &race)
{
    if (race.ShortTrackRace) return kShortTrackTyreLimit;
    if (CurrentTrackInfo != nullptr && (CurrentTrackInfo->Flags & kLightTyreTrackFlag) != 0)
        return kFlaggedTrackTyreLimit;
    return kTyreLimit;
}

void *Mellovator::operator new(size_t size) noexcept
{
    return MallocBehaviourSlot(POOL_MELLOVATOR, size);
}

void Mellovator::operator delete(void *slot)
{
    FreeBehaviourSlot(POOL_MELLOVATOR, slot);
}

Mellovator::Mellovator(const TuningRecord *t, RigidBody *b, WorldCollider *c)
    : Behaviour("Melov8r"), body(b), tuning(t), collider(c), engineRpm(0.0f), gear(kGearFirst), throttle(0.0f),
      brake(0.0f), steering(0), gearRequest(0), hold(0), gripScale(1.0f), grip(1.0f), slipGrip(0.0f),
      nitrousLevel(0), tyreLimit(kTyreLimit)
{
    for (int i = 0; i < MELLOVATOR_WHEELS; i++)
    {
        spin[i] = compression[i] = compressionSpeed[i] = springForce[i] = 0.0f;
        contact[i] = locked[i] = surface[i] = 0;
        tyreForce[i][0] = tyreForce[i][1] = groundData[i][0] = groundData[i][1] = 0.0f;
        skid[i] = 0;
        penetration[i] = rideHeightOffset[i] = groundOffset[i] = staticLoad[i] = 0.0f;
        groundNormal[i] = mountPoint[i] = bVector3(0, 0, 0);
    }
    const EngineTuning &e = t->Engine;
    torqueCurve = MakeEngineCurve(e.Torque, TUNING_NUM_CURVE_POINTS, e.IdleRpm, e.MaxRpm);
    brakingCurve = MakeEngineCurve(e.Braking, TUNING_NUM_BRAKING_POINTS, e.IdleRpm, e.MaxRpm);
    nitrousShape = MakeNitrousShape(e.IdleRpm, e.RedlineRpm);

    // The gearbox's shift points, the launch point scaled for the drive type.
    float up[TUNING_NUM_GEAR_RATIOS], down[TUNING_NUM_GEAR_RATIOS];
    CarPerformance::ComputeShiftPoints(t->Drivetrain, e, up, down);
    for (int i = 0; i < MELLOVATOR_SHIFT_GEARS; i++)
    {
        upshiftRpm[i] = i < TUNING_NUM_GEAR_RATIOS ? up[i] : 0.0f;
        downshiftRpm[i] = i < TUNING_NUM_GEAR_RATIOS ? down[i] : 0.0f;
    }
    const float *driveType = GetDriveTypeRecord(GetDriveTypeRow(t->Drivetrain.RearDriveShare));
    if (driveType != nullptr) upshiftRpm[1] *= driveType[DRIVE_TYPE_FIRST_GEAR_SCALE];
}

void Mellovator::GetState(float *out)
{
    memcpy(out, spin, sizeof(spin));
}

void Mellovator::SetState(const float *in)
{
    memcpy(spin, in, sizeof(spin));
}

void Mellovator::SetSpins(float a, float b, float c, float d)
{
    spin[0] = a;
    spin[1] = b;
    spin[2] = c;
    spin[3] = d;
    for (int i = 0; i < MELLOVATOR_WHEELS; i++)
    {
        locked[i] = 0;
        penetration[i] = 0.0f;
    }
}

int Mellovator::GetTopGear() const
{
    return bClamp((int)tuning->Drivetrain.GearCount, 1, TUNING_MAX_FORWARD_GEARS) + 1;
}

float Mellovator::GetRatio(int g) const
{
    return g >= 0 && g < TUNING_NUM_GEAR_RATIOS ? tuning->Drivetrain.Ratios[g] : 0.0f;
}

float Mellovator::GetRadius(int wheel) const
{
    return tuning->Wheels[wheel].Radius;
}

bool Mellovator::IsDriven(int wheel) const
{
    const float r = tuning->Drivetrain.RearDriveShare;
    if (r < kFrontDriveShare) return wheel < 2;
    if (r > kRearDriveShare) return wheel >= 2;
    return true;
}

int Mellovator::CountContacts() const
{
    int n = 0;
    for (int i = 0; i < MELLOVATOR_WHEELS; i++)
        if (contact[i]) n++;
    return n;
}

static bVector3 ToWorld(const RigidBody *b, const bVector3 &v)
{
    bVector3 out;
    bMulMatrixDirection(&out, b->orientation, v);
    return out;
}

bVector3 Mellovator::GetMountOffset(int wheel) const
{
    const float *p = tuning->Wheels[wheel].Position;
    const bVector3 &com = body->centreOfMassOffset;
    return bVector3(p[0] - com.x, p[1] - com.y, p[2] - com.z - rideHeightOffset[wheel]);
}

bVector3 Mellovator::GetWheelCentre(int wheel) const
{
    const bVector3 m = GetMountOffset(wheel);
    return bVector3(m.x, m.y, m.z + compression[wheel]);
}

bVector3 Mellovator::GetContactPoint(int wheel) const
{
    return mountPoint[wheel] + body->GetUp() * (compression[wheel] - GetRadius(wheel));
}

bVector3 Mellovator::GetContactLever(int wheel) const
{
    return GetContactPoint(wheel) - body->position;
}

void Mellovator::ComputeStaticLoads(float downforce)
{
    const float front = tuning->Wheels[0].Position[0], rear = tuning->Wheels[3].Position[0];
    const float c = body->centreOfMassOffset.x;
    // The rear wheels' share of the load; an axle base of no length splits it evenly.
    const float span = front - c - (rear - c);
    const float g = span != 0.0f ? (front - c) / span * 0.5f : 0.25f;
    const float total = body->mass * RIGID_BODY_GRAVITY + downforce * tuning->Aero.DownforceLoadFactor;
    for (int i = 0; i < MELLOVATOR_WHEELS; i++)
        staticLoad[i] = i < 2 ? (0.5f - g) * total : g * total;
}

// The wheel's compression is how far its tyre overlaps the ground along the
// body's up axis: 0 with the wheel centre one radius above the ground. A
// compression past the maximum is held there and the rest of it is the
// wheel's penetration, which the bump stop answers; past the maximum
// extension the wheel hangs free.
void Mellovator::UpdateSuspension(int i, float h)
{
    const SuspensionTuning &s = tuning->Suspension[i / 2];
    mountPoint[i] = body->position + ToWorld(body, GetMountOffset(i));
    int found = 0, ground = 0;
    bVector3 normal(0, 0, 1);
    float height = 0.0f;
    if (collider != nullptr) height = collider->GetWorldHeight(mountPoint[i], &ground, &normal, &found) + groundOffset[i];
    const float upZ = body->GetUp().z;
    const float before = compression[i];
    float x = s.MaxExtension;
    int touching = 0;
    penetration[i] = 0.0f;
    if (found && upZ > kMinUpZ)
    {
        const float d = (mountPoint[i].z - height) / upZ;
        x = GetRadius(i) - d;
        touching = 1;
        if (x > s.MaxCompression)
        {
            penetration[i] = x - s.MaxCompression;
            x = s.MaxCompression;
        }
        else if (x < s.MaxExtension)
        {
            x = s.MaxExtension;
            touching = 0;
        }
    }
    compression[i] = x;
    contact[i] = touching;
    groundNormal[i] = found ? normal : bVector3(0, 0, 1);
    surface[i] = found ? ground : 0;
    // Updates outside integration (no sub-step) keep the last speed.
    if (h > 0.0f) compressionSpeed[i] = (x - before) / bMax(h, kMinSubStep);

    if (!touching)
    {
        springForce[i] = 0.0f;
        return;
    }
    const float v = compressionSpeed[i];
    const float damping = v > 0.0f ? s.BumpDamping : s.ReboundDamping;
    const float f = staticLoad[i] + v * damping * kSuspensionScale +
                    x * ((bMax(x, 0.0f) * s.Progression + 1.0f) * s.SpringRate * kSuspensionScale);
    springForce[i] = f >= 0.0f ? f : 0.0f;
}

bVector3 Mellovator::ComputeWheelForce(int i)
{
    float sn = 0.0f, cs = 1.0f;
    bSinCos(steering, &sn, &cs);
    return ComputeWheelForce(i, GetContactLever(i), sn, cs);
}

bVector3 Mellovator::ComputeWheelForce(int i, const bVector3 &lever, float steerSin, float steerCos)
{
    bVector3 turn;
    bCross(&turn, body->angularVelocity, lever);
    const bVector3 v = body->velocity + turn;
    const bMatrix4 &m = body->orientation;
    const float bx = bDot(v, m.v0.Vec3()), by = bDot(v, m.v1.Vec3());
    // The front wheels' frame is turned by the steering.
    const float sn = i < 2 ? steerSin : 0.0f, cs = i < 2 ? steerCos : 1.0f;
    const float vl = bx * cs + by * sn - spin[i] * GetRadius(i);
    const float vt = by * cs - bx * sn;
    groundData[i][0] = vl;
    groundData[i][1] = vt;

    const float slip = bSqrt(vl * vl + vt * vt);
    const float g = slip > kGrippingSlip * grip ? grip * slipGrip : 1.0f;
    skid[i] = slip > kSkidSlip ? 1 : 0;
    const float load = springForce[i];
    const float fl = -g * load * vl * kTyreStiffness;
    const float ft = -g * load * vt * kTyreStiffness;
    const float stored = bSqrt(fl * fl + ft * ft);
    const float keep = stored > kStoredForceLimit ? kStoredForceLimit / stored : 1.0f;
    tyreForce[i][0] = fl * keep;
    tyreForce[i][1] = ft * keep;

    if (hold) return ToWorld(body, bVector3(0.0f, 0.0f, load));

    float fx = fl * cs - ft * sn;
    float fy = fl * sn + ft * cs;
    const float limit = tyreLimit * load * grip;
    const float size = bSqrt(fx * fx + fy * fy);
    const bool limited = size > limit;
    if (limited)
    {
        const float k = size > 0.0f ? limit / size : 0.0f;
        fx *= k;
        fy *= k;
    }
    if (gripScale > 1.0f)
    {
        const float k = 1.0f + 2.5f * (gripScale - 1.0f);
        fx *= k;
        fy *= k;
    }
    bVector3 f = ToWorld(body, bVector3(fx, fy, load));

    // Slope hold: a locked wheel, or a braked car nearly still, does not roll
    // down its slope; a free wheel below its limit does not slide sideways down it.
    const bVector3 up = body->GetUp();
    if (up.z > kMinUpZ)
    {
        const float q = load / up.z;
        if (locked[i] || (brake > kHoldBrake && bLength(body->velocity) < kHoldSpeed))
        {
            f.x -= q * up.x;
            f.y -= q * up.y;
        }
        else if (!limited)
        {
            const bVector3 side = m.v1.Vec3();
            f.x -= q * (up.x * bAbs(side.x));
            f.y -= q * (up.y * bAbs(side.y));
        }
    }
    return f;
}

// The steering's sine and cosine and each wheel's lever are worked out once
// for the force and its point.
void Mellovator::PrepareForces()
{
    float sn = 0.0f, cs = 1.0f;
    if (contact[0] || contact[1]) bSinCos(steering, &sn, &cs);
    for (int i = 0; i < MELLOVATOR_WHEELS; i++)
    {
        if (!contact[i]) continue;
        const bVector3 lever = GetContactLever(i);
        const bVector3 f = ComputeWheelForce(i, lever, sn, cs);
        body->AddForceAtPoint(f, lever);
    }
}

void Mellovator::GetDerivative(float *out)
{
    const EngineTuning &e = tuning->Engine;
    const float scale = gripScale > 0.0f ? gripScale : 1.0f;
    const float r = engineRpm / scale;
    float torque = torqueCurve.GetValue(r) * throttle - brakingCurve.GetValue(r) * (1.0f - throttle);
    if (nitrousLevel > 0)
        torque += GetNitrousTorqueFactor(nitrousLevel) * nitrousShape.GetValue(r) * tuning->Nitrous.Torque;
    if (throttle < kIdleThrottle && engineRpm == e.IdleRpm) torque = 0.0f;
    const float G = gripScale > 1.0f ? 3.0f * (gripScale - 1.0f) + 1.0f : 1.0f;
    const float F = gripScale > 1.0f ? kTyreStiffness * (2.5f * (gripScale - 1.0f) + 1.0f) : kTyreStiffness;
    const float k = kRollingDrag.GetValue(bLength(body->velocity));
    const float rearShare = tuning->Drivetrain.RearDriveShare;
    const float ratio = GetRatio(gear);
    for (int i = 0; i < MELLOVATOR_WHEELS; i++)
    {
        if (locked[i])
        {
            out[i] = 0.0f;
            continue;
        }
        const bool rear = i >= 2;
        const float share = rear ? rearShare : 1.0f - rearShare;
        const float c = torque * tuning->Drivetrain.FinalDrive[rear ? 1 : 0] * ratio * share * 0.5f;
        const float f = tyreForce[i][0];
        const float drag = IsDriven(i) ? k / (F * G) : k;
        out[i] = (-kBrakeDrag * brake * bClamp(spin[i], -kBrakeSpinLimit, kBrakeSpinLimit) + G * c - f * drag) /
                 kWheelInertia;
    }
}

void Mellovator::UpdateGearbox()
{
    const float rearShare = tuning->Drivetrain.RearDriveShare;
    const float front = (spin[0] + spin[1]) * 0.5f * tuning->Drivetrain.FinalDrive[0] * kRpmPerRadian;
    const float rear = (spin[2] + spin[3]) * 0.5f * tuning->Drivetrain.FinalDrive[1] * kRpmPerRadian;
    float w = (front + rear) * 0.5f;
    if (rearShare < kFrontDriveShare)
        w = front;
    else if (rearShare > kRearDriveShare)
        w = rear;

    const int top = GetTopGear();
    if (gear < kGearReverse || gear > top) gear = kGearNeutral;  // a gear the box does not have
    if (gearRequest == -1)
    {
        if (gear == kGearReverse || gear == kGearNeutral) gear = kGearFirst;
        while (gear < top && w * GetRatio(gear) > upshiftRpm[gear])
            gear++;
        while (gear > kGearFirst && w * GetRatio(gear) < downshiftRpm[gear])
            gear--;
    }
    else if (gearRequest == 0)
        gear = kGearReverse;
    const EngineTuning &e = tuning->Engine;
    engineRpm = bClamp(w * GetRatio(gear), e.IdleRpm, e.MaxRpm);
}

void Mellovator::Update()
{
    const float h = gPhysicsSubStep;
    for (int i = 0; i < MELLOVATOR_WHEELS; i++)
        UpdateSuspension(i, h);
    for (int i = 0; i < MELLOVATOR_WHEELS; i++)
    {
        if (brake > kLockBrake && bAbs(spin[i]) < kLockSpin)
        {
            locked[i] = 1;
            spin[i] = 0.0f;
        }
        else if (brake < kReleaseBrake)
            locked[i] = 0;
    }
    UpdateGearbox();
}

float Mellovator::ApplyBumpStops(CarState *carState)
{
    float sum = 0.0f;
    const bVector3 up = body->GetUp();
    for (int i = 0; i < MELLOVATOR_WHEELS; i++)
    {
        if (!(penetration[i] > 0.0f)) continue;
        const bVector3 r = ToWorld(body, GetMountOffset(i)) + up * penetration[i];
        bVector3 turn;
        bCross(&turn, body->angularVelocity, r);
        const float u = -bDot(body->velocity + turn, groundNormal[i]);
        if (!(u > 0.0f)) continue;
        const float impulse = u * 0.2f * body->mass;
        body->ApplyImpulse(groundNormal[i] * impulse, r);
        if (carState != nullptr) carState->bumpStopImpulse[i] += impulse;
        sum += impulse;
    }
    return sum;
}

// A number read from a damaged block that is not one becomes 0; true when it was.
static bool Mend(float *x)
{
    if (std::isfinite(*x)) return false;
    *x = 0.0f;
    return true;
}

void Mellovator::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("Mellovator");
    stream->Bytes(spin, 16);
    for (int i = 0; i < MELLOVATOR_WHEELS; i++)
    {
        stream->Value32(&compression[i]);
        stream->Value32(&compressionSpeed[i]);
        stream->Value32(&springForce[i]);
        stream->Bytes(&contact[i], 1, 4, true);
        stream->Bytes(tyreForce[i], 8);
        stream->Bytes(groundData[i], 8);
        stream->Value8(&skid[i]);
        stream->Bytes(&locked[i], 1, 4, true);
        stream->Value32(&penetration[i]);
        stream->Vector3(&groundNormal[i]);
    }
    stream->Value32(&engineRpm);
    stream->Bytes(&gear, 1, 4, true);
    stream->Value32(&throttle);
    stream->Value32(&brake);
    stream->Value16(&steering);
    stream->Bytes(&gearRequest, 1, 4, true);
    stream->Value32(&gripScale);
    stream->Value32(&grip);
    stream->Value32(&slipGrip);
    stream->Value32(&nitrousLevel);
    if (stream->IsReading())
    {
        // A damaged block leaves a wheel set that cannot run away: what is
        // not a number becomes 0, a gear or boost the box does not have is
        // neutral or none.
        bool bad = false;
        float *floats[] = {&engineRpm, &throttle, &brake, &gripScale, &grip, &slipGrip};
        for (float *f : floats)
            bad = Mend(f) || bad;
        for (int i = 0; i < MELLOVATOR_WHEELS; i++)
        {
            float *wheel[] = {&spin[i], &compression[i], &compressionSpeed[i], &springForce[i], &tyreForce[i][0],
                              &tyreForce[i][1], &groundData[i][0], &groundData[i][1], &penetration[i],
                              &groundNormal[i].x, &groundNormal[i].y, &groundNormal[i].z};
            for (float *f : wheel)
                bad = Mend(f) || bad;
        }
        if (gear < kGearReverse || gear > GetTopGear())
        {
            gear = kGearNeutral;
            bad = true;
        }
        if (nitrousLevel < 0 || nitrousLevel > 3)
        {
            nitrousLevel = 0;
            bad = true;
        }
        if (bad) stream->Fail();
    }
    stream->EndBlock();
}
