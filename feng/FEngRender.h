#pragma once
// The front-end renderer: turns the objects of the active packages into textured quads for the
// render device's front-end view. One render object per drawn FE object keeps the polygons built
// for it and is rebuilt only when the object changes; objects are ordered back to front inside a
// package (a radix sort of their depths, then 256 depth buckets), and groups compose their
// transforms and colours through 64 transform slots.
#include <cstdint>

#include "render/engine/ePoly.h"

struct FEObject;
struct FEPackage;
class FEngine;
struct TextureInfo;

enum
{
    FE_RENDER_OBJECT_SLOTS = 448,
    FE_POLY_SLOTS = 900,
    FE_POLY_OVERFLOW_SLOTS = 512,
    FE_RENDER_ITEMS = 1024,
    FE_TRANSFORM_SLOTS = 64,
    FE_BUCKET_NODES = 512,
    FE_BUCKET_NODES_BACKGROUND = 524,   // the magazine background's own pass
    FE_DEPTH_BUCKETS = 256,
};

// Render modes of the front end's polygons (ePoly::Kind).
enum
{
    FE_RENDER_MODE_NORMAL = 1,
    FE_RENDER_MODE_MASK_R = 114,
    FE_RENDER_MODE_MASK_S = 115,
};

struct FEPolyEntry
{
    FEPolyEntry *Next;
    ePoly Poly;
    TextureInfo *TextureOverride;
    uint8_t Overflow;      // taken from the overflow pool
};

struct FERenderObject
{
    FERenderObject *Next;
    FERenderObject *Prev;
    FEPolyEntry *FirstPoly;
    FEObject *Object;
    uint32_t Flags;        // bit 1: built
    uint32_t Submissions;
    TextureInfo *Texture;
    float Transform[16];
};

// Where polygons go: the device's front-end view by default; tests and the bench record them.
typedef void (*FEngPolySink)(const ePoly &poly, TextureInfo *texture, bool isStatic);
extern FEngPolySink gFEngPolySink;

struct FEngRenderer;

void FEngCreateRenderer();
// The renderer, null while the front end is not created.
FEngRenderer *FEngGetRenderer();
// The object's Position on the screen: through the transforms of the package's groups that hold
// it, as it is drawn; its own Position when the package does not hold it. False for null.
bool FEngObjectScreenPosition(const FEPackage *package, const FEObject *object, float *x, float *y);
void FEngDestroyRenderer();
// Draws every active package of the engine in stack order.
void FEngRenderPackages(FEngine *engine);
// The background pass, before the world: the top-level objects other than groups of
// "UI_MagazineBack.fng" when it is active. The pass over the world leaves that package out.
void FEngRenderMagazineBack(FEngine *engine);
// True while the background pass runs.
bool FEngIsRerenderingMagazineBack();
// Whether a package's objects are drawn: not in single-package mode unless it is the mode's
// package, not when another package is named, not when its file's visibility byte is 0, and
// never the magazine background in the pass over the world (normalPass).
bool FEngDecideRenderGate(const FEPackage *package, bool normalPass);
// Render gate modes: single-package mode; a package drawn alone (null: none).
void FEngSetRenderGateModes(bool singlePackage, const char *onlyPackage);
// A screen's extra drawable, drawn after the packages (null: none).
void FEngSetExtraDrawable(void (*draw)());
// The mouse cursor at (x, y) pixels: its texture's size with the top-left corner at
// (x - 12, y - 6); not drawn out of the front end once the pointer has rested for 2 seconds.
void FEngDrawCursor(int x, int y);
const uint32_t FE_CURSOR_TEXTURE_HASH = 0x6B6A294Fu;
// A clip region: a rectangle (flags bit 0; distances top, right, bottom, left) or four planes
// through the edges of a clip object's outline, normals pointing inwards.
struct FEClipRegion
{
    float Planes[4][4];   // normal x, y, z and a spare word
    float Distances[4];
    uint32_t Flags;
};
// A vertex being clipped: position, texture coordinates and colour (0..1 per channel).
struct FEClipVertex
{
    float X, Y, Z;
    float U, V;
    float Colour[4];
};
enum
{
    FE_CLIP_RECTANGLE = 1,
    FE_CLIP_MAX_VERTICES = 8,
};
// The region of a clip object's outline on the screen (corners top-left, top-right,
// bottom-right, bottom-left): a rectangle when the corners line up with the axes (within
// 0.001), else four planes.
void FEngComputeClipRegion(const float corners[4][2], FEClipRegion *region);
// Clips a convex polygon against the region's four edges in turn (left, top, right, bottom for
// a rectangle; a plane keeps what lies no more than half a pixel outside it). Crossings get
// texture coordinates and colours interpolated alike. Returns the vertex count (0 when nothing
// is left; at most FE_CLIP_MAX_VERTICES; `count` at most 4).
int FEngClipPolygon(const FEClipRegion &region, const FEClipVertex *in, int count, FEClipVertex *out);
// Releases the object's render object (its polygons go back to their pools).
void FEngReleaseRenderObject(FEObject *object);

// Packed polygon colour: alpha << 24 | (blue / 2) << 16 | (green / 2) << 8 | red / 2 from a
// colour of four 32-bit components blue, green, red, alpha.
uint32_t FEngPackColour(const int32_t *bgra);
// The line graphs' lines wait in a queue of this many (more in one frame are dropped) until the
// front end draws, over its packages; the renderer's creation makes it the graphs' line sink.
enum { FE_QUEUED_LINES = 512 };
int FEngQueuedLineCount();
// The smallest power of two not below n, at least 2.
int FEngPaddedSize(int n);
// The depth bucket of a depth.
int FEngDepthBucket(float z);
// (slot x object + 128) >> 8.
int32_t FEngComposeChannel(int32_t slot, int32_t object);

// Statistics for tests and the bench.
struct FEngRenderStats
{
    int PolysInUse;
    int OverflowInUse;
    bool OverflowExists;
    int RenderObjects;
    int ItemsDropped;
    int GroupsDropped;
    int BucketDropped;
    // Counted while a race is in progress: objects drawn, those that had a render object, those
    // submitted again unchanged and those rebuilt because their transform changed.
    int Rendered;
    int WithRenderObject;
    int Reused;
    int RebuiltForTransform;
};
FEngRenderStats FEngGetRenderStats();
// The polygon pools: the first pool, then the overflow pool (created on first need, deleted when
// its last polygon comes back); null when both are full.
FEPolyEntry *FEngTakePoly();
void FEngGivePoly(FEPolyEntry *poly);

// Movies of movie objects.
void FEngStartPackageMovie(FEPackage *package);
void FEngStopPackageMovie(FEPackage *package);
void FEngUpdateMovie();
bool FEngIsMoviePlaying();

// Installs the front end's layers in the render pass links.
void InstallFEngRenderPassLinks();
