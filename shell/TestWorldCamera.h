#pragma once
// The check runs' switch "VX_WORLD_CAMERA=frame,eyeX,eyeY,eyeZ,lookX,lookY,lookZ": from that
// rendered frame on, player 0's view is the debug world camera standing at the eye and looking at
// the look point, so that a shot can see the course from a chosen place. The camera is presentation
// only: the world steps as it would without it.
#include "base/bVector.h"

struct TestWorldCamera
{
    int Frame = 0;
    bVector3 Eye, Look;
};

// Reads the switch's value: a whole frame number from 0 and six coordinates, separated by commas or
// spaces. False for anything else, and for a look point on the eye's vertical (the camera has no
// heading there).
bool ParseTestWorldCamera(const char *value, TestWorldCamera *out);

// Called each frame before the cameras' update; nothing without the switch, or with one refused
// (said once at start).
void ApplyTestWorldCamera();
