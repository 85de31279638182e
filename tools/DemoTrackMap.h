#pragma once
// The demo circuit's track map: a square texture "TRACKMAP<event id>" drawn from the region's road
// network (every road segment a band of its width), carried by the track-map bundle
// "TRACKS\\TRACKMAP<event id>.bin", and the placement the track record gives the minimap.
#include <cstdint>
#include <vector>

struct DemoTrackMapPlacement
{
    float OriginX, OriginY;   // the map's top-left corner in the world (y grows up the map)
    float Size;               // world units across the square map
    float ZoomReference;      // the minimap's window is 0.3 / this of the map across
};

// The square around the road network with a margin, and a window of about 200 units.
DemoTrackMapPlacement GetDemoTrackMapPlacement();
// The track-map bundle of an event.
std::vector<uint8_t> BuildDemoTrackMapBundle(int eventId);
