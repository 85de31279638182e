/*
 * Implements the base of all collision bodies, with its moving and its static variant, and the
 * registries they share: slot pools, a number table, a bit matrix of pairs, the widest body width
 * and a list sorted by upper x bound. CreatePools must run before bodies are allocated, since
 * without pools operator new gives null. A body enters the list and takes its number on
 * construction, and Detach takes it out of the list again. For a moving body ComputeExtents
 * measures the shape, SaveStepStart records the pose before a step, and RefreshBounds moves the
 * bounds and re-sorts the list. The At methods then blend between the step's start and the current
 * state.
 */
#include "physics/collision/CollisionBody.h"

#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "physics/Behaviour.h"
#include "physics/RigidBody.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/Collision.h"
#include "physics/collision/CollisionBodyWitness.h"
#include "physics/collision/CollisionShape.h"
#include "physics/collision/Contact.h"
#include "physics/collision/TrackPolygonCollisionBody.h"
#include "world/sections/TopologySectionTable.h"
#include "world/surfaces/WorldCollider.h"
#include "world/WorldLinks.h"

#include <cstring>

CollisionCounters gCollisionCounters;

// Kept in ascending order of MaxX, and of Number where those are equal, by moving a body whenever
// its bounds change.
static bList sBodyList;
static CollisionBody *sNumberTable[COLLISION_BODY_NUMBERS];
static uint8_t sNumberBits[(COLLISION_BODY_NUMBERS + 7) / 8];
// The lowest free number, or COLLISION_BODY_NUMBERS when none is left.
static int sNumberHint;
static uint8_t sPairMatrix[(COLLISION_BODY_NUMBERS * COLLISION_BODY_NUMBERS + 7) / 8];
// With the list sorted by MaxX this limits a search: a body whose MaxX is more than this width
// above another's MaxX starts beyond it and cannot overlap it.
static float sWidestExtent;
static SlotPool *sPools[NUM_COLLISION_POOLS];
static bMatrix4 sIdentity;
static bMatrix4 sZero;

// Far below real coordinates, so a new body fits at the head of the sorted list; with equal
// minimum and maximum its width is 0.
static const float kUnsetBound = -9999999.0f;

const bMatrix4 &GetCollisionIdentityMatrix()
{
    // Refilled on each call and returned by reference to shared storage; callers that want to
    // change it must copy it.
    bIdentity(&sIdentity);
    return sIdentity;
}

const bMatrix4 &GetCollisionZeroMatrix()
{
    memset(&sZero, 0, sizeof(sZero));
    return sZero;
}

static bool ValidNumber(int n)
{
    return n >= 0 && n < COLLISION_BODY_NUMBERS;
}

static bool NumberBit(int n)
{
    return (sNumberBits[n >> 3] >> (n & 7)) & 1;
}

static void AllocateNumber(int n)
{
    sNumberBits[n >> 3] |= (uint8_t)(1 << (n & 7));
    // Taking a number above the hint leaves the hint right. Taking the hint itself needs a search
    // upwards: with 0, 1 and 3 in use, taking 2 steps over 3 and stops at 4.
    if (n == sNumberHint)
    {
        int h = n + 1;
        while (h < COLLISION_BODY_NUMBERS && NumberBit(h))
            h++;
        sNumberHint = h;
    }
}

static void FreeNumber(int n)
{
    sNumberBits[n >> 3] &= (uint8_t) ~(1 << (n & 7));
    // A freed number below the hint becomes the new lowest one; a higher one changes nothing.
    if (n < sNumberHint) sNumberHint = n;
}

static void DeleteSlot(int pool, void *slot)
{
    // After DeletePools the slot's memory is already gone with its pool, so there is nothing to
    // give back.
    if (slot != nullptr && sPools[pool] != nullptr) SlotPool::Free(sPools[pool], slot);
}

