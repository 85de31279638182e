#pragma once
// How a chaser in a get-away race stands against the leader, measured near
// the road segment the leader drives on. A slow leader is measured by its own
// heading and the distance from the segment's point; a fast one along the
// road direction it follows.
class Car;

// Speeds of the get-away rules (m/s): the leader counts as fast above
// GETAWAY_FAST_SPEED, and its road direction comes from its heading while its
// speed along the road is within GETAWAY_CREEP_SPEED.
static const float GETAWAY_FAST_SPEED = 10.0f;
static const float GETAWAY_CREEP_SPEED = 1.389f;
static const float GETAWAY_NEAR_DISTANCE = 30.0f;

struct GetAwayLead
{
    bool Along;   // moves the leader's way (and, for a slow leader, away from the point)
    float Lead;   // fast leader: distance along the road ahead of the leader; slow: distance from the point
};

// False when the leader has no road segment or the chaser is farther than
// GETAWAY_NEAR_DISTANCE from its point.
bool MeasureGetAwayLead(const Car *leader, const Car *chaser, bool leaderFast, GetAwayLead *out);

float GetAwaySpeed(const Car *car);
float GetAwayDistance(const Car *a, const Car *b);
