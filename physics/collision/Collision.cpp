/*
 * Keeps a listed record for a pair of touching bodies and turns the impulses between them into
 * effects, sounds, rumble and crash kicks. The constructor lists the record and raises the bodies'
 * contact counters; the destructor undoes both. In between, AddImpulse updates the totals, runs
 * OnImpulse for the crash reaction, then drives the effects, sounds, style hook and rumble. The
 * bodies are reached through the witness, so the witness and both bodies must outlive the record.
 * The rest of the game is called through function pointers in two link tables, and a null pointer
 * skips that reaction or gives a neutral default.
 */
#include "physics/collision/Collision.h"

#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "cars/ride/CarPartDamage.h"
#include "physics/CarState.h"
#include "physics/PhysicsLinks.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/CollisionBodyWitness.h"
#include "physics/collision/CollisionLinks.h"
#include "performance/TuningRecord.h"
#include "world/surfaces/SurfaceType.h"
#include "world/events/WorldEvents.h"

// The records are themselves the nodes, so the list owns no memory; a record leaves it in its own
// destructor.
static bTList<Collision> sCollisions;

// One tick of the 4000 per second clock: 1 / 4000.
static const float kSecondsPerTick = 0.00025f;
static const float kFreshSeconds = 0.3f;
static const int kHumanDriver = 1;
static const int kDriverKind4 = 4;

// Reactions.
static const float kCrashImpulseCap = 40.0f;
// Impulses are capped at 40 before this test, so the crash reaction works with strengths from 30
// to 40.
static const float kCrashThreshold = 30.0f;
static const float kEffectDistance = 50.0f;
static const float kSoundDistance = 100.0f;
static const float kRumbleMassReference = 1.3f;
static const float kPropRumbleFactor = 10.0f;
// A cosine: the impulse must point within about 14 degrees of straight against the car's motion.
static const float kHeadOn = -0.97f;
static const float kSpinFactor = 0.2f;
static const float kSideArmLimit = 0.13f;
static const float kSideArmFactor = 0.2f;
static const float kArmStretch = 1.19f;
static const float kFlipFactor = 1.1f;
static const float kKickPerUnit = 0.1f;
static const float kKickLimit = 4.1f;

// The effect slots of a surface whose bounds the collision effects read:
// the impact (effect kind 5) and the scrape (effect kind 6).
static const int kImpactEffect = 5;
static const int kSlideEffect = 6;

bTList<Collision> *Collision::GetList()
{
    return &sCollisions;
}

// The kind test is what makes the cast valid; a null body or one of another kind gives null.
static Car *CarOf(const CollisionBody *b)
{
    return b != nullptr && b->Kind == COLLISION_BODY_CAR ? static_cast<const CarCollisionBody *>(b)->Owner : nullptr;
}

// Without a car or a hook the kind is 0, which matches neither kind the constructor looks for.
static int DriverKindOf(Car *car)
{
    return car != nullptr && gPhysicsLinks.GetDriverKind != nullptr ? gPhysicsLinks.GetDriverKind(car) : 0;
}

CollisionBody *Collision::GetBodyA() const
{
    return Witness->BodyA;
}

CollisionBody *Collision::GetBodyB() const
{
    return Witness->BodyB;
}

// The witness must already hold both bodies, because the body of the constructor reads their kinds
// and surfaces through it.
Collision::Collision(CollisionBodyWitness *witness, const bVector3 *point)
    : CreatedTime(0), LastImpulseTime(0), Crashed(0), FirstPoint(0, 0, 0), LastPoint(0, 0, 0), LastSlideSpeed(0.0f),
      ImpulseSum(0, 0, 0), ImpulseSumLength(0.0f), Witness(witness), Reserved(0), LastDirection(0, 0, 0),
      Registered(0)
{
    sCollisions.AddTail(this);
    if (point != nullptr)
    {
        // Stored before the sound hook runs, so the hook can read where the contact began.
        FirstPoint = *point;
        if (gCollisionLinks.AddCollisionSound != nullptr) gCollisionLinks.AddCollisionSound(this);
        Registered = 1;
    }
    Car *a = CarOf(GetBodyA()), *b = CarOf(GetBodyB());
    if (a != nullptr && b != nullptr)
    {
        // The pair counts in either order, since a car may be body A or body B.
        const int ka = DriverKindOf(a), kb = DriverKindOf(b);
        if ((ka == kHumanDriver && kb == kDriverKind4) || (ka == kDriverKind4 && kb == kHumanDriver))
            Event::Create(COLLISION_EVENT_HUMAN_AND_KIND4);
    }
    CreatedTime = LastImpulseTime = gWorldTime.Ticks4000;
    CountContacts(1);
}

