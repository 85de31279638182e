/*
 * Gives track polygons near a moving body static collision bodies of their own. GatherAround
 * narrows the collider's polygons by bounds and by IsNear, sorts them, drops duplicates and passes
 * the rest to Create. A body enters sPolygonBodies and the duplicate filter when it is made and
 * leaves both when it is destroyed, so the two must stay in step. DeleteUnpaired removes bodies
 * that take part in no pair. DoSnapshotAll stores a body as section, polygon index and number, and
 * rebuilds it through Create.
 */
#include "physics/collision/TrackPolygonCollisionBody.h"

#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "base/bMath.h"
#include "world/sections/SectionNumber.h"
#include "world/sections/TopologySectionTable.h"
#include "world/surfaces/WorldCollider.h"

#include <cstdio>

enum
{
    GATHER_CANDIDATES = 48,
    DUPLICATE_FILTER_SIZE = 256,
    // Bodies a snapshot may bring back: the pool's size.
    SNAPSHOT_MAX_POLYGON_BODIES = TRACK_POLYGON_BODY_SLOTS,
};

static const float kExtrusionDepth = 1.0f;
static const uint16_t kSnapshotEnd = 0xFFFF;

// Create adds a node with a null object and the constructor fills it in, which is why the walks
// over this list test for null.
static bPList sPolygonBodies;
// Counts the polygon bodies per FilterIndex slot. Zero lets GatherAround skip the walk over
// existing bodies; a count above zero only means that a comparison is needed, since different
// polygons can share a slot.
static uint8_t sDuplicateFilter[DUPLICATE_FILTER_SIZE];
static int sConsidered, sChecked, sDuplicates;

bPList *TrackPolygonCollisionBody::GetList()
{
    return &sPolygonBodies;
}

void TrackPolygonCollisionBody::GetGatherCounts(int *considered, int *checked, int *duplicates)
{
    *considered = sConsidered;
    *checked = sChecked;
    *duplicates = sDuplicates;
}

// The filter slot of a polygon: the low 8 bits of (x of vertex 0 + y of
// vertex 1) x 1000, truncated.
static int FilterIndex(const TrackPolygon &p)
{
    // With x 1.5 and y 2.25 the value is 3750, whose low 8 bits are 166. The destructor recomputes
    // the slot, so the vertices must not change while a body stands for the polygon.
    const float v = (p.Vertices[0].x + p.Vertices[1].y) * 1000.0f;
    // Converting NaN or a value outside the 64-bit range to an integer is undefined in C++, so
    // those go to slot 0. The mask brings negative values into 0..255 as well.
    const int64_t t = v == v && bAbs(v) < 9.0e18f ? (int64_t)v : 0;
    return (int)(t & 0xFF);
}

// GetPolygon takes a use of the unpacked polygon. Each failure after that call gives the use back;
// on success the new body holds it until its destructor. The source must lie inside the section's
// array, because GetSourceIndex later subtracts the two addresses.
TrackPolygonCollisionBody *TrackPolygonCollisionBody::Create(int number, TopologyTree *section,
                                                             PackedTrackPolygon *source)
{
    if (section == nullptr || source < section->Polygons || source >= section->Polygons + section->PolygonCount)
        return nullptr;
    SlotPool *pool = GetPool(COLLISION_POOL_POLYGON_BODY);
    if (pool == nullptr || pool->IsFull()) return nullptr;
    TrackPolygon *polygon = section->GetPolygon(source);
    if (polygon == nullptr) return nullptr;
    // A polygon carries one body at most, so a second request is refused.
    if (polygon->Body != nullptr)
    {
        ReleasePolygonUse(polygon);
        return nullptr;
    }
    bPNode *node = sPolygonBodies.AddTail(nullptr);
    if (node == nullptr)
    {
        ReleasePolygonUse(polygon);
        return nullptr;
    }
    return new TrackPolygonCollisionBody(number, section, source, polygon, node);
}

