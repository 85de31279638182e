/*
 * Shows one car's route points as world markers taken from a pool through gAIMarkerLinks.
 * ShowPathMarkers lets a single car id through, releases the target set and redraws the road set.
 * ShowRoadPoints creates the pool markers on first use, then moves and recolours them on each
 * call, so a marker is hidden by a null transform and not given back. The Created flag ties the
 * sets together: Create, Release, HideAll and Place all test it before touching a marker.
 */
#include "ai/route/PathMarkers.h"

#include "ai/AIMarkerLinks.h"
#include "ai/route/FuturePoint.h"
#include "ai/route/FuturePoints.h"
#include "base/StringHash.h"

MarkerSet TheTargetMarkers;
MarkerSet TheRoadMarkers;

static const char *const kModelNames[MARKER_SET_MODELS] = {"MARKER_GREEN", "", "MARKER_GOLD", "MARKER_PINKBLUE"};
static const char kMarkerModel[] = "MARKER_GREENARROW";

void MarkerSet::RefreshModels()
{
    for (int i = 0; i < MARKER_SET_MODELS; i++)
    {
        // An empty name yields hash 0 without being hashed. A changed hash drops the cached
        // instance, which belonged to the former model.
        const uint32_t hash = kModelNames[i][0] != 0 ? bStringHash(kModelNames[i]) : 0;
        if (hash != Models[i].NameHash) Models[i].Instance = nullptr;
        Models[i].NameHash = hash;
    }
}

void MarkerSet::Create()
{
    if (Created) return;
    RefreshModels();
    const uint32_t model = bStringHash(kMarkerModel);
    for (auto &row : Markers)
        for (WorldMarker *&m : row)
        {
            m = gAIMarkerLinks.CreateMarker(model);
            gAIMarkerLinks.SetMarkerTransform(m, nullptr);
        }
    Created = 1;
}

void MarkerSet::Release()
{
    if (!Created) return;
    for (auto &row : Markers)
        for (WorldMarker *&m : row)
        {
            if (m != nullptr) gAIMarkerLinks.ReleaseMarker(m);
            m = nullptr;
        }
    Created = 0;
}

void MarkerSet::HideAll()
{
    if (!Created) return;
    for (auto &row : Markers)
        for (WorldMarker *m : row) gAIMarkerLinks.SetMarkerTransform(m, nullptr);
}

void MarkerSet::Place(int row, int index, const bVector3 *position, float scale)
{
    // The bounds test guards the marker array, and the Created test keeps a released set, whose
    // pointers are null, from being moved.
    if (!Created || row < 0 || row >= MARKER_SET_ROWS || index < 0 || index >= MARKER_SET_POINTS) return;
    WorldMarker *m = Markers[row][index];
    if (position == nullptr)
    {
        gAIMarkerLinks.SetMarkerTransform(m, nullptr);
        return;
    }
    bMatrix4 t;
    bIdentity(&t);
    // The scale goes on the diagonal of an identity matrix, so markers keep the world axes and
    // grow equally along all three.
    t.v0.x = t.v1.y = t.v2.z = scale;
    t.v3 = bVector4(position->x, position->y, position->z, 1.0f);
    gAIMarkerLinks.SetMarkerTransform(m, &t);
}

int MarkerSet::CountShown() const
{
    return Shown;
}

void MarkerSet::ShowTarget(const DriveTarget *)
{
    // The target display is switched off: its markers only go back to the pool.
    Release();
}

static bool Near(float a, float b)
{
    return a - b < 0.001f && b - a < 0.001f;
}

void MarkerSet::ShowRoadPoints(const FuturePoints *points, int line)
{
    Create();
    // Counted afresh per display, three for each point that has a segment: 12 such points give 36.
    Shown = 0;
    const int count = points != nullptr ? points->GetCount() : 0;
    const int selected = points != nullptr ? points->CurrentIndex : -1;
    for (int i = 0; i < MARKER_SET_POINTS; i++)
    {
        const FuturePoint *p = i < count ? points->GetPoint(i) : nullptr;
        const RoadSegment *segment = p != nullptr ? p->GetSegment() : nullptr;
        // Slots past the end of the list, and points without a segment, are hidden here; otherwise
        // markers from an earlier, longer route would stay in the world.
        if (segment == nullptr)
        {
            for (int row = 0; row < MARKER_SET_ROWS; row++) Place(row, i, nullptr, 0.0f);
            continue;
        }
        // The rooms count from the shifted line, not from the lane: a lane position of 4 with an
        // offset of 1 and a left room of 3 puts the left marker at 8.
        const float across = p->GetLanePosition(line) + p->GetLineOffset(line);
        const bVector3 left = p->PointAtOffset3D(segment, p->AlongDistance, across + p->LeftRoom(line));
        const bVector3 right = p->PointAtOffset3D(segment, p->AlongDistance, across + p->RightRoom(line));
        const bVector3 centre = p->PointAtOffset3D(segment, p->AlongDistance, across);
        Place(0, i, &left, 0.72f);
        Place(1, i, &right, 0.72f);
        // A point reached through a link gets a centre marker of twice the usual size.
        Place(2, i, &centre, p->Link != nullptr ? 2.4f : 1.2f);
        // Colours: the line green on its lane and gold when shifted; a side pink-blue where
        // its limit is the point's own room; the car's current point gold throughout.
        const uint32_t green = Models[0].NameHash, gold = Models[2].NameHash, pink = Models[3].NameHash;
        uint32_t colours[MARKER_SET_ROWS] = {
            Near(p->LeftRooms[line], p->LeftRoom(line)) ? pink : green,
            Near(p->RightRooms[line], p->RightRoom(line)) ? pink : green,
            Near(p->GetLineOffset(line), 0.0f) ? green : gold,
        };
        for (int row = 0; row < MARKER_SET_ROWS; row++)
        {
            gAIMarkerLinks.SetMarkerModel(Markers[row][i], i == selected ? gold : colours[row]);
            Shown++;
        }
    }
}

void ShowPathMarkers(int carId, const FuturePoints *points, const DriveTarget *target, int line)
{
    if (carId != MARKER_CAR_ID) return;
    TheTargetMarkers.ShowTarget(target);
    TheRoadMarkers.ShowRoadPoints(points, line);
}
