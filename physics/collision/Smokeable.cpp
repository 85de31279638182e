/*
 * Runs a loose prop from creation to removal: it stands rigid until struck hard enough, then moves
 * under its own rigid body until it settles, expires or breaks up. Create builds the body and
 * shape, and Place gives them a position. A contact goes through GetImpulseScale, which decides
 * whether the prop holds or comes loose. Advance then moves an active prop in sub-steps, regrading
 * its activity after each one, and places the model from the result. Strength, Active and
 * ActivationTime are the state these steps share. Advance and BreakIntoChildren can end in the
 * prop deleting itself, so a caller must not count on its pointer afterwards.
 */
#include "physics/collision/Smokeable.h"

#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/RigidBody.h"
#include "physics/collision/Collision.h"
#include "physics/collision/CollisionBodyWitness.h"
#include "physics/collision/CollisionLinks.h"
#include "render/particles/Particles.h"

#include <cstdio>
#include <cstring>

static const float kSecondsPerTick = 0.00025f;
static const int32_t kUnsetTime = 0x7FFFFFFF;
static const float kGravity = 9.8f;
// A prop whose model gives no bounds collides as a cube of this half size.
static const float kDefaultHalfSize = 0.5f;

// Both 0 and the largest int32 count as "not set", so a stamp taken at tick 0 reads as unset too.
static bool IsTimeSet(int32_t t)
{
    return t != 0 && t != kUnsetTime;
}

// Ticks run at 4000 a second, so 400 ticks give 0.1 s. The subtraction is done in integers before
// the conversion, which keeps short intervals exact even when the tick count itself is too large
// for a float to hold exactly.
static float SecondsSince(int32_t t)
{
    return (float)(gWorldTime.Ticks4000 - t) * kSecondsPerTick;
}

static bVector3 ToWorld(const bMatrix4 &m, const bVector3 &v)
{
    bVector3 out;
    bMulMatrixDirection(&out, m, v);
    return out;
}

static bVector3 TypeCentreOfMass(const SmokeableType *t)
{
    return bVector3(t->CentreOfMass[0], t->CentreOfMass[1], t->CentreOfMass[2]);
}

// Being noexcept, a null return makes the new expression yield null without running the
// constructor. The size test turns away a derived class that would overrun the pool's slot.
void *Smokeable::operator new(size_t size) noexcept
{
    SlotPool *pool = GetSmokeablePool();
    return pool != nullptr && size <= (size_t)pool->SlotSize ? SlotPool::Malloc(pool) : nullptr;
}

void Smokeable::operator delete(void *slot)
{
    SlotPool *pool = GetSmokeablePool();
    if (slot != nullptr && pool != nullptr) SlotPool::Free(pool, slot);
}

Smokeable *Smokeable::Create(int number, const SmokeableType *type, uint32_t modelHash)
{
    SlotPool *pool = GetSmokeablePool();
    // The prop pool is checked before the rigid body is made, so a full pool does not leave a
    // rigid body without a prop to hold it.
    if (type == nullptr || pool == nullptr || pool->IsFull()) return nullptr;
    RigidBody *rigid = new RigidBody(&type->Body);
    if (rigid == nullptr) return nullptr;
    return new Smokeable(number, type, modelHash, rigid);
}

// The base receives the address of OwnCollider before that member is constructed, so the base
// constructor may keep the pointer but must not use what it points to.
Smokeable::Smokeable(int number, const SmokeableType *type, uint32_t modelHash, RigidBody *rigid)
    : DynamicCollisionBody(number, COLLISION_BODY_SMOKEABLE, &OwnCollider), Holder("Smokabl"), Type(type),
      OwnedBox(nullptr), Strength(0.0f), ShatterBudget(0.0f), CreationTime(0), ActivationTime(0), LastCarContactTime(0),
      InstanceNumber(-1), LiftOffset(0.0f), Model(nullptr), ModelHash(modelHash), BreakEmitterState(0),
      RunningAttached(0), Active(0), Ghost(0), LastDeactivation(nullptr)
{
    memset(Activity, 0, sizeof(Activity));
    bIdentity(&ModelMatrix);
    // The model has to exist before Init runs, because Init asks it for bounds when no shape is
    // found under the type's key.
    if (gCollisionLinks.CreatePropModel != nullptr) Model = gCollisionLinks.CreatePropModel(modelHash, nullptr);
    Init(rigid);
}