SlotPool *CollisionBody::GetPool(int pool)
{
    return pool >= 0 && pool < NUM_COLLISION_POOLS ? sPools[pool] : nullptr;
}

// The world deletes the body of a polygon it releases through this.
static void DeletePolygonBody(void *body)
{
    CollisionBody::DeleteIfPresent(static_cast<CollisionBody *>(body));
}

void CollisionBody::CreatePools()
{
    // Releases pools from an earlier call, so this can be called again. Objects still living in
    // them lose their memory, so they must be deleted first.
    DeletePools();
    sPools[COLLISION_POOL_CAR_BODY] =
        bNewSlotPool((int)sizeof(CarCollisionBody), CAR_COLLISION_BODY_SLOTS, "CarCollisionBodySlotPool", 0);
    sPools[COLLISION_POOL_POLYGON_BODY] = bNewSlotPool((int)sizeof(TrackPolygonCollisionBody), TRACK_POLYGON_BODY_SLOTS,
                                                       "TrackPolygonCollisionBodySlotPool", 0);
    sPools[COLLISION_POOL_WITNESS] = bNewSlotPool((int)sizeof(CollisionBodyWitness), COLLISION_BODY_WITNESS_SLOTS,
                                                  "CollisionBodyWitnessSlotPool", 0);
    sPools[COLLISION_POOL_COLLISION] = bNewSlotPool((int)sizeof(Collision), COLLISION_SLOTS, "CollisionSlotPool", 0);
    sPools[COLLISION_POOL_CONTACT] = bNewSlotPool((int)sizeof(Contact), CONTACT_SLOTS, "ContactSlotPool", 0);
    memset(sNumberBits, 0, sizeof(sNumberBits));
    sNumberHint = 0;
    memset(sNumberTable, 0, sizeof(sNumberTable));
    memset(sPairMatrix, 0, sizeof(sPairMatrix));
    // Lets the world code delete a body it knows only as an untyped pointer.
    gWorldPhysicsLinks.DeleteCollisionBody = DeletePolygonBody;
}

void CollisionBody::DeletePools()
{
    for (SlotPool *&pool : sPools)
    {
        if (pool != nullptr) bDeleteSlotPool(pool);
        pool = nullptr;
    }
}

void *CarCollisionBody::operator new(size_t size) noexcept
{
    // Being noexcept, a null result makes the new expression skip the constructor and yield null,
    // so callers must test it. The size test refuses a larger derived class that would overrun its
    // slot. The other pooled classes below follow the same pattern.
    SlotPool *pool = sPools[COLLISION_POOL_CAR_BODY];
    return pool != nullptr && size <= (size_t)pool->SlotSize ? SlotPool::Malloc(pool) : nullptr;
}

void CarCollisionBody::operator delete(void *slot)
{
    DeleteSlot(COLLISION_POOL_CAR_BODY, slot);
}

void *TrackPolygonCollisionBody::operator new(size_t size) noexcept
{
    SlotPool *pool = sPools[COLLISION_POOL_POLYGON_BODY];
    return pool != nullptr && size <= (size_t)pool->SlotSize ? SlotPool::Malloc(pool) : nullptr;
}

void TrackPolygonCollisionBody::operator delete(void *slot)
{
    DeleteSlot(COLLISION_POOL_POLYGON_BODY, slot);
}

void *CollisionBodyWitness::operator new(size_t size) noexcept
{
    SlotPool *pool = sPools[COLLISION_POOL_WITNESS];
    return pool != nullptr && size <= (size_t)pool->SlotSize ? SlotPool::Malloc(pool) : nullptr;
}

void CollisionBodyWitness::operator delete(void *slot)
{
    DeleteSlot(COLLISION_POOL_WITNESS, slot);
}

void *Collision::operator new(size_t size) noexcept
{
    SlotPool *pool = sPools[COLLISION_POOL_COLLISION];
    return pool != nullptr && size <= (size_t)pool->SlotSize ? SlotPool::Malloc(pool) : nullptr;
}

