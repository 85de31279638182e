#pragma once
// World markers: small model instances placed in the world by the AI's debug
// display (arrows, cubes), from a pool of marker objects. A marker keeps its
// placement matrix and whether it shows; hidden, it keeps its last matrix.
#include "base/bMatrix.h"

#include <cstdint>

enum
{
    // the AI's road markers (120) and its aim arrows
    WORLD_MARKER_SLOTS = 176,
};

struct WorldMarker
{
    uint32_t ModelHash;  // the marker's model by name hash
    uint8_t Visible;
    bMatrix4 Matrix;

    // A marker of the model from "WorldMarkerSlotPool", hidden; null when
    // the pool is full.
    static WorldMarker *Create(uint32_t modelHash);
    // Back to the pool.
    static void Release(WorldMarker *marker);
    // Shown at the matrix, or hidden (null) with its last matrix kept.
    void SetTransform(const bMatrix4 *matrix);
};

// Markers in use.
int CountWorldMarkers();

// Installs the markers in the AI's marker links.
void InstallCarRenderAIMarkerLinks();