TrackPolygonCollisionBody::TrackPolygonCollisionBody(int number, TopologyTree *section, PackedTrackPolygon *source,
                                                     TrackPolygon *polygon, bPNode *node)
    : StaticCollisionBody(number, COLLISION_BODY_TRACK_POLYGON), ListNode(node), Polygon(polygon), TwoSided(0),
      Section(section), Source(source)
{
    ShapeStorage.Init();
    gCollisionCounters.Polygons.Up();
    node->Object = this;
    Shape = &ShapeStorage.Shape;
    snprintf(Name, sizeof(Name), "TrackPolygon%d %s", GetSourceIndex(), FormatSectionNumber(section->SectionNumber));
    polygon->Body = this;
    TwoSided = source->Group != 0 ? 1 : 0;
    // Counted at once, so later candidates of the same gathering are already checked against this
    // body.
    sDuplicateFilter[FilterIndex(*polygon)]++;
    ShapeStorage.BuildFromPolygon(*polygon, bVector3(0, 0, 0), kExtrusionDepth);
    SetBounds(bVector2(polygon->MinX, polygon->MinY), bVector2(polygon->MaxX, polygon->MaxY));
}

TrackPolygonCollisionBody::~TrackPolygonCollisionBody()
{
    Detach();
    if (ListNode != nullptr) sPolygonBodies.Remove(ListNode);
    ListNode = nullptr;
    if (Polygon != nullptr)
    {
        // The slot is worked out from the vertices, so this has to happen before the use of the
        // polygon is released.
        uint8_t &filter = sDuplicateFilter[FilterIndex(*Polygon)];
        if (filter > 0) filter--;
        if (Polygon->Body == this) Polygon->Body = nullptr;
        ReleasePolygonUse(Polygon);
        Polygon = nullptr;
    }
    gCollisionCounters.Polygons.Down();
    ShapeStorage.Shape.VertexCount = 0;
}

int TrackPolygonCollisionBody::GetSourceIndex() const
{
    return (int)(Source - Section->Polygons);
}

int TrackPolygonCollisionBody::GetSurface()
{
    return Polygon != nullptr ? Polygon->Surface : 0;
}

void TrackPolygonCollisionBody::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("TrackPolygonCollisionBody");
    StaticCollisionBody::DoSnapshot(stream);
    stream->EndBlock();
}

// 0 inside a polygon's outline seen from above (not for polygons tested by
// outline only); otherwise the 2-D distance to the nearest edge segment. The
// search stops once an edge lies within bound.
static float DistanceToOutline2D(const TrackPolygon &p, float x, float y, float bound)
{
    const int n = p.VertexCount == 4 ? 4 : 3;
    if ((p.Flags & POLYGON_SPECIAL_02) == 0)
    {
        // The sum is twice the signed area, and its sign gives the winding. The square (0,0) (2,0)
        // (2,2) (0,2) gives 8. A polygon that is nearly vertical has almost no area from above and
        // goes straight to the edge distances.
        float area = 0.0f;
        for (int i = 0; i < n; i++)
        {
            const bVector3 &a = p.Vertices[i], &b = p.Vertices[(i + 1) % n];
            area += a.x * b.y - b.x * a.y;
        }
        if (bAbs(area) > 1e-6f)
        {
            bool inside = true;
            for (int i = 0; i < n && inside; i++)
            {
                const bVector3 &a = p.Vertices[i], &b = p.Vertices[(i + 1) % n];
                // The sign tells on which side of the edge the point lies. For that square and the
                // point (3,1), the edge from (2,0) to (2,2) gives -2, against the positive
                // winding, so the point is outside.
                const float side = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
                if (area > 0.0f ? side < 0.0f : side > 0.0f) inside = false;
            }
            if (inside) return 0.0f;
        }
    }
    float best = 3.0e38f;
    for (int i = 0; i < n; i++)
    {
        const bVector3 &a = p.Vertices[i], &b = p.Vertices[(i + 1) % n];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float ee = ex * ex + ey * ey;
        // The nearest point on the edge, as a fraction of its length, clamped to the ends. For
        // (3,1) on that same edge t is 0.5 and the distance 1. An edge of zero length uses its
        // first vertex.
        float t = ee > 0.0f ? ((x - a.x) * ex + (y - a.y) * ey) / ee : 0.0f;
        t = bClamp(t, 0.0f, 1.0f);
        const float dx = a.x + ex * t - x, dy = a.y + ey * t - y;
        const float d = bSqrt(dx * dx + dy * dy);
        if (d < best) best = d;
        if (best < bound) break;
    }
    return best;
}