void Collision::operator delete(void *slot)
{
    DeleteSlot(COLLISION_POOL_COLLISION, slot);
}

void *Contact::operator new(size_t size) noexcept
{
    SlotPool *pool = sPools[COLLISION_POOL_CONTACT];
    return pool != nullptr && size <= (size_t)pool->SlotSize ? SlotPool::Malloc(pool) : nullptr;
}

void Contact::operator delete(void *slot)
{
    DeleteSlot(COLLISION_POOL_CONTACT, slot);
}

CollisionBody::CollisionBody(int number, int kind)
    : Shape(nullptr), OwnsShape(0), Kind((int8_t)kind), Dynamic(0), Number((int16_t)number), PairCount(0),
      SuspendCount(0), CollisionCount(0), Awake(0), MinX(kUnsetBound), MinY(kUnsetBound), MaxX(kUnsetBound),
      MaxY(kUnsetBound), Reserved(0), Detached(false)
{
    // Claims the number if it is in range and unused. A negative number asks for none and is kept
    // as it is.
    if (ValidNumber(number) && sNumberTable[number] == nullptr)
    {
        AllocateNumber(number);
        sNumberTable[number] = this;
    }
    else if (number >= 0)
        // A number that is taken or out of range gives no entry.
        Number = -1;
    gCollisionCounters.Bodies.Up();
    Name[0] = 0;
    // The head is the right place because the unset MaxX is lower than real ones; the first
    // SetBounds moves the body to its sorted position.
    sBodyList.AddHead(this);
}

void CollisionBody::Detach()
{
    // The derived destructors call this first and the base destructor calls it again, so a second
    // call must do nothing.
    if (Detached) return;
    Detached = true;
    // Reports a width of 0, so that if this body was the widest the maximum is found again among
    // the others.
    UpdateWidestExtent(0.0f);
    sBodyList.Remove(this);
    // Removing the pairs here, called from a derived destructor, happens while the derived part of
    // the body still exists. In the base destructor virtual calls would no longer reach it.
    if (PairCount > 0) CollisionBodyWitness::DeleteAllWith(this);
}

CollisionBody::~CollisionBody()
{
    Detach();
    gCollisionCounters.Bodies.Down();
    // The entry is cleared only if it is this body's own, so a body that got no number cannot free
    // another's.
    if (ValidNumber(Number) && sNumberTable[Number] == this)
    {
        sNumberTable[Number] = nullptr;
        FreeNumber(Number);
    }
}

void CollisionBody::DoSnapshot(SnapshotStream *stream)
{
    // Two 4-bit values share a byte: a suspend count of 2 and an awake value of 1 are stored as
    // 0x12. Suspend stops at 15, so the count fits.
    uint8_t state = (uint8_t)((SuspendCount & 0x0F) | ((Awake & 0x0F) << 4));
    stream->Value8(&state);
    if (stream->IsReading())
    {
        SuspendCount = state & 0x0F;
        Awake = state >> 4;
    }
}

// Keeps the widest width over all bodies; a body that shrinks from the widest
// makes the others be looked at again.
void CollisionBody::UpdateWidestExtent(float newWidth)
{
    // MinX and MaxX still hold the old bounds here, so this must be called before they are
    // overwritten.
    const float oldWidth = MaxX - MinX;
    if (newWidth == oldWidth) return;
    if (newWidth > oldWidth)
    {
        if (newWidth > sWidestExtent) sWidestExtent = newWidth;
        return;
    }
    // A body that was not the widest can shrink without effect on the maximum.
    if (oldWidth != sWidestExtent) return;
    // With widths 4, 6 and 5, shrinking the 6 to 3 starts at 3 and the scan finds 5. This body is
    // skipped because its stored bounds are still the old ones.
    float widest = newWidth;
    for (bNode *n = sBodyList.GetHead(); n != sBodyList.EndOfList(); n = n->GetNext())
    {
        const CollisionBody *b = FromNode(n);
        if (b != this && b->MaxX - b->MinX > widest) widest = b->MaxX - b->MinX;
    }
    sWidestExtent = widest;
}

