/*
 * Turns the state of one racer's car into triggers on numbered slots of that racer's
 * StylePointAccumulator. Update runs the detectors in turn; several carry flags, phases or a base
 * position over from earlier frames. OnCollision arrives separately and records the time and speed
 * of the last hit that counted, which the detectors read to refuse, restart or cancel a moment.
 * Points, time limits and multipliers belong to the moments, so a detector may trigger again on
 * each frame its condition holds.
 */
#include "race/style/MiscStyleManager.h"

#include "base/SnapshotStream.h"
#include "physics/movers/PhysicsMover.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/Collision.h"
#include "physics/collision/CollisionBodyWitness.h"
#include "performance/TuningRecord.h"
#include "race/world/Car.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/style/StylePointAccumulator.h"
#include "race/style/StylePoints.h"
#include "world/paths/TrackPathManager.h"

#include <cmath>
#include <cstring>

// The SLOT_ values index the accumulator's moments and so the records of the loaded table. Slots
// 29 to 32 have no name here: UpdateStartAndOvertakes computes them from the position gained.
enum
{
    SLOT_TRAFFIC_HIT = 16,
    SLOT_LAP_LEAD = 17,
    SLOT_SPLIT = 18,
    SLOT_LAP = 19,
    SLOT_ZONE = 20,
    SLOT_NEAR_MISS = 21,
    SLOT_SPIN = 22,
    SLOT_HOLESHOT = 24,
    SLOT_J_TURN = 25,
    SLOT_JUMP_OVER = 27,
    SLOT_HYDRAULIC_HOP = 33,
    SLOT_POWERSLIDE = 34,
    SLOT_AIR_TIME = 35,
    SLOT_SLIPSTREAM = 36,
    SLOT_REVERSE = 37,
    SLOT_HYDRAULIC_BOUNCE = 38,
    COLLISION_KIND_CAR = 0,
    COLLISION_KIND_OTHER = 3,
    ZONE_TYPE_STYLE = 11,
};

// Larger than the limits it is compared with, so a car without a recorded hit passes the "long
// enough since a hit" tests.
static const float kNoCollision = 99999.9f;
static const float kMph30 = 13.410818f;
static const float kMph40 = 17.88109f;
static const float kMph20 = 8.940545f;
static const float kMph80 = 35.76218f;
static const float kMph5 = 2.2351363f;

float AngleDifference(float a, float b)
{
    // The angles must lie within 360 degrees of each other, or the result turns negative. 350 and
    // 10 give d = 340 and so 20.
    const float d = std::fabs(a - b);
    return d < 360.0f - d ? d : 360.0f - d;
}

static bool IsStampSet(int32_t s) { return s != 0 && s != 0x7FFFFFFF; }
static bool IsRacing() { return TheRace != nullptr && TheRace->Stage == RACE_STAGE_RACING; }

MiscStyleManager::MiscStyleManager(RacingCar *racer)
    : Racer(racer), Accumulator(racer != nullptr ? racer->StyleAccumulator : nullptr), SplitChain(1), LapChain(1),
      ThirdChain(1), LastSplitFlag(0), LastLapFlag(0), OvertakeBase(0), SpinPhase(0), SpinHeading(0.0f),
      JTurnPhase(0), NearMissPhase(0), NearMissKind(0), NearMissPair(nullptr), NearMissBodies{nullptr, nullptr},
      LastCollisionTime(0), LastCollisionSpeed(0.0f), LastCollisionKind(-1), HitTraffic(0)
{
}

float MiscStyleManager::TimeSinceCollision() const
{
    if (!IsStampSet(LastCollisionTime)) return kNoCollision;
    // The style clock runs at 4000 ticks a second: 800 ticks give 0.2.
    return (float)(StyleNow() - LastCollisionTime) / 4000.0f;
}

void MiscStyleManager::Trigger(int slot, float value, int value2)
{
    if (Accumulator != nullptr) Accumulator->TriggerSlot(slot, value, value2);
}

void MiscStyleManager::CancelIfActive(int slot)
{
    StyleMoment *m = Accumulator != nullptr ? Accumulator->GetMoment(slot) : nullptr;
    // Passing true sets Hold on a running moment, which puts its report off by one accumulator
    // pass; a pending moment goes straight back to idle.
    if (m != nullptr && m->IsRunningOrPending()) m->Cancel(true);
}

