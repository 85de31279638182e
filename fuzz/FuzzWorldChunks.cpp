// Fuzz target: the track world's chunk loaders and queries. Any input is taken
// as a chunk tree of region and section data (the kinds of the region bundle,
// the route and path files and a streamed section's blob); when the tree is
// well formed every top-level chunk is handed to its world owner, the loaded
// data is queried the way a frame of a race does (sections, ground, walls,
// triggers, scenery, the track path and the road network, with the AI's
// reading of the pair and keyed records as traffic intersections and
// emitters and its route search, and the weather's reading of the map's
// attribute tables: rain, wind and fog), and everything is unloaded again in
// reverse. Nothing may fault, read outside the data or hang.
#include "ai/goals/RouteSearch.h"
#include "ai/route/RoadSegmentQueries.h"
#include "ai/route/RouteRecord.h"
#include "base/core/PrintChannels.h"
#include "base/files/ResourceFile.h"
#include "ai/traffic/CrossTrafficEmitter.h"
#include "ai/traffic/TrafficIntersection.h"
#include "base/FrameMalloc.h"
#include "base/MemoryPool.h"
#include "base/SnapshotStream.h"
#include "base/bVector.h"
#include "base/files/ChunkLoader.h"
#include "base/files/ReadWait.h"
#include "base/files/QueuedFile.h"
#include "carrender/environment/WeatherAttributes.h"
#include "race/replay/DemoController.h"
#include "race/world/AttributeInstance.h"
#include "world/roads/BuildRoadNetwork.h"
#include "world/roads/RoadNetwork.h"
#include "world/scenery/SceneryDraw.h"
#include "world/scenery/SectionScenery.h"
#include "world/events/SectionTriggers.h"
#include "world/sections/TopologySectionTable.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/paths/TrackMarkers.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/TrackStreamer.h"
#include "world/sections/TrackSectionChunks.h"
#include "world/sections/ViewSections.h"
#include "world/sections/VisibleSectionManager.h"
#include "world/WorldChunkLoaders.h"
#include "world/surfaces/WorldCollider.h"
#include "world/events/WorldEventPools.h"
#include "world/events/WorldEvents.h"
#include "world/WorldLinks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The target carries no chunk-loader registry: the world's rows are looked up
// in its table directly, so registering does nothing here.
ChunkLoader::ChunkLoader(uint32_t id, ChunkLoaderFunction load, ChunkLoaderFunction unload)
    : Next(nullptr), ID(id), Load(load), Unload(unload)
{
}

// Nor is the replay file, whose rows the attribute tables' source registers:
// nothing is registered here.
const ChunkLoaderRow ReplayFileChunkLoaderRows[1] = {};
const int REPLAY_FILE_CHUNK_LOADER_ROWS = 0;
ChunkLoaderRowRegistration::ChunkLoaderRowRegistration(const ChunkLoaderRow *, int) {}

// Big files are not part of this target.
int BigFileHeaderLength(const uint8_t *, int)
{
    return 0;
}

// Nor are queued reads: the data comes from memory, so a wait has nothing to
// wait for.
bool bWaitForReads(ReadWaitDone done, void *context, int, const char *)
{
    return done == nullptr || done(context);
}

void bNoteReadProgress() {}
// Streaming reads and section chunk loads are not part of this target: no
// arena is made, so the streamer only keeps its tables.
int AddQueuedFile(void *, const char *, int, int, QueuedFileCallback, void *)
{
    return 0;
}
void SetQueuedFilePriority(int, int, int) {}
void ServiceQueuedFiles() {}
int CheckResourceTree(const void *, int)
{
    return -4;
}
bool LoadResourceChunks(void **, int *, int, const char *, bool *loaded)
{
    if (loaded != nullptr)
        *loaded = false;
    return false;
}
bool UnloadChunks(bChunk *, int, const char *)
{
    return true;
}
void RefreshAfterChunkLoad() {}
// No bundle holds the records here: they come from the input.
const ResourceFile *FindResourceFileHolding(const void *)
{
    return nullptr;
}
void SetChunkRefreshDeferred(bool) {}
void SetAfterLoadCallback(void (*)(void *), void *) {}

struct Handler
{
    ChunkLoaderFunction Load;
    ChunkLoaderFunction Unload;
};