// Two tests: the body must reach the polygon's plane, and its centre seen from above must lie
// within its radius of the outline.
bool TrackPolygonCollisionBody::IsNear(DynamicCollisionBody *body, const TrackPolygon &polygon)
{
    const bMatrix4 m = body->GetOrientation();
    const bVector3 position = body->GetPosition();
    // The clamp keeps rounding from making 1 - e * e negative under the square root.
    const float e = bClamp(bDot(m.v2.Vec3(), polygon.Normal), -1.0f, 1.0f);
    const float f = bDot(polygon.Normal, position) - polygon.D;
    const float radius = body->GetRadius();
    // Blends the body's extent along its own third axis with its radius, according to the tilt.
    // Above counts when that axis points towards the plane, Below when it points away. An upright
    // body 0.4 over a level floor with Below 0.5 has e = 1 and reach 0.5, so it passes.
    const float reach = bAbs(e) * (e * f < 0.0f ? body->Above : body->Below) + bSqrt(1.0f - e * e) * radius;
    if (bAbs(f) >= reach) return false;
    // The distance search may stop at the radius itself: a nearer edge cannot
    // change the answer.
    return DistanceToOutline2D(polygon, position.x, position.y, radius) <= radius;
}

static bool SameVertices(const TrackPolygon &a, const TrackPolygon &b)
{
    // Vertices are compared by position in the array, so the same outline started at another
    // vertex does not match.
    for (int i = 0; i < 4; i++)
        if (!bEqualWithin(a.Vertices[i], b.Vertices[i], 0.001f)) return false;
    return true;
}

// An existing polygon body stands for a polygon of the same vertices.
static bool IsDuplicate(const TrackPolygon &p)
{
    for (bPNode *n = sPolygonBodies.GetHead(); n != sPolygonBodies.EndOfList(); n = n->GetNext())
    {
        const TrackPolygonCollisionBody *b = static_cast<const TrackPolygonCollisionBody *>(n->Object);
        if (b == nullptr || b->Polygon == nullptr || b->Polygon->VertexCount != p.VertexCount) continue;
        if (SameVertices(*b->Polygon, p)) return true;
    }
    return false;
}

int TrackPolygonCollisionBody::GatherAround(DynamicCollisionBody *body)
{
    WorldCollider *collider = body->Collider;
    if (collider == nullptr) return 0;
    const bVector3 velocity = body->GetVelocity();
    collider->SetRegionBox(bVector3(body->MinX, body->MinY, 0.0f), bVector3(body->MaxX, body->MaxY, 0.0f), &velocity);
    TrackPolygon *candidates[GATHER_CANDIDATES];
    int count = 0;
    for (int i = 0; i < collider->PolygonCount && count < GATHER_CANDIDATES; i++)
    {
        TrackPolygon *p = collider->Polygons[i];
        // A polygon that already has a body needs no second one.
        if (p == nullptr || p->Body != nullptr) continue;
        if (p->MaxX < body->MinX || p->MinX > body->MaxX || p->MaxY < body->MinY || p->MinY > body->MaxY) continue;
        if (!IsNear(body, *p)) continue;
        candidates[count++] = p;
    }
    // An exchange sort by the address of the source record.
    for (bool exchanged = true; exchanged;)
    {
        exchanged = false;
        for (int i = 0; i + 1 < count; i++)
        {
            // Bodies get their numbers in the order they are made, so sorting keeps the numbering
            // independent of the order in which the collider lists its polygons.
            if (candidates[i + 1]->Packed < candidates[i]->Packed)
            {
                TrackPolygon *t = candidates[i];
                candidates[i] = candidates[i + 1];
                candidates[i + 1] = t;
                exchanged = true;
            }
        }
    }
    // A polygon that an earlier candidate of this gathering or an existing
    // body already stands for (the same outline from two sections) is left out.
    int made = 0;
    for (int i = 0; i < count; i++)
    {
        TrackPolygon *p = candidates[i];
        sConsidered++;
        if (sDuplicateFilter[FilterIndex(*p)] != 0)
        {
            sChecked++;
            if (IsDuplicate(*p))
            {
                sDuplicates++;
                continue;
            }
        }
        SlotPool *pool = GetPool(COLLISION_POOL_POLYGON_BODY);
        // A full pool ends the gathering; candidates later in the order get no body this time.
        if (pool == nullptr || pool->IsFull()) break;
        // A polygon without an owner is taken to come from the collider's own section. Create
        // returns null if the source does not lie in it, and then it is not counted.
        TopologyTree *section = p->Owner != nullptr ? p->Owner : collider->Tree;
        if (Create(GetFreeNumber(), section, p->Packed) != nullptr) made++;
    }
    return made;
}

