/*
 * Answers ground height, segment and proximity queries for one moving client against the track
 * polygons of the section it stands in. UpdateSection follows the position and MoveToTree links
 * the collider into the matching tree, or into the global list when there is none. SetRegion and
 * SetRegionBox then gather polygons for a box somewhat larger than requested, so small movements
 * reuse the gather; the segment, sweep and special-polygon tests read that array. Ground height
 * takes another path: a small cache of recent polygons first, then a scan of the tree's grid cell.
 * Gathered and cached polygons hold uses that have to be given back.
 */
#include "world/surfaces/WorldCollider.h"

#include "world/sections/SectionNumber.h"
#include "world/surfaces/SurfaceType.h"
#include "world/sections/TopologySectionTable.h"

#include <cmath>
#include <cstring>

static const float EMPTY_BOX = 1.0e30f;

bList *GetGlobalColliderList()
{
    // Made on first use: colliders may be constructed by other modules' static objects.
    static bList sGlobalColliders;
    return &sGlobalColliders;
}

// The box is inverted, with min at +1e30 and max at -1e30. BoxContains therefore fails for any
// ordinary request and the next SetRegion must gather, while IsBoxValid keeps the empty box itself
// from being gathered.
static void EmptyBox(bVector2 *min, bVector2 *max)
{
    *min = bVector2(EMPTY_BOX, EMPTY_BOX);
    *max = bVector2(-EMPTY_BOX, -EMPTY_BOX);
}

static bool IsBoxValid(const bVector2 &min, const bVector2 &max)
{
    return min.x <= max.x && min.y <= max.y && max.x - min.x < EMPTY_BOX && max.y - min.y < EMPTY_BOX;
}

static bool BoxContains(const bVector2 &outerMin, const bVector2 &outerMax, const bVector2 &min, const bVector2 &max)
{
    return outerMin.x <= min.x && outerMin.y <= min.y && outerMax.x >= max.x && outerMax.y >= max.y;
}

// A polygon that can carry a height: not a wall and not standing on edge.
static bool IsGround(const TrackPolygon *t)
{
    return (t->Flags & POLYGON_WALL) == 0 && bAbs(t->Normal.z) > 1.0e-6f;
}

WorldCollider::WorldCollider()
{
    Tree = nullptr;
    Tracker.Clear();
    EmptyBox(&RequestedMin, &RequestedMax);
    EmptyBox(&GatheredMin, &GatheredMax);
    PolygonCount = OrdinaryCount = Special02Count = Special08Count = 0;
    CacheCount = 0;
    ExtraGroupCount = 0;
    // With no tree yet, the collider belongs in the global list. It is a node of exactly one list
    // at a time, which is what lets MoveToTree and the destructor call Remove without asking which
    // list it is in.
    GetGlobalColliderList()->AddTail(this);
}

WorldCollider::~WorldCollider()
{
    // Polygon uses are given back before the node leaves its list, the same order as in Clear and
    // MoveToTree.
    ReleaseColliderPolygons(this);
    Remove();
}

void WorldCollider::Clear()
{
    ReleaseColliderPolygons(this);
    // Without a tree the collider is already in the global list, and adding it again would link
    // the same node twice.
    if (Tree != nullptr)
    {
        Remove();
        Tree = nullptr;
        GetGlobalColliderList()->AddTail(this);
    }
    EmptyBox(&RequestedMin, &RequestedMax);
    EmptyBox(&GatheredMin, &GatheredMax);
    Tracker.Clear();
}

// Duplicates are not filtered: adding a key twice takes two of the four slots, which the reverse
// restore in GatherBox copes with.
bool WorldCollider::AddPolygonGroup(uint32_t key)
{
    PolygonGroup *group = TopologySectionTable::FindPolygonGroup(key);
    if (group == nullptr || ExtraGroupCount >= COLLIDER_EXTRA_GROUPS)
        return false;
    ExtraGroups[ExtraGroupCount++] = group;
    return true;
}

int WorldCollider::GetTrackerSection() const
{
    return Tracker.Section != nullptr ? Tracker.Section->SectionNumber : 0;
}

