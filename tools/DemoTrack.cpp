#include "tools/DemoTrack.h"

#include "tools/DemoCareerData.h"
#include "tools/DemoWorldAnimations.h"

#include "tools/DemoEffectData.h"
#include "tools/DemoLighting.h"

#include "base/StringHash.h"
#include "world/roads/RoadNetwork.h"
#include "tools/DemoTrackMap.h"
#include "world/roads/TrackTrafficSettings.h"
#include "world/scenery/SceneryInstance.h"
#include "tools/DemoTextureData.h"
#include "world/surfaces/SurfaceType.h"
#include "world/sections/TopologySectionTable.h"
#include "world/paths/TrackPathRecords.h"
#include "world/events/WorldEvents.h"
#include "tools/AIDataWriter.h"
#include "tools/BundleWriter.h"
#include "tools/DemoRaceMarkers.h"
#include "tools/DemoSceneMeshes.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoCollisionData.h"
#include "tools/DemoLighting.h"
#include "tools/DemoReplayData.h"
#include "tools/DemoWeatherData.h"
#include "tools/TrackDataWriter.h"

#include <cmath>
#include <cstring>

const char *const DemoTrackRegion = "DEMO";

// The course: two straights of 300 at y = 300 -+ R joined by half circles of
// radius R = 200 / pi around (250, 300) and (550, 300); 1000 units in all,
// driven counter-clockwise from the start line at (380, 300 - R).
static const float kRadius = 200.0f / 3.14159265f;
static const float kCentreY = 300.0f;
static const float kLeftCentreX = 250.0f;
static const float kRightCentreX = 550.0f;
static const float kStartX = 380.0f;

// The parts of the course: where each begins, its length, and for the half
// circles the centre and starting angle.
struct DemoCoursePart
{
    float Start;
    float Length;
    bool Curve;
    float CentreX;
    float StartAngle;
};

static const DemoCoursePart sCourse[] = {
    {0.0f, 170.0f, false, 0.0f, 0.0f},                    // bottom straight, east, to x = 550
    {170.0f, 200.0f, true, kRightCentreX, -1.57079633f},  // right half circle
    {370.0f, 300.0f, false, 0.0f, 0.0f},                  // top straight, west
    {670.0f, 200.0f, true, kLeftCentreX, 1.57079633f},    // left half circle
    {870.0f, 130.0f, false, 0.0f, 0.0f},                  // bottom straight back to the start line
};

// Half widths: road, then grass to the walls.
static const float kRoadHalfWidth = 6.0f;
static const float kWallOffset = 12.0f;

// Drivable sections A1..A4: quarters of the area around the course, split at
// x = 400 and y = 300, where the course crosses them square on.
struct DemoSectionDesc
{
    int Number;
    float MinX, MinY, MaxX, MaxY;
};

static const DemoSectionDesc sSections[] = {
    {101, 150.0f, 200.0f, 400.0f, 300.0f},
    {102, 400.0f, 200.0f, 650.0f, 300.0f},
    {103, 400.0f, 300.0f, 650.0f, 400.0f},
    {104, 150.0f, 300.0f, 400.0f, 400.0f},
};

// Scenery models: three levels of detail and a radius.
static const struct
{
    const char *Name;
    float Radius;
} sSceneryModels[] = {
    {"DEMO_TREE", 4.0f},
    {"DEMO_GRANDSTAND", 20.0f},
    {"DEMO_BARRICADE", 3.0f},
    {"DEMO_LAMP", 2.0f},
};

// Scenery placed by track distance and side (positive lateral: the infield).
struct DemoSceneryDesc
{
    int Model;
    float Distance;
    float Lateral;
    float HalfSize;
    uint16_t Flags;
};

static const DemoSceneryDesc sScenery[] = {
    {0, 930.0f, -20.0f, 4.0f, 0x60},   {0, 950.0f, -20.0f, 4.0f, 0x60}, {0, 970.0f, -22.0f, 4.0f, 0x60},
    {1, 990.0f, -35.0f, 20.0f, 0x60},  {3, 5.0f, -14.0f, 2.0f, 0x60},   {3, 900.0f, -14.0f, 2.0f, 0x60},
    {2, 60.0f, -16.0f, 3.0f, 0x70},    {2, 64.0f, -16.0f, 3.0f, 0x70},  // the BARRIERS_1201 barricades, hidden
    {0, 120.0f, -20.0f, 4.0f, 0x60},   {0, 230.0f, -20.0f, 4.0f, 0x60}, {3, 300.0f, 14.0f, 2.0f, 0x60},
    {0, 420.0f, -20.0f, 4.0f, 0x60},   {1, 560.0f, -35.0f, 20.0f, 0x60}, {0, 700.0f, -20.0f, 4.0f, 0x60},
    {3, 800.0f, 14.0f, 2.0f, 0x60},
};

// The start and finish, at track distance 0: the line across the road and the gantry over it
// (scenery only: nothing collides with them), by model name and the half size of their boxes.
static const struct
{
    const char *Model;
    float Radius, HalfSize;
} sStartFinish[] = {
    {"DEMO_START_LINE", 8.0f, 8.0f},
    {"DEMO_GANTRY", 10.0f, 10.0f},
};

// Trigger spheres: a bush beside the course and the start gate.
static const struct
{
    uint32_t EventType;
    const char *Key;
    float Distance, Lateral, Height, Radius;
} sTriggers[] = {
    {EVENT_TRIGGER_BUSH, "DEMO_BUSH_1", 920.0f, -9.0f, 0.5f, 2.5f},
    {EVENT_TRIGGER_HOOK, "DEMO_START_GATE", 0.0f, 0.0f, 1.0f, 6.0f},
    // Lampposts along the bottom straight, just off the road: the player's car whooshes past them.
    {EVENT_TRIGGER_HOOK, "LAMPPOST", 40.0f, -9.0f, 4.0f, 10.0f},
    {EVENT_TRIGGER_HOOK, "LAMPPOST", 80.0f, -9.0f, 4.0f, 10.0f},
    {EVENT_TRIGGER_HOOK, "LAMPPOST", 120.0f, -9.0f, 4.0f, 10.0f},
};