// CountContacts works out again which counters to lower, so both bodies must still exist here and
// answer as they did in the constructor.
Collision::~Collision()
{
    bNode::Remove();
    // A record made without a point was not registered with the sounds and must not be removed
    // from them.
    if (Registered && gCollisionLinks.RemoveCollisionSound != nullptr) gCollisionLinks.RemoveCollisionSound(this);
    CountContacts(-1);
}

static void AddCount(int32_t *counter, int delta)
{
    *counter += delta;
    // Held at zero, so a counter that was reset in the meantime does not turn negative.
    if (*counter < 0) *counter = 0;
}

// A wall collision counts for the body that is not the wall; two cars count
// for each other.
void Collision::CountContacts(int delta)
{
    CollisionBody *a = GetBodyA(), *b = GetBodyB();
    if (IsWithWall())
    {
        // Only track polygons can be walls, so if A is not one the wall is B. With two polygons
        // this picks B, which the next test drops because it is not dynamic.
        CollisionBody *other = a->IsTrackPolygon() ? b : a;
        if (other->IsDynamic()) AddCount(&static_cast<DynamicCollisionBody *>(other)->WallContacts, delta);
    }
    else if (IsCarToCar())
    {
        AddCount(&static_cast<DynamicCollisionBody *>(a)->CarContacts, delta);
        AddCount(&static_cast<DynamicCollisionBody *>(b)->CarContacts, delta);
    }
}

bool Collision::IsFresh() const
{
    // The ticks are subtracted as integers first, which keeps precision late in a long session.
    // 1000 ticks give 0.25 s and are fresh; 2000 give 0.5 s and are not.
    return (float)(gWorldTime.Ticks4000 - LastImpulseTime) * kSecondsPerTick < kFreshSeconds;
}

static float SurfacePriority(int surface)
{
    // An unknown surface ranks as 0, so a known one with a positive value wins over it.
    const SurfaceType *s = GetSurfaceType(surface);
    return s != nullptr ? s->PhysicsValues[10] : 0.0f;
}

int Collision::GetSurface() const
{
    const int a = GetBodyA()->GetSurface(), b = GetBodyB()->GetSurface();
    return SurfacePriority(b) > SurfacePriority(a) ? b : a;
}

bool Collision::IsCarToCar() const
{
    return GetBodyA()->Kind == COLLISION_BODY_CAR && GetBodyB()->Kind == COLLISION_BODY_CAR;
}

// An entry is set to null when that body is not a car, so callers must test both.
void Collision::GetCars(Car **a, Car **b) const
{
    *a = CarOf(GetBodyA());
    *b = CarOf(GetBodyB());
}

bool Collision::InvolvesPlayerCar() const
{
    Car *cars[2];
    GetCars(&cars[0], &cars[1]);
    for (Car *car : cars)
        if (car != nullptr && gCollisionLinks.HasPlayer != nullptr && gCollisionLinks.HasPlayer(car)) return true;
    return false;
}

bool Collision::InvolvesSmokeable() const
{
    return GetSmokeableBody() != nullptr;
}

// If both bodies are of this kind, A is returned.
CollisionBody *Collision::GetSmokeableBody() const
{
    if (GetBodyA()->Kind == COLLISION_BODY_SMOKEABLE) return GetBodyA();
    if (GetBodyB()->Kind == COLLISION_BODY_SMOKEABLE) return GetBodyB();
    return nullptr;
}

bool Collision::IsWithWall() const
{
    return GetBodyA()->IsWall() || GetBodyB()->IsWall();
}