static bool GoesBefore(const CollisionBody *a, const CollisionBody *b)
{
    // Equal MaxX values are ordered by number, so the order does not depend on which body moved
    // first.
    return a->MaxX < b->MaxX || (a->MaxX == b->MaxX && a->Number < b->Number);
}

void CollisionBody::SetBounds(const bVector2 &min, const bVector2 &max)
{
    UpdateWidestExtent(max.x - min.x);
    const float oldMaxX = MaxX;
    MinX = min.x;
    MinY = min.y;
    MaxX = max.x;
    MaxY = max.y;
    // The order depends on MaxX alone, so other changes need no move. A detached body is in no
    // list and must not be linked in again.
    if (max.x == oldMaxX || Detached) return;
    bNode *const end = sBodyList.EndOfList();
    bNode *prev = bNode::GetPrev();
    // The search starts from the body's present place, which is cheap because bodies move little
    // per step. If it belongs before its predecessor it walks down, otherwise it tries upwards.
    if (prev != end && GoesBefore(this, FromNode(prev)))
    {
        while (prev != end && GoesBefore(this, FromNode(prev)))
            prev = prev->GetPrev();
        bNode::Remove();
        // If the walk reached the end marker, adding after it makes this body the first.
        bNode::AddAfter(prev);
        return;
    }
    bNode *next = bNode::GetNext();
    if (next != end && GoesBefore(FromNode(next), this))
    {
        while (next != end && GoesBefore(FromNode(next), this))
            next = next->GetNext();
        bNode::Remove();
        bNode::AddBefore(next);
    }
}

bool CollisionBody::OverlapsBounds(const CollisionBody *other, float margin) const
{
    // The margin widens both boxes, so bodies up to twice the margin apart still count: with 0.5 a
    // gap of 1.0 overlaps. Boxes that just touch count too.
    return MinX - margin <= other->MaxX + margin && MaxX + margin >= other->MinX - margin &&
           MinY - margin <= other->MaxY + margin && MaxY + margin >= other->MinY - margin;
}

void CollisionBody::Suspend()
{
    // Suspensions nest, and the limit keeps the count within the 4 bits of the snapshot. Calls
    // beyond 15 are not counted.
    if (SuspendCount < 15) SuspendCount++;
}

// Returns the suspensions that remain: after two Suspend calls one Resume gives 1 and the body
// still does not collide. With force they are all dropped.
int CollisionBody::Resume(bool force)
{
    if (force)
        SuspendCount = 0;
    else if (SuspendCount > 0)
        SuspendCount--;
    return SuspendCount;
}

Collision *CollisionBody::GetCollision(int n) const
{
    // The count allows an early answer without walking the list.
    if (n < 0 || n >= CollisionCount) return nullptr;
    bList *pairs = CollisionBodyWitness::GetList();
    int found = 0;
    for (bNode *node = pairs->GetHead(); node != pairs->EndOfList(); node = node->GetNext())
    {
        CollisionBodyWitness *w = CollisionBodyWitness::FromNode(node);
        // A pair may be watched before it has touched and then has no collision, so it is passed
        // over and not counted. The index follows the order of the witness list and can shift when
        // a pair is removed.
        if (w->TheCollision == nullptr || !w->Holds(this)) continue;
        if (found == n) return w->TheCollision;
        found++;
    }
    return nullptr;
}

bool CollisionBody::IsWall() const
{
    if (Kind != COLLISION_BODY_TRACK_POLYGON) return false;
    const TrackPolygon *p = static_cast<const TrackPolygonCollisionBody *>(this)->Polygon;
    // With a unit normal this means steeper than about 84 degrees, whichever way the polygon
    // faces.
    return p != nullptr && bAbs(p->Normal.z) < 0.1f;
}

