/*
 * Sorts mesh and strip draws into buckets by texture and effect, and draws single polygons either
 * at once or through two small batches. eRenderSolid chooses an effect for each visible mesh, the
 * strip calls build a strip vertex by vertex, and both paths end in QueueEntry, which takes slots
 * from fixed pools. A flush then walks the buckets, sets texture, matrix and light state through
 * cached setters, draws, and returns the slots. eInitMeshRender must run before anything is
 * queued. Matrices, meshes and solids are kept by pointer, so they must stay alive until the
 * flush.
 */
#include "render/passes/MeshRender.h"

#include "base/SlotPool.h"
#include "base/WorldTime.h"
#include "base/core/PrintChannels.h"
#include "platform/RenderDevice.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/eDisplay.h"
#include "render/engine/eMath.h"
#include "render/engine/ePoly.h"
#include "render/lighting/Lighting.h"
#include "render/lighting/eLightContext.h"
#include "render/packs/PlatformSolid.h"
#include "render/packs/Solids.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/TextureInfo.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eEffect.h"
#include "render/views/ePlatformView.h"
#include "render/views/eRenderTarget.h"
#include "render/views/eView.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

eRenderStats gRenderStats;

static SlotPool *sAnimTexturePool;
static SlotPool *sBucketPool;
static SlotPool *sEntryPool;
static SlotPool *sStripPool;

// One list for each group, layer and effect. FlushQueued walks the indices in this order, so they
// are the sort key of the frame, and within a list the buckets keep the order they were opened in.
static bTList<TextureBucket> sBuckets[NUM_DRAW_GROUPS][NUM_DRAW_LAYERS][NUM_EFFECTS];
static int sQueuedBuckets;
static int sQueuedEntries;

// The bucket each texture has open, found by the texture's address. Entries of
// an older generation are empty: a flush closes every bucket by starting a new one.
enum
{
    // Must stay a power of two: HashPointer and the probe loop wrap their index by masking with
    // the size less one.
    OPEN_BUCKET_TABLE = 2048,
};
static struct
{
    const TextureInfo *Texture;
    TextureBucket *Bucket;
    uint32_t Generation;
} sOpenBuckets[OPEN_BUCKET_TABLE];
// Starts at 1 because the static table begins zeroed: its generation 0 then differs from the
// current one and each slot reads as empty.
static uint32_t sGeneration = 1;

// Set-up caches.
static TextureInfo *sLastTexture;
static eEffect *sLastTextureEffect;
static const bMatrix4 *sLastMatrix;
static bMatrix4 sLastMatrixValue; // the contents last set: a matrix changed in place is set again
static eEffect *sLastMatrixEffect;
// No view has the index -1, so the first set-up after a start or a reset can't match the cache.
static int sLastMatrixView = -1;
static int sLastTransformView = -1;
static eEffect *sLastTransformEffect;
static RenderVertexBuffer *sLastVertexBuffer;
static RenderIndexBuffer *sLastIndexBuffer;
// Read by DrawMesh at draw time, not when a mesh is queued. The palette must therefore be set, and
// still be alive, when the buckets are flushed.
static const bMatrix4 *sBonePalette;

// The strip being built.
static eStrip *sStrip;
static TextureInfo *sStripTexture;
static const bMatrix4 *sStripMatrix;
// Positions, colours and coordinates are counted apart, so a caller may send them in any order.
// The nth colour and the nth coordinate belong to the nth position.
static int sStripPositions, sStripColours, sStripCoords;
// Stands in wherever a caller passes no matrix. Its address also serves as a cache key in
// eSetWorldMatrix, and its bytes are what BatchLightPoly compares a matrix with.
static bMatrix4 sIdentity;

static void FlushLightPolyBatch();
static void FlushScreenQuadBatch();
static bool ScreenBatchTakes(const ePoly &poly, char kind);
static void BatchScreenQuad(const eStripVertex *corners, TextureInfo *texture);

// Draws whatever waits in the light polygon batch and the screen quad batch: called before any
// other draw or state change of the queue.
static void FlushWaitingPolys()
{
    // The order of these two doesn't matter: eDrawPoly empties the light batch before a screen
    // quad may wait, and eRenderPoly empties the screen batch before a light quad may, so at most
    // one of them holds anything.
    FlushScreenQuadBatch();
    FlushLightPolyBatch();
}

void eClearRenderStats() { gRenderStats = eRenderStats{}; }

// The queue's pools hand out slots without zeroing them and never grow: a
// frame that queues more than they hold drops the excess draws (counted).
static SlotPool *NewPool(int slotSize, int count, const char *name)
{
    SlotPool *pool = bNewSlotPool(slotSize, count, name, 0);
    // Because slots come back with old contents, whoever takes one must fill it: QueueEntry clears
    // its entry, BucketFor sets each field it uses, and eBeginStrip resets the vertex count.
    if (pool != nullptr) pool->ClearFlag(SLOTPOOL_FLAG_ZERO_ALLOCATED | SLOTPOOL_FLAG_AUTO_EXPAND);
    return pool;
}

void eInitMeshRender()
{
    // Filled before the pools are made, since the strip calls, the matrix set-up and the light
    // batch all use it in place of a null matrix.
    bIdentity(&sIdentity);
    if (sAnimTexturePool == nullptr) sAnimTexturePool = NewPool(4, ANIM_TEXTURE_SLOTS, "eAnimTextureSlotPool");
    if (sBucketPool == nullptr)
        sBucketPool = NewPool((int)sizeof(TextureBucket), TEXTURE_BUCKET_SLOTS, "eTextureBucketSlotPool");
    if (sEntryPool == nullptr) sEntryPool = NewPool((int)sizeof(MeshRenderEntry), MESH_RENDER_SLOTS, "eMeshRender");
    if (sStripPool == nullptr) sStripPool = NewPool((int)sizeof(eStrip), STRIP_SLOTS, "eStripSlotPool");
    // Emptying the lists forgets whatever is linked in them without giving the slots back, so this
    // must not run while draws are queued. The pools above are kept when they already exist.
    for (auto &group : sBuckets)
        for (auto &layer : group)
            for (auto &list : layer) list.InitList();
}

void eShutdownMeshRender()
{
    // The flush has to come first: the queued buckets, entries and strips live in the pools
    // deleted below.
    eFlushBuckets();
    for (SlotPool **pool : {&sAnimTexturePool, &sBucketPool, &sEntryPool, &sStripPool})
    {
        // The pointer is cleared after the delete, so a later eInitMeshRender makes a new pool and
        // queueing in between fails on the null check instead of using a dead one.
        if (*pool != nullptr) bDeleteSlotPool(*pool);
        *pool = nullptr;
    }
}

static uint32_t HashPointer(const void *p)
{
    uintptr_t v = (uintptr_t)p;
    v ^= v >> 17;
    v *= 0x9E3779B1u;
    return (uint32_t)(v ^ (v >> 13)) & (OPEN_BUCKET_TABLE - 1);
}

// Open addressing with linear probing. The slot found is claimed for the texture at once, with a
// null bucket that the caller fills in. A null texture is a key like any other. Null comes back
// only when all 2048 slots hold other textures of this generation.
static TextureBucket **FindOpenBucket(const TextureInfo *texture)
{
    uint32_t i = HashPointer(texture);
    for (int probes = 0; probes < OPEN_BUCKET_TABLE; probes++, i = (i + 1) & (OPEN_BUCKET_TABLE - 1))
    {
        auto &e = sOpenBuckets[i];
        // A slot of an older generation ends the search. Nothing is removed singly within a
        // generation, so the texture can't lie further along the probe path.
        if (e.Generation != sGeneration)
        {
            e.Texture = texture;
            e.Bucket = nullptr;
            e.Generation = sGeneration;
            return &e.Bucket;
        }
        if (e.Texture == texture) return &e.Bucket;
    }
    return nullptr;
}

// The bucket of a texture for an effect: its open one when that was opened
// for the same effect, else a new one (which becomes the texture's open bucket).
static TextureBucket *BucketFor(TextureInfo *texture, int effect)
{
    TextureBucket **open = FindOpenBucket(texture);
    if (open == nullptr) return nullptr;
    // Only the latest bucket of a texture is open. Queueing one texture with effects 3, 5 and 3
    // again opens three buckets, because the second one took the place of the first.
    if (*open != nullptr && (*open)->Effect == effect) return *open;
    TextureBucket *b = sBucketPool != nullptr ? (TextureBucket *)SlotPool::Malloc(sBucketPool) : nullptr;
    // The table slot keeps its earlier value when the pool is out of slots, so the next call for
    // this texture simply tries again.
    if (b == nullptr) return nullptr;
    b->Texture = texture;
    b->NumEntries = 0;
    b->IndexCount = 0;
    b->Effect = effect;
    b->Entries.InitList();
    // Any draw group other than 0 counts as group 1, which is drawn after the whole of group 0. A
    // missing texture goes to group 0, layer 0.
    const int group = texture != nullptr && texture->DrawGroup != 0 ? 1 : 0;
    // The mask keeps the layer inside the array whatever the texture holds, and works only while
    // NUM_DRAW_LAYERS is a power of two.
    const int layer = texture != nullptr ? texture->DrawLayer & (NUM_DRAW_LAYERS - 1) : 0;
    sBuckets[group][layer][effect].AddTail(b);
    sQueuedBuckets++;
    *open = b;
    return b;
}

