#pragma once
// The mesh queue. A model is not drawn when it is submitted: each of its
// meshes is culled against the view, given an effect and appended to the
// bucket of its texture, the buckets sitting in lists by draw group (2), draw
// layer (8) and effect (23); the whole queue is drawn (eFlushBuckets) whenever
// the target or the pass changes. Also here: the per-texture and per-object
// state set-up, immediate triangle strips and the screen-space polygons.
#include "base/bList.h"
#include "base/bMatrix.h"
#include "base/bRef32.h"

#include <cstdint>

struct TextureInfo;
struct eLightContext;
struct eLightMaterial;
struct ePlatformSolid;
struct eSolid;
struct eSolidMeshRecord;
struct ePoly;
struct eView;

enum
{
    NUM_DRAW_GROUPS = 2,
    NUM_DRAW_LAYERS = 8,
    MAX_STRIP_VERTICES = 64,
    TEXTURE_BUCKET_SLOTS = 1024,
    MESH_RENDER_SLOTS = 4096,
    // Strips wait in the queue until the pass flushes it, and one view's pass takes every car's
    // shadows: a racer's projected shadow and ground grid are about two dozen strips, a traffic
    // car's grid three, so six racers and the traffic round them need far more than 32.
    STRIP_SLOTS = 256,
    // Screen quads that wait to go as one draw (a full batch is drawn before the next quad waits).
    SCREEN_QUAD_BATCH_QUADS = 512,
    // Runs of one texture each that the screen quad batch holds at once.
    SCREEN_QUAD_BATCH_RUNS = 8,
    ANIM_TEXTURE_SLOTS = 256,
    // Draw flags of a model.
    DRAW_FLAG_KEEP_SURFACE = 0x80,   // with the environment: keep the diffuse and specular terms
    DRAW_FLAG_ENVIRONMENT = 0x100,
    DRAW_FLAG_HEADLIGHTS = 0x200,
    DRAW_FLAG_BONES = 0x400,
    // Extra flags of a model.
    DRAW_EXTRA_NO_CULL = 0x4,
};

// The name hashes the queue treats specially.
const uint32_t DEFAULTALPHA_TEXTURE_HASH = 0x66994F4A; // "DEFAULTALPHA", the default texture
const uint32_t SKY_MODEL_HASH = 0xBE43EDBB;
const uint32_t RUNWAY_LIGHT_TEXTURE_HASHES[2] = {0x06D57415, 0xBD3D01A8};

// The solid's texture table and light bindings as they lie in its chunks.
struct eSolidTextureEntry
{
    uint32_t Hash;
    bRef32<TextureInfo> Texture;
};
static_assert(sizeof(eSolidTextureEntry) == 8, "file layout");

struct eSolidLightEntry
{
    uint32_t Hash;
    bRef32<eLightMaterial> Material;
};
static_assert(sizeof(eSolidLightEntry) == 8, "file layout");

// What the queue needs of a model: its solid's platform side, texture table
// and light bindings, and the model's name hash.
struct eModelDraw
{
    ePlatformSolid *Platform;
    const eSolidTextureEntry *Textures;
    int32_t NumTextures;
    const eSolidLightEntry *Lights;
    int32_t NumLights;
    uint32_t NameHash;
};

// A vertex of a strip, a screen polygon or a world polygon (layout A).
struct eStripVertex
{
    float X, Y, Z;
    uint32_t Colour;   // ARGB
    float U, V;
};
static_assert(sizeof(eStripVertex) == 24, "vertex layout A");

struct eStrip
{
    int32_t VertexCount;
    eStripVertex Vertices[MAX_STRIP_VERTICES];
};
static_assert(sizeof(eStrip) == 1540, "strip slot");

struct MeshRenderEntry;

struct TextureBucket : public bTNode<TextureBucket>
{
    TextureInfo *Texture;
    int32_t NumEntries;
    int32_t IndexCount;
    int32_t Effect;
    bTList<MeshRenderEntry> Entries;
};

struct MeshRenderEntry : public bTNode<MeshRenderEntry>
{
    const eSolidMeshRecord *Mesh;   // null for a strip
    eStrip *Strip;
    ePlatformSolid *Platform;
    uint32_t FirstVertex;
    int32_t Effect;
    const bMatrix4 *Matrix;
    eLightContext *LightContext;
    const eLightMaterial *LightMaterial;
    uint32_t DrawFlags;
    int32_t View;
};

// The counts of a frame, cleared by the main loop at the start of each frame.
struct eRenderStats
{
    int32_t BucketsDrawn;
    int32_t MeshesDrawn;
    int32_t DrawCalls;
    int32_t VertexBufferSwitches;
    int32_t IndexBufferSwitches;
    int32_t Triangles;
    int32_t TextureChanges;
    int32_t MatrixChanges;
    int32_t DroppedDraws;       // draws refused for want of a pool slot
    int32_t DroppedStripVertices;
};
extern eRenderStats gRenderStats;
void eClearRenderStats();

// The queue's pools ("eAnimTextureSlotPool", "eTextureBucketSlotPool",
// "eMeshRender", "eStripSlotPool"), made at display start-up.
void eInitMeshRender();
void eShutdownMeshRender();