bool CollisionBody::IsFloor() const
{
    if (Kind != COLLISION_BODY_TRACK_POLYGON) return false;
    const TrackPolygon *p = static_cast<const TrackPolygonCollisionBody *>(this)->Polygon;
    // With a unit normal this means tilted less than about 46 degrees. Slopes between the two
    // limits are neither wall nor floor.
    return p != nullptr && bAbs(p->Normal.z) > 0.7f;
}

CollisionBody *CollisionBody::GetBodyByNumber(int number)
{
    return ValidNumber(number) ? sNumberTable[number] : nullptr;
}

int CollisionBody::GetFreeNumber()
{
    // This does not reserve the number; the constructor of the body does. Two calls with no body
    // made between them give the same number, and when all are taken the result is out of range
    // and the body ends up with -1.
    return sNumberHint;
}

bool CollisionBody::IsNumberFree(int number)
{
    return ValidNumber(number) && sNumberTable[number] == nullptr;
}

bList *CollisionBody::GetBodyList()
{
    return &sBodyList;
}

float CollisionBody::GetWidestExtent()
{
    return sWidestExtent;
}

bool CollisionBody::IsPairBitSet(int a, int b)
{
    // Bodies without a number have no bits, so their pairs read as not set.
    if (!ValidNumber(a) || !ValidNumber(b)) return false;
    const int bit = a * COLLISION_BODY_NUMBERS + b;
    return (sPairMatrix[bit >> 3] >> (bit & 7)) & 1;
}

void CollisionBody::SetPairBits(int a, int b, bool on)
{
    if (!ValidNumber(a) || !ValidNumber(b)) return;
    // Both orders are written, which keeps the matrix symmetric and lets IsPairBitSet test just
    // one.
    const int bits[2] = {a * COLLISION_BODY_NUMBERS + b, b * COLLISION_BODY_NUMBERS + a};
    for (int bit : bits)
    {
        if (on)
            sPairMatrix[bit >> 3] |= (uint8_t)(1 << (bit & 7));
        else
            sPairMatrix[bit >> 3] &= (uint8_t) ~(1 << (bit & 7));
    }
}

void CollisionBody::DeleteIfPresent(CollisionBody *body)
{
    // Deleting null does nothing in C++, so no test is needed.
    delete body;
}

void CollisionBody::DoSnapshotAll(SnapshotStream *stream)
{
    stream->BeginBlock("AllCollisionBodies");
    stream->EndBlock();
}

DynamicCollisionBody::DynamicCollisionBody(int number, int kind, WorldCollider *collider)
    : CollisionBody(number, kind), HasPhysics(0), Collider(collider), PhysicsInterface(nullptr), Rigid(nullptr),
      StepLength(0.0f), StartPosition(0, 0, 0), StartVelocity(0, 0, 0), Below(0.0f), Above(0.0f), RadiusXY(0.0f),
      LocalMin(0, 0, 0), LocalMax(0, 0, 0), Centre(0, 0, 0), ShapeCentre(0, 0, 0), WallContacts(0), CarContacts(0),
      Radius(0.0f)
{
    // A zero matrix with a step length of 0 means no step has been saved yet; GetPoseAt then
    // returns the current pose and does not blend.
    memset(&StartMatrix, 0, sizeof(StartMatrix));
    Dynamic = 1;
    gCollisionCounters.Dynamic.Up();
}

DynamicCollisionBody::~DynamicCollisionBody()
{
    // Called here, while the contact counters of this class still exist, because ending a
    // collision lowers them.
    Detach();
    gCollisionCounters.Dynamic.Down();
}