// Takes an entry, links it at the tail of the right bucket and fills the fields that meshes and
// strips share. The caller adds its mesh or strip and raises the bucket's index count. Null means
// nothing was queued, and the two outputs are then left unset.
static MeshRenderEntry *QueueEntry(eView *view, TextureInfo *texture, int effect, const bMatrix4 *matrix,
                                   int *bucketIndexCount, TextureBucket **bucketOut)
{
    // The effect number indexes sBuckets directly, so one out of range is refused here. That
    // refusal isn't counted as a dropped draw.
    if (effect < 0 || effect >= NUM_EFFECTS || sEntryPool == nullptr) return nullptr;
    TextureBucket *bucket = BucketFor(texture, effect);
    MeshRenderEntry *e = bucket != nullptr ? (MeshRenderEntry *)SlotPool::Malloc(sEntryPool) : nullptr;
    // Reached when the table, the bucket pool or the entry pool is full. A bucket opened just
    // above may stay queued with no entries, and the flush frees it like the others.
    if (e == nullptr)
    {
        gRenderStats.DroppedDraws++;
        return nullptr;
    }
    // The zeroes matter: DrawBucket tells a strip from a mesh by whether Strip is null, and a slot
    // used before could still hold an old strip pointer.
    std::memset((void *)e, 0, sizeof(*e));
    e->Effect = effect;
    // Only the address is kept. A null matrix is allowed and becomes the identity in
    // eSetWorldMatrix when the entry is drawn.
    e->Matrix = matrix;
    // The view is stored as an index, and 1 is used when the caller has none.
    e->View = view != nullptr ? (int)view->ViewIndex : 1;
    bucket->Entries.AddTail(e);
    bucket->NumEntries++;
    sQueuedEntries++;
    *bucketIndexCount = 0;
    *bucketOut = bucket;
    return e;
}

// False means the draw was dropped and nothing refers to the arguments. The mesh is read here at
// once, so it can't be null.
bool eQueueMesh(eView *view, TextureInfo *texture, int effect, ePlatformSolid *platform, const eSolidMeshRecord *mesh,
                const bMatrix4 *matrix, eLightContext *lightContext, const eLightMaterial *material,
                uint32_t drawFlags)
{
    int unused;
    TextureBucket *bucket;
    MeshRenderEntry *e = QueueEntry(view, texture, effect, matrix, &unused, &bucket);
    if (e == nullptr) return false;
    e->Mesh = mesh;
    e->Platform = platform;
    e->FirstVertex = mesh->FirstVertex;
    e->LightContext = lightContext;
    e->LightMaterial = material;
    e->DrawFlags = drawFlags;
    bucket->IndexCount += (int32_t)mesh->IndexCount;
    return true;
}

// On true the queue owns the strip and frees it to sStripPool after drawing, so it must have come
// from that pool. On false it still belongs to the caller, as eEndStrip relies on.
bool eQueueStrip(eView *view, TextureInfo *texture, int effect, eStrip *strip, const bMatrix4 *matrix)
{
    int unused;
    TextureBucket *bucket;
    MeshRenderEntry *e = QueueEntry(view, texture, effect, matrix, &unused, &bucket);
    if (e == nullptr) return false;
    e->Strip = strip;
    bucket->IndexCount += strip->VertexCount;
    return true;
}

int eCountQueuedBuckets() { return sQueuedBuckets; }
int eCountQueuedEntries() { return sQueuedEntries; }
// The three indices go straight into the array, so the caller must keep them in range. The bucket
// stays queued.
TextureBucket *eGetFirstBucket(int group, int layer, int effect)
{
    bTList<TextureBucket> &list = sBuckets[group][layer][effect];
    return list.IsEmpty() ? nullptr : list.GetHead();
}

// The effect a mesh of a solid is drawn with: the headlight, target, blend,
// depth-of-field and runway rules applied to the solid's own effect.
static int MeshEffect(int e, int solidEffect, const TextureInfo *t, bool depthVariant)
{
    const int blend = t->BlendMode;
    if (blend == 2 && (e == EFFECT_WORLD || e == EFFECT_WORLD_HEADLIGHT)) e = EFFECT_WORLD_NOFOG;
    if (depthVariant)
    {
        if ((solidEffect == EFFECT_WORLD_REFLECT || solidEffect == EFFECT_WORLD_HEADLIGHT_REFLECT) && blend != 2)
        {
            // This works by adding to the effect number, so the depth effects must stand in the
            // same order as the plain ones they replace. Inserting an effect into either row
            // breaks it.
            if (e >= EFFECT_WORLD && e <= EFFECT_WORLD_HEADLIGHT_REFLECT) e += EFFECT_DEPTH_WORLD;
        }
        else
        {
            // Only blended meshes change here: an opaque EFFECT_WORLD mesh of a solid that doesn't
            // reflect keeps its effect even in the depth variant.
            if (blend != 0 && e == EFFECT_WORLD) e = EFFECT_WORLD_NODEPTH;
            else if (blend != 0 && (e == EFFECT_WORLD_HEADLIGHT || e == EFFECT_WORLD_NOFOG))
                e = EFFECT_WORLD_HEADLIGHT_NODEPTH;
            if (e == EFFECT_WORLD_REFLECT) e = EFFECT_DEPTH_WORLD_REFLECT;
            if (e == EFFECT_WORLD_HEADLIGHT_REFLECT) e = EFFECT_DEPTH_WORLD_HEADLIGHT_REFLECT;
        }
    }
    // Tested last, so the two runway light textures get their effect whatever the rules above
    // chose.
    if (t->NameHash == RUNWAY_LIGHT_TEXTURE_HASHES[0] || t->NameHash == RUNWAY_LIGHT_TEXTURE_HASHES[1])
        e = EFFECT_RUNWAYLIGHT;
    return e;
}

// Fills a view onto the solid's own tables, without copying them, so the solid must outlive the
// draw. When the solid is null or has no platform data, the result is false and the output is left
// as it was.
bool eGetSolidDraw(const eSolid *solid, eModelDraw *out)
{
    // The tables are read through casts to the queue's entry types. Equal sizes keep the array
    // steps right, but the order of the fields isn't checked here.
    static_assert(sizeof(eSolidLightEntry) == sizeof(eLightBinding) && sizeof(eSolidTextureEntry) == sizeof(eTextureTableEntry),
                  "the solid's tables are the queue's entries");
    ePlatformSolid *platform = solid != nullptr ? eFindSolidPlatformData(solid) : nullptr;
    if (platform == nullptr) return false;
    *out = {platform,
            (const eSolidTextureEntry *)solid->Textures.Get(),
            solid->TextureCount,
            (const eSolidLightEntry *)solid->Lights.Get(),
            solid->LightCount < 0 ? 0 : solid->LightCount,
            solid->NameHash};
    return true;
}

static const eLightMaterial *sSceneLightMaterial = nullptr;

void eSetSceneLightMaterial(const eLightMaterial *material) { sSceneLightMaterial = material; }

// Settles one effect for the whole solid first, then lets MeshEffect adjust it for each mesh's
// texture. Nothing is drawn here: meshes that pass the tests go into the queue, and a solid whose
// effect isn't usable is left out altogether.
void eRenderSolid(eView *view, const eModelDraw &draw, const bMatrix4 *matrix, eLightContext *lightContext,
                  uint32_t drawFlags, uint32_t extraFlags)
{
    ePlatformSolid *solid = draw.Platform;
    if (solid == nullptr || view == nullptr) return;
    const RenderOptions &o = TheRenderOptions;
    int e = solid->Effect;
    if ((drawFlags & DRAW_FLAG_HEADLIGHTS) != 0 && o.CarHeadlightEnable != 0)
    {
        // With headlights on, a reflecting solid keeps its reflection only while road reflections
        // are enabled. Otherwise it drops to the plain headlight effect.
        if (e == EFFECT_WORLD) e = EFFECT_WORLD_HEADLIGHT;
        else if (e == EFFECT_WORLD_REFLECT)
            e = o.RoadReflectionEnable != 0 ? EFFECT_WORLD_HEADLIGHT_REFLECT : EFFECT_WORLD_HEADLIGHT;
    }
    else if ((drawFlags & DRAW_FLAG_HEADLIGHTS) == 0 && o.RoadReflectionEnable == 0)
    {
        if (e == EFFECT_WORLD_HEADLIGHT || e == EFFECT_WORLD_REFLECT) e = EFFECT_WORLD;
    }
    const int targetEntry = eGetCurrentRenderTargetEntry();
    // The depth effects are used only when drawing to the back buffer with the depth focus known.
    // Other targets get the plain ones.
    const bool depthVariant = eIsDepthFocusKnown() && targetEntry == TARGET_BACK_BUFFER;
    if (draw.NameHash == SKY_MODEL_HASH && o.SkyMorphEnable == 1)
    {
        eSkyState sky;
        gRenderPassLinks.GetSkyState(&sky);
        if (sky.Morphing) e = EFFECT_SKYMORPH;
    }
    const eEffect *effect = eGetEffect(e);
    // This checks the solid's effect before the changes for the target and the textures. An effect
    // chosen later is checked by FlushQueued, which frees its buckets undrawn when it isn't valid.
    if (effect == nullptr || !effect->IsValid()) return;
    // Away from the back buffer everything but the car uses the effect without fog. depthVariant
    // is false there, so of the rules in MeshEffect only the runway one can still change it.
    if (targetEntry != TARGET_BACK_BUFFER && e != EFFECT_CAR) e = EFFECT_WORLD_NOFOG;
    view->ModelsDrawn++;
    if (matrix != nullptr) view->LastMatrix = *matrix;

    for (int i = 0; i < solid->NumMeshes; i++)
    {
        const eSolidMeshRecord &mesh = solid->Meshes[i];
        // Either flag skips the box test: one for the whole call, the other for a single mesh.
        if ((extraFlags & DRAW_EXTRA_NO_CULL) == 0 && (mesh.Flags & MESH_FLAG_ALWAYS_DRAW) == 0)
        {
            const bVector3 lo(mesh.BoxMin[0], mesh.BoxMin[1], mesh.BoxMin[2]);
            const bVector3 hi(mesh.BoxMax[0], mesh.BoxMax[1], mesh.BoxMax[2]);
            // The box is in the solid's own space, so the matrix goes along with it. Only meshes
            // wholly outside are skipped, and partly visible ones are queued whole.
            if (view->GetVisibleState(lo, hi, matrix) == VIEW_OUTSIDE) continue;
        }
        if (mesh.TextureIndex >= draw.NumTextures) continue;
        TextureInfo *t = draw.Textures[mesh.TextureIndex].Texture.Get();
        if (t == nullptr || t->NameHash == DEFAULTALPHA_TEXTURE_HASH) continue;
        const eLightMaterial *material = eGetDefaultLightMaterial();
        // An index that is the default marker or lies past the table falls through to the default
        // material instead of failing.
        if (mesh.LightMaterialIndex != MESH_DEFAULT_LIGHT_MATERIAL && mesh.LightMaterialIndex < draw.NumLights)
        {
            const eSolidLightEntry &binding = draw.Lights[mesh.LightMaterialIndex];
            // A binding may already hold its material. If not, the material is looked up by hash,
            // once for each draw of the mesh.
            material = !binding.Material.IsNull() ? binding.Material.Get() : eFindLightMaterial(binding.Hash);
        }
        // A mesh left on the default material takes the scene's in its place while one is set.
        if (sSceneLightMaterial != nullptr && material == eGetDefaultLightMaterial()) material = sSceneLightMaterial;
        const int p = MeshEffect(e, solid->Effect, t, depthVariant);
        eLightContext *context = lightContext;
        // Only the car effect falls back to the view's light context. Other effects are queued
        // with a null one, which eSetLightContext ignores.
        if (p == EFFECT_CAR && context == nullptr) context = view->LightContext;
        eQueueMesh(view, t, p, solid, &mesh, matrix, context, material, drawFlags);
    }
}

