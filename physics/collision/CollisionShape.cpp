/*
 * Loads convex polyhedra in place from data chunks, keeps them in a linked list, and answers
 * vertex, bounds and support queries for them and for shapes built in memory. Loading checks each
 * header, vertex and index triple before it is linked, so the queries follow neighbour indices
 * without checking them again. The list points into chunk memory, so Unload must run while that
 * memory is still readable. A support query turns the world direction into shape space, picks a
 * vertex and returns it in world space, except for vertex lists, which already hold world points.
 * Polyhedron queries write scratch fields in the shared records, so queries on one shape must not
 * overlap.
 */
#include "physics/collision/CollisionShape.h"

#include "base/bMath.h"
#include "base/bRandom.h"
#include "base/files/ChunkLoader.h"
#include "physics/collision/Smokeables.h"
#include "world/sections/TopologySectionTable.h"

#include <cmath>
#include <cstring>

// The loaded polyhedra, in load order.
static CollisionShape *sFirstShape;
static CollisionShape *sLastShape;

// 1 / (8 sqrt 2): the step of the cylinder's ring formula.
static const float kCylinderStep = 0.088388346f;
// The cylinder axis table: first and second perpendicular axis, then the axis.
static const int kCylinderAxes[3][3] = {{1, 2, 0}, {0, 2, 1}, {0, 1, 2}};

// Appends at the tail, so of two shapes with the same key FindByKey returns the one loaded first.
// Both links are overwritten because a record from a chunk arrives with whatever the data held
// there.
static void LinkShape(CollisionShape *s)
{
    s->Next = (CollisionShape *)nullptr;
    s->Prev = sLastShape;
    if (sLastShape != nullptr)
        sLastShape->Next = s;
    else
        sFirstShape = s;
    sLastShape = s;
}

// Compares addresses, not keys, and walks the list itself because the links inside an unlisted
// record say nothing about membership.
static bool IsListed(const CollisionShape *s)
{
    for (const CollisionShape *t = sFirstShape; t != nullptr; t = t->Next.Get())
        if (t == s) return true;
    return false;
}

// The record must be in the list. One with two null links that is not listed would look like the
// only entry, and both list ends would be set to null.
static void UnlinkShape(CollisionShape *s)
{
    CollisionShape *next = s->Next.Get();
    CollisionShape *prev = s->Prev.Get();
    if (prev != nullptr)
        prev->Next = next;
    else
        sFirstShape = next;
    if (next != nullptr)
        next->Prev = prev;
    else
        sLastShape = prev;
    s->Next = (CollisionShape *)nullptr;
    s->Prev = (CollisionShape *)nullptr;
}

// The payload of a chunk from its first 16-byte boundary: start and length
// (0 when the boundary lies past the end).
static uint8_t *AlignedPayload(bChunk *chunk, uint32_t *length)
{
    uint8_t *start = chunk->GetData();
    uint8_t *aligned = chunk->GetAlignedData16();
    // Data that starts 8 bytes before a boundary has a skip of 8, so a 100-byte payload leaves 92.
    // The comparison below keeps the unsigned subtraction from wrapping on a payload shorter than
    // the skip.
    const uint32_t skip = (uint32_t)(aligned - start);
    *length = chunk->GetSize() > skip ? chunk->GetSize() - skip : 0;
    return aligned;
}

// The shape record of a header chunk, or null when the record does not fit.
static CollisionShape *HeaderRecord(bChunk *header)
{
    uint32_t length;
    uint8_t *record = AlignedPayload(header, &length);
    return length >= sizeof(CollisionShape) ? (CollisionShape *)record : nullptr;
}

