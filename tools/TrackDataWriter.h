#pragma once
// Writes the track world's data from readable descriptions: track information,
// the visible-section tables, section scenery, overrides and scenery groups,
// effect points, trigger spheres with their box tree, collision sections with
// their grids, polygon groups, the track path (nodes, zones, routes, barriers),
// the road network, track markers, the streaming section table, the stream file
// of section data and the precull script. Records the game reads in place are
// laid through the game's own record types; payloads are placed on the
// boundaries the readers expect.
#include "base/bVector.h"
#include "world/scenery/SceneryGroups.h"
#include "world/TrackInfo.h"

#include <cstdint>
#include <string>
#include <vector>

class ChunkWriter;

// Track information (0x34201).
TrackInfo MakeTrackInfo(int trackNumber, const char *region, const char *worldFolder, uint32_t flags);
// How the quick-race lists show a track: its icon category (0..5), layout (0 or 1) and whether it is
// kept out of the lists.
void SetTrackListing(TrackInfo &t, int category, int layout, bool excluded);
// The track's window on its 512 x 512 unit map (size 0: the whole map) and whether the map jumps
// to it rather than easing in.
void SetTrackMapWindow(TrackInfo &t, float left, float top, float size, bool zoomIn);
void WriteTrackInfoChunk(ChunkWriter &w, const std::vector<TrackInfo> &tracks);

// The visible-section tables (0x80034150).
struct VisibleSectionDesc
{
    int Number;
    std::vector<bVector2> Outline;
};

struct SectionListDesc
{
    int Key;                    // the section number, or the track number of a track section list
    std::vector<int> Sections;
};

struct VisibleSetDesc
{
    std::vector<int> Sections;
    std::vector<int> Extras;
};

struct TrackSectionsDesc
{
    int SectionsPerLetter = 10;
    std::vector<VisibleSectionDesc> Sections;
    std::vector<SectionListDesc> Neighbours;
    std::vector<SectionListDesc> TrackLists;
    std::vector<VisibleSetDesc> Sets;
};

void WriteTrackSectionsChunk(ChunkWriter &w, const TrackSectionsDesc &d);

// Effect points (0x34250).
struct EffectPointDesc
{
    int Type;
    bVector3 Position;
    float Value;
    bVector3 LightColour = bVector3(0.0f, 0.0f, 0.0f);  // a world light's (type 6)
    float LightOuter = 0.0f;
    float LightInner = 0.0f;
};

void WriteEffectPointChunk(ChunkWriter &w, const std::vector<EffectPointDesc> &points, uint32_t version = 2);

// Section scenery (0x80034100), the override table (0x34107) and groups (0x34108).
struct SceneryModelDesc
{
    std::string Names[3];  // levels of detail; empty: none
    float Radius;
};

struct SceneryInstanceDesc
{
    int Model;
    bVector3 Position;
    float HeadingDegrees;
    bVector3 HalfSize;       // of the box around the position
    uint16_t Flags;
    int VisibilityRow = -1;
};

struct SectionSceneryDesc
{
    int SectionNumber;
    std::vector<SceneryModelDesc> Models;
    std::vector<SceneryInstanceDesc> Instances;
    std::vector<uint16_t> OverridePairs;  // override index, instance index, ...
    int VisibilityRows = 0;
};

// The instance tree is built here: leaves of up to five instances under inner
// nodes of up to five children.
void WriteSectionSceneryChunk(ChunkWriter &w, const SectionSceneryDesc &d);
void WriteSceneryOverrideChunk(ChunkWriter &w, const std::vector<SceneryOverride> &overrides);

struct SceneryGroupDesc
{
    std::string Name;
    std::vector<uint16_t> Overrides;
    bool Active = false;  // the enabled flag as stored
};

void WriteSceneryGroupChunk(ChunkWriter &w, const std::vector<SceneryGroupDesc> &groups);

// Trigger spheres of a section (0x80036000); the box tree is one leaf holding
// every sphere.
struct TriggerSphereDesc
{
    uint32_t Id;
    uint32_t EventType;
    uint32_t Key;
    bVector3 Centre;
    float Radius;
};

void WriteSectionTriggerChunk(ChunkWriter &w, int sectionNumber, const std::vector<TriggerSphereDesc> &spheres,
                              uint32_t version = 2);

// Collision sections (0x80034130) and polygon groups (0x3412F).
struct CollisionPolygonDesc
{
    std::vector<bVector3> Vertices;  // 3 or 4, counter-clockwise seen from above for ground
    int Surface;
    uint8_t Flags = 0;               // 0x01, 0x02, 0x08, 0x40 as the game reads them
    int Group = 0;
};

// A vertical wall from a to b: its normal points to the left of a-b.
CollisionPolygonDesc MakeWallPolygon(const bVector2 &a, const bVector2 &b, int surface);

struct CollisionSectionDesc
{
    int SectionNumber;   // the collision number (drivable number + N)
    bVector2 Origin;
    int Width, Height;   // grid cells of 32 units
    std::vector<CollisionPolygonDesc> Polygons;
};

void WriteCollisionSectionChunk(ChunkWriter &w, const CollisionSectionDesc &d);
void WritePolygonGroupChunk(ChunkWriter &w, const std::vector<std::string> &groupNames);

// The track path (0x80034147).
struct PathLinkDesc
{
    int Node;
    int End;
};

