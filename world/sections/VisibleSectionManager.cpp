/*
 * Links the records of a loaded track-section chunk into lists and answers position and number
 * lookups from them. LoadTrackSectionChunk fills the global manager and UnloadTrackSectionChunk
 * empties it; the list nodes are the chunk's own bytes, so the chunk must stay in memory while
 * they are linked. Position lookups go through the outline tests of VisibleSection, and a hit
 * moves its record to the front, so even a lookup changes list order. SectionTracker sits on top
 * and skips the search while a position cannot have left its section. The marker boundary model at
 * the end is kept apart from all this.
 */
#include "world/sections/VisibleSectionManager.h"

#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "base/bBoundingBox.h"
#include "base/bVector.h"
#include "world/sections/SectionNumber.h"
#include "world/sections/TrackSectionChunks.h"
#include "world/WorldChunkLoaders.h"
#include "world/WorldChunkData.h"
#include "world/WorldLinks.h"

#include <cstring>

VisibleSectionManager TheVisibleSectionManager;

// The track world's registered chunk loaders are entered before main from here:
// every program that can load chunks links the fixed loader table, whose slot 4
// names this file's handler, so the registrations cannot be left out of a
// statically linked program.
struct WorldChunkLoaderRegistration
{
    WorldChunkLoaderRegistration() { RegisterWorldChunkLoaders(); }
};
static WorldChunkLoaderRegistration sWorldChunkLoaderRegistration;

// Counts come straight from loaded records, so they are held to the array size before any loop
// uses them: with a capacity of 72, -3 becomes 0 and 90 becomes 72.
static int HeldCount(int32_t count, int capacity)
{
    return count < 0 ? 0 : (count > capacity ? capacity : count);
}

int SectionNeighbours::GetCount() const
{
    return HeldCount(Count, SECTION_NEIGHBOUR_CAPACITY);
}

int TrackSectionList::GetCount() const
{
    return HeldCount(Count, TRACK_SECTION_LIST_CAPACITY);
}

int VisibleSet::GetSectionCount() const
{
    return HeldCount(SectionCount, VISIBLE_SET_SECTIONS);
}

int VisibleSet::GetExtraCount() const
{
    return HeldCount(ExtraCount, VISIBLE_SET_EXTRAS);
}

// The distance from p to the segment a-b, ends included.
static float DistanceToSegment(const bVector2 &p, const bVector2 &a, const bVector2 &b)
{
    const bVector2 ab = b - a;
    const bVector2 ap = p - a;
    const float lengthSquared = bDot2D(ab, ab);
    // t is where p projects onto the segment, 0 at a and 1 at b. For a (0,0), b (10,0) and p
    // (13,4) it is 1.3, clamped to 1, so the distance is measured to b and is 5. A segment of zero
    // length keeps t at 0 and avoids the division.
    float t = lengthSquared > 0.0f ? bDot2D(ap, ab) / lengthSquared : 0.0f;
    t = bClamp(t, 0.0f, 1.0f);
    return bDistBetween2D(p, a + ab * t);
}

// The smallest distance from p to the outline's edges (the last point joins the first).
static float DistanceToEdges(const VisibleSection &section, const bVector2 &p, float best)
{
    const bVector2 *points = section.GetPoints();
    const int count = section.PointCount;
    // j trails i by one and starts at the last point, so the first pass measures the closing edge.
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float d = DistanceToSegment(p, points[j], points[i]);
        if (d < best)
            best = d;
    }
    return best;
}

bool VisibleSection::Contains(const bVector2 &point) const
{
    if (point.x < MinX || point.x > MaxX || point.y < MinY || point.y > MaxY)
        return false;
    return bIsPointInPolygon(point, GetPoints(), PointCount);
}

float VisibleSection::DistanceTo(const bVector2 &point, float limit) const
{
    // A point outside the grown box is farther than the limit from everything within the box, so
    // the costly edge walk is skipped. FindNearest passes its best distance so far as the limit,
    // which makes this test stricter as the search goes on.
    if (point.x < MinX - limit || point.x > MaxX + limit || point.y < MinY - limit || point.y > MaxY + limit)
        return limit;
    if (Contains(point))
        return 0.0f;
    return DistanceToEdges(*this, point, limit);
}

