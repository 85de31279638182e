// The camera editor's preview: a spline along the road a route track is
// written against, the editor car placed on it at the previewed parameter
// (scene and category tracks seek the editor's scene instead), and the order
// in which the editor steps through groups.
#include "anim/cameras/CameraDatabase.h"

#include <cmath>

#include "anim/scenes/AnimSceneManager.h"
#include "base/QuickSpline.h"
#include "base/bAngle.h"
#include "race/world/Car.h"
#include "world/paths/TrackPathManager.h"
#include "world/roads/RoadNetwork.h"

// STAND-IN: the preview car's wheel layout (front and rear reference along the
// car, wheel radius); the car's own wheel records replace it.
static const float kFrontWheel = 1.3f, kRearWheel = -1.3f, kWheelRadius = 0.33f;

// Least track distance gathered before BuildRouteSpline sets another point. The first and last
// segments get a point whatever the distance.
static const float kSplinePointSpacing = 12.0f;

static bool IsBackwards(const Road *road) { return (road->Flags & ROAD_AGAINST_TRACK) != 0; }

void CameraDatabase::FreeRouteSpline()
{
    delete Spline;
    Spline = nullptr;
    SplineRoad = nullptr;
}

// Any old spline is freed first, so after a false return (null road or no segments) no spline is
// left and PlacePreview skips the route.
bool CameraDatabase::BuildRouteSpline(Road *road)
{
    FreeRouteSpline();
    const int n = road != nullptr ? road->GetSegmentCount() : 0;
    if (n <= 0) return false;
    // Sized for one point per segment, the most the loop can emit; the count is cut to the emitted
    // points afterwards.
    Spline = new QuickSpline(QUICKSPLINE_OPEN, 0, n);
    SplineRoad = road;
    const bool backwards = IsBackwards(road);
    const int lane = backwards ? 1 : 0;
    const uint8_t *lanes = backwards ? road->LanesDirection1 : road->LanesDirection0;
    const bool noLanes = lanes[0] == 0 && lanes[1] == 0;
    Spline->SetNumPoints(n);
    int emitted = 0;
    float running = 0.0f, total = 0.0f;
    const RoadSegment *previous = nullptr;
    for (int k = 0; k < n; k++)
    {
        // A backwards road is walked from its last segment to its first, so distance along the
        // spline grows in the driving direction.
        const RoadSegment *s = road->GetSegment(backwards ? n - 1 - k : k);
        if (s == nullptr) continue;
        // The delta is taken on the looping track distance, and its sign is dropped because a
        // backwards walk counts down.
        if (previous != nullptr)
            running += std::fabs(TheTrackPathManager.LoopDistanceDelta(s->TrackDistance, previous->TrackDistance));
        previous = s;
        // The whole gathered distance goes into the new point. With segments 5 apart, running
        // reaches 5, 10, then 15, so the point lands 15 after the last one, not 12.
        if (k == 0 || k == n - 1 || running >= kSplinePointSpacing)
        {
            total += running;
            running = 0.0f;
            const float offset = noLanes ? 0.0f : s->GetLaneOffset(lane);
            // Driving backwards, a segment is entered at its end, and its side offset changes
            // sign.
            const bVector3 p = backwards ? s->GetPointAtOffsetEnd(0.0f, -offset) : s->GetPointAtOffset(0.0f, offset);
            // The point's w is its distance from the start of the spline, which is what
            // SplinePointAtW searches by.
            Spline->SetPoint(emitted++, p.x, p.y, p.z, total);
        }
    }
    Spline->SetNumPoints(emitted);
    Spline->LoopLength = total;
    TrackLength = total;
    return true;
}

float CameraDatabase::GetSplineLength() const { return Spline != nullptr ? Spline->LoopLength : 0.0f; }

// Blends linearly between the two points around w and holds the end points outside the range. With
// points at w 0 and 15, w = 6 gives f = 0.4. The caller must make sure Spline is not null.
bVector3 CameraDatabase::SplinePointAtW(float w) const
{
    const QuickSplinePoint *p = Spline->GetPoints();
    const int n = Spline->GetNumPoints();
    if (n <= 0) return bVector3(0, 0, 0);
    if (w <= p[0].w || n == 1) return bVector3(p[0].x, p[0].y, p[0].z);
    for (int i = 1; i < n; i++)
        if (w <= p[i].w)
        {
            const float span = p[i].w - p[i - 1].w;
            const float f = span > 0.0f ? (w - p[i - 1].w) / span : 0.0f;
            return bVector3(p[i - 1].x + (p[i].x - p[i - 1].x) * f, p[i - 1].y + (p[i].y - p[i - 1].y) * f,
                            p[i - 1].z + (p[i].z - p[i - 1].z) * f);
        }
    return bVector3(p[n - 1].x, p[n - 1].y, p[n - 1].z);
}

