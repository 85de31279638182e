/*
 * Turns the collision sections of loaded track chunks into polygons that colliders can test
 * against. A load handler lays a tree over the chunk's records in place, enters it in the section
 * table and draws in the colliders waiting for that section. A gather then goes from box to grid
 * cells, to entries, to packed records, and last to expanded slots, which it holds by use count.
 * Trees and colliders share one table of slots, so GetPolygon on a dry table calls
 * ReclaimPolygons, which may itself make colliders gather again. InitTrackPolygonTable must run
 * before sections load, since without the tree pool a section chunk is accepted but dropped.
 */
#include "world/sections/TopologySectionTable.h"

#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "world/sections/SectionNumber.h"
#include "world/WorldChunkData.h"
#include "world/surfaces/WorldCollider.h"
#include "world/WorldLinks.h"

#include <cmath>
#include <cstring>

static TrackPolygon *sPolygonTable;          // TRACK_POLYGON_TABLE_SIZE slots, null while not made
static bTList<TrackPolygon> sFreePolygons;
static SlotPool *sTopologyTreePool;
// The order matters: ReclaimPolygons starts at the head and moves sections about, so this is not
// simply load order.
static bTList<TopologyTree> sLoadedTrees;
// Indexed by SectionNumberToIndex. Index 0 and negative results mean no section, so loading and
// lookup both turn them away.
static TopologyTree *sSectionTable[SECTION_TABLE_SIZE];
// Points into the loaded chunk's own memory, which is not freed here.
static PolygonGroup *sPolygonGroups;
static int sPolygonGroupCount;
// Set while ReclaimPolygons runs. Shrinking a collider gathers again and can land in GetPolygon
// with no free slot; the flag makes that call return null instead of starting a second reclaim
// while a tree is off the list.
static bool sReclaiming;

// (b.y - a.y)(p.x - a.x) - (p.y - a.y)(b.x - a.x): at most 0 on the inner side.
static float EdgeValue(const bVector3 &a, const bVector3 &b, float x, float y)
{
    // The inner side is the left of the direction a to b. With a = (0, 0) and b = (8, 0), the
    // point (2, 3) gives 0 * 2 - 3 * 8 = -24, inside, and (2, -3) gives 24, outside. The value
    // grows with the edge's length, so it is not a distance.
    return (b.y - a.y) * (x - a.x) - (y - a.y) * (b.x - a.x);
}

// Takes the largest edge value but starts from -1, so no result is lower than that however deep
// the point lies. It stops at the first positive value, so a positive result says outside but need
// not be the largest.
float TrackPolygon::InsideValue(float x, float y) const
{
    const bVector3 *v = Vertices;
    float value = -1.0f;
    // The closing edge runs from the fourth vertex slot even for a triangle, so that slot takes
    // part although VertexCount is 3. Only the edge from the third to the fourth vertex is left
    // out, by a value that cannot raise the maximum.
    const float edges[4] = {EdgeValue(v[0], v[1], x, y), EdgeValue(v[1], v[2], x, y), EdgeValue(v[3], v[0], x, y),
                            VertexCount == 4 ? EdgeValue(v[2], v[3], x, y) : -1.0f};
    for (float e : edges)
    {
        if (e > value)
            value = e;
        if (value > 0.0f)
            break;
    }
    return value;
}

// Solves the plane equation for z. It needs a Normal.z other than 0, so it has no meaning for a
// vertical polygon.
float TrackPolygon::PlaneHeight(float x, float y) const
{
    return (D - Normal.x * x - Normal.y * y) / Normal.z;
}

bool TrackPolygon::CrossSegment(const bVector3 &a, const bVector3 &b, bool oneSided, bVector3 *crossing) const
{
    const float sa = PlaneDistance(a), sb = PlaneDistance(b);
    // The ends must lie strictly on opposite sides. A segment that only touches the plane, or lies
    // in it, has no crossing, and the division below cannot be by zero.
    if (!((sa > 0.0f && sb < 0.0f) || (sa < 0.0f && sb > 0.0f)))
        return false;
    const bVector3 ab = b - a;
    // A one-sided test accepts only segments that run against the normal.
    if (oneSided && bDot(ab, Normal) >= 0.0f)
        return false;
    // The share of the way from a to b: distances 3 and -1 give t = 3 / (3 + 1) = 0.75.
    const float t = bAbs(sa) / (bAbs(sa) + bAbs(sb));
    const bVector3 p = a + ab * t;
    const int count = VertexCount;
    for (int i = 0; i < count; i++)
    {
        // The edges wrap at VertexCount, so a triangle closes from its third vertex to its first
        // and ignores the fourth slot, unlike InsideValue. A point exactly on an edge gives 0 and
        // counts as a hit. The crossing is written only after every edge has passed.
        const bVector3 &p0 = Vertices[i];
        const bVector3 &p1 = Vertices[(i + 1) % count];
        bVector3 side;
        bCross(&side, p1 - p0, p - p0);
        if (bDot(side, Normal) < 0.0f)
            return false;
    }
    *crossing = p;
    return true;
}