// Effect points: a world light (colour, outer and inner fade distances) and a
// point of type 0 with value 0 (read as 5).
static const struct
{
    int Type;
    float Distance, Lateral, Height, Value;
    float Red, Green, Blue, Outer, Inner;
} sEffectPoints[] = {
    {6, 940.0f, -14.0f, 8.0f, 1.0f, 255.0f, 220.0f, 160.0f, 80.0f, 10.0f},
    {0, 520.0f, -14.0f, 6.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
};

// The path: eight nodes of 125 units with a point every 5 units.
static const int kPathNodes = 8;
static const float kPathNodeLength = 125.0f;
static const float kPathPointSpacing = 5.0f;

// The race route: control points by track distance; the last closes the loop.
static const float sRouteControlDistances[] = {0.0f, 250.0f, 500.0f, 750.0f, 0.0f};

// Track markers: name, track distance and lateral offset.
static const struct
{
    const char *Name;
    float Distance;
} sLineMarkers[] = {
    {"ForwardStartLine", 0.0f},
    {"ForwardSplitLine1", 250.0f},
    {"ForwardSplitLine2", 500.0f},
    {"ForwardSplitLine3", 750.0f},
};

// Precull records: region, SET or CLR, position.
static const struct
{
    const char *Region;
    bool Set;
    float X, Y;
} sPrecull[] = {
    {"DEMO", true, 380.0f, 236.0f},
    {"OTHR", true, 550.0f, 300.0f},
    {"DEMO", true, 250.0f, 300.0f},
    {"DEMO", false, 250.0f, 300.0f},
};

static const DemoCoursePart &PartAt(float s)
{
    for (const DemoCoursePart &p : sCourse)
        if (s < p.Start + p.Length)
            return p;
    return sCourse[4];
}

static float Wrap(float s)
{
    float w = std::fmod(s, DEMO_TRACK_LENGTH);
    return w < 0.0f ? w + DEMO_TRACK_LENGTH : w;
}

bVector2 GetDemoTrackDirection(float distance)
{
    const float s = Wrap(distance);
    const DemoCoursePart &p = PartAt(s);
    if (!p.Curve)
        return p.Start == 370.0f ? bVector2(-1.0f, 0.0f) : bVector2(1.0f, 0.0f);
    const float a = p.StartAngle + (s - p.Start) / kRadius;
    return bVector2(-std::sin(a), std::cos(a));
}

float FindDemoTrackDistance(const bVector2 &point, float guess)
{
    float best = guess, bestGap = 1e30f;
    for (float s = guess - 10.0f; s <= guess + 20.0f; s += 0.25f)
    {
        const bVector2 c = GetDemoTrackPoint(s, 0.0f);
        const float gap = (c.x - point.x) * (c.x - point.x) + (c.y - point.y) * (c.y - point.y);
        if (gap < bestGap)
        {
            best = s;
            bestGap = gap;
        }
    }
    return best;
}

bVector2 GetDemoTrackPoint(float distance, float lateral)
{
    const float s = Wrap(distance);
    const DemoCoursePart &p = PartAt(s);
    bVector2 centre;
    if (!p.Curve)
    {
        if (p.Start == 0.0f)
            centre = bVector2(kStartX + s, kCentreY - kRadius);
        else if (p.Start == 370.0f)
            centre = bVector2(kRightCentreX - (s - p.Start), kCentreY + kRadius);
        else
            centre = bVector2(kLeftCentreX + (s - p.Start), kCentreY - kRadius);
    }
    else
    {
        const float a = p.StartAngle + (s - p.Start) / kRadius;
        centre = bVector2(p.CentreX + kRadius * std::cos(a), kCentreY + kRadius * std::sin(a));
    }
    const bVector2 d = GetDemoTrackDirection(s);
    return centre + bVector2(-d.y, d.x) * lateral;
}

static bVector3 Point3(float distance, float lateral, float height)
{
    const bVector2 p = GetDemoTrackPoint(distance, lateral);
    return bVector3(p.x, p.y, height);
}

static uint16_t HeadingAt(float distance)
{
    const bVector2 d = GetDemoTrackDirection(distance);
    const float turns = std::atan2(d.y, d.x) / 6.28318531f;
    return (uint16_t)(int)std::lround((turns < 0.0f ? turns + 1.0f : turns) * 65536.0f);
}

std::vector<bVector3> GetDemoStartPositions()
{
    std::vector<bVector3> positions;
    for (int row = 0; row < 4; row++)
        for (int column = 0; column < 2; column++)
            positions.push_back(Point3(DEMO_TRACK_LENGTH - 6.0f - 8.0f * row, column == 0 ? 3.0f : -3.0f, 0.0f));
    return positions;
}

std::vector<int> GetDemoDrivableSections()
{
    std::vector<int> numbers;
    for (const DemoSectionDesc &s : sSections)
        numbers.push_back(s.Number);
    return numbers;
}

// The section whose rectangle holds a point (the course never runs along an edge).
static int SectionAt(const bVector2 &p)
{
    for (const DemoSectionDesc &s : sSections)
        if (p.x >= s.MinX && p.x < s.MaxX && p.y >= s.MinY && p.y < s.MaxY)
            return s.Number;
    return 0;
}

std::vector<DemoTrigger> GetDemoTriggers()
{
    std::vector<DemoTrigger> triggers;
    for (const auto &t : sTriggers)
    {
        const bVector3 c = Point3(t.Distance, t.Lateral, t.Height);
        triggers.push_back({t.EventType, t.Key, c, t.Radius, SectionAt(bVector2(c.x, c.y))});
    }
    return triggers;
}

static TrackInfo MakeDemoTrackInfo()
{
    TrackInfo t = MakeTrackInfo(DEMO_TRACK_NUMBER, DemoTrackRegion, "TRACKS\\DEMO", TRACKINFO_KIND_BIT0);
    t.DynamicTextureNumber = 1;
    t.RenderSettingsKey = DEMO_LIGHTING_KEY;
    t.RouteLength = (uint32_t)DEMO_TRACK_LENGTH;
    t.ReferenceTimeForward = 60000.0f;
    t.ReferenceTimeReverse = 60000.0f;
    t.StartHeading = HeadingAt(0.0f);
    t.SecondStartHeading = HeadingAt(0.0f);
    const DemoTrackMapPlacement map = GetDemoTrackMapPlacement();
    t.MapX = map.OriginX;
    t.MapY = map.OriginY;
    t.MapScale = map.Size;
    t.MapZoomReference = map.ZoomReference;
    for (int slot = 0; slot < 6; slot++)
        t.StartPlaces[0][slot] = (int16_t)slot;
    t.ObjectCounts[0] = 4;
    // Traffic drivers by traffic level and direction: the demo loop holds 16
    // cars at levels 1 to 3 (the race takes at most 16 of what is asked).
    for (int level = 1; level < 4; level++)
        t.ObjectCounts[2 * level] = t.ObjectCounts[2 * level + 1] = (uint8_t)(12 + 4 * level);
    t.CatchUpDistance[0] = t.CatchUpDistance[1] = 100.0f;
    // The grid is two cars wide with rows 8 m apart: the racers steer round
    // one another (and pass and react to hits) from the start, not only once
    // the race's hold on its grid cars has run out.
    t.TrackOption = 1;
    return t;
}

// The circuit again as the quick race lists it: the same region, roads and par times, with its
// icon category, the circuit race type and its window on the track map.
static TrackInfo MakeDemoListedCircuitInfo(int trackNumber)
{
    TrackInfo t = MakeDemoTrackInfo();
    t.TrackNumber = (int16_t)trackNumber;
    SetTrackListing(t, 0, 0, false);
    float left = 0.0f, top = 0.0f, size = 0.0f;
    GetDemoCourseMapWindow(&left, &top, &size);
    SetTrackMapWindow(t, left, top, size, false);
    return t;
}

// Free roam over the circuit's region: no race type, no route, the whole map.
static TrackInfo MakeDemoFreeRoamInfo()
{
    TrackInfo t = MakeTrackInfo(DEMO_FREE_ROAM_TRACK_NUMBER, DemoTrackRegion, "TRACKS\\DEMO", 0);
    t.DynamicTextureNumber = 1;
    t.RenderSettingsKey = DEMO_LIGHTING_KEY;
    const DemoTrackMapPlacement map = GetDemoTrackMapPlacement();
    t.MapX = map.OriginX;
    t.MapY = map.OriginY;
    t.MapScale = map.Size;
    t.MapZoomReference = map.ZoomReference;
    SetTrackListing(t, 0, 0, false);
    SetTrackMapWindow(t, 0.0f, 0.0f, 0.0f, false);
    return t;
}

// The dyno event over the circuit's region: no race type, no window of the track lists, the
// circuit's start heading, one car.
static TrackInfo MakeDemoDynoInfo()
{
    TrackInfo t = MakeDemoFreeRoamInfo();
    t.TrackNumber = (int16_t)DEMO_DYNO_TRACK_NUMBER;
    t.StartHeading = HeadingAt(0.0f);
    t.SecondStartHeading = HeadingAt(0.0f);
    t.StartPlaces[0][0] = 0;
    return t;
}

std::vector<TrackInfo> GetDemoTrackInfos()
{
    // The second listed circuit is the drift race's course too: the quick race's drift lists it.
    TrackInfo drift = MakeDemoListedCircuitInfo(DEMO_SECOND_LISTED_TRACK_NUMBER);
    drift.Flags |= TRACKINFO_KIND_BIT3;
    return {MakeDemoTrackInfo(), MakeDemoListedCircuitInfo(DEMO_LISTED_TRACK_NUMBER), MakeDemoFreeRoamInfo(), drift,
            MakeDemoDynoInfo()};
}

void AppendDemoTrackInfoChunks(std::vector<uint8_t> *tree)
{
    // The chunk is written as if from the tree's end, so its alignment holds there.
    ChunkWriter w;
    w.Bytes().WriteFill(0, tree->size());
    WriteTrackInfoChunk(w, GetDemoTrackInfos());
    tree->insert(tree->end(), w.Bytes().Data() + tree->size(), w.Bytes().Data() + w.Bytes().Size());
}

// The road, grass and wall polygons of one 10-unit piece of the course.
static void AddCoursePiece(float s0, float s1, std::vector<CollisionPolygonDesc> *polygons)
{
    const float lanes[4] = {-kWallOffset, -kRoadHalfWidth, kRoadHalfWidth, kWallOffset};
    const int surfaces[3] = {SURFACE_GRASS, SURFACE_ROAD, SURFACE_GRASS};
    for (int band = 0; band < 3; band++)
    {
        CollisionPolygonDesc p;
        p.Vertices = {Point3(s0, lanes[band], 0.0f), Point3(s1, lanes[band], 0.0f), Point3(s1, lanes[band + 1], 0.0f),
                      Point3(s0, lanes[band + 1], 0.0f)};
        p.Surface = surfaces[band];
        polygons->push_back(p);
    }
    // The walls face the road: the outer one runs with the course, the inner one against it.
    polygons->push_back(
        MakeWallPolygon(GetDemoTrackPoint(s0, -kWallOffset), GetDemoTrackPoint(s1, -kWallOffset), SURFACE_SOLID_WALL));
    polygons->push_back(
        MakeWallPolygon(GetDemoTrackPoint(s1, kWallOffset), GetDemoTrackPoint(s0, kWallOffset), SURFACE_SOLID_WALL));
}

static std::vector<uint8_t> BuildCollisionTree(const DemoSectionDesc &section)
{
    CollisionSectionDesc d;
    d.SectionNumber = section.Number + DEMO_SECTIONS_PER_LETTER;
    d.Origin = bVector2(section.MinX, section.MinY);
    d.Width = (int)std::ceil((section.MaxX - section.MinX) / COLLISION_CELL_SIZE);
    d.Height = (int)std::ceil((section.MaxY - section.MinY) / COLLISION_CELL_SIZE);
    for (float s = 0.0f; s < DEMO_TRACK_LENGTH; s += 10.0f)
        if (SectionAt(GetDemoTrackPoint(s + 5.0f, 0.0f)) == section.Number)
            AddCoursePiece(s, s + 10.0f, &d.Polygons);
    // A barricade wall of the barrier group across the side road's mouth.
    if (section.Number == 102)
    {
        CollisionPolygonDesc gate = MakeWallPolygon(GetDemoTrackPoint(56.0f, -kWallOffset - 2.0f),
                                                    GetDemoTrackPoint(64.0f, -kWallOffset - 2.0f), SURFACE_SOLID_WALL);
        gate.Group = 1;
        d.Polygons.push_back(gate);
    }
    ChunkWriter w;
    WriteCollisionSectionChunk(w, d);
    return w.Bytes().Bytes();
}

// The course solid's box (as the demo solid pack writes it) and its radius.
static const bVector3 kCourseCentre(400.0f, 300.0f, 0.5f * DEMO_WALL_HEIGHT);
static const bVector3 kCourseHalfSize(270.0f, 120.0f, 0.5f * DEMO_WALL_HEIGHT);
static const float kCourseRadius = 300.0f;

static std::vector<uint8_t> BuildSceneryTree(const DemoSectionDesc &section)
{
    SectionSceneryDesc d;
    d.SectionNumber = section.Number;
    for (const auto &m : sSceneryModels)
    {
        const std::string name = m.Name;
        d.Models.push_back({{name + "_LOD0", name, name + "_LOD2"}, m.Radius});
    }
    for (const DemoSceneryDesc &s : sScenery)
    {
        const bVector3 p = Point3(s.Distance, s.Lateral, 0.0f);
        if (SectionAt(bVector2(p.x, p.y)) != section.Number)
            continue;
        const bVector2 dir = GetDemoTrackDirection(s.Distance);
        const float heading = std::atan2(dir.y, dir.x) * 180.0f / 3.14159265f;
        d.Instances.push_back({s.Model, p, heading, bVector3(s.HalfSize, s.HalfSize, s.HalfSize), s.Flags, -1});
    }
    AddDemoPropScenery(section.Number, &d);
    // The course is one solid in world coordinates (drawn without a matrix), its box the solid's:
    // it belongs to the section of the grid, so that the start always shows it
    // (after the props, whose instance numbers are fixed). The rear-view mirror and the road
    // reflection draw a set's second model: the course's is the course itself.
    const int courseModel = (int)d.Models.size();
    d.Models.push_back({{"", DemoCourseSolidName, DemoCourseSolidName}, kCourseRadius});
    const bVector3 grid = Point3(DEMO_TRACK_LENGTH - 6.0f, 0.0f, 0.0f);
    if (section.Number == SectionAt(bVector2(grid.x, grid.y)))
        d.Instances.push_back({courseModel, kCourseCentre, 0.0f, kCourseHalfSize,
                               (uint16_t)(SCENERY_FLAG_VIEW_KINDS | SCENERY_FLAG_NO_MATRIX), -1});
    // The start and finish last of all, so that every other instance keeps its number.
    const bVector3 line = Point3(0.0f, 0.0f, 0.0f);
    if (section.Number == SectionAt(bVector2(line.x, line.y)))
    {
        const bVector2 dir = GetDemoTrackDirection(0.0f);
        const float heading = std::atan2(dir.y, dir.x) * 180.0f / 3.14159265f;
        for (const auto &f : sStartFinish)
        {
            const std::string name = f.Model;
            d.Models.push_back({{name + "_LOD0", name, name + "_LOD2"}, f.Radius});
            d.Instances.push_back({(int)d.Models.size() - 1, line, heading, bVector3(f.HalfSize, f.HalfSize, f.HalfSize),
                                   (uint16_t)SCENERY_FLAG_VIEW_KINDS, -1});
        }
    }
    ChunkWriter w;
    WriteSectionSceneryChunk(w, d);
    WriteDemoSectionProps(w, section.Number);
    std::vector<TriggerSphereDesc> spheres;
    uint32_t id = 1;
    for (const DemoTrigger &t : GetDemoTriggers())
        if (t.Section == section.Number)
            spheres.push_back({id++, t.EventType, bStringHash(t.KeyName.c_str()), t.Centre, t.Radius});
    if (!spheres.empty())
        WriteSectionTriggerChunk(w, section.Number, spheres);
    WriteDemoSectionLightPack(w, section.Number, section.MinX, section.MinY, section.MaxX, section.MaxY);
    WriteDemoSectionFlarePack(w, section.Number, section.MinX, section.MinY, section.MaxX, section.MaxY);
    return w.Bytes().Bytes();
}

std::vector<std::pair<int, std::vector<uint8_t>>> BuildDemoSectionTrees()
{
    std::vector<std::pair<int, std::vector<uint8_t>>> trees;
    for (const DemoSectionDesc &s : sSections)
        trees.push_back({s.Number, BuildSceneryTree(s)});
    for (const DemoSectionDesc &s : sSections)
        trees.push_back({s.Number + DEMO_SECTIONS_PER_LETTER, BuildCollisionTree(s)});
    return trees;
}

// The indices of a section's instances of a model (all of them for -1), in their order.
static std::vector<uint16_t> SceneryInstances(int section, int model)
{
    std::vector<uint16_t> indices;
    uint16_t index = 0;
    for (const DemoSceneryDesc &s : sScenery)
    {
        const bVector3 p = Point3(s.Distance, s.Lateral, 0.0f);
        if (SectionAt(bVector2(p.x, p.y)) != section)
            continue;
        if (model < 0 || s.Model == model)
            indices.push_back(index);
        index++;
    }
    return indices;
}

// The collision sections lie one after another in the stream file: one group
// reads them with one request.
static std::vector<SectionGroupDesc> BuildSectionGroups(const std::vector<StreamingSectionDesc> &streaming)
{
    SectionGroupDesc group = {"DEMO_COLL", 0, 0, {}};
    uint32_t end = 0;
    for (const StreamingSectionDesc &e : streaming)
    {
        if (e.Number < 100 + DEMO_SECTIONS_PER_LETTER + 1 || e.Number >= 100 + 2 * DEMO_SECTIONS_PER_LETTER)
            continue;
        if (group.Members.empty())
            group.FileOffset = e.Offset;
        group.Members.push_back({e.Number, e.Offset - group.FileOffset});
        end = e.Offset + e.Size;
    }
    group.TotalSize = end - group.FileOffset;
    return {group};
}

// The circuit's traffic settings (chunk 0x34125): placements keep 80 m from the other cars
// either way round, and a third of the traffic drives against the race from level 2 on.
static void WriteDemoTrafficSettings(ChunkWriter &w)
{
    // The same for the circuit as the quick race lists it.
    const TrackTrafficSettings settings[3] = {
        {DEMO_TRACK_NUMBER, {80.0f, 80.0f}, {0.0f, 0.0f, 0.33f, 0.33f}, {0, 0, 0, 0}},
        {DEMO_LISTED_TRACK_NUMBER, {80.0f, 80.0f}, {0.0f, 0.0f, 0.33f, 0.33f}, {0, 0, 0, 0}},
        {DEMO_SECOND_LISTED_TRACK_NUMBER, {80.0f, 80.0f}, {0.0f, 0.0f, 0.33f, 0.33f}, {0, 0, 0, 0}},
    };
    w.AddChunk(BCHUNK_TRACK_TRAFFIC_SETTINGS, settings, sizeof(settings));
}

static std::vector<uint8_t> BuildRegionBundle(const std::vector<StreamingSectionDesc> &streaming)
{
    ChunkWriter w;
    TrackSectionsDesc sections;
    sections.SectionsPerLetter = DEMO_SECTIONS_PER_LETTER;
    std::vector<int> all = GetDemoDrivableSections();
    for (const DemoSectionDesc &s : sSections)
    {
        sections.Sections.push_back(
            {s.Number, {bVector2(s.MinX, s.MinY), bVector2(s.MaxX, s.MinY), bVector2(s.MaxX, s.MaxY), bVector2(s.MinX, s.MaxY)}});
        sections.Neighbours.push_back({s.Number, all});
    }
    sections.TrackLists.push_back({DEMO_TRACK_NUMBER, all});
    // The listed circuit and free roam drive the whole region too.
    sections.TrackLists.push_back({DEMO_LISTED_TRACK_NUMBER, all});
    sections.TrackLists.push_back({DEMO_FREE_ROAM_TRACK_NUMBER, all});
    sections.TrackLists.push_back({DEMO_SECOND_LISTED_TRACK_NUMBER, all});
    sections.TrackLists.push_back({DEMO_DYNO_TRACK_NUMBER, all});
    sections.Sets.push_back({all, {}});
    WriteTrackSectionsChunk(w, sections);

    std::vector<EffectPointDesc> points;
    for (const auto &e : sEffectPoints)
        points.push_back({e.Type, Point3(e.Distance, e.Lateral, e.Height), e.Value, bVector3(e.Red, e.Green, e.Blue),
                          e.Outer, e.Inner});
    WriteEffectPointChunk(w, points);

    // The barricades of BARRIERS_1201: hidden until the group is switched on.
    const int barricadeSection = SectionAt(GetDemoTrackPoint(60.0f, -16.0f));
    // The props' overrides come first.
    std::vector<SceneryOverride> overrides;
    std::vector<SceneryGroupDesc> groups;
    AddDemoPropOverrides((int)SceneryInstances(DEMO_PROP_SECTION, -1).size(), &overrides, &groups);
    std::vector<uint16_t> groupOverrides;
    for (uint16_t instance : SceneryInstances(barricadeSection, 2))
    {
        groupOverrides.push_back((uint16_t)overrides.size());
        overrides.push_back({(int16_t)barricadeSection, (int16_t)instance, (uint16_t)(0x60 | SCENERY_FLAG_HIDDEN), {0, 0}});
    }
    WriteSceneryOverrideChunk(w, overrides);
    const std::string group = "BARRIERS_" + std::to_string(DEMO_TRACK_NUMBER);
    groups.push_back({group, groupOverrides});
    WriteSceneryGroupChunk(w, groups);
    WriteDemoPropTypes(w);
    WritePolygonGroupChunk(w, {"DEMO_ALWAYS", group});
    WriteStreamingSectionChunk(w, streaming);
    WriteSectionGroupChunk(w, BuildSectionGroups(streaming));
    // The region carries its roads: the track load builds them for each race.
    WriteRoadChunks(w, BuildDemoRoadNetwork());
    WriteDemoTrafficSettings(w);
    WriteDemoAttributeTables(w);
    WriteDemoTrackTextureChunks(w);
    WriteDemoParticleChunk(w);
    WriteDemoRegionLighting(w);
    WriteDemoWorldAnimationChunks(w);
    return w.Bytes().Bytes();
}

// Traffic types of the circuit: the south half of the loop is traffic type 0, the north half
// type 1. Each zone keeps, per traffic level, the index of its traffic spawn-distance range
// (the AI tuning's pairs) in the four words at +4; -1 places no traffic on the roads near the
// players at that level. At the boot race's level 1 traffic is placed 260-340 m (south) and
// 300-420 m (north) along the roads from the player, so that it drives near the player.
static void AddDemoTrafficZones(TrackPathDesc *d)
{
    bVector2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
    for (float s = 0.0f; s < kPathNodes * kPathNodeLength; s += 10.0f)
    {
        const bVector2 p = GetDemoTrackPoint(s, 0.0f);
        lo = bVector2(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y));
        hi = bVector2(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y));
    }
    lo = lo - bVector2(80.0f, 80.0f);
    hi = hi + bVector2(80.0f, 80.0f);
    const float mid = 0.5f * (lo.y + hi.y);
    static const int32_t kSpawnRanges[2][4] = {{0, 0, 1, 0}, {0, 2, 4, 3}};
    for (int t = 0; t < 2; t++)
    {
        PathZoneDesc zone;
        zone.Type = ZONE_TRAFFIC_TYPE;
        zone.Value = (uint32_t)t;
        const float y0 = t == 0 ? lo.y : mid, y1 = t == 0 ? mid : hi.y;
        zone.Polygon = {bVector2(lo.x, y0), bVector2(hi.x, y0), bVector2(hi.x, y1), bVector2(lo.x, y1)};
        std::memcpy(zone.Placement, kSpawnRanges[t], sizeof(zone.Placement));
        d->Zones.push_back(zone);
    }
}

