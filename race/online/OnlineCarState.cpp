/*
 * Packs a car's state into messages, turns received ones into motion on this machine, and counts
 * implausible motion against the racer. Read fills Decoded, and Apply passes controls to the
 * driver and queues a motion sample. Extrapolate blends the queued samples into the body, while
 * StepRemote ages them and notes sudden velocity changes made since that blend. CheckPlausibility
 * compares speed, nitrous and acceleration with what the car can do. The functions at the end send
 * a car's type, tuning and parts. Each writer and its reader must keep the same field order and
 * quantizers.
 */
#include "race/online/OnlineCarState.h"

#include "control/CarDriver.h"
#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeTables.h"
#include "cars/ride/DriverInfo.h"
#include "physics/vehicle/DriveTrain.h"
#include "physics/movers/PhysicsMover.h"
#include "physics/collision/CarCollisionBody.h"
#include "performance/TuningRecord.h"
#include "race/world/Car.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "runstate/FrameClock.h"

#include <cmath>
#include <cstring>

// Seconds a message may be stamped ahead of world time before Read turns it away.
static const float kMaxStampLead = 0.4f;
// The fixed part of a sample's duration in seconds; Apply adds the mean latency and one message
// interval.
static const float kBaseBlendTime = 0.33333f;
static const float kDefaultMessageRate = 20.0f;

static int32_t RealNow() { return TheFrameClock.RealTime4000; }
// Two values mean unset, 0 and the largest int32. The nitrous tank size, also in ticks, goes
// through the same test.
static bool IsStampSet(int32_t s) { return s != 0 && s != 0x7FFFFFFF; }
// Seconds since a real-time stamp; an unset stamp counts as long ago.
static float SecondsSince(int32_t stamp) { return IsStampSet(stamp) ? (float)(RealNow() - stamp) * 0.00025f : 1e9f; }
static const OnlineQuantizers &Q() { return TheOnlineRaceManager.Quantizers; }
static bool IsShortTrackRace() { return TheRaceParameters.RaceKindFlags[3] != 0; }
static bool IsRaceRacing() { return GetRaceStage() == RACE_STAGE_RACING; }

// The drivetrain's shift quality of a car under full physics; 0 under other movers.
static float CarShiftQuality(const Car *car)
{
    // The cast below holds only for this mover kind, so the kind is tested first.
    if (car->MoverKind != 1 || car->Mover == nullptr) return 0.0f;
    const PhysicsMover *m = (const PhysicsMover *)car->Mover;
    return m->driveTrain != nullptr ? m->driveTrain->shiftQuality : 0.0f;
}

// A null car is accepted here, but reading, writing and the per-frame methods use OwnerCar without
// a test and need it set.
OnlineCarState::OnlineCarState(Car *car) : Latency(10), AccelerationAverage(5), SpeedAverage(5)
{
    OwnerCar = car;
    SampleCount = 0;
    std::memset((void *)&Current, 0, sizeof(Current));
    Current.Orientation.w = 1.0f;
    ResetToLast = 0;
    VelocityJumpStamp = 0;
    LastVelocity = bVector3(0.0f, 0.0f, 0.0f);
    std::memset(&Decoded, 0, sizeof(Decoded));
    Decoded.Orientation.w = 1.0f;
    AccelerationSum = bVector3(0.0f, 0.0f, 0.0f);
    AccelerationCount = 0;
    LastStamp = 0.0f;
    LastLatency = 0;
    MessageCount = 0;
    BoostRunning = FadeRunning = 0;
    MessageRate = kDefaultMessageRate;
    // Marks the allowance as not yet taken; CheckPlausibility replaces it with the car's remaining
    // nitrous on its first counted call.
    NitrousAllowance = -1.0f;
    NitrousBoostStamp = AirborneStamp = ContactStamp = BoostWindowStamp = 0;
    BoostShiftQuality = 0.0f;
    IntervalStartSpeed = IntervalEndSpeed = 0.0f;
    IntervalStamp = 0;
    // Full brake holds the car until the first accepted message brings its own brake value.
    if (car != nullptr && car->Driver != nullptr) car->Driver->SetBrake(1.0f);
}

OnlineCarState::~OnlineCarState() { ClearSamples(); }

// The samples are pool slots, so each must go back through Release; dropping the list alone would
// leave the slots taken.
void OnlineCarState::ClearSamples()
{
    while (!Samples.IsEmpty())
        ExtrapolatedState::Release(Samples.RemoveHead());
    SampleCount = 0;
}

// Gathers accelerations between pose messages; Write sends their mean and starts again. Three
// calls with x of 2, 4 and 6 are sent as 4.
void OnlineCarState::AccumulateAcceleration(const bVector3 &a)
{
    AccelerationSum = AccelerationSum + a;
    AccelerationCount++;
}

