/*
 * Holds a car's motion state and keeps its derived values in step with it. Setters adjust the
 * wheel counts and drop the cached heading frame, while wheel matrices and the reference point
 * change only when their update methods are called. Nitrous is stored as ticks plus a start time,
 * so a running boost is worked out from the clock instead of being counted down. Snapshots stream
 * the primary values and rebuild the derived ones from them.
 */
#include "physics/CarState.h"

#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "physics/RigidBody.h"
#include "performance/TuningRecord.h"

#include <cstring>

static const float kSecondsPerTick = 0.00025f;

static int32_t SecondsToTicks(float seconds)
{
    // Adding a half before truncating rounds to nearest for values from zero up, so 0.5 s gives
    // 2000 ticks. StopNitrous clamps to 0 before it converts.
    return (int32_t)(seconds * 4000.0f + 0.5f);
}

static int32_t NowTicks()
{
    return gWorldTime.Ticks4000;
}

CarState::CarState(WorldCollider *collider, const TuningRecord *t)
{
    // Clearing comes first because Init leaves some fields alone, such as the position and the
    // odometers, and refills the nitrous only when the tank is 0. The tuning pointer must be set
    // before Init, which reads the wheel mounts and the nitrous data through it.
    memset((void *)this, 0, sizeof(*this));
    tuning = t;
    worldCollider = collider;
    for (int i = 0; i < CAR_WHEELS; i++)
        wheelPresent[i] = 1;
    Init();
}

void CarState::Init()
{
    velocity = acceleration = bVector3(0, 0, 0);
    bIdentity(&matrix);
    heading = steeringAngle = 0;
    angularVelocity = angularAcceleration = bVector3(0, 0, 0);
    for (int i = 0; i < CAR_WHEELS; i++)
    {
        wheelSpinSpeed[i] = wheelSpinAngle[i] = wheelLoad[i] = wheelRoughness[i] = 0.0f;
        bumpStopImpulse[i] = wheelCompression[i] = 0.0f;
        wheelSlip[i][0] = wheelSlip[i][1] = 0.0f;
        wheelGripUsage[i] = wheelValueC[i] = 0.0f;
        wheelSurface[i] = 0;
        wheelOnGround[i] = 1;
        wheelPresent[i] = 1;
        wheelSurfaceMax[i] = 1;
    }
    wheelsOnGround = wheelsPresent = CAR_WHEELS;
    // Needs the wheel flags, spin, compression and steering angle reset above, since the matrices
    // are built from them.
    UpdateWheelMatrices();
    meanGripUsage = slipPairA = slipPairB = 0.0f;
    forwardSpeed = speed = 0.0f;
    gear = 1;
    effectiveThrottle = 0.0f;
    intAfterThrottle = 0;
    rpm = 1000.0f;
    floatAfterRpm = -1.0f;
    clutchEngagedFlag = 1;
    // A car that already has a tank keeps its stored nitrous, and a running boost too, through a
    // later Init.
    if (nitrousTank == 0) RefillNitrous();
    baseScale = 1.0f;
    wheelHopCount = 0;
    wheelHopTimer = 0.0f;
    wheelHopDepth = 1.0f;
    memset(&headingFrame, 0, sizeof(headingFrame));
    headingFrameValid = 0;
}

void CarState::SetVelocity(const bVector3 &v)
{
    velocity = v;
    speed = bLength(v);
    // The heading frame is built from the velocity, so the cached one is stale now. forwardSpeed
    // is left as it was.
    headingFrameValid = 0;
}

void CarState::SetWheelOnGround(int wheel, bool on)
{
    if (wheel < 0 || wheel >= CAR_WHEELS) return;
    const uint8_t was = wheelOnGround[wheel];
    wheelOnGround[wheel] = on ? 1 : 0;
    // The count moves only when the flag changes, so repeating a call with the same value does not
    // make it drift.
    if (on && !was) wheelsOnGround++;
    if (!on && was) wheelsOnGround--;
}

void CarState::SetWheelSurface(int wheel, int surface)
{
    if (wheel < 0 || wheel >= CAR_WHEELS) return;
    wheelSurface[wheel] = surface;
    // Keeps the highest surface number seen since the last reset, which puts it back to 1.
    if (surface > wheelSurfaceMax[wheel]) wheelSurfaceMax[wheel] = surface;
}