bool Collision::IsWithFloor() const
{
    return GetBodyA()->IsFloor() || GetBodyB()->IsFloor();
}

static float Distance2DToPlayer(const bVector3 &p)
{
    // Without the hook the player counts as very far away, which turns off the effects and sounds
    // that depend on distance.
    return gCollisionLinks.GetDistance2DToNearestPlayer != nullptr ? gCollisionLinks.GetDistance2DToNearestPlayer(p)
                                                                    : 9999999.0f;
}

static float DistanceToPlayer(const bVector3 &p)
{
    return gCollisionLinks.GetDistanceToNearestPlayer != nullptr ? gCollisionLinks.GetDistanceToNearestPlayer(p)
                                                                  : 9999999.0f;
}

// (x - low) / (high - low) held within 0..1; 0 when the bounds meet.
static float EffectIntensity(float x, float low, float high)
{
    // With bounds 2 and 6 a value of 5 gives 3 / 4 = 0.75; 8 is held at 1.
    const float range = high - low;
    if (bAbs(range) <= 0.00001f) return 0.0f;
    return bClamp((x - low) / range, 0.0f, 1.0f);
}

static float CarMass(Car *car)
{
    const CarState *s = gCollisionLinks.GetCarState != nullptr ? gCollisionLinks.GetCarState(car) : nullptr;
    // 0 stands for an unknown mass; the rumble then keeps its full strength.
    return s != nullptr && s->tuning != nullptr ? s->tuning->Body.Mass : 0.0f;
}

void Collision::AddImpulse(const bVector3 &point, const bVector3 &impulse, float slide)
{
    // The vector sum lets opposite impulses cancel, while the summed length does not: (3, 0, 0)
    // and then (-3, 0, 0) leave a zero vector but a length of 6.
    ImpulseSum += impulse;
    const float m = bLength(impulse);
    ImpulseSumLength += m;
    LastImpulseTime = gWorldTime.Ticks4000;
    LastPoint = point;
    LastSlideSpeed = slide;
    // Runs after the totals and the last point are stored, and before the velocities are read
    // below, so the scrape effect sees any speed the crash kicks added.
    OnImpulse(point, impulse);
    CollisionBody *a = GetBodyA(), *b = GetBodyB();
    if (Distance2DToPlayer(point) < kEffectDistance)
    {
        const int surface = GetSurface();
        const SurfaceType *s = GetSurfaceType(surface);
        if (s != nullptr)
        {
            const SurfaceEffectSlot &slideBounds = s->Effects[kSlideEffect];
            // Scrape and impact are judged separately, by sliding speed and by impulse size, so
            // one impulse can spawn both, one or neither.
            if (slide > slideBounds.Value1)
            {
                // The scrape effect moves with the faster body, so against a standing wall it
                // follows the car; on a tie A's velocity is used.
                const bVector3 va = a->GetVelocity(), vb = b->GetVelocity();
                const bVector3 velocity = bDot(vb, vb) > bDot(va, va) ? vb : va;
                SpawnSurfaceEffect(kSlideEffect, surface, EffectIntensity(slide, slideBounds.Value1, slideBounds.Value2),
                                   point, velocity);
            }
            const SurfaceEffectSlot &impactBounds = s->Effects[kImpactEffect];
            if (m > impactBounds.Value1)
                SpawnSurfaceEffect(kImpactEffect, surface, EffectIntensity(m, impactBounds.Value1, impactBounds.Value2),
                                   point, bVector3(0, 0, 0));
        }
        bNormalize(&LastDirection, impulse);
        if (DistanceToPlayer(FirstPoint) < kSoundDistance && gCollisionLinks.UpdateCollisionSounds != nullptr)
        {
            gCollisionLinks.UpdateCollisionSounds(this);
            gCollisionLinks.UpdateCollisionSounds(this);
        }
    }
    CollisionBody *bodies[2] = {a, b};
    for (int i = 0; i < 2; i++)
    {
        Car *car = CarOf(bodies[i]);
        if (car == nullptr) continue;
        if (gCollisionLinks.OnStyleCollision != nullptr) gCollisionLinks.OnStyleCollision(car, this);
        // The style hook above runs for any car; from here on the loop concerns player cars.
        if (gCollisionLinks.HasPlayer == nullptr || !gCollisionLinks.HasPlayer(car)) continue;
        const float mass = CarMass(car);
        // Heavier cars shake less: a mass of 2.6 gives 1.3 / 2.6 = 0.5, so an impulse of 10
        // rumbles at 5. Masses up to 1.3 keep the factor 1.
        const float k = mass > kRumbleMassReference ? kRumbleMassReference / mass : 1.0f;
        float strength = k * m;
        if (bodies[1 - i]->Kind == COLLISION_BODY_SMOKEABLE) strength *= kPropRumbleFactor;
        // A negative port means there is no controller to shake.
        const int port = gCollisionLinks.GetRumblePort != nullptr ? gCollisionLinks.GetRumblePort(car) : -1;
        if (port >= 0 && gCollisionLinks.IsRumbleAllowed != nullptr && gCollisionLinks.IsRumbleAllowed() &&
            gCollisionLinks.PlayRumble != nullptr)
            gCollisionLinks.PlayRumble(port, strength);
    }
}