static float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// The collision flags of a car-state message against the room's collision
// setting; a disagreement is charged to the car's racer, by the machine that
// sends the state as by every one that reads it.
static void CheckCollisionFlags(const Car *car, uint8_t carContact, uint8_t collides)
{
    OnlineRacer *r = TheOnlineRaceManager.GetRacer(car->CarId);
    if (r == nullptr) return;
    const bool roomCollides = TheOnlineRaceManager.RoomCollisions != 0;
    // Contact is a problem only in a room without collisions, but the collides flag must equal the
    // room's setting either way. With collisions off, contact 0 and collides 1 still counts; with
    // them on, 1 and 1 does not.
    if ((carContact != 0 && !roomCollides) || (collides != 0) != roomCollides)
        r->CountProblem(ONLINE_PROBLEM_COLLISION);
}

// The group mask is not written here, so the reader must learn it elsewhere and pass the same one
// to Read. Bits carry no field marks: a field added, removed or moved here needs the same change
// there.
void OnlineCarState::Write(BitWriter &w, int groups)
{
    const OnlineQuantizers &q = Q();
    Car *car = OwnerCar;
    const CarState &b = car->Body;
    if (groups & ONLINE_GROUP_POSE)
    {
        w.WriteQuantizedFloat(b.position.z, q.PositionZ);
        w.WriteQuantizedFloat(b.position.x, q.PositionX);
        w.WriteQuantizedFloat(b.position.y, q.PositionY);
        bQuaternion o;
        bMatrixToQuaternion(&o, b.matrix);
        w.WriteQuantizedFloat(o.w, q.Matrix);
        w.WriteQuantizedFloat(o.z, q.Matrix);
        w.WriteQuantizedFloat(o.x, q.Matrix);
        w.WriteQuantizedFloat(o.y, q.Matrix);
        bVector3 a(0.0f, 0.0f, 0.0f);
        // The mean covers the time since the last pose message. Clearing the sum only inside this
        // group lets it go on building through messages without a pose.
        if (AccelerationCount > 0) a = AccelerationSum * (1.0f / (float)AccelerationCount);
        AccelerationSum = bVector3(0.0f, 0.0f, 0.0f);
        AccelerationCount = 0;
        w.WriteQuantizedFloat(a.x, q.Acceleration);
        w.WriteQuantizedFloat(a.y, q.Acceleration);
        w.WriteQuantizedFloat(a.z, q.Acceleration);
        const float nitrous = b.GetNitrousRemaining();
        w.WriteQuantizedFloat(nitrous < 0.0f ? 0.0f : nitrous, q.NOS);
        w.WriteBits(b.IsNitrousRunning() ? 1 : 0, 1);
        w.WriteBits(car->IsSpawnFadeRunning() ? 1 : 0, 1);
        const CarCollisionBody *body = car->CarBody;
        const uint8_t carContact = body != nullptr && body->CarContacts > 0 ? 1 : 0;
        const uint8_t collides = body != nullptr && body->CollidesWithCars != 0 ? 1 : 0;
        // These three bits arrive as BodyFlags 0, 1 and 2: settling, contact and collides.
        w.WriteBits(car->SettleState != 0 ? 1 : 0, 1);
        w.WriteBits(carContact, 1);
        w.WriteBits(collides, 1);
        CheckCollisionFlags(car, carContact, collides);
        // Sent only in drag races, so both machines must agree on the race kind or every later
        // field would be read from the wrong bit.
        if (TheRaceParameters.IsDragRace()) w.WriteQuantizedFloat(Clamp01(CarShiftQuality(car)), q.Control);
    }
    if (groups & ONLINE_GROUP_MOTION)
    {
        w.WriteQuantizedFloat(b.velocity.x, q.Velocity);
        w.WriteQuantizedFloat(b.velocity.z, q.Velocity);
        w.WriteQuantizedFloat(b.velocity.y, q.Velocity);
        w.WriteQuantizedFloat(b.angularVelocity.x, q.AVelocity);
        w.WriteQuantizedFloat(b.angularVelocity.z, q.AVelocity);
        w.WriteQuantizedFloat(b.angularVelocity.y, q.AVelocity);
        w.WriteQuantizedInt(b.gear, q.Gear);
    }
    const CarDriver *d = car->Driver;
    // A car without a driver still writes zeros, which keeps the message the same length for the
    // reader.
    if (groups & ONLINE_GROUP_HYDRAULICS)
        for (int i = 0; i < 4; i++)
            w.WriteQuantizedFloat(d != nullptr ? d->HydraulicPressurize[i] : 0.0f, q.Hydraulic);
    if (groups & ONLINE_GROUP_DRIVER)
    {
        const uint32_t steering = d != nullptr ? ((uint32_t)d->SteeringHigh << 16 | d->Steering) : 0;
        w.WriteBits(steering, 32);
        w.WriteQuantizedFloat(d != nullptr ? d->Gas : 0.0f, q.Control);
        w.WriteQuantizedFloat(d != nullptr ? d->Brake : 0.0f, q.Control);
        w.WriteQuantizedFloat(d != nullptr ? d->Handbrake : 0.0f, q.Control);
        w.WriteQuantizedFloat(b.rpm, q.RPM);
    }
}

