// A closed-loop driver for the demo circuit that writes what it does as an
// input script: each step it reads the car's place, heading and speed, aims at
// a point on the course ahead (moved right of the cones after the start line),
// holds a speed for the straight or the bend, and sets the scripted gamepad's
// sticks. Its stick changes, frames counted from the start, are the lines of
// the demo race's input script (tools/DemoRaceScript.cpp keeps them as
// source). The driver is pure arithmetic on floats, so the same build and the
// same race give the same script.
#pragma once

#include "base/bVector.h"

#include <string>
#include <vector>

// One change of the pad: the frame after the start ("GO") it happens on, the
// stick and its position (-10000..10000).
struct DemoPadChange
{
    int Frame;
    int Axis;  // 0 steers (negative: left); 1 is the pedal (negative: throttle, positive: brake)
    int Value;
};

// The sticks a car should hold: steering and pedal, -10000..10000 in steps of 500.
struct DemoDriveControls
{
    int Steer;
    int Pedal;
};

// The speeds (m/s) a driver holds: on the straights, and in the bends from 30 units before them.
// The demo race's scripted car keeps the slow pace that leaves the racing line to the computer
// racers; a race the player must win is driven at a racing pace.
struct DemoDrivePace
{
    float Straight = 22.0f;
    float Bend = 17.0f;
};

class DemoRaceDriver
{
  public:
    DemoRaceDriver() = default;
    explicit DemoRaceDriver(const DemoDrivePace &pace) : mPace(pace) {}

    // The sticks for a car at a place (x, y across the ground) with its
    // forward direction and velocity, among other cars at their places (x, y);
    // remembers where on the course it is and the line it keeps, which moves
    // across the road to pass a car in its way ahead.
    DemoDriveControls Drive(const bVector3 &position, const bVector3 &forward, const bVector3 &velocity,
                            const std::vector<bVector2> &others = {});

    // Drives at a frame after the start: the sticks that change are noted and
    // returned (at most two).
    std::vector<DemoPadChange> Step(int frame, const bVector3 &position, const bVector3 &forward,
                                    const bVector3 &velocity, const std::vector<bVector2> &others = {});

    // Lets go of both sticks at a frame (after the finish); the change is noted.
    std::vector<DemoPadChange> Release(int frame);

    const std::vector<DemoPadChange> &Changes() const { return mChanges; }
    // The course distance of the car's place the last drive found (0 at the start line).
    float CourseDistance() const { return mDistance; }

  private:
    std::vector<DemoPadChange> Note(int frame, const DemoDriveControls &controls);

    DemoDrivePace mPace;
    bool mPlaced = false;
    float mDistance = 0.0f;
    float mPassing = 0.0f;  // how far the kept line is moved across the road to pass (left positive)
    DemoDriveControls mHeld = {0, 0};
    std::vector<DemoPadChange> mChanges;
};

// The script text for pad changes, in the form "DemoRace.inputscript" has.
std::string FormatDemoRaceScript(const std::vector<DemoPadChange> &changes);