// Fills an expanded polygon from its packed record.
static void ExpandPolygon(TrackPolygon *t, PackedTrackPolygon *p)
{
    static const float sWallHeights[4] = {-2048.0f, 2048.0f, 2048.0f, -2048.0f};
    t->UseCount = 0;
    t->VertexCount = (uint8_t)p->GetVertexCount();
    t->Flags = p->Flags & (uint8_t)~POLYGON_MARK;
    t->Surface = p->Surface;
    t->Packed = p;
    t->Body = nullptr;
    p->GetBox(&t->MinX, &t->MinY, &t->MaxX, &t->MaxY);
    for (int i = 0; i < 4; i++)
    {
        // X = 20 becomes 2.5, and BaseHeight 10 with DZ = 128 becomes 10.5. A wall ignores both
        // height fields. All four slots are filled, for triangles too, because InsideValue reads
        // the fourth.
        const float z = (p->Flags & POLYGON_WALL) ? sWallHeights[i] : (float)p->BaseHeight + p->DZ[i] / 256.0f;
        t->Vertices[i] = bVector3(p->X[i] / 8.0f, p->Y[i] / 8.0f, z);
    }
    bVector3 n;
    // The plane comes from the first three vertices alone; a quad's fourth vertex may lie off it.
    bCross(&n, t->Vertices[1] - t->Vertices[0], t->Vertices[2] - t->Vertices[0]);
    bNormalize(&t->Normal, n);
    t->D = bDot(t->Normal, t->Vertices[0]);
}

// Returns an expanded polygon to the free list; its packed record forgets it and
// the physics body made for it is released.
static void FreeExpandedPolygon(TopologyTree *tree, TrackPolygon *t)
{
    // The use count is not looked at here. The caller must know that the polygon is idle or that
    // its whole section is going away.
    tree->ExpandedPolygons.Remove(t);
    if (t->Body != nullptr && gWorldPhysicsLinks.DeleteCollisionBody != nullptr)
        gWorldPhysicsLinks.DeleteCollisionBody(t->Body);
    t->Body = nullptr;
    // Must come before Packed is cleared, since the record is reached through it.
    t->Packed->ExpandedIndex = -1;
    t->Packed = nullptr;
    t->Owner = nullptr;
    sFreePolygons.AddTail(t);
}

// Each polygon returned carries one use that the caller must give back through ReleasePolygonUse,
// or the slot can't be reclaimed while its section stays loaded.
TrackPolygon *TopologyTree::GetPolygon(PackedTrackPolygon *packed)
{
    if (sPolygonTable == nullptr)
        return nullptr;
    const int index = packed->ExpandedIndex;
    // Slot and record must point at each other. An index left over from a slot that now serves
    // another record fails the Packed test, and the polygon is expanded afresh.
    if (index >= 0 && index < TRACK_POLYGON_TABLE_SIZE && sPolygonTable[index].Packed == packed)
    {
        sPolygonTable[index].UseCount++;
        return &sPolygonTable[index];
    }
    // Asking for 100 at once leaves free slots for the calls that follow, so a gather need not
    // reclaim for each polygon.
    if (sFreePolygons.IsEmpty() && !sReclaiming)
        TopologySectionTable::ReclaimPolygons(100);
    if (sFreePolygons.IsEmpty())
        return nullptr;
    TrackPolygon *t = sFreePolygons.RemoveHead();
    ExpandPolygon(t, packed);
    t->Owner = this;
    packed->ExpandedIndex = (int16_t)(t - sPolygonTable);
    ExpandedPolygons.AddTail(t);
    t->UseCount = 1;
    return t;
}