// The circuit's paths, with its route and barrier group under a track number.
static TrackPathDesc BuildPathDesc(int trackNumber)
{
    TrackPathDesc d;
    const int pointsPerNode = (int)(kPathNodeLength / kPathPointSpacing) + 1;
    for (int n = 0; n < kPathNodes; n++)
    {
        PathNodeDesc node;
        node.Key = "DEMO_PATH_" + std::to_string(n);
        for (int i = 0; i < pointsPerNode; i++)
            node.Points.push_back(GetDemoTrackPoint(n * kPathNodeLength + i * kPathPointSpacing, 0.0f));
        node.Links[1].push_back({(n + 1) % kPathNodes, 0});
        node.Links[0].push_back({(n + kPathNodes - 1) % kPathNodes, 1});
        node.NearThreshold = 2;
        node.FarThreshold = 40;
        d.Nodes.push_back(node);
    }
    // A RESET zone puts back every car that enters it, so it lies off the
    // course: a patch beyond the region's east edge.
    PathZoneDesc reset;
    reset.Type = ZONE_RESET;
    reset.Polygon = {bVector2(660.0f, 210.0f), bVector2(700.0f, 210.0f), bVector2(700.0f, 250.0f), bVector2(660.0f, 250.0f)};
    const bVector3 start = GetDemoStartPositions()[0];
    reset.Placement[0] = start.x;
    reset.Placement[1] = start.y;
    reset.Placement[2] = start.z;
    PathZoneDesc trigger;
    trigger.Type = ZONE_RACE_START_TRIGGER;
    const bVector2 gate = GetDemoTrackPoint(0.0f, 0.0f);
    trigger.Polygon = {gate + bVector2(-10.0f, -8.0f), gate + bVector2(10.0f, -8.0f), gate + bVector2(10.0f, 8.0f),
                       gate + bVector2(-10.0f, 8.0f)};
    trigger.Key = bStringHash("DEMO_RACE_START");
    // A tunnel over the middle of the top straight (x 400 to 500, running west).
    PathZoneDesc tunnel;
    tunnel.Type = ZONE_TUNNEL;
    const bVector2 east = GetDemoTrackPoint(DEMO_TUNNEL_START, 0.0f), west = GetDemoTrackPoint(DEMO_TUNNEL_END, 0.0f);
    tunnel.Polygon = {bVector2(west.x, west.y - 12.0f), bVector2(east.x, east.y - 12.0f), bVector2(east.x, east.y + 12.0f),
                      bVector2(west.x, west.y + 12.0f)};
    tunnel.Key = bStringHash("DEMO_TUNNEL");
    tunnel.AudioValue = 6.0f; // the roof's height, which the rain's cover reads
    // An overpass: the course runs under a bridge; the zone covers the road
    // beneath the deck, whose height the sound's cover reads.
    PathZoneDesc overpass;
    overpass.Type = ZONE_OVERPASS;
    overpass.Polygon = {GetDemoTrackPoint(DEMO_OVERPASS_START, -12.0f), GetDemoTrackPoint(DEMO_OVERPASS_END, -12.0f),
                        GetDemoTrackPoint(DEMO_OVERPASS_END, 12.0f), GetDemoTrackPoint(DEMO_OVERPASS_START, 12.0f)};
    overpass.Key = bStringHash("DEMO_OVERPASS");
    overpass.AudioValue = DEMO_OVERPASS_HEIGHT;
    d.Zones = {trigger, reset, tunnel, overpass};
    AddDemoTrafficZones(&d);
    PathRouteDesc route;
    route.Key = trackNumber;
    for (float s : sRouteControlDistances)
        route.ControlPoints.push_back(GetDemoTrackPoint(s, 0.0f));
    route.Loop = true;
    route.Branch = false;
    route.Width = 20;
    d.Routes.push_back(route);
    const std::string group = "BARRIERS_" + std::to_string(trackNumber);
    d.Barriers.push_back({GetDemoTrackPoint(56.0f, -kWallOffset - 2.0f), GetDemoTrackPoint(64.0f, -kWallOffset - 2.0f), {group}});
    return d;
}