void CarState::ResetWheelSurfaceMax()
{
    for (int i = 0; i < CAR_WHEELS; i++)
        wheelSurfaceMax[i] = 1;
}

void CarState::SetWheelPresent(int wheel, bool present)
{
    if (wheel < 0 || wheel >= CAR_WHEELS) return;
    const uint8_t was = wheelPresent[wheel];
    wheelPresent[wheel] = present ? 1 : 0;
    if (present && !was) wheelsPresent++;
    if (!present && was) wheelsPresent--;
    // Putting a wheel back changes just the flag and the count; its matrices follow at the next
    // update. Removal goes on to clear the wheel's state.
    if (present) return;
    bIdentity(&wheelMatrix[wheel]);
    wheelSpinSpeed[wheel] = wheelSpinAngle[wheel] = wheelLoad[wheel] = wheelBumpHeight[wheel] = 0.0f;
    wheelRoughness[wheel] = 0.0f;
    wheelCompression[wheel] = wheelGripUsage[wheel] = bumpStopImpulse[wheel] = 0.0f;
    wheelSlip[wheel][0] = wheelSlip[wheel][1] = 0.0f;
    // Goes through the setter so that wheelsOnGround stays equal to the number of set flags.
    SetWheelOnGround(wheel, true);
}

// The steering's turn about the up axis by a 16-bit angle (row vectors: a
// matrix multiplied by it turns after itself).
static void SteeringRotation(int angle, bMatrix4 *r)
{
    float s, c;
    bSinCos(angle, &s, &c);
    bIdentity(r);
    (*r)(0, 0) = c;
    (*r)(0, 1) = s;
    (*r)(1, 0) = -s;
    (*r)(1, 1) = c;
}

// The wheel's spin turn about its axle (the identity without spin).
static void SpinRotation(float spinAngle, bool withSpin, bMatrix4 *m)
{
    bIdentity(m);
    if (!withSpin) return;
    float s, c;
    bSinCos((int)(spinAngle * bRADIANS_ANGLE), &s, &c);
    (*m)(0, 0) = c;
    (*m)(0, 2) = -s;
    (*m)(2, 0) = s;
    (*m)(2, 2) = c;
}

// Row 3: the wheel's mount lowered by its compression.
static void SetWheelMount(const TuningRecord *tuning, int i, float compression, bMatrix4 *m)
{
    // Compression is added to z: a mount at height 0.3 with compression 0.05 ends at 0.35. Without
    // a tuning record the mount is the origin.
    const float *mount = tuning != nullptr ? tuning->Wheels[i].Position : nullptr;
    m->v3 = bVector4(mount ? mount[0] : 0.0f, mount ? mount[1] : 0.0f, (mount ? mount[2] : 0.0f) + compression, 1.0f);
}

void CarState::ComputeWheelMatrix(int i, bool withSpin, bMatrix4 *out) const
{
    bMatrix4 m;
    SpinRotation(wheelSpinAngle[i], withSpin, &m);
    if (i < 2)
    {
        bMatrix4 r;
        SteeringRotation(steeringAngle, &r);
        // Spin comes first and steering second, so the wheel turns about its own axle and the axle
        // then turns with the steering. The other order would spin a steered wheel about the
        // unsteered axle.
        bMatrix4Multiply(&m, m, r);
    }
    // Written after the multiplication, which would otherwise turn the mount position along with
    // the wheel.
    SetWheelMount(tuning, i, wheelCompression[i], &m);
    *out = m;
}

void CarState::UpdateWheelMatrix(int i)
{
    if (i < 0 || i >= CAR_WHEELS || !wheelPresent[i]) return;
    ComputeWheelMatrix(i, true, &wheelMatrix[i]);
    ComputeWheelMatrix(i, false, &wheelMatrixNoSpin[i]);
}