void DynamicCollisionBody::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("DynamicCollisionBody");
    CollisionBody::DoSnapshot(stream);
    stream->Bytes(&HasPhysics, 1, 4, true);
    // Saving clears this state as well as loading, so a session that goes on after a save starts
    // its next step from the same state as one that loads it.
    if (stream->IsWriting() || stream->IsReading())
    {
        if (Collider != nullptr) Collider->Clear();
        StepLength = 0.0f;
        memset(&StartMatrix, 0, sizeof(StartMatrix));
        StartPosition = StartVelocity = bVector3(0, 0, 0);
    }
    stream->EndBlock();
}

void DynamicCollisionBody::SetPosition(const bVector3 &position)
{
    // Without physics the position belongs to whatever moves the object, so the call is ignored.
    if (Rigid != nullptr && HasPhysics) Rigid->position = position;
}

void DynamicCollisionBody::SaveStepStart(float seconds)
{
    // Must run before the step moves the body; the At methods treat these values as the pose at
    // the start of the step.
    StartMatrix = GetOrientation();
    StartPosition = GetPosition();
    StartVelocity = GetVelocity();
    StepLength = seconds;
}

static float StepFraction(float stepLength, float backOff)
{
    // The share of the step that has passed at backOff seconds before its end: a step of 0.02 with
    // 0.005 backed off gives 0.75. Callers exclude a step length near 0, which would divide by
    // zero.
    return (stepLength - backOff) / stepLength;
}

void DynamicCollisionBody::GetPoseAt(float backOff, bVector3 *position, bMatrix4 *matrix)
{
    const bVector3 p = GetPosition();
    const bMatrix4 m = GetOrientation();
    if (StepLength < 0.000001f)
    {
        *position = p;
        *matrix = m;
        return;
    }
    const float f = StepFraction(StepLength, backOff);
    *position = StartPosition + (p - StartPosition) * f;
    // Each element is blended on its own, so between two different orientations the result is only
    // approximately a rotation. That is close enough for the small turn of one step.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            (*matrix)(r, c) = StartMatrix(r, c) + f * (m(r, c) - StartMatrix(r, c));
}

bVector3 DynamicCollisionBody::GetVelocityAt(float backOff)
{
    const bVector3 v = GetVelocity();
    if (StepLength < 0.000001f) return v;
    const float f = StepFraction(StepLength, backOff);
    return StartVelocity + (v - StartVelocity) * f;
}

void DynamicCollisionBody::RewindTo(float backOff)
{
    if (Rigid == nullptr) return;
    bVector3 p;
    bMatrix4 m;
    // Pose and velocity are worked out before the first write, because the getters may read this
    // same rigid body.
    GetPoseAt(backOff, &p, &m);
    const bVector3 v = GetVelocityAt(backOff);
    Rigid->position = p;
    Rigid->orientation = m;
    // The rigid body's velocity follows from its momentum, so the momentum is what gets set.
    Rigid->momentum = v * Rigid->mass;
}

void DynamicCollisionBody::SyncPhysics()
{
    if (HasPhysics && PhysicsInterface != nullptr) PhysicsInterface->UpdateBehaviours();
}

// A rigid body's velocities follow from its momenta, so an impulse applied a
// moment ago shows at once.
void DynamicCollisionBody::GetVelocities(bVector3 *linear, bVector3 *angular)
{
    if (HasPhysics && Rigid != nullptr)
    {
        *linear = Rigid->momentum * Rigid->inverseMass;
        *angular = Rigid->ApplyInverseInertia(Rigid->angularMomentum);
        return;
    }
    *linear = GetVelocity();
    *angular = GetAngularVelocity();
}

void DynamicCollisionBody::GetVelocitiesAfterImpulse(bVector3 *linear, bVector3 *angular, const bVector3 &impulse,
                                                     const bVector3 &arm)
{
    if (HasPhysics && Rigid != nullptr)
    {
        Rigid->GetVelocitiesAfterImpulse(linear, angular, impulse, arm);
        return;
    }
    // Without a rigid body the impulse changes nothing, so the present velocities are the answer.
    GetVelocities(linear, angular);
}

