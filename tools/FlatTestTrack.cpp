/*
 * Builds a small flat world in memory and loads it through the world code's own chunk handlers.
 * One tree holds sections, polygon groups, triggers, roads and a route, the other holds collision;
 * FlatTestTrack copies each into pool memory and passes its top-level chunks to the handlers. A
 * piece's Loaded flag tells whether the handlers have its chunks, and the buffer must last until
 * they are unloaded. The region loads before the collision and is released after it. Collision can
 * be taken out, put back or rebuilt while the region stays.
 */
#include "tools/FlatTestTrack.h"

#include "base/MemoryPool.h"
#include "base/files/ChunkLoader.h"
#include "tools/ChunkWriter.h"
#include "world/roads/RoadNetwork.h"
#include "world/events/SectionTriggers.h"
#include "world/surfaces/SurfaceType.h"
#include "world/sections/TopologySectionTable.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/TrackSectionChunks.h"

#include <cmath>
#include <cstring>

// Lays the segments in a row, spaced by direction * length, so direction should be a unit vector.
// From (0, 0) along (1, 0) with length 50, segment 2 is placed at (100, 0).
RoadDesc MakeFlatTrackRoad(int id, bVector2 start, bVector2 direction, int segments, float length)
{
    RoadDesc road;
    road.Id = id;
    road.Kind = 0;
    road.Flags = ROAD_ENABLED;
    road.Lanes[0][0] = road.Lanes[1][0] = 1;
    for (int i = 0; i < segments; i++)
    {
        RoadSegmentDesc s;
        s.Position = bVector3(start.x + direction.x * length * (float)i, start.y + direction.y * length * (float)i, 0.0f);
        s.Direction = direction;
        s.Length = length;
        s.LeftHalfWidth = s.RightHalfWidth = 5.0f;
        s.Permissions = SEGMENT_CLASS0_FORWARD | SEGMENT_CLASS1_FORWARD | SEGMENT_CLASS2_FORWARD;
        road.Segments.push_back(s);
    }
    return road;
}

std::vector<uint8_t> BuildFlatTrackRegion(const FlatTrackDesc &desc)
{
    const float h = desc.HalfSize;
    TrackSectionsDesc sections;
    // The x where the first section ends: the middle when split, otherwise the far edge, so that
    // one section covers the whole square.
    const float split = desc.Split ? 0.0f : h;
    sections.Sections.push_back(
        {FLAT_TRACK_SECTION, {bVector2(-h, -h), bVector2(split, -h), bVector2(split, h), bVector2(-h, h)}});
    if (desc.Split)
        sections.Sections.push_back(
            {FLAT_TRACK_EAST_SECTION, {bVector2(0.0f, -h), bVector2(h, -h), bVector2(h, h), bVector2(0.0f, h)}});
    ChunkWriter w;
    WriteTrackSectionsChunk(w, sections);
    if (!desc.PolygonGroups.empty())
        WritePolygonGroupChunk(w, desc.PolygonGroups);
    if (!desc.Triggers.empty())
        WriteSectionTriggerChunk(w, FLAT_TRACK_SECTION, desc.Triggers);
    if (!desc.Roads.Roads.empty())
        WriteRoadChunks(w, desc.Roads);
    // Rounds down to whole nodes: a route length of 250 gives 2 nodes covering 200, and anything
    // below 100 writes no path chunk.
    const int nodes = (int)(desc.RouteLength / 100.0f);
    if (nodes > 0)
    {
        // Nodes of 100 along y = 0 with a point every 10, each end linked to the
        // next node's start, and one open route over all of them.
        TrackPathDesc path;
        for (int n = 0; n < nodes; n++)
        {
            PathNodeDesc node;
            node.Key = "FLAT_" + std::to_string(n);
            // Eleven points, both ends included, so the last point of a node is also the first of
            // the next: node 0 ends at x = 100, where node 1 starts.
            for (int i = 0; i <= 10; i++)
                node.Points.push_back(bVector2(100.0f * n + 10.0f * i, 0.0f));
            // Neighbours are linked from both sides and the two links must match: this node's end
            // 1 names end 0 of the next, and that node's end 0 names end 1 of this one. The outer
            // ends of the chain stay unlinked.
            if (n + 1 < nodes)
                node.Links[1].push_back({n + 1, 0});
            if (n > 0)
                node.Links[0].push_back({n - 1, 1});
            path.Nodes.push_back(node);
        }
        // The route stops 5 short of the path at both ends: with 2 nodes it runs from x = 5 to x =
        // 195.
        path.Routes.push_back({FLAT_TRACK_ROUTE, {bVector2(5.0f, 0.0f), bVector2(100.0f * nodes - 5.0f, 0.0f)}, false,
                               false, 20});
        WriteTrackPathChunk(w, path);
    }
    return w.Bytes().Bytes();
}

