/*
 * Keeps the list of body pairs close enough to collide and turns those whose shapes meet into
 * contacts. FindPairs sweeps the sorted body list around one body and makes a pair for each new
 * overlap; Evaluate then measures the distance between the two shapes and queues a contact when
 * they are close. A pair may also hold one collision, counted by both bodies, which keeps it from
 * being pruned. The pair matrix mirrors the list, so a bit must be set and cleared together with
 * its pair. Snapshots name bodies by number, so the bodies must exist before the pairs are read.
 */
#include "physics/collision/CollisionBodyWitness.h"

#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/Collision.h"
#include "physics/collision/CollisionBody.h"
#include "physics/collision/Contact.h"
#include "physics/collision/Smokeable.h"
#include "physics/collision/Smokeables.h"
#include "physics/collision/TrackPolygonCollisionBody.h"
#include "world/sections/TopologySectionTable.h"

static bList sPairs;

static const float kSecondsPerTick = 0.00025f;

bList *CollisionBodyWitness::GetList()
{
    return &sPairs;
}

// Each body is asked for its shape with the other as argument, because the answer may depend on
// the partner. Both bodies must outlive the pair, which holds plain pointers to them.
CollisionBodyWitness::CollisionBodyWitness(CollisionBody *a, CollisionBody *b)
    : BodyA(a), BodyB(b), ResolveCount(0), TheCollision(nullptr), NormalSide(0)
{
    // A new pair has no earlier simplex to start the distance query from.
    Simplex.WarmStart = 0;
    ShapeA = ShapeB = nullptr;
    SetShapes(a->GetShape(b), b->GetShape(a));
    gCollisionCounters.Pairs.Up();
    sPairs.AddTail(static_cast<bTNode<CollisionBodyWitness> *>(this));
    CollisionBody::SetPairBits(a->Number, b->Number, true);
    a->PairCount++;
    b->PairCount++;
}

// The collision goes first because removing it calls virtual methods on both bodies, which must
// still be whole. The numbers must also still be the ones whose bits the constructor set.
CollisionBodyWitness::~CollisionBodyWitness()
{
    gCollisionCounters.Pairs.Down();
    if (TheCollision != nullptr) RemoveCollision();
    bTNode<CollisionBodyWitness>::Remove();
    if (BodyA->PairCount > 0) BodyA->PairCount--;
    if (BodyB->PairCount > 0) BodyB->PairCount--;
    CollisionBody::SetPairBits(BodyA->Number, BodyB->Number, false);
}

// Order counts: a pair built as (a, b) is not found by asking for (b, a).
CollisionBodyWitness *CollisionBodyWitness::Find(CollisionBody *a, CollisionBody *b)
{
    for (bNode *n = sPairs.GetHead(); n != sPairs.EndOfList(); n = n->GetNext())
        if (FromNode(n)->BodyA == a && FromNode(n)->BodyB == b) return FromNode(n);
    return nullptr;
}

static CollisionBody *BodyOf(bNode *n)
{
    return CollisionBody::FromNode(n);
}

