// The zones and barriers of the track path manager.
#include "base/SnapshotStream.h"
#include "base/StringHash.h"
#include "base/bBoundingBox.h"
#include "base/bString.h"
#include "world/paths/TrackPathManager.h"

bool TrackPathZone::Contains(float x, float y) const
{
    if (x < BoxMin[0] || x > BoxMax[0] || y < BoxMin[1] || y > BoxMax[1])
        return false;
    // The points follow the record directly as packed float pairs, so they are read in place as
    // vectors. The box test above spares most far-off positions the polygon walk.
    return bIsPointInPolygon(bVector2(x, y), (const bVector2 *)GetPoints(), PointCount);
}

// The zone after z in the table, or null at its end.
static TrackPathZone *NextZone(const TrackPathManager &m, const TrackPathZone *z)
{
    // Records vary in length, so the step is the record's own byte size, which must be above zero
    // for a walk to advance. A zone with 4 points takes 68 + 4 * 8 = 100 bytes.
    const uint8_t *next = (const uint8_t *)z + z->Size;
    return next < m.Zones + m.ZoneBytes ? (TrackPathZone *)next : nullptr;
}

void TrackPathManager::ClearZoneTriggers()
{
    for (TrackPathZone *z = ZoneCount > 0 ? (TrackPathZone *)Zones : nullptr; z != nullptr; z = NextZone(*this, z))
        z->Triggered = 0;
}

// Counts on zones of one type lying together: the scan starts at the type's first zone and gives
// up at the first zone of another type. Pass the last result as previous to get the next match; a
// null point accepts any position.
TrackPathZone *TrackPathManager::FindNextZone(const bVector2 *point, int type, const TrackPathZone *previous)
{
    if (type < 0 || type >= ZONE_TYPE_COUNT)
        return nullptr;
    TrackPathZone *z = previous != nullptr ? NextZone(*this, previous) : ZoneTypeIndex[type];
    for (; z != nullptr && z->Type == (uint32_t)type; z = NextZone(*this, z))
    {
        if (point == nullptr || z->Contains(point->x, point->y))
            return z;
    }
    return nullptr;
}

TrackPathZone *TrackPathManager::FindNextZoneOfTypes(const bVector2 *point, uint32_t typeMask,
                                                     const TrackPathZone *previous)
{
    if (previous != nullptr && previous->Type >= (uint32_t)ZONE_TYPE_COUNT)
        return nullptr;
    const int first = previous != nullptr ? (int)previous->Type : 0;
    // Resumes inside the type of previous, then takes higher types from their first zone. With
    // mask 0x0C and a previous zone of type 2, it finishes type 2, tries type 3 and stops at 4,
    // where no mask bits remain.
    for (int t = first; t < ZONE_TYPE_COUNT && (typeMask >> t) != 0; t++)
    {
        if ((typeMask & (1u << t)) == 0)
            continue;
        TrackPathZone *z = FindNextZone(point, t, (previous != nullptr && t == first) ? previous : nullptr);
        if (z != nullptr)
            return z;
    }
    return nullptr;
}

TrackPathZone *TrackPathManager::FindResetZone(const bVector2 &position)
{
    // Where zones of types 0 to 3 overlap, the lowest type wins.
    for (int t = ZONE_NO_WRONG_WAY; t <= ZONE_RESET_TO_POINT; t++)
    {
        TrackPathZone *z = FindNextZone(&position, t, nullptr);
        if (z != nullptr)
            return z;
    }
    return nullptr;
}

TrackPathZone *TrackPathManager::FindResetZoneAhead(const bVector2 &position)
{
    TrackPathZone *z = FindNextZone(&position, ZONE_RESET, nullptr);
    return z != nullptr ? z : FindNextZone(&position, ZONE_RESET_TO_POINT, nullptr);
}

void TrackPathManager::SnapshotZones(SnapshotStream *stream)
{
    stream->BeginBlock("TrackPathManager");
    // Values go through the stream in table order with nothing naming the zone, so reading them
    // back needs the same zone table.
    for (TrackPathZone *z = ZoneCount > 0 ? (TrackPathZone *)Zones : nullptr; z != nullptr; z = NextZone(*this, z))
        stream->Value16(&z->Triggered);
    stream->EndBlock();
}

void TrackPathManager::DisableAllBarriers()
{
    for (int i = 0; i < BarrierCount; i++)
        Barriers[i].Enabled = 0;
}

int TrackPathManager::EnableBarrierGroup(const char *groupName)
{
    const uint32_t hash = bStringHash(groupName);
    int enabled = 0;
    for (int i = 0; i < BarrierCount; i++)
    {
        TrackBarrier &b = Barriers[i];
        const int groups = b.GroupCount < TRACK_BARRIER_GROUPS ? b.GroupCount : TRACK_BARRIER_GROUPS;
        for (int g = 0; g < groups; g++)
        {
            if (b.Groups[g] == hash)
            {
                b.Enabled = 1;
                b.EnabledCopy = 1;
                enabled++;
                // Leaving at the first match counts a barrier once even if it lists the group
                // twice.
                break;
            }
        }
    }
    return enabled;
}

static const BarrierGroupPrefix sBarrierGroupPrefixes[] = {
    {"BARRIERS_", 1},
    {"PLAYER_BARRIERS_", 1},
    {"FREE_ROAM", 0},
};

const BarrierGroupPrefix *FindBarrierGroupPrefix(const char *name)
{
    for (const BarrierGroupPrefix &p : sBarrierGroupPrefixes)
        if (bStrNCmp(name, p.Prefix, bStrLen(p.Prefix)) == 0)
            return &p;
    return nullptr;
}

bool SegmentsCross2D(const bVector2 &p, const bVector2 &q, const bVector2 &a, const bVector2 &b)
{
    const bVector2 r = q - p, s = b - a;
    const float denominator = r.x * s.y - r.y * s.x;
    // Parallel segments never count as crossing, even when they overlap.
    if (denominator == 0.0f)
        return false;
    const bVector2 ap = a - p;
    const float t = (ap.x * s.y - ap.y * s.x) / denominator;
    const float u = (ap.x * r.y - ap.y * r.x) / denominator;
    // Touching ends count. From (0,0) to (4,0) against (1,-1) to (1,1), the denominator is 8, t is
    // 0.25 and u is 0.5, so they cross.
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

TrackBarrier *TrackPathManager::FindCrossedBarrier(const bVector2 &from, const bVector2 &to)
{
    // Returns the first crossed barrier in table order, which need not be the nearest to the
    // starting position.
    for (int i = 0; i < BarrierCount; i++)
    {
        TrackBarrier &b = Barriers[i];
        if (b.Enabled != 0 && SegmentsCross2D(from, to, bVector2(b.A[0], b.A[1]), bVector2(b.B[0], b.B[1])))
            return &b;
    }
    return nullptr;
}