void MiscStyleManager::Update(float)
{
    if (Racer == nullptr || Racer->TheCar == nullptr) return;
    if (Accumulator == nullptr) Accumulator = Racer->StyleAccumulator;
    if (Accumulator == nullptr) return;
    // Online, nothing is detected outside the racing stage; offline, the detectors that depend on
    // the stage ask IsRacing themselves.
    if (TheOnlineRaceManager.IsOnline() && !IsRacing()) return;
    UpdateLapsAndSplits();
    UpdateAirTime();
    UpdatePowerslide();
    UpdateSpin();
    UpdateNearMiss();
    UpdateStartAndOvertakes();
    UpdateZones();
    UpdateJTurn();
    UpdateWheels();
}

void MiscStyleManager::UpdateLapsAndSplits()
{
    const uint8_t split = Racer->NewCheckpoint != 0 ? 1 : 0;
    const uint8_t lap = Racer->LapCompleted != 0 ? 1 : 0;
    // Only the change from 0 to 1 counts, so a flag that stays up for several frames scores once.
    if (split != 0 && LastSplitFlag == 0)
    {
        // With the chain broken by a hard crash, this split scores nothing, drops its multiplier
        // to 1 and arms the chain for the next.
        if (SplitChain != 0)
            Trigger(SLOT_SPLIT);
        else
        {
            SplitChain = 1;
            Accumulator->ResetMultiplier(SLOT_SPLIT);
        }
    }
    if (lap != 0 && LastLapFlag == 0)
    {
        if (LapChain != 0)
            Trigger(SLOT_LAP);
        else
        {
            LapChain = 1;
            Accumulator->ResetMultiplier(SLOT_LAP);
        }
        // Drift races rank by style points, other races by position. LapChain plays no part, so a
        // lap spoilt by a crash can still score for leading.
        const bool leads = TheRaceParameters.IsDriftRace() ? StylePoints::GetCarRank(Racer->TheCar->CarId) == 1
                                                            : Racer->Position == 1;
        if (leads)
            Trigger(SLOT_LAP_LEAD);
        else
            Accumulator->ResetMultiplier(SLOT_LAP_LEAD);
    }
    LastSplitFlag = split;
    LastLapFlag = lap;
}

// The car's height above the ground under its centre of mass.
static float HeightAboveGround(Car *car)
{
    const float centre = car->Tuning != nullptr ? car->Tuning->CentreOfMass[2] : 0.0f;
    int found = 0, surface = 0;
    bVector3 normal;
    const float ground = car->Collider.GetWorldHeight(car->Body.position, &surface, &normal, &found);
    return car->Body.position.z - centre - (found != 0 ? ground : 0.0f);
}

static int CurrentCollisions(const Car *car) { return car->CarBody != nullptr ? car->CarBody->CollisionCount : 0; }

// Triggers the moment on each frame the car is clear of the ground; the moment's MinHoldTime
// decides how long is enough. Once the triggers stop, a running moment completes after its
// TimeOut.
void MiscStyleManager::UpdateAirTime()
{
    Car *car = Racer->TheCar;
    StyleMoment *air = Accumulator->GetMoment(SLOT_AIR_TIME);
    if (!IsRacing() || Racer->HasFinished() || air == nullptr) return;
    // A running moment skips the upright and recent-hit tests below, so a car tipping over in
    // mid-air keeps its jump. A pending one must still pass them.
    const bool running = air->State == STYLE_STATE_RUNNING;
    if (car->HasDriverInput() || car->Body.wheelsOnGround != 0 || CurrentCollisions(car) != 0) return;
    if (!(car->Body.matrix.v2.z > 0.8f || running)) return;
    if (!(TimeSinceCollision() > 0.3f || running)) return;
    if (HeightAboveGround(car) > 0.75f) Trigger(SLOT_AIR_TIME);
}

void MiscStyleManager::UpdatePowerslide()
{
    Car *car = Racer->TheCar;
    const float a = std::fabs(car->Body.GetSlipAngle());
    const float speed = car->Body.speed;
    bool qualifies = false;
    float v = 0.0f;
    if (a > 0.0872665f && speed > kMph40)
    {
        // Slip angle and speed set the value together: 0.5 radians at a speed of 30 give 0.75,
        // with 1 as the maximum.
        v = a * speed / 20.0f;
        if (v > 1.0f) v = 1.0f;
        qualifies = car->Body.wheelsOnGround == 4 && CurrentCollisions(car) == 0;
    }
    // A recent hard hit wins over a slide that still qualifies, so the frame that cancels the
    // moment does not trigger it too.
    if (TimeSinceCollision() < 0.1f && LastCollisionSpeed > 5.0f)
        CancelIfActive(SLOT_POWERSLIDE);
    else if (qualifies)
    {
        // The metres travelled go as their bit pattern, unconverted.
        int32_t travelledBits;
        memcpy(&travelledBits, &car->Body.distanceTravelled, sizeof(travelledBits));
        Trigger(SLOT_POWERSLIDE, v, travelledBits);
    }
}