// The rigid body, the shape, the extents and the type's contact values.
void Smokeable::Init(RigidBody *rigid)
{
    gCollisionCounters.Live.Up();
    Rigid = rigid;
    Rigid->centreOfMassOffset = TypeCentreOfMass(Type);
    HasPhysics = 1;
    PhysicsInterface = &Holder;
    CreationTime = gWorldTime.Ticks4000;
    ActivationTime = 0;
    LastCarContactTime = 0;
    snprintf(Name, sizeof(Name), "Smokeable%s", Type->Name);
    CollisionShape *found = CollisionShape::FindByKey(Type->Key);
    if (found != nullptr)
        OwnedBox = UseShape(found, &BoxStorage);
    else
    {
        // A box of the model's half extents centred on the model's origin,
        // which sits the centre-of-mass offset behind the body's centre.
        bVector3 half(kDefaultHalfSize, kDefaultHalfSize, kDefaultHalfSize);
        bVector3 lo, hi;
        if (Model != nullptr && gCollisionLinks.GetPropModelBounds != nullptr &&
            gCollisionLinks.GetPropModelBounds(Model, &lo, &hi))
            half = (hi - lo) * 0.5f;
        const bVector3 origin = -Rigid->centreOfMassOffset;
        // With half extents of 0.5 and a centre-of-mass offset of 0.5 in z, the origin is at -0.5
        // and the box runs from -1.0 to 0.0 in z, relative to the body's centre.
        BoxStorage.InitBox(origin - half, origin + half);
        Shape = &BoxStorage;
        OwnsShape = 1;
    }
    ComputeExtents();
    Holder.Append(Rigid);
    InstanceNumber = -1;
    Active = Ghost = 0;
    Strength = Type->Strength;
    ShatterBudget = 0.0f;
    LiftOffset = 0.0f;
    // The type's contact values are kept within what a live prop may use.
    SmokeableType *type = const_cast<SmokeableType *>(Type);
    // These writes go to the shared type, not to a copy, so the limits hold for other props of the
    // type as well. A friction of 0.1 becomes 0.3, and a restitution of 0.5 becomes 0.005.
    if (type->Friction < 0.3f) type->Friction = 0.3f;
    if (type->Restitution > 0.005f) type->Restitution = 0.005f;
    Rigid->SetMassProperties();
    bIdentity(&ModelMatrix);
    if (Type->BreakEmitterKey != 0) AcidCloneEmitters(Type->BreakEmitterKey, ModelMatrix, &BreakEmitters);
    if (Type->RunningEmitterKey != 0) AcidCloneEmitters(Type->RunningEmitterKey, ModelMatrix, &RunningEmitters);
}

Smokeable::~Smokeable()
{
    Detach();
    gCollisionCounters.Live.Down();
    // Takes back the count that Activate added; a prop that Deactivate has already stopped has
    // given its count back.
    if (Active) AddActiveSmokeables(-1);
    OwnedBox = nullptr;
    Shape = nullptr;
    AcidDeleteEmitterList(&RunningEmitters);
    AcidDeleteEmitterList(&BreakEmitters);
    if (Model != nullptr && gCollisionLinks.DestroyPropModel != nullptr) gCollisionLinks.DestroyPropModel(Model);
    Model = nullptr;
    OwnCollider.Clear();
    Rigid = nullptr;
    PhysicsInterface = nullptr;
}

// This is the body's centre of mass, not the model's origin; the two differ by the rotated
// centre-of-mass offset.
bVector3 Smokeable::GetPosition()
{
    return Rigid->position;
}

bVector3 Smokeable::GetVelocity()
{
    return Rigid->velocity;
}

bVector3 Smokeable::GetAcceleration()
{
    return Rigid->accelerationG;
}

bMatrix4 Smokeable::GetOrientation()
{
    return Rigid->orientation;
}

bVector3 Smokeable::GetAngularVelocity()
{
    return Rigid->angularVelocity;
}

bVector3 Smokeable::GetShapeOffset()
{
    return Rigid->centreOfMassOffset;
}

int Smokeable::GetSurface()
{
    return Type->SurfaceIndex;
}

float Smokeable::GetRestitution(CollisionBody *)
{
    return Type->Restitution;
}

float Smokeable::GetFriction(CollisionBody *)
{
    return Type->Friction;
}

// An inverse mass of zero stands for infinite mass, so a contact cannot move the prop while it has
// strength left. GetInverseInertia and IsMovable test the same value and must stay in agreement
// with this.
float Smokeable::GetInverseMass()
{
    return Strength != 0.0f ? 0.0f : Rigid->inverseMass;
}

bMatrix4 Smokeable::GetInverseInertia()
{
    return Strength != 0.0f ? GetCollisionZeroMatrix() : DynamicCollisionBody::GetInverseInertia();
}