float VisibleSection::DistanceToOutline(const bVector2 &point) const
{
    // The count is tested first because the line below reads point 0.
    if (PointCount <= 0 || !Contains(point))
        return 0.0f;
    return DistanceToEdges(*this, point, bDistBetween2D(point, GetPoints()[0]));
}

// With Radius at -999 the reach is negative for any ordinary margin, so the next Update searches
// even when the position is exactly (0, 0).
void SectionTracker::Clear()
{
    LastX = LastY = 0.0f;
    Section = nullptr;
    Radius = -999.0f;
}

bool SectionTracker::UpdateBeyondReach(const bVector2 &position, float margin)
{
    const float dx = position.x - LastX, dy = position.y - LastY;
    // The straight-line distance is never more than the L1 distance tested in Update, so some
    // moves that got past it stop here: a move of (3, 4) is 7 by L1 but 5 straight, and a reach of
    // 6 covers it. The last position is left alone, so small moves add up from the point of the
    // last look.
    if (bSqrt(dx * dx + dy * dy) <= margin + Radius)
        return false;
    // Stored before the search because FindForTracker reads the point from the tracker.
    LastX = position.x;
    LastY = position.y;
    if (Section != nullptr && Section->Contains(position))
    {
        // No move shorter than the distance to the outline can leave the section, so that distance
        // becomes the new reach.
        Radius = Section->DistanceToOutline(position);
        return false;
    }
    VisibleSection *found = TheVisibleSectionManager.FindForTracker(*this);
    const bool changed = found != Section;
    Section = found;
    if (found != nullptr)
    {
        // A section accepted from just outside its outline gives 0 here, so the reach is then the
        // margin alone.
        Radius = found->DistanceToOutline(position);
    }
    else
    {
        // Outside every drivable section the reach is the distance to the nearest one, since none
        // can be entered in a shorter move.
        float distance = 0.0f;
        TheVisibleSectionManager.FindNearest(position, &distance);
        Radius = distance;
    }
    return changed;
}

VisibleSection *VisibleSectionManager::Find(int number)
{
    for (VisibleSection *s = DrivableSections.Head; s != nullptr; s = s->Next.Get())
        if (s->SectionNumber == number)
            return s;
    for (VisibleSection *s = OtherSections.Head; s != nullptr; s = s->Next.Get())
        if (s->SectionNumber == number)
            return s;
    return nullptr;
}

VisibleSection *VisibleSectionManager::FindNearest(const bVector2 &point, float *distance)
{
    VisibleSection *best = nullptr;
    float bestDistance = 9999999.0f;
    for (VisibleSection *s = DrivableSections.Head; s != nullptr; s = s->Next.Get())
    {
        if (s->Contains(point))
        {
            // The next query is likely to fall in the same section. Where outlines overlap, the
            // one nearer the front wins, so the answer can depend on earlier lookups. Moving a
            // node during the walk is harmless because the function returns at once.
            DrivableSections.MoveToHead(s);
            *distance = 0.0f;
            return s;
        }
        // DistanceTo answers the limit for every section at or beyond it, so an
        // answer equal to the best so far is a tie only when the section's true
        // distance is that, measured again without the limit.
        const float d = s->DistanceTo(point, bestDistance);
        if (d < bestDistance || (best != nullptr && d == bestDistance && s->SectionNumber < best->SectionNumber &&
                                 s->DistanceTo(point, 9999999.0f) == bestDistance))
        {
            best = s;
            bestDistance = d;
        }
    }
    *distance = bestDistance;
    return best;
}

VisibleSection *VisibleSectionManager::FindForTracker(const SectionTracker &tracker)
{
    const bVector2 point(tracker.LastX, tracker.LastY);
    float distance = 0.0f;
    VisibleSection *nearest = FindNearest(point, &distance);
    // The tolerance covers small gaps at the outlines: a point 0.05 outside still gets the
    // section, one 0.2 outside gets null.
    return (nearest != nullptr && distance < 0.1f) ? nearest : nullptr;
}