void WorldCollider::MoveToTree(TopologyTree *tree)
{
    // The release comes before Tree changes, so polygons of the old tree are not carried over to
    // the new one.
    ReleaseColliderPolygons(this);
    Remove();
    Tree = tree;
    if (tree != nullptr)
        tree->Colliders.AddTail(this);
    else
        GetGlobalColliderList()->AddTail(this);
    // The gathered box outlives the move, so the same area is filled again from the new tree
    // without waiting for the next SetRegion. An empty box, as after construction or Clear, is
    // skipped.
    if (tree != nullptr && IsBoxValid(GatheredMin, GatheredMax))
        GatherBox(GatheredMin, GatheredMax);
}

// Gathers with the collider's extra groups switched on for the time of the gather.
void WorldCollider::GatherBox(const bVector2 &min, const bVector2 &max)
{
    // Needs a non-null Tree; the callers check it.
    uint8_t saved[COLLIDER_EXTRA_GROUPS];
    for (int i = 0; i < ExtraGroupCount; i++)
    {
        saved[i] = ExtraGroups[i]->Enabled;
        ExtraGroups[i]->Enabled = 1;
    }
    Tree->GatherPolygons(this, min, max);
    // Restoring runs backwards so that a group listed twice ends right. If it was 0, the first
    // slot saves 0 and the second saves 1; going backwards writes 1 and then 0, while going
    // forwards would leave it enabled.
    for (int i = ExtraGroupCount - 1; i >= 0; i--)
        ExtraGroups[i]->Enabled = saved[i];
}

void WorldCollider::UpdateSection(const bVector3 &position, float margin)
{
    if (!Tracker.Update(bVector2(position.x, position.y), margin))
        return;
    const int v = GetTrackerSection();
    // Without a tree, a nonzero tracker section counts as different. A section for which Get
    // returned null is thus looked up again the next time the tracker's Update returns true.
    const bool differs = Tree != nullptr ? GetDrivableSectionNumber(Tree->SectionNumber) != v : v != 0;
    if (differs)
        MoveToTree(v != 0 ? TopologySectionTable::Get(v) : nullptr);
}

void WorldCollider::SetRegion(const bVector3 &position, float radius, const bVector3 *velocity)
{
    UpdateSection(position, 0.0f);
    RequestedMin = bVector2(position.x - radius, position.y - radius);
    RequestedMax = bVector2(position.x + radius, position.y + radius);
    // A covered request keeps the present gather, and the velocity is then ignored.
    if (BoxContains(GatheredMin, GatheredMax, RequestedMin, RequestedMax))
        return;
    // The extra 0.5 is slack for reuse: with radius 2 the gathered half-width is 2.5, so the
    // position may drift 0.5 along an axis before a new gather.
    const float r = radius + 0.5f;
    if (velocity == nullptr)
    {
        GatheredMin = bVector2(position.x - r, position.y - r);
        GatheredMax = bVector2(position.x + r, position.y + r);
    }
    else
    {
        // The region reaches along the motion, shortened until it stays small.
        float t = 0.15f;
        // Tries look-ahead times of 0.15 s, then three quarters of the last, and on the fifth try
        // none at all, which leaves the plain square. With radius 2 and 200 units/s along x, the
        // first box is 35 by 5 (diagonal 35.4, too long); the second, at 0.1125 s, is 27.5 by 5
        // (diagonal 28.0) and is taken.
        for (int i = 0; i < 5; i++)
        {
            const float tt = i == 4 ? 0.0f : t;
            const float ax = position.x + tt * velocity->x, ay = position.y + tt * velocity->y;
            GatheredMin = bVector2(bMin(position.x, ax) - r, bMin(position.y, ay) - r);
            GatheredMax = bVector2(bMax(position.x, ax) + r, bMax(position.y, ay) + r);
            const float dx = GatheredMax.x - GatheredMin.x, dy = GatheredMax.y - GatheredMin.y;
            if (bSqrt(dx * dx + dy * dy) < 28.8f)
                break;
            t *= 0.75f;
        }
    }
    // The new box is already stored even when there is no tree, so MoveToTree can gather it once a
    // section is entered.
    ReleaseGatheredPolygons(this);
    if (Tree != nullptr && IsBoxValid(GatheredMin, GatheredMax))
        GatherBox(GatheredMin, GatheredMax);
}