void DynamicCollisionBody::ApplyImpulse(const bVector3 &impulse, const bVector3 &arm)
{
    if (Rigid != nullptr) Rigid->ApplyImpulse(impulse, arm);
}

bool DynamicCollisionBody::HasTrackSection() const
{
    return Collider != nullptr && Collider->Tree != nullptr;
}

bool DynamicCollisionBody::CanCollideWith(CollisionBody *)
{
    // Without a loaded track section the body would have no ground under it, so it collides with
    // nothing until there is one.
    return SuspendCount == 0 && HasTrackSection();
}

float DynamicCollisionBody::GetInverseMass()
{
    // An inverse mass of 0 acts like infinite mass: impulses do not move the body.
    return Rigid != nullptr ? Rigid->inverseMass : 0.0f;
}

// The tensor in use, in world form: a world vector times it is the body's
// response to that angular momentum (M^T I M with the orientation M).
bMatrix4 DynamicCollisionBody::GetInverseInertia()
{
    // A zero tensor means that no impulse can turn the body, matching its inverse mass of 0.
    if (Rigid == nullptr) return GetCollisionZeroMatrix();
    bMatrix4 m = Rigid->orientation, t, tensor, out;
    // Clears any offset in the last row, so that only the rotation enters the products.
    m.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    bTransposeMatrix(&t, m);
    bMatrix4Multiply(&tensor, t, Rigid->onGroundInertia ? Rigid->inverseInertiaGround : Rigid->inverseInertia);
    bMatrix4Multiply(&out, tensor, m);
    return out;
}

float DynamicCollisionBody::GetEnergyChange(const bVector3 &impulse, const bVector3 &arm)
{
    if (Rigid == nullptr) return 0.0f;
    const RigidBody &r = *Rigid;
    // Kinetic energy as half of velocity times momentum, for the linear and the turning part. A
    // positive result means the impulse adds energy to the body.
    const float now = 0.5f * bDot(r.velocity, r.momentum) + 0.5f * bDot(r.angularVelocity, r.angularMomentum);
    return r.GetEnergyAfterImpulse(impulse, arm) - now;
}

// Tells how squarely the body rests on a floor contact: 1 when the contact is straight below its
// position, 0 when there is none or it is not below.
float DynamicCollisionBody::GetFloorSupport()
{
    if (CollisionCount == 0) return 0.0f;
    float best = 0.0f;
    const bVector3 p = GetPosition();
    for (int n = 0; n < CollisionCount; n++)
    {
        const Collision *c = GetCollision(n);
        if (c == nullptr) break;
        const CollisionBody *a = c->GetBodyA(), *b = c->GetBodyB();
        if (!a->IsFloor() && !b->IsFloor()) continue;
        bVector3 up;
        // With the body 0.3 above and 0.4 beside the contact the distance is 0.5 and the height
        // share is 0.3 / 0.5 = 0.6.
        bNormalize(&up, p - c->LastPoint);
        if (up.z > best) best = up.z;
    }
    return best;
}