SectionNeighbours *VisibleSectionManager::FindNeighbours(const bVector2 &point)
{
    for (SectionNeighbours *n = Neighbours.Head; n != nullptr; n = n->Next.Get())
    {
        // The link is null when no outline with this number had been linked at load; such a record
        // can still be found by number below.
        const VisibleSection *section = n->Section.Get();
        if (section != nullptr && section->Contains(point))
        {
            Neighbours.MoveToHead(n);
            return n;
        }
    }
    // This second try searches only the drivable outlines, whereas the records above may point to
    // sections of either list.
    float distance = 0.0f;
    const VisibleSection *nearest = FindNearest(point, &distance);
    if (nearest == nullptr || !(distance < 0.1f))
        return nullptr;
    return FindNeighboursOf(nearest->SectionNumber);
}

SectionNeighbours *VisibleSectionManager::FindNeighboursOf(int number)
{
    for (SectionNeighbours *n = Neighbours.Head; n != nullptr; n = n->Next.Get())
        if (n->SectionNumber == number)
            return n;
    return nullptr;
}

// Appends a number unless it is listed already; false when the output is full.
static bool AddUnique(int16_t *output, int *count, int capacity, int number)
{
    for (int i = 0; i < *count; i++)
        if (output[i] == number)
            return true;
    // Tested after the search, so a number already listed still succeeds when the output is full.
    if (*count >= capacity)
        return false;
    output[(*count)++] = (int16_t)number;
    return true;
}

// A number and, for a drivable one, its collision number.
static bool AddWithCollision(int16_t *output, int *count, int capacity, int number)
{
    if (!AddUnique(output, count, capacity, number))
        return false;
    // With 40 sections per letter, drivable section 305 also adds 345. If only one place is left,
    // the section itself is kept and its partner is refused.
    if (IsDrivableSection(number))
        return AddUnique(output, count, capacity, number + GetSectionsPerLetter());
    return true;
}

// The set's own section numbers only select neighbour lists; they are not added unless a list or
// the extras name them. When the output fills up, the walk stops and the count so far is returned,
// with no other sign that numbers were left out.
int VisibleSectionManager::ExpandSet(const VisibleSet *set, int16_t *output, int capacity)
{
    int count = 0;
    for (int i = 0; i < set->GetSectionCount(); i++)
    {
        const SectionNeighbours *n = FindNeighboursOf(set->Sections[i]);
        if (n == nullptr)
            continue;
        for (int k = 0; k < n->GetCount(); k++)
            if (!AddWithCollision(output, &count, capacity, n->Numbers[k]))
                return count;
    }
    for (int i = 0; i < set->GetExtraCount(); i++)
        if (!AddWithCollision(output, &count, capacity, set->Extras[i]))
            return count;
    return count;
}

TrackSectionList *VisibleSectionManager::FindTrackSectionList(int trackNumber)
{
    for (TrackSectionList *l = TrackSectionLists.Head; l != nullptr; l = l->Next.Get())
        if (l->TrackNumber == (int16_t)trackNumber)
            return l;
    return nullptr;
}

bool VisibleSectionManager::IsGroupActive(uint32_t key) const
{
    // Zero marks an empty slot, so without this test key 0 would seem active whenever a slot is
    // free.
    if (key == 0)
        return false;
    for (uint32_t k : ActiveGroupKeys)
        if (k == key)
            return true;
    return false;
}

// A key that is already present takes another slot, so callers that may repeat a key should ask
// IsGroupActive first.
void VisibleSectionManager::AddActiveGroup(uint32_t key)
{
    for (uint32_t &k : ActiveGroupKeys)
    {
        if (k == 0)
        {
            k = key;
            return;
        }
    }
}

void VisibleSectionManager::ClearActiveGroups()
{
    std::memset(ActiveGroupKeys, 0, sizeof(ActiveGroupKeys));
}

// Forgets the records without freeing them, as their memory belongs to the chunk. The active group
// keys are kept; ClearActiveGroups empties those.
void VisibleSectionManager::Reset()
{
    DrivableSections.Clear();
    OtherSections.Clear();
    Neighbours.Clear();
    Sets.Clear();
    TrackSectionLists.Clear();
    Header = nullptr;
}