bool WorldCollider::SetRegionBox(const bVector3 &min, const bVector3 &max, const bVector3 *velocity)
{
    UpdateSection((min + max) * 0.5f, 0.0f);
    RequestedMin = bVector2(min.x, min.y);
    RequestedMax = bVector2(max.x, max.y);
    if (BoxContains(GatheredMin, GatheredMax, RequestedMin, RequestedMax))
        return false;
    GatheredMin = bVector2(min.x - 0.1f, min.y - 0.1f);
    GatheredMax = bVector2(max.x + 0.1f, max.y + 0.1f);
    if (velocity != nullptr)
    {
        // The box grows only on the side it moves towards, by 0.2 s of motion and at most 3 units:
        // a speed of 10 adds 2, a speed of 40 would add 8 and is held to 3.
        const float ex = bClamp(velocity->x * 0.2f, -3.0f, 3.0f);
        const float ey = bClamp(velocity->y * 0.2f, -3.0f, 3.0f);
        (ex > 0.0f ? GatheredMax.x : GatheredMin.x) += ex;
        (ey > 0.0f ? GatheredMax.y : GatheredMin.y) += ey;
    }
    ReleaseGatheredPolygons(this);
    if (Tree != nullptr && IsBoxValid(GatheredMin, GatheredMax))
        GatherBox(GatheredMin, GatheredMax);
    return true;
}

// Scans the grid cell of the point for the ground under it. The best candidate
// keeps a use while the scan goes on (expanding more polygons may reclaim idle
// ones); every other polygon gives its use back at once. Returns the height and
// the candidate, which still holds its use.
float WorldCollider::FindGround(const bVector3 &position, float ceiling, bool useCeiling, TrackPolygon **found)
{
    TopologyTree *tree = Tree;
    int column, row;
    tree->GetCell(position.x, position.y, &column, &row);
    const float x0 = tree->OriginX + column * COLLISION_CELL_SIZE;
    const float y0 = tree->OriginY + row * COLLISION_CELL_SIZE;
    // A cell is split into 4 by 4 subcells, each with one bit in an entry's mask: column 2, row 1
    // gives bit 6, mask 0x40. The clamp keeps the shift within 16 bits when the point lies on or
    // past the cell's border.
    const int sc = (int)bClamp(std::floor((position.x - x0) / COLLISION_SUBCELL_SIZE), 0.0f, 3.0f);
    const int sr = (int)bClamp(std::floor((position.y - y0) / COLLISION_SUBCELL_SIZE), 0.0f, 3.0f);
    const uint16_t bit = (uint16_t)(1u << (sc + 4 * sr));
    int count = 0;
    const CollisionGridEntry *entries = tree->GetCellEntries(column, row, &count);
    TrackPolygon *best = nullptr;
    float bestHeight = -99999.0f;
    for (int i = 0; i < count; i++)
    {
        if ((entries[i].SubCellMask & bit) == 0)
            continue;
        PackedTrackPolygon *p = tree->GetEntryPolygon(entries[i]);
        if (p == nullptr)
            continue;
        // The first polygon flagged 0x02 or 0x08 ends the scan, so this relies on the cell listing
        // its ordinary polygons first; any listed later would not be seen.
        if (p->Flags & (POLYGON_SPECIAL_02 | POLYGON_SPECIAL_08))
            break;
        float bx0, by0, bx1, by1;
        p->GetBox(&bx0, &by0, &bx1, &by1);
        if (position.x < bx0 || position.x > bx1 || position.y < by0 || position.y > by1)
            continue;
        if (p->Group != 0 && !TopologySectionTable::IsGroupEnabled(p->Group))
            continue;
        TrackPolygon *t = tree->GetPolygon(p);
        if (t == nullptr)
            continue;
        // InsideValue is negative inside, zero on an edge and positive outside. Walls and polygons
        // on edge get 1, so they are dropped as if the point were outside.
        const float inside = IsGround(t) ? t->InsideValue(position.x, position.y) : 1.0f;
        if (inside > 0.0f)
        {
            ReleasePolygonUse(t);
            continue;
        }
        const float h = t->PlaneHeight(position.x, position.y);
        // A polygon without the compare flag that strictly holds the point wins at once, whatever
        // the ceiling or the best so far. On an exact edge it has to compete by height like the
        // others.
        if ((t->Flags & POLYGON_COMPARE_HEIGHT) == 0 && inside < 0.0f)
        {
            if (best != nullptr)
                ReleasePolygonUse(best);
            *found = t;
            return h;
        }
        if (h > bestHeight && (!useCeiling || h <= ceiling))
        {
            if (best != nullptr)
                ReleasePolygonUse(best);
            best = t;
            bestHeight = h;
            // Ground less than 4 below the ceiling is close enough to stop. With a ceiling of 11,
            // a height of 8 ends the scan, while 6 is kept as best and the search for something
            // higher goes on.
            if ((t->Flags & POLYGON_NEVER_CACHED) == 0 && useCeiling && ceiling - h < 4.0f)
                break;
        }
        else
        {
            ReleasePolygonUse(t);
        }
    }
    *found = best;
    return bestHeight;
}

