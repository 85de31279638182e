#pragma once
// A world collider: the small query object each client that needs the ground or
// the walls keeps (cars, AI, cameras, audio, effects). It tracks which section
// its position is in, gathers the polygons around a query region and answers
// ground-height, segment and proximity queries against them. Queries outside any
// loaded section find nothing.

#include "base/bList.h"
#include "base/bVector.h"
#include "world/sections/VisibleSectionManager.h"

#include <cstdint>

struct TopologyTree;
struct TrackPolygon;
struct PolygonGroup;

const int COLLIDER_MAX_POLYGONS = 160;
const int COLLIDER_CACHE_SIZE = 4;
const int COLLIDER_EXTRA_GROUPS = 4;

struct WorldCollider : public bNode
{
    TopologyTree *Tree;         // the section it is in, or null (then it is in the global list)
    SectionTracker Tracker;
    bVector2 RequestedMin, RequestedMax;
    bVector2 GatheredMin, GatheredMax;
    TrackPolygon *Polygons[COLLIDER_MAX_POLYGONS];  // ordinary, then flag 0x02, then flag 0x08
    int32_t PolygonCount;
    int32_t OrdinaryCount;
    int32_t Special02Count;
    int32_t Special08Count;
    TrackPolygon *Cache[COLLIDER_CACHE_SIZE];       // ground polygons, most recent first
    int32_t CacheCount;
    PolygonGroup *ExtraGroups[COLLIDER_EXTRA_GROUPS];  // enabled only during its own queries
    int32_t ExtraGroupCount;

    WorldCollider();
    ~WorldCollider();
    WorldCollider(const WorldCollider &) = delete;
    WorldCollider &operator=(const WorldCollider &) = delete;

    // Releases polygons and section, empties the boxes, forces a section look.
    void Clear();
    // Adds the group of a key (among the groups after the first); false when
    // there is none or no room.
    bool AddPolygonGroup(uint32_t key);
    // Empties the list of added groups.
    void ClearPolygonGroups() { ExtraGroupCount = 0; }
    // The collider stands in a loaded section.
    bool HasSection() const { return Tree != nullptr; }

    // Keeps the tracker current and moves the collider to the matching section.
    void UpdateSection(const bVector3 &position, float margin);
    // Makes sure the polygons around the position are gathered (a velocity, when
    // given, stretches the region along the motion).
    void SetRegion(const bVector3 &position, float radius, const bVector3 *velocity);
    // The same for a box; false when the current gather already covers it.
    bool SetRegionBox(const bVector3 &min, const bVector3 &max, const bVector3 *velocity);

    // The ground height under a position (the input height when nothing is
    // found, with surface 1 and normal (0, 0, -1)). Surface, normal and found
    // may be null when the caller needs only the height.
    float GetWorldHeight(const bVector3 &position, int *surface, bVector3 *normal, int *found);
    // A ground polygon exists under (x, y) at any height.
    bool HasGround(float x, float y);
    // Whether the segment a-b crosses a polygon; segments of 30 units and more
    // are tested in pieces from b. Outputs the crossing and the polygon's normal.
    bool CheckSegment(const bVector3 &a, const bVector3 &b, bVector3 *hit, bVector3 *normal, bool oneSided);
    // The nearest crossing of the gathered polygons by start-end; mode 0 moves the
    // end onto the polygon, mode 1 back from it by the margin, others only report.
    bool Sweep(int mode, bool oneSided, const bVector3 &start, bVector3 *end, float margin, float lift);
    // Gathers with twice the radius; true when a flag-0x02 polygon holding the
    // position (in 2-D) has its plane within +-radius of it.
    bool IsNearSpecialPolygon(const bVector3 &position, float radius);

    // Moves the collider into a section (null: the global list) and gathers again.
    void MoveToTree(TopologyTree *tree);
    // The section number the tracker is in (0 when none).
    int GetTrackerSection() const;

  private:
    void GatherBox(const bVector2 &min, const bVector2 &max);
    bool TestSegment(const bVector3 &a, const bVector3 &b, bVector3 *hit, bVector3 *normal, bool oneSided);
    float FindGround(const bVector3 &position, float ceiling, bool useCeiling, TrackPolygon **found);
};

// The colliders that are in no loaded section.
bList *GetGlobalColliderList();
