#pragma once
// The demo circuit's lighting: its light rig, the "DEFAULT" light material and
// the track lighting with its sun (in the region bundle), and a light pack of
// lamp posts for each drivable section (in the section's streamed data).
#include <cstdint>

class ChunkWriter;

// The key of the demo track's lighting (its track information's render settings key).
const uint32_t DEMO_LIGHTING_KEY = 0x1201;

void WriteDemoRegionLighting(ChunkWriter &w);
// The lamp posts of the section with those bounds (x and y).
void WriteDemoSectionLightPack(ChunkWriter &w, int section, float minX, float minY, float maxX, float maxY);