std::vector<uint8_t> BuildFlatTrackCollision(const FlatTrackDesc &desc)
{
    const float h = desc.HalfSize;
    CollisionPolygonDesc ground;
    const float z = desc.GroundHeight;
    // Spans the full square even when the track is split, so both halves receive the same ground
    // polygon, reaching past their own area.
    ground.Vertices = {bVector3(-h, -h, z), bVector3(h, -h, z), bVector3(h, h, z), bVector3(-h, h, z)};
    ground.Surface = desc.GroundSurface;
    ChunkWriter w;
    const int halves = desc.Split ? 2 : 1;
    for (int i = 0; i < halves; i++)
    {
        CollisionSectionDesc d;
        d.SectionNumber = i == 0 ? FLAT_TRACK_COLLISION_SECTION : FLAT_TRACK_EAST_COLLISION_SECTION;
        d.Origin = bVector2(i == 0 ? -h : 0.0f, -h);
        // Rounded up so that a partly covered cell is still counted. If HalfSize is 2.25 cells, an
        // unsplit track is 5 cells wide (4.5 rounded up) and a split half is 3.
        d.Width = (int)std::ceil((desc.Split ? h : 2.0f * h) / COLLISION_CELL_SIZE);
        d.Height = (int)std::ceil(2.0f * h / COLLISION_CELL_SIZE);
        if (desc.Ground)
            d.Polygons.push_back(ground);
        d.Polygons.insert(d.Polygons.end(), desc.Polygons.begin(), desc.Polygons.end());
        WriteCollisionSectionChunk(w, d);
    }
    return w.Bytes().Bytes();
}

// The track world's handler of a top-level chunk of the track's trees.
static const ChunkLoaderRow *FindFlatTrackHandler(uint32_t id)
{
    static const ChunkLoaderRow sRows[] = {
        {BCHUNK_TRACK_SECTIONS, LoadTrackSectionChunk, UnloadTrackSectionChunk},
        {BCHUNK_COLLISION_SECTION, LoadCollisionSectionChunk, UnloadCollisionSectionChunk},
        {BCHUNK_POLYGON_GROUPS, LoadPolygonGroupChunk, UnloadPolygonGroupChunk},
        {BCHUNK_SECTION_TRIGGERS, LoadSectionTriggerChunk, UnloadSectionTriggerChunk},
        {BCHUNK_ROADS, LoadRoadChunk, UnloadRoadChunk},
        {BCHUNK_ROAD_LINKS, LoadRoadChunk, UnloadRoadChunk},
        {BCHUNK_ROAD_PAIRS, LoadRoadChunk, UnloadRoadChunk},
        {BCHUNK_ROAD_KEYED, LoadRoadChunk, UnloadRoadChunk},
        {BCHUNK_TRACK_PATH, LoadTrackPathChunk, UnloadTrackPathChunk},
    };
    // An id missing from the table gives null, which LoadPiece treats as a failed load. A new kind
    // of chunk in either tree therefore needs a row above.
    for (const ChunkLoaderRow &row : sRows)
        if (row.ID == id)
            return &row;
    return nullptr;
}

bool FlatTestTrack::LoadPiece(LoadedPiece *piece)
{
    // Checked before the walk, because the loop finds each following chunk from the sizes stored
    // in the tree.
    if (bCheckChunkTree(piece->Data, piece->Size, 0) != BCHUNK_TREE_OK)
        return false;
    uint8_t *end = piece->Data + piece->Size;
    for (uint8_t *p = piece->Data; p < end; p = (uint8_t *)((bChunk *)p)->GetNext())
    {
        bChunk *chunk = (bChunk *)p;
        const ChunkLoaderRow *row = chunk->GetID() == BCHUNK_NULL ? nullptr : FindFlatTrackHandler(chunk->GetID());
        // Null chunks are stepped over without a handler. An unknown id fails the piece just as a
        // handler returning 0 does.
        if (chunk->GetID() != BCHUNK_NULL && (row == nullptr || row->Load(chunk) == 0))
        {
            // Back out what this tree loaded so far.
            for (uint8_t *q = piece->Data; q < p; q = (uint8_t *)((bChunk *)q)->GetNext())
                if (((bChunk *)q)->GetID() != BCHUNK_NULL)
                    FindFlatTrackHandler(((bChunk *)q)->GetID())->Unload((bChunk *)q);
            return false;
        }
    }
    piece->Loaded = true;
    return true;
}

