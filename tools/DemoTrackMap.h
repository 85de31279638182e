#pragma once
// The demo circuit's track map: a square texture "TRACKMAP<event id>" drawn from the region's road
// network (every road segment a band of its width), carried by the track-map bundle
// "TRACKS\\TRACKMAP<event id>.bin", and the placement the track record gives the minimap.
#include <cstdint>
#include <vector>

// The side of the demo's track map textures, in texels.
const int DEMO_MAP_TEXELS = 256;

struct DemoTrackMapPlacement
{
    float OriginX, OriginY;   // the map's top-left corner in the world (y grows up the map)
    float Size;               // world units across the square map
    float ZoomReference;      // the minimap's window is 0.3 / this of the map across
};

// The square around the road network with a margin, and a window of about 200 units.
DemoTrackMapPlacement GetDemoTrackMapPlacement();
// The track-map bundle of an event: the minimap's flat drawing of every road.
std::vector<uint8_t> BuildDemoTrackMapBundle(int eventId);
std::vector<uint32_t> DrawDemoMinimapTexels();
// Every step-th texel of every step-th row: a smaller copy of a map.
std::vector<uint32_t> ShrinkDemoTrackMap(const std::vector<uint32_t> &texels, int step);

// The map of a listed track as the track lists show it, over the same placement: the region's
// roads light with dark edges on a shaded ground, and with course set the circuit in amber with its
// start line (free roam's map has no course; the listed circuit keeps the event's drawing, which its
// races show on the minimap). Texels 0xAARRGGBB, rows from the north.
std::vector<uint32_t> DrawDemoTrackMapTexels(bool course);
// The bundle "TRACKS\\TRACKMAP<number>.bin" holding the square texture "TRACKMAP<number>", side x
// side texels.
std::vector<uint8_t> BuildTrackMapBundle(int number, const std::vector<uint32_t> &texels,
                                         int side = DEMO_MAP_TEXELS);
// The circuit's window on the map, in map units (the map is TRACK_MAP_WINDOW_UNITS across).
const int TRACK_MAP_WINDOW_UNITS = 512;
void GetDemoCourseMapWindow(float *left, float *top, float *size);

