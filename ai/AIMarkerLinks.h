#pragma once
// What the AI asks of the car renderer's world markers: its debug markers
// (the AI driver's aim arrow, the path markers of the traffic and route
// debug display) come from the renderer's marker pool through this table,
// which the car renderer installs at start-up. Uninstalled, no marker is
// made and placing or releasing none does nothing.
#include <cstdint>

struct bMatrix4;
struct WorldMarker;

struct AIMarkerLinks
{
    // A marker showing the model of the name hash; null when none can be made.
    WorldMarker *(*CreateMarker)(uint32_t modelHash);
    // Places the marker by the matrix, or hides it (null matrix).
    void (*SetMarkerTransform)(WorldMarker *marker, const bMatrix4 *matrix);
    // Shows the model of the name hash on the marker.
    void (*SetMarkerModel)(WorldMarker *marker, uint32_t modelHash);
    // Gives the marker back to its pool.
    void (*ReleaseMarker)(WorldMarker *marker);
};

extern AIMarkerLinks gAIMarkerLinks;

// Every entry back to its neutral answer.
void ResetAIMarkerLinks();

// The model of the AI driver's aim marker.
static const char AI_AIM_MARKER_MODEL[] = "MARKER_GREENARROW";