float WorldCollider::GetWorldHeight(const bVector3 &position, int *surface, bVector3 *normal, int *found)
{
    int unusedSurface, unusedFound;
    bVector3 unusedNormal;
    if (surface == nullptr) surface = &unusedSurface;
    if (normal == nullptr) normal = &unusedNormal;
    if (found == nullptr) found = &unusedFound;
    UpdateSection(position, 9.0f);
    if (Tree != nullptr)
    {
        const float ceiling = position.z + 1.0f;
        for (int i = 0; i < CacheCount; i++)
        {
            TrackPolygon *t = Cache[i];
            // Written as a negated test so that edge points, and a NaN result, miss the cache and
            // go to the full scan.
            if (!(t->InsideValue(position.x, position.y) < 0.0f))
                continue;
            const float h = t->PlaneHeight(position.x, position.y);
            // Where surfaces may lie above one another, a cached polygon counts only within the
            // same 4-unit band under the ceiling. Otherwise a car on a bridge could be given the
            // road beneath it.
            if ((t->Flags & POLYGON_COMPARE_HEIGHT) && !(h <= ceiling && ceiling - h < 4.0f))
                continue;
            // Moves the hit to the front by shifting the newer entries down one place, so the last
            // slot holds the least recently used polygon. No use changes hands.
            for (int k = i; k > 0; k--)
                Cache[k] = Cache[k - 1];
            Cache[0] = t;
            *surface = t->Surface;
            *normal = t->Normal;
            *found = 1;
            return h;
        }
        uint8_t saved[COLLIDER_EXTRA_GROUPS];
        for (int i = 0; i < ExtraGroupCount; i++)
        {
            saved[i] = ExtraGroups[i]->Enabled;
            ExtraGroups[i]->Enabled = 1;
        }
        TrackPolygon *ground = nullptr;
        float height = FindGround(position, ceiling, true, &ground);
        // The second pass drops the ceiling, so a position lying below all ground still gets the
        // highest polygon found there.
        if (ground == nullptr)
            height = FindGround(position, ceiling, false, &ground);
        for (int i = ExtraGroupCount - 1; i >= 0; i--)
            ExtraGroups[i]->Enabled = saved[i];
        if (ground != nullptr)
        {
            if (ground->Flags & POLYGON_NEVER_CACHED)
            {
                ReleasePolygonUse(ground);
            }
            else
            {
                // The use of the scan stays with the cache; the oldest entry falls out.
                if (CacheCount == COLLIDER_CACHE_SIZE)
                    ReleasePolygonUse(Cache[--CacheCount]);
                for (int k = CacheCount; k > 0; k--)
                    Cache[k] = Cache[k - 1];
                Cache[0] = ground;
                CacheCount++;
            }
            *surface = ground->Surface;
            *normal = ground->Normal;
            *found = 1;
            return height;
        }
    }
    *found = 0;
    *surface = SURFACE_ROAD;
    *normal = bVector3(0.0f, 0.0f, -1.0f);
    return position.z;
}

bool WorldCollider::HasGround(float x, float y)
{
    int surface = 0, found = 0;
    bVector3 normal;
    // The huge z puts the ceiling above any normal ground, so the first pass already accepts every
    // height.
    GetWorldHeight(bVector3(x, y, 99999.1f), &surface, &normal, &found);
    return found != 0;
}

// Returns the first crossing in array order, which need not be the nearest to either end; Sweep is
// the one that compares distances. Without a crossing the outputs stay untouched.
bool WorldCollider::TestSegment(const bVector3 &a, const bVector3 &b, bVector3 *hit, bVector3 *normal, bool oneSided)
{
    const float minX = bMin(a.x, b.x) - 0.5f, maxX = bMax(a.x, b.x) + 0.5f;
    const float minY = bMin(a.y, b.y) - 0.5f, maxY = bMax(a.y, b.y) + 0.5f;
    for (int i = 0; i < PolygonCount; i++)
    {
        const TrackPolygon *t = Polygons[i];
        if (t->MaxX < minX || t->MinX > maxX || t->MaxY < minY || t->MinY > maxY)
            continue;
        bVector3 crossing;
        if (t->CrossSegment(a, b, oneSided, &crossing))
        {
            *hit = crossing;
            *normal = t->Normal;
            return true;
        }
    }
    return false;
}