// The lane speeds the course posts. The demo cars hold about 1 g across the
// course's bends on the full physics (the least gripping of the three keeps
// its line at 0.97 g and loses it at 1.14 g); the lanes are posted for 0.9 g
// of it on each lane's own radius, and the speeds step down ahead of a bend
// for a braking of 6 m/s2, less than any demo car brakes at. Away from the
// bends the racing lines post what the demo cars reach on the long straight.
// The traffic lanes post the street's own speeds, 34 mph on the inner lane and
// 29 mph on the kerb's, which hold through the bends too: traffic keeps to a
// town's pace, well below the racers', who come up behind it and pass.
static const float kPostedGrip = 0.9f;       // g
static const float kGravity = 9.8f;
static const float kPostedBraking = 6.0f;    // m/s2
static const float kSegmentLength = 10.0f;
static const int kCourseSegments = 100;
// Slots 0 and 1 are the racing lines (along and against the course) on the
// centre line, 2 and 3 the traffic lanes along it, 6 and 7 those against it,
// each lane to the right of its direction of travel.
static const float kLaneOffsets[ROAD_LANES] = {0.0f, 0.0f, 1.5f, 4.5f, 0.0f, 0.0f, 1.5f, 4.5f, 0.0f, 0.0f};
static const float kStraightSpeeds[ROAD_LANES] = {40.0f, 40.0f, 15.0f, 13.0f, 0.0f, 0.0f, 15.0f, 13.0f, 0.0f, 0.0f};