void eResetDrawCaches()
{
    // Must come before the caches are cleared: drawing the waiting quads goes through eSetTexture,
    // which would fill them again.
    FlushScreenQuadBatch();
    sLastTexture = nullptr;
    sLastTextureEffect = nullptr;
    sLastMatrix = nullptr;
    sLastMatrixEffect = nullptr;
    sLastMatrixView = -1;
    sLastTransformView = -1;
    sLastTransformEffect = nullptr;
    sLastVertexBuffer = nullptr;
    sLastIndexBuffer = nullptr;
}

void eSetBonePalette(const bMatrix4 *palette) { sBonePalette = palette; }

// Sets the texture and the states that follow from it: alpha test, blending, depth writes and
// scroll offset. The work is skipped while both texture and effect are unchanged, since a new
// effect needs its own parameters set. A null texture leaves the blend and depth states as they
// were.
void eSetTexture(TextureInfo *texture)
{
    eEffect *effect = eGetCurrentEffect();
    if (texture == sLastTexture && effect == sLastTextureEffect) return;
    // The waiting quads must go out under the old state. Flushing calls this method again, so the
    // cache is written only afterwards, or it would name the wrong texture.
    FlushScreenQuadBatch();
    sLastTexture = texture;
    sLastTextureEffect = effect;
    gRenderStats.TextureChanges++;
    RenderDevice *device = eGetRenderDevice();
    RenderBaseTexture *platform = eGetDeviceTexture(texture);
    if (effect != nullptr)
        effect->SetTexture(EPARAM_DIFFUSEMAP, platform);
    else if (device != nullptr)
        device->SetTexture(0, platform);
    if (texture == nullptr) return;
    // Only an AlphaTest of exactly 1 turns the test on, with 95 of 255 as the reference. Any other
    // value turns it off.
    eSetAlphaTest(texture->AlphaTest == 1 ? 1 : 0, texture->AlphaTest == 1 ? 95 : 0);
    switch (texture->BlendMode)
    {
    case 0:
        eSetBlend(0, RENDER_BLEND_SRCALPHA, RENDER_BLEND_INVSRCALPHA);
        break;
    case 2:
        eSetBlend(1, RENDER_BLEND_SRCALPHA, RENDER_BLEND_ONE);
        break;
    case 5:
        eSetBlend(1, RENDER_BLEND_DESTALPHA, RENDER_BLEND_INVDESTALPHA);
        break;
    case 6:
        eSetBlend(1, RENDER_BLEND_DESTALPHA, RENDER_BLEND_ONE);
        break;
    // Any mode not named above gets ordinary alpha blending.
    default:
        eSetBlend(1, RENDER_BLEND_SRCALPHA, RENDER_BLEND_INVSRCALPHA);
        break;
    }
    const bool car = effect != nullptr && effect->Slot == EFFECT_CAR;
    if (device != nullptr)
    {
        // Only opaque textures write depth, so blended surfaces don't hide what is drawn behind
        // them later.
        device->SetRenderState(RENDER_RS_ZWRITEENABLE, texture->BlendMode != 0 ? 0 : 1);
        if (car) device->SetRenderState(RENDER_RS_CULLMODE, texture->BlendMode != 0 ? RENDER_CULL_CW : RENDER_CULL_NONE);
    }
    eCommitBlendState();
    if (effect == nullptr || !effect->Has(EPARAM_TEXTUREOFFSET)) return;
    float u = 0.0f, v = 0.0f;
    if (TheRenderOptions.AnimatedTextureEnable != 0)
    {
        // 4000 ticks make 1.0, so t counts seconds when the clock runs at 4000 ticks a second.
        const float t = (float)gWorldTime.Ticks4000 * 0.00025f;
        if (texture->ScrollMode == 3)
        {
            // Mode 3 takes a fixed offset instead of one that moves with time. 1024 stands for one
            // whole repeat, so a UOffset of 256 gives u = -0.25.
            u = -(float)texture->UOffset / 1024.0f;
            v = -(float)texture->VOffset / 1024.0f;
        }
        else
        {
            // The step is in 1/256 of a repeat: a ScrollStep of 64 makes 0.25.
            const float step = (float)texture->ScrollStep / 256.0f;
            u = eScrollFraction(t, (float)texture->UScrollSpeed / 1024.0f, texture->ScrollMode, step);
            v = eScrollFraction(t, (float)texture->VScrollSpeed / 1024.0f, texture->ScrollMode, step);
        }
    }
    bMatrix4 m;
    bIdentity(&m);
    // The offset sits in the third row, so it is added to a coordinate whose third part is 1. The
    // same offset also goes out as a plain vector below.
    m(2, 0) = u;
    m(2, 1) = v;
    effect->SetMatrix(EPARAM_TEXTUREOFFSETMATRIX, m);
    const float offset[4] = {u, v, 0.0f, 0.0f};
    effect->SetVector(EPARAM_TEXTUREOFFSET, offset);
}

// Sets the object's matrix together with the view's, as shader parameters or as device transforms,
// whichever the effect uses. A null matrix means the identity. The view index must name an
// existing view, as its matrices are read without a check.
void eSetWorldMatrix(const bMatrix4 *matrix, int view)
{
    eEffect *effect = eGetCurrentEffect();
    if (matrix == nullptr) matrix = &sIdentity;
    // The address alone isn't enough, because a caller may reuse one matrix for several objects.
    // The bytes are compared last, only when the three cheap tests agree.
    if (matrix == sLastMatrix && effect == sLastMatrixEffect && view == sLastMatrixView &&
        std::memcmp(matrix, &sLastMatrixValue, sizeof(bMatrix4)) == 0)
        return;
    FlushScreenQuadBatch();
    sLastMatrix = matrix;
    sLastMatrixValue = *matrix;
    sLastMatrixEffect = effect;
    sLastMatrixView = view;
    gRenderStats.MatrixChanges++;
    RenderDevice *device = eGetRenderDevice();
    const ePlatformView *pv = eGetPlatformView(view);
    const bool shader = effect != nullptr && effect->IsShader();
    // View and projection change far less often than the world matrix, so the fixed pipeline gets
    // them only when the view or the effect differs. Shaders receive them multiplied into their
    // own matrices instead.
    if (!shader && device != nullptr && (view != sLastTransformView || effect != sLastTransformEffect))
    {
        device->SetTransform(RENDER_TS_VIEW, (const RenderMatrix *)&pv->ViewMatrix);
        device->SetTransform(RENDER_TS_PROJECTION, (const RenderMatrix *)&pv->ProjectionMatrix);
        sLastTransformView = view;
        sLastTransformEffect = effect;
    }
    if (effect == nullptr)
    {
        if (device != nullptr) device->SetTransform(RENDER_TS_WORLD, (const RenderMatrix *)matrix);
        return;
    }
    bMatrix4 m;
    // The object's matrix comes first in the product and the view's second, since a point is
    // multiplied from the left. Swapping them would move the object in camera space.
    bMatrix4Multiply(&m, *matrix, pv->ViewMatrix);
    effect->SetMatrix(EPARAM_WORLDVIEW, m);
    if (!shader)
    {
        if (device != nullptr) device->SetTransform(RENDER_TS_WORLD, (const RenderMatrix *)matrix);
    }
    else
    {
        bMatrix4Multiply(&m, *matrix, pv->ViewProjectionMatrix);
        effect->SetMatrix(EPARAM_WORLDVIEWPROJECTION, m);
    }
}