// Only the count drops. At 0 the polygon stays expanded, so a later GetPolygon finds it without
// unpacking, until a reclaim or the section's release takes the slot.
void ReleasePolygonUse(TrackPolygon *polygon)
{
    if (polygon->UseCount > 0)
        polygon->UseCount--;
}

void TopologyTree::GetCell(float x, float y, int *column, int *row) const
{
    // With OriginX = 100, x = 170 gives 70 / 32 = 2.19, column 2, while x = 90 gives -1 after the
    // floor and is clamped to column 0. Points off the grid thus land in border cells. The grid
    // must not be empty, or the upper bound would be -1.
    const float fx = (x - OriginX) / COLLISION_CELL_SIZE;
    const float fy = (y - OriginY) / COLLISION_CELL_SIZE;
    *column = (int)bClamp(std::floor(fx), 0.0f, (float)(GridWidth - 1));
    *row = (int)bClamp(std::floor(fy), 0.0f, (float)(GridHeight - 1));
}

const CollisionGridEntry *TopologyTree::GetCellEntries(int column, int row, int *count) const
{
    *count = 0;
    if (GridWidth <= 0 || GridHeight <= 0)
        return nullptr;
    // Cells are stored row by row. The index is not checked against CellCount: FillTree keeps a
    // grid only when all its cells are there, and the caller must pass a column and row within it.
    const CollisionGridCell &cell = Cells[row * GridWidth + column];
    if ((int)cell.FirstEntry + (int)cell.EntryCount > EntryCount)
        return nullptr;
    *count = cell.EntryCount;
    return Entries + cell.FirstEntry;
}

PackedTrackPolygon *TopologyTree::GetEntryPolygon(const CollisionGridEntry &entry) const
{
    return entry.Polygon < PolygonCount ? &Polygons[entry.Polygon] : nullptr;
}

// The sub-cells of a cell that the box [min, max] covers.
static uint16_t SubCellMask(const TopologyTree *tree, int column, int row, const bVector2 &min, const bVector2 &max)
{
    // For a cell at origin (0, 0), a box over x 5 to 20 and y 5 to 10 covers columns 0 to 2 and
    // rows 0 to 1, which gives the mask 0x0077. The clamp cuts a box that reaches past the cell
    // down to its border sub-cells.
    const float x0 = tree->OriginX + column * COLLISION_CELL_SIZE;
    const float y0 = tree->OriginY + row * COLLISION_CELL_SIZE;
    const int c0 = (int)bClamp(std::floor((min.x - x0) / COLLISION_SUBCELL_SIZE), 0.0f, 3.0f);
    const int c1 = (int)bClamp(std::floor((max.x - x0) / COLLISION_SUBCELL_SIZE), 0.0f, 3.0f);
    const int r0 = (int)bClamp(std::floor((min.y - y0) / COLLISION_SUBCELL_SIZE), 0.0f, 3.0f);
    const int r1 = (int)bClamp(std::floor((max.y - y0) / COLLISION_SUBCELL_SIZE), 0.0f, 3.0f);
    uint16_t mask = 0;
    for (int r = r0; r <= r1; r++)
        for (int c = c0; c <= c1; c++)
            mask |= (uint16_t)(1u << (c + 4 * r));
    return mask;
}

static bool IsPolygonPresent(const PackedTrackPolygon *p)
{
    // Group 0 means no group. An index with no group record counts as disabled, so such a polygon
    // is absent.
    return p->Group == 0 || TopologySectionTable::IsGroupEnabled(p->Group);
}