bool Smokeable::HasActivationTime() const
{
    return IsTimeSet(ActivationTime);
}

bool Smokeable::HasGround()
{
    const bVector3 p = GetPosition();
    return OwnCollider.Tree != nullptr && OwnCollider.HasGround(p.x, p.y);
}

// Ground is required only of an active prop; an inactive one does not fall, so it can be hit
// without any.
bool Smokeable::CanCollideWith(CollisionBody *)
{
    if (Active) return SuspendCount == 0 && HasGround();
    return SuspendCount == 0;
}

void Smokeable::ApplyImpulse(const bVector3 &impulse, const bVector3 &arm)
{
    if (Active) Rigid->ApplyImpulse(impulse, arm);
}

void Smokeable::RemoveCollision(Collision *collision)
{
    // The stamp is taken when a contact with a car ends. It holds off sleep in UpdateActivity, and
    // the stop in CheckActivity, for about 0.1 s.
    if (collision != nullptr &&
        (collision->GetBodyA()->Kind == COLLISION_BODY_CAR || collision->GetBodyB()->Kind == COLLISION_BODY_CAR))
        LastCarContactTime = gWorldTime.Ticks4000;
    if (CollisionCount > 0) CollisionCount--;
}

void Smokeable::UpdateColliderRegion()
{
    OwnCollider.UpdateSection(GetPosition(), 0.0f);
    RefreshBounds();
}

void Smokeable::Place(const bMatrix4 &matrix, const bVector3 *velocity, const bVector3 *angularVelocity)
{
    bMatrix4 orientation = matrix;
    // The translation is cleared so that the matrix holds rotation alone, both for turning the
    // offset and as the body's orientation.
    orientation.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    // With no rotation, a model origin at z = 10 and an offset of 0.5 put the body at z = 10.5.
    // Advance subtracts the same rotated offset to get back to the model's origin, so the two must
    // change together.
    const bVector3 position = matrix.v3.Vec3() + ToWorld(orientation, TypeCentreOfMass(Type));
    const bVector3 zero(0, 0, 0);
    Rigid->SetState(position, orientation, velocity != nullptr ? *velocity : zero,
                    angularVelocity != nullptr ? *angularVelocity : zero);
    ModelMatrix = matrix;
    ModelMatrix.v3.z -= LiftOffset;
    if (Model != nullptr && gCollisionLinks.SetPropModelMatrix != nullptr)
        gCollisionLinks.SetPropModelMatrix(Model, &ModelMatrix);
    StartMatrix = orientation;
    StartPosition = position;
    StartVelocity = zero;
    StepLength = 5000.0f;
    UpdateActivity();
    RefreshBounds();
}

// Call this only on an inactive prop: the active count goes up on each call, while Deactivate
// takes back just one.
void Smokeable::Activate()
{
    Active = 1;
    Awake = 1;
    AddActiveSmokeables(1);
    UpdateColliderRegion();
    if (!RunningAttached) RunningAttached = 1;
    // Only the first activation is stamped, so a prop that stops and is struck again does not get
    // a fresh lifetime.
    if (!IsTimeSet(ActivationTime)) ActivationTime = gWorldTime.Ticks4000;
}

void Smokeable::Deactivate(const char *reason)
{
    if (Active) AddActiveSmokeables(-1);
    Active = 0;
    Awake = 0;
    LastDeactivation = reason;
    OwnCollider.Clear();
}

void Smokeable::SpawnBreakEmitters()
{
    BreakEmitterState = 1;
}

void Smokeable::UpdateActivity()
{
    Rigid->Update();
    const float v = bLength(Rigid->velocity), w = bLength(Rigid->angularVelocity);
    const uint8_t previous = Activity[0];
    uint8_t state;
    // A slow prop without contacts stays free unless it was already asleep, so one hanging at the
    // top of its flight is not put to sleep. In contact, a speed of 1.5 gives damped; a speed of
    // 0.5 gives asleep, or damped if a car contact ended less than 0.1 s ago.
    if (v > 2.0f || w > 2.0f || (CollisionCount == 0 && previous != SMOKEABLE_ASLEEP))
        state = SMOKEABLE_FREE;
    else if (v > 0.8f || w > 0.8f)
        state = SMOKEABLE_DAMPED;
    else
        state = SecondsSince(LastCarContactTime) >= 0.1f ? SMOKEABLE_ASLEEP : SMOKEABLE_DAMPED;
    Activity[0] = state;
    switch (state)
    {
    case SMOKEABLE_FREE:
        Rigid->gravity = kGravity;
        Awake = 1;
        break;
    case SMOKEABLE_DAMPED:
        // The factor applies per call, not per second: three sub-steps leave 0.95 cubed, about 86
        // percent, of the momentum.
        Rigid->momentum *= 0.95f;
        Rigid->angularMomentum *= 0.95f;
        Rigid->gravity = kGravity;
        Awake = 1;
        break;
    default:
        Rigid->momentum = Rigid->angularMomentum = bVector3(0, 0, 0);
        Rigid->gravity = 0.0f;
        Awake = 0;
        break;
    }
    // The damped and asleep cases have just changed the momentum, so the body is updated again to
    // take that in.
    if (state != SMOKEABLE_FREE) Rigid->Update();
}