static bool IsAgainstCourse(int slot)
{
    return slot == 1 || slot >= 6;
}

// The fastest a lane may be driven through a segment of the course by its
// bend: the bends turn left along the course, so a lane right of the course's
// direction runs outside the centre line there, one right of the other
// direction inside it.
static float BendSpeed(int segment, int slot)
{
    const float s = kSegmentLength * (float)segment;
    if (!PartAt(s).Curve && !PartAt(s + kSegmentLength - 0.01f).Curve) return kStraightSpeeds[slot];
    const float radius = kRadius + (IsAgainstCourse(slot) ? -kLaneOffsets[slot] : kLaneOffsets[slot]);
    return std::fmin(kStraightSpeeds[slot], std::sqrt(kPostedGrip * kGravity * radius));
}

// A segment's lane speeds: each lane's bend speed, lowered so that a car can
// brake from it to the bend speeds ahead of it in its direction of travel.
static std::vector<int> CourseLaneSpeeds(int segment)
{
    std::vector<int> speeds(ROAD_LANES, 0);
    for (int slot = 0; slot < ROAD_LANES; slot++)
    {
        if (kStraightSpeeds[slot] <= 0.0f) continue;
        const int step = IsAgainstCourse(slot) ? -1 : 1;
        float speed = BendSpeed(segment, slot);
        for (int k = 1; k < kCourseSegments; k++)
        {
            const int ahead = ((segment + step * k) % kCourseSegments + kCourseSegments) % kCourseSegments;
            // From the end of this segment to the start of the one ahead.
            const float distance = kSegmentLength * (float)(k - 1);
            const float v = BendSpeed(ahead, slot);
            speed = std::fmin(speed, std::sqrt(v * v + 2.0f * kPostedBraking * distance));
        }
        speeds[slot] = (int)speed;
    }
    return speeds;
}