// Clamps each channel to 0..1 and cuts off the fraction. Colour (1, 0.5, 0) with alpha 1 gives
// 255, 127, 0 and 255, packed as 0xFFFF7F00.
static uint32_t ColourToArgb(const bVector3 &c, float alpha)
{
    const uint32_t r = (uint32_t)(bClamp(c.x, 0.0f, 1.0f) * 255.0f), g = (uint32_t)(bClamp(c.y, 0.0f, 1.0f) * 255.0f),
                   b = (uint32_t)(bClamp(c.z, 0.0f, 1.0f) * 255.0f), a = (uint32_t)(bClamp(alpha, 0.0f, 1.0f) * 255.0f);
    return a << 24 | r << 16 | g << 8 | b;
}

// Gives the light to the effect in one of two forms: three directional device lights for a car
// without shaders, or the harmonic values and eye position for the car and bone shaders. Other
// effects take nothing from it, and a null context leaves the previous light in place.
void eSetLightContext(const eLightContext *context)
{
    FlushScreenQuadBatch();
    eEffect *effect = eGetCurrentEffect();
    if (effect == nullptr || context == nullptr) return;
    if (effect->Slot == EFFECT_CAR && !effect->IsShader())
    {
        const bVector3 ambient = context->Harmonic[0].Vec3() * 0.25f;
        effect->SetInt(EPARAM_AMBIENTCOEFF, (int32_t)ColourToArgb(ambient, 1.0f));
        RenderDevice *device = eGetRenderDevice();
        if (device == nullptr) return;
        for (int i = 0; i < 3; i++)
        {
            const bVector3 c = context->KeyColours[i].Vec3();
            // Each direction is a column of KeyDirections, with x, y and z in its three rows. It
            // is negated, as the device's light direction runs the opposite way.
            const bVector3 d(-context->KeyDirections[0][i], -context->KeyDirections[1][i], -context->KeyDirections[2][i]);
            RenderLight light = {};
            light.Type = RENDER_LIGHT_DIRECTIONAL;
            light.Diffuse = {c.x * 0.5f, c.y * 0.5f, c.z * 0.5f, 1.0f};
            light.Specular = {c.x * 0.4f, c.y * 0.4f, c.z * 0.4f, 1.0f};
            light.Direction = {d.x, d.y, d.z};
            device->SetLight((uint32_t)i, &light);
            // A key light with a zero direction isn't in use, so its slot is switched off.
            // Otherwise the light set there by an earlier car would stay on.
            device->LightEnable((uint32_t)i, !bEqualWithin(d, bVector3(0, 0, 0), 0.0001f));
        }
        return;
    }
    if ((effect->Slot == EFFECT_WORLD_BONE || effect->Slot == EFFECT_CAR) && effect->IsShader())
    {
        effect->SetVectorArray(EPARAM_HARMONIC, &context->Harmonic[0].x, HARMONIC_GROUPS);
        effect->SetVector(EPARAM_LOCALEYEPOS, &context->EyePosition.x);
    }
}

// Turns the material into a minimum and a range for diffuse, specular and environment colour. The
// car shader gets all three pairs, the bone shader only the diffuse one, and the fixed pipeline a
// single colour from the middle of each range.
void eSetLightMaterial(const eLightMaterial *m, uint32_t flags)
{
    FlushScreenQuadBatch();
    eEffect *effect = eGetCurrentEffect();
    if (effect == nullptr || m == nullptr) return;
    const bVector3 dc(m->DiffuseColour[0], m->DiffuseColour[1], m->DiffuseColour[2]);
    const bVector3 dc2(m->DiffuseColour2[0], m->DiffuseColour2[1], m->DiffuseColour2[2]);
    const bVector3 sc(m->SpecularColour[0], m->SpecularColour[1], m->SpecularColour[2]);
    const bVector3 sc2(m->SpecularColour2[0], m->SpecularColour2[1], m->SpecularColour2[2]);
    const bVector3 ec(m->EnvColour[0], m->EnvColour[1], m->EnvColour[2]);
    const bVector3 ec2(m->EnvColour2[0], m->EnvColour2[1], m->EnvColour2[2]);
    // A range is the scaled second colour less the minimum. With 0.4 scaled by 0.5 and 1.0 scaled
    // by 0.8, the minimum is 0.2 and the range 0.6, so the two add up to 0.8 again.
    bVector3 diffuseMin = dc * m->DiffuseMinScale, diffuseRange = dc2 * m->DiffuseMaxScale - diffuseMin;
    bVector3 specularMin = sc * m->SpecularMinScale, specularRange = sc2 * m->SpecularMaxScale - specularMin;
    bVector3 envMin = ec * (m->EnvMinScale * 0.5f), envRange = ec2 * (m->EnvMaxScale * 0.5f) - envMin;
    const bVector3 zero(0, 0, 0);
    // A draw without the environment flag, or with the option off, loses its reflection. One that
    // has it shows the reflection alone unless DRAW_FLAG_KEEP_SURFACE is set too, so surface and
    // reflection can be drawn as separate layers.
    if ((flags & DRAW_FLAG_ENVIRONMENT) == 0 || TheRenderOptions.CarEnvironmentMapEnable == 0)
        envMin = envRange = zero;
    else if ((flags & DRAW_FLAG_KEEP_SURFACE) == 0)
        diffuseMin = diffuseRange = specularMin = specularRange = zero;
    const bool car = effect->Slot == EFFECT_CAR;
    if (car && !effect->IsShader())
    {
        RenderDevice *device = eGetRenderDevice();
        if (device == nullptr) return;
        const bVector3 diffuse = diffuseMin + diffuseRange * 0.5f, specular = specularMin + specularRange * 0.5f;
        RenderMaterial material = {};
        material.Diffuse = {diffuse.x, diffuse.y, diffuse.z, 1.0f};
        material.Specular = {specular.x, specular.y, specular.z, 1.0f};
        // The floor of 0.1 keeps the exponent above zero for a material with no shininess.
        material.Power = bMax(0.1f, 4.0f * m->Shininess);
        device->SetMaterial(&material);
        const float alphaRange = m->AlphaMax - m->AlphaMin;
        // Takes the alpha from about the middle of its range. With AlphaMin 0.5 and AlphaMax 1.0
        // it is 0.5 * 128 + 127.5 = 191.5, or about 0.75 after the division.
        const float alpha = bClamp(alphaRange * 128.0f + m->AlphaMin * 255.0f, 0.0f, 255.0f) / 255.0f;
        // The texture factor carries two things at once: the environment colour in its RGB part
        // and the material's alpha in the top byte.
        device->SetRenderState(RENDER_RS_TEXTUREFACTOR, ColourToArgb(envMin + envRange * 0.5f, alpha));
        return;
    }
    if (!effect->IsShader()) return;
    if (effect->Slot == EFFECT_WORLD_BONE || car)
    {
        const float dmin[4] = {diffuseMin.x, diffuseMin.y, diffuseMin.z, 0.0f};
        const float drange[4] = {diffuseRange.x, diffuseRange.y, diffuseRange.z, 0.0f};
        effect->SetVector(EPARAM_DIFFUSEMIN, dmin);
        effect->SetVector(EPARAM_DIFFUSERANGE, drange);
    }
    if (car)
    {
        const float smin[4] = {specularMin.x, specularMin.y, specularMin.z, 0.0f};
        const float srange[4] = {specularRange.x, specularRange.y, specularRange.z, 0.0f};
        const float emin[4] = {envMin.x, envMin.y, envMin.z, 0.0f};
        const float erange[4] = {envRange.x, envRange.y, envRange.z, 0.0f};
        effect->SetVector(EPARAM_SPECULARMIN, smin);
        effect->SetVector(EPARAM_SPECULARRANGE, srange);
        effect->SetVector(EPARAM_ENVMAPMIN, emin);
        effect->SetVector(EPARAM_ENVMAPANGE, erange);
        effect->SetFloat(EPARAM_SPECULARPOWER, 1.1f * m->Shininess);
        effect->SetFloat(EPARAM_ENVMAPPOWER, m->EnvPower);
    }
}

// Builds the matrix that turns positions into coordinates on the headlight texture, seen from the
// given view. A shader starts from object space. The fixed pipeline starts from camera space, so
// there the camera's view is undone first and the object's matrix isn't used.
void eSetHeadlightProjection(const bMatrix4 *matrix, int view)
{
    FlushScreenQuadBatch();
    eEffect *effect = eGetCurrentEffect();
    if (effect == nullptr) return;
    if (matrix == nullptr) matrix = &sIdentity;
    bMatrix4 bias;
    bIdentity(&bias);
    // Adds half of w to x and y, so after the divide the middle of the beam lands at 0.5. A point
    // with x = 0 and w = 4 becomes 2 / 4.
    bias(3, 0) = 0.5f;
    bias(3, 1) = 0.5f;
    const ePlatformView *projector = eGetPlatformView(view);
    bMatrix4 m;
    if (effect->IsShader())
    {
        bMatrix4Multiply(&m, *matrix, projector->ViewProjectionMatrix);
        // The result is written over the first operand, so bMatrix4Multiply has to allow its
        // output to be one of its inputs.
        bMatrix4Multiply(&m, m, bias);
        effect->SetMatrix(EPARAM_HEADLIGHTWVP, m);
    }
    else
    {
        const eRenderTarget *target = eGetCurrentRenderTarget();
        bMatrix4 cameraToWorld;
        bInvertMatrix(&cameraToWorld, eGetPlatformView(target != nullptr ? target->View : 1)->ViewMatrix);
        bMatrix4Multiply(&m, cameraToWorld, projector->ViewProjectionMatrix);
        bMatrix4Multiply(&m, m, bias);
        effect->SetMatrix(EPARAM_HEADLIGHTWVP, m);
        bMatrix4 clip;
        bIdentity(&clip);
        // Copies the projected depth into the first coordinate, scaled and shifted: depth 0 gives
        // 0.5, 100 gives 1.0 and -100 gives 0. A lookup on it can tell points in front of the
        // projector from those behind.
        for (int r = 0; r < 4; r++) clip(r, 0) = m(r, 2) * 0.005f;
        clip(3, 0) += 0.5f;
        effect->SetMatrix(EPARAM_HEADLIGHTCLIPMAT, clip);
    }
    uint8_t rgb[3];
    gRenderPassLinks.GetCarHeadlightColour(rgb);
    // 128 counts as full strength, so a byte of 255 gives almost 2.0 and the light can be brighter
    // than 1.
    const float colour[4] = {rgb[0] / 128.0f, rgb[1] / 128.0f, rgb[2] / 128.0f, 0.0f};
    effect->SetVector(EPARAM_HEADLIGHTCOLOR, colour);
}