static bVector3 ToBody(const bMatrix4 &m, const bVector3 &v)
{
    // Projects onto the matrix's three axes, which undoes its rotation as long as they are unit
    // length and perpendicular. CrashCar turns the changed arm back with bMulMatrixDirection.
    return bVector3(bDot(v, m.v0.Vec3()), bDot(v, m.v1.Vec3()), bDot(v, m.v2.Vec3()));
}

static CarPartDamage *DamageOf(Car *car)
{
    return gCollisionLinks.GetDamage != nullptr ? gCollisionLinks.GetDamage(car) : nullptr;
}

// The crash reaction of one car of a heavy car-to-car impact: the car
// settles, gets a sideways kick when it was head-on, and a vertical kick at
// one end or side that makes it tumble.
static void CrashCar(Collision *collision, CollisionBody *body, const bVector3 &point, const bVector3 &impulse, float m,
                     bool drag, bool drift)
{
    Car *car = CarOf(body);
    collision->Crashed = 1;
    // OnImpulse skips cars whose settle state reads 1, which keeps a car that is already crashing
    // from being kicked again.
    if (gCollisionLinks.SetSettleState != nullptr) gCollisionLinks.SetSettleState(car, 1);
    const bVector3 arm = point - body->GetPosition();
    bVector3 n, v;
    bNormalize(&n, impulse);
    bNormalize(&v, body->GetVelocity());
    // The cosine between motion and impulse: -1 when the hit is straight against the motion, 0
    // when it comes from the side.
    const float c = bDot(v, n);
    const bool headOn = c < kHeadOn;
    if (headOn)
    {
        bVector3 w;
        // Removing the part along the motion leaves the sideways part of the impulse. It is scaled
        // to full length because it is tiny in a head-on hit, then flattened to keep the push
        // level.
        bNormalize(&w, n - v * c);
        w.z = 0.0f;
        // The push goes against that sideways part. With c = -0.98 and m = 30 its size is 0.98 *
        // 0.2 * 30 = 5.88.
        body->ApplyImpulse(w * -(bAbs(c) * kSpinFactor * m), arm);
    }
    const bMatrix4 orientation = body->GetOrientation();
    bVector3 local = ToBody(orientation, arm);
    local.z = 0.0f;
    if (headOn)
    {
        const uint32_t draw = gCollisionLinks.RandomInt != nullptr ? gCollisionLinks.RandomInt(100) : 0;
        // A high draw moves the kick to the other end of the car and a little further out: 2.0
        // becomes -2.2. Without the random hook the draw is 0 and the end stays.
        if (draw > 49) local.x = -kFlipFactor * local.x;
        // Pulls the kick towards the centre line, for example from 0.5 to 0.1, so the car pitches
        // more than it rolls.
        if (bAbs(local.y) > kSideArmLimit) local.y *= kSideArmFactor;
    }
    else
    {
        float limit = 0.0f;
        const CarState *s = gCollisionLinks.GetCarState != nullptr ? gCollisionLinks.GetCarState(car) : nullptr;
        // The limit is 1.19 times half the distance across between wheels 0 and 1. With wheels at
        // 0.75 and -0.75 it is 0.8925, so an arm of 0.8, stretched to 0.952, is cut to 0.8925.
        // Without tuning the limit is 0 and the kick acts on the centre line.
        if (s != nullptr && s->tuning != nullptr)
            limit = kArmStretch * 0.5f * bAbs(s->tuning->Wheels[0].Position[1] - s->tuning->Wheels[1].Position[1]);
        local.y = bClamp(local.y * kArmStretch, -limit, limit);
    }
    bVector3 worldArm;
    bMulMatrixDirection(&worldArm, orientation, local);
    const float k = drag ? 1.2f : 1.1f;
    // Grows with the impulse and with how directly it opposes or follows the motion: k = 1.1, c =
    // -0.5 and m = 40 give 1.1 * 0.5 * 0.1 * 40 = 2.2.
    const float kick = bClamp(k * bAbs(c) * kKickPerUnit * m, -kKickLimit * k, kKickLimit * k);
    body->ApplyImpulse(bVector3(0.0f, 0.0f, kick), worldArm);
    // The physical kicks are done by now; what follows is presentation for a local human, left out
    // in drift races and when the crash camera does not start.
    if (drift || gCollisionLinks.IsLocalHuman == nullptr || !gCollisionLinks.IsLocalHuman(car)) return;
    if (gCollisionLinks.StartCrashCamera == nullptr || !gCollisionLinks.StartCrashCamera(car)) return;
    if (gCollisionLinks.PlayCrashStream != nullptr) gCollisionLinks.PlayCrashStream();
    CarPartDamage *damage = DamageOf(car);
    if (damage != nullptr)
    {
        damage->ApplyLevels();
        damage->SetEnabled(true);
    }
}