static RoadSegmentDesc CourseSegment(float s)
{
    RoadSegmentDesc seg;
    seg.Position = Point3(s, 0.0f, 0.0f);
    seg.Direction = GetDemoTrackDirection(s);
    seg.Length = kSegmentLength;
    seg.LeftHalfWidth = seg.RightHalfWidth = kRoadHalfWidth;
    seg.Permissions = SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS2_FORWARD;
    seg.LaneOffsets.assign(kLaneOffsets, kLaneOffsets + ROAD_LANES);
    seg.LaneSpeeds = CourseLaneSpeeds((int)(s / kSegmentLength) % kCourseSegments);
    return seg;
}

int GetDemoCourseHighestLaneSpeed()
{
    int highest = 0;
    for (int i = 0; i < kCourseSegments; i++)
        for (int speed : CourseLaneSpeeds(i))
            highest = speed > highest ? speed : highest;
    return highest;
}

// The traffic crossings. Road 3, a service road, runs east across the side
// road 26 units off the course; links 2 and 3 let traffic turn from each
// road into the other there. The side road meets the course at a yield
// (pair record 0: the course has way) and the service road stops for the
// side road (pair record 1); each names its crossing segments. Emitters 1
// and 2 send traffic in from the side road and the service road. The roads
// with junctions are junction entries for route searches.
static const uint32_t kDemoJunctionRoad = 0x2000000u;
static const int kServiceRoad = 3;
static const int kServiceCrossing = 2;   // the service road's segment at the crossing
static const int kSideCrossing = 1;      // the side road's

static CrossTrafficEmitterDesc DemoEmitter(int road, int first, int second, float speed)
{
    CrossTrafficEmitterDesc e = {};
    e.RoadId = road;
    e.SideSegments[0] = first;
    e.SideSegments[1] = second;
    e.SideOffsets[0] = -2.0f;
    e.SideOffsets[1] = 2.0f;
    for (int level = 0; level < 4; level++)
        for (int dir = 0; dir < 2; dir++)
        {
            e.NearWindow[level][dir] = 1.5f;
            e.FarWindow[level][dir] = 4.0f;
            e.MinDistance[level][dir] = 30.0f + 10.0f * level;
            e.MaxDistance[level][dir] = 80.0f + 20.0f * level;
            e.SpeedMph[level][dir] = speed + 5.0f * dir;
            // No traffic at level 0; the second side sends traffic one way only.
            e.Enabled[0][level][dir] = level > 0;
            e.Enabled[1][level][dir] = level > 0 && dir == 0;
        }
    for (int t = 0; t < 8; t++)
    {
        e.Intervals[t] = 4.0f + (float)t;
        e.Jitters[t] = 1.0f;
    }
    return e;
}