// What the queue draws of a loaded solid: its platform meshes, texture table and light bindings;
// false while the solid has no platform data.
bool eGetSolidDraw(const eSolid *solid, eModelDraw *out);
// The light material that the meshes queued next use where they would take the default one (the
// front end's scene light for its cars); null goes back to the default.
void eSetSceneLightMaterial(const eLightMaterial *material);
// Queues a model's meshes in a view (see the headlight, depth and sky rules).
void eRenderSolid(eView *view, const eModelDraw &draw, const bMatrix4 *matrix, eLightContext *lightContext,
                  uint32_t drawFlags, uint32_t extraFlags);
// Appends a mesh or a strip to the bucket of (texture, effect); false when a pool is empty (the draw is dropped
// and counted).
bool eQueueMesh(eView *view, TextureInfo *texture, int effect, ePlatformSolid *platform, const eSolidMeshRecord *mesh,
                const bMatrix4 *matrix, eLightContext *lightContext, const eLightMaterial *material,
                uint32_t drawFlags);
bool eQueueStrip(eView *view, TextureInfo *texture, int effect, eStrip *strip, const bMatrix4 *matrix);
// Draws and frees everything queued, group by group, layer by layer, effect by effect.
void eFlushBuckets();
// Draws only the queued buckets of textures drawn without blending, in the same order; the blended ones stay
// queued in theirs.
void eFlushOpaqueBuckets();
// Sets everything queued aside (it is no longer open for more entries) and puts it back ahead of what was
// queued since: something queued later can be drawn first.
void eHoldQueuedBuckets();
void eRestoreHeldBuckets();
// Buckets and entries queued and not yet drawn.
int eCountQueuedBuckets();
int eCountQueuedEntries();
// The effect a bucket list holds its buckets under (group, layer, effect) and its first bucket, for tests.
TextureBucket *eGetFirstBucket(int group, int layer, int effect);

// State set-up of the draw (each skipped when nothing changed).
void eSetTexture(TextureInfo *texture);
void eSetWorldMatrix(const bMatrix4 *matrix, int view);
void eSetLightContext(const eLightContext *context);
void eSetLightMaterial(const eLightMaterial *material, uint32_t flags);
void eSetHeadlightProjection(const bMatrix4 *matrix, int view);
void eSetBoneMatrices(const eSolidMeshRecord *mesh, const bMatrix4 *palette);
// Forgets the cached texture, matrix and buffers (every frame, and after a target change).
void eResetDrawCaches();

// The bone palette that skinned draws read (set by their owner before the flush).
void eSetBonePalette(const bMatrix4 *palette);

// Immediate strips: begin with a texture and a matrix (identity when none),
// give each vertex's position, colour (ABGR, stored as ARGB) and coordinates;
// the end queues the strip with effect 13. A strip keeps its first 64
// vertices; without a free strip the draw is dropped and counted.
void eBeginStrip(TextureInfo *texture, const bMatrix4 *matrix);
void eStripPosition(float x, float y, float z);
void eStripColour(uint32_t abgr);
void eStripTexCoord(float u, float v);
void eEndStrip();

// A screen polygon on the virtual 640 x 480 screen with the current effect
// (pass 0); kind 'a' projects its texture coordinates, 'r' and 's' are the
// masked polygons of the adapter quirk.
void eDrawPoly(const ePoly &poly, TextureInfo *texture, char kind);
// A line between two points in clip space (x and y -1..1, z 1) in an ARGB colour, with the
// current effect (pass 0), textured with `texture` (a white one gives the plain colour).
void eDrawClipLine(float x0, float y0, float x1, float y1, uint32_t colour, TextureInfo *texture);
// A screen polygon with a device texture of a given size (the mirror image).
class RenderBaseTexture;
void eDrawPolyWithTexture(const ePoly &poly, RenderBaseTexture *texture, int width, int height);
// The same polygon in world positions through a view.
void eRenderPoly(eView *view, const ePoly &poly, TextureInfo *texture, const bMatrix4 *matrix);
// Light glows and flares: between these two, world polygons of additive textures (blend mode 2) in
// world positions wait and go as one draw a texture at the end or before any other draw of the
// queue. Light added to light gives the same pixels in any order (the depth is tested, not
// written), so the frame is the one drawing each polygon as it came would give, in far fewer draws.
void eBeginLightPolyBatch();
void eEndLightPolyBatch();
// The polygons waiting in the batch (for tests).
int eCountBatchedLightPolys();
// The front end's screen polygons: between these two, screen polygons that need no state of their
// own (not projected, no depth, not masked) wait under one effect in runs of one texture, and each
// run goes as one draw (a triangle list of its fans' triangles, in the order they came) before any
// other draw or state change of the queue, or at the end. A polygon joins the latest run of its
// texture when it overlaps no polygon of a later run, else it opens a run of its own: a polygon is
// drawn ahead of earlier ones only where they share no pixel, so the frame is the one drawing each
// as it came gives.
void eBeginScreenQuadBatch();
void eEndScreenQuadBatch();
// Draws the waiting quads now (before a texture they may show is written).
void eFlushScreenQuadBatch();
// The quads waiting in the batch (for tests).
int eCountBatchedScreenQuads();
// Builds the screen vertices of a polygon (for tests and the overlays).
void eBuildPolyVertices(const ePoly &poly, const TextureInfo *texture, char kind, bool screen, eStripVertex *out);