void CollisionBodyWitness::FindPairs(CollisionBody *body)
{
    if (!body->CanCollideWith(nullptr)) return;
    // Runs before the sweep's limits are found, so that polygon bodies entered in the list here
    // are met by this sweep.
    if (body->IsDynamic()) TrackPolygonCollisionBody::GatherAround(static_cast<DynamicCollisionBody *>(body));
    bList *list = CollisionBody::GetBodyList();
    bNode *end = list->EndOfList();
    // The neighbours are walked as nodes: either may be the list's head, which is no body.
    bNode *low = body->bNode::GetPrev();
    // The list is sorted by maxX, so the first body that ends left of this one proves that all
    // before it do too. low stays one node outside the range.
    while (low != end && BodyOf(low)->MaxX >= body->MinX)
        low = low->GetPrev();
    // No body is wider than the widest extent. With maxX 14 and a widest extent of 6 the reach is
    // 20: a body ending at 21 starts at 15 or later and cannot touch.
    const float reach = body->MaxX + CollisionBody::GetWidestExtent();
    bNode *high = body->bNode::GetNext();
    while (high != end && BodyOf(high)->MaxX <= reach)
        high = high->GetNext();
    SlotPool *pool = CollisionBody::GetPool(COLLISION_POOL_WITNESS);
    // If low ran off the list, its next node is the first body.
    for (bNode *n = low->GetNext(); n != high && n != end;)
    {
        CollisionBody *p = BodyOf(n);
        // Steps on first, since p may be deleted below.
        n = n->GetNext();
        if (p == body) continue;
        // The sweep limits only the right edges, so the left edge and y are still to be tested.
        if (!(body->MinX <= p->MaxX && body->MaxX >= p->MinX && body->MinY <= p->MaxY && body->MaxY >= p->MinY))
            continue;
        if (body->Number >= 0 && p->Number >= 0 && CollisionBody::IsPairBitSet(body->Number, p->Number)) continue;
        if (!p->CanCollideWith(body)) continue;
        if (p->Kind == COLLISION_BODY_VIRGIN_SMOKEABLE)
        {
            // A dormant prop that cannot go live keeps its body and waits.
            CollisionBody *live = static_cast<VirginSmokeable *>(p)->MakeLive();
            if (live == nullptr) continue;
            delete p;
            p = live;
        }
        // Tested again because a live body that replaced a dormant prop brings its own rectangle.
        if (!body->OverlapsBounds(p, 0.0f)) continue;
        // Without a free slot the pair is skipped; its bit stays clear, so a later sweep can still
        // make it.
        if (pool == nullptr || pool->IsFull()) continue;
        new CollisionBodyWitness(body, p);
    }
}

void CollisionBodyWitness::DeleteAllWith(CollisionBody *body)
{
    bNode *n = sPairs.GetHead();
    while (n != sPairs.EndOfList())
    {
        bNode *next = n->GetNext();
        if (FromNode(n)->Holds(body)) delete FromNode(n);
        n = next;
    }
}

// Each delete unlinks the head, which ends the loop. Polygon bodies follow once no pair holds
// them.
void CollisionBodyWitness::DeleteAll()
{
    while (!sPairs.IsEmpty())
        delete FromNode(sPairs.GetHead());
    TrackPolygonCollisionBody::DeleteUnpaired();
}

// Without a collision, a pair lasts only while the rectangles overlap, at least one body is awake
// and each accepts the other.
bool CollisionBodyWitness::ShouldPrune()
{
    if (TheCollision != nullptr) return false;
    return !(BodyA->OverlapsBounds(BodyB, 0.0f) && (BodyA->Awake || BodyB->Awake) && BodyA->CanCollideWith(BodyB) &&
             BodyB->CanCollideWith(BodyA));
}

// The polygon and the live prop of a pair, when it is such a pair.
static bool PolygonAndProp(CollisionBodyWitness *w, TrackPolygonCollisionBody **polygon, CollisionBody **prop)
{
    CollisionBody *a = w->BodyA, *b = w->BodyB;
    if (a->Kind == COLLISION_BODY_TRACK_POLYGON && b->Kind == COLLISION_BODY_SMOKEABLE)
    {
        *polygon = static_cast<TrackPolygonCollisionBody *>(a);
        *prop = b;
        return true;
    }
    if (b->Kind == COLLISION_BODY_TRACK_POLYGON && a->Kind == COLLISION_BODY_SMOKEABLE)
    {
        *polygon = static_cast<TrackPolygonCollisionBody *>(b);
        *prop = a;
        return true;
    }
    return false;
}

// Turns a polygon's extrusion on when the prop lies on the side its normal points to, or always
// with override. For normal (0, 0, 1) and centroid z 2, a prop at z 5 gives 3 and turns it on; z 1
// gives -1 and z 2 gives 0, which turn it off. Other pairs are left alone.
void CollisionBodyWitness::SetSide(bool override)
{
    TrackPolygonCollisionBody *p;
    CollisionBody *s;
    if (!PolygonAndProp(this, &p, &s)) return;
    CollisionVertexList *list = p->GetVertexList();
    bool side = true;
    if (!override)
    {
        const bVector3 position = s->GetPosition();
        // Levelling the centroid with the prop removes height from the test, so only the
        // horizontal offset decides.
        if (p->Polygon->Flags & POLYGON_SPECIAL_02) list->SolidCentroid.z = position.z;
        side = bDot(p->Polygon->Normal, position - list->SolidCentroid) > 0.0f;
    }
    list->ExtrusionEnabled = side ? 1 : 0;
}