void TrackPolygonCollisionBody::DeleteUnpaired()
{
    bPNode *n = sPolygonBodies.GetHead();
    while (n != sPolygonBodies.EndOfList())
    {
        // Read before the deletion, because the destructor removes the node from the list.
        bPNode *next = n->GetNext();
        CollisionBody *b = static_cast<CollisionBody *>(n->Object);
        if (b != nullptr && b->PairCount == 0) delete b;
        n = next;
    }
}

// The state byte of a refused body's block, read past.
static void SkipBodyBlock(SnapshotStream *stream)
{
    stream->BeginBlock("TrackPolygonCollisionBody");
    uint8_t state = 0;
    stream->Value8(&state);
    stream->EndBlock();
}

// Each body is written as index, section, number and its block, with index 0xFFFF as the end.
// Nothing here removes existing bodies before reading, so a number or polygon still in use makes a
// stored body be refused.
void TrackPolygonCollisionBody::DoSnapshotAll(SnapshotStream *stream)
{
    stream->BeginBlock("AllTrackPolygonCollisionBodies");
    if (!stream->IsReading())
    {
        bList *list = GetBodyList();
        for (bNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
        {
            CollisionBody *b = static_cast<CollisionBody *>(static_cast<bTNode<CollisionBody> *>(n));
            if (b->Kind != COLLISION_BODY_TRACK_POLYGON) continue;
            TrackPolygonCollisionBody *p = static_cast<TrackPolygonCollisionBody *>(b);
            uint16_t index = (uint16_t)p->GetSourceIndex();
            uint16_t section = (uint16_t)p->Section->SectionNumber;
            uint16_t number = (uint16_t)p->Number;
            stream->Value16(&index);
            stream->Value16(&section);
            stream->Value16(&number);
            p->DoSnapshot(stream);
        }
        uint16_t end = kSnapshotEnd;
        stream->Value16(&end);
        stream->EndBlock();
        return;
    }
    // The extra turn is there to read the end marker after a full set of bodies; a body made in
    // that turn marks the stream as failed.
    for (int read = 0; read <= SNAPSHOT_MAX_POLYGON_BODIES; read++)
    {
        uint16_t index = kSnapshotEnd, sectionNumber = 0, number = 0xFFFF;
        stream->Value16(&index);
        if (index == kSnapshotEnd) break;
        stream->Value16(&sectionNumber);
        stream->Value16(&number);
        // The cast restores a negative section number from its unsigned form: -2 is stored as
        // 65534 and comes back as -2.
        TopologyTree *section = TopologySectionTable::Get((int16_t)sectionNumber);
        TrackPolygonCollisionBody *body = nullptr;
        // A number out of range or in use, an unloaded section or an index
        // past its polygons is refused.
        if (section != nullptr && (int)index < section->PolygonCount && IsNumberFree(number))
            body = Create(number, section, &section->Polygons[index]);
        if (body == nullptr)
        {
            // The refused body's block is still consumed, so the next index is read from the right
            // place and the remaining bodies can be restored.
            stream->Fail();
            SkipBodyBlock(stream);
            continue;
        }
        body->DoSnapshot(stream);
        if (read == SNAPSHOT_MAX_POLYGON_BODIES) stream->Fail();
    }
    stream->EndBlock();
}