// The vertex and index arrays must describe a polyhedron the queries can
// walk: at least one vertex, counts within 16 bits, every vertex's id and
// neighbour range inside the arrays and every neighbour index a vertex.
static bool CheckPolyhedron(CollisionVertex *vertices, uint32_t vertexCount, const int16_t *indices,
                            uint32_t indexCount)
{
    // Ids, neighbour starts and indices are signed 16-bit numbers, so neither count may pass
    // 0x7FFF.
    if (vertexCount == 0 || vertexCount > 0x7FFF || indexCount > 0x7FFF) return false;
    for (uint32_t v = 0; v < vertexCount; v++)
    {
        const CollisionVertex &r = vertices[v];
        // The id must be a valid array index because GetSupport hands it back as the start of the
        // next climb. It need not equal the record's own position.
        if (r.Id < 0 || (uint32_t)r.Id >= vertexCount) return false;
        if (r.NeighbourCount < 0 || r.FirstNeighbour < 0) return false;
        // The sum is taken in 32 bits, where two 16-bit values cannot overflow. A range that ends
        // exactly at indexCount is accepted.
        if ((uint32_t)r.FirstNeighbour + (uint32_t)r.NeighbourCount > indexCount) return false;
        for (int i = 0; i < r.NeighbourCount; i++)
        {
            const int16_t n = indices[r.FirstNeighbour + i];
            if (n < 0 || (uint32_t)n >= vertexCount) return false;
        }
        // Comparisons with a NaN projection are false, so one bad coordinate could make the
        // support query settle on a wrong vertex.
        if (!std::isfinite(r.Point.x) || !std::isfinite(r.Point.y) || !std::isfinite(r.Point.z)) return false;
    }
    return true;
}

// Fixes one polyhedron up in place from its header, vertex and index chunks
// and lists it; false (and the record left unlisted) when they do not hold a
// valid polyhedron.
static bool LoadPolyhedron(bChunk *header, bChunk *vertexChunk, bChunk *indexChunk)
{
    CollisionShape *s = HeaderRecord(header);
    // Linking a listed record a second time would overwrite its links and break the list.
    if (s == nullptr || IsListed(s)) return false;
    uint32_t vertexBytes, indexBytes;
    CollisionVertex *vertices = (CollisionVertex *)AlignedPayload(vertexChunk, &vertexBytes);
    int16_t *indices = (int16_t *)AlignedPayload(indexChunk, &indexBytes);
    // The division drops trailing bytes that do not fill a record: 100 bytes give two vertices of
    // 48.
    const uint32_t vertexCount = vertexBytes / sizeof(CollisionVertex);
    const uint32_t indexCount = indexBytes / 2;
    // The check comes before the first write, so a refused shape leaves its chunks unchanged.
    if (!CheckPolyhedron(vertices, vertexCount, indices, indexCount)) return false;
    for (uint32_t v = 0; v < vertexCount; v++)
    {
        // Vertex marks and the shape's QueryMark all start at 0. The first query then uses mark 1,
        // and no vertex passes for already projected.
        vertices[v].WorkNext = -1;
        vertices[v].Mark = 0;
    }
    // Key is not set here; it comes from the data, and FindByKey relies on it.
    s->Kind = COLLISION_SHAPE_POLYHEDRON;
    s->VertexCount = (int32_t)vertexCount;
    s->IndexCount = (int16_t)indexCount;
    s->HasOffset = 0;
    s->Offset = bVector3(0, 0, 0);
    s->QueryMark = 0;
    s->Indices = indices;
    s->Vertices = vertices;
    LinkShape(s);
    return true;
}

// The list and header chunks of the family are taken unread when they stand
// alone; only the container holds shapes.
static bool IsLoneFamilyChunk(const bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_COLLISION_SHAPE_LIST || chunk->GetID() == BCHUNK_COLLISION_SHAPE_HEADER;
}