// Picks the matrices a mesh uses out of the full palette, in the order of its Bones table. The
// palette must reach the highest index in that table, as no range is checked. Without a palette
// the previous matrices stay set.
void eSetBoneMatrices(const eSolidMeshRecord *mesh, const bMatrix4 *palette)
{
    FlushScreenQuadBatch();
    eEffect *effect = eGetCurrentEffect();
    if (effect == nullptr || mesh == nullptr || palette == nullptr) return;
    bMatrix4 matrices[SOLID_MESH_BONES];
    for (int i = 0; i < SOLID_MESH_BONES; i++) matrices[i] = palette[mesh->Bones[i]];
    effect->SetMatrixArray(EPARAM_BLENDMATRICES, matrices, SOLID_MESH_BONES);
}

// A strip is drawn without depth writes; the bucket turns them back on after its last strip in a
// row, so strips one after another send no state between them and the device can join them.
static void DrawStrip(eEffect *effect, eStrip *strip)
{
    RenderDevice *device = eGetRenderDevice();
    device->SetRenderState(RENDER_RS_ZWRITEENABLE, 0);
    effect->CommitChanges();
    // Three vertices make the first triangle and each further one adds another, so 10 vertices
    // draw 8 triangles. A shorter strip draws nothing but is still freed below.
    if (strip->VertexCount >= 3)
        for (int pass = 0; pass < effect->NumPasses; pass++)
        {
            effect->BeginPass(pass);
            device->DrawPrimitiveUP(RENDER_PT_TRIANGLESTRIP, (uint32_t)strip->VertexCount - 2, strip->Vertices,
                                    sizeof(eStripVertex));
            effect->EndPass();
            gRenderStats.DrawCalls++;
            gRenderStats.Triangles += strip->VertexCount - 2;
        }
    SlotPool::Free(sStripPool, strip);
}

// The sky-morph textures: the one before the current index (or two before,
// when the bucket's own texture is the current one) and the phase.
static void SetSkyMorph(eEffect *effect, const TextureInfo *texture)
{
    eSkyState sky;
    gRenderPassLinks.GetSkyState(&sky);
    // The index and the one worked out below are masked to 0..7, so the textures form a ring of
    // eight.
    const int i = sky.Index & 7;
    const bool own = texture != nullptr && texture->NameHash == sky.TextureHashes[i];
    // Adding 8 keeps the sum positive before the mask. With index 1, the bucket's own texture
    // current gives (1 + 8 - 2) & 7 = 7, and any other texture gives 0.
    const uint32_t hash = sky.TextureHashes[(i + 8 - (own ? 2 : 1)) & 7];
    effect->SetTexture(EPARAM_SKYMORPHTEXTURE, eGetDeviceTexture(eFindTextureInfo(hash)));
    effect->SetFloat(EPARAM_SKYMORPHALPHA, sky.Phase);
    // The phase again, as an alpha in the top byte of a colour: 0.5 becomes 127, or 0x7F000000.
    effect->SetInt(EPARAM_SKYMORPHALPHA2, (int32_t)((uint32_t)(int)(sky.Phase * 255.0f) << 24));
}

// Draws one queued mesh with the states DrawBucket has set. It returns early without drawing when
// the buffers can't be made, when there isn't a whole triangle, or when the solid has too many
// vertices. The entry is freed by the caller in each case.
static void DrawMesh(eEffect *effect, const TextureBucket *bucket, MeshRenderEntry *e)
{
    RenderDevice *device = eGetRenderDevice();
    ePlatformSolid *solid = e->Platform;
    if ((e->DrawFlags & DRAW_FLAG_BONES) != 0) eSetBoneMatrices(e->Mesh, sBonePalette);
    // The buffers are made on first need, so this must come before Vertices and Indices are read.
    if (!eCreateSolidVertexBuffer(solid)) return;
    if (solid->Vertices != sLastVertexBuffer)
    {
        device->SetStreamSource(0, solid->Vertices, 0, (uint32_t)effect->Stride);
        sLastVertexBuffer = solid->Vertices;
        gRenderStats.VertexBufferSwitches++;
    }
    if (solid->Indices != sLastIndexBuffer)
    {
        device->SetIndices(solid->Indices);
        sLastIndexBuffer = solid->Indices;
        gRenderStats.IndexBufferSwitches++;
    }
    const eSolidMeshRecord *m = e->Mesh;
    // The limit on vertices keeps the numbers within 16 bits, the size of the indices used below.
    if (m->IndexCount < 3 || solid->Indices == nullptr || solid->VertexCount >= 65535) return;
    if (effect->Slot == EFFECT_SKYMORPH) SetSkyMorph(effect, bucket->Texture);
    int passes = effect->NumPasses;
    const int s = effect->Slot;
    // These four shaders run only their first pass unless the depth focus is known and the back
    // buffer is the target. An effect without passes still gets none.
    if (effect->IsShader() && (s == EFFECT_WORLD || s == EFFECT_WORLD_HEADLIGHT || s == EFFECT_WORLD_BONE ||
                               s == EFFECT_CAR) &&
        !(eIsDepthFocusKnown() && eGetCurrentRenderTargetEntry() == TARGET_BACK_BUFFER))
        passes = passes > 0 ? 1 : 0;
    effect->CommitChanges();
    for (int pass = 0; pass < passes; pass++)
    {
        effect->BeginPass(pass);
        // IndexOffset is in bytes and the call wants a count of indices, two bytes each: an offset
        // of 600 starts at index 300.
        device->DrawIndexedPrimitive(RENDER_PT_TRIANGLELIST, 0, m->FirstVertex, m->VertexCount, m->IndexOffset / 2,
                                     m->IndexCount / 3);
        effect->EndPass();
        gRenderStats.DrawCalls++;
        gRenderStats.Triangles += (int32_t)(m->IndexCount / 3);
    }
    gRenderStats.MeshesDrawn++;
}

// Draws one bucket's entries and frees them and the bucket.
static void DrawBucket(eEffect *effect, bool draw, TextureBucket *bucket)
{
    if (draw) eSetTexture(bucket->Texture);
    while (!bucket->Entries.IsEmpty())
    {
        MeshRenderEntry *e = bucket->Entries.RemoveHead();
        // Entries that can't be drawn are still taken off and their strips freed, or the fixed
        // pools would run dry. DrawStrip frees the strip itself, so only the path without drawing
        // does it here.
        if (draw)
        {
            eSetWorldMatrix(e->Matrix, e->View);
            // The projector is the view with index 9. Effects without a headlight texture skip the
            // matrix work.
            if (effect->Has(EPARAM_HEADLIGHTTEX)) eSetHeadlightProjection(e->Matrix, 9);
            eSetLightContext(e->LightContext);
            eSetLightMaterial(e->LightMaterial, e->DrawFlags);
            if (e->Strip != nullptr)
            {
                DrawStrip(effect, e->Strip);
                if (bucket->Entries.IsEmpty() || bucket->Entries.GetHead()->Strip == nullptr)
                    eGetRenderDevice()->SetRenderState(RENDER_RS_ZWRITEENABLE, 1);
            }
            else
                DrawMesh(effect, bucket, e);
        }
        else if (e->Strip != nullptr)
            SlotPool::Free(sStripPool, e->Strip);
        SlotPool::Free(sEntryPool, e);
        sQueuedEntries--;
    }
    SlotPool::Free(sBucketPool, bucket);
    sQueuedBuckets--;
    gRenderStats.BucketsDrawn++;
}

// A bucket drawn without blending: its pixels hide what lies behind them.
static bool IsOpaqueBucket(const TextureBucket *bucket)
{
    return bucket->Texture == nullptr || bucket->Texture->BlendMode == 0;
}

// Draws the queued buckets in group, layer and effect order, all of them or
// only the opaque ones (the others stay queued in their order).
static void FlushQueued(bool opaqueOnly)
{
    FlushWaitingPolys();
    // The waiting polygons have already gone out above, so the call has an effect even with
    // nothing queued.
    if (sQueuedBuckets == 0) return;
    RenderDevice *device = eGetRenderDevice();
    // eSetWorldMatrix never stores a null pointer, so this makes the first entry set its matrix
    // again.
    sLastMatrix = nullptr;
    for (int group = 0; group < NUM_DRAW_GROUPS; group++)
        for (int layer = 0; layer < NUM_DRAW_LAYERS; layer++)
            for (int slot = 0; slot < NUM_EFFECTS; slot++)
            {
                bTList<TextureBucket> &list = sBuckets[group][layer][slot];
                if (list.IsEmpty()) continue;
                // Holds the blended buckets passed over in an opaque flush. They go back in the
                // order they were met, because blending depends on draw order.
                bTList<TextureBucket> kept;
                eEffect *effect = eGetEffect(slot);
                // Without a device or a valid effect the loop still runs, only to free the
                // buckets.
                const bool draw = device != nullptr && effect != nullptr && effect->IsValid();
                bool begun = false;
                while (!list.IsEmpty())
                {
                    TextureBucket *bucket = list.RemoveHead();
                    if (opaqueOnly && !IsOpaqueBucket(bucket))
                    {
                        kept.AddTail(bucket);
                        continue;
                    }
                    // Begun at the first bucket that is really drawn, so a list with nothing but
                    // blended buckets doesn't start its effect during an opaque flush.
                    if (draw && !begun) effect->Begin();
                    begun = true;
                    DrawBucket(effect, draw, bucket);
                }
                while (!kept.IsEmpty()) list.AddTail(kept.RemoveHead());
                if (draw && begun) effect->EndEffect();
            }
    if (opaqueOnly && sQueuedBuckets != 0) return;
    sQueuedBuckets = 0;
    sQueuedEntries = 0;
    sGeneration++;
}