// Returns false for a refused or cut message, and then neither the car nor this state has changed.
bool OnlineCarState::Read(BitReader &r, float timeStamp, int groups)
{
    const OnlineQuantizers &q = Q();
    // Only stamps from the future are limited. At world time 10.0 a stamp of 10.3 is taken and one
    // of 10.5 is refused before any bit is read.
    if (timeStamp - gWorldTime.Seconds > kMaxStampLead) return false;
    // Work goes on in a copy, so groups that are absent keep their last received values and a
    // message that fails halfway leaves Decoded alone.
    OnlineCarDecoded d = Decoded;
    if (groups & ONLINE_GROUP_POSE)
    {
        r.ReadQuantizedFloat(&d.Position.z, q.PositionZ);
        r.ReadQuantizedFloat(&d.Position.x, q.PositionX);
        r.ReadQuantizedFloat(&d.Position.y, q.PositionY);
        r.ReadQuantizedFloat(&d.Orientation.w, q.Matrix);
        r.ReadQuantizedFloat(&d.Orientation.z, q.Matrix);
        r.ReadQuantizedFloat(&d.Orientation.x, q.Matrix);
        r.ReadQuantizedFloat(&d.Orientation.y, q.Matrix);
        r.ReadQuantizedFloat(&d.Acceleration.x, q.Acceleration);
        r.ReadQuantizedFloat(&d.Acceleration.y, q.Acceleration);
        r.ReadQuantizedFloat(&d.Acceleration.z, q.Acceleration);
        r.ReadQuantizedFloat(&d.NitrousSeconds, q.NOS);
        uint32_t bit;
        r.ReadBits(&bit, 1);
        d.NitrousBoost = (uint8_t)bit;
        r.ReadBits(&bit, 1);
        d.Fade = (uint8_t)bit;
        for (int i = 0; i < 3; i++)
        {
            r.ReadBits(&bit, 1);
            d.BodyFlags[i] = (uint8_t)bit;
        }
        if (TheRaceParameters.IsDragRace()) r.ReadQuantizedFloat(&d.ShiftQuality, q.Control);
        // A quaternion that quantised to nothing keeps the car's orientation.
        const float n = std::sqrt(d.Orientation.x * d.Orientation.x + d.Orientation.y * d.Orientation.y +
                                  d.Orientation.z * d.Orientation.z + d.Orientation.w * d.Orientation.w);
        if (n > 0.0f)
            d.Orientation = bQuaternion(d.Orientation.x / n, d.Orientation.y / n, d.Orientation.z / n,
                                        d.Orientation.w / n);
        else
            d.Orientation = Decoded.Orientation;
    }
    if (groups & ONLINE_GROUP_MOTION)
    {
        r.ReadQuantizedFloat(&d.Velocity.x, q.Velocity);
        r.ReadQuantizedFloat(&d.Velocity.z, q.Velocity);
        r.ReadQuantizedFloat(&d.Velocity.y, q.Velocity);
        r.ReadQuantizedFloat(&d.AngularVelocity.x, q.AVelocity);
        r.ReadQuantizedFloat(&d.AngularVelocity.z, q.AVelocity);
        r.ReadQuantizedFloat(&d.AngularVelocity.y, q.AVelocity);
        r.ReadQuantizedInt(&d.Gear, q.Gear);
    }
    if (groups & ONLINE_GROUP_HYDRAULICS)
        for (int i = 0; i < 4; i++)
            r.ReadQuantizedFloat(&d.Hydraulic[i], q.Hydraulic);
    if (groups & ONLINE_GROUP_DRIVER)
    {
        uint32_t steering;
        r.ReadBits(&steering, 32);
        d.Steering = (uint16_t)(steering & 0xFFFF);
        r.ReadQuantizedFloat(&d.Gas, q.Control);
        r.ReadQuantizedFloat(&d.Brake, q.Control);
        r.ReadQuantizedFloat(&d.Handbrake, q.Control);
        r.ReadQuantizedFloat(&d.EngineSpeed, q.RPM);
    }
    // Failure is tested once, after all reads and before the first change to the object.
    if (r.Failed) return false;

    MessageCount++;
    LastStamp = timeStamp;
    // In milliseconds: a stamp of 9.92 read at 10.0 gives 80. A stamp slightly ahead gives a
    // negative latency.
    LastLatency = (int32_t)std::lround((gWorldTime.Seconds - timeStamp) * 1000.0f);
    Latency.Record((float)LastLatency);
    Decoded = d;
    Car *car = OwnerCar;
    if (groups & ONLINE_GROUP_POSE)
    {
        const bool fading = car->IsSpawnFadeRunning();
        // Acts only when the flag and the car disagree, so a run of messages with the flag set
        // does not restart the two-second fade.
        if (d.Fade != 0 && !fading)
            car->StartSpawnFade(2.0f);
        else if (d.Fade == 0 && fading)
            car->SpawnTime = 0;
        CheckCollisionFlags(car, d.BodyFlags[1], d.BodyFlags[2]);
    }
    Apply(d, timeStamp);
    return true;
}

