#include "ai/route/RouteFollowing.h"

#include "ai/route/RouteRecord.h"
#include "world/roads/RoadNetwork.h"

// A car counts as at a segment within this distance off its sides or ends.
static const float kNearSegment = 5.0f;
// Bounds the walk on a route whose choices loop.
static const int kMaxWalkSegments = 65536;

// One place on the walk: the segment, the travel direction and the next
// junction choice to consume.
struct RouteWalk
{
    RoadSegment *Segment;
    bool Forward;
    int Cursor;
    const RouteRecord *Route;
};

// The position's distance along the segment in the travel direction and how
// far it lies outside the segment (beyond either side or end).
static float MeasureOnSegment(const RoadSegment *s, const bVector3 &p, bool forward, float *outside)
{
    const bVector2 d = s->GetDirection();
    const float dx = p.x - s->X, dy = p.y - s->Y;
    const float along = dx * d.x + dy * d.y;
    const float across = dx * d.y - dy * d.x;  // to the right
    const float length = s->GetLengthUnits();
    const float halfWidth = (across > 0.0f ? s->RightHalfWidth : s->LeftHalfWidth) / 256.0f;
    const float past = along < 0.0f ? -along : along > length ? along - length : 0.0f;
    const float side = bAbs(across) - halfWidth;
    *outside = bMax(past, side);
    const float clamped = bMax(0.0f, bMin(along, length));
    return forward ? clamped : length - clamped;
}

// Connections a route may take: no road ends, no junction marks or blocks.
static bool IsTakeable(const RoadLink *link)
{
    const int kind = (int)(link->Flags & LINK_TYPE_MASK_CLASS02);
    return kind != LINK_REVERSED && kind != LINK_JUNCTION_A && kind != LINK_BLOCKED && kind != LINK_JUNCTION_B;
}

// Moves to the next segment of the route: a connection at the segment's end
// that the route records as taken, else the road's next segment. False when
// the road ends there.
static bool StepRoute(RouteWalk *w)
{
    RoadSegment *s = w->Segment;
    const RouteRecord *r = w->Route;
    for (int i = 0; i < s->GetLinkCount(); i++)
    {
        RoadLink *link = s->GetLink(i);
        if (link == nullptr || ((link->Flags & LINK_DIRECTION) != 0) == w->Forward || !IsTakeable(link)) continue;
        const int index = TheRoadNetwork.GetLinkIndex(link);
        if (w->Cursor >= r->ChoiceCount || w->Cursor >= ROUTE_MAX_CHOICES ||
            (r->Choices[w->Cursor] & ROUTE_CHOICE_LINK_MASK) != (uint16_t)index)
            continue;
        const bool take = (r->Choices[w->Cursor] & ROUTE_CHOICE_TAKE) != 0;
        w->Cursor++;
        RoadSegment *own = link->GetOwnSegment();
        if (take && own != nullptr && own != s)
        {
            if (link->Flags & LINK_REVERSES) w->Forward = !w->Forward;
            w->Segment = own;
            return true;
        }
    }
    RoadSegment *next = s->GetAdjacentSegment(w->Forward);
    if (next == nullptr) return false;
    w->Segment = next;
    return true;
}

static bool FindOnRoute(const RouteRecord *route, const bVector3 &position, RouteWalk *w)
{
    if (route == nullptr || !route->Valid || route->StartSegment == nullptr) return false;
    w->Segment = route->StartSegment;
    w->Forward = route->StartDirection != 0;
    w->Cursor = 0;
    w->Route = route;
    for (int steps = 0; steps < kMaxWalkSegments; steps++)
    {
        float outside = 0.0f;
        MeasureOnSegment(w->Segment, position, w->Forward, &outside);
        if (outside < kNearSegment) return true;
        if (!StepRoute(w)) return false;
    }
    return false;
}

RoadSegment *FollowRoute(const RouteRecord *route, const bVector3 &position, int, int *direction)
{
    *direction = 1;
    RouteWalk w;
    if (!FindOnRoute(route, position, &w)) return nullptr;
    *direction = w.Forward ? 1 : 0;
    return w.Segment;
}

bool GetRoutePointAhead(const RouteRecord *route, const bVector3 &position, int, float distance, bVector3 *point)
{
    RouteWalk w;
    if (!FindOnRoute(route, position, &w)) return false;
    float outside = 0.0f;
    float along = MeasureOnSegment(w.Segment, position, w.Forward, &outside) + distance;
    for (int steps = 0; steps < kMaxWalkSegments; steps++)
    {
        const float length = w.Segment->GetLengthUnits();
        if (along <= length) break;
        RoadSegment *from = w.Segment;
        if (!StepRoute(&w))
        {
            along = length;
            break;
        }
        along -= length;
        if (w.Segment == from) break;
    }
    const float length = w.Segment->GetLengthUnits();
    const float at = w.Forward ? along : length - along;
    *point = w.Segment->GetPointAtOffset(at, 0.0f);
    return true;
}

float GetNavigationLookAhead(float speed) { return bMax(1.5f * speed, 100.0f) + 30.0f; }