void eFlushBuckets() { FlushQueued(false); }

void eFlushOpaqueBuckets() { FlushQueued(true); }

// The buckets set aside by eHoldQueuedBuckets, with their counts.
static bTList<TextureBucket> sHeldBuckets[NUM_DRAW_GROUPS][NUM_DRAW_LAYERS][NUM_EFFECTS];
static int sHeldBucketCount;
static int sHeldEntryCount;

// Moves the whole queue aside so that something else can be queued and flushed on its own. The
// held buckets and entries keep their pool slots, so fewer are free in the meantime. A second hold
// adds behind the first.
void eHoldQueuedBuckets()
{
    for (int group = 0; group < NUM_DRAW_GROUPS; group++)
        for (int layer = 0; layer < NUM_DRAW_LAYERS; layer++)
            for (int slot = 0; slot < NUM_EFFECTS; slot++)
            {
                bTList<TextureBucket> &list = sBuckets[group][layer][slot];
                while (!list.IsEmpty()) sHeldBuckets[group][layer][slot].AddTail(list.RemoveHead());
            }
    // Added rather than assigned, because an earlier hold may not have been restored yet.
    sHeldBucketCount += sQueuedBuckets;
    sHeldEntryCount += sQueuedEntries;
    sQueuedBuckets = 0;
    sQueuedEntries = 0;
    // The held buckets are no longer open: what is queued next opens its own.
    sGeneration++;
}

// Takes the held buckets from the tail and puts them at the head, which keeps their order: A and B
// held and C queued since gives B C, then A B C. They aren't opened again, so later draws of their
// textures go into other buckets.
void eRestoreHeldBuckets()
{
    for (int group = 0; group < NUM_DRAW_GROUPS; group++)
        for (int layer = 0; layer < NUM_DRAW_LAYERS; layer++)
            for (int slot = 0; slot < NUM_EFFECTS; slot++)
            {
                bTList<TextureBucket> &held = sHeldBuckets[group][layer][slot];
                bTList<TextureBucket> &list = sBuckets[group][layer][slot];
                // Held buckets go ahead of any queued since: they were queued first.
                while (!held.IsEmpty()) list.AddHead(held.RemoveTail());
            }
    sQueuedBuckets += sHeldBucketCount;
    sQueuedEntries += sHeldEntryCount;
    sHeldBucketCount = 0;
    sHeldEntryCount = 0;
}

// Starts a strip that the position, colour and coordinate calls fill and eEndStrip queues. When no
// slot is free the strip stays null, and those calls then do nothing, so callers needn't check.
void eBeginStrip(TextureInfo *texture, const bMatrix4 *matrix)
{
    // A strip begun but never ended is given back here, so it can't leak its slot.
    if (sStrip != nullptr) SlotPool::Free(sStripPool, sStrip);
    sStrip = sStripPool != nullptr ? (eStrip *)SlotPool::Malloc(sStripPool) : nullptr;
    if (sStrip == nullptr)
    {
        gRenderStats.DroppedDraws++;
        return;
    }
    sStrip->VertexCount = 0;
    sStripTexture = texture;
    // Only the address is kept, and the strip is drawn at a later flush, so the caller's matrix
    // must last until then.
    sStripMatrix = matrix != nullptr ? matrix : &sIdentity;
    sStripPositions = sStripColours = sStripCoords = 0;
}

void eStripPosition(float x, float y, float z)
{
    if (sStrip == nullptr) return;
    if (sStripPositions >= MAX_STRIP_VERTICES)
    {
        gRenderStats.DroppedStripVertices++;
        return;
    }
    eStripVertex &v = sStrip->Vertices[sStripPositions++];
    v.X = x;
    v.Y = y;
    v.Z = z;
}

void eStripColour(uint32_t abgr)
{
    if (sStrip == nullptr || sStripColours >= MAX_STRIP_VERTICES) return;
    // Swaps the lowest byte with the third and leaves the other two: 0x80112233 becomes
    // 0x80332211.
    sStrip->Vertices[sStripColours++].Colour = (abgr & 0xFF00FF00u) | ((abgr & 0xFFu) << 16) | ((abgr >> 16) & 0xFFu);
}

void eStripTexCoord(float u, float v)
{
    if (sStrip == nullptr || sStripCoords >= MAX_STRIP_VERTICES) return;
    sStrip->Vertices[sStripCoords].U = u;
    sStrip->Vertices[sStripCoords].V = v;
    sStripCoords++;
}

// Closes the strip and passes it to the queue, in the view of the current render target or view 1
// without one. A strip that is too short or that the queue refuses is freed here.
void eEndStrip()
{
    if (sStrip == nullptr) return;
    eStrip *strip = sStrip;
    // Cleared before queueing, so that the next eBeginStrip can't free a strip the queue now owns.
    sStrip = nullptr;
    // Positions alone set the length. Slots aren't zeroed, so a vertex that got no colour or
    // coordinate would carry what its slot held before.
    strip->VertexCount = sStripPositions;
    const eRenderTarget *target = eGetCurrentRenderTarget();
    eView *view = eGetView(target != nullptr ? target->View : 1);
    if (strip->VertexCount < 3 || !eQueueStrip(view, sStripTexture, EFFECT_WORLD_NODEPTH, strip, sStripMatrix))
        SlotPool::Free(sStripPool, strip);
}

// The screen polygon's vertex: the strip vertex and two floats of 1.0.
struct PolyVertex
{
    eStripVertex V;
    float One[2];
};
// This size is the stride passed to the device: 24 bytes of strip vertex and 8 for the two floats.
static_assert(sizeof(PolyVertex) == 32, "screen poly vertex");

static void BuildPolyVertices(const ePoly &poly, int width, int height, char kind, bool screen, eStripVertex *out);

void eBuildPolyVertices(const ePoly &poly, const TextureInfo *texture, char kind, bool screen, eStripVertex *out)
{
    BuildPolyVertices(poly, texture != nullptr ? texture->Width : 0, texture != nullptr ? texture->Height : 0, kind,
                      screen, out);
}

// Screen positions map x / 320 - 1 and 1 - y / 240; coordinates move inward
// by half a texel (projected ones excepted).
static void BuildPolyVertices(const ePoly &poly, int width, int height, char kind, bool screen, eStripVertex *out)
{
    // The middle of the four coordinates tells which way is inward for each corner, so mirrored
    // and rotated quads shrink correctly too.
    float cu = 0.0f, cv = 0.0f;
    for (int i = 0; i < 4; i++)
    {
        cu += poly.UVs[i][0] * 0.25f;
        cv += poly.UVs[i][1] * 0.25f;
    }
    // For a texture 64 wide this is 0.0078125, so coordinates 0 and 1 become 0.0078125 and
    // 0.9921875 and filtering doesn't reach past the edge. A width of 0 means unknown and moves
    // nothing.
    const float hu = width != 0 ? 0.5f / width : 0.0f;
    const float hv = height != 0 ? 0.5f / height : 0.0f;
    for (int i = 0; i < 4; i++)
    {
        eStripVertex &v = out[i];
        const float *c = poly.Corners[i];
        if (screen)
        {
            // The screen counts as 640 by 480 whatever the target's size: (320, 240) gives (0, 0)
            // and (640, 480) gives (1, -1), with y turned over.
            v.X = c[0] / 320.0f - 1.0f;
            v.Y = 1.0f - c[1] / 240.0f;
            v.Z = (poly.Flags & 2) != 0 ? c[2] : 1.0f;
        }
        else
        {
            v.X = c[0];
            v.Y = c[1];
            v.Z = c[2];
        }
        const uint8_t *b = poly.Colours[i];
        // The colour bytes come in the order red, green, blue, alpha and are packed with alpha on
        // top.
        v.Colour = (uint32_t)b[3] << 24 | (uint32_t)b[0] << 16 | (uint32_t)b[1] << 8 | b[2];
        v.U = poly.UVs[i][0];
        v.V = poly.UVs[i][1];
        if (kind != 'a')
        {
            // A coordinate exactly at the middle stays where it is, so a quad that samples a
            // single point isn't shifted.
            if (v.U < cu) v.U += hu;
            else if (v.U > cu) v.U -= hu;
            if (v.V < cv) v.V += hv;
            else if (v.V > cv) v.V -= hv;
        }
    }
}

static void DrawFan(const eStripVertex *vertices)
{
    RenderDevice *device = eGetRenderDevice();
    eEffect *effect = eGetCurrentEffect();
    if (device == nullptr) return;
    PolyVertex fan[4];
    for (int i = 0; i < 4; i++)
    {
        fan[i].V = vertices[i];
        fan[i].One[0] = fan[i].One[1] = 1.0f;
    }
    if (effect != nullptr)
    {
        effect->CommitChanges();
        effect->BeginPass(0);
    }
    device->DrawPrimitiveUP(RENDER_PT_TRIANGLEFAN, 2, fan, sizeof(PolyVertex));
    if (effect != nullptr) effect->EndPass();
    gRenderStats.DrawCalls++;
    gRenderStats.Triangles += 2;
}

