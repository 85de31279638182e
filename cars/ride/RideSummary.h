#pragma once
// A ride told in one line for the traces.
class RideInfo;

// The ride's car type, the key of its body paint, its acceleration, top speed and handling
// ratings, its peak torque and the ids of its installed performance parts ("installed 3,4";
// "installed none"), cut to size; returns out.
const char *DescribeRide(RideInfo &ride, char *out, int size);