// Controls, nitrous and engine values reach the car at once. Pose and motion go only into a new
// sample, which Extrapolate blends in later.
void OnlineCarState::Apply(const OnlineCarDecoded &d, float timeStamp)
{
    Car *car = OwnerCar;
    CarDriver *driver = car->Driver;
    if (driver != nullptr)
    {
        driver->SetGas(d.Gas);
        driver->SetBrake(d.Brake);
        driver->SetHandbrake(d.Handbrake);
        driver->Steering = d.Steering;
        for (int i = 0; i < 4; i++)
            driver->HydraulicPressurize[i] = d.Hydraulic[i];
    }
    CarState &b = car->Body;
    // Seconds to ticks: 2.5 seconds become 10000.
    b.nitrousRemaining = (int32_t)std::lround(d.NitrousSeconds * 4000.0f);
    if (d.NitrousBoost != 0)
    {
        // A boost already running keeps its start. This stamp is in world ticks, while
        // NitrousBoostStamp is in real time and serves CheckPlausibility, which spends the
        // allowance by it.
        if (!b.IsNitrousRunning()) b.nitrousStart = gWorldTime.Ticks4000;
        if (!IsStampSet(NitrousBoostStamp)) NitrousBoostStamp = RealNow();
        BoostRunning = 1;
    }
    else
    {
        b.nitrousStart = 0;
        NitrousBoostStamp = 0;
        BoostRunning = 0;
    }
    b.gear = d.Gear;
    b.rpm = d.EngineSpeed;
    b.effectiveThrottle = d.Gas;

    ExtrapolatedState *s = ExtrapolatedState::Take();
    // With no slot left this message adds no sample; its controls are already applied and the
    // older samples carry on.
    if (s == nullptr) return;
    s->Time = timeStamp;
    s->Position = d.Position;
    s->Velocity = d.Velocity;
    s->Orientation = d.Orientation;
    s->AngularVelocity[0] = d.AngularVelocity.x;
    s->AngularVelocity[1] = d.AngularVelocity.y;
    s->AngularVelocity[2] = d.AngularVelocity.z;
    s->AngularVelocity[3] = 0.0f;
    s->Acceleration = d.Acceleration;
    s->Settling = d.BodyFlags[0];
    // The sample lives long enough to bridge the delay and the gap to the next message. A mean
    // latency of 80 ms at 20 messages a second gives 0.08 + 0.05 + 0.333, about 0.46 seconds.
    s->Duration = Latency.GetMean() * 0.001f + 1.0f / MessageRate + kBaseBlendTime;
    s->Age = 0.0f;
    // The older samples now head for the newest pose.
    for (ExtrapolatedState *o = Samples.GetHead(); o != Samples.EndOfList(); o = o->GetNext())
    {
        // Only the pose is handed over. Each older sample keeps its own velocity, spin, age and
        // duration, so it still fades out on its own schedule.
        o->Position = s->Position;
        o->Orientation = s->Orientation;
    }
    // New samples join at the tail, so the head is the one that arrived first and makes room.
    if (SampleCount >= ONLINE_MAX_SAMPLES)
    {
        ExtrapolatedState::Release(Samples.RemoveHead());
        SampleCount--;
    }
    Samples.AddTail(s);
    SampleCount++;
    const float age = gWorldTime.Seconds - timeStamp;
    // Carries the sample from its stamp to the present; a stamp ahead of the clock is not run
    // backwards. A sample that runs out here has weight 0 and is removed by the next StepRemote.
    s->Advance(age > 0.0f ? age : 0.0f);
}

void OnlineCarState::Extrapolate(float dt)
{
    Car *car = OwnerCar;
    // Full brake outside the racing stage, though the branch without samples further down lowers
    // it to 0.7.
    if (!IsRaceRacing() && car->Driver != nullptr) car->Driver->SetBrake(1.0f);
    // Blending starts from where the car is now, so the samples pull the body along instead of
    // replacing its pose at once, unless only one is acting.
    Current.InitFromCar(car);
    float weightSum = 0.0f;
    if (ResetToLast != 0)
    {
        ResetToLast = 0;
        if (!Samples.IsEmpty()) Current.CopyFrom(*Samples.GetTail());
        ClearSamples();
    }
    else
    {
        // Samples stamped before the last large velocity change describe motion that no longer
        // holds and are dropped. A stamp of 40000 ticks is 10.0 seconds, so a sample of 9.9 goes.
        const float jump = (float)VelocityJumpStamp * 0.00025f;
        ExtrapolatedState *s = Samples.GetHead();
        while (s != Samples.EndOfList())
        {
            // Taken before the sample can be released, since its links are gone afterwards.
            ExtrapolatedState *next = s->GetNext();
            if (s->Time < jump)
            {
                Samples.Remove(s);
                ExtrapolatedState::Release(s);
                SampleCount--;
            }
            s = next;
        }
        // The sum must be complete before the first blend, because each sample's share is its
        // weight over the sum: weights 0.6 and 0.2 give shares 0.75 and 0.25. The blends run from
        // oldest to newest, each on the result of the one before.
        for (s = Samples.GetHead(); s != Samples.EndOfList(); s = s->GetNext())
            weightSum += s->GetWeight();
        if (weightSum > 0.0f)
            for (s = Samples.GetHead(); s != Samples.EndOfList(); s = s->GetNext())
                s->BlendInto(&Current, dt, weightSum);
    }
    car->SetMover(3);
    if (weightSum <= 0.0f)
    {
        // With no sample acting, the car is left to roll straight and slow down until messages
        // return.
        if (car->Driver != nullptr)
        {
            car->Driver->SetGas(0.0f);
            car->Driver->SetBrake(0.7f);
            car->Driver->SetHandbrake(0.0f);
            car->Driver->Steering = 0;
        }
    }
    else
    {
        Current.ApplyToCar(car);
        // The body was written directly, so the mover has to be brought in line with it
        // afterwards.
        car->SyncMoverFromBody();
    }
    // Saved after the blend, so StepRemote sees only velocity changes made since and not the
    // blend's own pull.
    LastVelocity = car->Body.velocity;
}