void CameraDatabase::PlacePreview(float t)
{
    if (GroupKind == CAMERA_GROUP_SCENE || GroupKind == CAMERA_GROUP_CATEGORY)
    {
        if (EditorState == 5) return;
        CAnimScene *scene = FindScene(PlayingSceneId);
        if (scene == nullptr) return;
        if (scene->IsPlaying()) scene->Pause();
        scene->Seek(t * TrackLength);
        return;
    }
    if (GroupKind != CAMERA_GROUP_ROUTE || Spline == nullptr || EditorCar == nullptr) return;
    const float d = t * TrackLength;
    // Both wheel points are clamped to the spline. At d = 0 the rear stays on the first point
    // while the front is 1.3 ahead, so the car still has a heading.
    const bVector3 front = SplinePointAtW(d + kFrontWheel), rear = SplinePointAtW(d + kRearWheel);
    const bVector3 position = rear + (front - rear) * (std::fabs(kRearWheel) / (kFrontWheel - kRearWheel));
    const bVector3 along = front - rear;
    const int heading = bATan(along.x, along.y);
    // Read before Teleport moves the car; the velocity below is the step from here to the new
    // position over the frame time. A step of 0.5 in 1/60 s gives 30 per second.
    const bVector3 old = EditorCar->Body.position;
    EditorCar->Teleport(position, 0.0f, heading, false);
    const float frame = PreviewFrameTime > 0.0f ? PreviewFrameTime : 1.0f / 60.0f;
    EditorCar->Body.velocity = (position - old) * (1.0f / frame);
    // Rolling without slip: angle is distance over radius, kept within one turn. d = 3.3 gives 10
    // radians, stored as about 3.717. fmod keeps the sign of d, hence the correction below.
    float spin = std::fmod(d / kWheelRadius, 6.2831855f);
    if (spin < 0.0f) spin += 6.2831855f;
    for (float &a : EditorCar->Body.wheelSpinAngle) a = spin;
}

int CameraDatabase::StepGroup(int step) const
{
    const int kind = GroupKind;
    if (kind < 0 || kind > 2) return GroupIndex;
    const int count = GroupCounts[kind];
    if (count <= 0) return GroupIndex;
    // The second modulo keeps negative steps in range: index 0, step -1 and count 5 give -1, then
    // 4.
    if (kind != CAMERA_GROUP_ROUTE) return ((GroupIndex + step) % count + count) % count;
    int at = GroupIndex;
    // At most one pass over the groups. Only a route whose road exists, is enabled and runs in the
    // group's direction is accepted; otherwise the current index is returned.
    for (int n = 0; n < count; n++)
    {
        at = ((at + step) % count + count) % count;
        if (at == GroupIndex) break;
        const CameraTrackGroup &g = Groups[kind][at];
        const Road *road = TheRoadNetwork.GetRoad(g.GetRoadId());
        if (road != nullptr && (road->Flags & ROAD_ENABLED) != 0 && g.GetDirection() == (IsBackwards(road) ? 1 : 0))
            return at;
    }
    return GroupIndex;
}

void CameraDatabase::FollowCarRoute()
{
    const Road *road = EditorCar != nullptr ? EditorCar->GetRoad() : nullptr;
    if (road == nullptr) return;
    CameraTrackGroup *g = FindRouteGroup(road->Id, IsBackwards(road) ? 1 : 0);
    if (g == nullptr) return;
    // The index comes from pointer distance, so FindRouteGroup's result has to point into the
    // route group array.
    const int index = (int)(g - Groups[CAMERA_GROUP_ROUTE]);
    if (GroupKind != CAMERA_GROUP_ROUTE || index != GroupIndex)
    {
        GroupIndex = index;
        TrackNumber = 0;
    }
    if ((int)g->Count < TrackNumber) TrackNumber = 0;
}