// After the sub-steps: a prop without ground stops; one that has settled
// against something since its last car contact stops too.
void Smokeable::CheckActivity()
{
    if (!HasGround())
    {
        Deactivate("No ground");
        return;
    }
    if (SecondsSince(LastCarContactTime) <= 0.1f || CollisionCount < 1) return;
    const Collision *first = GetCollision(0);
    // The first contact must be more than 0.025 s old, which is 100 ticks, so a prop that is slow
    // just as it touches something is not stopped at once.
    if (first == nullptr || SecondsSince(first->CreatedTime) <= 0.025f) return;
    if (bLength(Rigid->velocity) < 0.1f && bLength(Rigid->angularVelocity) < 0.1f) Deactivate("No activity");
}

void Smokeable::Advance(float dt)
{
    SaveStepStart(dt);
    if (Active)
    {
        Rigid->SetMassProperties();
        Rigid->restDampingOn = 1;
        // The quotient is taken in double: 0.05 s is just under three
        // sixtieths there and makes three sub-steps.
        const int n = (int)((double)dt / (double)SMOKEABLE_SUB_STEP) + 1;
        const float h = dt / (float)n;
        for (int i = 0; i < n; i++)
        {
            gPhysicsSubStep = h;
            Holder.Step(h);
            UpdateActivity();
            // Integration lets rounding errors build up in the rotation, so its axes are made unit
            // length and perpendicular again after each sub-step.
            OrthonormalizeMatrix(&Rigid->orientation);
        }
        CheckActivity();
        UpdateColliderRegion();
    }
    const bMatrix4 &m = Rigid->orientation;
    ModelMatrix = m;
    const bVector3 origin = Rigid->position - ToWorld(m, Rigid->centreOfMassOffset);
    ModelMatrix.v3 = bVector4(origin.x, origin.y, origin.z - LiftOffset, 1.0f);
    if (Model != nullptr && gCollisionLinks.SetPropModelMatrix != nullptr)
        gCollisionLinks.SetPropModelMatrix(Model, &ModelMatrix);
    if (BreakEmitterState == 1) BreakEmitterState = 2;
    // The lift lowers only the drawn model, not the body, and fades at 0.2 units a second once the
    // prop is loose: a lift of 0.05 is gone after 0.25 s.
    if (Active && Strength == 0.0f) LiftOffset = bMax(0.0f, LiftOffset - dt * 0.2f);
    // This must stay the last statement, since CheckRevert may delete the prop and no member may
    // be touched after that.
    if (!IsResolvingContact()) CheckRevert();
}

// Returns the factor for the impulse and changes state on the way, so it is not a plain query: it
// can activate the prop, use up its strength and spend its shatter budget.
float Smokeable::GetImpulseScale(const bVector3 &impulse, const bVector3 &arm)
{
    float factor = 1.0f;
    if (!Active)
    {
        if (Strength == 0.0f)
            Activate();
        else
        {
            bVector3 moment;
            bCross(&moment, arm + Rigid->centreOfMassOffset, impulse);
            // The larger of impulse and moment is held against the strength, so a light blow on a
            // long arm can also break the prop loose. With a strength of 100, a value of 80 leaves
            // it standing, while 400 frees it with a factor of 0.25.
            const float m = bMax(bLength(impulse), bLength(moment));
            if (m < Strength) return 1.0f;
            factor = Strength / m;
            Activate();
            // Strength is cleared only after the factor has been worked out from it; from here on
            // the prop has its real mass and inertia.
            Strength = 0.0f;
            Rigid->ApplyImpulse(impulse * -factor, -Rigid->centreOfMassOffset);
            SpawnBreakEmitters();
        }
    }
    // A budget of 0 means the prop has none, and -1 means it is already spent. With a budget of
    // 50, a scaled impulse sum of 20 lowers it to 40. A sum of 100 at a factor of 0.25 spends it
    // and returns -0.125, the minus sign marking the shatter.
    if (ShatterBudget != 0.0f && ShatterBudget != -1.0f)
    {
        const float d = (bAbs(impulse.x) + bAbs(impulse.y) + bAbs(impulse.z)) * factor;
        if (d >= ShatterBudget)
        {
            const float budget = ShatterBudget;
            ShatterBudget = -1.0f;
            return -(budget / d) * factor;
        }
        ShatterBudget -= d * 0.5f;
    }
    return factor;
}