// Compares the body with the velocity Extrapolate left, so it belongs after the car has been
// simulated for the frame.
void OnlineCarState::StepRemote(float dt)
{
    Car *car = OwnerCar;
    const bVector3 change = car->Body.velocity - LastVelocity;
    const float j = std::sqrt(change.x * change.x + change.y * change.y + change.z * change.z);
    // There are two thresholds on the length of the change. A change of (3, 0, 4) has length 5: it
    // marks a jump, which makes Extrapolate drop older samples, and also updates Decoded. A change
    // of 1.5 does only the latter.
    if (j >= 4.0f) VelocityJumpStamp = gWorldTime.Ticks4000;
    if (j >= 1.0f)
    {
        // A later message without the motion group starts from Decoded, so it then builds on the
        // velocity the car has now.
        Decoded.Velocity = car->Body.velocity;
        Decoded.AngularVelocity = car->Body.angularVelocity;
    }
    ExtrapolatedState *s = Samples.GetHead();
    while (s != Samples.EndOfList())
    {
        ExtrapolatedState *next = s->GetNext();
        if (s->Advance(dt))
        {
            Samples.Remove(s);
            ExtrapolatedState::Release(s);
            SampleCount--;
        }
        s = next;
    }
}

int OnlineCarState::CountContactSigns() const
{
    // One sign for the car itself and one for each settling sample; CheckPlausibility asks only
    // whether there is at least one.
    int n = OwnerCar->SettleState != 0 ? 1 : 0;
    for (ExtrapolatedState *s = Samples.GetHead(); s != ((bTList<ExtrapolatedState> &)Samples).EndOfList();
         s = s->GetNext())
        if (s->Settling != 0) n++;
    return n;
}

// The allowance as a share of a full tank. A tank of 20000 ticks is 5 seconds, so an allowance of
// 2.5 gives 0.5; an unset or empty tank gives 0.
float OnlineCarState::GetNitrousAllowanceFraction() const
{
    const int32_t tank = OwnerCar->Body.nitrousTank;
    if (!IsStampSet(tank)) return 0.0f;
    const float t = (float)tank * 0.00025f;
    return t > 0.0f ? NitrousAllowance / t : 0.0f;
}

void OnlineCarState::AddNitrousAllowance(float scoreDelta)
{
    // x is a share of the tank: a score change of 1500 is worth one whole tank.
    float x = scoreDelta / 15.0f * 0.01f;
    const int32_t tank = OwnerCar->Body.nitrousTank;
    const float t = IsStampSet(tank) ? (float)tank * 0.00025f : 0.0f;
    float d = GetNitrousAllowanceFraction();
    if (x > 0.0f)
    {
        // A gain first fills up to one tank and then continues up to two. From 0.8, a gain of 0.5
        // adds 0.2 here and the remaining 0.3 below, ending at 1.3.
        if (d < 1.0f)
        {
            const float p = 1.0f - d < x ? 1.0f - d : x;
            NitrousAllowance += p * t;
            d += p;
            x -= p;
        }
        if (x > 0.0f) NitrousAllowance += (2.0f - d < x ? 2.0f - d : x) * t;
    }
    else
    {
        // A loss mirrors this, first down to one tank and then no lower than 0. From 1.2, a loss
        // of 0.5 takes 0.2 here and 0.3 below, ending at 0.7.
        if (d > 1.0f)
        {
            const float p = 1.0f - d > x ? 1.0f - d : x;
            NitrousAllowance += p * t;
            d += p;
            x -= p;
        }
        if (x < 0.0f) NitrousAllowance += (-d > x ? -d : x) * t;
    }
}