bool WorldCollider::CheckSegment(const bVector3 &a, const bVector3 &b, bVector3 *hit, bVector3 *normal, bool oneSided)
{
    const float length = bDistBetween(a, b);
    if (length < 30.0f)
    {
        SetRegion((a + b) * 0.5f, length * 0.5f, nullptr);
        return TestSegment(a, b, hit, normal, oneSided);
    }
    // A segment of 70 gives 3 pieces of 23.3, each gathered with radius 11.7 around its middle.
    // This keeps every gather small, at the cost of replacing the collider's region piece by
    // piece.
    const int n = (int)bMin(std::ceil(length / 30.0f), 100000.0f);
    const float radius = length / (2.0f * n);
    bVector3 previous = b;
    for (int i = 1; i <= n; i++)
    {
        // The last point is a itself, so rounding cannot leave a gap at the end. Each piece is
        // tested from p to previous, which keeps the direction from a to b that a one-sided test
        // depends on.
        const bVector3 p = i == n ? a : b + (a - b) * ((float)i / (float)n);
        SetRegion((p + previous) * 0.5f, radius, nullptr);
        if (TestSegment(p, previous, hit, normal, oneSided))
            return true;
        previous = p;
    }
    return false;
}

// Looks only at polygons already gathered, so the caller must have set a region that covers the
// segment.
bool WorldCollider::Sweep(int mode, bool oneSided, const bVector3 &start, bVector3 *end, float margin, float lift)
{
    const TrackPolygon *nearest = nullptr;
    bVector3 nearestPoint(0.0f, 0.0f, 0.0f);
    float nearestDistance = 0.0f;
    for (int i = 0; i < PolygonCount; i++)
    {
        bVector3 crossing;
        if (!Polygons[i]->CrossSegment(start, *end, oneSided, &crossing))
            continue;
        const float d = bDistBetween(start, crossing);
        if (nearest == nullptr || d < nearestDistance)
        {
            nearest = Polygons[i];
            nearestPoint = crossing;
            nearestDistance = d;
        }
    }
    if (nearest == nullptr)
        return false;
    const float length = bDistBetween(start, *end);
    bVector3 direction;
    bNormalize(&direction, *end - start);
    const bVector3 pulled = nearestPoint - direction * margin;
    if (mode == 0)
    {
        if (nearest->Flags & POLYGON_SPECIAL_02)
        {
            // The lift fades with the share of the path covered. For length 10, a crossing at 6
            // and margin 1, the end is pulled back to 5, the fraction is 0.5, and a lift of 2
            // raises it by 1.
            const float fraction = length > 0.0f ? bDistBetween(start, pulled) / length : 0.0f;
            *end = pulled;
            end->z += lift * (1.0f - fraction);
        }
        else if (IsGround(nearest))
        {
            // Here the end keeps its x and y and only its height changes, to the margin above the
            // polygon's plane, or below it for flag 0x08. A wall hit in mode 0 leaves the end as
            // it was, though the result is still true.
            const float h = nearest->PlaneHeight(end->x, end->y);
            end->z = (nearest->Flags & POLYGON_SPECIAL_08) ? h - margin : h + margin;
        }
    }
    else if (mode == 1)
    {
        *end = pulled;
    }
    return true;
}

bool WorldCollider::IsNearSpecialPolygon(const bVector3 &position, float radius)
{
    SetRegion(position, 2.0f * radius, nullptr);
    // The array is ordered by kind, so flag 0x02 polygons start right after the ordinary ones:
    // with 100 ordinary and 5 of them, indices 100 to 104 are checked.
    for (int i = OrdinaryCount; i < OrdinaryCount + Special02Count && i < PolygonCount; i++)
    {
        const TrackPolygon *t = Polygons[i];
        if (t->InsideValue(position.x, position.y) <= 0.0f && bAbs(t->PlaneDistance(position)) <= radius)
            return true;
    }
    return false;
}