static void AddDemoTrafficCrossings(RoadNetworkDesc *d)
{
    RoadDesc service = {kServiceRoad, 0, ROAD_ENABLED | kDemoJunctionRoad, "", {4000}, {}, {{1, 0, 0, 0}, {1, 0, 0, 0}}, {}};
    const float y = GetDemoTrackPoint(60.0f, -kRoadHalfWidth - 20.0f).y;
    for (int i = 0; i < 6; i++)
    {
        RoadSegmentDesc seg = CourseSegment(0.0f);
        seg.Position = bVector3(415.0f + 10.0f * i, y, 0.0f);
        seg.Direction = bVector2(1.0f, 0.0f);
        seg.LeftHalfWidth = seg.RightHalfWidth = 4.0f;
        seg.Permissions = SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS1_BACKWARD;
        service.Segments.push_back(seg);
    }
    service.Segments[kServiceCrossing].PairRecord = 1;
    service.Segments[kServiceCrossing].Links[0] = 3;
    d->Roads.push_back(service);
    for (RoadDesc &road : d->Roads)
        if (road.Id == 0 || road.Id == 1)
            road.Flags |= kDemoJunctionRoad;
    d->Roads[0].Segments[6].PairRecord = 0;
    d->Roads[1].Segments[0].PairRecord = 0;
    d->Roads[1].Segments[kSideCrossing].PairRecord = 1;
    d->Roads[1].Segments[kSideCrossing].Links[0] = 2;

    d->Links.push_back({kServiceRoad, kServiceCrossing + 1, 1, kSideCrossing, LINK_NONE, LINK_NONE, 0});
    d->Links.push_back({1, kSideCrossing + 1, kServiceRoad, kServiceCrossing, LINK_NONE, LINK_NONE, 0});

    d->PairRecords.push_back({1, kServiceRoad});
    d->PairRecordBytes.push_back(WriteTrafficIntersectionRecord({1, {0, 1}, {6, 0}}));
    d->PairRecordBytes.push_back(WriteTrafficIntersectionRecord({2, {1, kServiceRoad}, {kSideCrossing, kServiceCrossing}}));

    d->KeyedRecords.push_back(1);
    d->KeyedRecords.push_back(kServiceRoad);
    d->KeyedRecordBytes.push_back({});
    d->KeyedRecordBytes.push_back(WriteCrossTrafficEmitterRecord(DemoEmitter(1, 2, 3, 25.0f)));
    d->KeyedRecordBytes.push_back(WriteCrossTrafficEmitterRecord(DemoEmitter(kServiceRoad, 1, 4, 20.0f)));
}

// Road 4, a side road north of the top straight, at distance 520, with junctions of
// every kind the route ahead reads: an optional link into it for cars going
// round against the course, a forced turn through the intersection at its
// mouth back onto the course, and a road end at its far end. The optional
// link leaves from the course segment at 530, so that a car going against
// the course steps 10 m along it into the side road: a link that is no turn
// through an intersection must lead at least 3 m on.
static void AddDemoSideRoadJunctions(RoadNetworkDesc *d)
{
    const int road = (int)d->Roads.size(), firstLink = (int)d->Links.size(), pair = (int)d->PairRecords.size();
    RoadDesc side = {road, 0, ROAD_ENABLED, "", {}, {}, {{1, 0, 0, 0}, {1, 0, 0, 0}}, {}};
    side.RacingLineFlags[1][1] = 0;
    for (int i = 0; i < 6; i++)
    {
        RoadSegmentDesc seg = CourseSegment(520.0f);
        seg.Position = Point3(520.0f, -kRoadHalfWidth - 2.0f - 10.0f * i, 0.0f);
        seg.Direction = bVector2(0.0f, 1.0f);
        seg.LeftHalfWidth = seg.RightHalfWidth = 5.0f;
        seg.Permissions =
            SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS1_BACKWARD | SEGMENT_CLASS2_FORWARD;
        seg.LaneOffsets = {0.0f, 0.0f, 2.5f, 0.0f, 0.0f, 0.0f, 2.5f, 0.0f, 0.0f, 0.0f};
        seg.LaneSpeeds = {20, 20, 14, 0, 0, 0, 14, 0, 0, 0};
        side.Segments.push_back(seg);
    }
    side.Segments[0].PairRecord = pair;
    side.Segments[0].Links[0] = firstLink + 1;
    side.Segments[5].Links[0] = firstLink + 2;
    d->Roads.push_back(side);
    RoadDesc &course = d->Roads[0];
    course.Segments[53].Links[0] = firstLink;
    course.Segments[52].PairRecord = pair;
    const uint32_t against = LINK_DIRECTION | LINK_REVERSES;
    d->Links.push_back({road, 0, 0, 53, LINK_NONE, LINK_NONE, against});
    d->Links.push_back({0, 53, road, 0, LINK_CONNECTION, LINK_CONNECTION, against | LINK_PENDING});
    d->Links.push_back({road, 5, road, 5, LINK_REVERSED, LINK_REVERSED, 0});
    d->PairRecords.push_back({0, road});
    // The side road yields to the course at its mouth.
    d->PairRecordBytes.resize(pair);
    d->PairRecordBytes.push_back(WriteTrafficIntersectionRecord({1, {0, road}, {52, 0}}));
}

// Road 0 is the course, a loop of 100 segments closed by link 0; road 1 a side
// road leaving it at distance 60, closed in free roam; road 2 a short road of
// the other kind; road 3 the service road across the side road; road 4 the
// side road of the junctions at distance 520.
RoadNetworkDesc BuildDemoRoadNetwork()
{
    RoadNetworkDesc d;
    RoadDesc course = {0, 0, ROAD_ENABLED, "", {}, {}, {{1, 1, 0, 0}, {1, 1, 0, 0}}, {}};
    // The course keeps the racing lines it posts when the race prepares the roads' lanes.
    course.RacingLineFlags[0][0] = course.RacingLineFlags[1][0] = 1;
    for (int i = 0; i < kCourseSegments; i++)
        course.Segments.push_back(CourseSegment(kSegmentLength * i));
    course.Segments[99].Links[0] = 0;
    course.Segments[6].Links[0] = 1;
    d.Roads.push_back(course);

    RoadDesc side = {1, 0, ROAD_ENABLED, "", {4000}, {}, {{1, 0, 0, 0}, {1, 0, 0, 0}}, {}};
    for (int i = 0; i < 5; i++)
    {
        RoadSegmentDesc seg = CourseSegment(60.0f);
        seg.Position = Point3(60.0f, -kRoadHalfWidth - 5.0f - 10.0f * i, 0.0f);
        seg.Direction = bVector2(0.0f, -1.0f);
        seg.LeftHalfWidth = seg.RightHalfWidth = 4.0f;
        seg.Permissions = SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS1_BACKWARD;
        side.Segments.push_back(seg);
    }
    d.Roads.push_back(side);

    RoadDesc other = {2, 1, ROAD_ENABLED, "", {}, {}, {{0, 0, 0, 0}, {0, 0, 0, 0}}, {}};
    for (int i = 0; i < 3; i++)
    {
        RoadSegmentDesc seg = CourseSegment(0.0f);
        seg.Position = Point3(500.0f + 10.0f * i, 30.0f, 0.0f);
        seg.Direction = GetDemoTrackDirection(500.0f);
        other.Segments.push_back(seg);
    }
    d.Roads.push_back(other);

    d.Links.push_back({0, 0, 0, 99, LINK_CONNECTION, LINK_CONNECTION, 0});
    d.Links.push_back({1, 0, 0, 6, LINK_BLOCKED, LINK_CONNECTION, 0});
    d.PairRecords.push_back({0, 1});
    d.KeyedRecords.push_back(0);
    AddDemoTrafficCrossings(&d);
    AddDemoSideRoadJunctions(&d);
    return d;
}