// The owner of a chunk: a registered row of the world, or one of its four slots
// of the fixed loader table.
static bool FindHandler(bChunk *chunk, Handler *handler)
{
    for (int i = 0; i < WORLD_CHUNK_LOADER_ROWS; i++)
    {
        if (WorldChunkLoaderRows[i].ID == chunk->GetID())
        {
            *handler = {WorldChunkLoaderRows[i].Load, WorldChunkLoaderRows[i].Unload};
            return true;
        }
    }
    if (chunk->GetID() == BCHUNK_ATTRIBUTE_TABLES)
    {
        *handler = {LoadAttributeTableChunk, UnloadAttributeTableChunk};
        return true;
    }
    static const Handler slots[4] = {{LoadSectionTriggerChunk, UnloadSectionTriggerChunk},
                                     {LoadTrackSectionChunk, UnloadTrackSectionChunk},
                                     {LoadRoadChunk, UnloadRoadChunk},
                                     {LoadEffectPointChunk, UnloadEffectPointChunk}};
    for (const Handler &h : slots)
    {
        if (h.Load(chunk) != 0)
        {
            // The slot took it: it is loaded already.
            *handler = {nullptr, h.Unload};
            return true;
        }
    }
    return false;
}

static bool GetViewInfo(int, WorldViewInfo *info)
{
    std::memset(info, 0, sizeof(*info));
    info->CameraX = 380.0f;
    info->CameraY = 236.0f;
    info->DirectionX = 1.0f;
    info->ProjectionScale = 400.0f;
    info->Flags = 0x40;
    info->VisibilityBit = 5;
    return true;
}

// Points to query: a fixed set over the demo track's area and a few taken from the input.
static void QueryPoints(const uint8_t *data, size_t size, std::vector<bVector3> *points)
{
    for (float x = 100.0f; x <= 700.0f; x += 75.0f)
        for (float y = 150.0f; y <= 450.0f; y += 75.0f)
            points->push_back(bVector3(x, y, 1.0f));
    for (size_t at = 0; at + 12 <= size && points->size() < 48; at += 97)
    {
        float v[3];
        std::memcpy(v, data + at, 12);
        points->push_back(bVector3(v[0], v[1], v[2]));
    }
}

// The AI's reading of the road network's records: every intersection's
// bookkeeping driven by traffic cars on its roads and on neither, its
// snapshot block written and read back, every emitter's segments, and route
// searches between the query points.
static void QueryAIRecords(const std::vector<bVector3> &points)
{
    for (int i = 0; i < GetTrafficIntersectionCount(); i++)
    {
        TrafficIntersection *t = GetTrafficIntersection(i);
        t->IsActive();
        for (int road = 0; road < 2; road++)
        {
            t->DistanceToCrossing(t->Roads[road], false);
            t->DistanceToCrossing(t->Roads[road], true);
            t->Register(50 + 3 * road + (i & 7), 3, t->Roads[road], 6.0f * road, 2.0f - road);
        }
        t->Register(60, 3, -5, 1.0f, 1.0f);
        t->HolderTime(0);
        t->HolderTime(1);
        t->Update();
        t->Leave(50);
        SnapshotStream stream;
        stream.Start(SNAPSHOT_WRITE);
        t->Snapshot(&stream);
        stream.Finish();
        stream.Start(SNAPSHOT_READ);
        t->Snapshot(&stream);
        GetTrafficIntersectionIndex(t);
    }
    UpdateTrafficIntersections();
    for (int i = 0; i < GetCrossTrafficEmitterCount(); i++)
    {
        const CrossTrafficEmitter *e = GetCrossTrafficEmitter(i);
        for (int side = 0; side < EMITTER_SIDES; side++)
        {
            e->GetSideSegment(side);
            e->IsEnabled(side, i & 3, i & 1);
        }
    }
    RouteRecord route;
    for (size_t i = 0; i + 1 < points.size() && i < 8; i++)
    {
        const bVector3 &p = points[i], &q = points[points.size() - 1 - i];
        PlanRoute(&route, p, bVector2(q.x - p.x, q.y - p.y), q, 400.0f, (i & 1) == 0, false);
    }
}

