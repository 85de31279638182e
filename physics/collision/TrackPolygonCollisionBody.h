#pragma once
// The collision body of one polygon of the track's collision geometry. Bodies
// exist only for the polygons around moving bodies: the broad phase gathers
// the polygons near a moving body through its world collider and makes a body
// for each near one that has none, and the collision step deletes the ones no
// pair holds any more. The shape is the polygon's face and a slab of depth
// 1.0 behind it, in world coordinates.
#include "physics/collision/CollisionBody.h"
#include "physics/collision/CollisionShape.h"

#include <cstddef>
#include <cstdint>

struct PackedTrackPolygon;
struct TopologyTree;
struct TrackPolygon;

class TrackPolygonCollisionBody : public StaticCollisionBody
{
  public:
    // A slot of "TrackPolygonCollisionBodySlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // The body of a section's polygon for its source record, or null when
    // the pool or the list cells run out, the record is not the section's or
    // its polygon has a body already.
    static TrackPolygonCollisionBody *Create(int number, TopologyTree *section, PackedTrackPolygon *source);
    ~TrackPolygonCollisionBody() override;

    // Block "TrackPolygonCollisionBody": the state byte.
    void DoSnapshot(SnapshotStream *stream) override;
    int GetSurface() override;

    // The gathering for one moving body; the number of bodies made.
    static int GatherAround(DynamicCollisionBody *body);
    // The polygon is near the body: within its reach of the plane and within
    // its radius of the outline.
    static bool IsNear(DynamicCollisionBody *body, const TrackPolygon &polygon);
    static void DeleteUnpaired();
    // Block "AllTrackPolygonCollisionBodies".
    static void DoSnapshotAll(SnapshotStream *stream);
    // The polygon bodies, in creation order.
    static bPList *GetList();
    // The diagnostic counts of the gathering: considered, checked, duplicates.
    static void GetGatherCounts(int *considered, int *checked, int *duplicates);

    // The index of the source record in its section's array.
    int GetSourceIndex() const;
    CollisionVertexList *GetVertexList() { return &ShapeStorage; }

    bPNode *ListNode;
    TrackPolygon *Polygon;
    uint8_t TwoSided;
    TopologyTree *Section;
    PackedTrackPolygon *Source;
    CollisionVertexList ShapeStorage;

  private:
    TrackPolygonCollisionBody(int number, TopologyTree *section, PackedTrackPolygon *source, TrackPolygon *polygon,
                              bPNode *node);
};