// Works in two stages: it first collects distinct packed records, then expands them. The
// collider's list and counts are overwritten without releasing what they held, so earlier polygons
// must be given back first. Once COLLIDER_MAX_POLYGONS records are taken, the rest are left out in
// cell order.
void TopologyTree::GatherPolygons(WorldCollider *collider, const bVector2 &min, const bVector2 &max)
{
    if (GridWidth <= 0 || GridHeight <= 0)
        return;
    PackedTrackPolygon *taken[COLLIDER_MAX_POLYGONS];
    int count = 0, ordinary = 0, special02 = 0, special08 = 0;
    int c0, r0, c1, r1;
    GetCell(min.x, min.y, &c0, &r0);
    GetCell(max.x, max.y, &c1, &r1);
    for (int row = r0; row <= r1; row++)
    {
        for (int column = c0; column <= c1; column++)
        {
            const uint16_t mask = SubCellMask(this, column, row, min, max);
            int entries = 0;
            const CollisionGridEntry *e = GetCellEntries(column, row, &entries);
            for (int i = 0; i < entries && count < COLLIDER_MAX_POLYGONS; i++)
            {
                if ((e[i].SubCellMask & mask) == 0)
                    continue;
                PackedTrackPolygon *p = GetEntryPolygon(e[i]);
                // A polygon is listed in each cell it reaches. The mark set when it is taken keeps
                // it from being taken twice.
                if (p == nullptr || (p->Flags & POLYGON_MARK) != 0)
                    continue;
                float bx0, by0, bx1, by1;
                p->GetBox(&bx0, &by0, &bx1, &by1);
                // The sub-cell mask is a coarse filter; this compares the real boxes. Boxes that
                // only touch still count.
                if (bx1 < min.x || bx0 > max.x || by1 < min.y || by0 > max.y)
                    continue;
                if (!IsPolygonPresent(p))
                    continue;
                p->Flags |= POLYGON_MARK;
                taken[count++] = p;
                if (p->Flags & POLYGON_SPECIAL_02)
                    special02++;
                else if (p->Flags & POLYGON_SPECIAL_08)
                    special08++;
                else
                    ordinary++;
            }
        }
    }
    // Marks left behind would hide these polygons from later gathers. They must also go before the
    // expansion below, because GetPolygon may reclaim and so start another gather over the same
    // records.
    for (int i = 0; i < count; i++)
        taken[i]->Flags &= (uint8_t)~POLYGON_MARK;
    // Stored ordinary first, then flag 0x02, then flag 0x08.
    int stored = 0;
    // Three passes give three unbroken runs. Taken flags 0x08, 0, 0x02, 0 are stored as 0, 0,
    // 0x02, 0x08 with counts 2, 1 and 1. A polygon with both special flags goes with the 0x02
    // ones, as in the counting above.
    for (int pass = 0; pass < 3; pass++)
    {
        for (int i = 0; i < count; i++)
        {
            const uint8_t f = taken[i]->Flags;
            const int kind = (f & POLYGON_SPECIAL_02) ? 1 : ((f & POLYGON_SPECIAL_08) ? 2 : 0);
            if (kind != pass)
                continue;
            // When no slot can be had the polygon is dropped and its kind's count lowered, so the
            // three counts still add up to PolygonCount and mark where each run starts.
            TrackPolygon *t = GetPolygon(taken[i]);
            if (t != nullptr)
                collider->Polygons[stored++] = t;
            else if (kind == 0)
                ordinary--;
            else if (kind == 1)
                special02--;
            else
                special08--;
        }
    }
    collider->PolygonCount = stored;
    collider->OrdinaryCount = ordinary;
    collider->Special02Count = special02;
    collider->Special08Count = special08;
}

TopologyTree *TopologySectionTable::Get(int sectionNumber)
{
    const int index = SectionNumberToIndex(sectionNumber);
    return index > 0 ? sSectionTable[index] : nullptr;
}

PolygonGroup *TopologySectionTable::GetPolygonGroup(int index)
{
    return (index >= 0 && index < sPolygonGroupCount) ? &sPolygonGroups[index] : nullptr;
}

bool TopologySectionTable::IsGroupEnabled(int index)
{
    const PolygonGroup *g = GetPolygonGroup(index);
    return g != nullptr && g->Enabled != 0;
}

PolygonGroup *TopologySectionTable::FindPolygonGroup(uint32_t key)
{
    if (key == 0)
        return nullptr;
    for (int i = 1; i < sPolygonGroupCount; i++)
        if (sPolygonGroups[i].Key == key)
            return &sPolygonGroups[i];
    return nullptr;
}

int TopologySectionTable::CountLoadedSections()
{
    return sLoadedTrees.CountElements();
}

int TopologySectionTable::CountFreePolygons()
{
    return sFreePolygons.CountElements();
}