struct PathNodeDesc
{
    std::string Key;
    std::vector<bVector2> Points;
    std::vector<PathLinkDesc> Links[2];
    uint8_t NearThreshold = 255;
    uint8_t FarThreshold = 255;
    std::vector<uint16_t> AllowKeys;
    std::vector<uint16_t> RefuseKeys;
    std::vector<int> Barriers;
};

struct PathZoneDesc
{
    int Type;
    std::vector<bVector2> Polygon;
    uint32_t Key = 0;
    uint32_t Value = 0;
    float Placement[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float AudioValue = 0.0f;
    std::vector<int> PredictionSections;  // a STREAMER_PREDICTION zone's sections (up to 4)
};

struct PathRouteDesc
{
    int Key;
    std::vector<bVector2> ControlPoints;
    bool Loop;
    bool Branch;
    int Width;
};

struct PathBarrierDesc
{
    bVector2 A, B;
    std::vector<std::string> Groups;
};

struct TrackPathDesc
{
    std::vector<PathNodeDesc> Nodes;
    std::vector<PathZoneDesc> Zones;   // written sorted by type
    std::vector<PathRouteDesc> Routes;
    std::vector<PathBarrierDesc> Barriers;
};

void WriteTrackPathChunk(ChunkWriter &w, const TrackPathDesc &d);

// The road network (0x34121 roads, 0x34122 links, 0x34123 pair records, 0x34124
// keyed records).
struct RoadSegmentDesc
{
    bVector3 Position;
    bVector2 Direction;
    float Length;
    float LeftHalfWidth, RightHalfWidth;
    uint32_t Permissions;     // the class bits of the segment flags
    int Links[2] = {-1, -1};  // link indices
    int PairRecord = 63;
    float Grade = 0.0f, CrossSlope = 0.0f;
    std::vector<float> LaneOffsets;  // units to the right of the centre line
    std::vector<int> LaneSpeeds;
};

struct RoadDesc
{
    int Id;
    int Kind;
    uint32_t Flags;
    std::string PathKey;
    std::vector<int> ClosedRouteKeys;
    std::vector<int> OpenRouteKeys;
    uint8_t Lanes[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};  // [direction][lane]: lane slots 2..5, 6..9
    std::vector<RoadSegmentDesc> Segments;
    // The two bytes of each direction's lane state, the racing line's flag pair
    // of that direction (Road::IsLaneSlotPresent): {keep, value}.
    uint8_t RacingLineFlags[2][2] = {{0, 1}, {0, 1}};
};

struct RoadLinkDesc
{
    int RoadA, SegmentA, RoadB, SegmentB;
    int TypeClass02, TypeClass1;     // also kept as the loaded types
    uint32_t Flags = 0;              // bits 18, 23, 26
};

struct RoadNetworkDesc
{
    std::vector<RoadDesc> Roads;
    std::vector<RoadLinkDesc> Links;
    std::vector<std::pair<int, int>> PairRecords;  // road ids
    std::vector<int> KeyedRecords;                  // road ids
    // The whole bytes of records, by index, as tools/AIDataWriter writes the
    // AI's fields; the road ids above are written over them. Records beyond
    // these are zero but for their ids.
    std::vector<std::vector<uint8_t>> PairRecordBytes;
    std::vector<std::vector<uint8_t>> KeyedRecordBytes;
};

void WriteRoadChunks(ChunkWriter &w, const RoadNetworkDesc &d);

// Track markers (0x34146).
struct TrackMarkerDesc
{
    std::string Name;
    int Ordinal;
    bVector3 Position;
    uint16_t Heading;
    int TrackNumber;
};

void WriteTrackMarkerChunk(ChunkWriter &w, const std::vector<TrackMarkerDesc> &markers);

// The streaming section table (0x34110) and the stream file it describes.
struct StreamingSectionDesc
{
    int Number;
    int FileIndex;
    uint32_t Offset;
    uint32_t Size;
    uint32_t MemorySize;
    int BasePriority;
};

void WriteStreamingSectionChunk(ChunkWriter &w, const std::vector<StreamingSectionDesc> &sections);

// Section groups (0x34113): sections laid together in stream file 1 and read
// with one request.
struct SectionGroupMemberDesc
{
    int Number;
    uint32_t Offset;  // in the group block, a multiple of 128
};

struct SectionGroupDesc
{
    std::string Name;
    uint32_t FileOffset;
    uint32_t TotalSize;
    std::vector<SectionGroupMemberDesc> Members;
};

void WriteSectionGroupChunk(ChunkWriter &w, const std::vector<SectionGroupDesc> &groups);

// The look-ahead barrier lines of the streamer (0x34112).
struct StreamingBarrierDesc
{
    bVector2 A, B;
};

void WriteStreamingBarrierChunk(ChunkWriter &w, const std::vector<StreamingBarrierDesc> &lines);

struct StreamSectionData
{
    int Number;
    std::vector<uint8_t> Tree;  // the section's chunk tree
};

// Lays the sections' trees one after another on 128-byte boundaries and fills
// the table entries of stream file 1.
std::vector<uint8_t> BuildStreamFile(const std::vector<StreamSectionData> &sections,
                                     std::vector<StreamingSectionDesc> *entries);

// The precull script ("PRECULL:" records).
struct PrecullRecordDesc
{
    std::string Region;
    bool Set;
    bVector3 Position;
};

std::string BuildPrecullScript(const std::vector<PrecullRecordDesc> &records);