// The nitrous term of a gear index: the nitrous torque through that gear per unit mass.
static float NitrousGearTerm(const TuningRecord &t, int gear)
{
    const float s = t.Drivetrain.RearDriveShare;
    // Radius and final drive are mixed by the share of drive at the rear. With a share of 0.25,
    // radii of 0.34 and 0.30 give 0.31.
    const float radius = s * t.Wheels[2].Radius + (1.0f - s) * t.Wheels[0].Radius;
    const float finalDrive = (1.0f - s) * t.Drivetrain.FinalDrive[0] + s * t.Drivetrain.FinalDrive[1];
    // Guards both divisors and the ratio index; such a car gets no nitrous term.
    if (radius <= 0.0f || t.Body.Mass <= 0.0f || gear < 0 || gear >= TUNING_NUM_GEAR_RATIOS) return 0.0f;
    return t.Nitrous.Torque * finalDrive * t.Drivetrain.Ratios[gear] / radius / t.Body.Mass;
}

// Adds up what can speed the car up at this speed: engine drive and nitrous, each with a 15
// percent margin, and gravity on a slope. CheckPlausibility compares the measured mean
// acceleration with the result.
float OnlineCarState::GetAccelerationLimit(float speed) const
{
    Car *car = OwnerCar;
    float limit = 0.0f;
    if (car->Ride != nullptr)
    {
        float drive = 1.15f * car->Ride->GetPerformance().GetForceCurve().GetValue(speed);
        if (TheRaceParameters.IsDragRace()) drive *= 1.0f + 2.5f * BoostShiftQuality;
        limit += drive;
    }
    // Nitrous still counts for 0.2 seconds after the last boost, because an interval measured then
    // may contain some of it.
    const bool nitrous = const_cast<CarState &>(car->Body).GetNitrousLevel() != 0 || SecondsSince(BoostWindowStamp) <= 0.2f;
    if (nitrous && car->Tuning != nullptr)
    {
        const int g = car->IsLocalHuman() ? car->Body.gear : Decoded.Gear;
        float term = NitrousGearTerm(*car->Tuning, g);
        // From gear index 3 up, the term is the mean with the next lower gear: 3.0 here and 4.0
        // there give 3.5.
        if (g >= 3) term = (term + NitrousGearTerm(*car->Tuning, g - 1)) * 0.5f;
        limit += 1.15f * term;
    }
    const float z = car->Body.matrix.v0.z;
    // A forward axis pointing down adds its part of gravity, 0.98 for z = -0.1. Climbing subtracts
    // nothing, so the limit stays generous uphill.
    if (z < 0.0f) limit += 9.8f * -z;
    return limit;
}

