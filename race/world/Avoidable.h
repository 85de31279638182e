#pragma once
// Avoidables: anything computer-driven cars must steer around. Every car
// registers one; other moving objects may register their own. They are
// numbered 1..127 so that snapshots and the AI's obstacle lists can name them,
// and weak references to them (SafePointer) are cleared when they go away.
// AvoidableScan builds a car's list of nearby obstacles in road coordinates.
#include "base/bList.h"
#include "base/bVector.h"

#include <cstdint>

class Car;
class CarController;
struct DriveTarget;
struct SnapshotStream;
struct TrackPathCoordinate;

enum
{
    AVOIDABLE_MAX_ID = 127,
    OBSTACLE_LIST_SIZE = 16,
};

// A weak reference: cleared (null) when its target is destroyed.
template <typename T> class SafePointer : public bNode
{
  public:
    SafePointer() : Target(nullptr) { Next = Prev = this; }
    ~SafePointer() { Set(nullptr); }
    SafePointer(const SafePointer &) = delete;
    SafePointer &operator=(const SafePointer &) = delete;

    void Set(T *target)
    {
        if (Target != nullptr) Remove();
        Next = Prev = this;
        Target = target;
        if (target != nullptr) target->GetReferenceList()->AddTail(this);
    }
    T *Get() const { return Target; }
    // Called by the target as it goes away.
    void Forget()
    {
        Target = nullptr;
        Next = Prev = this;
    }

  private:
    T *Target;
};

class Avoidable : public bTNode<Avoidable>
{
  public:
    // A new avoidable with the lowest free id; null when 127 exist.
    static Avoidable *Create();
    // Restoring: the avoidable with a given id, reading its block; null when
    // the id is outside 1..127 or taken.
    static Avoidable *Create(SnapshotStream *stream, int id);
    // Unlinks, frees the id and clears every weak reference.
    ~Avoidable();

    void SetVectors(const bVector3 *position, const bVector3 *velocity, const bVector3 *acceleration,
                    const bVector3 *forward);
    // Block "Avoidable": whether a road position is present, then its block.
    void DoSnapshot(SnapshotStream *stream);

    // Queries through the owner car; without one each answers 0, false or
    // null (IsOwnerGrounded answers true).
    bool IsOwnedBy(const Car *car) const { return Owner != nullptr && Owner == car; }
    bool IsSame(const Avoidable *other) const { return other == this; }
    bool IsOwnerRacing() const;
    bool IsHumanCar() const;
    bool IsRacerCar() const;
    bool IsTrafficCar() const;
    float GetOwnerTrackDistance() const;
    bool IsOwnerFadingIn() const;
    bool IsOwnerUndamageable() const;
    CarController *GetOwnerController() const;
    const DriveTarget *GetOwnerDriveTarget() const;
    bool IsOwnerGrounded() const;
    // The owner controller's avoidance radius; without one, twice the speed
    // but at least AVOIDABLE_MIN_RADIUS.
    float GetRadius() const;
    void GetBounds(bVector3 *min, bVector3 *max) const;
    // The acceleration along the direction of travel (its length below 0.1 m/s).
    float GetAccelerationAlongVelocity() const;
    bList *GetReferenceList() { return &References; }

    static Avoidable *GetById(int id);
    static bList *GetList();
    // Destroys every avoidable (their references are cleared).
    static void DestroyAll();

    int32_t Id;
    const bVector3 *Position;
    const bVector3 *Velocity;
    const bVector3 *Acceleration;
    const bVector3 *Forward;
    Car *Owner;
    TrackPathCoordinate *RoadPosition;  // optional road position of an avoidable without a car
    bList References;

  private:
    explicit Avoidable(int id);
};

// The smallest radius of an avoidable without a controller's radius.
static const float AVOIDABLE_MIN_RADIUS = 2.0f;

// Block "SnapshotAllAvoidables": the count, then each avoidable's id and
// block. Reading replaces every avoidable; a count above 127, an id outside
// 1..127 or a repeated id is refused and marks the stream failed.
void SnapshotAllAvoidables(SnapshotStream *stream);
// An avoidable pointer as its id byte (0 for none).
void SnapshotAvoidableRef(SnapshotStream *stream, Avoidable **avoidable);

// One obstacle of a car's list, in the scanning car's road coordinates.
struct ObstacleEntry
{
    float Across, Along;           // position relative to the car
    float HalfAcross, HalfAlong;   // half extents, blended by the angle to the car
    float RoadParameter;
    float Lateral;                 // lane code 0
    float Lanes[4];                // lane codes 2..5
    int32_t Segment;
    int16_t AvoidableId;

    // 0 the lateral value, 2..5 the lane values, any other code 0.
    float GetLaneValue(int code) const;
};

struct ObstacleList
{
    Car *ScanningCar;
    int32_t Count;
    ObstacleEntry Entries[OBSTACLE_LIST_SIZE];
    uint8_t OwnIndex;  // 255 when the car's own entry is absent

    float GetAlongGap(const ObstacleEntry &entry) const;
    float GetLateralGap(const ObstacleEntry &entry, int code) const;
    // Both gaps; returns the own index.
    int GetGaps(float out[2], const ObstacleEntry &entry, int code) const;
    int IndexOf(const Car *car) const;
    const ObstacleEntry *EntryOf(const Car *car) const;
    // The entry ahead of the car's own (null for the first).
    const ObstacleEntry *EntryBefore(const Car *car) const;
    const ObstacleEntry *EntryOfAvoidable(const Avoidable *avoidable) const;
};

// Where a point lies on a road graph of the AI.
struct RoadGraphPlace
{
    int32_t Segment;
    float RoadParameter;
    float Lateral;
    float Lanes[4];
    int32_t Angle;  // the segment's direction, 16-bit angle
};

// What the scan asks of the AI's road graph.
class AvoidableRoadGraph
{
  public:
    virtual ~AvoidableRoadGraph() {}
    virtual bool HasRoads() const = 0;
    // The segment of a point with its road parameter and lane values; false
    // when the point is on none.
    virtual bool Locate(const bVector3 &point, RoadGraphPlace *place) const = 0;
};

// Fills the car's obstacle list from the avoidables near it, sorted from the
// farthest behind to the nearest ahead.
void AvoidableScan(ObstacleList *list, const AvoidableRoadGraph *roadGraph, int lane);