// The circuit's lines, grid and race markers under a track number.
static void AppendCircuitMarkers(std::vector<TrackMarkerDesc> *markers, int trackNumber)
{
    for (const auto &m : sLineMarkers)
        markers->push_back({m.Name, 0, Point3(m.Distance, 0.0f, 0.0f), HeadingAt(m.Distance), trackNumber});
    const std::vector<bVector3> starts = GetDemoStartPositions();
    for (size_t i = 0; i < starts.size(); i++)
        markers->push_back({"ForwardStartingPosition", (int)i, starts[i], HeadingAt(0.0f), trackNumber});
    AppendDemoRaceMarkers(markers, trackNumber);
}

// The event's markers first, then the listed circuit's and the dyno's (its car on the grid's first
// slot).
static std::vector<TrackMarkerDesc> BuildMarkers()
{
    std::vector<TrackMarkerDesc> markers;
    AppendCircuitMarkers(&markers, DEMO_TRACK_NUMBER);
    AppendCircuitMarkers(&markers, DEMO_LISTED_TRACK_NUMBER);
    AppendCircuitMarkers(&markers, DEMO_SECOND_LISTED_TRACK_NUMBER);
    AppendCircuitMarkers(&markers, DEMO_DYNO_TRACK_NUMBER);
    return markers;
}

// Free roam's markers: it starts on the circuit's grid.
static std::vector<TrackMarkerDesc> BuildFreeRoamMarkers()
{
    std::vector<TrackMarkerDesc> markers;
    const std::vector<bVector3> starts = GetDemoStartPositions();
    for (size_t i = 0; i < starts.size(); i++)
        markers.push_back({"ForwardStartingPosition", (int)i, starts[i], HeadingAt(0.0f), DEMO_FREE_ROAM_TRACK_NUMBER});
    return markers;
}

// The career's zones in a row around the loop, each a square over the road a driver enters on the
// way round (the shops, race starts, items and cash pickups the career places its markers and
// pickups at); a zone placed after the row sits halfway between the row's last zone and the
// loop's start.
std::vector<PathZoneDesc> GetDemoFreeRoamZones()
{
    std::vector<PathZoneDesc> out;
    const std::vector<DemoCareerZone> zones = GetDemoCareerZones();
    size_t row = 0;
    for (const DemoCareerZone &zone : zones)
        row += zone.AfterRow ? 0 : 1;
    const float spacing = DEMO_TRACK_LENGTH / (float)(row + 1);
    size_t placed = 0;
    for (size_t i = 0; i < zones.size(); i++)
    {
        const float s = zones[i].AfterRow ? spacing * ((float)row + 0.5f) : spacing * (float)(++placed);
        PathZoneDesc zone;
        zone.Type = zones[i].Type;
        zone.Key = bStringHash(zones[i].Name.c_str());
        zone.Polygon = {GetDemoTrackPoint(s - 6.0f, -10.0f), GetDemoTrackPoint(s + 6.0f, -10.0f),
                        GetDemoTrackPoint(s + 6.0f, 10.0f), GetDemoTrackPoint(s - 6.0f, 10.0f)};
        out.push_back(zone);
    }
    return out;
}

// Free roam's paths: the circuit's, with the career's zones.
static TrackPathDesc BuildFreeRoamPathDesc()
{
    TrackPathDesc d = BuildPathDesc(DEMO_TRACK_NUMBER);
    for (const PathZoneDesc &zone : GetDemoFreeRoamZones()) d.Zones.push_back(zone);
    return d;
}

static std::vector<uint8_t> PlainBundle(const std::vector<uint8_t> &tree)
{
    ByteWriter out;
    WriteBundle(tree.data(), tree.size(), BUNDLE_PLAIN, &out);
    return out.Bytes();
}

std::vector<DemoFile> BuildDemoTrackFiles()
{
    const std::string region = DemoTrackRegion;
    const std::string routes = "Tracks\\Routes" + region + "\\";
    std::vector<DemoFile> files;

    std::vector<StreamSectionData> sections;
    for (auto &tree : BuildDemoSectionTrees())
        sections.push_back({tree.first, tree.second});
    std::vector<StreamingSectionDesc> streaming;
    files.push_back({"TRACKS\\STREAM" + region + ".BUN", BuildStreamFile(sections, &streaming)});
    files.push_back({"TRACKS\\" + region + ".BUN", PlainBundle(BuildRegionBundle(streaming))});

    ChunkWriter paths;
    WriteTrackPathChunk(paths, BuildPathDesc(DEMO_TRACK_NUMBER));
    files.push_back({routes + "Paths" + std::to_string(DEMO_TRACK_NUMBER) + ".bin", PlainBundle(paths.Bytes().Bytes())});
    for (int listed : {DEMO_LISTED_TRACK_NUMBER, DEMO_SECOND_LISTED_TRACK_NUMBER, DEMO_DYNO_TRACK_NUMBER})
    {
        ChunkWriter listedPaths;
        WriteTrackPathChunk(listedPaths, BuildPathDesc(listed));
        files.push_back({routes + "Paths" + std::to_string(listed) + ".bin", PlainBundle(listedPaths.Bytes().Bytes())});
    }
    ChunkWriter markers;
    WriteTrackMarkerChunk(markers, BuildMarkers());
    files.push_back({routes + "TrackPosMarkersAll.bin", PlainBundle(markers.Bytes().Bytes())});
    // Free roam (and a listed track without paths of its own) reads the circuit's paths with the
    // career's zones.
    ChunkWriter freeRoamPaths;
    WriteTrackPathChunk(freeRoamPaths, BuildFreeRoamPathDesc());
    files.push_back({routes + "PathsFreeRoam.bin", PlainBundle(freeRoamPaths.Bytes().Bytes())});
    ChunkWriter freeRoamMarkers;
    WriteTrackMarkerChunk(freeRoamMarkers, BuildFreeRoamMarkers());
    files.push_back({routes + "TrackPosMarkersFreeRoam.bin", PlainBundle(freeRoamMarkers.Bytes().Bytes())});

    std::vector<PrecullRecordDesc> precull;
    for (const auto &p : sPrecull)
        precull.push_back({p.Region, p.Set, bVector3(p.X, p.Y, 0.0f)});
    const std::string script = BuildPrecullScript(precull);
    files.push_back({"TRACKS\\PrecullScript.txt", std::vector<uint8_t>(script.begin(), script.end())});
    return files;
}

std::vector<std::vector<uint8_t>> BuildDemoTrackLoadSet(bool withMarkers)
{
    std::vector<std::vector<uint8_t>> set(1);
    AppendDemoTrackInfoChunks(&set[0]);
    const std::string region = DemoTrackRegion;
    const std::string routes = "Tracks\\Routes" + region + "\\";
    for (DemoFile &f : BuildDemoTrackFiles())
        if (f.Name == "TRACKS\\" + region + ".BUN" || f.Name == routes + "Routes1201F.bin" ||
            f.Name == routes + "Paths1201.bin" || (withMarkers && f.Name == routes + "TrackPosMarkersAll.bin"))
            set.push_back(std::move(f.Data));
    for (auto &section : BuildDemoSectionTrees())
        set.push_back(std::move(section.second));
    return set;
}