static const uint32_t kHudMaskHashes[2] = {0x40CDC515, 0x1149C7DA}; // "MINIMAP_MASK", "NOS_MASK"

// Draws a quad in screen coordinates, or lets it wait when the screen batch takes it. The kind
// letter selects special states: 'a' projected coordinates, 'r' and 's' drawing through the
// stencil mask. What is switched on for one quad is switched off again after it.
void eDrawPoly(const ePoly &poly, TextureInfo *texture, char kind)
{
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr) return;
    // World quads that came earlier must be on the target before this one, even if this one only
    // goes into the batch.
    FlushLightPolyBatch();
    eStripVertex v[4];
    eBuildPolyVertices(poly, texture, kind, true, v);
    if (ScreenBatchTakes(poly, kind))
    {
        BatchScreenQuad(v, texture);
        return;
    }
    FlushScreenQuadBatch();
    // Comes before the special states below, because it sets alpha test and blending from the
    // texture and would overwrite them.
    eSetTexture(texture);
    if (kind == 'a')
    {
        device->SetTextureStageState(0, RENDER_TSS_TEXTURETRANSFORMFLAGS, RENDER_TTFF_PROJECTED | RENDER_TTFF_COUNT3);
        device->SetTransform(RENDER_TS_TEXTURE0, (const RenderMatrix *)&sIdentity);
    }
    const bool depth = (poly.Flags & 2) != 0;
    if (depth)
    {
        device->SetRenderState(RENDER_RS_ZENABLE, 1);
        device->SetRenderState(RENDER_RS_ZWRITEENABLE, 1);
    }
    bool stencil = false;
    if ((gAdapterQuirk != 0))
    {
        const uint32_t hash = texture != nullptr ? texture->NameHash : 0;
        // The mask quads add one to the stencil wherever their alpha passes the test, marking the
        // area for the 'r' and 's' quads that follow.
        if (hash == kHudMaskHashes[0] || hash == kHudMaskHashes[1])
        {
            device->SetRenderState(RENDER_RS_STENCILENABLE, 1);
            device->SetRenderState(RENDER_RS_STENCILFUNC, RENDER_CMP_ALWAYS);
            device->SetRenderState(RENDER_RS_STENCILPASS, RENDER_STENCILOP_INCR);
            eSetAlphaTest(1, 95);
            stencil = true;
        }
        else if (kind == 'r' || kind == 's')
        {
            device->SetRenderState(RENDER_RS_STENCILENABLE, 1);
            // Passes where the reference value is less than the stored one, so the quad shows only
            // where a mask has counted up. KEEP leaves the mark for later quads.
            device->SetRenderState(RENDER_RS_STENCILFUNC, RENDER_CMP_LESS);
            device->SetRenderState(RENDER_RS_STENCILPASS, RENDER_STENCILOP_KEEP);
            eSetAlphaTest(0, 0);
            if (kind == 's')
                eSetBlend(1, RENDER_BLEND_SRCALPHA, RENDER_BLEND_ONE);
            else
            {
                RenderCaps caps = {};
                device->GetDeviceCaps(&caps);
                // With a constant blend factor, 0xB0 of 255 mixes about 69 percent of the quad
                // with 31 percent of what is there. A device without it gets the quad copied over
                // as it is.
                if ((caps.SrcBlendCaps & RENDER_PBLENDCAPS_BLENDFACTOR) != 0)
                {
                    device->SetRenderState(RENDER_RS_BLENDFACTOR, 0xFFB0B0B0u);
                    eSetBlend(1, RENDER_BLEND_BLENDFACTOR, RENDER_BLEND_INVBLENDFACTOR);
                }
                else
                    eSetBlend(1, RENDER_BLEND_ONE, RENDER_BLEND_ZERO);
            }
            stencil = true;
        }
        // Needed a second time because the alpha test and blending were changed after eSetTexture
        // had committed its own.
        eCommitBlendState();
    }
    DrawFan(v);
    if (stencil) device->SetRenderState(RENDER_RS_STENCILENABLE, 0);
    if (kind == 'a') device->SetTextureStageState(0, RENDER_TSS_TEXTURETRANSFORMFLAGS, RENDER_TTFF_DISABLE);
    if (depth)
    {
        device->SetRenderState(RENDER_RS_ZENABLE, 0);
        device->SetRenderState(RENDER_RS_ZWRITEENABLE, 0);
    }
}

// The ends are given in clip space and used unscaled, unlike the 640 by 480 corners of eDrawPoly.
void eDrawClipLine(float x0, float y0, float x1, float y1, uint32_t colour, TextureInfo *texture)
{
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr) return;
    FlushWaitingPolys();
    eSetTexture(texture);
    PolyVertex line[2] = {};
    const float xs[2] = {x0, x1}, ys[2] = {y0, y1};
    for (int i = 0; i < 2; i++)
    {
        // Both ends sample the middle of the texture, so the line has one texture colour along its
        // length.
        line[i].V = {xs[i], ys[i], 1.0f, colour, 0.5f, 0.5f};
        line[i].One[0] = line[i].One[1] = 1.0f;
    }
    eEffect *effect = eGetCurrentEffect();
    if (effect != nullptr)
    {
        effect->CommitChanges();
        effect->BeginPass(0);
    }
    device->DrawPrimitiveUP(RENDER_PT_LINELIST, 1, line, sizeof(PolyVertex));
    if (effect != nullptr) effect->EndPass();
    gRenderStats.DrawCalls++;
}

void eDrawPolyWithTexture(const ePoly &poly, RenderBaseTexture *texture, int width, int height)
{
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr) return;
    FlushWaitingPolys();
    eStripVertex v[4];
    // Any kind but 'a' would do here: it only decides that the coordinates are moved inward.
    BuildPolyVertices(poly, width, height, 'm', true, v);
    eEffect *effect = eGetCurrentEffect();
    if (effect != nullptr)
        effect->SetTexture(EPARAM_DIFFUSEMAP, texture);
    else
        device->SetTexture(0, texture);
    // The texture was set without going through eSetTexture, so the remembered one is no longer
    // what the device has and must not count as a match.
    sLastTexture = nullptr;
    DrawFan(v);
}

// A quad's two triangles as a list, in the order a fan of its corners gives them (0 1 2, 0 2 3),
// so that a list of quads draws the pixels their fans would.
static void WriteFanTriangles(const eStripVertex *corners, PolyVertex *out)
{
    static const int kFanCorners[6] = {0, 1, 2, 0, 2, 3};
    for (int c : kFanCorners)
    {
        out->V = corners[c];
        out->One[0] = out->One[1] = 1.0f;
        out++;
    }
}

// A waiting quad of a batch: its corners and the group (texture or run) it is drawn with.
struct GroupedQuad
{
    eStripVertex Corners[4];
    int Group;
};

// Writes the triangles of the quads of one group, in the order they came; the vertices written.
static int WriteGroupTriangles(const GroupedQuad *quads, int count, int group, PolyVertex *out)
{
    int n = 0;
    for (int q = 0; q < count; q++)
    {
        if (quads[q].Group != group) continue;
        WriteFanTriangles(quads[q].Corners, out + n);
        n += 6;
    }
    return n;
}

// Draws a triangle list of screen or world vertices in one pass of the effect (none: the device's
// own states), with the states set as they are.
static void DrawTriangleList(RenderDevice *device, eEffect *effect, const PolyVertex *vertices, int count)
{
    if (effect != nullptr)
    {
        effect->CommitChanges();
        effect->BeginPass(0);
    }
    device->DrawPrimitiveUP(RENDER_PT_TRIANGLELIST, (uint32_t)(count / 3), vertices, sizeof(PolyVertex));
    if (effect != nullptr) effect->EndPass();
    gRenderStats.DrawCalls++;
    gRenderStats.Triangles += count / 3;
}

// The screen quad batch: the waiting quads in runs of one texture each, under one effect. The runs
// are drawn in the order they were opened, each as one triangle list of its quads in the order they
// came. A quad joins the latest run of its texture only when it overlaps no quad of a later run
// (each quad's box on the screen, edges that touch counted as overlapping): it is then drawn before
// quads that came ahead of it but share no pixel with it, so every pixel sees the quads that cover it
// in the order they came, and the frame is the one drawing each quad as it came gives.
struct ScreenBatchRun
{
    TextureInfo *Texture;
    float Box[4]; // the box round its quads
};
static bool sScreenBatchOpen;
static int sScreenBatchCount;
static int sScreenBatchRunCount;
static const eEffect *sScreenBatchEffect;
static GroupedQuad sScreenBatchQuads[SCREEN_QUAD_BATCH_QUADS]; // their groups are their runs
static float sScreenBatchBoxes[SCREEN_QUAD_BATCH_QUADS][4];     // least x, least y, greatest x, greatest y (clip space)
static ScreenBatchRun sScreenBatchRuns[SCREEN_QUAD_BATCH_RUNS];
// Large enough for a full batch in a single run, six vertices a quad.
static PolyVertex sScreenBatchVertices[SCREEN_QUAD_BATCH_QUADS * 6];

// Draws the waiting quads, one triangle list a run in one pass of the current effect after its
// texture's states, and empties the batch.
static void FlushScreenQuadBatch()
{
    const int count = sScreenBatchCount, runs = sScreenBatchRunCount;
    if (count == 0) return;
    // Emptied first: the texture set-up below sends what waits, which is then nothing.
    sScreenBatchCount = 0;
    sScreenBatchRunCount = 0;
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr) return;
    // The quads are drawn with whatever effect is current now, so a flush has to happen before the
    // effect is changed.
    eEffect *effect = eGetCurrentEffect();
    for (int r = 0; r < runs; r++)
    {
        const int n = WriteGroupTriangles(sScreenBatchQuads, count, r, sScreenBatchVertices);
        if (n == 0) continue;
        eSetTexture(sScreenBatchRuns[r].Texture);
        DrawTriangleList(device, effect, sScreenBatchVertices, n);
    }
}

