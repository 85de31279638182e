#pragma once
// The demo circuit: a looped track of 1000 units (two straights of 300 joined by
// two half circles) in the region "DEMO", described in tables and written with
// the track data writer. Its track record goes into the global bundle; its other
// data into the region bundle, the route, path and marker files, the stream file
// and the precull script.
#include "base/bVector.h"
#include "tools/DemoData.h"
#include "tools/TrackDataWriter.h"

#include <cstdint>
#include <string>
#include <vector>

const int DEMO_TRACK_NUMBER = 1201;
// The circuit as the quick race lists it (same region and roads), and free roam over its region.
const int DEMO_LISTED_TRACK_NUMBER = 4021;
const int DEMO_FREE_ROAM_TRACK_NUMBER = 4000;
// The circuit listed a second time, as the harbour loop (same region, roads and route).
const int DEMO_SECOND_LISTED_TRACK_NUMBER = 4177;
// The shops' dyno: the performance-tuning event over the circuit's region, its one car standing on
// the rollers at the circuit's first grid slot.
const int DEMO_DYNO_TRACK_NUMBER = 4706;
// The circuit's "TUNNEL" path zone, by distance along the course (on the top straight).
const float DEMO_TUNNEL_START = 420.0f;
const float DEMO_TUNNEL_END = 520.0f;
// The overpass path zone: a road bridge 12 units wide crossing the course,
// its deck DEMO_OVERPASS_HEIGHT above the road.
const float DEMO_OVERPASS_START = 244.0f;
const float DEMO_OVERPASS_END = 256.0f;
const float DEMO_OVERPASS_HEIGHT = 7.0f;
const float DEMO_TRACK_LENGTH = 1000.0f;
const int DEMO_SECTIONS_PER_LETTER = 10;

extern const char *const DemoTrackRegion;

// The demo's track records in table order: the circuit's event, the circuit listed for the
// quick race, free roam, the circuit listed again (also the quick race's drift course) and the
// dyno.
std::vector<TrackInfo> GetDemoTrackInfos();
// Appends the track record chunk of the global bundle to a chunk tree (after
// padding that keeps its records on their boundary).
void AppendDemoTrackInfoChunks(std::vector<uint8_t> *tree);
// The region bundle, routes, paths, markers, stream file and precull script.
std::vector<DemoFile> BuildDemoTrackFiles();

// The centre line at a track distance (0 at the start line, counter-clockwise),
// moved sideways by lateral units (positive: to the left of the driving direction).
bVector2 GetDemoTrackPoint(float distance, float lateral);
// The unit driving direction there.
bVector2 GetDemoTrackDirection(float distance);
// The track distance whose centre-line point lies nearest a point, searched in
// quarter units from 10 before to 20 past a guess (a car's last distance).
float FindDemoTrackDistance(const bVector2 &point, float guess);
// The eight starting positions behind the start line (z = 0), in grid order.
std::vector<bVector3> GetDemoStartPositions();
// The drivable sections and their collision numbers.
std::vector<int> GetDemoDrivableSections();
// The road network of the region: the course, its side roads, the service
// road crossing the side road, their links, intersections and emitters.
struct RoadNetworkDesc;
RoadNetworkDesc BuildDemoRoadNetwork();
// The highest lane speed the course posts (m/s): its racing lines' away from the bends.
int GetDemoCourseHighestLaneSpeed();

struct DemoTrigger
{
    uint32_t EventType;
    std::string KeyName;
    bVector3 Centre;
    float Radius;
    int Section;
};

std::vector<DemoTrigger> GetDemoTriggers();

// The career's zones of free roam's paths (their kinds, keys and corners), in the paths' order.
struct PathZoneDesc;
std::vector<PathZoneDesc> GetDemoFreeRoamZones();

// The section trees of the stream file, by section number.
std::vector<std::pair<int, std::vector<uint8_t>>> BuildDemoSectionTrees();

// What a test loads to race on the demo circuit, in load order: the global
// track record, the region bundle, the route and paths (and the starting
// markers when asked), then the section trees.
std::vector<std::vector<uint8_t>> BuildDemoTrackLoadSet(bool withMarkers);