// Releases the tree's chunks from the last to the first.
void FlatTestTrack::UnloadPiece(LoadedPiece *piece)
{
    // Makes a repeated call harmless, and keeps chunks already backed out by a failed load from
    // being unloaded twice.
    if (!piece->Loaded)
        return;
    // Chunks can only be walked forwards, so their addresses are collected first and then visited
    // from the back.
    std::vector<bChunk *> chunks;
    uint8_t *end = piece->Data + piece->Size;
    for (uint8_t *p = piece->Data; p < end; p = (uint8_t *)((bChunk *)p)->GetNext())
        if (((bChunk *)p)->GetID() != BCHUNK_NULL)
            chunks.push_back((bChunk *)p);
    // The test runs before the decrement takes effect: three chunks are visited as 2, 1, 0, and an
    // empty list is skipped without the unsigned index wrapping into the body.
    for (size_t i = chunks.size(); i-- > 0;)
        FindFlatTrackHandler(chunks[i]->GetID())->Unload(chunks[i]);
    piece->Loaded = false;
}

void FlatTestTrack::FreePiece(LoadedPiece *piece)
{
    // Must come before bFree, because the unload handlers are given pointers into this buffer.
    UnloadPiece(piece);
    if (piece->Data != nullptr)
        bFree(piece->Data);
    *piece = LoadedPiece();
}

// A tree copied into pool memory on a 128-byte boundary.
static void CopyTree(const std::vector<uint8_t> &tree, uint8_t **data, int *size)
{
    *size = (int)tree.size();
    *data = (uint8_t *)bMalloc(*size > 0 ? *size : 1, ALLOC_ALIGN(128));
    std::memcpy(*data, tree.data(), tree.size());
}

bool FlatTestTrack::Load(const FlatTrackDesc &desc)
{
    // Drops any earlier track first, so Load can be called again without a separate Unload.
    Unload();
    InitTrackPolygonTable(false);
    CopyTree(BuildFlatTrackRegion(desc), &mRegion.Data, &mRegion.Size);
    CopyTree(BuildFlatTrackCollision(desc), &mCollision.Data, &mCollision.Size);
    // Collision is not tried when the region fails. Both buffers exist by now, so Unload releases
    // them and the polygon table whichever piece failed.
    if (!LoadPiece(&mRegion) || !LoadPiece(&mCollision))
    {
        Unload();
        return false;
    }
    return true;
}

void FlatTestTrack::UnloadCollision()
{
    // The buffer stays allocated, which lets LoadCollision bring the same collision back without
    // building it again.
    UnloadPiece(&mCollision);
}

bool FlatTestTrack::LoadCollision()
{
    // Gives true without loading again when the collision is already in, and false when there is
    // no buffer to load from.
    return mCollision.Data != nullptr && (mCollision.Loaded || LoadPiece(&mCollision));
}

bool FlatTestTrack::ReloadCollision(const FlatTrackDesc &desc)
{
    // The region's buffer is the sign that Load has succeeded and that the polygon table is set
    // up.
    if (mRegion.Data == nullptr)
        return false;
    // The old collision is gone from here on, even if the new one fails to load; the region is not
    // touched.
    FreePiece(&mCollision);
    CopyTree(BuildFlatTrackCollision(desc), &mCollision.Data, &mCollision.Size);
    return LoadPiece(&mCollision);
}

void FlatTestTrack::Unload()
{
    // Keeps FreeTrackPolygonTable paired with the InitTrackPolygonTable in Load: with no buffers
    // there is no table to free, so a second Unload does nothing.
    if (mRegion.Data == nullptr && mCollision.Data == nullptr)
        return;
    FreePiece(&mCollision);
    FreePiece(&mRegion);
    FreeTrackPolygonTable();
}