// The same matrices as UpdateWheelMatrix for every wheel, with the steering's
// turn worked out once: both front wheels turn by the same angle, and their
// matrices without spin share the same rotation rows.
void CarState::UpdateWheelMatrices()
{
    bMatrix4 steer, steeredNoSpin;
    SteeringRotation(steeringAngle, &steer);
    bIdentity(&steeredNoSpin);
    bMatrix4Multiply(&steeredNoSpin, steeredNoSpin, steer);
    for (int i = 0; i < CAR_WHEELS; i++)
    {
        // Absent wheels are skipped, so the identity set by SetWheelPresent stays in place.
        if (!wheelPresent[i]) continue;
        bMatrix4 m;
        SpinRotation(wheelSpinAngle[i], true, &m);
        if (i < 2)
        {
            bMatrix4Multiply(&m, m, steer);
            wheelMatrixNoSpin[i] = steeredNoSpin;
        }
        else
            bIdentity(&wheelMatrixNoSpin[i]);
        SetWheelMount(tuning, i, wheelCompression[i], &m);
        // Each wheel needs its own mount row, even where the rotation rows were copied from the
        // shared matrix.
        SetWheelMount(tuning, i, wheelCompression[i], &wheelMatrixNoSpin[i]);
        wheelMatrix[i] = m;
    }
}

void CarState::UpdateReferencePoint(const bVector3 &offset)
{
    bVector3 mapped;
    bMulMatrixDirection(&mapped, matrix, offset);
    // With an identity matrix, position (10, 0, 1) and offset (0.5, 0, 0.2) give (9.5, 0, 0.8).
    // Call this again after the position or the matrix changes.
    referencePoint = position - mapped;
}

void CarState::UpdateReferencePoint()
{
    const bVector3 offset = tuning != nullptr
                                ? bVector3(tuning->CentreOfMass[0], tuning->CentreOfMass[1], tuning->CentreOfMass[2])
                                : bVector3(0, 0, 0);
    UpdateReferencePoint(offset);
}

bool CarState::IsDriveWheel(int wheel) const
{
    // Without a tuning record the share is 0.5, so all four wheels drive. A wheel number out of
    // range is never a drive wheel.
    const float r = tuning != nullptr ? tuning->Drivetrain.RearDriveShare : 0.5f;
    if (r < 0.2f) return wheel == 0 || wheel == 1;
    if (r > 0.8f) return wheel == 2 || wheel == 3;
    return wheel >= 0 && wheel < CAR_WHEELS;
}

void CarState::RefillNitrous()
{
    const float duration = tuning != nullptr ? tuning->Nitrous.Duration : 0.0f;
    const int charges = tuning != nullptr ? tuning->Nitrous.Charges : 0;
    nitrousTank = nitrousRemaining = SecondsToTicks(duration);
    // A duration of 10 s with 4 charges gives a tank of 40000 ticks and a reserve of 10000. The
    // test also avoids dividing by zero charges.
    nitrousReserve = charges >= 1 ? SecondsToTicks(duration / (float)charges) : 0;
    nitrousStart = 0;
}

float CarState::GetNitrousRemaining() const
{
    // nitrousRemaining stays fixed while a boost runs, and the elapsed time is taken off here.
    // With 20000 ticks stored and a boost started 4000 ticks ago, 5.0 - 1.0 = 4.0 s are left. The
    // result turns negative once a boost has outrun its store.
    float seconds = nitrousRemaining * kSecondsPerTick;
    if (IsNitrousRunning()) seconds -= (float)(NowTicks() - nitrousStart) * kSecondsPerTick;
    return seconds;
}

float CarState::GetNitrousFraction() const
{
    // 1.0 means one full tank, and AddNitrous can raise the store to two. A tank of 0 would divide
    // by zero; both special values report empty, so no boost can start with them.
    if (nitrousTank == 0 || nitrousTank == 0x7FFFFFFF) return 0.0f;
    return GetNitrousRemaining() / (nitrousTank * kSecondsPerTick);
}

void CarState::StopNitrous()
{
    if (!IsNitrousRunning()) return;
    // Must run before nitrousStart is cleared, because the time used is worked out from it. An
    // overrun boost is stored as 0.
    nitrousRemaining = SecondsToTicks(bMax(0.0f, GetNitrousRemaining()));
    nitrousReserve = 0;
    nitrousStart = 0;
}

int CarState::GetNitrousLevel()
{
    if (!IsNitrousRunning()) return 0;
    const float f = GetNitrousFraction();
    if (f > 1.7f) return 3;
    if (f > 1.4f) return 2;
    if (f > 0.0f) return 1;
    // No timer ends a boost that has run dry; asking for the level does, which is why this method
    // is not const.
    StopNitrous();
    return 0;
}