void DynamicCollisionBody::ComputeExtents()
{
    Radius = RadiusXY = 0.0f;
    LocalMin = LocalMax = bVector3(0, 0, 0);
    ShapeCentre = bVector3(0, 0, 0);
    // A body without a shape still gets small extents, so its vertical range is not empty.
    if (Shape == nullptr)
    {
        Below = Above = 0.05f;
        RadiusXY = 0.05f;
        return;
    }
    const bVector3 offset = GetShapeOffset();
    // The offset is passed on for polyhedra; for other kinds null is passed.
    const bVector3 *o = Shape->Kind == COLLISION_SHAPE_POLYHEDRON ? &offset : nullptr;
    for (int n = 0; n < Shape->VertexCount; n++)
    {
        CollisionSupport s;
        Shape->GetVertex(n, o, &s);
        const bVector3 &v = s.Point;
        // Measured in all three dimensions from the body's origin, so this radius holds for any
        // orientation.
        Radius = bMax(Radius, bLength(v));
        RadiusXY = bMax(RadiusXY, bSqrt(v.x * v.x + v.y * v.y));
        for (int i = 0; i < 3; i++)
        {
            // The limits started at 0, so the local box includes the origin even if the shape lies
            // to one side of it.
            LocalMin[i] = bMin(LocalMin[i], v[i]);
            LocalMax[i] = bMax(LocalMax[i], v[i]);
        }
    }
    RadiusXY += 0.05f;
    // Both are positive distances with a margin of 0.05: a lowest vertex at -0.2 gives 0.25 below,
    // and a highest at 0.624 gives 0.674 above.
    Below = 0.05f - LocalMin.z;
    Above = LocalMax.z + 0.05f;
    bVector3 lo, hi;
    if (Shape->GetBounds(o, &lo, &hi)) ShapeCentre = (lo + hi) * 0.5f;
}

void DynamicCollisionBody::RefreshBounds()
{
    const bVector3 p = GetPosition();
    // The square uses the full radius, so it needs no update when the body only turns.
    // ComputeExtents must have set the radius before.
    const float r = Radius;
    SetBounds(bVector2(p.x - r, p.y - r), bVector2(p.x + r, p.y + r));
    bVector3 c;
    // The centre is placed with the pose saved at the start of the step, unlike the bounds, which
    // follow the current position.
    bMulMatrixDirection(&c, StartMatrix, ShapeCentre);
    Centre = c + StartPosition;
}

CollisionShape *DynamicCollisionBody::UseShape(CollisionShape *shape, CollisionShape *boxStorage)
{
    // The shape must not be null. It stays in use even when no bounds are found and null is
    // returned.
    Shape = shape;
    const bVector3 offset = GetShapeOffset();
    bVector3 lo, hi;
    if (!shape->GetBounds(&offset, &lo, &hi)) return nullptr;
    // The box goes into storage of the caller, which must live as long as the returned pointer is
    // used.
    boxStorage->InitBox(lo, hi);
    return boxStorage;
}

void DynamicCollisionBody::GetLocalBounds(bVector3 *min, bVector3 *max) const
{
    *min = LocalMin;
    *max = LocalMax;
}

StaticCollisionBody::StaticCollisionBody(int number, int kind) : CollisionBody(number, kind), Radius(0.0f)
{
    Dynamic = 0;
    gCollisionCounters.Static.Up();
}

StaticCollisionBody::~StaticCollisionBody()
{
    // As in the dynamic variant, the pairs end before this part of the object is destroyed.
    Detach();
    gCollisionCounters.Static.Down();
}

void StaticCollisionBody::DoSnapshot(SnapshotStream *stream)
{
    CollisionBody::DoSnapshot(stream);
}

bMatrix4 StaticCollisionBody::GetOrientation()
{
    return GetCollisionIdentityMatrix();
}

void StaticCollisionBody::GetPoseAt(float, bVector3 *position, bMatrix4 *matrix)
{
    *position = bVector3(0, 0, 0);
    *matrix = GetCollisionIdentityMatrix();
}

void StaticCollisionBody::GetVelocities(bVector3 *linear, bVector3 *angular)
{
    *linear = *angular = bVector3(0, 0, 0);
}

// An impulse leaves a static body at rest, which fits its zero inverse inertia.
void StaticCollisionBody::GetVelocitiesAfterImpulse(bVector3 *linear, bVector3 *angular, const bVector3 &,
                                                    const bVector3 &)
{
    *linear = *angular = bVector3(0, 0, 0);
}

bMatrix4 StaticCollisionBody::GetInverseInertia()
{
    return GetCollisionZeroMatrix();
}
