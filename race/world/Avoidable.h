#pragma once
// Avoidables: anything computer-driven cars must steer around. Every car
// registers one; other moving objects may register their own. They are
// numbered 1..127 so that snapshots and the AI's obstacle lists can name them,
// and weak references to them (SafePointer) are cleared when they go away.
// AvoidableScan walks the ones near a car for the AI's look around it.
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

// Takes one avoidable of a car's scan, at its straight-line distance from
// the car; false ends the scan.
typedef bool (*AvoidableScanVisitor)(Avoidable *avoidable, float distance, void *context);

// The registry walk of a car's look at its surroundings, in list order: the
// car's own avoidable, and every other that has no car or whose car is in
// the world and not fading in, when it lies within the car's avoidance radius
// (its controller's, at least the minimum) or the AI finds that the car can
// reach it over the distance at the speed at which the two close (negative
// while they close). The AI places and orders what it takes.
void AvoidableScan(const Car *car, AvoidableScanVisitor visit, void *context);