// Whether a screen polygon may wait in the open batch: one that needs no state of its own (no
// projected coordinates, no depth, not the adapter quirk's masked drawing).
static bool ScreenBatchTakes(const ePoly &poly, char kind)
{
    return sScreenBatchOpen && kind != 'a' && (poly.Flags & EPOLY_FLAG_DEPTH) == 0 && gAdapterQuirk == 0;
}

// The boxes hold least x, least y, greatest x and greatest y. Using <= makes a shared edge count,
// which can only split runs needlessly, never put two quads in the wrong order.
static bool BoxesOverlap(const float *a, const float *b)
{
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

// The run a quad of this box and texture may join (-1: none): the latest of its texture, when no
// quad of a later run overlaps it.
static int ScreenBatchRunFor(const float *box, TextureInfo *texture)
{
    int run = sScreenBatchRunCount - 1;
    while (run >= 0 && sScreenBatchRuns[run].Texture != texture) run--;
    if (run < 0) return -1;
    bool laterOverlap = false;
    // The cheap test first: a quad clear of the whole box of each later run is clear of the quads
    // inside it too.
    for (int r = run + 1; r < sScreenBatchRunCount && !laterOverlap; r++)
        laterOverlap = BoxesOverlap(box, sScreenBatchRuns[r].Box);
    if (!laterOverlap) return run;
    // A run's box may span empty space between its quads. With quads in two opposite corners it
    // covers the screen, yet a quad in the middle touches neither, so the single boxes decide.
    for (int q = 0; q < sScreenBatchCount; q++)
        if (sScreenBatchQuads[q].Group > run && BoxesOverlap(box, sScreenBatchBoxes[q])) return -1;
    return run;
}

// Puts a screen polygon's corners into the batch, in the run it may join or a new one at the end;
// the waiting quads go first when the effect differs from theirs or the batch or its runs are full.
static void BatchScreenQuad(const eStripVertex *corners, TextureInfo *texture)
{
    eEffect *effect = eGetCurrentEffect();
    if (sScreenBatchCount != 0 && (effect != sScreenBatchEffect || sScreenBatchCount == SCREEN_QUAD_BATCH_QUADS))
        FlushScreenQuadBatch();
    float box[4] = {corners[0].X, corners[0].Y, corners[0].X, corners[0].Y};
    for (int i = 1; i < 4; i++)
    {
        box[0] = std::min(box[0], corners[i].X);
        box[1] = std::min(box[1], corners[i].Y);
        box[2] = std::max(box[2], corners[i].X);
        box[3] = std::max(box[3], corners[i].Y);
    }
    // Looked up only after the flush above, which empties the runs and would leave an older answer
    // pointing at nothing.
    int run = ScreenBatchRunFor(box, texture);
    if (run < 0)
    {
        // The flush sets the run count back to 0, so the new run becomes run 0 and the index stays
        // inside the array.
        if (sScreenBatchRunCount == SCREEN_QUAD_BATCH_RUNS) FlushScreenQuadBatch();
        run = sScreenBatchRunCount++;
        sScreenBatchRuns[run].Texture = texture;
        std::memcpy(sScreenBatchRuns[run].Box, box, sizeof(box));
    }
    // Grown for a joining quad as well as a new one, since later overlap tests rely on it
    // enclosing the whole run.
    float *runBox = sScreenBatchRuns[run].Box;
    runBox[0] = std::min(runBox[0], box[0]);
    runBox[1] = std::min(runBox[1], box[1]);
    runBox[2] = std::max(runBox[2], box[2]);
    runBox[3] = std::max(runBox[3], box[3]);
    sScreenBatchEffect = effect;
    std::memcpy(sScreenBatchBoxes[sScreenBatchCount], box, sizeof(box));
    GroupedQuad &quad = sScreenBatchQuads[sScreenBatchCount++];
    std::memcpy(quad.Corners, corners, sizeof(quad.Corners));
    quad.Group = run;
}

// From here until eEndScreenQuadBatch, suitable quads from eDrawPoly wait instead of being drawn.
// What waited before is sent first.
void eBeginScreenQuadBatch()
{
    FlushWaitingPolys();
    sScreenBatchOpen = true;
}

void eEndScreenQuadBatch()
{
    FlushWaitingPolys();
    sScreenBatchOpen = false;
}

// For code that changes effects or device states itself: waiting quads would otherwise be drawn
// under the new ones.
void eFlushScreenQuadBatch() { FlushScreenQuadBatch(); }

int eCountBatchedScreenQuads() { return sScreenBatchCount; }

// The light polygon batch: the waiting quads, each with the index of its texture among the
// textures in the order they first came, and the view and effect they are drawn in.
enum
{
    LIGHT_BATCH_QUADS = 512,
    LIGHT_BATCH_TEXTURES = 8,
};
static bool sLightBatchOpen;
static const eEffect *sLightBatchEffect;
static int sLightBatchView = 1;
static int sLightBatchCount;
static GroupedQuad sLightBatchQuads[LIGHT_BATCH_QUADS]; // their groups index the textures
static TextureInfo *sLightBatchTextures[LIGHT_BATCH_TEXTURES];
static int sLightBatchTextureCount;
static PolyVertex sLightBatchVertices[LIGHT_BATCH_QUADS * 6];

// Draws the waiting quads, one triangle list a texture with each quad's two triangles in the
// order a fan of its corners gives them, and empties the batch.
static void FlushLightPolyBatch()
{
    const int count = sLightBatchCount;
    const int textures = sLightBatchTextureCount;
    // Emptied before the device test, so without a device the waiting quads are dropped, not kept
    // for a later frame.
    sLightBatchCount = 0;
    sLightBatchTextureCount = 0;
    RenderDevice *device = eGetRenderDevice();
    if (count == 0 || device == nullptr) return;
    eEffect *effect = eGetCurrentEffect();
    for (int t = 0; t < textures; t++)
    {
        const int n = WriteGroupTriangles(sLightBatchQuads, count, t, sLightBatchVertices);
        if (n == 0) continue;
        eSetTexture(sLightBatchTextures[t]);
        // The batch takes only quads already in world space, so one identity matrix serves them
        // all. The view is the one they were queued for.
        eSetWorldMatrix(&sIdentity, sLightBatchView);
        DrawTriangleList(device, effect, sLightBatchVertices, n);
    }
}

// Puts a world polygon into the open batch: an additive texture, world positions (no matrix or the
// identity) and the effect the batch was opened in. False when it is to be drawn now.
static bool BatchLightPoly(const eStripVertex *corners, TextureInfo *texture, const bMatrix4 *matrix, int view)
{
    // Grouping by texture changes the order of the quads. That is harmless only for additive
    // blending (mode 2), where the sum doesn't depend on order and no depth is written, so other
    // textures are refused.
    if (!sLightBatchOpen || texture == nullptr || texture->BlendMode != 2 || eGetCurrentEffect() != sLightBatchEffect)
        return false;
    // Compared byte by byte, so a matrix that merely comes close to the identity is drawn singly.
    if (matrix != nullptr && std::memcmp(matrix, &sIdentity, sizeof(bMatrix4)) != 0) return false;
    // Must precede the assignment below: the flush draws with the old sLightBatchView.
    if (view != sLightBatchView || sLightBatchCount == LIGHT_BATCH_QUADS) FlushLightPolyBatch();
    sLightBatchView = view;
    int t = 0;
    while (t < sLightBatchTextureCount && sLightBatchTextures[t] != texture) t++;
    // Reached only when all eight texture slots are taken by others. The flush empties them, and
    // the texture then becomes number 0.
    if (t == LIGHT_BATCH_TEXTURES)
    {
        FlushLightPolyBatch();
        t = 0;
    }
    if (t == sLightBatchTextureCount)
    {
        sLightBatchTextures[t] = texture;
        sLightBatchTextureCount = t + 1;
    }
    GroupedQuad &q = sLightBatchQuads[sLightBatchCount++];
    std::memcpy(q.Corners, corners, sizeof(q.Corners));
    q.Group = t;
    return true;
}

// The effect is remembered so that quads drawn under another one bypass the batch. An effect
// switch inside the batch therefore needs no new begin, but the quads of the second effect are
// drawn one by one.
void eBeginLightPolyBatch()
{
    FlushWaitingPolys();
    sLightBatchOpen = true;
    sLightBatchEffect = eGetCurrentEffect();
}

void eEndLightPolyBatch()
{
    FlushWaitingPolys();
    sLightBatchOpen = false;
    sLightBatchEffect = nullptr;
}

int eCountBatchedLightPolys() { return sLightBatchCount; }

// Draws a quad given in world or object space. It waits if the light batch takes it. Otherwise the
// batch is emptied first, so that this quad lands on top of the earlier ones, and the quad is
// drawn alone with its own matrix.
void eRenderPoly(eView *view, const ePoly &poly, TextureInfo *texture, const bMatrix4 *matrix)
{
    FlushScreenQuadBatch();
    eStripVertex v[4];
    eBuildPolyVertices(poly, texture, 'w', false, v);
    const int viewIndex = view != nullptr ? (int)view->ViewIndex : 1;
    if (BatchLightPoly(v, texture, matrix, viewIndex)) return;
    FlushLightPolyBatch();
    eSetTexture(texture);
    eSetWorldMatrix(matrix, viewIndex);
    DrawFan(v);
}