int CarState::CanStartNitrous() const
{
    if (IsNitrousRunning()) return 0;
    const float f = GetNitrousFraction();
    if (f > 1.7f) return 3;
    if (f > 1.4f) return 2;
    if (f > 0.0f) return 1;
    return 0;
}

bool CarState::StartNitrous()
{
    if (CanStartNitrous() == 0) return false;
    nitrousStart = NowTicks();
    // The stored amount is not reduced here; recording the start time is what makes the boost use
    // it up.
    nitrousReserve = nitrousRemaining;
    return true;
}

// Ticks of a part of a tank, rounded to nearest.
static int32_t TankTicks(float part, int32_t tank)
{
    const float t = part * (float)tank;
    // Negative parts are rounded by magnitude, since the cast truncates towards zero: -2.6 gives
    // -3, where simply adding a half would give -2.
    return t < 0.0f ? -(int32_t)(-t + 0.5f) : (int32_t)(t + 0.5f);
}

void CarState::AddNitrous(float tanks)
{
    // The last test turns away NaN, which is not equal to itself.
    if (nitrousTank == 0 || nitrousTank == 0x7FFFFFFF || !(tanks == tanks)) return;
    // Adding 0.5 to 0.8 tanks puts in 0.2 up to the boundary at 1.0, then the remaining 0.3,
    // giving 1.3. Taking 0.5 from 1.2 removes 0.2, then 0.3, leaving 0.7. Adding 2 to 0.8 stops at
    // 2.0.
    float f = GetNitrousFraction();
    // The part to the first tank boundary, then the rest to the second one.
    const float firstLimit = 1.0f;
    const float lastLimit = tanks > 0.0f ? 2.0f : 0.0f;
    float first = 0.0f;
    if (tanks > 0.0f && f < firstLimit) first = bMin(tanks, firstLimit - f);
    if (tanks < 0.0f && f > firstLimit) first = bMax(tanks, firstLimit - f);
    nitrousRemaining += TankTicks(first, nitrousTank);
    f += first;
    const float rest = tanks - first;
    float second = 0.0f;
    if (rest > 0.0f && f < lastLimit) second = bMin(rest, lastLimit - f);
    if (rest < 0.0f && f > lastLimit) second = bMax(rest, lastLimit - f);
    nitrousRemaining += TankTicks(second, nitrousTank);
}

float CarState::CalcSlipAngle() const
{
    // The 16-bit cast wraps the difference into one turn: heading 100 and travel direction 65436
    // differ by 200, not -65336. Values above half a turn then become negative angles.
    const uint16_t d = (uint16_t)(heading - bATan(velocity.x, velocity.y));
    float angle = (float)d * bANGLE_RADIANS;
    if (angle > bPI) angle -= bTWO_PI;
    return angle;
}

float CarState::GetSlipAngle() const
{
    // Reversing has a negative forward speed, so it also gives 0.
    return forwardSpeed < 1.0f ? 0.0f : CalcSlipAngle();
}

const bMatrix4 &CarState::GetHeadingFrame()
{
    // The cache is dropped by SetVelocity, Init and a snapshot. Code that writes velocity, heading
    // or forwardSpeed directly must clear the flag itself.
    if (headingFrameValid) return headingFrame;
    const bVector3 u = forwardSpeed < 0.0f ? -velocity : velocity;
    bIdentity(&headingFrame);
    // Compares the squared length with 1 squared, which saves a square root. For u = (3, 4) row 1
    // starts as (3, 4) and row 0 as (4, -3); they become (0.6, 0.8) and (0.8, -0.6) when
    // normalized below.
    if (bDot(u, u) > 1.0f)
    {
        headingFrame.v0 = bVector4(u.y, -u.x, 0.0f, 0.0f);
        headingFrame.v1 = bVector4(u.x, u.y, 0.0f, 0.0f);
    }
    else
    {
        float s, c;
        bSinCos(heading, &s, &c);
        headingFrame.v0 = bVector4(s, -c, 0.0f, 0.0f);
        headingFrame.v1 = bVector4(c, s, 0.0f, 0.0f);
    }
    OrthonormalizeMatrix(&headingFrame);
    headingFrameValid = 1;
    return headingFrame;
}