void OnlineCarState::CheckPlausibility(float)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    if (!m.CountsProblems()) return;
    Car *car = OwnerCar;
    CarState &b = car->Body;
    OnlineRacer *racer = m.GetRacer(car->CarId);
    if (NitrousAllowance == -1.0f) NitrousAllowance = b.GetNitrousRemaining();
    const int32_t now = RealNow();
    // For the local player the boost stamp follows the car here; for remote cars Apply keeps it
    // from the messages.
    if (car->IsLocalHuman())
    {
        if (b.GetNitrousLevel() != 0)
        {
            if (!IsStampSet(NitrousBoostStamp)) NitrousBoostStamp = now;
        }
        else
        {
            NitrousBoostStamp = 0;
        }
    }
    if (m.State != ONLINE_STATE_RACING || racer == nullptr) return;

    // Speed: counted on every frame above 1.2 times the top speed, whatever
    // carried the car there (a roll downhill included).
    const float topSpeed = car->Ride != nullptr ? car->Ride->GetPerformance().GetTopSpeed() : 0.0f;
    if (car->Ride != nullptr && b.forwardSpeed > 1.2f * topSpeed)
        racer->CountProblem(ONLINE_PROBLEM_SPEED);

    if (IsStampSet(NitrousBoostStamp))
    {
        // Spends the real time since the last stamp and restarts the stamp, so each moment of
        // boost is charged once: 3.0 seconds less a 0.1 second frame leaves 2.9.
        const float left = NitrousAllowance - SecondsSince(NitrousBoostStamp);
        NitrousAllowance = left > 0.0f ? left : 0.0f;
        NitrousBoostStamp = now;
    }
    // Half a second of slack is allowed between the car's nitrous and the allowance.
    if ((b.GetNitrousLevel() != 0 || Decoded.NitrousBoost != 0) && b.GetNitrousRemaining() > NitrousAllowance + 0.5f)
    {
        racer->CountProblem(ONLINE_PROBLEM_NITROUS);
        // Taking over the car's own figure keeps one difference from being counted again on the
        // next frame. Drift and short-track races keep the allowance as it was.
        if (!TheRaceParameters.IsDriftRace() && !IsShortTrackRace()) NitrousAllowance = b.GetNitrousRemaining();
    }

    // Both stamps are renewed while their condition lasts, so the car stays unsteady for 0.2
    // seconds after landing or after the last contact.
    if (b.wheelsOnGround == 0) AirborneStamp = now;
    if (CountContactSigns() > 0) ContactStamp = now;

    bVector3 flat(b.velocity.x, b.velocity.y, 0.0f);
    const float flatLength = std::sqrt(flat.x * flat.x + flat.y * flat.y);
    // A car without horizontal speed has no direction, so the x axis stands in and the division by
    // zero is avoided.
    flat = flatLength > 0.0f ? flat * (1.0f / flatLength) : bVector3(1.0f, 0.0f, 0.0f);
    const bVector3 forward = b.matrix.v0.Vec3();
    // Acceleration is measured only while the car drives cleanly forward. A dot product under
    // 0.875 means that on level ground it travels more than about 29 degrees off its nose.
    const bool unsteady = car->IsSpawnFadeRunning() || car->SpawnFade != 0 ||
                          flat.x * forward.x + flat.y * forward.y + flat.z * forward.z < 0.875f ||
                          SecondsSince(AirborneStamp) < 0.2f || SecondsSince(ContactStamp) < 0.2f ||
                          (float)(gWorldTime.Ticks4000 - VelocityJumpStamp) * 0.00025f < 0.2f;

    const bool boosting = b.GetNitrousLevel() != 0 ||
                          (TheRaceParameters.IsDragRace() && Decoded.ShiftQuality != 0.0f);
    if (boosting)
    {
        // Only the first boosting frame opens the window; later ones just renew its stamp. Opening
        // and closing both restart the averages and the interval, so boosted and plain driving are
        // not mixed.
        const bool opens = !IsStampSet(BoostWindowStamp);
        BoostWindowStamp = now;
        if (opens)
        {
            AccelerationAverage.Fill(0.0f);
            SpeedAverage.Fill(0.0f);
            IntervalStamp = 0;
        }
    }
    else if (IsStampSet(BoostWindowStamp) && SecondsSince(BoostWindowStamp) > 0.2f)
    {
        BoostWindowStamp = 0;
        BoostShiftQuality = 0.0f;
        AccelerationAverage.Fill(0.0f);
        SpeedAverage.Fill(0.0f);
        IntervalStamp = 0;
    }

    bool used = false;
    // An interval runs from one stored speed to another and yields one acceleration and one mean
    // speed.
    if (IsStampSet(IntervalStamp))
    {
        const float t = SecondsSince(IntervalStamp);
        if (unsteady)
        {
            IntervalStamp = 0;
            // An interval cut short by unsteadiness is used if it lasted at least 1/15 second,
            // with the end speed of its last steady frame. A shorter one is thrown away.
            used = t >= 1.0f / 15.0f;
        }
        else
        {
            IntervalEndSpeed = b.forwardSpeed;
            used = t >= 0.1f;
        }
        if (used)
        {
            IntervalStamp = 0;
            // From 30.0 to 30.5 in 0.1 seconds records an acceleration of 5 and a speed of 30.25.
            AccelerationAverage.Record((IntervalEndSpeed - IntervalStartSpeed) / t);
            SpeedAverage.Record((IntervalEndSpeed + IntervalStartSpeed) * 0.5f);
            // Slower driving is recorded but not judged.
            if (SpeedAverage.GetMean() >= 26.821636f)
            {
                // The tolerance grows with latency, from 0.5 at 15 ms to 5 at 500 ms; 257.5 ms
                // gives 2.75.
                const float tolerance = bRemapClamped(Latency.GetMean(), 15.0f, 500.0f, 0.5f, 5.0f);
                const int g = car->IsLocalHuman() ? b.gear : Decoded.Gear;
                const bool nitrousPart = b.GetNitrousLevel() != 0 || SecondsSince(BoostWindowStamp) <= 0.2f;
                // Nitrous in a gear index below 2 is not judged.
                const bool neutralBoost = nitrousPart && g < 2;
                if (!neutralBoost &&
                    AccelerationAverage.GetMean() - GetAccelerationLimit(SpeedAverage.GetMean()) >= tolerance)
                {
                    racer->CountProblem(ONLINE_PROBLEM_ACCELERATION);
                    // Starting the averages afresh keeps the same burst from being counted again
                    // at the next interval.
                    AccelerationAverage.Fill(0.0f);
                    SpeedAverage.Fill(0.0f);
                }
            }
        }
    }
    if (unsteady)
    {
        AccelerationAverage.Fill(0.0f);
        SpeedAverage.Fill(0.0f);
    }
    else if (!IsStampSet(IntervalStamp))
    {
        // Also reached in the frame that closed an interval, so steady driving is measured in
        // back-to-back stretches.
        IntervalStartSpeed = IntervalEndSpeed = b.forwardSpeed;
        IntervalStamp = now;
    }
}

// ---------------------------------------------------------------- descriptions