int CollisionShape::Load(bChunk *chunk)
{
    if (IsLoneFamilyChunk(chunk)) return 1;
    if (chunk->GetID() != BCHUNK_COLLISION_SHAPES) return 0;
    bChunk *end = chunk->GetLastChunk();
    bChunk *c = chunk->GetFirstChunk();
    while (c < end)
    {
        if (c->GetID() != BCHUNK_COLLISION_SHAPE_HEADER)
        {
            c = c->GetNext();
            continue;
        }
        bChunk *vertexChunk = c->GetNext();
        // When the header is the last child, end stands in for the index chunk, so nothing past
        // the container is read and the test below stops the walk.
        bChunk *indexChunk = vertexChunk < end ? vertexChunk->GetNext() : end;
        // A header without its two chunks: nothing to load.
        if (indexChunk >= end) break;
        LoadPolyhedron(c, vertexChunk, indexChunk);
        // The whole triple is passed over even when the shape was refused, so its vertex and index
        // chunks are not taken for headers.
        c = indexChunk->GetNext();
    }
    return 1;
}

int CollisionShape::Unload(bChunk *chunk)
{
    if (IsLoneFamilyChunk(chunk)) return 1;
    if (chunk->GetID() != BCHUNK_COLLISION_SHAPES) return 0;
    bChunk *end = chunk->GetLastChunk();
    // Steps through the children one at a time instead of in threes, so a refused or incomplete
    // triple needs no special handling.
    for (bChunk *c = chunk->GetFirstChunk(); c < end; c = c->GetNext())
    {
        if (c->GetID() != BCHUNK_COLLISION_SHAPE_HEADER) continue;
        // Data can put a header's id where a shape's vertices or indices
        // belong: only a record that is really in the list is taken out.
        CollisionShape *s = HeaderRecord(c);
        if (s != nullptr && IsListed(s)) UnlinkShape(s);
    }
    return 1;
}

CollisionShape *CollisionShape::FindByKey(uint32_t key)
{
    for (CollisionShape *s = sFirstShape; s != nullptr; s = s->Next.Get())
        if (s->Key == key) return s;
    return nullptr;
}

CollisionShape *CollisionShape::GetFirstLoaded()
{
    return sFirstShape;
}

int CollisionShape::CountLoaded()
{
    int n = 0;
    for (CollisionShape *s = sFirstShape; s != nullptr; s = s->Next.Get())
        n++;
    return n;
}

// Zeroing also wipes the list links, so the Init methods must not be used on a record that is in
// the loaded list.
static void ClearRecord(CollisionShape *s, int kind, int vertexCount)
{
    memset((void *)s, 0, sizeof(*s));
    s->Kind = kind;
    s->VertexCount = vertexCount;
}