void MiscStyleManager::UpdateSpin()
{
    Car *car = Racer->TheCar;
    const float yaw = std::fabs(car->Body.angularVelocity.z);
    // Starting a spin takes twice the yaw rate needed to keep it going, so one that slows a little
    // is not lost.
    const float needed = SpinPhase == 0 ? 2.0f : 1.0f;
    if (car->Body.wheelsOnGround != 4 || !(yaw > needed))
    {
        SpinPhase = 0;
        return;
    }
    // The factor is 360 / 65536, which turns heading units into degrees: 16384 gives 90.
    const float heading = (float)car->Body.heading * 0.0054931640625f;
    if (SpinPhase == 0)
    {
        SpinHeading = heading;
        SpinPhase = 1;
    }
    else if (SpinPhase < 3)
    {
        // Two half turns of at least 170 degrees raise the phase from 1 to 3. From 30 degrees, a
        // heading of 205 differs by 175 and becomes the new mark; 20 then differs from that by 175
        // again.
        if (AngleDifference(heading, SpinHeading) >= 170.0f)
        {
            SpinPhase++;
            SpinHeading = heading;
        }
    }
    else
    {
        Trigger(SLOT_SPIN);
        SpinPhase = 0;
    }
}

void MiscStyleManager::ClearNearMiss()
{
    NearMissPhase = 0;
    NearMissKind = 0;
    NearMissPair = nullptr;
    NearMissBodies[0] = NearMissBodies[1] = nullptr;
}

// The car of a car body, or null for any other body.
static Car *CarOfBody(CollisionBody *body)
{
    if (body == nullptr || body->Kind != COLLISION_BODY_CAR) return nullptr;
    return static_cast<CarCollisionBody *>(body)->Owner;
}