void CollisionBodyWitness::DisableExtrusion()
{
    CollisionBody *polygon = BodyA->IsTrackPolygon() ? BodyA : BodyB->IsTrackPolygon() ? BodyB : nullptr;
    if (polygon != nullptr) static_cast<TrackPolygonCollisionBody *>(polygon)->GetVertexList()->ExtrusionEnabled = 0;
}

// Call only while TheCollision is null, since the pointer is overwritten. point may be null, as
// when a snapshot fills the collision afterwards.
void CollisionBodyWitness::CreateCollision(const bVector3 *point)
{
    Collision *c = new Collision(this, point);
    if (c == nullptr) return;
    TheCollision = c;
    BodyA->AddCollision(c);
    BodyB->AddCollision(c);
    gCollisionCounters.Collisions.Up();
}

void CollisionBodyWitness::RemoveCollision()
{
    Collision *c = TheCollision;
    if (c == nullptr) return;
    // Both bodies are told while the collision still exists.
    BodyA->RemoveCollision(c);
    BodyB->RemoveCollision(c);
    delete c;
    TheCollision = nullptr;
    gCollisionCounters.Collisions.Down();
}

static void StampContact(CollisionBody *body, CollisionBody *other, int32_t now)
{
    if (body->Kind != COLLISION_BODY_CAR) return;
    CarCollisionBody *car = static_cast<CarCollisionBody *>(body);
    if (CarCollisionBody::IsSolidBody(other)) car->LastSolidContactTime = now;
    car->LastContactTime = now;
}

void CollisionBodyWitness::Evaluate(bTList<Contact> *pending)
{
    if (!BodyA->CanCollideWith(BodyB) || !BodyB->CanCollideWith(BodyA)) return;
    if (ShapeA == nullptr || ShapeB == nullptr) return;
    const int32_t now = gWorldTime.Ticks4000;
    // A collision 240 ticks old has lasted 0.06 s and overrides the side test; at 160 ticks, 0.04
    // s, it does not.
    const bool override =
        TheCollision != nullptr && (float)(now - TheCollision->CreatedTime) * kSecondsPerTick > 0.05f;
    SetSide(override);
    // Only a polyhedron is queried with its body's offset.
    const bool offsetOnA = ShapeA->Kind == COLLISION_SHAPE_POLYHEDRON;
    const bool offsetOnB = ShapeB->Kind == COLLISION_SHAPE_POLYHEDRON;
    const bVector3 offsetA = offsetOnA ? BodyA->GetShapeOffset() : bVector3(0, 0, 0);
    const bVector3 offsetB = offsetOnB ? BodyB->GetShapeOffset() : bVector3(0, 0, 0);
    SetShapeOffsets(offsetOnA ? &offsetA : nullptr, offsetOnB ? &offsetB : nullptr);
    SetTransforms(BodyA->GetOrientation(), BodyA->GetPosition(), BodyB->GetOrientation(), BodyB->GetPosition());
    GetDistance();
    // Comes before the returns below, so the extrusion is lowered whether or not the shapes are
    // close.
    DisableExtrusion();
    if (!Close) return;
    // A ghost and another dynamic body only leave a time on the cars and make no contact. Against
    // a static body a ghost goes on as usual.
    if ((BodyA->IsGhost() || BodyB->IsGhost()) && BodyA->IsDynamic() && BodyB->IsDynamic())
    {
        if (BodyA->Kind == COLLISION_BODY_CAR) static_cast<CarCollisionBody *>(BodyA)->LastGhostContactTime = now;
        if (BodyB->Kind == COLLISION_BODY_CAR) static_cast<CarCollisionBody *>(BodyB)->LastGhostContactTime = now;
        return;
    }
    // Stamped before the pool is checked, so the times are right even when no contact can be made.
    StampContact(BodyA, BodyB, now);
    StampContact(BodyB, BodyA, now);
    SlotPool *pool = CollisionBody::GetPool(COLLISION_POOL_CONTACT);
    if (pool == nullptr || pool->IsFull()) return;
    Contact *c = new Contact(BodyA, BodyB, this);
    if (c != nullptr) c->InsertSorted(pending);
}