// Links the outline records of a 0x34152 payload; a record whose points run
// past the payload ends the walk, and it and the bytes after it are refused.
static void LinkOutlines(VisibleSectionManager &m, const ChunkSpan &span)
{
    uint32_t offset = 0;
    while (offset < span.Size)
    {
        VisibleSection *s = (VisibleSection *)(span.Data + offset);
        // The size is tested before PointCount is read, as the remaining bytes may be too few for
        // the fixed part. A record with 4 points needs 36 + 32 = 68 bytes, the same sum
        // GetRecordSize uses to step on, so offset never passes the end.
        if (span.Size - offset < sizeof(VisibleSection) || s->PointCount < 0 ||
            36ull + 8ull * (uint64_t)s->PointCount > (uint64_t)(span.Size - offset))
        {
            SysPrintAlert("vexorun: section outlines: the record at byte %u of %u runs past its chunk; "
                          "it and the rest of the chunk are refused\n",
                          (unsigned)offset, (unsigned)span.Size);
            break;
        }
        if (IsDrivableSection(s->SectionNumber))
            m.DrivableSections.AddTail(s);
        else
            m.OtherSections.AddTail(s);
        offset += s->GetRecordSize();
    }
}

template <typename T> static void LinkFixedRecords(RecordList<T> &list, const ChunkSpan &span)
{
    T *records = (T *)span.Data;
    for (uint32_t i = 0; i < span.Count(sizeof(T)); i++)
        list.AddTail(&records[i]);
}

int LoadTrackSectionChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_SECTIONS)
        return 0;
    VisibleSectionManager &m = TheVisibleSectionManager;
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        const ChunkSpan span = GetChunkRecords(c);
        switch (c->GetID())
        {
        case BCHUNK_VISIBLE_SECTION_HEADER:
            if (span.Size >= 4)
            {
                // Header points into the chunk itself, which is why Reset has to clear it.
                m.Header = span.Data;
                int32_t n;
                std::memcpy(&n, span.Data, 4);
                SetSectionsPerLetter(n);
            }
            break;
        case BCHUNK_VISIBLE_SECTION_OUTLINES:
            LinkOutlines(m, span);
            break;
        case BCHUNK_SECTION_NEIGHBOURS:
        {
            SectionNeighbours *records = (SectionNeighbours *)span.Data;
            for (uint32_t i = 0; i < span.Count(sizeof(SectionNeighbours)); i++)
            {
                // Find sees only outlines linked so far, so the outline chunk must come before the
                // neighbour chunk for this link to be filled.
                records[i].Section = m.Find(records[i].SectionNumber);
                m.Neighbours.AddTail(&records[i]);
            }
            break;
        }
        case BCHUNK_TRACK_SECTION_LISTS:
            LinkFixedRecords(m.TrackSectionLists, span);
            break;
        case BCHUNK_VISIBLE_SETS:
            LinkFixedRecords(m.Sets, span);
            break;
        default:
            break;
        }
    }
    return 1;
}

// Empties the whole manager, not just the records of the chunk given.
int UnloadTrackSectionChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_SECTIONS)
        return 0;
    TheVisibleSectionManager.Reset();
    SetSectionsPerLetter(DEFAULT_SECTIONS_PER_LETTER);
    return 1;
}

static uint32_t sMarkerBoundaryModel;

void SetupRegion()
{
    // Zero means no instance yet. If the hook is not set, it stays zero and a later call can still
    // make the model.
    if (sMarkerBoundaryModel == 0 && gWorldRenderLinks.InitModel != nullptr)
        sMarkerBoundaryModel = gWorldRenderLinks.InitModel(bStringHash("MARKER_BOUNDARY"));
}

void ReleaseRegionSetup()
{
    if (sMarkerBoundaryModel != 0 && gWorldRenderLinks.UnInitModel != nullptr)
        gWorldRenderLinks.UnInitModel(sMarkerBoundaryModel);
    // Cleared even when no release hook is set, so the next SetupRegion makes a new instance.
    sMarkerBoundaryModel = 0;
}

uint32_t GetMarkerBoundaryModel()
{
    return sMarkerBoundaryModel;
}