bVector2 CarState::ToHeadingFrame(const bVector3 &p)
{
    const bMatrix4 &m = GetHeadingFrame();
    // For a car at (10, 0) travelling along +x, the point (15, 2) gives (-2, 5): 2 to the left and
    // 5 ahead. Height is ignored.
    const float dx = p.x - position.x, dy = p.y - position.y;
    // Projected on the frame's rows: (to the right, ahead).
    return bVector2(dx * m(0, 0) + dy * m(0, 1), dx * m(1, 0) + dy * m(1, 1));
}

void CarState::DoSnapshot(SnapshotStream *stream)
{
    // True for both writing and reading. In any other mode of the stream the car's state is not
    // adjusted here.
    const bool restoring = stream->IsWriting() || stream->IsReading();
    stream->BeginBlock("CarState");
    // Writing and reading share this one sequence of calls, so the order and sizes of the fields
    // are the stored layout.
    stream->Vector3(&referencePoint);
    if (restoring)
    {
        uint32_t bits;
        memcpy(&bits, &position.x, 4);
        // Clears the four lowest mantissa bits of x. When writing, the live car takes the rounded
        // value too, so it matches what is stored.
        bits &= ~0xFu;
        memcpy(&position.x, &bits, 4);
    }
    stream->Vector3(&position);
    stream->Vector3(&velocity);
    stream->Vector3(&acceleration);
    stream->Matrix(&matrix.v0.x);
    stream->Vector3(&angularVelocity);
    stream->Vector3(&angularAcceleration);
    for (int i = 0; i < CAR_WHEELS; i++)
    {
        stream->Value32(&wheelSpinSpeed[i]);
        stream->Value32(&wheelSpinAngle[i]);
        stream->Value32(&wheelLoad[i]);
        stream->Value32(&bumpStopImpulse[i]);
        stream->Value8(&wheelOnGround[i]);
        stream->Bytes(&wheelSurface[i], 1, 4, true);
        stream->Bytes(wheelSlip[i], 8);
        stream->Value32(&wheelGripUsage[i]);
        stream->Value32(&wheelCompression[i]);
        stream->Value32(&wheelValueC[i]);
        stream->Value8(&wheelPresent[i]);
        stream->Value32(&hydraulicHeight[i]);
        if (restoring) wheelSurfaceMax[i] = 1;
    }
    stream->Value16(&heading);
    stream->Value16(&steeringAngle);
    stream->Value32(&distanceTravelled);
    stream->Value32(&distanceStraight);
    // These are not streamed, so the writing car drops them as well and agrees with a car restored
    // from the data.
    if (restoring) meanGripUsage = slipPairA = slipPairB = 0.0f;
    stream->Value32(&forwardSpeed);
    stream->Value32(&speed);
    stream->Bytes(&gear, 1, 4, true);
    stream->Value32(&effectiveThrottle);
    stream->Value32(&intAfterThrottle);
    stream->Value32(&rpm);
    stream->Bytes(&clutchEngagedFlag, 1, 4, true);
    stream->Value32(&transmittedTorque);
    stream->Value32(&nitrousRemaining);
    stream->Value32(&nitrousStart);
    stream->Bytes(&handlingMode, 1, 4, true);
    stream->Value32(&baseScale);
    stream->Value32(&wheelHopCount);
    stream->Value32(&wheelHopTimer);
    stream->Value32(&wheelHopDepth);
    stream->Value32(&wheelHopCalm);
    if (restoring)
    {
        bIdentity(&headingFrame);
        headingFrameValid = 0;
        // The counts are not streamed; they are recounted from the wheel flags.
        wheelsOnGround = wheelsPresent = 0;
        for (int i = 0; i < CAR_WHEELS; i++)
        {
            wheelsOnGround += wheelOnGround[i] ? 1 : 0;
            wheelsPresent += wheelPresent[i] ? 1 : 0;
            hydraulicJump[i] = 0;
        }
        // Has to follow the streamed spin, compression, steering and wheel flags, which it reads.
        UpdateWheelMatrices();
        previousMatrix = matrix;
    }
    stream->EndBlock();
}
