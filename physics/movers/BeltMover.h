#pragma once
// The mover of a computer-driven car that runs without physics, as if on a
// conveyor belt (mover kind 4, "BELT_MOVEMENT"; the only one allowed without a
// loaded track section). It lays a spline through the points of the driver's
// drive target and moves the car along it with a constant acceleration per
// segment, smoothing the heading, easing any sideways offset from the path
// away and keeping four wheels turning on the ground for show. Everything it
// computes ends in the car's CarState.
//
// Along a segment, with tau the time since it began, the spline parameter is
// startParam + paramSpeed tau + paramAccel tau^2 / 2; paramPerMetre turns
// parameter units into metres.
#include "control/CarMover.h"
#include "base/Average.h"
#include "base/CubicBlend.h"
#include "base/Graph.h"
#include "base/bVector.h"

#include <cstddef>
#include <cstdint>

class Car;
class Wheel;
struct CarState;
struct QuickSpline;
struct SnapshotStream;
struct TuningRecord;

enum
{
    BELT_WHEELS = 4,
    BELT_SPLINE_POINTS = 20,
    BELT_LATERAL_SAMPLES = 30,
};

class BeltMover : public CarMover
{
  public:
    // The motion of the car state taken over and a spline laid through the
    // driver's target; wheels that find no slot are left out.
    BeltMover(Car *car, const TuningRecord *tuning, CarDriver *driver);
    // Publishes the path velocity, then frees the spline and the wheels.
    ~BeltMover() override;

    // One frame along the belt; returns dt.
    float Update(float dt) override;
    // Block "BeltMover".
    void DoSnapshot(SnapshotStream *stream) override;
    bool NeedsTrackSection() override { return false; }
    int GetRestState() override { return 0; }

    // A new spline through the driver's target and a new segment from the
    // car's position; invalid with fewer than two points.
    void RebuildSpline();
    // A segment from the spline parameter nearest the car, at the car's speed,
    // accelerating towards the driver's top speed.
    void StartSegment();
    // The car state's velocity along the path at the current time.
    void PublishVelocity();
    // The largest height by which a car launched from the path would fly
    // above it within the next 0.9 span seconds; 0 when it never leaves it.
    float GetFlightHeight(float span);
    // The unit tangent of the spline at the current parameter; zero while the
    // spline has fewer than two points.
    bVector3 GetPathTangent();

    // The path at a time tau of the segment.
    bVector3 GetPathPosition(float tau);
    bVector3 GetPathVelocity(float tau);
    bVector3 GetPathAcceleration(float tau);
    float GetParameter(float tau) const;

    Car *car;
    CarState *carState;
    const TuningRecord *tuning;
    float elapsed;          // tau of the segment
    float paramPerMetre;
    QuickSpline *spline;
    CubicBlend lateralBlend;   // the sideways offset from the spline
    float startParam;
    float paramSpeed;
    float paramAccel;
    CubicBlend2 headingBlend;  // the smoothed horizontal velocity
    CubicBlend2 slideBlend;    // a sideways slide velocity
    Average lateralAccel;      // the path's lateral acceleration ahead
    uint8_t sliding;           // over the grip limit at the last test
    Wheel *wheels[BELT_WHEELS];
    uint8_t valid;             // the spline has two points and a length

  private:
    // The slide value of the grip test for the lateral acceleration a.
    float TestGrip(float a);
    // The lateral direction of a path velocity: unit(v x (0, 0, 1)).
    static bVector3 LateralOf(const bVector3 &v);
    void UpdateWheels(float v, float dt);

    GraphPoint slideCurve[4];
};