static float Distance(const bVector3 &a, const bVector3 &b)
{
    const bVector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Phase 0 looks for a car passing closely, phase 1 watches that pair until it touches or parts,
// and phase 2 scores. One pair is watched at a time; the first match in the list wins.
void MiscStyleManager::UpdateNearMiss()
{
    Car *car = Racer->TheCar;
    // Tested in all phases, so slowing down or a counted hit drops a pass that is already being
    // watched.
    if (car->IsSpawnFadeRunning() || !(car->Body.speed > kMph30) || !(TimeSinceCollision() > 0.2f))
    {
        ClearNearMiss();
        return;
    }
    if (NearMissPhase == 0)
    {
        bList *pairs = CollisionBodyWitness::GetList();
        for (bNode *n = pairs->HeadNode.Next; n != &pairs->HeadNode; n = n->Next)
        {
            CollisionBodyWitness *w = CollisionBodyWitness::FromNode(n);
            if (w->ShouldPrune() || w->IsClose(nullptr)) continue;
            Car *a = CarOfBody(w->BodyA);
            Car *b = CarOfBody(w->BodyB);
            if (a == nullptr || b == nullptr || (a != car && b != car)) continue;
            Car *other = a == car ? b : a;
            if (a->IsSpawnFadeRunning() || b->IsSpawnFadeRunning() || a->GetSpawnFadeFlag() != 0 ||
                b->GetSpawnFadeFlag() != 0 || !a->IsInPlay() || !b->IsInPlay())
                continue;
            int kind = -1;
            if (car->Body.wheelsOnGround > 0)
            {
                const float relative = Distance(a->Body.velocity, b->Body.velocity);
                // The relative speed must exceed 35.76: two cars meeting head-on at 20 each make
                // 40 and qualify, while passing a car doing 20 at 30 makes 10 and does not.
                if (w->Distance < 1.5f && relative > kMph80) kind = 0;
            }
            else if (Distance(car->Body.position, other->Body.position) < 3.0f &&
                     car->Body.referencePoint.z - other->Body.position.z > 1.0f)
            {
                kind = 1;
            }
            if (kind < 0) continue;
            NearMissPair = w;
            NearMissBodies[0] = w->BodyA;
            NearMissBodies[1] = w->BodyB;
            NearMissKind = (int8_t)kind;
            NearMissPhase = 1;
            break;
        }
    }
    else if (NearMissPhase == 1)
    {
        // The pair is looked up again by its bodies on each frame, and one that is no longer found
        // counts as parted.
        CollisionBodyWitness *w = CollisionBodyWitness::Find(NearMissBodies[0], NearMissBodies[1]);
        if (w != nullptr && w->TheCollision != nullptr)
            ClearNearMiss();  // they touched
        else if (w == nullptr || w->ShouldPrune() || w->Distance > 1.875f)
            NearMissPhase = 2;
    }
    else
    {
        // The kind was fixed when the watch began, so a car that has landed since still scores its
        // jump over.
        Trigger(NearMissKind == 1 ? SLOT_JUMP_OVER : SLOT_NEAR_MISS);
        ClearNearMiss();
    }
}

void MiscStyleManager::UpdateStartAndOvertakes()
{
    Car *car = Racer->TheCar;
    const float raceTime = TheRace != nullptr ? (float)TheRace->RaceTime * 0.00025f : 0.0f;
    // IsRacing comes before the racer count because it also proves that TheRace is not null.
    if (TheRaceParameters.GameMode != 0 && IsRacing() && TheRace->GetRacerCount() > 1 && raceTime >= 1.0f &&
        raceTime <= 1.5f && Racer->Position == 1 && car->Body.speed > kMph5)
        Trigger(SLOT_HOLESHOT);
    if (raceTime > 1.5f)
    {
        // 0 means no base yet. The position held once 1.5 seconds have passed becomes it, so
        // places gained before then are not overtakes.
        if (OvertakeBase == 0) OvertakeBase = Racer->Position;
        const int p = Racer->Position;
        if (OvertakeBase > 1 && p >= 1 && p < OvertakeBase && p < 5)
        {
            // Positions 1 to 4 give slots 32 to 29. The base keeps the best place scored: from
            // fifth, reaching third triggers slot 30, and falling to fourth and regaining third
            // gives nothing.
            Trigger(33 - p);
            OvertakeBase = p;
        }
    }
    if (car->Body.speed > 20.0f && car->SlipstreamFactor > 0.25f) Trigger(SLOT_SLIPSTREAM, car->SlipstreamFactor);
    if (car->Body.forwardSpeed < -kMph40) Trigger(SLOT_REVERSE);
    // Comes after the trigger, so that a moment made pending in this same frame is dropped as
    // well.
    if (TimeSinceCollision() < 0.3f && LastCollisionSpeed > 3.0f) CancelIfActive(SLOT_REVERSE);
}

void MiscStyleManager::UpdateZones()
{
    const bVector2 p(Racer->TheCar->Body.position.x, Racer->TheCar->Body.position.y);
    TrackPathZone *zone = TheTrackPathManager.FindNextZone(&p, ZONE_TYPE_STYLE, nullptr);
    if (zone == nullptr || zone->Triggered != 0) return;
    // The mark sits on the zone and not on the racer, so a zone used by one racer gives the others
    // nothing while it stays set.
    zone->Triggered = 1;
    Trigger(SLOT_ZONE);
}

// The car must go from reversing at 30 mph to driving forward at over 20 without its overall speed
// falling below 20, so it has to swing round rather than stop. Reversing at 15 m/s and then moving
// forward at 10 scores; a dip to 8 in between starts over.
void MiscStyleManager::UpdateJTurn()
{
    const CarState &b = Racer->TheCar->Body;
    if (b.wheelsOnGround != 4 || !(TimeSinceCollision() > 0.1f))
    {
        JTurnPhase = 0;
        return;
    }
    if (JTurnPhase == 0)
    {
        if (b.forwardSpeed <= -kMph30) JTurnPhase = 1;
    }
    else if (JTurnPhase == 1)
    {
        if (b.speed >= kMph20 && b.forwardSpeed > kMph20)
            JTurnPhase = 2;
        else if (b.speed < kMph20)
            JTurnPhase = 0;
    }
    else
    {
        Trigger(SLOT_J_TURN);
        JTurnPhase = 0;
    }
}

// The hydraulic state of a wheel under the physics mover; 0 under any other.
static int HydraulicState(const Car *car, int wheel)
{
    // The cast below is valid only for a mover of kind 1.
    if (car->MoverKind != 1 || car->Mover == nullptr) return 0;
    return static_cast<const PhysicsMover *>(car->Mover)->hydraulicState[wheel];
}

void MiscStyleManager::UpdateWheels()
{
    Car *car = Racer->TheCar;
    int hops = 0;
    int moving = 0;
    for (int i = 0; i < CAR_WHEELS; i++)
    {
        if (car->Body.hydraulicJump[i] != 0) hops++;
        const int s = HydraulicState(car, i);
        if (s == 2 || s == 3) moving++;
    }
    if (hops > 1) Trigger(SLOT_HYDRAULIC_HOP);
    // Each wheel in state 2 or 3 adds a quarter to the value: three give 0.75.
    if (moving >= 1 && !car->HasDriverInput()) Trigger(SLOT_HYDRAULIC_BOUNCE, (float)moving * 0.25f);
}

void MiscStyleManager::OnCollision(const Collision &c)
{
    if (Racer == nullptr || Racer->TheCar == nullptr) return;
    Car *car = Racer->TheCar;
    // The impact speed: how fast the two bodies met.
    CollisionBody *bodyA = c.GetBodyA();
    CollisionBody *bodyB = c.GetBodyB();
    const float impact = bodyA != nullptr && bodyB != nullptr ? Distance(bodyA->GetVelocity(), bodyB->GetVelocity()) : 0.0f;
    const float age = (float)(StyleNow() - c.LastImpulseTime) / 4000.0f;
    // A contact that is too soft, or whose last impulse is over 400 ticks old, leaves the recorded
    // hit untouched. A missing body gives impact 0 and ends here too.
    if (impact < 3.0f || age > 0.1f) return;
    const bool carToCar = c.IsCarToCar();
    // Contact with neither wall nor car is ignored while the car is on its wheels and tilted by
    // less than about 26 degrees.
    if (!c.IsWithWall() && !carToCar && car->Body.wheelsOnGround > 0 && car->Body.matrix.v2.z > 0.9f) return;
    if (impact > 10.0f) DisarmChains();
    HitTraffic = 0;
    if (carToCar)
    {
        Car *a = nullptr;
        Car *b = nullptr;
        c.GetCars(&a, &b);
        const bool traffic = (a != nullptr && a->GetDriverKind() == DRIVER_KIND_TRAFFIC) ||
                             (b != nullptr && b->GetDriverKind() == DRIVER_KIND_TRAFFIC);
        if (traffic)
        {
            // The value grows with the impact speed up to 1: an impact of 20 gives 0.5.
            if (!Racer->HasFinished()) Trigger(SLOT_TRAFFIC_HIT, impact / 40.0f < 1.0f ? impact / 40.0f : 1.0f);
            HitTraffic = 1;
        }
        if (Accumulator != nullptr) Accumulator->ResetMultiplier(SLOT_NEAR_MISS);
        LastCollisionKind = COLLISION_KIND_CAR;
    }
    else
    {
        LastCollisionKind = COLLISION_KIND_OTHER;
    }
    LastCollisionTime = StyleNow();
    LastCollisionSpeed = impact;
}

// The same calls read and write, so their order is the stored layout.
void MiscStyleManager::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("MiscStyleManager");
    stream->Value8(&SplitChain);
    stream->Value8(&LapChain);
    stream->Value8(&ThirdChain);
    stream->Value8(&LastSplitFlag);
    stream->Value8(&LastLapFlag);
    stream->Value32(&OvertakeBase);
    stream->Value8(&JTurnPhase);
    stream->Value8(&SpinPhase);
    stream->Value32(&SpinHeading);
    stream->Value32(&LastCollisionTime);
    stream->Value32(&LastCollisionSpeed);
    stream->Value32(&LastCollisionKind);
    stream->Value8(&HitTraffic);
    stream->Value8(&NearMissPhase);
    stream->Value8(&NearMissKind);
    // When reading, the phase has just been loaded, and it decides whether two body numbers follow
    // in the stream.
    if (NearMissPhase > 0)
    {
        // Pointers do not survive a snapshot, so the bodies are stored by Number, with -1 for
        // none.
        int16_t numbers[2] = {-1, -1};
        for (int i = 0; i < 2; i++)
            if (NearMissBodies[i] != nullptr) numbers[i] = NearMissBodies[i]->Number;
        stream->Value16(&numbers[0]);
        stream->Value16(&numbers[1]);
        if (stream->IsReading())
        {
            // The pair is found again between the bodies of those numbers; when
            // either is gone there is nothing to watch.
            NearMissBodies[0] = CollisionBody::GetBodyByNumber(numbers[0]);
            NearMissBodies[1] = CollisionBody::GetBodyByNumber(numbers[1]);
            NearMissPair = NearMissBodies[0] != nullptr && NearMissBodies[1] != nullptr
                               ? CollisionBodyWitness::Find(NearMissBodies[0], NearMissBodies[1])
                               : nullptr;
            if (NearMissBodies[0] == nullptr || NearMissBodies[1] == nullptr) ClearNearMiss();
        }
    }
    stream->EndBlock();
}