// Corners (-1, 0, 2) and (3, 2, 6) give centre (1, 1, 4) and half extents (2, 1, 2). min must not
// exceed max on an axis, or the negative half extent would turn the support choice round.
void CollisionShape::InitBox(const bVector3 &min, const bVector3 &max)
{
    ClearRecord(this, COLLISION_SHAPE_BOX, 8);
    Centre = bVector3((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    HalfExtents = bVector3((max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f);
}

void CollisionShape::InitPoint(const bVector3 &point, int id)
{
    ClearRecord(this, COLLISION_SHAPE_POINT, 1);
    HalfExtents = point;
    PointId = (int16_t)id;
}

void CollisionShape::InitCylinder(int axis, const bVector3 &centre, float radius, float halfLength)
{
    ClearRecord(this, COLLISION_SHAPE_CYLINDER, COLLISION_CYLINDER_VERTICES);
    // Axis shares its storage with HalfExtents and HalfLength with Key, so the record has to be
    // cleared before these are set. An axis outside 0 to 2 becomes z.
    Axis = axis >= 0 && axis < 3 ? axis : 2;
    Centre = centre;
    Radius = radius;
    HalfLength = halfLength;
}

static void SetIdOnly(CollisionSupport *out, int id, const bVector3 &p)
{
    out->NeighbourCount = 0;
    out->FirstNeighbour = 0;
    out->Id = (int16_t)id;
    out->Mark = 0;
    out->Point = p;
    out->W = 0.0f;
}

// The point is passed separately because callers may already have moved it by the offset or the
// body matrix.
static void SetFromRecord(CollisionSupport *out, const CollisionVertex &v, const bVector3 &p)
{
    out->NeighbourCount = v.NeighbourCount;
    out->FirstNeighbour = v.FirstNeighbour;
    out->Id = v.Id;
    out->Mark = v.Mark;
    out->Point = p;
    out->W = 0.0f;
}

// Bits 0, 1 and 2 of n negate x, y and z: n = 5 is the corner (-x, +y, -z). GetSupport builds its
// box ids the same way, so an id from there names the same corner here.
void CollisionShape::GetBoxVertex(int n, CollisionSupport *out) const
{
    bVector3 p = HalfExtents;
    if (n & 1) p.x = -p.x;
    if (n & 2) p.y = -p.y;
    if (n & 4) p.z = -p.z;
    SetIdOnly(out, n, Centre + p);
}

// Cylinder ring point m (0..63) of radius r: (u, v) on the two axes across
// the cylinder, once around the circle from 45 degrees.
static void CylinderRingPoint(int m, float r, float *u, float *v)
{
    // Each quarter moves one coordinate in equal steps and takes the other from the circle
    // equation, so the points are evenly spaced along that coordinate, not in angle. For m = 0, c
    // is 8 steps or about 0.7071 and u = v; m = 8 gives (0, r); m = 16 gives u = -0.7071 r.
    float c;
    if (m <= 16)
    {
        c = (float)(8 - m) * kCylinderStep;
        *u = c * r;
        *v = bSqrt(1.0f - c * c) * r;
    }
    else if (m <= 32)
    {
        c = (float)(24 - m) * kCylinderStep;
        *v = c * r;
        *u = -bSqrt(1.0f - c * c) * r;
    }
    else if (m <= 48)
    {
        c = (float)(m - 40) * kCylinderStep;
        *u = c * r;
        *v = -bSqrt(1.0f - c * c) * r;
    }
    else
    {
        // The last quarter passes (r, 0) at m = 56 and ends at m = 63, one step short of m = 0, so
        // no point repeats.
        c = (float)(m - 56) * kCylinderStep;
        *v = c * r;
        *u = bSqrt(1.0f - c * c) * r;
    }
}

static bVector3 CylinderPoint(const CollisionShape &s, int ring, bool top)
{
    // For axis 0 the ring lies in y and z and the caps at plus and minus HalfLength on x. An
    // invalid Axis uses the z row, as InitCylinder does.
    const int *axes = kCylinderAxes[s.Axis >= 0 && s.Axis < 3 ? s.Axis : 2];
    float u, v;
    CylinderRingPoint(ring, s.Radius, &u, &v);
    bVector3 p(0, 0, 0);
    p[axes[0]] = u;
    p[axes[1]] = v;
    p[axes[2]] = top ? s.HalfLength : -s.HalfLength;
    return s.Centre + p;
}

static bVector3 PolyhedronPoint(const CollisionVertex &v, const bVector3 *offset)
{
    return offset != nullptr ? v.Point - *offset : v.Point;
}

void CollisionShape::GetVertex(int n, const bVector3 *offset, CollisionSupport *out)
{
    switch (Kind)
    {
    case COLLISION_SHAPE_POLYHEDRON:
    {
        // Vertex 0 is a valid fallback because loading refuses a polyhedron without vertices.
        if (n < 0 || n >= VertexCount) n = 0;
        const CollisionVertex &v = Vertices.Get()[n];
        SetFromRecord(out, v, PolyhedronPoint(v, offset));
        break;
    }
    case COLLISION_SHAPE_VERTEX_LIST:
    {
        CollisionVertexList *list = CollisionVertexList::Of(this);
        // Tests the full count, not the active one, so the slab's vertices can be read even while
        // extrusion is off.
        if (n < 0 || n >= VertexCount || n >= COLLISION_VERTEX_LIST_CAPACITY) n = 0;
        SetFromRecord(out, list->Records[n], list->Records[n].Point);
        break;
    }
    case COLLISION_SHAPE_BOX:
        GetBoxVertex(n, out);
        break;
    case COLLISION_SHAPE_POINT:
        SetIdOnly(out, PointId, HalfExtents);
        break;
    case COLLISION_SHAPE_CYLINDER:
    {
        // Numbers 0 to 63 are the ring at -HalfLength and 64 to 127 the ring at +HalfLength, so 70
        // is ring point 6 on the top.
        const int m = n & 127;
        SetIdOnly(out, m, CylinderPoint(*this, m & 63, m >= 64));
        break;
    }
    default:
        SetIdOnly(out, 0, bVector3(0, 0, 0));
        break;
    }
}

static void GrowBounds(bVector3 *min, bVector3 *max, const bVector3 &p)
{
    for (int i = 0; i < 3; i++)
    {
        if (p[i] < (*min)[i]) (*min)[i] = p[i];
        if (p[i] > (*max)[i]) (*max)[i] = p[i];
    }
}

bool CollisionShape::GetBounds(const bVector3 *offset, bVector3 *min, bVector3 *max)
{
    switch (Kind)
    {
    case COLLISION_SHAPE_POLYHEDRON:
    {
        // The bounds start from a real vertex because GrowBounds only widens them; starting from
        // zero would always include the origin.
        const CollisionVertex *v = Vertices.Get();
        *min = *max = PolyhedronPoint(v[0], offset);
        for (int i = 1; i < VertexCount; i++)
            GrowBounds(min, max, PolyhedronPoint(v[i], offset));
        return true;
    }
    case COLLISION_SHAPE_BOX:
        *min = Centre - HalfExtents;
        *max = Centre + HalfExtents;
        return true;
    case COLLISION_SHAPE_POINT:
        *min = *max = HalfExtents;
        return true;
    default:
        return false;
    }
}

// The next query mark of a polyhedron. The global sequence advances once per
// query as it always has; the mark itself counts per shape and, when it
// wraps, every vertex forgets its old mark, so a mark never meets a stale
// projection.
static uint16_t NextQueryMark(CollisionShape *s)
{
    // The result is dropped on purpose. Without the call, later draws from the shared sequence
    // would change.
    bRandom(65535);
    s->QueryMark++;
    // After 65535 the mark wraps to 0, the value of a vertex not yet projected, so the marks are
    // cleared and counting restarts at 1.
    if (s->QueryMark == 0)
    {
        CollisionVertex *v = s->Vertices.Get();
        for (int i = 0; i < s->VertexCount; i++)
            v[i].Mark = 0;
        s->QueryMark = 1;
    }
    return s->QueryMark;
}

static void Project(CollisionVertex *v, const bVector3 *offset, const bVector3 &d, uint16_t mark)
{
    v->Projection = bDot(PolyhedronPoint(*v, offset), d);
    v->Mark = mark;
}

// The hill climb of a polyhedron's support query: the previous answer and,
// on shapes of more than 16 vertices, those of its neighbours that project
// higher are tested for a local maximum; otherwise every vertex is scanned.
static int PolyhedronSupport(CollisionShape *s, const bVector3 &d, const bVector3 *offset, int start)
{
    CollisionVertex *v = s->Vertices.Get();
    const int16_t *indices = s->Indices.Get();
    const uint16_t mark = NextQueryMark(s);
    // The start is the id of an earlier answer and may not fit this shape. It affects only where
    // the search begins.
    if (start < 0 || start >= s->VertexCount) start = 0;
    // With 16 vertices or fewer nothing is queued, so only the start vertex is tested before the
    // full scan.
    bool climb = s->VertexCount > COLLISION_CLIMB_MIN_VERTICES;
    int head = start, tail = start;
    v[start].WorkNext = -1;
    while (head >= 0)
    {
        CollisionVertex *e = &v[head];
        if (e->Mark != mark) Project(e, offset, d, mark);
        bool highest = true;
        for (int i = 0; i < e->NeighbourCount; i++)
        {
            const int n = indices[e->FirstNeighbour + i];
            CollisionVertex *m = &v[n];
            const bool seen = m->Mark == mark;
            if (!seen) Project(m, offset, d, mark);
            if (m->Projection > e->Projection)
            {
                highest = false;
                // Only neighbours first projected in this step are queued, so a vertex cannot
                // enter the work list twice and close it into a loop.
                if (climb && !seen)
                {
                    m->WorkNext = -1;
                    v[tail].WorkNext = n;
                    tail = n;
                }
            }
        }
        // On a convex shape a vertex with no higher neighbour is the farthest one. A vertex
        // without neighbours proves nothing and must not end the search.
        if (e->NeighbourCount > 0 && highest) return head;
        // Only the start vertex may queue others. If 5 has higher neighbours 7 and 9, the order is
        // 5, 7, 9 and then the full scan.
        climb = false;
        head = e->WorkNext;
    }
    // The scan reuses projections made during the climb. Ties keep the lower number.
    int best = 0;
    for (int i = 0; i < s->VertexCount; i++)
    {
        if (v[i].Mark != mark) Project(&v[i], offset, d, mark);
        if (v[i].Projection > v[best].Projection) best = i;
    }
    return best;
}

void CollisionShape::GetSupport(const bVector3 &d, const bVector3 *offset, const CollisionSupport &previous,
                                const bMatrix4 &m, const bMatrix4 &t, CollisionSupport *out)
{
    bVector3 local, world;
    switch (Kind)
    {
    case COLLISION_SHAPE_POINT:
        bMulMatrixVector3(&world, m, HalfExtents);
        SetIdOnly(out, PointId, world);
        break;
    case COLLISION_SHAPE_BOX:
    {
        // t is the transpose of m, which for a rotation is its inverse, so this brings d into
        // shape space.
        bMulMatrixDirection(&local, t, d);
        bVector3 p = HalfExtents;
        int id = 0;
        for (int i = 0; i < 3; i++)
        {
            // A zero component keeps the positive side: local (-1, 0, 2) gives id 1, the corner
            // (-x, +y, +z).
            if (local[i] < 0.0f)
            {
                p[i] = -p[i];
                id |= 1 << i;
            }
        }
        bMulMatrixVector3(&world, m, Centre + p);
        SetIdOnly(out, id, world);
        break;
    }
    case COLLISION_SHAPE_VERTEX_LIST:
    {
        CollisionVertexList *list = CollisionVertexList::Of(this);
        const int n = list->GetActiveCount();
        // An empty list has no answer and leaves out as it was.
        if (n <= 0) break;
        int best = 0;
        // The records are in world space, so d is used as given and m, t and the offset play no
        // part.
        float bestValue = bDot(d, list->Records[0].Point);
        for (int i = 1; i < n; i++)
        {
            const float value = bDot(d, list->Records[i].Point);
            if (value > bestValue)
            {
                bestValue = value;
                best = i;
            }
        }
        SetFromRecord(out, list->Records[best], list->Records[best].Point);
        break;
    }
    case COLLISION_SHAPE_CYLINDER:
    {
        bMulMatrixDirection(&local, t, d);
        const int *axes = kCylinderAxes[Axis >= 0 && Axis < 3 ? Axis : 2];
        // A direction exactly across the axis picks the bottom ring.
        const bool top = local[axes[2]] > 0.0f;
        int best = 0;
        float bestValue = -1.0f;
        for (int ring = 0; ring < 64; ring++)
        {
            float u, v;
            CylinderRingPoint(ring, Radius, &u, &v);
            const float value = u * local[axes[0]] + v * local[axes[1]];
            // Ring 0 is always taken first, because with a large radius the projections can lie
            // below the initial -1.
            if (ring == 0 || value > bestValue)
            {
                bestValue = value;
                best = ring;
            }
        }
        bMulMatrixVector3(&world, m, CylinderPoint(*this, best, top));
        SetIdOnly(out, best + (top ? 64 : 0), world);
        break;
    }
    case COLLISION_SHAPE_POLYHEDRON:
    {
        bMulMatrixDirection(&local, t, d);
        // The offset is subtracted in shape space, both when projecting and before m is applied
        // below, so the choice and the returned point agree.
        const int best = PolyhedronSupport(this, local, offset, previous.Id);
        const CollisionVertex &v = Vertices.Get()[best];
        bMulMatrixVector3(&world, m, PolyhedronPoint(v, offset));
        SetFromRecord(out, v, world);
        break;
    }
    default:
        break;
    }
}

// Must run before BuildFromPolygon, which sets neither the kind nor the extrusion flag.
void CollisionVertexList::Init()
{
    memset((void *)this, 0, sizeof(*this));
    Shape.Kind = COLLISION_SHAPE_VERTEX_LIST;
    Shape.VertexCount = 0;
}

int CollisionVertexList::GetActiveCount() const
{
    int n = Shape.VertexCount;
    if (n > COLLISION_VERTEX_LIST_CAPACITY) n = COLLISION_VERTEX_LIST_CAPACITY;
    // The face fills the first half of the records, so halving leaves just the face: 8 vertices of
    // an extruded quad become 4.
    if (ExtrusionDepth > 0.0f && ExtrusionEnabled == 0) n /= 2;
    return n;
}

static void SetListVertex(CollisionVertex *r, const bVector3 &p, int id)
{
    memset((void *)r, 0, sizeof(*r));
    r->Point = p;
    r->Id = (int16_t)id;
    r->WorkNext = -1;
}

void CollisionVertexList::BuildFromPolygon(const TrackPolygon &polygon, const bVector3 &offset, float depth)
{
    FaceCentroid = SolidCentroid = bVector3(0, 0, 0);
    ExtrusionDepth = depth;
    // A triangle is stored as four vertices with the last one repeated; counting it twice would
    // pull the centroid towards that corner.
    const int n = bEqualWithin(polygon.Vertices[2], polygon.Vertices[3], 0.001f) ? 3 : 4;
    Shape.VertexCount = n;
    for (int i = 0; i < n; i++)
    {
        SetListVertex(&Records[i], polygon.Vertices[i] - offset, i);
        FaceCentroid += Records[i].Point;
    }
    // Takes the face's sum before it is divided, so the slab's points can be added to it.
    SolidCentroid = FaceCentroid;
    FaceCentroid = bVector3(FaceCentroid.x / (float)n, FaceCentroid.y / (float)n, FaceCentroid.z / (float)n);
    if (depth > 0.0f)
    {
        for (int i = 0; i < n; i++)
        {
            // Slab vertex n + i lies behind face vertex i: a quad has 0 to 3 in front and 4 to 7
            // behind. The slab is depth thick only if the normal has unit length.
            SetListVertex(&Records[n + i], Records[i].Point - polygon.Normal * depth, n + i);
            SolidCentroid += Records[n + i].Point;
        }
        Shape.VertexCount = 2 * n;
    }
    // Without a slab the count is still n, and both centroids are the same point.
    const float count = (float)Shape.VertexCount;
    SolidCentroid = bVector3(SolidCentroid.x / count, SolidCentroid.y / count, SolidCentroid.z / count);
}

// The props' chunks are registered beside the shapes' handlers, which the
// program's loader table links, so that they are in place before any track
// data loads.
static ChunkLoader sPropTypesLoader(BCHUNK_PROP_TYPES, LoadSmokeableChunk, UnloadSmokeableChunk);
static ChunkLoader sSectionPropsLoader(BCHUNK_SECTION_PROPS, LoadSmokeableChunk, UnloadSmokeableChunk);