// The collider holds more than it asked for: it gives its polygons back and
// gathers just the requested box again.
static void ShrinkColliderRegion(WorldCollider *c)
{
    const float requested = (c->RequestedMax.x - c->RequestedMin.x) * (c->RequestedMax.y - c->RequestedMin.y);
    const float gathered = (c->GatheredMax.x - c->GatheredMin.x) * (c->GatheredMax.y - c->GatheredMin.y);
    // Shrinks only when the gathered area is more than a tenth over the requested one. For a 10 x
    // 10 request, a gathered 12 x 12 = 144 passes 110 and shrinks; 10.4 x 10.4 = 108.16 stays. The
    // negated test also turns away areas that are not numbers.
    if (c->OrdinaryCount <= 0 || !(gathered > 1.1f * requested))
        return;
    // The uses are dropped first because the gather overwrites the list. Polygons still in the
    // smaller box are found again through their expanded index and regain their use; the others
    // may fall idle.
    ReleaseGatheredPolygons(c);
    c->GatheredMin = bVector2(c->RequestedMin.x - 0.01f, c->RequestedMin.y - 0.01f);
    c->GatheredMax = bVector2(c->RequestedMax.x + 0.01f, c->RequestedMax.y + 0.01f);
    if (c->Tree != nullptr)
        c->Tree->GatherPolygons(c, c->GatheredMin, c->GatheredMax);
}

// Frees idle polygons of one section (use count 0), at most n.
static int FreeIdlePolygons(TopologyTree *tree, int n)
{
    int freed = 0;
    for (TrackPolygon *t = tree->ExpandedPolygons.GetHead(); t != tree->ExpandedPolygons.EndOfList() && freed < n;)
    {
        // Read before the polygon is freed, as freeing links the node into the free list.
        TrackPolygon *next = t->GetNext();
        if (t->UseCount == 0)
        {
            FreeExpandedPolygon(tree, t);
            freed++;
        }
        t = next;
    }
    return freed;
}

// Visits the loaded sections from the head of the list in at most two passes;
// the second pass first shrinks the sections' colliders' regions. A section that
// gave all that was still asked goes back to the head, any other to the tail.
int TopologySectionTable::ReclaimPolygons(int n)
{
    // The outer call has a tree off the list at this point, so a nested one gives up at once.
    if (sReclaiming)
        return 0;
    sReclaiming = true;
    int freed = 0;
    // Counted once, before the list is turned, so that a pass visits a section no more than once.
    const int sections = sLoadedTrees.CountElements();
    for (int pass = 0; pass < 2 && freed < n; pass++)
    {
        for (int k = 0; k < sections && freed < n; k++)
        {
            TopologyTree *tree = sLoadedTrees.RemoveHead();
            if (pass == 1)
                for (bNode *c = tree->Colliders.GetHead(); c != tree->Colliders.EndOfList(); c = c->GetNext())
                    ShrinkColliderRegion((WorldCollider *)c);
            // With n = 100, a first section with 30 idle polygons gives all of them and goes to
            // the tail. The next, with 90, is asked for 70 and goes to the head, so the next
            // reclaim starts with its remaining 20.
            freed += FreeIdlePolygons(tree, n - freed);
            if (freed >= n)
                sLoadedTrees.AddHead(tree);
            else
                sLoadedTrees.AddTail(tree);
        }
    }
    sReclaiming = false;
    return freed;
}

void ReleaseGatheredPolygons(WorldCollider *c)
{
    for (int i = 0; i < c->PolygonCount; i++)
        ReleasePolygonUse(c->Polygons[i]);
    // The ground cache keeps its own uses, so a polygon in both lists is still held after this.
    c->PolygonCount = c->OrdinaryCount = c->Special02Count = c->Special08Count = 0;
}

void ReleaseColliderPolygons(WorldCollider *c)
{
    ReleaseGatheredPolygons(c);
    for (int i = 0; i < c->CacheCount; i++)
        ReleasePolygonUse(c->Cache[i]);
    c->CacheCount = 0;
}

// Takes a section out of service: its colliders go back to the global list,
// its expanded polygons back to the free list.
static void ReleaseTree(TopologyTree *tree)
{
    // The loop relies on MoveToTree taking the collider off this list. Colliders leave before the
    // polygons are freed, because freeing does not look at use counts.
    while (!tree->Colliders.IsEmpty())
        ((WorldCollider *)tree->Colliders.GetHead())->MoveToTree(nullptr);
    while (!tree->ExpandedPolygons.IsEmpty())
        FreeExpandedPolygon(tree, tree->ExpandedPolygons.GetHead());
    const int index = SectionNumberToIndex(tree->SectionNumber);
    // Clears the entry only if it is this tree's own.
    if (index > 0 && sSectionTable[index] == tree)
        sSectionTable[index] = nullptr;
    sLoadedTrees.Remove(tree);
    // Comes last, since the steps above still read the tree.
    sTopologyTreePool->FreeSlot(tree);
}