void Collision::OnImpulse(const bVector3 &point, const bVector3 &impulse)
{
    // Capped so that an extreme impulse cannot launch a car; the uncapped value still counts in
    // the totals and the rumble.
    const float m = bMin(bLength(impulse), kCrashImpulseCap);
    PhysicsRaceSetup race = {false, false, false, false, 0, 0};
    if (gPhysicsLinks.GetRaceSetup != nullptr) gPhysicsLinks.GetRaceSetup(&race);
    CollisionBody *bodies[2] = {GetBodyA(), GetBodyB()};
    for (int i = 0; i < 2; i++)
    {
        Car *car = CarOf(bodies[i]);
        if (car == nullptr) continue;
        // The impulse is given as it acts on A, so B receives the opposite one.
        const bVector3 j = i == 0 ? impulse : -impulse;
        // Unlike the crash reaction below, this also applies when the racer hits something that is
        // not a car.
        if (race.DragRace && m >= kCrashThreshold && gCollisionLinks.IsRacer != nullptr && gCollisionLinks.IsRacer(car))
        {
            if (gCollisionLinks.SetDragCrash != nullptr) gCollisionLinks.SetDragCrash(car);
            CarPartDamage *damage = DamageOf(car);
            if (damage != nullptr) damage->SetEnabled(true);
        }
        const int settle = gPhysicsLinks.GetSettleState != nullptr ? gPhysicsLinks.GetSettleState(car) : 0;
        if (m >= kCrashThreshold && settle != 1 && IsCarToCar())
            CrashCar(this, bodies[i], point, j, m, race.DragRace, race.DriftRace);
    }
}

void Collision::DoSnapshot(SnapshotStream *stream)
{
    // The same calls serve saving and loading, so their order and sizes are the format. The
    // witness, slide speed, last direction and sound registration are not stored.
    stream->BeginBlock("Collision");
    stream->Value32(&CreatedTime);
    stream->Value32(&LastImpulseTime);
    stream->Vector3(&FirstPoint);
    stream->Vector3(&LastPoint);
    stream->Vector3(&ImpulseSum);
    stream->Value32(&ImpulseSumLength);
    stream->Bytes(&Crashed, 4);
    stream->EndBlock();
}