static void QueryWorld(const uint8_t *data, size_t size)
{
    std::vector<bVector3> points;
    QueryPoints(data, size, &points);
    {
        WorldCollider collider;
        for (size_t i = 0; i < points.size(); i++)
        {
            const bVector3 &p = points[i];
            int surface = 0, found = 0;
            bVector3 normal, hit;
            collider.GetWorldHeight(p, &surface, &normal, &found);
            collider.HasGround(p.x, p.y);
            const bVector3 &q = points[(i * 7 + 3) % points.size()];
            if (bDistBetween(p, q) < 400.0f)
                collider.CheckSegment(p, q, &hit, &normal, (i & 1) != 0);
            collider.IsNearSpecialPolygon(p, 2.0f);
            float distance = 0.0f;
            TheVisibleSectionManager.FindNearest(bVector2(p.x, p.y), &distance);
            TheVisibleSectionManager.FindNeighbours(bVector2(p.x, p.y));
        }
    }
    for (const SectionTriggerHeader *h = CompleteTriggerHeaders.Head; h != nullptr; h = h->Next.Get())
        for (const bVector3 &p : points)
            CheckTriggerSpheres(p, (int)h->SectionSlot);
    DispatchWorldEvents();
    ClearWorldEvents();

    int16_t sections[VIEW_SECTION_CAPACITY];
    GetSectionsSeenFrom(bVector2(points[0].x, points[0].y), sections, VIEW_SECTION_CAPACITY);
    for (const VisibleSet *s = TheVisibleSectionManager.Sets.Head; s != nullptr; s = s->Next.Get())
    {
        int16_t expanded[EXPANDED_SET_CAPACITY];
        TheVisibleSectionManager.ExpandSet(s, expanded, EXPANDED_SET_CAPACITY);
    }
    static char frameArena[1 << 16];
    for (SectionScenery *s = SectionSceneryList.Head; s != nullptr; s = s->Next.Get())
    {
        FrameMallocReset(frameArena, sizeof(frameArena));
        BeginSceneryView(1);
        CollectSectionScenery(s, GetSceneryDrawContext(1));
        DrawCollectedScenery(s, 1, 0);
        MirrorSceneryForDirection(s);
    }

    TrackPathManager &m = TheTrackPathManager;
    for (const bVector3 &p : points)
    {
        const bVector2 p2(p.x, p.y);
        m.FindNearestPathPoint(p2, false, 50.0f);
        m.FindNextZoneOfTypes(&p2, 0x1FFFFF, nullptr);
        m.FindResetZone(p2);
        m.FindCrossedBarrier(p2, bVector2(p.y, p.x));
    }
    m.EnableBarrierGroup("BARRIERS_1201");
    bool route = false;
    if (m.RouteCount > 0 && m.SelectRoute(m.Routes[0].Key, (data[0] & 1) != 0))
    {
        route = true;
        TrackPathCoordinate c(bVector2(points[0].x, points[0].y));
        for (const bVector3 &p : points)
            c.Update(bVector2(p.x, p.y));
        c.SetAtDistance(m.TrackLength * 0.5f, 1.0f, 0);
        SnapshotStream stream;
        stream.Start(SNAPSHOT_WRITE);
        SnapshotTrackPathCoordinate(&c, &stream);
        m.SnapshotZones(&stream);
    }
    m.ClearZoneTriggers();

    RoadNetwork &n = TheRoadNetwork;
    for (Road *road : n.RoadTable)
    {
        if (road == nullptr)
            continue;
        road->FindSegmentAhead(nullptr, 10.0f, 1.0f);
        road->SpanFraction(5.0f);
        for (int i = 0; i < road->GetSegmentCount(); i++)
        {
            RoadSegment *s = road->GetSegment(i);
            s->GetPairRecord();
            for (int k = 0; k < s->GetLinkCount(); k++)
                s->GetLink(k)->FindReverse();
            bool forward = (i & 1) != 0;
            s->NextAlongClass(&forward, i % 3, false, true);
        }
    }
    n.OrderSegmentLinks();
    n.MarkRoadsNearBarriers();
    // The road build of a race on the route (the roads as the region's own) or of free roam.
    if (route)
    {
        n.RouteLoaded = 1;
        BuildRoadNetwork(m.RouteKey);
        n.RouteLoaded = 0;
    }
    else
    {
        BuildRoadNetwork(0);
    }
    for (const bVector3 &p : points)
        n.FindNearestSegment(p, 100.0f, (uint32_t)p.x & 0x63F);
    QueryAIRecords(points);
    m.ResetRoute();

    uint32_t hash = 0;
    if (size >= 4)
        std::memcpy(&hash, data, 4);
    for (int i = 0; i < 4; i++)
        GetTrackMarkerOf(i == 0 ? 0 : 1201, hash + (uint32_t)i, i);
    CountTrackMarkers(0, hash);
}