void InitTrackPolygonTable(bool large)
{
    // Makes a repeated call start over: sections still loaded are released along with the old
    // table and pool.
    FreeTrackPolygonTable();
    sPolygonTable = (TrackPolygon *)bMalloc((int)(sizeof(TrackPolygon) * TRACK_POLYGON_TABLE_SIZE), 0);
    if (sPolygonTable == nullptr)
        return;
    // The slots come from raw memory, so this gives them their starting state. A null Packed
    // matches no record in GetPolygon.
    std::memset((void *)sPolygonTable, 0, sizeof(TrackPolygon) * TRACK_POLYGON_TABLE_SIZE);
    sFreePolygons.InitList();
    for (int i = 0; i < TRACK_POLYGON_TABLE_SIZE; i++)
        sFreePolygons.AddTail(&sPolygonTable[i]);
    const int slots = large ? TOPOLOGY_TREE_SLOTS_LARGE : TOPOLOGY_TREE_SLOTS;
    const int slotSize = sizeof(TopologyTree) > 112 ? (int)sizeof(TopologyTree) : 112;
    sTopologyTreePool = bNewSlotPool(slotSize, slots, "TopologyTreeSlotPool", 0);
    if (sTopologyTreePool != nullptr)
        sTopologyTreePool->Flags = 0;
}

void FreeTrackPolygonTable()
{
    // The trees must go first: their expanded polygons lie in the table and they themselves lie in
    // the pool.
    while (!sLoadedTrees.IsEmpty())
        ReleaseTree(sLoadedTrees.GetHead());
    bDeleteSlotPool(sTopologyTreePool);
    sTopologyTreePool = nullptr;
    if (sPolygonTable != nullptr)
        bFree(sPolygonTable);
    sPolygonTable = nullptr;
    // The free list still links slots of the freed table, so it has to be emptied.
    sFreePolygons.InitList();
}

// Reads the header and the record chunks of a collision section into a tree.
static void FillTree(TopologyTree *tree, bChunk *chunk)
{
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        // The header payload starts at a 16-byte boundary, the other records do not use that rule.
        // FindTreeOfChunk must find the header the same way to get the same address.
        const ChunkSpan span = c->GetID() == BCHUNK_COLLISION_HEADER ? GetChunkRecordsAligned16(c) : GetChunkRecords(c);
        switch (c->GetID())
        {
        case BCHUNK_COLLISION_HEADER:
            // The first header of at least 48 bytes is used and later ones are ignored. Without
            // one, Header stays null and the load is refused.
            if (span.Size >= 48 && tree->Header == nullptr)
            {
                uint8_t *h = span.Data;
                tree->Header = h;
                std::memcpy(&tree->SectionNumber, h + 0, 2);
                tree->HeaderBytes[0] = h[2];
                tree->HeaderBytes[1] = h[3];
                // Written into the chunk itself, so the two bytes must be saved before it.
                h[2] = 1;
                std::memcpy(&tree->GridWidth, h + 4, 2);
                std::memcpy(&tree->GridHeight, h + 6, 2);
                std::memcpy(&tree->OriginX, h + 8, 4);
                std::memcpy(&tree->OriginY, h + 12, 4);
                std::memcpy(tree->CornerA, h + 16, 12);
                std::memcpy(tree->CornerB, h + 32, 12);
            }
            break;
        case BCHUNK_COLLISION_POLYGONS:
            // The records are used where they lie, not copied, so the chunk's memory must stay in
            // place until the section is unloaded.
            tree->Polygons = (PackedTrackPolygon *)span.Data;
            tree->PolygonCount = (int32_t)span.Count(sizeof(PackedTrackPolygon));
            break;
        case BCHUNK_COLLISION_ARRAY:
            tree->Array = (int16_t *)span.Data;
            tree->ArrayCount = (int32_t)span.Count(2);
            break;
        case BCHUNK_COLLISION_GRID_ENTRIES:
            tree->Entries = (CollisionGridEntry *)span.Data;
            tree->EntryCount = (int32_t)span.Count(sizeof(CollisionGridEntry));
            break;
        case BCHUNK_COLLISION_GRID_CELLS:
            tree->Cells = (CollisionGridCell *)span.Data;
            tree->CellCount = (int32_t)span.Count(sizeof(CollisionGridCell));
            break;
        default:
            break;
        }
    }
    // A grid whose cells are not all there, or whose origin is not a number, is
    // not used: the section then has no polygons to offer.
    const bool usable = tree->GridWidth > 0 && tree->GridHeight > 0 &&
                        (int64_t)tree->GridWidth * tree->GridHeight <= tree->CellCount &&
                        tree->OriginX == tree->OriginX && tree->OriginY == tree->OriginY;
    // A 10 x 8 grid needs 80 cell records; with 79 it is switched off. Zero sizes are what
    // GatherPolygons and GetCellEntries test for.
    if (!usable)
        tree->GridWidth = tree->GridHeight = 0;
    // Expanded indices are run-time state: none are valid in fresh data.
    for (int i = 0; i < tree->PolygonCount; i++)
    {
        tree->Polygons[i].ExpandedIndex = -1;
        // A mark already set in the data would make every gather skip the polygon.
        tree->Polygons[i].Flags &= (uint8_t)~POLYGON_MARK;
    }
}