uint32_t WriteCarDescription(DriverInfo *driver, BitWriter &w, bool withParts)
{
    const OnlineQuantizers &q = Q();
    RideInfo &ride = driver->GetRide();
    w.WriteQuantizedInt(ride.GetCarType(), q.CarType);
    // The tuning checksum travels with the car and is also returned, so the caller can keep it.
    const uint32_t digest = TuningChecksum(ride.GetPerformance().GetTuning(true));
    w.WriteBits(digest, 32);
    // This car model keeps no part-set words; their ten flags travel as 0.
    for (int i = 0; i < 10; i++)
        w.WriteBits(0, 1);
    PerformanceUpgradesPacked packed;
    ride.GetUpgrades().Pack(packed, 0);
    // Only bytes 5 to 13 of the packed upgrades are sent; the reader leaves the first five at 0.
    for (int i = 5; i < 14; i++)
        w.WriteBits(packed.Bytes[i], 8);
    w.WriteBytes(ride.GetPerformance().GetTuningSettings().GetSliders().Values, TUNING_SETTING_VALUE_COUNT);
    // The count tells the reader how many part numbers follow, so a description without parts
    // needs no separate flag.
    w.WriteQuantizedInt(withParts ? ONLINE_CAR_PARTS : 0, q.CarSlotID);
    if (withParts)
        for (int slot = 0; slot < ONLINE_CAR_PARTS; slot++)
        {
            const CarPart *part = ride.GetPart(slot);
            const int index = part != nullptr ? TheCarPartDatabase.GetPartIndex(part) : -1;
            // An empty slot, or a part whose index does not fit, is sent as ONLINE_NO_PART, and
            // the reader then keeps the stock part.
            w.WriteQuantizedInt(index >= 0 && index < ONLINE_NO_PART ? index : ONLINE_NO_PART, q.PartIndex);
        }
    return digest;
}

// Reads everything into locals first and touches the driver only once the message has passed the
// checks, so a refused one leaves the old car in place.
bool ReadCarDescription(DriverInfo *driver, BitReader &r, int skin, uint32_t *digest)
{
    const OnlineQuantizers &q = Q();
    int carType = 0;
    uint32_t sum = 0, bit;
    r.ReadQuantizedInt(&carType, q.CarType);
    r.ReadBits(&sum, 32);
    // The values are not used, but the bits must be consumed to reach the next field.
    for (int i = 0; i < 10; i++)
        r.ReadBits(&bit, 1);
    uint8_t packed[14] = {};
    for (int i = 5; i < 14; i++)
    {
        r.ReadBits(&bit, 8);
        packed[i] = (uint8_t)bit;
    }
    TuningSettingValues sliders;
    int length = 0;
    const bool slidersRead = r.ReadBytes(sliders.Values, TUNING_SETTING_VALUE_COUNT, &length);
    int partCount = 0;
    r.ReadQuantizedInt(&partCount, q.CarSlotID);
    int parts[ONLINE_CAR_PARTS];
    for (int slot = 0; slot < partCount && slot < ONLINE_CAR_PARTS; slot++)
        r.ReadQuantizedInt(&parts[slot], q.PartIndex);
    // Refused whole: a cut message, a tuning block of another length, or a car type the table lacks.
    if (r.Failed || !slidersRead || length != TUNING_SETTING_VALUE_COUNT || carType >= TheCarTypeTables.NumCarTypes)
        return false;

    RideInfo &ride = driver->GetRide();
    // The order matters: the car type is set up first, then stock parts fill the slots, and
    // received parts replace them one by one. Performance is updated last, once upgrades and
    // sliders are in.
    ride.Init(carType, 0, 0, 0);
    ride.SetDummySkin(skin);
    ride.SetStockPartsDefault();
    for (int slot = 0; slot < partCount && slot < ONLINE_CAR_PARTS; slot++)
    {
        if (parts[slot] >= ONLINE_NO_PART) continue;
        // A part the database does not hold leaves the slot's stock part.
        const CarPart *part = TheCarPartDatabase.GetPartByIndex(parts[slot]);
        if (part != nullptr) ride.SetPart(slot, part);
    }
    ride.GetUpgrades().Unpack(packed);
    ride.GetPerformance().GetTuningSettings().GetSliders() = sliders;
    ride.UpdatePerformance(false, false, true, true);
    // The sender's checksum is handed on as received; it is not compared here.
    if (digest != nullptr) *digest = sum;
    return true;
}

void WriteDriverDescription(int driverIndex, BitWriter &w)
{
    // Racer numbers are the drivers' ids (SetLocalSlot, ReadCarDescription), not their places in the list.
    DriverInfo *driver = TheRaceParameters.FindDriver(driverIndex);
    const OnlineRacer *racer = TheOnlineRaceManager.GetRacer(driverIndex);
    w.WriteBits((uint32_t)driverIndex & 0xFF, 8);
    // 255 stands for a racer that is not known.
    w.WriteBits(racer != nullptr ? racer->Skin : 255, 8);
    if (driver != nullptr) WriteCarDescription(driver, w, true);
    if (racer != nullptr) w.WriteString(racer->Name);
}

bool ReadDriverDescription(DriverInfo *driver, BitReader &r, char name[16])
{
    uint32_t index, skin;
    r.ReadBits(&index, 8);
    r.ReadBits(&skin, 8);
    if (r.Failed) return false;
    uint32_t digest;
    // The skin goes in one higher than it was sent: 3 on the wire becomes 4.
    if (!ReadCarDescription(driver, r, (int)skin + 1, &digest)) return false;
    name[0] = 0;
    // The name is optional: with fewer than 16 bits left it stays empty and the description still
    // succeeds.
    if (r.GetBitsRemaining() >= 16) r.ReadString(name, 16);
    return !r.Failed;
}