bool Smokeable::CheckRevert()
{
    const float age = SecondsSince(CreationTime);
    if (InstanceNumber >= 0 && !IsTimeSet(ActivationTime) && PairCount == 0 && age > 2.0f)
    {
        // The instance goes back to a dormant body where its section is
        // loaded; where the dormant pool is full it stays consumed, so that no
        // clear bit is left without a body.
        SmokeableInstance *instance = FindSmokeableInstance(InstanceNumber);
        SlotPool *pool = GetVirginSmokeablePool();
        const int number = InstanceNumber;
        // Without a loaded instance only the consumed bit is cleared. With one, the bit is cleared
        // only if a dormant body can be made right away. The live prop is deleted in each case.
        if (instance == nullptr)
            SetSmokeableInstanceConsumed(number, false);
        else if (pool != nullptr && !pool->IsFull() && instance->CurrentObject.Get() == nullptr)
        {
            SetSmokeableInstanceConsumed(number, false);
            new VirginSmokeable(instance, number);
        }
        delete this;
        return true;
    }
    // A lifetime of 0 means the prop does not expire.
    if (IsTimeSet(ActivationTime) && Type->Lifetime != 0.0f && SecondsSince(ActivationTime) >= Type->Lifetime)
    {
        OnExpire();
        delete this;
        return true;
    }
    return false;
}

// The array needs room for up to SMOKEABLE_MAX_CHILDREN pointers. Children that cannot be made are
// skipped without leaving gaps, so the first entries, as many as the returned count, are valid.
int Smokeable::BreakIntoChildren(CollisionBody **children)
{
    int made = 0;
    SmokeableCreator create = GetSmokeableCreator(0);
    bMatrix4 at = ModelMatrix;
    if (Model != nullptr && gCollisionLinks.GetPropModelMatrix != nullptr) gCollisionLinks.GetPropModelMatrix(Model, &at);
    for (int i = 0; i < Type->ChildCount && i < SMOKEABLE_MAX_CHILDREN; i++)
    {
        const SmokeableType *childType = Type->ChildTypes[i].Get();
        // A child key that names no loaded type makes no child.
        if (childType == nullptr || create == nullptr) continue;
        // Eight bytes hold "_CHILD1" and its terminator exactly. A two-digit number would be cut
        // short and give the same model hash as another child.
        char suffix[8];
        snprintf(suffix, sizeof(suffix), "_CHILD%d", i + 1);
        const uint32_t hash = bStringHashAppend(suffix, ModelHash);
        Smokeable *child = create(GetFreeNumber(), childType, hash);
        if (child == nullptr) continue;
        child->Place(at, nullptr, nullptr);
        child->Activate();
        children[made++] = child;
    }
    delete this;
    return made;
}

// Reading and writing go through the same calls, so their order is the layout of the block and
// must not change on one side alone.
void Smokeable::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("Smokeable");
    DynamicCollisionBody::DoSnapshot(stream);
    stream->Value8(&Active);
    stream->Value8(&Ghost);
    stream->Bytes(Activity, 4);
    stream->Value32(&Strength);
    stream->Value32(&ActivationTime);
    stream->Value32(&CreationTime);
    stream->Value32(&LastCarContactTime);
    stream->Value32(&LiftOffset);
    stream->Value32(&InstanceNumber);
    Rigid->DoSnapshot(stream);
    if (stream->IsReading())
    {
        Active = Active != 0 ? 1 : 0;
        Ghost = Ghost != 0 ? 1 : 0;
        // The valid range is -1 up to one below SMOKEABLE_MAX_INSTANCES. A bad number fails the
        // stream and becomes -1, so CheckRevert will not look up an instance with it.
        if (InstanceNumber < -1 || InstanceNumber >= SMOKEABLE_MAX_INSTANCES)
        {
            stream->Fail();
            InstanceNumber = -1;
        }
    }
    if (stream->IsWriting() || stream->IsReading()) UpdateColliderRegion();
    stream->EndBlock();
}