// The weather at the query points, in both player views, as a racing frame
// reads it (the rain by the time of day, the fog with and without rain, the
// wind).
static void QueryWeather(const uint8_t *data, size_t size)
{
    std::vector<bVector3> points;
    QueryPoints(data, size, &points);
    for (size_t i = 0; i < points.size() && i < 24; i++)
    {
        const bVector3 &p = points[i];
        const int view = 1 + (int)(i & 1);
        ReadRainAmount(p.x, p.y, p.z);
        ViewFog fog;
        ReadViewFog(view, p.x, p.y, (float)(i % 3) * 0.5f, (i & 2) != 0 ? 0.5f : 0.0f, &fog);
        bVector3 wind;
        ReadSteadyWind(view, p.x, p.y, &wind);
    }
}

// The streamer over the loaded section table and groups: a stream file of the
// input's size is assumed, the wanted sections follow a position over the
// points, and the phases allocate (no read is ever queued here).
static void StreamWorld(const uint8_t *data, size_t size)
{
    TrackStreamer &t = TheTrackStreamer;
    if (t.Sections == nullptr)
        return;
    std::strcpy(t.FileNames[1], "FUZZ");
    t.FileSizes[1] = (int32_t)(size * 64);
    t.TwoPlayers = data[0] & 1;
    t.ExtraSections[0] = (int16_t)(size >= 2 ? data[1] * 11 : 0);
    if (!t.CreateArena(1 << 20))
        return;
    std::vector<bVector3> points;
    QueryPoints(data, size, &points);
    for (size_t i = 0; i < points.size() && i < 24; i++)
    {
        t.SetStreamingPositionAndVelocity((int)(i & 1), bVector2(points[i].x, points[i].y),
                                          bVector2(points[i].z, 30.0f));
        t.Update();
        t.Service();
    }
    t.MakeRoom(1 << 19, (data[0] & 2) != 0);
    void *block = t.AllocateUserMemory(4096, "fuzz", 16);
    t.FreeUserMemory(block);
    SnapshotStream stream;
    stream.Start(SNAPSHOT_WRITE);
    t.DoSnapshot(&stream);
    stream.Finish();
    t.DestroyArena();
    t.FileNames[1][0] = 0;
    t.FileSizes[1] = -1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        // Refused records are named on the console; a fuzz run prints nothing per input.
        SysEnablePrintDevice(PRINT_DEV_CONSOLE, false);
        InitWorldEventPools();
        InitTrackPolygonTable(false);
        gWorldRenderLinks.GetViewInfo = GetViewInfo;
        InstallAIWorldLinks();
        ready = true;
    }
    if (size == 0 || size > (1u << 20) || !bCheckChunks(data, (int)size))
        return 0;
    uint8_t *buffer = (uint8_t *)bMalloc((int)size, ALLOC_ALIGN(128));
    std::memcpy(buffer, data, size);
    std::vector<std::pair<bChunk *, ChunkLoaderFunction>> loaded;
    for (bChunk *c = (bChunk *)buffer; (uint8_t *)c < buffer + size; c = c->GetNext())
    {
        Handler h;
        if (c->GetID() == BCHUNK_NULL || !FindHandler(c, &h))
            continue;
        if (h.Load != nullptr && h.Load(c) == 0)
            continue;
        loaded.push_back({c, h.Unload});
    }
    QueryWorld(data, size);
    QueryWeather(data, size);
    StreamWorld(data, size);
    for (size_t i = loaded.size(); i-- > 0;)
        loaded[i].second(loaded[i].first);
    bFree(buffer);
    return 0;
}