// Matches by the address of the header payload, not by section number. A chunk refused at load
// because its section was already there finds no tree, so unloading it leaves the section in
// service.
static TopologyTree *FindTreeOfChunk(bChunk *chunk)
{
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() != BCHUNK_COLLISION_HEADER)
            continue;
        const uint8_t *header = GetChunkRecordsAligned16(c).Data;
        for (TopologyTree *t = sLoadedTrees.GetHead(); t != sLoadedTrees.EndOfList(); t = t->GetNext())
            if (t->Header == header)
                return t;
        return nullptr;
    }
    return nullptr;
}

// Returns 1 whenever the chunk is of this kind, even if the section is dropped for want of a pool,
// a slot or a valid number.
int LoadCollisionSectionChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_COLLISION_SECTION)
        return 0;
    if (sTopologyTreePool == nullptr)
        return 1;
    TopologyTree *tree = (TopologyTree *)sTopologyTreePool->MallocSlot();
    if (tree == nullptr)
        return 1;
    std::memset((void *)tree, 0, sizeof(TopologyTree));
    tree->ExpandedPolygons.InitList();
    tree->Colliders.InitList();
    FillTree(tree, chunk);
    const int index = tree->Header != nullptr ? SectionNumberToIndex(tree->SectionNumber) : -1;
    // The section loaded first keeps its place; a second with the same index is refused. Nothing
    // is linked to the tree yet, so returning its slot is enough.
    if (index <= 0 || sSectionTable[index] != nullptr)
    {
        sTopologyTreePool->FreeSlot(tree);
        return 1;
    }
    sSectionTable[index] = tree;
    sLoadedTrees.AddTail(tree);
    // Colliders waiting in the global list for this section move in.
    const int drivable = GetDrivableSectionNumber(tree->SectionNumber);
    bList *global = GetGlobalColliderList();
    for (bNode *n = global->GetHead(); n != global->EndOfList();)
    {
        // Read ahead, because moving the collider relinks its node.
        bNode *next = n->GetNext();
        WorldCollider *c = (WorldCollider *)n;
        if (c->GetTrackerSection() == drivable)
            c->MoveToTree(tree);
        n = next;
    }
    return 1;
}

int UnloadCollisionSectionChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_COLLISION_SECTION)
        return 0;
    TopologyTree *tree = FindTreeOfChunk(chunk);
    if (tree != nullptr)
        ReleaseTree(tree);
    return 1;
}

int LoadPolygonGroupChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_POLYGON_GROUPS)
        return 0;
    const ChunkSpan span = GetChunkRecords(chunk);
    sPolygonGroups = (PolygonGroup *)span.Data;
    sPolygonGroupCount = (int)span.Count(sizeof(PolygonGroup));
    // Written into the chunk's own records. Polygons of the other groups stay out of gathers until
    // their group's Enabled is set.
    for (int i = 0; i < sPolygonGroupCount; i++)
        sPolygonGroups[i].Enabled = i == 0 ? 1 : 0;
    return 1;
}

int UnloadPolygonGroupChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_POLYGON_GROUPS)
        return 0;
    // With no groups, polygons of a non-zero group count as absent, while those of group 0 are
    // still gathered.
    sPolygonGroups = nullptr;
    sPolygonGroupCount = 0;
    return 1;
}
