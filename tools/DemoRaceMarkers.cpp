/*
 * Appends the split-time lines and the backward starting grid to the caller's marker list, turning
 * course distances and sideways offsets into ground positions and 16-bit headings.
 */
#include "tools/DemoRaceMarkers.h"

#include "base/bAngle.h"
#include "tools/DemoTrack.h"


// Split boundaries and the backward start line by track distance.
static const struct
{
    const char *Name;
    float Distance;
} sRaceLineMarkers[] = {
    {"SplitTimeBoundary1", 250.0f},
    {"SplitTimeBoundary2", 500.0f},
    {"SplitTimeBoundary3", 750.0f},
    {"BackwardStartLine", 0.0f},
};

// The backward grid: six slots in rows of two ahead of the start line, facing back.
static const int kBackwardGridSlots = 6;
static const float kBackwardGridFirstRow = 6.0f;
static const float kBackwardGridRowSpacing = 8.0f;
static const float kBackwardGridHalfSpacing = 3.0f;

static uint16_t HeadingOf(const bVector2 &d)
{
    return (uint16_t)bATan(d.x, d.y);
}

static bVector3 At(float distance, float lateral)
{
    const bVector2 p = GetDemoTrackPoint(distance, lateral);
    return bVector3(p.x, p.y, 0.0f);
}

void AppendDemoRaceMarkers(std::vector<TrackMarkerDesc> *markers, int trackNumber)
{
    for (const auto &m : sRaceLineMarkers)
        markers->push_back({m.Name, 0, At(m.Distance, 0.0f), HeadingOf(GetDemoTrackDirection(m.Distance)), trackNumber});
    for (int i = 0; i < kBackwardGridSlots; i++)
    {
        // Integer division pairs the slots: 0 and 1 stand at 6, 2 and 3 at 14, 4 and 5 at 22.
        const float distance = kBackwardGridFirstRow + kBackwardGridRowSpacing * (float)(i / 2);
        // Positive lateral is left along the course, so even slots lie to the right of a car
        // facing back.
        const float lateral = i % 2 == 0 ? kBackwardGridHalfSpacing : -kBackwardGridHalfSpacing;
        const bVector2 d = GetDemoTrackDirection(distance);
        // The six slots share one name and differ by index; negating both components turns the
        // heading half round.
        markers->push_back({"BackwardStartingPosition", i, At(distance, lateral), HeadingOf(bVector2(-d.x, -d.y)),
                            trackNumber});
    }
}