// The bytes of a collision block that has no collision to read into.
static void SkipCollisionBlock(SnapshotStream *stream)
{
    // The fields add up to 4 + 4 + 12 + 12 + 12 + 4 + 4 = 52 bytes and must keep the layout of the
    // collision's own block.
    uint8_t bytes[52];
    stream->BeginBlock("Collision");
    stream->Bytes(bytes, 4);
    stream->Bytes(bytes + 4, 4);
    stream->Bytes(bytes + 8, 12);
    stream->Bytes(bytes + 20, 12);
    stream->Bytes(bytes + 32, 12);
    stream->Bytes(bytes + 44, 4);
    stream->Bytes(bytes + 48, 4);
    stream->EndBlock();
}

void CollisionBodyWitness::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("CollisionBodyWitness");
    if (stream->IsWriting() || stream->IsReading()) SetShapes(BodyA->GetShape(BodyB), BodyB->GetShape(BodyA));
    GJKWitness::DoSnapshot(stream);
    uint8_t has = TheCollision != nullptr ? 1 : 0;
    stream->Value8(&has);
    // Only 0 and 1 are valid; any other value fails the stream and counts as no collision.
    if (has > 1)
    {
        stream->Fail();
        has = 0;
    }
    // The collision must exist before its block can be read into it.
    if (stream->IsReading() && has == 1 && TheCollision == nullptr) CreateCollision(nullptr);
    if (has == 1)
    {
        if (TheCollision != nullptr)
            TheCollision->DoSnapshot(stream);
        else
        {
            stream->Fail();
            SkipCollisionBlock(stream);
        }
    }
    stream->EndBlock();
}

void CollisionBodyWitness::DoSnapshotAll(SnapshotStream *stream)
{
    stream->BeginBlock("AllCollisionBodyWitnesses");
    uint16_t count = 0;
    // The count goes first, then each pair as two body numbers and its own block; reading relies
    // on this order.
    if (!stream->IsReading())
    {
        for (bNode *n = sPairs.GetHead(); n != sPairs.EndOfList(); n = n->GetNext())
            count++;
        stream->Value16(&count);
        for (bNode *n = sPairs.GetHead(); n != sPairs.EndOfList(); n = n->GetNext())
        {
            CollisionBodyWitness *w = FromNode(n);
            int16_t a = w->BodyA->Number, b = w->BodyB->Number;
            stream->Value16(&a);
            stream->Value16(&b);
            w->DoSnapshot(stream);
        }
        stream->EndBlock();
        return;
    }
    // Reading adds to the present pairs and fails on one that already exists, so the list should
    // be emptied beforehand.
    stream->Value16(&count);
    SlotPool *pool = CollisionBody::GetPool(COLLISION_POOL_WITNESS);
    for (int i = 0; i < count; i++)
    {
        int16_t a = -1, b = -1;
        stream->Value16(&a);
        stream->Value16(&b);
        CollisionBody *bodyA = CollisionBody::GetBodyByNumber(a);
        CollisionBody *bodyB = CollisionBody::GetBodyByNumber(b);
        // A pair naming no body, one body twice or a pair already made is
        // refused, and the rest of the block cannot be followed.
        if (bodyA == nullptr || bodyB == nullptr || bodyA == bodyB || CollisionBody::IsPairBitSet(a, b) ||
            pool == nullptr || pool->IsFull())
        {
            stream->Fail();
            break;
        }
        // The constructor adds at the tail, so the pairs regain their saved order.
        CollisionBodyWitness *w = new CollisionBodyWitness(bodyA, bodyB);
        w->DoSnapshot(stream);
    }
    stream->EndBlock();
}
