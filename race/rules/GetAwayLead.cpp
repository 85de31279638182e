/*
 * Measures a chaser against the leader from the leader's road segment, in the ground plane. The
 * caller decides whether the leader counts as fast, which selects the measure.
 */
#include "race/rules/GetAwayLead.h"

#include "race/world/Car.h"
#include "world/roads/RoadNetwork.h"

#include <cmath>

float GetAwaySpeed(const Car *car)
{
    const bVector3 &v = car->Body.velocity;
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float GetAwayDistance(const Car *a, const Car *b)
{
    const bVector3 d = *a->GetPosition() - *b->GetPosition();
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

static float Dot2(float ax, float ay, float bx, float by) { return ax * bx + ay * by; }

bool MeasureGetAwayLead(const Car *leader, const Car *chaser, bool leaderFast, GetAwayLead *out)
{
    const RoadSegment *segment = leader->GetRoadSegment();
    // On either false return, out is left untouched.
    if (segment == nullptr) return false;
    const bVector3 &c = *chaser->GetPosition();
    const float px = c.x - segment->X;
    const float py = c.y - segment->Y;
    const float toPoint = std::sqrt(px * px + py * py);
    if (toPoint > GETAWAY_NEAR_DISTANCE) return false;
    const bVector3 &cv = *chaser->GetVelocity();
    const bVector3 &lv = *leader->GetVelocity();
    const bVector3 forward = leader->GetForwardVector();
    if (!leaderFast)
    {
        const bool creeping = GetAwaySpeed(leader) < GETAWAY_CREEP_SPEED;
        const float dx = creeping ? forward.x : lv.x;
        const float dy = creeping ? forward.y : lv.y;
        // Both tests are strict, so a standing chaser is not along.
        out->Along = Dot2(cv.x, cv.y, dx, dy) > 0.0f && Dot2(cv.x, cv.y, px, py) > 0.0f;
        out->Lead = toPoint;
        return true;
    }
    const bVector2 road = segment->GetDirection();
    float dx = road.x, dy = road.y;
    const float alongRoad = Dot2(lv.x, lv.y, dx, dy);
    // At -5 along the road the direction flips. Between the two creep limits the heading decides,
    // and above them a leader facing backwards still counts as moving forwards.
    const bool reversed = alongRoad < -GETAWAY_CREEP_SPEED ||
                          (alongRoad <= GETAWAY_CREEP_SPEED && Dot2(forward.x, forward.y, dx, dy) < 0.0f);
    if (reversed)
    {
        dx = -dx;
        dy = -dy;
    }
    const bVector3 &l = *leader->GetPosition();
    out->Along = Dot2(cv.x, cv.y, dx, dy) > 0.0f;
    // Both positions are projected from the same point: chaser at 20, leader at 12, lead 8. A
    // chaser behind gets a negative lead.
    out->Lead = Dot2(px, py, dx, dy) - Dot2(l.x - segment->X, l.y - segment->Y, dx, dy);
    return true;
}
